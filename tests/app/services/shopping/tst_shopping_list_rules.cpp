// The shopping list without a window: the items sent (trimmed labels,
// numbers read with a decimal comma, nothing for letters), the document
// read leniently, the rows a search and a filter show and their groups, the
// selection after a row goes, the history's snapshot and title, and the
// plain-text and CSV exports.

#include "services/shopping/shopping_list_rules.h"

#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::shopping;

namespace {

// The last two fields, the weight note and the vendor, stay empty here; a test that needs them
// builds Line directly, in the same field order.
Line row(const QString &category, const QString &label, const QString &qty = {}, const QString &price = {})
{
    return Line{category, label, qty, price, {}, {}};
}

// The indices are positions in the full list, not in the visible rows, and at() asserts on one out
// of range in a debug build.
QList<QString> labelsOf(const QList<Line> &lines, const QList<int> &indices)
{
    QList<QString> out;
    for (int i : indices)
        out.append(lines.at(i).label);
    return out;
}

} // namespace

// Each private slot is one test that Qt Test finds through the meta-object. A failed QCOMPARE or
// QVERIFY returns from the slot, so the checks after it in that slot do not run.
class TestShoppingListRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void itemsSent()
    {
        // The row with the empty label is dropped, but it still uses up a position: the two rows
        // kept carry sort_order 1 and 2, not 0 and 1.
        QList<Line> lines{row(u"dry_food"_s, u""_s, u"3"_s), row(u"dry_food"_s, u"a"_s, u"2,5"_s, u"10"_s),
                          Line{u"cleaning"_s, u" b "_s, u"2"_s, u"abc"_s, u"  1 kg "_s, u" "_s}};
        const QJsonArray items = itemsPayload(lines);
        QCOMPARE(items.size(), 2);
        const QJsonObject first = items.at(0).toObject();
        QCOMPARE(first.value(u"label"_s).toString(), u"a"_s);
        QCOMPARE(first.value(u"sort_order"_s).toInt(), 1);
        QCOMPARE(first.value(u"qty"_s).toDouble(), 2.5);
        QCOMPARE(first.value(u"price"_s).toDouble(), 10.0);
        // An empty note leaves its key out of the item; it is not sent as empty text.
        QVERIFY(!first.contains(u"weight_note"_s));
        const QJsonObject second = items.at(1).toObject();
        QCOMPARE(second.value(u"label"_s).toString(), u"b"_s);
        QCOMPARE(second.value(u"category"_s).toString(), u"cleaning"_s);
        QCOMPARE(second.value(u"sort_order"_s).toInt(), 2);
        // "2" goes out as a real number; letters are left out without a word.
        QVERIFY(second.value(u"qty"_s).isDouble());
        QCOMPARE(second.value(u"qty"_s).toDouble(), 2.0);
        QVERIFY(!second.contains(u"price"_s));
        QCOMPARE(second.value(u"weight_note"_s).toString(), u"1 kg"_s);
        // The vendor is a single blank, which trims to nothing, so its key is left out as well.
        QVERIFY(!second.contains(u"vendor"_s));
        // Qt writes a whole double without a fraction, so 2.0 reaches the wire as 2.
        QCOMPARE(QJsonDocument(QJsonObject{{u"qty"_s, 2.0}}).toJson(QJsonDocument::Compact), QByteArray("{\"qty\":2}"));
    }

    void documentRead()
    {
        // The reply mixes types on purpose: a label that is a number, an item that is not an
        // object, and categories that are missing, null or numeric.
        const QJsonObject reply{
            {u"category_labels"_s, QJsonObject{{u"dry_food"_s, u"מזון יבש"_s}, {u"n"_s, 5}}},
            {u"items"_s,
             QJsonArray{QJsonObject{{u"label"_s, u"x"_s}, {u"daycare_id"_s, u"x"_s}, {u"qty"_s, 2.5}},
                        QJsonObject{{u"category"_s, QJsonValue::Null}, {u"daycare_id"_s, QJsonValue::Null}}, 7,
                        QJsonObject{{u"category"_s, 12}, {u"daycare_id"_s, u"17"_s}, {u"price"_s, 4}},
                        QJsonObject{{u"daycare_id"_s, 99}}}}};
        const Document doc = readDocument(reply);
        QVERIFY(doc.labels);
        QCOMPARE(doc.labels->value(u"n"_s), u"5"_s);
        // Five entries give four rows, because the bare 7 is skipped. The rows after it move up,
        // so the numeric category 12 is found at index 2.
        QCOMPARE(doc.lines.size(), 4);
        QCOMPARE(doc.lines.at(0).category, u"custom"_s);
        QCOMPARE(doc.lines.at(0).qty, u"2.5"_s);
        QCOMPARE(doc.lines.at(1).category, u"custom"_s);
        QCOMPARE(doc.lines.at(2).category, u"12"_s);
        QCOMPARE(doc.lines.at(2).price, u"4"_s);
        // The first daycare_id that reads as a number wins: "x" and null are passed over, "17" is
        // taken, and the later 99 is ignored.
        QCOMPARE(doc.daycareId, std::optional<qint64>(17));

        // No labels: the old ones stay; items that are not a list: no rows.
        const Document bare = readDocument(QJsonObject{{u"items"_s, QJsonObject{{u"a"_s, 1}}}});
        QVERIFY(!bare.labels);
        QVERIFY(bare.lines.isEmpty());
        QVERIFY(!bare.daycareId);
        // Labels that are not an object count as no labels at all, so this is empty too.
        QVERIFY(!readDocument(QJsonObject{{u"category_labels"_s, u"x"_s}}).labels);
    }

    void searchFilterSortAndGroups()
    {
        const Labels labels{{u"dry_food"_s, u"מזון יבש"_s}, {u"dairy"_s, u"Milk Things"_s}};
        const QList<Line> lines{row(u"dry_food"_s, u"אורז"_s), row(u"dairy"_s, u"גבינה"_s),
                                row(u"custom"_s, u"Balloons"_s), row(u"other"_s, u" בננה"_s),
                                row(u"dairy"_s, u"אבקה"_s)};
        // The search text is trimmed and compared without regard to case.
        QCOMPARE(displayIndices(lines, labels, u"  BALLOONS "_s, std::nullopt, Sort::savedOrder), QList<int>{2});
        // The title of this category is Hebrew, so the match can only come from its key.
        QCOMPARE(displayIndices(lines, labels, u"dry_food"_s, std::nullopt, Sort::savedOrder), QList<int>{0});
        // Here the title "Milk Things" matches, which brings in both dairy rows although neither
        // label contains the word.
        QCOMPARE(displayIndices(lines, labels, u"milk"_s, std::nullopt, Sort::savedOrder), (QList<int>{1, 4}));
        // "custom" shows only that key, not keys without a label.
        QCOMPARE(displayIndices(lines, labels, {}, u"custom"_s, Sort::savedOrder), QList<int>{2});
        // By label the blank before "בננה" does not count; by category it does.
        QCOMPARE(labelsOf(lines, displayIndices(lines, labels, {}, std::nullopt, Sort::byLabel)),
                 (QList<QString>{u"Balloons"_s, u"אבקה"_s, u"אורז"_s, u" בננה"_s, u"גבינה"_s}));
        // This sort goes by key, not by title: custom, dairy, dry_food, other. Inside dairy the
        // label decides, so row 4 comes before row 1.
        QCOMPARE(displayIndices(lines, labels, {}, std::nullopt, Sort::byCategory), (QList<int>{2, 4, 1, 0, 3}));

        // Groups follow the title whatever the sort: "Milk Things", "custom", "other", "מזון יבש".
        for (Sort sort : {Sort::savedOrder, Sort::byLabel, Sort::byCategory}) {
            // groupsOf gets the indices already filtered and sorted, and puts the groups
            // themselves in title order. That order is case-sensitive: the capital M of "Milk
            // Things" sorts before the c of "custom".
            const QList<Group> groups = groupsOf(lines, labels, displayIndices(lines, labels, {}, std::nullopt, sort));
            QStringList keys;
            for (const Group &group : groups)
                keys.append(group.category);
            QCOMPARE(keys, (QStringList{u"dairy"_s, u"custom"_s, u"other"_s, u"dry_food"_s}));
        }
        QCOMPARE(categoryTitle(labels, u"other"_s), u"other"_s);
    }

    void selectionAfterRemovalMovesUp()
    {
        // The indices above the removed row drop by one, so 3 and 4 become 2 and 3, while 1 stays.
        QCOMPARE(selectionAfterRemoval(QSet<int>{1, 3, 4}, 2), (QSet<int>{1, 2, 3}));
        // The removed row leaves the selection; its index does not pass to the row that takes its
        // place.
        QCOMPARE(selectionAfterRemoval(QSet<int>{0, 2}, 2), QSet<int>{0});
        QCOMPARE(healthTemplate().size(), 17);
        QCOMPARE(cleaningPreset().size(), 16);
    }

    void historySnapshotsAndTitles()
    {
        const QDateTime at(QDate(2026, 3, 4), QTime(9, 5, 7, 250));
        const QJsonArray items{QJsonObject{{u"label"_s, u"a"_s}}};
        // A name made only of blanks counts as no name, so the title below is the date alone.
        const QJsonObject blank = historySnapshot(items, u"   "_s, at);
        QVERIFY(!blank.contains(u"list_name"_s));
        // The time is saved with milliseconds and without an offset, while the title shows it only
        // to the minute.
        QCOMPARE(blank.value(u"saved_at"_s).toString(), u"2026-03-04T09:05:07.250"_s);
        QCOMPARE(historyTitle(blank), u"04/03/2026 09:05"_s);
        QCOMPARE(historyTitle(historySnapshot(items, u" שבוע א "_s, at)), u"שבוע א — 04/03/2026 09:05"_s);
        // A time that cannot be parsed is shown as it was saved.
        QCOMPARE(historyTitle(QJsonObject{{u"saved_at"_s, u"yesterday"_s}}), u"yesterday"_s);
        QCOMPARE(historyTitle(QJsonObject{{u"list_name"_s, u"n"_s}}), u"n"_s);
        QCOMPARE(historyTitle(QJsonObject{}), u"גרסה"_s);

        QList<QJsonObject> history;
        // Each snapshot goes in at the front and the list stops at 15, so after sixteen of them 15
        // is first and the oldest, 0, has dropped out.
        for (int i = 0; i < 16; ++i)
            history = withSnapshot(history, QJsonObject{{u"n"_s, i}});
        QCOMPARE(history.size(), 15);
        QCOMPARE(history.first().value(u"n"_s).toInt(), 15);
        QCOMPARE(history.last().value(u"n"_s).toInt(), 1);
        QCOMPARE(readHistory(historyText(history))->size(), 15);
        // Entries that are not objects are skipped one by one, but text that is not an array gives
        // no history at all.
        QCOMPARE(readHistory(u"[1, {\"a\":1}]"_s)->size(), 1);
        QVERIFY(!readHistory(u"{}"_s));
        // Stored data is looked up by this exact text, so a changed prefix would no longer find
        // what was saved under it.
        QCOMPARE(historyPrefsKey(7), u"nuvela_shopping_list_history_7"_s);
        QCOMPARE(favoritesPrefsKey(7), u"nuvela_shopping_list_favorites_7"_s);
    }

    void exports()
    {
        const Labels labels{{u"dry_food"_s, u"מזון יבש"_s}};
        // One row is priced, one has a label with a comma, quotes and a line break, and one has a
        // blank label.
        QList<Line> lines{row(u"dry_food"_s, u"אורז"_s, u"3"_s, u"2,5"_s),
                          Line{u"x"_s, u"a,\"b\"\nc"_s, {}, u"abc"_s, u"w"_s, u"v v"_s}, row(u"dry_food"_s, u" "_s)};
        const QDateTime now(QDate(2026, 1, 2), QTime(8, 30));
        const QString text = exportText(lines, labels, {0, 1, 2}, now);
        const QStringList textLines = text.split(u'\n');
        QCOMPARE(textLines.at(0), u"רשימת קניות — 02/01/2026 08:30"_s);
        QCOMPARE(textLines.at(1), u"---"_s);
        QCOMPARE(textLines.at(2), u"מזון יבש: אורז x3 - 2,5₪"_s);
        // The line break inside the label is kept in plain text, so this one row takes up two
        // lines.
        QCOMPARE(textLines.at(3), u"x: a,\"b\""_s);
        // With no quantity there is no "x" part. A price that is not a number is still printed as
        // typed, but it adds nothing to the total.
        QCOMPARE(textLines.at(4), u"c - abc₪ (w) [ספק: v v]"_s);
        // The blank row gives no line, so the separator follows directly.
        QCOMPARE(textLines.at(5), u"---"_s);
        // The total is quantity times price, 3 x 2.5 = 7.50, written with a point although the row
        // above keeps its typed comma.
        QCOMPARE(textLines.at(6), u"סה\"כ: 7.50₪"_s);
        QVERIFY(text.endsWith(u'\n'));
        // No valid price: no total line.
        QVERIFY(!exportText(lines, labels, {1}, now).contains(u"סה\"כ"_s));

        // Rows come out in the order of the indices passed, here the second line before the first.
        const QString csv = exportCsv(lines, labels, {1, 0});
        QVERIFY(csv.toUtf8().startsWith("\xEF\xBB\xBF"));
        QCOMPARE(csv.split(u'\n').first(), QString(QChar(0xFEFF)) + u"קטגוריה,פריט,כמות,מחיר,משקל/הערה,ספק"_s);
        // A field with a comma, a quote or a line break is quoted and its quotes are doubled, so
        // the break stays inside the field.
        QVERIFY(csv.contains(u"\nx,\"a,\"\"b\"\"\nc\",,abc,w,v v\n"_s));
        // The price is quoted for its decimal comma. No line break follows the last row.
        QVERIFY(csv.endsWith(u"\nמזון יבש,אורז,3,\"2,5\",,"_s));
        QVERIFY(hasRowLines(lines, {0}));
        QVERIFY(!hasRowLines(lines, {2}));
        // With no rows the header is still written, which is why hasRowLines is a separate
        // question.
        QCOMPARE(exportCsv(lines, labels, {}), QString(QChar(0xFEFF)) + u"קטגוריה,פריט,כמות,מחיר,משקל/הערה,ספק"_s);
    }
};

// The .moc included below holds the meta-object code for a Q_OBJECT class declared in a .cpp file;
// without it the test does not link.
NUVELA_TEST_GUILESS_MAIN(TestShoppingListRules)
#include "tst_shopping_list_rules.moc"
