#pragma once

// When a role home shows its first data. The home's property
// "nuvelaBenchReady" (read by the measuring hook, host/paint_probe.h) is
// false from the home's making until every first load it waits for has
// ended, whatever the outcome, and true from then on; the frame that shows
// the last of them paints the home too, so that frame is the one counted.
// Also: a piece of work run once the home has first been painted.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace nuvela {

class HomeReadyMark : public QObject {
    Q_OBJECT
public:
    explicit HomeReadyMark(QWidget *home);

    // One more first load to wait for: it ends at the first `signal` of
    // `sender`, or when the sender goes; nothing is waited for when
    // `running` is false (the load has ended already).
    template <typename Sender, typename Signal>
    void waitFor(const Sender *sender, Signal signal, bool running = true)
    {
        if (!sender || !running)
            return;
        ++m_pending;
        auto ended = std::make_shared<bool>(false);
        const auto end = [this, ended] {
            if (*ended)
                return;
            *ended = true;
            endOne();
        };
        connect(sender, signal, this, end, Qt::SingleShotConnection);
        connect(sender, &QObject::destroyed, this, end, Qt::SingleShotConnection);
    }
    // One more first load to wait for: the task's end.
    void waitFor(QCoro::Task<> load);
    // Every wait has been given: the home is ready once they have ended.
    void seal();
    // The home is marked ready a turn after its last wait ends, once what
    // the last answers left queued (their layouts among it) has been done:
    // the frame that shows the data shows them laid out, not in the room
    // of the loading look.
    void settleFirst() { m_settleFirst = true; }
    bool isReady() const { return m_ready; }

Q_SIGNALS:
    void ready();

private:
    void endOne();
    void markReady();

    QPointer<QWidget> m_home;
    int m_pending = 0;
    bool m_sealed = false;
    bool m_ready = false;
    bool m_settleFirst = false;
    bool m_settling = false;
};

// Runs `work` once, at the turn of the event loop after the first paint of
// `widget` (nothing when the widget goes first).
void afterFirstPaint(QWidget *widget, std::function<void()> work);

// Runs `work` once, at the turn after the frame that first shows the data
// of the home in `page` (or `page` itself); at once when `page` holds no
// home still waiting for its data; nothing when the home goes first.
void afterFirstDataOf(QWidget *page, std::function<void()> work);

} // namespace nuvela
