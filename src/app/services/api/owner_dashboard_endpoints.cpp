/*
 * Turns the requests of the owner's home and settings screens into HTTP calls. Each method builds
 * an ApiRequest and returns the task of call(), without awaiting it here. The shape function
 * passed along reads the reply, and the last argument settles what becomes of a failure: parse(),
 * rethrow(), or quietTo() with a substitute value. The methods are independent of each other and
 * the class declares no fields.
 */
#include "services/api/owner_dashboard_endpoints.h"

namespace nuvela {

using namespace Qt::Literals::StringLiterals;

namespace {

// The logo upload's reply: an object, where a reply without a body is an
// error of its own (which the parse style then reports as unreadable).
QJsonObject logoReply(const ApiReply &reply)
{
    // Checked before shape::object sees the reply, so that an empty one gets this message, which
    // tells the user that the server's reply was empty. The function has the same form as
    // shape::object and can therefore be handed to call() in its place.
    if (!reply.hasBody())
        throw AppException(u"תשובה ריקה מהשרת"_s);
    return shape::object(reply);
}

} // namespace

// Home figures and pending attendance.

QCoro::Task<QJsonObject> OwnerDashboardEndpoints::ownerGetDashboard(QString token)
{
    return call(token, ApiRequest::get(u"/owner/dashboard"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDashboardEndpoints::ownerGetKpis(QString token, QString period)
{
    return call(token, ApiRequest::get(u"/owner/kpis"_s).withQuery(u"period"_s, period), shape::object, parse());
}

// The caller gets the same {} for a reply that can't be used as for one that is truly empty, so an
// empty result doesn't prove that there are no insights.
QCoro::Task<QJsonObject> OwnerDashboardEndpoints::getOwnerInsights(QString token, QString period)
{
    return call(token, ApiRequest::get(u"/owner/insights"_s).withQuery(u"period"_s, period), shape::object,
                quietTo(QJsonObject()));
}

QCoro::Task<QJsonObject> OwnerDashboardEndpoints::getWidgetSnapshot(QString token)
{
    return call(token, ApiRequest::get(u"/owner/widget/snapshot"_s), shape::object, parse());
}

// endDate comes before startDate, the reverse of ownerGetWorkLog. Both are QString, so arguments
// in the usual order compile and send the two bounds swapped.
QCoro::Task<QJsonObject> OwnerDashboardEndpoints::ownerGetPendingAttendance(QString token, QString endDate,
                                                                            QString startDate)
{
    return call(token,
                ApiRequest::get(u"/owner/attendance/pending"_s)
                    .withQuery(u"start_date"_s, startDate)
                    .withQuery(u"end_date"_s, endDate),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> OwnerDashboardEndpoints::ownerGetStaffingStatus(QString token, QString week)
{
    // The week is passed on as text, with no check of its format.
    return call(token, ApiRequest::get(u"/owner/staffing-status"_s).withQuery(u"week"_s, week), shape::object,
                rethrow());
}

// Settings, logo, photo and layout.

QCoro::Task<QJsonObject> OwnerDashboardEndpoints::ownerGetSettings(QString token)
{
    return call(token, ApiRequest::get(u"/owner/settings"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDashboardEndpoints::uploadDaycareLogo(QString token, QString imagePath)
{
    MultipartForm form;
    form.addFile(u"logo"_s, imagePath, MultipartForm::baseName(imagePath));
    // The one call here with a shape function of its own. What logoReply throws goes through the
    // parse() style, so callers meet the parse failure and not the AppException itself.
    return call(token, ApiRequest::post(u"/owner/daycare/logo"_s).withForm(std::move(form)).typed(), logoReply,
                parse());
}

QCoro::Task<QJsonObject> OwnerDashboardEndpoints::uploadOwnerProfilePhoto(QString token, QString imagePath)
{
    MultipartForm form;
    // The field name differs from the logo upload's. Both names are part of the request and can't
    // be merged into one shared helper without a parameter.
    form.addFile(u"photo"_s, imagePath, MultipartForm::baseName(imagePath));
    return call(token, ApiRequest::post(u"/owner/profile/photo"_s).withForm(std::move(form)), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDashboardEndpoints::ownerGetUiLayout(QString token)
{
    return call(token, ApiRequest::get(u"/owner/ui-layout"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDashboardEndpoints::ownerPutUiLayout(QString token, QJsonObject layout)
{
    // The layout is the complete body, with no wrapping key, and this method doesn't merge it with
    // the stored one.
    return call(token, ApiRequest::put(u"/owner/ui-layout"_s).withBody(layout), shape::object, parse());
}

// Messages, events and calendar.

QCoro::Task<QJsonObject> OwnerDashboardEndpoints::ownerGetMessages(QString token)
{
    return call(token, ApiRequest::get(u"/owner/messages"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDashboardEndpoints::ownerDeleteEvent(QString token, qint64 eventId)
{
    return call(token, ApiRequest::del(ApiPath(u"/owner/events") / eventId), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDashboardEndpoints::getOwnerCalendarEvents(QString token, int month, int year)
{
    return call(token,
                ApiRequest::get(u"/owner/calendar/events"_s).withQuery(u"month"_s, month).withQuery(u"year"_s, year),
                shape::object, parse());
}

// Payments, packages and finance categories.

QCoro::Task<QJsonObject> OwnerDashboardEndpoints::ownerGetPayments(QString token, int month,
                                                                   std::optional<QString> status, int year)
{
    // The optional status stands between month and year in the parameter list but goes first into
    // the query. Without it the request carries month and year alone.
    return call(token,
                ApiRequest::get(u"/owner/payments"_s)
                    .withOptionalQuery(u"status"_s, status)
                    .withQuery(u"month"_s, month)
                    .withQuery(u"year"_s, year),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerDashboardEndpoints::getPackagesBalance(QString token)
{
    return call(token, ApiRequest::get(u"/owner/packages/balance"_s).typed(), shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> OwnerDashboardEndpoints::ownerUpdateCategoryColor(QString token, qint64 categoryId,
                                                                           QString color)
{
    // Category 7 gives a POST to /owner/categories/7/color. The colour is sent as the caller wrote
    // it, so its notation isn't checked here.
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/categories") / categoryId / u"color")
                    .withBody(QJsonObject{{u"color"_s, color}})
                    .typed(),
                shape::objectOrEmpty, rethrow());
}

} // namespace nuvela
