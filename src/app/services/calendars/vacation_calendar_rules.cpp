/*
 * Derives what the vacation calendar screens show, speak and ask from the backend's JSON objects,
 * and makes the small decisions around them, such as where an import goes or whether a calendar is
 * a draft. The functions depend on their arguments alone, so they keep no state and need no order
 * of calls. Values are mostly read through textOf and intOf, which turn a missing field into empty
 * text or 0, and the wording is chosen from that. The two yes/no fields of replies must be real
 * JSON booleans.
 */
#include "services/calendars/vacation_calendar_rules.h"

#include "utils/json_readers.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::vacation_calendar {

namespace {

QString yearOf(const QJsonObject &calendar)
{
    return textOf(calendar.value(u"academic_year_label"_s));
}

qint64 countOf(const QJsonObject &recommended)
{
    return intOf(recommended.value(u"events_count"_s));
}

qint64 missingOrNullAs(const QJsonObject &reply, const QString &key, const QString &fallbackKey)
{
    const QJsonValue value = reply.value(key);
    // Only a missing or null value brings in the fallback key; a 0 or an unreadable text under the
    // first key gives 0.
    return intOf(value.isUndefined() || value.isNull() ? reply.value(fallbackKey) : value);
}

} // namespace

QList<QJsonObject> calendarsOf(const QJsonObject &reply)
{
    return safeObjectList(reply.value(u"calendars"_s));
}

std::optional<QJsonObject> recommendedTemplateOf(const QJsonObject &reply)
{
    const QJsonValue success = reply.value(u"success"_s);
    const QJsonValue found = reply.value(u"template"_s);
    // A success of 1 or "true" is not accepted, nor is a template that is not an object.
    if (!success.isBool() || !success.toBool() || !found.isObject())
        return std::nullopt;
    return found.toObject();
}

QString calendarTitle(const QJsonObject &calendar)
{
    const QString title = textOf(calendar.value(u"title"_s));
    // An empty title also falls back to the id here, unlike in detailTitle; an untitled calendar
    // with id 12 is shown as #12.
    return title.isEmpty() ? u"לוח #"_s + QString::number(intOf(calendar.value(u"id"_s))) : title;
}

QString calendarSubtitle(const QJsonObject &calendar)
{
    const QString status = textOf(calendar.value(u"status"_s));
    const QString year = yearOf(calendar);
    // The separator comes only with a year, so a calendar without one shows the bare status.
    return year.isEmpty() ? status : status + u" · "_s + year;
}

QString calendarSpoken(const QJsonObject &calendar)
{
    const QString title = textOf(calendar.value(u"title"_s));
    const QString year = yearOf(calendar);
    // Uses the word for "number" where calendarTitle shows the # sign.
    QString spoken = title.isEmpty() ? u"לוח מספר "_s + QString::number(intOf(calendar.value(u"id"_s))) : title;
    spoken += u". "_s + textOf(calendar.value(u"status"_s));
    if (!year.isEmpty())
        spoken += u" · שנת לימודים "_s + year;
    return spoken + u". פתיחת פרטי לוח"_s;
}

QString recommendedMeta(const QJsonObject &recommended)
{
    QStringList parts;
    const QString sector = textOf(recommended.value(u"sector_label"_s));
    const QString audience = textOf(recommended.value(u"audience_label"_s));
    if (!sector.isEmpty())
        parts.append(u"סוג מעון: "_s + sector);
    if (!audience.isEmpty())
        parts.append(u"קהל יעד: "_s + audience);
    // Joining puts the separator only between two present parts. With neither label the result is
    // empty, which recommendedSpoken tests before adding its own punctuation.
    return parts.join(u" · "_s);
}

QString recommendedCountLine(const QJsonObject &recommended)
{
    const qint64 count = countOf(recommended);
    // A missing or unreadable count reads as 0 and hides the line. The spoken text and the
    // question use the same limit of at least 1.
    return count > 0 ? u"כ־"_s + QString::number(count) + u" אירועים בלוח"_s : QString();
}

QString recommendedSpoken(const QJsonObject &recommended)
{
    QString spoken = u"הצעה: לוח מומלץ — "_s + templateName(recommended);
    const QString meta = recommendedMeta(recommended);
    if (!meta.isEmpty())
        spoken += u". "_s + meta;
    const qint64 count = countOf(recommended);
    if (count >= 1)
        spoken += u". כ־"_s + QString::number(count) + u" אירועים"_s;
    return spoken;
}

QString applyRecommendedQuestion(const QJsonObject &recommended)
{
    QString text = u"יווצר לוח חופשות חדש בטיוטה לפי התבנית: «"_s + templateName(recommended) + u"»"_s;
    const qint64 count = countOf(recommended);
    if (count >= 1)
        text += u" (כ־"_s + QString::number(count) + u" אירועים)"_s;
    text += u".\n\nתוכל לערוך — להוסיף, להסיר, ולעדכן תאריכים — לפני פרסום. אם כבר יש לוח טיוטה מאותה תבנית — "
            u"תועבר אליו בלי לדרוס.\n\nלהמשיך?"_s;
    return text;
}

QString applyRecommendedOutcome(const QJsonObject &reply)
{
    const QJsonValue created = reply.value(u"created_new"_s);
    // Anything but a true boolean is reported as an existing draft, and events_added is then not
    // read.
    if (created.isBool() && created.toBool())
        return u"נוצר לוח חדש לפי המומלץ — נוספו "_s + QString::number(intOf(reply.value(u"events_added"_s)))
            + u" אירועים. ניתן לעריכה."_s;
    return u"כבר קיים לוח טיוטה לפי המומלץ — הועברת אליו (לא נדרסו עריכות)."_s;
}

ImportTarget importTargetFor(const QList<QJsonObject> &calendars)
{
    // Only a single calendar settles the target by itself. In the other two cases the 0 is a
    // filler, not the id of a calendar.
    if (calendars.isEmpty())
        return {ImportTarget::Kind::createAnnounced, 0};
    if (calendars.size() == 1)
        return {ImportTarget::Kind::existing, intOf(calendars.first().value(u"id"_s))};
    return {ImportTarget::Kind::ask, 0};
}

qint64 createdCalendarId(const QJsonObject &reply)
{
    // A reply with a null id and calendar_id 7 gives 7; when neither key holds a whole number the
    // result is 0.
    return missingOrNullAs(reply, u"id"_s, u"calendar_id"_s);
}

QString detailTitle(const std::optional<QJsonObject> &calendar)
{
    if (!calendar)
        return u"לוח"_s;
    const QJsonValue title = calendar->value(u"title"_s);
    // The default stands in for a missing calendar or a missing or null title; an empty title
    // stays empty.
    return title.isUndefined() || title.isNull() ? u"לוח"_s : textOf(title);
}

QString statusLine(const std::optional<QJsonObject> &calendar)
{
    return u"סטטוס: "_s + (calendar ? textOf(calendar->value(u"status"_s)) : QString());
}

bool isDraft(const std::optional<QJsonObject> &calendar)
{
    if (!calendar)
        return false;
    const QJsonValue status = calendar->value(u"status"_s);
    // The comparison is exact, so "Draft" or a value that is not text does not count as a draft.
    return status.isString() && status.toString() == u"draft";
}

QJsonObject metaBody(const QString &title, const QString &year)
{
    const QString trimmed = title.trimmed();
    // A blank title gets the default name, but a blank year is still sent, as empty text.
    return {{u"title"_s, trimmed.isEmpty() ? u"לוח חופשות"_s : trimmed}, {u"academic_year_label"_s, year.trimmed()}};
}

QString eventDates(const QJsonObject &event)
{
    // Both dates are always written out, even when they are equal.
    return textOf(event.value(u"start_date"_s)) + u" — "_s + textOf(event.value(u"end_date"_s));
}

QString eventSpoken(const QJsonObject &event)
{
    return u"אירוע "_s + textOf(event.value(u"title"_s)) + u" מ־"_s + textOf(event.value(u"start_date"_s)) + u" עד "_s
        + textOf(event.value(u"end_date"_s)) + u". לחיצה לעריכה"_s;
}

QString formHeading(std::optional<qint64> editedId)
{
    // The id's presence decides, not its value, so an id of 0 still reads as editing.
    return editedId ? u"עריכת אירוע מספר "_s + QString::number(*editedId) : u"הוספת אירוע"_s;
}

QString formHeadingSpoken(std::optional<qint64> editedId)
{
    return editedId ? u"כותרת משנה: עריכת אירוע מספר "_s + QString::number(*editedId)
                    : u"כותרת משנה: טופס הוספת אירוע"_s;
}

QList<QJsonObject> suggestionsOf(const QJsonObject &reply)
{
    return safeObjectList(reply.value(u"suggestions"_s));
}

QString importHeader(qsizetype suggestions)
{
    return QString::number(suggestions) + u" הצעות — עריכה, סימון ואישור"_s;
}

QString importHeaderSpoken(qsizetype suggestions)
{
    return u"כותרת: "_s + QString::number(suggestions) + u" הצעות לייבוא — עריכה, סימון ואישור"_s;
}

QString importRowHeading(const EventFields &row)
{
    // The date is trimmed as eventBody will send it; the title appears as typed.
    return row.start.trimmed() + u" · "_s + row.title;
}

qint64 addedCount(const QJsonObject &reply, qsizetype sent)
{
    const QJsonValue added = reply.value(u"added"_s);
    // Without a count from the backend, all sent rows are taken as added. With 5 sent, a reply of
    // 3 gives 3, a missing or null one gives 5, and an unreadable text gives 0.
    return added.isUndefined() || added.isNull() ? qint64(sent) : intOf(added);
}

QString appliedText(qint64 added, bool replaced)
{
    return replaced ? u"הלוח עודכן (נוספו "_s + QString::number(added) + u" אירועים)"_s
                    : u"נוספו "_s + QString::number(added) + u" אירועים ללוח"_s;
}

QString replaceAllQuestion(qsizetype valid, qsizetype selected)
{
    // The valid count comes first and the selected one second: 3 usable rows among 5 selected read
    // as 3 out of 5. Both have the same type, so swapped arguments would still compile.
    return u"פעולה זו מוחקת את כל האירועים הקיימים בלוח, ואז מוסיפה רק את "_s + QString::number(valid)
        + u" השורות המסומנות והתקינות (מתוך "_s + QString::number(selected) + u" מסומנות). לא ניתן לבטל. להמשיך?"_s;
}

} // namespace nuvela::vacation_calendar
