#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace nuvela {

class ClockTimer;

// The program's own log: a ring of recent entries (newest first), a trail
// of breadcrumbs (what happened just before), and a queue of entries that
// is uploaded to the backend in batches of 25 once a session token is set.
// Warnings and worse also carry the recent breadcrumbs and are copied into
// the device's local error log.
//
// Entries are maps with `level`, `source`, `message`, `context` and
// `created_at`; breadcrumbs are maps with `ts`, `type`, `screen`, `data`.
// Callers never put tokens, codes or other secrets into either.
class AppLogService : public QObject {
    Q_OBJECT
public:
    static constexpr int kRingCap = 500;
    static constexpr int kBreadcrumbCap = 50;
    static constexpr int kBreadcrumbsPerEntry = 30;
    static constexpr int kBatchSize = 25;
    static constexpr int kPendingCapWithoutUpload = 500;
    static constexpr int kPendingCapAfterFailure = 100;
    static constexpr int kFlushIntervalMs = 30000;

    static AppLogService &instance();

    // Gathers the version and device description, installs the error hooks
    // and starts the upload timer. Runs once per process.
    QCoro::Task<> initialize();

    // Records an entry at once; never throws. Levels: "debug", "info",
    // "warn", "error", "fatal"; any other text is kept and treated as "info".
    void log(const QString &level, const QString &source, const QString &message, const QVariantMap &context = {});
    void debug(const QString &source, const QString &message, const QVariantMap &context = {});
    void info(const QString &source, const QString &message, const QVariantMap &context = {});
    void warn(const QString &source, const QString &message, const QVariantMap &context = {});
    void error(const QString &source, const QString &message, const QVariantMap &context = {});
    void fatal(const QString &source, const QString &message, const QVariantMap &context = {});

    // Records a step ("api", "nav", "user_action"); `data` is kept as given,
    // so the caller removes secrets first.
    void addBreadcrumb(const QString &type, const QVariantMap &data);
    // The same, with the data made only when the breadcrumb is read (most
    // never are): for a step taken often, such as each backend request.
    void addDeferredBreadcrumb(const QString &type, std::function<QVariantMap()> data);

    // The session token for upload and query; empty or absent clears it.
    // Does not upload by itself.
    void setAuthToken(const std::optional<QString> &token);
    bool hasAuthToken() const { return m_token.has_value(); }

    // The screen shown now; later entries and breadcrumbs carry it.
    void setUserContext(const QString &screenName);
    std::optional<QString> currentScreen() const { return m_currentScreen; }

    // Uploads one batch now; the number of entries sent (0 when nothing was
    // sent or the upload failed).
    QCoro::Task<int> flushNow();

    // A copy of the ring, newest first.
    QList<QVariantMap> snapshot() const { return m_ring; }
    // Entries not yet uploaded, oldest first.
    QList<QVariantMap> pending() const { return m_pending; }
    // The breadcrumbs held, oldest first.
    QList<QVariantMap> breadcrumbs() const;

    // Empties the ring and the upload queue and forgets the saved ring.
    // Breadcrumbs stay.
    QCoro::Task<> clear();

    // The backend's recent log entries (at most 200), filtered by level and
    // free text when given; empty without a token or on failure.
    QCoro::Task<QList<QVariantMap>> fetchServerLogs(std::optional<QString> level, std::optional<QString> q);

    // The device description sent with every upload.
    QVariantMap deviceDetails() const { return m_deviceDetails; }
    QString appVersion() const { return m_appVersion; }

    // The main view's size in physical pixels and its pixel ratio. The
    // window layer installs this before initialize(); without it the
    // screen fields are left out of the device description.
    struct ViewMetrics {
        int widthPx = 0;
        int heightPx = 0;
        double pixelRatio = 1.0;
    };
    static void setViewMetricsProvider(std::function<std::optional<ViewMetrics>()> provider);

    // Tests: forget every entry, breadcrumb, token and screen.
    void resetForTesting();

private:
    AppLogService();
    QCoro::Task<int> flushPending();
    void gatherDeviceDetails();
    void installErrorHooks();
    void restoreRing();
    void appendPending(const QVariantMap &entry);

    // A breadcrumb as kept: its time as a count on the clock, written as
    // local time only when the breadcrumb is read, since most are never
    // read and the local time costs a look at the system's time zone.
    struct Breadcrumb {
        qint64 atMs = 0;
        QString type;
        QString screen;
        QVariantMap data;
        std::function<QVariantMap()> madeData; // when set, makes `data`
    };
    static QVariantMap breadcrumbMap(const Breadcrumb &crumb);

    QList<QVariantMap> m_ring;
    QList<QVariantMap> m_pending;
    QList<Breadcrumb> m_breadcrumbs;
    ClockTimer *m_flushTimer = nullptr;
    std::optional<QString> m_token;
    QString m_appVersion;
    QString m_deviceType;
    QString m_deviceModel;
    QString m_osVersion;
    bool m_initialized = false;
    QVariantMap m_deviceDetails;
    std::optional<QString> m_currentScreen;
};

} // namespace nuvela
