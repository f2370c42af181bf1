#pragma once

// The owner's home: the app bar, the drawer of modules (a slide-out drawer
// in a narrow window, a permanent one at the start side from 600 pixels),
// six bottom tabs whose order follows the owner's layout document, and the
// body of the selected tab. Also opened for a support administrator acting
// for a daycare.

#include "models/user_type.h"
#include "services/owner/owner_home_rules.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class LazyPage;
class NuvelaAppBar;
class HomeReadyMark;
class OwnerDashboardTab;
class OwnerDrawer;
class OwnerPeopleState;
class OwnerProvider;
class OwnerSlideOutDrawer;

class OwnerHomeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideLayoutWidth = 600;
    static constexpr int kDrawerWidth = 280;

    OwnerHomeScreen(AuthProvider *auth, OwnerProvider *owner, QWidget *parent = nullptr);
    ~OwnerHomeScreen() override;

    AuthProvider *auth() const;
    OwnerProvider *owner() const;

    // ---- Tabs ----
    const QStringList &navModuleIds() const { return m_navModuleIds; }
    // The selected tab, clamped to the tabs.
    int currentIndex() const;
    QString currentTabId() const;
    void selectTab(int index);
    // Selects the tab of a module id (the first tab for an id that is none).
    void selectModuleTab(const QString &moduleId);
    // The bottom navigation's labels, in order.
    QStringList tabLabels() const;
    // The title of the body shown now.
    QString currentBodyTitle() const;
    // Applies the layout's tab order when the drawer or strip nodes changed;
    // true when it did (the tab strip is then rebuilt already).
    bool maybeSyncBottomNav();
    const std::optional<QString> &navLayoutSignature() const { return m_navLayoutSignature; }

    // ---- Drawer and module router ----
    bool isWideLayout() const { return m_wide; }
    OwnerDrawer *drawer() const { return m_drawer; }
    bool isDrawerOpen() const;
    void openDrawer();
    void closeDrawer();
    // Closes the slide-out drawer when it is open, then runs `action`.
    void popThen(const std::function<void()> &action);
    void handleOwnerModuleTap(const QString &moduleId);
    // Opens the screen of a later part of the program as a titled page.
    void openPage(const QString &screen, const QString &title, const QVariant &arguments = {});
    // The empty staff and child forms, as the staff and children tabs open
    // them; their list reloads after a save.
    void showAddEmployeeDialog();
    void showAddChildDialog();
    void showNotifications();
    void showLogoutConfirmation();
    // The staff home of a manager, for the manager's own clock.
    void openManagerSelfEmployeeClock();
    // Whether the own-clock action stands in the app bar (else in the drawer,
    // or nowhere).
    bool ownClockInAppBar() const;
    bool ownClockInDrawer() const;

    // ---- Dashboard moves ----
    OwnerDashboardTab *dashboard() const { return m_dashboard; }
    // Selects the attendance tab on its children (0) or staff (1) page,
    // with the children's status filter when one is given.
    void showAttendanceTab(int page, const std::optional<QString> &filter = std::nullopt);
    // Selects the children tab on its child-journal segment.
    void showChildJournal();
    int attendancePage() const;
    const std::optional<QString> &attendanceFilter() const;
    int childrenTabSegment() const;
    // The body of a tab made when first shown (made now when it was not yet);
    // null for a tab whose body is made with the home.
    QWidget *tabBody(const QString &tabId);
    // Whether the home has shown the data of its first loads.
    bool firstDataShown() const;
    // The state the attendance, children and employees tabs share.
    OwnerPeopleState *people() const { return m_people; }

    NuvelaAppBar *appBar() const { return m_appBar; }
    // Where the home's banners lie, below the app bar.
    QVBoxLayout *bannerSlot() const { return m_bannerSlot; }
    QLabel *titleLabel() const { return m_title; }
    QToolButton *menuButton() const { return m_menu; }
    QToolButton *notificationsButton() const { return m_notificationsButton; }
    QToolButton *supportExitButton() const { return m_supportExit; }

Q_SIGNALS:
    void currentTabChanged(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildAppBar();
    // The body of a tab; the tabs other than the dashboard are made when first shown.
    QWidget *buildTabPage(const QString &id);
    void refreshAppBar();
    void rebuildBottomNav();
    // Rebuilds the strip when a tab's label or icon changed.
    void refreshBottomNav();
    QList<owner_home::TabLook> tabLooks() const;
    void applyWindowWidth(int width);
    void loadInitialData();
    // Back in the identity the home was loaded for, after a linked role
    // whose swap and return cleared the holders: the home loads again.
    void reloadAfterIdentityReturn();
    QCoro::Task<> loadOwnerData();
    // The first loads are in: the home is counted as shown with its data,
    // and what waited for that is made after the next frame.
    void markFirstDataShown();
    QCoro::Task<> confirmLogout();
    bool actingSupport() const;
    // A staff member with the manager flag and a staff record.
    bool isManagerStaff() const;

    QPointer<AuthProvider> m_auth;
    QPointer<OwnerProvider> m_owner;
    QStringList m_navModuleIds;
    QList<owner_home::TabLook> m_builtTabLooks;
    int m_currentIndex = 0;
    std::optional<QString> m_navLayoutSignature;
    bool m_wide = false;
    bool m_started = false;
    HomeReadyMark *m_ready = nullptr;
    bool m_linkedRolesAfterFirstData = false;
    bool m_kpisAsked = false;
    // The identity (user type, daycare) the home's data were loaded for.
    std::optional<std::pair<std::optional<UserType>, std::optional<qint64>>> m_loadedFor;
    OwnerPeopleState *m_people = nullptr;
    OwnerDashboardTab *m_dashboard = nullptr;
    QHash<QString, LazyPage *> m_lazyTabs;

    QHBoxLayout *m_row = nullptr;
    QWidget *m_permanentSlot = nullptr;
    NuvelaAppBar *m_appBar = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_menu = nullptr;
    QToolButton *m_supportExit = nullptr;
    QToolButton *m_ownClock = nullptr;
    QToolButton *m_notificationsButton = nullptr;
    QStackedWidget *m_bodies = nullptr;
    QVBoxLayout *m_bannerSlot = nullptr;
    QWidget *m_bottomNav = nullptr;
    QHBoxLayout *m_bottomNavRow = nullptr;
    QButtonGroup *m_tabButtons = nullptr;
    OwnerDrawer *m_drawer = nullptr;
    OwnerSlideOutDrawer *m_slideOut = nullptr;
};

} // namespace nuvela
