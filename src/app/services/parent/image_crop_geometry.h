#pragma once

// The arithmetic of the crop page: where the square frame stands in the
// viewport and which pixels of a capture it takes.

#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace nuvela::image_crop {

// Every crop is square.
constexpr double kAspectRatio = 1.0;
// The frame's side against the viewport's shorter side.
constexpr double kFrameShare = 0.85;
// The zoom the viewer allows.
constexpr double kMinScale = 0.2;
constexpr double kMaxScale = 8.0;

// The frame: side 0.85 × the shorter side, height side / aspect, centred.
QRectF cropRect(QSizeF viewport, double aspectRatio = kAspectRatio);
// The capture's pixel ratio: the display's, held between 1 and 3.
double captureRatio(double devicePixelRatio);
// `rect` in pixels of a capture at `ratio`, each value rounded to the
// nearest integer (halves away from zero).
QRect pixelRect(const QRectF &rect, double ratio);
// "nuvela_cropped_<ms>.png".
QString croppedFileName(qint64 msSinceEpoch);

} // namespace nuvela::image_crop
