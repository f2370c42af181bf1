/*
 * Turns the backend's replies and model records into the texts, colours, icons and lists that the
 * home cards show. The daily report helpers build on each other: reportOf opens the reply,
 * reportData, caregiverLogOn and mirroredEntries read from it, and entryDetails passes an entry's
 * fields to typeDetails. Time texts go through parseTime, and the date labels through parseDay,
 * which falls back on it. Missing or malformed input mostly ends in an empty result or a default
 * text instead of an error. No state is shared beyond constant tables, and the current time or day
 * is passed in by the caller.
 */
#include "services/parent/parent_home_cards.h"

#include "utils/iso_date_time.h"
#include "utils/json_readers.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::parent_cards {

namespace {

QString joinParts(const QStringList &parts, const QString &separator)
{
    // Empty parts are left out before joining, so no separator stands alone: "a", "", "b" gives "a
    // • b" with the dot separator.
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}

// A value's text form; empty for absent and null.
QString textOf(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return {};
    return safeString(value).value_or(QString());
}

// Accepts a flag sent as true or as the number 1; the text "1" and other numbers count as off.
bool isOneOrTrue(const QJsonValue &value)
{
    return (value.isBool() && value.toBool()) || (value.isDouble() && value.toDouble() == 1.0);
}

QString label(const QHash<QString, QString> &table, const QString &key)
{
    // An unknown or empty key gives an empty string, which joinParts then leaves out.
    return table.value(key);
}

std::optional<QDate> parseDay(const QString &text)
{
    // A plain ISO day is tried first, then a full time. Neither way converts to local time here,
    // so the day is the one in the parsed value's own zone.
    const QDate day = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (day.isValid())
        return day;
    if (const std::optional<QDateTime> time = parseTime(text))
        return time->date();
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> parseTime(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return parseIsoDateTime(text.trimmed());
}

QString relativeAge(const QDateTime &then, const QDateTime &now)
{
    // Each unit is cut down, not rounded, and built from the one before: 7199 seconds are 119
    // minutes and so 1 hour. A time in the future gives a negative number and ends in the first
    // branch.
    const qint64 seconds = then.secsTo(now);
    if (seconds < 60)
        return u"עכשיו"_s;
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return u"לפני %1 דק׳"_s.arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return u"לפני %1 שע׳"_s.arg(hours);
    const qint64 days = hours / 24;
    if (days < 7)
        return u"לפני %1 ימים"_s.arg(days);
    // Weeks run up to day 29 (29 / 7 = 4). Months count as 30 days and there is no year unit, so
    // 365 days read as 12 months.
    if (days < 30)
        return u"לפני %1 שב׳"_s.arg(days / 7);
    return u"לפני %1 חוד׳"_s.arg(days / 30);
}

QString relativeAge(const QString &text, const QDateTime &now)
{
    const std::optional<QDateTime> then = parseTime(text);
    return then ? relativeAge(*then, now) : QString();
}

QList<Message> newestMessages(QList<Message> messages, qsizetype count)
{
    // Undated messages sort after the dated ones. Two undated messages, or two with the same time,
    // compare as equal, and the stable sort keeps them in the order they came in.
    std::stable_sort(messages.begin(), messages.end(), [](const Message &a, const Message &b) {
        if (a.createdAt && b.createdAt)
            return *a.createdAt > *b.createdAt;
        return a.createdAt.has_value() && !b.createdAt.has_value();
    });
    // Only ever shortens the list; without the check, resize would fill a short list up with
    // default-made messages.
    if (messages.size() > count)
        messages.resize(count);
    return messages;
}

QString senderLabel(const Message &message)
{
    const QString name = message.senderName.value_or(QString()).trimmed();
    if (!name.isEmpty())
        return name;
    // Only the exact type "system" gets the system label; a missing type falls to the daycare
    // label.
    return message.senderType.value_or(QString()) == u"system"_s ? u"מערכת"_s : u"מעון"_s;
}

QString firstGrapheme(const QString &text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // A visible character may take several UTF-16 units, such as an emoji stored as a surrogate
    // pair, and left(1) would cut it in half. It serves only as a fallback when the finder reports
    // no boundary (-1).
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? text.left(end) : text.left(1);
}

QString messageLine(const Message &message)
{
    static const QRegularExpression kSpace(u"\\s+"_s);
    // Line breaks and runs of blanks become one blank each, so the body fits on one line; a body
    // of white space alone ends up empty and gives way to the subject.
    const QString body = message.body.value_or(QString()).replace(kSpace, u" "_s).trimmed();
    if (!body.isEmpty())
        return body;
    const QString subject = message.subject.value_or(QString());
    // Trimming is only for the test; the subject itself is returned with its own white space.
    if (!subject.trimmed().isEmpty())
        return subject;
    return u"הודעה חדשה"_s;
}

QJsonObject reportOf(const QJsonObject &reply)
{
    // toObject gives an empty object for a missing or wrongly typed member, so the functions built
    // on this one can look up keys without checking first.
    return reply.value(u"report"_s).toObject();
}

QJsonObject reportData(const QJsonObject &reply)
{
    return reportOf(reply).value(u"data"_s).toObject();
}

bool caregiverLogOn(const QJsonObject &reply)
{
    const QJsonValue on = reportOf(reply).value(u"caregiver_log_on"_s);
    // The type is tested too, so 1 or "true" does not switch the log on, unlike the diaper flags
    // read through isOneOrTrue.
    return on.isBool() && on.toBool();
}

QList<QJsonObject> mirroredEntries(const QJsonObject &reply)
{
    return safeObjectList(reportOf(reply).value(u"mirrored_entries"_s));
}

QString entryText(const QJsonObject &entry, const QString &key)
{
    return textOf(entry.value(key));
}

// Each known type has a fixed title, icon and colour; its details are the metadata values
// translated through the tables, with the free text last. Values the tables do not know are left
// out, except for mood. A new type needs its own branch here, or its entries give nothing.
std::optional<TypeDetails> typeDetails(const QString &type, const QString &text, const QJsonObject &metadata)
{
    static const QHash<QString, QString> kMeals{{u"breakfast"_s, u"ארוחת בוקר"_s},
                                                {u"lunch"_s, u"ארוחת צהריים"_s},
                                                {u"snack"_s, u"נשנוש"_s},
                                                {u"dinner"_s, u"ארוחת ערב"_s}};
    static const QHash<QString, QString> kRatings{
        {u"ate_well"_s, u"אכל היטב"_s}, {u"ate_partial"_s, u"אכל חלקית"_s}, {u"refused"_s, u"סירב"_s}};
    static const QHash<QString, QString> kSleep{
        {u"good"_s, u"שינה טובה"_s}, {u"restless"_s, u"שינה חסרת מנוחה"_s}, {u"short"_s, u"שינה קצרה"_s}};
    static const QHash<QString, QString> kMoods{{u"happy"_s, u"😊 שמח"_s},
                                                {u"calm"_s, u"😌 רגוע"_s},
                                                {u"tired"_s, u"😴 עייף"_s},
                                                {u"fussy"_s, u"😣 בכייני"_s},
                                                {u"sad"_s, u"😢 עצוב"_s}};
    static const QHash<QString, QString> kStool{{u"normal"_s, u"רגילה"_s},
                                                {u"soft"_s, u"רכה"_s},
                                                {u"watery"_s, u"מימית"_s},
                                                {u"diarrhea"_s, u"שלשול"_s},
                                                {u"hard"_s, u"קשה"_s}};
    static const QHash<QString, QString> kDrinks{
        {u"water"_s, u"מים"_s}, {u"juice"_s, u"מיץ"_s}, {u"milk"_s, u"חלב"_s}, {u"other"_s, u"אחר"_s}};
    static const QHash<QString, QString> kAmounts{
        {u"little"_s, u"מעט"_s}, {u"half_cup"_s, u"חצי כוס"_s}, {u"cup"_s, u"כוס"_s}, {u"lots"_s, u"הרבה"_s}};
    // Reads a metadata value as text, empty when absent or null, so a missing field simply drops
    // out of the joined details.
    const auto meta = [&metadata](const QString &key) { return textOf(metadata.value(key)); };
    const QString dot = u" • "_s;

    if (type == u"meal"_s) {
        return TypeDetails{
            u"ארוחה"_s, u"restaurant"_s, 0xFFFB8C00u,
            joinParts({label(kMeals, meta(u"meal_type"_s)), label(kRatings, meta(u"meal_rating"_s)), text}, dot)};
    }
    if (type == u"sleep"_s) {
        const QString start = meta(u"sleep_start"_s);
        const QString end = meta(u"sleep_end"_s);
        QString range;
        // An end without a start is not shown; a start without an end stands alone. 13:00 and
        // 14:30 give "13:00–14:30".
        if (!start.isEmpty())
            range = end.isEmpty() ? start : start + u"–"_s + end;
        return TypeDetails{u"שינה"_s, u"moon"_s, 0xFF5C6BC0u,
                           joinParts({range, label(kSleep, meta(u"sleep_quality"_s)), text}, dot)};
    }
    if (type == u"mood"_s) {
        const QString mood = meta(u"mood_rating"_s);
        // An unknown mood is shown as it was sent, since the lookup falls back on the key itself.
        return TypeDetails{u"מצב רוח"_s, u"smile"_s, 0xFFEC407Au, joinParts({kMoods.value(mood, mood), text}, dot)};
    }
    if (type == u"diaper"_s) {
        QStringList parts;
        if (isOneOrTrue(metadata.value(u"has_urine"_s)))
            parts.append(u"שתן"_s);
        // The stool type adds to the row only when the stool flag is on; an unknown type leaves
        // the bare word without brackets.
        if (isOneOrTrue(metadata.value(u"has_stool"_s))) {
            const QString stool = label(kStool, meta(u"stool_type"_s));
            parts.append(stool.isEmpty() ? u"צואה"_s : u"צואה ("_s + stool + u")"_s);
        }
        // Has to come before the free text is added: a diaper entry with a note but neither flag
        // still reads as dry, followed by the note.
        if (parts.isEmpty())
            parts.append(u"יבש"_s);
        parts.append(text);
        return TypeDetails{u"חיתול"_s, u"diaper"_s, 0xFF8D6E63u, joinParts(parts, dot)};
    }
    if (type == u"drink"_s) {
        return TypeDetails{
            u"שתייה"_s, u"cup"_s, 0xFF00ACC1u,
            joinParts({label(kDrinks, meta(u"drink_type"_s)), label(kAmounts, meta(u"drink_amount"_s)), text}, dot)};
    }
    return std::nullopt;
}

std::optional<TypeDetails> entryDetails(const QJsonObject &entry)
{
    return typeDetails(entryText(entry, u"type"_s), entryText(entry, u"text"_s), entry.value(u"metadata"_s).toObject());
}

QStringList routineItems(const QJsonValue &list)
{
    QStringList items;
    if (!list.isArray())
        return items;
    for (const QJsonValue &element : list.toArray()) {
        if (element.isString()) {
            const QString text = element.toString().trimmed();
            if (!text.isEmpty())
                items.append(text);
            continue;
        }
        if (!element.isObject())
            continue;
        const QJsonObject map = element.toObject();
        // A null "content" counts as absent and gives way to "text". An empty "content" does not:
        // it is chosen, found empty, and the element is skipped.
        const QJsonValue contentValue = map.contains(u"content"_s) && !map.value(u"content"_s).isNull()
            ? map.value(u"content"_s)
            : map.value(u"text"_s);
        const QString content = textOf(contentValue).trimmed();
        if (content.isEmpty())
            continue;
        const QString time = textOf(map.value(u"time"_s)).trimmed();
        // An item at 10:00 with the content "Yard" reads "10:00 · Yard".
        items.append(time.isEmpty() ? content : time + u" · "_s + content);
    }
    return items;
}

DayTimes dayTimes(const QString &firstName, const QJsonObject &reply)
{
    const QJsonObject data = reportData(reply);
    return DayTimes{firstName, textOf(data.value(u"arrival"_s)), textOf(data.value(u"departure"_s))};
}

AttendanceLook attendanceLook(const DayTimes &times)
{
    // The arrival decides first, so a departure recorded without an arrival still reads as not yet
    // arrived, while attendanceDetails lists whichever times there are.
    if (times.arrival.isEmpty())
        return {u"טרם הגיע/ה"_s, 0xFFFF9800u, u"timer_1"_s};
    if (times.departure.isEmpty())
        return {u"במעון"_s, 0xFF4CAF50u, u"tick_circle"_s};
    return {u"יצא/ה"_s, 0xFF9E9E9Eu, u"logout"_s};
}

QString attendanceDetails(const DayTimes &times)
{
    QStringList parts;
    if (!times.arrival.isEmpty())
        parts.append(u"כניסה "_s + times.arrival);
    if (!times.departure.isEmpty())
        parts.append(u"יציאה "_s + times.departure);
    return parts.join(u" · "_s);
}

QString moneyText(double amount)
{
    // Infinity equals its own trunc, so the finite test keeps it away from the integer cast. 120.0
    // gives "₪120" and 99.5 gives "₪99.50".
    if (std::isfinite(amount) && amount == std::trunc(amount))
        return u"₪"_s + QString::number(qint64(amount));
    return u"₪"_s + QString::number(amount, 'f', 2);
}

QString dueDateText(const QString &text)
{
    if (text.isEmpty())
        return {};
    const std::optional<QDate> day = parseDay(text);
    return day ? day->toString(u"dd/MM/yyyy"_s) : text;
}

std::optional<QString> moreOpenLine(qint64 openCount, double openTotal)
{
    if (openCount < 2)
        return std::nullopt;
    // One payment is taken off the number but the total is printed as passed in: with 3 open
    // payments the line speaks of 2 more.
    return u"ועוד %1 תשלומים פתוחים — סך הכל "_s.arg(openCount - 1) + moneyText(openTotal);
}

QString reminderDateLabel(const QString &text, const QDate &today)
{
    if (text.isEmpty())
        return {};
    const std::optional<QDate> day = parseDay(text);
    if (!day)
        return text;
    if (*day == today)
        return u"היום"_s;
    // addDays carries over month and year ends, so on 31 May a reminder for 1 June reads as
    // tomorrow.
    if (*day == today.addDays(1))
        return u"מחר"_s;
    return day->toString(u"dd/MM"_s);
}

quint32 reminderColour(const QString &type)
{
    if (type == u"birthday"_s)
        return 0xFFEC407Au;
    if (type == u"vacation"_s)
        return 0xFF009688u;
    return 0xFF7C9EB2u;
}

QString reminderIcon(const QString &icon)
{
    if (icon == u"cake"_s)
        return u"cake"_s;
    if (icon == u"calendar"_s)
        return u"calendar"_s;
    // Only the two names above pass through; any other one, the empty text included, gets the
    // general icon.
    return u"notification"_s;
}

QString itemsText(const MissingItemReport &report)
{
    if (!report.itemsSummary.isEmpty())
        return report.itemsSummary;
    QStringList labels;
    for (const MissingItemEntry &item : report.items)
        labels.append(item.displayLabel());
    return labels.join(u", "_s);
}

QList<MissingItemReport> reportsOf(const QJsonObject &reply)
{
    QList<MissingItemReport> reports;
    for (const QJsonObject &json : safeObjectList(reply.value(u"reports"_s)))
        reports.append(MissingItemReport::fromJson(json));
    return reports;
}

std::optional<QString> seeAllText(qsizetype count)
{
    // Five is taken as the number already visible, so 7 reports give a link that speaks of 2 more.
    if (count > 5)
        return u"ראה את כל (%1 נוספים)"_s.arg(count - 5);
    if (count >= 3)
        return u"ראה הכל"_s;
    return std::nullopt;
}

QList<MissingItemReport> restoreReport(QList<MissingItemReport> current, const MissingItemReport &before,
                                       qsizetype oldIndex, bool reinsert)
{
    // Only the report with the same id is replaced, so changes made to the others in the meantime
    // survive. `current` is the function's own copy, and the caller has to take over the returned
    // list.
    for (MissingItemReport &report : current) {
        if (report.id == before.id) {
            report = before;
            return current;
        }
    }
    if (reinsert)
        current.insert(std::clamp<qsizetype>(oldIndex, 0, current.size()), before);
    return current;
}

MissingItemReport acknowledgedCopy(const MissingItemReport &report, const QDateTime &now)
{
    MissingItemReport copy = report;
    copy.status = u"acknowledged"_s;
    // The text carries no zone and is in local time, the reading parseTime gives a text without
    // one.
    copy.acknowledgedAt = now.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s);
    return copy;
}

QList<MissingItemReport> filtered(const QList<MissingItemReport> &reports, MissingFilter filter)
{
    QList<MissingItemReport> out;
    for (const MissingItemReport &report : reports) {
        // Closed reports are listed with the acknowledged ones. A report with a status outside
        // these three appears only under `all`.
        const bool keep = filter == MissingFilter::all || (filter == MissingFilter::open && report.status == u"open"_s)
            || (filter == MissingFilter::acknowledged
                && (report.status == u"acknowledged"_s || report.status == u"closed"_s));
        if (keep)
            out.append(report);
    }
    return out;
}

QString emptyText(MissingFilter filter)
{
    // With no default branch, compilers can warn when a filter is added without its text.
    switch (filter) {
    case MissingFilter::open:
        return u"אין חוסרים פתוחים. כל הכבוד!"_s;
    case MissingFilter::acknowledged:
        return u"עדיין לא סימנת חוסרים כהובאו"_s;
    case MissingFilter::all:
        break;
    }
    return u"אין דיווחים להציג"_s;
}

StatusChip statusChip(const QString &status)
{
    if (status == u"open"_s)
        return {u"פתוח"_s, 0xFFFFE0B2u, 0xFFE65100u};
    if (status == u"acknowledged"_s)
        return {u"הובא"_s, 0xFFC8E6C9u, 0xFF1B5E20u};
    if (status == u"closed"_s)
        return {u"נסגר"_s, 0xFFEEEEEEu, 0xFF616161u};
    // An unknown status is shown as its raw text in the colours of a closed one.
    return {status, 0xFFEEEEEEu, 0xFF616161u};
}

QString formatDate(const QString &text)
{
    const std::optional<QDateTime> time = parseTime(text);
    if (!time)
        return text;
    // A time that carries a zone is moved to local time here, so the day shown can differ from the
    // one in the text.
    return time->toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s);
}

} // namespace nuvela::parent_cards
