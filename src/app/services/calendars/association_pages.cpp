/*
 * Builds page addresses from base URLs fixed at build time; the weekly menu's address adds its own
 * path and query.
 */
#include "services/calendars/association_pages.h"

#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::association_pages {

QUrl dailyScheduleSamples()
{
    return QUrl(QString::fromUtf8(NUVELA_SCHEDULE_SAMPLES_URL));
}

QUrl weeklyMenuPrint(const QDate &weekStart)
{
    QUrl url(QString::fromUtf8(NUVELA_ASSOCIATION_SITE_URL));
    QString path = url.path();
    // Without this a base path "/site/" would give "/site//he/daycare-dashboard/"; one trailing
    // slash is dropped.
    if (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u"/he/daycare-dashboard/"_s);
    QUrlQuery query;
    query.addQueryItem(u"tab"_s, u"menu"_s);
    query.addQueryItem(u"week"_s, weekStart.toString(u"yyyy-MM-dd"_s));
    query.addQueryItem(u"print"_s, u"1"_s);
    url.setQuery(query);
    return url;
}

} // namespace nuvela::association_pages
