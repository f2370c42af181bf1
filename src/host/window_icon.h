#pragma once

#include <QIcon>
#include <QMap>
#include <QString>

namespace nuvela::host {

// The program's icon from picture files of several square sizes (side in
// pixels -> file). A file is read only when a picture of about its size is
// first asked for, so setting the icon at start decodes nothing.
QIcon iconFromSquareFiles(const QMap<int, QString> &files);

} // namespace nuvela::host
