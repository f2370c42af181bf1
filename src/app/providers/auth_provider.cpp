/*
 * Holds the signed-in identity of the app: restores it from the keyring at start, checks it with
 * the backend, renews its token, keeps the user record fresh and wipes everything at sign-out. The
 * constructor queues checkAuth, which reads the stored keys, runs a probe under a time limit and
 * then either keeps the session, renews it or signs out. Replies are merged into m_id, and
 * changed() tells listeners to read it again. Coroutines that wait for the backend remember
 * m_generation first, and wipeLocalAuth raises it, so a late reply cannot write into a newer
 * session. While m_primarySnapshot is set, a linked role is in use and the keyring still belongs
 * to the primary identity.
 */
#include "providers/auth_provider.h"
#include "utils/log_categories.h"

#include "models/auth_user.h"
#include "models/staff_permissions.h"
#include "providers/children_provider.h"
#include "providers/holder_error.h"
#include "services/platform/preferences.h"
#include "services/platform/secure_storage.h"
#include "services/shell/app_log_service.h"
#include "services/shell/push_services.h"
#include "services/shell/ui_bridge.h"
#include "utils/clock.h"
#include "utils/json_readers.h"
#include "utils/signal_wait.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Shown to the user in Hebrew, "not available in tablet mode"; createSupportHelpRequest throws it.
const QString kNotOnTablet = u"לא זמין במצב טאבלט"_s;

// A text member, or none.
std::optional<QString> textMember(const QJsonObject &object, const QString &key)
{
    // A missing key reads as undefined, which is no string, so it gives none just like a number or
    // null does.
    const QJsonValue value = object.value(key);
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

// Turns an empty text into none, so that callers need a single test for "nothing there"; none
// passes through unchanged.
std::optional<QString> nonEmpty(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

// Reads a stored id. "12" gives 12, while "", "12a" and a number too large for 64 bits give none
// instead of 0, so a bad entry cannot pass for a real id.
std::optional<qint64> decimalOrNone(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// "2025-03-01 10:00:00" or ISO 8601, read as local time; none when empty
// or unreadable.
std::optional<QDateTime> expiryOf(const QJsonObject &reply)
{
    QString text = safeString(reply.value(u"expires_at"_s)).value_or(QString());
    if (text.isEmpty())
        return std::nullopt;
    // Only the first blank is replaced: "2025-03-01 10:00:00" becomes "2025-03-01T10:00:00", which
    // Qt::ISODate can parse. Text without an offset is taken as local time.
    const qsizetype blank = text.indexOf(u' ');
    if (blank >= 0)
        text[blank] = u'T';
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

// Anything that is not an object, a missing member included, becomes an empty object, so callers
// can insert into the result without a check.
QJsonObject objectOrEmpty(const QJsonValue &value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

// State shared by finishesWithin and runToEnd. Both hold it through a shared_ptr, because after a
// timeout the task outlives the waiter and still needs somewhere to put its result.
struct LimitedRun {
    bool done = false;
    std::exception_ptr error;
    // Freed through deleteLater because the last owner may let go while the timer is still
    // emitting its own signal.
    std::unique_ptr<ClockTimer, void (*)(ClockTimer *)> timer{nullptr, [](ClockTimer *t) { t->deleteLater(); }};
};

// Runs the task for a caller that does not await it. The exception is stored rather than raised,
// since nobody would catch it here; finishesWithin raises it again if it is still waiting.
QCoro::Task<> runToEnd(QCoro::Task<> task, std::shared_ptr<LimitedRun> run)
{
    try {
        co_await std::move(task);
    } catch (...) {
        run->error = std::current_exception();
    }
    // Must be set before the signal goes out: the waiter wakes on the same timeout() for both
    // outcomes and tells them apart by this flag.
    run->done = true;
    if (run->timer)
        Q_EMIT run->timer->timeout();
}

// Waits for `task` at most `limitMs` (clock time). True when it ended in
// time (its failure is raised), false when the limit came first; the task
// then goes on by itself.
QCoro::Task<bool> finishesWithin(QCoro::Task<> task, qint64 limitMs)
{
    auto run = std::make_shared<LimitedRun>();
    // The timer has to exist before the task starts, because runToEnd signals the end of the task
    // through it.
    run->timer.reset(Clock::instance().createTimer(nullptr));
    runToEnd(std::move(task), run);
    // A task that ended without suspending has already emitted its signal with nobody listening.
    // Waiting now would last until the limit, so the wait is skipped.
    if (!run->done) {
        run->timer->start(std::chrono::milliseconds(limitMs), false);
        co_await nextSignal(run->timer.get(), &ClockTimer::timeout);
        run->timer->stop();
    }
    // Woken with done still false means that the limit itself fired. runToEnd keeps its share of
    // the state, so the task can go on after this return.
    if (!run->done)
        co_return false;
    if (run->error)
        std::rethrow_exception(run->error);
    co_return true;
}

// The backend logout of an ended session, on a client of its own: its
// reply can neither clear a newer session's token nor start a refresh.
QCoro::Task<> backendLogout(QString token)
{
    // The client lives in this coroutine's frame, so it stays alive until the reply or failure has
    // come, even if the AuthProvider is gone by then.
    auto client = std::make_unique<ApiService>();
    try {
        co_await client->logout(token);
    } catch (...) {
        qCInfo(lcAuth).noquote() << u"Logout API error (background): "_s + errorText(std::current_exception());
    }
}

// The limit decides only when the timeout is logged; the request itself is not cancelled. The
// token comes in by value because the sign-out clears m_id meanwhile.
QCoro::Task<> backgroundLogout(QString token)
{
    const bool inTime = co_await finishesWithin(backendLogout(std::move(token)), AuthProvider::kLogoutNoticeMs);
    if (!inTime)
        qCInfo(lcAuth).noquote() << u"Logout API timed out (background)"_s;
}

// Failures end here in a log line. The shared flag `late` is read when the failure arrives, not
// when the call starts, so a call already logged as timed out is not logged a second time.
QCoro::Task<> unsubscribeQuietly(qint64 daycareId, QString role, std::shared_ptr<bool> late)
{
    try {
        co_await NotificationService::instance().unsubscribeFromDaycare(daycareId, role);
    } catch (...) {
        if (!*late)
            qCInfo(lcAuth).noquote() << u"Unsubscribe error (background): "_s + errorText(std::current_exception());
    }
}

QCoro::Task<> backgroundUnsubscribe(qint64 daycareId, QString role)
{
    auto late = std::make_shared<bool>(false);
    const bool inTime = co_await finishesWithin(unsubscribeQuietly(daycareId, std::move(role), late),
                                                AuthProvider::kUnsubscribeNoticeMs);
    // Set before anything else can run, so that a failure arriving after the limit finds the flag
    // and stays silent.
    if (!inTime) {
        *late = true;
        qCInfo(lcAuth).noquote() << u"Unsubscribe timed out (background)"_s;
    }
}

// Gives the role name passed to unsubscribeFromDaycare. A session without a known type, and types
// not listed here, count as "employee".
QString topicRole(std::optional<UserType> type)
{
    switch (type.value_or(UserType::employee)) {
    case UserType::parent:
        return u"parent"_s;
    case UserType::owner:
        return u"owner"_s;
    case UserType::supportAdmin:
        return u"support_admin"_s;
    default:
        return u"employee"_s;
    }
}

} // namespace

AuthProvider::AuthProvider(QObject *parent) : QObject(parent), m_api(std::make_unique<ApiService>())
{
    // Both hooks capture `this`. The client asks the first for a new token and calls the second
    // when the session is refused; the destructor takes them back.
    m_api->onTokenRefresh = [this] { return refreshTokenForInterceptor(); };
    m_api->onAuthFailure = [this] { return forceLogoutOrRestore(); };
    // Delayed to the next turn of the event loop, so whoever creates the provider can connect to
    // its signals and register reset operations before the restore starts. The timer is tied to
    // `this` and is dropped if the provider is destroyed first.
    QTimer::singleShot(0, this, [this] { checkAuth(); });
}

// The hooks are cleared while m_api still exists, so nothing the client does during its own
// teardown can call into a half-destroyed provider.
AuthProvider::~AuthProvider()
{
    m_api->onTokenRefresh = nullptr;
    m_api->onAuthFailure = nullptr;
}

// The order of the tests matters. Loading hides everything else, since m_id may be half filled by
// then, and a linked role wins over a support admin acting for a daycare.
AuthProvider::SessionState AuthProvider::sessionState() const
{
    if (m_isLoading)
        return SessionState::restoring;
    if (!m_isAuthenticated)
        return SessionState::signedOut;
    if (m_primarySnapshot)
        return SessionState::linkedRole;
    if (m_id.userType == UserType::supportAdmin && m_supportAssumeActive)
        return SessionState::actingFor;
    return SessionState::signedIn;
}

// While a linked role is in use m_id holds that role, so the type of the person's own identity has
// to come from the snapshot.
std::optional<UserType> AuthProvider::primaryUserType() const
{
    return m_primarySnapshot ? m_primarySnapshot->userType : m_id.userType;
}

// ---- Identity changes ----

void AuthProvider::registerResetOperation(const QString &name, std::function<void()> operation)
{
    // The first operation registered under a name stays; a second one with that name is ignored. A
    // screen that registers on each opening therefore does not pile up resets.
    for (const auto &entry : std::as_const(m_resetOperations))
        if (entry.first == name)
            return;
    m_resetOperations.append({name, std::move(operation)});
}

void AuthProvider::notifyRoleSwap()
{
    // Loops over a copy, so an operation may register another one without disturbing the loop; the
    // new one runs at the next swap.
    const auto operations = m_resetOperations;
    for (const auto &entry : operations) {
        try {
            if (entry.second)
                entry.second();
        } catch (...) {
            // A failing reset does not stop the others.
        }
    }
}

// Silent after dispose(), so coroutines that finish late can call it without a check of their own.
void AuthProvider::notifyListeners()
{
    if (!m_isDisposed)
        Q_EMIT changed();
}

void AuthProvider::dispose()
{
    // Set first: from here on changed() is not emitted and startSessionRefreshTimer refuses to
    // create a new timer.
    m_isDisposed = true;
    if (m_sessionRefreshTimer) {
        m_sessionRefreshTimer->stop();
        m_sessionRefreshTimer->deleteLater();
        m_sessionRefreshTimer = nullptr;
    }
}

// Replaces all three values, so passing none for the class clears it. Emits nothing and leaves
// m_tabletType as it was.
void AuthProvider::setTabletState(bool tabletMode, std::optional<qint64> classId, std::optional<QString> className)
{
    m_isTabletMode = tabletMode;
    m_tabletClassId = classId;
    m_tabletClassName = std::move(className);
}

// ---- Restore ----

QStringList AuthProvider::storedSessionKeys()
{
    // checkAuth reads these keys in one go and looks each value up in the result. A key it uses
    // but which is missing from this list would simply read as none.
    return {kTokenKey,  kRefreshTokenKey,   kUserTypeKey,      kDaycareIdKey,       kDaycareNameKey,
            kUserIdKey, kInstallBindingKey, kTabletClassIdKey, kTabletClassNameKey, kTabletTypeKey};
}

// Restores the session in three steps: read the keyring, probe the backend, then decide. A failure
// while reading leaves the user signed out; a failure of the probe ends the session only when it
// is an auth refusal that a token renewal cannot cure.
QCoro::Task<> AuthProvider::checkAuth()
{
    bool signedIn = false;
    bool readAll = false;
    try {
        SecureStorage &store = SecureStorage::instance();
        const QStringList keys = storedSessionKeys();
        QHash<QString, std::optional<QString>> stored = co_await store.readMany(keys);
        // A wiped session is read again: what the wipe could not erase stays.
        if (!co_await ensureInstallBindingConsistency(stored.value(kTokenKey), stored.value(kInstallBindingKey)))
            stored = co_await store.readMany(keys);
        m_id.token = stored.value(kTokenKey);
        m_id.refreshToken = stored.value(kRefreshTokenKey);
        const std::optional<QString> typeText = stored.value(kUserTypeKey);
        // A token without a type, or a type without a token, is not a session. Loading still has
        // to end here, or sessionState() would stay at restoring.
        if (!m_id.token || !typeText) {
            m_isLoading = false;
            notifyListeners();
            co_return;
        }
        m_id.userType = userTypeFromText(*typeText);
        // Compared as text, because tablet mode is kept in flags of its own besides the user type.
        if (*typeText == u"tablet"_s) {
            m_isTabletMode = true;
            m_tabletClassId = decimalOrNone(stored.value(kTabletClassIdKey));
            m_tabletClassName = stored.value(kTabletClassNameKey);
            m_tabletType = stored.value(kTabletTypeKey);
        }
        m_id.daycareId = decimalOrNone(stored.value(kDaycareIdKey));
        m_id.daycareName = stored.value(kDaycareNameKey);
        m_id.userId = decimalOrNone(stored.value(kUserIdKey));
        // Reached only when every read above went through; otherwise the probe is skipped and
        // signedIn stays false.
        readAll = true;
    } catch (...) {
        qCWarning(lcAuth).noquote() << u"Auth check error: "_s + errorText(std::current_exception());
    }

    if (readAll) {
        // The probe's first request goes out first: what waits for the
        // signed-in state gets ready while it is on its way.
        QCoro::Task<> probe = probeStoredSession();
        Q_EMIT storedSessionRead();
        std::exception_ptr failure;
        bool inTime = false;
        try {
            inTime = co_await finishesWithin(std::move(probe), kProbeLimitMs);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure && inTime) {
            // The probe can itself sign the user out, when the backend reports the account as
            // inactive. It then ends without a failure but with no token left, so the token
            // decides.
            signedIn = m_id.token.has_value();
            m_storedSessionAnswered = true;
        } else {
            qCInfo(lcAuth).noquote() << u"Session validation: "_s
                    + (failure ? errorText(failure) : u"no answer within 18 seconds"_s);
            // Stays none for a timeout and for failures that are not a NuvelaApiException, such as
            // a lost connection; these take the branch that keeps the session.
            std::optional<int> status;
            if (failure) {
                // An exception_ptr cannot be inspected directly, so it is thrown again just to
                // read the HTTP status.
                try {
                    std::rethrow_exception(failure);
                } catch (const NuvelaApiException &e) {
                    status = e.statusCode;
                } catch (...) {
                }
            }
            // 401 and 403 are the two answers that speak against the token itself. One renewal is
            // tried, and if that fails too the stored session is wiped.
            if (status == 401 || status == 403) {
                const bool renewed = co_await tryRefreshToken();
                if (renewed) {
                    signedIn = true;
                } else {
                    co_await logout();
                    signedIn = false;
                }
            } else {
                qCInfo(lcAuth).noquote() << u"Probe failed on non-auth error — keeping session"_s;
                signedIn = true;
            }
        }
    }

    // Has to come before startSessionRefreshTimer, which does nothing while m_isAuthenticated is
    // false.
    if (signedIn)
        m_isAuthenticated = true;
    m_isLoading = false;
    startSessionRefreshTimer();
    // A kiosk tablet gets no desktop notifications.
    if (signedIn && m_id.token && !m_isTabletMode)
        startDesktopPush(*m_id.token);
    notifyListeners();
}

// Picks the request that proves the token for this kind of session. What it throws reaches
// checkAuth through finishesWithin and decides whether the session is kept.
QCoro::Task<> AuthProvider::probeStoredSession()
{
    // A probe that outlives its time limit still runs to its end.
    const QPointer<AuthProvider> self(this);
    const QString token = m_id.token.value_or(QString());
    if (m_isTabletMode) {
        co_await m_api->getTabletInfo(token);
    } else if (m_id.userType == UserType::supportAdmin) {
        co_await refreshSupportAssumeState();
    } else if (m_id.userType == UserType::employee && m_id.token) {
        // A staff member's details are asked with the check, all at once,
        // and taken in their order once the check has passed.
        QCoro::Task<QJsonObject> session = m_api->appSessionRefresh(token);
        // A QCoro task starts when it is called, so all three requests are under way before the
        // first co_await. The daycare request alone decides whether the check passed.
        QCoro::Task<QJsonObject> personal = m_api->getMyData(token);
        co_await m_api->getDaycareInfo(token);
        // The wait may have outlived the provider or the session. `self` is tested before any
        // member is touched, and again below after the next wait.
        if (self && m_id.token)
            co_await takeSessionRefresh(std::move(session));
        if (self)
            co_await takeEmployeePersonal(std::move(personal));
    } else {
        co_await m_api->getDaycareInfo(token);
    }
}

// Compares the binding kept in the keyring with its twin in the preferences. Returns false only
// after wiping the session, which tells checkAuth to read the keyring again; a failed check counts
// as consistent and keeps the session.
QCoro::Task<bool> AuthProvider::ensureInstallBindingConsistency(std::optional<QString> storedToken,
                                                                std::optional<QString> secureCopy)
{
    try {
        if (!storedToken)
            co_return true;
        // A preference that was never written reads as empty text, and nonEmpty turns that into
        // "no copy".
        const std::optional<QString> prefCopy = nonEmpty(Preferences::instance().value(kInstallBindingKey).toString());
        // A token without a binding in the keyring gets a fresh pair instead of being wiped.
        if (!secureCopy) {
            co_await syncInstallBinding();
            co_return true;
        }
        if (!prefCopy) {
            qCWarning(lcAuth).noquote()
                << u"Install binding security check — secure has binding but prefs empty; this is a fresh "
                   u"install over an old Keychain. Wiping session for safety."_s;
            co_await wipeLocalAuth();
            Preferences::instance().remove(kInstallBindingKey);
            co_return false;
        }
        if (*secureCopy != *prefCopy) {
            qCInfo(lcAuth).noquote() << u"Install binding mismatch (race) — re-syncing"_s;
            co_await syncInstallBinding();
        }
    } catch (...) {
        qCWarning(lcAuth).noquote() << u"Install binding check: "_s + errorText(std::current_exception());
    }
    co_return true;
}

std::optional<QDateTime> AuthProvider::sessionExpiryOf(const QJsonObject &reply)
{
    return expiryOf(reply);
}

// Builds 32 hexadecimal digits. bounded(16) yields 0 to 15, which is one digit in base 16, so the
// result holds 128 random bits from the system generator.
QString AuthProvider::makeInstallBinding()
{
    QString out;
    out.reserve(32);
    for (int i = 0; i < 32; ++i)
        out.append(QString::number(QRandomGenerator::system()->bounded(16), 16));
    return out;
}

QCoro::Task<> AuthProvider::syncInstallBinding()
{
    const QString binding = makeInstallBinding();
    // The preference copy goes first. If the app stops between the two writes, the next check
    // finds the keyring copy missing or different and re-syncs. The other way round it could find
    // a keyring copy alone and wipe the session.
    Preferences::instance().setValue(kInstallBindingKey, binding);
    co_await writeSecure(kInstallBindingKey, binding);
}

// None removes the key, so a value missing in memory does not leave an older one on disk. A
// refused write becomes an exception, which lets callers treat it like other failures.
QCoro::Task<> AuthProvider::writeSecure(QString key, std::optional<QString> value)
{
    SecureStorage &store = SecureStorage::instance();
    if (!value) {
        co_await store.remove(key);
        co_return;
    }
    const bool written = co_await store.write(key, *value);
    if (!written)
        throw SecureStorageException(u"the keyring refused to store "_s + key);
}

// ---- Upkeep ----

QCoro::Task<bool> AuthProvider::tryRefreshToken()
{
    if (!m_id.refreshToken)
        co_return false;
    // Remembered before the request. If the user signs out meanwhile, wipeLocalAuth raises the
    // counter, say from 4 to 5, and the reply for 4 is dropped instead of reviving the old
    // session.
    const quint64 generation = m_generation;
    std::exception_ptr failure;
    try {
        const QJsonObject reply = co_await m_api->refreshToken(*m_id.refreshToken);
        if (generation != m_generation) {
            qCInfo(lcAuth).noquote() << u"Token refresh reply of an ended session dropped"_s;
            co_return false;
        }
        m_id.token = textMember(reply, u"token"_s);
        m_id.refreshToken = textMember(reply, u"refresh_token"_s);
        // A linked role's pair lives in memory only: the stored session
        // stays the primary identity's, which a restart restores.
        if (!m_primarySnapshot) {
            co_await writeSecure(kTokenKey, m_id.token);
            // Each keyring write suspends too, so a sign-out can slip in between; going on would
            // hand the ended session's token to the client and the push service.
            if (generation != m_generation)
                co_return false;
            co_await writeSecure(kRefreshTokenKey, m_id.refreshToken);
            if (generation != m_generation)
                co_return false;
        }
        const std::optional<QDateTime> expiry = expiryOf(reply);
        if (!m_id.token)
            throw AppException(u"the refresh reply holds no token"_s);
        // The client, the log service and a running push poll hold tokens of their own, so each
        // must be given the new one.
        m_api->setAuthToken(*m_id.token, expiry);
        AppLogService::instance().setAuthToken(m_id.token);
        // A running poll goes on with the renewed token.
        if (WindowsPushService::instance().hasToken())
            WindowsPushService::instance().setAuthToken(*m_id.token);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    qCInfo(lcAuth).noquote() << u"Token refresh failed: "_s + errorText(failure);
    co_return false;
}

// The client's onTokenRefresh hook. A text is the token to go on with, and none means that the
// renewal failed or that the session ended meanwhile.
QCoro::Task<std::optional<QString>> AuthProvider::refreshTokenForInterceptor()
{
    const bool renewed = co_await tryRefreshToken();
    if (renewed) {
        std::optional<QString> fresh = m_id.token; // co_return moves from what it is given
        co_return fresh;
    }
    co_return std::nullopt;
}

// The client's onAuthFailure hook. In a linked role a refusal leads back to the primary identity;
// otherwise it signs the user out, except when it is the echo of a refusal already handled.
QCoro::Task<> AuthProvider::forceLogoutOrRestore()
{
    if (!m_primarySnapshot) {
        // An empty mark equals no generation, so this matches only between the return to the
        // primary role and the zero timer below, and only if no wipe has raised the counter since.
        if (m_borrowedEndGeneration == m_generation) {
            // The refusal that just ended a borrowed role, heard a second
            // time (from the refresh and from the request it was for): the
            // primary identity stays signed in, and the client hears of
            // its own token's refusals again.
            m_borrowedEndGeneration.reset();
            if (m_id.token)
                m_api->setAuthToken(*m_id.token);
            co_return;
        }
        co_await logout();
        co_return;
    }
    // Tells the user in Hebrew that the session in the borrowed role has ended and that the
    // primary role is back.
    const QString notice = u"הסשן במצב המושאל הסתיים. חזרה לכובע ראשי."_s;
    try {
        if (showSessionNotice)
            showSessionNotice(notice);
        else
            UiBridge::replaceSnack(notice);
    } catch (...) {
        // The return happens whether or not the notice could be shown.
    }
    // restorePrimaryRole suspends, and the provider may be destroyed before it resumes; no member
    // may be touched after that.
    const QPointer<AuthProvider> self(this);
    co_await restorePrimaryRole();
    if (!self)
        co_return;
    // Only the rest of this same refusal may still arrive; later ones count.
    m_borrowedEndGeneration = m_generation;
    // Drops the mark on the next turn of the event loop. The generation is compared so that this
    // timer does not clear a mark set later for another role.
    QTimer::singleShot(0, this, [this, generation = m_generation] {
        if (m_borrowedEndGeneration == generation)
            m_borrowedEndGeneration.reset();
    });
}

void AuthProvider::startSessionRefreshTimer()
{
    // The old timer goes first, so repeated calls leave at most one running. deleteLater is used
    // because this can be reached from the timer's own timeout, for example through a sign-out.
    if (m_sessionRefreshTimer) {
        m_sessionRefreshTimer->stop();
        m_sessionRefreshTimer->deleteLater();
        m_sessionRefreshTimer = nullptr;
    }
    // Nothing to refresh without a session, and a disposed provider must not get a timer again.
    if (!m_isAuthenticated || !m_id.token || m_isDisposed)
        return;
    m_sessionRefreshTimer = Clock::instance().createTimer(this);
    connect(m_sessionRefreshTimer, &ClockTimer::timeout, this, [this] { throttledSessionRefresh(); });
    m_sessionRefreshTimer->start(std::chrono::milliseconds(kSessionRefreshIntervalMs), true);
}

void AuthProvider::onForeground()
{
    throttledSessionRefresh();
}

// Both the timer and onForeground come through here, so returning to the window often does not
// send a request each time.
QCoro::Task<> AuthProvider::throttledSessionRefresh()
{
    const QDateTime now = Clock::instance().now();
    if (m_lastSessionRefreshAt && m_lastSessionRefreshAt->msecsTo(now) < kRefreshThrottleMs)
        co_return;
    // Noted before the request, so a second call during the wait is held back too, and a failed
    // refresh counts like a successful one.
    m_lastSessionRefreshAt = now;
    co_await refreshSessionFromServer();
}

// `fromProbe` lets the refresh run during the restore, when a token exists but m_isAuthenticated
// is not set yet.
QCoro::Task<> AuthProvider::refreshSessionFromServer(bool fromProbe)
{
    if (!m_id.token || (!m_isAuthenticated && !fromProbe))
        co_return;
    co_await takeSessionRefresh(m_api->appSessionRefresh(*m_id.token));
}

// Takes a request that is already running and merges its reply into m_id. Failures are logged and
// leave what was merged before them, so callers need no handling of their own.
QCoro::Task<> AuthProvider::takeSessionRefresh(QCoro::Task<QJsonObject> asked)
{
    const quint64 generation = m_generation;
    std::exception_ptr failure;
    try {
        const QJsonObject reply = co_await std::move(asked);
        if (generation != m_generation)
            co_return; // the session ended meanwhile
        const QJsonValue active = reply.value(u"is_active"_s);
        // The flag counts as off for false and for the number 0. A reply with no flag, or with
        // null or text in its place, does not sign anyone out.
        if ((active.isBool() && !active.toBool()) || (active.isDouble() && active.toDouble() == 0.0)) {
            co_await logout();
            co_return;
        }
        if (reply.contains(u"user_type"_s)) {
            const QString text = safeString(reply.value(u"user_type"_s)).value_or(QString());
            const std::optional<UserType> type = userTypeFromText(text);
            // A type text that cannot be read leaves the current type alone.
            if (type && type != m_id.userType) {
                m_id.userType = type;
                // The stored type is the primary identity's.
                if (!m_primarySnapshot) {
                    co_await writeSecure(kUserTypeKey, text);
                    if (generation != m_generation)
                        co_return;
                }
            }
        }
        const QJsonValue permissions = reply.value(u"employee_permissions"_s);
        const QJsonValue manager = reply.value(u"is_manager"_s);
        const bool managerGiven = !manager.isUndefined() && !manager.isNull();
        // Uses the type as just updated above: someone who has become an owner gets no employee
        // data from the same reply.
        if ((permissions.isObject() || managerGiven) && m_id.userType == UserType::employee) {
            // Starts from the record held, so members this reply does not carry, such as the name,
            // survive the merge.
            QJsonObject user = m_id.user.value_or(QJsonObject());
            QJsonObject employee = objectOrEmpty(user.value(u"employee"_s));
            if (permissions.isObject())
                employee.insert(u"permissions"_s, permissions.toObject());
            // The manager flag as the backend holds it now: a restored
            // session has no sign-in reply to read it from.
            if (managerGiven) {
                employee.insert(u"is_manager"_s, manager);
                // The copy at the top level is updated only where it already exists, so the two
                // places cannot disagree.
                if (user.contains(u"is_manager"_s))
                    user.insert(u"is_manager"_s, manager);
            }
            user.insert(u"employee"_s, employee);
            m_id.user = user;
        }
        const QJsonValue ownerValue = reply.value(u"owner"_s);
        if (ownerValue.isObject() && m_id.userType == UserType::owner) {
            QJsonObject user = m_id.user.value_or(QJsonObject());
            QJsonObject owner = objectOrEmpty(user.value(u"owner"_s));
            const QJsonObject fromServer = ownerValue.toObject();
            // A photo that is present but null is stored as empty text, which clears it; a missing
            // member leaves the known photo in place.
            if (fromServer.contains(u"profile_photo_url"_s))
                owner.insert(u"profile_photo_url"_s,
                             safeString(fromServer.value(u"profile_photo_url"_s)).value_or(QString()));
            user.insert(u"owner"_s, owner);
            m_id.user = user;
        }
        const QString logo = safeString(reply.value(u"daycare_logo_url"_s)).value_or(QString());
        // The text "null" counts as no logo, and no logo in the reply keeps the one already known.
        if (!logo.isEmpty() && logo != u"null"_s) {
            QJsonObject user = m_id.user.value_or(QJsonObject());
            user.insert(u"daycare_logo_url"_s, logo);
            m_id.user = user;
        }
        notifyListeners();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    qCInfo(lcAuth).noquote() << u"refreshSessionFromServer: "_s + errorText(failure);
}

// ---- Sign-out ----

void AuthProvider::startBackgroundSignOutCalls()
{
    // Neither call is awaited, so signing out does not wait for the network. The values are copied
    // from m_id, which is why this must run before wipeLocalAuth.
    if (m_id.token)
        backgroundLogout(*m_id.token);
    // A daycare id of 0 or less stands for no daycare, so there is nothing to unsubscribe from.
    if (m_id.daycareId && *m_id.daycareId > 0)
        backgroundUnsubscribe(*m_id.daycareId, topicRole(m_id.userType));
}

// The order matters: the backend calls need the token, the wipe then removes it, and the reset
// operations and listeners run last so that they find the signed-out state.
QCoro::Task<> AuthProvider::logout()
{
    startBackgroundSignOutCalls();
    co_await wipeLocalAuth();
    try {
        Preferences &prefs = Preferences::instance();
        // These live in the preferences, which the keyring erase does not touch.
        for (const QString &key : {kInstallBindingKey, kEmployeePrefPush, kEmployeePrefSms, kEmployeePrefGps})
            prefs.remove(key);
    } catch (const std::exception &e) {
        qCWarning(lcAuth).noquote() << u"Prefs binding clear: "_s + errorText(e);
    }
    notifyRoleSwap();
    notifyListeners();
}

QCoro::Task<> AuthProvider::wipeLocalAuth()
{
    // Anything still waiting for the backend belongs to the ended session.
    ++m_generation;
    if (m_sessionRefreshTimer) {
        m_sessionRefreshTimer->stop();
        m_sessionRefreshTimer->deleteLater();
        m_sessionRefreshTimer = nullptr;
    }
    // The services are cut off from the token before the erase suspends, so they do not work with
    // it during the wait.
    m_api->clearAuthToken();
    AppLogService::instance().setAuthToken(std::nullopt);
    WindowsPushService::instance().shutdown();
    WnsSubscriberService::instance().shutdown();
    NotificationService::instance().onPushTokenRefresh = nullptr;
    HomeTileStore::instance().clear();
    // The children's names, birth dates and health stay on no disk.
    ChildrenProvider::clearCache();
    // An erase that fails is logged and the members below are cleared all the same; the user is
    // signed out in this run either way.
    try {
        co_await SecureStorage::instance().removeAll();
    } catch (...) {
        qCWarning(lcAuth).noquote() << u"Secure storage erase failed: "_s + errorText(std::current_exception());
    }
    m_id = Identity();
    m_tabletClassId.reset();
    m_tabletClassName.reset();
    m_tabletType.reset();
    m_supportAssumeStoreName.reset();
    m_linkedRoles.reset();
    // Dropping the snapshot means that a sign-out from a linked role ends the primary identity
    // too, instead of returning to it.
    m_primarySnapshot.reset();
    m_isAuthenticated = false;
    m_isTabletMode = false;
    m_supportAssumeActive = false;
    m_isLoadingLinkedRoles = false;
}

// ---- Permissions and the user record ----

bool AuthProvider::isManager() const
{
    // The permission checks work on the type and record held now, so a change merged by
    // takeSessionRefresh or takeEmployeePersonal counts from the next call on.
    return staff_permissions::isManager(m_id.userType, m_id.user);
}

bool AuthProvider::employeeCanViewTab(const QString &tab) const
{
    return staff_permissions::employeeCanViewTab(m_id.userType, m_id.user, tab);
}

bool AuthProvider::employeeCanViewEmployeeModule(const QString &module) const
{
    return staff_permissions::employeeCanViewEmployeeModule(m_id.userType, m_id.user, module);
}

bool AuthProvider::employeeHasFeature(const QString &feature) const
{
    return staff_permissions::employeeHasFeature(m_id.userType, m_id.user, feature);
}

std::optional<QString> AuthProvider::userName() const
{
    // The getters from here on keep no copy; each reads the current record, and a listener of
    // changed() has to ask again.
    return auth_user::userName(m_id.user);
}
std::optional<qint64> AuthProvider::employeeRecordId() const
{
    return auth_user::employeeRecordId(m_id.user);
}
std::optional<QString> AuthProvider::employeeProfilePhotoUrl() const
{
    return auth_user::employeeProfilePhotoUrl(m_id.user);
}
std::optional<QString> AuthProvider::parentProfilePhotoUrl() const
{
    return auth_user::parentProfilePhotoUrl(m_id.user);
}
std::optional<QString> AuthProvider::ownerProfilePhotoUrl() const
{
    return auth_user::ownerProfilePhotoUrl(m_id.user);
}
std::optional<QString> AuthProvider::daycareLogoUrl() const
{
    return auth_user::daycareLogoUrl(m_id.user);
}
bool AuthProvider::employeeAppProminentStaffClock() const
{
    return auth_user::employeeAppProminentStaffClock(m_id.user);
}

namespace {
// A copy of the record with `role`'s object changed by `edit`.
QJsonObject withRole(QJsonObject user, const QString &role, const std::function<void(QJsonObject &)> &edit)
{
    // QJsonObject hands out copies, so the role's object is taken out, edited and put back.
    // Without the insert the edit would be lost. A role not yet in the record starts as an empty
    // object.
    QJsonObject object = objectOrEmpty(user.value(role));
    edit(object);
    user.insert(role, object);
    return user;
}
} // namespace

// Writes the address under both names used for a photo, "profile_photo_url" and "photo". With an
// empty address or no record it changes nothing and does not notify.
void AuthProvider::patchRolePhoto(const QString &role, const QString &url)
{
    if (url.isEmpty() || !m_id.user)
        return;
    m_id.user = withRole(*m_id.user, role, [&](QJsonObject &o) {
        o.insert(u"profile_photo_url"_s, url);
        o.insert(u"photo"_s, url);
    });
    notifyListeners();
}

void AuthProvider::patchEmployeeProfilePhotoUrl(const QString &url)
{
    patchRolePhoto(u"employee"_s, url);
}

void AuthProvider::patchParentProfilePhotoUrl(const QString &url)
{
    patchRolePhoto(u"parent"_s, url);
}

// Differs from the other two: an empty address is stored, which clears the photo, and a missing
// record is created.
void AuthProvider::patchOwnerProfilePhotoUrl(const QString &url)
{
    m_id.user = withRole(m_id.user.value_or(QJsonObject()), u"owner"_s,
                         [&](QJsonObject &o) { o.insert(u"profile_photo_url"_s, url); });
    notifyListeners();
}

void AuthProvider::patchDaycareLogoUrl(const QString &url)
{
    if (url.isEmpty() || !m_id.user)
        return;
    QJsonObject user = *m_id.user;
    user.insert(u"daycare_logo_url"_s, url);
    m_id.user = user;
    notifyListeners();
}

// The number is stored as given, 0 included. Without a record nothing happens, since there is no
// staff member to attach it to.
void AuthProvider::patchEmployeeAppProminentStaffClock(int value)
{
    if (!m_id.user)
        return;
    m_id.user =
        withRole(*m_id.user, u"employee"_s, [&](QJsonObject &o) { o.insert(u"app_prominent_staff_clock"_s, value); });
    notifyListeners();
}

// Sends the request only for a signed-in employee; the merge and the handling of failures are left
// to takeEmployeePersonal.
QCoro::Task<> AuthProvider::refreshEmployeePersonalFromApi()
{
    if (!m_id.token || m_id.userType != UserType::employee)
        co_return;
    co_await takeEmployeePersonal(m_api->getMyData(*m_id.token));
}

QCoro::Task<> AuthProvider::takeEmployeePersonal(QCoro::Task<QJsonObject> asked)
{
    // Asked before the session's type was known: another role's answer is dropped.
    if (!m_id.token || m_id.userType != UserType::employee)
        co_return;
    const quint64 generation = m_generation;
    std::exception_ptr failure;
    try {
        const QJsonObject reply = co_await std::move(asked);
        // The type is tested again after the wait, because a session refresh may have changed it
        // without a new generation.
        if (generation != m_generation || m_id.userType != UserType::employee)
            co_return;
        const QJsonValue personalValue = reply.value(u"personal_info"_s);
        // Without the personal block the reply is ignored as a whole: its permissions are not
        // merged and nobody is notified.
        if (!personalValue.isObject())
            co_return;
        const QJsonObject personal = personalValue.toObject();
        QJsonObject user;
        if (m_id.user) {
            user = *m_id.user;
        } else {
            // A restored session has no record yet. It is seeded with the daycare from the
            // keyring, so readers of the record find those members as well.
            if (m_id.daycareId)
                user.insert(u"daycare_id"_s, *m_id.daycareId);
            if (m_id.daycareName)
                user.insert(u"daycare_name"_s, *m_id.daycareName);
        }
        QJsonObject employee = objectOrEmpty(user.value(u"employee"_s));
        // Three groups with different rules for a missing member: a name keeps its old value,
        // e-mail and phone become null, and the second phone and the address parts keep theirs.
        for (const QString &key : {u"first_name"_s, u"last_name"_s})
            if (personal.contains(key))
                employee.insert(key, personal.value(key));
        for (const QString &key : {u"email"_s, u"phone"_s})
            employee.insert(key, personal.contains(key) ? personal.value(key) : QJsonValue(QJsonValue::Null));
        for (const QString &key : {u"phone_secondary"_s, u"address"_s, u"city"_s})
            if (personal.contains(key))
                employee.insert(key, personal.value(key));
        // Falls back to "photo" only when the first member is absent. If it is present but null,
        // the text comes out empty and the known photo stays.
        const QJsonValue photoValue = personal.contains(u"profile_photo_url"_s) ? personal.value(u"profile_photo_url"_s)
                                                                                : personal.value(u"photo"_s);
        const QString photo = safeString(photoValue).value_or(QString());
        if (!photo.isEmpty()) {
            employee.insert(u"profile_photo_url"_s, photo);
            employee.insert(u"photo"_s, photo);
        }
        if (personal.contains(u"photo_id"_s))
            employee.insert(u"photo_id"_s, personal.value(u"photo_id"_s));
        const QJsonValue permissions = reply.value(u"employee_permissions"_s);
        if (permissions.isObject())
            employee.insert(u"permissions"_s, permissions.toObject());
        const QJsonValue ui = reply.value(u"employee_ui"_s);
        // A value that cannot be read as a number is stored as 0; a reply without the member
        // leaves the old setting.
        if (ui.isObject() && ui.toObject().contains(u"app_prominent_staff_clock"_s))
            employee.insert(u"app_prominent_staff_clock"_s,
                            auth_user::toInt(ui.toObject().value(u"app_prominent_staff_clock"_s)).value_or(0));
        user.insert(u"employee"_s, employee);
        m_id.user = user;
        // A sign-in reply that named no one: the profile says who this is.
        if (!m_id.userId)
            m_id.userId = auth_user::positiveId(reply.value(u"employee_id"_s));
        notifyListeners();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    qCInfo(lcAuth).noquote() << u"refreshEmployeePersonalFromApi: "_s + errorText(failure);
}

// Asks whether a support admin is acting for a daycare. The result starts as "not active" with no
// name, so a failed request also ends with that state being set.
QCoro::Task<> AuthProvider::refreshSupportAssumeState()
{
    if (!m_id.token)
        co_return;
    const quint64 generation = m_generation;
    bool active = false;
    std::optional<QString> storeName;
    try {
        const QJsonObject reply = co_await m_api->adminSupportAssumeState(*m_id.token);
        const QJsonValue assume = reply.value(u"assume"_s);
        if (assume.isObject()) {
            const QJsonObject a = assume.toObject();
            // Only the JSON value true counts; 1 or the text "true" leaves the state inactive.
            active = a.value(u"active"_s) == QJsonValue(true);
            storeName = nonEmpty(a.contains(u"store_name"_s) ? safeString(a.value(u"store_name"_s)) : std::nullopt);
        }
    } catch (...) {
        qCInfo(lcAuth).noquote() << u"assume-state: "_s + errorText(std::current_exception());
    }
    if (generation != m_generation)
        co_return;
    m_supportAssumeActive = active;
    m_supportAssumeStoreName = storeName;
    notifyListeners();
}

// Returns a reference into m_id, valid while the token stays set. A coroutine that calls this
// raises the exception when it is awaited.
const QString &AuthProvider::requireToken() const
{
    if (!m_id.token)
        throw AppException(notSignedInText());
    return *m_id.token;
}

QCoro::Task<> AuthProvider::supportAssumeDaycare(qint64 daycareId)
{
    // A copy, since m_id.token can be renewed or cleared while the request below is waiting.
    const QString token = requireToken();
    // A refusal goes straight to the caller, and the state is then not read again because nothing
    // changed.
    co_await m_api->adminSupportAssumeDaycare(token, daycareId);
    co_await refreshSupportAssumeState();
}

QCoro::Task<> AuthProvider::supportReleaseAssume()
{
    if (!m_id.token)
        co_return;
    try {
        co_await m_api->adminSupportReleaseAssume(*m_id.token);
    } catch (...) {
        qCInfo(lcAuth).noquote() << u"release-assume: "_s + errorText(std::current_exception());
    }
    // Runs after a failed release too, so the state shown comes from the backend and not from the
    // assumption that the release worked.
    co_await refreshSupportAssumeState();
}

QCoro::Task<QJsonObject> AuthProvider::adminListSupportDaycares(std::optional<QString> search)
{
    // Like the calls that follow, this adds the session's token and passes the reply on. Without a
    // session it fails with AppException before any request is sent, and backend failures reach
    // the caller unchanged.
    co_return co_await m_api->adminListSupportDaycares(requireToken(), search);
}

QCoro::Task<QJsonObject> AuthProvider::adminListSupportAuditLog()
{
    co_return co_await m_api->adminListSupportAuditLog(requireToken());
}

QCoro::Task<QJsonObject> AuthProvider::adminListSupportHelpRequests()
{
    co_return co_await m_api->adminListSupportHelpRequests(requireToken());
}

QCoro::Task<QJsonObject> AuthProvider::adminUpdateSupportHelpRequestStatus(qint64 requestId, QString status)
{
    co_return co_await m_api->adminUpdateSupportHelpRequestStatus(requireToken(), requestId, status);
}

QCoro::Task<QJsonObject> AuthProvider::adminOrgBroadcast(QString audience, QString message, QString title)
{
    co_return co_await m_api->adminOrgBroadcast(requireToken(), audience, message, title);
}

QCoro::Task<QJsonObject> AuthProvider::fetchPendingInvitations()
{
    co_return co_await m_api->getPendingInvitations(requireToken());
}

QCoro::Task<QJsonObject> AuthProvider::respondToInvitation(qint64 invitationId, QString resolution)
{
    co_return co_await m_api->respondToInvitation(requireToken(), invitationId, resolution);
}

QCoro::Task<QJsonObject> AuthProvider::listMySupportHelpRequests()
{
    co_return co_await m_api->listMySupportHelpRequests(requireToken());
}

QCoro::Task<QJsonObject> AuthProvider::cancelMySupportHelpRequest(qint64 requestId)
{
    co_return co_await m_api->cancelMySupportHelpRequest(requireToken(), requestId);
}

QCoro::Task<QJsonObject> AuthProvider::createSupportHelpRequest(std::optional<QString> message)
{
    // The token is checked before tablet mode, so a signed-out tablet gets the "not signed in"
    // message rather than the tablet one.
    const QString token = requireToken();
    if (m_isTabletMode)
        throw AppException(kNotOnTablet);
    co_return co_await m_api->createSupportHelpRequest(token, message);
}

} // namespace nuvela

#include "moc_auth_provider.cpp"
