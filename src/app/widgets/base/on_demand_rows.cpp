#include "widgets/base/on_demand_rows.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace nuvela {

namespace {

// Before the list is on screen its viewport has no height of its own yet.
constexpr int kFallbackScreenHeight = 900;
// A list this short is made whole at once, however little of it shows.
constexpr int kWholeListRows = 40;

} // namespace

OnDemandRows::OnDemandRows(QScrollArea *scroll, QVBoxLayout *list) : QObject(scroll), m_scroll(scroll), m_list(list)
{
    m_viewport = scroll->viewport();
    m_viewport->installEventFilter(this);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { topUp(); });
    // Laid out, the rows may turn out shorter than their estimate.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { topUp(); });
}

void OnDemandRows::fill(int count, std::function<QWidget *(int, QWidget *)> make)
{
    m_make = std::move(make);
    m_count = std::max(0, count);
    m_made = 0;
    m_madeHeight = 0;
    m_list->addStretch();
    makeUntil(std::min(m_count, kWholeListRows) - 1, 2 * screenHeight());
}

int OnDemandRows::screenHeight() const
{
    const int height = m_scroll->viewport()->height();
    return m_scroll->isVisible() && height > 0 ? height : kFallbackScreenHeight;
}

void OnDemandRows::topUp()
{
    if (m_made >= m_count)
        return;
    // Rows reach at least one screen below what is shown. The heights of
    // the rows made are estimates, so a list shown near its end makes the
    // next screenful whatever they add up to.
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    const int screen = screenHeight();
    const int wanted = bar->value() + 2 * screen;
    const bool nearEnd = m_scroll->isVisible() && bar->maximum() - bar->value() < screen;
    if (nearEnd || m_madeHeight < wanted)
        makeUntil(-1, std::max(screen, wanted - m_madeHeight));
}

void OnDemandRows::makeUntil(int index, int extraHeight)
{
    if (!m_make)
        return;
    QWidget *parent = m_list->parentWidget();
    // The stretch stays last.
    const int stretchAt = m_list->count() - 1;
    int inserted = 0;
    int grown = 0;
    const int spacing = std::max(0, m_list->spacing());
    while (m_made < m_count && (m_made <= index || grown < extraHeight)) {
        QWidget *row = m_make(m_made, parent);
        ++m_made;
        if (!row)
            continue;
        m_list->insertWidget(stretchAt + inserted, row);
        ++inserted;
        const int height = row->sizeHint().height() + spacing;
        grown += height;
        m_madeHeight += height;
    }
}

bool OnDemandRows::eventFilter(QObject *watched, QEvent *event)
{
    // A taller window shows more of the list.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && watched == m_viewport)
        topUp();
    return QObject::eventFilter(watched, event);
}

} // namespace nuvela
