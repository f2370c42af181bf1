// The home layout editor's rules: how a document becomes the drawer, the
// shelf, the strip and the tiles; the list operations and their refusals;
// the labels; and the document a save sends.

#include "services/owner/layout_editor_rules.h"

#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
namespace le = nuvela::layout_editor;

namespace {

// The default of Undefined leaves the visible key out altogether. That differs from passing false,
// 0 or "false", which the hydration test needs to tell apart.
QJsonObject moduleNode(const QString &id, const QString &module, double order,
                       QJsonValue visible = QJsonValue::Undefined)
{
    QJsonObject n{{u"id"_s, id}, {u"node_type"_s, u"module"_s}, {u"module_id"_s, module}, {u"order"_s, order}};
    if (!visible.isUndefined())
        n.insert(u"visible"_s, visible);
    return n;
}

// These nodes have no id, order or visible flag, so their place in the array is the only order
// they carry.
QJsonObject moduleNodes(const QStringList &ids)
{
    QJsonArray nodes;
    for (const QString &id : ids)
        nodes.append(QJsonObject{{u"node_type"_s, u"module"_s}, {u"module_id"_s, id}});
    return QJsonObject{{u"nodes"_s, nodes}};
}

// The drawer is inserted after the extra surfaces are copied, so it replaces an owner_drawer
// passed among them. The default meta is a null value, which leaves the key out.
QJsonObject drawerLayout(const QJsonArray &drawer, const QJsonObject &extraSurfaces = {}, const QJsonValue &meta = {})
{
    QJsonObject surfaces = extraSurfaces;
    surfaces.insert(u"owner_drawer"_s, QJsonObject{{u"nodes"_s, drawer}});
    QJsonObject layout{{u"surfaces"_s, surfaces}};
    if (!meta.isUndefined() && !meta.isNull())
        layout.insert(u"meta"_s, meta);
    return layout;
}

// A missing or non-text id gives an empty string, so the result keeps one entry per node.
QStringList ids(const QList<QJsonObject> &nodes)
{
    QStringList out;
    for (const QJsonObject &n : nodes)
        out.append(n.value(u"id"_s).toString());
    return out;
}

} // namespace

// Follows the editor's data from a stored document into lists, through the edits on those lists,
// and back into a document. Hydration cases pass surfaces through drawerLayout, while the
// operation and save cases fill the lists by hand, so a fault in reading does not hide one in
// editing or saving. Where a slot edits one list several times, its steps depend on each other and
// their order matters.
class TstLayoutEditorRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hydrationSplitsAndSorts()
    {
        // Sorted by order the visible nodes run x (absent, so 0), z 5, a 10, c 30, f 40. The plain
        // string is dropped, while x stays although it has no node_type.
        const QJsonArray drawer{moduleNode(u"c"_s, u"children"_s, 30),
                                moduleNode(u"a"_s, u"attendance_today"_s, 10),
                                moduleNode(u"h"_s, u"reports"_s, 20, false),
                                moduleNode(u"z"_s, u"finance"_s, 5, 0),
                                moduleNode(u"f"_s, u"gallery"_s, 40, u"false"_s),
                                u"not a node"_s,
                                QJsonObject{{u"id"_s, u"x"_s}, {u"module_id"_s, u"messages"_s}}};
        const le::Lists lists = le::hydrate(drawerLayout(drawer));
        // Only the flag false hides; 0 and "false" count as shown; absent order is 0.
        QCOMPARE(ids(lists.drawer), (QStringList{u"x"_s, u"z"_s, u"a"_s, u"c"_s, u"f"_s}));
        // The hidden reports node is on the shelf, yet the strip below still holds reports: only
        // attendance_today and children come from the drawer, and the missing defaults are added
        // behind them.
        QCOMPARE(ids(lists.shelf), QStringList{u"h"_s});
        // No strip surface: the drawer's known modules, then the other defaults.
        QCOMPARE(
            lists.strip,
            (QStringList{u"attendance_today"_s, u"children"_s, u"employees"_s, u"attendance_detail"_s, u"reports"_s}));
        // The document has no grid surface, so the tiles are the defaults.
        QCOMPARE(lists.tiles, le::tileIds());
    }

    void stripAndGrid_data()
    {
        QTest::addColumn<QJsonObject>("surfaces");
        QTest::addColumn<QStringList>("strip");
        QTest::addColumn<QStringList>("tiles");
        const QStringList reversedStrip{u"reports"_s, u"attendance_detail"_s, u"children"_s, u"employees"_s,
                                        u"attendance_today"_s};
        const QStringList reversedTiles{u"dash_tile_messages"_s, u"dash_tile_leave"_s, u"dash_tile_children"_s,
                                        u"dash_tile_employees"_s};
        // The surface exists but lacks two of the five ids, and events is not one of them. The
        // saved part is dropped as a whole, and the drawer is not consulted either, or children
        // would lead.
        QTest::newRow("three of the five strip ids: defaults")
            << QJsonObject{{u"owner_bottom_nav_strip"_s,
                            moduleNodes({u"reports"_s, u"children"_s, u"employees"_s, u"events"_s})}}
            << le::stripIds() << le::tileIds();
        // Complete sets are taken in their saved order, which is why both lists here differ from
        // the defaults.
        QTest::newRow("all five and the four tiles, in their own order")
            << QJsonObject{{u"owner_bottom_nav_strip"_s, moduleNodes(reversedStrip)},
                           {u"owner_global_module_grid"_s, moduleNodes(reversedTiles)}}
            << reversedStrip << reversedTiles;
        // Without a strip surface the drawer's "children" leads the strip.
        const QStringList fromDrawer{u"children"_s, u"attendance_today"_s, u"employees"_s, u"attendance_detail"_s,
                                     u"reports"_s};
        // One missing tile discards the saved order of the other three.
        QTest::newRow("three tiles: defaults")
            << QJsonObject{{u"owner_global_module_grid"_s, moduleNodes(reversedTiles.mid(0, 3))}} << fromDrawer
            << le::tileIds();
        // The count of four is right here, but finance is not a tile id, so the length alone is
        // not enough.
        QTest::newRow("a tile that is no tile id among them: defaults")
            << QJsonObject{{u"owner_global_module_grid"_s,
                            moduleNodes(reversedTiles.mid(0, 3) + QStringList{u"finance"_s})}}
            << fromDrawer << le::tileIds();
    }
    void stripAndGrid()
    {
        QFETCH(QJsonObject, surfaces);
        QFETCH(QStringList, strip);
        QFETCH(QStringList, tiles);
        // The one visible drawer module is children, which is not first in the default strip. A
        // strip derived from the drawer can therefore be told from the plain defaults.
        const le::Lists lists = le::hydrate(drawerLayout({moduleNode(u"a"_s, u"children"_s, 10)}, surfaces));
        QCOMPARE(lists.strip, strip);
        QCOMPARE(lists.tiles, tiles);
    }

    void noDocument()
    {
        const le::Lists lists = le::hydrate(std::nullopt);
        QVERIFY(lists.drawer.isEmpty());
        // With no drawer to take modules from, the strip is exactly the default list.
        QCOMPARE(lists.strip, le::stripIds());
        // A drawer that is not an object: nothing, the defaults stay.
        QVERIFY(le::hydrate(QJsonObject{{u"surfaces"_s, QJsonObject{{u"owner_drawer"_s, 3}}}}).drawer.isEmpty());
    }

    void refusals()
    {
        // Freshly made lists already hold the default strip and four tiles; only the drawer starts
        // empty. The refusals below rely on that.
        le::Lists lists;
        lists.drawer = {moduleNode(u"a"_s, u"children"_s, 10)};
        QCOMPARE(le::toShelf(lists, 0), le::kDrawerMustKeepOne);
        QCOMPARE(lists.drawer.size(), 1);
        // The drawer also has just one entry here, but the full grid is reported first.
        QCOMPARE(le::drawerToDashGrid(lists, 0), u"הדשבורד מוגבל ל-4 אריחים — הסר אריח קודם"_s);
        // Two tabs are the minimum, so taking either one away is refused.
        lists.strip = {u"children"_s, u"reports"_s};
        QCOMPARE(le::bottomNavToDrawer(lists, 0), u"חייבים לפחות 2 טאבים תחתונים"_s);
        lists.tiles = {u"dash_tile_children"_s};
        QCOMPARE(le::dashGridToDrawer(lists, 0), u"חייב להישאר לפחות אריח אחד בדשבורד"_s);
        // The grid now has room, so the same call gets past the limit of four and is stopped by
        // the drawer's last entry instead.
        QCOMPARE(le::drawerToDashGrid(lists, 0), u"לא ניתן להרוקן את המגירה לגמרי"_s);
        // The divider makes two drawer entries, so the next refusal can only come from its type
        // and not from an emptied drawer.
        lists.drawer.append(QJsonObject{{u"id"_s, u"d"_s}, {u"node_type"_s, u"divider"_s}});
        QCOMPARE(le::drawerToDashGrid(lists, 1), u"רק מודולים ניתנים להעברה לדשבורד"_s);
        // The duplicate check looks for the module's own id, so the grid must hold children itself
        // to trigger it.
        lists.tiles.append(u"children"_s);
        QCOMPARE(le::drawerToDashGrid(lists, 0), u"המודול הזה כבר קיים בדשבורד"_s);
        // A refused move must leave both lists as they were: two drawer entries and the two tiles
        // set above.
        QCOMPARE(lists.drawer.size(), 2);
        QCOMPARE(lists.tiles.size(), 2);
    }

    void operations()
    {
        le::Lists lists;
        lists.drawer = {moduleNode(u"a"_s, u"children"_s, 10), moduleNode(u"b"_s, u"finance"_s, 20),
                        moduleNode(u"c"_s, u"gallery"_s, 30)};
        // The first entry cannot go up; false tells that nothing moved.
        QVERIFY(!le::moveUp(lists, 0));
        QVERIFY(le::moveDown(lists, 0));
        QCOMPARE(ids(lists.drawer), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
        // b leaves index 0 for target 3, one past the end. Its removal shifts the rest down, so it
        // goes in at index 2.
        le::dragDrawer(lists, 0, 3); // to the end: a later target loses one
        QCOMPARE(ids(lists.drawer), (QStringList{u"a"_s, u"c"_s, u"b"_s}));
        QCOMPARE(le::toShelf(lists, 1), std::nullopt);
        // Index 1 was c. Moving to the shelf also writes the flag by which a later hydration puts
        // the node on the shelf again.
        QCOMPARE(lists.shelf.last().value(u"visible"_s), QJsonValue(false));
        le::restoreFromShelf(lists, 0);
        // Restoring appends: c comes back at the end and not at its former index 1.
        QCOMPARE(ids(lists.drawer), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        QCOMPARE(lists.drawer.last().value(u"visible"_s), QJsonValue(true));
        // A module other than the four tile ids may go to the grid.
        lists.tiles.removeLast();
        // Removing a tile first makes room under the limit of four. Index 1 is b, so its module
        // finance becomes the last tile.
        QCOMPARE(le::drawerToDashGrid(lists, 1), std::nullopt);
        QCOMPARE(lists.tiles.last(), u"finance"_s);
        QCOMPARE(le::bottomNavToDrawer(lists, 0), std::nullopt);
        // With b gone the drawer holds a and c, so the tab taken from the strip becomes the third
        // node, with order 30 in steps of ten.
        QCOMPARE(lists.drawer.last(), le::newModuleNode(u"attendance_today"_s, 30));
    }

    void labels()
    {
        // The second entry has an empty label, to show that an empty catalogue text counts as no
        // label.
        const QJsonObject catalog{{u"children"_s, QJsonObject{{u"label_he"_s, u"ילדים"_s}, {u"icon"_s, u"child"_s}}},
                                  {u"empty"_s, QJsonObject{{u"label_he"_s, u""_s}}}};
        QCOMPARE(le::labelForNode(QJsonObject{{u"node_type"_s, u"divider"_s}}, catalog), u"— — —"_s);
        // A blank label does not count, so the node type is shown.
        QCOMPARE(le::labelForNode(QJsonObject{{u"node_type"_s, u"heading"_s}, {u"label_he"_s, u" "_s}}, catalog),
                 u"heading"_s);
        // The node's own label wins over the catalogue's and is trimmed.
        QCOMPARE(
            le::labelForNode(QJsonObject{{u"module_id"_s, u"children"_s}, {u"label_he"_s, u"  ילדי הגן "_s}}, catalog),
            u"ילדי הגן"_s);
        QCOMPARE(le::labelForNode(QJsonObject{{u"module_id"_s, u"children"_s}}, catalog), u"ילדים"_s);
        QCOMPARE(le::labelForNode(QJsonObject{{u"module_id"_s, u"empty"_s}}, catalog), u"empty"_s);
        // With no label, module or type there is nothing left to show but "?".
        QCOMPARE(le::labelForNode(QJsonObject{}, catalog), u"?"_s);
        QCOMPARE(le::labelForModuleId(u"empty"_s, catalog), u"empty"_s);
        QCOMPARE(le::labelForModuleId(u"children"_s, std::nullopt), u"children"_s);
        // A numeric id is turned into text; without an id the module id with the prefix m_ is
        // used.
        QCOMPARE(le::nodeStableId(QJsonObject{{u"id"_s, 7}}, 2), u"7"_s);
        QCOMPARE(le::nodeStableId(QJsonObject{{u"module_id"_s, u"children"_s}}, 2), u"m_children"_s);
        // With neither id nor module the index names the node, so such a key changes when the node
        // moves.
        QCOMPARE(le::flashKey(true, 2, QJsonObject{}), u"S:2:idx_2"_s);
    }

    void saveDocument_data()
    {
        QTest::addColumn<QJsonValue>("version");
        QTest::addColumn<int>("written");
        // Null stands for a missing version. The version written is never below 2: absent, 1 and
        // text all give 2, while 5 is kept.
        QTest::newRow("absent") << QJsonValue() << 2;
        QTest::newRow("1") << QJsonValue(1) << 2;
        QTest::newRow("5") << QJsonValue(5) << 5;
        QTest::newRow("5.7 truncated") << QJsonValue(5.7) << 5;
        QTest::newRow("text") << QJsonValue(u"7"_s) << 2;
    }
    void saveDocument()
    {
        QFETCH(QJsonValue, version);
        QFETCH(int, written);
        const QJsonObject meta{{u"interaction"_s, QJsonObject{{u"edit_requires_long_press"_s, true}}}};
        QJsonObject layout = drawerLayout({}, {{u"other_surface"_s, moduleNodes({u"x"_s})}}, meta);
        // The null row must leave the key out, since inserting it would store a JSON null instead.
        if (!version.isNull())
            layout.insert(u"layout_version"_s, version);
        le::Lists lists;
        // The order 99 is there to be overwritten, the label to be kept.
        QJsonObject extra = moduleNode(u"a"_s, u"children"_s, 99);
        extra.insert(u"label_he"_s, u"ילדים"_s);
        lists.drawer = {extra, moduleNode(u"b"_s, u"finance"_s, 3)};
        lists.shelf = {moduleNode(u"c"_s, u"gallery"_s, 1, false)};
        const QJsonObject doc = le::saveDocument(layout, lists);
        QCOMPARE(doc.value(u"layout_version"_s).toInt(), written);
        QCOMPARE(doc.value(u"meta"_s).toObject(), meta);
        const QJsonObject surfaces = doc.value(u"surfaces"_s).toObject();
        // QJsonObject returns its keys sorted, hence this order. other_surface is gone: this save
        // writes its three surfaces only, unlike the dashboard's layoutSaveDocument, which keeps
        // the others.
        QCOMPARE(surfaces.keys(),
                 (QStringList{u"owner_bottom_nav_strip"_s, u"owner_drawer"_s, u"owner_global_module_grid"_s}));
        const QJsonArray drawer = surfaces.value(u"owner_drawer"_s).toObject().value(u"nodes"_s).toArray();
        // Drawer and shelf share one node array, two entries and then one. The visible flag is all
        // that separates them when the document is read again.
        QCOMPARE(drawer.size(), 3);
        // The expected node is the input with order and visible replaced; comparing whole objects
        // also proves that the label survives.
        QJsonObject first = extra;
        first.insert(u"order"_s, 10);
        first.insert(u"visible"_s, true);
        QCOMPARE(drawer.at(0).toObject(), first);
        QCOMPARE(drawer.at(1).toObject().value(u"order"_s).toInt(), 20);
        QCOMPARE(drawer.at(2).toObject().value(u"order"_s).toInt(), 30);
        QCOMPARE(drawer.at(2).toObject().value(u"visible"_s), QJsonValue(false));
        const QJsonArray strip = surfaces.value(u"owner_bottom_nav_strip"_s).toObject().value(u"nodes"_s).toArray();
        QCOMPARE(strip.size(), 5);
        // The strip was left at its defaults. Its nodes are built from the module id alone: node_
        // plus the id, and order (1 + 1) * 10 = 20 at index 1.
        QCOMPARE(strip.at(1).toObject(),
                 (QJsonObject{{u"id"_s, u"node_employees"_s},
                              {u"node_type"_s, u"module"_s},
                              {u"module_id"_s, u"employees"_s},
                              {u"order"_s, 20},
                              {u"visible"_s, true}}));
        QCOMPARE(surfaces.value(u"owner_global_module_grid"_s).toObject().value(u"nodes"_s).toArray().size(), 4);
        // `meta` of another kind is left out.
        layout.insert(u"meta"_s, u"x"_s);
        QVERIFY(!le::saveDocument(layout, lists).contains(u"meta"_s));
    }
};

NUVELA_TEST_GUILESS_MAIN(TstLayoutEditorRules)
#include "tst_layout_editor_rules.moc"
