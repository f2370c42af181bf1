#pragma once

// What the month calendars (the combined calendar of every role and the
// owner's events screen) derive without widgets: the built-in holiday
// tables and their merge into a month, the holiday sectors with their
// stored choice, the birthday and personal-scope filters of the staff view,
// the parent's event request rules, the daycare event form's values and
// body, and the events screen's type classifier and association entries.

#include "models/calendar_event.h"
#include "utils/ordered_json.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace nuvela {

class Preferences;

namespace combined_calendar {

// A month's items by day, each day's items in the order they were added.
using DayMap = QMap<QDate, QList<CalendarEvent>>;

// The Hebrew month names, January first.
QString monthName(int month);
// "אפריל 2026".
QString monthTitle(const QDate &day);
// "dd/MM/yyyy".
QString shortDate(const QDate &day);
// "YYYY-MM-DD" with the year to four digits.
QString isoDate(const QDate &day);

// The date of an item's text, read leniently (a date or a date-time);
// none when it does not read.
std::optional<QDate> itemDate(const QString &text);

// ---- Holidays ----

struct HolidayRow {
    QDate date;
    QString title;
};
// The rows of each built-in table that fall in `year`, in table order;
// years other than 2025 to 2027 have none.
QList<HolidayRow> jewishHolidays(int year);
QList<HolidayRow> civilHolidays(int year);
QList<HolidayRow> druzeHolidays(int year);

// The items of the reply's `events` (a missing list counts as empty) by
// their day, in reply order; an item whose date does not read is dropped.
// Raises when `events` is present but not a list.
DayMap dayMapOf(const QJsonObject &reply);
// Adds the built-in rows of `year` (Jewish, civil, then Druze, each in table
// order) as holiday items; a row is skipped when its day already holds a
// holiday of the same title.
void mergeBuiltInHolidays(DayMap &days, int year);

// ---- Holiday sectors ----

inline constexpr char16_t kActiveSectorsKey[] = u"combined_calendar_active_sectors_v2";
inline constexpr char16_t kLegacyFilterKey[] = u"combined_calendar_holiday_filter";
inline constexpr char16_t kLegacyHiddenKey[] = u"combined_calendar_hidden_sectors";
inline constexpr char16_t kFormatKey[] = u"combined_calendar_format_v1";

// The eight sector keys, in their order.
const QStringList &sectorKeys();
QString sectorChipLabel(const QString &key);
QString sectorAccessibleLabel(const QString &key);

// The sector of a holiday or vacation-calendar item; none for other types.
std::optional<QString> eventSectorKey(const CalendarEvent &item);
bool passesSectorFilter(const CalendarEvent &item, const QStringList &active);

// The active set as stored, migrated from the older keys when there is no
// stored list yet (the result is then written); an empty result is all
// eight keys.
QStringList loadActiveSectors(Preferences &preferences);
void saveActiveSectors(Preferences &preferences, const QStringList &active);
// The stored format of an older calendar is dropped at every start.
void removeFormatPreference(Preferences &preferences);
// The notes under the filter panel for the active set (grey, or none).
std::optional<QString> partialSectorsNote(const QStringList &active);
QString noSectorsNote();

// ---- Birthdays and the staff member's own scope ----

enum class BirthdayFilter { all, children, staff, none };
enum class PersonalScope { all, mine };

bool passesBirthdayFilter(const CalendarEvent &item, BirthdayFilter filter);

// What the staff calendar's reply says of the member's classes.
struct ScheduleContext {
    std::optional<qint64> defaultClassId;
    QHash<QString, QList<qint64>> classesByDate; // "YYYY-MM-DD" to the classes of that day
};
// A missing or malformed `schedule_context` gives an empty context.
ScheduleContext scheduleContextOf(const QJsonObject &reply);
// The day's classes, else the default class (when 1 or more), else none.
QList<qint64> classesForEmployeeOnDate(const ScheduleContext &context, const QString &date);

struct PersonalScopeView {
    PersonalScope scope = PersonalScope::all;
    bool allChildren = false; // "הרחבה: כל הילדים במעון"
    std::optional<qint64> staffRecordId;
    const ScheduleContext *context = nullptr;
};
bool passesPersonalScope(const CalendarEvent &item, const PersonalScopeView &view);

// ---- Parent event requests ----

// Whether the day, before any filter, holds a daycare event.
bool dayHasManagedDaycareEvent(const DayMap &days, const QDate &day);
// Today or later, and no daycare event yet.
bool canRequestEventOn(const DayMap &days, const QDate &day, const QDate &today);

// ---- The daycare event form ----

struct EventTypeOption {
    QString key;
    QString label;
};
const QList<EventTypeOption> &daycareEventTypes();

struct DaycareEventForm {
    QString title;
    QString description;
    QDate date;
    QString type = QStringLiteral("other");
    bool sendReminder = true;
    std::optional<QTime> time;
};
// The form's starting values for an item (or none) and the day it starts on.
DaycareEventForm initialEventForm(const std::optional<CalendarEvent> &existing, const QDate &initialDate);
// The day the editor opens on: the item's date when it reads, else `fallback`.
QDate editorStartDate(const std::optional<CalendarEvent> &existing, const QDate &fallback);
// The time of an `event_time` text: none for a missing, empty or "00:00:00"
// value or one without a colon; a part that does not read counts as 0.
std::optional<QTime> eventTimeOf(const std::optional<QString> &text);
// The id an item is saved under (PUT), or none for a new event (POST).
std::optional<qint64> editedEventId(const std::optional<CalendarEvent> &existing);
// title, description, date, type, reminder_enabled, start_time.
OrderedJson eventBody(const DaycareEventForm &form);

// ---- The events screen ----

struct EventTypeFilter {
    QString key;
    QString label;
};
// The eight filter types of the events screen, in chip order.
const QList<EventTypeFilter> &eventsScreenTypes();
inline constexpr char16_t kEventsHiddenTypesKey[] = u"nuvela_owner_events_hidden_types";

// The filter class of an item, or an empty text (never hidden).
QString classifyEvent(const CalendarEvent &item);
QList<CalendarEvent> filterEvents(const QList<CalendarEvent> &items, const QSet<QString> &hidden);

// Adds the association's entries of the focused month: a training day
// (a category holding "השתלמו") as a blue "event" described
// "השתלמות — Quorvel", any other entry as a "holiday". Raises when an
// entry's `category` is present but not a list.
void addAssociationEvents(DayMap &days, const QJsonArray &entries, int focusedMonth);

// An owner's event as a calendar item, to open the editor with.
CalendarEvent ownerEventToCalendarEvent(const Event &event);
// The events with a date first, ascending; those without after them.
QList<Event> sortedEvents(const QList<Event> &events);

} // namespace combined_calendar

} // namespace nuvela
