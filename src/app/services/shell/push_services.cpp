#include "services/shell/push_services.h"
#include "utils/log_categories.h"

#include "services/platform/preferences.h"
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
    co_return std::nullopt;
}

QCoro::Task<> NotificationService::subscribeToDaycare(qint64, QString)
{
    co_return;
}

QCoro::Task<> NotificationService::unsubscribeFromDaycare(qint64, QString)
{
    co_return;
}

WindowsPushService &WindowsPushService::instance()
{
    static WindowsPushService service;
    return service;
}

QCoro::Task<> WindowsPushService::initialize()
{
    if (m_initialized)
        co_return;
    m_initialized = true;
    const QVariant stored = Preferences::instance().value(u"windows_push_last_id"_s);
    m_lastSeenId = safeInt(QJsonValue::fromVariant(stored)).value_or(0);
}

void WindowsPushService::setAuthToken(const QString &token)
{
    m_token = token;
    m_polling = !token.isEmpty();
}

void WindowsPushService::shutdown()
{
    m_polling = false;
    m_token.clear();
}

WnsSubscriberService &WnsSubscriberService::instance()
{
    static WnsSubscriberService service;
    return service;
}

HomeTileStore &HomeTileStore::instance()
{
    static HomeTileStore store;
    return store;
}

QCoro::Task<> HomeTileStore::clear()
{
    ++m_clears;
    co_return;
}

} // namespace nuvela
