#include "widgets/base/person_avatar.h"

#include "widgets/base/network_image_cache.h"

#include <QNetworkReply>
#include <QPainter>
#include <QTextBoundaryFinder>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

PersonAvatar::PersonAvatar(const QString &name, const QString &photoUrl, qreal radius, QWidget *parent,
                           QColor background, QColor foreground)
    : QWidget(parent),
      m_initial(initialFor(name)),
      m_radius(radius),
      m_background(std::move(background)),
      m_foreground(std::move(foreground))
{
    setFixedSize(sizeHint());
    setAccessibleName(name);
    const QString url = resolvePhotoUrl(photoUrl);
    if (!url.isEmpty())
        load(url);
}

PersonAvatar::~PersonAvatar()
{
    // m_reply is a QPointer, so it reads null once the reply has been deleted, and only a living
    // one is aborted.
    if (m_reply)
        m_reply->abort();
}

QString PersonAvatar::initialFor(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return u"?"_s;
    // A grapheme may span several UTF-16 units: a letter followed by a combining accent is kept
    // whole, where left(1) would drop the accent.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = finder.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1).toUpper();
}

QString PersonAvatar::resolvePhotoUrl(const QString &photoUrl)
{
    const QString url = photoUrl.trimmed();
    if (url.isEmpty())
        return {};
    if (url.startsWith(u"http://"_s) || url.startsWith(u"https://"_s))
        return url;
    // Tested before the single slash, which would match these addresses too and put the site's
    // base in front of them.
    if (url.startsWith(u"//"_s))
        return u"https:"_s + url;
    if (url.startsWith(u'/')) {
        QString base = QString::fromUtf8(NUVELA_SITE_URL);
        // Slashes ending the base are dropped because the path brings its own.
        while (base.endsWith(u'/'))
            base.chop(1);
        return base + url;
    }
    return url;
}

QSize PersonAvatar::sizeHint() const
{
    // Rounded up so that a fractional circle fits: a radius of 20.3 gives 40.6, so a side of 41.
    const int side = qCeil(m_radius * 2);
    return {side, side};
}

void PersonAvatar::load(const QString &url)
{
    // Avatars of every list share one client with a disk cache, and decoded
    // pictures are kept for the run.
    m_photo = NetworkImageCache::cached(url);
    if (!m_photo.isNull())
        return;
    m_reply = NetworkImageCache::fetch(url, this, [this](const QPixmap &picture) {
        m_loading = false;
        m_photo = picture;
        update();
    });
    // Without a reply nothing is under way, so the initial is painted and not the arc.
    m_loading = m_reply != nullptr;
}

void PersonAvatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, m_radius * 2, m_radius * 2);
    if (!m_photo.isNull()) {
        NetworkImageCache::paintRound(p, circle, m_photo);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    p.drawEllipse(circle);
    if (m_loading) {
        p.setPen(QPen(m_foreground, 2));
        p.setBrush(Qt::NoBrush);
        const qreal r = m_radius / 2;
        // drawArc counts in sixteenths of a degree, so this is three quarters of a circle. With a
        // radius of 20 it lies in a 20 by 20 square starting at (10, 10).
        p.drawArc(QRectF(m_radius - r, m_radius - r, 2 * r, 2 * r), 0, 270 * 16);
        return;
    }
    QFont f = font();
    f.setBold(true);
    // A radius of 20 gives 17 pixels; the lower bound of 1 is there because QFont takes no pixel
    // size of zero or less.
    f.setPixelSize(qMax(1, qRound(m_radius * 0.85)));
    p.setFont(f);
    p.setPen(m_foreground);
    p.drawText(circle, Qt::AlignCenter, m_initial);
}

} // namespace nuvela

#include "moc_person_avatar.cpp"
