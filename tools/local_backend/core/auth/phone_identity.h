#pragma once

// A person's phone is the sign-in identity: only its holder changes it,
// with a one-time code sent to the new number, and never to a number that
// another person already signs in with.

#include "core/user_types.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace nuvela::backend {

class Backend;
struct RouteRequest;

// The body's `phone` (a text) as the caller's new phone: none when the body
// has none or names the caller's own phone (digits compared). Otherwise:
// 400 `invalid_phone` for a number of fewer than 9 or more than 15 digits;
// 409 `phone_taken` when any other record of any role signs in with it;
// without `phone_code`, a code goes to the new number (printed as
// `[otp] <phone> phone_change:<role>: <code>`) and the request is refused
// with 409 `phone_verification_required` (`data`: `phone`, `expires_in`),
// nothing stored; with it, a wrong code is 400 `invalid_otp` (the sign-in
// codes' tries and expiry hold). The digits to store once the code is right.
std::optional<QString> verifiedNewPhone(RouteRequest &request, Backend &backend, const QJsonObject &body);

// Whether a record of any role other than the caller's own holds the phone.
bool phoneUsedByAnother(Backend &backend, const RouteRequest &request, const QString &digits);

// The record a phone (digits) may be written on by someone other than its
// holder (an owner on a staff record): the active record `recordId` (0 for
// a new one) of the role at the daycare. One person may hold several roles
// at one daycare under one phone; any other active holder of the phone (a
// record of the same role anywhere, a record of any role at another
// daycare, a support administrator) is another person, and the phone is
// refused with 409 `phone_taken` naming `param`.
void requirePhoneFreeFor(Backend &backend, UserType type, qint64 recordId, qint64 daycareId, const QString &digits,
                         const QString &param = QStringLiteral("phone"));

// The records of every role, by their phones' digits, read once for many
// checks in a row (the rows of an import), with each record added as it is
// stored: `requireFreeFor` is requirePhoneFreeFor against them.
class PhoneHolders {
public:
    explicit PhoneHolders(Backend &backend);
    void add(UserType type, const QJsonObject &doc);
    void requireFreeFor(UserType type, qint64 recordId, qint64 daycareId, const QString &digits,
                        const QString &param = QStringLiteral("phone")) const;

private:
    QHash<QString, QList<std::pair<UserType, QJsonObject>>> m_byDigits;
};

// The one active record of the role that signs in with the phone. Several
// are one person only as a parent of children at several daycares (the
// first is taken; the session switches between them); any other set of
// records is refused (409 `phone_ambiguous`), as is a phone held only by
// inactive records (403 `account_inactive`) or by none (404 `user_not_found`).
QJsonObject signInRecord(Backend &backend, UserType type, const QString &digits);

} // namespace nuvela::backend
