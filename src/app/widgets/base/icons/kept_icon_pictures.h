#pragma once

// The outline icons' pictures as they were drawn in earlier runs, kept in one
// file of the cache folder: a start draws from it what it drew before, and
// parses no SVG (nor loads the pictures library) for them. A picture is
// found under the key its drawing made of everything that shapes it (the
// glyph's source, colour, size), so a changed glyph or colour is drawn anew,
// never taken from an older run.
//
// The file is read whole at the first look-up and written, in one step, ten
// seconds after the run first drew a picture it did not have, and when the
// program quits. A file that does not read as a whole (cut short, of another
// version, too large) is left unused and replaced at the next write. Nothing
// is kept until open() names the file: a run that never calls it (a test)
// draws every picture itself.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace nuvela::kept_icon_pictures {

// Keeps the pictures in the file at `path` from now on (an empty path stops
// keeping them); what was kept for another file, and not yet written, is let go.
void open(const QString &path);
// Where open() keeps them by default: "icon_pictures" in the cache folder.
QString defaultPath();

// The picture kept under `key`, or none.
std::optional<QImage> find(const QByteArray &key);
// Keeps `image` under `key`; what does not fit the file's bounds (a picture
// larger than an icon, a full file) is not kept.
void keep(const QByteArray &key, const QImage &image);
// Writes the file now when it lacks pictures this run kept; false when the
// write failed.
bool save();

// The bounds of the file.
inline constexpr int kMaxSide = 512;
inline constexpr qsizetype kMaxPixelBytes = 4 * 1024 * 1024;
inline constexpr int kMaxKeyBytes = 512;

} // namespace nuvela::kept_icon_pictures
