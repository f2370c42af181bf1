/*
 * Shows one network picture and paints the box according to m_state. The constructor either takes
 * the picture from the cache or starts a fetch, whose callback goes through setState() to switch
 * the spinner, repaint and tell listeners. Wheel and pinch both end in setZoom(), which keeps the
 * factor within the limits, and paintEvent() multiplies it into the fitted scale. Badges belong on
 * the separate overlay(), which resizeEvent() keeps as large as the view.
 */
#include "widgets/media/gallery_image_view.h"

#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/network_image_cache.h"

#include <QLinearGradient>
#include <QNativeGestureEvent>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

GalleryImageView::GalleryImageView(const QString &url, Fit fit, QWidget *parent)
    : QWidget(parent),
      m_url(url),
      m_fit(fit)
{
    setObjectName(u"GalleryImageView"_s);
    m_spinner = new QProgressBar(this);
    m_spinner->setObjectName(u"GalleryImageSpinner"_s);
    // An empty range makes the bar a busy indicator with no percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(36, 4);
    m_spinner->hide();
    if (m_url.isEmpty())
        return;
    // The constructor mostly sets m_state directly, because no one can be connected to
    // stateChanged() yet; a caller reads state() once the view is made.
    const QPixmap held = NetworkImageCache::cached(m_url);
    if (!held.isNull()) {
        m_picture = held;
        m_state = State::loaded;
        return;
    }
    m_state = State::loading;
    m_spinner->show();
    QPointer<GalleryImageView> self(this);
    m_reply = NetworkImageCache::fetch(m_url, this, [self](const QPixmap &picture) {
        if (!self)
            return;
        self->m_picture = picture;
        self->setState(picture.isNull() ? State::failed : State::loaded);
    });
    // Only a state still at loading is changed here, so a result the callback has already
    // delivered is not overwritten.
    if (!m_reply && m_state == State::loading)
        m_state = State::failed; // not a web address
    m_spinner->setVisible(m_state == State::loading);
}

GalleryImageView::~GalleryImageView()
{
    if (m_reply)
        m_reply->abort();
}

void GalleryImageView::setSquare(bool square)
{
    m_square = square;
    QSizePolicy policy = sizePolicy();
    // The policy flag and hasHeightForWidth() are kept in step, and updateGeometry() makes the
    // parent layout ask for the height again.
    policy.setHeightForWidth(square);
    setSizePolicy(policy);
    updateGeometry();
}

void GalleryImageView::setColors(const QColor &background, const QColor &icon)
{
    m_background = background;
    m_iconColour = icon;
    update();
}

void GalleryImageView::setFailedIcon(const QString &iconName, int px)
{
    m_failedIcon = iconName;
    m_failedPx = px;
}

void GalleryImageView::setEmptyIcon(const QString &iconName, int px)
{
    m_emptyIcon = iconName;
    m_emptyPx = px;
}

void GalleryImageView::setZoomRange(double min, double max)
{
    m_minZoom = min;
    m_maxZoom = max;
    // Brings the current zoom inside the new limits: a zoom of 1 becomes 2 under a range of 2 to
    // 4.
    setZoom(m_zoom);
}

void GalleryImageView::setZoom(double zoom)
{
    // std::clamp requires the lower limit not to exceed the upper one, so setZoomRange() must be
    // given them in that order.
    m_zoom = std::clamp(zoom, m_minZoom, m_maxZoom);
    update();
}

QSize GalleryImageView::sizeHint() const
{
    return {160, 160};
}

void GalleryImageView::setState(State state)
{
    m_state = state;
    // The spinner is switched before the signal goes out, so listeners find the view already in
    // its new state.
    m_spinner->setVisible(state == State::loading);
    update();
    Q_EMIT stateChanged();
}

QWidget *GalleryImageView::overlay()
{
    if (!m_overlay) {
        m_overlay = new QWidget(this);
        m_overlay->setObjectName(u"GalleryImageOverlay"_s);
        // The layer takes the current size at once, as no resize may follow, and needs show()
        // because a child added to a visible parent starts hidden.
        m_overlay->setGeometry(rect());
        m_overlay->show();
    }
    return m_overlay;
}

void GalleryImageView::resizeEvent(QResizeEvent *)
{
    if (m_overlay)
        m_overlay->setGeometry(rect());
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void GalleryImageView::wheelEvent(QWheelEvent *event)
{
    // Equal limits, the default, mean zooming is off. The base class then leaves the event
    // unaccepted, so a surrounding scroll area can still scroll.
    if (m_maxZoom <= m_minZoom) {
        QWidget::wheelEvent(event);
        return;
    }
    setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.15 : 1.0 / 1.15));
    event->accept();
}

bool GalleryImageView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture && m_maxZoom > m_minZoom) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture value is a relative change: 0.1 takes a zoom of 2.0 to 2.2.
            setZoom(m_zoom * (1.0 + gesture->value()));
            return true;
        }
    }
    return QWidget::event(event);
}

void GalleryImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(box, m_radius, m_radius);
        painter.setClipPath(clip);
    }
    // A loaded picture in contain mode gets no background, so whatever lies behind the view shows
    // in the margins around it.
    if (m_state != State::loaded || m_fit == Fit::cover)
        painter.fillRect(box, m_background);
    if (m_state == State::loaded) {
        QSizeF size = m_picture.deviceIndependentSize();
        // The lower bound of 1 prevents a division by zero for a picture without size.
        const double sx = box.width() / std::max(1.0, size.width());
        const double sy = box.height() / std::max(1.0, size.height());
        // For a 320 by 160 picture in a 160 by 160 box, sx is 0.5 and sy is 1. Cover takes 1 and
        // draws from x = -80, cutting both sides; contain takes 0.5 and draws 160 by 80 from y =
        // 40.
        const double scale = (m_fit == Fit::cover ? std::max(sx, sy) : std::min(sx, sy)) * m_zoom;
        size *= scale;
        const QRectF target((box.width() - size.width()) / 2, (box.height() - size.height()) / 2, size.width(),
                            size.height());
        painter.drawPixmap(target, m_picture, QRectF(m_picture.rect()));
    } else if (m_state == State::failed || m_state == State::empty) {
        const QString name = m_state == State::failed ? m_failedIcon : m_emptyIcon;
        const int px = m_state == State::failed ? m_failedPx : m_emptyPx;
        if (!name.isEmpty()) {
            const QPixmap icon = appIcon(name, m_iconColour).pixmap(px, px);
            painter.drawPixmap(QPointF((box.width() - px) / 2, (box.height() - px) / 2), icon);
        }
    }
    if (m_shade) {
        // The gradient and the filled strip share the same start: in a box 100 high, the shade
        // runs from 60 down to 100.
        QLinearGradient shade(0, box.height() * 0.6, 0, box.height());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 150));
        painter.fillRect(QRectF(0, box.height() * 0.6, box.width(), box.height() * 0.4), shade);
    }
}

} // namespace nuvela
