/*
 * Reduces the platform's reachability states to one online flag. Once followPlatform() has
 * subscribed, each new state goes through apply(), which compares it with the stored flag.
 * Listeners therefore hear about flips, not about each state.
 */
#include "services/shell/connectivity_service.h"
#include "utils/log_categories.h"

#include <QLoggingCategory>

#include <utility>

namespace nuvela {

ConnectivityService::ConnectivityService(QObject *parent, Source source) : QObject(parent)
{
    if (source == Source::platform)
        followPlatform();
}

bool ConnectivityService::isOnlineFor(QNetworkInformation::Reachability reachability)
{
    // Unknown, Local and Site count as online too.
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

void ConnectivityService::applyInitial(QNetworkInformation::Reachability reachability)
{
    m_online = isOnlineFor(reachability);
}

void ConnectivityService::apply(QNetworkInformation::Reachability reachability)
{
    const bool online = isOnlineFor(reachability);
    if (online == m_online)
        return;
    // Stored before the signals go out, so a slot that calls isOnline() already reads the new
    // state.
    m_online = online;
    Q_EMIT changed();
    if (online) {
        qCInfo(lcConnectivity) << "[ConnectivityService] Back online — syncing offline queue";
        Q_EMIT backOnline();
    } else {
        qCInfo(lcConnectivity) << "[ConnectivityService] Went offline";
    }
}

void ConnectivityService::followPlatform()
{
    // The flag is set before the backend is loaded, so a second call never subscribes twice.
    if (std::exchange(m_following, true))
        return;
    // Without a reachability backend the device simply counts as online.
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return;
    // Pages may have read the flag already: an offline start tells them.
    apply(info->reachability());
    // With `this` as context the connection ends when the service is destroyed.
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) { apply(reachability); });
}

} // namespace nuvela

#include "moc_connectivity_service.cpp"
