#include "utils/clock.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace nuvela {
namespace {

class SystemClockTimer final : public ClockTimer {
public:
    explicit SystemClockTimer(QObject *parent) : ClockTimer(parent)
    {
        connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
    }
    void start(std::chrono::milliseconds interval, bool repeating) override
    {
        m_timer.setSingleShot(!repeating);
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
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
