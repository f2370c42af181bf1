/*
 * Keeps one list for the whole process of the homes and the menu entries each handed over, and
 * answers the search from the last home in it that still exists. Handing over again replaces a
 * home's entries but doesn't move it in the list.
 */
#include "screens/common/search/home_search_modules.h"

#include "widgets/frame/navigator.h"

#include <QPointer>

namespace nuvela::home_search {

namespace {

struct Published {
    // Turns null when the widget is destroyed, which marks the record for removal.
    QPointer<QWidget> home;
    QList<Entry> entries;
};

QList<Published> &published()
{
    static QList<Published> homes;
    return homes;
}

// Drops the dead homes first. The result points into the list, so a later change of the list can
// invalidate it.
Published *current()
{
    QList<Published> &homes = published();
    homes.removeIf([](const Published &entry) { return entry.home.isNull(); });
    return homes.isEmpty() ? nullptr : &homes.last();
}

// Pops the pages above `home` (the page that is or holds it).
void bringToTop(QWidget *home)
{
    Navigator *navigator = Navigator::of(home);
    while (navigator) {
        QWidget *top = navigator->currentPage();
        // A refused pop has to end the loop, or it would run forever on the same page.
        if (!top || top == home || top->isAncestorOf(home) || !navigator->pop())
            return;
    }
}

} // namespace

void publish(QWidget *home, QList<Entry> entries)
{
    if (!home)
        return;
    QList<Published> &homes = published();
    for (Published &known : homes) {
        if (known.home == home) {
            known.entries = std::move(entries);
            return;
        }
    }
    homes.append({home, std::move(entries)});
}

QList<smart_search::HomeModule> modules()
{
    QList<smart_search::HomeModule> out;
    if (const Published *home = current())
        for (const Entry &entry : home->entries)
            out.append(entry.module);
    return out;
}

bool open(const QString &id)
{
    const Published *home = current();
    if (!home)
        return false;
    for (const Entry &entry : home->entries) {
        if (entry.module.id == id && entry.open) {
            // The row's action may rebuild the menu and so replace the list.
            const std::function<void()> action = entry.open;
            bringToTop(home->home);
            action();
            return true;
        }
    }
    return false;
}

} // namespace nuvela::home_search
