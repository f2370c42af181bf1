#pragma once

// The holiday-pay settings: a document of its own on the backend (GET and
// PUT /owner/holiday-pay-settings), apart from the daycare's settings. The
// settings screen reads six of its keys and sends one key at a time, the
// moment the owner changes it.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

struct HolidayPaySettings {
    bool payHolidayPremium = true;
    bool cholHamoedShortDay = true;
    bool concentratedLeaveAutoDeduct = false;
    qint64 lookbackDays = 90;
    qint64 minDaysPerWeek = 3;
    qint64 minTenureDays = 90;

    // A switch is on only for the number 1 (true and "1" read as off); an
    // absent key keeps its default. A number is the value's text read as a
    // whole number, its default when absent or unreadable.
    static HolidayPaySettings fromJson(const QJsonObject &document);

    // One number field: its key, label, suffix and the values it takes.
    struct NumberField {
        QString key;
        QString label;
        QString suffix;
        qint64 low = 0;
        qint64 high = 0;
        qint64 HolidayPaySettings::*member = nullptr;
    };
    static const QList<NumberField> &numberFields();
    // The number a field's submitted text stands for; none when it does not
    // read as a whole number or lies outside the field's range.
    static std::optional<qint64> accepted(const NumberField &field, const QString &text);
};

} // namespace nuvela
