/*
 * Sends the requests of staff members and the kiosk tablet, and those about a user's roles. Each
 * method but getLinkedRoles passes a request, a reply reader and a failure policy to call; the
 * local readers cover replies that need more than a plain object check. The verified attendance
 * route spans several calls: the attempt id given to the code check and the photo upload must come
 * from the caller, as nothing is remembered here. getLinkedRoles sends by itself and turns every
 * failure into an empty result.
 */
#include "services/api/staff_role_endpoints.h"
#include "utils/log_categories.h"

#include "services/api/json_body.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QLoggingCategory>

#include <chrono>

namespace nuvela {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The tablet's staff list: the objects of `employees` when `success` is the
// boolean true (absent or null: none); otherwise none at all.
QList<QJsonObject> tabletEmployeesOf(const ApiReply &reply)
{
    if (!reply.body.isObject())
        throw ReplyShapeError(u"the tablet's staff list is not an object"_s);
    const QJsonValue success = reply.body.toObject().value(u"success"_s);
    // Only a JSON boolean counts, so 1 or "true" gives an empty list. The caller cannot tell such
    // a reply from a tablet without employees.
    if (!success.isBool() || !success.toBool())
        return {};
    return shape::listUnder(reply, u"employees"_s);
}

// Raises LinkedRolesFormatError for an object the record cannot read.
std::optional<LinkedRoles> linkedRolesOf(const ApiReply &reply)
{
    // A reply of another kind means no roles and raises nothing; only an object goes on to the
    // stricter reading.
    if (!reply.body.isObject())
        return std::nullopt;
    return LinkedRoles::fromJson(reply.body.toObject());
}

QJsonObject switchedDaycareOf(const ApiReply &reply)
{
    // Raises from within the reader, so the error passes through the failure policy given to call
    // in switchParentDaycare.
    if (!reply.body.isObject())
        throw AppException(u"Unexpected response shape"_s);
    return reply.body.toObject();
}

} // namespace

// Verified attendance route.

QCoro::Task<QJsonObject> StaffRoleEndpoints::hardenedRequestOtp(QString token, QString action, QString failReason,
                                                                std::optional<double> accuracy,
                                                                std::optional<double> latitude,
                                                                std::optional<double> longitude,
                                                                std::optional<qint64> personId, QString personType)
{
    // Accuracy, latitude and longitude are neighbouring parameters of one type, in another order
    // than the members below, so a swapped argument compiles unnoticed.
    QJsonObject body{{u"action"_s, action}, {u"fail_reason"_s, failReason}};
    // A missing position is an empty optional, not zero, because 0.0 is a real coordinate. Each
    // part is left out on its own, so a body may hold some of them.
    jsonbody::putIfGiven(body, u"gps_lat"_s, latitude);
    jsonbody::putIfGiven(body, u"gps_lng"_s, longitude);
    jsonbody::putIfGiven(body, u"gps_accuracy"_s, accuracy);
    body.insert(u"person_type"_s, personType);
    jsonbody::putIfGiven(body, u"person_id"_s, personId);
    return call(token, ApiRequest::post(u"/attendance/hardened/request-otp"_s).withBody(body), shape::object,
                rethrow());
}

QCoro::Task<QJsonObject> StaffRoleEndpoints::hardenedConsent(QString token)
{
    // The method itself stands for agreement: it always sends true and offers no way to send a
    // refusal.
    return call(token, ApiRequest::post(u"/attendance/hardened/consent"_s).withBody(QJsonObject{{u"consent"_s, true}}),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> StaffRoleEndpoints::hardenedVerifyOtp(QString token, qint64 attemptId, QString emailCode,
                                                               QString pushCode)
{
    // Both codes go out in one request, whatever they hold. The parameters take the email code
    // first, while the body lists the push code first.
    return call(token,
                ApiRequest::post(u"/attendance/hardened/verify-otp"_s)
                    .withBody(QJsonObject{
                        {u"attempt_id"_s, attemptId}, {u"otp_push"_s, pushCode}, {u"otp_email"_s, emailCode}}),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> StaffRoleEndpoints::hardenedSubmit(QString token, qint64 attemptId, QString photoPath)
{
    // The attempt id travels as a form field beside the photo, since this request carries a form
    // instead of a JSON body.
    MultipartForm form;
    form.addNumber(u"attempt_id"_s, attemptId);
    // The file name sent is built from the prefix, the photo's path and the current time in
    // milliseconds. The time comes from the shared Clock, so replacing that clock also governs the
    // name.
    form.addFile(u"photo"_s, photoPath,
                 MultipartForm::stampedName(u"hardened-"_s, photoPath, Clock::instance().nowMs()));
    // The form is moved into the request and must not be used afterwards. This upload sets its own
    // limit of 45 seconds.
    return call(token, ApiRequest::post(u"/attendance/hardened/submit"_s).withForm(std::move(form)).withTimeout(45s),
                shape::object, rethrow());
}

// The staff member's own requests.

QCoro::Task<QJsonObject> StaffRoleEndpoints::employeeGetShabbatUpcoming(QString token)
{
    // The span is fixed at four weeks; callers cannot choose another.
    return call(token, ApiRequest::get(u"/employee/shabbat-parents/upcoming"_s).withQuery(u"weeks"_s, 4), shape::object,
                parse());
}

QCoro::Task<QJsonObject> StaffRoleEndpoints::postEmployeeStaffWorklog(QString token, QJsonObject entry)
{
    // The caller's entry is the whole body, with no wrapper and no check of its members.
    return call(token, ApiRequest::post(u"/employee/staff-worklog"_s).withBody(entry).typed(), shape::objectOrEmpty,
                rethrow());
}

QCoro::Task<QJsonObject> StaffRoleEndpoints::getEmployeeWorklogChildren(QString token)
{
    return call(token, ApiRequest::get(u"/employee/worklog-children"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> StaffRoleEndpoints::employeeMarkChildReceived(QString token, qint64 childId)
{
    // The child is named in the path alone, so child 12 is posted to
    // /employee/children/12/mark-received with no body.
    return call(token, ApiRequest::post(ApiPath(u"/employee/children") / childId / u"mark-received"), shape::object,
                rethrow());
}

QCoro::Task<QJsonObject> StaffRoleEndpoints::employeeAcknowledgeOnTheWay(QString token, qint64 childId)
{
    return call(token, ApiRequest::post(ApiPath(u"/employee/children") / childId / u"acknowledge-on-the-way"),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> StaffRoleEndpoints::getEmployeeShoppingList(QString token)
{
    return call(token, ApiRequest::get(u"/employee/shopping-list"_s).typed(), shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> StaffRoleEndpoints::putEmployeeShoppingList(QString token, QJsonObject list)
{
    // The given object is sent whole and nothing is merged with the stored list here, so a caller
    // changing one item must pass the others too.
    return call(token, ApiRequest::put(u"/employee/shopping-list"_s).withBody(list).typed(), shape::objectOrEmpty,
                rethrow());
}

QCoro::Task<QJsonObject> StaffRoleEndpoints::employeeGetUiLayout(QString token)
{
    return call(token, ApiRequest::get(u"/employee/ui-layout"_s), shape::object, parse());
}

// The kiosk tablet.

QString StaffRoleEndpoints::cleanActivationKey(const QString &key)
{
    // Reduces a typed key to ASCII digits and capitals: "ab-12 c" becomes "AB12C". Cleaning a
    // clean key changes nothing, so callers may do it beforehand.
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z'))
            out.append(c);
        else if (u >= u'a' && u <= u'z')
            out.append(QChar(u - u'a' + u'A'));
    }
    return out;
}

QCoro::Task<QJsonObject> StaffRoleEndpoints::connectTablet(QString activationKey)
{
    // The tablet has no session yet, so the key is its only proof. A key without usable characters
    // is still sent, as empty text.
    return call(noToken(),
                ApiRequest::post(u"/tablet/connect"_s)
                    .withBody(QJsonObject{{u"device_key"_s, cleanActivationKey(activationKey)}}),
                shape::object, parse());
}

QCoro::Task<QList<QJsonObject>> StaffRoleEndpoints::getTabletEmployees(QString token)
{
    return call(token, ApiRequest::get(u"/tablet/employees"_s), tabletEmployeesOf, parse());
}

// Roles.

QCoro::Task<std::optional<LinkedRoles>> StaffRoleEndpoints::getLinkedRoles(QString token)
{
    // Not mapped as other calls are: nothing reaches the caller or the local
    // error log, only a line on the debug console.
    try {
        // The token must be set before send, which is not given one; the methods that use call
        // pass theirs along instead.
        setAuthToken(token);
        const ApiReply reply = co_await send(ApiRequest::get(u"/auth/linked-roles"_s));
        co_return linkedRolesOf(reply);
    } catch (const TransportFailure &failure) {
        qCDebug(lcApiRoles).noquote() << u"getLinkedRoles failed: "_s + failure.message;
    } catch (...) {
        // Also catches the format error that linkedRolesOf may raise. Both handlers fall through
        // to the empty result, so a caller cannot tell a failure from a reply without roles.
        qCDebug(lcApiRoles).noquote() << u"getLinkedRoles parse error: "_s + errorText(std::current_exception())
                + u"\n(no stack trace)"_s;
    }
    co_return std::nullopt;
}

QCoro::Task<QJsonObject> StaffRoleEndpoints::switchParentDaycare(QString token, qint64 daycareId)
{
    return call(token, ApiRequest::post(u"/auth/switch-daycare"_s).withBody(QJsonObject{{u"daycare_id"_s, daycareId}}),
                switchedDaycareOf, rethrow());
}

} // namespace nuvela
