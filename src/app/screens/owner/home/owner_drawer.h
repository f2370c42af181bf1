#pragma once

// The owner home's drawer: the branded header, the manager's own-clock
// entry, the note on the menu with the layout-editor button, the assistant,
// the module entries (from the layout's drawer nodes, else the fixed list),
// the device logs and the version line. Rebuilt when what its rows are made
// of changes (the layout, the catalogue, the header, the role); the unread
// count is updated in place.

#include "models/user_type.h"
#include "screens/common/search/home_search_modules.h"
#include "services/owner/owner_home_rules.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace nuvela {

class FirstScreenful;
class OwnerDrawerItem;
class OwnerHomeScreen;

class OwnerDrawer : public QWidget {
    Q_OBJECT
public:
    explicit OwnerDrawer(OwnerHomeScreen *home, QWidget *parent = nullptr);

    // Rebuilds when the rows' inputs changed since the last build, else
    // updates the unread badge in place. The first build waits while the
    // holder's first loads run without a layout yet.
    void refresh();
    void rebuild();
    // The rows below the first screenful, left while the home had not shown
    // its data yet, are made once the person reaches them, from `widget`'s
    // next paint on.
    void finishRowsWhenReachedAfterPaintOf(QWidget *widget);
    // How many times the rows were built (the first build included).
    int rebuildCount() const { return m_rebuilds; }
    // The module entries as shown: rows, groups, dividers and headings.
    QList<QWidget *> moduleEntries() const;
    // Whether the module entries are the fixed list.
    bool showsFixedList() const { return m_fixedList; }
    // The header's title.
    QString headerTitle() const { return m_headerTitle; }
    // Every row of the drawer with this label, groups included (null when none).
    OwnerDrawerItem *itemLabelled(const QString &label) const;
    // Shows the rows of the home's tab shown as the current ones.
    void markCurrentTab();

private:
    // What the rows are built from, the unread count aside.
    struct Inputs {
        QString logoUrl;
        QString photoUrl;
        QString title;
        std::optional<UserType> userType;
        bool ownClock = false;
        std::optional<QJsonObject> layout;
        std::optional<QJsonObject> catalog;
        QString accountDeletionLabel;
        bool operator==(const Inputs &) const = default;
    };
    Inputs currentInputs() const;
    qint64 unreadCount() const;
    QWidget *buildRow(const owner_home::DrawerRow &row);
    // Offers the quick search the row (a group: its rows, under its title).
    void offerRow(const owner_home::DrawerRow &row);
    void placeModuleEntry(std::function<QWidget *()> make);
    void runRoute(const owner_home::ModuleRoute &route);
    // A tap on `item` closes the slide-out drawer, then runs `action` on the
    // home while it is still there.
    void onTap(OwnerDrawerItem *item, std::function<void(OwnerHomeScreen *)> action);
    // Hands a row over to the quick search (under the group being built).
    void offer(const QString &id, const QString &label, const QString &icon,
               std::function<void(OwnerHomeScreen *)> action);
    // `item` opens the tab of `moduleId` (when that is a tab): it shows as
    // current while that tab is shown.
    void followTab(OwnerDrawerItem *item, const QString &moduleId);
    void markTabItem(OwnerDrawerItem *item, const QString &shownTab);
    QWidget *divider();
    QCoro::Task<> changePhoto();
    QCoro::Task<> changeLogo();

    QPointer<OwnerHomeScreen> m_home;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_list = nullptr;
    FirstScreenful *m_rows = nullptr;
    QList<QWidget *> m_moduleEntries;
    QString m_headerTitle;
    bool m_fixedList = false;
    std::optional<Inputs> m_built;
    QList<QPointer<OwnerDrawerItem>> m_badgeItems;
    QList<QPointer<OwnerDrawerItem>> m_tabItems;
    QList<home_search::Entry> m_searchEntries;
    QString m_searchGroup;
    int m_rebuilds = 0;
};

} // namespace nuvela
