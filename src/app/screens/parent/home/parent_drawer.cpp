/*
 * Builds the parent's side menu in one pass and wires its rows to the home screen. The constructor
 * sets up the long-press watcher and calls build(), which hands every row to m_rows as a factory,
 * so that a row can be made at once or later. Entries come from the server's layout when it yields
 * a list, otherwise from the built-in one, and that choice also decides which home method a tap
 * reaches. Taps go through the home's popThen(), with the real action as its callback. The same
 * actions, logout excepted, are published to the quick search at the end.
 */
#include "screens/parent/home/parent_drawer.h"

#include "l10n/app_localizations.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "screens/homes/role_home_drawer_host.h"
#include "screens/parent/home/parent_home_screen.h"
#include "services/parent/parent_home_layout.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/drawer_branded_header.h"
#include "widgets/frame/drawer_rows.h"
#include "widgets/frame/first_screenful.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

ParentDrawer::ParentDrawer(ParentHomeScreen *home, QWidget *parent) : QWidget(parent), m_home(home)
{
    setObjectName(u"ParentDrawer"_s);
    // Has to exist before build(), which gives it to the list and has it watch the header and the
    // rows.
    m_longPress = new DrawerLongPress(kLongPressMs, this);
    connect(m_longPress, &DrawerLongPress::longPressed, this, &ParentDrawer::longPressed);
    build();
}

void ParentDrawer::build()
{
    QVBoxLayout *list = setUpDrawerList(this, m_longPress, u"ParentDrawerContent"_s);
    QWidget *content = list->parentWidget();

    ParentHomeScreen *home = m_home;
    AuthProvider *auth = home ? home->auth() : nullptr;
    // The callbacks below hold this guard instead of the raw pointer, because they can be called
    // after the home has been destroyed.
    QPointer<ParentHomeScreen> guard(home);

    m_rows = new FirstScreenful(list, this);
    // Rows are put off only when the home is still waiting for its first data frame and this
    // drawer already sits in a visible window. In the other cases, such as a drawer without a home
    // or a parent, begin() gets false and a height of 0. The test for a home comes first, so the
    // later uses of `home` under `defer` are never on null.
    const bool defer = home && !home->firstDataFrameShown() && parentWidget() && window()->isVisible();
    // The side panel stands below the bars above the home and its app bar
    // (the app bar's, until the panel has its place), so that much of the
    // window is never the panel's (the bottom strip below it is left as a
    // margin).
    m_rows->begin(defer, defer ? RoleHomeDrawerHost::heightAboveSidePanel(this, home->appBarHeight()) : 0);
    if (defer)
        connect(home, &ParentHomeScreen::firstDataFrameDone, this, [this] { m_rows->finishWhenReached(); });

    DrawerBrandedHeader::Options header;
    header.title = u"הורה"_s;
    // A provider can only have come from the home, so `home` is not null in here. The defaults of
    // the title ("הורה") and of the addresses cover values the session does not have.
    if (auth) {
        const QList<Child> noChildren;
        const QList<Child> &children = home->childrenHolder() ? home->childrenHolder()->children() : noChildren;
        header.logoUrl = auth->daycareLogoUrl().value_or(QString());
        header.photoUrl = parent_home::headerPhotoUrl(auth->parentProfilePhotoUrl(), children).value_or(QString());
        header.title = auth->userName().value_or(u"הורה"_s);
        header.subtitle = auth->daycareName().value_or(QString());
    }
    header.onChangePhoto = [guard] {
        if (guard)
            guard->changeProfilePhoto();
    };
    // The factory may run after build() has returned, so it captures copies. A reference to a
    // local such as `header` would dangle by then; this holds for all the place() calls below.
    m_rows->place([this, header, content] {
        auto *headerWidget = new DrawerBrandedHeader(header, content);
        headerWidget->setObjectName(u"ParentDrawerHeader"_s);
        m_longPress->watch(headerWidget);
        return headerWidget;
    });

    const bool hasLayout = home && home->uiLayout().has_value();
    m_rows->place([hasLayout, content] {
        auto *caption = drawerCaption(hasLayout ? u"תפריט מהשרת (040 T8)"_s : u"תפריט ברירת מחדל באפליקציה"_s, content);
        caption->setObjectName(u"ParentDrawerCaption"_s);
        return caption;
    });

    const QStringList order = home ? home->drawerOrder().value_or(QStringList()) : QStringList();
    // What counts is whether there is a list, not whether it has entries: an empty list from the
    // server still counts as the server's and does not bring in the built-in one.
    std::optional<QList<parent_home::DrawerNode>> entries =
        home ? parent_home::serverDrawer(home->uiLayout(), home->uiModules(), order) : std::nullopt;
    m_fromServer = entries.has_value();
    if (!entries)
        entries = parent_home::builtInDrawer(order, AppLocalizations::current().accountDeletion());
    const QColor accent = QColor::fromRgb(AppTheme::kMain);
    const QColor warning = QColor::fromRgb(AppTheme::kError);
    const bool fromServer = m_fromServer;
    for (const parent_home::DrawerNode &entry : std::as_const(*entries)) {
        m_entryIds.append(entry.id);
        const QString id = entry.id;
        // Logout gets a divider and a row in the error colour. The `continue` skips the append to
        // m_searchEntries, so logging out can't be started from the quick search.
        if (entry.logout) {
            m_rows->place([content] { return drawerDivider(24, content); });
            const auto logout = [guard] {
                if (guard)
                    guard->popThen([guard] {
                        if (guard)
                            guard->confirmLogout();
                    });
            };
            m_rows->place([this, content, id, label = entry.label, warning, logout] {
                return makeEntry(content, id, label, appIcon(u"logout"_s, warning), true, logout);
            });
            continue;
        }
        // Shared by the row and the quick search entry. It captures no pointer to this drawer, so
        // a published entry does not depend on the drawer staying alive. The guard is tested again
        // inside the callback, in case the home has gone by the time popThen() runs it. Server
        // entries go to handleModuleTap(), built-in ones to runBuiltInEntry().
        const auto open = [guard, id, fromServer] {
            if (!guard)
                return;
            guard->popThen([guard, id, fromServer] {
                if (!guard)
                    return;
                if (fromServer)
                    guard->handleModuleTap(id);
                else
                    guard->runBuiltInEntry(id);
            });
        };
        m_searchEntries.append({{id, entry.label, uiLayoutIconName(entry.iconKey), {}}, open});
        m_rows->place([this, content, id, label = entry.label, iconKey = entry.iconKey, accent, open] {
            return makeEntry(content, id, label, uiLayoutIconFromKey(iconKey, accent), false, open);
        });
    }

    m_rows->place([content] { return drawerDivider(16, content); });
    const auto openErrorLog = [guard] {
        if (guard)
            guard->popThen([guard] {
                if (guard)
                    guard->openScreen(u"LocalErrorLogScreen"_s);
            });
    };
    const QString errorLogLabel = u"📋 יומן שגיאות (מכשיר זה)"_s;
    // Added whichever list was used. It is searchable, but its id is not put in m_entryIds, so
    // entryIds() does not report it.
    m_searchEntries.append({{u"local_error_log"_s, errorLogLabel, u"document_text"_s, {}}, openErrorLog});
    m_rows->place([this, content, errorLogLabel, accent, openErrorLog] {
        return makeEntry(content, u"local_error_log"_s, errorLogLabel, uiLayoutIconFromKey(u"document_text"_s, accent),
                         false, openErrorLog);
    });
    // Goes through m_rows as well, which keeps the footer behind the entries when rows are put
    // off.
    placeDrawerFooter(m_rows, content);
    // Has to stay last: the list is complete only now, and it does not depend on which rows have
    // been made.
    if (home)
        home_search::publish(home, m_searchEntries);
}

QWidget *ParentDrawer::makeEntry(QWidget *content, const QString &id, const QString &label, const QIcon &icon,
                                 bool logout, std::function<void()> action)
{
    const QColor textColor = QColor::fromRgb(logout ? AppTheme::kError : AppTheme::kText);
    QPushButton *button = drawerRowButton(label, icon, textColor, content);
    button->setObjectName(u"par_drawer_"_s + id);
    // A long press on a row can still end in a click when it is released. consumeLongPress()
    // reports that case, and the entry's action is then not run.
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        if (m_longPress->consumeLongPress())
            return;
        action();
    });
    // The button receives its own mouse events, so it has to be watched separately for a long
    // press to count here.
    m_longPress->watch(button);
    return button;
}

} // namespace nuvela

#include "moc_parent_drawer.cpp"
