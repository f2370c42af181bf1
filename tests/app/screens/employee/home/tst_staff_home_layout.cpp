// The staff home's derivations: the bottom strip, the drawers, the reorder
// rows, the module router and the title block.

#include "services/staff/staff_home_layout.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::staff_home;

namespace {

// A staff member; `deniedTabs` are set to false in the permissions.
StaffViewer staff(bool manager, const QStringList &deniedTabs = {})
{
    // Only denials are written. A tab that is not listed stays absent from the object instead of
    // being set to true, so the rows without denials also check that a missing permission counts
    // as allowed.
    QJsonObject tabs;
    for (const QString &tab : deniedTabs)
        tabs.insert(tab, false);
    // The manager flag is a number, 1 or 0, not a JSON boolean, and the permissions sit inside the
    // employee object. The derivations get both from this one nested record.
    QJsonObject employee{{u"first_name"_s, u"דנה"_s},
                         {u"is_manager"_s, manager ? 1 : 0},
                         {u"permissions"_s, QJsonObject{{u"tabs"_s, tabs}}}};
    StaffViewer viewer;
    viewer.type = UserType::employee;
    viewer.user = QJsonObject{{u"employee"_s, employee}};
    return viewer;
}

// Builds visible-by-default module nodes whose order rises in steps of 10 with the list, so {a, b}
// gets orders 10 and 20. Array position and layout order therefore agree in the rows that use it
// unchanged.
QJsonArray moduleNodes(const QStringList &ids)
{
    QJsonArray nodes;
    int order = 10;
    for (const QString &id : ids) {
        nodes.append(QJsonObject{{u"module_id"_s, id}, {u"node_type"_s, u"module"_s}, {u"order"_s, order}});
        order += 10;
    }
    return nodes;
}

// Returns the inner surfaces object that deriveStrip and layoutSignature take directly. The drawer
// functions take the whole layout instead, see layoutWithDrawer.
QJsonObject surfaces(const QJsonArray &strip, const QJsonArray &drawer)
{
    return {{u"employee_bottom_nav_strip"_s, QJsonObject{{u"nodes"_s, strip}}},
            {u"employee_drawer"_s, QJsonObject{{u"nodes"_s, drawer}}}};
}

// Keeps the sequence of the entries, so comparing its result checks the order as well as the
// membership.
QStringList idsOf(const QList<DrawerEntry> &entries)
{
    QStringList ids;
    for (const DrawerEntry &entry : entries)
        ids.append(entry.id);
    return ids;
}

// Wraps the drawer nodes in a full layout, with the strip left empty, because serverDrawer and
// reorderRows look for the surfaces one level down.
QJsonObject layoutWithDrawer(const QJsonArray &drawer)
{
    return {{u"layout_version"_s, 1}, {u"surfaces"_s, surfaces({}, drawer)}, {u"meta"_s, QJsonObject()}};
}

} // namespace

// The class is declared in a .cpp file, so the moc output has to be included at the end of it.
// Without that include the meta-object code for Q_OBJECT is not compiled in and the slots cannot
// be found.
class TestStaffHomeLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row.
    // Renaming one of the two without the other breaks the pairing.
    void strip_data();
    void strip();
    void stripSignature();
    void legacyDrawerWithoutOrder();
    void legacyDrawerFollowsStoredOrder();
    void serverDrawer_data();
    void serverDrawer();
    void serverDrawerFallsBack();
    void reorderRowsAndDrag();
    void router_data();
    void router();
    void titleLines_data();
    void titleLines();
    void navLabelsAndIcons();
};

void TestStaffHomeLayout::strip_data()
{
    QTest::addColumn<bool>("manager");
    QTest::addColumn<QStringList>("denied");
    QTest::addColumn<QJsonArray>("strip");
    QTest::addColumn<QJsonArray>("drawer");
    QTest::addColumn<QStringList>("expected");

    const QStringList none;
    // The two strip nodes lead. The drawer's messages node adds nothing, as it is no strip
    // candidate, and the default candidates then fill the remaining three places.
    QTest::newRow("strip nodes first, then the fill")
        << false << none << moduleNodes({u"employee_my_data"_s, u"children"_s}) << moduleNodes({u"messages"_s})
        << QStringList{u"employee_my_data"_s, u"children"_s, u"employee_clock"_s, u"employee_attendance"_s,
                       u"events"_s};
    // The drawer lists events before attendance, and both come ahead of the fill. Only the clock
    // is left to be filled in, so it lands last although the fill starts with it elsewhere.
    QTest::newRow("drawer nodes before the fill")
        << false << none << moduleNodes({u"employee_my_data"_s, u"children"_s})
        << moduleNodes({u"events"_s, u"employee_attendance"_s})
        << QStringList{u"employee_my_data"_s, u"children"_s, u"events"_s, u"employee_attendance"_s,
                       u"employee_clock"_s};
    // Denying today removes the clock, the attendance and also my data, even though the strip
    // names my data first. Events survives from the layout and children comes from the fill,
    // leaving two entries.
    QTest::newRow("today denied") << false << QStringList{u"today"_s}
                                  << moduleNodes({u"employee_my_data"_s, u"events"_s}) << QJsonArray()
                                  << QStringList{u"events"_s, u"children"_s};
    // The layout puts finance first, but it is dropped for a viewer who is not a manager. The
    // other five candidates remain, led by children.
    QTest::newRow("finance never for staff")
        << false << none << moduleNodes({u"finance"_s, u"children"_s}) << QJsonArray()
        << QStringList{u"children"_s, u"employee_clock"_s, u"employee_attendance"_s, u"events"_s,
                       u"employee_my_data"_s};
    // Two entries come from the layout and four from the fill, 2 + 4 = 6, so a manager sees
    // finance as well as the five staff entries.
    QTest::newRow("manager gets all six, layout order first")
        << true << none << moduleNodes({u"finance"_s, u"events"_s}) << QJsonArray()
        << QStringList{u"finance"_s,  u"events"_s,          u"employee_clock"_s, u"employee_attendance"_s,
                       u"children"_s, u"employee_my_data"_s};

    // After the prepends the array reads: a plain string, a divider, a hidden events node, then
    // children twice. Children must appear once. Events and my data still show up, but only at
    // their places in the fill, so a skipped node neither leads the strip nor blocks its module.
    QJsonArray odd = moduleNodes({u"children"_s, u"children"_s});
    odd.prepend(QJsonObject{{u"module_id"_s, u"events"_s}, {u"visible"_s, false}});
    odd.prepend(QJsonObject{{u"module_id"_s, u"employee_my_data"_s}, {u"node_type"_s, u"divider"_s}});
    odd.prepend(u"not a node"_s);
    QTest::newRow("hidden, divider and repeated nodes")
        << false << none << odd << QJsonArray()
        << QStringList{u"children"_s, u"employee_clock"_s, u"employee_attendance"_s, u"events"_s,
                       u"employee_my_data"_s};
    // These three denials together cover all five staff candidates, so the result is an empty list
    // and the fill must not bring anything back.
    QTest::newRow("everything denied") << false << QStringList{u"today"_s, u"children"_s, u"calendar"_s} << QJsonArray()
                                       << QJsonArray() << QStringList();
}

void TestStaffHomeLayout::strip()
{
    QFETCH(bool, manager);
    QFETCH(QStringList, denied);
    QFETCH(QJsonArray, strip);
    QFETCH(QJsonArray, drawer);
    QFETCH(QStringList, expected);
    const QStringList ids = deriveStrip(surfaces(strip, drawer), staff(manager, denied));
    QCOMPARE(ids, expected);
    // Checked for each row on top of the exact list: the strip stays within its limit, and the set
    // is as large as the list only when no id repeats.
    QVERIFY(ids.size() <= kMaxStripEntries);
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
}

void TestStaffHomeLayout::stripSignature()
{
    const QJsonArray strip{QJsonObject{{u"module_id"_s, u"children"_s}, {u"visible"_s, true}, {u"order"_s, 2}},
                           QJsonObject{{u"module_id"_s, u"events"_s}}};
    const QJsonObject only{{u"employee_bottom_nav_strip"_s, QJsonObject{{u"nodes"_s, strip}}}};
    // Each node is written as id, visibility and order. The events node has neither of the last
    // two, so it shows the defaults, true and 0.
    QCOMPARE(layoutSignature(only), u"|children:true:2|events:true:0|"_s);
    QJsonObject moved = only;
    QJsonArray reordered = strip;
    // Only the order of events changes, from the default 0 to 5, while its array position stays.
    // The signature must differ all the same, or a pure reordering would go unnoticed. The Qt JSON
    // types are values, so strip and only keep their old content.
    reordered[1] = QJsonObject{{u"module_id"_s, u"events"_s}, {u"order"_s, 5}};
    moved[u"employee_bottom_nav_strip"_s] = QJsonObject{{u"nodes"_s, reordered}};
    QVERIFY(layoutSignature(moved) != layoutSignature(only));
}

void TestStaffHomeLayout::legacyDrawerWithoutOrder()
{
    // An empty stored order gives the usual list of 15 entries in its built-in sequence, ending
    // with the logout.
    const QList<DrawerEntry> entries = legacyDrawer(staff(false), {}, u"מחיקת חשבון"_s);
    QCOMPARE(idsOf(entries),
             (QStringList{u"employee_clock"_s, u"waiting_at_gate"_s, u"medical_verification"_s, u"employee_my_data"_s,
                          u"employee_daycare_info"_s, u"messages"_s, u"work_journal"_s, u"child_journal"_s,
                          u"gallery"_s, u"work_hours_approval"_s, u"cloud_storage"_s, u"calendar"_s, u"settings"_s,
                          u"error_log"_s, u"__logout__"_s}));
    QStringList labels;
    // The entries left out of the usual list are looked up by label, including the account
    // deletion label passed in above.
    for (const DrawerEntry &entry : entries)
        labels.append(entry.label);
    for (const QString &absent :
         {u"⭐ אבא ואמא של שבת"_s, u"🚚 ספקים"_s, u"הגדרות פוש"_s, u"💰 תזרים מזומנים"_s, u"מחיקת חשבון"_s})
        QVERIFY2(!labels.contains(absent), qPrintable(absent));
    QCOMPARE(entries.last().kind, DrawerEntryKind::logout);

    const QStringList managerIds = idsOf(legacyDrawer(staff(true), {}, QString()));
    QVERIFY(managerIds.contains(u"daycare_settings"_s));
    // A denied tab hides the gated entries only.
    const QStringList denied = idsOf(legacyDrawer(staff(false, {u"gallery"_s, u"today"_s}), {}, QString()));
    // Gallery and today are denied here. Unlike in the strip, my data does not depend on today in
    // the drawer, so it must stay.
    QVERIFY(!denied.contains(u"gallery"_s));
    QVERIFY(!denied.contains(u"employee_clock"_s));
    QVERIFY(denied.contains(u"employee_my_data"_s));
}

void TestStaffHomeLayout::legacyDrawerFollowsStoredOrder()
{
    // One stored id is unknown and the logout stands in the middle. The unknown id is skipped and
    // the logout keeps its stored place instead of being moved to the end, so the first three
    // results are settings, logout and messages.
    const QStringList stored{u"settings"_s, u"unknown_module"_s, u"__logout__"_s, u"messages"_s};
    const QStringList ids = idsOf(legacyDrawer(staff(false), stored, u"מחיקת חשבון"_s));
    QCOMPARE(ids.mid(0, 3), (QStringList{u"settings"_s, u"__logout__"_s, u"messages"_s}));
    QVERIFY(!ids.contains(u"unknown_module"_s));
    QVERIFY(!ids.contains(u"daycare_settings"_s));
    // The entries the usual list leaves out follow the stored ones, below the logout.
    for (const QString &id :
         {u"shabbat_parents"_s, u"finance"_s, u"suppliers"_s, u"push_settings"_s, u"account_deletion"_s})
        QVERIFY2(ids.indexOf(id) > ids.indexOf(u"__logout__"_s), qPrintable(id));
    // The 15 usual entries plus the five that appear only with a stored order make 20. The unknown
    // id and the manager's daycare settings are not among them.
    QCOMPARE(ids.size(), 20);
    // Without an id the key ends in 0, so it still has the same form as a key with one.
    QCOMPARE(drawerOrderKey(std::nullopt), u"nuvela_employee_drawer_order_0"_s);
    QCOMPARE(drawerOrderKey(7), u"nuvela_employee_drawer_order_7"_s);
}

void TestStaffHomeLayout::serverDrawer_data()
{
    QTest::addColumn<bool>("manager");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("expectedIds");
    QTest::addColumn<QStringList>("expectedLabels");

    // Suppliers has no label in its node or in the catalogue, so its id serves as the label. The
    // logout node has no module id and gets the fixed id __logout__.
    QTest::newRow("staff") << false << QStringList()
                           << QStringList{u"messages"_s, u"suppliers"_s, u"gallery"_s, u"__logout__"_s}
                           << QStringList{u"הודעות שלי"_s, u"suppliers"_s, u""_s, u"יציאה"_s};
    QTest::newRow("manager") << true << QStringList()
                             << QStringList{u"messages"_s, u"daycare_settings"_s, u"suppliers"_s, u"gallery"_s,
                                            u"__logout__"_s}
                             << QStringList{u"הודעות שלי"_s, u"ניהול"_s, u"suppliers"_s, u""_s, u"יציאה"_s};
    // The stored ids come first and the unknown one is skipped. The entries not stored, suppliers
    // and the logout, follow in layout order, 30 before 90.
    QTest::newRow("stored order") << false << QStringList{u"gallery"_s, u"nothing"_s, u"messages"_s}
                                  << QStringList{u"gallery"_s, u"messages"_s, u"suppliers"_s, u"__logout__"_s}
                                  << QStringList{u""_s, u"הודעות שלי"_s, u"suppliers"_s, u"יציאה"_s};
}

void TestStaffHomeLayout::serverDrawer()
{
    QFETCH(bool, manager);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, expectedIds);
    QFETCH(QStringList, expectedLabels);
    // The array is deliberately not sorted. Messages has no order and comes first, ahead of 20,
    // 30, 40 and 90. The divider, the heading, the hidden node and the node without a module id
    // produce no entries.
    const QJsonArray nodes{
        QJsonObject{{u"module_id"_s, u"gallery"_s}, {u"order"_s, 40}},
        QJsonObject{{u"node_type"_s, u"logout"_s}, {u"label_he"_s, u"יציאה"_s}, {u"order"_s, 90}},
        QJsonObject{{u"module_id"_s, u"messages"_s}, {u"label_he"_s, u"  הודעות שלי "_s}},
        QJsonObject{{u"node_type"_s, u"divider"_s}, {u"order"_s, 5}},
        QJsonObject{{u"node_type"_s, u"heading"_s}, {u"label_he"_s, u"כותרת"_s}, {u"order"_s, 6}},
        QJsonObject{{u"module_id"_s, u"daycare_settings"_s}, {u"order"_s, 20}, {u"label_he"_s, u"ניהול"_s}},
        QJsonObject{{u"module_id"_s, u"suppliers"_s}, {u"order"_s, 30}},
        QJsonObject{{u"module_id"_s, u"hidden_one"_s}, {u"order"_s, 31}, {u"visible"_s, false}},
        QJsonObject{{u"order"_s, 32}},
    };
    // The catalogue's label is taken as it is, also when empty.
    const QJsonObject catalog{{u"gallery"_s, QJsonObject{{u"label_he"_s, QString()}, {u"icon"_s, u"gallery"_s}}}};
    // The namespace is spelled out because the test slot has the same name. Inside the class an
    // unqualified call would find the slot and not compile.
    const auto entries = staff_home::serverDrawer(layoutWithDrawer(nodes), catalog, staff(manager), stored);
    // QVERIFY leaves the function when it fails, so the dereferences below are reached only with a
    // value present.
    QVERIFY(entries.has_value());
    QCOMPARE(idsOf(*entries), expectedIds);
    QStringList labels;
    for (const DrawerEntry &entry : *entries)
        labels.append(entry.label);
    QCOMPARE(labels, expectedLabels);
    for (const DrawerEntry &entry : *entries) {
        if (entry.id == u"gallery"_s)
            QCOMPARE(entry.iconKey, u"gallery"_s);
        // Staff rows have no such entry, so this check takes effect only in the manager row.
        if (entry.id == u"daycare_settings"_s)
            QCOMPARE(entry.kind, DrawerEntryKind::daycareGroup);
    }
}

void TestStaffHomeLayout::serverDrawerFallsBack()
{
    // A missing layout, a nodes value that is a number and a surfaces value that is an array all
    // give no value, not a list.
    QVERIFY(!staff_home::serverDrawer(std::nullopt, std::nullopt, staff(false), {}));
    const QJsonObject noList{{u"surfaces"_s, QJsonObject{{u"employee_drawer"_s, QJsonObject{{u"nodes"_s, 3}}}}}};
    QVERIFY(!staff_home::serverDrawer(noList, std::nullopt, staff(false), {}));
    const QJsonObject noSurfaces{{u"surfaces"_s, QJsonArray()}};
    QVERIFY(!staff_home::serverDrawer(noSurfaces, std::nullopt, staff(false), {}));
}

void TestStaffHomeLayout::reorderRowsAndDrag()
{
    // Without a layout the rows come from the built-in list, which differs from the usual drawer:
    // biometric_self is offered here and waiting_at_gate is not.
    const QList<DrawerEntry> rows = reorderRows(std::nullopt, std::nullopt, staff(false), {});
    const QStringList ids = idsOf(rows);
    QCOMPARE(ids.first(), u"employee_clock"_s);
    QCOMPARE(ids.last(), u"__logout__"_s);
    QVERIFY(ids.contains(u"biometric_self"_s));
    QVERIFY(!ids.contains(u"daycare_settings"_s));
    QVERIFY(!ids.contains(u"waiting_at_gate"_s));
    QVERIFY(idsOf(reorderRows(std::nullopt, std::nullopt, staff(true), {})).contains(u"daycare_settings"_s));

    // Dragging the first row just below the second swaps the two.
    const QStringList moved = moveRow(ids, 0, 2);
    // The target index counts gaps in the list before the row is taken out. Moving row 0 to gap 2
    // turns a, b, c into b, a, c, since removing the row shifts the gap down by one.
    QCOMPARE(moved.mid(0, 2), (QStringList{ids.at(1), ids.at(0)}));
    QCOMPARE(moved.size(), ids.size());
    // Moving upwards needs no such shift: row 3 dropped at gap 0 becomes the first.
    QCOMPARE(moveRow(ids, 3, 0).first(), ids.at(3));

    // The saved order comes first next time; unknown ids are skipped.
    const QStringList next = idsOf(reorderRows(std::nullopt, std::nullopt, staff(false), {u"gone"_s, moved.at(0)}));
    // This id was second in the default list, so finding it first shows that the saved order was
    // applied. The equal size shows that the unknown id added no row and that no default row was
    // lost.
    QCOMPARE(next.first(), moved.at(0));
    QCOMPARE(next.size(), ids.size());

    // With a layout the rows come from its drawer nodes.
    const QJsonArray nodes = moduleNodes({u"messages"_s, u"daycare_settings"_s});
    // Daycare settings is dropped for staff, and no logout row is added, because the layout's
    // drawer has no logout node.
    QCOMPARE(idsOf(reorderRows(layoutWithDrawer(nodes), std::nullopt, staff(false), {})), QStringList{u"messages"_s});
}

void TestStaffHomeLayout::router_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("manager");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("detail");

    // The kinds travel through an int column and are cast back to int for the comparison. A tab of
    // -1 marks the actions that do not select a tab.
    const int tab = int(ModuleActionKind::selectTab);
    const int screen = int(ModuleActionKind::openScreen);
    const int snackKind = int(ModuleActionKind::snack);
    QTest::newRow("clock") << u"employee_clock"_s << false << tab << 0 << QString();
    QTest::newRow("my data, staff") << u"employee_my_data"_s << false << tab << 3 << QString();
    // A manager's tabs have finance at index 3, which moves my data to 4. For staff, my data is at
    // 3.
    QTest::newRow("my data, manager") << u"employee_my_data"_s << true << tab << 4 << QString();
    QTest::newRow("finance, manager") << u"finance"_s << true << tab << 3 << QString();
    QTest::newRow("finance, staff") << u"finance"_s << false << snackKind << -1
                                    << u"תזרים מזומנים זמין למנהל/ת המעון בלבד."_s;
    // This does nothing at all, without even a message, unlike finance for staff above.
    QTest::newRow("daycare settings, staff")
        << u"daycare_settings"_s << false << int(ModuleActionKind::nothing) << -1 << QString();
    QTest::newRow("daycare settings, manager")
        << u"daycare_settings"_s << true << int(ModuleActionKind::daycareOptions) << -1 << QString();
    QTest::newRow("settings") << u"settings"_s << false << screen << -1 << u"EmployeeSettingsScreen"_s;
    QTest::newRow("events") << u"events"_s << false << int(ModuleActionKind::openCalendar) << -1 << QString();
    QTest::newRow("messages") << u"messages"_s << false << int(ModuleActionKind::openMessages) << -1 << QString();
    QTest::newRow("web only") << u"reports"_s << false << snackKind << -1
                              << u"מודול זה זמין למנהל/ת המעון באתר — לא לעובד/ת באפליקציה."_s;
    // The message for an unlinked id quotes the id itself, which sets it apart from the fixed text
    // for modules that exist only on the web.
    QTest::newRow("not linked") << u"suppliers"_s << false << snackKind << -1
                                << u"הפריט (suppliers) אינו מקושר עדיין לאפליקציה — נא להשתמש באתר או לפנות לתמיכה."_s;
}

void TestStaffHomeLayout::router()
{
    QFETCH(QString, id);
    QFETCH(bool, manager);
    QFETCH(int, kind);
    QFETCH(int, tab);
    QFETCH(QString, detail);
    const ModuleAction action = routeModule(id, manager);
    QCOMPARE(int(action.kind), kind);
    QCOMPARE(action.tab, tab);
    // The detail column holds the message for a snack and the screen name otherwise. Kinds with
    // neither expect an empty string.
    QCOMPARE(action.kind == ModuleActionKind::snack ? action.text : action.target, detail);
    // The built-in drawer opens its own screens for ids the router does not link.
    QCOMPARE(legacyAction(u"suppliers"_s, manager).target, u"SuppliersListScreen"_s);
    // The built-in drawer opens the finance screen even for a viewer who is not a manager, where
    // routeModule answers with a message.
    QCOMPARE(legacyAction(u"finance"_s, false).target, u"FinanceScreen"_s);
}

void TestStaffHomeLayout::titleLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("daycare");
    QTest::addColumn<bool>("manager");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("three lines") << u"דנה"_s << u"גן נובלה"_s << false
                                 << QStringList{u"דנה"_s, u"גן נובלה"_s, u"כובע: עובד/ת"_s};
    // The name is trimmed before it is compared with the daycare, so the two are equal and give
    // one line. The role line still follows.
    QTest::newRow("same name once") << u" גן "_s << u"גן"_s << true << QStringList{u"גן"_s, u"כובע: מנהל/ת"_s};
    QTest::newRow("daycare only") << QString() << u"גן נובלה"_s << false
                                  << QStringList{u"גן נובלה"_s, u"כובע: עובד/ת"_s};
    // With neither name the app name takes the first line, so the title is never just the role.
    QTest::newRow("neither") << QString() << QString() << false << QStringList{u"Nuvela"_s, u"כובע: עובד/ת"_s};
}

void TestStaffHomeLayout::titleLines()
{
    QFETCH(QString, name);
    QFETCH(QString, daycare);
    QFETCH(bool, manager);
    QFETCH(QStringList, expected);
    // A null string in the data stands for an absent value and becomes nullopt here, since the
    // columns hold plain strings.
    QCOMPARE(appBarTitleLines(name.isNull() ? std::nullopt : std::optional<QString>(name),
                              daycare.isNull() ? std::nullopt : std::optional<QString>(daycare), manager),
             expected);
}

void TestStaffHomeLayout::navLabelsAndIcons()
{
    QCOMPARE(navLabel(u"employee_clock"_s, std::nullopt), u"בית"_s);
    QCOMPARE(navLabel(u"children"_s, QJsonObject{{u"label_he"_s, u"  הילדים "_s}}), u"הילדים"_s);
    // A label of blanks only is empty after trimming, so the id is used instead.
    QCOMPARE(navLabel(u"other"_s, QJsonObject{{u"label_he"_s, u" "_s}}), u"other"_s);
    // The key home on the clock entry still gives the built-in pair, with different icons for the
    // plain and the selected state. Another key, such as coffee below, replaces both states with
    // the same icon.
    const NavIcons builtIn = navIcons(u"employee_clock"_s, QJsonObject{{u"icon"_s, u"home"_s}});
    QVERIFY(!builtIn.fromLayoutKey);
    QVERIFY(builtIn.plain != builtIn.selected);
    const NavIcons keyed = navIcons(u"employee_clock"_s, QJsonObject{{u"icon"_s, u"coffee"_s}});
    QVERIFY(keyed.fromLayoutKey);
    QCOMPARE(keyed.plain, u"coffee"_s);
    QCOMPARE(keyed.selected, u"coffee"_s);
    // Index 3 is named by role, matching the router: finance for a manager, my data for staff. An
    // index with no tab, such as 7, leaves only the common page name.
    QCOMPARE(tabA11yLabel(3, true), u"הוצאות — דף הבית עובד"_s);
    QCOMPARE(tabA11yLabel(3, false), u"הנתונים שלי — דף הבית עובד"_s);
    QCOMPARE(tabA11yLabel(7, false), u"דף הבית עובד"_s);
}

NUVELA_TEST_GUILESS_MAIN(TestStaffHomeLayout)
#include "tst_staff_home_layout.moc"
