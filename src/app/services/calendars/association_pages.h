#pragma once

// Pages of the association's web site that the schedules open (settings of
// the build, outside the backend's namespace).

#include <QDate>
#include <QUrl>

namespace nuvela::association_pages {

// The document of sample daily schedules (a PDF).
QUrl dailyScheduleSamples();
// The printable weekly menu of the week starting `weekStart`:
// <site>/he/daycare-dashboard/?tab=menu&week=<yyyy-MM-dd>&print=1.
QUrl weeklyMenuPrint(const QDate &weekStart);

} // namespace nuvela::association_pages
