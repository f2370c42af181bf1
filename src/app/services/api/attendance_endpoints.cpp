/*
 * Describes the attendance, children, gallery, journal and schedule calls and hands each one to
 * ApiCore::call with a shape function for the reply and a catch style for failures. The methods
 * are not coroutines themselves: they return the task that call creates, and the arguments are
 * taken by value along the way. The children call also stores the daycare preferences it finds in
 * a process-wide slot, which lastDaycarePreferences reads. Two static helpers turn raw attendance
 * replies into rows and status texts for the screens.
 */
#include "services/api/attendance_endpoints.h"
#include "utils/json_readers.h"

#include "services/api/json_body.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using nuvela::jsonbody::putIfGiven;

namespace nuvela {

namespace {

// One slot for the whole process, created on first use and empty until a children reply carries
// preferences. It is returned by reference so that getChildren can assign to it.
std::optional<QJsonObject> &daycarePreferencesStore()
{
    static std::optional<QJsonObject> store;
    return store;
}

} // namespace

// An absent childId or personType leaves its key out of the query altogether, so the backend sees
// no filter rather than an empty one.
QCoro::Task<QJsonObject> AttendanceEndpoints::getAttendance(QString token, QString date, std::optional<qint64> childId,
                                                            std::optional<QString> personType)
{
    return call(token,
                ApiRequest::get(u"/attendance"_s)
                    .withQuery(u"date"_s, date)
                    .withOptionalQuery(u"child_id"_s, childId)
                    .withOptionalQuery(u"person_type"_s, personType),
                shape::object, parse());
}

QCoro::Task<QJsonObject> AttendanceEndpoints::markAttendance(QString token, QString action, qint64 personId,
                                                             QString personType, std::optional<double> gpsLat,
                                                             std::optional<double> gpsLng,
                                                             std::optional<double> gpsAccuracy,
                                                             std::optional<QString> date,
                                                             std::optional<QString> flowSource)
{
    // OrderedJson keeps insertion order, so the three required keys come first and the optional
    // ones follow in the order of the calls below. Moving a line changes the text that is sent.
    OrderedJson body =
        jsonbody::ordered({{u"person_type"_s, personType}, {u"person_id"_s, personId}, {u"action"_s, action}});
    putIfGiven(body, u"date"_s, date);
    putIfGiven(body, u"gps_lat"_s, gpsLat);
    putIfGiven(body, u"gps_lng"_s, gpsLng);
    putIfGiven(body, u"gps_accuracy"_s, gpsAccuracy);
    putIfGiven(body, u"flow_source"_s, flowSource);
    return call(token, ApiRequest::post(u"/attendance"_s).withBody(body), shape::object, parse());
}

QCoro::Task<QJsonObject> AttendanceEndpoints::qrMarkAttendance(QString token, qint64 daycareId, QString direction,
                                                               QString signature, std::optional<QString> date,
                                                               std::optional<qint64> personId,
                                                               std::optional<QString> personType)
{
    OrderedJson body =
        jsonbody::ordered({{u"daycare_id"_s, daycareId}, {u"direction"_s, direction}, {u"signature"_s, signature}});
    putIfGiven(body, u"person_type"_s, personType);
    putIfGiven(body, u"person_id"_s, personId);
    putIfGiven(body, u"date"_s, date);
    // The rethrow style keeps the type of the original exception. With parse() a caller would get
    // a general AppException and could not read a refusal's code.
    return call(token, ApiRequest::post(u"/attendance/qr-mark"_s).withBody(body), shape::object, rethrow());
}

QCoro::Task<> AttendanceEndpoints::reportAbsence(QString token, qint64 childId, QString status,
                                                 std::optional<QString> date, std::optional<QString> notes)
{
    OrderedJson body = jsonbody::ordered({{u"child_id"_s, childId}, {u"status"_s, status}});
    putIfGiven(body, u"date"_s, date);
    putIfGiven(body, u"notes"_s, notes);
    // The reply's content is not used; the task simply finishes when the call succeeds and throws
    // when it fails.
    return call(token, ApiRequest::post(u"/attendance/report-absence"_s).withBody(body), shape::nothing, parse());
}

QCoro::Task<QList<QJsonObject>> AttendanceEndpoints::getChildren(QString token, std::optional<qint64> classId)
{
    // Runs as the shape function inside call, so it sees only replies that send has delivered, and
    // an exception from it falls under the parse() style.
    auto children = [](const ApiReply &reply) {
        // No children data counts as an empty list here, not as a wrong reply, and preferences
        // stored earlier stay as they are.
        if (!reply.hasBody() || reply.body.isNull())
            return QList<QJsonObject>();
        // Read before the preferences, so a reply whose list is refused with an exception does not
        // change the stored ones.
        QList<QJsonObject> list = shape::listUnder(reply, u"children"_s);
        const QJsonValue preferences = reply.body.toObject().value(u"daycare_preferences"_s);
        // A reply with the key missing, null or of another type leaves the last known preferences
        // in place. If the body is not an object, toObject gives an empty one and the key counts
        // as missing.
        if (preferences.isObject())
            daycarePreferencesStore() = preferences.toObject();
        return list;
    };
    // The lambda captures nothing and is passed by value, so it does not depend on this method's
    // locals while the request is in flight.
    return call(token, ApiRequest::get(u"/children"_s).withOptionalQuery(u"class_id"_s, classId), children, parse());
}

QCoro::Task<QList<DaycareClass>> AttendanceEndpoints::getClasses(QString token)
{
    return call(token, ApiRequest::get(u"/classes"_s), shape::records<DaycareClass>(u"classes"_s), parse());
}

QCoro::Task<QList<QJsonObject>> AttendanceEndpoints::getGallery(QString token, std::optional<QString> month,
                                                                std::optional<qint64> limit,
                                                                std::optional<qint64> offset)
{
    // Each paging value is sent only when given: limit 20 without an offset adds "limit=20" and no
    // offset key.
    return call(token,
                ApiRequest::get(u"/gallery"_s)
                    .withOptionalQuery(u"month"_s, month)
                    .withOptionalQuery(u"limit"_s, limit)
                    .withOptionalQuery(u"offset"_s, offset),
                shape::list(u"photos"_s), parse());
}

QCoro::Task<QList<QJsonObject>> AttendanceEndpoints::getJournal(QString token, std::optional<qint64> childId,
                                                                QString date)
{
    return call(token,
                ApiRequest::get(u"/journal"_s).withQuery(u"date"_s, date).withOptionalQuery(u"child_id"_s, childId),
                shape::list(u"entries"_s), parse());
}

QCoro::Task<QList<JournalEntry>> AttendanceEndpoints::getChildJournal(QString token, qint64 childId, QString from)
{
    // The child's id is part of the path and only the start date is a query, so child 7 is asked
    // for under "/journal/child/7".
    return call(token, ApiRequest::get(ApiPath(u"/journal/child") / childId).withQuery(u"from"_s, from),
                shape::records<JournalEntry>(u"entries"_s), parse());
}

// The schedule replies are lenient: no body gives {}, the client itself
// refuses a reply that is not an object, and nothing else is remapped.
QCoro::Task<QJsonObject> AttendanceEndpoints::getScheduleDaily(QString token, QString date,
                                                               std::optional<qint64> classId)
{
    // typed() has the client check the reply's form, and rethrow() then passes a refusal on with
    // its own type instead of the general parse error. The two belong together in all three
    // schedule calls.
    return call(token,
                ApiRequest::get(u"/schedule/daily"_s)
                    .withQuery(u"date"_s, date)
                    .withOptionalQuery(u"class_id"_s, jsonbody::positiveOrNone(classId))
                    .typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> AttendanceEndpoints::getScheduleWeek(QString token, std::optional<qint64> classId,
                                                              QString start)
{
    return call(token,
                ApiRequest::get(u"/schedule/week"_s)
                    .withQuery(u"start"_s, start)
                    .withOptionalQuery(u"class_id"_s, jsonbody::positiveOrNone(classId))
                    .typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> AttendanceEndpoints::getScheduleTemplates(QString token)
{
    return call(token, ApiRequest::get(u"/schedule/templates"_s).typed(), shape::objectOrEmpty, rethrow());
}

// Returns a copy, so later children replies do not change what a caller already holds. It is empty
// until one reply has carried preferences.
std::optional<QJsonObject> AttendanceEndpoints::lastDaycarePreferences()
{
    return daycarePreferencesStore();
}

QList<QJsonObject> AttendanceEndpoints::parseAttendanceRows(const QJsonObject &reply)
{
    const QJsonValue attendance = reply.value(u"attendance"_s);
    // An array wins even when it is empty: {"attendance": [], "records": [...]} gives no rows and
    // the records are not looked at.
    if (attendance.isArray())
        return safeObjectList(attendance);
    // A single row is wrapped into a list of one, so callers handle both forms alike.
    if (attendance.isObject())
        return {attendance.toObject()};
    // Reached when `attendance` is missing, null or a plain value.
    const QJsonValue records = reply.value(u"records"_s);
    if (records.isArray())
        return safeObjectList(records);
    return {};
}

QString AttendanceEndpoints::childAttendanceStatusForUi(const std::optional<QString> &serverStatus)
{
    // Trimming and lower-casing come before the comparisons, so " Arrived " matches "arrived" and
    // shows as "present". A missing, empty or blank status ends up empty here and becomes
    // "unmarked".
    const QString status = serverStatus.value_or(QString()).trimmed().toLower();
    if (status.isEmpty())
        return u"unmarked"_s;
    if (status == u"arrived")
        return u"present"_s;
    if (status == u"not_coming")
        return u"absent"_s;
    // "present", "left", "absent", "sick", "vacation", "late" and anything
    // else are shown as written (lower-cased, trimmed).
    return status;
}

} // namespace nuvela
