#include "services/app_log_service.h"

namespace nuvela {

AppLogService::AppLogService() = default;

AppLogService &AppLogService::instance()
{
    static AppLogService service;
    return service;
}

void AppLogService::addBreadcrumb(const QString &, const QVariantMap &) {}
void AppLogService::debug(const QString &, const QVariantMap &) {}
void AppLogService::info(const QString &, const QVariantMap &) {}
void AppLogService::warn(const QString &, const QVariantMap &) {}
void AppLogService::error(const QString &, const QVariantMap &) {}
void AppLogService::fatal(const QString &, const QVariantMap &) {}

} // namespace nuvela
