#pragma once

// The quick search over the menu of the home on show, as a user meets it:
// the search page opened on a navigator, a title typed, the result rows
// read. For the tests that check every menu entry can be found.

#include "screens/common/search/home_search_modules.h"
#include "screens/owner/home/smart_search_delegate.h"
#include "services/owner/smart_search.h"
#include "widgets/frame/navigator.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QStringList>

namespace nuvela::test {

// The result ids the search page shows for `query`; the page is closed again.
inline QStringList quickSearchIds(Navigator *navigator, AppScope *scope, const QString &query)
{
    openGlobalSearch(navigator, scope);
    auto *search = qobject_cast<SmartSearchDelegate *>(navigator->currentPage());
    if (!search)
        return {};
    search->field()->setText(query);
    const QStringList ids = search->shownIds();
    navigator->popPage(search);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ids;
}

// The id a search for the entry's title should show: that of the table's
// module of the same title, else the entry's own as a menu result.
inline QString expectedHit(const smart_search::HomeModule &module)
{
    const QString title = smart_search::menuTitle(module.label);
    for (const smart_search::SearchItem &item : smart_search::allItems())
        if (item.title == title)
            return item.id;
    return smart_search::kMenuPrefix + module.id;
}

// The labels of the shown home's menu entries that a search for their own
// title does not find; empty when every one is found.
inline QStringList menuEntriesNotFound(Navigator *navigator, AppScope *scope)
{
    QStringList missing;
    for (const smart_search::HomeModule &module : home_search::modules())
        if (!quickSearchIds(navigator, scope, smart_search::menuTitle(module.label)).contains(expectedHit(module)))
            missing.append(module.label);
    return missing;
}

// The drawer's entry ids (markers such as "__logout__" aside) that its
// home did not hand to the search.
inline QStringList entriesNotHandedOver(const QStringList &drawerIds)
{
    QStringList handed;
    for (const smart_search::HomeModule &module : home_search::modules())
        handed.append(module.id);
    QStringList missing;
    for (const QString &id : drawerIds)
        if (!id.startsWith(QStringLiteral("__")) && !handed.contains(id))
            missing.append(id);
    return missing;
}

// Opens the search page and chooses the result `id` as a tap does; the
// role the page searched for (empty when no page opened).
inline QString chooseInSearch(Navigator *navigator, AppScope *scope, const QString &id)
{
    openGlobalSearch(navigator, scope);
    auto *search = qobject_cast<SmartSearchDelegate *>(navigator->currentPage());
    if (!search)
        return {};
    const QString role = search->userRole();
    search->choose(id);
    return role;
}

} // namespace nuvela::test
