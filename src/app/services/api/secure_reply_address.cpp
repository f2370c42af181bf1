/*
 * Decides whether an address found in a backend reply may be opened, and whether one belongs to
 * the configured backend. requireSecureAddress and withoutInsecureAddress both rely on refused,
 * which in turn asks isSecureReplyAddress; the first throws on a refusal, the second drops the
 * member. The loopback exception and the backend comparison read ApiCore::baseUrl() at each call,
 * so they follow the base in force at that moment.
 */
#include "services/api/secure_reply_address.h"
#include "utils/log_categories.h"

#include "services/api/api_core.h"
#include "utils/errors.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QUrl>

namespace nuvela {

using namespace Qt::Literals::StringLiterals;

namespace {
} // namespace

bool isLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

bool isSecureReplyAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https"_s)
        return true;
    // A remote backend never hands over an address on this machine.
    return scheme == u"http"_s && isLoopbackHost(url.host()) && isLoopbackHost(QUrl(ApiCore::baseUrl()).host());
}

bool isBackendAddress(const QUrl &url)
{
    const QUrl base(ApiCore::baseUrl());
    // An unwritten port counts as 443 for https and 80 otherwise, so an explicit 443 equals none.
    // The added slash keeps a base path of /api from matching /apiary.
    return url.isValid() && base.isValid() && url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0
        && url.host().compare(base.host(), Qt::CaseInsensitive) == 0
        && url.port(url.scheme() == u"https" ? 443 : 80) == base.port(base.scheme() == u"https" ? 443 : 80)
        && url.path().startsWith(base.path() + u'/');
}

QString insecureReplyAddressText()
{
    return u"הכתובת שהתקבלה מהשרת אינה מאובטחת ולא נפתחה"_s;
}

namespace {

// Whether the member is present and is not an https address; such a
// refusal is logged by key only (the address may carry a one-time key).
bool refused(const QJsonObject &reply, const QString &key)
{
    const QJsonValue value = reply.value(key);
    if (value.isUndefined() || value.isNull())
        return false;
    // A number, an object or an empty string is refused too, not treated as absent.
    if (value.isString() && isSecureReplyAddress(value.toString()))
        return false;
    qCWarning(lcApi).noquote() << u"Refused a reply address that is not https:"_s << key;
    return true;
}

} // namespace

QJsonObject requireSecureAddress(QJsonObject reply, const QString &key)
{
    if (refused(reply, key))
        throw AppException(insecureReplyAddressText());
    return reply;
}

QJsonObject withoutInsecureAddress(QJsonObject reply, const QString &key)
{
    if (refused(reply, key))
        reply.remove(key);
    return reply;
}

} // namespace nuvela
