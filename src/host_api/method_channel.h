// Method channels between the application and the host: the application
// invokes a named method on a named channel with copied arguments and gets
// exactly one asynchronous answer.
#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

namespace nuvela::host {

// One call on a channel. The arguments are a copy owned by the call.
struct MethodCall {
    QString method;
    QVariant arguments;
};

// The one answer to a call: a value, an error (code, message, details), or
// "not implemented" (also the answer when no handler serves the channel).
struct MethodResponse {
    enum class Kind { Success, Error, NotImplemented };

    Kind kind = Kind::NotImplemented;
    QVariant value;
    QString errorCode;
    QString errorMessage;
    QVariant errorDetails;

    static MethodResponse success(QVariant value)
    {
        MethodResponse r;
        r.kind = Kind::Success;
        r.value = std::move(value);
        return r;
    }
    static MethodResponse error(QString code, QString message, QVariant details = {})
    {
        MethodResponse r;
        r.kind = Kind::Error;
        r.errorCode = std::move(code);
        r.errorMessage = std::move(message);
        r.errorDetails = std::move(details);
        return r;
    }
    static MethodResponse notImplemented() { return {}; }

    bool isSuccess() const { return kind == Kind::Success; }
    bool isError() const { return kind == Kind::Error; }
    bool isNotImplemented() const { return kind == Kind::NotImplemented; }
};

// Receives the answer of a call; always invoked from the event loop, never
// from inside the invoking call.
using MethodResultCallback = std::function<void(const MethodResponse &)>;

// The handler's side of one call. Copies share one answer: the first send()
// delivers it, later ones are ignored. When the last copy goes away without
// an answer, the call is answered "not implemented", so a caller is never
// left waiting for a handler that forgot it.
class MethodReply {
public:
    MethodReply() = default;
    explicit MethodReply(MethodResultCallback sink) : m_state(std::make_shared<State>(std::move(sink))) { }

    // Returns whether this was the call's answer (false once answered).
    bool send(const MethodResponse &response) const { return m_state && m_state->deliver(response); }
    bool success(QVariant value) const { return send(MethodResponse::success(std::move(value))); }
    bool error(QString code, QString message, QVariant details = {}) const
    {
        return send(MethodResponse::error(std::move(code), std::move(message), std::move(details)));
    }
    bool notImplemented() const { return send(MethodResponse::notImplemented()); }
    bool isAnswered() const { return !m_state || m_state->answered; }

private:
    struct State {
        explicit State(MethodResultCallback s) : sink(std::move(s)) { }
        ~State() { deliver(MethodResponse::notImplemented()); }
        State(const State &) = delete;
        State &operator=(const State &) = delete;

        bool deliver(const MethodResponse &response)
        {
            if (answered)
                return false;
            answered = true;
            if (sink)
                sink(response);
            sink = nullptr;
            return true;
        }

        MethodResultCallback sink;
        bool answered = false;
    };
    std::shared_ptr<State> m_state;
};

} // namespace nuvela::host
