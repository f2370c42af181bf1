#pragma once

// The settings screen's saves, one at a time: while a document is being
// sent, a newer one waits, and a newer one still takes its place, so the
// backend always ends with the latest values and never with an older
// document that happened to arrive last. A save is quiet (an automatic one)
// unless any of the documents it stands for was asked for aloud (Save).
//
// When the screen closes, finish() lets the queue live on by itself until
// its last document has been sent.

#include "utils/ordered_json.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>

#include <functional>
#include <optional>

namespace nuvela {

class SettingsSaveQueue : public QObject {
    Q_OBJECT
public:
    // Sends one document; gives the reply, or none for a failure. The
    // function must not be a coroutine itself (its captures would end
    // before the request does): let it call one with its values.
    using Sender = std::function<QCoro::Task<std::optional<QJsonObject>>(OrderedJson document, bool quiet)>;

    explicit SettingsSaveQueue(Sender sender, QObject *parent = nullptr);
    ~SettingsSaveQueue() override;

    // Sends `document` now, or after the save that is running.
    void submit(OrderedJson document, bool quiet);
    // Whether a save is running or waiting.
    bool isSaving() const { return m_running; }
    bool hasWaiting() const { return m_waiting.has_value(); }

    // Leaves its parent and deletes itself once nothing is left to send.
    void finish();

Q_SIGNALS:
    void savingChanged(bool saving);
    // One document has been sent: `ok` when a reply came.
    void saved(bool quiet, bool ok);

private:
    struct Pending {
        OrderedJson document;
        bool quiet = true;
    };
    QCoro::Task<> run(Pending first);

    Sender m_sender;
    bool m_running = false;
    bool m_finishing = false;
    std::optional<Pending> m_waiting;
};

} // namespace nuvela
