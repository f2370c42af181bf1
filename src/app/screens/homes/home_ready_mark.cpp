#include "screens/homes/home_ready_mark.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace nuvela {

HomeReadyMark::HomeReadyMark(QWidget *home) : QObject(home), m_home(home)
{
    home->setProperty("nuvelaBenchReady", false);
}

void HomeReadyMark::waitFor(QCoro::Task<> load)
{
    ++m_pending;
    [](QPointer<HomeReadyMark> self, QCoro::Task<> task) -> QCoro::Task<> {
        co_await std::move(task);
        if (self)
            self->endOne();
    }(this, std::move(load));
}

void HomeReadyMark::seal()
{
    m_sealed = true;
    if (m_pending == 0)
        endOne();
}

void HomeReadyMark::endOne()
{
    if (m_pending > 0)
        --m_pending;
    if (!m_sealed || m_pending > 0 || m_ready || m_settling)
        return;
    if (m_settleFirst) {
        m_settling = true;
        // Rows put into a card on screen show a turn later; the layouts
        // they change ask to be done again one level up at a time.
        QTimer::singleShot(0, this, [this] {
            m_settling = false;
            if (m_pending > 0 || m_ready)
                return;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            markReady();
        });
        return;
    }
    markReady();
}

void HomeReadyMark::markReady()
{
    m_ready = true;
    if (m_home) {
        m_home->setProperty("nuvelaBenchReady", true);
        // The data just shown are painted in the next frame; a strip of
        // the home's own is painted in the same one.
        m_home->update(0, 0, m_home->width(), 1);
    }
    Q_EMIT ready();
}

namespace {

class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget *widget, std::function<void()> work) : QObject(widget), m_work(std::move(work))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, std::move(m_work));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_work;
};

} // namespace

void afterFirstPaint(QWidget *widget, std::function<void()> work)
{
    new FirstPaintWatch(widget, std::move(work));
}

void afterFirstDataOf(QWidget *page, std::function<void()> work)
{
    HomeReadyMark *mark = page ? page->findChild<HomeReadyMark *>() : nullptr;
    auto *home = mark ? qobject_cast<QWidget *>(mark->parent()) : nullptr;
    if (!home || mark->isReady()) {
        work();
        return;
    }
    QObject::connect(
        mark, &HomeReadyMark::ready, home, [home, work = std::move(work)] { afterFirstPaint(home, work); },
        Qt::SingleShotConnection);
}

} // namespace nuvela
