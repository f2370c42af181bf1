/*
 * Fills a rounded box with a picture, or with an icon or text on a plain background. The
 * constructor takes the picture from the shared cache or fetches it, and the callback stores it
 * and repaints. The setters change only how the box looks and each schedule a repaint, so they may
 * be called before or after the picture arrives.
 */
#include "widgets/base/photo_tile.h"

#include "theme/theme.h"
#include "widgets/base/network_image_cache.h"

#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

PhotoTile::PhotoTile(const QString &photoUrl, QString fallbackText, QWidget *parent)
    : QWidget(parent),
      m_text(std::move(fallbackText))
{
    const QString url = photoUrl.trimmed();
    if (url.isEmpty())
        return;
    // A picture already held is there for the first paint, and no request is made for it.
    m_photo = NetworkImageCache::cached(url);
    if (m_photo.isNull()) {
        m_reply = NetworkImageCache::fetch(url, this, [this](const QPixmap &picture) {
            m_photo = picture;
            update();
        });
    }
}

PhotoTile::~PhotoTile()
{
    // Stops a transfer still running; the QPointer is null if the reply was deleted earlier.
    if (m_reply)
        m_reply->abort();
}

void PhotoTile::setColors(const QColor &background, const QColor &foreground)
{
    m_background = background;
    m_foreground = foreground;
    update();
}

void PhotoTile::setRadius(int radius)
{
    m_radius = radius;
    update();
}

void PhotoTile::setFallbackIcon(const QIcon &icon)
{
    m_icon = icon;
    update();
}

void PhotoTile::setFallbackPixelSize(int px)
{
    m_textPx = px;
    update();
}

void PhotoTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    // The clip rounds the corners of whatever is painted below and cuts off the parts of the
    // picture that reach outside the box.
    painter.setClipPath(clip);
    if (!m_photo.isNull()) {
        // Scaled in device pixels to stay sharp on dense screens. At ratio 2 a 64 by 64 tile asks
        // for 128 by 128, and a 400 by 200 picture becomes 256 by 128.
        const QPixmap scaled =
            m_photo.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QSizeF shown = QSizeF(scaled.size()) / devicePixelRatioF();
        // Centres the overflow: that picture is 128 by 64 in widget units, so it starts at x = -32
        // and loses 32 on either side.
        const QPointF origin((width() - shown.width()) / 2, (height() - shown.height()) / 2);
        painter.drawPixmap(QRectF(origin, shown), scaled, QRectF(scaled.rect()));
        return;
    }
    painter.fillRect(rect(), m_background);
    if (!m_icon.isNull()) {
        // Half the shorter side: a 64 by 64 tile gets a 32 pixel icon placed at (16, 16).
        const int side = std::min(width(), height()) / 2;
        m_icon.paint(&painter, QRect((width() - side) / 2, (height() - side) / 2, side, side));
        return;
    }
    painter.setPen(m_foreground);
    painter.setFont(AppTheme::font(m_textPx, QFont::Bold));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace nuvela

#include "moc_photo_tile.cpp"
