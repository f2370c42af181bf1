#pragma once

// The owner home's drawer: the branded header, the manager's own-clock
// entry, the note on the menu with the layout-editor button, the assistant,
// the module entries (from the layout's drawer nodes, else the fixed list),
// the device logs and the version line. Rebuilt whenever the session or the
// owner's data changes.

#include "services/owner_home_rules.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace nuvela {

class OwnerDrawerItem;
class OwnerHomeScreen;

class OwnerDrawer : public QWidget {
    Q_OBJECT
public:
    explicit OwnerDrawer(OwnerHomeScreen *home, QWidget *parent = nullptr);

    void rebuild();
    // The module entries as shown: rows, groups, dividers and headings.
    QList<QWidget *> moduleEntries() const { return m_moduleEntries; }
    // Whether the module entries are the fixed list.
    bool showsFixedList() const { return m_fixedList; }
    // The header's title.
    QString headerTitle() const { return m_headerTitle; }
    // Every row of the drawer with this label, groups included (null when none).
    OwnerDrawerItem *itemLabelled(const QString &label) const;

private:
    QWidget *buildRow(const owner_home::DrawerRow &row);
    void runRoute(const owner_home::ModuleRoute &route);
    // A tap on `item` closes the slide-out drawer, then runs `action` on the
    // home while it is still there.
    void onTap(OwnerDrawerItem *item, std::function<void(OwnerHomeScreen *)> action);
    void addModuleEntry(QWidget *entry);
    QWidget *divider();
    QCoro::Task<> changePhoto();
    QCoro::Task<> changeLogo();

    QPointer<OwnerHomeScreen> m_home;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<QWidget *> m_moduleEntries;
    QString m_headerTitle;
    bool m_fixedList = false;
};

} // namespace nuvela
