/*
 * Turns the owner's daily operations into HTTP requests. Apart from two coroutines, each method
 * builds an ApiRequest and returns the task that call() gives for it, together with a shape
 * function that reads the reply and a style, parse() or rethrow(), that settles how failures are
 * reported. The two coroutines, getIncidentReports and submitOwnerIncidentWorkLog, await a
 * work-log request and then work on its reply here. Optional arguments decide which keys or query
 * items are sent. The class declares no fields, so the calls share no state and none has to come
 * before another.
 */
#include "services/api/owner_daily_endpoints.h"

#include "services/api/json_body.h"
#include "utils/clock.h"
#include "utils/json_readers.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace nuvela {

using namespace Qt::Literals::StringLiterals;

namespace {

// How far back the incident reports reach: 730 days of 24 hours.
constexpr qint64 kIncidentHistorySeconds = 730LL * 24 * 60 * 60;

// Four-digit year and zero-padded month and day, so 5 March 2025 gives "2025-03-05". An invalid
// QDate gives an empty string. Both bounds of the incident query are written this way.
QString dayText(const QDate &date)
{
    return date.toString(u"yyyy-MM-dd");
}

// The start of both missing-item requests: who it is for, what is missing
// and the note.
OrderedJson missingItemsBody(std::optional<qint64> childId, std::optional<qint64> classId,
                             const QList<QJsonObject> &items, const std::optional<QString> &notes)
{
    OrderedJson body;
    jsonbody::putIfGiven(body, u"child_id"_s, childId);
    jsonbody::putIfGiven(body, u"class_id"_s, classId);
    QJsonArray list;
    for (const QJsonObject &item : items)
        list.append(item);
    // Inserted without a test, unlike the optional keys around it: an empty list is sent as
    // "items": [] and the key stays in the body.
    body.insert(u"items"_s, list);
    jsonbody::putIfGiven(body, u"notes"_s, notes);
    return body;
}

// The one request that adds a work-log entry, with the caller's map or a
// body built here.
template <typename Body>
ApiRequest addWorkLogRequest(const Body &entry)
{
    // Both writers of the log come through here, ownerAddWorkLog with a QJsonObject and
    // submitOwnerIncidentWorkLog with an OrderedJson. As a template it hands either type to
    // withBody as it is, with no conversion between them.
    return ApiRequest::post(u"/owner/work-log"_s).withBody(entry);
}

// Exact and case-sensitive: "health" passes, "Health" and "" don't. getIncidentReports drops the
// entries that fail here, so a new kind of incident must be added to this list before it can show
// up among the reports.
bool isIncidentType(const QString &type)
{
    return type == u"health" || type == u"incident" || type == u"safety" || type == u"other";
}

// The id of the new work-log entry: an integer as it is, another number cut
// to its integer part, a text read as a decimal integer; none when the reply
// carries no such id (the entry is stored all the same).
std::optional<qint64> optionalEntryId(const QJsonObject &reply)
{
    const QJsonValue id = reply.value(u"entry_id"_s);
    if (id.isDouble()) {
        const double number = id.toDouble();
        // The bound keeps the cast to qint64 below defined: the type ends near 9.22e18, and
        // casting a double beyond its range is undefined behaviour. A number outside the bound
        // falls through to the final nullopt.
        if (std::isfinite(number) && std::fabs(number) < 9.0e18) {
            const qint64 whole = id.toInteger();
            // toInteger() gives 0 for a number with a fraction, so the comparison tells the two
            // cases apart. For 42, whole is 42, the values match and 42 is returned. For 12.7,
            // whole is 0, which differs from 12.7, so the truncated 12 is returned; -3.9 gives -3
            // in the same way.
            return static_cast<double>(whole) == number ? whole : static_cast<qint64>(std::trunc(number));
        }
    } else if (id.isString()) {
        bool ok = false;
        // The whole text must be a number once the outer spaces are gone: " 42 " gives 42, while
        // "12.5", "42a", an empty text and a value too large for qint64 leave ok false and end in
        // nullopt.
        const qint64 parsed = id.toString().trimmed().toLongLong(&ok, 10);
        if (ok)
            return parsed;
    }
    // Reached by a missing id, by null, a boolean, a list or an object, and by numbers and texts
    // refused above. It isn't thrown as an error because the request itself has already succeeded.
    return std::nullopt;
}

} // namespace

// Missing items.

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerMissingItemsList(QString token)
{
    // Status and limit are fixed here, so a caller can neither ask for closed reports nor page
    // past the limit.
    return call(token,
                ApiRequest::get(u"/owner/missing-items"_s).withQuery(u"status"_s, u"open"_s).withQuery(u"limit"_s, 100),
                shape::object, parse());
}

// childId and classId have the same type and stand side by side, so swapping them compiles without
// a warning; the same holds for ownerMissingItemsRecurringCreate.
QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerMissingItemsCreate(QString token, std::optional<qint64> childId,
                                                                      std::optional<qint64> classId,
                                                                      QList<QJsonObject> items,
                                                                      std::optional<QString> notes,
                                                                      std::optional<QStringList> channels)
{
    OrderedJson body = missingItemsBody(childId, classId, items, notes);
    // An absent list leaves the key out, whereas a given but empty list is sent as "channels": [].
    // The two are different requests.
    if (channels)
        body.insert(u"channels"_s, QJsonArray::fromStringList(*channels));
    return call(token, ApiRequest::post(u"/owner/missing-items"_s).withBody(body), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerMissingItemsUpdate(QString token, qint64 reportId)
{
    // The status is a constant, so this method can't reopen a report or edit its items.
    return call(
        token,
        ApiRequest::put(ApiPath(u"/owner/missing-items") / reportId).withBody(QJsonObject{{u"status"_s, u"closed"_s}}),
        shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerMissingItemsDelete(QString token, qint64 reportId)
{
    return call(token, ApiRequest::del(ApiPath(u"/owner/missing-items") / reportId), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerMissingItemsUploadPhoto(QString token, qint64 reportId,
                                                                           QString imagePath)
{
    MultipartForm form;
    form.addFile(u"photo"_s, imagePath, MultipartForm::baseName(imagePath));
    // The path is put together segment by segment: report 7 gives /owner/missing-items/7/photo.
    // The form is moved into the request and must not be used after this statement.
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/missing-items") / reportId / u"photo").withForm(std::move(form)),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerMissingItemsTemplatesList(QString token)
{
    return call(token, ApiRequest::get(u"/owner/missing-items/templates"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerMissingItemsTemplatesDelete(QString token, qint64 templateId)
{
    return call(token, ApiRequest::del(ApiPath(u"/owner/missing-items/templates") / templateId), shape::object,
                parse());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerMissingItemsRecurringList(QString token)
{
    return call(token, ApiRequest::get(u"/owner/missing-items/recurring"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerMissingItemsRecurringCreate(
    QString token, std::optional<qint64> childId, std::optional<qint64> classId, std::optional<int> dayOfWeek,
    QList<QJsonObject> items, std::optional<QString> notes, QString scheduleTime)
{
    OrderedJson body = missingItemsBody(childId, classId, items, notes);
    // Tests whether a day was given, not its value, so day 0 is sent like the others. No range is
    // checked here.
    if (dayOfWeek)
        body.insert(u"day_of_week"_s, *dayOfWeek);
    // Sent as the caller wrote it, even when empty; neither its format nor its value is looked at.
    body.insert(u"schedule_time"_s, scheduleTime);
    return call(token, ApiRequest::post(u"/owner/missing-items/recurring"_s).withBody(body), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerMissingItemsRecurringDelete(QString token, qint64 recurringId)
{
    return call(token, ApiRequest::del(ApiPath(u"/owner/missing-items/recurring") / recurringId), shape::object,
                parse());
}

// Weekend-parent rota.

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerGetShabbatSettings(QString token)
{
    return call(token, ApiRequest::get(u"/owner/shabbat-parents/settings"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerUpdateShabbatSettings(QString token, QJsonObject settings)
{
    // The caller's map is the whole body, with no wrapping key and no check of its contents.
    return call(token, ApiRequest::put(u"/owner/shabbat-parents/settings"_s).withBody(settings), shape::object,
                parse());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerGetShabbatRotation(QString token, qint64 classId)
{
    return call(token, ApiRequest::get(u"/owner/shabbat-parents/rotation"_s).withQuery(u"class_id"_s, classId),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerInitShabbatRotation(QString token, qint64 classId)
{
    // The class id travels in the body here, while ownerGetShabbatRotation sends it as a query
    // item.
    return call(
        token,
        ApiRequest::post(u"/owner/shabbat-parents/init-rotation"_s).withBody(QJsonObject{{u"class_id"_s, classId}}),
        shape::object, parse());
}

// month comes before year and both are plain ints, so a swapped pair compiles. Without a classId
// the request names no class.
QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerGetShabbatSchedule(QString token, std::optional<qint64> classId,
                                                                      int month, int year)
{
    return call(token,
                ApiRequest::get(u"/owner/shabbat-parents/schedule"_s)
                    .withOptionalQuery(u"class_id"_s, classId)
                    .withQuery(u"month"_s, month)
                    .withQuery(u"year"_s, year),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerGenerateShabbatSchedule(QString token, qint64 classId,
                                                                           int weeksAhead)
{
    return call(token,
                ApiRequest::post(u"/owner/shabbat-parents/generate"_s)
                    .withBody(QJsonObject{{u"class_id"_s, classId}, {u"weeks_ahead"_s, weeksAhead}}),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerGenerateShabbatCertificate(QString token, qint64 scheduleId,
                                                                              QString gender)
{
    // Schedule 12 gives /owner/shabbat-parents/schedule/12/certificate. ownerSwapShabbatChild
    // sends the same body to the sibling path ending in swap, so the last segment alone separates
    // the two actions.
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/shabbat-parents/schedule") / scheduleId / u"certificate")
                    .withBody(QJsonObject{{u"gender"_s, gender}}),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerSwapShabbatChild(QString token, qint64 scheduleId, QString gender)
{
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/shabbat-parents/schedule") / scheduleId / u"swap")
                    .withBody(QJsonObject{{u"gender"_s, gender}}),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerCompleteShabbatCeremony(QString token, qint64 scheduleId)
{
    // There is nothing to pass besides the id in the path, yet the POST still carries an empty
    // JSON object as its body.
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/shabbat-parents/schedule") / scheduleId / u"complete")
                    .withBody(QJsonObject()),
                shape::object, parse());
}

// Suppliers.

QCoro::Task<QJsonObject> OwnerDailyEndpoints::getSupplier(QString token, qint64 supplierId)
{
    // The supplier calls pair typed() with objectOrEmpty and rethrow(). The three belong together:
    // with shape::object a reply without a body would no longer count as an empty object, and with
    // parse() the caller would lose the original failure.
    return call(token, ApiRequest::get(ApiPath(u"/owner/suppliers") / supplierId).typed(), shape::objectOrEmpty,
                rethrow());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::saveSupplier(QString token, QJsonObject supplier)
{
    // Neither the path nor the method differs between a new and an existing supplier, so whatever
    // tells them apart has to be in the caller's map.
    return call(token, ApiRequest::post(u"/owner/suppliers"_s).withBody(supplier).typed(), shape::objectOrEmpty,
                rethrow());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::deleteSupplier(QString token, qint64 supplierId)
{
    return call(token, ApiRequest::del(ApiPath(u"/owner/suppliers") / supplierId).typed(), shape::objectOrEmpty,
                rethrow());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::saveSupplierContact(QString token, qint64 supplierId, QJsonObject contact)
{
    // The supplier comes from the path. The contact's own id has no segment here, unlike in
    // deleteSupplierContact, so an existing contact can be identified only through the map.
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/suppliers") / supplierId / u"contacts").withBody(contact).typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::deleteSupplierContact(QString token, qint64 supplierId, qint64 contactId)
{
    return call(token, ApiRequest::del(ApiPath(u"/owner/suppliers") / supplierId / u"contacts" / contactId).typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::uploadSupplierDocument(QString token, qint64 supplierId, QString docType,
                                                                     std::optional<QString> expiresOn,
                                                                     std::optional<QString> filePath)
{
    MultipartForm form;
    form.addText(u"doc_type"_s, docType);
    // Both optional parts are tested twice, since an optional can hold an empty string. With
    // neither of them the form still goes out, carrying doc_type alone.
    if (expiresOn && !expiresOn->isEmpty())
        form.addText(u"expires_on"_s, *expiresOn);
    if (filePath && !filePath->isEmpty())
        form.addFile(u"file"_s, *filePath, MultipartForm::baseName(*filePath));
    return call(
        token,
        ApiRequest::post(ApiPath(u"/owner/suppliers") / supplierId / u"documents").withForm(std::move(form)).typed(),
        shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::deleteSupplierDocument(QString token, qint64 supplierId,
                                                                     qint64 documentId)
{
    return call(token, ApiRequest::del(ApiPath(u"/owner/suppliers") / supplierId / u"documents" / documentId).typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::saveSupplierBudget(QString token, qint64 supplierId, qint64 classId,
                                                                 std::optional<double> monthlyBudget,
                                                                 std::optional<QString> notes)
{
    // The class is a required part of a budget, while amount and notes are optional. A budget of
    // 0.0 is a given value and not the same as std::nullopt.
    OrderedJson body = jsonbody::ordered({{u"class_id"_s, classId}});
    jsonbody::putIfGiven(body, u"monthly_budget"_s, monthlyBudget);
    jsonbody::putIfGiven(body, u"notes"_s, notes);
    return call(token, ApiRequest::post(ApiPath(u"/owner/suppliers") / supplierId / u"budgets").withBody(body).typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::deleteSupplierBudget(QString token, qint64 supplierId, qint64 budgetId)
{
    return call(token, ApiRequest::del(ApiPath(u"/owner/suppliers") / supplierId / u"budgets" / budgetId).typed(),
                shape::objectOrEmpty, rethrow());
}

// Work log and incident reports.

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerGetWorkLog(QString token, QString startDate, QString endDate,
                                                              std::optional<qint64> employeeId)
{
    // The two dates are passed on as text, without a check of their format or order. Leaving out
    // employeeId sends no employee filter, which is how getIncidentReports calls it.
    return call(token,
                ApiRequest::get(u"/owner/work-log"_s)
                    .withQuery(u"start_date"_s, startDate)
                    .withQuery(u"end_date"_s, endDate)
                    .withOptionalQuery(u"employee_id"_s, employeeId),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerAddWorkLog(QString token, QJsonObject entry)
{
    return call(token, addWorkLogRequest(entry), shape::object, parse());
}

// There is no request of its own for incidents: this reads the work log for the whole period,
// keeps the entries of the incident types and sorts them here. The work therefore grows with the
// size of the log, not with the number of incidents.
QCoro::Task<QList<QJsonObject>> OwnerDailyEndpoints::getIncidentReports(QString token)
{
    // Midnight today, local time; the start is the day 730 × 24 hours
    // before it (which a change of clock may move by a day).
    const QDate today = Clock::instance().now().date();
    const QDateTime midnight(today, QTime(0, 0));
    // addSecs counts elapsed seconds, not calendar years: from 10 March 2025 it lands on 11 March
    // 2023, because 29 February 2024 lies between. If the clock stood an hour further back at the
    // start than it does today, the result is 23:00 of the day before, so the range gains a day.
    const QDate start = midnight.addSecs(-kIncidentHistorySeconds).date();

    const QJsonObject reply = co_await ownerGetWorkLog(token, dayText(start), dayText(today));
    const QJsonValue entries = reply.value(u"entries"_s);
    // A missing or null value is let through to safeObjectList; a text, number, boolean or object
    // is refused. The error is thrown after call() has finished, so the parse() style of
    // ownerGetWorkLog doesn't touch it.
    if (!entries.isUndefined() && !entries.isNull() && !entries.isArray())
        throw ReplyShapeError(u"FormatException: the work log's entries are not a list"_s);

    // Holds each entry with its sort key, so that the key is built once per entry and not again at
    // every comparison.
    struct Keyed {
        QString key;
        QJsonObject entry;
    };
    QList<Keyed> kept;
    for (const QJsonObject &entry : safeObjectList(entries)) {
        if (!isIncidentType(safeText(entry.value(u"entry_type"_s))))
            continue;
        // Date and time form one text, such as "2025-03-05 09:15". Comparing texts gives the order
        // in time as long as both parts are zero-padded with the largest unit first; "9:15" would
        // sort above "10:00".
        kept.append({safeText(entry.value(u"entry_date"_s)) + u' ' + safeText(entry.value(u"entry_time"_s)), entry});
    }
    // The comparison must stay strict, since >= would break the ordering that the sort requires.
    // Being stable, the sort leaves entries with equal keys in the order of the reply.
    std::stable_sort(kept.begin(), kept.end(), [](const Keyed &a, const Keyed &b) { return a.key > b.key; });

    QList<QJsonObject> out;
    out.reserve(kept.size());
    for (const Keyed &item : kept)
        out.append(item.entry);
    co_return out;
}

QCoro::Task<std::optional<qint64>>
OwnerDailyEndpoints::submitOwnerIncidentWorkLog(QString token, qint64 employeeId, QString date, QString time,
                                                QString entryType, QString title, QString content, QString severity,
                                                std::optional<qint64> childId, std::optional<QJsonObject> notify)
{
    // The keys sent are date, time and type, while getIncidentReports reads entry_date, entry_time
    // and entry_type from the reply. The names of one side can't be reused for the other.
    OrderedJson body = jsonbody::ordered({{u"employee_id"_s, employeeId}, {u"date"_s, date}});
    jsonbody::putIfNotEmpty(body, u"time"_s, time);
    body.insert(u"type"_s, entryType);
    body.insert(u"title"_s, title);
    body.insert(u"content"_s, content);
    body.insert(u"severity"_s, severity);
    jsonbody::putIfPositive(body, u"child_id"_s, childId);
    if (notify && !notify->isEmpty())
        body.insert(u"notify"_s, *notify);

    // The awaited call either yields an object or throws, so nullopt below can't stand for a
    // failed request. The parameters are taken by value and live in the coroutine's frame across
    // this wait.
    const QJsonObject reply = co_await call(token, addWorkLogRequest(body), shape::object, parse());
    co_return optionalEntryId(reply);
}

// Work journal.

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerListWorkJournal(QString token, std::optional<qint64> employeeId,
                                                                   std::optional<QString> entryType, int month,
                                                                   int year)
{
    // Changes the method's own copy, not the caller's value. The match is exact, so "All" or an
    // empty text would still be passed on as a filter.
    if (entryType && *entryType == u"all")
        entryType.reset();
    return call(token,
                ApiRequest::get(u"/owner/work-journal"_s)
                    .withQuery(u"month"_s, month)
                    .withQuery(u"year"_s, year)
                    .withOptionalQuery(u"entry_type"_s, entryType)
                    .withOptionalQuery(u"employee_id"_s, employeeId)
                    .typed(),
                shape::objectOrEmpty, rethrow());
}

// Emergency.

QCoro::Task<QJsonObject> OwnerDailyEndpoints::sendEmergencyBroadcast(QString token, std::optional<QString> location)
{
    QJsonObject body;
    // Tests only whether a location was given: an empty text is still sent as "location": "",
    // unlike the optional fields of uploadSupplierDocument.
    if (location)
        body.insert(u"location"_s, *location);
    return call(token, ApiRequest::post(u"/owner/emergency/broadcast"_s).withBody(body).typed(), shape::objectOrEmpty,
                rethrow());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::logEmergencyIncident(QString token, QString description, QString severity,
                                                                   QString type, std::optional<double> lat,
                                                                   std::optional<double> lng,
                                                                   std::optional<QString> locationUrl)
{
    OrderedJson body =
        jsonbody::ordered({{u"type"_s, type}, {u"description"_s, description}, {u"severity"_s, severity}});
    // Latitude, longitude and link are handled one by one, so nothing here requires the
    // coordinates to come as a pair. A coordinate of 0.0 is a given value, distinct from
    // std::nullopt.
    jsonbody::putIfGiven(body, u"location_lat"_s, lat);
    jsonbody::putIfGiven(body, u"location_lng"_s, lng);
    jsonbody::putIfGiven(body, u"location_url"_s, locationUrl);
    return call(token, ApiRequest::post(u"/owner/emergency/incidents"_s).withBody(body).typed(), shape::objectOrEmpty,
                rethrow());
}

QCoro::Task<QJsonObject> OwnerDailyEndpoints::ownerGetEmergencyDossierPdf(QString token)
{
    return call(token, ApiRequest::get(u"/owner/emergency-dossier-pdf"_s), shape::object, parse());
}

} // namespace nuvela
