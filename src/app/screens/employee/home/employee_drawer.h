#pragma once

// The staff home's drawer: the branded header, the layout's module entries
// (or the built-in ones), the AI assistant, the logs, the hint and the
// version line. A long press anywhere on it asks for the reorder view.
// It keeps nothing of its own: the home builds a new one on every change.
// In the side panel before the home's first data frame, the rows below
// the first screenful come once that frame has been painted.

#include "screens/common/search/home_search_modules.h"

#include <QPointer>
#include <QWidget>

namespace nuvela {

class DrawerLongPress;
class EmployeeHomeScreen;
class FirstScreenful;

class EmployeeDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 600;

    EmployeeDrawer(EmployeeHomeScreen *home, QWidget *parent = nullptr);

    // The ids of the module entries, in drawer order ("__logout__" included).
    QStringList entryIds() const { return m_entryIds; }

Q_SIGNALS:
    void longPressed();

private:
    void build();
    // A module entry: offered to the quick search now, its row placed.
    void addEntry(const QString &id, const QString &label, const QString &iconKey, bool logout,
                  std::function<void()> action);
    QWidget *daycareGroup(const QString &title, QWidget *parent);
    void watchLongPress(QWidget *widget);

    QPointer<EmployeeHomeScreen> m_home;
    QWidget *m_content = nullptr;
    FirstScreenful *m_rows = nullptr;
    QStringList m_entryIds;
    QList<home_search::Entry> m_searchEntries; // handed to the quick search
    DrawerLongPress *m_longPress = nullptr;
};

} // namespace nuvela
