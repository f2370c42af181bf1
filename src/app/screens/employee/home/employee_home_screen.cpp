/*
 * Puts the staff home together in its constructor and leaves the start work to start(), one
 * event-loop turn later. The server layout is asked for in the constructor when there is a parent
 * and a token, otherwise in start(); its reply fills m_uiLayout and m_uiModules, from which the
 * strip is derived before the drawer is built again. m_ready gathers the first loads, and what was
 * held back is let go after the paint that follows them. Session changes arrive in
 * onAuthChanged(), which compares before it rebuilds. m_currentIndex is the state that the pages,
 * the strip's selection and the accessibility label share.
 */
#include "screens/employee/home/employee_home_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/employee/attendance/employee_attendance_tab.h"
#include "screens/employee/children/employee_children_tab.h"
#include "screens/employee/dashboard/employee_dashboard_tab.h"
#include "screens/employee/home/employee_drawer.h"
#include "screens/employee/home/employee_drawer_reorder_view.h"
#include "screens/employee/home/employee_profile_tab.h"
#include "screens/employee/home/staff_home_actions.h"
#include "screens/expense/expenses_list_screen.h"
#include "screens/homes/home_ready_mark.h"
#include "screens/homes/role_home_drawer_host.h"
#include "screens/linked_role_components.h"
#include "services/api_service.h"
#include "services/owner/layout_drawer.h"
#include "services/platform/preferences.h"
#include "services/shell/ui_bridge.h"
#include "services/staff/staff_home_layout.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/first_screenful.h"
#include "widgets/frame/lazy_page_stack.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/shell/home_nav_item.h"
#include "widgets/shell/offline_banner.h"
#include "widgets/shell/push_permission_dialog.h"
#include "widgets/shell/search_bar_visibility.h"
#include "widgets/support/support_help_request_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QColor kStaffHomeAccent = QColor::fromRgb(AppTheme::kMain);
const QColor kStaffHomeGrey(0x8896A6);

} // namespace

// The order of the steps matters. The rebuild calls near the end write into widgets made above
// them, and the strip and the drawer host must exist before loadUiLayout() is called, because it
// finishes by touching both.
EmployeeHomeScreen::EmployeeHomeScreen(bool openedFromOwner, int initialTab, QWidget *parent)
    : QWidget(parent),
      m_openedFromOwner(openedFromOwner),
      m_initialTab(initialTab),
      m_navModuleIds(staff_home::defaultStrip())
{
    setObjectName(u"EmployeeHomeScreen"_s);
    setDirection(this, Direction::rightToLeft);
    m_auth = staff_home_actions::authOf(parent ? parent : nullptr);
    m_ready = new HomeReadyMark(this);
    SearchBarVisibility::instance().setVisible(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_titleBlock = new QWidget;
    m_titleBlock->setObjectName(u"EmployeeAppBarTitle"_s);
    m_titleBlock->setAccessibleDescription(u"heading"_s);
    // Left empty here and filled by rebuildTitle(), which takes it back with a static_cast: it has
    // to stay a QVBoxLayout.
    new QVBoxLayout(m_titleBlock);
    m_appBar = new NuvelaAppBar(m_titleBlock, this);
    m_menuButton = new QToolButton;
    m_menuButton->setObjectName(u"EmployeeMenuButton"_s);
    m_menuButton->setToolTip(u"פתיחת תפריט"_s);
    m_menuButton->setAccessibleName(u"פתיחת תפריט"_s);
    m_menuButton->setIcon(appIcon(u"menu"_s, QColor::fromRgb(AppTheme::kText)));
    m_menuButton->setIconSize(QSize(24, 24));
    m_menuButton->setAutoRaise(true);
    m_appBar->setLeading(m_menuButton);
    if (m_openedFromOwner) {
        auto *back = new QToolButton;
        back->setObjectName(u"BackToOwnerButton"_s);
        back->setToolTip(u"חזרה למצב בעלים"_s);
        back->setAccessibleName(u"חזרה למצב בעלים"_s);
        back->setIcon(appIcon(u"arrow_back"_s, QColor::fromRgb(AppTheme::kText)));
        back->setAutoRaise(true);
        m_appBar->addAction(back);
        connect(back, &QToolButton::clicked, this, [this] {
            // The page shown may be the frame of a linked role around this one.
            Navigator *navigator = Navigator::of(this);
            // Only a top page that is this home, or that contains it, is popped. With some other
            // page on top, or nothing to pop, the button does nothing.
            QWidget *top = navigator && navigator->canPop() ? navigator->currentPage() : nullptr;
            if (top && (top == this || top->isAncestorOf(this)))
                navigator->popPage(top);
        });
    }
    m_appBar->addAction(new LinkedRoleAppBarActions);
    m_appBar->addAction(new SupportHelpRequestAppBarButton);
    connect(m_menuButton, &QToolButton::clicked, this, &EmployeeHomeScreen::openDrawer);
    outer->addWidget(m_appBar);

    // The frame is made from the home down, each piece in its place at
    // once: a piece put in later restyles everything under it.
    m_body = new QWidget(this);
    auto *bodyRow = new QHBoxLayout(m_body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    outer->addWidget(m_body, 1);
    // The host calls back into buildDrawer() for its content, so the choice between the normal
    // drawer and the reorder view is made anew at each build.
    m_drawerHost = new RoleHomeDrawerHost(this, u"Employee"_s, [this](QWidget *host) { return buildDrawer(host); });
    // The side panel is made once, with the layout that start() asks for.
    if (m_auth && m_auth->token())
        m_drawerHost->holdForLayout();
    bodyRow->addWidget(m_drawerHost->sidePanel());
    auto *column = new QWidget(m_body);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    bodyRow->addWidget(column, 1);
    // Made in its column: one made elsewhere is restyled when the column takes it.
    columnLayout->addWidget(
        new OfflineBanner(column, AppScope::of(parent) ? AppScope::of(parent)->connectivity() : nullptr));
    m_tabs = new LazyPageStack(column);
    m_tabs->setObjectName(u"EmployeeHomeTabs"_s);
    columnLayout->addWidget(m_tabs, 1);

    // The bottom strip is made before the tabs: the first tab makes what it
    // shows above it.
    m_strip = new QWidget(this);
    m_strip->setObjectName(u"EmployeeBottomStrip"_s);
    m_stripRow = setUpNavStrip(m_strip);
    // The strip runs left to right whatever the text direction.
    setDirection(m_strip, Direction::digits);
    m_drawerHost->keepFloatingButtonsClear(m_strip);
    // Filled this early so that the strip's size hint, added up below, counts its entries. The
    // later call in this constructor finds the same signature, unless a layout has changed it, and
    // then only sets the selection.
    rebuildStrip();
    // Made in its place, the home asks for its layout before it makes its
    // tabs: the answer is on its way while they are made.
    if (parent && m_auth && m_auth->token()) {
        // Keeps start() from asking for the layout a second time.
        m_layoutAsked = true;
        m_ready->waitFor(loadUiLayout(*m_auth->token()));
    }
    // Polishing applies the style first, so that the size hint is the styled bar's. The sum has to
    // be complete before the dashboard's maker below runs, since that hands m_frameHeight over.
    for (QWidget *bar : {static_cast<QWidget *>(m_appBar), m_strip}) {
        bar->ensurePolished();
        m_frameHeight += bar->sizeHint().height();
    }
    // Made in its place, the home starts as far down the window as its
    // parent does (below the quick-search bar): the window shows that much
    // less of the first tab.
    m_frameHeight += FirstScreenful::heightAbove(parent);

    // Each tab is made when it is first shown.
    m_tabs->addPage([this](QWidget *stack) {
        auto *dashboard = new EmployeeDashboardTab(nullptr, stack, m_frameHeight);
        connect(dashboard, &EmployeeDashboardTab::openTabRequested, this, &EmployeeHomeScreen::setCurrentIndex);
        // A dashboard first made after the home became ready must not hold its rows:
        // firstDataFrameDone is sent once per ready signal and may already have gone by, which
        // would leave the rows held.
        if (!m_ready->isReady()) {
            m_ready->waitFor(dashboard, &EmployeeDashboardTab::startLoadsEnded, !dashboard->startLoadsDone());
            // Its sections below the first screenful come after the home's
            // first data frame (the layout may come after the page's data).
            dashboard->holdRows();
            connect(this, &EmployeeHomeScreen::firstDataFrameDone, dashboard, &EmployeeDashboardTab::releaseRows);
        }
        return dashboard;
    });
    // The fixed pages stand in the order dashboard 0, attendance 1, children 2, profile 3.
    // rebuildTabs() counts on it when it puts the expenses in at 3, ahead of the profile.
    m_tabs->addPage([](QWidget *stack) { return new EmployeeAttendanceTab(stack); });
    m_tabs->addPage([](QWidget *stack) { return new EmployeeChildrenTab(stack); });
    m_tabs->addPage([](QWidget *stack) { return new EmployeeProfileTab(stack); });

    outer->addWidget(m_strip);

    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &EmployeeHomeScreen::onAuthChanged);

    rebuildTabs();
    rebuildTitle();
    rebuildStrip();
    // Not waited for, once the home has been drawn with its first data.
    connect(m_ready, &HomeReadyMark::ready, this, [this] {
        afterFirstPaint(this, [this] {
            // Set before the signal, so that a slot asking firstDataFrameShown() already gets
            // true.
            m_firstDataFrameShown = true;
            Q_EMIT firstDataFrameDone();
            PushPermissionDialog::showIfNeeded(this);
        });
    });
    // Runs when control is back in the event loop, after the caller has finished with the new
    // widget. With the home as context the call is dropped if the home is destroyed first.
    QTimer::singleShot(0, this, &EmployeeHomeScreen::start);
}

EmployeeHomeScreen::~EmployeeHomeScreen() = default;

AuthProvider *EmployeeHomeScreen::auth() const
{
    return m_auth;
}

// Without a session the viewer counts as an ordinary staff member, so the expenses page and the
// finance entry stay away.
bool EmployeeHomeScreen::isManager() const
{
    return m_auth && m_auth->isManager();
}

// A snapshot taken at each call. Without a session, type and user stay as a new StaffViewer has
// them.
staff_home::StaffViewer EmployeeHomeScreen::viewer() const
{
    staff_home::StaffViewer viewer;
    if (m_auth) {
        viewer.type = m_auth->userType();
        viewer.user = m_auth->user();
    }
    return viewer;
}

// Either a layout load is under way or started here, and it releases the drawer host when it ends,
// or there is no token to load with and the host is released at once. Without that second path a
// held side panel would wait for a reply that never comes.
void EmployeeHomeScreen::start()
{
    // An initial tab of -2 becomes 0, which is already current, so nothing is switched; one beyond
    // the last tab for this role becomes that last tab.
    const int clamped = std::clamp(m_initialTab, 0, staff_home::lastTabIndex(isManager()));
    if (clamped != m_currentIndex)
        setCurrentIndex(clamped);
    // The first data: the layout (strip and drawer) and the dashboard's.
    if (!m_layoutAsked && m_auth && m_auth->token())
        m_ready->waitFor(loadUiLayout(*m_auth->token()));
    else if (!m_layoutAsked)
        m_drawerHost->release();
    // Comes after the layout load has been handed to waitFor(), so that load is among the things
    // the ready mark waits for.
    m_ready->seal();
    loadDrawerOrder();
    syncOwnerProviderForEmployeeSession();
    // Then, without waiting: the person's other roles at the daycare.
    if (m_auth)
        m_auth->loadLinkedRoles();
}

// Reads the same per-daycare key that saveDrawerOrder() writes. A missing entry reads as an empty
// list, and both leave m_drawerOrder untouched, so an unset order stays distinct from a stored
// one.
void EmployeeHomeScreen::loadDrawerOrder()
{
    const QString key = staff_home::drawerOrderKey(m_auth ? m_auth->daycareId() : std::nullopt);
    const QStringList stored = Preferences::instance().value(key).toStringList();
    if (stored.isEmpty())
        return;
    m_drawerOrder = stored;
    m_drawerHost->rebuildSoon();
}

// Matches the shared owner provider to this session: a manager's token is passed on to it, while
// for other staff its data is cleared. A manager without a token leaves it as it is.
void EmployeeHomeScreen::syncOwnerProviderForEmployeeSession()
{
    AppScope *scope = AppScope::of(this);
    OwnerProvider *owner = scope ? scope->owner() : nullptr;
    if (!owner)
        return;
    if (isManager()) {
        if (m_auth && m_auth->token())
            owner->setToken(*m_auth->token());
        return;
    }
    owner->clearData();
}

// The token is taken by value because the coroutine goes on after its caller has returned. A QCoro
// task starts running at once, so the request is already out when the constructor continues with
// the tabs.
QCoro::Task<> EmployeeHomeScreen::loadUiLayout(QString token)
{
    // The home may be destroyed while the reply is awaited. After the wait no member may be
    // touched until this pointer has been checked, on the failure path as well.
    QPointer<EmployeeHomeScreen> self(this);
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->employeeGetUiLayout(token);
        if (!self)
            co_return;
        layout_drawer::takeLayoutReply(reply, m_uiLayout, m_uiModules);
        maybeSyncEmployeeBottomNav();
    } catch (...) {
        if (!self)
            co_return;
        // A failed load drops the layout and modules but not m_navModuleIds: the strip keeps the
        // entries it had, at first the default ones, with icons and labels worked out without
        // server modules.
        m_uiLayout.reset();
        m_uiModules.reset();
    }
    rebuildStrip();
    // Reached after success and failure alike, so that a failed request cannot leave the drawer
    // held.
    m_drawerHost->release();
    m_drawerHost->rebuildSoon();
    Q_EMIT layoutLoaded();
}

// Derives the strip's module ids from the layout's surfaces, but only when their signature differs
// from the last one handled. A layout without a surfaces object changes nothing.
void EmployeeHomeScreen::maybeSyncEmployeeBottomNav()
{
    if (!m_uiLayout || !m_uiLayout->value(u"surfaces"_s).isObject())
        return;
    const QJsonObject surfaces = m_uiLayout->value(u"surfaces"_s).toObject();
    const QString signature = staff_home::layoutSignature(surfaces);
    if (m_navLayoutSignature == signature)
        return;
    // Stored before the ids are looked at: surfaces that give no ids are then not worked through
    // again at each session change, and the strip in use stays.
    m_navLayoutSignature = signature;
    const QStringList ids = staff_home::deriveStrip(surfaces, viewer());
    if (ids.isEmpty())
        return;
    // Both callers build the strip again after this.
    m_navModuleIds = ids;
}

// Tabs come before the strip, because the strip's selection is set against m_currentIndex and the
// role that the pages already follow.
void EmployeeHomeScreen::onAuthChanged()
{
    if (m_uiLayout)
        maybeSyncEmployeeBottomNav();
    rebuildTabs();
    rebuildTitle();
    rebuildStrip();
    // The session notifies for much that the drawer does not show (another
    // role list, a record read again the same): the drawer shown stays.
    if (drawerSessionLook() != m_drawerSessionLook)
        m_drawerHost->rebuildSoon();
}

// Adds or removes the expenses page when the role has changed since the last call. Example: a
// manager on the profile at index 4 loses the role; with page 3 removed, four pages remain and
// min(4, 3) shows page 3, which is now the profile. m_currentIndex stays 4, so if the role
// returns, the profile is shown at 4 again.
void EmployeeHomeScreen::rebuildTabs()
{
    const bool manager = isManager();
    if (manager && !m_managerTabs) {
        m_tabs->insertPage(3, [](QWidget *stack) { return new ExpensesListScreen(stack); });
    } else if (!manager && m_managerTabs) {
        m_tabs->removePage(3);
    }
    // Has to say whether the expenses page is in the stack. If it went out of step, the next role
    // change would insert the page twice or remove the profile at 3.
    m_managerTabs = manager;
    // The same index shows whichever tab now stands there.
    m_tabs->setCurrentIndex(std::min(m_currentIndex, m_tabs->count() - 1));
    ScreenA11y::body(m_tabs, staff_home::tabA11yLabel(m_currentIndex, manager));
}

void EmployeeHomeScreen::rebuildTitle()
{
    const QStringList lines = staff_home::appBarTitleLines(m_auth ? m_auth->userName() : std::nullopt,
                                                           m_auth ? m_auth->daycareName() : std::nullopt, isManager());
    // The session notifies for much that the title does not show.
    if (lines == m_titleLines)
        return;
    m_titleLines = lines;
    auto *layout = static_cast<QVBoxLayout *>(m_titleBlock->layout());
    // takeAt() hands over the layout item but not its widget, so both are deleted. The labels go
    // at once, before the new ones take their object names.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < lines.size(); ++i) {
        auto *label = new LineLabel(lines.at(i), m_titleBlock);
        label->setAlignment(Qt::AlignCenter);
        // The last line is the role. Of three lines, 0 is the name, 1 the daycare and 2 the role;
        // a single line is both first and last, and gets the role's object name with the bold
        // style of the first.
        const bool roleLine = i == lines.size() - 1;
        const bool first = i == 0;
        label->setObjectName(roleLine    ? u"EmployeeTitleRole"_s
                                 : first ? u"EmployeeTitleName"_s
                                         : u"EmployeeTitleDaycare"_s);
        // The bar is white: the lines are in the text colour, the role line softer.
        if (first)
            AppTheme::setStyle(label, u"color: @text; font-size: @fs(16); font-weight: bold;"_s);
        else if (roleLine)
            AppTheme::setStyle(label, u"color: rgba(74, 85, 104, 178); font-size: @fs(11); font-weight: 500;"_s);
        else
            AppTheme::setStyle(label, u"color: @text; font-size: @fs(12);"_s);
        layout->addWidget(label);
    }
    m_titleBlock->setAccessibleName(lines.join(u", "_s));
}

// Works out the entries first and compares them with those shown; widgets are replaced only if
// something visible differs. The finance id may stand in m_navModuleIds for anyone, and is left
// out here for non-managers.
void EmployeeHomeScreen::rebuildStrip()
{
    const bool manager = isManager();
    struct Entry {
        QString id;
        staff_home::NavIcons icons;
        QString label;
    };
    QList<Entry> entries;
    QStringList signature;
    for (const QString &id : std::as_const(m_navModuleIds)) {
        if (id == u"finance"_s && !manager)
            continue;
        const std::optional<QJsonObject> entry = staff_home::catalogEntry(m_uiModules, id);
        Entry built{id, staff_home::navIcons(id, entry), staff_home::navLabel(id, entry)};
        // Five strings for each entry, so two entries give ten. The last one is needed because the
        // same icon name is drawn by uiLayoutIconFromKey() or by appIcon() depending on that flag.
        signature << id << built.label << built.icons.plain << built.icons.selected
                  << (built.icons.fromLayoutKey ? u"1"_s : u"0"_s);
        entries.append(std::move(built));
    }
    // The same entries stay (a layout or a session change that leaves them).
    if (signature == m_stripSignature && m_stripItems.size() == entries.size()) {
        updateSelection();
        return;
    }
    m_stripSignature = signature;
    // Deleted later rather than at once: if the rebuild was set off from an item's own tapped
    // signal, that item must live until the signal has returned.
    for (const auto &entry : std::as_const(m_stripItems))
        entry.second->deleteLater();
    m_stripItems.clear();
    while (QLayoutItem *item = m_stripRow->takeAt(0))
        delete item;
    for (const Entry &entry : std::as_const(entries)) {
        const staff_home::NavIcons &icons = entry.icons;
        const QIcon plain = icons.fromLayoutKey ? uiLayoutIconFromKey(icons.plain, kStaffHomeGrey)
                                                : appIcon(icons.plain, kStaffHomeGrey);
        const QIcon selected = icons.fromLayoutKey ? uiLayoutIconFromKey(icons.selected, kStaffHomeAccent)
                                                   : appIcon(icons.selected, kStaffHomeAccent);
        auto *item = new HomeNavItem(plain, selected, entry.label, false, m_strip);
        item->setObjectName(u"EmployeeNav_"_s + entry.id);
        // A copy for the tap handler, since the entries are local and gone when this function
        // returns.
        const QString id = entry.id;
        connect(item, &HomeNavItem::tapped, this, [this, id] { tapStripEntry(id); });
        m_stripRow->addWidget(item, 1);
        m_stripItems.append({id, item});
    }
    updateSelection();
}

// An entry without a tab, such as one that opens a screen, is never shown as selected. Finance is
// matched to page 3 directly; rebuildStrip() lets it in only for managers, for whom the expenses
// stand there.
void EmployeeHomeScreen::updateSelection()
{
    const bool manager = isManager();
    for (const auto &[id, item] : std::as_const(m_stripItems)) {
        const std::optional<int> tab =
            id == u"finance"_s ? std::optional<int>(3) : staff_home::tabOfStripId(id, manager);
        item->setSelected(tab && *tab == m_currentIndex);
    }
}

int EmployeeHomeScreen::tabCount() const
{
    return m_tabs->count();
}

QWidget *EmployeeHomeScreen::currentTab() const
{
    return m_tabs->currentPage();
}

// Negative indexes are ignored. One past the end shows the last page, while m_currentIndex keeps
// the number asked for; rebuildTabs() caps it again whenever the number of pages changes.
void EmployeeHomeScreen::setCurrentIndex(int index)
{
    if (index < 0)
        return;
    m_currentIndex = index;
    m_tabs->setCurrentIndex(std::min(index, m_tabs->count() - 1));
    ScreenA11y::body(m_tabs, staff_home::tabA11yLabel(m_currentIndex, isManager()));
    updateSelection();
}

// Tries a tab first, then the events entry with its own check of rights, and leaves the rest to
// the router.
void EmployeeHomeScreen::tapStripEntry(const QString &moduleId)
{
    const bool manager = isManager();
    if (const std::optional<int> tab = staff_home::tabOfStripId(moduleId, manager)) {
        setCurrentIndex(*tab);
        return;
    }
    if (moduleId == u"events"_s) {
        // This asks for the events right, and openEmployeeCalendar() then asks for the calendar
        // right. Someone holding only one of the two gets the message instead of the calendar.
        if (m_auth && m_auth->employeeCanViewEmployeeModule(u"events"_s))
            openEmployeeCalendar();
        else
            UiBridge::snack(u"אין לך הרשאה לצפות בלוח האירועים. פני למנהלת המעון."_s);
        return;
    }
    handleModuleTap(moduleId);
}

// routeModule() only decides; the acting is done here. A tab it names goes through
// setCurrentIndex(), so the strip's selection and the accessibility label follow.
void EmployeeHomeScreen::handleModuleTap(const QString &moduleId)
{
    const staff_home::ModuleAction action = staff_home::routeModule(moduleId, isManager());
    switch (action.kind) {
    case staff_home::ModuleActionKind::selectTab:
        setCurrentIndex(action.tab);
        break;
    case staff_home::ModuleActionKind::openScreen:
        staff_home_actions::openScreen(this, action.target);
        break;
    case staff_home::ModuleActionKind::openMessages:
        staff_home_actions::openScreen(this, u"MessagesSheet"_s);
        break;
    case staff_home::ModuleActionKind::openCalendar:
        openEmployeeCalendar();
        break;
    case staff_home::ModuleActionKind::daycareOptions:
        staff_home_actions::showDaycareManagementOptionsSheet(this);
        break;
    case staff_home::ModuleActionKind::snack:
        UiBridge::snack(action.text);
        break;
    case staff_home::ModuleActionKind::nothing:
        break;
    }
}

// The legacy table counts only when it names a screen. Any other answer from it is dropped and the
// id goes through the common router.
void EmployeeHomeScreen::runLegacyEntry(const QString &moduleId)
{
    const staff_home::ModuleAction action = staff_home::legacyAction(moduleId, isManager());
    if (action.kind == staff_home::ModuleActionKind::openScreen) {
        staff_home_actions::openScreen(this, action.target);
        return;
    }
    handleModuleTap(moduleId);
}

// The calendar right is checked here, so that the strip and the router share one check and one
// message.
void EmployeeHomeScreen::openEmployeeCalendar()
{
    if (m_auth && m_auth->employeeCanViewEmployeeModule(u"calendar"_s))
        staff_home_actions::openScreen(this, u"CombinedCalendarScreen"_s);
    else
        UiBridge::snack(u"אין לך הרשאה לצפות בלוח האירועים. פני למנהלת המעון."_s);
}

bool EmployeeHomeScreen::isWideLayout() const
{
    return m_drawerHost->isWide();
}

bool EmployeeHomeScreen::isDrawerOpen() const
{
    return m_drawerHost->isOpen();
}

QWidget *EmployeeHomeScreen::drawerWidget() const
{
    return m_drawerHost->drawer();
}

void EmployeeHomeScreen::openDrawer()
{
    m_drawerHost->open();
}

void EmployeeHomeScreen::closeDrawer()
{
    m_drawerHost->close();
}

// Closes first, so that a page or sheet opened by the action does not come up with the drawer
// still out. An empty action just closes the drawer.
void EmployeeHomeScreen::popThen(const std::function<void()> &action)
{
    closeDrawer();
    if (action)
        action();
}

// The mode is only a flag; the rebuild makes buildDrawer() choose the matching view. Setting the
// same mode again returns early, so a reorder view in use is not replaced.
void EmployeeHomeScreen::setDrawerEditMode(bool on)
{
    if (m_drawerEditMode == on)
        return;
    m_drawerEditMode = on;
    rebuildDrawer();
}

// While editing, only the order is kept. The normal drawer picks it up when
// setDrawerEditMode(false) rebuilds.
void EmployeeHomeScreen::setDrawerOrder(QStringList ids)
{
    m_drawerOrder = std::move(ids);
    // The reorder view already shows the order it reports.
    if (!m_drawerEditMode)
        rebuildDrawer();
}

// The order is stored first and applied second; ids is moved away only after setValue() has been
// given it. The guard covers the home being destroyed during the write, in which case the stored
// order still stands.
void EmployeeHomeScreen::saveDrawerOrder(QStringList ids)
{
    QPointer<EmployeeHomeScreen> self(this);
    const QString key = staff_home::drawerOrderKey(m_auth ? m_auth->daycareId() : std::nullopt);
    Preferences::instance().setValue(key, ids);
    if (self)
        setDrawerOrder(std::move(ids));
}

void EmployeeHomeScreen::rebuildDrawer()
{
    m_drawerHost->rebuild();
}

// Six values in fixed places, so that two looks can be compared as arrays. Without a session the
// array is empty, which differs from any signed-in look.
QJsonArray EmployeeHomeScreen::drawerSessionLook() const
{
    if (!m_auth)
        return {};
    // A missing text becomes JSON null and an empty one stays "", so a change from one to the
    // other counts as a difference.
    const auto text = [](const std::optional<QString> &value) { return value ? QJsonValue(*value) : QJsonValue(); };
    const staff_home::StaffViewer seen = viewer();
    return {text(m_auth->daycareLogoUrl()),
            text(m_auth->employeeProfilePhotoUrl()),
            text(m_auth->userName()),
            text(m_auth->daycareName()),
            seen.type ? QJsonValue(int(*seen.type)) : QJsonValue(),
            seen.user ? QJsonValue(*seen.user) : QJsonValue()};
}

QWidget *EmployeeHomeScreen::buildDrawer(QWidget *host)
{
    // Noted at each build, in edit mode too, so that onAuthChanged() compares with what the drawer
    // was really made from. Before the first build the value is unset and equals no look, so a
    // session change then asks for a rebuild.
    m_drawerSessionLook = drawerSessionLook();
    if (m_drawerEditMode)
        return new EmployeeDrawerReorderView(this, host);
    auto *view = new EmployeeDrawer(this, host);
    connect(view, &EmployeeDrawer::longPressed, this, [this] { setDrawerEditMode(true); });
    return view;
}

} // namespace nuvela

#include "moc_employee_home_screen.cpp"
