// AuthProvider: sign-in by one-time code, the kiosk tablet's connection, the
// consents of the first run and the push-token registration that follows a
// sign-in.

#include "providers/auth_provider.h"
#include "utils/log_categories.h"

#include "models/auth_user.h"
#include "services/platform/preferences.h"
#include "services/platform/secure_storage.h"
#include "services/shell/app_log_service.h"
#include "services/shell/push_services.h"
#include "services/shell/widget_sync_service.h"
#include "utils/clock.h"
#include "utils/json_readers.h"

#include <QLoggingCategory>
#include <QPointer>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// These two sign-in texts and the tablet one below travel as the text of the AppException that the
// methods raise.
const QString kBadPhone = u"מספר טלפון לא תקין"_s;
const QString kNoSessionInReply = u"הכניסה נכשלה: השרת לא החזיר פרטי התחברות. נסו שוב."_s;
const QString kTabletRefused = u"חיבור הטאבלט נכשל: השרת דחה את החיבור. נסו שוב."_s;
const QString kPushSource = u"push_register"_s;
const QString kPlatform = u"windows"_s;

// Raising this number makes an installation send its consents again: a stored 1 is below 2, so the
// sync runs, while a stored 2 ends it at once.
constexpr int kConsentsSyncedVersion = 2;
const QString kConsentsSyncedKey = u"consents_synced_version"_s;
const QString kConsentDateKey = u"consent_date"_s;
// Each pair is the preference key holding the person's answer and the purpose name sent to the
// backend for it. The sync walks the pairs in this order.
const std::array<std::pair<const char16_t *, const char16_t *>, 5> kConsents{{
    {u"consent_privacy", u"privacy"},
    {u"consent_terms", u"terms"},
    {u"consent_gps", u"gps"},
    {u"consent_notifications", u"notifications"},
    {u"consent_association_broadcast", u"association_broadcast"},
}};

// The four roles that sign in by code; any other text signs in as a parent.
UserType signInTypeOf(const QString &text)
{
    // Text that reads as the tablet type is turned away like unknown text, because a kiosk signs
    // in through connectTablet(). So "owner" stays an owner, while an unrecognised word ends as a
    // parent.
    const std::optional<UserType> type = userTypeFromText(text);
    if (type && *type != UserType::tablet)
        return *type;
    return UserType::parent;
}

// Runs a task that is not waited for; its failure is printed, never raised.
QCoro::Task<> detached(QCoro::Task<> task, QString failurePrefix)
{
    // The task and the prefix are taken by value, so this coroutine's own frame keeps them alive
    // after the caller has moved on. A QCoro task starts running when it is called, so the work is
    // already under way here; awaiting it serves to catch its failure.
    try {
        co_await std::move(task);
    } catch (...) {
        qCInfo(lcAuth).noquote() << QString(failurePrefix + errorText(std::current_exception()));
    }
}

} // namespace

// Only ASCII digits pass, so "+972 50-123-4567" gives "972501234567". A general digit test such as
// QChar::isDigit() would also let through digits of other scripts.
QString AuthProvider::normalizePhoneDigits(const QString &text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    return digits;
}

// Goes by the acting identity, so the answer can change with a role swap. A tablet and a holder
// without a type get false, and no push registration is started for them.
bool AuthProvider::supportsPush() const
{
    return m_id.userType == UserType::parent || m_id.userType == UserType::employee || m_id.userType == UserType::owner
        || m_id.userType == UserType::supportAdmin;
}

QCoro::Task<QJsonObject> AuthProvider::requestOtp(QString phone, QString userType, std::optional<QString> channel,
                                                  std::optional<QStringList> channels)
{
    const QString digits = normalizePhoneDigits(phone);
    // The count is taken after the clean-up: "050-123-4567" has 10 digits and passes, "12-345-678"
    // has 8 and is refused. As this is a coroutine, the exception reaches the caller when it
    // awaits the task.
    if (digits.size() < 9 || digits.size() > 15)
        throw AppException(kBadPhone);
    QJsonObject reply = co_await m_api->requestOtp(digits, userType, channel, channels);
    co_return reply;
}

// Works in three stages: the backend checks the code, the new identity replaces the one in memory,
// then it is stored and announced. Until the reply has proved to hold a token no member is
// touched, which is what keeps a failed attempt without effect. After the waits, `self` tells
// whether the holder still exists and the generation whether this sign-in is still the current
// one.
QCoro::Task<> AuthProvider::verifyOtp(QString code, QString phone, QString userType)
{
    const QPointer<AuthProvider> self(this);
    // Fetched first so that it can go out together with the code. Whether there was one also
    // decides further down if the separate registration loop is needed.
    const std::optional<QString> pushToken = co_await NotificationService::instance().getFreshToken();
    if (!self)
        co_return;
    const QJsonObject reply = co_await m_api->verifyOtp(code, normalizePhoneDigits(phone), pushToken, userType);
    if (!self)
        co_return;

    // A reply without a session token is a failed sign-in: nothing changes.
    const std::optional<QString> token = safeString(reply.value(u"token"_s));
    if (!token || token->isEmpty())
        throw AppException(kNoSessionInReply);

    // The generation is read after it has moved on. Read before, it would differ from m_generation
    // at the first check below and the sign-in would stop halfway.
    beginNewIdentity();
    const quint64 generation = m_generation;
    const UserType type = signInTypeOf(userType);
    // The stored type is the one signed in with, so a restart finds it.
    const QString typeText = userTypeText(type);

    // The identity is filled in aside and assigned in one step, with no wait in between, so other
    // code cannot meet a new token next to the previous person's ids. The whole reply becomes the
    // user record.
    Identity id;
    id.token = token;
    id.refreshToken = safeString(reply.value(u"refresh_token"_s));
    id.userType = type;
    id.daycareId = auth_user::toInt(reply.value(u"daycare_id"_s));
    id.daycareName = safeString(reply.value(u"daycare_name"_s));
    id.user = reply;
    // Whose session this is (the children cache is kept per person); the
    // linked roles and saved primary identity stay as sign-out left them.
    id.userId = auth_user::signedInUserId(reply, typeText);
    m_id = id;
    m_api->setAuthToken(*token, sessionExpiryOf(reply));

    setTabletState(false, std::nullopt, std::nullopt);
    m_tabletType.reset();
    try {
        for (const QString &key : {kTabletClassIdKey, kTabletClassNameKey, kTabletTypeKey})
            co_await SecureStorage::instance().remove(key);
    } catch (...) {
        // The tablet details are gone from memory; a stale stored copy is harmless.
    }
    // A sign-out may have run while the keys were being removed. Going on would write the token of
    // an ended session back into the storage, where the next start would find it.
    if (!self || generation != m_generation)
        co_return;

    // A missing daycare id is written as empty text, whereas a missing user id is handed on as no
    // value.
    const QString daycareIdText = id.daycareId ? QString::number(*id.daycareId) : QString();
    const std::optional<QString> userIdText = id.userId ? std::optional(QString::number(*id.userId)) : std::nullopt;
    co_await writeSecure(kTokenKey, *token);
    co_await writeSecure(kRefreshTokenKey, id.refreshToken);
    co_await writeSecure(kUserTypeKey, typeText);
    co_await writeSecure(kDaycareIdKey, daycareIdText);
    co_await writeSecure(kDaycareNameKey, id.daycareName.value_or(QString()));
    co_await writeSecure(kUserIdKey, userIdText);
    // From here on the session is made known to other services and to listeners, so one that ended
    // during the writes has to stop first.
    if (!self || generation != m_generation)
        co_return;

    AppLogService::instance().setAuthToken(*token);
    AppLogService::instance().log(
        u"info"_s, u"auth"_s, u"login_success"_s,
        {{u"user_type"_s, typeText}, {u"daycare_id"_s, id.daycareId ? QVariant(*id.daycareId) : QVariant()}});

    detached(syncInstallBinding(), u"Install binding after sign-in: "_s);
    // The reset operations run before the flag is set and changed() is emitted, so listeners that
    // react to the sign-in find the previous identity's data already reset.
    notifyRoleSwap();
    m_isAuthenticated = true;
    notifyListeners();

    detached(syncConsentsToServer(*token), u"Consent sync: "_s);
    startDesktopPush(*token);
    WidgetSyncService::instance().publishCredentials(*token, id.daycareId); // not waited for

    // A missing, zero or negative id names no daycare to subscribe to. A failed subscription is
    // only logged, and the rest of the sign-in goes on.
    if (id.daycareId && *id.daycareId > 0) {
        try {
            co_await NotificationService::instance().subscribeToDaycare(*id.daycareId, typeText);
        } catch (...) {
            qCInfo(lcAuth).noquote() << QString(u"Push subscription failed (non-fatal): "_s
                                                + errorText(std::current_exception()));
        }
        if (!self || generation != m_generation)
            co_return;
    }

    if (supportsPush()) {
        // A token that was available has already gone to the backend with the code, so the loop
        // with its long waits starts only when there was none.
        if (!pushToken)
            registerPushTokenWhenReady(*token);
        // The session token is read when the callback fires, not captured at sign-in, so after a
        // role swap the fresh push token is registered for the identity acting then. Without a
        // session the callback does nothing. `self` belongs to the stored closure, not to the
        // coroutine's frame, and is not used after the wait.
        NotificationService::instance().onPushTokenRefresh = [self](QString freshPushToken) -> QCoro::Task<> {
            if (!self || !self->m_id.token)
                co_return;
            const QString sessionToken = *self->m_id.token;
            try {
                co_await self->m_api->registerPushToken(sessionToken, freshPushToken);
                qCInfo(lcAuth).noquote() << u"FCM token re-registered after refresh"_s;
            } catch (...) {
                qCInfo(lcAuth).noquote() << QString(u"registerPushToken on refresh failed: "_s
                                                    + errorText(std::current_exception()));
            }
        };
    }

    if (type == UserType::employee) {
        detached(refreshSessionFromServer(), u"refreshSessionFromServer (post-login) failed: "_s);
        detached(refreshEmployeePersonalFromApi(), u"refreshEmployeePersonalFromApi (post-login) failed: "_s);
    }
}

UserType AuthProvider::tabletConnectionTypeOf(const QJsonObject &revalidation)
{
    // A missing or null `is_active` leaves the decision to `user_type`. With "owner" as the type,
    // true and 1 give an owner, while false, 0 and the text "1" give a tablet. A reply without
    // `user_type` gives a tablet too.
    const QJsonValue active = revalidation.value(u"is_active"_s);
    if (!active.isUndefined() && !active.isNull()) {
        const bool isTrue = active.isBool() && active.toBool();
        const bool isOne = active.isDouble() && active.toDouble() == 1.0;
        if (!isTrue && !isOne)
            return UserType::tablet;
    }
    return safeString(revalidation.value(u"user_type"_s)) == u"owner"_s ? UserType::owner : UserType::tablet;
}

// The connection is accepted first, then an owner's code is checked a second time, and only after
// that are the type and the details that depend on it filled in and stored. Listeners hear of the
// session at the very end, once the storage writes and the install binding have had their turn.
QCoro::Task<> AuthProvider::connectTablet(QString code)
{
    const QPointer<AuthProvider> self(this);
    // The code itself is never logged: it is the tablet's standing key.
    const QJsonObject reply = co_await m_api->connectTablet(code);
    if (!self)
        co_return;

    // The generation moves on before the second check, so a sign-out set off by that check shows
    // up as a difference from the value kept here.
    beginNewIdentity();
    const quint64 generation = m_generation;
    std::optional<QString> token = safeString(reply.value(u"token"_s));
    if (token && token->isEmpty())
        token.reset();
    // Starting from an empty identity keeps the previous session's refresh token, user and daycare
    // out of this one.
    m_id = Identity();
    m_id.token = token;

    // An owner's connection code opens the owner's own session only while
    // the backend still confirms the account; anything else is a tablet.
    UserType type = UserType::tablet;
    if (safeString(reply.value(u"user_type"_s)) == u"owner"_s) {
        if (token) {
            try {
                const QJsonObject check = co_await m_api->appSessionRefresh(*token);
                type = tabletConnectionTypeOf(check);
            } catch (...) {
                // Any failure of the check, a lost connection included, takes the lesser role: the
                // connection continues as a tablet and does not fail.
                qCInfo(lcAuth).noquote() << QString(u"connectTablet: revalidation failed, demoting to tablet — "_s
                                                    + errorText(std::current_exception()));
                type = UserType::tablet;
            }
            if (!self)
                co_return;
            // The backend refused the new token outright and the session
            // client signed out: this connection did not happen.
            if (generation != m_generation)
                throw AppException(kTabletRefused);
        } else {
            type = UserType::owner;
        }
    }

    m_id.userType = type;
    // Whose session this is: the tablet itself, or the owner.
    m_id.userId = type == UserType::tablet ? auth_user::positiveId(reply.value(u"tablet_id"_s))
                                           : auth_user::signedInUserId(reply, u"owner"_s);
    m_id.daycareId = auth_user::toInt(reply.value(u"daycare_id"_s));
    m_id.daycareName = safeString(reply.value(u"daycare_name"_s));
    m_id.user = reply;
    setTabletState(type == UserType::tablet, auth_user::toInt(reply.value(u"class_id"_s)),
                   safeString(reply.value(u"class_name"_s)));
    // The tablet's type ("manager", "all_classes", "class") chooses its home
    // and whether the manager's gates apply; kept as the restore reads it.
    std::optional<QString> tabletType = safeString(reply.value(u"tablet_type"_s));
    // An owner session has no tablet type, and a blank one counts as none: "  " is dropped,
    // "manager" is kept.
    if (type != UserType::tablet || (tabletType && tabletType->trimmed().isEmpty()))
        tabletType.reset();
    m_tabletType = tabletType;
    // The writes below wait, and the members can change meanwhile. These copies make sure that all
    // stored values come from the same connection.
    const Identity id = m_id;
    const std::optional<qint64> classId = m_tabletClassId;
    const std::optional<QString> className = m_tabletClassName;

    // Every value is made before the writes: GCC 12 mishandles temporaries
    // of a conditional expression inside a co_await.
    const QString typeText = type == UserType::owner ? u"owner"_s : u"tablet"_s;
    const QString daycareIdText = id.daycareId ? QString::number(*id.daycareId) : QString();
    const QString daycareNameText = id.daycareName.value_or(QString());
    const std::optional<QString> userIdText = id.userId ? std::optional(QString::number(*id.userId)) : std::nullopt;
    co_await writeSecure(kTokenKey, id.token);
    co_await writeSecure(kUserTypeKey, typeText);
    co_await writeSecure(kDaycareIdKey, daycareIdText);
    co_await writeSecure(kDaycareNameKey, daycareNameText);
    co_await writeSecure(kUserIdKey, userIdText);
    if (classId) {
        const QString classIdText = QString::number(*classId);
        co_await writeSecure(kTabletClassIdKey, classIdText);
    }
    if (className)
        co_await writeSecure(kTabletClassNameKey, *className);
    // Written even when there is no type, unlike the class details above, which are written only
    // when the reply gave them.
    co_await writeSecure(kTabletTypeKey, tabletType);
    if (!self || generation != m_generation)
        co_return;

    // Awaited here, unlike after a sign-in by code, so the session counts as signed in only when
    // the binding has been tried. A failure is logged and does not undo the connection.
    try {
        co_await syncInstallBinding();
    } catch (...) {
        qCInfo(lcAuth).noquote() << QString(u"Install binding after tablet connection: "_s
                                            + errorText(std::current_exception()));
    }
    if (!self || generation != m_generation)
        co_return;

    m_isAuthenticated = true;
    notifyListeners();
}

void AuthProvider::retryPushRegistration()
{
    if (m_id.token && supportsPush())
        registerPushTokenWhenReady(*m_id.token);
}

void AuthProvider::logToServerSilently(const QVariantMap &context, const QString &level, const QString &message)
{
    try {
        AppLogService::instance().log(level, kPushSource, message, context);
    } catch (...) {
        // The client log is best effort here.
    }
}

// Each attempt asks for the push token anew, since it may become available later. The session
// token is the loop's identity: a sign-out or a role swap changes the acting one, and the loop
// then ends without a final log entry.
QCoro::Task<> AuthProvider::registerPushTokenWhenReady(QString sessionToken)
{
    const QPointer<AuthProvider> self(this);
    for (int attempt = 1; attempt <= kPushAttempts; ++attempt) {
        // Each wait counts from the end of the attempt before: attempt 3 reads entry 2, 300,000
        // ms, after the 60,000 ms of attempt 2, so it starts 360 s in, plus the time the calls
        // took.
        const qint64 delayMs = kPushAttemptDelaysMs[attempt - 1];
        if (delayMs > 0)
            co_await Clock::instance().sleep(std::chrono::milliseconds(delayMs));
        // `self` has to be tested first: after the sleep the holder may be gone, and reading m_id
        // would then touch freed memory.
        if (!self || !m_id.token || *m_id.token != sessionToken)
            co_return; // the session changed meanwhile
        try {
            const std::optional<QString> pushToken = co_await NotificationService::instance().getFreshToken();
            if (!self)
                co_return;
            if (!pushToken) {
                qCInfo(lcAuth).noquote() << u"FCM token unavailable on attempt %1"_s.arg(attempt);
                logToServerSilently({{u"attempt"_s, attempt}, {u"platform"_s, kPlatform}}, u"warning"_s,
                                    u"fcm_token_null"_s);
                continue;
            }
            // Checked again because fetching the push token also waits. Otherwise the device could
            // be registered for a session that has just been left.
            if (!m_id.token || *m_id.token != sessionToken)
                co_return;
            // The inner block reports a refusal by the backend to the client log; the outer one
            // catches what fails before it, such as the token fetch, and only prints it. Both lead
            // on to the next attempt.
            try {
                co_await m_api->registerPushToken(sessionToken, *pushToken);
                qCInfo(lcAuth).noquote() << u"FCM token registered (attempt %1)"_s.arg(attempt);
                logToServerSilently({{u"attempt"_s, attempt}, {u"platform"_s, kPlatform}}, u"info"_s,
                                    u"fcm_register_success"_s);
                co_return;
            } catch (...) {
                const QString error = errorText(std::current_exception());
                // The error text is inserted last, so a "%1" inside it stays as it is and is not
                // taken for a placeholder.
                qCInfo(lcAuth).noquote() << u"registerPushToken failed on attempt %1: %2"_s.arg(attempt).arg(error);
                logToServerSilently({{u"attempt"_s, attempt}, {u"error"_s, error}}, u"error"_s,
                                    u"register_api_failed"_s);
            }
        } catch (...) {
            qCInfo(lcAuth).noquote() << QString(u"_registerPushTokenWhenReady iteration error: "_s
                                                + errorText(std::current_exception()));
        }
        if (!self)
            co_return;
    }
    // Reached only when all four attempts have run without success; a success or a changed session
    // returns earlier.
    logToServerSilently({{u"attempts"_s, kPushAttempts}, {u"platform"_s, kPlatform}}, u"error"_s,
                        u"fcm_register_exhausted"_s);
}

QCoro::Task<> AuthProvider::syncConsentsToServer(QString sessionToken)
{
    const QPointer<AuthProvider> self(this);
    Preferences &prefs = Preferences::instance();
    const QVariant synced = prefs.value(kConsentsSyncedKey);
    if (synced.isValid() && synced.toInt() >= kConsentsSyncedVersion)
        co_return;
    const QString consentDate = prefs.value(kConsentDateKey).toString();
    bool sent = false;
    for (const auto &[key, purpose] : kConsents) {
        // An unanswered consent and a declined one are both passed over, so the backend hears only
        // of those accepted.
        const QVariant flag = prefs.value(QString::fromUtf16(key));
        if (!flag.isValid())
            continue;
        // Returns without setting the marker, so a later sign-in goes through the consents again.
        if (flag.typeId() != QMetaType::Bool)
            co_return; // not a flag: the stored consents are unreadable
        if (!flag.toBool())
            continue;
        try {
            co_await m_api->recordConsent(sessionToken, consentDate, QString::fromUtf16(purpose));
        } catch (...) {
            // A consent the backend missed is not sent again by this run.
        }
        if (!self)
            co_return;
        sent = true;
    }
    // With nothing accepted the marker stays unset, and the next sign-in looks at the answers
    // again.
    if (sent)
        prefs.setValue(kConsentsSyncedKey, kConsentsSyncedVersion);
}

} // namespace nuvela
