#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QString>

namespace nuvela::host {

// A file whose name ends so holds a picture's ready pixels (readyPixelsOf).
inline constexpr char kReadyPixelsSuffix[] = ".argb32z";

// The program's icon from picture files of several square sizes (side in
// pixels -> file). A file is read only when a picture of about its size is
// first asked for, so setting the icon at start decodes nothing. A file of
// ready pixels is read without decoding anything.
QIcon iconFromSquareFiles(const QMap<int, QString> &files);

// A square picture's pixels as a file of ready pixels holds them: its rows
// as a raster pixmap keeps them (Format_ARGB32_Premultiplied, four bytes a
// pixel), packed with qCompress. Read back, the icon's pixmap is the one
// the decoded picture would give.
QByteArray readyPixelsOf(const QImage &picture);

} // namespace nuvela::host
