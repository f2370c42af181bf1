#pragma once

// The children list that the parent home, the parent journal and the kiosk
// share, with a per-user cache so that a cold start shows the last known
// children before the network answers.

#include "models/child.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace nuvela {

class ApiService;
class AuthProvider;

// Whose children a load is for. The cache is kept per owner (a hash of the
// three), never per token.
struct ChildrenCacheOwner {
    QString userType;
    qint64 userId = 0;
    qint64 daycareId = 0;

    // A user type and a positive user id; otherwise nothing is cached.
    bool isValid() const { return !userType.isEmpty() && userId > 0; }
    bool operator==(const ChildrenCacheOwner &) const = default;

    // The identity the session acts as.
    static ChildrenCacheOwner of(const AuthProvider &auth);
};

class ChildrenProvider : public QObject {
    Q_OBJECT
public:
    explicit ChildrenProvider(QObject *parent = nullptr);
    ~ChildrenProvider() override;

    const QList<Child> &children() const { return m_children; }
    // True while a load runs and nothing from the cache is shown.
    bool isLoading() const { return m_isLoading; }
    // The failure text of the last load, set only when no children are held.
    const std::optional<QString> &error() const { return m_error; }

    // Loads the children of the signed-in user. A request while a load runs
    // joins it (unless forced); a request within 2 seconds of a load that
    // returned children is answered from the list held. The first load after
    // creation or a reset shows the owner's cached children first. A load for
    // another owner than the last one first empties the holder. Never fails.
    QCoro::Task<> loadChildren(QString token, ChildrenCacheOwner owner, bool force = false);

    // "direct", "bell" or "combined", from the daycare preferences of the
    // last children-list reply; "combined" when unknown.
    QString attendanceModel() const;

    // Replaces the day status of the child with this id (ids of 0 or less
    // are ignored); notifies only when something changed.
    void patchAttendance(qint64 childId, const QString &status, const QString &fullStatus);
    void clearError();

    // Empties the holder, deletes every children cache (the signed-in
    // identity changed) and notifies; replies of loads started before are
    // dropped.
    void resetForRoleSwap();
    // Deletes every children cache of this program (sign-out); writes still
    // waiting are dropped.
    static void clearCache();
    // Blocks until the cache files asked for so far are written (they are
    // written off the UI thread).
    static void waitForCacheWrites();

    // The cache file of an owner (tests and diagnostics).
    static QString cacheFilePath(const ChildrenCacheOwner &owner);

Q_SIGNALS:
    void changed();
    // A load ended (internal: joined requests wait for it).
    void loadEnded(quint64 loadId);

private:
    QCoro::Task<> runLoad(QString token, ChildrenCacheOwner owner, quint64 loadId);
    QCoro::Task<> waitForLoad(quint64 loadId);
    void forgetState();
    void persistCache(const ChildrenCacheOwner &owner) const;

    std::unique_ptr<ApiService> m_api;
    QList<Child> m_children;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    std::optional<quint64> m_inFlight;
    QList<quint64> m_running;
    quint64 m_nextLoadId = 1;
    std::optional<qint64> m_lastLoadMs;
    bool m_cacheRestored = false;
    std::optional<ChildrenCacheOwner> m_owner;
    quint64 m_generation = 0;
};

} // namespace nuvela
