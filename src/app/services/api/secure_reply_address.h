#pragma once

// Addresses that arrive in backend replies and that the client opens (a
// sign-in page, a payment page, a share link) are accepted only over https,
// except that a backend on this machine (the local demo and tests) may hand
// over addresses on this machine too.

#include <QJsonObject>
#include <QString>

class QUrl;

namespace nuvela {

// Whether the host names this machine: "localhost" or a loopback address.
bool isLoopbackHost(const QString &host);

// Whether the text is an https address with a host; or any http(s) address
// on this machine while the configured backend itself is on this machine.
bool isSecureReplyAddress(const QString &address);

// Whether the address lies under the configured backend's API base (same
// scheme, host and port, and the namespace path), so the session may go with it.
bool isBackendAddress(const QUrl &url);

// The text shown when a reply hands over an address that is not https.
QString insecureReplyAddressText();

// Returns the reply unchanged when its member `key` is absent, null or an
// https address; otherwise throws AppException(insecureReplyAddressText()).
QJsonObject requireSecureAddress(QJsonObject reply, const QString &key);

// The reply without its member `key` when that is not an https address
// (the address then counts as absent).
QJsonObject withoutInsecureAddress(QJsonObject reply, const QString &key);

} // namespace nuvela
