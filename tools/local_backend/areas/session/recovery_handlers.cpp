/*
 * Issues a recovery code for a phone and role, and checks the code the user sends back. Both
 * handlers read the account in the same way and derive the same code key, which is how the check
 * finds the code issued earlier. The codes, the lock and the request limits live in the backend's
 * shared OtpCodes object between the two calls.
 */
#include "areas/session/recovery_handlers.h"

#include "core/api_error.h"
#include "core/auth/otp_codes.h"
#include "core/backend.h"
#include "core/console.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"

#include <QJsonArray>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::recovery {

namespace {

// accountOf leaves `doc` empty; request fills it after its lookup, while verify needs only the
// type and the phone.
struct Account {
    UserType type;
    QString phone;
    QJsonObject doc;
};

Account accountOf(const QJsonObject &body)
{
    // The length is tested on what digitsOnly returns, so 9 to 15 applies to that text and not to
    // the input as typed.
    const QString phone = digitsOnly(requiredText(body, u"phone"_s));
    if (phone.size() < 9 || phone.size() > 15)
        throw ApiError(400, u"invalid_phone"_s, u"מספר טלפון לא תקין."_s);
    const auto type = userTypeFromText(requiredText(body, u"user_type"_s));
    if (!type || *type == UserType::Tablet) {
        throw ApiError(400, u"rest_invalid_param"_s, u"סוג משתמש לא תקין."_s,
                       {{u"params"_s, QJsonArray{u"user_type"_s}}});
    }
    return {*type, phone, {}};
}

// Recovery codes are kept apart from the sign-in codes.
QString codeKey(UserType type)
{
    // The role is part of the key, so a phone used by both an owner and a parent has a separate
    // code for each.
    return u"recovery:"_s + userTypeText(type);
}

// The record of the account; none for a phone nobody signs in with in the role.
std::optional<QJsonObject> recordOf(Backend &backend, const Account &account)
{
    const QList<QJsonObject> found = peopleWithPhone(backend, account.type, account.phone);
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

} // namespace

// `abc@d` becomes `a***@d`; a text with no `@`, or starting with one, becomes `***`. The number of
// stars is fixed and does not show the length.
QString maskedEmail(const QString &email)
{
    const qsizetype at = email.indexOf(u'@');
    if (at <= 0)
        return u"***"_s;
    return QString(email.left(1) + u"***"_s + email.mid(at));
}

RouteReply request(RouteRequest &request, Backend &backend)
{
    // The same request limits as the sign-in codes: per phone, per address.
    OtpCodes &codes = backend.otpCodes();
    Account account = accountOf(request.bodyObject());
    // Comes before the lookup, so requests for unknown phones count towards the limits too.
    codes.admitCodeRequest(account.phone, {}, request.peer, backend.now());
    const std::optional<QJsonObject> record = recordOf(backend, account);
    if (!record)
        throw ApiError(404, u"user_not_found"_s, u"מספר הטלפון אינו רשום במערכת."_s);
    account.doc = *record;
    if (codes.isLocked(account.phone, codeKey(account.type), backend.now()))
        throw ApiError(429, u"too_many_attempts"_s, u"יותר מדי ניסיונות שגויים. נסו שוב בעוד מספר דקות."_s);
    const QString email = account.doc.value(u"email"_s).toString().trimmed();
    if (email.isEmpty())
        throw ApiError(400, u"no_email"_s, u"אין כתובת מייל רשומה לחשבון."_s);
    // Reached only after the lock and email tests, so an account that fails either gets no new
    // code.
    const QString code = backend.otpCodes().issue(account.phone, codeKey(account.type), backend.now());
    console::printLine(u"[otp] %1 %2: %3"_s.arg(account.phone, codeKey(account.type), code));
    return RouteReply::ok({{u"success"_s, true},
                           {u"email_masked"_s, maskedEmail(email)},
                           {u"expires_in"_s, backend.settings().otpTtlSeconds}});
}

RouteReply verify(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const Account account = accountOf(body);
    const QString code = digitsOnly(requiredText(body, u"email_code"_s));
    // A phone nobody signs in with is answered as a wrong code, under the
    // same limits as the sign-in codes.
    OtpCodes &codes = backend.otpCodes();
    // The line break keeps the two parts apart, and the role gives each account of one phone its
    // own count.
    const QString identity = account.phone + u'\n' + codeKey(account.type);
    codes.admitCodeCheck(identity, request.peer, backend.now());
    const OtpCodes::Result result = recordOf(backend, account)
        ? codes.check(account.phone, codeKey(account.type), code, backend.now())
        : OtpCodes::Result::None;
    // Has to come before the switch, which throws for these results; expired codes and unknown
    // phones count as well.
    if (result != OtpCodes::Result::Accepted)
        codes.countWrongCode(identity, request.peer, backend.now());
    switch (result) {
    case OtpCodes::Result::Accepted:
        break;
    case OtpCodes::Result::Wrong:
    case OtpCodes::Result::None:
        throw ApiError(400, u"invalid_code"_s, u"הקוד שגוי."_s);
    case OtpCodes::Result::Expired:
        throw ApiError(400, u"code_expired"_s, u"תוקף הקוד פג. בקשו קוד חדש."_s);
    case OtpCodes::Result::TooManyAttempts:
        throw ApiError(429, u"too_many_attempts"_s, u"יותר מדי ניסיונות שגויים. בקשו קוד חדש."_s);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"released"_s, true}, {u"message"_s, u"החשבון שוחרר."_s}});
}

} // namespace nuvela::backend::recovery
