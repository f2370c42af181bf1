#pragma once

// The parent home's drawer: the branded header with the parent's photo (a
// tap changes it), the caption that says where the entries come from, the
// entries of the layout's `parent_drawer` nodes (or the built-in nineteen),
// the device's error log, the hint and the version line. A long press
// anywhere on it asks for the edit mode. It keeps nothing of its own: the
// home builds a new one on every change. Made in the side panel before the
// home has shown its first data, the rows below the first screenful come
// once the person reaches them after that frame (the entry ids and the
// quick search's entries are whole from the start).

#include "screens/common/search/home_search_modules.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace nuvela {

class DrawerLongPress;
class FirstScreenful;
class ParentHomeScreen;

class ParentDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 600;

    explicit ParentDrawer(ParentHomeScreen *home, QWidget *parent = nullptr);

    // The entry ids in drawer order ("__logout__" included).
    QStringList entryIds() const { return m_entryIds; }
    // Whether the entries are the layout's (else the built-in list).
    bool showsServerEntries() const { return m_fromServer; }

Q_SIGNALS:
    void longPressed();

private:
    void build();
    QWidget *makeEntry(QWidget *content, const QString &id, const QString &label, const QIcon &icon, bool logout,
                       std::function<void()> action);

    QPointer<ParentHomeScreen> m_home;
    QStringList m_entryIds;
    QList<home_search::Entry> m_searchEntries; // handed to the quick search
    bool m_fromServer = false;
    DrawerLongPress *m_longPress = nullptr;
    FirstScreenful *m_rows = nullptr;
};

} // namespace nuvela
