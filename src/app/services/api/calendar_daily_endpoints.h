#pragma once

#include "models/calendar_event.h"
#include "services/api/api_core.h"
#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

// Planning and daily operations: vacation calendars with their events,
// import and recommended template; the daycare's events and the
// association's public events; weekly menus; a child's journal and its AI
// photo description; the owner's work journal; missing-item templates and
// the shopping list.
//
// Every method takes the session token first (the association's events
// excepted).
class CalendarDailyEndpoints : public virtual ApiCore {
public:
    // Vacation calendars.
    QCoro::Task<QJsonObject> ownerListVacationCalendars(QString token);
    QCoro::Task<QJsonObject> ownerGetVacationCalendar(QString token, qint64 calendarId);
    QCoro::Task<QJsonObject> ownerPostVacationCalendar(QString token, QJsonObject calendar);
    QCoro::Task<QJsonObject> ownerPutVacationCalendar(QString token, qint64 calendarId, QJsonObject changes);
    QCoro::Task<QJsonObject> ownerDuplicateVacationCalendar(QString token, qint64 calendarId, QJsonObject options);
    QCoro::Task<QJsonObject> ownerListVacationCalendarEvents(QString token, qint64 calendarId);
    // An event's body goes out with its keys in the order given.
    QCoro::Task<QJsonObject> ownerPostVacationCalendarEvent(QString token, qint64 calendarId, OrderedJson event);
    QCoro::Task<QJsonObject> ownerPutVacationCalendarEvent(QString token, qint64 eventId, OrderedJson event);
    QCoro::Task<QJsonObject> ownerDeleteVacationCalendarEvent(QString token, qint64 eventId);
    // The two import steps need a reply; an empty one is the parse failure.
    QCoro::Task<QJsonObject> ownerVacationCalendarImportImage(QString token, qint64 calendarId, QString filePath);
    QCoro::Task<QJsonObject> ownerVacationCalendarImportApply(QString token, qint64 calendarId,
                                                              QList<OrderedJson> events, bool replaceAll);
    QCoro::Task<QJsonObject> ownerGetRecommendedVacationTemplate(QString token);
    QCoro::Task<QJsonObject> ownerApplyRecommendedVacationTemplate(QString token,
                                                                   std::optional<QString> sector = std::nullopt,
                                                                   std::optional<QString> audience = std::nullopt);

    // Events.
    QCoro::Task<QJsonObject> ownerGetEvents(QString token);
    // An event's body goes out with its keys in the order given.
    QCoro::Task<QJsonObject> ownerAddEvent(QString token, OrderedJson event);
    QCoro::Task<QJsonObject> ownerUpdateEvent(QString token, qint64 eventId, OrderedJson event);
    // Up to 200 events from the given day.
    QCoro::Task<QList<Event>> getEvents(QString token, QString from);
    // The association's public events of a year, read from its own site
    // without a token; any failure gives an empty list.
    QCoro::Task<QJsonArray> getQuorvelEvents(int year);

    // Menus. The owner's menus run from the start day to five days later.
    QCoro::Task<QJsonObject> ownerGetMenus(QString token, QString startDate);
    QCoro::Task<QJsonObject> ownerAddMenu(QString token, QJsonObject menu);
    QCoro::Task<QList<QJsonObject>> getMenus(QString token, QString date);
    // The `end_date` that ownerGetMenus sends for a start date.
    static QString menuWeekEnd(const QString &startDate);

    // Journal, work journal, missing-item templates, shopping list.
    // Returns the new entry's id (1 or more on success).
    QCoro::Task<qint64> createJournalEntry(QString token, QJsonObject fields, qint64 childId,
                                           std::optional<QString> content, QString entryType,
                                           std::optional<QString> photoPath = std::nullopt);
    QCoro::Task<QJsonObject> journalAiDescribe(QString token, QString photoPath);
    QCoro::Task<QJsonObject> ownerCreateWorkJournal(QString token, QJsonObject entry);
    QCoro::Task<QJsonObject> ownerMissingItemsTemplatesCreate(QString token, QString label,
                                                              std::optional<QString> icon = std::nullopt,
                                                              std::optional<QString> category = std::nullopt);
    QCoro::Task<QJsonObject> ownerGetShoppingList(QString token);
    QCoro::Task<QJsonObject> ownerPutShoppingList(QString token, QJsonObject list);
};

} // namespace nuvela
