/*
 * Each call finishes without suspending: nothing is stored or removed, and load yields an empty
 * list.
 */
#include "services/local_error_log.h"

namespace nuvela {

QCoro::Task<> LocalErrorLog::record(QString, QString, std::optional<QString>)
{
    co_return;
}

QCoro::Task<QList<QVariantMap>> LocalErrorLog::load()
{
    co_return QList<QVariantMap>{};
}

QCoro::Task<> LocalErrorLog::clear()
{
    co_return;
}

} // namespace nuvela
