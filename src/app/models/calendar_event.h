#pragma once

// The planning screens' records: an item of the combined calendar
// (CalendarEvent), a daycare event as the owner manages it (Event) and one
// meal of a daily menu (MenuEntry).

#include "utils/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

// One item of the combined calendar: a birthday, a weekend-parent turn, a
// daycare event, a closure day or an entry of the vacation calendar.
struct CalendarEvent {
    QString date; // "YYYY-MM-DD"
    QString type = QStringLiteral("event");
    QString title;
    std::optional<QString> description;
    std::optional<qint64> childId;
    std::optional<qint64> employeeId;
    std::optional<qint64> classId;
    std::optional<QString> holidaySector;
    std::optional<qint64> eventId; // the daycare event behind an "event" item
    std::optional<QString> eventType;
    std::optional<QString> eventTime;
    std::optional<qint64> sendReminder;
    std::optional<qint64> vacationEventId;
    std::optional<qint64> vacationSkipSchedule;
    std::optional<QString> vacationEventKind;

    static CalendarEvent fromJson(const QJsonObject &json);

    bool isDaycareManagedEvent() const;
    bool isVacationCalendarEvent() const;
    // A vacation-calendar item that skips the schedule (value 1).
    bool isClosureDay() const;

    QString typeLabel() const;
    QString typeIcon() const; // icon key
    quint32 dotColor() const; // ARGB
};

// One daycare event as the owner manages it.
struct Event {
    qint64 id = 0;
    qint64 daycareId = 0;
    QString title;
    std::optional<QString> eventType;
    std::optional<QString> eventDate;
    std::optional<QString> eventTime; // start time
    std::optional<QString> endTime;
    std::optional<QString> location;
    std::optional<QString> description;
    bool sendReminder = false;
    bool reminderSent = false;
    std::optional<qint64> reminderMinutes;
    bool isAllDay = false;
    bool allClasses = false;
    std::optional<QString> classIds; // the class ids as one text

    static Event fromJson(const QJsonObject &json);
    // Keys in record order; flags as 1/0; optional texts only when present.
    OrderedJson toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
};

// One meal of a daily menu.
struct MenuEntry {
    qint64 id = 0;
    QString menuDate;
    QString mealType;
    std::optional<QString> description;
    std::optional<QString> menuType;
    std::optional<QString> mealTime;
    std::optional<QString> foodCategories; // a list given here becomes its text form

    static MenuEntry fromJson(const QJsonObject &json);
    // menu_date, meal_type, then the optional fields when present; no id.
    OrderedJson toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
};

} // namespace nuvela
