#pragma once

// The home of a signed-in staff member: the app bar with the title block,
// the tab pages (dashboard, attendance, children, for managers the
// expenses, and the profile), the bottom strip built from the server
// layout and the staff member's rights, the offline banner and the drawer,
// which slides in on narrow windows and stands at the start side on wide
// ones. Every module chosen from the strip or the drawer goes through one
// router.

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace nuvela {

class AuthProvider;
class EmployeeDrawer;
class NuvelaAppBar;
class RoleHomeDrawerHost;
class HomeNavItem;
class HomeReadyMark;
class LazyPageStack;

namespace staff_home {
struct StaffViewer;
}

class EmployeeHomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeHomeScreen(bool openedFromOwner = false, int initialTab = 0, QWidget *parent = nullptr);
    ~EmployeeHomeScreen() override;

    bool openedFromOwner() const { return m_openedFromOwner; }
    bool isManager() const;
    staff_home::StaffViewer viewer() const;
    AuthProvider *auth() const;

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    QWidget *currentTab() const;
    int tabCount() const;
    QStringList navModuleIds() const { return m_navModuleIds; }
    const std::optional<QJsonObject> &uiLayout() const { return m_uiLayout; }
    const std::optional<QJsonObject> &uiModules() const { return m_uiModules; }
    const std::optional<QStringList> &drawerOrder() const { return m_drawerOrder; }
    bool drawerEditMode() const { return m_drawerEditMode; }
    // The home has been painted with its first data (what waited below
    // the first screenful is made then).
    bool firstDataFrameShown() const { return m_firstDataFrameShown; }
    bool isWideLayout() const;
    bool isDrawerOpen() const;
    // The drawer shown now (side panel or slide-in), or null.
    QWidget *drawerWidget() const;

    // The slide-in drawer (nothing in the wide layout).
    void openDrawer();
    void closeDrawer();
    // Closes the slide-in drawer when it is open, then runs `action`.
    void popThen(const std::function<void()> &action);

    // The module router: a tab, a screen, a sheet or a snack bar.
    void handleModuleTap(const QString &moduleId);
    // A built-in drawer entry.
    void runLegacyEntry(const QString &moduleId);
    // A strip entry.
    void tapStripEntry(const QString &moduleId);
    void openEmployeeCalendar();

    // The drawer's reorder view.
    void setDrawerEditMode(bool on);
    void setDrawerOrder(QStringList ids);
    // Writes the stored order for the daycare; then, while the home is
    // shown, makes it the drawer order.
    void saveDrawerOrder(QStringList ids);

    // The layout load of the start (also for tests).
    QCoro::Task<> loadUiLayout(QString token);

Q_SIGNALS:
    // After the layout load has ended (held or cleared).
    void layoutLoaded();
    // In the turn after the first frame that shows the home's first data.
    void firstDataFrameDone();

private:
    void start();
    void loadDrawerOrder();
    void syncOwnerProviderForEmployeeSession();
    void maybeSyncEmployeeBottomNav();
    void onAuthChanged();
    void rebuildTabs();
    void rebuildTitle();
    void rebuildStrip();
    void rebuildDrawer();
    QWidget *buildDrawer(QWidget *host);
    // What the drawer shows of the session: its header, and the role and
    // record that decide which entries it lists.
    QJsonArray drawerSessionLook() const;
    void updateSelection();

    QPointer<AuthProvider> m_auth;
    bool m_openedFromOwner = false;
    int m_initialTab = 0;
    int m_currentIndex = 0;
    bool m_firstDataFrameShown = false;
    bool m_layoutAsked = false;
    bool m_managerTabs = false;
    std::optional<QJsonObject> m_uiLayout;
    std::optional<QJsonObject> m_uiModules;
    bool m_drawerEditMode = false;
    std::optional<QStringList> m_drawerOrder;
    std::optional<QJsonArray> m_drawerSessionLook; // as the drawer shown was made with it
    QStringList m_navModuleIds;
    std::optional<QString> m_navLayoutSignature;

    HomeReadyMark *m_ready = nullptr;
    NuvelaAppBar *m_appBar = nullptr;
    QWidget *m_titleBlock = nullptr;
    QToolButton *m_menuButton = nullptr;
    QWidget *m_body = nullptr;
    RoleHomeDrawerHost *m_drawerHost = nullptr;
    LazyPageStack *m_tabs = nullptr;
    QWidget *m_strip = nullptr;
    int m_frameHeight = 0;
    QHBoxLayout *m_stripRow = nullptr;
    QList<QPair<QString, HomeNavItem *>> m_stripItems;
    QStringList m_stripSignature;
    QStringList m_titleLines;
};

} // namespace nuvela
