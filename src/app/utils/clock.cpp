#include "utils/clock.h"

#include <QBasicTimer>
#include <QCoro/QCoroTimer>
#include <QTimerEvent>

#include <chrono>

namespace nuvela {
namespace {

// Counts on a basic timer of its own instead of a QTimer child: the backend
// client makes one for every request.
class SystemClockTimer final : public ClockTimer {
public:
    using ClockTimer::ClockTimer;
    void start(std::chrono::milliseconds interval, bool repeating) override
    {
        m_repeating = repeating;
        m_timer.start(int(interval.count()), Qt::CoarseTimer, this);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != m_timer.timerId())
            return ClockTimer::timerEvent(event);
        if (!m_repeating)
            m_timer.stop();
        Q_EMIT timeout();
    }

private:
    QBasicTimer m_timer;
    bool m_repeating = false;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // Read without a local time made and turned back (every request asks).
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    qint64 steadyMs() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override { co_await QCoro::sleepFor(duration); }
    ClockTimer *createTimer(QObject *parent) override { return new SystemClockTimer(parent); }
};

Clock *g_clockOverride = nullptr;

} // namespace

Clock &Clock::instance()
{
    static SystemClock systemClock;
    return g_clockOverride ? *g_clockOverride : systemClock;
}

void Clock::setInstance(Clock *clock)
{
    g_clockOverride = clock;
}

} // namespace nuvela

#include "moc_clock.cpp"
