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
#include "widgets/base/layout_icons.h"
#include "widgets/frame/drawer_branded_header.h"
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

QLabel *ownerDrawerCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setProperty("textStyle", u"bodySmall"_s);
    AppTheme::setStyle(label, u"color: @muted; padding: 2px 16px;"_s);
    return label;
}

} // namespace

OwnerDrawer::OwnerDrawer(OwnerHomeScreen *home, QWidget *parent) : QWidget(parent), m_home(home)
{
    setObjectName(u"OwnerDrawer"_s);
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
    scroll->setWidget(m_content);
    rebuild();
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

void OwnerDrawer::addModuleEntry(QWidget *entry)
{
    m_list->addWidget(entry);
    m_moduleEntries.append(entry);
}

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

void OwnerDrawer::offer(const QString &id, const QString &label, const QString &icon,
                        std::function<void(OwnerHomeScreen *)> action)
{
    if (id.isEmpty())
        return;
    QPointer<OwnerHomeScreen> home = m_home;
    m_searchEntries.append({{id, label, icon, m_searchGroup}, [home, action = std::move(action)] {
                                if (home)
                                    action(home);
                            }});
}

namespace {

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

QWidget *OwnerDrawer::buildRow(const owner_home::DrawerRow &row)
{
    using Kind = owner_home::DrawerRow::Kind;
    if (row.kind == Kind::separator)
        return divider();
    if (row.kind == Kind::group) {
        auto *group = new OwnerDrawerGroup(row.icon, row.label, m_content);
        const QString outer = std::exchange(m_searchGroup, row.label);
        for (const owner_home::DrawerRow &child : row.children)
            if (auto *item = qobject_cast<OwnerDrawerItem *>(buildRow(child)))
                group->addItem(item);
        m_searchGroup = outer;
        return group;
    }
    const qint64 badge = row.unreadBadge ? unreadCount() : 0;
    const std::optional<QColor> color =
        row.danger ? std::optional<QColor>(QColor(AppTheme::kErrorStrong)) : std::nullopt;
    auto *item = new OwnerDrawerItem(row.icon, row.label, badge, color, m_content);
    if (row.unreadBadge)
        m_badgeItems.append(item);
    const owner_home::ModuleRoute route = row.action;
    onTap(item, [this, route](OwnerHomeScreen *) { runRoute(route); });
    if (route.kind == owner_home::ModuleRoute::Kind::tab)
        followTab(item, route.target);
    if (route.kind != owner_home::ModuleRoute::Kind::logout)
        offer(owner_home::moduleIdFor(route), row.label, row.icon,
              [route](OwnerHomeScreen *home) { runRouteOn(home, route); });
    return item;
}

qint64 OwnerDrawer::unreadCount() const
{
    OwnerProvider *owner = m_home ? m_home->owner() : nullptr;
    return owner && owner->dashboard() ? owner->dashboard()->unreadMessages : 0;
}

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
    in.accountDeletionLabel = AppLocalizations::current().accountDeletion();
    return in;
}

void OwnerDrawer::refresh()
{
    if (m_built && *m_built == currentInputs()) {
        const qint64 unread = unreadCount();
        for (const QPointer<OwnerDrawerItem> &item : std::as_const(m_badgeItems))
            if (item)
                item->setBadgeCount(unread);
        return;
    }
    rebuild();
}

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
        delete item;
    }
    m_moduleEntries.clear();
    m_searchEntries.clear();
    m_searchGroup.clear();
    OwnerHomeScreen *home = m_home;
    if (!home)
        return;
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
    m_headerTitle =
        owner_home::ownerDaycareTitle(auth ? auth->daycareName() : std::nullopt,
                                      owner && owner->dashboard() ? owner->dashboard()->storeName : std::nullopt,
                                      owner && owner->settings() ? owner->settings()->daycareName : std::nullopt);
    header.title = m_headerTitle;
    header.subtitle = u"מנהל/ת מעון"_s;
    if (type == UserType::owner || type == UserType::employee)
        header.onChangePhoto = [this] { changePhoto(); };
    header.onChangeLogo = [this] { changeLogo(); };
    m_list->addWidget(new DrawerBrandedHeader(header, m_content));

    // 2. The manager's own clock, when it is not in the app bar.
    if (home->ownClockInDrawer()) {
        auto *clock = new OwnerDrawerItem(
            u"timer_1"_s, u"🪪 שעון נוכחות והדפסת כרטיס (הפרופיל שלי כעובד/ת)"_s,
            0, std::nullopt, m_content);
        onTap(clock, [](OwnerHomeScreen *home) { home->openManagerSelfEmployeeClock(); });
        m_list->addWidget(clock);
        m_list->addWidget(divider());
    }

    // 3. The note on the menu, with the layout editor.
    m_list->addWidget(ownerDrawerCaption(u"מודולי Nuvela — אותו סדר כמו טאבים באתר"_s, m_content));
    m_list->addWidget(ownerDrawerCaption(layout ? u"תפריט נטען מהשרת (040 T8) — שיקוף מלא"_s
                                                : u"תפריט מודולרי (גרירה/היררכיה) — בתוכנית 040 T8 / 041 S15"_s,
                                         m_content));
    auto *editor = new QPushButton(u"סידור מגירה (גרירה)"_s, m_content);
    editor->setObjectName(u"OwnerDrawerLayoutEditor"_s);
    editor->setProperty("buttonStyle", u"text"_s);
    editor->setCursor(Qt::PointingHandCursor);
    connect(editor, &QPushButton::clicked, this, [this] {
        if (m_home)
            m_home->openPage(u"OwnerUiLayoutEditorScreen"_s, u"סידור מגירה"_s);
    });
    m_list->addWidget(editor, 0, Qt::AlignLeading);
    offer(u"page:OwnerUiLayoutEditorScreen"_s, editor->text(), u"category"_s,
          [](OwnerHomeScreen *home) { home->openPage(u"OwnerUiLayoutEditorScreen"_s, u"סידור מגירה"_s); });

    // 4. The assistant.
    auto *assistant = new OwnerDrawerItem(u"ai"_s, u"✨ תמריל — עוזרת AI"_s, 0, std::nullopt, m_content);
    const auto openAssistant = [](OwnerHomeScreen *home) {
        home->openPage(u"AiAssistantScreen"_s, u"תמריל — עוזרת AI"_s);
    };
    onTap(assistant, openAssistant);
    offer(u"page:AiAssistantScreen"_s, assistant->label(), u"ai"_s, openAssistant);
    m_list->addWidget(assistant);

    // 5. The module entries.
    const std::optional<QList<owner_home::DrawerNode>> nodes =
        layout ? owner_home::drawerNodesFromLayout(layout, catalog) : std::nullopt;
    m_fixedList = !nodes;
    if (!nodes) {
        const bool supportAdmin = type == UserType::supportAdmin;
        for (const owner_home::DrawerRow &row :
             owner_home::legacyDrawerRows(supportAdmin, AppLocalizations::current().accountDeletion()))
            addModuleEntry(buildRow(row));
    } else {
        using Kind = owner_home::DrawerNode::Kind;
        for (const owner_home::DrawerNode &node : *nodes) {
            switch (node.kind) {
            case Kind::divider:
                addModuleEntry(divider());
                break;
            case Kind::heading: {
                m_searchGroup = node.label;
                QLabel *heading = ownerDrawerCaption(node.label, m_content);
                heading->setObjectName(u"OwnerDrawerHeading"_s);
                addModuleEntry(heading);
                break;
            }
            case Kind::logout: {
                owner_home::DrawerRow row;
                row.label = node.label;
                row.icon = u"logout"_s;
                row.danger = true;
                row.action.kind = owner_home::ModuleRoute::Kind::logout;
                addModuleEntry(buildRow(row));
                break;
            }
            case Kind::module: {
                if (!owner_home::drawerShowsModule(node.moduleId, type == UserType::supportAdmin))
                    break;
                auto *item =
                    new OwnerDrawerItem(uiLayoutIconName(node.iconKey), node.label, 0, std::nullopt, m_content);
                const QString id = node.moduleId;
                const auto open = [id](OwnerHomeScreen *home) { home->handleOwnerModuleTap(id); };
                onTap(item, open);
                followTab(item, id);
                offer(id, node.label, uiLayoutIconName(node.iconKey), open);
                addModuleEntry(item);
                break;
            }
            }
        }
        addModuleEntry(divider());
        m_searchGroup.clear();
        addModuleEntry(buildRow(owner_home::layoutSettingsGroup()));
    }
    m_searchGroup.clear();

    // 6.–8. Device logs and the version.
    for (const auto &[label, screen, title] :
         {std::tuple{u"📋 יומן שגיאות (מכשיר זה)"_s, u"LocalErrorLogScreen"_s, u"יומן שגיאות"_s},
          std::tuple{u"📤 שלח לוג מלא לתמיכה"_s, u"AppLogsScreen"_s, u"שליחת לוג לתמיכה"_s}}) {
        auto *item = new OwnerDrawerItem(screen == u"AppLogsScreen" ? u"open_in_new"_s : u"document_text"_s, label, 0,
                                         std::nullopt, m_content);
        const auto open = [screen = screen, title = title](OwnerHomeScreen *home) { home->openPage(screen, title); };
        onTap(item, open);
        offer(u"page:"_s + screen, label, item->iconName(), open);
        m_list->addWidget(item);
    }
    home_search::publish(home, m_searchEntries);
    m_list->addWidget(divider());
    m_list->addWidget(new DrawerAppVersionLine(m_content));
    m_list->addStretch();
    markCurrentTab();
}

void OwnerDrawer::followTab(OwnerDrawerItem *item, const QString &moduleId)
{
    item->setProperty("tabModule", moduleId);
    m_tabItems.append(item);
}

void OwnerDrawer::markCurrentTab()
{
    const QString shown = m_home ? m_home->currentTabId() : QString();
    for (const QPointer<OwnerDrawerItem> &item : std::as_const(m_tabItems)) {
        if (!item)
            continue;
        const bool current = !shown.isEmpty() && item->property("tabModule").toString() == shown;
        if (item->property("current").toBool() == current)
            continue;
        item->setProperty("current", current);
        item->style()->unpolish(item);
        item->style()->polish(item);
        item->update();
    }
}

OwnerDrawerItem *OwnerDrawer::itemLabelled(const QString &label) const
{
    const QList<OwnerDrawerItem *> items = m_content->findChildren<OwnerDrawerItem *>();
    for (OwnerDrawerItem *item : items)
        if (item->label() == label)
            return item;
    return nullptr;
}

QCoro::Task<> OwnerDrawer::changePhoto()
{
    const QPointer<OwnerDrawer> self(this);
    if (!m_home || !m_home->auth() || !m_home->auth()->token())
        co_return;
    const bool forStaff = m_home->auth()->userType() == UserType::employee;
    const std::optional<QString> file = co_await pickAndCropProfilePhoto(this);
    if (!file || !self || !m_home || !m_home->auth())
        co_return;
    const QString token = m_home->auth()->token().value_or(QString());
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
    const QPointer<OwnerHomeScreen> home(m_home);
    // The settings are read again quietly, so the screens that show the
    // daycare's page see the new picture too.
    co_await pickAndUploadDaycareLogo(this, *m_home->auth()->token(), [home](const QString &url, bool) {
        if (!home || !home->auth())
            return;
        home->auth()->patchDaycareLogoUrl(url);
        if (OwnerProvider *owner = home->owner())
            owner->loadSettings(true);
    });
}

} // namespace nuvela

#include "moc_owner_drawer.cpp"
