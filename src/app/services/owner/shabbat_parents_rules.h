#pragma once

// What the weekend-parent rota screen derives without a screen: the
// module's settings record and its JSON form, the ceremony time's label and
// picker start, the weeks typed for a schedule, a side's status look and
// the actions a ceremony card offers.

#include "models/weekend_rota.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela {

struct ShabbatParentsSettings {
    bool enabled = false;
    qint64 day = 6;
    QString time = QStringLiteral("10:00:00");
    qint64 notifyDaysBefore = 3;
    qint64 staffRemindDays = 1;
    QStringList channels{QStringLiteral("push")};
    QString template_;
    QString staffTemplate;
    // On before the first load; off when a loaded reply lacks them.
    bool certificateEnabled = true;
    bool photoReminder = true;
    bool birthdayPriority = true;
    QStringList skipDates;

    // Throws ReplyShapeError when a channel or skip date list holds a member that is no text.
    static ShabbatParentsSettings fromJson(const QJsonObject &json);
    // All twelve keys, in their order.
    QJsonObject toJson() const;
    bool operator==(const ShabbatParentsSettings &) const = default;
};

namespace shabbat_rules {

// The first five characters of the time when it has five, else all of it.
QString timeLabel(const QString &time);
// The picker's start: the hour (10 unless a number) and minute (0 unless a number).
std::pair<int, int> pickerStart(const QString &time);
// "07:05:00".
QString storedTime(int hour, int minute);
// The weeks typed: none for an empty text, 12 for one that is not a number.
std::optional<int> weeksTyped(const QString &text);

struct StatusLook {
    QString text;
    quint32 color = 0; // 0xAARRGGBB
};
StatusLook statusLook(const QString &status);

// Which buttons a ceremony card shows.
struct CardActions {
    bool complete = false; // "בוצע" and "החלף"
    bool certificate = false; // "תעודה"
};
CardActions cardActions(const ShabbatSchedule &turn);
// The name a side shows: the replacement's, else the child's, else "—".
QString shownName(const std::optional<QString> &replacement, const std::optional<QString> &name);
// The card's date line: "EEEE, d MMMM yyyy" in Hebrew, else the text as received.
QString dateLine(const QString &ceremonyDate);
// A month's full Hebrew name.
QString monthName(int month);

} // namespace shabbat_rules

} // namespace nuvela
