// The owner home's derivations: tab order from the layout, the guard
// signature, the drawer nodes, the fixed drawer, the router's table, badge
// texts, the drawer title and the notification rows.

#include "services/owner/owner_home_rules.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::owner_home;

namespace {

// JSON needs a container for a lone value, so the text wraps it as {"v": ...} and only that value
// is returned. Text that does not parse, or has no v, gives Undefined.
QJsonValue json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object().value(u"v"_s);
}

// Only module_id is set by default, so a node without extras also tests how absent "visible",
// "order" and "node_type" are read.
QJsonObject homeNode(const QString &module, const QJsonObject &extra = {})
{
    QJsonObject out{{u"module_id"_s, module}};
    // The extras go in after module_id, so an extra with that key would replace it.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

// A layout document with the given drawer and strip nodes (undefined: no surface).
QJsonObject homeLayout(const QJsonValue &drawerNodes, const QJsonValue &stripNodes)
{
    QJsonObject surfaces;
    // Undefined alone leaves the surface out. Any other value, even a text where a list belongs,
    // is stored as "nodes", which lets tests build malformed surfaces.
    if (!drawerNodes.isUndefined())
        surfaces.insert(u"owner_drawer"_s, QJsonObject{{u"nodes"_s, drawerNodes}});
    if (!stripNodes.isUndefined())
        surfaces.insert(u"owner_bottom_nav_strip"_s, QJsonObject{{u"nodes"_s, stripNodes}});
    return QJsonObject{{u"surfaces"_s, surfaces}};
}

// The expected tab order is written out here instead of taken from defaultTabIds(), so a change to
// that list fails defaultTabs() and does not quietly shift the other expectations.
const QStringList kDefault{u"attendance_today"_s, u"attendance_detail"_s, u"employees"_s, u"children"_s, u"events"_s,
                           u"reports"_s};

// Flattens drawer nodes to one text each for comparison. Dividers become a dash so that their
// position is checked too.
QStringList labels(const QList<DrawerNode> &nodes)
{
    QStringList out;
    for (const DrawerNode &n : nodes)
        out.append(n.kind == DrawerNode::Kind::divider ? u"—"_s : n.label);
    return out;
}

} // namespace

class TstOwnerHomeRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultTabs()
    {
        QCOMPARE(defaultTabIds(), kDefault);
        QStringList shown;
        for (const QString &id : defaultTabIds())
            shown.append(tabLook(id, std::nullopt).label);
        QCOMPARE(shown, (QStringList{u"בית"_s, u"נוכחות"_s, u"צוות"_s, u"ילדים"_s, u"לוח אירועים"_s, u"דוחות"_s}));
        // No layout, or surfaces that are not an object, gives nullopt and not the default order,
        // so a caller can tell "no order given" from an order that happens to be the default.
        QCOMPARE(tabOrderFromLayout(std::nullopt), std::nullopt);
        QCOMPARE(tabOrderFromLayout(QJsonObject{{u"surfaces"_s, u"x"_s}}), std::nullopt);
    }

    void tabOrder_data()
    {
        QTest::addColumn<QJsonObject>("layout");
        QTest::addColumn<QStringList>("order");
        // Builds a layout whose drawer surface is absent, so the order can come from the strip
        // alone.
        const auto strip = [](QJsonArray nodes) { return homeLayout(QJsonValue::Undefined, nodes); };
        // Tabs named by the strip come first, and the remaining ones follow in default order. The
        // result still holds all six tabs.
        QTest::newRow("strip reports, children")
            << strip({homeNode(u"reports"_s), homeNode(u"children"_s)})
            << QStringList{u"reports"_s,           u"children"_s,  u"attendance_today"_s,
                           u"attendance_detail"_s, u"employees"_s, u"events"_s};
        // Hiding employees does not remove the tab. It only loses the front place and returns to
        // its default position after attendance_detail.
        QTest::newRow("hidden node loses its place only")
            << strip({homeNode(u"employees"_s, {{u"visible"_s, false}}), homeNode(u"events"_s)})
            << QStringList{u"events"_s,    u"attendance_today"_s, u"attendance_detail"_s,
                           u"employees"_s, u"children"_s,         u"reports"_s};
        // The "order" field plays no part here: reports with 99 stays before children with 1,
        // because the position in the list counts. The module classes is not a tab and is passed
        // over.
        QTest::newRow("drawer fills after the strip, in list order")
            << homeLayout(QJsonArray{homeNode(u"reports"_s, {{u"order"_s, 99}}), homeNode(u"classes"_s),
                                     homeNode(u"children"_s, {{u"order"_s, 1}})},
                          QJsonArray{homeNode(u"events"_s)})
            << QStringList{u"events"_s,           u"reports"_s,           u"children"_s,
                           u"attendance_today"_s, u"attendance_detail"_s, u"employees"_s};
        // Only the first children counts. The divider does not place reports, which therefore ends
        // up last, and classes, x and the bare 5 are ignored.
        QTest::newRow("duplicates, other modules, other node types")
            << strip({homeNode(u"children"_s), homeNode(u"classes"_s), homeNode(u"children"_s),
                      homeNode(u"reports"_s, {{u"node_type"_s, u"divider"_s}}), QJsonValue(5), homeNode(u"x"_s)})
            << QStringList{u"children"_s,  u"attendance_today"_s, u"attendance_detail"_s,
                           u"employees"_s, u"events"_s,           u"reports"_s};
        // Surfaces that exist but hold nothing usable give the default order, unlike a layout
        // without surfaces, which gives nullopt.
        QTest::newRow("module id not text, nodes not a list")
            << homeLayout(u"nope"_s, QJsonArray{QJsonObject{{u"module_id"_s, 3}}}) << kDefault;
    }
    void tabOrder()
    {
        QFETCH(QJsonObject, layout);
        QFETCH(QStringList, order);
        // The expected list is wrapped in an optional, so a nullopt result fails the comparison
        // and is never dereferenced.
        QCOMPARE(tabOrderFromLayout(layout), std::optional<QStringList>(order));
    }

    void selectionSurvivesReorder()
    {
        const QStringList moved{u"employees"_s, u"attendance_today"_s, u"attendance_detail"_s,
                                u"children"_s,  u"events"_s,           u"reports"_s};
        // The selection follows the tab, not its position: index 2 in the default order is
        // employees, which stands at 0 after the move.
        QCOMPARE(reselectedIndex(kDefault, 2, moved), 0);
        // 99 is brought down to the last index, 5, which is reports, and only then looked up in
        // the new order.
        QCOMPARE(reselectedIndex(kDefault, 99, moved), moved.indexOf(u"reports"_s)); // clamped first
        QCOMPARE(navIndexForModule(moved, u"children"_s), 3);
        // A module that is not among the tabs falls back to index 0, so the result is usable as an
        // index.
        QCOMPARE(navIndexForModule(moved, u"classes"_s), 0);
    }

    void signatureGuardsOnlyDrawerAndStrip()
    {
        const QJsonObject base =
            homeLayout(QJsonArray{homeNode(u"children"_s, {{u"order"_s, 10}})}, QJsonArray{homeNode(u"reports"_s)});
        // Differs from base only in the drawer label, so that an equal signature shows that labels
        // are left out of it.
        const QJsonObject relabelled =
            homeLayout(QJsonArray{homeNode(u"children"_s, {{u"order"_s, 10}, {u"label_he"_s, u"חדש"_s}})},
                       QJsonArray{homeNode(u"reports"_s)});
        const QJsonObject reordered =
            homeLayout(QJsonArray{homeNode(u"children"_s, {{u"order"_s, 20}})}, QJsonArray{homeNode(u"reports"_s)});
        // Each node adds module:visible:order and a closing bar, drawer first, with one more bar
        // between the two surfaces. That is why two bars stand before reports. An absent "visible"
        // reads as true and an absent "order" as 0.
        QCOMPARE(navLayoutSignature(base), std::optional<QString>(u"children:true:10||reports:true:0|"_s));
        QCOMPARE(navLayoutSignature(relabelled), navLayoutSignature(base));
        // Raising the order from 10 to 20 changes the signature but, as the next check shows, not
        // the tabs. The signature reacts to drawer sorting as well, so a new signature does not
        // imply a new tab order.
        QVERIFY(navLayoutSignature(reordered) != navLayoutSignature(base));
        QCOMPARE(tabOrderFromLayout(reordered), tabOrderFromLayout(base));
        QCOMPARE(navLayoutSignature(QJsonObject{}), std::nullopt);
    }

    void catalogueLooks()
    {
        // The children entry has a blank label and an icon, the reports entry a label and no icon,
        // and events has no entry. Label and icon can thus be seen to fall back separately.
        const QJsonObject catalog{{u"children"_s, QJsonObject{{u"label_he"_s, u"  "_s}, {u"icon"_s, u"people"_s}}},
                                  {u"reports"_s, QJsonObject{{u"label_he"_s, u" דוחות חודשיים "_s}}}};
        // A label of blanks counts as missing, so the built-in one is used; the reports label
        // below is used with its outer blanks trimmed.
        QCOMPARE(tabLook(u"children"_s, catalog).label, u"ילדים"_s);
        QCOMPARE(tabLook(u"children"_s, catalog).iconKey, u"people"_s);
        QCOMPARE(tabLook(u"reports"_s, catalog).label, u"דוחות חודשיים"_s);
        // A catalogue entry without an icon gives an empty key and does not fall back to the tab's
        // own icon. Events, with no entry at all, does keep its built-in calendar.
        QCOMPARE(tabLook(u"reports"_s, catalog).iconKey, QString()); // the generic icon
        QCOMPARE(tabLook(u"events"_s, catalog).iconKey, u"calendar"_s);
    }

    void drawerNodes_data()
    {
        QTest::addColumn<QJsonValue>("nodes");
        QTest::addColumn<QStringList>("labels");
        // The drawer, unlike the tabs, is sorted by "order". An absent order counts as 0, so c
        // comes before 10 and 30.
        QTest::newRow("order 30, 10, absent") << QJsonValue(
            QJsonArray{homeNode(u"a"_s, {{u"order"_s, 30}}), homeNode(u"b"_s, {{u"order"_s, 10}}), homeNode(u"c"_s)})
                                              << QStringList{u"c"_s, u"b"_s, u"a"_s};
        QTest::newRow("hidden left out, absent visible shown")
            << QJsonValue(QJsonArray{homeNode(u"a"_s, {{u"visible"_s, false}}), homeNode(u"b"_s)})
            << QStringList{u"b"_s};
        // A label comes from the node itself, trimmed, then from the catalogue, then from the bare
        // module id. None of these nodes has an order, so they tie and must keep their list order.
        // The bare 7 is skipped.
        QTest::newRow("kinds and fallbacks") << QJsonValue(QJsonArray{
            QJsonObject{{u"node_type"_s, u"heading"_s}, {u"label_he"_s, u"משרד"_s}},
            QJsonObject{{u"node_type"_s, u"divider"_s}}, QJsonObject{{u"node_type"_s, u"logout"_s}},
            QJsonObject{{u"node_type"_s, u"module"_s}}, // no module id: skipped
            homeNode(u"classes"_s), homeNode(u"classes"_s, {{u"label_he"_s, u" שלי "_s}}), homeNode(u"unknown_mod"_s),
            QJsonValue(7)}) << QStringList{u"משרד"_s, u"—"_s, u"התנתק"_s, u"כיתות"_s, u"שלי"_s, u"unknown_mod"_s};
        // An empty list is a valid drawer with no rows; drawerNodes() insists on a value here,
        // where a missing list would give nullopt.
        QTest::newRow("empty list") << QJsonValue(QJsonArray{}) << QStringList{};
    }
    void drawerNodes()
    {
        QFETCH(QJsonValue, nodes);
        QFETCH(QStringList, labels);
        const QJsonObject catalog{{u"classes"_s, QJsonObject{{u"label_he"_s, u"כיתות"_s}, {u"icon"_s, u"category"_s}}}};
        const auto built = drawerNodesFromLayout(homeLayout(nodes, QJsonValue::Undefined), catalog);
        // QVERIFY returns from the slot on failure, so the dereferences below are reached only
        // with a value.
        QVERIFY(built.has_value());
        // The leading :: is required: QFETCH has declared a local variable called labels, which
        // hides the helper function.
        QCOMPARE(::labels(*built), labels);
        // The catalogue knows only classes, so any other module node must come out with an empty
        // icon key.
        for (const DrawerNode &n : *built)
            if (n.kind == DrawerNode::Kind::module)
                QCOMPARE(n.iconKey, n.moduleId == u"classes" ? u"category"_s : QString());
    }

    void drawerWithoutNodesUsesFixedList()
    {
        // Three ways to have no node list all give nullopt: no layout, no drawer surface, and
        // nodes that are a text instead of a list.
        QCOMPARE(drawerNodesFromLayout(std::nullopt, std::nullopt), std::nullopt);
        QCOMPARE(drawerNodesFromLayout(QJsonObject{{u"surfaces"_s, QJsonObject{}}}, std::nullopt), std::nullopt);
        QCOMPARE(drawerNodesFromLayout(homeLayout(u"x"_s, QJsonValue::Undefined), std::nullopt), std::nullopt);
    }

    void fixedList()
    {
        for (const bool support : {false, true}) {
            // The label of the account deletion row is handed in by the caller, and the list puts
            // its own icon in front of it.
            const QList<DrawerRow> rows = legacyDrawerRows(support, u"מחיקת חשבון"_s);
            QCOMPARE(rows.size(), 16);
            QCOMPARE(rows.at(0).label, u"🏠 נוכחות היום"_s);
            QCOMPARE(rows.at(0).action, ModuleRoute::tab(u"attendance_today"_s));
            QVERIFY(rows.at(7).unreadBadge);
            QCOMPARE(rows.at(10).kind, DrawerRow::Kind::separator);
            QCOMPARE(rows.at(11).children.size(), 11);
            QCOMPARE(rows.at(12).children.size(), 15);
            const DrawerRow &settings = rows.at(13);
            QCOMPARE(settings.label, u"⚙️ הגדרות"_s);
            // Support mode adds one row, and only inside the settings group; the top level stays
            // at 16 in both passes.
            QCOMPARE(settings.children.size(), support ? 11 : 10);
            QCOMPARE(settings.children.constLast().label, u"🗑️ מחיקת חשבון"_s);
            // The extra support row goes in at index 9, just before the deletion row. Without it,
            // index 9 is the deletion row itself, which is last either way.
            QCOMPARE(settings.children.at(9).label,
                     support ? u"📋 השוואת שדות טפסים (פיתוח)"_s : u"🗑️ מחיקת חשבון"_s);
            QCOMPARE(rows.at(15).label, u"🚪 התנתק"_s);
            QVERIFY(rows.at(15).danger);
        }
        QCOMPARE(layoutSettingsGroup().children.size(), 4);
    }

    void badge_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        // Zero and negative counts give an empty text, meaning no badge to show.
        QTest::newRow("none") << qint64(0) << QString();
        QTest::newRow("negative") << qint64(-3) << QString();
        QTest::newRow("seven") << qint64(7) << u"7"_s;
        QTest::newRow("99") << qint64(99) << u"99"_s;
        // 99 is the last count written out in full; from 100 the text stays at 99+.
        QTest::newRow("100") << qint64(100) << u"99+"_s;
    }
    void badge()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(badgeText(count), text);
    }

    void router_data()
    {
        using Kind = ModuleRoute::Kind;
        QTest::addColumn<QString>("id");
        // The kind passes through the table as an int, so router() casts the route's kind before
        // comparing.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("screenOrTab");
        QTest::addColumn<qint64>("number");
        // The id reports leads to a tab, while events in the next row opens a page although it is
        // also a tab id. Being a tab therefore does not decide the route.
        QTest::newRow("tab") << u"reports"_s << int(Kind::tab) << u"reports"_s << qint64(0);
        QTest::newRow("events is the page") << u"events"_s << int(Kind::page) << u"EventsScreen"_s << qint64(0);
        QTest::newRow("alias") << u"yearly_work_plan"_s << int(Kind::page) << u"AnnualWorkPlanScreen"_s << qint64(0);
        QTest::newRow("notifications") << u"notifications"_s << int(Kind::notifications) << QString() << qint64(0);
        QTest::newRow("support only") << u"form_parity"_s << int(Kind::supportOnlyPage) << u"FormParityScreen"_s
                                      << qint64(0);
        // The number after the colon becomes the route's id, next to a fixed screen name. Routes
        // without a number carry 0.
        QTest::newRow("child 12") << u"child:12"_s << int(Kind::childDetail) << u"ChildDetailScreen"_s << qint64(12);
        QTest::newRow("employee 5") << u"employee:5"_s << int(Kind::employeeDetail) << u"EmployeeDetailScreen"_s
                                    << qint64(5);
        QTest::newRow("child letters") << u"child:ab"_s << int(Kind::none) << QString() << qint64(0);
        QTest::newRow("child empty") << u"child:"_s << int(Kind::none) << QString() << qint64(0);
        // QString::toLongLong skips leading blanks and would read " 12" as 12, so the refusal
        // expected here has to come from a stricter check on the digits.
        QTest::newRow("child blank") << u"child: 12"_s << int(Kind::none) << QString() << qint64(0);
        // Ids are matched with case: "Reports" leads nowhere although "reports" is a tab.
        QTest::newRow("case counts") << u"Reports"_s << int(Kind::none) << QString() << qint64(0);
        QTest::newRow("unknown") << u"rocket_launch"_s << int(Kind::none) << QString() << qint64(0);
    }
    void router()
    {
        QFETCH(QString, id);
        QFETCH(int, kind);
        QFETCH(QString, screenOrTab);
        QFETCH(qint64, number);
        const ModuleRoute route = routeForModule(id);
        QCOMPARE(int(route.kind), kind);
        // A tab route carries its id in target and the other kinds carry a name in screen, so one
        // column serves both and the kind picks the field. For none and notifications the screen
        // must be empty.
        if (route.kind == ModuleRoute::Kind::tab)
            QCOMPARE(route.target, screenOrTab);
        else
            QCOMPARE(route.screen, screenOrTab);
        QCOMPARE(route.id, number);
    }

    // The form comparison's row is a support administrator's; every other module shows to all.
    void drawerModulesByUser()
    {
        QVERIFY(!drawerShowsModule(u"form_parity"_s, false));
        QVERIFY(drawerShowsModule(u"form_parity"_s, true));
        QVERIFY(drawerShowsModule(u"classes"_s, false));
        // Visibility does not depend on the router: rocket_launch is shown although routeForModule
        // gives it the kind none.
        QVERIFY(drawerShowsModule(u"rocket_launch"_s, false));
    }

    void titles()
    {
        // The first name that is not blank wins and is trimmed: the two blanks are passed over,
        // and the third name is not reached. With no name at all the title is a dash.
        QCOMPARE(ownerDaycareTitle(u"  "_s, u" גן א "_s, u"גן ב"_s), u"גן א"_s);
        QCOMPARE(ownerDaycareTitle(std::nullopt, std::nullopt, std::nullopt), u"—"_s);
        QCOMPARE(appBarTitleLines(false, std::nullopt), (QStringList{u"ניהול מעון"_s, u"כובע: בעלים"_s}));
        // Support mode adds a middle line. A blank name leaves the general support text there; a
        // real one is trimmed and put after the dot, as the last check shows.
        QCOMPARE(appBarTitleLines(true, u" "_s),
                 (QStringList{u"ניהול מעון"_s, u"מצב תמיכה"_s, u"כובע: אדמין מערכת"_s}));
        QCOMPARE(appBarTitleLines(true, u" גן נובלה "_s).at(1), u"תמיכה · גן נובלה"_s);
    }

    void timeText_data()
    {
        QTest::addColumn<QJsonValue>("sent");
        QTest::addColumn<QJsonValue>("created");
        QTest::addColumn<QString>("text");
        // Undefined stands for a key that is absent from the row, which the "neither" row sets
        // beside an explicit null.
        const QJsonValue none(QJsonValue::Undefined);
        QTest::newRow("blank between date and time")
            << QJsonValue(u"2025-03-04 08:05:00"_s) << none << u"04/03/25 08:05"_s;
        QTest::newRow("created when not sent") << none << QJsonValue(u"2025-12-31T23:59:00"_s) << u"31/12/25 23:59"_s;
        QTest::newRow("neither") << none << QJsonValue(QJsonValue::Null) << u"—"_s;
        // An empty text still counts as a sent time, so the valid created time is not consulted
        // and the result is a dash. Only an absent sent value lets created step in.
        QTest::newRow("empty sent") << QJsonValue(u""_s) << QJsonValue(u"2025-01-01 10:00:00"_s) << u"—"_s;
        // A text that is no date is shown as it came instead of being replaced by the dash.
        QTest::newRow("a word") << QJsonValue(u"אתמול"_s) << none << u"אתמול"_s;
        // The offset is taken off before display: 10:05 at +02:00 is 08:05 in UTC. Times without a
        // zone, as in the first row, are shown with their own digits.
        QTest::newRow("zone shown in UTC") << QJsonValue(u"2025-03-04 10:05:00+02:00"_s) << none << u"04/03/25 08:05"_s;
        QTest::newRow("Z") << json(R"({"v":"2025-03-04T08:05:00Z"})") << none << u"04/03/25 08:05"_s;
    }
    void timeText()
    {
        QFETCH(QJsonValue, sent);
        QFETCH(QJsonValue, created);
        QFETCH(QString, text);
        QCOMPARE(notificationTimeText(sent, created), text);
    }

    void notificationRows()
    {
        // Type, status and sent count are joined by dots in that order. The row has no title, so a
        // general one is filled in. Its body is short, yet it needs three lines because there are
        // details to show.
        const NotificationRowView staff = notificationRowView(QJsonObject{{u"notification_type"_s, u"staff_birthday"_s},
                                                                          {u"status"_s, u"sent"_s},
                                                                          {u"total_sent"_s, 12},
                                                                          {u"body"_s, u"קצר"_s}});
        QCOMPARE(staff.details, u"יום הולדת צוות · נשלח · נשלחו: 12"_s);
        QCOMPARE(staff.lines, 3);
        QCOMPARE(staff.title, u"התראה"_s);
        QCOMPARE(staff.iconKey, u"cake"_s);
        QCOMPARE(staff.color, quint32(0xFFC2185B));

        const NotificationRowView celebration =
            notificationRowView(QJsonObject{{u"notification_type"_s, u"birthday_celebration"_s}});
        // Parts that are absent leave no stray dot: with neither status nor count, the details are
        // the type's text alone.
        QCOMPARE(celebration.details, u"תזכורת לפני חגיגה"_s);
        QCOMPARE(celebration.iconKey, u"calendar_1"_s);
        // The demo's own types and states read in Hebrew; unknown ones as they came.
        QCOMPARE(notificationRowView(QJsonObject{{u"notification_type"_s, u"announcement"_s}, {u"status"_s, u"sent"_s}})
                     .details,
                 u"הודעה לכולם · נשלח"_s);
        QCOMPARE(notificationRowView(QJsonObject{{u"notification_type"_s, u"general"_s}, {u"status"_s, u"failed"_s}})
                     .details,
                 u"כללי · נכשל"_s);
        QCOMPARE(
            notificationRowView(QJsonObject{{u"notification_type"_s, u"promo"_s}, {u"status"_s, u"held"_s}}).details,
            u"promo · held"_s);

        // Without details the length of the body decides: 41 characters need a third line, while
        // 40 still fit in two.
        QCOMPARE(notificationRowView(QJsonObject{{u"title"_s, u"ט"_s}, {u"body"_s, QString(41, u'א')}}).lines, 3);
        const NotificationRowView plain =
            notificationRowView(QJsonObject{{u"title"_s, u"ט"_s}, {u"body"_s, QString(40, u'א')}});
        QCOMPARE(plain.lines, 2);
        // With no type, status or count the details are empty, and the icon falls back to the
        // general one.
        QCOMPARE(plain.details, QString());
        QCOMPARE(plain.iconKey, u"notification"_s);
    }
};

// The .moc include must stay below the class, since the meta-object code in it refers to the
// complete TstOwnerHomeRules.
NUVELA_TEST_GUILESS_MAIN(TstOwnerHomeRules)
#include "tst_owner_home_rules.moc"
