/*
 * Builds the requests for the owner's daily running of the daycare and passes them to call with a
 * shape function that turns the reply into the return value and a policy for failures. Two
 * policies are used for calls with a token: parse(), and rethrow(), which lets failures other than
 * the transport's through unchanged, so callers of neighbouring methods may have to catch
 * different errors. Most methods just return the task from call. preWarmConnection is the
 * exception: it is a coroutine that races a request against a timer.
 */
#include "services/api/owner_operations_endpoints.h"

#include "services/api/json_body.h"
#include "services/api/secure_reply_address.h"
#include "utils/clock.h"
#include "utils/signal_wait.h"

#include <chrono>
#include <memory>

namespace nuvela {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Compared exactly and with case, so a type of "Class" would not count as a class tablet.
const QString kClassTablet = u"class"_s;

QJsonObject gmailAuthOf(const ApiReply &reply)
{
    // The object check runs first, so a reply of another shape fails before the address is looked
    // at.
    return withoutInsecureAddress(shape::object(reply), u"auth_url"_s);
}

// The tablets of the reply; a reply without a body has none.
QList<QJsonObject> tabletsOf(const ApiReply &reply)
{
    // An empty list is returned before the `tablets` key is looked for; a body that is the JSON
    // literal null takes this way out too.
    if (reply.body.isNull() || reply.body.isUndefined())
        return {};
    return shape::listUnder(reply, u"tablets"_s);
}

// A tablet's class goes out for a class tablet only.
std::optional<qint64> tabletClass(std::optional<qint64> classId, const QString &type)
{
    // Class 7 with type "class" gives 7; class 7 with another type gives nothing, and so does a
    // class tablet without a class. Both create and update go through here, so the rule is kept in
    // one place.
    return type == kClassTablet ? classId : std::nullopt;
}

// Awaits the request, then wakes the waiter (if it still waits).
QCoro::Task<> finishThenWake(QCoro::Task<> request, std::shared_ptr<ClockTimer> waiter)
{
    // An exception here would skip the emit below and leave the waiter to its own time limit, so
    // the request handed in should be one that swallows its failures.
    co_await std::move(request);
    // Raises the timer's own signal by hand, so the waiter needs to listen for one signal only.
    // The shared pointer in this coroutine keeps the timer alive even when the waiter has already
    // gone on.
    Q_EMIT waiter->timeout();
}

} // namespace

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::ownerUpdateSettings(QString token, QJsonObject settings)
{
    return call(token, ApiRequest::put(u"/owner/settings"_s).withBody(settings), shape::object, parse());
}

// Use this overload when key order matters: QJsonObject stores its keys sorted, so the order of
// insertion is lost in the other one.
QCoro::Task<QJsonObject> OwnerOperationsEndpoints::ownerUpdateSettings(QString token, OrderedJson settings)
{
    return call(token, ApiRequest::put(u"/owner/settings"_s).withBody(settings), shape::object, parse());
}

// Gmail.

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::ownerGetGmailStatus(QString token)
{
    return call(token, ApiRequest::get(u"/gmail/status"_s).typed(), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::ownerGetGmailAuthUrl(QString token)
{
    return call(token, ApiRequest::get(u"/gmail/auth"_s).typed(), gmailAuthOf, parse());
}

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::ownerGmailExchangeAppCode(QString token, QString serverAuthCode)
{
    return call(token,
                ApiRequest::post(u"/gmail/exchange-app-code"_s)
                    .withBody(QJsonObject{{u"server_auth_code"_s, serverAuthCode}})
                    .typed(),
                shape::object, parse());
}

// Notifications.

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::ownerGetNotificationsHistory(QString token)
{
    // The limit is fixed at 50, and no page or offset is sent, so callers have no way to ask for
    // older entries through this method.
    return call(token, ApiRequest::get(u"/owner/notifications/history"_s).withQuery(u"limit"_s, 50), shape::object,
                parse());
}

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::ownerSendNotification(QString token, QJsonObject notification)
{
    return call(token, ApiRequest::post(u"/owner/notifications/send"_s).withBody(notification), shape::object, parse());
}

// The bell sound.

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::getOwnerBellSound(QString token)
{
    return call(token, ApiRequest::get(u"/owner/bell-sound"_s), shape::object, rethrow());
}

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::updateOwnerBellSound(QString token, std::optional<QString> name,
                                                                        std::optional<QString> url)
{
    // Both keys go out on each call, unlike the tablet bodies below, where an absent value drops
    // its key. The address precedes the name in the body although the parameters come the other
    // way round.
    return call(token,
                ApiRequest::put(u"/owner/bell-sound"_s)
                    .withBody(jsonbody::ordered({{u"bell_sound_url"_s, jsonbody::textOrNull(url)},
                                                 {u"bell_sound_name"_s, jsonbody::textOrNull(name)}})),
                shape::object, rethrow());
}

QCoro::Task<QByteArray>
OwnerOperationsEndpoints::getOwnerQrCodesPrintPage(QString token, std::optional<qint64> daycareId, qint64 nowMs)
{
    // An absent daycare goes out as daycare_id=0 rather than being left out. The caller supplies
    // the time for `t`, so this method reads no clock. asBytes and shape::bytes belong together:
    // the page is HTML and must not be decoded as JSON.
    return call(token,
                ApiRequest::get(u"/owner/qr-codes/print"_s)
                    .withQuery(u"token"_s, token)
                    .withQuery(u"daycare_id"_s, daycareId.value_or(0))
                    .withQuery(u"t"_s, nowMs)
                    .asBytes(),
                shape::bytes, rethrow());
}

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::ownerPostUiLayoutReset(QString token, QJsonObject request)
{
    return call(token, ApiRequest::post(u"/owner/ui-layout/reset"_s).withBody(request), shape::object, parse());
}

// Pending attendance.

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::ownerApprovePendingAttendance(QString token, qint64 attendanceId,
                                                                                 std::optional<QString> note)
{
    QJsonObject body;
    // Without a note, or with an empty one, the key is left out and the body is an empty object,
    // which is still sent.
    jsonbody::putIfNotEmpty(body, u"note"_s, note);
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/attendance") / attendanceId / u"approve-pending").withBody(body),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::ownerRejectPendingAttendance(QString token, qint64 attendanceId,
                                                                                QString note)
{
    // Unlike approval, a rejection always carries the key: an empty note goes out as an empty
    // string.
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/attendance") / attendanceId / u"reject-pending")
                    .withBody(QJsonObject{{u"note"_s, note}}),
                shape::object, rethrow());
}

// Tablets.

QJsonObject OwnerOperationsEndpoints::defaultTabletPermissions()
{
    // Serves as the default argument of ownerCreateTablet, which is why it has to be static.
    return QJsonObject{
        {u"can_mark_children"_s, true}, {u"can_mark_employees"_s, true}, {u"can_access_settings"_s, false}};
}

QCoro::Task<QList<QJsonObject>> OwnerOperationsEndpoints::ownerListTablets(QString token)
{
    return call(token, ApiRequest::get(u"/owner/tablets"_s).typed(), tabletsOf, rethrow());
}

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::ownerCreateTablet(QString token, std::optional<QString> deviceName,
                                                                     std::optional<qint64> classId, QString tabletType,
                                                                     QJsonObject permissions)
{
    OrderedJson body;
    // An absent device name or class leaves its key out instead of sending null, so the shortest
    // body holds tablet_type and permissions only.
    jsonbody::putIfGiven(body, u"device_name"_s, deviceName);
    jsonbody::putIfGiven(body, u"class_id"_s, tabletClass(classId, tabletType));
    body.insert(u"tablet_type"_s, tabletType);
    // Overwrites whatever the caller put under this key, so passing true still sends false. The
    // parameter is a copy, so the caller's own object stays as it was.
    permissions.insert(u"can_access_settings"_s, false);
    body.insert(u"permissions"_s, permissions);
    return call(token, ApiRequest::post(u"/owner/tablets"_s).withBody(body).typed(), shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::ownerUpdateTablet(QString token, qint64 tabletId, QString tabletType,
                                                                     std::optional<qint64> classId,
                                                                     std::optional<QString> deviceName)
{
    // The type is sent on every update, even when only the name changes, because it also decides
    // whether class_id may go along. Permissions are not part of this body.
    OrderedJson body = jsonbody::ordered({{u"tablet_type"_s, tabletType}});
    jsonbody::putIfGiven(body, u"class_id"_s, tabletClass(classId, tabletType));
    jsonbody::putIfGiven(body, u"device_name"_s, deviceName);
    return call(token, ApiRequest::put(ApiPath(u"/owner/tablets") / tabletId).withBody(body).typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<> OwnerOperationsEndpoints::ownerDeleteTablet(QString token, qint64 tabletId)
{
    return call(token, ApiRequest::del(ApiPath(u"/owner/tablets") / tabletId), shape::nothing, rethrow());
}

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::ownerGetChannelPreferences(QString token)
{
    return call(token, ApiRequest::get(u"/owner/channel-preferences"_s).typed(), shape::objectOrEmpty, rethrow());
}

// The owner home.

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::ownerGetMorningBoard(QString token)
{
    return call(token, ApiRequest::get(u"/owner/morning-board"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::ownerGetSmartAlerts(QString token)
{
    return call(token, ApiRequest::get(u"/owner/smart-alerts"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::ownerDismissSmartAlert(QString token, QString alertId)
{
    // The alert id is text, not a number like the other ids here; "a1" gives
    // /owner/smart-alerts/a1/dismiss. The request has no body.
    return call(token, ApiRequest::post(ApiPath(u"/owner/smart-alerts") / alertId / u"dismiss"), shape::object,
                parse());
}

// Help requests.

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::listMySupportHelpRequests(QString token)
{
    return call(token, ApiRequest::get(u"/support/help-requests"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::cancelMySupportHelpRequest(QString token, qint64 requestId)
{
    return call(token, ApiRequest::post(ApiPath(u"/support/help-requests") / requestId / u"cancel"), shape::object,
                parse());
}

QCoro::Task<QJsonObject> OwnerOperationsEndpoints::createSupportHelpRequest(QString token,
                                                                            std::optional<QString> message)
{
    QJsonObject body;
    // The check is needed because an empty optional must not be dereferenced. Trimming comes
    // before the emptiness test, so "  help " is sent as "help" and a message of blanks only
    // leaves the key out.
    if (message)
        jsonbody::putIfNotEmpty(body, u"message"_s, message->trimmed());
    // The path is singular here, while listing and cancelling use /support/help-requests.
    return call(token, ApiRequest::post(u"/support/help-request"_s).withBody(body), shape::object, parse());
}

// Warm-up.

QCoro::Task<> OwnerOperationsEndpoints::preWarmConnection()
{
    // Held by a shared pointer because the background coroutine may outlive this one and still
    // needs the timer to emit on.
    std::shared_ptr<ClockTimer> limit(Clock::instance().createTimer(nullptr));
    limit->start(10s, false);
    // The returned task is dropped on purpose: QCoro tasks start at once and run on without their
    // handle, so the request proceeds while this coroutine waits below. The 10 seconds given to
    // the request do not bound its retries; the separate timer bounds the whole wait. swallow()
    // keeps a failed request from skipping the wake-up.
    finishThenWake(call(noToken(),
                        ApiRequest::get(u"/app/version"_s).withHeader("Cache-Control", "no-cache").withTimeout(10s),
                        shape::nothing, swallow()),
                   limit);
    // Resumes on whichever comes first: a reply after 2 seconds wakes it then, a silent backend
    // after 10. Running out of time does not cancel the request, which finishes on its own.
    co_await nextSignal(limit.get(), &ClockTimer::timeout);
    // After an early reply the timer is still running, and stopping it prevents a second,
    // pointless timeout.
    limit->stop();
}

} // namespace nuvela
