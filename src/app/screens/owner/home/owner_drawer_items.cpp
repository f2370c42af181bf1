#include "screens/owner/home/owner_drawer_items.h"

#include "services/owner/owner_home_rules.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QStyleOption>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr int kDrawerIconSize = 22;
// The text style of a row's label.
constexpr char16_t kLabelStyle[] = u"bodyMedium";

constexpr int kDrawerIconSide = kDrawerIconSize + 10;

// The size of the picture below at `ratio`, without drawing it.
QSize iconWithBadgeSize(qreal ratio)
{
    return (QSizeF(QSize(kDrawerIconSide, kDrawerIconSide) * ratio) / ratio).toSize();
}

// The icon, with the red badge over its top corner when there is one.
QPixmap iconWithBadge(const QIcon &icon, const QString &badge, qreal ratio)
{
    const int side = kDrawerIconSide;
    QPixmap pm(QSize(side, side) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    icon.paint(&p, QRect(5, 5, kDrawerIconSize, kDrawerIconSize));
    if (!badge.isEmpty()) {
        QFont font = AppTheme::font(u"labelSmall"_s);
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        const int w = std::max(14, QFontMetrics(font).horizontalAdvance(badge) + 6);
        const QRectF pill(side - w, 0, w, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(AppTheme::kCounterSick));
        p.drawRoundedRect(pill, 7, 7);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, badge);
    }
    return pm;
}

} // namespace

// The label's room in the row's layout, taken as a label of the text with
// its width to itself would take it: its text's size at the least, growing
// with the row.
class OwnerDrawerItem::LabelRoom final : public QLayoutItem {
public:
    explicit LabelRoom(const OwnerDrawerItem *row) : m_row(row) { }

    QSize sizeHint() const override { return m_row->labelSize(); }
    QSize minimumSize() const override { return m_row->labelSize(); }
    QSize maximumSize() const override { return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool isEmpty() const override { return false; }
    void setGeometry(const QRect &rect) override { m_rect = rect; }
    QRect geometry() const override { return m_rect; }

private:
    const OwnerDrawerItem *m_row;
    QRect m_rect;
};

OwnerDrawerItem::OwnerDrawerItem(const QString &iconName, const QString &label, qint64 badgeCount,
                                 std::optional<QColor> color, QWidget *parent)
    : QWidget(parent),
      m_label(label),
      m_iconName(iconName),
      m_badge(owner_home::badgeText(badgeCount)),
      m_color(std::move(color))
{
    setObjectName(u"OwnerDrawerItem"_s);
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_Hover);
    // Reached by the keyboard; a click leaves no focus behind, so the row
    // highlighted is the one of the tab shown, not the one tapped last.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 2, 12, 2);
    row->setSpacing(14);
    // The icon's room, as a label of the picture would take it: the
    // picture's size, growing with the row but never below it. A room is
    // no widget, so the layout puts no spacing after it: it is given here.
    // The picture is drawn at the row's first paint: the rows below the
    // drawer's visible part may never be painted.
    showBadge();
    const QSize iconSize = iconWithBadgeSize(devicePixelRatioF());
    m_iconRoom = new QSpacerItem(iconSize.width(), iconSize.height(), QSizePolicy::Minimum, QSizePolicy::Minimum);
    row->addItem(m_iconRoom);
    row->addSpacing(row->spacing());
    m_labelRoom = new LabelRoom(this);
    row->addItem(m_labelRoom);
    row->setStretch(row->count() - 1, 1);
}

void OwnerDrawerItem::setLabelWeight(QFont::Weight weight)
{
    m_labelWeight = weight;
    m_labelSize.reset();
    if (layout())
        layout()->invalidate();
    updateGeometry();
    update();
}

QFont OwnerDrawerItem::labelFont() const
{
    // The label's own font (the row's, in its own weight) with what the
    // application's sheet sets for its text style over it.
    QFont font = this->font();
    if (m_labelWeight)
        font.setWeight(*m_labelWeight);
    if (qApp->styleSheet().isEmpty())
        return font;
    if (const AppTheme::TextStyle *style = AppTheme::textStyle(QString::fromUtf16(kLabelStyle))) {
        font.setPixelSize(AppTheme::scaledPx(style->pixelSize));
        font.setWeight(QFont::Weight(appFontWeight(style->weight)));
    }
    return font;
}

QSize OwnerDrawerItem::labelSize() const
{
    // The row's font is the one its sheet gives it.
    ensurePolished();
    const QFont font = labelFont();
    if (m_labelSize && font == m_measuredFont)
        return *m_labelSize;
    // As QLabel measures a plain text without margins or indent.
    const Qt::LayoutDirection direction = m_label.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags =
        (QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter) & ~Qt::AlignVCenter) | Qt::TextExpandTabs;
    m_measuredFont = font;
    m_labelSize = QFontMetrics(font).boundingRect(0, 0, 2000, 2000, flags, m_label).size();
    return *m_labelSize;
}

bool OwnerDrawerItem::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ApplicationFontChange:
    case QEvent::ScreenChangeInternal:
        // The label measures again at the next ask.
        m_labelSize.reset();
        if (layout())
            layout()->invalidate();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void OwnerDrawerItem::showBadge()
{
    setAccessibleName(m_badge.isEmpty() ? m_label : m_label + u" ("_s + m_badge + u")"_s);
    // Drawn again at the next paint.
    m_iconPixmap = QPixmap();
    if (m_iconRoom)
        update(m_iconRoom->geometry());
}

void OwnerDrawerItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_iconRoom && m_iconPixmap.isNull())
        m_iconPixmap = iconWithBadge(appIcon(m_iconName, m_color.value_or(QColor::fromRgba(AppTheme::kMain))), m_badge,
                                     devicePixelRatioF());
    if (m_iconRoom)
        drawPictureAsLabel(painter, *this, m_iconRoom->geometry(), m_iconPixmap, *this);
    // The label, as a label in its room draws it: in the style's colour (or
    // the row's own) in every state, from the start side its text reads from.
    QStyleOption option;
    option.initFrom(this);
    QPalette palette = option.palette;
    const AppTheme::TextStyle *text = AppTheme::textStyle(QString::fromUtf16(kLabelStyle));
    if (m_color)
        palette.setColor(QPalette::WindowText, *m_color);
    else if (text && !qApp->styleSheet().isEmpty())
        palette.setColor(QPalette::WindowText, QColor::fromRgb(text->color));
    const Qt::LayoutDirection direction = m_label.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter)
        | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    painter.setFont(labelFont());
    style()->drawItemText(&painter, m_labelRoom->geometry(), flags, palette, isEnabled(), m_label,
                          QPalette::WindowText);
}

void OwnerDrawerItem::setBadgeCount(qint64 count)
{
    const QString badge = owner_home::badgeText(count);
    if (badge == m_badge)
        return;
    m_badge = badge;
    showBadge();
}

void OwnerDrawerItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void OwnerDrawerItem::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

OwnerDrawerGroup::OwnerDrawerGroup(const QString &iconName, const QString &title, QWidget *parent)
    : QWidget(parent),
      m_title(title)
{
    setObjectName(u"OwnerDrawerGroup"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new OwnerDrawerItem(iconName, title, 0, std::nullopt, this);
    header->setObjectName(u"OwnerDrawerGroupHeader"_s);
    header->setAccessibleName(title);
    header->setLabelWeight(QFont::DemiBold);
    m_chevron = new QLabel(header);
    m_chevron->setPixmap(appIcon(u"chevron"_s, QColor::fromRgba(AppTheme::kMuted)).pixmap(16, 16));
    header->layout()->addWidget(m_chevron);
    column->addWidget(header);

    m_children = new QWidget(this);
    m_childLayout = new QVBoxLayout(m_children);
    // The children are indented on the start side.
    if (layoutDirection() == Qt::RightToLeft)
        m_childLayout->setContentsMargins(0, 0, 20, 0);
    else
        m_childLayout->setContentsMargins(20, 0, 0, 0);
    m_childLayout->setSpacing(0);
    m_children->hide();
    column->addWidget(m_children);
    connect(header, &OwnerDrawerItem::clicked, this, [this] { setExpanded(!isExpanded()); });
}

void OwnerDrawerGroup::addItem(OwnerDrawerItem *item)
{
    item->setParent(m_children);
    m_childLayout->addWidget(item);
    m_items.append(item);
}

bool OwnerDrawerGroup::isExpanded() const
{
    return !m_children->isHidden();
}

void OwnerDrawerGroup::setExpanded(bool expanded)
{
    m_children->setVisible(expanded);
    m_chevron->setPixmap(appIcon(u"chevron"_s, QColor::fromRgba(AppTheme::kMuted))
                             .pixmap(16, 16)
                             .transformed(QTransform().rotate(expanded ? 180 : 0)));
}

} // namespace nuvela

#include "moc_owner_drawer_items.cpp"
