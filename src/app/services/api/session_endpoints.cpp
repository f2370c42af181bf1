/*
 * Turns sign-in, account and device operations into single HTTP requests. Most methods only build
 * a body and hand it to call together with a reply reader and a failure policy, or to lenient, and
 * return the resulting task without awaiting it. requestOtp and getParentDaycares use send
 * directly because they treat failures in their own way. The held token is shared state from
 * ApiCore: getParentDaycares sets it before sending, and logout clears it after its call has
 * succeeded.
 */
#include "services/api/session_endpoints.h"
#include "utils/log_categories.h"

#include "services/api/json_body.h"
#include "utils/json_readers.h"

#include <QJsonArray>
#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;
using nuvela::jsonbody::putIfNotEmpty;

namespace {

// Keeps ASCII digits only, in order: "12-34 5" becomes "12345". Digits of other scripts are
// dropped as well, and text without ASCII digits gives an empty string.
QString digitsOnly(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            out.append(c);
    return out;
}

// The refused code request as the sign-in screen reads it.
nuvela::OtpRequestException otpRefusal(const QJsonObject &body)
{
    // Missing members never stop the conversion: the code falls back to empty text and the message
    // to a general error word, so the caller still gets an OtpRequestException.
    const QString code = nuvela::safeString(body.value(u"code"_s)).value_or(QString());
    const QString message = nuvela::safeString(body.value(u"message"_s)).value_or(u"שגיאה"_s);
    QStringList channels;
    const QJsonValue data = body.value(u"data"_s);
    if (data.isObject()) {
        const QJsonValue list = data.toObject().value(u"available_channels"_s);
        // An entry that safeString cannot read is kept as empty text, so the list keeps the length
        // and order the backend sent. A missing or non-array member leaves it empty.
        if (list.isArray())
            for (const QJsonValue &item : list.toArray())
                channels.append(nuvela::safeString(item).value_or(QString()));
    }
    return nuvela::OtpRequestException(code, message, channels);
}
} // namespace

namespace nuvela {

// ---- Sign-in and session ----

QCoro::Task<QJsonObject> SessionEndpoints::requestOtp(QString phone, QString userType, std::optional<QString> channel,
                                                      std::optional<QStringList> channels)
{
    // These two members are sent in every request; the channel choices below are added only when
    // there is something to say.
    QJsonObject body{{u"phone"_s, phone}, {u"user_type"_s, userType}};
    putIfNotEmpty(body, u"channel"_s, channel);
    if (channels && !channels->isEmpty())
        body.insert(u"channels"_s, jsonbody::textArray(*channels));
    const ApiRequest request = ApiRequest::post(u"/auth/request-otp"_s).withBody(body);

    // Holds whatever is not a TransportFailure until the handlers are done. Handlers of one try do
    // not catch each other's exceptions, so what the TransportFailure handler throws leaves the
    // method at once and skips the parse logging at the end.
    std::exception_ptr other;
    try {
        // Sending directly, not through call, keeps the refusal's body at hand for the handler
        // below. A reply that shape::object rejects by throwing ends in the catch-all handler.
        const ApiReply reply = co_await send(request);
        co_return shape::object(reply);
    } catch (const TransportFailure &failure) {
        // Only a JSON object can be read as a refusal. A failure with no reply, or with a body of
        // another kind, goes through handleError like an ordinary transport failure.
        if (failure.hasReply() && failure.replyBody.isObject())
            throw otpRefusal(failure.replyBody.toObject());
        std::rethrow_exception(handleError(failure));
    } catch (...) {
        other = std::current_exception();
    }
    // Reached only from the catch-all handler, since every other path has returned or thrown. The
    // details go to the log and the caller gets a general text.
    logParseFailure(other);
    throw AppException(u"שגיאה בפענוח הנתונים מהשרת"_s);
}

QCoro::Task<QJsonObject> SessionEndpoints::verifyOtp(QString code, QString phone, std::optional<QString> pushToken,
                                                     QString userType)
{
    // The code is reduced to its digits before it is sent, so separators typed or pasted with it
    // do no harm. The phone number goes out as given.
    QJsonObject body{{u"phone"_s, phone},
                     {u"user_type"_s, userType},
                     {u"otp"_s, digitsOnly(code)},
                     {u"device_type"_s, u"windows"_s}};
    jsonbody::putIfGiven(body, u"push_token"_s, pushToken);
    return call(noToken(), ApiRequest::post(u"/auth/verify-otp"_s).withBody(body), shape::object, parse());
}

QCoro::Task<QJsonObject> SessionEndpoints::refreshToken(QString refreshToken)
{
    return call(noToken(),
                ApiRequest::post(u"/auth/refresh"_s).withBody(QJsonObject{{u"refresh_token"_s, refreshToken}}),
                shape::object, parse());
}

QCoro::Task<> SessionEndpoints::logout(QString token)
{
    // This is awaited, unlike the calls that just return their task, because the next step depends
    // on the outcome. If call raises, clearAuthToken is not reached and the held token stays in
    // place.
    co_await call(token, ApiRequest::post(u"/auth/logout"_s), shape::nothing, parse());
    clearAuthToken();
}

QCoro::Task<QJsonObject> SessionEndpoints::recoveryRequest(QString phone, QString userType)
{
    return call(noToken(),
                ApiRequest::post(u"/auth/recovery/request"_s)
                    .withBody(QJsonObject{{u"phone"_s, phone}, {u"user_type"_s, userType}}),
                shape::object, rethrow());
}

// All three parameters are strings, so a swapped argument compiles; the code comes first here,
// although it is last in the body.
QCoro::Task<QJsonObject> SessionEndpoints::recoveryVerify(QString emailCode, QString phone, QString userType)
{
    return call(
        noToken(),
        ApiRequest::post(u"/auth/recovery/verify"_s)
            .withBody(QJsonObject{{u"phone"_s, phone}, {u"user_type"_s, userType}, {u"email_code"_s, emailCode}}),
        shape::object, rethrow());
}

QCoro::Task<std::optional<QJsonObject>> SessionEndpoints::getParentDaycares(QString token)
{
    // Filled by the catch-all handler and logged after it; the transport handler logs and returns
    // by itself, so this line is never empty when it is reached.
    QString failureLine;
    try {
        setAuthToken(token);
        const ApiReply reply = co_await send(ApiRequest::get(u"/auth/parent-daycares"_s));
        // A reply that is not an object counts as no answer and, unlike the failures below, leaves
        // no debug line.
        if (!reply.body.isObject())
            co_return std::nullopt;
        co_return reply.body.toObject();
    } catch (const TransportFailure &failure) {
        // Quietly none: no mapping and no local log entry.
        qCDebug(lcApiSession).noquote() << u"getParentDaycares failed: "_s + failure.message;
        co_return std::nullopt;
    } catch (...) {
        // errorText needs the current exception, so the text has to be built while the handler is
        // still active.
        failureLine =
            u"getParentDaycares parse error: "_s + errorText(std::current_exception()) + u"\n(no stack trace)"_s;
    }
    qCDebug(lcApiSession).noquote() << failureLine;
    co_return std::nullopt;
}

QCoro::Task<QJsonObject> SessionEndpoints::appSessionRefresh(QString token)
{
    return lenient(token, ApiRequest::get(u"/app/session-refresh"_s));
}

QCoro::Task<QJsonObject> SessionEndpoints::getDaycareInfo(QString token)
{
    return call(token, ApiRequest::get(u"/daycare"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> SessionEndpoints::getTabletInfo(QString token)
{
    return call(token, ApiRequest::get(u"/tablet/info"_s), shape::object, parse());
}

// ---- Consent, account and feedback ----

QCoro::Task<QJsonObject> SessionEndpoints::recordConsent(QString token, QString policyVersion, QString purpose)
{
    // Consent is only ever granted through this method: `granted` is fixed to true, and just the
    // purpose and the policy version vary.
    const QJsonObject body{{u"purpose"_s, purpose},
                           {u"granted"_s, true},
                           {u"channel"_s, u"all"_s},
                           {u"policy_version"_s, policyVersion},
                           {u"source"_s, u"app_consent_screen"_s}};
    return lenient(token, ApiRequest::post(u"/consent"_s).withBody(body));
}

QCoro::Task<QJsonObject> SessionEndpoints::accountDeletionStatus(QString token)
{
    return lenient(token, ApiRequest::get(u"/account/deletion/status"_s));
}

QCoro::Task<QJsonObject> SessionEndpoints::accountDeletionInfo(QString token)
{
    return lenient(token, ApiRequest::get(u"/account/deletion/info"_s));
}

QCoro::Task<QJsonObject> SessionEndpoints::accountDeletionRequest(QString token)
{
    // The empty object is passed on purpose as the body; the request needs no details beyond the
    // token.
    return lenient(token, ApiRequest::post(u"/account/deletion/request"_s).withBody(QJsonObject()));
}

QCoro::Task<QJsonObject> SessionEndpoints::accountDeletionConfirm(QString token, QString otp, QString reason)
{
    QJsonObject body{{u"otp"_s, otp}};
    putIfNotEmpty(body, u"reason"_s, reason);
    return lenient(token, ApiRequest::post(u"/account/deletion/confirm"_s).withBody(body));
}

QCoro::Task<QJsonObject> SessionEndpoints::accountDeletionCancel(QString token, qint64 requestId)
{
    // The request is named by its id, so the caller must already hold the id of the deletion
    // request to cancel.
    return lenient(token,
                   ApiRequest::post(u"/account/deletion/cancel"_s).withBody(QJsonObject{{u"request_id"_s, requestId}}));
}

QCoro::Task<> SessionEndpoints::submitAppRating(QString token, QString feedback, int rating)
{
    QJsonObject body{{u"rating"_s, rating}};
    // Trimming comes before the emptiness test, so feedback made only of spaces is left out and
    // just the rating is sent. The rating's range is not checked here.
    putIfNotEmpty(body, u"feedback"_s, feedback.trimmed());
    return call(token, ApiRequest::post(u"/feedback/app-rating"_s).withBody(body), shape::nothing, parse());
}

// ---- Devices, push and small operations ----

QCoro::Task<> SessionEndpoints::registerPushToken(QString token, QString pushToken)
{
    // The device type is the same text that verifyOtp sends, so both ways of handing over a push
    // token describe the device alike; change them together.
    return call(token,
                ApiRequest::post(u"/push/register"_s)
                    .withBody(QJsonObject{{u"push_token"_s, pushToken}, {u"device_type"_s, u"windows"_s}}),
                shape::nothing, parse());
}

QCoro::Task<> SessionEndpoints::updatePushPreferences(QString token, QJsonObject preferences)
{
    // The caller's object is nested under `preferences`, so callers pass the bare settings without
    // that wrapper.
    return call(token, ApiRequest::post(u"/push/preferences"_s).withBody(QJsonObject{{u"preferences"_s, preferences}}),
                shape::nothing, parse());
}

QCoro::Task<> SessionEndpoints::setPushSoundPref(QString token, QString soundName)
{
    return call(token, ApiRequest::post(u"/push/sound-prefs"_s).withBody(QJsonObject{{u"sound_name"_s, soundName}}),
                shape::nothing, parse());
}

QCoro::Task<QJsonObject> SessionEndpoints::getWidgetPreferences(QString token)
{
    return lenient(token, ApiRequest::get(u"/widgets/preferences"_s));
}

QCoro::Task<QJsonObject> SessionEndpoints::setWidgetPreferences(QString token, QJsonObject surfaces)
{
    // The object is wrapped here too, under `surfaces`; passing one that is already wrapped would
    // nest it twice.
    return lenient(token, ApiRequest::post(u"/widgets/preferences"_s).withBody(QJsonObject{{u"surfaces"_s, surfaces}}));
}

QCoro::Task<QJsonObject> SessionEndpoints::registerLiveActivityToken(QString token, QString activityId,
                                                                     QString eventType, QString pushToken)
{
    // The token kind is fixed, so this method registers tokens of the "update" kind only.
    const QJsonObject body{{u"activity_id"_s, activityId},
                           {u"event_type"_s, eventType},
                           {u"push_token"_s, pushToken},
                           {u"push_token_kind"_s, u"update"_s}};
    return lenient(token, ApiRequest::post(u"/live-activity/register"_s).withBody(body));
}

QCoro::Task<QJsonObject> SessionEndpoints::triggerPanic(QString token)
{
    return lenient(token, ApiRequest::post(u"/panic"_s).withBody(QJsonObject()));
}

QCoro::Task<> SessionEndpoints::reportClientDiagnostic(QString token, QString context, QString errorCode,
                                                       QString message)
{
    // Severity is fixed to "error". The context is always sent, while an empty code or message is
    // left out.
    QJsonObject body{{u"context"_s, context}, {u"severity"_s, u"error"_s}};
    putIfNotEmpty(body, u"error_code"_s, errorCode);
    putIfNotEmpty(body, u"message"_s, message);
    return call(token, ApiRequest::post(u"/client-diagnostic"_s).withBody(body), shape::nothing, swallow());
}

QCoro::Task<QJsonObject> SessionEndpoints::getPendingInvitations(QString token)
{
    return call(token, ApiRequest::get(u"/invitations/pending"_s), shape::object, rethrow());
}

QCoro::Task<QJsonObject> SessionEndpoints::respondToInvitation(QString token, qint64 invitationId, QString resolution)
{
    // The id becomes a path segment, so invitation 7 is answered at /invitations/7/respond. The
    // resolution text is passed on unchecked.
    return call(token,
                ApiRequest::post(ApiPath(u"/invitations") / invitationId / u"respond")
                    .withBody(QJsonObject{{u"resolution"_s, resolution}}),
                shape::object, rethrow());
}

} // namespace nuvela
