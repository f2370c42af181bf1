// The staff member's home layout reader, over a layout reply as the backend
// sends it ({effective, catalog: {modules}}), read as the home reads it,
// for the staff member the input's `user` and `user_type` describe, with
// the stored drawer order `order` and a drag `move` ([from, to]). The strip
// holds at most six permitted candidates, once each; the stored order only
// reorders the drawer; every module id routes to a tab that exists.

#include "services/staff/staff_home_layout.h"
#include "support/fuzz_support.h"

#include <QJsonObject>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::staff_home;
using nuvela::fuzz::require;

namespace {

// A value that is no array gives an empty list. An item that is no string is kept as an empty
// text, so a stored order may hold empty ids.
QStringList textsOf(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &item : value.toArray())
        out.append(item.toString());
    return out;
}

// Keeps the entries' order and any repeated id, which the comparisons by samePeople rely on.
QStringList idsOf(const QList<DrawerEntry> &entries)
{
    QStringList out;
    for (const DrawerEntry &entry : entries)
        out.append(entry.id);
    return out;
}

// Compares two lists without regard to order but with regard to count: [a, b] equals [b, a], while
// [a, a, b] differs from [a, b, b]. The lists are taken by value, so sorting them leaves the
// caller's as they were.
bool samePeople(QStringList a, QStringList b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// Puts one id through both the current and the legacy routing and holds them to the same rules. A
// tab index must lie from 0 to lastTabIndex, both included, for this kind of viewer. Titles and
// labels are only computed, to run their code on the id; their text is not checked.
void checkRoute(const QString &moduleId, bool manager)
{
    for (const ModuleAction &action : {routeModule(moduleId, manager), legacyAction(moduleId, manager)}) {
        if (action.kind == ModuleActionKind::selectTab)
            require(action.tab >= 0 && action.tab <= lastTabIndex(manager), "a module routes to no tab", moduleId);
        if (action.kind == ModuleActionKind::openScreen) {
            require(!action.target.isEmpty(), "a module opens a screen without a name", moduleId);
            (void)screenTitle(action.target);
        }
    }
    if (const std::optional<int> tab = tabOfStripId(moduleId, manager))
        (void)tabA11yLabel(*tab, manager);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQuietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<QJsonValue> input = fuzz::jsonValueOf(fuzz::bytesOf(data, size));
    if (!input || !input->isObject())
        return 0;
    const QJsonObject reply = input->toObject();

    // Stays without a value when `effective` is missing or no object, so the drawer functions
    // below also meet a reply with no layout.
    std::optional<QJsonObject> layout;
    if (reply.value(u"effective"_s).isObject())
        layout = reply.value(u"effective"_s).toObject();
    std::optional<QJsonObject> modules;
    const QJsonValue catalog = reply.value(u"catalog"_s);
    if (catalog.isObject() && catalog.toObject().value(u"modules"_s).isObject())
        modules = catalog.toObject().value(u"modules"_s).toObject();

    StaffViewer viewer;
    // A `user_type` that is missing or no string is read as "employee"; any other text goes to the
    // parser as it is.
    viewer.type = userTypeFromText(reply.value(u"user_type"_s).toString(u"employee"_s));
    if (reply.value(u"user"_s).isObject())
        viewer.user = reply.value(u"user"_s).toObject();
    const bool manager = viewer.isManager();
    const QStringList order = textsOf(reply.value(u"order"_s));

    if (layout && layout->value(u"surfaces"_s).isObject()) {
        const QJsonObject surfaces = layout->value(u"surfaces"_s).toObject();
        require(layoutSignature(surfaces) == layoutSignature(surfaces), "the layout signature is not stable");
        const QStringList strip = deriveStrip(surfaces, viewer);
        require(strip.size() <= kMaxStripEntries, "the strip holds more than six entries",
                [&]() -> QString { return strip.join(u','); });
        QStringList unique = strip;
        // removeDuplicates returns how many entries it took out, so 0 means none repeated. It
        // works on a copy, which leaves the strip whole for the message.
        require(unique.removeDuplicates() == 0, "the strip holds an entry twice",
                [&]() -> QString { return strip.join(u','); });
        for (const QString &id : strip) {
            require(stripCandidates().contains(id), "the strip holds an id that is no candidate", id);
            // The finance id needs a manager on top of the viewer's own permission.
            require(viewer.canViewModule(id) && (id != u"finance"_s || manager),
                    "the strip holds a module not permitted", id);
            const std::optional<QJsonObject> entry = catalogEntry(modules, id);
            (void)navLabel(id, entry);
            (void)navIcons(id, entry);
            checkRoute(id, manager);
        }
    }

    const std::optional<QList<DrawerEntry>> drawer = serverDrawer(layout, modules, viewer, {});
    const std::optional<QList<DrawerEntry>> ordered = serverDrawer(layout, modules, viewer, order);
    // Checked before the lists are compared: only when both agree on having a drawer may
    // `*ordered` be read under a test of `drawer` alone.
    require(drawer.has_value() == ordered.has_value(), "a stored order changes whether the layout has a drawer");
    if (drawer) {
        require(samePeople(idsOf(*drawer), idsOf(*ordered)), "a stored order changes the drawer's entries");
        for (const DrawerEntry &entry : *drawer) {
            require(!entry.id.isEmpty(), "a drawer entry without an id");
            require(entry.id != kDaycareSettingsId || manager, "the daycare group shown to a staff member");
            if (entry.kind == DrawerEntryKind::module)
                checkRoute(entry.id, manager);
        }
    }
    // These rows and the legacy drawer are built whether or not the reply gave a server drawer.
    const QList<DrawerEntry> rows = reorderRows(layout, modules, viewer, order);
    const QList<DrawerEntry> legacy = legacyDrawer(viewer, order, u"מחיקת חשבון"_s);
    for (const DrawerEntry &entry : legacy)
        checkRoute(entry.id, manager);

    // A missing `move`, a missing index or one that is no whole number reads as 0, so an input
    // without a drag asks for 0 to 0. Negative indexes and those past the end are passed on
    // unchanged, which makes moveRow meet them, with an empty list of rows too.
    const QJsonArray move = reply.value(u"move"_s).toArray();
    const QStringList ids = idsOf(rows);
    const QStringList moved = moveRow(ids, move.at(0).toInt(), move.at(1).toInt());
    // For rows [a, b, c] and a move [0, 2], any order of the three passes; a lost, added or
    // doubled id does not.
    require(samePeople(ids, moved), "a drag changes the rows, not only their order");
    return 0;
}
