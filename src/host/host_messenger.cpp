/*
 * Routes method calls by channel name to installed handlers, passing both call and answer through
 * the event loop. invokeMethod queues dispatch, which finds the handler and gives it a reply that
 * queues the caller's callback.
 */
#include "host/host_messenger.h"

#include <QPointer>

namespace nuvela::host {

HostMessenger::HostMessenger(QObject *parent) : QObject(parent) { }

void HostMessenger::setMethodCallHandler(const QString &channel, MethodCallHandler handler)
{
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

void HostMessenger::invokeMethod(const QString &channel, const QString &method, const QVariant &arguments,
                                 MethodResultCallback onResult)
{
    // The handler runs from the event loop, never inside the caller.
    QMetaObject::invokeMethod(
        this,
        [this, channel, call = MethodCall{method, arguments}, onResult = std::move(onResult)]() mutable {
            dispatch(channel, call, std::move(onResult));
        },
        Qt::QueuedConnection);
}

void HostMessenger::dispatch(const QString &channel, const MethodCall &call, MethodResultCallback onResult)
{
    // A handler may keep the reply and answer after this object is destroyed; the guarded pointer
    // is then null and the answer is dropped.
    QPointer<HostMessenger> self(this);
    // The answer, too, reaches the caller from the event loop, as a copy.
    const MethodReply reply([self, onResult = std::move(onResult)](const MethodResponse &response) {
        if (!self || !onResult)
            return;
        QMetaObject::invokeMethod(
            self.data(), [onResult, response] { onResult(response); }, Qt::QueuedConnection);
    });
    // The lookup waits until delivery, so a handler installed after invokeMethod returned can
    // still serve that queued call.
    const auto handler = m_handlers.constFind(channel);
    if (handler == m_handlers.constEnd()) {
        reply.notImplemented();
        return;
    }
    (*handler)(call, reply);
}

} // namespace nuvela::host

#include "moc_host_messenger.cpp"
