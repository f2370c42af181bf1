#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace nuvela::backend {

// Fills the first daycare of the seed up to `children` children, spread over
// its classes, and up to `children` / 5 staff members, all generated with
// every field the service gives (used to measure the program at scale:
// `--seed-scale N`). A value not above the seed's own count adds nothing.
void scaleSeed(QHash<QString, QList<QJsonObject>> &collections, int children);

} // namespace nuvela::backend
