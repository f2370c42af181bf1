/*
 * Keeps two flags: m_pending for a rebuild still owed, m_queued for a zero timer already under
 * way. Both a request and the view's show event lead through queue() to runIfReady().
 */
#include "widgets/base/deferred_rebuild.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace nuvela {

DeferredRebuild::DeferredRebuild(QWidget *view, std::function<void()> rebuild, std::function<bool()> hold)
    : QObject(view),
      m_view(view),
      m_rebuild(std::move(rebuild)),
      m_hold(std::move(hold))
{
    view->installEventFilter(this);
}

void DeferredRebuild::request()
{
    m_pending = true;
    queue();
}

void DeferredRebuild::queue()
{
    if (m_queued)
        return;
    m_queued = true;
    QTimer::singleShot(0, this, [this] {
        m_queued = false;
        runIfReady();
    });
}

void DeferredRebuild::runIfReady()
{
    // A refused run stays pending, but nothing here polls `hold`: only another request or show
    // tries again.
    if (!m_pending || !m_view->isVisible() || (m_hold && m_hold()))
        return;
    // Cleared first, so a request made during the rebuild is kept.
    m_pending = false;
    m_rebuild();
}

bool DeferredRebuild::eventFilter(QObject *watched, QEvent *event)
{
    // Built after the show has finished, so the rows are laid out once.
    if (watched == m_view && event->type() == QEvent::Show && m_pending)
        queue();
    return QObject::eventFilter(watched, event);
}

} // namespace nuvela
