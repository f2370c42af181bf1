#pragma once

// Keeps the data of the home-screen tiles up to date: fetches a compact
// snapshot of the day (the owner's, or the parent's), turns it into small
// JSON texts under fixed keys of the tile store, asks the tiles to refresh
// and writes the same texts as files in the folder `widgets` of the
// application data folder, for tiles on the desktop. It hands the tiles
// what they need to reach the backend at sign-in and empties everything at
// sign-out; a sync still running then publishes nothing. Nobody waits for
// it: callers start its operations and go on.

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace nuvela {

class ApiService;

class WidgetSyncService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kQuietWindowMs = 60'000;
    // The fourteen keys, in the order they are emptied.
    static const QStringList &tileKeys();
    static const QStringList &tileKinds();
    static inline const QString kEmptySchedule = QStringLiteral("{\"current\":null,\"next\":null,\"upcoming\":[]}");

    explicit WidgetSyncService(QObject *parent = nullptr);
    ~WidgetSyncService() override;

    static WidgetSyncService &instance();
    // Installs a replacement (tests); nullptr returns to the shared one.
    static void setInstance(WidgetSyncService *service);

    // The owner's tiles: joins a running sync, does nothing within 60 s of
    // the last completed one. A snapshot of the wrong shape fails the call.
    QCoro::Task<> sync(QString token);
    // The parent's tiles, with their own running sync and pause.
    QCoro::Task<> syncParent(QString token);
    // The token, the daycare and the backend's address for the tiles.
    QCoro::Task<> publishCredentials(std::optional<QString> token, std::optional<qint64> daycareId);
    // Empties every key, refreshes every tile, removes the files' folder
    // and forgets the owner sync's completion time. Never fails.
    QCoro::Task<> clear();

    bool isRunning() const { return m_owner.running; }
    bool isInitialized() const { return m_initialized; }

    // The folder of the desktop tile files.
    static QString filesFolder();
    // Today's schedule as the tiles read it: the entry under way, the next
    // one and at most five to come, at `minutesNow` since midnight.
    static QString buildDailyScheduleJson(const QJsonArray &entries, int minutesNow);
    // "HH:MM" (one or two digits for the hour) as minutes; 0 for anything else.
    static int minutesOf(const QString &text);

Q_SIGNALS:
    void syncEnded();
    void parentSyncEnded();

private:
    struct Job {
        bool running = false;
        std::optional<qint64> lastEndMs;
    };
    struct OwnerValues;
    // The owner's tile values of a snapshot, the tiles they fill and the
    // desktop files they are written to (built outside the coroutine).
    static OwnerValues ownerValuesOf(const QJsonObject &snapshot);
    static QList<QPair<QString, QString>> ownerTiles(const OwnerValues &v, const QString &schedule);
    static QList<QPair<QString, QString>> ownerDesktopFiles(const OwnerValues &v, const QString &schedule);
    // The parent's tile: its children's states and the next payment; a
    // snapshot of the wrong shape throws.
    static QString parentStatusOf(const QJsonObject &snapshot);
    static QList<QPair<QString, QString>> parentTiles(const QString &status, const QString &schedule,
                                                      const QString &updatedAt);
    static QStringList parentTileKinds();
    static QList<QPair<QString, QString>> parentDesktopFiles(const QString &status, const QString &schedule,
                                                             const QString &updatedAt);
    static QList<QPair<QString, QString>> credentialTiles(const std::optional<QString> &token,
                                                          std::optional<qint64> daycareId);

    QCoro::Task<> runJob(Job &job, bool parent, QString token);
    QCoro::Task<> doSync(QString token);
    QCoro::Task<> doSyncParent(QString token);
    QCoro::Task<> ensureInitialized();
    // Today's schedule for the tiles; a reply of a fetch asked for after
    // `asked` fetches (the count at the sync's start) serves as its own.
    static QCoro::Task<QString> scheduleDocument(QString token, quint64 asked);
    static QCoro::Task<bool> refreshAll(QStringList kinds);
    static void writeDesktopFiles(const QList<QPair<QString, QString>> &files);

    bool m_initialized = false;
    Job m_owner;
    Job m_parent;
    // Moves on at every clear(): a sync begun before it publishes nothing.
    quint64 m_clearGeneration = 0;
};

} // namespace nuvela
