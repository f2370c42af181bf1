/*
 * Reads and rearranges the JSON entries of a daily schedule. The entries are a flat list whose
 * nesting lies in `parent_id`; depths turns that into indent levels, while the move, indent and
 * outdent functions return a new list or a ParentChange and leave their input as it was. Times
 * stay text until one shared pattern reads them. For the current time, sortedByStartText prepares
 * the list and bracketNow returns positions within it.
 */
#include "services/calendars/daily_schedule_rules.h"

#include "utils/json_readers.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::daily_schedule {

namespace {

// Anchored at the start only, so "08:30:00" reads as 08:30. It checks digits, not ranges: "24:00"
// matches, and the callers decide what to make of it.
const QRegularExpression &leadingTimePattern()
{
    static const QRegularExpression pattern(u"^(\\d{1,2}):(\\d{2})"_s);
    return pattern;
}

// The parent an entry is a sibling under: its `parent_id` when an integer, else 0.
qint64 siblingParentOf(const QJsonValue &entry)
{
    return integerOf(entry.toObject().value(u"parent_id"_s)).value_or(0);
}

// "8:05:00" becomes "08:05"; text that does not start with a time is returned unchanged.
QString paddedTime(const QJsonValue &value)
{
    const QString text = textOf(value);
    const QRegularExpressionMatch match = leadingTimePattern().match(text);
    if (!match.hasMatch())
        return text;
    return match.captured(1).rightJustified(2, u'0') + u':' + match.captured(2);
}

} // namespace

const QList<ActivityType> &activityTypes()
{
    static const QList<ActivityType> types{
        {u"meal"_s, u"ארוחה"_s},      {u"sleep"_s, u"שינה"_s},      {u"outside"_s, u"חצר"_s},
        {u"learning"_s, u"למידה"_s},  {u"art"_s, u"יצירה"_s},       {u"music"_s, u"מוזיקה"_s},
        {u"play"_s, u"משחק חופשי"_s}, {u"transition"_s, u"מעבר"_s}, {u"arrival"_s, u"קבלת ילדים"_s},
        {u"departure"_s, u"יציאה"_s}, {u"custom"_s, u"אחר"_s},
    };
    return types;
}

ActivityLook activityLook(const QString &type)
{
    static const QHash<QString, ActivityLook> looks{
        {u"meal"_s, {u"🍽️"_s, 0xFFFFB74D}}, {u"sleep"_s, {u"😴"_s, 0xFF7986CB}},
        {u"outside"_s, {u"🌳"_s, 0xFF66BB6A}},    {u"learning"_s, {u"📚"_s, 0xFF42A5F5}},
        {u"art"_s, {u"🎨"_s, 0xFFBA68C8}},        {u"music"_s, {u"🎵"_s, 0xFFF06292}},
        {u"play"_s, {u"🧸"_s, 0xFFFFCA28}},    {u"transition"_s, {u"➡️"_s, 0xFF9E9E9E}},
        {u"arrival"_s, {u"👋"_s, 0xFF26A69A}},    {u"departure"_s, {u"🏠"_s, 0xFF8D6E63}},
    };
    // "custom" has no entry of its own and gets this look, as does an unknown type.
    return looks.value(type, ActivityLook{u"📌"_s, 0xFF7C9EB2});
}

std::optional<qint64> integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bound lies below 2^53, up to which a double holds each integer exactly, and it keeps the
    // cast in range. 12.0 gives 12; 12.5 gives none.
    if (!std::isfinite(number) || number != std::trunc(number) || std::abs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

std::optional<qint64> entryId(const QJsonValue &entry)
{
    if (!entry.isObject())
        return std::nullopt;
    return integerOf(entry.toObject().value(u"id"_s));
}

std::optional<qint64> parentIdOf(const QJsonValue &entry)
{
    if (!entry.isObject())
        return std::nullopt;
    const std::optional<qint64> parent = integerOf(entry.toObject().value(u"parent_id"_s));
    // A `parent_id` of 0 means the top level, so it counts as having no parent.
    if (!parent || *parent < 1)
        return std::nullopt;
    return parent;
}

// Counts the steps from each entry up to its topmost ancestor in the list: ids 1, 2 under 1 and 3
// under 2 give 0, 1, 2. If two entries share an id, the later one stands for it in the lookup.
QList<int> depths(const QJsonArray &entries)
{
    QHash<qint64, QJsonValue> byId;
    for (const QJsonValue &entry : entries)
        if (const std::optional<qint64> id = entryId(entry))
            byId.insert(*id, entry);
    QList<int> out;
    out.reserve(entries.size());
    for (const QJsonValue &entry : entries) {
        int depth = 0;
        QSet<qint64> visited;
        if (const std::optional<qint64> own = entryId(entry))
            visited.insert(*own);
        QJsonValue at = entry;
        while (const std::optional<qint64> parent = parentIdOf(at)) {
            // Stops at a parent that is not in the list and at an id already passed. Without the
            // second test a loop, such as two entries naming each other, would never end.
            if (visited.contains(*parent) || !byId.contains(*parent))
                break;
            visited.insert(*parent);
            at = byId.value(*parent);
            ++depth;
        }
        out.append(depth);
    }
    return out;
}

// Swaps places with the nearest entry of the same parent, passing over others in between. Only the
// entry itself moves: in A, a child of A, B, moving B up gives B, A, child. None is returned when
// there is no such sibling.
std::optional<QJsonArray> moveWithinSiblings(const QJsonArray &entries, int index, bool up)
{
    if (index < 0 || index >= entries.size())
        return std::nullopt;
    const qint64 parent = siblingParentOf(entries.at(index));
    int found = -1;
    if (up) {
        for (int i = index - 1; i >= 0; --i)
            if (siblingParentOf(entries.at(i)) == parent) {
                found = i;
                break;
            }
    } else {
        for (int i = index + 1; i < entries.size(); ++i)
            if (siblingParentOf(entries.at(i)) == parent) {
                found = i;
                break;
            }
    }
    if (found < 0)
        return std::nullopt;
    QJsonArray moved = entries;
    const QJsonValue entry = moved.takeAt(index);
    // The sibling's index taken in the list without the entry: before the
    // sibling going up, after it going down.
    moved.insert(found, entry);
    return moved;
}

QList<qint64> reorderIds(const QJsonArray &entries)
{
    QList<qint64> ids;
    for (const QJsonValue &entry : entries) {
        const qint64 id = entryId(entry).value_or(0);
        // Id 0 marks an entry that is not saved yet, as in the save bodies below, so it has no
        // place in the order sent.
        if (id > 0)
            ids.append(id);
    }
    return ids;
}

// The entry directly above becomes the parent whatever its own level, so below 10 and its child
// 11, entry 12 goes under 11. The first entry has nothing above it and cannot be indented.
std::optional<ParentChange> indentChange(const QJsonArray &entries, int index)
{
    if (index <= 0 || index >= entries.size())
        return std::nullopt;
    const std::optional<qint64> id = entryId(entries.at(index));
    const std::optional<qint64> above = entryId(entries.at(index - 1));
    if (!id || !above)
        return std::nullopt;
    return ParentChange{*id, *above};
}

std::optional<ParentChange> outdentChange(const QJsonArray &entries, int index)
{
    if (index < 0 || index >= entries.size())
        return std::nullopt;
    const std::optional<qint64> id = entryId(entries.at(index));
    const std::optional<qint64> parent = parentIdOf(entries.at(index));
    if (!id || !parent)
        return std::nullopt;
    // Stays 0, the top level, when the parent has no parent itself or is not in the list.
    qint64 grandParent = 0;
    for (const QJsonValue &entry : entries)
        if (entryId(entry) == parent) {
            grandParent = parentIdOf(entry).value_or(0);
            break;
        }
    return ParentChange{*id, grandParent};
}

std::optional<QTime> leadingTime(const QJsonValue &value)
{
    const QRegularExpressionMatch match = leadingTimePattern().match(textOf(value));
    if (!match.hasMatch())
        return std::nullopt;
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt());
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// Unlike leadingTime this has no range check, so an end of "24:00" counts as 1440 and still lies
// after each start of the day. Unreadable text counts as 0.
int minutesOf(const QJsonValue &value)
{
    const QRegularExpressionMatch match = leadingTimePattern().match(textOf(value));
    if (!match.hasMatch())
        return 0;
    return match.captured(1).toInt() * 60 + match.captured(2).toInt();
}

QString textOf(const QJsonValue &value)
{
    return safeString(value).value_or(QString());
}

QString rawRange(const QJsonObject &entry)
{
    return textOf(entry.value(u"start_time"_s)) + u" – "_s + textOf(entry.value(u"end_time"_s));
}

QString paddedRange(const QJsonObject &entry)
{
    return paddedTime(entry.value(u"start_time"_s)) + u" – "_s + paddedTime(entry.value(u"end_time"_s));
}

QString hhmm(const QTime &time)
{
    return time.toString(u"HH:mm"_s);
}

QJsonObject editorSaveBody(const QJsonObject &entry, const QTime &start, const QTime &end, const QString &title,
                           const QString &activityType, const QString &description, const QString &guidance,
                           std::optional<qint64> classId, const std::optional<QString> &scheduleDate)
{
    QJsonObject body;
    const QJsonValue id = entry.value(u"id"_s);
    // A new entry is sent with id 0; an existing id is passed on in the JSON type it came in.
    body.insert(u"id"_s, id.isUndefined() || id.isNull() ? QJsonValue(0) : id);
    body.insert(u"start_time"_s, hhmm(start));
    body.insert(u"end_time"_s, hhmm(end));
    body.insert(u"title"_s, title.trimmed());
    body.insert(u"activity_type"_s, activityType);
    body.insert(u"description"_s, description);
    body.insert(u"transition_guidance"_s, guidance);
    // The entry's own class wins over the one passed in, so editing does not move it to another
    // class. 0 is sent when neither is known.
    const std::optional<qint64> own = integerOf(entry.value(u"class_id"_s));
    body.insert(u"class_id"_s, own ? *own : classId.value_or(0));
    if (scheduleDate)
        body.insert(u"schedule_date"_s, *scheduleDate);
    return body;
}

QJsonObject extractedSaveBody(const QJsonObject &segment, std::optional<qint64> classId)
{
    // The fallback applies when the field does not read as text; an empty text that does read is
    // kept.
    const auto text = [&segment](const QString &key, const QString &fallback = {}) {
        const std::optional<QString> value = safeString(segment.value(key));
        return value ? *value : fallback;
    };
    return QJsonObject{
        {u"id"_s, 0},
        {u"start_time"_s, text(u"start_time"_s)},
        {u"end_time"_s, text(u"end_time"_s)},
        {u"title"_s, text(u"title"_s)},
        {u"activity_type"_s, text(u"activity_type"_s, u"custom"_s)},
        {u"description"_s, text(u"description"_s)},
        {u"transition_guidance"_s, text(u"transition_guidance"_s)},
        {u"class_id"_s, classId.value_or(0)},
    };
}

// Accepts a number or its text, so 12 and " 12 " both give 12, while zero, negative or unreadable
// values give none.
std::optional<qint64> classIdOf(const QJsonValue &value)
{
    std::optional<qint64> id;
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            id = parsed;
    } else {
        id = integerOf(value);
    }
    if (!id || *id <= 0)
        return std::nullopt;
    return id;
}

QList<QJsonObject> sortedByStartText(const QJsonValue &entries)
{
    QList<QJsonObject> out;
    if (entries.isArray())
        for (const QJsonValue &entry : entries.toArray())
            if (entry.isObject())
                out.append(entry.toObject());
    // Compares text, not minutes: "08:30" comes before "10:00", but "9:00" comes after it, so
    // hours need two digits. Equal starts keep their order.
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return textOf(a.value(u"start_time"_s)) < textOf(b.value(u"start_time"_s));
    });
    return out;
}

Bracket bracketNow(const QList<QJsonObject> &sorted, int nowMinutes)
{
    Bracket bracket;
    // Both starting values lie outside the day's 0 to 1440 minutes, so the first candidate on
    // either side is taken.
    int bestStart = 1441;
    int bestEnd = -1;
    for (int i = 0; i < sorted.size(); ++i) {
        const int start = minutesOf(sorted.at(i).value(u"start_time"_s));
        const int end = minutesOf(sorted.at(i).value(u"end_time"_s));
        // The end is exclusive. With 08:00–09:00, 09:00–09:30 and 10:00–11:00 at 09:30 there is no
        // current entry, the second is the last ended and the third is next. If entries overlap,
        // the later one in the list is current.
        if (start <= nowMinutes && nowMinutes < end) {
            bracket.current = i;
        } else if (end <= nowMinutes && end > bestEnd) {
            bracket.lastEnded = i;
            bestEnd = end;
        } else if (nowMinutes < start && start < bestStart) {
            bracket.next = i;
            bestStart = start;
        }
    }
    return bracket;
}

} // namespace nuvela::daily_schedule
