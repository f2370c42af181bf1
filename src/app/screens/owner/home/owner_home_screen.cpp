/*
 * Assembles the owner's home: an app bar, a stack of tab pages, a bottom strip of tab buttons and
 * one drawer, docked or slid out by window width. Notices from the two holders drive it: a new
 * layout signature can replace the tab order, and since that order gives an index its meaning, the
 * strip and the current index are brought up to date along with it. The first show starts the
 * loads, and the end of the first one marks the home ready, which releases the remaining drawer
 * and dashboard rows and the prompts. Module taps go through one router to a tab, page or sheet.
 */
#include "screens/owner/home/owner_home_screen.h"
#include "widgets/shell/mda_install_banner.h"
#include "widgets/shell/push_permission_dialog.h"
#include "widgets/support/support_help_request_button.h"

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/homes/home_ready_mark.h"
#include "screens/linked_role_components.h"
#include "screens/owner/calendars/events_screen.h"
#include "screens/owner/home/owner_dashboard_tab.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_logout_dialog.h"
#include "screens/owner/home/owner_notifications_sheet.h"
#include "screens/owner/home/owner_reports_tab.h"
#include "screens/owner/home/owner_slide_out_drawer.h"
#include "screens/owner/home/owner_today_attendance_card.h"
#include "screens/owner/owner_screens.h"
#include "screens/owner/people/owner_attendance_view.h"
#include "screens/owner/people/owner_children_tab.h"
#include "screens/owner/people/owner_employees_tab.h"
#include "screens/owner/people/owner_people_state.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/role_homes.h"
#include "services/attendance/attendance_marked_tick.h"
#include "services/owner/owner_home_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/lazy_page.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/shell/app_update_banner.h"
#include "widgets/shell/floating_button_area.h"
#include "widgets/shell/offline_banner.h"
#include "widgets/shell/search_bar_visibility.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The titles of the tab bodies, each a part of the program of its own.
QString bodyTitle(const QString &tabId)
{
    // This title goes on the page as a property and is apart from the strip's label, which
    // tabLooks() takes with the catalogue.
    if (tabId == u"attendance_today")
        return u"דשבורד"_s;
    return owner_home::defaultTabLabel(tabId);
}

// A tab button's icon: the muted glyph, and the main-coloured one of the
// checked look (drawn only for a button that is or has been checked: the
// others never show it).
void giveTabIcon(QToolButton *button, const QString &iconKey, bool withChecked)
{
    QIcon icon;
    // With the Off picture alone, the icon has no available size for the On state. The toggled
    // handler in rebuildBottomNav() tests just that to learn whether the checked glyph still has
    // to be made.
    icon.addPixmap(uiLayoutIconFromKey(iconKey, QColor::fromRgba(AppTheme::kMuted)).pixmap(24, 24), QIcon::Normal,
                   QIcon::Off);
    if (withChecked)
        icon.addPixmap(uiLayoutIconFromKey(iconKey, QColor::fromRgba(AppTheme::kMain)).pixmap(24, 24), QIcon::Normal,
                       QIcon::On);
    button->setIcon(icon);
}

QToolButton *homeBarButton(const QString &iconName, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(appIcon(iconName));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

OwnerHomeScreen::OwnerHomeScreen(AuthProvider *auth, OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_owner(owner),
      m_navModuleIds(owner_home::defaultTabIds())
{
    setObjectName(u"OwnerHomeScreen"_s);
    // Ready once its first data are shown (what the measuring hook,
    // NUVELA_BENCH_EXIT_AFTER, counts, and what the network watch waits for).
    m_ready = new HomeReadyMark(this);
    // The attendance page, its filter and the children segment are kept here and not in the tabs,
    // because a tab's body may not exist yet when showAttendanceTab() or showChildJournal() sets
    // them.
    m_people = new OwnerPeopleState(this);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);

    m_permanentSlot = new QWidget(this);
    m_permanentSlot->setObjectName(u"OwnerPermanentDrawer"_s);
    m_permanentSlot->setFixedWidth(kDrawerWidth);
    m_permanentSlot->setAttribute(Qt::WA_StyledBackground);
    // A slight elevation: a line on the side that faces the body.
    AppTheme::setStyle(m_permanentSlot,
                       layoutDirection() == Qt::RightToLeft
                           ? u"#OwnerPermanentDrawer { border-left: 1px solid @border; }"_s
                           : u"#OwnerPermanentDrawer { border-right: 1px solid @border; }"_s);
    auto *slotLayout = new QVBoxLayout(m_permanentSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_row->addWidget(m_permanentSlot);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_row->addLayout(column, 1);

    buildAppBar();
    column->addWidget(m_appBar);
    column->addWidget(new OfflineBanner(this));
    column->addWidget(new AppUpdateBanner(this));
    // Banners of the home (the emergency app's install banner) lie here.
    m_bannerSlot = new QVBoxLayout;
    m_bannerSlot->setContentsMargins(0, 0, 0, 0);
    m_bannerSlot->setSpacing(0);
    column->addLayout(m_bannerSlot);

    m_bodies = new QStackedWidget(this);
    m_bodies->setObjectName(u"OwnerHomeBody"_s);
    // The stack keeps the default order for good, whatever order the layout gives the strip. A
    // page is therefore found by its tabId property, not by the strip's index.
    for (const QString &id : owner_home::defaultTabIds()) {
        QWidget *page = buildTabPage(id);
        page->setObjectName(u"OwnerTab_"_s + id);
        page->setProperty("tabId", id);
        page->setProperty("bodyTitle", bodyTitle(id));
        m_bodies->addWidget(page);
    }
    column->addWidget(ScreenA11y::body(m_bodies, u"דשבורד ניהול מעון"_s), 1);

    m_bottomNav = new QWidget(this);
    m_bottomNav->setObjectName(u"OwnerBottomNav"_s);
    m_bottomNav->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(m_bottomNav,
                       u"#OwnerBottomNav { background: white; border-top: 1px solid @border; }"
                       " #OwnerBottomNav QToolButton { border: none; color: @muted; padding: 4px 2px; }"
                       " #OwnerBottomNav QToolButton:checked { color: @main; font-weight: 600; }"_s);
    m_bottomNavRow = new QHBoxLayout(m_bottomNav);
    m_bottomNavRow->setContentsMargins(4, 2, 4, 2);
    m_bottomNavRow->setSpacing(0);
    m_tabButtons = new QButtonGroup(this);
    m_tabButtons->setExclusive(true);
    column->addWidget(m_bottomNav);

    // Narrow until the first resize says otherwise.
    m_permanentSlot->hide();
    m_slideOut = new OwnerSlideOutDrawer(kDrawerWidth, this);
    // The drawer's rows are made now (the quick search offers them), but it
    // is laid out only where it shows: in the permanent slot, or in the
    // slide-out drawer when that first opens.
    m_drawer = new OwnerDrawer(this, m_permanentSlot);
    m_drawer->hide();
    connect(m_slideOut, &OwnerSlideOutDrawer::openChanged, this, [](bool open) {
        SearchBarVisibility::instance().setVisible(!open);
        FloatingButtonArea::instance().notifyChanged();
    });
    // The floating buttons keep clear of the bottom strip and the docked
    // drawer, and stay out of the way while the slide-out drawer is open.
    FloatingButtonArea::instance().follow(this, [this] {
        // Worked out anew at each ask from the present sizes, so whatever changes them has to call
        // notifyChanged(), as the resize and the slide-out drawer do.
        FloatingButtonArea::Clearance clearance;
        clearance.bottom = m_bottomNav->isVisible() ? m_bottomNav->height() : 0;
        clearance.start = m_wide ? m_permanentSlot->width() : 0;
        clearance.hidden = m_slideOut->isOpen();
        return clearance;
    });

    // The holders notify at every step of their loads; the drawer and the
    // strip are built again only when what they show changed.
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, [this] {
            refreshAppBar();
            m_drawer->refresh();
            reloadAfterIdentityReturn();
        });
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] {
            // A true result means the strip was already brought up to date with the new order.
            // Otherwise the looks are still compared, since the catalogue can change a label or an
            // icon while the layout's signature stays the same.
            if (!maybeSyncBottomNav())
                refreshBottomNav();
            m_drawer->refresh();
        });
    // A child marked elsewhere (the staff home's quick sheet, its tabs)
    // shows in the home's lists too.
    connect(&AttendanceMarkedTick::instance(), &AttendanceMarkedTick::changed, this, [this] {
        if (m_owner && m_owner->token())
            m_owner->loadChildren(std::nullopt, false);
    });

    refreshAppBar();
    // Without a layout the strip is built here from the default tabs. With one, the sync builds it
    // even if the order equals the defaults: refreshBottomNav() then compares the tabs with a
    // still empty list of built looks and finds them different.
    if (!maybeSyncBottomNav())
        rebuildBottomNav();
    selectTab(m_currentIndex);
}

OwnerHomeScreen::~OwnerHomeScreen() = default;

AuthProvider *OwnerHomeScreen::auth() const
{
    return m_auth;
}

OwnerProvider *OwnerHomeScreen::owner() const
{
    return m_owner;
}

// ---- Tab bodies ----

QWidget *OwnerHomeScreen::buildTabPage(const QString &id)
{
    if (id == u"attendance_today") {
        // The dashboard is the first thing shown: made at once.
        auto *page = new QWidget(m_bodies);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        m_dashboard = new OwnerDashboardTab(this, page);
        layout->addWidget(m_dashboard);
        return page;
    }
    // The other tabs are made when first shown; they read the holders then.
    LazyPage::Make make;
    if (id == u"reports") {
        make = [this](QWidget *) { return owner_reports::buildReportsTab(this); };
    } else if (id == u"attendance_detail" || id == u"children" || id == u"employees") {
        make = [this, id](QWidget *page) {
            QWidget *body = id == u"attendance_detail"
                ? static_cast<QWidget *>(new OwnerAttendanceView(this, 16, 16, page))
                : id == u"children" ? static_cast<QWidget *>(new OwnerChildrenTab(this, page))
                                    : new OwnerEmployeesTab(this, page);
            // A narrow window squeezes the rows rather than growing wider.
            body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            return body;
        };
    } else if (id == u"events") {
        // The events calendar, without its own back button.
        make = [this](QWidget *page) { return new EventsScreen(m_owner, m_auth, true, page); };
    }
    // Entered under its id so that tabBody() can reach the page. The dashboard and the plain pages
    // below are not entered.
    if (make) {
        auto *page = new LazyPage(std::move(make), m_bodies);
        m_lazyTabs.insert(id, page);
        return page;
    }
    // An id without a body of its own still gets a page, with its title in the middle, so that
    // selecting it has something to show.
    auto *page = new QWidget(m_bodies);
    auto *layout = new QVBoxLayout(page);
    auto *title = new QLabel(bodyTitle(id), page);
    title->setObjectName(u"OwnerTabTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setProperty("textStyle", u"headlineSmall"_s);
    layout->addStretch();
    layout->addWidget(title);
    layout->addStretch();
    return page;
}

QWidget *OwnerHomeScreen::tabBody(const QString &tabId)
{
    // Asking for the content makes a lazy body that does not exist yet, so this call is more than
    // a lookup. The result is null for the dashboard, a plain page or an unknown id, and callers
    // have to allow for that.
    LazyPage *page = m_lazyTabs.value(tabId);
    return page ? page->content() : nullptr;
}

// ---- App bar ----

void OwnerHomeScreen::buildAppBar()
{
    m_title = new LineLabel(this);
    m_title->setObjectName(u"OwnerHomeTitle"_s);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setProperty("textStyle", u"titleMedium"_s);
    m_title->setAccessibleDescription(u"כותרת"_s);
    m_appBar = new NuvelaAppBar(m_title, this);
    m_appBar->setAutomaticallyImplyLeading(false);

    m_menu = homeBarButton(u"menu"_s, u"פתיחת תפריט"_s, m_appBar);
    m_menu->setObjectName(u"OwnerMenuButton"_s);
    connect(m_menu, &QToolButton::clicked, this, [this] { openDrawer(); });
    m_appBar->setLeading(m_menu);

    m_supportExit = homeBarButton(u"arrow_forward"_s, u"יציאה למסך תמיכה"_s, m_appBar);
    m_supportExit->setObjectName(u"OwnerSupportExit"_s);
    connect(m_supportExit, &QToolButton::clicked, this, [this] {
        if (m_auth)
            m_auth->supportReleaseAssume();
    });
    m_appBar->addAction(m_supportExit);

    m_ownClock = homeBarButton(u"timer_1"_s, u"שעון נוכחות והדפסת כרטיס"_s, m_appBar);
    m_ownClock->setObjectName(u"OwnerOwnClock"_s);
    connect(m_ownClock, &QToolButton::clicked, this, [this] { openManagerSelfEmployeeClock(); });
    m_appBar->addAction(m_ownClock);

    m_appBar->addAction(new LinkedRoleAppBarActions(m_appBar));
    m_appBar->addAction(new SupportHelpRequestAppBarButton(m_auth, m_appBar));

    m_notificationsButton = homeBarButton(u"notification"_s, u"התראות"_s, m_appBar);
    m_notificationsButton->setObjectName(u"OwnerNotificationsButton"_s);
    connect(m_notificationsButton, &QToolButton::clicked, this, [this] { showNotifications(); });
    m_appBar->addAction(m_notificationsButton);
}

bool OwnerHomeScreen::actingSupport() const
{
    // True only with an auth holder, so a caller may use m_auth without a check of its own once
    // this has returned true, as refreshAppBar() does for the store name.
    return m_auth && m_auth->userType() == UserType::supportAdmin && m_auth->supportAssumeActive();
}

bool OwnerHomeScreen::isManagerStaff() const
{
    return m_auth && m_auth->userType() == UserType::employee && m_auth->isManager()
        && m_auth->employeeRecordId().has_value();
}

bool OwnerHomeScreen::ownClockInAppBar() const
{
    // The prominent-clock setting places the manager's clock in the app bar or in the drawer,
    // never in both: ownClockInDrawer() tests the same setting negated. For anyone who is not
    // manager staff both are false, and m_auth is not touched.
    return isManagerStaff() && m_auth->employeeAppProminentStaffClock();
}

bool OwnerHomeScreen::ownClockInDrawer() const
{
    return isManagerStaff() && !m_auth->employeeAppProminentStaffClock();
}

void OwnerHomeScreen::refreshAppBar()
{
    const bool acting = actingSupport();
    m_title->setText(
        owner_home::appBarTitleLines(acting, acting ? m_auth->supportAssumeStoreName() : std::nullopt).join(u'\n'));
    m_title->setAccessibleName(m_title->text());
    m_supportExit->setVisible(acting);
    m_ownClock->setVisible(ownClockInAppBar());
}

// ---- Tabs ----

int OwnerHomeScreen::currentIndex() const
{
    // The stored index can be out of step with the list for a moment: maybeSyncBottomNav()
    // replaces the ids before it selects the new index. With four tabs left and a stored 5, the
    // bare value would run past the end in currentTabId().
    return owner_home::clampIndex(m_currentIndex, m_navModuleIds.size());
}

QString OwnerHomeScreen::currentTabId() const
{
    return m_navModuleIds.isEmpty() ? QString() : m_navModuleIds.at(currentIndex());
}

void OwnerHomeScreen::selectTab(int index)
{
    m_currentIndex = owner_home::clampIndex(index, m_navModuleIds.size());
    const QString id = currentTabId();
    // Called for its effect: the body is made before the stack turns to its page, so the page does
    // not come up empty.
    tabBody(id);
    // When no page carries the id, the loop changes nothing and the page shown before stays.
    for (int i = 0; i < m_bodies->count(); ++i)
        if (m_bodies->widget(i)->property("tabId").toString() == id)
            m_bodies->setCurrentIndex(i);
    // setChecked() emits toggled but not clicked, so the button gets its checked glyph without
    // coming back into selectTab(). The button is missing while the strip has none for this index.
    if (QAbstractButton *button = m_tabButtons->button(m_currentIndex))
        button->setChecked(true);
    // Emitted on every call, also when the tab was already the current one; a listener can't take
    // it as proof of a change.
    Q_EMIT currentTabChanged(m_currentIndex);
}

void OwnerHomeScreen::selectModuleTab(const QString &moduleId)
{
    selectTab(owner_home::navIndexForModule(m_navModuleIds, moduleId));
}

QStringList OwnerHomeScreen::tabLabels() const
{
    // The group lists its buttons in the order they were added. That is the strip's order, because
    // rebuildBottomNav() empties the group before it adds the new ones from the first tab on.
    QStringList out;
    for (QAbstractButton *button : m_tabButtons->buttons())
        out.append(button->text());
    return out;
}

QString OwnerHomeScreen::currentBodyTitle() const
{
    return m_bodies->currentWidget() ? m_bodies->currentWidget()->property("bodyTitle").toString() : QString();
}

bool OwnerHomeScreen::maybeSyncBottomNav()
{
    const std::optional<QJsonObject> layout = m_owner ? m_owner->ownerUiLayoutEffective() : std::nullopt;
    const std::optional<QString> signature = owner_home::navLayoutSignature(layout);
    if (!signature || signature == m_navLayoutSignature)
        return false;
    // Stored before the order is read, so a layout that gives no order is looked at once and then
    // passed over until its signature changes. The tabs in use stay as they are.
    m_navLayoutSignature = signature;
    const std::optional<QStringList> order = owner_home::tabOrderFromLayout(layout);
    if (!order)
        return false;
    // Needs the old list to know which tab the old index meant, so it has to come before the list
    // is replaced.
    const int index = owner_home::reselectedIndex(m_navModuleIds, m_currentIndex, *order);
    // The same tabs in the same order keep their buttons unless their looks
    // changed: buttons made again on the strip on screen are shown one by
    // one, each having the home laid out again.
    const bool sameOrder = *order == m_navModuleIds;
    m_navModuleIds = *order;
    if (sameOrder)
        refreshBottomNav();
    else
        rebuildBottomNav();
    // Comes after the strip, as it checks a button of the new one. If the old index was 1 and the
    // tab is now at 3, a rebuild first checks button 1; this call then checks button 3, whose
    // toggled handler adds the missing glyph.
    selectTab(index);
    return true;
}

QList<owner_home::TabLook> OwnerHomeScreen::tabLooks() const
{
    // One look for each tab id, in the same order. rebuildBottomNav() relies on that when it reads
    // both lists with one index.
    const std::optional<QJsonObject> catalog = m_owner ? m_owner->ownerUiModuleCatalog() : std::nullopt;
    QList<owner_home::TabLook> looks;
    for (const QString &id : m_navModuleIds)
        looks.append(owner_home::tabLook(id, catalog));
    return looks;
}

void OwnerHomeScreen::refreshBottomNav()
{
    const QList<owner_home::TabLook> looks = tabLooks();
    // The sizes are compared first because std::equal() walks the second list to the length of the
    // first: six looks against four built ones would read past the end.
    const bool same = looks.size() == m_builtTabLooks.size()
        && std::equal(looks.cbegin(), looks.cend(), m_builtTabLooks.cbegin(),
                      [](const owner_home::TabLook &a, const owner_home::TabLook &b) {
                          return a.label == b.label && a.iconKey == b.iconKey;
                      });
    if (!same)
        rebuildBottomNav();
}

void OwnerHomeScreen::rebuildBottomNav()
{
    // Kept as what refreshBottomNav() compares with next time, so it has to be renewed with the
    // buttons.
    m_builtTabLooks = tabLooks();
    const QList<QAbstractButton *> old = m_tabButtons->buttons();
    for (QAbstractButton *button : old) {
        // Taken out of the group at once, since the button itself lives on until the event loop
        // deletes it. Left in, the old button 2 would share its id with the new one and button(2)
        // could return either. The late deletion also spares a button whose own click led here.
        m_tabButtons->removeButton(button);
        m_bottomNavRow->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    const int selected = currentIndex();
    for (int i = 0; i < m_navModuleIds.size(); ++i) {
        const owner_home::TabLook &look = m_builtTabLooks.at(i);
        auto *button = new QToolButton(m_bottomNav);
        button->setObjectName(u"OwnerTabButton_"_s + m_navModuleIds.at(i));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // Six equal shares of the width, however narrow the window.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        button->setMinimumWidth(0);
        button->setText(look.label);
        button->setAccessibleName(look.label);
        // Given both glyphs here for the selected tab, because its setChecked() below runs before
        // the toggled handler is connected.
        giveTabIcon(button, look.iconKey, i == selected);
        button->setIconSize(QSize(24, 24));
        button->setChecked(i == selected);
        // The id is the tab's index, which selectTab() uses to find the button. It and the index
        // captured by the click stay right because a change of order makes all the buttons anew.
        m_tabButtons->addButton(button, i);
        m_bottomNavRow->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, i] { selectTab(i); });
        // The button is the context object, so the handler goes away with it. It draws the checked
        // glyph once, at the first check, and later checks find it there.
        connect(button, &QToolButton::toggled, button, [button, key = look.iconKey](bool checked) {
            if (checked && button->icon().availableSizes(QIcon::Normal, QIcon::On).isEmpty())
                giveTabIcon(button, key, true);
        });
    }
}

// ---- Window layouts and the drawer ----

void OwnerHomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWindowWidth(event->size().width());
    FloatingButtonArea::instance().notifyChanged();
}

void OwnerHomeScreen::applyWindowWidth(int width)
{
    // A width equal to the limit counts as wide. Only crossing the limit goes further, so dragging
    // the window's edge does not move the drawer from parent to parent at every step.
    const bool wide = width >= kWideLayoutWidth;
    if (wide == m_wide)
        return;
    m_wide = wide;
    if (wide) {
        // The slide-out drawer is closed and lets go of the panel before the panel gets its new
        // parent. Changing the parent hides a widget, hence the show() further down.
        m_slideOut->close();
        m_slideOut->setPanel(nullptr);
        m_drawer->setParent(m_permanentSlot);
        m_permanentSlot->layout()->addWidget(m_drawer);
        m_drawer->show();
        m_permanentSlot->show();
    } else {
        // The drawer stays a child of the hidden slot, outside its layout, until openDrawer()
        // hands it to the slide-out drawer.
        m_permanentSlot->layout()->removeWidget(m_drawer);
        m_permanentSlot->hide();
    }
}

bool OwnerHomeScreen::isDrawerOpen() const
{
    return m_slideOut->isOpen();
}

void OwnerHomeScreen::openDrawer()
{
    // The wide layout has its drawer in place and nothing to slide out.
    if (m_wide)
        return;
    // Handed over at every opening, as the drawer may have been in the permanent slot since the
    // last one.
    m_slideOut->setPanel(m_drawer);
    m_slideOut->open();
}

void OwnerHomeScreen::closeDrawer()
{
    m_slideOut->close();
}

void OwnerHomeScreen::popThen(const std::function<void()> &action)
{
    // Closed first, so that the action finds the home without the open drawer. An empty action is
    // allowed and just closes; calling an empty std::function would throw.
    if (m_slideOut->isOpen())
        m_slideOut->close();
    if (action)
        action();
}

// ---- Module router and openers ----

void OwnerHomeScreen::handleOwnerModuleTap(const QString &moduleId)
{
    using Kind = owner_home::ModuleRoute::Kind;
    const owner_home::ModuleRoute route = owner_home::routeForModule(moduleId);
    switch (route.kind) {
    case Kind::tab:
        selectModuleTab(route.target);
        return;
    case Kind::notifications:
        showNotifications();
        return;
    case Kind::page:
        openPage(route.screen, route.title);
        return;
    case Kind::supportOnlyPage:
        // The user type alone decides here, unlike in actingSupport(), which also wants an assumed
        // store. Without an auth holder the message is shown instead of the page.
        if (m_auth && m_auth->userType() == UserType::supportAdmin)
            openPage(route.screen, route.title);
        else if (UiBridge *bridge = UiBridge::instance())
            bridge->showSnackBar(owner_home::kSupportOnlyMessage, SnackKind::info, std::chrono::seconds(4));
        return;
    case Kind::childDetail:
    case Kind::employeeDetail:
        // The record's id travels as the "id" entry of the route's arguments.
        openPage(route.screen, route.title, QVariantMap{{u"id"_s, route.id}});
        return;
    case Kind::logout:
        showLogoutConfirmation();
        return;
    case Kind::none:
        return;
    }
}

void OwnerHomeScreen::showAttendanceTab(int page, const std::optional<QString> &filter)
{
    // Set before the tab is selected, so that a body made by that selection can start from these
    // values. A missing filter leaves the earlier one in force; it does not clear it.
    m_people->setAttendancePage(page);
    if (filter)
        m_people->setAttendanceFilter(filter);
    selectModuleTab(u"attendance_detail"_s);
}

void OwnerHomeScreen::showChildJournal()
{
    m_people->setChildrenTabSegment(1);
    selectModuleTab(u"children"_s);
}

int OwnerHomeScreen::attendancePage() const
{
    return m_people->attendancePage();
}

const std::optional<QString> &OwnerHomeScreen::attendanceFilter() const
{
    return m_people->attendanceFilter();
}

int OwnerHomeScreen::childrenTabSegment() const
{
    return m_people->childrenTabSegment();
}

void OwnerHomeScreen::openPage(const QString &screen, const QString &title, const QVariant &arguments)
{
    Navigator *navigator = Navigator::of(this);
    // Leaves before the screen is created, so no page is made that nobody would take over.
    if (!navigator)
        return;
    navigator->push(owner_screens::create(screen, title, arguments), RouteSettings(screen, arguments));
}

void OwnerHomeScreen::showAddEmployeeDialog()
{
    // Makes the tab's body if needed but does not switch to the tab; the dialog can open over
    // another one.
    if (auto *tab = qobject_cast<OwnerEmployeesTab *>(tabBody(u"employees"_s)))
        tab->showAddDialog();
}

void OwnerHomeScreen::showAddChildDialog()
{
    if (auto *tab = qobject_cast<OwnerChildrenTab *>(tabBody(u"children"_s)))
        tab->showAddDialog();
}

void OwnerHomeScreen::openManagerSelfEmployeeClock()
{
    // The staff home on its first tab, with its way back to the owner's view.
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(createEmployeeHomeFromOwner(), RouteSettings(u"EmployeeHomeScreen"_s));
}

void OwnerHomeScreen::showNotifications()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new OwnerNotificationsSheet(m_owner), RouteSettings::popup(u"/owner/notifications"_s));
}

void OwnerHomeScreen::showLogoutConfirmation()
{
    // The task is not waited for: it runs up to the dialog and goes on by itself once the answer
    // is there.
    confirmLogout();
}

QCoro::Task<> OwnerHomeScreen::confirmLogout()
{
    // The home may be destroyed while the dialog is open. After the wait no member may be touched
    // until this pointer has been checked.
    const QPointer<OwnerHomeScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant answer = co_await navigator->push(new OwnerLogoutDialog, RouteSettings::popup(u"/logout"_s));
    // A dialog closed without an answer gives an empty QVariant, which reads as false and so keeps
    // the person logged in.
    if (!self || !answer.toBool())
        co_return;
    // Cleared before the logout, so that what reacts to the change of the auth holder runs after
    // it.
    if (m_owner)
        m_owner->clearData();
    if (m_auth)
        m_auth->logout();
}

// ---- Start-up ----

void OwnerHomeScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget is shown again each time it comes back from being hidden; the start-up below
    // belongs to the first show only.
    if (m_started)
        return;
    m_started = true;
    SearchBarVisibility::instance().setVisible(true);
    // The emergency app's install banner, when it is due, is in the first frame.
    MdaInstallBanner::maybeShowOnOwnerHome(this, m_bannerSlot);
    // The first loads ended while the router's gates still waited: the
    // first frame shows their data.
    if (m_owner && m_auth && m_auth->token() && m_owner->token() == m_auth->token() && m_owner->preloadEnded())
        markFirstDataShown();
    // The dashboard's figures are asked for now, so that their reply is
    // built in with the first loads'; the other loads start once the first
    // frame has been drawn.
    if (const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt; token && m_owner) {
        m_dashboard->loadKpis(*token);
        // Tells loadInitialData() that this request is already under way. The flag is used up
        // there, so a later reload asks for the figures again.
        m_kpisAsked = true;
    }
    // The home is the timer's context, so nothing runs if it is destroyed before the event loop
    // gets there.
    QTimer::singleShot(0, this, [this] { loadInitialData(); });
}

QCoro::Task<> OwnerHomeScreen::loadOwnerData()
{
    const QPointer<OwnerHomeScreen> self(this);
    // Needs an owner holder, which loadInitialData() has checked. The outcome is not looked at:
    // once the load returns, with data or without, the home counts as ready.
    co_await m_owner->loadAllData();
    if (!self)
        co_return;
    markFirstDataShown();
}

bool OwnerHomeScreen::firstDataShown() const
{
    return m_ready->isReady();
}

void OwnerHomeScreen::markFirstDataShown()
{
    // Reloads end here too, but the rows and the prompts are released only the first time.
    if (m_ready->isReady())
        return;
    // Nothing more to wait for: ready now (the frame that paints the data
    // paints a strip of the home's own too).
    m_ready->seal();
    m_drawer->finishRowsWhenReachedAfterPaintOf(this);
    m_dashboard->finishRowsWhenReachedAfterPaintOf(this);
    // Then the notifications prompt, when it is due (not waited for).
    afterFirstPaint(this, [this] {
        // The exchange clears the request as it reads it, so the roles put off by
        // loadInitialData() are asked for once.
        if (std::exchange(m_linkedRolesAfterFirstData, false) && m_auth)
            m_auth->loadLinkedRoles();
        PushPermissionDialog::showIfNeeded(this);
    });
}

void OwnerHomeScreen::reloadAfterIdentityReturn()
{
    // Goes on only when the home has loaded before, the owner holder has lost its token and the
    // auth holder has one again. In ordinary notices the owner holder still has its token and this
    // returns; the reload sets that token, so further notices stop here as well.
    if (!m_loadedFor || !m_auth || !m_owner || m_owner->token() || !m_auth->token())
        return;
    // Another user type or daycare is not the identity this home was loaded for, so its data are
    // not loaded into it.
    if (*m_loadedFor != std::pair(m_auth->userType(), m_auth->daycareId()))
        return;
    loadInitialData();
}

void OwnerHomeScreen::loadInitialData()
{
    if (!m_auth)
        return;
    // Noted even without a token. If one arrives later for the same user type and daycare,
    // reloadAfterIdentityReturn() can then start the loads that were skipped here.
    m_loadedFor = std::pair(m_auth->userType(), m_auth->daycareId());
    const std::optional<QString> token = m_auth->token();
    if (token && m_owner) {
        // The token has to be set before the loads, which run on the holder. loadOwnerData() is
        // not waited for, so the requests after it start while it is still running.
        m_owner->setToken(*token);
        loadOwnerData();
        if (!std::exchange(m_kpisAsked, false))
            m_dashboard->loadKpis(*token);
        owner_today_attendance::loadTodayStaffing(this);
    } else {
        // With no load to wait for, nothing else would mark the home ready, and the remaining rows
        // and the prompts would stay held back.
        markFirstDataShown();
    }
    // Asked for with or without a token, unlike the figures themselves.
    m_dashboard->loadKpiVisibility();
    // Then, without waiting: the person's other roles at the daycare (once
    // the first data are on screen: their card is built into the dashboard).
    if (firstDataShown())
        m_auth->loadLinkedRoles();
    else
        m_linkedRolesAfterFirstData = true;
}

} // namespace nuvela

#include "moc_owner_home_screen.cpp"
