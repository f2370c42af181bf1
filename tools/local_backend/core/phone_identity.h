#pragma once

// A person's phone is the sign-in identity: only its holder changes it,
// with a one-time code sent to the new number, and never to a number that
// another person already signs in with.

#include <QJsonObject>
#include <QString>

#include <optional>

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

} // namespace nuvela::backend
