#include "services/shell/web_dashboard_link.h"

#include "services/api/api_core.h"

#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QUrl webDaycareDashboardTab(const QString &tab)
{
    QString site = ApiCore::baseUrl();
    const QString api = u"/wp-json/nuvela/v1"_s;
    if (site.endsWith(api))
        site.chop(api.size());
    QUrl url(site + u"/he/daycare-dashboard/"_s);
    QUrlQuery query;
    query.addQueryItem(u"tab"_s, tab);
    url.setQuery(query);
    return url;
}

} // namespace nuvela
