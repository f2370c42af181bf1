#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <memory>

namespace nuvela {

// A single-shot or repeating timer whose time comes from the Clock, so a
// test can move time forward instead of waiting.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ClockTimer() override = default;

    virtual void start(std::chrono::milliseconds interval, bool repeating) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void timeout();
};

// The program's source of time. Everything that waits, schedules or asks
// "how long ago" goes through here; tests install a FakeClock.
class Clock {
public:
    virtual ~Clock() = default;

    // Local wall-clock time.
    virtual QDateTime now() const = 0;
    // Milliseconds since the epoch (the same instant as now()).
    virtual qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
    // Milliseconds on a clock that only moves on, for how long something has
    // waited (the wall clock may be set back or on). Counted from an
    // arbitrary start; a test clock's own time.
    virtual qint64 steadyMs() const { return nowMs(); }

    // Completes after the given time has passed.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;

    // A new stopped timer owned by `parent`.
    virtual ClockTimer *createTimer(QObject *parent) = 0;

    static Clock &instance();
    // Installs a replacement (tests); nullptr restores the system clock.
    // The caller keeps ownership of the replacement.
    static void setInstance(Clock *clock);
};

} // namespace nuvela
