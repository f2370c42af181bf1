// The quick search's matching and result plan on small fixtures: the
// module table's scores and order, the people of the owner's lists, the
// five-per-kind cut with its "show all" and "show more" rows, the entries
// of a home's menu beside the table, and where a chosen result leads.

#include "models/child.h"
#include "models/employee.h"
#include "services/owner/smart_search.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::smart_search;

namespace {

Child searchChild(qint64 id, const QString &first, const QString &last)
{
    Child c;
    c.id = id;
    c.firstName = first;
    c.lastName = last;
    return c;
}

// The role is optional, and the tests pass an empty string as well as real keys to see which
// subtitle each one gets.
Employee searchStaff(qint64 id, const QString &first, const QString &last, std::optional<QString> role)
{
    Employee e;
    e.id = id;
    e.firstName = first;
    e.lastName = last;
    e.role = std::move(role);
    return e;
}

// Keeps the order of the list, which for search results is the ranking, so comparisons check rank
// and content together.
QStringList itemIds(const QList<SearchItem> &items)
{
    QStringList ids;
    for (const SearchItem &item : items)
        ids << item.id;
    return ids;
}

// Flattens a plan into what is seen from top to bottom, people before modules. People are named by
// their route and modules by their id, so a single list can check both the cut and the order.
QStringList shown(const ResultPlan &plan)
{
    QStringList ids;
    for (const ResultPlan::PeopleGroup &group : plan.people)
        for (const DynamicSearchEntry &person : group.rows)
            ids << person.route;
    for (const ResultPlan::ModuleGroup &group : plan.modules)
        for (const SearchItem &item : group.rows)
            ids << item.id;
    return ids;
}

} // namespace

// The tests go from the table and the scores to whole plans, then to menu entries and the target
// of a chosen result. They share no state; each builds its people through peopleEntries.
class TestSmartSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pins the table's size and both of its ends, because totals such as 32 and 33 in the tests
    // below depend on them. Adding a module means updating those numbers too.
    void theTableAndItsIcons()
    {
        const QList<SearchItem> &items = allItems();
        QCOMPARE(items.size(), 32);
        QCOMPARE(items.first().id, u"dashboard"_s);
        QCOMPARE(items.last().id, u"send_message"_s);
        // Only the named pairs share an icon.
        QHash<QString, QStringList> byIcon;
        // Turns the table round, from icon to the ids that use it. Ids are added in table order,
        // which fixes the order inside a joined pair such as "children+report_children".
        for (const SearchItem &item : items)
            byIcon[item.icon] << item.id;
        QStringList shared;
        for (const QStringList &ids : std::as_const(byIcon))
            if (ids.size() > 1)
                shared << ids.join(u'+');
        // A QHash is walked in no fixed order, so the pairs are sorted before they are compared;
        // without this the test could fail from run to run.
        shared.sort();
        QCOMPARE(
            shared,
            (QStringList{u"attendance+report_attendance"_s, u"children+report_children"_s,
                         u"employees+report_employees"_s, u"events+leave_requests"_s, u"finance+report_financial"_s}));
        // Ties the icon of a child's entry to that of the table's third item, so moving items
        // within the table breaks this check.
        QCOMPARE(childEntry(searchChild(1, u"a"_s, u"b"_s)).icon, items.at(2).icon);
    }

    void theEmptyQueryShowsEverythingCutToFive()
    {
        const QList<DynamicSearchEntry> people = peopleEntries({searchChild(1, u"נועה"_s, u"לוי"_s)}, {});
        // With nothing typed the modules are not ranked: the whole table comes back in its own
        // order.
        QCOMPARE(itemIds(searchModules(QString())), itemIds(allItems()));
        // People appear only for a typed query, so the one child given here is missing from the
        // plan's total below.
        QVERIFY(searchDynamic(QString(), people).isEmpty());
        const ResultPlan plan = planResults(QString(), people, false);
        QCOMPARE(plan.total, 32);
        QCOMPARE(plan.header, std::optional<QString>(u"הצג הכל (32 תוצאות)"_s));
        // Five of the 32 rows are shown, which leaves 27 for the button.
        QCOMPARE(plan.moreButton, std::optional<QString>(u"הצג עוד תוצאות (27)"_s));
        QCOMPARE(plan.modules.size(), 2);
        QCOMPARE(plan.modules.at(0).category, u"ראשי"_s);
        // The cut of five runs across the categories and is not made anew for each: the first
        // takes four rows and the second gets the one that is left.
        QCOMPARE(plan.modules.at(0).rows.size(), 4);
        QCOMPARE(plan.modules.at(1).category, u"ניהול"_s);
        QCOMPARE(itemIds(plan.modules.at(1).rows), QStringList{u"classes"_s});
        // Shown in full: the header folds back, nothing more is hidden.
        const ResultPlan all = planResults(QString(), people, true);
        QCOMPARE(all.header, std::optional<QString>(u"הצג פחות"_s));
        QCOMPARE(shown(all).size(), 32);
        // With everything shown there is no "show more" row, while the header stays so that the
        // list can be folded again.
        QVERIFY(!all.moreButton);
    }

    void reportsQuery()
    {
        const QList<SearchItem> found = searchModules(u"דוח"_s);
        // The order is by falling score, not by place in the table. The two checks below pin a 20
        // at the top and a 15 from the fourth row.
        QCOMPARE(itemIds(found),
                 (QStringList{u"report_attendance"_s, u"report_employees"_s, u"accountant_report"_s,
                              u"report_management"_s, u"report_children"_s, u"report_financial"_s}));
        QCOMPARE(moduleScore(found.at(0), u"דוח"_s), 20.0);
        QCOMPARE(moduleScore(found.at(3), u"דוח"_s), 15.0);
        const ResultPlan plan = planResults(u"דוח"_s, {}, false);
        QCOMPARE(plan.header, std::optional<QString>(u"הצג הכל (6 תוצאות)"_s));
        // Six matches less the five shown leaves one.
        QCOMPARE(plan.moreButton, std::optional<QString>(u"הצג עוד תוצאות (1)"_s));
        QCOMPARE(plan.modules.size(), 1);
        QCOMPARE(plan.modules.first().category, u"דוחות"_s);
        QCOMPARE(plan.modules.first().rows.size(), 5);
    }

    // Children through their subtitle, a first name that begins with the
    // query higher; people before modules; equal scores keep list order.
    void peopleFirstByScore()
    {
        // The entries hold the children first and then the staff, each in the order given. The
        // indexes below rely on this: 0 and 1 are children, 2 and 3 are staff.
        const QList<DynamicSearchEntry> people = peopleEntries(
            {searchChild(7, u"נועה"_s, u"לוי"_s), searchChild(12, u"ילדן"_s, u"כהן"_s)},
            {searchStaff(3, u"רונית"_s, u"כהן"_s, u"manager"_s), searchStaff(4, u"דנה"_s, u"אברהם"_s, u""_s)});
        // An empty role falls back to a general "works here" subtitle, so the row is never left
        // without a second line.
        QCOMPARE(people.at(3).subtitle, u"עובד/ת במעון"_s);
        // A role is shown by its label.
        QCOMPARE(people.at(2).subtitle, u"מנהל/ת"_s);
        QCOMPARE(peopleEntries({}, {searchStaff(5, u"שירה"_s, u"מזרחי"_s, u"caregiver"_s)}).first().subtitle,
                 u"מטפל/ת / מחנך/ת"_s);
        // An entry's id has the form kind, colon, number. The route has the same form, and
        // targetFor takes such text apart again.
        QCOMPARE(people.at(1).id, u"child:12"_s);
        QCOMPARE(people.at(2).route, u"employee:3"_s);
        // Both children match through the subtitle, worth 4. The first name "ילדן" also begins
        // with the query, which lifts that child by 20 to 24, while "נועה" stays at 4.
        QCOMPARE(personScore(people.at(1), u"ילד"_s), 24.0);
        QCOMPARE(personScore(people.at(0), u"ילד"_s), 4.0);
        const ResultPlan plan = planResults(u"ילד"_s, people, false);
        QCOMPARE(plan.people.size(), 1);
        QCOMPARE(plan.people.first().category, u"ילדים"_s);
        QStringList modules;
        for (const ResultPlan::ModuleGroup &group : plan.modules)
            modules << group.category;
        QCOMPARE(modules, (QStringList{u"ראשי"_s, u"דוחות"_s, u"פעולות מהירות"_s, u"כלים"_s}));
        // Child 12 was given second but comes first because of its score. Five modules follow the
        // two people, so each kind has its own allowance of five.
        QCOMPARE(shown(plan),
                 (QStringList{u"child:12"_s, u"child:7"_s, u"children"_s, u"attendance"_s, u"report_children"_s,
                              u"add_child"_s, u"capacity_calc"_s}));
        // The same names score the same: list order (children before staff).
        const ResultPlan cohen = planResults(u"כהן"_s, people, false);
        // One child and one staff member share the last name. They stay in separate groups, since
        // a group holds a single kind of person.
        QCOMPARE(cohen.people.size(), 2);
        QCOMPARE(cohen.people.at(0).rows.first().route, u"child:12"_s);
        QCOMPARE(cohen.people.at(1).category, u"צוות"_s);
    }

    // Spaces only: every item and every person match, with fixed scores.
    void aQueryOfSpaces()
    {
        const SearchItem &dashboard = allItems().first();
        // Every keyword of the item adds 5 on top of a fixed 15, so the score depends on how many
        // keywords the item has and not on their text.
        QCOMPARE(moduleScore(dashboard, u"  "_s), 15.0 + 5.0 * dashboard.keywords.size());
        const QList<DynamicSearchEntry> people = peopleEntries({searchChild(1, u"א"_s, u"ב"_s)}, {});
        QCOMPARE(personScore(people.first(), u"  "_s), 24.0);
        // The 32 modules and the one person all count, 33 in total. The empty query, by contrast,
        // leaves people out, so blanks must not be treated as "nothing typed".
        QCOMPARE(planResults(u"  "_s, people, false).total, 33);
    }

    // An empty header or button text in a row stands for one that is not shown; the test turns the
    // plan's nullopt into an empty string before comparing.
    void theCutAndItsRows_data()
    {
        QTest::addColumn<int>("children");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("modules");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("more");
        QTest::addColumn<int>("rows");
        // "זזז" names no module; "ניהול עובדים" is one subtitle only.
        QTest::newRow("3 people, no modules") << 3 << u"זזז"_s << 0 << QString() << QString() << 3;
        // Seven people pass the limit of five, so both rows appear and the button counts the two
        // that are hidden.
        QTest::newRow("7 people, no modules")
            << 7 << u"זזז"_s << 0 << u"הצג הכל (7 תוצאות)"_s << u"הצג עוד תוצאות (2)"_s << 5;
        QTest::newRow("nothing") << 0 << u"זזז"_s << 0 << QString() << QString() << 0;
    }
    void theCutAndItsRows()
    {
        QFETCH(int, children);
        QFETCH(QString, query);
        QFETCH(int, modules);
        QFETCH(QString, header);
        QFETCH(QString, more);
        QFETCH(int, rows);
        QList<Child> kids;
        // Each name begins with the same letters as the query, so every child made here is a match
        // and the count in the table row is also the count of hits.
        for (int i = 0; i < children; ++i)
            kids << searchChild(i + 1, u"זזז"_s + QString::number(i), u"x"_s);
        const ResultPlan plan = planResults(query, peopleEntries(kids, {}), false);
        QCOMPARE(plan.total, children + modules);
        QCOMPARE(plan.header.value_or(QString()), header);
        QCOMPARE(plan.moreButton.value_or(QString()), more);
        QCOMPARE(shown(plan).size(), rows);
        QCOMPARE(plan.empty, children + modules == 0);
        // The text names the query, so it is checked only where the plan is empty; here that is
        // the row with no children.
        if (plan.empty)
            QCOMPARE(plan.emptyText, u"לא נמצאו תוצאות עבור \"זזז\""_s);
    }

    // Three people and three modules: the header shows though nothing is
    // hidden; seven people and two modules: five and two show, four more.
    void mixedKinds_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("people");
        QTest::addColumn<int>("modules");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("more");
        // The header goes by the total of both kinds, 3 + 3 = 6, which is over five. The cut is
        // made for each kind, and three is under its limit, so no button is shown.
        QTest::newRow("3 + 3") << u"הכנסות"_s << 3 << 3 << 6 << u"הצג הכל (6 תוצאות)"_s << QString();
        QTest::newRow("7 + 2") << u"מחשבון"_s << 7 << 2 << 7 << u"הצג הכל (9 תוצאות)"_s << u"הצג עוד תוצאות (4)"_s;
    }
    void mixedKinds()
    {
        QFETCH(QString, query);
        QFETCH(int, people);
        QFETCH(int, modules);
        QFETCH(int, rows);
        QFETCH(QString, header);
        QFETCH(QString, more);
        // Checks the fixture itself first: if the table's texts change and the query hits another
        // number of modules, the test stops here and not at a puzzling total.
        QCOMPARE(searchModules(query).size(), modules);
        QList<Child> kids;
        for (int i = 0; i < people; ++i)
            kids << searchChild(i + 1, query + QString::number(i), u"x"_s);
        const ResultPlan plan = planResults(query, peopleEntries(kids, {}), false);
        QCOMPARE(plan.total, people + modules);
        QCOMPARE(shown(plan).size(), rows);
        QCOMPARE(plan.header.value_or(QString()), header);
        QCOMPARE(plan.moreButton.value_or(QString()), more);
    }

    // A home's menu: entries titled as a module of the table, repeats and
    // entries without an id stay out; the rest is found by its title
    // without the emoji, under its group, and only for a typed query.
    void theHomesMenuBesideTheTable()
    {
        // Seven entries go in and four come out. The calendar title is already in the table, the
        // second chat repeats an id under another title, and the last one has an empty id.
        const QList<SearchItem> menu = homeModuleItems({
            {u"chat"_s, u"💭 צ'אט"_s, u"message_text"_s, u"📋 כלים ותפעול"_s},
            {u"messages"_s, u"💬 תקשורת"_s, u"message"_s, {}},
            {u"insights_copy"_s, u"🗓️ לוח אירועים"_s, {}, {}},
            {u"chat"_s, u"💭 צ'אט (שוב)"_s, {}, {}},
            {u"suppliers"_s, u"🚚 ספקים"_s, {}, {}},
            {u"page:IntegrationsScreen"_s, u"Google Calendar — סיכום"_s, {}, u"⚙️ הגדרות"_s},
            {QString(), u"📝 בלי מזהה"_s, {}, {}},
        });
        // The ids get a "menu:" prefix, so a menu entry cannot be confused with a table module of
        // the same id. An id that already holds a colon is kept whole behind it.
        QCOMPARE(
            itemIds(menu),
            (QStringList{u"menu:chat"_s, u"menu:messages"_s, u"menu:suppliers"_s, u"menu:page:IntegrationsScreen"_s}));
        QCOMPARE(menu.at(0).title, u"צ'אט"_s);
        // The group's title loses its emoji just as the entry's own title does.
        QCOMPARE(menu.at(0).category, u"כלים ותפעול"_s);
        QCOMPARE(menu.at(0).icon, u"message_text"_s);
        QCOMPARE(menu.at(1).title, u"תקשורת"_s);
        QCOMPARE(menu.at(2).category, u"ראשי"_s);
        QVERIFY(!menu.at(2).icon.isEmpty());
        // A title that starts with letters stays whole, so the emoji cannot be removed by simply
        // cutting at the first space; "Google" would be lost.
        QCOMPARE(menu.at(3).title, u"Google Calendar — סיכום"_s);

        const ResultPlan plan = planResults(u"צ'אט"_s, {}, false, menu);
        QCOMPARE(shown(plan), QStringList{u"menu:chat"_s});
        QCOMPARE(plan.modules.first().category, u"כלים ותפעול"_s);
        QCOMPARE(itemIds(searchModules(u"ספקים"_s, menu)), QStringList{u"menu:suppliers"_s});
        // With nothing typed the total is that of the table alone, although four menu entries were
        // passed in.
        QCOMPARE(planResults(QString(), {}, false, menu).total, 32);
    }

    // The kind is kept as an int in the table, which spares the enum a metatype of its own; the
    // test casts the result the same way.
    void whereAResultLeads_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("person");
        QTest::addColumn<QString>("screen");
        using K = SearchTarget::Kind;
        QTest::newRow("child") << u"child:12"_s << int(K::child) << qint64(12) << u"ChildDetailScreen"_s;
        QTest::newRow("staff") << u"employee:4"_s << int(K::employee) << qint64(4) << u"EmployeeDetailScreen"_s;
        // The prefix alone is not enough: what follows the colon must be a number. Otherwise the
        // target is none, with person 0 and no screen, and the same holds when nothing follows.
        QTest::newRow("no number") << u"child:abc"_s << int(K::none) << qint64(0) << QString();
        QTest::newRow("empty number") << u"employee:"_s << int(K::none) << qint64(0) << QString();
        QTest::newRow("schedule") << u"daily_schedule"_s << int(K::dailySchedule) << qint64(0)
                                  << u"DailyScheduleScreen"_s;
        QTest::newRow("widgets") << u"widget_preferences"_s << int(K::widgetPreferences) << qint64(0)
                                 << u"WidgetPreferencesScreen"_s;
        // Two ids lead to the same screen, so both have to be kept when either is changed.
        QTest::newRow("widgets, other name")
            << u"widget_settings"_s << int(K::widgetPreferences) << qint64(0) << u"WidgetPreferencesScreen"_s;
        QTest::newRow("finance") << u"finance"_s << int(K::homeOnly) << qint64(0) << QString();
    }
    void whereAResultLeads()
    {
        QFETCH(QString, id);
        QFETCH(int, kind);
        QFETCH(qint64, person);
        QFETCH(QString, screen);
        const SearchTarget target = targetFor(id);
        QCOMPARE(int(target.kind), kind);
        QCOMPARE(target.id, person);
        QCOMPARE(target.screen, screen);
        // Only the "finance" row is of this kind, which is why the message can name it outright. A
        // further homeOnly row would need its expected text taken from the id.
        if (target.kind == SearchTarget::Kind::homeOnly)
            QCOMPARE(target.message, u"פתיחת \"finance\" דורשת חזרה למסך הבית"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestSmartSearch)
#include "tst_smart_search.moc"
