/*
 * Places the crop frame in the viewport and converts it to capture pixels.
 */
#include "services/parent/image_crop_geometry.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::image_crop {

QRectF cropRect(QSizeF viewport, double aspectRatio)
{
    // A 400 × 800 viewport gives a side of 340 and, at aspect 1, a frame at (30, 230).
    const double side = kFrameShare * std::min(viewport.width(), viewport.height());
    const double width = side;
    const double height = side / aspectRatio;
    return QRectF((viewport.width() - width) / 2.0, (viewport.height() - height) / 2.0, width, height);
}

double captureRatio(double devicePixelRatio)
{
    return std::clamp(devicePixelRatio, 1.0, 3.0);
}

QRect pixelRect(const QRectF &rect, double ratio)
{
    // Width and height are rounded on their own, not derived from rounded edges, so equal sides
    // stay equal in pixels.
    const auto px = [ratio](double value) { return int(std::lround(value * ratio)); };
    return QRect(px(rect.left()), px(rect.top()), px(rect.width()), px(rect.height()));
}

QString croppedFileName(qint64 msSinceEpoch)
{
    return u"nuvela_cropped_"_s + QString::number(msSinceEpoch) + u".png"_s;
}

} // namespace nuvela::image_crop
