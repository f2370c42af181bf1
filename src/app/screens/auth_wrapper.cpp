#include "screens/auth_wrapper.h"
#include "utils/log_categories.h"

#include "navigator_keys.h"
#include "providers/app_lock_provider.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "providers/cloud_provider.h"
#include "providers/owner_provider.h"
#include "screens/auth/login_screen.h"
#include "screens/cloud_check_waiting_screen.h"
#include "screens/common/cloud_connect_screen.h"
#include "screens/common/pending_invitations_screen.h"
#include "screens/entry_tone_scaffold.h"
#include "screens/homes/home_ready_mark.h"
#include "screens/notification_payload_router.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/role_homes.h"
#include "screens/security/app_lock_setup_screen.h"
#include "services/api_service.h"
#include "services/platform/preferences.h"
#include "services/shell/app_update_service.h"
#include "services/shell/local_error_log.h"
#include "services/shell/push_services.h"
#include "services/shell/rating_service.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/signal_wait.h"
#include "widgets/frame/navigator.h"
#include "widgets/shell/app_update_dialog.h"
#include "widgets/shell/rating_dialog.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The router's notification handler; the router knows it by its type and
// its owner, so it removes only its own at the end.
struct RouterTapHandler {
    QPointer<QWidget> router;
    const void *owner = nullptr;

    void operator()(const QVariantMap &payload) const
    {
        if (router)
            onPushData(router, payload);
    }
};

// Whether the settings wizard is for `in`'s caller: one who may save the
// daycare's settings.
bool mayUseTheWizard(const AuthWrapper::Inputs &in)
{
    if (!in.userType)
        return false;
    switch (*in.userType) {
    case UserType::owner:
        return true;
    case UserType::supportAdmin:
        return in.supportAssumeActive;
    case UserType::employee:
        return in.isManager;
    case UserType::tablet:
        // A manager tablet shows the owner's home but may not save the
        // daycare's settings, which is all the wizard does.
    case UserType::parent:
        break;
    }
    return false;
}

} // namespace

AuthWrapper::Inputs AuthWrapper::Inputs::of(const AuthProvider &auth)
{
    Inputs in;
    in.isLoading = auth.isLoading();
    in.isAuthenticated = auth.isAuthenticated();
    in.userType = auth.userType();
    in.tabletType = auth.tabletType();
    in.supportAssumeActive = auth.supportAssumeActive();
    in.token = auth.token();
    in.daycareId = auth.daycareId();
    in.primaryUserType = auth.primaryUserType();
    in.isManager = auth.isManager();
    return in;
}

AuthWrapper::AuthWrapper(QWidget *parent) : AuthWrapper(nullptr, {}, parent) { }

AuthWrapper::AuthWrapper(AppScope *scope, std::function<Inputs()> inputs, QWidget *parent)
    : QWidget(parent),
      m_scope(scope ? scope : AppScope::of(this)),
      m_inputs(std::move(inputs))
{
    setObjectName(u"AuthWrapper"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The prompts the start-up timers open.
    AppUpdateDialog::install();
    RatingDialog::install();
    installPushHandler();

    if (!m_inputs) {
        QPointer<AppScope> held = m_scope;
        m_inputs = [held] { return held && held->auth() ? Inputs::of(*held->auth()) : Inputs{}; };
        if (m_scope && m_scope->auth()) {
            connect(m_scope->auth(), &AuthProvider::changed, this, &AuthWrapper::rebuild);
            connect(m_scope->auth(), &AuthProvider::storedSessionRead, this, &AuthWrapper::rebuild);
        }
    }
    rebuild();
}

AuthWrapper::~AuthWrapper()
{
    auto &hook = NotificationService::instance().onNotificationTap;
    if (const auto *handler = hook.target<RouterTapHandler>(); handler && handler->owner == this)
        hook = nullptr;
}

void AuthWrapper::installPushHandler()
{
    NotificationService::instance().onNotificationTap = RouterTapHandler{this, this};
}

void AuthWrapper::rebuild()
{
    // A page created by a decision may notify at once: decide again after.
    if (m_inRebuild) {
        m_rebuildAgain = true;
        return;
    }
    m_inRebuild = true;
    do {
        m_rebuildAgain = false;
        const Inputs in = m_inputs();
        show(decide(in));
    } while (m_rebuildAgain);
    m_inRebuild = false;
}

AuthWrapper::Decision AuthWrapper::decide(const Inputs &in)
{
    Decision waiting;
    waiting.view = View::checkWaiting;

    // 1. The stored session is still being restored. Once it has been read,
    // the gates' reads go out while the backend checks it.
    if (in.isLoading) {
        if (in.token && gatesReadDuringCheck(in.userType) && startGateReads(in))
            m_storedToken = in.token;
        Decision d;
        d.view = View::startupWaiting;
        return d;
    }
    // 2. Once per router: the update check and the rating prompt.
    if (!m_flags.startupTimersStarted) {
        m_flags.startupTimersStarted = true;
        startStartupTimers();
    }
    // 3. Signed out: the gates run again at the next sign-in.
    if (!in.isAuthenticated) {
        clearSignOutFlags();
        Decision d;
        d.view = View::login;
        return d;
    }
    m_wasSignedIn = true;
    const std::optional<UserType> type = in.userType;

    // 4. The cloud-storage gate.
    if (hasCloudGate(in)) {
        // A token renewed while the stored session was checked: the later
        // calls on the connections go with the new one.
        if (const std::optional<QString> read = std::exchange(m_storedToken, std::nullopt);
            read && read != in.token && m_scope && m_scope->cloud())
            m_scope->cloud()->setToken(in.token);
        if (startGateReads(in))
            return waiting;
        if (m_flags.cloudCheckStarted && !m_flags.cloudChecked)
            return waiting;
        if (m_flags.showCloudPrompt) {
            Decision d;
            d.view = View::cloudPrompt;
            return d;
        }
    }

    // 5. The app-lock offer decision (it shows nothing by itself).
    startOfferDecision(in);
    // 6. The offer is due: the waiting screen with the set-up screen over it.
    if (m_flags.appLockOfferPending) {
        if (!m_flags.appLockOfferOpened) {
            m_flags.appLockOfferOpened = true;
            QPointer<Navigator> navigator(Navigator::of(this));
            if (!navigator)
                navigator = nuvelaNavigatorKey().currentState();
            QPointer<AppLockProvider> lock(m_scope ? m_scope->appLock() : nullptr);
            afterFrame([this, navigator, lock] { openOffer(navigator, lock); });
        }
        return waiting;
    }

    // 7. The settings wizard for managerial users.
    if (mayUseTheWizard(in)) {
        if (startWizardCheck(in))
            return waiting;
        if (!m_flags.ownerGateChecked)
            return waiting;
        if (m_flags.showOwnerWizard && in.token) {
            Decision d;
            d.view = View::ownerWizard;
            return d;
        }
    }

    // 8. An invitation link stored before sign-in.
    if ((type == UserType::parent || type == UserType::employee) && !m_flags.inviteChecked) {
        m_flags.inviteChecked = true;
        afterFrame([this] { tryOpenInviteFromPrefsOnce(); });
    }

    // 9. The home of the primary identity.
    Decision d;
    d.view = View::home;
    d.home = in.primaryUserType;
    d.supportHomeAsOwner = in.primaryUserType == UserType::supportAdmin && in.supportAssumeActive;
    if (!d.home)
        d.view = View::login;
    return d;
}

bool AuthWrapper::hasCloudGate(const Inputs &in)
{
    return in.userType != UserType::tablet && !(in.userType == UserType::supportAdmin && !in.supportAssumeActive);
}

bool AuthWrapper::gatesReadDuringCheck(std::optional<UserType> type)
{
    // The cloud connections are read with the token alone. The check of a
    // stored staff session brings the staff member's details (the manager
    // flag among them), which no read started here looks at: the settings
    // read of a manager waits for them as before. A support session's check
    // decides whether it has a cloud gate at all.
    return type == UserType::owner || type == UserType::parent || type == UserType::employee;
}

bool AuthWrapper::startGateReads(const Inputs &in)
{
    if (!hasCloudGate(in) || m_flags.cloudChecked || m_flags.cloudCheckStarted)
        return false;
    // A session that turns out to be over counts as a sign-out: what was
    // read for it is dropped.
    m_wasSignedIn = true;
    m_flags.cloudCheckStarted = true;
    const std::optional<QString> token = in.token;
    const quint64 signIn = m_signIn;
    afterFrame([this, token, signIn] { runCloudCheck(token, signIn); });
    // The later gates' reads do not depend on this one: they start with it,
    // and their answers wait until this gate has passed.
    startOfferDecision(in);
    startWizardCheck(in);
    preloadOwnerHome(in);
    preloadParentHome(in);
    return true;
}

void AuthWrapper::startOfferDecision(const Inputs &in)
{
    if (in.userType == UserType::tablet || m_flags.appLockOfferChecked)
        return;
    m_flags.appLockOfferChecked = true;
    QPointer<AppLockProvider> lock(m_scope ? m_scope->appLock() : nullptr);
    const quint64 signIn = m_signIn;
    afterFrame([this, lock, signIn] { runOfferDecision(lock, signIn); });
}

bool AuthWrapper::startWizardCheck(const Inputs &in)
{
    if (!mayUseTheWizard(in) || m_flags.ownerGateChecked || m_flags.ownerGateChecking)
        return false;
    m_flags.ownerGateChecking = true;
    const std::optional<QString> token = in.token;
    const std::optional<qint64> daycareId = in.daycareId;
    const quint64 signIn = m_signIn;
    afterFrame([this, token, daycareId, signIn] { runWizardCheck(token, daycareId, signIn); });
    return true;
}

void AuthWrapper::preloadOwnerHome(const Inputs &in)
{
    const bool ownerHome = in.primaryUserType == UserType::owner
        || (in.primaryUserType == UserType::supportAdmin && in.supportAssumeActive);
    if (!ownerHome || !in.token || !m_scope || !m_scope->owner())
        return;
    QPointer<OwnerProvider> owner(m_scope->owner());
    const QString token = *in.token;
    const quint64 signIn = m_signIn;
    afterFrame([this, owner, token, signIn] {
        // Signed out meanwhile: nothing is read for the next user.
        if (!owner || signIn != m_signIn)
            return;
        owner->setToken(token);
        owner->preloadAllData();
    });
}

void AuthWrapper::preloadParentHome(const Inputs &in)
{
    if (in.primaryUserType != UserType::parent || in.userType != UserType::parent || !in.token || !m_scope
        || !m_scope->children() || !m_scope->auth())
        return;
    QPointer<ChildrenProvider> children(m_scope->children());
    QPointer<AuthProvider> auth(m_scope->auth());
    const QString token = *in.token;
    const quint64 signIn = m_signIn;
    afterFrame([this, children, auth, token, signIn] {
        // Signed out meanwhile: nothing is read for the next user.
        if (!children || !auth || signIn != m_signIn)
            return;
        // The home's own load joins this one, or takes its answer.
        children->loadChildren(token, ChildrenCacheOwner::of(*auth));
    });
}

bool AuthWrapper::isWaiting(View view)
{
    return view == View::startupWaiting || view == View::checkWaiting;
}

void AuthWrapper::show(const Decision &decision)
{
    if (m_shown == decision && m_page)
        return;
    // One waiting screen after another: the one on show stays until the
    // event loop comes round, and the next is made then if the router still
    // waits. A gate whose answer is in by then (one read while the stored
    // session was checked) leads on first, and the second waiting screen is
    // never made for no one to see.
    if (m_page && isWaiting(m_pageView) && isWaiting(decision.view)) {
        m_shown = decision;
        m_view = decision.view;
        if (!m_waitingSwapQueued) {
            m_waitingSwapQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_waitingSwapQueued = false;
                if (m_shown && isWaiting(m_shown->view) && m_shown->view != m_pageView)
                    showPage(*m_shown);
            });
        }
        return;
    }
    showPage(decision);
}

void AuthWrapper::showPage(const Decision &decision)
{
    QWidget *old = m_page;
    const bool oldWaits = isWaiting(m_pageView);
    const bool oldPainted = m_pagePainted;
    m_shown = decision;
    m_view = decision.view;
    m_pageView = decision.view;
    m_homeType = decision.view == View::home ? decision.home : std::nullopt;
    m_page = createPage(decision);
    m_pagePainted = false;
    m_page->installEventFilter(this);
    layout()->addWidget(m_page);
    m_page->show();
    // The network watch waits for the first data of the page a restored
    // session opens on (AppScope::endNetworkFollowWait()).
    if (m_scope && m_scope->networkFollowWaits() && !isWaiting(m_view)) {
        afterFirstDataOf(m_page, [scope = m_scope] {
            if (scope)
                scope->endNetworkFollowWait();
        });
    }
    // The waiting screen the window shows stays over a home until the home
    // has its first data (none is, before the window's first frame).
    QWidget *onScreen = m_cover ? m_cover.data() : oldPainted ? (oldWaits ? old : nullptr) : m_lastOnScreen.data();
    if (coverNewHome(onScreen)) {
        if (onScreen == old)
            old = nullptr;
    } else {
        uncover();
    }
    // The old page may be the caller still on the stack: it goes once it returns.
    if (old) {
        old->hide();
        layout()->removeWidget(old);
        if (oldPainted && oldWaits)
            m_lastOnScreen = old;
        else
            old->deleteLater();
    }
    qCDebug(lcRouter) << "showing" << decision.view;
}

bool AuthWrapper::coverNewHome(QWidget *onScreen)
{
    if (!onScreen || m_view != View::home)
        return false;
    HomeReadyMark *mark = m_page->findChild<HomeReadyMark *>();
    if (!mark || mark->isReady())
        return false;
    if (onScreen != m_cover) {
        layout()->removeWidget(onScreen);
        if (onScreen == m_lastOnScreen)
            m_lastOnScreen = nullptr;
        m_cover = onScreen;
        m_cover->show();
        if (!m_coverTimer) {
            m_coverTimer = Clock::instance().createTimer(this);
            connect(m_coverTimer, &ClockTimer::timeout, this, &AuthWrapper::uncover);
        }
        m_coverTimer->start(std::chrono::milliseconds(kHomeCoverMs), false);
    }
    // Opaque and above the home, it keeps the home from being painted.
    m_cover->setGeometry(rect());
    m_cover->raise();
    connect(
        mark, &HomeReadyMark::ready, this,
        [this, home = QPointer<QWidget>(m_page)] {
            if (home && home == m_page)
                uncover();
        },
        Qt::SingleShotConnection);
    return true;
}

void AuthWrapper::uncover()
{
    if (m_coverTimer)
        m_coverTimer->stop();
    QWidget *cover = m_cover;
    m_cover = nullptr;
    if (!cover)
        return;
    cover->hide();
    cover->deleteLater();
}

bool AuthWrapper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == m_page && !m_pagePainted) {
        m_pagePainted = true;
        watched->removeEventFilter(this);
        // The window shows this page now.
        if (m_lastOnScreen) {
            m_lastOnScreen->deleteLater();
            m_lastOnScreen = nullptr;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AuthWrapper::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_cover)
        m_cover->setGeometry(rect());
}

QWidget *AuthWrapper::createPage(const Decision &decision)
{
    switch (decision.view) {
    case View::startupWaiting:
        return new EntryToneScaffold;
    case View::checkWaiting:
        return new CloudCheckWaitingScreen;
    case View::login:
        return new LoginScreen(m_scope ? m_scope->auth() : nullptr, this);
    case View::cloudPrompt: {
        auto close = [self = QPointer<AuthWrapper>(this)] {
            if (!self)
                return;
            // After the pressed button has returned: the prompt goes with the rebuild.
            QTimer::singleShot(0, self, [self] {
                if (!self || !self->m_flags.showCloudPrompt)
                    return;
                self->m_flags.showCloudPrompt = false;
                self->rebuild();
            });
        };
        return new CloudConnectScreen(close, close, m_scope ? m_scope->cloud() : nullptr);
    }
    case View::ownerWizard:
        return new OwnerSettingsScreen(true, [self = QPointer<AuthWrapper>(this)] {
            if (self)
                QTimer::singleShot(0, self, [self] {
                    if (self)
                        self->onWizardDone();
                });
        });
    case View::home:
        break;
    }
    switch (decision.home.value_or(UserType::parent)) {
    case UserType::tablet:
        return createTabletHome(nullptr);
    case UserType::owner:
        // Made in its place: a home put in later restyles every widget in it.
        return createOwnerHome(this);
    case UserType::supportAdmin:
        return decision.supportHomeAsOwner ? createOwnerHome(this) : createSupportAdminHome(nullptr);
    case UserType::employee:
        return createEmployeeHome(this);
    case UserType::parent:
        break;
    }
    return createParentHome(this);
}

void AuthWrapper::clearSignOutFlags()
{
    if (m_wasSignedIn) {
        m_wasSignedIn = false;
        ++m_signIn;
        // The connections read with the last session are not the next user's:
        // the next cloud check must not decide from them.
        if (m_scope && m_scope->cloud())
            m_scope->cloud()->resetForRoleSwap();
    }
    m_storedToken.reset();
    m_flags.cloudChecked = false;
    m_flags.showCloudPrompt = false;
    m_flags.appLockOfferChecked = false;
    m_flags.appLockOfferPending = false;
    m_flags.ownerGateChecking = false;
    m_flags.ownerGateChecked = false;
    m_flags.showOwnerWizard = false;
    m_flags.inviteChecked = false;
}

void AuthWrapper::startStartupTimers()
{
    m_updateTimer = Clock::instance().createTimer(this);
    connect(m_updateTimer, &ClockTimer::timeout, this, [this] { AppUpdateService::checkAndShowDialogIfNeeded(this); });
    m_updateTimer->start(std::chrono::milliseconds(kUpdateCheckDelayMs), false);

    RatingService::instance().markFirstSeenIfNeeded();

    m_ratingTimer = Clock::instance().createTimer(this);
    connect(m_ratingTimer, &ClockTimer::timeout, this, [this] { RatingService::instance().maybeShow(this); });
    m_ratingTimer->start(std::chrono::milliseconds(kRatingDelayMs), false);
}

void AuthWrapper::afterFrame(std::function<void()> work)
{
    QTimer::singleShot(0, this, std::move(work));
}

QCoro::Task<> AuthWrapper::runCloudCheck(std::optional<QString> token, quint64 signIn)
{
    QPointer<AuthWrapper> self(this);
    QPointer<CloudProvider> cloud(m_scope ? m_scope->cloud() : nullptr);
    if (cloud) {
        cloud->setToken(token);
        co_await cloud->loadConnections();
    }
    if (!self)
        co_return;
    m_flags.cloudCheckStarted = false;
    // Signed out meanwhile: the next sign-in runs its own check.
    if (signIn == m_signIn) {
        m_flags.cloudChecked = true;
        // A user whom the backend refuses the storage has nothing to connect.
        m_flags.showCloudPrompt = !(cloud && (cloud->hasCloud() || cloud->loadRefused()));
    }
    rebuild();
}

QCoro::Task<> AuthWrapper::runOfferDecision(QPointer<AppLockProvider> lock, quint64 signIn)
{
    QPointer<AuthWrapper> self(this);
    if (!lock)
        co_return;
    try {
        while (lock && !lock->loaded()) {
            if (lock->loading())
                co_await nextSignal(lock.data(), &AppLockProvider::changed);
            else
                co_await lock->load();
        }
    } catch (...) {
        // The lock settings cannot be read: no offer now.
        co_return;
    }
    if (!self || !lock || signIn != m_signIn)
        co_return;
    const bool offered = Preferences::instance().flag(QString::fromLatin1(AppLockSetupScreen::kOfferedKey));
    m_flags.appLockOfferPending = lock->settings().method() == AppLockMethod::none && !offered;
    rebuild();
}

QCoro::Task<> AuthWrapper::openOffer(QPointer<Navigator> navigator, QPointer<AppLockProvider> lock)
{
    QPointer<AuthWrapper> self(this);
    Preferences::instance().setValue(QString::fromLatin1(AppLockSetupScreen::kOfferedKey), true);
    if (self && navigator)
        co_await navigator->push(new AppLockSetupScreen(true, lock), RouteSettings(u"/app-lock-setup"_s));
    if (!self)
        co_return;
    m_flags.appLockOfferPending = false;
    m_flags.appLockOfferOpened = false;
    rebuild();
}

QCoro::Task<> AuthWrapper::runWizardCheck(std::optional<QString> token, std::optional<qint64> daycareId, quint64 signIn)
{
    QPointer<AuthWrapper> self(this);
    bool showWizard = true;
    try {
        if (token) {
            if (m_scope && m_scope->owner())
                m_scope->owner()->setToken(*token);
            const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
            ApiService &api = *client;
            // Only the answer's arrival counts here; the owner's holder keeps
            // the reply, so the home does not fetch it again.
            const QJsonObject settings = co_await api.ownerGetSettings(*token);
            if (self && m_scope && m_scope->owner())
                m_scope->owner()->adoptSettingsReply(*token, settings);
        }
        if (daycareId && *daycareId > 0) {
            const QVariant dismissed =
                Preferences::instance().value(kWizardDismissedPrefix + QString::number(*daycareId));
            if (dismissed.isValid() && dismissed.toBool())
                showWizard = false;
        }
    } catch (...) {
        // Failed while the stored session is still checked: the read is
        // made again once it has passed.
        if (self && m_inputs().isLoading) {
            if (signIn == m_signIn)
                m_flags.ownerGateChecking = false;
            co_return;
        }
        LocalErrorLog::record(u"auth_wrapper"_s, errorText(std::current_exception()) + u"\n(no stack trace)"_s,
                              u"owner_onboarding_gate"_s);
        showWizard = true;
    }
    if (!self || signIn != m_signIn)
        co_return;
    m_flags.ownerGateChecking = false;
    m_flags.ownerGateChecked = true;
    m_flags.showOwnerWizard = showWizard;
    rebuild();
}

void AuthWrapper::onWizardDone()
{
    m_flags.showOwnerWizard = false;
    rebuild();
    if (m_scope && m_scope->owner())
        m_scope->owner()->loadSettings(true);
    const std::optional<qint64> daycareId = m_inputs().daycareId;
    if (daycareId && *daycareId > 0)
        Preferences::instance().setValue(kWizardDismissedPrefix + QString::number(*daycareId), true);
}

QCoro::Task<> AuthWrapper::tryOpenInviteFromPrefsOnce()
{
    QPointer<AuthWrapper> self(this);
    Preferences &prefs = Preferences::instance();
    if (!prefs.flag(kPendingInvitationKey))
        co_return;
    prefs.remove(kPendingInvitationKey);
    Navigator *navigator = nuvelaNavigatorKey().currentState();
    if (!self || !navigator || !navigator->isVisible())
        co_return;
    const Inputs in = m_inputs();
    if (in.isAuthenticated && (in.userType == UserType::parent || in.userType == UserType::employee))
        co_await navigator->push(new PendingInvitationsScreen, RouteSettings(u"/pending-invitations"_s));
}

} // namespace nuvela

#include "moc_auth_wrapper.cpp"
