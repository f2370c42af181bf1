/*
 * Signs people in with a one-time code and tablets with an activation key, then keeps the
 * resulting sessions going. A person's sign-in takes two calls in order: requestOtp issues a code
 * for a phone and role, and verifyOtp checks it under the same pair and trades it for tokens,
 * which refreshToken renews and logout ends. connectTablet needs one call and shares the OtpCodes
 * object with the code handlers for counting failures. The remaining handlers mostly report on the
 * caller already resolved in request.who(). Refusals leave as a thrown ApiError, so the order of
 * the checks decides which one a client sees.
 */
#include "areas/session/session_handlers.h"

#include "core/api_error.h"
#include "core/auth/phone_identity.h"
#include "core/auth/stored_secrets.h"
#include "core/auth/support_acting.h"
#include "core/backend.h"
#include "core/console.h"
#include "core/handler_support.h"
#include "core/store/daycare_week.h"
#include "core/store/record_fields.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::session {

namespace {

// Gives the one form of the phone that codes are both issued and checked under, so requestOtp and
// verifyOtp must both take it from here. The limits, 9 to 15 inclusive, apply to what digitsOnly
// leaves and not to the text as typed.
QString normalizedPhone(const QJsonObject &body)
{
    const QString phone = digitsOnly(requiredText(body, u"phone"_s));
    if (phone.size() < 9 || phone.size() > 15)
        throw ApiError(400, u"invalid_phone"_s, u"מספר טלפון לא תקין."_s);
    return phone;
}

// The role a person signs in as by code; a tablet has its own connection.
UserType signInType(const QJsonObject &body)
{
    // Unrecognised text gives no type at all, and it gets the same answer as a tablet.
    const auto type = userTypeFromText(requiredText(body, u"user_type"_s));
    if (!type || *type == UserType::Tablet) {
        throw ApiError(400, u"rest_invalid_param"_s, u"סוג משתמש לא תקין."_s,
                       {{u"params"_s, QJsonArray{u"user_type"_s}}});
    }
    return *type;
}

// Keeps the role beside the stored record, because the reply and the tokens need both. A missing
// or non-numeric id or daycare_id reads as 0, which is why replies pass the daycare through
// idOrNull.
struct Person {
    UserType type;
    QJsonObject doc;
    qint64 id() const { return doc.value(u"id"_s).toInteger(); }
    qint64 daycareId() const { return doc.value(u"daycare_id"_s).toInteger(); }
};

// The one person who signs in with the phone in the role; never a pick
// among the records of different people.
Person findPerson(Backend &backend, UserType type, const QString &phone)
{
    return {type, signInRecord(backend, type, phone)};
}

// What a reply may show of a stored record: a tablet's activation code stays inside.
QJsonObject publicRecord(QJsonObject doc)
{
    // The document is taken by value, so these removals touch the reply's copy and leave the
    // stored record whole. The hash and the hint go too, not only the key.
    doc.remove(u"device_key"_s);
    doc.remove(u"device_key_hash"_s);
    doc.remove(u"device_key_hint"_s);
    return doc;
}

// Prefers the name stored on the tablet and looks the class up only when that is empty and
// class_id is a number. The lookup is limited to the tablet's own daycare; when it finds nothing
// the name is empty text, not an error.
QString className(Backend &backend, const QJsonObject &tablet)
{
    const QString stored = tablet.value(u"class_name"_s).toString();
    if (!stored.isEmpty() || !tablet.value(u"class_id"_s).isDouble())
        return stored;
    const auto cls = backend.store().document(u"classes"_s, tablet.value(u"class_id"_s).toInteger(),
                                              tablet.value(u"daycare_id"_s).toInteger());
    return cls ? cls->value(u"name"_s).toString() : QString();
}

// Builds the reply of a completed code sign-in. Name, type and daycare appear both at the top
// level and inside `user`, taken from the same values so that the two cannot disagree.
QJsonObject sessionReply(Backend &backend, const Person &person, const SessionTokens::Issued &issued)
{
    const QJsonObject daycare = daycareOf(backend, person.daycareId());
    const QString type = userTypeText(person.type);
    const QString name = displayName(person.doc);
    // An owner counts as a manager whatever the record says; for other types the record decides.
    const bool manager = person.type == UserType::Owner || isManagerRecord(person.doc);
    QJsonObject reply{
        {u"success"_s, true},
        {u"token"_s, issued.token},
        {u"refresh_token"_s, issued.refreshToken},
        {u"expires_at"_s, Backend::formatTime(issued.expiresAt)},
        {u"user_type"_s, type},
        {u"user_id"_s, person.id()},
        {u"daycare_id"_s, idOrNull(person.daycareId())},
        {u"daycare_name"_s, daycare.value(u"name"_s).toString()},
        {u"daycare_logo_url"_s, daycare.value(u"logo_url"_s).toString()},
        {u"name"_s, name},
        {u"is_manager"_s, manager},
        {u"user"_s,
         QJsonObject{{u"id"_s, person.id()},
                     {u"user_type"_s, type},
                     {u"name"_s, name},
                     {u"phone"_s, person.doc.value(u"phone"_s)},
                     {u"email"_s, person.doc.value(u"email"_s)},
                     {u"daycare_id"_s, idOrNull(person.daycareId())}}},
    };
    // The key is the type's own text, the same value as `user_type`, so a client can use that
    // field to find the record.
    reply.insert(type, publicRecord(person.doc));
    return reply;
}

// Stamps the tablet's record with the current time and writes it back. The parameter is a copy, so
// the caller's object keeps its earlier last_seen and a reply built from it shows that earlier
// time.
void touchTablet(Backend &backend, QJsonObject tablet)
{
    tablet.insert(u"last_seen"_s, Backend::formatTime(backend.now()));
    backend.store().update(backend.settings().collectionFor(UserType::Tablet), tablet.value(u"id"_s).toInteger(),
                           tablet);
}

// The part of the reply that connectTablet and tabletInfo have in common; each adds its own fields
// afterwards. A class_id that is not a number is sent as an explicit null, so the key is present
// for a tablet without a class too.
QJsonObject tabletFields(Backend &backend, const QJsonObject &tablet)
{
    const QJsonObject daycare = daycareOf(backend, tablet.value(u"daycare_id"_s).toInteger());
    const QJsonValue classId =
        tablet.value(u"class_id"_s).isDouble() ? tablet.value(u"class_id"_s) : QJsonValue(QJsonValue::Null);
    return {
        {u"success"_s, true},
        {u"user_type"_s, userTypeText(UserType::Tablet)},
        {u"tablet_id"_s, tablet.value(u"id"_s)},
        {u"device_name"_s, tablet.value(u"device_name"_s)},
        {u"tablet_type"_s, tablet.value(u"tablet_type"_s)},
        {u"daycare_id"_s, tablet.value(u"daycare_id"_s)},
        {u"daycare_name"_s, daycare.value(u"name"_s).toString()},
        {u"daycare_logo_url"_s, daycare.value(u"logo_url"_s).toString()},
        {u"class_id"_s, classId},
        {u"class_name"_s, className(backend, tablet)},
        {u"permissions"_s, tablet.value(u"permissions"_s).toObject()},
    };
}

} // namespace

// Issues a code once the limits, the person, the account's state and the channel have been
// checked, in that order. The reply never carries the code itself.
RouteReply requestOtp(RouteRequest &request, Backend &backend)
{
    OtpCodes &codes = backend.otpCodes();
    const QJsonObject body = request.bodyObject();
    const QString phone = normalizedPhone(body);
    // Has no result to test, so it can refuse only by throwing. Standing before the role and the
    // person are read, it keeps a refused request from reaching the lookup.
    codes.admitCodeRequest(phone, {}, request.peer, backend.now());
    const UserType type = signInType(body);
    const Person person = findPerson(backend, type, phone);
    if (!isActiveRecord(person.doc))
        throw ApiError(403, u"account_inactive"_s, u"החשבון אינו פעיל. פנו להנהלת המעון."_s);
    // Asked before a code is issued, so that requesting a fresh code does not get round the lock.
    if (codes.isLocked(phone, userTypeText(type), backend.now()))
        throw ApiError(429, u"too_many_attempts"_s, u"יותר מדי ניסיונות שגויים. נסו שוב בעוד מספר דקות."_s);

    // Works out the channels to report: those asked for, in the caller's order, that the settings
    // offer, without repeats. With "sms" and "voice" offered, a request for "email", "voice",
    // "voice" leaves just "voice".
    const QStringList &available = backend.settings().otpChannels;
    QStringList wanted;
    for (const QJsonValue &channel : body.value(u"channels"_s).toArray()) {
        if (!channel.toString().isEmpty())
            wanted.append(channel.toString());
    }
    // The single `channel` field counts only when the `channels` list gave no usable text.
    if (wanted.isEmpty() && !textField(body, u"channel"_s).isEmpty())
        wanted.append(textField(body, u"channel"_s));
    QStringList used;
    for (const QString &channel : wanted) {
        if (available.contains(channel) && !used.contains(channel))
            used.append(channel);
    }
    // The default, the first channel offered, is for callers who named none. One who named only
    // unavailable channels is refused below instead of being switched silently.
    if (wanted.isEmpty() && !available.isEmpty())
        used.append(available.first());
    // Also reached when the settings offer no channel at all. Past this point `used` has an entry,
    // which the first() calls in the reply depend on.
    if (used.isEmpty()) {
        throw ApiError(400, u"channel_unavailable"_s, u"ערוץ השליחה המבוקש אינו זמין."_s,
                       {{u"available_channels"_s, QJsonArray::fromStringList(available)}});
    }

    // Issued after the last refusal, so a request turned down above leaves no new code behind.
    const QString code = codes.issue(phone, userTypeText(type), backend.now());
    // The local stand-in sends nothing: the code is shown on this console only.
    console::printLine(u"[otp] %1 %2: %3"_s.arg(phone, userTypeText(type), code));
    return RouteReply::ok({
        {u"success"_s, true},
        {u"message"_s, u"קוד האימות נשלח."_s},
        {u"channel"_s, used.first()},
        {u"channel_used"_s, used.first()},
        {u"channels_used"_s, QJsonArray::fromStringList(used)},
        {u"available_channels"_s, QJsonArray::fromStringList(available)},
        {u"daycare_name"_s, daycareOf(backend, person.daycareId()).value(u"name"_s).toString()},
        {u"expires_in"_s, backend.settings().otpTtlSeconds},
    });
}

// Trades a code for a session. The limit comes first, then the lookup, the code and last the
// account's state; moving a check changes what a failed attempt reveals or whether it is counted.
RouteReply verifyOtp(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const QString phone = normalizedPhone(body);
    const UserType type = signInType(body);
    const QString code = digitsOnly(requiredText(body, u"otp"_s));

    // A phone nobody signs in with (in this role) is answered as a wrong
    // code, under the same limits, so that the answers tell no phone apart.
    OtpCodes &codes = backend.otpCodes();
    // Wrong codes are counted for phone and role together, so failures in one role do not use up
    // the attempts of another. The phone holds digits, so the line break cannot be part of it and
    // two pairs cannot give the same text.
    const QString identity = phone + u'\n' + userTypeText(type);
    codes.admitCodeCheck(identity, request.peer, backend.now());
    // Used only to learn whether anybody has the phone in this role; findPerson makes the actual
    // choice. With an empty list it is not called, and the result below becomes None without a
    // code being checked.
    const QList<QJsonObject> found = peopleWithPhone(backend, type, phone);
    // A phone that several people share signs in none of them.
    const std::optional<Person> person =
        found.isEmpty() ? std::nullopt : std::optional<Person>(findPerson(backend, type, phone));
    const OtpCodes::Result result =
        !person ? OtpCodes::Result::None : codes.check(phone, userTypeText(type), code, backend.now());
    // Counts each outcome but Accepted, an expired code and an unknown phone included. It has to
    // run before the switch, whose other cases all throw.
    if (result != OtpCodes::Result::Accepted)
        codes.countWrongCode(identity, request.peer, backend.now());
    // Accepted alone leaves the switch, and that result needs a person, so dereferencing `person`
    // after it is valid.
    switch (result) {
    case OtpCodes::Result::Accepted:
        break;
    case OtpCodes::Result::Wrong:
    case OtpCodes::Result::None:
        throw ApiError(400, u"invalid_otp"_s, u"קוד האימות שגוי."_s);
    case OtpCodes::Result::Expired:
        throw ApiError(400, u"otp_expired"_s, u"תוקף קוד האימות פג. בקשו קוד חדש."_s);
    case OtpCodes::Result::TooManyAttempts:
        throw ApiError(429, u"too_many_attempts"_s, u"יותר מדי ניסיונות שגויים. בקשו קוד חדש."_s);
    }
    // The account may have been closed between the two calls, so it is checked again here. Coming
    // after the code, this answer is given only to someone who entered the right one.
    if (!isActiveRecord(person->doc))
        throw ApiError(403, u"account_inactive"_s, u"החשבון אינו פעיל. פנו להנהלת המעון."_s);

    const SessionTokens::Issued issued =
        backend.tokens().issue(type, person->id(), person->daycareId(), backend.now(), phone);
    return RouteReply::ok(sessionReply(backend, *person, issued));
}

// Exchanges a refresh token for a new pair. The reply has both tokens but no profile, which
// sessionRefresh reports separately.
RouteReply refreshToken(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    // Only while the identity is still there and active: a staff member who
    // left, a deleted record or a disconnected tablet gets no new tokens.
    const auto stillActive = [&backend](const TokenRecord &token) {
        // Reads the record afresh from the store, not from anything kept in the token. An unknown
        // type text or a missing record counts as inactive.
        const auto type = userTypeFromText(token.userType);
        const auto record =
            type ? backend.store().document(backend.settings().collectionFor(*type), token.userId) : std::nullopt;
        return record && isActiveRecord(*record);
    };
    // The check is handed to refresh as a callback because only there is the token's record known.
    // A missing token, an unknown one and an inactive identity all end in the same 401.
    const auto issued = backend.tokens().refresh(textField(body, u"refresh_token"_s), backend.now(), stillActive);
    if (!issued)
        throw ApiError(401, u"invalid_token"_s, u"אסימון הרענון אינו תקף."_s);
    return RouteReply::ok({
        {u"success"_s, true},
        {u"token"_s, issued->token},
        {u"refresh_token"_s, issued->refreshToken},
        {u"expires_at"_s, Backend::formatTime(issued->expiresAt)},
    });
}

RouteReply logout(RouteRequest &request, Backend &backend)
{
    // A support administrator's acting ends with the session that began it.
    if (request.who().type == UserType::SupportAdmin && supportActing(backend, request.who()))
        endSupportActing(backend, request.who(), u"logout"_s);
    // Ends the session by the id in the caller's token; other sessions of the same person are not
    // named here.
    backend.tokens().endSession(request.who().sessionId);
    return RouteReply::ok({{u"success"_s, true}, {u"message"_s, u"התנתקת בהצלחה."_s}});
}

// Connects a tablet by its activation key alone, with no phone or role. Keys are compared as
// hashes, and the reply carries a token but no refresh token.
RouteReply connectTablet(RouteRequest &request, Backend &backend)
{
    // Wrong codes are limited, so the codes cannot be tried out: the same
    // code again first, and any from one address only far above what one
    // site's tablets make, so that one tablet's typos refuse no other.
    OtpCodes &codes = backend.otpCodes();
    const BackendSettings &settings = backend.settings();
    // Cleaned before hashing, so that the failure count and the search below work on one form of
    // the key however it was typed.
    const QString key = cleanDeviceKey(textField(request.bodyObject(), u"device_key"_s));
    const QString hash = deviceKeyHash(key);
    const QString perCode = u"tablet_code_failure"_s;
    const QString perAddress = u"tablet_code_failure_from"_s;
    // The longer of the two waits applies: with 40 seconds left for the code and 300 for the
    // address, the reply says 300. This stands before the search, so even a correct key is refused
    // while a wait runs.
    if (const qint64 wait =
            std::max(codes.waitFor(perCode, hash, settings.tabletCodeFailuresPerCode, backend.now()),
                     codes.waitFor(perAddress, request.peer, settings.tabletCodeFailuresPerAddress, backend.now()));
        wait > 0) {
        throw ApiError(429, u"too_many_attempts"_s, u"יותר מדי קודי הפעלה שגויים. נסו שוב בעוד מספר דקות."_s,
                       {{u"retry_after"_s, wait}});
    }
    const QString collection = settings.collectionFor(UserType::Tablet);
    std::optional<QJsonObject> tablet;
    // Searches the tablets of all daycares, since the key is the only thing known about the
    // caller. The loop does not stop at a match, so if two records had the same hash the later one
    // would be used.
    for (const QJsonObject &doc : backend.store().documents(collection)) {
        // An empty key matches no record, yet it is still counted as a failure below.
        if (!key.isEmpty() && doc.value(u"device_key_hash"_s).toString() == hash)
            tablet = doc;
    }
    // Only a key that matches nothing is counted. A cancelled tablet's key is recognised and gets
    // its own 403 without adding to either count.
    if (!tablet) {
        codes.count(perCode, hash, backend.now());
        codes.count(perAddress, request.peer, backend.now());
        throw ApiError(404, u"invalid_device_key"_s, u"קוד ההפעלה אינו תקף."_s);
    }
    if (!isActiveRecord(*tablet))
        throw ApiError(403, u"tablet_inactive"_s, u"קוד ההפעלה בוטל. פנו למנהל/ת לקבלת קוד חדש."_s);

    const qint64 id = tablet->value(u"id"_s).toInteger();
    const SessionTokens::Issued issued =
        backend.tokens().issueTablet(id, tablet->value(u"daycare_id"_s).toInteger(), backend.now());
    touchTablet(backend, *tablet);
    QJsonObject reply = tabletFields(backend, *tablet);
    reply.insert(u"token"_s, issued.token);
    return RouteReply::ok(reply);
}

RouteReply tabletInfo(RouteRequest &request, Backend &backend)
{
    const QJsonObject &tablet = request.who().record;
    // Each call to this probe also counts as a sign of life from the tablet.
    touchTablet(backend, tablet);
    QJsonObject reply = tabletFields(backend, tablet);
    reply.insert(u"tablet"_s, publicRecord(tablet));
    reply.insert(u"daycare"_s, daycareOf(backend, request.who().daycareId));
    return RouteReply::ok(reply);
}

RouteReply daycareInfo(RouteRequest &request, Backend &backend)
{
    // A copy for the reply: the hours put into it below are not written to the store.
    QJsonObject daycare = daycareOf(backend, request.who().daycareId);
    // An empty object is how a missing daycare shows here.
    if (daycare.isEmpty())
        throw ApiError(404, u"daycare_not_found"_s, u"המעון לא נמצא."_s);
    // The hours as the settings keep them day by day, once any day has them.
    if (const QString hours = openingHoursSummary(daycare); !hours.isEmpty())
        daycare.insert(u"hours"_s, hours);
    QJsonArray classes;
    for (const QJsonObject &cls : backend.store().documents(u"classes"_s, request.who().daycareId))
        classes.append(cls);
    return RouteReply::ok({{u"success"_s, true}, {u"daycare"_s, daycare}, {u"classes"_s, classes}});
}

RouteReply appVersion(RouteRequest &, Backend &backend)
{
    // A fixture that is missing or is not an object reads as an empty object, which is answered as
    // a server error because the caller cannot mend it.
    QJsonObject reply = backend.fixture(u"app_version"_s).toObject();
    if (reply.isEmpty())
        throw ApiError(500, u"missing_fixture"_s, u"תשובה קבועה חסרה: app_version"_s);
    // Replaces any latest_build in the fixture, so the settings decide the announced build.
    reply.insert(u"latest_build"_s, backend.settings().latestBuild);
    return RouteReply::ok(reply);
}

// Reports the caller's present state and, despite its name, issues no tokens; refreshToken does
// that. Fields common to all types come first, then those of the caller's type.
RouteReply sessionRefresh(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    const QJsonObject daycare = daycareOf(backend, caller.daycareId);
    QJsonObject reply{
        {u"success"_s, true},
        {u"is_active"_s, isActiveRecord(caller.record) ? 1 : 0},
        {u"user_type"_s, userTypeText(caller.type)},
        {u"daycare_id"_s, idOrNull(caller.daycareId)},
        {u"daycare_name"_s, daycare.value(u"name"_s).toString()},
        {u"daycare_logo_url"_s, daycare.value(u"logo_url"_s).toString()},
    };
    switch (caller.type) {
    case UserType::Employee:
        reply.insert(u"employee_permissions"_s, caller.record.value(u"permissions"_s).toObject());
        // Passed on as stored, so it may be null or a number, whereas sessionReply sends a
        // computed true or false.
        reply.insert(u"is_manager"_s, caller.record.value(u"is_manager"_s));
        break;
    case UserType::Owner:
        reply.insert(u"owner"_s,
                     QJsonObject{{u"display_name"_s, displayName(caller.record)},
                                 {u"profile_photo_url"_s, caller.record.value(u"profile_photo_url"_s)}});
        break;
    case UserType::Parent:
        reply.insert(u"parent"_s, QJsonObject{{u"profile_photo_url"_s, caller.record.value(u"profile_photo_url"_s)}});
        break;
    // Listed without fields of their own: these two types get the common part only.
    case UserType::Tablet:
    case UserType::SupportAdmin:
        break;
    }
    return RouteReply::ok(reply);
}

} // namespace nuvela::backend::session
