/*
 * Fills the owner home's side drawer with one scrolling column of rows drawn from the home's auth
 * and owner providers. A refresh compares a snapshot of what the rows show with the one taken at
 * the last build, then either updates the unread badges in place or builds the column again.
 * Building queues a maker for each row in a FirstScreenful, so a widget may come into being long
 * after the build has returned, while the quick-search entries are gathered at once and published
 * together. Taps on drawer items reach the home through its popThen(), and the row of the tab on
 * show is marked without a rebuild.
 */
#include "screens/owner/home/owner_drawer.h"

#include "l10n/app_localizations.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/frame/drawer_branded_header.h"
#include "widgets/frame/first_screenful.h"
#include "widgets/media/daycare_logo_upload.h"
#include "widgets/pickers/profile_photo_picker.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Shared by the two menu notes and the layout's headings; a heading gets its object name from the
// caller afterwards.
QLabel *ownerDrawerCaption(const QString &text, QWidget *parent)
{
    auto *label = new WrappedLabel(text, parent);
    label->setProperty("textStyle", u"bodySmall"_s);
    AppTheme::setStyle(label, u"color: @muted; padding: 2px 16px;"_s);
    return label;
}

} // namespace

// The order matters: refresh() may build at once, and that needs m_content, m_list and m_rows in
// place. With a null home the frame is made but the column stays empty.
OwnerDrawer::OwnerDrawer(OwnerHomeScreen *home, QWidget *parent) : QWidget(parent), m_home(home)
{
    setObjectName(u"OwnerDrawer"_s);
    // A plain QWidget subclass does not paint the background of its style sheet without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    // One sheet for every row: the drawer is rebuilt at each change of the data.
    AppTheme::setStyle(this,
                       u"#OwnerDrawer, #OwnerDrawerContent, QScrollArea#OwnerDrawerScroll { background: white; }"
                       " #OwnerDrawerItem:hover, #OwnerDrawerItem:focus, #OwnerDrawerItem[current=\"true\"],"
                       " #OwnerDrawerGroupHeader:hover, #OwnerDrawerGroupHeader:focus"
                       " { background: @mainTint; border-radius: 6px; }"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"OwnerDrawerScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    m_content = new QWidget;
    m_content->setObjectName(u"OwnerDrawerContent"_s);
    m_content->setAttribute(Qt::WA_StyledBackground);
    m_list = new QVBoxLayout(m_content);
    m_list->setContentsMargins(0, 0, 0, 8);
    m_list->setSpacing(0);
    // The scroll area takes ownership of m_content, which is why it is made without a parent. Its
    // layout must be set before this call for the content to be sized and shown properly.
    scroll->setWidget(m_content);
    m_rows = new FirstScreenful(m_list, this);
    refresh();
    // A change of tab only moves the mark from row to row; it takes no part in the snapshot that
    // decides about a rebuild.
    if (home)
        connect(home, &OwnerHomeScreen::currentTabChanged, this, &OwnerDrawer::markCurrentTab);
}

QWidget *OwnerDrawer::divider()
{
    auto *line = new QFrame(m_content);
    line->setObjectName(u"OwnerDrawerDivider"_s);
    line->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(line, u"color: @divider; margin: 4px 0;"_s);
    return line;
}

// The drawer is the connection's context, so the tap handler goes with the drawer or with the
// item, whichever is deleted first. The home is tested at the tap and again when popThen() calls
// back, since it may have gone in between. Each tap copies the action, so the row can be tapped
// again, and a rebuild that removes the row does not take a waiting action with it.
void OwnerDrawer::onTap(OwnerDrawerItem *item, std::function<void(OwnerHomeScreen *)> action)
{
    connect(item, &OwnerDrawerItem::clicked, this, [this, action = std::move(action)] {
        if (m_home)
            m_home->popThen([home = m_home, action] {
                if (home)
                    action(home);
            });
    });
}

// Adds a quick-search entry to the list that rebuild() publishes at its end. The entry takes the
// value m_searchGroup has at this moment, so the caller sets the group first. An empty id adds
// nothing.
void OwnerDrawer::offer(const QString &id, const QString &label, const QString &icon,
                        std::function<void(OwnerHomeScreen *)> action)
{
    if (id.isEmpty())
        return;
    // The entry holds the home and not the drawer, so it still works after the drawer is gone and
    // does nothing once the home is.
    QPointer<OwnerHomeScreen> home = m_home;
    m_searchEntries.append({{id, label, icon, m_searchGroup}, [home, action = std::move(action)] {
                                if (home)
                                    action(home);
                            }});
}

namespace {

// A free function, so that search entries can follow a route without holding the drawer;
// runRoute() is the way in for the rows.
void runRouteOn(OwnerHomeScreen *home, const owner_home::ModuleRoute &route)
{
    using Kind = owner_home::ModuleRoute::Kind;
    switch (route.kind) {
    case Kind::tab:
        home->selectModuleTab(route.target);
        break;
    case Kind::notifications:
        home->showNotifications();
        break;
    case Kind::logout:
        home->showLogoutConfirmation();
        break;
    // These four kinds all open by screen name and title; what sets them apart plays no part here.
    case Kind::page:
    case Kind::supportOnlyPage:
    case Kind::childDetail:
    case Kind::employeeDetail:
        home->openPage(route.screen, route.title);
        break;
    case Kind::none:
        break;
    }
}

} // namespace

void OwnerDrawer::runRoute(const owner_home::ModuleRoute &route)
{
    if (OwnerHomeScreen *home = m_home)
        runRouteOn(home, route);
}

// Makes the widget for one row and is called from queued makers, so it reads the unread count and
// the current tab when the row is made, not when it was queued. The children of a group pass
// through here too, which gives them the same badges, colours and tab marks as rows outside a
// group.
QWidget *OwnerDrawer::buildRow(const owner_home::DrawerRow &row)
{
    using Kind = owner_home::DrawerRow::Kind;
    if (row.kind == Kind::separator)
        return divider();
    if (row.kind == Kind::group) {
        auto *group = new OwnerDrawerGroup(row.icon, row.label, m_content);
        for (const owner_home::DrawerRow &child : row.children)
            if (auto *item = qobject_cast<OwnerDrawerItem *>(buildRow(child)))
                group->addItem(item);
        return group;
    }
    const qint64 badge = row.unreadBadge ? unreadCount() : 0;
    const std::optional<QColor> color =
        row.danger ? std::optional<QColor>(QColor(AppTheme::kErrorStrong)) : std::nullopt;
    auto *item = new OwnerDrawerItem(row.icon, row.label, badge, color, m_content);
    // Remembered so that refresh() can set a new count on this item without a rebuild.
    if (row.unreadBadge)
        m_badgeItems.append(item);
    // Copied, because the row it comes from may be gone by the time of the tap.
    const owner_home::ModuleRoute route = row.action;
    onTap(item, [this, route](OwnerHomeScreen *) { runRoute(route); });
    // Only a route to a tab can be the current one; rows that open pages are never marked through
    // here.
    if (route.kind == owner_home::ModuleRoute::Kind::tab)
        followTab(item, route.target);
    return item;
}

// The search counterpart of buildRow(), run during the rebuild itself. Separators and group
// headers give no entry of their own; the children of a group do.
void OwnerDrawer::offerRow(const owner_home::DrawerRow &row)
{
    using Kind = owner_home::DrawerRow::Kind;
    if (row.kind == Kind::separator)
        return;
    if (row.kind == Kind::group) {
        // The group's label serves as the search group while its children are offered, then the
        // earlier one returns. With m_searchGroup empty and a group labelled "A", the children are
        // entered under "A" and the next row outside the group under none.
        const QString outer = std::exchange(m_searchGroup, row.label);
        for (const owner_home::DrawerRow &child : row.children)
            offerRow(child);
        m_searchGroup = outer;
        return;
    }
    // Logging out is left out of the search and stays reachable from its row alone.
    const owner_home::ModuleRoute route = row.action;
    if (route.kind != owner_home::ModuleRoute::Kind::logout)
        offer(owner_home::moduleIdFor(route), row.label, row.icon,
              [route](OwnerHomeScreen *home) { runRouteOn(home, route); });
}

// The second callback records the entry once its widget exists, so m_moduleEntries grows as rows
// are made and is complete only after the queue has been finished.
void OwnerDrawer::placeModuleEntry(FirstScreenful::Make make)
{
    m_rows->place(std::move(make), [this](QWidget *entry) { m_moduleEntries.append(entry); });
}

// Gives 0 while the home, its owner provider or the dashboard is missing.
qint64 OwnerDrawer::unreadCount() const
{
    OwnerProvider *owner = m_home ? m_home->owner() : nullptr;
    return owner && owner->dashboard() ? owner->dashboard()->unreadMessages : 0;
}

// The snapshot that refresh() compares. Whatever a row newly comes to depend on must be added
// here, or its change will leave the old rows standing. The unread count is left out on purpose:
// it changes without a rebuild.
OwnerDrawer::Inputs OwnerDrawer::currentInputs() const
{
    Inputs in;
    OwnerHomeScreen *home = m_home;
    if (!home)
        return in;
    AuthProvider *auth = home->auth();
    OwnerProvider *owner = home->owner();
    if (auth) {
        in.logoUrl = auth->daycareLogoUrl().value_or(QString());
        // The owner's photo comes first, then the employee's, then none. rebuild() repeats this
        // chain and the title's sources below, so the two places must stay in step.
        in.photoUrl = auth->ownerProfilePhotoUrl().value_or(auth->employeeProfilePhotoUrl().value_or(QString()));
        in.userType = auth->userType();
    }
    in.title =
        owner_home::ownerDaycareTitle(auth ? auth->daycareName() : std::nullopt,
                                      owner && owner->dashboard() ? owner->dashboard()->storeName : std::nullopt,
                                      owner && owner->settings() ? owner->settings()->daycareName : std::nullopt);
    in.ownClock = home->ownClockInDrawer();
    if (owner) {
        in.layout = owner->ownerUiLayoutEffective();
        in.catalog = owner->ownerUiModuleCatalog();
    }
    // The fixed list shows this text, so a change of its wording has to count as a change of the
    // inputs.
    in.accountDeletionLabel = AppLocalizations::current().accountDeletion();
    return in;
}

// Call it after any change of the home's data. It waits, updates the badges or rebuilds; the wait
// applies only until the first build, so a drawer already filled is never held back by a later
// load.
void OwnerDrawer::refresh()
{
    // While the first loads still bring the layout, the rows wait for it:
    // the fixed list made now would give way to the layout's a moment later.
    if (!m_built && m_home && m_home->owner() && m_home->owner()->isLoadingAll()
        && !m_home->owner()->ownerUiLayoutEffective())
        return;
    // Before the first build m_built is empty, which leads to a rebuild whatever the inputs are.
    if (m_built && *m_built == currentInputs()) {
        const qint64 unread = unreadCount();
        // Rows still waiting in the queue are not in this list; they read the count themselves
        // when they are made.
        for (const QPointer<OwnerDrawerItem> &item : std::as_const(m_badgeItems))
            if (item)
                item->setBadgeCount(unread);
        return;
    }
    rebuild();
}

// Takes the snapshot, empties the column and the lists that belong to it, then queues the rows
// from top to bottom. The order of the place() calls is the order on screen.
void OwnerDrawer::rebuild()
{
    ++m_rebuilds;
    m_built = currentInputs();
    m_badgeItems.clear();
    m_tabItems.clear();
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the tree at once (a row's own tap may be rebuilding the
            // drawer), deleted once control is back in the event loop.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, and deleting it does not delete the
        // widget it held.
        delete item;
    }
    // These are plain pointers to the old rows, so they must be dropped before the event loop
    // carries out the deletions above.
    m_moduleEntries.clear();
    m_searchEntries.clear();
    m_searchGroup.clear();
    OwnerHomeScreen *home = m_home;
    // Before the home shows its first data, the rows of the first screenful
    // are made before the drawer is painted and the rest once the home has
    // been painted with its data (also while the drawer is not on show: it
    // is laid out at the home's first resize); the quick search is offered
    // every row at once.
    m_rows->begin(home && !home->firstDataShown());
    if (!home)
        return;
    // A row shown on its own in a drawer on screen has the column lay out
    // every row again: the rows made now are laid out once, after the last.
    m_list->setEnabled(false);
    AuthProvider *auth = home->auth();
    OwnerProvider *owner = home->owner();
    const std::optional<QJsonObject> layout = owner ? owner->ownerUiLayoutEffective() : std::nullopt;
    const std::optional<QJsonObject> catalog = owner ? owner->ownerUiModuleCatalog() : std::nullopt;
    const std::optional<UserType> type = auth ? auth->userType() : std::nullopt;

    // 1. Header.
    DrawerBrandedHeader::Options header;
    if (auth) {
        header.logoUrl = auth->daycareLogoUrl().value_or(QString());
        header.photoUrl = auth->ownerProfilePhotoUrl().value_or(auth->employeeProfilePhotoUrl().value_or(QString()));
    }
    // The name from the login comes first in the call, then the dashboard's store name, then the
    // one in the settings.
    m_headerTitle =
        owner_home::ownerDaycareTitle(auth ? auth->daycareName() : std::nullopt,
                                      owner && owner->dashboard() ? owner->dashboard()->storeName : std::nullopt,
                                      owner && owner->settings() ? owner->settings()->daycareName : std::nullopt);
    header.title = m_headerTitle;
    header.subtitle = u"מנהל/ת מעון"_s;
    // For other user types the callback stays unset; changePhoto() has an upload for staff and one
    // for owners.
    if (type == UserType::owner || type == UserType::employee)
        header.onChangePhoto = [this] { changePhoto(); };
    header.onChangeLogo = [this] { changeLogo(); };
    // Makers can run after this method has returned, so here and below they capture copies of its
    // local values, never references.
    m_rows->place([this, header] { return new DrawerBrandedHeader(header, m_content); });

    // 2. The manager's own clock, when it is not in the app bar.
    if (home->ownClockInDrawer()) {
        // The clock and the divider under it depend on ownClockInDrawer(), which is part of the
        // snapshot, so a change of it brings both or removes both.
        m_rows->place([this] {
            auto *clock = new OwnerDrawerItem(
                u"timer_1"_s,
                u"🪪 שעון נוכחות והדפסת כרטיס (הפרופיל שלי כעובד/ת)"_s, 0,
                std::nullopt, m_content);
            onTap(clock, [](OwnerHomeScreen *home) { home->openManagerSelfEmployeeClock(); });
            return clock;
        });
        m_rows->place([this] { return divider(); });
    }

    // 3. The note on the menu, with the layout editor.
    m_rows->place([this] { return ownerDrawerCaption(u"מודולי Nuvela — אותו סדר כמו טאבים באתר"_s, m_content); });
    m_rows->place([this, fromLayout = layout.has_value()] {
        return ownerDrawerCaption(fromLayout ? u"תפריט נטען מהשרת (040 T8) — שיקוף מלא"_s
                                             : u"תפריט מודולרי (גרירה/היררכיה) — בתוכנית 040 T8 / 041 S15"_s,
                                  m_content);
    });
    // The alignment is set in the second callback because setAlignment() works only on a widget
    // the layout already holds. It keeps the button at the leading edge instead of stretching it
    // across the column.
    const QString editorLabel = u"סידור מגירה (גרירה)"_s;
    m_rows->place(
        [this, editorLabel] {
            auto *editor = new QPushButton(editorLabel, m_content);
            editor->setObjectName(u"OwnerDrawerLayoutEditor"_s);
            editor->setProperty("buttonStyle", u"text"_s);
            editor->setCursor(Qt::PointingHandCursor);
            connect(editor, &QPushButton::clicked, this, [this] {
                if (m_home)
                    m_home->openPage(u"OwnerUiLayoutEditorScreen"_s, u"סידור מגירה"_s);
            });
            return editor;
        },
        [this](QWidget *editor) { m_list->setAlignment(editor, Qt::AlignLeading); });
    // Entries that open a page outside the module list use "page:" and the screen's name as their
    // id, as the log pages do below.
    offer(u"page:OwnerUiLayoutEditorScreen"_s, editorLabel, u"category"_s,
          [](OwnerHomeScreen *home) { home->openPage(u"OwnerUiLayoutEditorScreen"_s, u"סידור מגירה"_s); });

    // 4. The assistant.
    const QString assistantLabel = u"✨ תמריל — עוזרת AI"_s;
    // One action for both the row and the search entry, so that they cannot drift apart.
    const auto openAssistant = [](OwnerHomeScreen *home) {
        home->openPage(u"AiAssistantScreen"_s, u"תמריל — עוזרת AI"_s);
    };
    m_rows->place([this, assistantLabel, openAssistant] {
        auto *assistant = new OwnerDrawerItem(u"ai"_s, assistantLabel, 0, std::nullopt, m_content);
        onTap(assistant, openAssistant);
        return assistant;
    });
    offer(u"page:AiAssistantScreen"_s, assistantLabel, u"ai"_s, openAssistant);

    // 5. The module entries.
    const std::optional<QList<owner_home::DrawerNode>> nodes =
        layout ? owner_home::drawerNodesFromLayout(layout, catalog) : std::nullopt;
    // True in two cases: no layout came, or no nodes could be drawn from the one that did. Either
    // way the fixed list is shown.
    m_fixedList = !nodes;
    if (!nodes) {
        const bool supportAdmin = type == UserType::supportAdmin;
        for (const owner_home::DrawerRow &row :
             owner_home::legacyDrawerRows(supportAdmin, AppLocalizations::current().accountDeletion())) {
            // Offered at once, while the widget may wait, so the search knows rows that have not
            // been made yet.
            offerRow(row);
            placeModuleEntry([this, row] { return buildRow(row); });
        }
    } else {
        using Kind = owner_home::DrawerNode::Kind;
        for (const owner_home::DrawerNode &node : *nodes) {
            switch (node.kind) {
            case Kind::divider:
                placeModuleEntry([this] { return divider(); });
                break;
            case Kind::heading:
                // Holds for the modules that follow, up to the next heading or the end of the
                // layout: after a heading "A", two modules are both entered under "A", even with a
                // divider between them.
                m_searchGroup = node.label;
                placeModuleEntry([this, label = node.label] {
                    QLabel *heading = ownerDrawerCaption(label, m_content);
                    heading->setObjectName(u"OwnerDrawerHeading"_s);
                    return heading;
                });
                break;
            case Kind::logout: {
                // Put together as a DrawerRow so that buildRow() gives it the same error colour
                // and action as the fixed list's rows. It is not offered to the search.
                owner_home::DrawerRow row;
                row.label = node.label;
                row.icon = u"logout"_s;
                row.danger = true;
                row.action.kind = owner_home::ModuleRoute::Kind::logout;
                placeModuleEntry([this, row] { return buildRow(row); });
                break;
            }
            case Kind::module: {
                // The break leaves only the switch: this module gets neither a row nor a search
                // entry, and the loop goes on with the next node.
                if (!owner_home::drawerShowsModule(node.moduleId, type == UserType::supportAdmin))
                    break;
                const QString id = node.moduleId;
                const auto open = [id](OwnerHomeScreen *home) { home->handleOwnerModuleTap(id); };
                placeModuleEntry([this, node, id, open] {
                    auto *item =
                        new OwnerDrawerItem(uiLayoutIconName(node.iconKey), node.label, 0, std::nullopt, m_content);
                    onTap(item, open);
                    // Followed whether or not the module is a tab; one whose id never equals the
                    // current tab's simply stays unmarked.
                    followTab(item, id);
                    return item;
                });
                offer(id, node.label, uiLayoutIconName(node.iconKey), open);
                break;
            }
            }
        }
        placeModuleEntry([this] { return divider(); });
        // Keeps the last heading from claiming the settings rows, which follow the layout's own
        // entries whatever the layout holds.
        m_searchGroup.clear();
        const owner_home::DrawerRow settings = owner_home::layoutSettingsGroup();
        offerRow(settings);
        placeModuleEntry([this, settings] { return buildRow(settings); });
    }
    // The log pages belong to no group.
    m_searchGroup.clear();

    // 6.–8. Device logs and the version.
    for (const auto &[label, screen, title] :
         {std::tuple{u"📋 יומן שגיאות (מכשיר זה)"_s, u"LocalErrorLogScreen"_s, u"יומן שגיאות"_s},
          std::tuple{u"📤 שלח לוג מלא לתמיכה"_s, u"AppLogsScreen"_s, u"שליחת לוג לתמיכה"_s}}) {
        const QString icon = screen == u"AppLogsScreen" ? u"open_in_new"_s : u"document_text"_s;
        // Copies both strings out of the loop's list, which no longer exists when a later tap
        // needs them.
        const auto open = [screen = screen, title = title](OwnerHomeScreen *home) { home->openPage(screen, title); };
        m_rows->place([this, icon, label = label, open] {
            auto *item = new OwnerDrawerItem(icon, label, 0, std::nullopt, m_content);
            onTap(item, open);
            return item;
        });
        offer(u"page:"_s + screen, label, icon, open);
    }
    // Has to follow the last offer(), so that the home receives the full list in one go.
    home_search::publish(home, m_searchEntries);
    m_rows->place([this] { return divider(); });
    m_rows->place([this] { return new DrawerAppVersionLine(m_content); });
    m_rows->end();
    // Enabling the layout does not by itself arrange the rows. A column on screen is arranged
    // right away by activate(); a hidden one is left until it is shown.
    m_list->setEnabled(true);
    if (m_content->isVisible())
        m_list->activate();
}

// Marks the item at once, because a row made late would otherwise stay unmarked until the next
// change of tab.
void OwnerDrawer::followTab(OwnerDrawerItem *item, const QString &moduleId)
{
    item->setProperty("tabModule", moduleId);
    m_tabItems.append(item);
    markTabItem(item, m_home ? m_home->currentTabId() : QString());
}

// Without a home the shown tab is empty, which clears every mark.
void OwnerDrawer::markCurrentTab()
{
    const QString shown = m_home ? m_home->currentTabId() : QString();
    for (const QPointer<OwnerDrawerItem> &item : std::as_const(m_tabItems))
        if (item)
            markTabItem(item, shown);
}

// An empty tab id matches nothing, not even an item whose own id is empty.
void OwnerDrawer::markTabItem(OwnerDrawerItem *item, const QString &shownTab)
{
    const bool current = !shownTab.isEmpty() && item->property("tabModule").toString() == shownTab;
    // A property never set reads as false, so a new item that is not current returns here without
    // the cost of restyling.
    if (item->property("current").toBool() == current)
        return;
    item->setProperty("current", current);
    // Qt does not apply a style sheet's property selectors again when the property changes;
    // without this pair the [current="true"] background would not follow.
    item->style()->unpolish(item);
    item->style()->polish(item);
    item->update();
}

void OwnerDrawer::finishRowsWhenReachedAfterPaintOf(QWidget *widget)
{
    m_rows->finishWhenReachedAfterPaintOf(widget);
}

// Makes the rows still waiting first, since an entry is recorded only when its widget is made.
QList<QWidget *> OwnerDrawer::moduleEntries() const
{
    const_cast<FirstScreenful *>(m_rows)->finish();
    return m_moduleEntries;
}

// Searches the rows inside groups too. Rows of an earlier build are not found, as rebuild() takes
// them out of m_content at once. With equal labels the first one found is returned, with no match
// null.
OwnerDrawerItem *OwnerDrawer::itemLabelled(const QString &label) const
{
    const_cast<FirstScreenful *>(m_rows)->finish();
    const QList<OwnerDrawerItem *> items = m_content->findChildren<OwnerDrawerItem *>();
    for (OwnerDrawerItem *item : items)
        if (item->label() == label)
            return item;
    return nullptr;
}

// Picks, uploads and then stores the new address. The drawer, the home or the login may go during
// each wait, so all are tested again before they are used.
QCoro::Task<> OwnerDrawer::changePhoto()
{
    const QPointer<OwnerDrawer> self(this);
    if (!m_home || !m_home->auth() || !m_home->auth()->token())
        co_return;
    // Fixed before the first wait, so that the upload and the address patched afterwards belong to
    // the same kind of user.
    const bool forStaff = m_home->auth()->userType() == UserType::employee;
    const std::optional<QString> file = co_await pickAndCropProfilePhoto(this);
    if (!file || !self || !m_home || !m_home->auth())
        co_return;
    // Read after the picker has closed, so the upload uses the token valid then and not the one
    // from before the wait.
    const QString token = m_home->auth()->token().value_or(QString());
    // The shared pointer lives in the coroutine's frame and keeps the client alive across the
    // upload; the reference alone would not.
    const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
    ApiService &api = *client;
    try {
        // Each await on its own line: GCC 12 mishandles an await inside "?:".
        QJsonObject reply;
        if (forStaff)
            reply = co_await api.uploadEmployeeProfilePhoto(token, *file);
        else
            reply = co_await api.uploadOwnerProfilePhoto(token, *file);
        if (!self || !m_home || !m_home->auth())
            co_return;
        // A reply without an address leaves the stored photo address unchanged.
        const QJsonValue url = reply.value(u"profile_photo_url"_s);
        if (url.isString() && !url.toString().isEmpty()) {
            if (forStaff)
                m_home->auth()->patchEmployeeProfilePhotoUrl(url.toString());
            else
                m_home->auth()->patchOwnerProfilePhotoUrl(url.toString());
        }
        UiBridge::snack(u"תמונת הפרופיל עודכנה"_s, SnackKind::success);
    } catch (const std::exception &error) {
        if (self)
            UiBridge::snack(u"שגיאה בעדכון תמונה: "_s + friendlyErrorMessage(error), SnackKind::failure);
    }
}

QCoro::Task<> OwnerDrawer::changeLogo()
{
    if (!m_home || !m_home->auth() || !m_home->auth()->token())
        co_return;
    // The callback holds the home instead of the drawer, so a finished upload still reaches the
    // login and the settings if the drawer has been deleted meanwhile.
    const QPointer<OwnerHomeScreen> home(m_home);
    // The settings are read again quietly, so the screens that show the
    // daycare's page see the new picture too.
    co_await pickAndUploadDaycareLogo(this, *m_home->auth()->token(), [home](const QString &url, bool) {
        if (!home || !home->auth())
            return;
        // Patched first, so the new logo is known without waiting for the settings to load.
        home->auth()->patchDaycareLogoUrl(url);
        if (OwnerProvider *owner = home->owner())
            owner->loadSettings(true);
    });
}

} // namespace nuvela

#include "moc_owner_drawer.cpp"
