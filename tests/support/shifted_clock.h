#pragma once

// The clock in place moved a whole number of days on: its sleeps and
// timers, the date and time `days` later. Installs itself as the Clock for
// its lifetime and puts the one before it back after.

#include "utils/clock.h"

namespace nuvela::test {

class ShiftedClock final : public Clock {
public:
    explicit ShiftedClock(int days) : m_base(Clock::instance()), m_days(days) { Clock::setInstance(this); }
    ~ShiftedClock() override { Clock::setInstance(&m_base); }
    ShiftedClock(const ShiftedClock &) = delete;
    ShiftedClock &operator=(const ShiftedClock &) = delete;

    QDateTime now() const override { return m_base.now().addDays(m_days); }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override { return m_base.sleep(duration); }
    ClockTimer *createTimer(QObject *parent) override { return m_base.createTimer(parent); }

private:
    Clock &m_base;
    int m_days = 0;
};

} // namespace nuvela::test
