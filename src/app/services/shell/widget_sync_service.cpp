#include "services/shell/widget_sync_service.h"
#include "utils/log_categories.h"

#include "services/api_service.h"
#include "utils/clock.h"
#include "utils/errors.h"

#include <QCoro/QCoroSignal>
#include <QLoggingCategory>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {
WidgetSyncService *g_widgetSyncReplacement = nullptr;
}

WidgetSyncService::WidgetSyncService(QObject *parent)
    : QObject(parent),
      m_api(std::make_unique<ApiService>()),
      m_writer([](const QJsonObject &) {})
{
}

WidgetSyncService::~WidgetSyncService() = default;

WidgetSyncService &WidgetSyncService::instance()
{
    if (g_widgetSyncReplacement)
        return *g_widgetSyncReplacement;
    static WidgetSyncService shared;
    return shared;
}

void WidgetSyncService::setInstance(WidgetSyncService *service)
{
    g_widgetSyncReplacement = service;
}

void WidgetSyncService::setTileWriter(std::function<void(const QJsonObject &)> writer)
{
    m_writer = writer ? std::move(writer) : [](const QJsonObject &) {};
}

QCoro::Task<> WidgetSyncService::sync(QString token)
{
    const QPointer<WidgetSyncService> self(this);
    if (m_running) {
        co_await qCoro(this, &WidgetSyncService::syncEnded);
        co_return;
    }
    if (m_lastEndMs && Clock::instance().nowMs() - *m_lastEndMs < kQuietWindowMs)
        co_return;
    co_await run(std::move(token));
}

QCoro::Task<> WidgetSyncService::run(QString token)
{
    const QPointer<WidgetSyncService> self(this);
    m_running = true;
    std::optional<QJsonObject> snapshot;
    try {
        snapshot = co_await m_api->getWidgetSnapshot(std::move(token));
    } catch (...) {
        qCDebug(lcWidgetSync).noquote() << u"widget sync failed: "_s + errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (snapshot)
        m_writer(*snapshot);
    m_running = false;
    m_lastEndMs = Clock::instance().nowMs();
    Q_EMIT syncEnded();
}

} // namespace nuvela

#include "moc_widget_sync_service.cpp"
