// The owner dashboard's derivations: greeting, tile order and values, the
// needs-attention rows, the key-figure cards, the saved layout document and
// how an export reply becomes a private file.

#include "services/owner/owner_dashboard_rules.h"
#include "services/shell/private_export_file.h"
#include "support/json_text.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::owner_dashboard;
using nuvela::test::jsonObject;

namespace {

// Cuts the common prefix so the expected orders stay readable. The id is copied first because
// remove changes the string in place.
QStringList shortIds(const QStringList &ids)
{
    QStringList out;
    for (const QString &id : ids)
        out.append(QString(id).remove(u"dash_tile_"_s));
    return out;
}

// A node that is no object or has no module_id gives an empty string, so a bad entry shows up in
// the comparison instead of vanishing.
QStringList moduleIds(const QJsonArray &nodes)
{
    QStringList out;
    for (const QJsonValue &node : nodes)
        out.append(node[u"module_id"].toString());
    return out;
}

} // namespace

// Checks how replies and saved layouts turn into what the dashboard shows, and how edits turn back
// into a layout document. dashGridOrderFromLayout is tested alone and then supplies the tile order
// for both save cases, so a failure there can surface in the save slots too. Replies are written
// as JSON text, keeping absent keys, wrong types and null documents easy to express. The export
// cases go from reply to name and bytes, and the last slot writes real files in a temporary
// folder.
class TstOwnerDashboardRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only the hour is passed; the minutes in the row names show which side of a boundary the hour
    // stands for. Noon begins at 12, evening at 17, and hour 0 already counts as morning.
    void greeting_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("text");
        QTest::newRow("11:59") << 11 << u"בוקר טוב"_s;
        QTest::newRow("12:00") << 12 << u"צהריים טובים"_s;
        QTest::newRow("16:59") << 16 << u"צהריים טובים"_s;
        QTest::newRow("17:00") << 17 << u"ערב טוב"_s;
        QTest::newRow("midnight") << 0 << u"בוקר טוב"_s;
    }
    void greeting()
    {
        QFETCH(int, hour);
        QFETCH(QString, text);
        QCOMPARE(greetingForHour(hour), text);
    }

    // 15 December 2026 is a Tuesday, so the weekday and the month name are both checked in Hebrew.
    // The fixed date keeps the result independent of the day the test runs.
    void greetingDateIsHebrew() { QCOMPARE(greetingDateLine(QDate(2026, 12, 15)), u"יום שלישי, 15 דצמבר 2026"_s); }

    void tileOrder_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QStringList>("order");
        // All seven tiles in default order. In each row below, tiles the layout does not place
        // follow in this order.
        const QStringList defaults{u"employees"_s, u"children"_s, u"sick"_s,    u"classes"_s,
                                   u"unpaid"_s,    u"leave"_s,    u"messages"_s};
        // An empty text stands for no document at all; the slot turns it into nullopt.
        QTest::newRow("no layout") << QByteArray() << defaults;
        QTest::newRow("nodes not a list")
            << QByteArray(R"({"surfaces":{"owner_global_module_grid":{"nodes":{}}}})") << defaults;
        // The two saved tiles lead in their saved order, then the other five follow in default
        // order.
        QTest::newRow("messages, children") << QByteArray(R"({"surfaces":{"owner_global_module_grid":{"nodes":[
                 {"module_id":"dash_tile_messages"},{"module_id":"dash_tile_children"}]}}})")
                                            << QStringList{u"messages"_s, u"children"_s, u"employees"_s, u"sick"_s,
                                                           u"classes"_s,  u"unpaid"_s,   u"leave"_s};
        // A hidden node does not place its tile, but does not remove it either: sick comes back
        // after children, its usual neighbour.
        QTest::newRow("hidden sick keeps its default turn")
            << QByteArray(R"({"surfaces":{"owner_global_module_grid":{"nodes":[
                 {"module_id":"dash_tile_sick","visible":false},{"module_id":"dash_tile_leave"}]}}})")
            << QStringList{u"leave"_s,   u"employees"_s, u"children"_s, u"sick"_s,
                           u"classes"_s, u"unpaid"_s,    u"messages"_s};
        // Only dash_tile_children counts, and only once. classes lacks the prefix and so is no
        // tile id; the number 7 and the numeric module_id are skipped.
        QTest::newRow("duplicates, strangers and junk")
            << QByteArray(R"({"surfaces":{"owner_global_module_grid":{"nodes":[
                 {"module_id":"dash_tile_children"},{"module_id":"classes"},7,{"module_id":3},
                 {"module_id":"dash_tile_children"}]}}})")
            << QStringList{u"children"_s, u"employees"_s, u"sick"_s,    u"classes"_s,
                           u"unpaid"_s,   u"leave"_s,     u"messages"_s};
        // The editor knows four of the seven tiles; sick, classes and unpaid are added behind
        // them.
        QTest::newRow("the layout editor's four")
            << QByteArray(R"({"surfaces":{"owner_global_module_grid":{"nodes":[
                 {"module_id":"dash_tile_employees"},{"module_id":"dash_tile_children"},
                 {"module_id":"dash_tile_leave"},{"module_id":"dash_tile_messages"}]}}})")
            << QStringList{u"employees"_s, u"children"_s, u"leave"_s, u"messages"_s,
                           u"sick"_s,      u"classes"_s,  u"unpaid"_s};
    }
    void tileOrder()
    {
        QFETCH(QByteArray, layout);
        QFETCH(QStringList, order);
        // An empty text must become nullopt here, because parsing it would give an empty object,
        // which is a different input.
        const std::optional<QJsonObject> effective =
            layout.isEmpty() ? std::nullopt : std::optional(QJsonDocument::fromJson(layout).object());
        QCOMPARE(shortIds(dashGridOrderFromLayout(effective)), order);
    }

    void tileValues()
    {
        // Without a record every value is 0.
        QStringList empty;
        // The first two tiles show present/total, hence 0/0; the other five show a single count.
        for (const QString &id : defaultTileIds())
            empty.append(tileView(id, std::nullopt).value);
        QCOMPARE(empty, (QStringList{u"0/0"_s, u"0/0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));

        // The nested reply carries only four extra figures: the others read 0.
        const DashboardData nested = DashboardData::fromJson(jsonObject(R"({"stats":{
            "children":{"total":12,"present":9},"employees":{"total":5,"present":4},
            "classes":3,"pending_leave_requests":2,"unread_messages":6,"sick":1}})"));
        QStringList values;
        for (const QString &id : defaultTileIds())
            values.append(tileView(id, nested).value);
        // Leave reads 2 and messages 6, but the sick 1 and classes 3 of the nested reply are not
        // used and read 0. Those two tiles are filled from the flat reply's sick_today and
        // classes_count below.
        QCOMPARE(values, (QStringList{u"4/5"_s, u"9/12"_s, u"0"_s, u"0"_s, u"0"_s, u"2"_s, u"6"_s}));
        // The two waiting leave requests make one row, since a row stands for a kind and not for a
        // single request.
        QVERIFY(pendingItems(nested).size() == 1);

        // A present value is shown as it came.
        const DashboardData flat =
            DashboardData::fromJson(jsonObject(R"({"additional_stats":{"sick_today":"3","classes_count":4}})"));
        // The text "3" and the number 4 both end up as display text, without a detour that could
        // change them.
        QCOMPARE(tileView(u"dash_tile_sick"_s, flat).value, u"3"_s);
        QCOMPARE(tileView(u"dash_tile_classes"_s, flat).value, u"4"_s);
    }

    void pendingRows()
    {
        // Runs one reply through parsing and row building, and keeps the texts only.
        const auto rows = [](const char *stats) {
            QStringList out;
            for (const PendingItem &item : pendingItems(DashboardData::fromJson(jsonObject(stats))))
                out.append(item.text);
            return out;
        };
        // A count of zero gives no row at all.
        QCOMPARE(rows(R"({"additional_stats":{"pending_leave_requests":3,"expiring_certificates":0}})"),
                 QStringList{u"3 בקשות חופשה ממתינות לאישור"_s});
        // Leave requests come before certificates. The wording stays the same for a count of 1.
        QCOMPARE(rows(R"({"additional_stats":{"pending_leave_requests":1,"expiring_certificates":2}})"),
                 (QStringList{u"1 בקשות חופשה ממתינות לאישור"_s, u"2 תעודות עומדות לפוג"_s}));
        QVERIFY(rows(R"({"additional_stats":{}})").isEmpty());
        // No record gives no rows, just like a record without counts.
        QVERIFY(pendingItems(std::nullopt).isEmpty());
    }

    void kpiCards_data()
    {
        QTest::addColumn<QByteArray>("kpis");
        QTest::addColumn<int>("card");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("color");
        QTest::addColumn<int>("trend");
        QTest::addColumn<QString>("subtitle");
        // The card number is the index in the returned list: 0 attendance, 1 punctuality, 2
        // invoices, 3 leave, 4 occupancy. Colour and trend are stored as int to match their
        // columns.
        const auto row = [](const char *name, const char *kpis, int card, const QString &value, KpiColor color,
                            Trend trend, const QString &subtitle = {}) {
            QTest::newRow(name) << QByteArray(kpis) << card << value << int(color) << int(trend) << subtitle;
        };
        row("attendance 80", R"({"avg_attendance_pct":80})", 0, u"80%"_s, KpiColor::green, Trend::up);
        // The colour follows the exact value and the text the rounded one: 79.6 prints as 80% but
        // stays orange, because it is below 80. Rounding before the comparison would turn it
        // green.
        row("attendance 79.6", R"({"avg_attendance_pct":79.6})", 0, u"80%"_s, KpiColor::orange, Trend::down);
        // The same at the lower limit: 59.9 prints as 60% and is still red.
        row("attendance 59.9", R"({"avg_attendance_pct":59.9})", 0, u"60%"_s, KpiColor::red, Trend::down);
        // Punctuality needs 90 for green, so 89.99 prints as 90% in orange. Its trend is neutral
        // in both punctuality rows.
        row("punctuality 89.99", R"({"employee_punctuality_pct":89.99})", 1, u"90%"_s, KpiColor::orange,
            Trend::neutral);
        row("invoices none", R"({"unpaid_invoices_count":0,"unpaid_invoices_total":0})", 2, u"0"_s, KpiColor::green,
            Trend::up);
        // The amount appears only as the subtitle, rounded from 980.4 to 980; with no unpaid
        // invoices there is no subtitle.
        row("invoices two", R"({"unpaid_invoices_count":2,"unpaid_invoices_total":980.4})", 2, u"2"_s, KpiColor::orange,
            Trend::down, u"980 ₪"_s);
        row("leave one", R"({"pending_leave_requests":1})", 3, u"1"_s, KpiColor::amber, Trend::neutral);
        // Occupancy has a blue step between orange and green: 65 is orange, 85 blue, 95 green.
        row("occupancy 85", R"({"occupancy_pct":85})", 4, u"85%"_s, KpiColor::blue, Trend::up);
        row("occupancy 95", R"({"occupancy_pct":95})", 4, u"95%"_s, KpiColor::green, Trend::up);
        row("occupancy 65", R"({"occupancy_pct":65})", 4, u"65%"_s, KpiColor::orange, Trend::neutral);
        // No keys at all.
        row("empty attendance", "{}", 0, u"0%"_s, KpiColor::red, Trend::down);
        row("empty punctuality", "{}", 1, u"0%"_s, KpiColor::red, Trend::neutral);
        // Absent figures read as zero. For invoices and leave zero is the good end, so those cards
        // are green, while attendance and punctuality fall to red.
        row("empty invoices", "{}", 2, u"0"_s, KpiColor::green, Trend::up);
        row("empty leave", "{}", 3, u"0"_s, KpiColor::green, Trend::neutral);
        // Occupancy has no red here: even 0% is orange with a neutral trend.
        row("empty occupancy", "{}", 4, u"0%"_s, KpiColor::orange, Trend::neutral);
    }
    void kpiCards()
    {
        QFETCH(QByteArray, kpis);
        QFETCH(int, card);
        QFETCH(QString, value);
        QFETCH(int, color);
        QFETCH(int, trend);
        QFETCH(QString, subtitle);
        // The namespace must be written out, because this slot has the same name and would hide
        // the free function.
        const QList<KpiCardView> cards = owner_dashboard::kpiCards(QJsonDocument::fromJson(kpis).object());
        // All five cards exist even for an empty object, so the index below is valid in every row.
        QCOMPARE(cards.size(), 5);
        const KpiCardView &view = cards.at(card);
        QCOMPARE(view.value, value);
        QCOMPARE(int(view.color), color);
        QCOMPARE(int(view.trend), trend);
        // A card without a subtitle compares as an empty string, the default of the row helper.
        QCOMPARE(view.subtitle.value_or(QString()), subtitle);
    }

    void kpiPeriods()
    {
        QStringList seen{u"week"_s};
        // Each step feeds the last period back in, so three steps must go round the full circle to
        // week.
        for (int i = 0; i < 3; ++i)
            seen.append(nextKpiPeriod(seen.constLast()));
        QCOMPARE(seen, (QStringList{u"week"_s, u"month"_s, u"year"_s, u"week"_s}));
        // An unknown period restarts at week, while its label below is the text itself.
        QCOMPARE(nextKpiPeriod(u"quarter"_s), u"week"_s);
        QCOMPARE(kpiPeriodLabel(u"month"_s), u"חודש"_s);
        QCOMPARE(kpiPeriodLabel(u"quarter"_s), u"quarter"_s);
    }

    void saveWithoutLayout()
    {
        // Saves with no earlier document: six tabs in the given order and the default tiles.
        const QJsonObject doc = layoutSaveDocument(
            std::nullopt,
            {u"attendance_today"_s, u"attendance_detail"_s, u"employees"_s, u"children"_s, u"events"_s, u"reports"_s},
            dashGridOrderFromLayout(std::nullopt));
        QCOMPARE(doc.value(u"layout_version"_s).toInt(), 2);
        QVERIFY(!doc.contains(u"meta"_s));
        const QJsonObject surfaces = doc.value(u"surfaces"_s).toObject();
        // A surface that was not there before is not made up; only the strip and the grid are
        // written.
        QVERIFY(!surfaces.contains(u"owner_drawer"_s));
        const QJsonArray strip = surfaces[u"owner_bottom_nav_strip"][u"nodes"].toArray();
        QCOMPARE(strip.size(), 6);
        // A node is built from the module id alone: node_ plus the id, and order (index + 1) * 10,
        // so 10 for the first.
        QCOMPARE(strip.at(0).toObject(),
                 (QJsonObject{{u"id"_s, u"node_attendance_today"_s},
                              {u"node_type"_s, u"module"_s},
                              {u"module_id"_s, u"attendance_today"_s},
                              {u"order"_s, 10},
                              {u"visible"_s, true}}));
        // Index 5 gives 60, and index 6 of the grid below gives 70.
        QCOMPARE(strip.at(5)[u"order"].toInt(), 60);
        const QJsonArray grid = surfaces[u"owner_global_module_grid"][u"nodes"].toArray();
        QCOMPARE(moduleIds(grid), defaultTileIds());
        QCOMPARE(grid.at(6)[u"order"].toInt(), 70);
    }

    void saveVersion_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<int>("version");
        QTest::newRow("5") << QByteArray(R"({"layout_version":5})") << 5;
        QTest::newRow("1") << QByteArray(R"({"layout_version":1})") << 2;
        // The fraction is cut first, 1.7 to 1, and the minimum then lifts it to 2. In the next row
        // 7.9 becomes 7 and not 8.
        QTest::newRow("1.7") << QByteArray(R"({"layout_version":1.7})") << 2;
        QTest::newRow("7.9") << QByteArray(R"({"layout_version":7.9})") << 7;
        // Text is not read as a number, so "3" counts as absent and gives 2.
        QTest::newRow("text") << QByteArray(R"({"layout_version":"3"})") << 2;
        QTest::newRow("absent") << QByteArray("{}") << 2;
    }
    void saveVersion()
    {
        QFETCH(QByteArray, layout);
        QFETCH(int, version);
        QCOMPARE(layoutVersionForSave(QJsonDocument::fromJson(layout).object()), version);
    }

    // The save replaces the strip and the grid and keeps all else.
    void saveKeepsTheRestOfTheLayout()
    {
        // Each part outside the strip and grid nodes has its own content, so anything lost in the
        // save fails one of the comparisons below.
        const QJsonObject effective = jsonObject(R"({"version":1,"layout_version":3,"meta":{"by":"editor"},
            "sections":{"a":1},"surfaces":{
              "owner_drawer":{"nodes":[{"node_type":"heading","label_he":"ראשי"},{"module_id":"classes"}]},
              "owner_bottom_nav_strip":{"nodes":[{"module_id":"reports"}],"title":"x"},
              "owner_global_module_grid":{"nodes":[{"module_id":"classes"}]},
              "parent_strip":{"nodes":[]}}})");
        QStringList tabs{u"attendance_today"_s, u"attendance_detail"_s, u"employees"_s, u"children"_s, u"events"_s,
                         u"reports"_s};
        // employees goes from index 2 to the front, so the saved strip must show the edited order
        // and not the original one.
        moveItem(tabs, 2, 0);
        QCOMPARE(tabs.first(), u"employees"_s);
        const QJsonObject doc = layoutSaveDocument(effective, tabs, dashGridOrderFromLayout(effective));
        QCOMPARE(doc.value(u"layout_version"_s).toInt(), 3);
        // version is a separate key from layout_version and passes through untouched.
        QCOMPARE(doc.value(u"version"_s).toInt(), 1);
        QCOMPARE(doc.value(u"meta"_s).toObject(), effective.value(u"meta"_s).toObject());
        QCOMPARE(doc.value(u"sections"_s).toObject(), effective.value(u"sections"_s).toObject());
        const QJsonObject surfaces = doc.value(u"surfaces"_s).toObject();
        // Compared as a whole value: the heading without a module must survive, even though the
        // save has no use for it.
        QCOMPARE(surfaces.value(u"owner_drawer"_s), effective[u"surfaces"][u"owner_drawer"]);
        QCOMPARE(surfaces.value(u"parent_strip"_s), effective[u"surfaces"][u"parent_strip"]);
        // Only the nodes inside the strip are replaced; other keys of that surface, such as this
        // title, remain.
        QCOMPARE(surfaces[u"owner_bottom_nav_strip"][u"title"].toString(), u"x"_s);
        QCOMPARE(moduleIds(surfaces[u"owner_bottom_nav_strip"][u"nodes"].toArray()), tabs);
        // The stored grid held only classes, which is no tile id, so the order computed from it is
        // the default one.
        QCOMPARE(moduleIds(surfaces[u"owner_global_module_grid"][u"nodes"].toArray()), defaultTileIds());
    }

    void moveRule()
    {
        QStringList items{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
        // The target counts positions before the removal. Taking a out shifts c from index 2 to 1,
        // so a is inserted at 1. Without that correction it would land behind c.
        moveItem(items, 0, 2); // dropped before "c"
        QCOMPARE(items, (QStringList{u"b"_s, u"a"_s, u"c"_s, u"d"_s}));
        // Moving towards the front needs no correction, as nothing before the target shifts.
        moveItem(items, 3, 0);
        QCOMPARE(items, (QStringList{u"d"_s, u"b"_s, u"a"_s, u"c"_s}));
        // The target may equal the size: 4 becomes 3 after the removal, which is the end.
        moveItem(items, 1, 4); // to the end
        QCOMPARE(items, (QStringList{u"d"_s, u"a"_s, u"c"_s, u"b"_s}));
        // A source outside the list changes nothing.
        moveItem(items, 7, 0);
        QCOMPARE(items, (QStringList{u"d"_s, u"a"_s, u"c"_s, u"b"_s}));
    }

    void editLabels()
    {
        // One entry with a label, one without, and one that is no object: the last two fall back
        // to the id.
        const QJsonObject catalog = jsonObject(R"({"events":{"label_he":"אירועים"},"reports":{"icon":"chart"},"x":3})");
        QCOMPARE(editTabLabel(u"events"_s, catalog), u"אירועים"_s);
        QCOMPARE(editTabLabel(u"reports"_s, catalog), u"reports"_s);
        QCOMPARE(editTabLabel(u"x"_s, catalog), u"x"_s);
    }

    void exportFormatsAndRange()
    {
        // Attendance offers four formats, employees only two of them by count; the order matters
        // as well, since the labels are checked by index.
        QCOMPARE(exportFormats(u"attendance"_s).size(), 4);
        const QList<ExportFormat> employees = exportFormats(u"employees"_s);
        QCOMPARE(employees.size(), 2);
        QCOMPARE(employees.at(0).label, u"Excel (.xlsx)"_s);
        QCOMPARE(employees.at(1).label, u"CSV (.csv)"_s);
        QCOMPARE(exportFormatSheetTitle(u"employees"_s), u"בחר פורמט — דוח עובדים"_s);
        // The range runs from the first of the given day's month to that day. On the 1st both ends
        // are equal.
        const DateRange first = attendanceExportRange(QDate(2027, 3, 1));
        // Joining both ends checks them in one comparison, and a failure prints the whole range.
        QCOMPARE(first.start + u' ' + first.end, u"2027-03-01 2027-03-01"_s);
        const DateRange last = attendanceExportRange(QDate(2027, 3, 31));
        QCOMPARE(last.start + u' ' + last.end, u"2027-03-01 2027-03-31"_s);
    }

    void exportFileNames_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("name");
        QTest::newRow("absent") << QByteArray("{}") << u"report.txt"_s;
        QTest::newRow("not text") << QByteArray(R"({"filename":5})") << u"report.txt"_s;
        QTest::newRow("empty") << QByteArray(R"({"filename":""})") << u"report.txt"_s;
        // The trailing slash leaves nothing after it, so the name counts as empty.
        QTest::newRow("folder only") << QByteArray(R"({"filename":"a/b/"})") << u"report.txt"_s;
        QTest::newRow("dot") << QByteArray(R"({"filename":"."})") << u"report.txt"_s;
        // Only the last part counts, and there "." and ".." name folders, not files.
        QTest::newRow("dot dot") << QByteArray(R"({"filename":"x/.."})") << u"report.txt"_s;
        QTest::newRow("folders") << QByteArray(R"({"filename":"../../etc/r.csv"})") << u"r.csv"_s;
        // The raw string keeps the doubled backslashes for JSON, which reads each pair as one.
        // Backslashes separate folders just like slashes.
        QTest::newRow("backslashes") << QByteArray(R"({"filename":"C:\\tmp\\r.xlsx"})") << u"r.xlsx"_s;
        // A name with letters outside ASCII is kept as it is.
        QTest::newRow("plain") << QByteArray(R"({"filename":"דוח.csv"})") << u"דוח.csv"_s;
    }
    void exportFileNames()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, name);
        QCOMPARE(exportFileName(QJsonDocument::fromJson(reply).object().value(u"filename"_s)), name);
    }

    void exportContent_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("bytes"); // empty: no file
        QTest::addColumn<QString>("type");
        QTest::newRow("csv") << QByteArray(R"({"export_csv":"abc"})") << QByteArray("abc")
                             << u"text/csv; charset=utf-8"_s;
        // With both present the CSV text is taken and the spreadsheet ignored.
        QTest::newRow("csv wins") << QByteArray(R"({"export_csv":"a","export_xlsx_base64":"Yg=="})") << QByteArray("a")
                                  << u"text/csv; charset=utf-8"_s;
        // Four base64 characters decode to three bytes, the expected PK\x03.
        QTest::newRow("xlsx") << QByteArray(R"({"export_xlsx_base64":"UEsD"})") << QByteArray("PK\x03")
                              << u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s;
        // Text that is not base64 gives no file, rather than an empty one.
        QTest::newRow("bad base64") << QByteArray(R"({"export_xlsx_base64":"@@@"})") << QByteArray() << QString();
        QTest::newRow("word") << QByteArray(R"({"export_html":"<p>","format":"doc"})") << QByteArray("<p>")
                              << u"application/msword"_s;
        // The pdf format still delivers the HTML text, typed as text/html; the bytes are not
        // converted.
        QTest::newRow("print") << QByteArray(R"({"export_html":"<p>","format":"pdf"})") << QByteArray("<p>")
                               << u"text/html"_s;
        // A type named in the reply wins over the one derived from the format, which would be
        // application/msword.
        QTest::newRow("own type") << QByteArray(R"({"export_html":"<p>","mime_type":"text/x","format":"doc"})")
                                  << QByteArray("<p>") << u"text/x"_s;
        // A number under export_csv is not text and counts as absent.
        QTest::newRow("nothing") << QByteArray(R"({"export_csv":3})") << QByteArray() << QString();
    }
    void exportContent()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        const std::optional<ExportFile> file = exportFileFromReply(QJsonDocument::fromJson(reply).object());
        // Empty expected bytes mean that no file may come back. The check comes first because the
        // optional must not be read when it holds nothing.
        QCOMPARE(file.has_value(), !bytes.isEmpty());
        if (!file)
            return;
        QCOMPARE(file->bytes, bytes);
        QCOMPARE(file->mimeType, type);
    }

    // Exports land in a folder only the user may enter, replacing an earlier
    // file of the same name, never following a planted link.
    void privateFile()
    {
        // The folder and all in it are deleted when this object goes out of scope, so it has to
        // live until the last check.
        QTemporaryDir root;
        const QString folder = root.filePath(u"exports"_s);
        // The first content is longer than the second, so leftovers would show if the file were
        // overwritten without being cut to length. This first call also has to create the folder.
        auto written = writePrivateFile(folder, u"report.txt"_s, "old content");
        // The result holds a WrittenFile on success and a QString when the write is refused.
        QVERIFY(std::holds_alternative<WrittenFile>(written));
        written = writePrivateFile(folder, u"report.txt"_s, "abc");
        QVERIFY(std::holds_alternative<WrittenFile>(written));
        const QString path = std::get<WrittenFile>(written).path;
        QCOMPARE(path, folder + u"/report.txt"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("abc"));
        // In Qt's permission flags 0x0077 covers group and others, and both must have none. The
        // owner's bits lie outside the mask and are not compared.
        QCOMPARE(QFile::permissions(folder) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());

        const QString target = root.filePath(u"victim"_s);
        // The link points to a file that does not exist, so writing through it would create
        // victim. The write must succeed all the same, and victim must still be missing
        // afterwards.
        QVERIFY(QFile::link(target, folder + u"/r.csv"_s));
        QVERIFY(std::holds_alternative<WrittenFile>(writePrivateFile(folder, u"r.csv"_s, "x")));
        QVERIFY(!QFile::exists(target));

        // writePrivateFile checks the name itself and does not count on exportFileName having been
        // called first.
        QVERIFY(std::holds_alternative<QString>(writePrivateFile(folder, u".."_s, "x")));
        // A folder that is a link to elsewhere is refused.
        const QString elsewhere = root.filePath(u"elsewhere"_s);
        // The folder behind the link really exists, so the refusal comes from the link and not
        // from a missing target.
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere, root.filePath(u"linked"_s)));
        QVERIFY(std::holds_alternative<QString>(writePrivateFile(root.filePath(u"linked"_s), u"a"_s, "x")));
        QVERIFY(!QFile::exists(elsewhere + u"/a"_s));
    }
};

NUVELA_TEST_GUILESS_MAIN(TstOwnerDashboardRules)
#include "tst_owner_dashboard_rules.moc"
