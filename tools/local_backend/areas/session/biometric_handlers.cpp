/*
 * Serves the biometric side of a daycare: its feature flags, the fingerprint and face registration
 * of staff members, the log of attempts and the lockouts. Face enrolment takes two calls or three:
 * faceEnrollRequest checks the manager PIN, or changeRequest and changeVerify check a one-time
 * code, and either way ends in an enrolment token that faceEnroll spends. Handlers share no memory
 * between calls; tokens, codes, counters and registrations are rows in the backend's store, looked
 * up by the caller's daycare. Refusals are thrown as ApiError, so code after a check may rely on
 * it having passed.
 */
#include "areas/session/biometric_handlers.h"

#include "core/api_error.h"
#include "core/auth/session_tokens.h"
#include "core/auth/stored_secrets.h"
#include "core/backend.h"
#include "core/console.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::biometric {

namespace {

const QString kSettings = u"biometric_settings"_s;
const QString kAttempts = u"biometric_attempts"_s;
const QString kEnrollments = u"biometric_enrollments"_s;
const QString kLockouts = u"lockouts"_s;
const QString kEmployees = u"employees"_s;
const QString kEnrollTokens = u"biometric_enroll_tokens"_s;
const QString kChangeRequests = u"biometric_change_requests"_s;
// Added to backend.now(), which therefore counts in seconds: a token issued at 1000 expires at
// 1900.
constexpr qint64 kEnrollTokenSeconds = 15 * 60;
constexpr qint64 kChangeCodeSeconds = 15 * 60;
// Four bytes each, so a decoded template is exactly 512 bytes long.
constexpr int kEmbeddingFloats = 128;
constexpr int kDefaultLimit = 100;
constexpr int kMaxLimit = 200;

// The flags in their order, with their defaults.
const QList<QPair<QString, bool>> &flagDefaults()
{
    // The keys serve both as stored field names and as the names in requests and replies. flagsOf
    // and saveSettings loop over this list, so a flag added here is read, returned and accepted
    // without further changes there; status picks its two flags by name.
    static const QList<QPair<QString, bool>> flags{
        {u"face_on_kiosk"_s, false},       {u"face_on_mobile"_s, false},    {u"fingerprint_on_mobile"_s, false},
        {u"otp_fallback_enabled"_s, true}, {u"admin_logs_enabled"_s, true},
    };
    return flags;
}

// A daycare is meant to have one settings row: saveSettings updates the row found here and inserts
// only when there is none. If there were several, the first would count.
std::optional<QJsonObject> storedSettings(Backend &backend, qint64 daycareId)
{
    const QList<QJsonObject> docs = backend.store().documents(kSettings, daycareId);
    if (docs.isEmpty())
        return std::nullopt;
    return docs.first();
}

QJsonObject flagsOf(Backend &backend, qint64 daycareId)
{
    const QJsonObject stored = storedSettings(backend, daycareId).value_or(QJsonObject());
    QJsonObject out;
    for (const auto &[key, fallback] : flagDefaults())
        out.insert(key, stored.value(key).isBool() ? stored.value(key).toBool() : fallback);
    return out;
}

// The staff member the path names, as the caller may reach them: herself
// for a staff member (403 for anyone else), the daycare's staff for the
// owner (404 for anyone else).
QJsonObject reachableMember(const RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 id = request.idParam();
    // This comes before the store lookup, so a staff member asking for another id gets the same
    // 403 whether or not that id exists.
    if (who.type == UserType::Employee && id != who.userId)
        throw ApiError(403, u"rest_forbidden"_s, u"אין הרשאה לצפות בנתוני עובד/ת אחר/ת."_s);
    const std::optional<QJsonObject> member = backend.store().document(kEmployees, id, who.daycareId);
    if (!member)
        throw ApiError(404, u"employee_not_found"_s, u"העובד/ת לא נמצא/ה."_s);
    return *member;
}

// Scans the daycare's rows and takes the first match. The writers here look a row up this way
// before inserting, which keeps one row per member for fingerprint and face together.
std::optional<QJsonObject> enrollmentOf(Backend &backend, qint64 daycareId, qint64 employeeId)
{
    for (const QJsonObject &doc : backend.store().documents(kEnrollments, daycareId))
        if (doc.value(u"employee_id"_s).toInteger() == employeeId)
            return doc;
    return std::nullopt;
}

bool isOn(const QJsonObject &doc, const QString &key)
{
    // A missing field reads as false, so an empty object stands for a member with no registration
    // at all.
    return doc.value(key).toBool(false);
}

// Sets the member's device registration and stores it.
void setDevice(Backend &backend, qint64 daycareId, qint64 employeeId, bool enrolled, const QString &displayName)
{
    std::optional<QJsonObject> doc = enrollmentOf(backend, daycareId, employeeId);
    // Starts from the stored row, so the face fields in it survive a fingerprint change. A member
    // without a row gets a new one with face_enrolled false, even when the call is an unenrolment.
    QJsonObject changed = doc.value_or(QJsonObject{{u"employee_id"_s, employeeId}, {u"face_enrolled"_s, false}});
    changed.insert(u"fingerprint_enrolled"_s, enrolled);
    // The name is cleared on unenrolment, so no old device name stays beside a false flag.
    changed.insert(u"fingerprint_display_name"_s, enrolled ? displayName : QString());
    changed.insert(u"fingerprint_updated_at"_s, backend.formatTime(backend.now()));
    if (doc)
        backend.store().update(kEnrollments, doc->value(u"id"_s).toInteger(), changed);
    else
        backend.store().insert(kEnrollments, daycareId, changed);
}

QString hashOf(const QString &text)
{
    // Gives 64 lowercase hex digits. Stored hashes and the hashes of incoming text both pass
    // through here, so changing the form would make tokens and codes already stored stop matching.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Compares without stopping at the first difference.
bool sameText(const QString &a, const QString &b)
{
    return sameSecret(a.toUtf8(), b.toUtf8());
}

// A staff member of the owner's daycare (404 otherwise); its id.
qint64 ownedMember(const RouteRequest &request, Backend &backend)
{
    const qint64 id = request.idParam();
    if (!backend.store().document(kEmployees, id, request.who().daycareId))
        throw ApiError(404, u"employee_not_found"_s, u"העובד/ת לא נמצא/ה."_s);
    return id;
}

// A new single-use enrolment token for the member; only its hash is kept.
QString issueEnrollToken(Backend &backend, qint64 daycareId, qint64 employeeId)
{
    // The member's earlier tokens go first, so only the newest one works: asking again cancels a
    // token that was not yet used.
    for (const QJsonObject &doc : backend.store().documents(kEnrollTokens, daycareId)) {
        if (doc.value(u"employee_id"_s).toInteger() == employeeId)
            backend.store().remove(kEnrollTokens, doc.value(u"id"_s).toInteger());
    }
    const QString token = randomToken(24);
    backend.store().insert(kEnrollTokens, daycareId,
                           {{u"employee_id"_s, employeeId},
                            {u"token_hash"_s, hashOf(token)},
                            {u"expires_at"_s, backend.now() + kEnrollTokenSeconds}});
    // The plain token leaves only through this return value. It can't be recovered from the row,
    // so a lost one means starting the enrolment again.
    return token;
}

// One row per daycare, not per staff member: wrong PINs given while enrolling different members
// add up to the same count.
const QString kPinTries = u"manager_pin_tries"_s;

std::optional<QJsonObject> pinTries(Backend &backend, qint64 daycareId)
{
    const QList<QJsonObject> docs = backend.store().documents(kPinTries, daycareId);
    return docs.isEmpty() ? std::nullopt : std::optional<QJsonObject>(docs.first());
}

void savePinTries(Backend &backend, qint64 daycareId, const std::optional<QJsonObject> &stored,
                  const QJsonObject &tries)
{
    if (stored)
        backend.store().update(kPinTries, stored->value(u"id"_s).toInteger(), tries);
    else
        backend.store().insert(kPinTries, daycareId, tries);
}

// Builds the error and leaves the throwing to the caller. The wait is at least one second, and the
// minutes in the message are rounded up: 60 seconds give (60 + 59) / 60 = 1, while 61 give 2.
ApiError pinLocked(qint64 lockedUntil, qint64 now)
{
    const qint64 seconds = std::max<qint64>(1, lockedUntil - now);
    return ApiError(429, u"too_many_attempts"_s,
                    u"יותר מדי ניסיונות שגויים של PIN מנהל. נסו שוב בעוד %1 דקות."_s.arg((seconds + 59) / 60),
                    {{u"retry_after"_s, seconds}, {u"locked_until"_s, Backend::formatTime(lockedUntil)}});
}

// The 128 floats of the wire form, or none.
std::optional<QList<float>> decodeEmbedding(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    // Strict decoding: a character outside the Base64 alphabet makes the whole value invalid
    // instead of being skipped.
    const auto decoded =
        QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kEmbeddingFloats * 4)
        return std::nullopt;
    QList<float> floats;
    for (int i = 0; i < kEmbeddingFloats; ++i) {
        // The wire form is little-endian on any host. The bits are read as an integer first and
        // then copied into the float, which keeps the value exact and avoids an aliasing cast.
        const quint32 bits = qFromLittleEndian<quint32>(decoded.decoded.constData() + 4 * i);
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        // One NaN or infinity rejects the whole template.
        if (!std::isfinite(f))
            return std::nullopt;
        floats.append(f);
    }
    return floats;
}

} // namespace

RouteReply status(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject member = reachableMember(request, backend);
    const qint64 employeeId = member.value(u"id"_s).toInteger();
    // Flags and registration are reported independently: the flags say what the daycare allows,
    // the enrolment row what the member has set up. Switching a flag off does not erase a
    // registration.
    const QJsonObject flags = flagsOf(backend, who.daycareId);
    const QJsonObject enrollment = enrollmentOf(backend, who.daycareId, employeeId).value_or(QJsonObject());
    return RouteReply::ok({
        {u"success"_s, true},
        {u"employee_id"_s, employeeId},
        {u"face_on_mobile"_s, flags.value(u"face_on_mobile"_s)},
        {u"fingerprint_on_mobile"_s, flags.value(u"fingerprint_on_mobile"_s)},
        {u"face_enrolled"_s, isOn(enrollment, u"face_enrolled"_s)},
        {u"fingerprint_enrolled_on_this_device"_s, isOn(enrollment, u"fingerprint_enrolled"_s)},
    });
}

RouteReply enrollFingerprint(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject member = reachableMember(request, backend);
    const QJsonObject body = request.bodyObject();
    const QString kind = textField(body, u"device_kind"_s);
    if (kind != u"fingerprint"_s)
        throw ApiError(400, u"rest_invalid_param"_s, u"סוג המכשיר אינו נתמך."_s,
                       {{u"params"_s, QJsonArray{u"device_kind"_s}}});
    // Checked after the device kind, so an unsupported kind gets 400 even while the feature is
    // off. unenrollFingerprint has no such check, so a registration can still be withdrawn after
    // the daycare disables the feature.
    if (!flagsOf(backend, who.daycareId).value(u"fingerprint_on_mobile"_s).toBool())
        throw ApiError(403, u"biometric_disabled"_s, u"אימות ביומטרי במכשיר אינו מופעל במעון."_s);
    setDevice(backend, who.daycareId, member.value(u"id"_s).toInteger(), true,
              textField(body, u"display_name"_s).left(120));
    return RouteReply::ok({{u"success"_s, true}});
}

RouteReply unenrollFingerprint(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject member = reachableMember(request, backend);
    setDevice(backend, who.daycareId, member.value(u"id"_s).toInteger(), false, QString());
    return RouteReply::ok({{u"success"_s, true}});
}

RouteReply attempts(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    bool ok = false;
    int limit = request.query.queryItemValue(u"limit"_s).toInt(&ok);
    // A missing, non-numeric, zero or negative limit becomes 100 rather than an error; 500 is cut
    // to 200 below.
    if (!ok || limit <= 0)
        limit = kDefaultLimit;
    limit = std::min(limit, kMaxLimit);
    QList<QJsonObject> docs = backend.store().documents(kAttempts, who.daycareId);
    // Newest first, comparing the times as text, which is right only while they share one format
    // that sorts by time. Rows with equal times keep the store's order.
    std::stable_sort(docs.begin(), docs.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"attempted_at"_s).toString() > b.value(u"attempted_at"_s).toString();
    });
    QJsonArray out;
    for (const QJsonObject &doc : std::as_const(docs)) {
        if (out.size() >= limit)
            break;
        QJsonObject attempt = doc;
        attempt.remove(u"daycare_id"_s);
        out.append(attempt);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"attempts"_s, out}});
}

RouteReply settings(RouteRequest &request, Backend &backend)
{
    return RouteReply::ok({{u"success"_s, true}, {u"settings"_s, flagsOf(backend, request.who().daycareId)}});
}

RouteReply saveSettings(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    // Starts from the current flags, so a request may name only the ones it changes.
    QJsonObject flags = flagsOf(backend, who.daycareId);
    for (const auto &[key, fallback] : flagDefaults()) {
        Q_UNUSED(fallback);
        if (!body.contains(key))
            continue;
        // Nothing has been stored yet at this point, so one bad value rejects the whole request
        // and leaves the earlier flags as they were. A key sent as null counts as present and is
        // refused too.
        if (!body.value(key).isBool())
            throw ApiError(400, u"rest_invalid_param"_s, u"ערך לא תקין עבור "_s + key,
                           {{u"params"_s, QJsonArray{key}}});
        flags.insert(key, body.value(key).toBool());
    }
    // Kept in the row only: the reply goes through flagsOf, which drops it.
    flags.insert(u"updated_at"_s, backend.formatTime(backend.now()));
    if (const std::optional<QJsonObject> stored = storedSettings(backend, who.daycareId))
        backend.store().update(kSettings, stored->value(u"id"_s).toInteger(), flags);
    else
        backend.store().insert(kSettings, who.daycareId, flags);
    return RouteReply::ok({{u"success"_s, true}, {u"settings"_s, flagsOf(backend, who.daycareId)}});
}

RouteReply faceEnrollRequest(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 employeeId = ownedMember(request, backend);
    // The daycare's wrong PINs are counted; after a few the PIN is locked
    // for a while, the right one too.
    const BackendSettings &settings = backend.settings();
    const std::optional<QJsonObject> stored = pinTries(backend, who.daycareId);
    QJsonObject tries = stored.value_or(QJsonObject{{u"failures"_s, 0}, {u"locked_until"_s, 0}});
    const qint64 lockedUntil = tries.value(u"locked_until"_s).toInteger();
    // Comes before the PIN is looked at, so tries made during a lock are not counted and don't
    // lengthen it.
    if (lockedUntil > backend.now())
        throw pinLocked(lockedUntil, backend.now());
    const QString pin = textField(request.bodyObject(), u"manager_pin"_s).trimmed();
    // Each daycare has its own PIN, kept only as a salted hash.
    const QList<QJsonObject> kept = backend.store().documents(u"manager_pins"_s, who.daycareId);
    // A daycare with no PIN row is handled like a wrong PIN, so the try is counted there as well.
    if (kept.isEmpty() || !managerPinMatches(kept.constFirst(), pin)) {
        // A lock time above zero here belongs to a lock that has run out, since a running one was
        // refused above; counting then starts afresh. With a maximum of 5, a stored count of 4
        // becomes 5 and locks: the count returns to 0 and the lock time is set. The next wrong PIN
        // after the lock counts as 1.
        const int failures = (lockedUntil > 0 ? 0 : tries.value(u"failures"_s).toInt()) + 1;
        const bool lock = failures >= settings.managerPinMaxAttempts;
        tries.insert(u"failures"_s, lock ? 0 : failures);
        tries.insert(u"locked_until"_s, lock ? backend.now() + settings.managerPinLockSeconds : 0);
        // Must be saved before either throw below, or the failed try would be forgotten.
        savePinTries(backend, who.daycareId, stored, tries);
        if (lock)
            throw pinLocked(backend.now() + settings.managerPinLockSeconds, backend.now());
        // With a maximum of 5 and a second failure this reports 3. It can't reach 0, because the
        // last try takes the lock branch above.
        throw ApiError(403, u"invalid_manager_pin"_s, u"PIN מנהל שגוי."_s,
                       {{u"attempts_left"_s, settings.managerPinMaxAttempts - failures}});
    }
    // The right PIN wipes the count, so only failures since the last success add up.
    if (stored)
        backend.store().remove(kPinTries, stored->value(u"id"_s).toInteger());
    return RouteReply::ok(
        {{u"success"_s, true}, {u"enroll_token"_s, issueEnrollToken(backend, who.daycareId, employeeId)}});
}

RouteReply changeRequest(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 employeeId = ownedMember(request, backend);
    // Each request gives a few tries at its code; the requests themselves are
    // limited as the sign-in codes are: per the manager's phone and per staff
    // member, and per address.
    OtpCodes &codes = backend.otpCodes();
    const QString phone = who.record.value(u"phone"_s).toString();
    // No result is used, so a refusal can only arrive as an exception. Standing before the removal
    // below, it would leave the member's earlier request and its code usable.
    codes.admitCodeRequest(digitsOnly(phone), {u"biometric_change:"_s + QString::number(employeeId)}, request.peer,
                           backend.now());
    // At most one request per member stays pending: a new one makes the older token and code
    // useless.
    for (const QJsonObject &doc : backend.store().documents(kChangeRequests, who.daycareId)) {
        if (doc.value(u"employee_id"_s).toInteger() == employeeId)
            backend.store().remove(kChangeRequests, doc.value(u"id"_s).toInteger());
    }
    const QString changeToken = randomToken(24);
    const QString code = backend.otpCodes().newCode();
    // The code is hashed together with the change token, so it is valid only with the token of its
    // own request, and equal codes in two requests leave different hashes. changeVerify must join
    // the two in the same way, with the colon between them.
    backend.store().insert(kChangeRequests, who.daycareId,
                           {{u"employee_id"_s, employeeId},
                            {u"token_hash"_s, hashOf(changeToken)},
                            {u"code_hash"_s, hashOf(changeToken + u':' + code)},
                            {u"expires_at"_s, backend.now() + kChangeCodeSeconds},
                            {u"attempts"_s, 0}});
    // The local stand-in sends nothing: the manager's code is shown on this console only.
    console::printLine(u"[otp] %1 biometric_change: %2"_s.arg(phone, code));
    return RouteReply::ok({{u"success"_s, true}, {u"change_token"_s, changeToken}});
}

RouteReply changeVerify(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 employeeId = ownedMember(request, backend);
    const QJsonObject body = request.bodyObject();
    const QString changeToken = requiredText(body, u"change_token"_s);
    const QString code = requiredText(body, u"otp"_s).trimmed();
    std::optional<QJsonObject> pending;
    for (const QJsonObject &doc : backend.store().documents(kChangeRequests, who.daycareId)) {
        if (doc.value(u"employee_id"_s).toInteger() == employeeId
            && sameText(doc.value(u"token_hash"_s).toString(), hashOf(changeToken)))
            pending = doc;
    }
    // An unknown token answers just like a wrong code, but there is no row on which to count the
    // try.
    if (!pending)
        throw ApiError(400, u"invalid_otp"_s, u"הקוד שגוי."_s);
    const qint64 id = pending->value(u"id"_s).toInteger();
    // The end is exclusive: a request made at 1000 is good up to 1899 and refused at 1900. The
    // expired row is removed on the way out.
    if (pending->value(u"expires_at"_s).toInteger() <= backend.now()) {
        backend.store().remove(kChangeRequests, id);
        throw ApiError(400, u"otp_expired"_s, u"תוקף הקוד פג. יש לבקש קוד חדש."_s);
    }
    if (!sameText(pending->value(u"code_hash"_s).toString(), hashOf(changeToken + u':' + code))) {
        // With a maximum of 5, the first four wrong codes are stored as 1 to 4; the fifth removes
        // the request, so even the right code fails afterwards and a new request is needed.
        const int attempts = pending->value(u"attempts"_s).toInt() + 1;
        if (attempts >= backend.settings().otpMaxAttempts) {
            backend.store().remove(kChangeRequests, id);
            throw ApiError(429, u"too_many_attempts"_s, u"יותר מדי ניסיונות שגויים. יש לבקש קוד חדש."_s);
        }
        pending->insert(u"attempts"_s, attempts);
        backend.store().update(kChangeRequests, id, *pending);
        throw ApiError(400, u"invalid_otp"_s, u"הקוד שגוי."_s);
    }
    // A code works once: the request goes before the enrolment token is issued.
    backend.store().remove(kChangeRequests, id);
    return RouteReply::ok(
        {{u"success"_s, true}, {u"enroll_token"_s, issueEnrollToken(backend, who.daycareId, employeeId)}});
}

RouteReply faceEnroll(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 employeeId = ownedMember(request, backend);
    const QJsonObject body = request.bodyObject();
    // Only the validity matters here; the decoded floats are dropped. Standing before the token
    // check, it lets a malformed template fail without spending the token.
    if (!decodeEmbedding(body.value(u"embedding_base64"_s)))
        throw ApiError(400, u"invalid_embedding"_s, u"תבנית הפנים חייבת להכיל 128 ערכים."_s,
                       {{u"params"_s, QJsonArray{u"embedding_base64"_s}}});
    const QString token = textField(body, u"enroll_token"_s);
    std::optional<QJsonObject> issued;
    for (const QJsonObject &doc : backend.store().documents(kEnrollTokens, who.daycareId)) {
        if (doc.value(u"employee_id"_s).toInteger() == employeeId && !token.isEmpty()
            && sameText(doc.value(u"token_hash"_s).toString(), hashOf(token)))
            issued = doc;
    }
    // A missing, unknown, foreign or expired token gets the same answer.
    if (!issued || issued->value(u"expires_at"_s).toInteger() <= backend.now())
        throw ApiError(403, u"invalid_enroll_token"_s, u"אישור הרישום אינו בתוקף. יש להתחיל מחדש."_s);
    // Spent before the enrolment is written, so each token allows one enrolment.
    backend.store().remove(kEnrollTokens, issued->value(u"id"_s).toInteger());

    std::optional<QJsonObject> doc = enrollmentOf(backend, who.daycareId, employeeId);
    // As in setDevice, an existing row is the starting point, so the fingerprint registration is
    // kept; a new row starts with it switched off.
    QJsonObject changed = doc.value_or(QJsonObject{{u"employee_id"_s, employeeId},
                                                   {u"fingerprint_enrolled"_s, false},
                                                   {u"fingerprint_display_name"_s, QString()}});
    changed.insert(u"face_enrolled"_s, true);
    // The template itself is not kept (nothing here matches faces): only its
    // fingerprint, which tells a later enrolment of the same template.
    changed.remove(u"face_embedding_base64"_s);
    // Takes the Base64 text as it was sent, not the decoded floats.
    changed.insert(u"face_template_sha256"_s, faceTemplateFingerprint(body.value(u"embedding_base64"_s).toString()));
    changed.insert(u"face_consent_signature_base64"_s, textField(body, u"consent_signature_base64"_s));
    changed.insert(u"face_enrolled_at"_s, backend.formatTime(backend.now()));
    if (doc)
        backend.store().update(kEnrollments, doc->value(u"id"_s).toInteger(), changed);
    else
        backend.store().insert(kEnrollments, who.daycareId, changed);
    return RouteReply::ok({{u"success"_s, true}});
}

// Lists the daycare's lockouts in the store's order, without the daycare id. The id left in each
// row is what unlock expects as lockout_id.
RouteReply lockouts(RouteRequest &request, Backend &backend)
{
    QJsonArray out;
    for (const QJsonObject &doc : backend.store().documents(kLockouts, request.who().daycareId)) {
        QJsonObject lockout = doc;
        lockout.remove(u"daycare_id"_s);
        out.append(lockout);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"lockouts"_s, out}});
}

RouteReply unlock(RouteRequest &request, Backend &backend)
{
    const qint64 id = requiredId(request.bodyObject(), u"lockout_id"_s);
    // The removal below goes by id alone, so this lookup within the caller's daycare is what keeps
    // the lockouts of other daycares out of reach. Unlocking the same row twice gives 404 the
    // second time.
    if (!backend.store().document(kLockouts, id, request.who().daycareId))
        throw ApiError(404, u"lockout_not_found"_s, u"הנעילה לא נמצאה."_s);
    backend.store().remove(kLockouts, id);
    return RouteReply::ok({{u"success"_s, true}});
}

} // namespace nuvela::backend::biometric
