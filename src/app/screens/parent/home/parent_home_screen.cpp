/*
 * Builds the parent's home from app bar, drawer, tabs and bottom bar, and loads what they show.
 * The constructor keeps an order: the frame first, then start() with its loads, then the tabs,
 * which ask for data of their own; m_ready gathers what the first data frame waits for. The loads
 * leave their results in m_uiLayout, m_uiModules and m_drawerOrder, and the drawer is built again
 * from these. Session changes arrive in onAuthChanged(), which loads again only when the identity
 * differs from m_loadedFor. Coroutines hold a QPointer to the screen, since it can go while they
 * wait.
 */
#include "screens/parent/home/parent_home_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "screens/common/gallery/parent_gallery_screen.h"
#include "screens/common/logout_confirmation.h"
#include "screens/homes/home_ready_mark.h"
#include "screens/homes/role_home_drawer_host.h"
#include "screens/linked_role_components.h"
#include "screens/parent/home/parent_daycare_switcher.h"
#include "screens/parent/home/parent_drawer.h"
#include "screens/parent/home/parent_home_screens.h"
#include "screens/parent/home/parent_home_tab.h"
#include "screens/parent/home/parent_profile_tab.h"
#include "services/api_service.h"
#include "services/owner/layout_drawer.h"
#include "services/parent/parent_home_layout.h"
#include "services/platform/preferences.h"
#include "services/shell/ui_bridge.h"
#include "services/shell/widget_sync_service.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/drawer_reorder_view.h"
#include "widgets/frame/first_screenful.h"
#include "widgets/frame/lazy_page_stack.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/parent/parent_global_distress_fab.h"
#include "widgets/pickers/profile_photo_picker.h"
#include "widgets/shell/home_nav_item.h"
#include "widgets/shell/offline_banner.h"
#include "widgets/shell/push_permission_dialog.h"
#include "widgets/shell/search_bar_visibility.h"
#include "widgets/support/support_help_request_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The children, then the parent's home tiles (neither waited for).
QCoro::Task<> loadChildrenThenTiles(ChildrenProvider *provider, QString token, ChildrenCacheOwner owner, bool force)
{
    // The tiles are synced after the wait, so the sync starts when the load of the children has
    // ended. Nothing of the screen is used here, so the coroutine may outlive it.
    co_await provider->loadChildren(token, owner, force);
    WidgetSyncService::instance().syncParent(token); // not waited for
}

} // namespace

namespace {

const QColor kParentHomeAccent = QColor::fromRgb(AppTheme::kMain);
const QColor kParentHomeGrey = QColor::fromRgb(AppTheme::kMuted);

// The button shows only an icon, so the tooltip doubles as its accessible name. It is made without
// a parent; the app bar is given it afterwards.
QToolButton *barButton(const QString &name, const QString &icon, const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(appIcon(icon, QColor::fromRgb(AppTheme::kText)));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    return button;
}

} // namespace

ParentHomeScreen::ParentHomeScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"ParentHomeScreen"_s);
    setDirection(this, Direction::rightToLeft);
    // With a parent the scope is looked up from it, otherwise the current one is taken. Without a
    // scope both providers are null, and start() then sends no session loads.
    AppScope *scope = parent ? AppScope::of(parent) : AppScope::current();
    m_auth = scope ? scope->auth() : nullptr;
    m_children = scope ? scope->children() : nullptr;
    SearchBarVisibility::instance().setVisible(true);
    // Made before the loads and tabs, as start() and makeTab() both register their waits with it.
    m_ready = new HomeReadyMark(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_titleBlock = new QWidget;
    m_titleBlock->setObjectName(u"ParentAppBarTitle"_s);
    m_titleBlock->setAccessibleDescription(u"heading"_s);
    auto *titleColumn = new QVBoxLayout(m_titleBlock);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(0);
    m_title = new LineLabel(m_titleBlock);
    m_title->setObjectName(u"ParentTitleDaycare"_s);
    m_title->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_title, u"color: @text; font-size: @fs(16); font-weight: bold;"_s);
    m_subtitle = new LineLabel(u"כובע: הורה"_s, m_titleBlock);
    m_subtitle->setObjectName(u"ParentTitleRole"_s);
    m_subtitle->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_subtitle, u"color: @secondaryText; font-size: @fs(11);"_s);
    titleColumn->addWidget(m_title);
    titleColumn->addWidget(m_subtitle);
    m_appBar = new NuvelaAppBar(m_titleBlock, this);
    m_menuButton = barButton(u"ParentMenuButton"_s, u"menu"_s, u"פתיחת תפריט"_s);
    m_appBar->setLeading(m_menuButton);
    connect(m_menuButton, &QToolButton::clicked, this, &ParentHomeScreen::openDrawer);
    m_switcher = new ParentDaycareSwitcherAppBarAction(m_auth);
    m_appBar->addAction(m_switcher);
    m_appBar->addAction(new LinkedRoleAppBarActions);
    m_appBar->addAction(new SupportHelpRequestAppBarButton(m_auth));
    outer->addWidget(m_appBar);

    // The frame is made from the home down, each piece in its place at
    // once: a piece put in later restyles everything under it.
    m_body = new QWidget(this);
    m_body->setObjectName(u"ParentHomeBody"_s);
    auto *bodyRow = new QHBoxLayout(m_body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    outer->addWidget(m_body, 1);
    // The host calls back for a drawer, so a build uses the state of that moment. The hold that
    // follows is taken only with a token: loadUiLayout() releases it, and start() runs that under
    // the same condition. A hold without a token would keep the side panel waiting for a layout
    // nobody asked for.
    m_drawerHost = new RoleHomeDrawerHost(this, u"Parent"_s, [this](QWidget *parent) { return buildDrawer(parent); });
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
    columnLayout->addWidget(new OfflineBanner(column, scope ? scope->connectivity() : nullptr));
    m_tabs = new LazyPageStack(column);
    m_tabs->setObjectName(u"ParentHomeTabs"_s);
    columnLayout->addWidget(m_tabs, 1);
    // The bottom bar is made before the tabs: the first tab makes what it
    // shows above it.
    auto *strip = new QWidget(this);
    strip->setObjectName(u"ParentBottomNav"_s);
    QHBoxLayout *stripRow = setUpNavStrip(strip);
    m_drawerHost->keepFloatingButtonsClear(strip);
    const QList<parent_home::TabInfo> &tabs = parent_home::tabs();
    // Bar items and pages are made from the same list, so an index means the same tab in the bar,
    // in the stack and in setCurrentIndex().
    for (int i = 0; i < tabs.size(); ++i) {
        auto *item =
            new HomeNavItem(appIcon(tabs.at(i).icon, kParentHomeGrey),
                            appIcon(tabs.at(i).selectedIcon, kParentHomeAccent), tabs.at(i).label, i == 0, strip);
        item->setObjectName(u"ParentNav_"_s + QString::number(i));
        connect(item, &HomeNavItem::tapped, this, [this, i] { setCurrentIndex(i); });
        stripRow->addWidget(item, 1);
        m_navItems.append(item);
    }
    // The height of the window that the first tab does not get. Nothing is laid out yet, so size
    // hints are added up, and each bar is polished first because its style has a say in its hint.
    // Hints of 56 and 64 with 40 above the home would give 160.
    m_frameHeight = 0;
    for (QWidget *bar : {static_cast<QWidget *>(m_appBar), strip}) {
        bar->ensurePolished();
        m_frameHeight += bar->sizeHint().height();
    }
    m_appBarHeight = m_appBar->sizeHint().height();
    // Made in its place, the home starts as far down the window as its
    // parent does (below the quick-search bar): the window shows that much
    // less of the first tab.
    m_frameHeight += FirstScreenful::heightAbove(parent);
    // The loads go out before the first tab is made, which asks for its own.
    start();
    // Each of the six is made when it is first shown, then kept: it keeps
    // its state while another shows.
    for (const parent_home::TabInfo &tab : parent_home::tabs())
        m_tabs->addPage([this, tab](QWidget *stack) { return makeTab(tab, stack); });

    // The button's callback holds a guarded copy of the provider instead of the screen. It reads
    // the token at each call, so it follows a new session, and gives none once the provider is
    // gone.
    QPointer<AuthProvider> auth = m_auth;
    m_fab = new ParentGlobalDistressFab(
        m_body, [auth]() -> std::optional<QString> { return auth ? auth->token() : std::nullopt; });

    // The strip was made early, but it enters the column last, which puts it at the bottom.
    outer->addWidget(strip);

    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &ParentHomeScreen::onAuthChanged);
    if (m_children)
        connect(m_children, &ChildrenProvider::changed, this, [this] {
            // Of the children the drawer shows only the header's photo.
            if (drawerHeaderLook() != m_drawerHeaderLook)
                m_drawerHost->rebuildSoon();
        });

    rebuildTitle();
    // The present state is passed along with the signal: a switcher that has already finished its
    // load would give the mark no signal to wait for.
    m_ready->waitFor(m_switcher, &ParentDaycareSwitcherAppBarAction::loadEnded, m_switcher->isLoading());
    m_ready->settleFirst();
    // Comes after the waits of start() and of the switcher have been registered.
    m_ready->seal();
    // Not waited for, once the home has been drawn with its first data.
    connect(m_ready, &HomeReadyMark::ready, this,
            [this] { afterFirstPaint(this, [this] { PushPermissionDialog::showIfNeeded(this); }); });
    // The flag is set before the signal goes out, so whoever comes later can ask the flag instead
    // of waiting for a signal that has passed.
    connect(m_ready, &HomeReadyMark::ready, this, [this] {
        afterFirstPaint(this, [this] {
            m_firstDataFrameShown = true;
            Q_EMIT firstDataFrameDone();
        });
    });
}

ParentHomeScreen::~ParentHomeScreen() = default;

// Makes the page for one entry of the tab list. Three ids are made here directly, others are
// offered to parent_home_screens::createTab(), and an id that gets null there shows a placeholder
// page.
QWidget *ParentHomeScreen::makeTab(const parent_home::TabInfo &tab, QWidget *stack)
{
    if (tab.screenId == u"ParentHomeTab"_s) {
        auto *home = new ParentHomeTab(
            m_auth, m_children, [this](int index) { setCurrentIndex(index); },
            [this](const QString &screenId, const QVariantMap &arguments) { openScreen(screenId, arguments); }, stack,
            m_frameHeight, !m_ready->isReady());
        // Only while the home is not ready does the tab join the wait and get its later release.
        // Its last constructor argument tells it the same state, so what it holds back and what
        // releases it go together.
        if (!m_ready->isReady()) {
            m_ready->waitFor(home, &ParentHomeTab::startLoadsEnded, !home->startLoadsDone());
            // What lies below the first screenful comes after the home's first data frame.
            connect(m_ready, &HomeReadyMark::ready, home, &ParentHomeTab::releaseBelowFirstScreenful);
        }
        return home;
    }
    if (tab.screenId == u"ParentGalleryScreen"_s)
        return new ParentGalleryScreen(m_auth, m_children, stack);
    if (tab.screenId == u"ParentProfileTab"_s)
        return new ParentProfileTab(m_auth, m_children, stack);
    if (QWidget *built = parent_home_screens::createTab(tab.screenId, m_auth, m_children, stack))
        return built;
    QWidget *page = PlaceholderPage::tabBody(tab.label, tab.screenId);
    // The placeholder is made without a parent, unlike the other pages, so it is put in the stack
    // here.
    page->setParent(stack);
    return page;
}

AuthProvider *ParentHomeScreen::auth() const
{
    return m_auth;
}

ChildrenProvider *ParentHomeScreen::childrenHolder() const
{
    return m_children;
}

void ParentHomeScreen::start()
{
    if (m_auth && m_auth->token()) {
        // A copy, as the provider's token can change while the loads are running.
        const QString token = *m_auth->token();
        // Noted before the loads go out, so a session change that comes in meanwhile with the same
        // owner and generation does not load everything a second time.
        m_loadedFor = std::pair(ChildrenCacheOwner::of(*m_auth), m_auth->sessionGeneration());
        m_ready->waitFor(loadUiLayout(token));
        if (m_children) {
            m_ready->waitFor(m_children->loadChildren(token, ChildrenCacheOwner::of(*m_auth)));
            // The parent's home tiles, not waited for, once the home has
            // been drawn with its first data (for the session of then):
            // their requests and files do not stand in that frame's way.
            connect(m_ready, &HomeReadyMark::ready, this, [this, token] {
                // The session can have changed by now. The old token is then left alone, as
                // reloadForIdentity() syncs the tiles for the new one itself.
                afterFirstPaint(this, [this, token] {
                    if (m_auth && m_auth->token() == token)
                        WidgetSyncService::instance().syncParent(token);
                });
            });
        }
        // Then, without waiting: the person's other roles at the daycare.
        m_auth->loadLinkedRoles();
    }
    // Outside the token check, because the order comes from the local preferences and needs no
    // session.
    loadDrawerOrder();
}

QCoro::Task<> ParentHomeScreen::loadUiLayout(QString token)
{
    QPointer<ParentHomeScreen> self(this);
    try {
        // The shared pointer keeps the service alive across the wait, even if the scope lets go of
        // it.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->parentGetUiLayout(token);
        if (!self)
            co_return;
        layout_drawer::takeLayoutReply(reply, m_uiLayout, m_uiModules);
    } catch (...) {
        if (!self)
            co_return;
        qCInfo(lcParentHome).noquote() << u"[parentHome/layout] the layout load failed - the built-in drawer stays: "_s
                + friendlyErrorMessage(std::current_exception());
        // Both are cleared, so that after a failed reload the layout of an earlier daycare does
        // not stay in the drawer.
        m_uiLayout.reset();
        m_uiModules.reset();
    }
    // Reached after success and after failure alike. The hold taken in the constructor has to end
    // in both cases, or the side panel would not get its drawer.
    m_drawerHost->release();
    m_drawerHost->rebuildSoon();
    Q_EMIT layoutLoaded();
}

void ParentHomeScreen::loadDrawerOrder()
{
    // The order is kept per daycare. saveDrawerOrder() builds the same key, and the two have to
    // stay alike for a saved order to be found again.
    const QString key = parent_home::drawerOrderKey(m_auth ? m_auth->daycareId() : std::nullopt);
    const QStringList stored = Preferences::instance().value(key).toStringList();
    // An empty list counts as nothing stored and leaves m_drawerOrder as it was, which is why
    // reloadForIdentity() resets it before the call.
    if (stored.isEmpty())
        return;
    m_drawerOrder = stored;
    m_drawerHost->rebuildSoon();
}

void ParentHomeScreen::onAuthChanged()
{
    // The title is cheap and is set at every change; the drawer and the loads compare first and
    // often do nothing.
    rebuildTitle();
    // Of the session the drawer shows only its header (a change of the
    // daycare reloads the layout and the order below, and builds it again).
    if (drawerHeaderLook() != m_drawerHeaderLook)
        m_drawerHost->rebuildSoon();
    reloadForIdentity();
}

void ParentHomeScreen::reloadForIdentity()
{
    // m_loadedFor is set only when start() found a token, so this reloads a home that has loaded
    // before and does not make up for a first load. A session that is now in another role is not
    // loaded as a parent's.
    if (!m_loadedFor || !m_auth || !m_auth->token() || m_auth->userType() != UserType::parent)
        return;
    // A difference in either part counts as a new identity. The token is not compared, so a new
    // token with the same owner and generation loads nothing.
    const std::pair now(ChildrenCacheOwner::of(*m_auth), m_auth->sessionGeneration());
    if (now == *m_loadedFor)
        return;
    // Set before the loads start, so another session change during them finds the new identity in
    // place and returns above.
    m_loadedFor = now;
    const QString token = *m_auth->token();
    // Neither task is waited for; each goes on by itself and reports through the drawer or the
    // provider.
    loadUiLayout(token);
    if (m_children)
        loadChildrenThenTiles(m_children, token, now.first, true);
    // The order of the former daycare has to go first, since the new one may have none stored. In
    // that case loadDrawerOrder() returns without a rebuild, and the one below brings the drawer
    // up to date.
    m_drawerOrder.reset();
    loadDrawerOrder();
    m_drawerHost->rebuildSoon();
}

void ParentHomeScreen::rebuildTitle()
{
    const std::optional<QString> name = m_auth ? m_auth->daycareName() : std::nullopt;
    m_title->setText(parent_home::daycareTitle(name));
    // The two labels are read out as one heading, the title and the role with a comma between
    // them.
    m_titleBlock->setAccessibleName(m_title->text() + u", "_s + m_subtitle->text());
    ScreenA11y::body(m_body, parent_home::bodyA11yLabel(name));
}

QString ParentHomeScreen::titleText() const
{
    return m_title->text();
}

QString ParentHomeScreen::subtitleText() const
{
    return m_subtitle->text();
}

int ParentHomeScreen::tabCount() const
{
    return m_tabs->count();
}

QWidget *ParentHomeScreen::currentTab() const
{
    return m_tabs->currentPage();
}

QWidget *ParentHomeScreen::tabAt(int index) const
{
    return m_tabs->page(index);
}

void ParentHomeScreen::setCurrentIndex(int index)
{
    // An index without a page is dropped, which covers the numbers that come from module routes
    // and from the home tab.
    if (index < 0 || index >= m_tabs->count())
        return;
    m_currentIndex = index;
    m_tabs->setCurrentIndex(index);
    // Done here and not in the tap of a bar item, so that a change from the drawer or from the
    // home tab marks the right item too.
    updateSelection();
}

void ParentHomeScreen::updateSelection()
{
    for (int i = 0; i < m_navItems.size(); ++i)
        m_navItems.at(i)->setSelected(i == m_currentIndex);
}

void ParentHomeScreen::handleModuleTap(const QString &moduleId)
{
    // routeModule() decides where an id leads and this method only carries it out; an id with
    // nothing to do ends in the last case.
    const parent_home::ModuleAction action = parent_home::routeModule(moduleId);
    switch (action.kind) {
    case parent_home::ModuleActionKind::selectTab:
        setCurrentIndex(action.tab);
        break;
    case parent_home::ModuleActionKind::openScreen:
        openScreen(action.screen);
        break;
    case parent_home::ModuleActionKind::medicalClearance:
        openMedicalClearance();
        break;
    case parent_home::ModuleActionKind::nothing:
        break;
    }
}

void ParentHomeScreen::runBuiltInEntry(const QString &entryId)
{
    const parent_home::ModuleAction action = parent_home::builtInAction(entryId);
    // Only a screen is taken from the built-in answer. An entry of another kind goes through
    // handleModuleTap() under the same id, so tabs and the medical clearance have one route for
    // both kinds of entry.
    if (action.kind == parent_home::ModuleActionKind::openScreen) {
        openScreen(action.screen);
        return;
    }
    handleModuleTap(entryId);
}

void ParentHomeScreen::openScreen(const QString &screenId, const QVariantMap &arguments)
{
    parent_home_screens::openScreen(this, screenId, arguments);
}

QCoro::Task<> ParentHomeScreen::openMedicalClearance()
{
    QPointer<ParentHomeScreen> self(this);
    // A copy of the list: the provider's own can change while the sheet is open, and the index
    // that comes back has to point into the list the rows were made from.
    const QList<Child> children = m_children ? m_children->children() : QList<Child>();
    const auto open = [this](const Child &child) {
        openScreen(u"ParentMedicalClearanceScreen"_s, {{u"child_id"_s, child.id}, {u"child_name"_s, child.fullName()}});
    };
    if (children.isEmpty()) {
        UiBridge::snack(u"אין ילדים רשומים בחשבון"_s);
        co_return;
    }
    // With one child there is nothing to choose, so the sheet is skipped.
    if (children.size() == 1) {
        open(children.constFirst());
        co_return;
    }
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"ParentChildChoiceSheet"_s);
    setDirection(sheet, Direction::rightToLeft);
    auto *title = new QLabel(u"בחר/י ילד/ה"_s, sheet->panel());
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(16); font-weight: bold;"_s);
    sheet->content()->addWidget(title);
    for (qsizetype i = 0; i < children.size(); ++i) {
        SheetListRow::Options options;
        options.icon = appIcon(u"person"_s, kParentHomeAccent);
        options.title = children.at(i).fullName();
        options.subtitle = children.at(i).className.value_or(QString());
        auto *row = new SheetListRow(options, sheet->panel());
        row->setObjectName(u"ParentChildChoice_"_s + QString::number(i));
        // The answer is the row's index as an int, so the third row answers 2.
        connect(row, &QPushButton::clicked, sheet, [sheet, i] { sheet->finish(int(i)); });
        sheet->content()->addWidget(row);
    }
    const QVariant answer = co_await BottomSheet::open(this, sheet, u"/parent/choose-child"_s);
    // A sheet closed without a choice answers an invalid value. Validity is tested and not the
    // number, because 0 is the first child. The screen is checked as well, since open() uses it.
    if (!self || !answer.isValid())
        co_return;
    open(children.at(answer.toInt()));
}

QCoro::Task<> ParentHomeScreen::changeProfilePhoto()
{
    QPointer<ParentHomeScreen> self(this);
    // Guarded apart from the screen, as either of the two can go while the picker or the upload is
    // waited for.
    QPointer<AuthProvider> auth(m_auth);
    if (!auth || !auth->token())
        co_return;
    // Copied before the picker opens, so the upload runs with the session in which the change was
    // begun.
    const QString token = *auth->token();
    const std::optional<QString> file = co_await pickAndCropProfilePhoto(this);
    // No file means that no photo was chosen. The end is still signalled if the screen is there,
    // so a listener does not wait in vain.
    if (!file || !self) {
        if (self)
            Q_EMIT photoChangeEnded();
        co_return;
    }
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->uploadParentProfilePhoto(token, *file);
        const QJsonValue url = reply.value(u"profile_photo_url"_s);
        // A value that is not a string goes through QVariant. A missing or null one becomes an
        // empty text, and the photo shown is then left as it is.
        const QString address = url.isString() ? url.toString() : url.toVariant().toString();
        // The upload has succeeded at this point, so the message below comes even when the screen
        // or the provider is gone and only the patch is skipped.
        if (!address.isEmpty() && self && auth)
            auth->patchParentProfilePhotoUrl(address);
        UiBridge::snack(u"תמונת הפרופיל עודכנה"_s, SnackKind::success);
    } catch (...) {
        // This branch uses nothing of the screen, which may have gone during the upload.
        const QString text = u"שגיאה בעדכון תמונה: "_s + friendlyErrorMessage(std::current_exception());
        qCWarning(lcParentHome).noquote() << u"[parentHome/photo] upload failed - the old photo stays: "_s + text;
        UiBridge::snack(text, SnackKind::failure);
    }
    if (self)
        Q_EMIT photoChangeEnded();
}

QCoro::Task<> ParentHomeScreen::confirmLogout()
{
    // Qualified, since the plain name would find this method again instead of the shared function.
    return nuvela::confirmLogout(this);
}

bool ParentHomeScreen::isWideLayout() const
{
    return m_drawerHost->isWide();
}

bool ParentHomeScreen::isDrawerOpen() const
{
    return m_drawerHost->isOpen();
}

QWidget *ParentHomeScreen::drawerWidget() const
{
    return m_drawerHost->drawer();
}

QWidget *ParentHomeScreen::sidePanel() const
{
    return m_drawerHost->sidePanel();
}

void ParentHomeScreen::openDrawer()
{
    m_drawerHost->open();
}

void ParentHomeScreen::closeDrawer()
{
    m_drawerHost->close();
}

void ParentHomeScreen::rebuildDrawer()
{
    m_drawerHost->rebuild();
}

void ParentHomeScreen::popThen(const std::function<void()> &action)
{
    // The drawer closes before the action runs, so a screen or sheet the action opens does not
    // meet an open drawer. An empty action only closes it.
    closeDrawer();
    if (action)
        action();
}

void ParentHomeScreen::setDrawerEditMode(bool on)
{
    // Without this return, setting the mode it already has would replace the edit view in the
    // middle of an edit.
    if (m_drawerEditMode == on)
        return;
    // Set before the rebuild, because buildDrawer() reads it to choose between the drawer and the
    // edit view.
    m_drawerEditMode = on;
    rebuildDrawer();
}

void ParentHomeScreen::setDrawerOrder(QStringList ids)
{
    // Kept in memory only; writing it to the preferences is left to saveDrawerOrder().
    m_drawerOrder = std::move(ids);
    // The edit view already shows the order it reports.
    if (!m_drawerEditMode)
        rebuildDrawer();
}

void ParentHomeScreen::saveDrawerOrder(QStringList ids)
{
    const QString key = parent_home::drawerOrderKey(m_auth ? m_auth->daycareId() : std::nullopt);
    Preferences::instance().setValue(key, ids);
    setDrawerOrder(std::move(ids));
}

QWidget *ParentHomeScreen::buildEditView(QWidget *host)
{
    QList<DrawerReorderView::Row> rows;
    const QColor warning = QColor::fromRgb(AppTheme::kError);
    // The rows are worked out from the loaded layout, the modules and the order of now; without an
    // order an empty list is passed. The logout flag goes along with its row and picks the warning
    // colour for its icon.
    for (const parent_home::DrawerNode &row :
         parent_home::reorderRows(m_uiLayout, m_uiModules, m_drawerOrder.value_or(QStringList()))) {
        const QIcon icon =
            row.logout ? appIcon(u"logout"_s, warning) : uiLayoutIconFromKey(row.iconKey, kParentHomeAccent);
        rows.append({row.id, row.label, icon, row.logout});
    }
    auto *view = new DrawerReorderView(rows, u"par_dr_"_s, warning, host);
    view->setObjectName(u"ParentDrawerReorderView"_s);
    connect(view, &DrawerReorderView::orderChanged, this, &ParentHomeScreen::setDrawerOrder);
    connect(view, &DrawerReorderView::saveRequested, this, [this](const QStringList &ids) {
        // Saved while the edit mode is still on, so setDrawerOrder() skips its rebuild. Leaving
        // the mode then builds the drawer once, with the new order; the other way round it would
        // be built twice.
        saveDrawerOrder(ids);
        setDrawerEditMode(false);
        UiBridge::snack(u"סדר התפריט נשמר"_s);
    });
    connect(view, &DrawerReorderView::cancelRequested, this, [this] { setDrawerEditMode(false); });
    return view;
}

// What the drawer's header depends on, as a list of texts that can be compared. The callers
// compare it with the list noted at the last build and leave the drawer alone when the two are
// equal.
QStringList ParentHomeScreen::drawerHeaderLook() const
{
    if (!m_auth)
        return {};
    const std::optional<QString> photo = parent_home::headerPhotoUrl(
        m_auth->parentProfilePhotoUrl(), m_children ? m_children->children() : QList<Child>());
    // The leading digit tells a missing value from an empty one: no logo gives "0", an empty
    // address gives "1" and an address "a" gives "1a".
    const auto text = [](const std::optional<QString> &value) { return value ? u"1"_s + *value : u"0"_s; };
    return {text(m_auth->daycareLogoUrl()), text(photo), text(m_auth->userName()), text(m_auth->daycareName())};
}

QWidget *ParentHomeScreen::buildDrawer(QWidget *parent)
{
    // The edit view shows no header, so the noted look is not renewed for it.
    if (m_drawerEditMode)
        return buildEditView(parent);
    // Noted at the build itself, so later changes are compared with what this drawer was made
    // from.
    m_drawerHeaderLook = drawerHeaderLook();
    auto *view = new ParentDrawer(this, parent);
    connect(view, &ParentDrawer::longPressed, this, [this] { setDrawerEditMode(true); });
    return view;
}

} // namespace nuvela

#include "moc_parent_home_screen.cpp"
