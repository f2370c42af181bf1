/*
 * Builds addresses on the site that serves the API by cutting the API path off ApiCore's base
 * address and putting a page path after it.
 */
#include "services/shell/web_dashboard_link.h"

#include "services/api/api_core.h"

#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QString siteAddress()
{
    QString site = ApiCore::baseUrl();
    const QString api = u"/wp-json/nuvela/v1"_s;
    // An address without this ending is used whole.
    if (site.endsWith(api))
        site.chop(api.size());
    return site;
}

} // namespace

QUrl webSitePage(const QString &path)
{
    return QUrl(siteAddress() + path);
}

QUrl webDaycareDashboardTab(const QString &tab)
{
    QUrl url(siteAddress() + u"/he/daycare-dashboard/"_s);
    QUrlQuery query;
    query.addQueryItem(u"tab"_s, tab);
    url.setQuery(query);
    return url;
}

} // namespace nuvela
