#pragma once

// Whether the device is online. Follows the platform's network
// information (online until told otherwise): a device without such a
// facility counts as always online. Notifies on every real change and,
// when the network comes back, asks the offline queue to send what it
// holds (backOnline()).

#include <QNetworkInformation>
#include <QObject>

namespace nuvela {

class ConnectivityService : public QObject {
    Q_OBJECT
public:
    enum class Source { platform, none };

    // With Source::platform the first check and the subscription start at
    // once; tests pass Source::none and feed states through apply().
    explicit ConnectivityService(QObject *parent = nullptr, Source source = Source::platform);

    // Starts following the platform's network information (once): loads its
    // backend, takes the first state and subscribes.
    void followPlatform();

    bool isOnline() const { return m_online; }

    // The online flag of a platform state: only "disconnected" is offline.
    static bool isOnlineFor(QNetworkInformation::Reachability reachability);

    // The first state sets the flag without notifying; later ones notify
    // when the flag changes.
    void applyInitial(QNetworkInformation::Reachability reachability);
    void apply(QNetworkInformation::Reachability reachability);

Q_SIGNALS:
    void changed();
    // The device came back online; the offline queue should sync now.
    void backOnline();

private:
    bool m_online = true;
    bool m_following = false;
};

} // namespace nuvela
