#pragma once

// The result of a coroutine whose work needs no event loop (a reader over
// the preferences store): run to its end where it is called, without the
// nested event loop QCoro::waitFor makes for each call. A coroutine that
// waits after all is a finding: a run does not wait on an event loop.

#include "support/fuzz_support.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <type_traits>

namespace nuvela::fuzz {

namespace detail {

template <typename T>
QCoro::Task<> awaitInto(QCoro::Task<T> task, std::optional<T> &out)
{
    out = co_await task;
}

inline QCoro::Task<> awaitInto(QCoro::Task<> task, bool &done)
{
    co_await task;
    done = true;
}

} // namespace detail

template <typename T>
T finished(QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T>) {
        bool done = false;
        QCoro::Task<> runner = detail::awaitInto(std::move(task), done);
        require(done, "a coroutine of the reader waits on the event loop");
    } else {
        std::optional<T> out;
        QCoro::Task<> runner = detail::awaitInto(std::move(task), out);
        require(out.has_value(), "a coroutine of the reader waits on the event loop");
        return std::move(*out);
    }
}

} // namespace nuvela::fuzz
