// The vacation calendars' document without widgets: the vocabularies, the
// lenient readers, the event body with its key order, the import rows and
// the texts the list, detail and import screens derive from replies.

#include "services/calendars/vacation_calendar_rules.h"
#include "utils/labels/vacation_calendar_options.h"

#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
namespace vc = nuvela::vacation_calendar;

namespace {

// Checks the functions that turn form fields and server JSON into request bodies, ids and display
// texts, with no server or clock involved. Fields are typed in by a test or read by fromEvent and
// fromSuggestion into EventFields, and eventBody or importBodies turns EventFields into ordered
// JSON. Replies are written as raw JSON so that a number, a numeric text, a null and a missing key
// stay distinct. The helper returns an empty object when the text does not parse, so a typo in a
// literal would look like missing keys.
QJsonObject parsed(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TstVacationCalendarRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void vocabulariesAreFreshAndOrdered()
    {
        QStringList sectors = kVacationCalendarSectorKeys();
        QCOMPARE(sectors.size(), 8);
        // Emptying the returned list must not shorten the next one: a caller owns its copy and may
        // change it.
        sectors.clear();
        QCOMPARE(kVacationCalendarSectorKeys().size(), 8);
        QCOMPARE(kVacationCalendarAudienceKeys().size(), 6);
        const auto options = vacationCalendarSectorOptions();
        // The first and last entries pin the order in which the options are offered, with the
        // catch-all "other" at the end.
        QCOMPARE(options.front().key, u"private_daycare_no_funding");
        QCOMPARE(options.back().key, u"other");
        QCOMPARE(options.back().label, u"אחר");
        // The gershayim and the em dash, never ASCII stand-ins.
        const QString kindergarten = options[4].label.toString();
        QVERIFY(kindergarten.contains(QChar(0x05F4)));
        QVERIFY(kindergarten.contains(QChar(0x2014)));
        QVERIFY(!kindergarten.contains(u'"'));
    }

    // Each row reads one value both as an id and as text. The id is 0 when the value is not a
    // whole number, while the text keeps what was there.
    void readsIdsAndTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << QByteArray(R"({"v":17})") << qint64(17) << u"17"_s;
        QTest::newRow("numeric text") << QByteArray(R"({"v":"17"})") << qint64(17) << u"17"_s;
        QTest::newRow("text not a number") << QByteArray(R"({"v":"abc"})") << qint64(0) << u"abc"_s;
        // A fraction is not cut down to 12; it gives no id at all.
        QTest::newRow("fraction") << QByteArray(R"({"v":"12.5"})") << qint64(0) << u"12.5"_s;
        QTest::newRow("null") << QByteArray(R"({"v":null})") << qint64(0) << QString();
        QTest::newRow("missing") << QByteArray(R"({})") << qint64(0) << QString();
    }
    void readsIdsAndTexts()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QFETCH(QString, text);
        // For the missing row this lookup yields an undefined value, which must read the same as a
        // null.
        const QJsonValue value = parsed(json).value(u"v"_s);
        QCOMPARE(vc::intOf(value), id);
        QCOMPARE(vc::textOf(value), text);
    }

    void emptyFormSendsTheDefaults()
    {
        // The second argument decides whether the body carries the source; the fields are left at
        // their defaults.
        const OrderedJson body = vc::eventBody({}, true);
        // The order is part of the expectation. There is no key for the minutes, because an empty
        // minutes field is left out instead of being sent as zero or null.
        QCOMPARE(body.keys(),
                 (QStringList{u"title"_s, u"start_date"_s, u"end_date"_s, u"skip_schedule"_s, u"affects_opening"_s,
                              u"affects_closing"_s, u"public_note"_s, u"source"_s}));
        // Comparing bytes also pins the types: the flags are JSON booleans, the blank dates are
        // empty texts, and the title falls back to the default word.
        QCOMPARE(body.toBytes(),
                 QByteArray(R"({"title":"אירוע","start_date":"","end_date":"","skip_schedule":false,)"
                            R"("affects_opening":false,"affects_closing":false,"public_note":"",)"
                            R"("source":"manual"})"));
        // An import body never carries the source.
        QVERIFY(!vc::eventBody({}, false).contains(u"source"_s));
    }

    void eventBodyReadsTheFields_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("sentTitle");
        QTest::addColumn<QString>("sentEnd");
        QTest::addColumn<QJsonValue>("sentMinutes"); // undefined: no key
        // Looking up an absent key gives an undefined value, so this stands for "the key was not
        // sent" in the last column.
        const QJsonValue none(QJsonValue::Undefined);
        // A title of blanks becomes the default word, the start is trimmed, and a blank end takes
        // the trimmed start, giving a one-day event.
        QTest::newRow("blank title and end")
            << u"   "_s << u" 2026-01-15 "_s << u"  "_s << QString() << u"אירוע"_s << u"2026-01-15"_s << none;
        // The minutes are trimmed and sent as a number, and a negative value is kept: " -30 "
        // becomes -30.
        QTest::newRow("negative minutes") << u" חנוכה "_s << u"2026-12-14"_s << u"2026-12-21"_s << u" -30 "_s
                                          << u"חנוכה"_s << u"2026-12-21"_s << QJsonValue(-30);
        // Text that only begins with digits is not read as 30. The key is dropped, and the rest of
        // the body is still built.
        QTest::newRow("minutes with a letter")
            << u"x"_s << u"2026-12-14"_s << QString() << u"30a"_s << u"x"_s << u"2026-12-14"_s << none;
        // Only whole minutes are sent, so 7.5 is dropped too instead of being rounded.
        QTest::newRow("minutes as a fraction")
            << u"x"_s << u"2026-12-14"_s << QString() << u"7.5"_s << u"x"_s << u"2026-12-14"_s << none;
    }
    void eventBodyReadsTheFields()
    {
        QFETCH(QString, title);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, minutes);
        vc::EventFields fields;
        fields.title = title;
        fields.start = start;
        fields.end = end;
        fields.minutes = minutes;
        const OrderedJson body = vc::eventBody(fields, true);
        // QTEST compares with the current row's column of that name, so these expectations need no
        // QFETCH.
        QTEST(body.value(u"title"_s).toString(), "sentTitle");
        QTEST(body.value(u"end_date"_s).toString(), "sentEnd");
        QTEST(body.value(u"affects_hours_delta"_s), "sentMinutes");
        // The minutes key goes after the source when it is present, so the last key shows whether
        // it was sent.
        QCOMPARE(body.keys().last(), body.contains(u"affects_hours_delta"_s) ? u"affects_hours_delta"_s : u"source"_s);
    }

    void flagsReadStrictlyFromEventsAndSuggestions()
    {
        // A flag is on for the number 1 and the text "1", but the text "true" leaves it off. The
        // number -45 becomes text, since the form edits the minutes as text.
        const vc::EventFields event = vc::EventFields::fromEvent(
            parsed(R"({"title":"t","start_date":"2026-01-01","end_date":"2026-01-02","public_note":"n",)"
                   R"("affects_hours_delta":-45,"skip_schedule":"1","affects_opening":1,"affects_closing":"true"})"));
        QVERIFY(event.skipSchedule);
        QVERIFY(event.affectsOpening);
        QVERIFY(!event.affectsClosing);
        QCOMPARE(event.minutes, u"-45"_s);
        QVERIFY(!vc::EventFields::fromEvent(parsed(R"({"skip_schedule":"yes"})")).skipSchedule);
        QVERIFY(!vc::EventFields::fromEvent(parsed(R"({"skip_schedule":0})")).skipSchedule);
        // A null gives an empty minutes field, which eventBody then leaves out instead of sending
        // a zero.
        QCOMPARE(vc::EventFields::fromEvent(parsed(R"({"affects_hours_delta":null})")).minutes, QString());

        // `start` and `end` stand in for missing dates; real dates win.
        const vc::EventFields shortKeys = vc::EventFields::fromSuggestion(
            parsed(R"({"title":"פורים","start":"2026-03-03","end":"2026-03-04","start_date":null})"));
        QCOMPARE(shortKeys.start, u"2026-03-03"_s);
        QCOMPARE(shortKeys.end, u"2026-03-04"_s);
        // Both spellings are present here, and start_date wins. In the object above, start_date
        // was null, which counts as missing, so the short key was used.
        const vc::EventFields both =
            vc::EventFields::fromSuggestion(parsed(R"({"start":"2026-03-03","start_date":"2026-03-05"})"));
        QCOMPARE(both.start, u"2026-03-05"_s);
    }

    void importSendsOnlySelectedRowsWithADate()
    {
        QVERIFY(vc::isImportDate(u"2026-13-45"_s)); // the shape only
        QVERIFY(!vc::isImportDate(u"14/05/2026"_s));
        // The check itself does not trim, so a leading blank fails; importBodies trims the start
        // before it asks.
        QVERIFY(!vc::isImportDate(u" 2026-01-01"_s));
        QVERIFY(!vc::isImportDate(u"2026-1-01"_s));
        // Row 0 is valid, row 1 has the wrong date shape, row 2 is valid once trimmed, and row 3
        // is valid but not selected.
        QList<vc::EventFields> rows(4);
        rows[0].start = u"2026-01-01"_s;
        rows[1].start = u"01/02/2026"_s;
        rows[2].start = u" 2026-02-03 "_s; // trimmed first
        rows[3].start = u"2026-04-04"_s;
        // The flags pair with the rows by index. Three are selected, row 1 falls out for its date,
        // and two bodies remain in row order.
        const QList<OrderedJson> bodies = vc::importBodies(rows, {true, true, true, false});
        QCOMPARE(bodies.size(), 2);
        // The second body comes from row 2. Its end was never filled in, so it takes the trimmed
        // start as well.
        QCOMPARE(bodies.at(1).value(u"start_date"_s).toString(), u"2026-02-03"_s);
        QCOMPARE(bodies.at(1).value(u"end_date"_s).toString(), u"2026-02-03"_s);
        QVERIFY(vc::importBodies(rows, {false, false, false, false}).isEmpty());
        // The first number is the rows that will really be added, the second the rows selected, as
        // with the 2 of 3 above. The user is told both before the existing events are deleted.
        QCOMPARE(vc::replaceAllQuestion(2, 3),
                 u"פעולה זו מוחקת את כל האירועים הקיימים בלוח, ואז מוסיפה רק את 2 השורות המסומנות והתקינות (מתוך 3 "
                 u"מסומנות). לא ניתן לבטל. להמשיך?"_s);
    }

    void listCardsAndTheRecommendedCard()
    {
        // The id is text here and a number in the calendar below; both forms have to be accepted.
        const QJsonObject named =
            parsed(R"({"id":"4","title":"לוח א","status":"draft","academic_year_label":"תשפ״ו"})");
        QCOMPARE(vc::calendarTitle(named), u"לוח א"_s);
        QCOMPARE(vc::calendarSubtitle(named), u"draft · תשפ״ו"_s);
        // The spoken text names the academic year in words and ends with the action, neither of
        // which the visible subtitle has.
        QCOMPARE(vc::calendarSpoken(named), u"לוח א. draft · שנת לימודים תשפ״ו. פתיחת פרטי לוח"_s);
        // Without a title the id stands in, written "#9" on screen and as "number 9" in the spoken
        // text. Without a year the subtitle has no trailing separator.
        const QJsonObject bare = parsed(R"({"id":9,"status":"published"})");
        QCOMPARE(vc::calendarTitle(bare), u"לוח #9"_s);
        QCOMPARE(vc::calendarSubtitle(bare), u"published"_s);
        QCOMPARE(vc::calendarSpoken(bare), u"לוח מספר 9. published. פתיחת פרטי לוח"_s);

        // The count arrives as text, and the lines below must still show 12.
        const QJsonObject full = parsed(R"({"title":"מומלץ ארצי","events_count":"12","sector_label":"פרטי",)"
                                        R"("audience_label":"כללי"})");
        QCOMPARE(vc::recommendedMeta(full), u"סוג מעון: פרטי · קהל יעד: כללי"_s);
        QCOMPARE(vc::recommendedCountLine(full), u"כ־12 אירועים בלוח"_s);
        QCOMPARE(vc::recommendedSpoken(full),
                 u"הצעה: לוח מומלץ — מומלץ ארצי. סוג מעון: פרטי · קהל יעד: כללי. כ־12 אירועים"_s);
        QVERIFY(vc::applyRecommendedQuestion(full).startsWith(
            u"יווצר לוח חופשות חדש בטיוטה לפי התבנית: «מומלץ ארצי» (כ־12 אירועים).\n\n"_s));
        QVERIFY(vc::applyRecommendedQuestion(full).endsWith(u"\n\nלהמשיך?"_s));
        // No title, no slug, no count.
        const QJsonObject empty = parsed(R"({"title":null,"events_count":0,"sector_label":""})");
        // The name falls back from the title to the slug, and then to a fixed word.
        QCOMPARE(vc::templateName(empty), u"מומלץ"_s);
        QCOMPARE(vc::templateName(parsed(R"({"slug":"north"})")), u"north"_s);
        QCOMPARE(vc::recommendedMeta(empty), QString());
        // A count of zero gives no line instead of "about 0 events", and the spoken text and the
        // question leave the count out as well. A count that is not a number is handled the same
        // way.
        QCOMPARE(vc::recommendedCountLine(empty), QString());
        QCOMPARE(vc::recommendedSpoken(empty), u"הצעה: לוח מומלץ — מומלץ"_s);
        QCOMPARE(vc::applyRecommendedQuestion(empty).indexOf(u"(כ־"_s), -1);
        QCOMPARE(vc::recommendedCountLine(parsed(R"({"events_count":"many"})")), QString());

        QVERIFY(vc::recommendedTemplateOf(parsed(R"({"success":true,"template":{"slug":"a"}})")));
        // Success has to be the JSON value true; the text "true" is refused. The template also has
        // to be an object, so the array in the next check is refused too.
        QVERIFY(!vc::recommendedTemplateOf(parsed(R"({"success":"true","template":{"slug":"a"}})")));
        QVERIFY(!vc::recommendedTemplateOf(parsed(R"({"success":true,"template":[1]})")));
        // The entry 7 is not an object and is skipped, leaving two calendars. An object in place
        // of the list gives none.
        QCOMPARE(vc::calendarsOf(parsed(R"({"calendars":[{"id":1},7,{"id":2}]})")).size(), 2);
        QVERIFY(vc::calendarsOf(parsed(R"({"calendars":{"id":1}})")).isEmpty());
    }

    void applyOutcomeAndImportTarget()
    {
        QCOMPARE(vc::applyRecommendedOutcome(parsed(R"({"created_new":true,"events_added":"11"})")),
                 u"נוצר לוח חדש לפי המומלץ — נוספו 11 אירועים. ניתן לעריכה."_s);
        // Only the JSON value true announces a new calendar. A text, a number or a missing key
        // gives the message that an existing draft was opened.
        for (const QByteArray &json :
             {QByteArray(R"({"created_new":"true"})"), QByteArray(R"({"created_new":1})"), QByteArray(R"({})")})
            QCOMPARE(vc::applyRecommendedOutcome(parsed(json)),
                     u"כבר קיים לוח טיוטה לפי המומלץ — הועברת אליו (לא נדרסו עריכות)."_s);

        // The number of calendars decides: none leads to creating one, exactly one is used
        // directly, and with two the user is asked.
        QCOMPARE(vc::importTargetFor({}).kind, vc::ImportTarget::Kind::createAnnounced);
        const vc::ImportTarget one = vc::importTargetFor({parsed(R"({"id":"31"})")});
        QCOMPARE(one.kind, vc::ImportTarget::Kind::existing);
        QCOMPARE(one.calendarId, 31);
        // An id that cannot be read gives 0 for the calendar, as the id reader does.
        QCOMPARE(vc::importTargetFor({parsed(R"({"id":"x"})")}).calendarId, 0);
        QCOMPARE(vc::importTargetFor({parsed(R"({"id":1})"), parsed(R"({"id":2})")}).kind, vc::ImportTarget::Kind::ask);
        // The id is preferred and calendar_id is used when it is null. A zero id counts as
        // present, so the last of these checks gives 0 and not 6.
        QCOMPARE(vc::createdCalendarId(parsed(R"({"id":5,"calendar_id":6})")), 5);
        QCOMPARE(vc::createdCalendarId(parsed(R"({"id":null,"calendar_id":"6"})")), 6);
        QCOMPARE(vc::createdCalendarId(parsed(R"({"id":0,"calendar_id":6})")), 0);
        // The reply's own count wins even when it differs from the number passed in; that number
        // is used when the count is null or missing.
        QCOMPARE(vc::addedCount(parsed(R"({"added":"4"})"), 2), 4);
        QCOMPARE(vc::addedCount(parsed(R"({"added":null})"), 2), 2);
        QCOMPARE(vc::addedCount(parsed(R"({})"), 3), 3);
        // The flag picks the wording: updated calendar for true, events added for false.
        QCOMPARE(vc::appliedText(3, true), u"הלוח עודכן (נוספו 3 אירועים)"_s);
        QCOMPARE(vc::appliedText(3, false), u"נוספו 3 אירועים ללוח"_s);
    }

    void detailTexts()
    {
        // No calendar at all and a calendar whose title is null both show the same plain word.
        QCOMPARE(vc::detailTitle(std::nullopt), u"לוח"_s);
        QCOMPARE(vc::detailTitle(parsed(R"({"title":null})")), u"לוח"_s);
        QCOMPARE(vc::detailTitle(parsed(R"({"title":"חופשות"})")), u"חופשות"_s);
        QCOMPARE(vc::statusLine(std::nullopt), u"סטטוס: "_s);
        // The status is matched exactly, so "Draft" with a capital is not a draft.
        QVERIFY(vc::isDraft(parsed(R"({"status":"draft"})")));
        QVERIFY(!vc::isDraft(parsed(R"({"status":"Draft"})")));
        QVERIFY(!vc::isDraft(parsed(R"({"status":"published"})")));
        // Both fields are trimmed. A blank title gets a default name, whereas a blank year is sent
        // as empty text.
        QCOMPARE(vc::metaBody(u"  "_s, u" תשפ״ו "_s),
                 (QJsonObject{{u"title"_s, u"לוח חופשות"_s}, {u"academic_year_label"_s, u"תשפ״ו"_s}}));
        QCOMPARE(vc::metaBody(u"א"_s, u"  "_s).value(u"academic_year_label"_s).toString(), QString());
        const QJsonObject event = parsed(R"({"title":"חנוכה","start_date":"2026-12-14","end_date":"2026-12-21"})");
        QCOMPARE(vc::eventDates(event), u"2026-12-14 — 2026-12-21"_s);
        QCOMPARE(vc::eventSpoken(event), u"אירוע חנוכה מ־2026-12-14 עד 2026-12-21. לחיצה לעריכה"_s);
        // The presence of an id switches the heading from adding to editing, and the id is shown
        // in it.
        QCOMPARE(vc::formHeading(std::nullopt), u"הוספת אירוע"_s);
        QCOMPARE(vc::formHeading(qint64(40)), u"עריכת אירוע מספר 40"_s);
        QCOMPARE(vc::formHeadingSpoken(qint64(40)), u"כותרת משנה: עריכת אירוע מספר 40"_s);
        QCOMPARE(vc::importHeader(3), u"3 הצעות — עריכה, סימון ואישור"_s);
        QCOMPARE(vc::importHeaderSpoken(3), u"כותרת: 3 הצעות לייבוא — עריכה, סימון ואישור"_s);
        // The heading trims the start for display, so it shows the date that importBodies would
        // send.
        vc::EventFields row;
        row.start = u" 2026-01-01 "_s;
        row.title = u"חג"_s;
        QCOMPARE(vc::importRowHeading(row), u"2026-01-01 · חג"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstVacationCalendarRules)

#include "tst_vacation_calendar_rules.moc"
