#pragma once

#include "core/user_types.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace nuvela::backend {

// What the backend runs with: the command line, the environment and the
// seed folder's config.json.
struct BackendSettings {
    quint16 port = 0; // 0: any free port
    QString dataPath; // the SQLite file; empty keeps the data in memory
    QString seedDir;
    bool reset = false; // reload the seed into an existing data file
    bool testControls = false;
    bool quiet = false; // no access log on the console
    int seedScale = 0; // fill the first daycare up to this many children (and a fifth as many staff)
    int daysAhead = 0; // the clock runs this many days ahead of the machine's (the seed is dated then)

    QString demoOtp; // the one-time code every request gets; empty: random codes
    int otpTtlSeconds = 300;
    int otpMaxAttempts = 5;
    // Code requests admitted within the window, per phone (and per account
    // asking) first, and per client address far above what one site's
    // devices ask for, so that one address shared by a site's devices is
    // not refused for one person's requests.
    qint64 otpRequestWindowSeconds = 600;
    int otpRequestsPerPhone = 5;
    int otpRequestsPerAddress = 200;
    // Wrong codes checked within the window: per phone and what the code is
    // for (a phone nobody signs in with too), and per address.
    int otpVerifyFailuresPerPhone = 10;
    int otpVerifyFailuresPerAddress = 100;
    // Wrong tablet activation codes within the window: the same code again,
    // and any from one address.
    int tabletCodeFailuresPerCode = 5;
    int tabletCodeFailuresPerAddress = 100;
    // Wrong manager PINs before the PIN locks (per daycare), and for how long.
    int managerPinMaxAttempts = 5;
    qint64 managerPinLockSeconds = 15 * 60;
    // A request head begun and not ended within this time, or a body not all
    // in within this time of its head, is answered 408 and its connection
    // closed; a connection that carries nothing for the idle time is closed.
    int httpHeadTimeoutMs = 10'000;
    int httpBodyTimeoutMs = 30'000;
    int httpIdleTimeoutMs = 120'000;
    // Connections one client address may hold open at once.
    int httpConnectionsPerAddress = 64;
    qint64 accessTokenTtlSeconds = 24 * 3600;
    qint64 refreshTokenTtlSeconds = 30 * 24 * 3600;
    qint64 tabletTokenTtlSeconds = 365 * 24 * 3600;
    // How long a support administrator acts for a daycare before the acting ends by itself.
    qint64 supportAssumeMaxSeconds = 4 * 3600;
    QStringList otpChannels{QStringLiteral("sms"), QStringLiteral("email")};
    QHash<UserType, QString> userCollections; // where each role's people are kept

    // The newest build GET /app/version announces; 0 announces none, so the
    // demo offers no update unless asked to (config "latest_build", the
    // environment's NUVELA_LATEST_BUILD or --latest-build).
    qint64 latestBuild = 0;

    QString collectionFor(UserType type) const { return userCollections.value(type); }

    // Reads the seed folder's config.json over the values above.
    bool loadSeedConfig(QString *error);
};

// The seed folder to use when none is given: the source folder the build
// was made from, else the copy beside the program.
QString defaultSeedDir();

} // namespace nuvela::backend
