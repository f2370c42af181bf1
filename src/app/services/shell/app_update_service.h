#pragma once

// Tells the user when the backend announces a newer build of the program:
// GET /app/version (no token, a client of its own) is compared with the
// installed build and with the newest build the user set aside with
// "אחר כך". The dialog itself belongs to the window layer, which installs
// it as the presenter; without one nothing is shown. The owner home's strip
// and the dialog read one answer: a start asks the backend once.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace nuvela {

class AppUpdateService {
public:
    // The newest build the user set aside in the dialog.
    static inline const QString kDismissedKey = QStringLiteral("nuvela_dismissed_update_latest_build");
    static constexpr std::chrono::milliseconds kDialogTimeout{12'000};
    // How long an answer serves the checks that come after it (the strip's
    // at start and the dialog's some seconds later).
    static constexpr std::chrono::milliseconds kReplyKept{60'000};

    // The members of the version reply this client uses (texts trimmed,
    // absent as empty).
    struct VersionReply {
        qint64 latestBuild = 0;
        QString latestVersion;
        QString iosStoreUrl;
        QString websiteInfoUrl;
        QString apkDirectUrl;
    };

    // What the dialog offers.
    struct Offer {
        qint64 latestBuild = 0;
        QString latestVersion;
        QString text; // the dialog's paragraph
        QString linkLabel; // empty with linkUrl when there is no link button
        QString linkUrl;
    };

    // The reply when `success` is true, else none. Throws AppException when
    // `latest_build` is present but not a number (the check then fails).
    static std::optional<VersionReply> readReply(const QJsonObject &reply);
    // latest above 0, the installed build below it and the set-aside build below it.
    static bool updateOffered(qint64 latestBuild, qint64 installedBuild, qint64 dismissedBuild);
    // The installed build number from the package information; 0 when unreadable.
    static qint64 installedBuild();
    // GET /app/version with its own client; throws on any failure (no
    // connection, time-out, a status outside 2xx, a body that is not an object).
    // A check while another to the same address runs waits for that one's
    // answer, and an answer younger than kReplyKept is read again without
    // asking; a failure is not kept.
    static QCoro::Task<QJsonObject> fetchVersionReply(std::chrono::milliseconds timeout);
    // Drops the kept answer (tests start from none).
    static void resetForTesting();

    // The dialog's paragraph for the version name (empty: no parentheses).
    static QString dialogText(const QString &latestVersion);
    // The dialog's content: the link is the store address, else the web
    // page, else the direct download; an address that is not a web address
    // (http or https with a host) gives no link button.
    static Offer offerFor(const VersionReply &reply);

    // Shows the dialog over `context`; completes when it closes.
    using DialogPresenter = std::function<QCoro::Task<>(QObject *context, Offer offer)>;
    static void setDialogPresenter(DialogPresenter presenter);

    // Asks the backend and shows the dialog at most once when an update is
    // offered; stops when `context` is gone. Never raises.
    static QCoro::Task<> checkAndShowDialogIfNeeded(QObject *context);
    // "אחר כך": the build is set aside until a higher one is announced.
    static void setAside(qint64 latestBuild);
};

} // namespace nuvela
