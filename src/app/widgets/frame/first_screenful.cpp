#include "widgets/frame/first_screenful.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPoint>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace nuvela {

FirstScreenful::FirstScreenful(QVBoxLayout *column, QObject *parent)
    : QObject(parent),
      m_column(column),
      m_owner(column->parentWidget())
{
}

void FirstScreenful::begin(bool defer, int above)
{
    stopWatching();
    m_waiting.clear();
    m_filled = above;
    m_defer = defer;
    // What stands above may fill the window already.
    m_full = defer && m_filled >= m_owner->window()->height();
    m_ended = false;
}

void FirstScreenful::place(Make make, Placed placed)
{
    if (m_full) {
        m_waiting.push_back({std::move(make), std::move(placed)});
        return;
    }
    QWidget *row = make();
    add(row, placed, m_ended ? m_column->count() - 1 : -1);
    if (!m_defer || !row || (row->testAttribute(Qt::WA_WState_ExplicitShowHide) && row->isHidden()))
        return;
    // Polished now rather than at the show: the height it asks for is the
    // one it will have (and the layout keeps it for its first pass).
    row->ensurePolished();
    if (QLayoutItem *item = m_column->itemAt(m_column->indexOf(row)))
        m_filled += item->sizeHint().height() + m_column->spacing();
    if (m_filled >= m_owner->window()->height())
        m_full = true;
}

int FirstScreenful::heightOfRows(const QVBoxLayout *column, int end)
{
    int height = column->contentsMargins().top();
    for (int i = 0; i < std::min(end, column->count()); ++i) {
        QLayoutItem *item = column->itemAt(i);
        if (QWidget *widget = item->widget()) {
            if (widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden())
                continue;
            widget->ensurePolished();
        }
        height += item->sizeHint().height() + column->spacing();
    }
    return height;
}

int FirstScreenful::heightAbove(const QWidget *place)
{
    if (!place || !place->isVisible())
        return 0;
    return std::max(0, place->mapTo(place->window(), QPoint(0, 0)).y());
}

void FirstScreenful::end()
{
    m_column->addStretch();
    m_ended = true;
}

void FirstScreenful::finish()
{
    stopWatching();
    std::vector<Waiting> waiting = std::exchange(m_waiting, {});
    m_full = false;
    m_defer = false;
    if (waiting.empty())
        return;
    // A row shown on its own lays itself out at a new widget's size and
    // has the column lay out every row again. The rows made here start at
    // the column's width, and the column lays them out once, after the
    // last of them (a column not on screen, when it is shown).
    const bool shown = m_owner->isVisible();
    const int width = shown ? m_column->contentsRect().width() : 0;
    const bool enabled = m_column->isEnabled();
    m_column->setEnabled(false);
    for (Waiting &row : waiting) {
        QWidget *made = row.make();
        if (made && width > 0)
            made->resize(width, made->height());
        add(made, row.placed, m_ended ? m_column->count() - 1 : -1);
    }
    m_column->setEnabled(enabled);
    if (shown)
        m_column->activate();
}

void FirstScreenful::add(QWidget *row, const Placed &placed, int at)
{
    if (!row)
        return;
    if (at < 0)
        m_column->addWidget(row);
    else
        m_column->insertWidget(at, row);
    if (placed)
        placed(row);
    // A column on screen shows its new row in the same frame.
    if (m_owner->isVisible() && !row->testAttribute(Qt::WA_WState_ExplicitShowHide))
        row->show();
}

void FirstScreenful::finishWhenReachedAfterPaintOf(QWidget *widget)
{
    if (m_paintedFirst == widget)
        return;
    if (m_paintedFirst)
        m_paintedFirst->removeEventFilter(this);
    m_paintedFirst = widget;
    if (widget)
        widget->installEventFilter(this);
}

void FirstScreenful::finishWhenReached()
{
    if (m_waiting.empty() || m_area)
        return;
    // The scroll area whose viewport shows the column.
    QAbstractScrollArea *area = nullptr;
    for (QWidget *up = m_owner->parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QAbstractScrollArea *>(up);
    QScrollBar *bar = area ? area->verticalScrollBar() : nullptr;
    // A screen reader reads the whole column, not the part on screen.
    // And a column already scrolled has been reached.
    if (!area || QAccessible::isActive() || bar->value() > 0) {
        finish();
        return;
    }
    m_area = area;
    m_viewport = area->viewport();
    m_bar = bar;
    m_watchedHeight = m_viewport->height();
    m_viewport->installEventFilter(this);
    bar->installEventFilter(this);
    // Any move of the column (the keys, a widget scrolled into sight) makes
    // them in the same turn, before the part moved into sight is painted.
    m_scrolled = connect(bar, &QScrollBar::valueChanged, this, [this] { finish(); });
    m_focused = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && m_area && m_area->isAncestorOf(now))
            finish();
    });
}

void FirstScreenful::stopWatching()
{
    disconnect(m_scrolled);
    disconnect(m_focused);
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    if (m_bar)
        m_bar->removeEventFilter(this);
    m_area = nullptr;
    m_viewport = nullptr;
    m_bar = nullptr;
}

bool FirstScreenful::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_paintedFirst && event->type() == QEvent::Paint && !m_finishQueued) {
        m_paintedFirst->removeEventFilter(this);
        m_paintedFirst = nullptr;
        m_finishQueued = true;
        // Once the frame being painted is on screen.
        QTimer::singleShot(0, this, [this] {
            m_finishQueued = false;
            finishWhenReached();
        });
    } else if (m_viewport && watched == m_viewport) {
        // The wheel, before it scrolls; an area taller than when the watch
        // began, before it shows the room below the rows made (a resize held
        // back while the area was hidden knows no old size of its own).
        const bool taller =
            event->type() == QEvent::Resize && static_cast<QResizeEvent *>(event)->size().height() > m_watchedHeight;
        if (event->type() == QEvent::Wheel || taller)
            finish();
    } else if (m_bar && watched == m_bar && event->type() == QEvent::MouseButtonPress) {
        // Before a drag of the bar, so that it moves over the whole column.
        finish();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nuvela
