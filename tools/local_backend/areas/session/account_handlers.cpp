/*
 * Handlers here work on the caller that request.who() names: they read the JSON body where one is
 * needed, read or write documents in the backend's store, and answer through success(). A refusal
 * leaves as a thrown ApiError, so nothing after the throw runs. Account deletion is the flow with
 * an order: deletionRequest issues a one-time code, deletionConfirm checks it and stores a pending
 * request, and deletionCancel marks that request cancelled. The two push preference handlers write
 * different fields of the same document. Invitations are matched to the caller by phone digits,
 * not by user id.
 */
#include "areas/session/account_handlers.h"
#include "areas/push/tile_settings_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/console.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::account {

namespace {

const QString kConsents = u"consents"_s;
const QString kDeletions = u"account_deletions"_s;
const QString kRatings = u"app_ratings"_s;
const QString kPushDevices = u"push_devices"_s;
const QString kPushPreferences = u"push_preferences"_s;
const QString kDiagnostics = u"client_diagnostics"_s;
const QString kInvitations = u"invitations"_s;

// deletionInfo reports this number and deletionConfirm computes the stored deadline from it, so
// the window a person is told and the one they get stay equal.
constexpr int kCancelWindowDays = 30;

// The flag is inserted last, so it replaces a `success` key already in the body. The body is taken
// by value and the argument of the caller stays as it was.
RouteReply success(QJsonObject body = {})
{
    body.insert(u"success"_s, true);
    return RouteReply::ok(body);
}

// The same reduction to digits is used for matching invitations and for issuing and checking
// deletion codes. A record without a phone gives empty text, which callers have to handle as "no
// phone".
QString callerPhone(const Caller &caller)
{
    return digitsOnly(caller.record.value(u"phone"_s).toString());
}

// The one-time codes of an account deletion are kept apart from the sign-in codes.
QString deletionCodeKey(const Caller &caller)
{
    // The account type is part of the key, so two accounts of different types that share a phone
    // do not share a code.
    return u"account_deletion:"_s + userTypeText(caller.type);
}

// The caller's deletion request that waits out its cancellation window.
std::optional<QJsonObject> activeDeletion(Backend &backend, const Caller &caller)
{
    // Cancelled requests stay in the collection and are passed over here. The first pending one is
    // enough, because deletionConfirm refuses to store another while one is pending.
    for (const QJsonObject &doc : callerDocuments(backend, kDeletions, caller)) {
        if (doc.value(u"status"_s).toString() == u"pending"_s)
            return doc;
    }
    return std::nullopt;
}

// Both shapes carry active, status, request_id and cancellable_until, so a client can read these
// without first testing for a request; requested_at comes only with an active one.
QJsonObject deletionState(const std::optional<QJsonObject> &deletion)
{
    if (!deletion) {
        return {{u"active"_s, false},
                {u"status"_s, u"none"_s},
                {u"request_id"_s, QJsonValue::Null},
                {u"cancellable_until"_s, QString()}};
    }
    return {{u"active"_s, true},
            {u"status"_s, deletion->value(u"status"_s)},
            {u"request_id"_s, deletion->value(u"id"_s)},
            {u"requested_at"_s, deletion->value(u"created_at"_s)},
            {u"cancellable_until"_s, deletion->value(u"cancellable_until"_s)}};
}

// An invitation waits for an answer in these states.
bool isOpenInvitation(const QJsonObject &doc)
{
    // The outcomes respondToInvitation stores (accepted, rejected, cancelled) are not in this
    // list, which is what makes an answer final.
    static const QStringList kOpen{u"pending_invitee"_s, u"pending_both"_s, u"conflict"_s};
    return kOpen.contains(doc.value(u"status"_s).toString());
}

// The empty check matters: without it a caller with no phone would match an invitation with no
// invite_phone, as both sides would be empty.
bool isInvitationFor(const QJsonObject &doc, const Caller &caller)
{
    const QString phone = callerPhone(caller);
    return !phone.isEmpty() && digitsOnly(doc.value(u"invite_phone"_s).toString()) == phone;
}

} // namespace

RouteReply recordConsent(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    // toBool(true) gives false only for the JSON value false, so a body without `granted` is
    // recorded as a consent given. Each call inserts a new record; earlier ones are not changed,
    // so a withdrawal is a further record with granted false.
    QJsonObject consent{
        {u"purpose"_s, storedText(requiredText(body, u"purpose"_s), u"purpose"_s)},
        {u"granted"_s, body.value(u"granted"_s).toBool(true)},
        {u"channel"_s, storedText(textField(body, u"channel"_s), u"channel"_s)},
        {u"policy_version"_s, storedText(textField(body, u"policy_version"_s), u"policy_version"_s)},
        {u"source"_s, storedText(textField(body, u"source"_s), u"source"_s)},
    };
    const qint64 id = insertCallerDocument(backend, kConsents, request.who(), consent);
    return success({{u"consent_id"_s, id}});
}

RouteReply deletionStatus(RouteRequest &request, Backend &backend)
{
    return success(deletionState(activeDeletion(backend, request.who())));
}

RouteReply deletionInfo(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    return success({{u"user_type"_s, userTypeText(caller.type)},
                    {u"cancel_window_days"_s, kCancelWindowDays},
                    {u"daycare_name"_s, daycareOf(backend, caller.daycareId).value(u"name"_s).toString()}});
}

// The first step of a deletion. It only issues a code; no deletion document exists until
// deletionConfirm accepts that code. The checks run from the pending request and the missing phone
// to the limits, so a request refused early does not reach the code counters.
RouteReply deletionRequest(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    if (activeDeletion(backend, caller))
        throw ApiError(409, u"deletion_already_requested"_s, u"כבר קיימת בקשה למחיקת החשבון."_s);
    const QString phone = callerPhone(caller);
    if (phone.isEmpty())
        throw ApiError(400, u"no_phone"_s, u"לא רשום מספר טלפון לחשבון זה."_s);
    // Limited as the sign-in codes are: per phone and account, then per
    // address; tries used up stay so until that code would have expired.
    OtpCodes &codes = backend.otpCodes();
    const QString key = deletionCodeKey(caller);
    if (codes.isLocked(phone, key, backend.now()))
        throw ApiError(429, u"too_many_attempts"_s, u"יותר מדי ניסיונות שגויים. נסו שוב בעוד מספר דקות."_s);
    // This has to come before issue(), so that a request over the limit makes no new code. For
    // user 42 the account part reads "account_deletion:<type>:42", which keeps its count apart
    // from other accounts on the same phone.
    codes.admitCodeRequest(phone, {u"%1:%2"_s.arg(key).arg(caller.userId)}, request.peer, backend.now());
    const QString code = codes.issue(phone, key, backend.now());
    // The local stand-in sends nothing: the code is shown on this console only.
    console::printLine(u"[otp] %1 %2: %3"_s.arg(phone, key, code));
    return success({{u"message"_s, u"קוד האימות נשלח."_s}, {u"expires_in"_s, backend.settings().otpTtlSeconds}});
}

// The second step. The phone and key are built just as in deletionRequest, since the code is
// looked up by that pair; a change to either has to be made in both handlers.
RouteReply deletionConfirm(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    const QJsonObject body = request.bodyObject();
    const QString code = digitsOnly(requiredText(body, u"otp"_s));
    // Tested before check() runs, so confirming twice answers 409 without spending a try on the
    // code.
    if (activeDeletion(backend, caller))
        throw ApiError(409, u"deletion_already_requested"_s, u"כבר קיימת בקשה למחיקת החשבון."_s);
    // Accepted is the one result that leaves the switch; the other cases throw, so the request
    // below is stored only for a correct code.
    switch (backend.otpCodes().check(callerPhone(caller), deletionCodeKey(caller), code, backend.now())) {
    case OtpCodes::Result::Accepted:
        break;
    case OtpCodes::Result::None:
        throw ApiError(400, u"no_deletion_request"_s, u"לא נמצאה בקשה למחיקת החשבון. התחילו מחדש."_s);
    case OtpCodes::Result::Wrong:
        throw ApiError(400, u"invalid_otp"_s, u"קוד האימות שגוי."_s);
    case OtpCodes::Result::Expired:
        throw ApiError(400, u"otp_expired"_s, u"תוקף קוד האימות פג. בקשו קוד חדש."_s);
    case OtpCodes::Result::TooManyAttempts:
        throw ApiError(429, u"too_many_attempts"_s, u"יותר מדי ניסיונות שגויים. בקשו קוד חדש."_s);
    }
    // The window is added in seconds: 30 * 24 * 3600 = 2,592,000. The cast makes the
    // multiplication 64-bit, like the clock value it is added to.
    const qint64 until = backend.now() + qint64(kCancelWindowDays) * 24 * 3600;
    const qint64 id = insertCallerDocument(backend, kDeletions, caller,
                                           {{u"status"_s, u"pending"_s},
                                            {u"reason"_s, storedText(textField(body, u"reason"_s), u"reason"_s)},
                                            {u"cancellable_until"_s, Backend::formatTime(until)}});
    // deletionState reads the id and created_at, which the object passed to the insert does not
    // have, so the stored document is read back.
    return success(deletionState(backend.store().document(kDeletions, id)));
}

RouteReply deletionCancel(RouteRequest &request, Backend &backend)
{
    const qint64 requestId = requiredId(request.bodyObject(), u"request_id"_s);
    const auto deletion = activeDeletion(backend, request.who());
    // The id must be that of the pending request. An id left over from an earlier, cancelled
    // request answers 404, as does a caller with nothing pending.
    if (!deletion || deletion->value(u"id"_s).toInteger() != requestId)
        throw ApiError(404, u"deletion_request_not_found"_s, u"בקשת המחיקה לא נמצאה."_s);
    // The request is kept with a new status instead of being removed. From then on activeDeletion
    // passes over it and the person may start again.
    QJsonObject cancelled = *deletion;
    cancelled.insert(u"status"_s, u"cancelled"_s);
    cancelled.insert(u"cancelled_at"_s, Backend::formatTime(backend.now()));
    backend.store().update(kDeletions, requestId, cancelled);
    return success(deletionState(std::nullopt));
}

RouteReply appRating(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const QJsonValue rating = body.value(u"rating"_s);
    // isDouble refuses a number sent as text. For 4.5 toInt() returns 0, which differs from 4.5
    // and is refused; 5.0 equals 5 and passes; 0 and 6 fail the range.
    if (!rating.isDouble() || rating.toDouble() != double(rating.toInt()) || rating.toInt() < 1 || rating.toInt() > 5) {
        throw ApiError(400, u"rest_invalid_param"_s, u"הדירוג חייב להיות מספר שלם בין 1 ל־5."_s,
                       {{u"params"_s, QJsonArray{u"rating"_s}}});
    }
    insertCallerDocument(
        backend, kRatings, request.who(),
        {{u"rating"_s, rating.toInt()}, {u"feedback"_s, storedText(textField(body, u"feedback"_s), u"feedback"_s)}});
    return success();
}

RouteReply pushRegister(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const QString pushToken = storedText(requiredText(body, u"push_token"_s), u"push_token"_s);
    const QString deviceType = storedText(textField(body, u"device_type"_s), u"device_type"_s);
    // A token the caller already registered is refreshed in place, so registering again at each
    // start of the app adds no second document. The loop variable is a copy, hence the explicit
    // update.
    for (QJsonObject device : callerDocuments(backend, kPushDevices, request.who())) {
        if (device.value(u"push_token"_s).toString() == pushToken) {
            device.insert(u"device_type"_s, deviceType);
            device.insert(u"updated_at"_s, Backend::formatTime(backend.now()));
            backend.store().update(kPushDevices, device.value(u"id"_s).toInteger(), device);
            return success();
        }
    }
    insertCallerDocument(backend, kPushDevices, request.who(),
                         {{u"push_token"_s, pushToken}, {u"device_type"_s, deviceType}});
    return success();
}

// Merges the sent keys into the stored ones. With {a: true, b: true} stored, sending {b: false}
// leaves {a: true, b: false}. The answer holds the merged whole, not just the change.
RouteReply pushPreferences(RouteRequest &request, Backend &backend)
{
    const QJsonValue given = request.bodyObject().value(u"preferences"_s);
    if (!given.isObject()) {
        throw ApiError(400, u"rest_invalid_param"_s, u"ההעדפות חייבות להיות אובייקט."_s,
                       {{u"params"_s, QJsonArray{u"preferences"_s}}});
    }
    QJsonObject doc = ownDocument(backend, kPushPreferences, request.who());
    QJsonObject preferences = doc.value(u"preferences"_s).toObject();
    const QJsonObject changes = withStoredTexts(given.toObject());
    for (auto it = changes.begin(); it != changes.end(); ++it)
        preferences.insert(it.key(), it.value());
    doc.insert(u"preferences"_s, preferences);
    backend.store().update(kPushPreferences, doc.value(u"id"_s).toInteger(), doc);
    return success({{u"preferences"_s, preferences}});
}

// The sound lives beside the preferences in one document. The document is therefore read whole,
// changed in one field and written back, which keeps what pushPreferences stored.
RouteReply pushSoundPrefs(RouteRequest &request, Backend &backend)
{
    const QString sound = storedText(requiredText(request.bodyObject(), u"sound_name"_s), u"sound_name"_s);
    if (!tiles::isSoundId(sound))
        throw ApiError(400, u"rest_invalid_param"_s, u"הצליל אינו מוכר."_s,
                       {{u"params"_s, QJsonArray{u"sound_name"_s}}});
    QJsonObject doc = ownDocument(backend, kPushPreferences, request.who());
    doc.insert(u"sound_name"_s, sound);
    backend.store().update(kPushPreferences, doc.value(u"id"_s).toInteger(), doc);
    return success({{u"sound_name"_s, sound}});
}

RouteReply clientDiagnostic(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    // Over-long texts are cut, not refused, so a long report still arrives in part. Only `context`
    // is required.
    insertCallerDocument(backend, kDiagnostics, request.who(),
                         {{u"context"_s, requiredText(body, u"context"_s).left(200)},
                          {u"severity"_s, textField(body, u"severity"_s).left(20)},
                          {u"error_code"_s, textField(body, u"error_code"_s).left(200)},
                          {u"message"_s, textField(body, u"message"_s).left(kMaxStoredText)}});
    return success();
}

RouteReply pendingInvitations(RouteRequest &request, Backend &backend)
{
    QJsonArray invitations;
    // Read without a daycare id, unlike the daycare's own lists, because an invitation may come
    // from a daycare other than the caller's.
    for (const QJsonObject &doc : backend.store().documents(kInvitations)) {
        if (isInvitationFor(doc, request.who()) && isOpenInvitation(doc))
            invitations.append(doc);
    }
    return success({{u"count"_s, invitations.size()}, {u"invitations"_s, invitations}});
}

RouteReply respondToInvitation(RouteRequest &request, Backend &backend)
{
    // Several answers lead to one status, and the exact choice is kept in invitee_resolution:
    // "leaving_old" stores status "accepted" with resolution "leaving_old". Only the invitation
    // changes here; the caller's own record is not touched.
    static const QHash<QString, QString> kOutcome{
        {u"accept"_s, u"accepted"_s},  {u"leaving_old"_s, u"accepted"_s}, {u"dual"_s, u"accepted"_s},
        {u"staying"_s, u"rejected"_s}, {u"reject"_s, u"rejected"_s},      {u"mistake"_s, u"cancelled"_s},
    };
    const qint64 id = request.idParam(u"invitationId"_s);
    auto invitation = backend.store().document(kInvitations, id);
    // An unknown id and an invitation for someone else get the same 404, so the answer does not
    // reveal that the other exists.
    if (!invitation || !isInvitationFor(*invitation, request.who()))
        throw ApiError(404, u"invitation_not_found"_s, u"ההזמנה לא נמצאה."_s);
    if (!isOpenInvitation(*invitation))
        throw ApiError(409, u"invitation_closed"_s, u"כבר נענית להזמנה זו."_s);
    const QString resolution = requiredText(request.bodyObject(), u"resolution"_s);
    // Has to precede kOutcome.value(), which gives an empty status for an unknown key.
    if (!kOutcome.contains(resolution)) {
        throw ApiError(400, u"rest_invalid_param"_s, u"תגובה לא תקינה להזמנה."_s,
                       {{u"params"_s, QJsonArray{u"resolution"_s}}});
    }
    invitation->insert(u"status"_s, kOutcome.value(resolution));
    invitation->insert(u"invitee_resolution"_s, resolution);
    invitation->insert(u"responded_at"_s, Backend::formatTime(backend.now()));
    backend.store().update(kInvitations, id, *invitation);
    return success({{u"invitation"_s, *invitation}});
}

} // namespace nuvela::backend::account
