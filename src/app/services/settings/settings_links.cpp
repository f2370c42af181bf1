/*
 * Lets through only addresses that are valid, name a host and use http or https; text is trimmed
 * and strictly parsed.
 */
#include "services/settings/settings_links.h"

namespace nuvela::settings_links {

bool isExternalWebAddress(const QUrl &address)
{
    if (!address.isValid() || address.host().isEmpty())
        return false;
    const QString scheme = address.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

QUrl webAddressOf(const QString &text)
{
    return QUrl(text.trimmed(), QUrl::StrictMode);
}

} // namespace nuvela::settings_links
