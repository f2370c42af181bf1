// The parent home's derivations: the built-in drawer and its default
// positions, the server drawer from the layout's nodes, the stored order,
// the reorder rows, the module router, and the daycare switcher's reading
// of the backend's replies.

#include "services/parent/parent_daycare_choice.h"
#include "services/parent/parent_home_layout.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::parent_home;

namespace {

// Invalid JSON gives an empty object, which the drawer functions treat like a layout without
// nodes.
QJsonObject parseObject(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The nodes are pasted in as raw text, so they have to be one complete JSON value. The three
// closing braces end the drawer, the surfaces and the document.
QJsonObject layoutWith(const char *nodes)
{
    const QByteArray text = QByteArray(R"({"surfaces": {"parent_drawer": {"nodes": )") + nodes + "}}}";
    return parseObject(text.constData());
}

// The ids come in row order, so the comparisons below check the sorting too.
QStringList idsOf(const QList<DrawerNode> &rows)
{
    QStringList ids;
    for (const DrawerNode &row : rows)
        ids.append(row.id);
    return ids;
}

QStringList labelsOf(const QList<DrawerNode> &rows)
{
    QStringList labels;
    for (const DrawerNode &row : rows)
        labels.append(row.label);
    return labels;
}

// All 19 built-in entries in the order shown when nothing is stored. The row numbers used below
// count from here: chat is 5, payments 8, the account deletion 17 and the sign-out 18.
const QStringList kDefaultOrder{u"children"_s,        u"attendance"_s,    u"gallery"_s,
                                u"messages"_s,        u"journal"_s,       u"chat"_s,
                                u"events"_s,          u"calendar"_s,      u"payments"_s,
                                u"monthly_report"_s,  u"pickup"_s,        u"medical_clearance"_s,
                                u"shabbat_parents"_s, u"cloud_storage"_s, u"edit_profile"_s,
                                u"push_settings"_s,   u"settings"_s,      u"account_deletion"_s,
                                u"__logout__"_s};

} // namespace

// Each slot passes its own replies and stored orders as arguments, so the tests need neither a
// backend nor preferences.
class TestParentHomeLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void builtInDrawerByDefaultPositions()
    {
        // An empty stored order selects the default positions. The second argument is the
        // localised name of the deletion entry.
        const QList<DrawerNode> rows = builtInDrawer({}, u"Delete account"_s);
        QCOMPARE(idsOf(rows), kDefaultOrder);
        QCOMPARE(rows.at(5).label, u"צ'אט"_s);
        QCOMPARE(rows.at(8).label, u"תשלומים"_s);
        QCOMPARE(rows.at(17).label, u"Delete account"_s);
        QVERIFY(rows.last().logout);
        QCOMPARE(rows.last().label, u"התנתק"_s);
        // Without a localised name the deletion entry keeps the Hebrew one.
        QCOMPARE(builtInDrawer({}, QString()).at(17).label, u"מחיקת חשבון"_s);
    }

    // The eight rows of the fixed edit list, saved with the sign-out first:
    // those eight in the saved order, then the other eleven in table order.
    void builtInDrawerAfterSavingTheFixedEditList()
    {
        // Without a server layout the edit screen offers a fixed list of eight rows, not all 19
        // entries of the drawer.
        QStringList edit = idsOf(reorderRows(std::nullopt, std::nullopt, {}));
        QCOMPARE(edit,
                 (QStringList{u"children"_s, u"messages"_s, u"gallery"_s, u"payments"_s, u"chat"_s, u"cloud_storage"_s,
                              u"settings"_s, u"__logout__"_s}));
        // Moves the sign-out from the last place to the first, as a parent dragging it up would.
        edit = layout_drawer::moveRow(edit, 7, 0);
        const QStringList ids = idsOf(builtInDrawer(edit, u"מחיקת חשבון"_s));
        QCOMPARE(ids.mid(0, 8), edit);
        // The 19 - 8 = 11 entries missing from the saved order come in table order, which is not
        // the default one: pickup stands before events here, but after it in kDefaultOrder.
        QCOMPARE(ids.mid(8),
                 (QStringList{u"attendance"_s, u"journal"_s, u"pickup"_s, u"medical_clearance"_s, u"events"_s,
                              u"shabbat_parents"_s, u"calendar"_s, u"monthly_report"_s, u"edit_profile"_s,
                              u"push_settings"_s, u"account_deletion"_s}));
        // Stored ids without a built-in entry are passed over.
        QCOMPARE(idsOf(builtInDrawer({u"gone"_s, u"settings"_s}, {})).first(), u"settings"_s);
    }

    void serverDrawerFromNodes()
    {
        // Ten nodes give five rows. The heading, the divider, the invisible chat and the module
        // node without an id make no row, and the two events nodes share one.
        const QJsonObject layout = layoutWith(R"([
            {"module_id": "events", "order": 3, "label_he": "אירועים"},
            {"module_id": "gallery", "order": 1, "label_he": "   "},
            {"module_id": "journal", "label_he": "יומן"},
            {"node_type": "heading", "label_he": "כותרת", "order": 0},
            {"node_type": "divider", "order": 2},
            {"module_id": "chat", "order": 2, "visible": false},
            {"module_id": "pickup", "order": 4},
            {"node_type": "module", "order": 4, "label_he": "בלי מודול"},
            {"node_type": "logout", "order": 9},
            {"module_id": "events", "order": 10, "label_he": "אירועי המעון"}
        ])");
        // The catalogue's events entry has an icon but no label, and journal and pickup have no
        // entry, so each fallback is reached by some row.
        const QJsonObject catalog = parseObject(R"({"gallery": {"label_he": "תמונות", "icon": "gallery"},
                                                   "events": {"icon": "calendar_1"}})");
        // The stored order is empty here, so only the nodes' own order counts.
        const std::optional<QList<DrawerNode>> rows = serverDrawer(layout, catalog, {});
        QVERIFY(rows);
        // Orders 3, 1 and none: none first, then 1, then 3.
        QCOMPARE(idsOf(*rows), (QStringList{u"journal"_s, u"gallery"_s, u"events"_s, u"pickup"_s, u"__logout__"_s}));
        // A blank label takes the catalogue's, without an entry the module id;
        // a later node with the same id replaces the row in the first one's place.
        QCOMPARE(labelsOf(*rows), (QStringList{u"יומן"_s, u"תמונות"_s, u"אירועי המעון"_s, u"pickup"_s, u"התנתק"_s}));
        // The icon comes from the catalogue, as the nodes carry none. Pickup has no entry there
        // and its key stays empty.
        QCOMPARE(rows->at(1).iconKey, u"gallery"_s);
        QVERIFY(rows->at(3).iconKey.isEmpty());
        QVERIFY(rows->last().logout);
    }

    // Each row breaks the path surfaces, parent_drawer, nodes at another step. The employee
    // drawer's list must not be taken for the parent's.
    void serverDrawerNeedsTheNodeList_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::newRow("no surfaces") << QByteArray(R"({"layout_version": 1})");
        QTest::newRow("no parent drawer") << QByteArray(R"({"surfaces": {"employee_drawer": {"nodes": []}}})");
        QTest::newRow("drawer not a map") << QByteArray(R"({"surfaces": {"parent_drawer": []}})");
        QTest::newRow("nodes not a list") << QByteArray(R"({"surfaces": {"parent_drawer": {"nodes": {}}}})");
    }
    void serverDrawerNeedsTheNodeList()
    {
        QFETCH(QByteArray, layout);
        const QJsonObject document = parseObject(layout.constData());
        // No value means there is no server drawer, which is a different answer from a drawer with
        // no entries. The caller needs the difference to know when to fall back to the built-in
        // one.
        QVERIFY(!serverDrawer(document, std::nullopt, {}));
        QVERIFY(!hasDrawerNodes(document));
        // The edit list falls back in the same way, to its eight fixed rows.
        QCOMPARE(reorderRows(document, std::nullopt, {}).size(), 8);
        QVERIFY(!serverDrawer(std::nullopt, std::nullopt, {}));
        // An empty node list is a drawer without entries.
        QVERIFY(serverDrawer(layoutWith("[]"), std::nullopt, {})->isEmpty());
    }

    void storedOrderOverServerNodes()
    {
        // The server sends four rows. The stored order names three of them and also gallery, which
        // is not among them.
        const QJsonObject layout = layoutWith(R"([{"module_id": "children", "order": 1},
            {"module_id": "messages", "order": 2}, {"module_id": "payments", "order": 3},
            {"node_type": "logout", "order": 4}])");
        // A stored id the server no longer sends is skipped; a new id follows the stored ones.
        const QStringList stored{u"payments"_s, u"gallery"_s, u"__logout__"_s, u"children"_s};
        // Messages is not in the stored order and goes last, even after the sign-out: a stored
        // order may put the sign-out anywhere.
        QCOMPARE(idsOf(*serverDrawer(layout, std::nullopt, stored)),
                 (QStringList{u"payments"_s, u"__logout__"_s, u"children"_s, u"messages"_s}));
        // The edit list must show the same order as the drawer, or saving it would move rows the
        // parent never touched.
        QCOMPARE(idsOf(reorderRows(layout, std::nullopt, stored)),
                 (QStringList{u"payments"_s, u"__logout__"_s, u"children"_s, u"messages"_s}));
    }

    void drawerOrderKeyPerDaycare()
    {
        // The order is stored separately for each daycare. Without a daycare id the key ends in 0.
        QCOMPARE(drawerOrderKey(7), u"nuvela_parent_drawer_order_7"_s);
        QCOMPARE(drawerOrderKey(std::nullopt), u"nuvela_parent_drawer_order_0"_s);
    }

    // A tab of -1 and an empty screen name mean that the action does not use that member.
    void moduleRouter_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("screen");
        // The kinds are held as int, so the column has a plain type and a failed comparison prints
        // a number.
        const int tab = int(ModuleActionKind::selectTab);
        const int screen = int(ModuleActionKind::openScreen);
        const int nothing = int(ModuleActionKind::nothing);
        QTest::newRow("children") << u"children"_s << tab << 0 << QString();
        QTest::newRow("journal") << u"journal"_s << tab << 4 << QString();
        QTest::newRow("settings") << u"settings"_s << tab << 5 << QString();
        QTest::newRow("payments") << u"payments"_s << screen << -1 << u"ParentPaymentScreen"_s;
        QTest::newRow("calendar") << u"calendar"_s << screen << -1 << u"CombinedCalendarScreen"_s;
        QTest::newRow("daily schedule") << u"daily_schedule"_s << screen << -1 << u"DailyScheduleScreen"_s;
        // The medical clearance has a kind of its own and no screen name, so the caller must
        // handle it separately from the ordinary screens.
        QTest::newRow("medical clearance")
            << u"medical_clearance"_s << int(ModuleActionKind::medicalClearance) << -1 << QString();
        // Exact text only; the two ids only the built-in drawer knows.
        QTest::newRow("case differs") << u"Settings"_s << nothing << -1 << QString();
        QTest::newRow("unknown") << u"suppliers"_s << nothing << -1 << QString();
        // The router does nothing for this id and the next. They work only through builtInAction,
        // which is tested below.
        QTest::newRow("push settings") << u"push_settings"_s << nothing << -1 << QString();
        QTest::newRow("account deletion") << u"account_deletion"_s << nothing << -1 << QString();
    }
    void moduleRouter()
    {
        QFETCH(QString, id);
        QFETCH(int, kind);
        QFETCH(int, tab);
        QFETCH(QString, screen);
        // All three members are compared, so a row also shows that the ones its kind does not use
        // keep their neutral values.
        const ModuleAction action = routeModule(id);
        QCOMPARE(int(action.kind), kind);
        QCOMPARE(action.tab, tab);
        QCOMPARE(action.screen, screen);
    }

    void builtInEntriesOpenTheirOwnScreens()
    {
        // builtInAction supplies the two screens the router does not know. For settings it gives
        // tab 5, the same as the router.
        QCOMPARE(builtInAction(u"push_settings"_s).screen, u"PushSettingsScreen"_s);
        QCOMPARE(builtInAction(u"account_deletion"_s).screen, u"AccountDeletionScreen"_s);
        QCOMPARE(builtInAction(u"settings"_s).tab, 5);
    }

    void frameTextsAndHeaderPhoto()
    {
        // Without a daycare name the title is the app's own name, so the header is never blank.
        QCOMPARE(daycareTitle(std::nullopt), u"Nuvela"_s);
        QCOMPARE(daycareTitle(QString()), u"Nuvela"_s);
        QCOMPARE(bodyA11yLabel(u"גן נובלה צפון"_s), u"מסך ראשי הורה, גן נובלה צפון"_s);
        Child plain;
        Child pictured;
        pictured.profilePhotoUrl = u"https://cdn.example/kid.png"_s;
        // Without a photo of the parent, the first child that has one supplies it; the child
        // without a picture is skipped over.
        QCOMPARE(headerPhotoUrl(std::nullopt, {plain, pictured}),
                 std::optional<QString>(u"https://cdn.example/kid.png"_s));
        // The parent's own photo wins over a child's.
        QCOMPARE(headerPhotoUrl(u"https://cdn.example/me.png"_s, {pictured}),
                 std::optional<QString>(u"https://cdn.example/me.png"_s));
        QCOMPARE(headerPhotoUrl(QString(), {plain}), std::nullopt);
    }

    void daycareReplies()
    {
        using namespace nuvela::parent_daycares;
        QVERIFY(!fromReply(std::nullopt));
        // Success has to be the boolean true. The number 1 is refused although the list itself
        // could be read.
        QVERIFY(!fromReply(parseObject(R"({"success": 1, "daycares": [{"id": 1}, {"id": 2}]})")));
        // A single daycare is a valid reply, but there is nothing to switch to.
        const auto one = fromReply(parseObject(R"({"success": true, "daycares": [{"id": 1, "name": "א"}]})"));
        QVERIFY(one && !offersSwitch(one));
        // The text between the two maps is skipped, which leaves two daycares. The children cover
        // a full name, a blank one and a first name alone.
        const auto list = fromReply(parseObject(R"({"success": true, "daycares": [
            {"id": 1, "name": "גן נובלה הדגמה", "children": [{"first_name": " נועה ", "last_name": "ביטון"},
                                                            {"first_name": "", "last_name": ""}, {"first_name": "דן"}]},
            "not a map",
            {"id": "12", "children": [{"first_name": "", "last_name": " "}]}]})"));
        QVERIFY(list && offersSwitch(list));
        QCOMPARE(list->size(), 2);
        QCOMPARE(list->at(0).title, u"גן נובלה הדגמה"_s);
        // Only the ends of the joined name are trimmed. The blank after the first name stays
        // beside the one that joins the two parts, hence the double blank. The nameless child adds
        // no comma, and the last one no trailing blank.
        QCOMPARE(list->at(0).childrenLine, std::optional<QString>(u"נועה  ביטון, דן"_s));
        // An id sent as text is read as a number, and a daycare without a name takes its title
        // from that id.
        QCOMPARE(list->at(1).id, 12);
        QCOMPARE(list->at(1).title, u"גן 12"_s);
        // When no child has a name there is no line at all, rather than an empty one.
        QCOMPARE(list->at(1).childrenLine, std::nullopt);
        // A successful reply without the list offers no switch either.
        QVERIFY(!offersSwitch(fromReply(parseObject(R"({"success": true})"))));

        const SwitchResult done =
            switchResultOf(parseObject(R"({"success": true, "daycare_name": "צפון", "parent_id": 12})"));
        QVERIFY(done.switched);
        QCOMPARE(done.daycareName, u"צפון"_s);
        QCOMPARE(done.parentId, std::optional<qint64>(12));
        // The text "true" is not the boolean, so the switch counts as failed. The name stays empty
        // and the parent id absent.
        const SwitchResult bare = switchResultOf(parseObject(R"({"success": "true"})"));
        QVERIFY(!bare.switched);
        QVERIFY(bare.daycareName.isEmpty());
        QCOMPARE(bare.parentId, std::nullopt);
    }
};

// As the class above is defined in this source file, its moc output has to be included after it.
NUVELA_TEST_GUILESS_MAIN(TestParentHomeLayout)
#include "tst_parent_home_layout.moc"
