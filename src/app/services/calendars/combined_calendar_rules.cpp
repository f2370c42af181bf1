/*
 * Turns replies, stored preferences and built-in tables into the values the month calendars show.
 * dayMapOf sorts a reply's items into a DayMap, which mergeBuiltInHolidays and
 * addAssociationEvents then extend in place. The merge compares its rows with what the map already
 * holds, so the reply's items have to be in first. The passes... functions judge one item at a
 * time and leave the map alone. The sector functions that take Preferences keep the choice on the
 * device, while the form functions carry an item into the editor and back out as a request body.
 */
#include "services/calendars/combined_calendar_rules.h"

#include "services/platform/preferences.h"
#include "utils/iso_date_time.h"
#include "utils/json_readers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstddef>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::combined_calendar {

namespace {

// Plain integers and a pointer to a literal let the tables be constexpr; holidayRowsOf builds the
// QDate and QString when a year is asked for.
struct HolidayTableRow {
    int year;
    int month;
    int day;
    const char16_t *title;
};

// The Jewish holidays of two school years; in 2026 Pesach falls 30 days
// after Purim and its seventh day 6 days later, and 2027 follows the same steps.
constexpr HolidayTableRow kJewishRows[] = {
    {2025, 9, 23, u"ראש השנה"},
    {2025, 9, 24, u"ראש השנה ב׳"},
    {2025, 10, 2, u"יום כיפור"},
    {2025, 10, 7, u"סוכות"},
    {2025, 10, 14, u"שמחת תורה"},
    {2025, 12, 15, u"חנוכה (נר ראשון)"},
    {2025, 12, 22, u"חנוכה (נר שמיני)"},
    {2026, 3, 3, u"פורים"},
    {2026, 4, 2, u"פסח"},
    {2026, 4, 8, u"שביעי של פסח"},
    {2026, 5, 12, u"ל״ג בעומר"},
    {2026, 5, 22, u"שבועות"},
    {2026, 9, 12, u"ראש השנה"},
    {2026, 9, 13, u"ראש השנה ב׳"},
    {2026, 9, 21, u"יום כיפור"},
    {2026, 9, 26, u"סוכות"},
    {2026, 10, 3, u"שמחת תורה"},
    {2026, 12, 5, u"חנוכה (נר ראשון)"},
    {2026, 12, 12, u"חנוכה (נר שמיני)"},
    {2027, 3, 23, u"פורים"},
    {2027, 4, 22, u"פסח"},
    {2027, 4, 28, u"שביעי של פסח"},
};

// The civil rows start in 2026, so civilHolidays(2025) is empty although the other two tables have
// rows for that year.
constexpr HolidayTableRow kCivilRows[] = {
    {2026, 2, 22, u"יום המשפחה"},  {2026, 4, 14, u"יום השואה והגבורה"}, {2026, 4, 22, u"יום הזיכרון"},
    {2026, 4, 23, u"יום העצמאות"}, {2026, 5, 28, u"יום הרצל"},          {2026, 6, 7, u"יום ירושלים"},
    {2026, 11, 1, u"יום הרבין"},   {2027, 4, 4, u"יום השואה והגבורה"},  {2027, 4, 11, u"יום הזיכרון"},
    {2027, 4, 12, u"יום העצמאות"}, {2027, 4, 17, u"יום הרצל"},          {2027, 5, 5, u"יום ירושלים"},
};

// The mark in brackets is part of the title, so the merge treats a reply's holiday on the same day
// without it as a different holiday and keeps both.
constexpr HolidayTableRow kDruzeRows[] = {
    {2025, 7, 3, u"זיארת נבי שועייב (משוער)"},
    {2026, 6, 22, u"זיארת נבי שועייב (משוער)"},
    {2027, 6, 11, u"זיארת נבי שועייב (משוער)"},
};

// N is deduced from the array, which lets tables of different lengths share this one loop.
template <std::size_t N>
QList<HolidayRow> holidayRowsOf(const HolidayTableRow (&table)[N], int year)
{
    QList<HolidayRow> rows;
    for (const HolidayTableRow &row : table)
        if (row.year == year)
            rows.append({QDate(row.year, row.month, row.day), QString::fromUtf16(row.title)});
    return rows;
}

// A row counts as known when its day has an item of type "holiday" with exactly the same title.
// The sector is not compared, so an item that is already there keeps its own. Merging the same
// rows twice adds nothing the second time.
void mergeHolidayRows(DayMap &days, const QList<HolidayRow> &rows, const QString &sector)
{
    for (const HolidayRow &row : rows) {
        // operator[] creates the day when it is missing, so a holiday also appears on a day the
        // reply did not mention. The reference stays good because the map gets no other key while
        // it is in use.
        QList<CalendarEvent> &list = days[row.date];
        const bool known = std::any_of(list.cbegin(), list.cend(), [&](const CalendarEvent &item) {
            return item.type == u"holiday" && item.title == row.title;
        });
        if (known)
            continue;
        CalendarEvent item;
        item.date = isoDate(row.date);
        item.type = u"holiday"_s;
        item.title = row.title;
        item.holidaySector = sector;
        list.append(item);
    }
}

// Keeps the stored order but drops unknown keys and repeats. Repeats matter because
// partialSectorsNote compares the list's size with the number of sectors.
QStringList knownSectorKeys(const QStringList &stored)
{
    QStringList kept;
    for (const QString &key : stored)
        if (sectorKeys().contains(key) && !kept.contains(key))
            kept.append(key);
    return kept;
}

// Shows an item unless it is known to belong to another class. With the member in classes 3 and 5,
// an item of class 4 is hidden; an item without a positive class, or a day for which no class is
// known, passes.
bool childClassEventRelevant(const CalendarEvent &item, const PersonalScopeView &view)
{
    if (view.allChildren || item.classId.value_or(0) <= 0)
        return true;
    // The item's date text is the lookup key as it stands, so it must equal a key of
    // `classes_by_date` to find that day's classes; otherwise the default class decides.
    const QList<qint64> classes = view.context ? classesForEmployeeOnDate(*view.context, item.date) : QList<qint64>();
    return classes.isEmpty() || classes.contains(*item.classId);
}

} // namespace

QString monthName(int month)
{
    static const QStringList names{u"ינואר"_s, u"פברואר"_s, u"מרץ"_s,    u"אפריל"_s,   u"מאי"_s,    u"יוני"_s,
                                   u"יולי"_s,  u"אוגוסט"_s, u"ספטמבר"_s, u"אוקטובר"_s, u"נובמבר"_s, u"דצמבר"_s};
    // An invalid QDate reports month 0, which gives an empty name here instead of an index of -1.
    return month >= 1 && month <= 12 ? names.at(month - 1) : QString();
}

QString monthTitle(const QDate &day)
{
    return monthName(day.month()) + u' ' + QString::number(day.year());
}

QString shortDate(const QDate &day)
{
    // Each number is padded with zeros to a fixed width: 5 April 2026 gives "05/04/2026".
    return u"%1/%2/%3"_s.arg(day.day(), 2, 10, QChar(u'0'))
        .arg(day.month(), 2, 10, QChar(u'0'))
        .arg(day.year(), 4, 10, QChar(u'0'));
}

QString isoDate(const QDate &day)
{
    // The fixed widths make text order equal to date order, and the same form goes to the backend
    // in eventBody.
    return u"%1-%2-%3"_s.arg(day.year(), 4, 10, QChar(u'0'))
        .arg(day.month(), 2, 10, QChar(u'0'))
        .arg(day.day(), 2, 10, QChar(u'0'));
}

std::optional<QDate> itemDate(const QString &text)
{
    const std::optional<QDateTime> parsed = parseIsoDateTime(text.trimmed());
    if (!parsed || !parsed->date().isValid())
        return std::nullopt;
    // The time part is dropped without any time zone conversion here, so an item stays on the day
    // its parsed text names.
    return parsed->date();
}

QList<HolidayRow> jewishHolidays(int year)
{
    return holidayRowsOf(kJewishRows, year);
}

QList<HolidayRow> civilHolidays(int year)
{
    return holidayRowsOf(kCivilRows, year);
}

QList<HolidayRow> druzeHolidays(int year)
{
    return holidayRowsOf(kDruzeRows, year);
}

DayMap dayMapOf(const QJsonObject &reply)
{
    DayMap days;
    const QJsonValue events = reply.value(u"events"_s);
    if (events.isUndefined() || events.isNull())
        return days;
    // Only a wrong type of the list itself raises std::runtime_error, which callers have to
    // expect; an element that is not an object is skipped below.
    if (!events.isArray())
        throw std::runtime_error("the calendar's events are not a list");
    for (const QJsonValue &value : events.toArray()) {
        if (!value.isObject())
            continue;
        const CalendarEvent item = CalendarEvent::fromJson(value.toObject());
        if (const std::optional<QDate> day = itemDate(item.date))
            days[*day].append(item);
    }
    return days;
}

// One call covers one calendar year, so a view that reaches into January needs a second call for
// the next year. Repeating a year is harmless, as its rows are then already known.
void mergeBuiltInHolidays(DayMap &days, int year)
{
    mergeHolidayRows(days, jewishHolidays(year), u"jewish"_s);
    mergeHolidayRows(days, civilHolidays(year), u"civil"_s);
    mergeHolidayRows(days, druzeHolidays(year), u"druze"_s);
}

// These keys are stored on the device: renaming one makes loadActiveSectors drop it from earlier
// choices. The number of keys also defines what a complete selection is, and eventSectorKey, the
// labels and the migration spell the same texts again, so they have to change together.
const QStringList &sectorKeys()
{
    static const QStringList keys{u"jewish"_s, u"civil"_s,   u"christian"_s,        u"muslim"_s,
                                  u"druze"_s,  u"closure"_s, u"vacationCalendar"_s, u"daycare_event"_s};
    return keys;
}

QString sectorChipLabel(const QString &key)
{
    static const QHash<QString, QString> labels{{u"jewish"_s, u"יהודיים"_s},
                                                {u"civil"_s, u"אזרחיים"_s},
                                                {u"christian"_s, u"נוצריים"_s},
                                                {u"muslim"_s, u"מוסלמיים"_s},
                                                {u"druze"_s, u"דרוזיים"_s},
                                                {u"closure"_s, u"סגירות מעון"_s},
                                                {u"vacationCalendar"_s, u"לוח חופשות מעון"_s},
                                                {u"daycare_event"_s, u"אירועי מעון"_s}};
    // A key without a label is shown as the key itself.
    return labels.value(key, key);
}

QString sectorAccessibleLabel(const QString &key)
{
    const QString label = key == u"jewish"_s ? u"חגים יהודיים"_s
        : key == u"civil"_s                  ? u"חגים אזרחיים"_s
        : key == u"christian"_s              ? u"חגים נוצריים"_s
        : key == u"muslim"_s                 ? u"חגים מוסלמיים"_s
        : key == u"druze"_s                  ? u"חגים דרוזיים"_s
                                             : sectorChipLabel(key);
    return label + u" — להוסיף/להסיר מהתצוגה"_s;
}

std::optional<QString> eventSectorKey(const CalendarEvent &item)
{
    if (item.type == u"vacation_calendar")
        return item.isClosureDay() ? u"closure"_s : u"vacationCalendar"_s;
    if (item.type != u"holiday")
        return std::nullopt;
    const QString sector = item.holidaySector.value_or(QString());
    // "jewish" is not in this list because it is the fallback: a holiday with a missing or unknown
    // sector is filed there, so it can still be switched off by a chip.
    for (const QString &key : {u"civil"_s, u"druze"_s, u"christian"_s, u"muslim"_s, u"closure"_s})
        if (sector == key)
            return key;
    return u"jewish"_s;
}

// An item without a sector, such as a birthday, passes whatever the active set is.
bool passesSectorFilter(const CalendarEvent &item, const QStringList &active)
{
    const std::optional<QString> key = eventSectorKey(item);
    return !key || active.contains(*key);
}

// The current key wins whenever it exists, even if its list turns out empty; the older keys are
// read only when it is absent.
QStringList loadActiveSectors(Preferences &preferences)
{
    const QString storedKey = QString::fromUtf16(kActiveSectorsKey);
    if (preferences.contains(storedKey)) {
        const QStringList kept = knownSectorKeys(preferences.value(storedKey).toStringList());
        // An empty list loads as all eight sectors, so a choice of none that was saved does not
        // outlast a reload. The cleaned list is returned without being written back.
        return kept.isEmpty() ? sectorKeys() : kept;
    }
    const QVariant filter = preferences.value(QString::fromUtf16(kLegacyFilterKey));
    const QString choice = filter.toString();
    QStringList active;
    // A missing older filter is treated like "all": the sectors are then those not in the hidden
    // list. Hiding "civil" and "muslim" leaves the other six, in sectorKeys() order.
    if (!filter.isValid() || choice == u"all") {
        const QStringList hidden = preferences.value(QString::fromUtf16(kLegacyHiddenKey)).toStringList();
        for (const QString &key : sectorKeys())
            if (!hidden.contains(key))
                active.append(key);
    } else if (QStringList{u"jewish"_s, u"civil"_s, u"druze"_s, u"closure"_s, u"vacationCalendar"_s}.contains(choice)) {
        // The older filter held a single choice, so it becomes a list of one key. Any text outside
        // this list selects all eight below.
        active = {choice};
    } else {
        active = sectorKeys();
    }
    if (active.isEmpty())
        active = sectorKeys();
    // Writing the result makes the migration happen once, since the next load finds this key. The
    // older keys are left in place.
    preferences.setValue(storedKey, active);
    return active;
}

void saveActiveSectors(Preferences &preferences, const QStringList &active)
{
    preferences.setValue(QString::fromUtf16(kActiveSectorsKey), active);
}

void removeFormatPreference(Preferences &preferences)
{
    preferences.remove(QString::fromUtf16(kFormatKey));
}

std::optional<QString> partialSectorsNote(const QStringList &active)
{
    if (active.isEmpty() || active.size() >= sectorKeys().size())
        return std::nullopt;
    return u"בחירה מצטברת — אפשר לבחור גם וגם. הבחירה נשמרת במכשיר זה. לא משפיע על סגירות בפועל של המעון."_s;
}

QString noSectorsNote()
{
    return u"כל סוגי החגים מוסתרים — לא יוצגו חגים או סגירות בלוח. בחר/י \"הכל\" או סוג ספציפי כדי להחזיר."_s;
}

bool passesBirthdayFilter(const CalendarEvent &item, BirthdayFilter filter)
{
    if (item.type != u"birthday")
        return true;
    // A birthday with neither a child nor an employee id shows only under `all`; one with both
    // would pass `children` and `staff` alike. There is no default case, so a compiler can warn
    // about an enumerator added later.
    switch (filter) {
    case BirthdayFilter::all:
        return true;
    case BirthdayFilter::children:
        return item.childId.has_value();
    case BirthdayFilter::staff:
        return item.employeeId.has_value();
    case BirthdayFilter::none:
        return false;
    }
    return true;
}

ScheduleContext scheduleContextOf(const QJsonObject &reply)
{
    ScheduleContext context;
    const QJsonValue value = reply.value(u"schedule_context"_s);
    if (!value.isObject())
        return context;
    const QJsonObject object = value.toObject();
    // Read before `classes_by_date` is checked, so the default class survives when the per-day
    // part is missing or malformed.
    context.defaultClassId = safeInt(object.value(u"default_class_id"_s));
    const QJsonValue byDate = object.value(u"classes_by_date"_s);
    if (!byDate.isObject())
        return context;
    const QJsonObject days = byDate.toObject();
    for (auto it = days.begin(); it != days.end(); ++it) {
        if (!it.value().isArray())
            continue;
        QList<qint64> classes;
        for (const QJsonValue &id : it.value().toArray()) {
            const qint64 classId = safeInt(id).value_or(0);
            if (classId > 0)
                classes.append(classId);
        }
        // A day without a usable class is left out, which lets the default class apply to it. From
        // {"2026-04-05": [0, 7], "2026-04-06": []} only the first day is stored, with class 7.
        if (!classes.isEmpty())
            context.classesByDate.insert(it.key(), classes);
    }
    return context;
}

QList<qint64> classesForEmployeeOnDate(const ScheduleContext &context, const QString &date)
{
    const QList<qint64> day = context.classesByDate.value(date);
    // The day's own classes replace the default instead of adding to it: with default 4 and a day
    // of 5 and 6, the result is 5 and 6.
    if (!day.isEmpty())
        return day;
    if (context.defaultClassId.value_or(0) >= 1)
        return {*context.defaultClassId};
    return {};
}

// Without a staff record id nothing can be matched to the member, so the scope has no effect.
// `view.context` is only borrowed and must outlive the call; when it is null, items of any class
// pass.
bool passesPersonalScope(const CalendarEvent &item, const PersonalScopeView &view)
{
    if (view.scope == PersonalScope::all || !view.staffRecordId)
        return true;
    if (item.type == u"holiday" || item.type == u"event")
        return true;
    if (item.type == u"shabbat_parent")
        return childClassEventRelevant(item, view);
    if (item.type != u"birthday")
        return true;
    // The employee id is tested before the child id, so a colleague's birthday stays hidden even
    // when `allChildren` is set; that switch widens only the items tied to a class.
    if (item.employeeId)
        return *item.employeeId == *view.staffRecordId;
    if (item.childId)
        return childClassEventRelevant(item, view);
    return true;
}

bool dayHasManagedDaycareEvent(const DayMap &days, const QDate &day)
{
    // value() reads a missing day as an empty list without adding it to the map, which operator[]
    // would do on a map that is not const.
    const QList<CalendarEvent> items = days.value(day);
    return std::any_of(items.cbegin(), items.cend(),
                       [](const CalendarEvent &item) { return item.isDaycareManagedEvent(); });
}

bool canRequestEventOn(const DayMap &days, const QDate &day, const QDate &today)
{
    return day.isValid() && day >= today && !dayHasManagedDaycareEvent(days, day);
}

// initialEventForm checks an item's type against these keys and eventBody sends the chosen one.
// "other" has to stay in the list, as it is both the form's default and the fallback for unknown
// types.
const QList<EventTypeOption> &daycareEventTypes()
{
    static const QList<EventTypeOption> types{{u"holiday"_s, u"חג/חופשה"_s},
                                              {u"birthday"_s, u"יום הולדת"_s},
                                              {u"meeting"_s, u"אסיפת הורים"_s},
                                              {u"trip"_s, u"טיול"_s},
                                              {u"show"_s, u"הופעה/הצגה"_s},
                                              {u"doctor"_s, u"ביקור רופא"_s},
                                              {u"shabbat_parents"_s, u"⭐ אבא ואמא של שבת"_s},
                                              {u"other"_s, u"אחר"_s}};
    return types;
}

std::optional<QTime> eventTimeOf(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString value = text->trimmed();
    // "00:00:00" stands for no time, while the shorter "00:00" goes on and yields midnight.
    if (value.isEmpty() || value == u"00:00:00")
        return std::nullopt;
    const QStringList parts = value.split(u':');
    if (parts.size() < 2)
        return std::nullopt;
    bool ok = false;
    int hour = parts.at(0).trimmed().toInt(&ok);
    if (!ok)
        hour = 0;
    int minute = parts.at(1).trimmed().toInt(&ok);
    if (!ok)
        minute = 0;
    // Seconds are ignored and the range is checked here: "9:5" gives 09:05, "x:30" gives 00:30 and
    // "25:00" gives none.
    const QTime time(hour, minute);
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

QDate editorStartDate(const std::optional<CalendarEvent> &existing, const QDate &fallback)
{
    if (existing)
        if (const std::optional<QDate> day = itemDate(existing->date))
            return *day;
    return fallback;
}

DaycareEventForm initialEventForm(const std::optional<CalendarEvent> &existing, const QDate &initialDate)
{
    DaycareEventForm form;
    // The item's own date is not read in this function, so when editing, the caller passes the day
    // that editorStartDate finds.
    form.date = initialDate;
    if (!existing)
        return form;
    form.title = existing->title;
    form.description = existing->description.value_or(QString());
    const QString type = existing->eventType.value_or(QString());
    const bool known = std::any_of(daycareEventTypes().cbegin(), daycareEventTypes().cend(),
                                   [&](const EventTypeOption &option) { return option.key == type; });
    // An unknown type turns into "other", and saving the form unchanged then sends "other".
    form.type = known ? type : u"other"_s;
    // A missing flag counts as on; only a stored 0 switches the reminder off.
    form.sendReminder = !(existing->sendReminder && *existing->sendReminder == 0);
    form.time = eventTimeOf(existing->eventTime);
    return form;
}

std::optional<qint64> editedEventId(const std::optional<CalendarEvent> &existing)
{
    if (existing && existing->eventId.value_or(0) >= 1)
        return *existing->eventId;
    return std::nullopt;
}

OrderedJson eventBody(const DaycareEventForm &form)
{
    OrderedJson body;
    body.insert(u"title"_s, form.title.trimmed());
    body.insert(u"description"_s, form.description.trimmed());
    body.insert(u"date"_s, isoDate(form.date));
    body.insert(u"type"_s, form.type);
    body.insert(u"reminder_enabled"_s, form.sendReminder ? 1 : 0);
    // The field is sent even without a time, as an empty text, so the body has the same six fields
    // each time. Midnight goes out as "00:00".
    body.insert(u"start_time"_s, form.time ? form.time->toString(u"HH:mm"_s) : QString());
    return body;
}

// Each key is a value classifyEvent can return; filterEvents looks for those values in the hidden
// set, so the two lists must stay in step.
const QList<EventTypeFilter> &eventsScreenTypes()
{
    static const QList<EventTypeFilter> types{
        {u"jewish"_s, u"חגים יהודיים"_s},  {u"civil"_s, u"חגים אזרחיים"_s},      {u"christian"_s, u"חגים נוצריים"_s},
        {u"muslim"_s, u"חגים מוסלמיים"_s}, {u"druze"_s, u"חגים דרוזיים"_s},      {u"training"_s, u"השתלמויות"_s},
        {u"birthday"_s, u"ימי הולדת"_s},   {u"shabbat_parents"_s, u"הורי שבת"_s}};
    return types;
}

// The first match wins, so the order of the tests is part of the result: a title with both
// "השתלמות" and "פסח" is "jewish", not "training". Titles are tested whatever the item's type is.
// The stored sector is consulted for "druze" and "civil" alone; the other kinds go by title, and
// the last two also by type.
QString classifyEvent(const CalendarEvent &item)
{
    static const QRegularExpression druze(u"דרוזי|דרוזים|סבלאן|שועיב|שועייב|נבי שעאיב"_s);
    // The optional letter group lets the pattern match both "יום רבין" and "יום הרבין", the form
    // used in the civil table.
    static const QRegularExpression civil(
        u"יום הזיכרון|יום העצמאות|יום ירושלים|יום הרצל|יום השואה|יום (ה)?רבין|יום המשפחה"_s);
    static const QRegularExpression christian(u"נוצרי|קתולי|אורתודוכסי"_s);
    static const QRegularExpression muslim(u"מוסלמי|רמדאן|עיד אל"_s);
    static const QRegularExpression jewish(u"חרדי|יהודי|פסח|סוכות|ראש השנה"_s);
    const QString title = item.title.toLower();
    const QString sector = item.holidaySector.value_or(QString());
    if (sector == u"druze" || druze.match(title).hasMatch())
        return u"druze"_s;
    if (sector == u"civil" || civil.match(title).hasMatch())
        return u"civil"_s;
    if (christian.match(title).hasMatch())
        return u"christian"_s;
    if (muslim.match(title).hasMatch())
        return u"muslim"_s;
    if (jewish.match(title).hasMatch())
        return u"jewish"_s;
    if (title.contains(u"השתלמות"))
        return u"training"_s;
    if (title.contains(u"יום הולדת") || item.type == u"birthday")
        return u"birthday"_s;
    if (title.contains(u"הורי שבת") || item.type == u"shabbat_parents")
        return u"shabbat_parents"_s;
    return {};
}

QList<CalendarEvent> filterEvents(const QList<CalendarEvent> &items, const QSet<QString> &hidden)
{
    // With nothing hidden the list is returned as it is, which spares running the patterns over
    // each title.
    if (hidden.isEmpty())
        return items;
    QList<CalendarEvent> kept;
    for (const CalendarEvent &item : items) {
        const QString kind = classifyEvent(item);
        if (kind.isEmpty() || !hidden.contains(kind))
            kept.append(item);
    }
    return kept;
}

void addAssociationEvents(DayMap &days, const QJsonArray &entries, int focusedMonth)
{
    for (const QJsonValue &value : entries) {
        if (!value.isObject())
            continue;
        const QJsonObject entry = value.toObject();
        const QString date = safeString(entry.value(u"date"_s)).value_or(QString());
        const std::optional<QDate> day = itemDate(date);
        // Only the month is compared, not the year, so the caller has to supply entries of the
        // year on display.
        if (!day || day->month() != focusedMonth)
            continue;
        const QJsonValue category = entry.value(u"category"_s);
        // Raised in the middle of the loop, so entries handled earlier are already in `days`.
        // Entries of other months were skipped above and cannot raise.
        if (!category.isUndefined() && !category.isNull() && !category.isArray())
            throw std::runtime_error("an association entry's category is not a list");
        bool training = false;
        for (const QJsonValue &part : category.toArray())
            training = training || safeString(part).value_or(QString()).contains(u"השתלמו");
        CalendarEvent item;
        item.date = date;
        item.title = safeString(entry.value(u"title"_s)).value_or(QString());
        if (training) {
            item.type = u"event"_s;
            item.description = u"השתלמות — Quorvel"_s;
        } else {
            // No sector is set, so eventSectorKey files the entry under "jewish". Nor are
            // duplicates looked for here: mergeBuiltInHolidays skips a row with the same day and
            // title only if it runs after this.
            item.type = u"holiday"_s;
        }
        days[*day].append(item);
    }
}

CalendarEvent ownerEventToCalendarEvent(const Event &event)
{
    CalendarEvent item;
    item.date = event.eventDate.value_or(QString());
    item.type = u"event"_s;
    item.title = event.title;
    item.description = event.description;
    item.eventId = event.id;
    // `type` is "event" for each of these items; the owner's own kind travels in `eventType`,
    // where initialEventForm looks for it.
    item.eventType = event.eventType;
    item.eventTime = event.eventTime;
    item.sendReminder = event.sendReminder ? 1 : 0;
    return item;
}

QList<Event> sortedEvents(const QList<Event> &events)
{
    QList<Event> sorted = events;
    const auto dateOf = [](const Event &event) { return itemDate(event.eventDate.value_or(QString())); };
    // Whole days are compared, so events of one day keep their given order whatever their times,
    // as do those without a date. For example no date, 5 April, 2 April becomes 2 April, 5 April,
    // no date.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Event &a, const Event &b) {
        const std::optional<QDate> left = dateOf(a);
        const std::optional<QDate> right = dateOf(b);
        if (left && right)
            return *left < *right;
        return left.has_value() && !right.has_value();
    });
    return sorted;
}

} // namespace nuvela::combined_calendar
