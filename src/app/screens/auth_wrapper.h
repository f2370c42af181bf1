#pragma once

// The role router: the last step of the first-run flow, on screen for the
// rest of the run. At every change of AuthProvider it decides what to show:
// the start-up waiting screen while the stored session is restored, the
// sign-in screen while signed out, and once signed in a short chain of
// gates (the cloud-storage prompt, the app-lock offer, the settings wizard
// for managerial users) before the home of the user's role.
//
// The shown page is replaced only when the decision changes: while the same
// home is due, the same home widget stays (its state survives every
// notification of the session holder).
//
// A home that waits for its first answers is put in place under the
// waiting screen on show, which stays over it until the home's first data
// are in (HomeReadyMark) or kHomeCoverMs have passed: a home whose answers
// come in time is painted once, with them; a slow one is uncovered in its
// loading look and fills as its answers come, as without the cover.
//
// It also starts, once, the update check (6 s) and the rating prompt
// (25 s), opens the pending invitations when an invitation link was stored
// before sign-in, and installs the notification payload handler.

#include "models/user_type.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace nuvela {

class AppLockProvider;
class AppScope;
class AuthProvider;
class ClockTimer;
class Navigator;

class AuthWrapper : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kUpdateCheckDelayMs = 6'000;
    static constexpr qint64 kRatingDelayMs = 25'000;
    static constexpr qint64 kHomeCoverMs = 300;
    static inline const QString kWizardDismissedPrefix = QStringLiteral("nuvela_owner_wizard_dismissed_");
    static inline const QString kPendingInvitationKey = QStringLiteral("pending_invitation_deep_link");

    // What the router reads of the signed-in identity.
    struct Inputs {
        bool isLoading = true;
        bool isAuthenticated = false;
        std::optional<UserType> userType;
        std::optional<QString> tabletType;
        bool supportAssumeActive = false;
        std::optional<QString> token;
        std::optional<qint64> daycareId;
        std::optional<UserType> primaryUserType;
        bool isManager = false;

        static Inputs of(const AuthProvider &auth);
    };

    // What is on show.
    enum class View {
        startupWaiting, // EntryToneScaffold
        login, // LoginScreen
        checkWaiting, // CloudCheckWaitingScreen
        cloudPrompt, // CloudConnectScreen
        ownerWizard, // OwnerSettingsScreen in its wizard form
        home, // the home of primaryUserType
    };
    Q_ENUM(View)

    // The router's flags (all false at creation).
    struct Flags {
        bool startupTimersStarted = false; // never cleared
        bool cloudCheckStarted = false; // not cleared at sign-out
        bool cloudChecked = false;
        bool showCloudPrompt = false;
        bool appLockOfferChecked = false;
        bool appLockOfferPending = false;
        bool appLockOfferOpened = false; // not cleared at sign-out
        bool ownerGateChecking = false;
        bool ownerGateChecked = false;
        bool showOwnerWizard = false;
        bool inviteChecked = false;
    };

    // Reads the identity from the scope's AuthProvider (the scope of the
    // window, else the current one).
    explicit AuthWrapper(QWidget *parent = nullptr);
    // Tests: the identity comes from `inputs`; call rebuild() after changing
    // what it returns.
    AuthWrapper(AppScope *scope, std::function<Inputs()> inputs, QWidget *parent = nullptr);
    ~AuthWrapper() override;

    View view() const { return m_view; }
    // The page on show (the home widget while a home is shown). When one
    // waiting view follows another, the earlier waiting screen stays on show
    // until the event loop comes round.
    QWidget *currentPage() const { return m_page; }
    // The home on show, or none.
    std::optional<UserType> homeType() const { return m_homeType; }
    const Flags &flags() const { return m_flags; }
    // The waiting screen kept over the home on its way, or none.
    QWidget *coverPage() const { return m_cover; }

    // Decides again what to show; runs at every notification of AuthProvider.
    void rebuild();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Decision {
        View view = View::startupWaiting;
        std::optional<UserType> home; // for View::home; none means the sign-in screen
        bool supportHomeAsOwner = false;
        bool operator==(const Decision &other) const
        {
            return view == other.view && home == other.home && supportHomeAsOwner == other.supportHomeAsOwner;
        }
    };

    void installPushHandler();
    Decision decide(const Inputs &in);
    static bool isWaiting(View view);
    void show(const Decision &decision);
    // Puts the page of `decision` on show in place of the one there.
    void showPage(const Decision &decision);
    QWidget *createPage(const Decision &decision);
    // Keeps `onScreen` (the waiting screen the window shows) over the new
    // page while the page is a home that waits for its first data; says
    // whether it does.
    bool coverNewHome(QWidget *onScreen);
    void uncover();
    void clearSignOutFlags();
    void startStartupTimers();
    // Runs `work` after the current frame, while the router exists.
    void afterFrame(std::function<void()> work);

    static bool hasCloudGate(const Inputs &in);
    // Whether the gates' reads go out while the backend checks a stored
    // session of this type: they need no more of it than was read.
    static bool gatesReadDuringCheck(std::optional<UserType> type);
    // Starts the cloud check for `in`, and with it the later gates' reads,
    // when it is due and not started yet; says whether it started.
    bool startGateReads(const Inputs &in);
    // Start the app-lock offer decision and the wizard's check for `in` when
    // they are due and not started yet; the second says whether it started.
    void startOfferDecision(const Inputs &in);
    bool startWizardCheck(const Inputs &in);
    // For a user whose home is the owner's: the home's first loads start
    // while the gates wait (the holder keeps them; nothing is shown).
    void preloadOwnerHome(const Inputs &in);
    // For a parent: the children, which the home's cards wait for before
    // they ask for their own (the holder keeps them; nothing is shown).
    void preloadParentHome(const Inputs &in);
    QCoro::Task<> runCloudCheck(std::optional<QString> token, quint64 signIn);
    QCoro::Task<> runOfferDecision(QPointer<AppLockProvider> lock, quint64 signIn);
    QCoro::Task<> openOffer(QPointer<Navigator> navigator, QPointer<AppLockProvider> lock);
    QCoro::Task<> runWizardCheck(std::optional<QString> token, std::optional<qint64> daycareId, quint64 signIn);
    void onWizardDone();
    QCoro::Task<> tryOpenInviteFromPrefsOnce();

    QPointer<AppScope> m_scope;
    std::function<Inputs()> m_inputs;
    Flags m_flags;
    // Moves on at every sign-out, so a check that finishes for an earlier
    // sign-in changes nothing.
    quint64 m_signIn = 0;
    bool m_wasSignedIn = false;
    // The token of a stored session whose gates' reads went out before the
    // backend had checked it.
    std::optional<QString> m_storedToken;
    View m_view = View::startupWaiting;
    // The view whose page is on show (m_view once the page is made).
    View m_pageView = View::startupWaiting;
    bool m_waitingSwapQueued = false;
    std::optional<UserType> m_homeType;
    std::optional<Decision> m_shown;
    QPointer<QWidget> m_page;
    // The page on show has been painted.
    bool m_pagePainted = false;
    // A waiting screen that was painted, then replaced by a page not painted
    // yet: what the window still shows, kept hidden until that page is painted.
    QPointer<QWidget> m_lastOnScreen;
    QPointer<QWidget> m_cover;
    ClockTimer *m_coverTimer = nullptr;
    ClockTimer *m_updateTimer = nullptr;
    ClockTimer *m_ratingTimer = nullptr;
    bool m_inRebuild = false;
    bool m_rebuildAgain = false;
};

} // namespace nuvela
