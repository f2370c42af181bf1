/*
 * Gives the process one log object whose operations take their arguments and do nothing with them:
 * no entry is stored, printed or sent. Code anywhere can therefore log through instance() without
 * checking for anything first. The coroutines finish as soon as they run, with an empty result
 * where they have one.
 */
#include "services/app_log_service.h"

namespace nuvela {

AppLogService::AppLogService() = default;

AppLogService &AppLogService::instance()
{
    // Built on the first call, which the language makes safe when several threads arrive together;
    // later calls return the same object.
    static AppLogService service;
    return service;
}

QCoro::Task<> AppLogService::initialize() { co_return; }
void AppLogService::log(const QString &, const QString &, const QString &, const QVariantMap &) {}
void AppLogService::debug(const QString &, const QString &, const QVariantMap &) {}
void AppLogService::info(const QString &, const QString &, const QVariantMap &) {}
void AppLogService::warn(const QString &, const QString &, const QVariantMap &) {}
void AppLogService::error(const QString &, const QString &, const QVariantMap &) {}
void AppLogService::fatal(const QString &, const QString &, const QVariantMap &) {}
void AppLogService::addBreadcrumb(const QString &, const QVariantMap &) {}
void AppLogService::setAuthToken(const std::optional<QString> &) {}
void AppLogService::setUserContext(const QString &) {}
// The co_return makes this a coroutine although it never waits, so an awaiting caller gets 0
// without suspending.
QCoro::Task<int> AppLogService::flushNow() { co_return 0; }
QCoro::Task<> AppLogService::clear() { co_return; }
QCoro::Task<QList<QVariantMap>> AppLogService::fetchServerLogs(std::optional<QString>, std::optional<QString>)
{
    co_return QList<QVariantMap>{};
}
void AppLogService::setViewMetricsProvider(std::function<std::optional<ViewMetrics>()>) {}
void AppLogService::resetForTesting() {}
QCoro::Task<int> AppLogService::flushPending() { co_return 0; }
void AppLogService::gatherDeviceDetails() {}
void AppLogService::installErrorHooks() {}
void AppLogService::restoreRing() {}
void AppLogService::appendPending(const QVariantMap &) {}

} // namespace nuvela
