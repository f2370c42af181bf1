/*
 * Builds the requests behind the parent's home cards and passes each to `call` with the token, a
 * reply shape and a failure policy. Most replies must be objects; the payments summary and the
 * coming days accept anything and fall back to an empty object. Paths about one child start from
 * parentChildPath, except the monthly report. Nothing is stored between calls.
 */
#include "services/api/parent_endpoints.h"

#include "services/api/json_body.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The reply object, or {} for any other reply (none, a list, a text).
QJsonObject objectOrNothing(const ApiReply &reply)
{
    // The caller cannot tell a missing or odd reply from a real empty object.
    return reply.body.isObject() ? reply.body.toObject() : QJsonObject();
}

} // namespace

QCoro::Task<QJsonObject> ParentEndpoints::parentGetDailyReport(QString token, qint64 childId)
{
    // For child 12 this is /parent/children/12/daily-report.
    return call(token, ApiRequest::get(parentChildPath(childId) / u"daily-report"), shape::object, parse());
}

QCoro::Task<QJsonObject> ParentEndpoints::parentMarkChildAtGate(QString token, qint64 childId)
{
    return call(token, ApiRequest::post(parentChildPath(childId) / u"arrive-at-gate"), shape::object, rethrow());
}

QCoro::Task<QJsonObject> ParentEndpoints::getParentMonthlyReport(QString token, qint64 childId)
{
    // The child id comes last here, as in /parent/reports/monthly/12, so parentChildPath does not
    // fit.
    return call(token, ApiRequest::get(ApiPath(u"/parent/reports/monthly") / childId), shape::object, parse());
}

QCoro::Task<QJsonObject> ParentEndpoints::parentMissingItemsList(QString token)
{
    return call(token, ApiRequest::get(u"/parent/missing-items"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> ParentEndpoints::parentMissingItemsAcknowledge(QString token, qint64 reportId)
{
    return call(token, ApiRequest::post(ApiPath(u"/parent/missing-items") / reportId / u"acknowledge"), shape::object,
                parse());
}

QCoro::Task<QJsonObject> ParentEndpoints::parentPaymentsSummary(QString token)
{
    return call(token, ApiRequest::get(u"/parent/payments/summary"_s), objectOrNothing, parse());
}

QCoro::Task<QJsonObject> ParentEndpoints::parentUpcoming(QString token)
{
    return call(token, ApiRequest::get(u"/parent/upcoming"_s).withQuery(u"days"_s, 7), objectOrNothing, parse());
}

QCoro::Task<QJsonObject> ParentEndpoints::getParentCalendarEvents(QString token, int month, int year)
{
    // Month and year are sent as given, with no range check.
    return call(token,
                ApiRequest::get(u"/parent/calendar/events"_s).withQuery(u"month"_s, month).withQuery(u"year"_s, year),
                shape::object, parse());
}

QCoro::Task<QJsonObject> ParentEndpoints::parentCreateEventRequest(QString token, std::optional<qint64> childId,
                                                                   std::optional<QString> notes, QString preferredDate,
                                                                   QString title)
{
    QJsonObject body{{u"title"_s, title}, {u"preferred_date"_s, preferredDate}};
    // With empty notes and child id 0 the body holds only `title` and `preferred_date`; with child
    // 12 it also holds "child_id": 12.
    jsonbody::putIfNotEmpty(body, u"notes"_s, notes);
    jsonbody::putIfPositive(body, u"child_id"_s, childId);
    return call(token, ApiRequest::post(u"/parent/event-request"_s).withBody(body), shape::object, parse());
}

} // namespace nuvela
