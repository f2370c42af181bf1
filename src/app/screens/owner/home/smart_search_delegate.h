#pragma once

// The quick search's page: a search field in its bar with a back button
// and, while there is a query, a clear button; below, the results for the
// query as typed — people first (for an owner: the children and staff
// members taken when the page opened), then the modules (the table's, then
// those of the shown home's menu that the table lacks), each group under
// its heading and cut to five per kind until the user asks for all. A
// chosen row closes the page with its id, and only then is `onSelected`
// told.

#include "services/owner/smart_search.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class AppScope;
class Navigator;

class SmartSearchDelegate : public QWidget {
    Q_OBJECT
public:
    using OnSelected = std::function<void(const QString &id)>;

    SmartSearchDelegate(OnSelected onSelected, QString userRole, QList<smart_search::DynamicSearchEntry> dynamicEntries,
                        QList<smart_search::SearchItem> menuModules = {}, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *clearButton() const { return m_clear; }
    QWidget *results() const { return m_results; }
    const QString &userRole() const { return m_userRole; }
    const QList<smart_search::DynamicSearchEntry> &dynamicEntries() const { return m_people; }
    const QList<smart_search::SearchItem> &menuModules() const { return m_menu; }
    bool showAll() const { return m_showAll; }
    // The result ids in the order the rows show.
    QStringList shownIds() const;

    // Closes the page with `id` and then hands it to onSelected.
    void choose(const QString &id);

private:
    void rebuild();
    void toggleShowAll();

    OnSelected m_onSelected;
    QString m_userRole;
    QList<smart_search::DynamicSearchEntry> m_people;
    QList<smart_search::SearchItem> m_menu;
    bool m_showAll = false;
    QLineEdit *m_field = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_clear = nullptr;
    QWidget *m_results = nullptr;
    QVBoxLayout *m_list = nullptr;
};

// A tap on the bar: the people of the owner's lists (for an owner only), the
// menu of the home on show and the search page on `navigator`; nothing
// without a navigator.
void openGlobalSearch(Navigator *navigator, AppScope *scope);
// Opens what a chosen result names on `navigator`: a child's or staff
// member's page, the daily schedule or the widget settings; an entry of the
// home's menu as its drawer row does; any other module of the table shows
// for 2 seconds that it opens from the home.
void handleGlobalSearchNavigate(Navigator *navigator, const QString &id);

} // namespace nuvela
