#pragma once

// The staff home's drawer: the branded header, the layout's module entries
// (or the built-in ones), the AI assistant, the logs, the hint and the
// version line. A long press anywhere on it asks for the reorder view.
// It keeps nothing of its own: the home builds a new one on every change.

#include "screens/common/search/home_search_modules.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace nuvela {

class DrawerLongPress;
class EmployeeHomeScreen;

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
    void addEntry(QVBoxLayout *list, const QString &id, const QString &label, const QString &iconKey, bool logout,
                  std::function<void()> action);
    void addDaycareGroup(QVBoxLayout *list, const QString &title);
    void watchLongPress(QWidget *widget);

    QPointer<EmployeeHomeScreen> m_home;
    QStringList m_entryIds;
    QList<home_search::Entry> m_searchEntries; // handed to the quick search
    DrawerLongPress *m_longPress = nullptr;
};

} // namespace nuvela
