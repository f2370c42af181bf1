/*
 * Matches phone numbers to people's records, always by digits alone, and refuses a number that
 * would stand for two people. A caller changing their own number goes through two requests: the
 * first issues a one-time code and ends in an error reply, the second brings the code back and
 * yields the digits for the caller of this code to store. Numbers written on someone else's record
 * are checked by a looser rule that allows one person several roles at one daycare. That rule has
 * two front ends, one reading the store on each check and one reading it once for many checks.
 */
#include "core/auth/phone_identity.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/console.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"

#include <QJsonArray>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

namespace {

// The codes of a phone change belong to the new number and to the one
// record that asked, apart from the sign-in codes.
QString codeKey(const Caller &who)
{
    // Passed to the one-time codes where a sign-in passes its role, so a code issued for one
    // purpose does not pass for the other. The record id is part of it, so two records asking for
    // the same new number do not share a code or its tries.
    return u"phone_change:%1:%2"_s.arg(userTypeText(who.type)).arg(who.userId);
}

} // namespace

bool phoneUsedByAnother(Backend &backend, const RouteRequest &request, const QString &digits)
{
    const Caller &who = request.who();
    for (const UserType type : {UserType::Owner, UserType::Employee, UserType::Parent, UserType::SupportAdmin}) {
        for (const QJsonObject &doc : peopleWithPhone(backend, type, digits)) {
            // Role and id are compared together, since the same id under another role is a
            // different record. Inactive records count here too, and so does the caller's own
            // person under another role, which makes this stricter than anotherPerson().
            if (type != who.type || doc.value(u"id"_s).toInteger() != who.userId)
                return true;
        }
    }
    return false;
}

namespace {

constexpr UserType kPhoneRoles[] = {UserType::Owner, UserType::Employee, UserType::Parent, UserType::SupportAdmin};

// Whether the record of `holder` that signs in with the phone is another
// person than the record `recordId` of the role at the daycare.
bool anotherPerson(UserType holder, const QJsonObject &doc, UserType type, qint64 recordId, qint64 daycareId)
{
    if (!isActiveRecord(doc))
        return false;
    // With staff record 7 of daycare 2 holding the number, a parent record of daycare 2 may take
    // it (other role, same daycare), while staff record 8 there or a parent record of daycare 5
    // may not. A new record comes with id 0 and so matches no stored id as itself.
    const bool same = holder == type && doc.value(u"id"_s).toInteger() == recordId;
    const bool otherRoleHere =
        holder != type && holder != UserType::SupportAdmin && doc.value(u"daycare_id"_s).toInteger() == daycareId;
    return !same && !otherRoleHere;
}

[[noreturn]] void refuseTaken(const QString &param)
{
    throw ApiError(409, u"phone_taken"_s, u"המספר כבר רשום במערכת לאדם אחר."_s, {{u"params"_s, QJsonArray{param}}});
}

} // namespace

void requirePhoneFreeFor(Backend &backend, UserType type, qint64 recordId, qint64 daycareId, const QString &digits,
                         const QString &param)
{
    // A record without a phone claims no number, so there is nothing to refuse.
    if (digits.isEmpty())
        return;
    for (const UserType holder : kPhoneRoles) {
        for (const QJsonObject &doc : peopleWithPhone(backend, holder, digits)) {
            if (anotherPerson(holder, doc, type, recordId, daycareId))
                refuseTaken(param);
        }
    }
}

PhoneHolders::PhoneHolders(Backend &backend)
{
    // This is a snapshot of all daycares: a record stored later is seen only once it is passed to
    // add().
    for (const UserType holder : kPhoneRoles)
        for (const QJsonObject &doc : backend.store().documents(backend.settings().collectionFor(holder)))
            add(holder, doc);
}

void PhoneHolders::add(UserType type, const QJsonObject &doc)
{
    const QString digits = digitsOnly(doc.value(u"phone"_s).toString());
    if (!digits.isEmpty())
        m_byDigits[digits].append({type, doc});
}

void PhoneHolders::requireFreeFor(UserType type, qint64 recordId, qint64 daycareId, const QString &digits,
                                  const QString &param) const
{
    if (digits.isEmpty())
        return;
    // An unknown number gives an empty list, so the loop does nothing and the number is free.
    for (const auto &[holder, doc] : m_byDigits.value(digits)) {
        if (anotherPerson(holder, doc, type, recordId, daycareId))
            refuseTaken(param);
    }
}

QJsonObject signInRecord(Backend &backend, UserType type, const QString &digits)
{
    const QList<QJsonObject> all = peopleWithPhone(backend, type, digits);
    QList<QJsonObject> active;
    for (const QJsonObject &doc : all) {
        if (isActiveRecord(doc))
            active.append(doc);
    }
    if (active.isEmpty()) {
        // The two refusals differ on purpose: a number known only from inactive records is told
        // apart from one that no record of the role has.
        if (!all.isEmpty())
            throw ApiError(403, u"account_inactive"_s, u"החשבון אינו פעיל. פנו להנהלת המעון."_s);
        throw ApiError(404, u"user_not_found"_s, u"מספר הטלפון אינו רשום במערכת."_s);
    }
    QSet<qint64> daycares;
    for (const QJsonObject &doc : std::as_const(active))
        daycares.insert(doc.value(u"daycare_id"_s).toInteger());
    // Parent records at daycares 2 and 5 give two daycares for two records, so they count as one
    // person. Two parent records both at daycare 2 give one daycare for two records and are
    // refused, as are two staff records wherever they are.
    const bool onePerson = active.size() == 1 || (type == UserType::Parent && daycares.size() == active.size());
    if (!onePerson)
        throw ApiError(409, u"phone_ambiguous"_s,
                       u"מספר הטלפון רשום אצל יותר מאדם אחד. פנו להנהלת המעון לתיקון הפרטים."_s);
    return active.first();
}

std::optional<QString> verifiedNewPhone(RouteRequest &request, Backend &backend, const QJsonObject &body)
{
    const Caller &who = request.who();
    if (!body.contains(u"phone"_s) || body.value(u"phone"_s).isNull())
        return std::nullopt;
    if (!body.value(u"phone"_s).isString())
        throw ApiError(400, u"rest_invalid_param"_s, u"הערך חייב להיות טקסט."_s,
                       {{u"params"_s, QJsonArray{u"phone"_s}}});
    const QString digits = digitsOnly(body.value(u"phone"_s).toString());
    if (digits.size() < 9 || digits.size() > 15)
        throw ApiError(400, u"invalid_phone"_s, u"מספר טלפון לא תקין."_s, {{u"params"_s, QJsonArray{u"phone"_s}}});
    // Compared before the check for other holders, so sending one's own number back in another
    // format is no change and needs no code.
    if (digits == digitsOnly(who.record.value(u"phone"_s).toString()))
        return std::nullopt;
    if (phoneUsedByAnother(backend, request, digits))
        throw ApiError(409, u"phone_taken"_s, u"המספר כבר רשום במערכת לאדם אחר."_s,
                       {{u"params"_s, QJsonArray{u"phone"_s}}});

    OtpCodes &codes = backend.otpCodes();
    const QString key = codeKey(who);
    const QString given = digitsOnly(textField(body, u"phone_code"_s));
    if (given.isEmpty()) {
        // Asked before the request is admitted, so a refusal for used-up tries does not also count
        // against the request limits.
        if (codes.isLocked(digits, key, backend.now()))
            throw ApiError(429, u"too_many_attempts"_s, u"יותר מדי ניסיונות שגויים. נסו שוב בעוד מספר דקות."_s);
        // Limited per new number and per account, so one account cannot
        // send codes to number after number.
        codes.admitCodeRequest(digits, {key}, request.peer, backend.now());
        const QString code = codes.issue(digits, key, backend.now());
        // The local stand-in sends nothing: the code is shown on this console only.
        console::printLine(u"[otp] %1 phone_change:%2: %3"_s.arg(digits, userTypeText(who.type), code));
        // The error is the normal end of the first step: the code stays live, and the client
        // repeats the request with `phone_code` added.
        throw ApiError(409, u"phone_verification_required"_s,
                       u"שלחנו קוד אימות למספר החדש. הזינו אותו כדי לאשר את שינוי הטלפון."_s,
                       {{u"phone"_s, digits}, {u"expires_in"_s, backend.settings().otpTtlSeconds}});
    }
    switch (codes.check(digits, key, given, backend.now())) {
    case OtpCodes::Result::Accepted:
        // An accepted code is used up by the check, so if the digits are not stored after this,
        // the change needs a new code.
        return digits;
    case OtpCodes::Result::Wrong:
    // No live code is answered like a wrong one, so the reply does not reveal whether a code is
    // waiting.
    case OtpCodes::Result::None:
        throw ApiError(400, u"invalid_otp"_s, u"קוד האימות שגוי."_s, {{u"params"_s, QJsonArray{u"phone_code"_s}}});
    case OtpCodes::Result::Expired:
        throw ApiError(400, u"otp_expired"_s, u"תוקף קוד האימות פג. שמרו שוב לקבלת קוד חדש."_s);
    case OtpCodes::Result::TooManyAttempts:
        throw ApiError(429, u"too_many_attempts"_s, u"יותר מדי ניסיונות שגויים. נסו שוב בעוד מספר דקות."_s);
    }
    return std::nullopt;
}

} // namespace nuvela::backend
