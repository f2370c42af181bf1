#pragma once

// The menu of the home on show, for the quick search: each home's drawer
// hands over its entries as it builds them, each with what a tap on it
// does, so the search finds and opens what that role's menu offers. An
// entry opens as from the drawer: the pages above its home go first.

#include "services/owner/smart_search.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace nuvela::home_search {

struct Entry {
    smart_search::HomeModule module;
    std::function<void()> open; // what the drawer row does
};

// The entries of `home`'s menu, in place of what it handed over before. The
// homes are kept in the order they first handed over; one that is gone
// drops out.
void publish(QWidget *home, QList<Entry> entries);
// The menu of the latest home still there; empty when there is none.
QList<smart_search::HomeModule> modules();
// Does what the entry `id` of that menu does; false when it has none.
bool open(const QString &id);

} // namespace nuvela::home_search
