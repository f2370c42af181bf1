/*
 * Builds one month of calendar items by running the functions in kSources over the same
 * CalendarMonth and merging their arrays into one list ordered by date. The month handlers share
 * monthOf, which checks the query and forms the reply; the employee reply then adds where that
 * member works on each day. What a caller may see is decided inside the sources through month.who,
 * not in the handlers. Those paths only read the store, while parentEventRequest checks a request
 * and inserts it as a message. associationEvents stands apart: it knows no caller and reads a
 * fixture.
 */
#include "areas/planning/role_calendar_handlers.h"

#include "areas/planning/vacation_calendar_handlers.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/seed_dates.h"

#include <QJsonDocument>

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::role_calendars {

namespace {

// Collection names in the store. The reads of them here pass the caller's daycare id, which keeps
// one daycare's calendar apart from another's.
const QString kDaycareEvents = u"events"_s;
const QString kChildren = u"children"_s;
const QString kEmployees = u"employees"_s;
const QString kRota = u"shabbat_schedule"_s;
const QString kClockSchedules = u"staff_schedules"_s;

// Both ends count as inside. An invalid date is outside, so a record with a missing or unreadable
// date drops out of the calendar instead of failing the request.
bool inMonth(const QDate &day, const CalendarMonth &month)
{
    return day.isValid() && day >= month.first && day <= month.last;
}

// The children of the caller's daycare the caller may see in the calendar:
// a parent only their own.
QList<QJsonObject> visibleChildren(Backend &backend, const CalendarMonth &month)
{
    // birthdays relies on this choice: it applies no parent check of its own to the children it
    // gets from here.
    if (month.who.type == UserType::Parent)
        return parentChildren(backend, month.who);
    return backend.store().documents(kChildren, month.who.daycareId);
}

// The daycare's own events; its closure days ("vacation") as closure holidays.
QJsonArray daycareEvents(Backend &backend, const CalendarMonth &month)
{
    QJsonArray items;
    for (const QJsonObject &event : backend.store().documents(kDaycareEvents, month.who.daycareId)) {
        const QDate day = QDate::fromString(event.value(u"event_date"_s).toString(), Qt::ISODate);
        if (!inMonth(day, month))
            continue;
        const QString kind = event.value(u"event_type"_s).toString();
        // A closure is finished here as a holiday item without event_id or event_type. The
        // continue below keeps it from being listed a second time as an ordinary event.
        if (kind == u"vacation"_s) {
            items.append(QJsonObject{{u"date"_s, day.toString(Qt::ISODate)},
                                     {u"type"_s, u"holiday"_s},
                                     {u"title"_s, event.value(u"title"_s).toString()},
                                     {u"description"_s, event.value(u"description"_s).toString()},
                                     {u"holiday_sector"_s, u"closure"_s}});
            continue;
        }
        // event_time wins and start_time is the fallback. When both are empty the key is left out
        // of the item rather than sent as an empty string.
        QString time = event.value(u"event_time"_s).toString();
        if (time.isEmpty())
            time = event.value(u"start_time"_s).toString();
        QJsonObject item{{u"date"_s, day.toString(Qt::ISODate)},
                         {u"type"_s, u"event"_s},
                         {u"event_id"_s, event.value(u"id"_s)},
                         {u"title"_s, event.value(u"title"_s).toString()},
                         {u"description"_s, event.value(u"description"_s).toString()},
                         {u"event_type"_s, kind},
                         {u"send_reminder"_s, event.value(u"send_reminder"_s).toInt(0)}};
        if (!time.isEmpty())
            item.insert(u"event_time"_s, time);
        // Passed on only when it is a number, so an event with a null or missing class carries no
        // class_id key.
        if (event.value(u"class_id"_s).isDouble())
            item.insert(u"class_id"_s, event.value(u"class_id"_s));
        items.append(item);
    }
    return items;
}

// The day of the month's year on which a birth date falls (29 February on
// the 28th in other years); invalid when it is not in the month.
QDate birthdayIn(const QJsonObject &person, const CalendarMonth &month)
{
    const QDate born = birthDate(person);
    // Only the month number is compared. The invalid date returned for an unreadable birth date or
    // another month is what both loops in birthdays skip on.
    if (!born.isValid() || born.month() != month.first.month())
        return {};
    const int year = month.first.year();
    // Born 29 February 2020 and asked for February 2023: the month has 28 days, so min(29, 28)
    // gives the 28th. For February 2024 the 29th stays. Without the clamp the QDate would be
    // invalid and the birthday would vanish.
    const int day = std::min(born.day(), QDate(year, born.month(), 1).daysInMonth());
    return QDate(year, born.month(), day);
}

// Children with a class and staff members (not for a parent).
QJsonArray birthdays(Backend &backend, const CalendarMonth &month)
{
    QJsonArray items;
    for (const QJsonObject &child : visibleChildren(backend, month)) {
        const QJsonValue classId = child.value(u"class_id"_s);
        const QDate day = birthdayIn(child, month);
        // A child without is_active counts as active, because the default is 1. Only an explicit 0
        // hides the birthday.
        if (!day.isValid() || !classId.isDouble() || child.value(u"is_active"_s).toInt(1) == 0)
            continue;
        items.append(QJsonObject{{u"date"_s, day.toString(Qt::ISODate)},
                                 {u"type"_s, u"birthday"_s},
                                 {u"title"_s, QString(u"יום הולדת — "_s + displayName(child))},
                                 {u"child_id"_s, child.value(u"id"_s)},
                                 {u"class_id"_s, classId}});
    }
    // This early return is what keeps staff birthdays out of a parent's calendar.
    if (month.who.type == UserType::Parent)
        return items;
    for (const QJsonObject &member : backend.store().documents(kEmployees, month.who.daycareId)) {
        const QDate day = birthdayIn(member, month);
        if (!day.isValid())
            continue;
        items.append(QJsonObject{{u"date"_s, day.toString(Qt::ISODate)},
                                 {u"type"_s, u"birthday"_s},
                                 {u"title"_s, QString(u"יום הולדת — "_s + displayName(member))},
                                 {u"employee_id"_s, member.value(u"id"_s)}});
    }
    return items;
}

// The weekend-parent turns (a parent sees those of their children's classes).
QJsonArray weekendParentTurns(Backend &backend, const CalendarMonth &month)
{
    // Holds the whole daycare's children even for a parent, since a turn stores only ids and a
    // turn of the parent's class may name another family's child.
    QHash<qint64, QJsonObject> children;
    QSet<qint64> ownClasses;
    for (const QJsonObject &child : backend.store().documents(kChildren, month.who.daycareId))
        children.insert(child.value(u"id"_s).toInteger(), child);
    if (month.who.type == UserType::Parent)
        for (const QJsonObject &child : parentChildren(backend, month.who))
            ownClasses.insert(child.value(u"class_id"_s).toInteger());
    // Offsets count from the current week, not from the month asked for.
    const QDate week = weekStart(backend.today());
    QJsonArray items;
    for (const QJsonObject &turn : backend.store().documents(kRota, month.who.daycareId)) {
        const qint64 classId = turn.value(u"class_id"_s).toInteger();
        if (month.who.type == UserType::Parent && !ownClasses.contains(classId))
            continue;
        QDate date = QDate::fromString(turn.value(u"ceremony_date"_s).toString(), Qt::ISODate);
        // An explicit ceremony_date wins. Otherwise the turn falls five days after the week's
        // start: offset 0 gives start + 5, offset 2 gives start + 19. Being relative to today, the
        // same stored offset moves on by seven days when a new week begins. A turn with neither
        // field keeps an invalid date and is dropped below.
        if (!date.isValid() && turn.contains(u"week_offset"_s))
            date = week.addDays(5 + 7 * turn.value(u"week_offset"_s).toInt());
        if (!inMonth(date, month))
            continue;
        QStringList names;
        for (const QString &key : {u"boy_child_id"_s, u"girl_child_id"_s}) {
            // An id that matches no child yields an empty object and adds no name, so the title
            // may carry two names, one, or just its prefix.
            const QJsonObject child = children.value(turn.value(key).toInteger());
            if (!child.isEmpty())
                names.append(child.value(u"first_name"_s).toString());
        }
        items.append(QJsonObject{{u"date"_s, date.toString(Qt::ISODate)},
                                 {u"type"_s, u"shabbat_parent"_s},
                                 {u"title"_s, QString(u"הורי שבת: "_s + names.join(u" ו"_s))},
                                 {u"class_id"_s, classId}});
    }
    return items;
}

// The days the daycare's published vacation calendars mark.
QJsonArray vacationCalendarDays(Backend &backend, const CalendarMonth &month)
{
    return vacation_calendars::publishedDays(backend, month.who.daycareId, month.first, month.last);
}

// The sources of every role's calendar, in the order their items of one day are listed.
constexpr CalendarSource kSources[] = {daycareEvents, birthdays, weekendParentTurns, vacationCalendarDays};

// Reads a whole number from the query; low and high are themselves accepted. A missing parameter
// reads as empty text, fails the conversion and gets the same 400 as a value out of range.
int queryNumber(const RouteRequest &request, const QString &key, int low, int high, const QString &refusal)
{
    const QString text = request.query.queryItemValue(key).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        throw ApiError(400, u"rest_invalid_param"_s, refusal, {{u"params"_s, QJsonArray{key}}});
    return value;
}

// Shared by the month handlers. When `month` is given, its two dates are filled in for the caller.
// They are set one by one because CalendarMonth holds a reference, which rules out assigning the
// struct as a whole.
QJsonObject monthOf(RouteRequest &request, Backend &backend, CalendarMonth *month = nullptr)
{
    const int number = queryNumber(request, u"month"_s, 1, 12, u"חודש לא תקין (1 עד 12)."_s);
    const int year = queryNumber(request, u"year"_s, 2000, 2100, u"שנה לא תקינה."_s);
    const QDate first(year, number, 1);
    // The last day is the day before the next month's first: for February 2024, 1 March less one
    // day gives the 29th.
    const CalendarMonth asked{request.who(), first, first.addMonths(1).addDays(-1)};
    QList<QJsonObject> items;
    for (const CalendarSource source : kSources)
        for (const QJsonValue &item : source(backend, asked))
            items.append(item.toObject());
    if (month) {
        month->first = asked.first;
        month->last = asked.last;
    }
    return {
        {u"success"_s, true}, {u"month"_s, number}, {u"year"_s, year}, {u"events"_s, ascendingBy(items, u"date"_s)}};
}

// Where the staff member works in the month: the default class of the
// record, and on each day of the member's week with a shift that class.
QJsonObject scheduleContext(Backend &backend, const Caller &who, const QDate &first, const QDate &last)
{
    const qint64 defaultClass = who.record.value(u"class_id"_s).toInteger();
    QJsonObject byDate;
    QJsonArray days;
    // The loop does not stop at a match, so if several documents belong to the member the last one
    // decides the week.
    for (const QJsonObject &schedule : backend.store().documents(kClockSchedules, who.daycareId))
        if (schedule.value(u"employee_id"_s).toInteger() == who.userId)
            days = schedule.value(u"days"_s).toArray();
    // Without a default class there is nothing to name for a shift, so classes_by_date stays empty
    // whatever the member's days say.
    if (defaultClass > 0)
        for (QDate day = first; day <= last; day = day.addDays(1)) {
            // QDate numbers Monday 1 to Sunday 7, so the remainder turns Sunday into index 0 and
            // leaves Saturday at 6.
            const int index = day.dayOfWeek() % 7; // Sunday first
            // A week stored with fewer than seven days counts as having no shift on the rest.
            // has_shift must be the number 1; a JSON true reads as 0 here.
            if (index < days.size() && days.at(index).toObject().value(u"has_shift"_s).toInt() == 1)
                byDate.insert(day.toString(Qt::ISODate), QJsonArray{defaultClass});
        }
    // No default class is answered as JSON null, not as 0.
    return {{u"default_class_id"_s, defaultClass > 0 ? QJsonValue(defaultClass) : QJsonValue()},
            {u"classes_by_date"_s, byDate}};
}

} // namespace

// Owners and employees get the same events, because the sources tell only parents apart.
RouteReply ownerEvents(RouteRequest &request, Backend &backend)
{
    return RouteReply::ok(monthOf(request, backend));
}

RouteReply employeeEvents(RouteRequest &request, Backend &backend)
{
    // The dates start out invalid and are filled by monthOf, so that call must come before
    // scheduleContext, which walks from first to last.
    CalendarMonth month{request.who(), {}, {}};
    QJsonObject reply = monthOf(request, backend, &month);
    reply.insert(u"schedule_context"_s, scheduleContext(backend, request.who(), month.first, month.last));
    return RouteReply::ok(reply);
}

// Birthdays and weekend turns are narrowed to the parent's children and their classes inside the
// sources; daycare events and vacation days are the same as for staff.
RouteReply parentEvents(RouteRequest &request, Backend &backend)
{
    return RouteReply::ok(monthOf(request, backend));
}

// All fields are read and checked before the single insert, so a request refused on the way leaves
// no message behind.
RouteReply parentEventRequest(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const QString title = storedText(requiredText(body, u"title"_s), u"title"_s);
    const QString date = requiredText(body, u"preferred_date"_s);
    // The exact format matters because the text itself, not a parsed date, goes into the message
    // and its data.
    if (!QDate::fromString(date, u"yyyy-MM-dd"_s).isValid())
        throw ApiError(400, u"rest_invalid_param"_s, u"התאריך המבוקש אינו תקין (YYYY-MM-DD)."_s,
                       {{u"params"_s, QJsonArray{u"preferred_date"_s}}});
    // Strictly earlier days are refused; today is still accepted.
    if (QDate::fromString(date, u"yyyy-MM-dd"_s) < backend.today())
        throw ApiError(400, u"rest_invalid_param"_s, u"אי אפשר לבקש אירוע ליום שעבר."_s,
                       {{u"params"_s, QJsonArray{u"preferred_date"_s}}});
    const QString notes = storedText(textField(body, u"notes"_s), u"notes"_s);
    QJsonObject data{{u"title"_s, title}, {u"preferred_date"_s, date}};
    if (!notes.isEmpty())
        data.insert(u"notes"_s, notes);
    QString childName;
    // The test is for the key, not its value, so a child_id sent as null still goes through the id
    // check instead of counting as absent.
    if (body.contains(u"child_id"_s)) {
        const QJsonObject child = parentChild(backend, who, requiredId(body, u"child_id"_s));
        data.insert(u"child_id"_s, child.value(u"id"_s));
        childName = displayName(child);
    }
    const QString subject = u"בקשה: "_s + title;
    // Reads as the date, then the child's name in brackets if one was given, then the notes on a
    // line of their own.
    QString text = u"בקשת אירוע ליום "_s + date;
    if (!childName.isEmpty())
        text += u" ("_s + childName + u")"_s;
    if (!notes.isEmpty())
        text += u"\n"_s + notes;
    // The request is stored twice over: as subject and body to read, and as compact JSON text in
    // parent_event_request_data, where the fields can be taken apart again.
    const qint64 id = backend.store().insert(
        u"messages"_s, who.daycareId,
        // Made of the title and the notes, each within its bound.
        {{u"subject"_s, subject},
         {u"body"_s, text},
         {u"sender_type"_s, u"parent"_s},
         {u"sender_id"_s, QString::number(who.userId)},
         {u"sender_name"_s, displayName(who.record)},
         {u"recipient_type"_s, u"manager"_s},
         {u"created_at"_s, Backend::formatTime(backend.now())},
         {u"is_read"_s, 0},
         {u"parent_event_request_data"_s, QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))},
         {u"parent_event_request_status"_s, u"pending"_s}});
    return RouteReply::ok({{u"success"_s, true}, {u"message_id"_s, id}, {u"status"_s, u"pending"_s}}, 201);
}

// The year is matched against the date that datedFor returns, not the fixture's own entry, and
// that date replaces the item's. Items keep the fixture's order, and one that gets no date fails
// the prefix test and is left out.
QJsonArray associationEvents(Backend &backend, int year)
{
    QJsonArray out;
    const QString prefix = QString::number(year) + u'-';
    for (const QJsonValue &entry : backend.fixture(u"association_events"_s).toArray()) {
        QJsonObject item = entry.toObject();
        const QString date = datedFor(item, backend.today()).value(u"date"_s).toString();
        if (!date.startsWith(prefix))
            continue;
        item.insert(u"date"_s, date);
        out.append(item);
    }
    return out;
}

} // namespace nuvela::backend::role_calendars
