#pragma once

#include "utils/clock.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace nuvela::test {

// A clock that stands still until the test moves it. Sleeps and timers end
// in due order while advance() passes their time. Installs itself as the
// Clock for its lifetime.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    ~FakeClock() override;

    QDateTime now() const override { return m_now; }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
    ClockTimer *createTimer(QObject *parent) override;

    // Moves time forward by `ms`, waking sleeps and firing timers that fall
    // due on the way (in order), and lets the event loop run after each.
    void advance(qint64 ms);
    void advance(std::chrono::milliseconds ms) { advance(static_cast<qint64>(ms.count())); }
    void setNow(const QDateTime &now) { m_now = now; }

    // The durations of every sleep started so far, in order.
    QList<qint64> sleeps() const { return m_sleepLog; }
    int pendingSleeps() const;

    class Timer;

private:
    struct Waiter;
    QDateTime m_now;
    QList<std::shared_ptr<Waiter>> m_waiters;
    QList<QPointer<Timer>> m_timers;
    QList<qint64> m_sleepLog;
    friend class Timer;
};

} // namespace nuvela::test
