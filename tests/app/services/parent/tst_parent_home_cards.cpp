// What the parent home's cards make of the backend's replies, and the
// stored card layout: merging a stored order, the scope and the store, the
// ages, the recent messages, the caregiver log's details, the routine, the
// payment and reminder texts, and the missing-item reports.

#include "services/parent/parent_home_card_layout.h"
#include "services/parent/parent_home_cards.h"

#include "support/fake_preferences.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::parent_cards;

namespace {

// Text that is no valid JSON, or whose top level is a list, comes back as an empty object. A typo
// in a literal below therefore shows up as absent members, not as a parse error.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Sets only the id and the date. The other members keep their defaults, so the sorting test
// depends on nothing else.
Message message(qint64 id, std::optional<QDateTime> created)
{
    Message m;
    m.id = id;
    m.createdAt = created;
    return m;
}

// The summary carries the id, as in "פריט 2" for report 2, which keeps the reports apart beyond
// their status.
MissingItemReport report(qint64 id, const QString &status)
{
    MissingItemReport r;
    r.id = id;
    r.status = status;
    r.itemsSummary = u"פריט %1"_s.arg(id);
    return r;
}

// Keeps the order of the list, so comparing the ids checks the positions as well as the
// membership.
QList<qint64> idsOf(const QList<MissingItemReport> &reports)
{
    QList<qint64> ids;
    for (const MissingItemReport &r : reports)
        ids.append(r.id);
    return ids;
}

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data fills the rows
// for the slot it is named after. The class has no members, so no test depends on what another one
// left behind.
class TestParentHomeCards : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedLayoutIsMergedWithTheKnownCards()
    {
        // The unknown "x" and the number 7 are dropped from the order. "gallery" keeps its stored
        // first place, and the seven cards the stored order does not name follow it.
        const std::optional<ParentHomeLayout> layout =
            ParentHomeLayout::fromJson(parse(R"({"order":["gallery","x",7],"hidden":["x","payment"]})"));
        // QVERIFY leaves the slot when it fails, so the dereferences below are not reached with an
        // empty optional.
        QVERIFY(layout);
        QCOMPARE(layout->order,
                 (QStringList{u"gallery"_s, u"missing_items"_s, u"recent_messages"_s, u"attendance"_s, u"payment"_s,
                              u"reminders"_s, u"routine"_s, u"daily_log"_s}));
        // Unknown ids are dropped from the hidden list too, which leaves one hidden card and 8 - 1
        // = 7 visible ones.
        QCOMPARE(layout->hidden, QStringList{u"payment"_s});
        QCOMPARE(layout->visibleOrdered().size(), 7);
        QVERIFY(!layout->visibleOrdered().contains(u"payment"_s));
        // Absent members give the defaults; a member that is no list gives nothing.
        QCOMPARE(*ParentHomeLayout::fromJson({}), ParentHomeLayout::defaults());
        // A wrong type for either member refuses the whole layout instead of keeping the half that
        // could be read.
        QVERIFY(!ParentHomeLayout::fromJson(parse(R"({"order":"gallery"})")));
        QVERIFY(!ParentHomeLayout::fromJson(parse(R"({"hidden":{}})")));
    }

    void movingARowCountsALaterTargetBeforeTheRemoval()
    {
        ParentHomeLayout layout = ParentHomeLayout::defaults();
        // The target is a gap in the list as it stands before the move. Taking out row 0 shifts
        // the later rows down by one, so gap 3 becomes index 2.
        layout.moveRow(0, 3);
        QCOMPARE(layout.order.indexOf(u"missing_items"_s), 2);
        // An earlier target is not shifted by the removal, so moving 2 to 0 exactly undoes the
        // move above.
        layout.moveRow(2, 0);
        QCOMPARE(layout, ParentHomeLayout::defaults());
        // Hiding a card adds its id to the hidden list once. All eight may be hidden, which leaves
        // nothing visible rather than falling back to the defaults.
        for (const QString &id : ParentHomeLayout::knownIds())
            layout.setShown(id, false);
        QVERIFY(layout.visibleOrdered().isEmpty());
        QCOMPARE(layout.hidden.size(), 8);
    }

    void storeKeysByScopeAndFallsBackToTheDefault()
    {
        // The store's functions are not handed any preferences, so the fake has to exist before
        // the first of them is called.
        test::FakePreferences prefs;
        // A scope is cut to its first 12 characters: 40 become 12, while the ten of the next line
        // stay whole. Without a value the scope is "anon".
        QCOMPARE(parentHomeLayoutScope(QString(40, u'a')), QString(12, u'a'));
        QCOMPARE(parentHomeLayoutScope(u"0123456789"_s), u"0123456789"_s);
        QCOMPARE(parentHomeLayoutScope(std::nullopt), u"anon"_s);
        QCOMPARE(ParentHomeLayoutStore::key(u"abc"_s), u"parent_home_layout_abc"_s);

        QCOMPARE(ParentHomeLayoutStore::load(u"abc"_s), ParentHomeLayout::defaults());
        // The stored value may be a list at the top level, no JSON at all, or an object with an
        // order of the wrong type. Loading then gives the default layout instead of failing, so
        // the home can still be drawn.
        for (const char *stored : {"[\"gallery\"]", "not json", "", "{\"order\": 5}"}) {
            prefs.setValue(u"parent_home_layout_abc"_s, QString::fromUtf8(stored));
            QCOMPARE(ParentHomeLayoutStore::load(u"abc"_s), ParentHomeLayout::defaults());
        }
        ParentHomeLayout chosen = ParentHomeLayout::defaults();
        // Both the order and the hidden list are changed, so the round trip fails if either of
        // them is lost in saving or loading.
        chosen.moveRow(6, 0);
        chosen.setShown(u"gallery"_s, false);
        ParentHomeLayoutStore::save(u"abc"_s, chosen);
        QCOMPARE(ParentHomeLayoutStore::load(u"abc"_s), chosen);
        // A layout saved for one scope must not show up in another.
        QCOMPARE(ParentHomeLayoutStore::load(u"other"_s), ParentHomeLayout::defaults());
        // Resetting removes the key itself and does not write the defaults under it.
        ParentHomeLayoutStore::reset(u"abc"_s);
        QVERIFY(!prefs.contains(u"parent_home_layout_abc"_s));
    }

    // Units are cut down, never rounded up, and the largest unit that fits is used. The rows sit
    // inside each unit or close to its upper end.
    void agesUseWholeUnits_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        // A time 300 s ahead of now, as a clock difference can give, reads as "now" and not as a
        // negative age.
        QTest::newRow("future") << qint64(-300) << u"עכשיו"_s;
        QTest::newRow("59 s") << qint64(59) << u"עכשיו"_s;
        // 330 s is 5.5 minutes and shows as 5.
        QTest::newRow("5 min") << qint64(5 * 60 + 30) << u"לפני 5 דק׳"_s;
        QTest::newRow("90 min") << qint64(90 * 60) << u"לפני 1 שע׳"_s;
        // 167 hours is just under seven days, so the text stays in days and says 6.
        QTest::newRow("6 d 23 h") << qint64((6 * 24 + 23) * 3600) << u"לפני 6 ימים"_s;
        QTest::newRow("10 d") << qint64(10 * 86400) << u"לפני 1 שב׳"_s;
        QTest::newRow("45 d") << qint64(45 * 86400) << u"לפני 1 חוד׳"_s;
        // 59 days is still one month. Counting 30 days to a month, 59 / 30 = 1.97 is cut to 1.
        QTest::newRow("59 d") << qint64(59 * 86400) << u"לפני 1 חוד׳"_s;
    }
    void agesUseWholeUnits()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        // A fixed moment, passed in as an argument, keeps the result independent of the clock of
        // the machine running the test.
        const QDateTime now(QDate(2026, 3, 3), QTime(12, 0));
        QCOMPARE(relativeAge(now.addSecs(-secondsAgo), now), text);
        // The same from a backend text with a blank for the "T".
        QCOMPARE(relativeAge(now.addSecs(-secondsAgo).toString(u"yyyy-MM-dd HH:mm:ss"_s), now), text);
        // Text that is no date gives an empty age and is not passed through, unlike the due dates
        // and reminder dates further down.
        QCOMPARE(relativeAge(u"אתמול"_s, now), QString());
    }

    void recentMessagesAreTheFiveNewestDated()
    {
        // The offsets are deliberately out of order. Newest first they are 300 (id 3), 240 (7),
        // 120 (5), 60 (1) and 0 (4). Messages 2 and 6 have no date and are left out.
        const QDateTime base(QDate(2026, 3, 3), QTime(8, 0));
        QList<Message> all{
            message(1, base.addSecs(60)),  message(2, std::nullopt), message(3, base.addSecs(300)), message(4, base),
            message(5, base.addSecs(120)), message(6, std::nullopt), message(7, base.addSecs(240))};
        QList<qint64> ids;
        for (const Message &m : newestMessages(all))
            ids.append(m.id);
        QCOMPARE(ids, (QList<qint64>{3, 7, 5, 1, 4}));

        Message m;
        // A body of nothing but whitespace counts as absent, so the subject is used. Without a
        // subject either, the line is the general "new message" text.
        m.body = u"  \n\t "_s;
        m.subject = u"נושא"_s;
        QCOMPARE(messageLine(m), u"נושא"_s);
        m.subject.reset();
        QCOMPARE(messageLine(m), u"הודעה חדשה"_s);
        // Line breaks and runs of blanks shrink to one blank, since the card shows the message on
        // a single line.
        m.body = u"שורה\n\n  שנייה  "_s;
        QCOMPARE(messageLine(m), u"שורה שנייה"_s);
        // A blank sender name counts as absent, and the label then comes from the sender type.
        m.senderName = u"  "_s;
        m.senderType = u"system"_s;
        QCOMPARE(senderLabel(m), u"מערכת"_s);
        QCOMPARE(firstGrapheme(senderLabel(m)), u"מ"_s);
        m.senderType = u"owner"_s;
        QCOMPARE(senderLabel(m), u"מעון"_s);
        // This emoji is two emoji joined by a zero-width joiner, five UTF-16 units in all. Taking
        // the first QChar would give half a surrogate pair, so the cut has to follow grapheme
        // boundaries.
        QCOMPARE(firstGrapheme(u"👩‍👧 אמא"_s), u"👩‍👧"_s);
    }

    void caregiverLogDetails_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("details");
        // The number 1 and true both count as yes. The stool type goes in brackets after its word.
        QTest::newRow("diaper both")
            << uR"({"type":"diaper","metadata":{"has_urine":1,"has_stool":true,"stool_type":"soft"}})"_s << u"חיתול"_s
            << u"שתן • צואה (רכה)"_s;
        // The text "1" does not count as yes. With neither flag set the diaper is reported as dry.
        QTest::newRow("diaper dry") << uR"({"type":"diaper","metadata":{"has_urine":0,"has_stool":"1"}})"_s
                                    << u"חיתול"_s << u"יבש"_s;
        QTest::newRow("sleep")
            << uR"({"type":"sleep","metadata":{"sleep_start":"12:30","sleep_end":"14:00","sleep_quality":"good"}})"_s
            << u"שינה"_s << u"12:30–14:00 • שינה טובה"_s;
        // An end without a start makes no range, so the end time is dropped and only the quality
        // remains.
        QTest::newRow("sleep no start")
            << uR"({"type":"sleep","metadata":{"sleep_end":"14:00","sleep_quality":"good"}})"_s << u"שינה"_s
            << u"שינה טובה"_s;
        // The meal type "brunch" leaves no trace in the details. The free text of the entry
        // follows the rating.
        QTest::newRow("meal")
            << uR"({"type":"meal","text":"ביקש עוד","metadata":{"meal_type":"brunch","meal_rating":"refused"}})"_s
            << u"ארוחה"_s << u"סירב • ביקש עוד"_s;
        // A rating without a translation is shown as it was sent.
        QTest::newRow("mood unlisted") << uR"({"type":"mood","metadata":{"mood_rating":"נרגש"}})"_s << u"מצב רוח"_s
                                       << u"נרגש"_s;
        QTest::newRow("drink") << uR"({"type":"drink","metadata":{"drink_type":"water","drink_amount":"cup"}})"_s
                               << u"שתייה"_s << u"מים • כוס"_s;
    }
    void caregiverLogDetails()
    {
        QFETCH(QString, entry);
        QFETCH(QString, title);
        QFETCH(QString, details);
        const std::optional<TypeDetails> got = entryDetails(QJsonDocument::fromJson(entry.toUtf8()).object());
        QVERIFY(got);
        QCOMPARE(got->title, title);
        QCOMPARE(got->details, details);
    }

    void caregiverLogIsOnOnlyWhenExactlyTrue()
    {
        // This switch is stricter than the diaper flags above: the number 1 and the text "true"
        // leave it off, and so does a report that is missing the member or is no map.
        QVERIFY(caregiverLogOn(parse(R"({"report":{"caregiver_log_on":true}})")));
        for (const char *off : {R"({"report":{"caregiver_log_on":1}})", R"({"report":{"caregiver_log_on":"true"}})",
                                R"({"report":{}})", R"({"report":[]})"})
            QVERIFY(!caregiverLogOn(parse(off)));
        // An unknown type gives no details at all, even when the entry has text.
        QVERIFY(!entryDetails(parse(R"({"type":"nap_note","text":"x"})")));
        // Of the three entries only the map is kept; the number and the text are passed over.
        QCOMPARE(mirroredEntries(parse(R"({"report":{"mirrored_entries":[{"type":"meal"},3,"x"]}})")).size(), 1);
    }

    void routineItemsAndDayTimes()
    {
        // parse returns objects only, so the list is wrapped in a member and taken out again.
        const QJsonValue meals =
            parse(R"({"m":["   ",{"time":"11:30","content":"שניצל"},{"text":" פירה "},4]})").value(u"m"_s);
        // The blank text and the number are dropped. A time is put before its content, and plain
        // text is trimmed.
        QCOMPARE(routineItems(meals), (QStringList{u"11:30 · שניצל"_s, u"פירה"_s}));
        QVERIFY(routineItems(QJsonValue(u"text"_s)).isEmpty());

        // A departure without an arrival still counts as not arrived, yet the details show the
        // time that is known. The status needs an arrival before it can become present or left.
        const DayTimes left = dayTimes(u"תמר"_s, parse(R"({"report":{"data":{"departure":"16:05"}}})"));
        QCOMPARE(attendanceLook(left).label, u"טרם הגיע/ה"_s);
        QCOMPARE(attendanceDetails(left), u"יציאה 16:05"_s);
        const DayTimes both =
            dayTimes(u"אלון"_s, parse(R"({"report":{"data":{"arrival":"07:45","departure":"16:00"}}})"));
        QCOMPARE(attendanceLook(both).label, u"יצא/ה"_s);
        QCOMPARE(attendanceDetails(both), u"כניסה 07:45 · יציאה 16:00"_s);
        QCOMPARE(attendanceLook(dayTimes(u"א"_s, parse(R"({"report":{"data":{"arrival":"07:45"}}})"))).label,
                 u"במעון"_s);
    }

    void paymentAndReminderTexts()
    {
        // Whole amounts have no decimals, others have two: 350 stays "350" and 350.5 becomes
        // "350.50".
        QCOMPARE(moneyText(350), u"₪350"_s);
        QCOMPARE(moneyText(350.5), u"₪350.50"_s);
        QCOMPARE(moneyText(0), u"₪0"_s);
        QCOMPARE(dueDateText(u"2025-09-01"_s), u"01/09/2025"_s);
        // Text that is no date is shown unchanged, so a due date in words still reaches the
        // parent.
        QCOMPARE(dueDateText(u"בסוף החודש"_s), u"בסוף החודש"_s);
        QCOMPARE(dueDateText(QString()), QString());
        QVERIFY(!moreOpenLine(1, 350));
        // The payment already on the card is not counted, so three open ones give 3 - 1 = 2 more.
        // The sum is the one passed in.
        QCOMPARE(*moreOpenLine(3, 1200), u"ועוד 2 תשלומים פתוחים — סך הכל ₪1200"_s);

        const QDate today(2026, 3, 3);
        QCOMPARE(reminderDateLabel(u"2026-03-03"_s, today), u"היום"_s);
        QCOMPARE(reminderDateLabel(u"2026-03-04"_s, today), u"מחר"_s);
        // From the day after tomorrow on, and for past days, the label is day and month without
        // the year.
        QCOMPARE(reminderDateLabel(u"2026-03-05"_s, today), u"05/03"_s);
        QCOMPARE(reminderDateLabel(u"2026-03-01"_s, today), u"01/03"_s);
        QCOMPARE(reminderDateLabel(u"אחרי החג"_s, today), u"אחרי החג"_s);
        QCOMPARE(reminderColour(u"birthday"_s), 0xFFEC407Au);
        QCOMPARE(reminderIcon(u"calendar"_s), u"calendar"_s);
        // An icon name that is not known falls back to the notification icon.
        QCOMPARE(reminderIcon(u"star"_s), u"notification"_s);
    }

    void missingItemsOfTheCard()
    {
        // Two reports need no link. For 3 and 5 it is the plain text, and above five it also says
        // how many are left: 8 - 5 = 3.
        QVERIFY(!seeAllText(2));
        QCOMPARE(*seeAllText(3), u"ראה הכל"_s);
        QCOMPARE(*seeAllText(5), u"ראה הכל"_s);
        QCOMPARE(*seeAllText(8), u"ראה את כל (3 נוספים)"_s);

        const MissingItemReport built = MissingItemReport::fromJson(
            parse(R"({"id":4,"items":[{"label":"חיתולים","qty":1},{"label":"מגבונים","qty":3}]})"));
        // A quantity of 1 is not written out; 3 is added as "x3".
        QCOMPARE(itemsText(built), u"חיתולים, מגבונים x3"_s);
        const QList<MissingItemReport> listed =
            reportsOf(parse(R"({"reports":[{"id":1},7,{"id":2,"status":"closed"}]})"));
        QCOMPARE(idsOf(listed), (QList<qint64>{1, 2}));
        // The first report was sent without a status and is read as open.
        QCOMPARE(listed.at(0).status, u"open"_s);
    }

    // A failed acknowledge puts back only its own report: a newer load or
    // another acknowledge that went through stays as it is.
    void failedAcknowledgeRestoresOnlyItsReport()
    {
        // The report as it was before the acknowledge. The calls below also pass its old index and
        // a flag that decides whether a report no longer in the list may be inserted again.
        const MissingItemReport before = report(2, u"open"_s);
        // The card removed it; nothing happened meanwhile: back at its place.
        QCOMPARE(idsOf(restoreReport({report(1, u"open"_s), report(3, u"open"_s)}, before, 1, true)),
                 (QList<qint64>{1, 2, 3}));
        // Another acknowledge removed 3 meanwhile: 3 stays away.
        QCOMPARE(idsOf(restoreReport({report(1, u"open"_s)}, before, 1, true)), (QList<qint64>{1, 2}));
        // A newer load without it: it does not come back.
        QCOMPARE(idsOf(restoreReport({report(5, u"open"_s)}, before, 1, false)), (QList<qint64>{5}));
        // The screen marked it brought: the same place, as it was.
        const MissingItemReport marked = acknowledgedCopy(before, QDateTime(QDate(2026, 3, 3), QTime(9, 5, 7)));
        QCOMPARE(marked.acknowledgedAt, u"2026-03-03T09:05:07"_s);
        // Index 0 is passed although report 2 stands second: a report still in the list is found
        // by its id and replaced where it is.
        const QList<MissingItemReport> restored =
            restoreReport({report(1, u"acknowledged"_s), marked}, before, 0, false);
        QCOMPARE(idsOf(restored), (QList<qint64>{1, 2}));
        QCOMPARE(restored.at(1).status, u"open"_s);
        // The whole earlier report is put back, so the time set by the acknowledge goes as well.
        QVERIFY(!restored.at(1).acknowledgedAt);
        QCOMPARE(restored.at(0).status, u"acknowledged"_s);
    }

    void missingItemsOfTheScreen()
    {
        // One report for each known status, and one with a status the app does not list.
        const QList<MissingItemReport> all{report(1, u"open"_s), report(2, u"acknowledged"_s), report(3, u"closed"_s),
                                           report(4, u"archived"_s)};
        QCOMPARE(idsOf(filtered(all, MissingFilter::open)), QList<qint64>{1});
        // Closed reports are shown together with the acknowledged ones. The unlisted status 4
        // matches neither narrower filter and appears only under all.
        QCOMPARE(idsOf(filtered(all, MissingFilter::acknowledged)), (QList<qint64>{2, 3}));
        QCOMPARE(idsOf(filtered(all, MissingFilter::all)), (QList<qint64>{1, 2, 3, 4}));
        QCOMPARE(statusChip(u"closed"_s).text, u"נסגר"_s);
        // An unlisted status is shown by its raw text, so the chip is not left blank.
        QCOMPARE(statusChip(u"archived"_s).text, u"archived"_s);
        QCOMPARE(emptyText(MissingFilter::acknowledged), u"עדיין לא סימנת חוסרים כהובאו"_s);
        QCOMPARE(formatDate(u"2026-03-05 08:07:00"_s), u"05/03/2026 08:07"_s);
        QCOMPARE(formatDate(u"מחר בבוקר"_s), u"מחר בבוקר"_s);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
NUVELA_TEST_GUILESS_MAIN(TestParentHomeCards)
#include "tst_parent_home_cards.moc"
