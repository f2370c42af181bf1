/*
 * Describes the calls for vacation calendars, events, menus, journal entries and shopping lists,
 * and passes them to ApiCore::call with a shape function and a catch style. Small local helpers
 * build the shared paths and check the replies, and their exceptions are handled by the style of
 * the call they run in. Plain bodies go out as JSON, while bodies with a picture become multipart
 * forms whose file is read later, inside the call. One call leaves the backend's own namespace and
 * hides every failure behind an empty list.
 */
#include "services/api/calendar_daily_endpoints.h"

#include "services/api/json_body.h"

#include <QDate>
#include <QJsonDocument>
#include <QLocale>
#include <QStringList>

#include <chrono>
#include <cmath>

namespace nuvela {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Returns a path that callers extend with "/", so calendar(5) / u"events" gives
// "/owner/vacation-calendars/5/events".
ApiPath calendar(qint64 calendarId)
{
    return ApiPath(u"/owner/vacation-calendars") / calendarId;
}

// An event is addressed by its own id under the singular "vacation-calendar", not below its
// calendar. That is why updating and deleting an event take no calendar id.
ApiPath calendarEvent(qint64 eventId)
{
    return ApiPath(u"/owner/vacation-calendar/events") / eventId;
}

// The reply object of a step that needs a reply.
QJsonObject requiredObject(const ApiReply &reply)
{
    // An empty reply gets its own message before shape::object looks at the form. Under parse()
    // the failure is logged and the caller sees the general parse message.
    if (!reply.hasBody() || reply.body.isNull() || reply.body.isUndefined())
        throw ReplyShapeError(u"תשובה ריקה מהשרת"_s);
    return shape::object(reply);
}

QJsonArray arrayOrEmpty(const ApiReply &reply)
{
    // Another kind of body, or none, counts as no entries and raises nothing.
    return reply.body.isArray() ? reply.body.toArray() : QJsonArray();
}

// A form field's text: null as empty, numbers in decimal, flags as
// "true"/"false", structured values as JSON.
QString fieldText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // JSON numbers are doubles here, so whole ones are turned back into integers to go out
        // without a fraction or exponent: 7.0 becomes "7". The limit is 2 to the power of 53,
        // below which a double holds each integer exactly and the cast loses nothing.
        if (std::trunc(number) == number && std::fabs(number) < 9007199254740992.0)
            return QString::number(qint64(number));
        // Gives the fewest digits that still read back as the same number, so 36.6 stays "36.6".
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QString();
    }
}

// The new entry's id: an integer as it is, other values by the decimal
// integer their text holds (0 when none); no id at all is a wrong reply.
qint64 entryIdOf(const ApiReply &reply)
{
    const QJsonValue id = reply.body.toObject().value(u"entry_id"_s);
    // For a body that is not an object, toObject has given an empty one, so nothing has gone wrong
    // by this point and the failure is raised here.
    if (!reply.body.isObject() || id.isNull() || id.isUndefined())
        throw ReplyShapeError(u"השרת החזיר תגובה לא תקינה"_s);
    if (id.isDouble()) {
        const double number = id.toDouble();
        // A number with a fraction is not an id: 12 gives 12, while 12.5 gives 0.
        return std::trunc(number) == number ? qint64(number) : 0;
    }
    bool ok = false;
    // The whole trimmed text must be a decimal integer: " 42 " gives 42, while "42a" or a flag's
    // "true" gives 0. A caller must therefore treat 0 as an entry saved without a usable id.
    const qint64 parsed = fieldText(id).trimmed().toLongLong(&ok, 10);
    return ok ? parsed : 0;
}

} // namespace

// Vacation calendars.

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerListVacationCalendars(QString token)
{
    return call(token, ApiRequest::get(u"/owner/vacation-calendars"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerGetVacationCalendar(QString token, qint64 calendarId)
{
    return call(token, ApiRequest::get(calendar(calendarId)), shape::object, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerPostVacationCalendar(QString token, QJsonObject calendarData)
{
    return call(token, ApiRequest::post(u"/owner/vacation-calendars"_s).withBody(calendarData), shape::object, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerPutVacationCalendar(QString token, qint64 calendarId,
                                                                          QJsonObject changes)
{
    return call(token, ApiRequest::put(calendar(calendarId)).withBody(changes), shape::object, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerDuplicateVacationCalendar(QString token, qint64 calendarId,
                                                                                QJsonObject options)
{
    // The options go out as they are, even when the object is empty; the calendar to copy is named
    // by the path alone.
    return call(token, ApiRequest::post(calendar(calendarId) / u"duplicate").withBody(options), shape::object, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerListVacationCalendarEvents(QString token, qint64 calendarId)
{
    return call(token, ApiRequest::get(calendar(calendarId) / u"events"), shape::object, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerPostVacationCalendarEvent(QString token, qint64 calendarId,
                                                                                OrderedJson event)
{
    // The OrderedJson overload of withBody is chosen here, so the event's keys keep the order the
    // caller gave them. Converting the event to a QJsonObject first would lose that order.
    return call(token, ApiRequest::post(calendar(calendarId) / u"events").withBody(event), shape::object, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerPutVacationCalendarEvent(QString token, qint64 eventId,
                                                                               OrderedJson event)
{
    return call(token, ApiRequest::put(calendarEvent(eventId)).withBody(event), shape::object, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerDeleteVacationCalendarEvent(QString token, qint64 eventId)
{
    return call(token, ApiRequest::del(calendarEvent(eventId)), shape::object, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerVacationCalendarImportImage(QString token, qint64 calendarId,
                                                                                  QString filePath)
{
    MultipartForm form;
    // Only the last segment of the local path is sent as the file's name, so the folders on the
    // device stay out of the form.
    form.addFile(u"file"_s, filePath, MultipartForm::baseName(filePath));
    return call(token, ApiRequest::post(calendar(calendarId) / u"import-image").withForm(std::move(form)).typed(),
                requiredObject, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerVacationCalendarImportApply(QString token, qint64 calendarId,
                                                                                  QList<OrderedJson> events,
                                                                                  bool replaceAll)
{
    // Each event keeps its own key order inside the list.
    QJsonArray list;
    // The same body is built twice, as a value in `list` and as text here, because QJsonObject
    // sorts its keys. Two events with replaceAll set give
    // {"events":[{...},{...}],"replace_all":1}, and no events give an empty array.
    QByteArray text("{\"events\":[");
    for (qsizetype i = 0; i < events.size(); ++i) {
        list.append(events.at(i).toObject());
        // The comma goes before each event but the first, so none is left at the end.
        if (i > 0)
            text.append(',');
        text.append(events.at(i).toBytes());
    }
    // The flag travels as the number 1 or 0, not as true or false, and both forms of the body use
    // this one value.
    const int flag = replaceAll ? 1 : 0;
    text.append("],\"replace_all\":" + QByteArray::number(flag) + '}');
    ApiRequest request = ApiRequest::post(calendar(calendarId) / u"import-apply")
                             .withBody(QJsonObject{{u"events"_s, list}, {u"replace_all"_s, flag}})
                             .typed();
    // This must come after withBody, which clears jsonText; set earlier, the ordered text would be
    // lost.
    request.jsonText = text;
    return call(token, std::move(request), requiredObject, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerGetRecommendedVacationTemplate(QString token)
{
    return call(token, ApiRequest::get(u"/owner/vacation-calendar/recommended-template"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerApplyRecommendedVacationTemplate(QString token,
                                                                                       std::optional<QString> sector,
                                                                                       std::optional<QString> audience)
{
    // With neither value given, this is an empty object, so a body is still sent.
    QJsonObject body;
    jsonbody::putIfGiven(body, u"sector"_s, sector);
    jsonbody::putIfGiven(body, u"audience"_s, audience);
    return call(token, ApiRequest::post(u"/owner/vacation-calendar/apply-recommended"_s).withBody(body), shape::object,
                parse());
}

// Events.

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerGetEvents(QString token)
{
    return call(token, ApiRequest::get(u"/owner/events"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerAddEvent(QString token, OrderedJson event)
{
    return call(token, ApiRequest::post(u"/owner/events"_s).withBody(event), shape::object, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerUpdateEvent(QString token, qint64 eventId, OrderedJson event)
{
    return call(token, ApiRequest::put(ApiPath(u"/owner/events") / eventId).withBody(event), shape::object, parse());
}

QCoro::Task<QList<Event>> CalendarDailyEndpoints::getEvents(QString token, QString from)
{
    // The request asks for at most 200 events from the given date on, and no further page is
    // fetched.
    return call(token, ApiRequest::get(u"/events"_s).withQuery(u"from"_s, from).withQuery(u"limit"_s, 200),
                shape::records<Event>(u"events"_s), parse());
}

QCoro::Task<QJsonArray> CalendarDailyEndpoints::getQuorvelEvents(int year)
{
    // The association's REST root: the backend's base address without its
    // own namespace.
    QString root = ApiCore::baseUrl();
    // chop counts characters and does not compare them, so the base address has to end in exactly
    // this namespace, with no slash after it.
    root.chop(QStringView(u"/nuvela/v1").size());
    ApiRequest request =
        ApiRequest::get(QString(ApiPath(root) / u"quorvel" / u"v1" / u"events" / year)).withTimeout(10s);
    // The path now holds a full address, so this flag must be set or it would be taken as one
    // below the base address.
    request.absoluteUrl = true;
    // Keeps the user's bearer token from going to an endpoint outside the backend's namespace.
    request.withoutAuthorization = true;
    // Swallowing covers transport failures too and logs nothing, so a caller cannot tell a failed
    // request from a year without events.
    return call(noToken(), std::move(request), arrayOrEmpty, swallowTo(QJsonArray()));
}

// Menus.

QString CalendarDailyEndpoints::menuWeekEnd(const QString &startDate)
{
    // Text without exactly three parts is returned unchanged, so the caller then asks for a range
    // whose end equals its start.
    const QStringList parts = startDate.split(u'-');
    if (parts.size() != 3)
        return startDate;
    // Each part that is not a number falls back on its own, the year to 0 and the month and day to
    // 1: "2024-x-10" is read as 10 January and gives "2024-01-15".
    bool ok = false;
    int year = parts.at(0).toInt(&ok);
    if (!ok)
        year = 0;
    int month = parts.at(1).toInt(&ok);
    if (!ok)
        month = 1;
    int day = parts.at(2).toInt(&ok);
    if (!ok)
        day = 1;
    // The calendar repeats every 400 years; a shift keeps year 0 and
    // earlier years inside what QDate holds.
    constexpr int shift = 400 * 20;
    // Starting from 1 January and adding months and days lets values out of range roll over
    // instead of making the date invalid: month 13 becomes January of the next year. The result is
    // five days after the start, so "2024-02-27" goes through 1 February plus 31 days to
    // "2024-03-03".
    const QDate date = QDate(year + shift, 1, 1).addMonths(month - 1).addDays(qint64(day) - 1 + 5);
    // Takes the shift off again. As it is a multiple of 400 years, leap years fall the same way in
    // both.
    const int endYear = date.year() - shift;
    return u"%1-%2-%3"_s.arg(QString::number(endYear).rightJustified(4, u'0'))
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'));
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerGetMenus(QString token, QString startDate)
{
    // The owner's view asks for a range from one start date and derives the end itself, whereas
    // getMenus asks for a single day.
    return call(token,
                ApiRequest::get(u"/owner/menus"_s)
                    .withQuery(u"start_date"_s, startDate)
                    .withQuery(u"end_date"_s, menuWeekEnd(startDate)),
                shape::object, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerAddMenu(QString token, QJsonObject menu)
{
    return call(token, ApiRequest::post(u"/owner/menus"_s).withBody(menu), shape::object, parse());
}

QCoro::Task<QList<QJsonObject>> CalendarDailyEndpoints::getMenus(QString token, QString date)
{
    return call(token, ApiRequest::get(u"/menus"_s).withQuery(u"date"_s, date), shape::list(u"menus"_s), parse());
}

// Journal, work journal, missing-item templates, shopping list.

QCoro::Task<qint64> CalendarDailyEndpoints::createJournalEntry(QString token, QJsonObject fields, qint64 childId,
                                                               std::optional<QString> content, QString entryType,
                                                               std::optional<QString> photoPath)
{
    // The required keys come first, then the content, then the caller's extra fields in
    // QJsonObject's sorted key order.
    OrderedJson body = jsonbody::ordered({{u"child_id"_s, childId}, {u"entry_type"_s, entryType}});
    jsonbody::putIfGiven(body, u"content"_s, content);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        body.insert(it.key(), it.value());
    // Without a photo the body goes out as JSON and its values keep their types. An empty path
    // still counts as given and takes the form route below.
    if (!photoPath)
        return call(token, ApiRequest::post(u"/journal"_s).withBody(body), entryIdOf, parse());
    MultipartForm form;
    // A form carries only text, so each value passes through fieldText: child id 7 becomes "7", a
    // flag "true" or "false", and null an empty field.
    for (const auto &[key, value] : body.entries())
        form.addText(key, fieldText(value));
    // The photo is not opened here. If it cannot be read, the returned task fails and no entry is
    // created.
    form.addFile(u"photo"_s, *photoPath, MultipartForm::baseName(*photoPath));
    return call(token, ApiRequest::post(u"/journal"_s).withForm(std::move(form)), entryIdOf, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::journalAiDescribe(QString token, QString photoPath)
{
    MultipartForm form;
    form.addFile(u"image"_s, photoPath, MultipartForm::baseName(photoPath));
    return call(token, ApiRequest::post(u"/owner/journal/ai-describe"_s).withForm(std::move(form)), shape::object,
                parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerCreateWorkJournal(QString token, QJsonObject entry)
{
    // Unlike its neighbours, this call lets failures other than transport ones through with their
    // own type, and a reply without a body is no error.
    return call(token, ApiRequest::post(u"/owner/work-journal"_s).withBody(entry).typed(), shape::objectOrEmpty,
                rethrow());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerMissingItemsTemplatesCreate(QString token, QString label,
                                                                                  std::optional<QString> icon,
                                                                                  std::optional<QString> category)
{
    // The label is sent even when it is empty; the icon and category are added only through
    // putIfGiven.
    QJsonObject body{{u"label"_s, label}};
    jsonbody::putIfGiven(body, u"icon"_s, icon);
    jsonbody::putIfGiven(body, u"category"_s, category);
    return call(token, ApiRequest::post(u"/owner/missing-items/templates"_s).withBody(body), shape::object, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerGetShoppingList(QString token)
{
    return call(token, ApiRequest::get(u"/owner/shopping-list"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> CalendarDailyEndpoints::ownerPutShoppingList(QString token, QJsonObject list)
{
    // The list goes out as one whole object with PUT, not as single changes to its items.
    return call(token, ApiRequest::put(u"/owner/shopping-list"_s).withBody(list), shape::object, parse());
}

} // namespace nuvela
