/*
 * Loads a logo once, at construction, and paints the box according to m_state. An address is
 * resolved first; an empty one leaves the placeholder, a cached picture is shown at once, and
 * otherwise a fetch starts whose callback sets the final state and repaints. Whether a tap action
 * was given decides the rest: it enlarges the widget to make room for the badge, and turns on
 * mouse, keyboard and focus handling.
 */
#include "widgets/media/daycare_logo_box.h"

#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/network_image_cache.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr int kLogoBadgeSize = 28;
constexpr int kBadgeOverhang = 6;
constexpr int kInnerSpace = 8;

// The site that serves the backend: its base address without the REST path.
QString siteOrigin()
{
    QString site = ApiCore::baseUrl();
    const QString api = u"/wp-json/nuvela/v1"_s;
    if (site.endsWith(api))
        site.chop(api.size());
    // Trailing slashes go because resolve() appends a path that already starts with one, and the
    // result would otherwise contain two in a row.
    while (site.endsWith(u'/'))
        site.chop(1);
    return site;
}

} // namespace

DaycareLogoBox::DaycareLogoBox(const QString &logoUrl, int width, int height, std::function<void()> onTap,
                               QWidget *parent)
    : QWidget(parent),
      m_url(resolve(logoUrl)),
      m_frame(width, height),
      m_onTap(std::move(onTap))
{
    setObjectName(u"DaycareLogoBox"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // sizeHint() depends on m_onTap, which the initializer list has already set. A 220 by 130
    // frame stays that size without an action and becomes 232 by 142 with one.
    setFixedSize(sizeHint());
    setAccessibleName(u"לוגו המעון"_s);
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    if (m_url.isEmpty())
        return;
    if (const QPixmap held = NetworkImageCache::cached(m_url); !held.isNull()) {
        m_picture = held;
        m_state = State::shown;
        return;
    }
    m_state = State::loading;
    QPointer<DaycareLogoBox> self(this);
    // The callback holds a QPointer instead of a bare this, so a result that arrives after the box
    // is gone is dropped.
    m_reply = NetworkImageCache::fetch(m_url, this, [self](const QPixmap &picture) {
        if (!self)
            return;
        self->m_picture = picture;
        self->m_state = picture.isNull() ? State::broken : State::shown;
        self->update();
    });
    if (!m_reply)
        m_state = State::broken;
}

DaycareLogoBox::~DaycareLogoBox()
{
    // A download still under way is of no use to a destroyed box. The QPointer reads as null if
    // the reply has already been deleted.
    if (m_reply)
        m_reply->abort();
}

QString DaycareLogoBox::resolve(const QString &logoUrl)
{
    const QString url = logoUrl.trimmed();
    if (url.isEmpty())
        return {};
    if (url.startsWith(u"http://"_s) || url.startsWith(u"https://"_s))
        return url;
    // This test must come before the single slash below, which would also match "//" and wrongly
    // put the site in front of an address that names its own host.
    if (url.startsWith(u"//"_s))
        return u"https:"_s + url;
    if (url.startsWith(u'/'))
        return siteOrigin() + url;
    return url;
}

QSize DaycareLogoBox::sizeHint() const
{
    const int extra = m_onTap ? 2 * kBadgeOverhang : 0;
    return m_frame + QSize(extra, extra);
}

QRect DaycareLogoBox::frameRect() const
{
    const int inset = m_onTap ? kBadgeOverhang : 0;
    return QRect(QPoint(inset, inset), m_frame);
}

void DaycareLogoBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel border on whole pixels, so it is drawn sharp and
    // stays inside the frame.
    const QRectF frame = QRectF(frameRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgb(AppTheme::kDivider), 1));
    painter.setBrush(QColor::fromRgb(AppTheme::kSurface));
    painter.drawRoundedRect(frame, AppTheme::Radius::m, AppTheme::Radius::m);

    const QRect inner = frameRect().adjusted(kInnerSpace, kInnerSpace, -kInnerSpace, -kInnerSpace);
    const auto drawIcon = [&](const QString &name, int side) {
        const QRect box(inner.center() - QPoint(side / 2, side / 2), QSize(side, side));
        appIcon(name, QColor::fromRgb(AppTheme::kDivider)).paint(&painter, box);
    };
    switch (m_state) {
    case State::placeholder:
        drawIcon(u"image"_s, 36);
        break;
    case State::broken:
        drawIcon(u"error"_s, 32);
        break;
    case State::loading:
        break;
    case State::shown: {
        // Scaling goes both ways within the 204 by 114 area a default frame leaves: a 400 by 100
        // picture becomes 204 by 51, and a 50 by 50 one grows to 114 by 114.
        const QSize fitted = m_picture.size().scaled(inner.size(), Qt::KeepAspectRatio);
        const QRect target(inner.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(target), 6, 6);
        // The clip is undone by restore(); left in place, it would also cut off the badge painted
        // afterwards.
        painter.save();
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(target, m_picture);
        painter.restore();
        break;
    }
    }

    if (!m_onTap)
        return;
    // The badge overlaps the lower end corner (the left one in right to left).
    const QRect f = frameRect();
    // QRect::right() is the last pixel inside, hence the + 1. With the default frame at (6, 6),
    // right() is 225 and x is 225 + 6 - 28 + 1 = 204, so the badge ends on pixel 231, the last of
    // the 232-wide widget. In right to left x is 0.
    const int x = isRightToLeft() ? f.left() - kBadgeOverhang : f.right() + kBadgeOverhang - kLogoBadgeSize + 1;
    const QRect badge(x, f.bottom() + kBadgeOverhang - kLogoBadgeSize + 1, kLogoBadgeSize, kLogoBadgeSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(badge.translated(0, 1));
    painter.setBrush(QColor::fromRgb(AppTheme::kMain));
    painter.drawEllipse(badge);
    appIcon(u"edit"_s, Qt::white).paint(&painter, badge.adjusted(6, 6, -6, -6));
}

void DaycareLogoBox::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the box does not count, so dragging away before letting go cancels the
    // tap.
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DaycareLogoBox::keyPressEvent(QKeyEvent *event)
{
    if (m_onTap && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace nuvela
