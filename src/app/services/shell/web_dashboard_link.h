#pragma once

// The daycare dashboard on the association's web site, whose address comes
// from the site the API is served from.

#include <QString>
#include <QUrl>

namespace nuvela {

// The dashboard opened on one of its tabs ("settings", "classes", …).
QUrl webDaycareDashboardTab(const QString &tab);
// Another page of the same site ("/he/events/").
QUrl webSitePage(const QString &path);

} // namespace nuvela
