/*
 * Sends documents through m_sender from a single coroutine and keeps at most one more in
 * m_waiting. submit() either starts run() or fills that slot, and run() empties it before going
 * idle.
 */
#include "services/settings/settings_save_queue.h"

#include <QPointer>

namespace nuvela {

SettingsSaveQueue::SettingsSaveQueue(Sender sender, QObject *parent) : QObject(parent), m_sender(std::move(sender)) { }

SettingsSaveQueue::~SettingsSaveQueue() = default;

void SettingsSaveQueue::submit(OrderedJson document, bool quiet)
{
    if (m_running) {
        // The newest document replaces one still waiting; the save stays
        // aloud when either asked for it.
        const bool waitingQuiet = m_waiting ? m_waiting->quiet : true;
        m_waiting = Pending{std::move(document), waitingQuiet && quiet};
        return;
    }
    // Set before the signal, so a slot that calls submit() lands in the waiting place instead of
    // starting a second run().
    m_running = true;
    Q_EMIT savingChanged(true);
    run(Pending{std::move(document), quiet});
}

QCoro::Task<> SettingsSaveQueue::run(Pending first)
{
    const QPointer<SettingsSaveQueue> self(this);
    Pending current = std::move(first);
    for (;;) {
        std::optional<QJsonObject> reply;
        try {
            reply = co_await m_sender(current.document, current.quiet);
        } catch (...) {
            reply.reset();
        }
        // The queue may have been deleted during the await, so self is checked before members are
        // touched again.
        if (!self)
            co_return;
        Q_EMIT saved(current.quiet, reply.has_value());
        if (!self)
            co_return;
        if (!m_waiting)
            break;
        current = std::move(*m_waiting);
        // A moved-from optional still holds a value; without the reset the loop would send again.
        m_waiting.reset();
    }
    m_running = false;
    Q_EMIT savingChanged(false);
    if (self && m_finishing)
        deleteLater();
}

void SettingsSaveQueue::finish()
{
    if (m_finishing)
        return;
    m_finishing = true;
    setParent(nullptr);
    if (!m_running)
        deleteLater();
}

} // namespace nuvela

#include "moc_settings_save_queue.cpp"
