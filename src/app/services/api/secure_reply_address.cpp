#include "services/api/secure_reply_address.h"
#include "utils/log_categories.h"

#include "services/api/api_errors.h"

#include <QLoggingCategory>
#include <QUrl>

namespace nuvela {

using namespace Qt::Literals::StringLiterals;

namespace {
} // namespace

bool isSecureReplyAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0 && !url.host().isEmpty();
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
