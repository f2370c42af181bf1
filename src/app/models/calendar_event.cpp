/*
 * Reads calendar items, managed events and menu meals from JSON through the shared field readers,
 * and writes events and meals back as ordered JSON. Calendar items are only read: their type,
 * event id and vacation fields answer the yes-or-no questions, and type plus vacation kind select
 * the display style. Required fields are plain members and optional ones stay empty when nothing
 * was read, which the writers use to leave their keys out.
 */
#include "models/calendar_event.h"

#include "models/reading/record_fields.h"
#include "utils/calendar_types.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using namespace fields;

CalendarEvent CalendarEvent::fromJson(const QJsonObject &json)
{
    CalendarEvent c;
    c.date = text(json, u"date"_s);
    // Passes the same "event" that the member starts with, which is also the type
    // isDaycareManagedEvent looks for.
    c.type = text(json, u"type"_s, u"event"_s);
    c.title = text(json, u"title"_s);
    c.description = optText(json, u"description"_s);
    c.childId = optInt(json, u"child_id"_s);
    c.employeeId = optInt(json, u"employee_id"_s);
    c.classId = optInt(json, u"class_id"_s);
    c.holidaySector = optText(json, u"holiday_sector"_s);
    c.eventId = optInt(json, u"event_id"_s);
    c.eventType = optText(json, u"event_type"_s);
    c.eventTime = optText(json, u"event_time"_s);
    c.sendReminder = optInt(json, u"send_reminder"_s);
    c.vacationEventId = optInt(json, u"vacation_event_id"_s);
    c.vacationSkipSchedule = optInt(json, u"vacation_skip_schedule"_s);
    c.vacationEventKind = optText(json, u"vacation_event_kind"_s);
    return c;
}

bool CalendarEvent::isDaycareManagedEvent() const
{
    // An absent id counts as 0, so an "event" item with id 12 is managed, while one with id 0 or
    // none is not.
    return type == u"event" && eventId.value_or(0) > 0;
}

bool CalendarEvent::isVacationCalendarEvent() const
{
    return type == u"vacation_calendar";
}

bool CalendarEvent::isClosureDay() const
{
    // Both tests are needed: a skip value of 1 on an item of another type does not make a closure
    // day, nor does a vacation item without the value.
    return isVacationCalendarEvent() && vacationSkipSchedule.value_or(0) == 1;
}

QString CalendarEvent::typeLabel() const
{
    // Label, icon and colour each look up the style with the same two arguments; change them
    // together, or an item could show the label of one style with the colour of another.
    return calendarTypeStyle(type, vacationEventKind).label;
}

QString CalendarEvent::typeIcon() const
{
    return calendarTypeStyle(type, vacationEventKind).icon;
}

quint32 CalendarEvent::dotColor() const
{
    return calendarTypeStyle(type, vacationEventKind).color;
}

Event Event::fromJson(const QJsonObject &json)
{
    Event e;
    e.id = integer(json, u"id"_s);
    e.daycareId = integer(json, u"daycare_id"_s);
    e.title = text(json, u"title"_s);
    e.eventType = optText(json, u"event_type"_s);
    e.eventDate = optText(json, u"event_date"_s);
    e.eventTime = optText(json, u"event_time"_s);
    e.endTime = optText(json, u"end_time"_s);
    e.location = optText(json, u"location"_s);
    e.description = optText(json, u"description"_s);
    e.sendReminder = flag(json, u"send_reminder"_s);
    e.reminderSent = flag(json, u"reminder_sent"_s);
    e.reminderMinutes = optInt(json, u"reminder_minutes"_s);
    e.isAllDay = flag(json, u"is_all_day"_s);
    e.allClasses = flag(json, u"all_classes"_s);
    e.classIds = optText(json, u"class_ids"_s);
    return e;
}

OrderedJson Event::toOrderedJson() const
{
    OrderedJson out;
    out.insert(u"id"_s, id);
    out.insert(u"daycare_id"_s, daycareId);
    out.insert(u"title"_s, title);
    out.insertIfPresent(u"event_type"_s, eventType);
    out.insertIfPresent(u"event_date"_s, eventDate);
    out.insertIfPresent(u"event_time"_s, eventTime);
    out.insertIfPresent(u"end_time"_s, endTime);
    out.insertIfPresent(u"location"_s, location);
    out.insertIfPresent(u"description"_s, description);
    // The conditional turns the flag into an integer; handing over the bool itself would pick a
    // boolean value instead.
    out.insert(u"send_reminder"_s, sendReminder ? 1 : 0);
    out.insert(u"reminder_sent"_s, reminderSent ? 1 : 0);
    out.insertIfPresent(u"reminder_minutes"_s, reminderMinutes);
    out.insert(u"is_all_day"_s, isAllDay ? 1 : 0);
    out.insert(u"all_classes"_s, allClasses ? 1 : 0);
    out.insertIfPresent(u"class_ids"_s, classIds);
    return out;
}

MenuEntry MenuEntry::fromJson(const QJsonObject &json)
{
    MenuEntry m;
    m.id = integer(json, u"id"_s);
    m.menuDate = text(json, u"menu_date"_s);
    m.mealType = text(json, u"meal_type"_s);
    m.description = optText(json, u"description"_s);
    m.menuType = optText(json, u"menu_type"_s);
    m.mealTime = optText(json, u"meal_time"_s);
    m.foodCategories = optText(json, u"food_categories"_s);
    return m;
}

OrderedJson MenuEntry::toOrderedJson() const
{
    // Since the id is left out, a meal read back from this object no longer knows which record it
    // came from.
    OrderedJson out;
    out.insert(u"menu_date"_s, menuDate);
    out.insert(u"meal_type"_s, mealType);
    out.insertIfPresent(u"description"_s, description);
    out.insertIfPresent(u"menu_type"_s, menuType);
    out.insertIfPresent(u"meal_time"_s, mealTime);
    out.insertIfPresent(u"food_categories"_s, foodCategories);
    return out;
}

} // namespace nuvela
