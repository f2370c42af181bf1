// The journal's rules without a window: the work journal's pins, labels and
// the body of a new record, the child journal's seven days, today's counts
// and severity pills, and a new child entry's severity, content and fields.

#include "services/journal/journal_rules.h"

#include "support/test_main.h"

#include <QJsonObject>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::journal;

namespace {

// Runs the journal rules on fixed entries and drafts and compares the results with exact texts,
// tones, dates and counts. Qt Test calls each private slot as a test, and the slot with a _data
// twin runs once for each row of its table. The slots share no state, as each builds its own
// records, so their order does not matter. Within the draft tests order does matter: a type is
// chosen, single fields are changed, and the content and fields are read again after the change.
JournalEntry entryOf(const QString &type, const QString &date)
{
    JournalEntry entry;
    entry.entryType = type;
    entry.entryDate = date;
    return entry;
}

} // namespace

// Q_OBJECT in a class declared in a source file needs the moc output included at the end of this
// file; without that include the build fails.
class TestJournalRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pinnedOnlyWhenItsTextIsOne_data()
    {
        // The values streamed into each row must follow the order and types of these columns, and
        // QFETCH finds them again by column name.
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("pinned");
        // The number 1 and the text "1" both read as "1", while true and "01" do not, so neither a
        // truth test nor a numeric comparison would pass this table.
        QTest::newRow("number 1") << QJsonValue(1) << true;
        QTest::newRow("text 1") << QJsonValue(u"1"_s) << true;
        QTest::newRow("true") << QJsonValue(true) << false;
        QTest::newRow("0") << QJsonValue(0) << false;
        // Undefined is what a QJsonObject returns for a missing key, so this row stands for a
        // record without the field.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("text 01") << QJsonValue(u"01"_s) << false;
    }
    void pinnedOnlyWhenItsTextIsOne()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, pinned);
        QCOMPARE(isPinned(value), pinned);
    }

    void aWorkRecordAsTheCardReadsIt()
    {
        const WorkEntryView urgent =
            workEntryView({{u"entry_type"_s, u"task"_s}, {u"title"_s, u""_s}, {u"priority"_s, u"urgent"_s}});
        QCOMPARE(urgent.heading, u"משימה"_s); // the type label stands for an empty title
        QCOMPARE(urgent.typeLabel, u"משימה"_s);
        QVERIFY(urgent.urgent);
        QCOMPARE(workPriorityLabel(urgent.priority), u"דחופה"_s);
        QCOMPARE(workPriorityTone(urgent.priority), Tone::red);
        QCOMPARE(workStatusLabel(urgent.status), u"ממתין"_s);

        // An unknown type or priority is no error: "visit" and "asap" are shown as they came, with
        // the clipboard icon and the blue tone as fallbacks.
        const WorkEntryView plain = workEntryView({{u"entry_type"_s, u"visit"_s}, {u"priority"_s, u"asap"_s}});
        QCOMPARE(plain.icon, u"📋"_s);
        QCOMPARE(plain.typeLabel, u"visit"_s);
        QCOMPARE(workPriorityLabel(plain.priority), u"asap"_s);
        QCOMPARE(workPriorityTone(plain.priority), Tone::blue);
        QVERIFY(!plain.urgent);
        // Even an empty record gets a type, so the card has something to show.
        QCOMPARE(workEntryView({}).type, u"note"_s);
        QCOMPARE(workStatusLabel(u"completed"_s), u"הושלם"_s);
        QCOMPARE(workStatusTone(u"cancelled"_s), Tone::grey);

        const QList<Choice> filter = workTypeFilterRows();
        // Row 0 is the choice for all types, so the first real type sits at index 1 and carries
        // its icon in front of the label.
        QCOMPARE(filter.size(), 9);
        QCOMPARE(filter.at(0).label, u"כל הסוגים"_s);
        QCOMPARE(filter.at(1).label, u"📝 הערה"_s);
    }

    void theBodyOfANewWorkRecord()
    {
        // Only the title is trimmed. Content and tags keep their outer spaces, and an absent
        // employee leaves the key out of the body instead of sending null.
        const QJsonObject none = workEntryBody(u"note"_s, u"  ישיבה  "_s, u" תוכן "_s, QDate(2025, 3, 25), u"normal"_s,
                                               u"א, ב "_s, std::nullopt);
        QCOMPARE(none.value(u"title"_s).toString(), u"ישיבה"_s);
        QCOMPARE(none.value(u"content"_s).toString(), u" תוכן "_s);
        QCOMPARE(none.value(u"tags"_s).toString(), u"א, ב "_s);
        QCOMPARE(none.value(u"entry_date"_s).toString(), u"2025-03-25"_s);
        QVERIFY(!none.contains(u"related_employee_id"_s));
        QVERIFY(!none.contains(u"status"_s));
        const QJsonObject related =
            workEntryBody(u"call"_s, u"t"_s, QString(), QDate(2025, 3, 25), u"low"_s, QString(), 7);
        QCOMPARE(related.value(u"related_employee_id"_s).toInteger(), 7);

        // The range runs from 1 January of the year before to 31 December of the year after, so
        // any day in 2025 gives 2024-01-01 to 2026-12-31.
        const auto [first, last] = workDateRange(QDate(2025, 6, 15));
        QCOMPARE(first, QDate(2024, 1, 1));
        QCOMPARE(last, QDate(2026, 12, 31));
    }

    void sevenDaysAndTodaysCounts()
    {
        // Seven days back from 10 March is 3 March, and the result holds the day without the clock
        // time.
        QCOMPARE(childJournalFrom(QDateTime(QDate(2026, 3, 10), QTime(8, 0))), u"2026-03-03"_s);
        const QDate today(2026, 3, 10);
        // Five of the seven entries are dated today. Illness and safety both count as incidents,
        // which gives 2, while the entry of type incident is yesterday's and adds nothing. The
        // general entry raises none of the four counts.
        const QList<JournalEntry> entries{
            entryOf(u"meal"_s, u"2026-03-10"_s),     entryOf(u"meal"_s, u"2026-03-10"_s),
            entryOf(u"illness"_s, u"2026-03-10"_s),  entryOf(u"safety"_s, u"2026-03-10"_s),
            entryOf(u"incident"_s, u"2026-03-09"_s), entryOf(u"sleep"_s, u"2026-03-09"_s),
            entryOf(u"general"_s, u"2026-03-10"_s)};
        const DailySummary summary = dailySummary(entries, today);
        QCOMPARE(summary.meals, 2);
        QCOMPARE(summary.sleeps, 0); // yesterday's is only listed
        QCOMPARE(summary.diapers, 0);
        QCOMPARE(summary.incidents, 2);

        // A missing severity and "info" get no pill at all, but an unknown one still gets a grey
        // pill with the regular label.
        QVERIFY(!severityPill(std::nullopt));
        QVERIFY(!severityPill(u"info"_s));
        QCOMPARE(severityPill(u"notice"_s)->text, u"לתשומת לב"_s);
        QCOMPARE(severityPill(u"warning"_s)->tone, Tone::orange);
        QCOMPARE(severityPill(u"urgent"_s)->text, u"דחוף"_s);
        QCOMPARE(severityPill(u"odd"_s)->text, u"רגיל"_s);
        QCOMPARE(severityPill(u"odd"_s)->tone, Tone::grey);
    }

    // The severity a type chip starts with; a preset type leaves it "info",
    // and an AI description turns the entry general but keeps it.
    void severityByTheTypeChosen()
    {
        ChildEntryDraft preset(u"incident"_s);
        QCOMPARE(preset.entryType, u"incident"_s);
        QCOMPARE(preset.severity, u"info"_s);
        preset.chooseType(u"incident"_s);
        QCOMPARE(preset.severity, u"warning"_s);
        preset.severity = u"notice"_s;
        preset.chooseType(u"incident"_s); // the chip chosen again resets a hand-made choice
        QCOMPARE(preset.severity, u"warning"_s);

        ChildEntryDraft ill;
        QCOMPARE(ill.entryType, u"general"_s);
        ill.chooseType(u"illness"_s);
        QCOMPARE(ill.severity, u"urgent"_s);
        ill.adoptAiDescription(u"משחק בחול"_s);
        QCOMPARE(ill.entryType, u"general"_s);
        QCOMPARE(ill.severity, u"urgent"_s);
        QCOMPARE(ill.content(), u"משחק בחול"_s);
    }

    void contentAndFieldsByType()
    {
        ChildEntryDraft sleep;
        // No times or quality are set here, so the expected line also fixes the draft's defaults:
        // 12:30, 14:00 and good.
        sleep.chooseType(u"sleep"_s);
        QCOMPARE(sleep.content(), u"שינה מ-12:30 עד 14:00 — טובה"_s);
        QCOMPARE(sleep.extraFields().value(u"sleep_quality"_s).toString(), u"good"_s);
        QCOMPARE(sleep.extraFields().value(u"content"_s).toString(), sleep.content());
        // A typed description does not replace the generated line; it follows on a line of its
        // own.
        sleep.description = u"התעורר פעם"_s;
        QCOMPARE(sleep.content(), u"שינה מ-12:30 עד 14:00 — טובה\nהתעורר פעם"_s);

        ChildEntryDraft meal;
        meal.chooseType(u"meal"_s);
        meal.mealRating = u"half"_s;
        QCOMPARE(meal.content(), u"ארוחה — חצי"_s);
        QCOMPARE(meal.extraFields().value(u"meal_rating"_s).toString(), u"half"_s);
        // The rating is still "half" in the draft, yet a bottle is described by its amount and the
        // rating is left out of the fields. What is sent follows the current type, not what was
        // filled in earlier.
        meal.mealType = u"bottle"_s;
        QCOMPARE(meal.content(), u"בקבוק — 120 מ\"ל"_s);
        QVERIFY(!meal.extraFields().contains(u"meal_rating"_s));

        ChildEntryDraft lice;
        lice.chooseType(u"illness"_s);
        lice.illnessType = u"lice"_s;
        QCOMPARE(lice.content(), u"🪲 כינים"_s);
        lice.sentHome = true;
        QCOMPARE(lice.content(), u"🪲 כינים\nנשלח/ה הביתה בשעה 12:00"_s);
        lice.severity = u"info"_s; // whatever was chosen, an illness goes as urgent
        QCOMPARE(lice.extraFields().value(u"severity"_s).toString(), u"urgent"_s);
        // Being sent home reaches the record only as a line of the content, not as a field of its
        // own.
        QVERIFY(!lice.extraFields().contains(u"sent_home"_s));

        ChildEntryDraft diaper;
        diaper.chooseType(u"diaper"_s);
        QCOMPARE(diaper.content(), u"חיתול — שתן"_s);
        diaper.diaperType = u"diarrhea"_s;
        // Three is the threshold: at 2 there is no warning and the severity stays "info", at 3 the
        // warning shows and the entry goes as urgent.
        diaper.diarrheaCount = 2;
        QCOMPARE(diaper.extraFields().value(u"severity"_s).toString(), u"info"_s);
        QVERIFY(!diaper.showsDiarrheaWarning());
        diaper.diarrheaCount = 3;
        QVERIFY(diaper.showsDiarrheaWarning());
        QCOMPARE(diaper.content(), u"שלשול — פעם 3"_s);
        QCOMPARE(diaper.extraFields().value(u"severity"_s).toString(), u"urgent"_s);

        ChildEntryDraft note;
        note.description = u"   "_s; // spaces go as typed
        QCOMPARE(note.content(), u"   "_s);
        // A general entry has no generated text, so its extra fields carry no content key, unlike
        // those of the sleep entry above.
        QVERIFY(!note.extraFields().contains(u"content"_s));
        QCOMPARE(note.extraFields().value(u"share_with_parents"_s), QJsonValue(true));
        QCOMPARE(note.extraFields().value(u"follow_up_required"_s), QJsonValue(false));

        // Quarter hours from 07:00 to 18:00 with both ends included: 11 hours times 4, plus 1, is
        // 45.
        QCOMPARE(timeSlots().size(), 45);
        QCOMPARE(timeSlots().first(), u"07:00"_s);
        QCOMPARE(timeSlots().at(1), u"07:15"_s);
        QCOMPARE(timeSlots().last(), u"18:00"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestJournalRules)

#include "tst_journal_rules.moc"
