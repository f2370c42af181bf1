/*
 * Gives the desktop's neutral answers for cloud push, hands the session token to the two desktop
 * push services, and passes the clearing of tile data on to WidgetSyncService. The daycare calls
 * build topic names and go through the virtual single-topic calls, so a replacement that overrides
 * only those still receives each name.
 */
#include "services/shell/push_services.h"
#include "utils/log_categories.h"

#include "services/platform/preferences.h"
#include "services/shell/widget_sync_service.h"
#include "utils/json_readers.h"

#include <QJsonValue>
#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

namespace {

nuvela::NotificationService *g_notificationOverride = nullptr;
} // namespace

namespace nuvela {

NotificationService &NotificationService::instance()
{
    static NotificationService desktop;
    // Chosen at each call, so a reference taken earlier does not follow a later setInstance().
    return g_notificationOverride ? *g_notificationOverride : desktop;
}

void NotificationService::setInstance(NotificationService *service)
{
    g_notificationOverride = service;
}

QCoro::Task<> NotificationService::initialize()
{
    qCInfo(lcPush).noquote() << u"NotificationService: skipping Firebase init on this platform (no SDK)"_s;
    co_return;
}

QCoro::Task<std::optional<QString>> NotificationService::getFreshToken()
{
    // A copy: QCoro's co_return moves from any value it is handed that is
    // not const, a member as well.
    co_return std::optional<QString>(m_cachedToken);
}

QCoro::Task<QString> NotificationService::getPermissionStatus()
{
    co_return u"unknown"_s;
}

QCoro::Task<bool> NotificationService::requestPermissionOrOpenSettings()
{
    co_return false;
}

QCoro::Task<> NotificationService::subscribeToTopic(QString)
{
    co_return;
}

QCoro::Task<> NotificationService::unsubscribeFromTopic(QString)
{
    co_return;
}

QCoro::Task<> NotificationService::subscribeToDaycare(qint64 daycareId, QString role)
{
    // For id 7 and role "parent" the topics are daycare_7, daycare_7_parent and all_users, each
    // awaited before the next.
    const QString daycare = u"daycare_"_s + QString::number(daycareId);
    co_await subscribeToTopic(daycare);
    co_await subscribeToTopic(daycare + u'_' + role);
    co_await subscribeToTopic(u"all_users"_s);
}

QCoro::Task<> NotificationService::unsubscribeFromDaycare(qint64 daycareId, QString role)
{
    // Leaves the two daycare topics only; all_users is not among them.
    const QString daycare = u"daycare_"_s + QString::number(daycareId);
    co_await unsubscribeFromTopic(daycare);
    co_await unsubscribeFromTopic(daycare + u'_' + role);
}

void startDesktopPush(const QString &token)
{
    // With an empty token neither service is called.
    if (token.isEmpty())
        return;
    WindowsPushService::instance().setAuthToken(token);
    // A QCoro task starts running when called, so dropping the returned task does not stop the
    // registration, but its outcome is not seen here.
    WnsSubscriberService::instance().registerAfterLogin(token); // not waited for
}

HomeTileStore &HomeTileStore::instance()
{
    static HomeTileStore store;
    return store;
}

QCoro::Task<> HomeTileStore::clear()
{
    // Counted before the wait, so clearCount() already includes a clear that is still running.
    ++m_clears;
    co_await WidgetSyncService::instance().clear();
}

} // namespace nuvela
