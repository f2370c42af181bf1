/*
 * Loads one owner's children over the network, holds them for the views and mirrors each accepted
 * list to a file. loadChildren joins a running load, answers from the list held, or starts
 * runLoad, which shows the cached list, fetches, stores the result and queues the write. Callers
 * wait by load id for loadEnded, not on runLoad itself. Two counters void late work: m_generation
 * drops replies after a reset, and the process-wide g_cacheEpoch drops queued writes after
 * clearCache.
 */
#include "providers/children_provider.h"
#include "utils/log_categories.h"

#include "models/reading/record_list.h"
#include "providers/auth_provider.h"
#include "providers/children_cache.h"
#include "providers/holder_error.h"
#include "services/api_service.h"
#include "utils/clock.h"
#include "utils/signal_wait.h"
#include "utils/time_limit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

#include <atomic>

#include <filesystem>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr qint64 kFreshWindowMs = 2000;
// The timeout text in runLoad spells out this limit, so the two must change together.
constexpr std::chrono::seconds kFetchLimit{25};

QString cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/children"_s;
}

QList<Child> asChildren(const QList<QJsonObject> &objects)
{
    return recordsFromObjects<Child>(objects);
}

[[maybe_unused]] QList<Child> asChildren(QList<Child> children)
{
    return children;
}

QCoro::Task<QList<Child>> fetchChildren(ApiService &api, QString token)
{
    co_return asChildren(co_await api.getChildren(std::move(token)));
}

// The owner's cached children; an absent or empty entry gives none. A cache
// that cannot be decoded throws.
QList<Child> restoreCache(const ChildrenCacheOwner &owner)
{
    if (!owner.isValid())
        return {};
    QFile file(ChildrenProvider::cacheFilePath(owner));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    return readChildrenCache(file.readAll());
}

} // namespace

namespace {

// The cache is written on a thread of its own, one file after another in the
// order asked; clearing the caches first waits for the writes under way and
// drops those not yet begun.
QThreadPool &cacheWriter()
{
    static QThreadPool pool;
    // Sets the pool up once, on first use. With a single thread, two writes for one owner never
    // use the same .part file at once.
    static const bool once = [] {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(5000);
        return true;
    }();
    Q_UNUSED(once);
    return pool;
}

std::atomic<quint64> g_cacheEpoch{0};

// Writes the list through a temporary file renamed over the old one, so a
// reader finds the old list or the new one, never a part.
void writeCacheFile(const QList<Child> &children, const QString &path, quint64 epoch)
{
    // Checked when the write begins: one queued at epoch 3 returns here once clearCache has moved
    // the count to 4.
    if (g_cacheEpoch.load() != epoch)
        return;
    QJsonArray array;
    for (const Child &child : children)
        array.append(child.toCacheJson());
    const QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);

    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString temporary = path + u".part"_s;
    // NewOnly refuses an existing file, so a leftover from an interrupted write would block the
    // writes after it.
    QFile::remove(temporary);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    std::error_code error;
    // The error_code form reports failure without throwing; an exception must not leave a pool
    // thread.
    if (written)
        std::filesystem::rename(temporary.toStdString(), path.toStdString(), error);
    if (!written || error)
        QFile::remove(temporary);
}

} // namespace

ChildrenProvider::ChildrenProvider(QObject *parent) : QObject(parent), m_api(std::make_unique<ApiService>()) { }

ChildrenProvider::~ChildrenProvider()
{
    // Nothing the holder asked to keep is lost with it.
    waitForCacheWrites();
}

QString ChildrenProvider::cacheFilePath(const ChildrenCacheOwner &owner)
{
    // The line breaks keep the parts apart: user 1 with daycare 23 and user 12 with daycare 3
    // would otherwise both end in "123" and share a file.
    const QByteArray identity =
        owner.userType.toUtf8() + '\n' + QByteArray::number(owner.userId) + '\n' + QByteArray::number(owner.daycareId);
    const QByteArray hash = QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex();
    return cacheFolder() + u'/' + QString::fromLatin1(hash) + u".json"_s;
}

ChildrenCacheOwner ChildrenCacheOwner::of(const AuthProvider &auth)
{
    ChildrenCacheOwner owner;
    if (const std::optional<UserType> type = auth.userType())
        owner.userType = userTypeText(*type);
    owner.userId = auth.userId().value_or(0);
    owner.daycareId = auth.daycareId().value_or(0);
    return owner;
}

void ChildrenProvider::clearCache()
{
    // The order matters: raising the epoch first makes queued writes return, the wait lets a
    // running one finish, and only then is the folder removed. Removed earlier, it could be
    // created again by that write.
    ++g_cacheEpoch;
    waitForCacheWrites();
    QDir(cacheFolder()).removeRecursively();
}

QCoro::Task<> ChildrenProvider::loadChildren(QString token, ChildrenCacheOwner owner, bool force)
{
    // Runs before the join below, because forgetState empties m_inFlight; otherwise a request for
    // a new owner would join the load of the previous one.
    if (m_owner && !(*m_owner == owner)) {
        forgetState(); // another user: nothing of the last one may show
        Q_EMIT changed();
    }
    m_owner = owner;

    if (m_inFlight && !force) {
        co_await waitForLoad(*m_inFlight);
        co_return;
    }
    // After a load stored at 10000 ms, a request at 11999 is answered from the list and one at
    // 12000 loads again. An empty list is never treated as fresh.
    if (!force && m_lastLoadMs && Clock::instance().nowMs() - *m_lastLoadMs < kFreshWindowMs && !m_children.isEmpty())
        co_return;

    const quint64 loadId = m_nextLoadId++;
    m_inFlight = loadId;
    // Registered before runLoad starts, since a QCoro task runs at once up to its first
    // suspension. The task is not awaited here; its end is seen through m_running.
    m_running.append(loadId);
    runLoad(std::move(token), std::move(owner), loadId);
    co_await waitForLoad(loadId);
}

QCoro::Task<> ChildrenProvider::waitForLoad(quint64 loadId)
{
    // loadEnded fires for every load, so the id is looked up again after each signal. Testing
    // first also covers a load that ended before the wait began.
    const QPointer<ChildrenProvider> self(this);
    while (self && self->m_running.contains(loadId))
        co_await nextSignal(this, &ChildrenProvider::loadEnded);
}

QCoro::Task<> ChildrenProvider::runLoad(QString token, ChildrenCacheOwner owner, quint64 loadId)
{
    const QPointer<ChildrenProvider> self(this);
    const quint64 generation = m_generation;

    bool showingCache = false;
    if (!m_cacheRestored) {
        // Set before the attempt, so a cache that fails to decode is not read again until
        // forgetState.
        m_cacheRestored = true;
        try {
            QList<Child> cached = restoreCache(owner);
            if (!cached.isEmpty()) {
                m_children = std::move(cached);
                showingCache = true;
            }
        } catch (...) {
            qCDebug(lcChildren).noquote()
                << u"[children/loadChildren] _restoreCache failed — cold start without cached children: "_s
                    + holderErrorText(std::current_exception());
        }
    }
    // Only a list restored in this very call keeps the flag down; a later refresh raises it even
    // while children are held.
    m_isLoading = !showingCache;
    m_error.reset();
    Q_EMIT changed();

    std::optional<QList<Child>> fetched;
    std::exception_ptr failure;
    try {
        fetched =
            co_await withTimeLimit(fetchChildren(*m_api, std::move(token)), std::chrono::milliseconds(kFetchLimit),
                                   u"TimeoutException after 0:00:25.000000: Future not completed"_s);
    } catch (...) {
        failure = std::current_exception();
    }
    // The holder may be destroyed during the fetch, so no member may be touched before this test.
    if (!self)
        co_return;

    // A reply for an identity that has since been reset is dropped.
    if (generation == m_generation) {
        if (fetched) {
            m_children = std::move(*fetched);
            m_lastLoadMs = Clock::instance().nowMs();
            persistCache(owner);
        } else if (m_children.isEmpty()) {
            // With children still held, a failed refresh leaves them in place and sets no error.
            m_error = holderErrorText(failure);
        }
        m_isLoading = false;
        Q_EMIT changed();
    }

    // Done for dropped loads too, or their waiters would never resume. A forced load may have
    // replaced m_inFlight: when load 4 ends while 5 is the newest, the 5 stays.
    m_running.removeAll(loadId);
    if (m_inFlight == loadId)
        m_inFlight.reset();
    Q_EMIT loadEnded(loadId);
}

void ChildrenProvider::persistCache(const ChildrenCacheOwner &owner) const
{
    if (!owner.isValid())
        return;
    // The list is shared, not copied; the UI thread goes on at once.
    const QList<Child> children = m_children;
    const QString path = cacheFilePath(owner);
    const quint64 epoch = g_cacheEpoch.load();
    cacheWriter().start([children, path, epoch] { writeCacheFile(children, path, epoch); });
}

void ChildrenProvider::waitForCacheWrites()
{
    cacheWriter().waitForDone();
}

QString ChildrenProvider::attendanceModel() const
{
    const std::optional<QJsonObject> preferences = ApiService::lastDaycarePreferences();
    if (!preferences)
        return u"combined"_s;
    const QJsonValue model = preferences->value(u"attendance_model");
    if (model.isString()) {
        const QString text = model.toString();
        if (text == u"direct" || text == u"bell" || text == u"combined")
            return text;
    }
    return u"combined"_s;
}

void ChildrenProvider::patchAttendance(qint64 childId, const QString &status, const QString &fullStatus)
{
    if (childId <= 0)
        return;
    // Only the changed records are replaced; the list is not copied.
    bool replaced = false;
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        const Child &child = std::as_const(m_children).at(i);
        if (child.id == childId
            && !(child.attendanceStatus == status && child.todayAttendanceFullStatus == fullStatus)) {
            // Built before the write to m_children[i], which may detach a list still shared with
            // the cache writer and so leave the reference behind. The writer keeps its unpatched
            // snapshot.
            Child patched = child.withDayAttendance(status, fullStatus);
            m_children[i] = std::move(patched);
            replaced = true;
        }
    }
    if (replaced)
        Q_EMIT changed();
}

void ChildrenProvider::clearError()
{
    m_error.reset();
    Q_EMIT changed();
}

void ChildrenProvider::forgetState()
{
    // Makes running loads drop their replies. m_running is kept on purpose, so that those loads
    // can still release their waiters.
    ++m_generation;
    m_inFlight.reset();
    m_lastLoadMs.reset();
    m_isLoading = false;
    m_error.reset();
    m_children.clear();
    m_cacheRestored = false;
    m_owner.reset();
}

void ChildrenProvider::resetForRoleSwap()
{
    forgetState();
    clearCache();
    Q_EMIT changed();
}

} // namespace nuvela

#include "moc_children_provider.cpp"
