#pragma once

// co_await nextSignal(obj, &Class::signal): resumes the coroutine on the next
// emission of the signal, delivered through the event loop, and gives the
// signal's argument (none: void; one: its value; more: a tuple).
//
// Queued deliveries that were already posted when the first one resumed the
// coroutine still arrive after the wait is over (a disconnect does not take
// back posted events). They reach a state the wait shares with its
// connection and that outlives it, so a signal emitted twice in a row, or a
// wait left while a delivery is posted, never touches the finished wait.
// The wait resumes at most once, and not at all once it is gone.

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace nuvela {

namespace signal_wait_detail {

template <typename... Args>
struct Result {
    using type = std::tuple<std::remove_cvref_t<Args>...>;
};
template <typename Arg>
struct Result<Arg> {
    using type = std::remove_cvref_t<Arg>;
};
template <>
struct Result<> {
    using type = void;
};

template <typename Signal>
struct SignalResult;
template <typename R, typename C, typename... Args>
struct SignalResult<R (C::*)(Args...)> : Result<Args...> {
};
template <typename R, typename C, typename... Args>
struct SignalResult<R (C::*)(Args...) const> : Result<Args...> {
};

template <typename T>
struct Slot {
    std::optional<T> value;
};
template <>
struct Slot<void> {
};

} // namespace signal_wait_detail

template <typename T, typename Signal>
class NextSignal {
public:
    using result_type = typename signal_wait_detail::SignalResult<Signal>::type;

    NextSignal(T *obj, Signal signal) : m_obj(obj), m_signal(signal), m_state(std::make_shared<State>()) { }
    NextSignal(const NextSignal &) = delete;
    NextSignal &operator=(const NextSignal &) = delete;
    NextSignal(NextSignal &&) = delete;
    NextSignal &operator=(NextSignal &&) = delete;

    ~NextSignal()
    {
        // Leaving the wait (the coroutine is destroyed before the signal
        // came): nothing may resume it any more.
        m_state->waiter = {};
        QObject::disconnect(m_state->connection);
    }

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> waiter)
    {
        if (!m_obj)
            return false; // the sender is gone: nothing will come
        m_state->waiter = waiter;
        std::shared_ptr<State> state = m_state;
        m_state->connection = QObject::connect(
            m_obj.data(), m_signal, m_obj.data(),
            [state](auto &&...args) {
                if (state->fired)
                    return;
                state->fired = true;
                QObject::disconnect(state->connection);
                if constexpr (!std::is_void_v<result_type>)
                    state->slot.value.emplace(std::forward<decltype(args)>(args)...);
                if (const std::coroutine_handle<> waiter = std::exchange(state->waiter, {}))
                    waiter.resume();
            },
            Qt::QueuedConnection);
        return true;
    }

    result_type await_resume()
    {
        if constexpr (!std::is_void_v<result_type>) {
            if (!m_state->slot.value)
                return result_type{}; // the sender was gone before the wait
            return std::move(*m_state->slot.value);
        }
    }

private:
    struct State {
        std::coroutine_handle<> waiter;
        QMetaObject::Connection connection;
        bool fired = false;
        signal_wait_detail::Slot<result_type> slot;
    };

    QPointer<T> m_obj;
    Signal m_signal;
    std::shared_ptr<State> m_state;
};

template <typename T, typename Signal>
NextSignal<T, Signal> nextSignal(T *obj, Signal signal)
{
    return NextSignal<T, Signal>(obj, signal);
}

} // namespace nuvela
