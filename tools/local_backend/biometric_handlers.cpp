/*
 * Serves a daycare's biometric flags, fingerprint registrations, verification attempts and
 * lockouts from the store, with reads scoped by the caller's daycareId. The handlers that name a
 * staff member first call reachableMember(), which settles whom the caller may reach, and then
 * read through enrollmentOf() or write through setDevice(). Flags pass through flagsOf(), which
 * lays the stored values over the defaults, so a daycare that has saved nothing still has a full
 * set.
 */
#include "biometric_handlers.h"

#include "api_error.h"
#include "backend.h"
#include "handler_support.h"
#include "store.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::biometric {

namespace {

const QString kSettings = u"biometric_settings"_s;
const QString kAttempts = u"biometric_attempts"_s;
const QString kEnrollments = u"biometric_enrollments"_s;
const QString kLockouts = u"lockouts"_s;
const QString kEmployees = u"employees"_s;
constexpr int kDefaultLimit = 100;
constexpr int kMaxLimit = 200;

// The flags in their order, with their defaults.
const QList<QPair<QString, bool>> &flagDefaults()
{
    // This list drives reading, validating and saving alike: a flag added here is picked up by
    // flagsOf() and saveSettings() without further change. status() names its two flags itself.
    static const QList<QPair<QString, bool>> flags{
        {u"face_on_kiosk"_s, false},       {u"face_on_mobile"_s, false},    {u"fingerprint_on_mobile"_s, false},
        {u"otp_fallback_enabled"_s, true}, {u"admin_logs_enabled"_s, true},
    };
    return flags;
}

// The settings are meant to be one document per daycare, and the first one found is used.
// saveSettings() keeps to that by updating the document this returns and inserting only when there
// is none.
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
    // Built from the listed keys alone, so the stored document's `id` and `updated_at` stay out of
    // the result.
    QJsonObject out;
    // Only a stored boolean overrides the default. A missing `otp_fallback_enabled` gives true,
    // and a `face_on_kiosk` stored as the number 1 gives false.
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
    // Decided before the store is read, so a staff member gets the same 403 whether or not the
    // other id exists.
    if (who.type == UserType::Employee && id != who.userId)
        throw ApiError(403, u"rest_forbidden"_s, u"אין הרשאה לצפות בנתוני עובד/ת אחר/ת."_s);
    // The daycare id is part of the lookup: an id from another daycare finds nothing and is
    // answered with 404, like one that does not exist.
    const std::optional<QJsonObject> member = backend.store().document(kEmployees, id, who.daycareId);
    if (!member)
        throw ApiError(404, u"employee_not_found"_s, u"העובד/ת לא נמצא/ה."_s);
    return *member;
}

// Scans the daycare's enrolments for the member; no value means nothing has been stored for them
// yet. The document returned carries the store's `id`, which setDevice() needs for its update.
std::optional<QJsonObject> enrollmentOf(Backend &backend, qint64 daycareId, qint64 employeeId)
{
    for (const QJsonObject &doc : backend.store().documents(kEnrollments, daycareId))
        if (doc.value(u"employee_id"_s).toInteger() == employeeId)
            return doc;
    return std::nullopt;
}

// A missing or non-boolean value is off, so an empty object can stand for a member without an
// enrolment.
bool isOn(const QJsonObject &doc, const QString &key)
{
    return doc.value(key).toBool(false);
}

// Sets the member's device registration and stores it.
void setDevice(Backend &backend, qint64 daycareId, qint64 employeeId, bool enrolled, const QString &displayName)
{
    std::optional<QJsonObject> doc = enrollmentOf(backend, daycareId, employeeId);
    // An existing document keeps its `face_enrolled`; a new one starts with it off.
    QJsonObject changed = doc.value_or(QJsonObject{{u"employee_id"_s, employeeId}, {u"face_enrolled"_s, false}});
    changed.insert(u"fingerprint_enrolled"_s, enrolled);
    // Removing a registration also blanks the device name but keeps the document, with the time of
    // the change.
    changed.insert(u"fingerprint_display_name"_s, enrolled ? displayName : QString());
    changed.insert(u"fingerprint_updated_at"_s, backend.formatTime(backend.now()));
    // `doc` still shows whether a document was found, and holds its id. Inserting only when there
    // was none keeps one enrolment per member. Removing a registration that never existed
    // therefore stores a document with the fingerprint off.
    if (doc)
        backend.store().update(kEnrollments, doc->value(u"id"_s).toInteger(), changed);
    else
        backend.store().insert(kEnrollments, daycareId, changed);
}

} // namespace

RouteReply status(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject member = reachableMember(request, backend);
    const qint64 employeeId = member.value(u"id"_s).toInteger();
    const QJsonObject flags = flagsOf(backend, who.daycareId);
    // A member with no enrolment is not an error: the empty object makes both enrolment fields
    // false.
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
    // The checks run from the caller's reach to the device kind to the daycare's flag, and nothing
    // is stored until all three pass.
    const QJsonObject member = reachableMember(request, backend);
    const QJsonObject body = request.bodyObject();
    const QString kind = textField(body, u"device_kind"_s);
    if (kind != u"fingerprint"_s)
        throw ApiError(400, u"rest_invalid_param"_s, u"סוג המכשיר אינו נתמך."_s,
                       {{u"params"_s, QJsonArray{u"device_kind"_s}}});
    if (!flagsOf(backend, who.daycareId).value(u"fingerprint_on_mobile"_s).toBool())
        throw ApiError(403, u"biometric_disabled"_s, u"אימות ביומטרי במכשיר אינו מופעל במעון."_s);
    // A longer name is cut to 120 characters, not refused.
    setDevice(backend, who.daycareId, member.value(u"id"_s).toInteger(), true,
              textField(body, u"display_name"_s).left(120));
    return RouteReply::ok({{u"success"_s, true}});
}

RouteReply unenrollFingerprint(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject member = reachableMember(request, backend);
    // The daycare's flag is not consulted here, so a registration can still be removed after
    // fingerprints have been switched off.
    setDevice(backend, who.daycareId, member.value(u"id"_s).toInteger(), false, QString());
    return RouteReply::ok({{u"success"_s, true}});
}

RouteReply attempts(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    bool ok = false;
    int limit = request.query.queryItemValue(u"limit"_s).toInt(&ok);
    // A missing, non-numeric, zero or negative limit falls back to 100, and a larger one is
    // capped: `abc` gives 100 and `500` gives 200. No value is refused.
    if (!ok || limit <= 0)
        limit = kDefaultLimit;
    limit = std::min(limit, kMaxLimit);
    QList<QJsonObject> docs = backend.store().documents(kAttempts, who.daycareId);
    // The times compare as text, which is time order as long as they share one format with the
    // largest unit first. Attempts with equal times keep the store's order.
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
    // Starts from the flags in force, so a key missing from the body keeps its value. On the first
    // save this also stores the defaults.
    QJsonObject flags = flagsOf(backend, who.daycareId);
    for (const auto &[key, fallback] : flagDefaults()) {
        Q_UNUSED(fallback);
        if (!body.contains(key))
            continue;
        // A key sent as null counts as present and is refused here. Only the local copy has
        // changed so far, so a bad last flag leaves the earlier ones unsaved too.
        if (!body.value(key).isBool())
            throw ApiError(400, u"rest_invalid_param"_s, u"ערך לא תקין עבור "_s + key,
                           {{u"params"_s, QJsonArray{key}}});
        flags.insert(key, body.value(key).toBool());
    }
    flags.insert(u"updated_at"_s, backend.formatTime(backend.now()));
    // `flags` has no id of its own, so the update takes it from the stored document.
    if (const std::optional<QJsonObject> stored = storedSettings(backend, who.daycareId))
        backend.store().update(kSettings, stored->value(u"id"_s).toInteger(), flags);
    else
        backend.store().insert(kSettings, who.daycareId, flags);
    // Read again through flagsOf(), which keeps `updated_at` out of the reply.
    return RouteReply::ok({{u"success"_s, true}, {u"settings"_s, flagsOf(backend, who.daycareId)}});
}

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
    // This lookup is bound to the caller's daycare and the removal below is not, so it must come
    // first: it keeps an owner to the lockouts of their own daycare.
    if (!backend.store().document(kLockouts, id, request.who().daycareId))
        throw ApiError(404, u"lockout_not_found"_s, u"הנעילה לא נמצאה."_s);
    // Removing the document is the release itself, so a second unlock with the same id gets 404.
    backend.store().remove(kLockouts, id);
    return RouteReply::ok({{u"success"_s, true}});
}

} // namespace nuvela::backend::biometric
