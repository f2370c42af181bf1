/*
 * Measures and places wrapped rows with one walk, arrange(): heightForWidth() runs it without
 * placing, setGeometry() runs it to move the items, so the height asked for and the rows shown
 * follow the same rule. The layout owns the items handed to addItem() until takeAt() gives them
 * up.
 */
#include "widgets/base/flow_layout.h"

#include <QStyle>
#include <QWidget>

namespace nuvela {

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool rightToLeft = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = 0;
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        const QSize hint = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        // In an area 100 wide with spacing 8 and items 40 wide, x runs 0, 48, 96; 96 + 40 passes
        // 100, so the third item starts a new row. The x > 0 test keeps a row's first item from
        // wrapping and leaving an empty row above it.
        if (x > 0 && x + hint.width() > area.width()) {
            x = 0;
            y += rowHeight + m_spacing;
            rowHeight = 0;
        }
        if (place) {
            // right() is the last pixel inside, hence the + 1: in an area from 0, 100 wide, a
            // first item 40 wide starts at 60.
            const int left = rightToLeft ? area.right() + 1 - x - hint.width() : area.x() + x;
            item->setGeometry(QRect(QPoint(left, y), hint));
        }
        x += hint.width() + m_spacing;
        rowHeight = std::max(rowHeight, hint.height());
    }
    const QMargins margins = contentsMargins();
    return y + rowHeight - rect.y() + margins.bottom();
}

} // namespace nuvela
