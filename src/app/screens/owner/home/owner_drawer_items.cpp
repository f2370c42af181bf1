#include "screens/owner/home/owner_drawer_items.h"

#include "services/owner/owner_home_rules.h"
#include "theme/theme.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/layout_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr int kDrawerIconSize = 22;

// The icon, with the red badge over its top corner when there is one.
QPixmap iconWithBadge(const QIcon &icon, const QString &badge, qreal ratio)
{
    const int side = kDrawerIconSize + 10;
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
    showBadge();
    const QSize iconSize = m_iconPixmap.deviceIndependentSize().toSize();
    m_iconRoom = new QSpacerItem(iconSize.width(), iconSize.height(), QSizePolicy::Minimum, QSizePolicy::Minimum);
    row->addItem(m_iconRoom);
    row->addSpacing(row->spacing());
    auto *text = new LineLabel(label, this);
    text->setObjectName(u"OwnerDrawerItemLabel"_s);
    text->setProperty("textStyle", u"bodyMedium"_s);
    if (m_color)
        AppTheme::setStyle(text, u"color: %1;"_s.arg(m_color->name()));
    row->addWidget(text, 1);
}

void OwnerDrawerItem::showBadge()
{
    setAccessibleName(m_badge.isEmpty() ? m_label : m_label + u" ("_s + m_badge + u")"_s);
    const QColor iconColor = m_color.value_or(QColor::fromRgba(AppTheme::kMain));
    m_iconPixmap = iconWithBadge(appIcon(m_iconName, iconColor), m_badge, devicePixelRatioF());
    if (m_iconRoom)
        update(m_iconRoom->geometry());
}

void OwnerDrawerItem::paintEvent(QPaintEvent *)
{
    if (!m_iconRoom || m_iconPixmap.isNull())
        return;
    QPainter painter(this);
    drawPictureAsLabel(painter, *this, m_iconRoom->geometry(), m_iconPixmap, *this);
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
    if (auto *label = header->findChild<QLabel *>(u"OwnerDrawerItemLabel"_s)) {
        QFont font = label->font();
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
    }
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
