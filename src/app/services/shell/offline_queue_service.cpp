/*
 * Answers the offline queue's calls without storing or sending anything: the tasks complete at
 * once and enqueue gives -1. Callers reach it through instance(), which prefers an installed
 * replacement to the built-in queue.
 */
#include "services/shell/offline_queue_service.h"
#include "utils/log_categories.h"

#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The base class's constructor is protected, so the process-wide queue needs a derived type.
class DesktopOfflineQueue final : public OfflineQueueService { };

OfflineQueueService *g_offlineQueueReplacement = nullptr;

} // namespace

OfflineQueueService &OfflineQueueService::instance()
{
    if (g_offlineQueueReplacement)
        return *g_offlineQueueReplacement;
    static DesktopOfflineQueue queue;
    return queue;
}

void OfflineQueueService::setInstance(OfflineQueueService *queue)
{
    // Only the pointer is kept, so the replacement must outlive its use here.
    g_offlineQueueReplacement = queue;
}

QCoro::Task<> OfflineQueueService::init()
{
    qCDebug(lcOfflineQueue).noquote()
        << u"[OfflineQueue] Desktop platform — offline queue disabled (online-only mode)"_s;
    co_return;
}

QCoro::Task<int> OfflineQueueService::enqueue(QString kind, QString relativePath, QJsonObject body)
{
    Q_UNUSED(kind)
    Q_UNUSED(relativePath)
    Q_UNUSED(body)
    co_return -1;
}

QCoro::Task<> OfflineQueueService::syncPending()
{
    co_return;
}

void OfflineQueueService::setPendingCount(int count)
{
    if (m_pendingCount == count)
        return;
    // Stored before the signal, so a slot that reads pendingCount() sees the new number.
    m_pendingCount = count;
    Q_EMIT pendingCountChanged(count);
}

} // namespace nuvela

#include "moc_offline_queue_service.cpp"
