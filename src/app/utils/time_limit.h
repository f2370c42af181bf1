#pragma once

// Waits for a task at most a given time, measured by the Clock.

#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/signal_wait.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace nuvela {

// The task's result, or an AppException with `timeoutText` when it has not
// ended after `limit`. The task itself is not stopped: it runs on and its
// late result is thrown away.
template <typename T>
QCoro::Task<T> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit, QString timeoutText)
{
    struct State {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
    };
    auto state = std::make_shared<State>();
    std::unique_ptr<ClockTimer> timer(Clock::instance().createTimer(nullptr));
    const QPointer<ClockTimer> wake = timer.get();

    auto run = [](QCoro::Task<T> inner, std::shared_ptr<State> s, QPointer<ClockTimer> w) -> QCoro::Task<> {
        try {
            s->value.emplace(co_await std::move(inner));
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
        if (w)
            Q_EMIT w->timeout();
    };
    run(std::move(task), state, wake);

    if (!state->done) {
        timer->start(limit, false);
        co_await nextSignal(timer.get(), &ClockTimer::timeout);
    }
    if (!state->done)
        throw AppException(std::move(timeoutText));
    if (state->error)
        std::rethrow_exception(state->error);
    co_return std::move(*state->value);
}

} // namespace nuvela
