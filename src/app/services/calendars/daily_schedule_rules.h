#pragma once

// The daily schedule's rules that need no screen: the segments' depth in
// the nesting, moves among siblings, the ids of a reorder, the nesting
// targets, the times as the readers take them, the bodies the editor and
// the extraction save, the class a user sees, and which segment runs now.
//
// Segments stay the JSON objects the backend sent; a list may hold
// elements that are not objects, which count as entries without an id.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace nuvela::daily_schedule {

// The eleven activity types, in the editor's order: key and Hebrew label.
struct ActivityType {
    QString key;
    QString label;
};
const QList<ActivityType> &activityTypes();

// The card's emoji and colour (ARGB) of an activity type; any other type
// gets "📌" and the accent.
struct ActivityLook {
    QString emoji;
    quint32 color = 0;
};
ActivityLook activityLook(const QString &type);

// A JSON integer (a whole number); none for anything else.
std::optional<qint64> integerOf(const QJsonValue &value);
// The entry's `id` when it is an integer.
std::optional<qint64> entryId(const QJsonValue &entry);
// The entry's `parent_id` when it is an integer of at least 1.
std::optional<qint64> parentIdOf(const QJsonValue &entry);

// The depth of every entry: the steps up its `parent_id` chain while a
// parent is an indexed entry not yet visited on the walk.
QList<int> depths(const QJsonArray &entries);

// The list with the entry at `index` moved before (up) or after (down) its
// nearest sibling in that direction; none when there is no such sibling.
// Only that entry moves.
std::optional<QJsonArray> moveWithinSiblings(const QJsonArray &entries, int index, bool up);

// The ids above 0 of the entries, in order (a reorder request).
QList<qint64> reorderIds(const QJsonArray &entries);

// The new parent of the entry at `index`: for an indent the entry above it,
// for an outdent the parent of its parent (0 for top level). None when
// nothing is to be sent.
struct ParentChange {
    qint64 entryId = 0;
    qint64 parentId = 0;
};
std::optional<ParentChange> indentChange(const QJsonArray &entries, int index);
std::optional<ParentChange> outdentChange(const QJsonArray &entries, int index);

// The leading H:MM or HH:MM of a time's text form; none when it does not
// start so (or is not a valid time of day).
std::optional<QTime> leadingTime(const QJsonValue &value);
// Minutes since midnight of the leading time; 0 when it does not read.
int minutesOf(const QJsonValue &value);
// The text as it arrived ("" for a missing one).
QString textOf(const QJsonValue &value);
// Start and end joined by " – ", each as it arrived.
QString rawRange(const QJsonObject &entry);
// Start and end joined by " – ", each with its hour padded to two digits
// (a text that does not read is shown unchanged).
QString paddedRange(const QJsonObject &entry);
// "HH:MM".
QString hhmm(const QTime &time);

// The body the editor saves. `classId` is the screen's class (none for all
// classes); `scheduleDate` is given only in the mode of a specific date.
QJsonObject editorSaveBody(const QJsonObject &entry, const QTime &start, const QTime &end, const QString &title,
                           const QString &activityType, const QString &description, const QString &guidance,
                           std::optional<qint64> classId, const std::optional<QString> &scheduleDate);
// The body of one extracted segment: never a schedule date.
QJsonObject extractedSaveBody(const QJsonObject &segment, std::optional<qint64> classId);

// A class id of a user map's `class_id`: an integer above 0 or a text that
// parses as one.
std::optional<qint64> classIdOf(const QJsonValue &value);

// The entries ordered by their `start_time` text (missing as ""), ties
// keeping their order.
QList<QJsonObject> sortedByStartText(const QJsonValue &entries);

// Which of the sorted entries ended last, runs now and comes next at
// `nowMinutes` (hour × 60 + minute); indexes into the list.
struct Bracket {
    std::optional<int> lastEnded;
    std::optional<int> current;
    std::optional<int> next;
    bool operator==(const Bracket &) const = default;
};
Bracket bracketNow(const QList<QJsonObject> &sorted, int nowMinutes);

} // namespace nuvela::daily_schedule
