/*
 * Lets code that awaits a ClockConversation run without a user: questions come back at once as
 * nullopt or false, and the warning completes immediately, so a caller takes its path for a
 * declined clock-in.
 */
#pragma once

// A clock screen that is shown and answers nothing.

#include "services/attendance/employee_schedule_clock_in.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace nuvela::test {

class SilentConversation final : public ClockConversation {
public:
    bool isShown() const override { return true; }
    QCoro::Task<std::optional<QString>> chooseUnscheduledReason() override { co_return std::nullopt; }
    QCoro::Task<bool> confirmUnscheduled(QString) override { co_return false; }
    QCoro::Task<bool> openVerifiedClockIn() override { co_return false; }
    QCoro::Task<> showUnderstaffedWarning(UnderstaffedWarning) override { co_return; }
};

} // namespace nuvela::test
