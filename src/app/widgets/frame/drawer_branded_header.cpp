/*
 * Paints and lays out the parts of a side drawer: a header with a logo band over a dark band, a
 * round user photo, shadowed text and a version line. Header and avatar work alike: the
 * constructor takes a picture from the cache or starts a fetch, the fetch's callback stores the
 * picture and repaints, and the destructor aborts a fetch still under way. The header places its
 * row and logo button by hand, so each change of size or direction must go through
 * placeChildren(). The version line stands apart and opens a diagnostic page after a long press.
 */
#include "widgets/frame/drawer_branded_header.h"

#include "services/shell/app_version.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/network_image_cache.h"
#include "widgets/base/person_avatar.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/frame/navigator.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPainter>
#include <QStyleHints>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr int kRowSideInset = 16;
constexpr int kRowBottomInset = 14;
constexpr int kLogoButtonSide = 32;
constexpr int kLogoButtonInset = 8;
constexpr int kEditButtonSide = 22;

// A small round button with one icon.
QToolButton *roundIconButton(QWidget *parent, const QString &icon, const QColor &glyph, const QColor &background,
                             int side, const QString &tooltip)
{
    auto *button = new QToolButton(parent);
    button->setIcon(appIcon(icon, glyph));
    // The icon takes 55 percent of the side in whole pixels: 17 for a button of 32 and 12 for one
    // of 22.
    button->setIconSize(QSize(side * 55 / 100, side * 55 / 100));
    button->setFixedSize(side, side);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    // A radius of half the side makes the button a circle. The colours are written with their
    // alpha, so a translucent background stays translucent.
    AppTheme::setStyle(button,
                       u"QToolButton { background: %1; border: none; border-radius: %2px; }"
                       u"QToolButton:hover { background: %3; }"_s.arg(background.name(QColor::HexArgb))
                           .arg(side / 2)
                           .arg(background.darker(108).name(QColor::HexArgb)));
    return button;
}

} // namespace

// ---- Header ----

DrawerBrandedHeader::DrawerBrandedHeader(Options options, QWidget *parent)
    : QWidget(parent),
      m_options(std::move(options))
{
    setObjectName(u"DrawerBrandedHeader"_s);
    setFixedHeight(kHeight);
    setMinimumWidth(200);

    m_logoLoadable = isLoadableLogo(m_options.logoUrl);
    if (m_logoLoadable) {
        const QString url = m_options.logoUrl;
        // A cached picture is there for the first paint; the network is asked only when the cache
        // has none.
        m_logo = NetworkImageCache::cached(url);
        if (m_logo.isNull()) {
            m_logoReply = NetworkImageCache::fetch(url, this, [this](const QPixmap &picture) {
                m_logo = picture; // a failure leaves the band empty
                update();
            });
        }
    }

    // The button exists only when a callback was given, so m_changeLogo may be null and
    // placeChildren() checks it.
    if (m_options.onChangeLogo) {
        m_changeLogo =
            roundIconButton(this, u"edit"_s, Qt::white, QColor(kAccent), kLogoButtonSide, u"החלף תמונת מעון"_s);
        m_changeLogo->setObjectName(u"changeLogoButton"_s);
        connect(m_changeLogo, &QToolButton::clicked, this, [this] {
            if (m_options.onChangeLogo)
                m_options.onChangeLogo();
        });
    }

    m_row = new QWidget(this);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_avatar = new DrawerUserAvatar(m_options.photoUrl, m_options.onChangePhoto, m_row);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto *lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    // This stretch and the one after the lines hold the text in the vertical middle, beside the
    // avatar, with or without a subtitle.
    lines->addStretch();
    m_title = new ShadowedText(m_options.title, 1, true, Qt::white, 16, m_row);
    m_title->setObjectName(u"drawerHeaderTitle"_s);
    lines->addWidget(m_title);
    if (!m_options.subtitle.isEmpty()) {
        m_subtitle = new ShadowedText(m_options.subtitle, 2, false, QColor(255, 255, 255, 217), 13, m_row);
        m_subtitle->setObjectName(u"drawerHeaderSubtitle"_s);
        lines->addWidget(m_subtitle);
    }
    lines->addStretch();
    row->addLayout(lines, 1);
    placeChildren();
}

DrawerBrandedHeader::~DrawerBrandedHeader()
{
    // The QPointer turns null when the reply is deleted, so abort() is called only on a reply that
    // still exists.
    if (m_logoReply)
        m_logoReply->abort();
}

bool DrawerBrandedHeader::isLoadableLogo(const QString &logoUrl)
{
    // The comparison is case-sensitive and looks at the beginning only: "https" passes too, while
    // an empty address does not and leads to the placeholder icon.
    return logoUrl.startsWith(u"http"_s);
}

void DrawerBrandedHeader::placeChildren()
{
    // The row is anchored to the bottom edge. With the fixed height of 196 and a row of 52 it
    // begins at 196 - 14 - 52 = 130, just inside the dark band that starts at 124. A taller text
    // block makes the row grow upwards.
    const int rowHeight = qMax(DrawerUserAvatar::kSide, m_row->sizeHint().height());
    const int rowWidth = qMax(0, width() - 2 * kRowSideInset);
    m_row->setGeometry(kRowSideInset, height() - kRowBottomInset - rowHeight, rowWidth, rowHeight);
    if (m_changeLogo) {
        // At the top corner on the reading end side.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // In a header 300 wide the button stands at x = 8 for right-to-left and at 300 - 8 - 32 =
        // 260 for left-to-right.
        const int x = rtl ? kLogoButtonInset : width() - kLogoButtonInset - kLogoButtonSide;
        m_changeLogo->move(x, kLogoButtonInset);
        m_changeLogo->raise();
    }
}

void DrawerBrandedHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void DrawerBrandedHeader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A change of direction moves the logo button to the other corner without any resize, so the
    // placing has to be repeated here.
    if (event->type() == QEvent::LayoutDirectionChange)
        placeChildren();
}

void DrawerBrandedHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect band(0, 0, width(), kLogoBandHeight);
    p.fillRect(band, Qt::white);
    p.fillRect(QRect(0, kLogoBandHeight, width(), height() - kLogoBandHeight), QColor(kDarkBand));
    // Three cases: an address that cannot be loaded shows the icon, a picture at hand is drawn,
    // and a picture that is still loading or has failed leaves the band white.
    if (!m_logoLoadable) {
        const int side = 48;
        appIcon(u"image"_s, QColor(AppTheme::kPlaceholderIcon))
            .paint(&p, QRect(band.center().x() - side / 2, band.center().y() - side / 2, side, side));
    } else if (!m_logo.isNull()) {
        // The logo is scaled to fit whole, without cropping: one of 400 by 200 in a band of 300 by
        // 124 becomes 248 by 124 and is centred, with white at its sides.
        const QSize fitted = m_logo.size().scaled(band.size(), Qt::KeepAspectRatio);
        const QRect target(QPoint(band.center().x() - fitted.width() / 2, band.center().y() - fitted.height() / 2),
                           fitted);
        p.drawPixmap(target, m_logo);
    }
}

// ---- Avatar ----

DrawerUserAvatar::DrawerUserAvatar(const QString &photoUrl, std::function<void()> onChangePhoto, QWidget *parent)
    : QWidget(parent),
      m_url(PersonAvatar::resolvePhotoUrl(photoUrl))
{
    setObjectName(u"drawerUserAvatar"_s);
    setFixedSize(kSide, kSide);
    if (!m_url.isEmpty()) {
        m_photo = NetworkImageCache::cached(m_url);
        if (m_photo.isNull()) {
            m_reply = NetworkImageCache::fetch(m_url, this, [this](const QPixmap &picture) {
                // Cleared whether or not the fetch brought a picture; with a null one the next
                // paint falls through to the person icon.
                m_loading = false;
                m_photo = picture;
                update();
            });
            // When no reply comes back there is nothing to wait for, and the person icon is shown
            // at once.
            m_loading = m_reply != nullptr;
        }
    }
    if (onChangePhoto) {
        m_edit = roundIconButton(this, u"edit"_s, QColor(DrawerBrandedHeader::kAccent), Qt::white, kEditButtonSide,
                                 u"החלפת תמונה"_s);
        m_edit->setObjectName(u"changePhotoButton"_s);
        // The border rule is appended to the style roundIconButton() set. Both rules have the same
        // selector, so the later one wins over "border: none" and the round background stays.
        AppTheme::setStyle(
            m_edit,
            m_edit->styleSheet()
                + u"QToolButton { border: 1px solid %1; }"_s.arg(QColor(DrawerBrandedHeader::kAccent).name()));
        // Overlapping the avatar on its reading start side, at the bottom.
        const bool rtl = parent ? parent->layoutDirection() == Qt::RightToLeft
                                : QGuiApplication::layoutDirection() == Qt::RightToLeft;
        // The offset is 52 - 22 = 30, so the button stands at (30, 30) for right-to-left and at
        // (0, 30) for left-to-right.
        m_edit->move(rtl ? kSide - kEditButtonSide : 0, kSide - kEditButtonSide);
        connect(m_edit, &QToolButton::clicked, this, [callback = std::move(onChangePhoto)] { callback(); });
    }
}

DrawerUserAvatar::~DrawerUserAvatar()
{
    if (m_reply)
        m_reply->abort();
}

void DrawerUserAvatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, kSide, kSide);
    if (!m_photo.isNull()) {
        NetworkImageCache::paintRound(p, circle, m_photo);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(circle);
    // While the photo loads only the white disc is drawn, so the person icon does not flash up
    // just before the photo replaces it.
    if (m_loading)
        return;
    const int glyph = 30;
    appIcon(u"person"_s, QColor(DrawerBrandedHeader::kAccent))
        .paint(&p, QRect((kSide - glyph) / 2, (kSide - glyph) / 2, glyph, glyph));
}

// ---- Shadowed text ----

ShadowedText::ShadowedText(const QString &text, int maxLines, bool bold, QColor color, int pixelSize, QWidget *parent)
    : QWidget(parent),
      m_text(text),
      m_maxLines(qMax(1, maxLines)),
      m_color(std::move(color))
{
    QFont f = font();
    f.setFamilies(AppTheme::fontFamilies());
    // The size is set in pixels after the theme's scaling, so the line heights measured below
    // already include it.
    f.setPixelSize(AppTheme::scaledPx(pixelSize));
    f.setBold(bold);
    setFont(f);
    setAccessibleName(text);
    // The width hint is ignored, so a long title cannot widen the drawer's row; the text takes the
    // width it is given and is cut to fit.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ShadowedText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // A new text may need another number of lines, so the layout is asked for the height again
    // before the repaint.
    updateGeometry();
    update();
}

QStringList ShadowedText::linesFor(int width) const
{
    return elidedLines(m_text, font(), width, m_maxLines);
}

QSize ShadowedText::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The height depends on the current width, since that decides how many lines are needed; a
    // width of 0 is raised to 1 for the calculation. The extra pixel leaves room for the shadow:
    // two lines of 20 give 41.
    const int lines = qMax(1, static_cast<int>(linesFor(qMax(1, width())).size()));
    return {metrics.horizontalAdvance(m_text), metrics.height() * lines + 1};
}

QSize ShadowedText::minimumSizeHint() const
{
    // A minimum width of 0 lets the layout shrink the text as far as it must, while one line with
    // its shadow keeps its height.
    return {0, QFontMetrics(font()).height() + 1};
}

void ShadowedText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetrics metrics(font());
    // The leading edge follows the layout direction, so the text begins at the right in a
    // right-to-left drawer.
    const Qt::Alignment align = Qt::AlignLeading | Qt::AlignVCenter;
    const QStringList lines = linesFor(width());
    // The block of lines stands in the middle of the height it was given.
    int y = qMax(0, (height() - metrics.height() * int(lines.size())) / 2);
    for (const QString &line : lines) {
        const QRect box(0, y, width(), metrics.height());
        // The shadow is the same line drawn one pixel lower, and it has to come first so that the
        // text covers it. A fully transparent colour skips this step.
        if (m_shadow.alpha() > 0) {
            p.setPen(m_shadow);
            p.drawText(box.translated(0, 1), int(align), line);
        }
        p.setPen(m_color);
        p.drawText(box, int(align), line);
        y += metrics.height();
    }
}

// ---- Version line ----

DrawerAppVersionLine::DrawerAppVersionLine(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"DrawerAppVersionLine"_s);
    const QString label = AppVersion::label();
    if (label.isEmpty()) {
        // Nothing to show: the line takes no space.
        setFixedHeight(0);
        hide();
        // Returning here leaves m_text empty and m_pressTimer null, which is why the size hint,
        // painting and mouse handlers check them.
        return;
    }
    m_text = u"Nuvela "_s + label;
    setAccessibleName(m_text);
    QFont f = font();
    f.setFamilies(AppTheme::fontFamilies());
    f.setPixelSize(AppTheme::scaledPx(kPixelSize));
    setFont(f);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pressTimer = Clock::instance().createTimer(this);
    connect(m_pressTimer, &ClockTimer::timeout, this, [this] {
        // Stopped first, so one long press opens the page once even if the button stays down.
        m_pressTimer->stop();
        openDiagnostics();
    });
}

int DrawerAppVersionLine::longPressMs()
{
    return QGuiApplication::styleHints()->mousePressAndHoldInterval();
}

QSize DrawerAppVersionLine::sizeHint() const
{
    if (m_text.isEmpty())
        return {0, 0};
    const QFontMetrics metrics(font());
    // The hint adds 8 pixels to the width and 16 to the height, which gives the small text a
    // larger area to press.
    return {metrics.horizontalAdvance(m_text) + 8, metrics.height() + 16};
}

void DrawerAppVersionLine::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QPainter p(this);
    p.setPen(QColor(AppTheme::kPlaceholderText));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

void DrawerAppVersionLine::mousePressEvent(QMouseEvent *event)
{
    // Only the left button starts the wait. mouseReleaseEvent() stops it, so a press shorter than
    // longPressMs() opens nothing.
    if (m_pressTimer && event->button() == Qt::LeftButton)
        m_pressTimer->start(std::chrono::milliseconds(longPressMs()), false);
    QWidget::mousePressEvent(event);
}

void DrawerAppVersionLine::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressTimer)
        m_pressTimer->stop();
    QWidget::mouseReleaseEvent(event);
}

void DrawerAppVersionLine::openDiagnostics()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    QWidget *page = Navigator::createPage(u"/debug-state"_s);
    // When the navigator makes no page for this route, a placeholder takes its place, so the long
    // press still leads somewhere.
    if (!page)
        page = new PlaceholderPage(u"Debug State"_s);
    navigator->push(page, RouteSettings(u"/debug-state"_s));
}

} // namespace nuvela

#include "moc_drawer_branded_header.cpp"
