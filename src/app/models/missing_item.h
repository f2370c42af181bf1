#pragma once

// Missing-item reports: what a child is missing, the item lines, the
// owner's item catalogue and the weekly reminders.

#include "utils/ordered_json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

// One item line: a catalogue key ("free" for one typed in by hand), a
// label and a quantity.
struct MissingItemEntry {
    QString key = QStringLiteral("free");
    QString label;
    std::optional<qint64> qty;

    static MissingItemEntry fromJson(const QJsonObject &json);
    // key, label, and qty only when it is greater than 1.
    OrderedJson toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }

    // The label, followed by " x" and the quantity from 2 up.
    QString displayLabel() const;

    // An `items` array: each object element becomes an entry, in order,
    // other elements are skipped; anything else gives no entries.
    static QList<MissingItemEntry> listFromJson(const QJsonValue &items);
};

// One report about one child (or a class).
struct MissingItemReport {
    qint64 id = 0;
    qint64 daycareId = 0;
    std::optional<qint64> childId;
    std::optional<qint64> classId;
    QList<MissingItemEntry> items;
    QString itemsSummary; // when not sent: the items' display labels joined by ", "
    std::optional<QString> notes;
    std::optional<qint64> photoAttachmentId;
    std::optional<QString> photoUrl;
    QString status = QStringLiteral("open");
    qint64 reportedByUserId = 0;
    std::optional<QString> reportedAt;
    std::optional<QString> acknowledgedAt;
    std::optional<qint64> acknowledgedByParentId;
    std::optional<QString> closedAt;
    std::optional<qint64> closedByUserId;
    qint64 reminderCount = 0;
    std::optional<QString> lastReminderAt;
    std::optional<qint64> messageId;
    std::optional<QString> childName;

    static MissingItemReport fromJson(const QJsonObject &json);

    bool isOpen() const { return status == QLatin1String("open"); }
    bool isAcknowledged() const { return status == QLatin1String("acknowledged"); }
};

// One entry of the catalogue from which the owner picks items.
struct MissingItemTemplate {
    QString key = QStringLiteral("free");
    QString label;
    std::optional<QString> icon;
    std::optional<QString> category;
    bool isCustom = false;
    std::optional<qint64> customId; // an item the daycare added itself

    static MissingItemTemplate fromJson(const QJsonObject &json);
};

// A reminder sent on a weekday at a set time.
struct MissingItemRecurring {
    qint64 id = 0;
    QList<MissingItemEntry> items;
    std::optional<qint64> dayOfWeek;
    QString scheduleTime = QStringLiteral("07:00:00");
    std::optional<QString> lastFiredAt;

    static MissingItemRecurring fromJson(const QJsonObject &json);
};

} // namespace nuvela
