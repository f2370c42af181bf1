#pragma once

// Runs a coroutine to its end from a test and keeps what it ended with,
// value or error (QCoro::waitFor would hang on an error).
//
//   auto out = runTask(api.ownerGetDashboard(u"tok"_s));
//   QVERIFY(out.ok());
//   QCOMPARE(out.value->value(u"x"_s).toInt(), 1);
//   auto failed = runTask(api.someCall(...));
//   QCOMPARE(failed.message(), u"שגיאה בתקשורת עם השרת"_s);
//
// With a FakeClock, runTask(task, clock) also wakes every sleep the task
// starts (retry waits), advancing the clock by each sleep's length.
// startTask(task) starts it without waiting: the outcome fills in (and
// `finished` turns true) when the task ends.

#include "support/fake_clock.h"
#include "utils/errors.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTest>

#include <memory>
#include <optional>
#include <type_traits>

namespace nuvela::test {

template <typename T>
struct Outcome {
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    bool finished = false;
    std::optional<Value> value; // for void tasks: true once finished without error
    std::exception_ptr error;

    bool ok() const { return finished && !error; }
    // The error as E, or nullptr.
    template <typename E>
    const E *errorAs() const
    {
        if (!error)
            return nullptr;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            // The rethrown object is the one `error` keeps alive.
            return &e;
        } catch (...) {
        }
        return nullptr;
    }
    // The message of a NuvelaError (AppException, NuvelaApiException, …);
    // otherwise the error's text form.
    QString message() const
    {
        if (const auto *own = errorAs<NuvelaError>())
            return own->message();
        return errorText(error);
    }
};

namespace detail {
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out->value = true;
        } else {
            out->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->finished = true;
}
} // namespace detail

// Starts the task; its outcome once it ends.
template <typename T>
std::shared_ptr<Outcome<T>> startTask(QCoro::Task<T> task)
{
    auto out = std::make_shared<Outcome<T>>();
    detail::capture<T>(std::move(task), out);
    return out;
}

// Waits (real time, at most timeoutMs) until the task ends.
template <typename T>
Outcome<T> runTask(QCoro::Task<T> task, int timeoutMs = 10000)
{
    auto out = startTask(std::move(task));
    (void)QTest::qWaitFor([&] { return out->finished; }, timeoutMs);
    return *out;
}

// Same, waking the fake clock's sleeps as the task starts them.
template <typename T>
Outcome<T> runTask(QCoro::Task<T> task, FakeClock &clock, int timeoutMs = 10000)
{
    auto out = startTask(std::move(task));
    QElapsedTimer elapsed;
    elapsed.start();
    while (!out->finished && elapsed.elapsed() < timeoutMs) {
        (void)QTest::qWaitFor([&] { return out->finished || clock.pendingSleeps() > 0; },
                              int(timeoutMs - elapsed.elapsed()));
        if (!out->finished && clock.pendingSleeps() > 0)
            clock.advance(clock.sleeps().constLast());
    }
    return *out;
}

} // namespace nuvela::test
