#pragma once

#include <QDateTime>
#include <QString>

namespace nuvela {

// Local date and time in ISO 8601 extended form with milliseconds and no
// zone offset ("2025-03-04T09:05:07.381"), as the program's logs write it.
QString localTimestamp(const QDateTime &when);

} // namespace nuvela
