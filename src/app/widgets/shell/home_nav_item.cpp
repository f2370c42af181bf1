/*
 * Paints a navigation entry by hand and reports taps. m_emphasis, between 0 and 1, drives the
 * background tint, the label colour and the icon's opacity, while the icon itself and the bold
 * font switch at once with m_selected. A tap or key only emits tapped(); the selection changes
 * when the owner calls setSelected(). setUpNavStrip() prepares the bar and the row such entries
 * are laid in.
 */
#include "widgets/shell/home_nav_item.h"

#include "theme/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr int kNavIconSize = 22;
const QColor kNavAccent = QColor::fromRgb(AppTheme::kMain);
const QColor kNavGrey(0x8896A6);

QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(
        from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
        from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

} // namespace

// m_emphasis starts at its final value, so an entry created as selected is drawn that way without
// a fade.
HomeNavItem::HomeNavItem(QIcon icon, QIcon selectedIcon, QString label, bool selected, QWidget *parent)
    : QWidget(parent),
      m_icon(std::move(icon)),
      m_selectedIcon(std::move(selectedIcon)),
      m_label(std::move(label)),
      m_selected(selected),
      m_emphasis(selected ? 1 : 0)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(m_label);
    setToolTip(m_label);
    // The ignored width lets the row give an entry whatever room there is, so a long label is cut
    // instead of widening its entry.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void HomeNavItem::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    // Two running animations would both write m_emphasis. The stopped one deletes itself, which is
    // why m_animation is a guarded pointer.
    if (m_animation)
        m_animation->stop();
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(200);
    // Starts from the present value, so a change reversed at 0.3 runs from 0.3 back to 0. Both
    // ends must be doubles for the animation to interpolate between them.
    animation->setStartValue(m_emphasis);
    animation->setEndValue(selected ? 1.0 : 0.0);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_emphasis = value.toReal();
        update();
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QSize HomeNavItem::sizeHint() const
{
    return {72, 60};
}

QSize HomeNavItem::minimumSizeHint() const
{
    return {40, 60};
}

void HomeNavItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    if (m_emphasis > 0) {
        QColor tint = kNavAccent;
        tint.setAlphaF(0.12 * m_emphasis);
        QPainterPath path;
        path.addRoundedRect(box, 12, 12);
        painter.fillPath(path, tint);
    }
    const QColor color = mix(kNavGrey, kNavAccent, m_emphasis);
    const QIcon &icon = m_selected ? m_selectedIcon : m_icon;
    // For an entry of 72 by 60 the box is 64 by 52 at (4, 4), so the icon lies at (25, 10) and
    // ends at row 31; the label starts at 35 and its 16 rows stay inside the box.
    const QRect iconRect(int(box.center().x()) - kNavIconSize / 2, int(box.top()) + 6, kNavIconSize, kNavIconSize);
    // The icons come tinted; the colour shift shows through the opacity.
    painter.setOpacity(0.75 + 0.25 * m_emphasis);
    icon.paint(&painter, iconRect);
    painter.setOpacity(1);
    QFont font = AppTheme::font(u"bodySmall"_s);
    font.setPointSizeF(10 * AppTheme::currentTextScale());
    font.setBold(m_selected);
    painter.setFont(font);
    painter.setPen(color);
    const QRect textRect(int(box.left()) + 2, iconRect.bottom() + 4, int(box.width()) - 4, 16);
    // The strip repaints under every change of the page above it.
    const int dpi = painter.device()->logicalDpiX();
    // The fitted text depends on these three values, as the label does not change after
    // construction. Selecting the entry makes the font bold and so causes a new fit; the initial
    // width of -1 does so for the first paint.
    if (m_elidedWidth != textRect.width() || m_elidedDpi != dpi || m_elidedFont != painter.font()) {
        m_elided = painter.fontMetrics().elidedText(m_label, Qt::ElideRight, textRect.width());
        m_elidedWidth = textRect.width();
        m_elidedDpi = dpi;
        m_elidedFont = painter.font();
    }
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, m_elided);
}

void HomeNavItem::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the entry cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void HomeNavItem::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

// `strip` needs its object name before this call, because the style selector is built from it, and
// must not have a layout yet, since the row is installed as its layout.
QHBoxLayout *setUpNavStrip(QWidget *strip)
{
    strip->setAutoFillBackground(true);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, Qt::white);
    strip->setPalette(palette);
    // A line along the top (a shadow effect would be painted over the
    // dialogs that lie on the page).
    strip->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(strip,
                       u"#"_s + strip->objectName() + u" { background: @surface; border-top: 1px solid @border; }"_s);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(6, 4, 6, 6);
    row->setSpacing(2);
    return row;
}

} // namespace nuvela

#include "moc_home_nav_item.cpp"
