#pragma once

// The queue of attendance actions made while the device is offline. On the
// desktop the program works online only: the queue keeps nothing, so every
// caller must treat a hand-over as not saved (enqueue gives -1).

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

namespace nuvela {

class OfflineQueueService : public QObject {
    Q_OBJECT
public:
    ~OfflineQueueService() override = default;

    // The process-wide queue, created at first use.
    static OfflineQueueService &instance();
    // Installs a replacement (tests); nullptr restores the process queue.
    // The caller keeps ownership.
    static void setInstance(OfflineQueueService *queue);

    // Prepares the queue; may be called again at any time.
    virtual QCoro::Task<> init();
    // Keeps one action (kind, path below the backend's address, JSON body)
    // and gives its number, or -1 when nothing was kept.
    virtual QCoro::Task<int> enqueue(QString kind, QString relativePath, QJsonObject body);
    // Sends what the queue holds.
    virtual QCoro::Task<> syncPending();

    // The number of actions waiting.
    int pendingCount() const { return m_pendingCount; }

Q_SIGNALS:
    // The new number of waiting actions; on the desktop never emitted.
    void pendingCountChanged(int count);

protected:
    OfflineQueueService() = default;
    void setPendingCount(int count);

private:
    int m_pendingCount = 0;
};

} // namespace nuvela
