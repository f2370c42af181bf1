/*
 * Takes a staff member through a verified attendance mark in ordered steps, held together by a
 * stored attempt whose status moves from `sent` to `verified` to `submitted`. Consent is written
 * once on the employee record and is required before codes are requested. The request fixes whom
 * the mark is for and which action it is, and issues two codes as one pair; the check of that pair
 * unlocks the attempt, and the photo form then records the mark and leaves a notification for the
 * managers. Each later step works only on the member's latest attempt.
 */
#include "areas/staff/hardened_attendance_handlers.h"

#include "areas/session/attendance_handlers.h"
#include "areas/session/recovery_handlers.h"
#include "areas/staff/staff_clock_handlers.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/console.h"
#include "core/files/file_handlers.h"
#include "core/handler_support.h"

#include <QDateTime>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::hardened {

namespace {

const QString kAttempts = u"hardened_attempts"_s;
const QString kNotifications = u"manager_notifications"_s;
// The codes of a member's live attempt are kept as one pair under this role.
const QString kCodeRole = u"hardened"_s;

// One key for the request throttle, the lock and the issued pair, such as `employee:42`.
// Requesting and checking must build it the same way, or the check would look under a key that
// holds no codes.
QString codeOwner(const Caller &who)
{
    return u"employee:%1"_s.arg(who.userId);
}

// Keeps the first three and last two digits: "050-1234567" has ten digits and becomes
// "050*****67". With five digits or fewer those two ends would show the whole number, so a fixed
// "***" is given instead.
QString maskedPhone(const QString &phone)
{
    QString digits;
    for (const QChar c : phone) {
        if (c.isDigit())
            digits.append(c);
    }
    if (digits.size() <= 5)
        return u"***"_s;
    return digits.left(3) + QString(digits.size() - 5, u'*') + digits.right(2);
}

bool hasConsented(const Caller &who)
{
    const QJsonValue at = who.record.value(u"hardened_consent_at"_s);
    return at.isString() && !at.toString().isEmpty();
}

// Takes an id sent as a number or as text. Anything unreadable, such as "abc", 12.5 or a missing
// value, becomes 0, which the child branch of markedPerson refuses.
qint64 idOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().trimmed().toLongLong();
    return value.isDouble() ? value.toInteger() : 0;
}

// The person the mark is for: the member themself, or a child of the
// member's daycare.
std::pair<QString, qint64> markedPerson(Backend &backend, const Caller &who, const QJsonObject &body)
{
    const QString type = textField(body, u"person_type"_s);
    const QJsonValue given = body.value(u"person_id"_s);
    const qint64 personId = idOf(given);
    if (type == u"employee") {
        // An employee may leave `person_id` out or send null and is then marked as themself. Any
        // other value must be their own id; unreadable text turns into 0 and is refused as well.
        if (!given.isUndefined() && !given.isNull() && personId != who.userId)
            throw ApiError(403, u"rest_forbidden"_s, u"מסלול מאומת רושם רק את הנוכחות שלך."_s);
        return {type, who.userId};
    }
    if (type == u"child") {
        // The lookup is limited to the caller's daycare, so an id that doesn't exist and a child
        // of another daycare get the same answer.
        if (personId <= 0 || !backend.store().document(u"children"_s, personId, who.daycareId))
            throw ApiError(403, u"rest_forbidden"_s, u"הילד/ה אינו/ה רשום/ה במעון שלך."_s);
        return {type, personId};
    }
    throw ApiError(400, u"rest_invalid_param"_s, u"סוג אדם לא תקין."_s, {{u"params"_s, QJsonArray{u"person_type"_s}}});
}

// The caller's own attempt of that id; refused when it is not the
// member's latest (new codes replace the earlier ones).
QJsonObject ownLatestAttempt(Backend &backend, const Caller &who, qint64 attemptId)
{
    // Another member's attempt is answered like a missing one, so the reply doesn't tell that the
    // id exists.
    const std::optional<QJsonObject> attempt = backend.store().document(kAttempts, attemptId, who.daycareId);
    if (!attempt || attempt->value(u"employee_id"_s).toInteger() != who.userId)
        throw ApiError(404, u"attempt_not_found"_s, u"בקשת האימות לא נמצאה."_s);
    // Codes are kept per member, not per attempt, so without this check the newest pair could
    // verify an older attempt. A higher id counts as newer: with attempts 7 and 9 for one member,
    // 7 is refused, even if it was already verified.
    for (const QJsonObject &other : backend.store().documents(kAttempts, who.daycareId)) {
        if (other.value(u"employee_id"_s).toInteger() == who.userId && other.value(u"id"_s).toInteger() > attemptId)
            throw ApiError(409, u"attempt_replaced"_s, u"נשלחו קודים חדשים. יש להזין את הקודים האחרונים."_s);
    }
    return *attempt;
}

} // namespace

// All refusals come before the attempt is inserted, so a request turned away leaves no newer
// attempt to replace the one in progress.
RouteReply requestOtp(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const auto [personType, personId] = markedPerson(backend, who, body);
    if (!hasConsented(who))
        throw ApiError(403, u"consent_required"_s, u"נדרשת הסכמה חד-פעמית לפני השימוש במסלול המאומת."_s);

    OtpCodes &codes = backend.otpCodes();
    const QString phone = who.record.value(u"phone"_s).toString();
    // Counted per member through codeOwner, despite the method's name: the phone number itself is
    // not part of the key. A positive result is the number of seconds to wait, and the message
    // repeats it.
    if (const qint64 wait = codes.admitForPhone(codeOwner(who), backend.now()); wait > 0)
        throw ApiError(429, u"too_many_requests"_s, u"יותר מדי בקשות. נסו שוב בעוד %1 שניות."_s.arg(wait));
    if (codes.isLocked(codeOwner(who), kCodeRole, backend.now()))
        throw ApiError(429, u"too_many_attempts"_s, u"יותר מדי ניסיונות שגויים. נסו שוב בעוד מספר דקות."_s);

    // Anything but exactly `check_out`, a missing action included, is taken as a check-in rather
    // than refused.
    const QString action = textField(body, u"action"_s) == u"check_out" ? u"check_out"_s : u"check_in"_s;
    QJsonObject attempt{{u"employee_id"_s, who.userId},
                        {u"action"_s, action},
                        {u"fail_reason"_s, textField(body, u"fail_reason"_s)},
                        {u"person_type"_s, personType},
                        {u"person_id"_s, personId},
                        {u"status"_s, u"sent"_s}};
    // Position is optional: a value that isn't a number is left out of the attempt without an
    // error.
    for (const QString &key : {u"gps_lat"_s, u"gps_lng"_s, u"gps_accuracy"_s}) {
        if (body.value(key).isDouble())
            attempt.insert(key, body.value(key));
    }
    const qint64 attemptId = insertCallerDocument(backend, kAttempts, who, attempt);

    const QString pushCode = codes.newCode();
    const QString emailCode = codes.newCode();
    // Stored as one string, push code first, so both must be right together and a failure doesn't
    // tell which was wrong. verifyOtp joins its two fields with the same order and separator;
    // change both places together.
    codes.issueCode(codeOwner(who), kCodeRole, pushCode + u'|' + emailCode, backend.now());
    // The local stand-in sends nothing: the codes are shown on this console only.
    console::printLine(u"[otp] %1 hardened:push: %2"_s.arg(phone, pushCode));
    // Printed even when the record has no mail address; `email_sent` is then false, and the
    // console is the only place the code appears.
    console::printLine(u"[otp] %1 hardened:email: %2"_s.arg(phone, emailCode));

    const QString email = who.record.value(u"email"_s).toString().trimmed();
    // A local time printed in ISO form carries no offset. Converting it to its own offset from UTC
    // adds one, as in "2025-01-05T08:30:00+02:00", so the client reads the same instant in any
    // time zone.
    const QDateTime expires = QDateTime::fromSecsSinceEpoch(backend.now() + backend.settings().otpTtlSeconds);
    QJsonObject reply{{u"success"_s, true},
                      {u"attempt_id"_s, attemptId},
                      {u"phone_masked"_s, maskedPhone(phone)},
                      {u"push_sent"_s, true},
                      {u"email_sent"_s, !email.isEmpty()},
                      {u"expires_at"_s, expires.toOffsetFromUtc(expires.offsetFromUtc()).toString(Qt::ISODate)}};
    if (!email.isEmpty())
        reply.insert(u"email_masked"_s, recovery::maskedEmail(email));
    return RouteReply::ok(reply);
}

RouteReply consent(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    // Only the JSON value true counts; 1 and "true" are refused, as is a missing key.
    if (request.bodyObject().value(u"consent"_s) != QJsonValue(true))
        throw ApiError(400, u"rest_invalid_param"_s, u"נדרש אישור מפורש."_s, {{u"params"_s, QJsonArray{u"consent"_s}}});
    // Changes the record as the store holds it now, not the copy in `who`. Consenting again simply
    // replaces the earlier time.
    std::optional<QJsonObject> member = backend.store().document(u"employees"_s, who.userId, who.daycareId);
    if (!member)
        throw ApiError(404, u"employee_not_found"_s, u"העובד/ת לא נמצא/ה."_s);
    const QString at = Backend::formatTime(backend.now());
    member->insert(u"hardened_consent_at"_s, at);
    backend.store().update(u"employees"_s, who.userId, *member);
    return RouteReply::ok({{u"success"_s, true}, {u"hardened_consent_at"_s, at}});
}

RouteReply verifyOtp(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const qint64 attemptId = requiredId(body, u"attempt_id"_s);
    QJsonObject attempt = ownLatestAttempt(backend, who, attemptId);
    const QString status = attempt.value(u"status"_s).toString();
    // Repeating the call after a success answers success again without checking the codes, so a
    // client that lost the reply can go on to the photo.
    if (status == u"verified")
        return RouteReply::ok({{u"success"_s, true}, {u"verified"_s, true}});
    if (status != u"sent")
        throw ApiError(409, u"attempt_used"_s, u"בקשת האימות כבר נוצלה."_s);
    const QString pair = requiredText(body, u"otp_push"_s) + u'|' + requiredText(body, u"otp_email"_s);
    switch (backend.otpCodes().check(codeOwner(who), kCodeRole, pair, backend.now())) {
    case OtpCodes::Result::Accepted:
        break;
    // A wrong pair and no live pair give the same reply.
    case OtpCodes::Result::Wrong:
    case OtpCodes::Result::None:
        throw ApiError(400, u"invalid_otp"_s, u"אחד הקודים שגוי."_s);
    case OtpCodes::Result::Expired:
        throw ApiError(400, u"otp_expired"_s, u"תוקף הקודים פג. בקשו קודים חדשים."_s);
    case OtpCodes::Result::TooManyAttempts:
        throw ApiError(429, u"too_many_attempts"_s, u"יותר מדי ניסיונות שגויים. בקשו קודים חדשים."_s);
    }
    // Reached only through `Accepted`, since every other case throws. submit relies on this status
    // and doesn't look at the codes again.
    attempt.insert(u"status"_s, u"verified"_s);
    attempt.insert(u"verified_at"_s, Backend::formatTime(backend.now()));
    backend.store().update(kAttempts, attemptId, attempt);
    return RouteReply::ok({{u"success"_s, true}, {u"verified"_s, true}});
}

RouteReply submit(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const std::optional<FormFile> idPart = formFile(request, "attempt_id");
    // The body is a form, so the id arrives as the bytes of a form part. A missing part or text
    // that isn't a number gives 0 and is refused below.
    const qint64 attemptId = idPart ? QString::fromUtf8(idPart->data).trimmed().toLongLong() : 0;
    if (attemptId <= 0)
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר מזהה בקשת אימות."_s,
                       {{u"params"_s, QJsonArray{u"attempt_id"_s}}});
    QJsonObject attempt = ownLatestAttempt(backend, who, attemptId);
    const QString status = attempt.value(u"status"_s).toString();
    if (status == u"submitted")
        throw ApiError(409, u"attempt_used"_s, u"בקשת האימות כבר נוצלה."_s);
    if (status != u"verified")
        throw ApiError(403, u"otp_not_verified"_s, u"יש לאמת את הקודים לפני שליחת התמונה."_s);
    // The photo is required only after the attempt has passed its checks, so a call with an
    // unverified or used attempt stores no file.
    const UploadedImage image = requireImage(request, "photo");

    // The photo is a document of the member's: the daycare's managers and
    // the member may open it, no one else.
    const QString photoUrl =
        storeFile(backend, who, {u"document"_s, u"employee"_s, who.userId, image.data, image.kind});
    // Action and person come from the attempt, where requestOtp checked them, and not from this
    // form; the member can't switch to another person after the codes were verified.
    const QString action = attempt.value(u"action"_s).toString();
    const QString personType = attempt.value(u"person_type"_s).toString();
    const qint64 personId = attempt.value(u"person_id"_s).toInteger();
    // An employee's mark carries the attempt id and the photo link. A child's mark is recorded
    // without them, so there the link to the photo is kept by the attempt and the notification.
    if (personType == u"child")
        attendance::recordChildMark(backend, who, personId, action);
    else
        staff_clock::recordVerifiedMark(
            backend, who, action,
            {{u"verified_route"_s, true}, {u"hardened_attempt_id"_s, attemptId}, {u"hardened_photo_url"_s, photoUrl}});
    // Set after the mark is recorded: if recording throws, the attempt stays `verified` and can be
    // submitted again. Once it is `submitted`, a repeat gets 409 and makes no second mark.
    attempt.insert(u"status"_s, u"submitted"_s);
    attempt.insert(u"photo_url"_s, photoUrl);
    attempt.insert(u"submitted_at"_s, Backend::formatTime(backend.now()));
    backend.store().update(kAttempts, attemptId, attempt);
    insertCallerDocument(backend, kNotifications, who,
                         {{u"kind"_s, u"hardened_attendance"_s},
                          {u"employee_id"_s, who.userId},
                          {u"employee_name"_s, displayName(who.record)},
                          {u"action"_s, action},
                          {u"person_type"_s, personType},
                          {u"person_id"_s, personId},
                          {u"fail_reason"_s, attempt.value(u"fail_reason"_s)},
                          {u"photo_url"_s, photoUrl}});
    return RouteReply::ok({{u"success"_s, true},
                           {u"pending"_s, false},
                           {u"message"_s, u"הסימון נרשם. התמונה נשמרה לעיון מנהל/ת המעון."_s}});
}

} // namespace nuvela::backend::hardened
