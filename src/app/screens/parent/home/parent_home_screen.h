#pragma once

// The home of a signed-in parent: the app bar with the daycare's name, the
// daycare switcher, the linked roles and the help button; six tabs kept
// alive side by side (home, attendance, gallery, messages, journal,
// profile) chosen from the bottom navigation; the drawer, which slides in
// below 600 pixels of width and stands as a 280-pixel panel at the start
// side from 600 on; and the emergency button over the body. Every module
// chosen from the drawer goes through one router.

#include "providers/children_provider.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QToolButton;

namespace nuvela {

class AuthProvider;
class ChildrenProvider;
class NuvelaAppBar;
class ParentDaycareSwitcherAppBarAction;
class ParentGlobalDistressFab;
class RoleHomeDrawerHost;
class HomeNavItem;
class HomeReadyMark;
class LazyPageStack;

namespace parent_home {
struct TabInfo;
}

class ParentHomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit ParentHomeScreen(QWidget *parent = nullptr);
    ~ParentHomeScreen() override;

    AuthProvider *auth() const;
    ChildrenProvider *childrenHolder() const;

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    QWidget *currentTab() const;
    // The tab at `index`, made now if it was not yet shown.
    QWidget *tabAt(int index) const;
    int tabCount() const;
    QList<HomeNavItem *> navItems() const { return m_navItems; }
    QString titleText() const;
    QString subtitleText() const;

    const std::optional<QJsonObject> &uiLayout() const { return m_uiLayout; }
    const std::optional<QJsonObject> &uiModules() const { return m_uiModules; }
    const std::optional<QStringList> &drawerOrder() const { return m_drawerOrder; }
    bool drawerEditMode() const { return m_drawerEditMode; }

    // From 600 pixels of width the drawer stands beside the tabs.
    bool isWideLayout() const;
    bool isDrawerOpen() const;
    // The drawer shown now (side panel or slide-in), or null.
    QWidget *drawerWidget() const;
    QWidget *sidePanel() const;
    ParentGlobalDistressFab *distressFab() const { return m_fab; }
    ParentDaycareSwitcherAppBarAction *daycareSwitcher() const { return m_switcher; }
    QToolButton *menuButton() const { return m_menuButton; }

    // The slide-in drawer (nothing in the wide layout).
    void openDrawer();
    void closeDrawer();
    // Closes the slide-in drawer when it is open, then runs `action`.
    void popThen(const std::function<void()> &action);

    // The module router: a tab, a screen or the medical-clearance opener;
    // an id it does not know does nothing.
    void handleModuleTap(const QString &moduleId);
    // A built-in drawer entry.
    void runBuiltInEntry(const QString &entryId);
    // No child: "אין ילדים רשומים בחשבון"; one child: that child's screen;
    // several: a sheet to choose the child.
    QCoro::Task<> openMedicalClearance();
    // Pushes one of the home's screens.
    void openScreen(const QString &screenId, const QVariantMap &arguments = {});

    // The drawer's edit mode and order.
    void setDrawerEditMode(bool on);
    void setDrawerOrder(QStringList ids);
    // Writes the order for the daycare of this moment; then, while the home
    // is shown, makes it the drawer order.
    void saveDrawerOrder(QStringList ids);

    // The photo change of the drawer header.
    QCoro::Task<> changeProfilePhoto();
    // "התנתקות": on "התנתק" the sign-out starts without waiting for it.
    QCoro::Task<> confirmLogout();

    // The layout load of the start (also for tests).
    QCoro::Task<> loadUiLayout(QString token);

    // Whether the home has been painted with its first data (and the turn
    // after that frame has come).
    bool firstDataFrameShown() const { return m_firstDataFrameShown; }
    // The height the app bar asks for above the body.
    int appBarHeight() const { return m_appBarHeight; }

Q_SIGNALS:
    // After the layout load has ended (held or cleared).
    void layoutLoaded();
    // At the turn after the frame that first shows the home's data.
    void firstDataFrameDone();
    // After a photo change has ended (whatever its outcome).
    void photoChangeEnded();

private:
    void start();
    void loadDrawerOrder();
    void onAuthChanged();
    // The children, the layout and the drawer order of the identity the
    // session acts as now, when it is another parent identity than the one
    // they were loaded for (a daycare switch), or the same one after a
    // linked role whose swap and return cleared the holders.
    void reloadForIdentity();
    void rebuildTitle();
    void rebuildDrawer();
    void updateSelection();
    QWidget *buildDrawer(QWidget *parent);
    QWidget *buildEditView(QWidget *parent);
    QWidget *makeTab(const parent_home::TabInfo &tab, QWidget *stack);
    // What the drawer's header shows of the session and the children now:
    // the logo, the photo, the name and the daycare's name.
    QStringList drawerHeaderLook() const;

    QPointer<AuthProvider> m_auth;
    QPointer<ChildrenProvider> m_children;
    int m_currentIndex = 0;
    std::optional<QJsonObject> m_uiLayout;
    std::optional<QJsonObject> m_uiModules;
    bool m_drawerEditMode = false;
    std::optional<QStringList> m_drawerOrder;
    // Whose data the home loaded: the parent identity and the session's generation then.
    std::optional<std::pair<ChildrenCacheOwner, quint64>> m_loadedFor;
    // The header look of the drawer last built (none before the first).
    std::optional<QStringList> m_drawerHeaderLook;

    NuvelaAppBar *m_appBar = nullptr;
    QWidget *m_titleBlock = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_menuButton = nullptr;
    ParentDaycareSwitcherAppBarAction *m_switcher = nullptr;
    QWidget *m_body = nullptr;
    RoleHomeDrawerHost *m_drawerHost = nullptr;
    LazyPageStack *m_tabs = nullptr;
    HomeReadyMark *m_ready = nullptr;
    QList<HomeNavItem *> m_navItems;
    int m_frameHeight = 0;
    int m_appBarHeight = 0;
    bool m_firstDataFrameShown = false;
    ParentGlobalDistressFab *m_fab = nullptr;
};

} // namespace nuvela
