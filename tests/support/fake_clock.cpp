/*
 * Keeps time as one stored value. Sleeps and timers are parked with an absolute due time, and
 * advance() jumps to the earliest one, wakes the sleeps due there, then fires the timers and runs
 * the event loop. It then searches again, so work begun by a wake-up can itself fall due within
 * the same call.
 */
#include "support/fake_clock.h"
#include "utils/signal_wait.h"

#include <QCoreApplication>

namespace nuvela::test {

struct FakeClock::Waiter : QObject {
    Q_OBJECT
public:
    qint64 dueMs = 0;
Q_SIGNALS:
    void woken();
};

class FakeClock::Timer final : public ClockTimer {
public:
    Timer(FakeClock *clock, QObject *parent) : ClockTimer(parent), m_clock(clock) { }
    void start(std::chrono::milliseconds interval, bool repeating) override
    {
        m_interval = interval.count();
        m_repeating = repeating;
        // A timer that outlives its clock (a request still winding down
        // after the test ended) never fires.
        if (!m_clock) {
            m_active = false;
            return;
        }
        m_dueMs = m_clock->nowMs() + m_interval;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    FakeClock *m_clock;
    qint64 m_interval = 0;
    qint64 m_dueMs = 0;
    bool m_repeating = false;
    bool m_active = false;
};

FakeClock::FakeClock(QDateTime start) : m_now(std::move(start))
{
    Clock::setInstance(this);
}

FakeClock::~FakeClock()
{
    for (const auto &t : std::as_const(m_timers)) {
        if (t) {
            t->m_clock = nullptr;
            t->m_active = false;
        }
    }
    Clock::setInstance(nullptr);
}

QCoro::Task<> FakeClock::sleep(std::chrono::milliseconds duration)
{
    m_sleepLog.append(duration.count());
    auto waiter = std::make_shared<Waiter>();
    waiter->dueMs = nowMs() + duration.count();
    // Shared with the suspended coroutine, so the waiter outlives its removal from the list.
    m_waiters.append(waiter);
    co_await nextSignal(waiter.get(), &Waiter::woken);
}

ClockTimer *FakeClock::createTimer(QObject *parent)
{
    auto *timer = new Timer(this, parent);
    m_timers.append(timer);
    return timer;
}

int FakeClock::pendingSleeps() const
{
    return int(m_waiters.size());
}

void FakeClock::advance(qint64 ms)
{
    const qint64 target = nowMs() + ms;
    for (;;) {
        // The earliest sleep or timer that falls due by the target.
        qint64 next = target + 1;
        for (const auto &w : m_waiters)
            next = std::min(next, w->dueMs);
        for (const auto &t : m_timers)
            if (t && t->m_active)
                next = std::min(next, t->m_dueMs);
        if (next > target)
            break;
        // An entry can already be overdue, for instance after setNow() moved ahead; the clock must
        // not step back to it.
        m_now = QDateTime::fromMSecsSinceEpoch(std::max(next, nowMs()));
        const qint64 nowValue = nowMs();

        // Due waiters leave the list before any is woken, since a resumed coroutine may sleep
        // again and append to it.
        QList<std::shared_ptr<Waiter>> due;
        for (auto it = m_waiters.begin(); it != m_waiters.end();) {
            if ((*it)->dueMs <= nowValue) {
                due.append(*it);
                it = m_waiters.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto &w : due)
            Q_EMIT w->woken();

        // A copy, because a timeout handler may create timers while this loop runs.
        const auto timers = m_timers;
        for (const auto &t : timers) {
            if (t && t->m_active && t->m_dueMs <= nowValue) {
                // The next due time counts from the last one: a 400 ms timer started at 0 fires at
                // 400 and 800 during advance(1000) and is next due at 1200. The step of at least 1
                // ms keeps a zero interval from holding the loop forever.
                if (t->m_repeating)
                    t->m_dueMs += std::max<qint64>(1, t->m_interval);
                else
                    t->m_active = false;
                Q_EMIT t->timeout();
            }
        }
        m_timers.removeAll(QPointer<Timer>());
        QCoreApplication::processEvents();
    }
    // Covers the time left after the last event, such as from 800 to 1000.
    m_now = QDateTime::fromMSecsSinceEpoch(target);
    QCoreApplication::processEvents();
}

} // namespace nuvela::test

#include "fake_clock.moc"
