/*
 * Converts the rota settings between the service's JSON and a typed record, and derives the texts
 * and choices of the ceremony cards. fromJson gives each field a default and, through textList,
 * refuses malformed lists; toJson writes the same twelve keys back. The functions in shabbat_rules
 * keep no state: pickerStart takes a stored time apart and storedTime puts one together, while
 * statusLook and cardActions both work from a side's status code.
 */
#include "services/owner/shabbat_parents_rules.h"

#include "utils/errors.h"
#include "utils/json_readers.h"

#include <QDate>
#include <QJsonArray>
#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A list of texts copied, or `fallback` when the value is no list.
QStringList textList(const QJsonObject &json, const QString &key, const QStringList &fallback)
{
    // Only a value that is no list, a missing one included, takes the fallback. An empty list
    // stays empty, so settings saved without channels do not come back with "push".
    const QJsonValue value = json.value(key);
    if (!value.isArray())
        return fallback;
    QStringList out;
    for (const QJsonValue &member : value.toArray()) {
        // One wrong member rejects the whole list, and with it the settings being read, instead of
        // being dropped silently. The message names the key at fault.
        if (!member.isString())
            throw ReplyShapeError(key + u": a member is not a text"_s);
        out.append(member.toString());
    }
    return out;
}

} // namespace

ShabbatParentsSettings ShabbatParentsSettings::fromJson(const QJsonObject &json)
{
    // Every field is overwritten below, so the defaults that count for a reply are those given
    // here, not the struct's initialisers. A changed default may need changing in both places.
    ShabbatParentsSettings s;
    s.enabled = safeBool(json.value(u"shabbat_parents_enabled"_s)).value_or(false);
    s.day = safeInt(json.value(u"shabbat_parents_day"_s)).value_or(6);
    s.time = safeString(json.value(u"shabbat_parents_time"_s)).value_or(u"10:00:00"_s);
    s.notifyDaysBefore = safeInt(json.value(u"shabbat_parents_notify_days_before"_s)).value_or(3);
    s.staffRemindDays = safeInt(json.value(u"shabbat_parents_staff_remind_days"_s)).value_or(1);
    s.channels = textList(json, u"shabbat_parents_channels"_s, {u"push"_s});
    s.template_ = safeString(json.value(u"shabbat_parents_template"_s)).value_or(QString());
    s.staffTemplate = safeString(json.value(u"shabbat_parents_staff_template"_s)).value_or(QString());
    s.certificateEnabled = safeBool(json.value(u"shabbat_parents_certificate_enabled"_s)).value_or(false);
    s.photoReminder = safeBool(json.value(u"shabbat_parents_photo_reminder"_s)).value_or(false);
    s.birthdayPriority = safeBool(json.value(u"shabbat_parents_birthday_priority"_s)).value_or(false);
    // The dates stay texts and are not checked as dates here; without a list, none are skipped.
    s.skipDates = textList(json, u"shabbat_parents_skip_dates"_s, {});
    return s;
}

QJsonObject ShabbatParentsSettings::toJson() const
{
    // The keys must stay the same as in fromJson: one renamed on a single side would make that
    // setting fall back to its default when read again.
    return {{u"shabbat_parents_enabled"_s, enabled},
            {u"shabbat_parents_day"_s, day},
            {u"shabbat_parents_time"_s, time},
            {u"shabbat_parents_notify_days_before"_s, notifyDaysBefore},
            {u"shabbat_parents_staff_remind_days"_s, staffRemindDays},
            {u"shabbat_parents_channels"_s, QJsonArray::fromStringList(channels)},
            {u"shabbat_parents_template"_s, template_},
            {u"shabbat_parents_staff_template"_s, staffTemplate},
            {u"shabbat_parents_certificate_enabled"_s, certificateEnabled},
            {u"shabbat_parents_photo_reminder"_s, photoReminder},
            {u"shabbat_parents_birthday_priority"_s, birthdayPriority},
            {u"shabbat_parents_skip_dates"_s, QJsonArray::fromStringList(skipDates)}};
}

namespace shabbat_rules {

QString timeLabel(const QString &time)
{
    return time.size() >= 5 ? time.left(5) : time;
}

std::pair<int, int> pickerStart(const QString &time)
{
    // Splitting an empty text gives one empty part, which is no number, so the start becomes
    // 10:00. "07:05:00" gives 7 and 5; the seconds are ignored.
    const QStringList parts = time.split(u':');
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts.value(0).toInt(&hourOk);
    // With no second part minuteOk stays false, and the minute falls back to 0.
    const int minute = parts.size() > 1 ? parts.at(1).toInt(&minuteOk) : 0;
    return {hourOk ? hour : 10, minuteOk ? minute : 0};
}

QString storedTime(int hour, int minute)
{
    // Pads both numbers to two digits and fixes the seconds at 00, a form that pickerStart reads
    // back to the same hour and minute.
    return u"%1:%2:00"_s.arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

std::optional<int> weeksTyped(const QString &text)
{
    // Tested before trimming, so only a truly empty text gives none. " 8 " gives 8, while a text
    // of blanks or "abc" fails to parse and gives 12.
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int weeks = text.trimmed().toInt(&ok);
    return ok ? weeks : 12;
}

StatusLook statusLook(const QString &status)
{
    if (status == u"completed"_s)
        return {u"בוצע"_s, 0xFF4CAF50};
    if (status == u"absent_swapped"_s)
        return {u"הוחלף"_s, 0xFFFF9800};
    if (status == u"skipped"_s)
        return {u"דולג"_s, 0xFFF44336};
    // Any other status, unknown ones included, takes the scheduled look, whereas cardActions
    // offers completion only for exactly "scheduled".
    return {u"מתוזמן"_s, 0xFF7C9EB2};
}

CardActions cardActions(const ShabbatSchedule &turn)
{
    CardActions actions;
    // One side is enough for each action, so both can be offered at once: a completed boy beside a
    // scheduled girl sets both flags. With both sides skipped or swapped, neither is set.
    actions.complete = turn.boyStatus == u"scheduled"_s || turn.girlStatus == u"scheduled"_s;
    actions.certificate = turn.boyStatus == u"completed"_s || turn.girlStatus == u"completed"_s;
    return actions;
}

QString shownName(const std::optional<QString> &replacement, const std::optional<QString> &name)
{
    // An empty replacement counts as none, so it cannot hide the child's own name.
    if (replacement && !replacement->isEmpty())
        return *replacement;
    if (name && !name->isEmpty())
        return *name;
    return u"—"_s;
}

QString dateLine(const QString &ceremonyDate)
{
    // The whole text must fit the pattern; a date followed by a time is not valid here and is
    // shown unchanged.
    const QDate date = QDate::fromString(ceremonyDate, u"yyyy-MM-dd"_s);
    if (!date.isValid())
        return ceremonyDate;
    // The locale is named outright, so the line is in Hebrew whatever language the system uses.
    return QLocale(QLocale::Hebrew, QLocale::Israel).toString(date, u"dddd, d MMMM yyyy"_s);
}

QString monthName(int month)
{
    // The standalone form is the one for a month named without a day. Months run from 1 to 12; Qt
    // gives an empty text for others.
    return QLocale(QLocale::Hebrew, QLocale::Israel).standaloneMonthName(month, QLocale::LongFormat);
}

} // namespace shabbat_rules

} // namespace nuvela
