// The daily schedule's rules without a screen: depth over broken and
// looping parent chains, moves among siblings, the ids a reorder sends, the
// nesting targets, the times as read and shown, the editor's and the
// extraction's bodies, and which segment ended, runs now and comes next.

#include "services/calendars/daily_schedule_rules.h"

#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
namespace ds = nuvela::daily_schedule;

namespace {

// Text that does not parse gives an empty array, so a typo in a test's JSON looks like a schedule
// without entries.
QJsonArray parseEntries(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// An entry without a numeric id shows up as 0, so it stays visible in a comparison of orders.
QList<qint64> entryIdsOf(const QJsonArray &entries)
{
    QList<qint64> out;
    for (const QJsonValue &entry : entries)
        out.append(entry.toObject().value(u"id"_s).toInteger());
    return out;
}

// Keeps the order of the text, unlike sortedByStartText, and turns anything that is not an object
// into an empty one.
QList<QJsonObject> entryObjects(const char *text)
{
    QList<QJsonObject> out;
    for (const QJsonValue &entry : parseEntries(text))
        out.append(entry.toObject());
    return out;
}

} // namespace

class TstDailyScheduleRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void depthFollowsOnlyRealParents()
    {
        // Covers a chain of three, a parent that is not in the list, two entries that are each
        // other's parent, a parent id given as text, a parent of 0 and an element that is not an
        // object.
        const QJsonArray entries = parseEntries(R"([
            {"id": 1}, {"id": 2, "parent_id": 1}, {"id": 3, "parent_id": 2},
            {"id": 4, "parent_id": 99}, {"id": 5, "parent_id": 6}, {"id": 6, "parent_id": 5},
            {"id": 7, "parent_id": "1"}, {"id": 8, "parent_id": 0}, "text", {"id": "9", "parent_id": 1}])");
        // In the loop, entry 5 counts its parent 6 and stops on coming back to itself, so both get
        // depth 1. The parent id "1" is text and does not count, while the entry with the text id
        // "9" still gets depth 1 from its numeric parent.
        QCOMPARE(ds::depths(entries), (QList<int>{0, 1, 2, 0, 1, 1, 0, 0, 0, 1}));
    }

    void movesStayAmongSiblings()
    {
        // The top-level siblings sit at indexes 0, 2 and 4. Index 1 and index 3 are only children
        // of different parents, so neither has anywhere to go.
        const QJsonArray entries = parseEntries(R"([
            {"id": 1}, {"id": 2, "parent_id": 1}, {"id": 3}, {"id": 4, "parent_id": 3}, {"id": 5}])");
        QVERIFY(!ds::moveWithinSiblings(entries, 0, true)); // the first top-level entry up
        QVERIFY(!ds::moveWithinSiblings(entries, 4, false)); // the last sibling down
        QVERIFY(!ds::moveWithinSiblings(entries, 1, true)); // an only child
        // A parent moves down alone, past its next sibling; its sub-item stays.
        QCOMPARE(entryIdsOf(*ds::moveWithinSiblings(entries, 0, false)), (QList<qint64>{2, 3, 1, 4, 5}));
        // Moving up lands in front of the previous sibling, id 3, and not just above the
        // neighbouring row, id 4, which is that sibling's child.
        QCOMPARE(entryIdsOf(*ds::moveWithinSiblings(entries, 4, true)), (QList<qint64>{1, 2, 5, 3, 4}));
        // The reorder sends only ids above 0.
        QCOMPARE(ds::reorderIds(parseEntries(R"([{"id": 3}, {"id": 0}, {"id": "4"}, 7, {"id": -2}, {"id": 5}])")),
                 (QList<qint64>{3, 5}));
    }

    void nestingTargets()
    {
        const QJsonArray entries = parseEntries(R"([
            {"id": 1}, {"id": 2, "parent_id": 1}, {"id": 3, "parent_id": 2}, {"title": "no id"}, {"id": 5, "parent_id": 42}])");
        QVERIFY(!ds::indentChange(entries, 0)); // the first entry sends nothing
        // The target is the id of the row directly above, here 2, whatever that row's own depth.
        QCOMPARE(ds::indentChange(entries, 2)->parentId, 2); // under the one above, a sub-item itself
        // The entry itself has no id, so there is nothing to send a change for.
        QVERIFY(!ds::indentChange(entries, 3));
        QVERIFY(!ds::indentChange(entries, 4)); // the entry above has no id
        // Outdenting goes to the grandparent: entry 3 sits under 2, which sits under 1, so the new
        // parent is 1.
        QCOMPARE(ds::outdentChange(entries, 2)->parentId, 1);
        // The parent is at top level already, and 0 is the value that stands for no parent.
        QCOMPARE(ds::outdentChange(entries, 1)->parentId, 0);
        QCOMPARE(ds::outdentChange(entries, 4)->parentId, 0); // its parent is not in the list
        // An entry at top level cannot go further out, which gives no value. That differs from a
        // parentId of 0, which is a change to send.
        QVERIFY(!ds::outdentChange(entries, 0));
    }

    void timesAsReadAndShown()
    {
        // A one-digit hour is accepted and whatever follows the minutes is ignored.
        QCOMPARE(ds::leadingTime(u"8:05:00"_s), QTime(8, 5));
        QCOMPARE(ds::leadingTime(u"23:59"_s), QTime(23, 59));
        QVERIFY(!ds::leadingTime(u"25:00"_s));
        // The time has to begin at the first character; a leading blank is not skipped.
        QVERIFY(!ds::leadingTime(u" 8:00"_s));
        QVERIFY(!ds::leadingTime(QJsonValue()));
        const QJsonObject entry{{u"start_time"_s, u"8:05:00"_s}, {u"end_time"_s, u"later"_s}};
        // Only a side that reads as a time is padded. The other is shown as it was stored.
        QCOMPARE(ds::paddedRange(entry), u"08:05 – later"_s);
        // The raw form does not pad 9:00, and it keeps the dash when the start is missing.
        QCOMPARE(ds::rawRange(QJsonObject{{u"end_time"_s, u"9:00"_s}}), u" – 9:00"_s);
    }

    void bodiesOfTheEditorAndTheExtraction()
    {
        const QJsonObject existing{{u"id"_s, 17}, {u"class_id"_s, 4}, {u"start_time"_s, u"8:05:00"_s}};
        // The last two arguments are the class and the date of the screen. The class 2 serves only
        // as a fallback, because the entry already has class 4.
        QJsonObject body = ds::editorSaveBody(existing, QTime(8, 5), QTime(7, 0), u"  ארוחה  "_s, u"meal"_s, u" a "_s,
                                              u""_s, std::optional<qint64>(2), std::nullopt);
        QCOMPARE(body.value(u"id"_s).toInteger(), 17);
        QCOMPARE(body.value(u"start_time"_s).toString(), u"08:05"_s);
        QCOMPARE(body.value(u"end_time"_s).toString(), u"07:00"_s); // before the start, as typed
        QCOMPARE(body.value(u"title"_s).toString(), u"ארוחה"_s);
        // Unlike the title, the description keeps its outer blanks.
        QCOMPARE(body.value(u"description"_s).toString(), u" a "_s);
        QCOMPARE(body.value(u"class_id"_s).toInteger(), 4); // its own class wins
        QVERIFY(!body.contains(u"schedule_date"_s));
        // A new entry: without an existing one and without a class, id and class_id are both sent
        // as 0, and the date is included because one was given.
        body = ds::editorSaveBody({}, QTime(9, 0), QTime(10, 0), u"x"_s, u"custom"_s, {}, {}, std::nullopt,
                                  u"2026-12-20"_s);
        QCOMPARE(body.value(u"id"_s).toInteger(), 0);
        QCOMPARE(body.value(u"class_id"_s).toInteger(), 0);
        QCOMPARE(body.value(u"schedule_date"_s).toString(), u"2026-12-20"_s);

        // Extracted data may have the wrong kinds of values: the number 5 becomes a text, and a
        // missing activity type becomes custom.
        const QJsonObject extracted = ds::extractedSaveBody(QJsonObject{{u"title"_s, 5}}, std::nullopt);
        QCOMPARE(extracted.value(u"title"_s).toString(), u"5"_s);
        QCOMPARE(extracted.value(u"activity_type"_s).toString(), u"custom"_s);
        QCOMPARE(extracted.value(u"class_id"_s).toInteger(), 0);
        QVERIFY(!extracted.contains(u"schedule_date"_s));
    }

    void classIdsOfTheUserMap()
    {
        QCOMPARE(ds::classIdOf(3), 3);
        QCOMPARE(ds::classIdOf(u"7"_s), 7);
        // Zero means no class, whether it comes as a number or as text.
        QVERIFY(!ds::classIdOf(u"0"_s));
        QVERIFY(!ds::classIdOf(0));
        QVERIFY(!ds::classIdOf(u"x"_s));
        QVERIFY(!ds::classIdOf(QJsonValue()));
    }

    void bracketNow_data()
    {
        QTest::addColumn<int>("now");
        QTest::addColumn<int>("ended");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("next");
        // Segments 08:00–09:00 and 09:00–10:00; -1 for none.
        QTest::newRow("07:59") << 7 * 60 + 59 << -1 << -1 << 0;
        // A segment holds its start but not its end: at minute 540 the first has ended and the
        // second is running, so they never overlap at the border.
        QTest::newRow("09:00") << 9 * 60 << 0 << 1 << -1;
        QTest::newRow("10:30") << 10 * 60 + 30 << 1 << -1 << -1;
    }
    void bracketNow()
    {
        QFETCH(int, now);
        QFETCH(int, ended);
        QFETCH(int, current);
        QFETCH(int, next);
        // The entries are given in reverse order, so the expected indexes hold only after sorting:
        // 0 is the 08:00 segment.
        const QList<QJsonObject> entries =
            ds::sortedByStartText(parseEntries(R"([{"start_time": "09:00", "end_time": "10:00"},
                                             {"start_time": "08:00", "end_time": "09:00"}])"));
        const ds::Bracket bracket = ds::bracketNow(entries, now);
        // Index 0 is a valid answer, so -1 stands for an empty optional.
        QCOMPARE(bracket.lastEnded.value_or(-1), ended);
        QCOMPARE(bracket.current.value_or(-1), current);
        QCOMPARE(bracket.next.value_or(-1), next);
    }

    void laterStartWinsAndTextOrderIsKept()
    {
        // "9:00" sorts after "10:00" by text; now and next still go by minutes.
        const QList<QJsonObject> sorted = ds::sortedByStartText(parseEntries(R"([
            {"title": "nine", "start_time": "9:00", "end_time": "9:30"},
            {"title": "ten", "start_time": "10:00", "end_time": "11:00"},
            {"title": "long", "start_time": "08:00", "end_time": "12:00"}, "skip"])"));
        QCOMPARE(sorted.size(), 3);
        QCOMPARE(sorted.at(0).value(u"title"_s).toString(), u"long"_s);
        QCOMPARE(sorted.at(1).value(u"title"_s).toString(), u"ten"_s);
        // Compared as text, "0" comes before "1" and "1" before "9", so 9:00 ends up last.
        QCOMPARE(sorted.at(2).value(u"title"_s).toString(), u"nine"_s);
        ds::Bracket bracket = ds::bracketNow(sorted, 8 * 60 + 30);
        QCOMPARE(sorted.at(*bracket.current).value(u"title"_s).toString(), u"long"_s);
        // At minute 510 both nine (540) and ten (600) are still to come. The nearer one wins
        // although it stands later in the list.
        QCOMPARE(sorted.at(*bracket.next).value(u"title"_s).toString(), u"nine"_s);
        // Two segments holding now: the later by start shows.
        bracket = ds::bracketNow(sorted, 10 * 60 + 15);
        // Minute 615 lies in long (480 to 720) and in ten (600 to 660); ten started later, so it
        // is the current one.
        QCOMPARE(sorted.at(*bracket.current).value(u"title"_s).toString(), u"ten"_s);
        QCOMPARE(sorted.at(*bracket.lastEnded).value(u"title"_s).toString(), u"nine"_s);
        // An end that does not read counts as ended at minute 0.
        bracket = ds::bracketNow(entryObjects(R"([{"start_time": "08:00", "end_time": "?"}])"), 9 * 60);
        QVERIFY(!bracket.current);
        // The 0 is the entry's index, not a minute. The start of 08:00 has passed, yet without a
        // readable end the entry is never current.
        QCOMPARE(bracket.lastEnded, 0);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstDailyScheduleRules)

#include "tst_daily_schedule_rules.moc"
