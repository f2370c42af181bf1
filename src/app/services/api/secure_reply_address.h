#pragma once

// Addresses that arrive in backend replies and that the client opens (a
// sign-in page, a payment page, a share link) are accepted only over https.

#include <QJsonObject>
#include <QString>

namespace nuvela {

// Whether the text is an https address with a host.
bool isSecureReplyAddress(const QString &address);

// The text shown when a reply hands over an address that is not https.
QString insecureReplyAddressText();

// Returns the reply unchanged when its member `key` is absent, null or an
// https address; otherwise throws AppException(insecureReplyAddressText()).
QJsonObject requireSecureAddress(QJsonObject reply, const QString &key);

// The reply without its member `key` when that is not an https address
// (the address then counts as absent).
QJsonObject withoutInsecureAddress(QJsonObject reply, const QString &key);

} // namespace nuvela
