// The rules of the parent's attendance, messages and journal tabs and of
// the events, weekend-rota and monthly-report pages: the chain's times and
// steps, the incoming merge with its badges and search, the journal's
// labels and groups, the events' order and the rota's chips.

#include "services/parent/parent_tabs_rules.h"
#include "support/test_main.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::parent_tabs;

namespace {

// Flattening the steps lets one comparison check their number, order and wording together.
QStringList titles(const GateChain &chain)
{
    QStringList out;
    for (const ChainStep &step : chain.steps)
        out << step.title;
    return out;
}

QList<bool> done(const GateChain &chain)
{
    QList<bool> out;
    for (const ChainStep &step : chain.steps)
        out << step.done;
    return out;
}

// A missing date or time is passed as nullopt, which the sort and the "when" text treat as absent.
// The other fields keep their defaults.
Event makeEvent(std::optional<QString> date, std::optional<QString> time, const QString &title)
{
    Event e;
    e.title = title;
    e.eventDate = std::move(date);
    e.eventTime = std::move(time);
    return e;
}

} // namespace

// The rules are called directly on literal records. Those that depend on the current moment take
// it as an argument, so the merge and the day titles are tested against fixed dates and give the
// same result on any day.
class TestParentTabsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fmtTime_data()
    {
        // The column holds QJsonValue because the rule must tell text from null and from an absent
        // key. Each cell is wrapped explicitly, since Qt Test requires the streamed type to match
        // the column.
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("shown");
        // Text this short is returned as it is, with no leading zero added.
        QTest::newRow("short") << QJsonValue(u"8:05"_s) << u"8:05"_s;
        QTest::newRow("time") << QJsonValue(u"08:05:31"_s) << u"08:05"_s;
        // The part after the space is taken and then cut to five characters: "08:05:31" becomes
        // "08:05".
        QTest::newRow("date and time") << QJsonValue(u"2025-03-02 08:05:31"_s) << u"08:05"_s;
        QTest::newRow("empty") << QJsonValue(u""_s) << QString();
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QString();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QString();
        // The cut relies on a space. With a T there is none, so the first five characters of the
        // whole text are returned, which here are the year and a dash.
        QTest::newRow("ISO with T") << QJsonValue(u"2025-03-02T08:05:31"_s) << u"2025-"_s;
    }
    void fmtTime()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, shown);
        // The namespace is needed: inside the class the plain name finds this test slot, which
        // hides the rule of the same name.
        QCOMPARE(parent_tabs::fmtTime(value), shown);
    }

    void presentWithoutNamesIsAllDoneOnGreen()
    {
        // An empty row has no names or times, so the steps show their general titles, and the
        // second subtitle leaves out the hour.
        const GateChain chain = gateChain(QJsonObject{}, u"present"_s);
        QCOMPARE(titles(chain),
                 (QStringList{u"הילד/ה דווח/ה בשער"_s, u"הצוות עודכן"_s, u"מטפל/ת בדרך"_s, u"הילד/ה התקבל/ה"_s}));
        QCOMPARE(done(chain), (QList<bool>{true, true, true, true}));
        QVERIFY(chain.received);
        QCOMPARE(chain.steps[1].subtitle, u"הצליל הופסק במכשירי הצוות"_s);
        QVERIFY(chain.steps[0].subtitle.isEmpty() && chain.steps[3].subtitle.isEmpty());
        // Four steps have three connectors, and connector i joins step i to step i + 1.
        QVERIFY(chain.connectors[0] && chain.connectors[1] && chain.connectors[2]);
        QVERIFY(chain.alertLine.isEmpty());
    }

    void beingReceivedNamesTheAcknowledgerOnAmber()
    {
        // The name is trimmed and then used in two titles, who saw the alert and who is on the
        // way; the time is cut to 08:07.
        const QJsonObject row{{u"acknowledged_by_name"_s, u"  דנה  "_s}, {u"acknowledged_at"_s, u"08:07:10"_s}};
        const GateChain chain = gateChain(row, u"being_received"_s);
        QCOMPARE(chain.steps[1].title, u"דנה ראה/תה את ההתראה"_s);
        QCOMPARE(chain.steps[1].subtitle, u"בשעה 08:07 — הצליל הופסק במכשירי הצוות"_s);
        QCOMPARE(chain.steps[2].title, u"דנה בדרך לקבל את הילד/ה"_s);
        QCOMPARE(chain.steps[2].subtitle, u"ממתינים לקבלה במעון"_s);
        QCOMPARE(done(chain), (QList<bool>{true, true, true, false}));
        QVERIFY(!chain.received);
        // The connector into the last step stays off until the child is received, although the
        // third step is already done.
        QVERIFY(chain.connectors[1] && !chain.connectors[2]);
    }

    void waitingAtGateCountsItsAlerts()
    {
        // The first step's hour comes from check_in_1, cut from a date and time to 08:05.
        QJsonObject row{{u"bell_repeat_count"_s, 3}, {u"check_in_1"_s, u"2025-03-02 08:05:31"_s}};
        GateChain chain = gateChain(row, u"waiting_at_gate"_s);
        QCOMPARE(chain.steps[0].subtitle, u"נשלח בשעה 08:05"_s);
        QCOMPARE(done(chain), (QList<bool>{true, false, false, false}));
        QCOMPARE(chain.alertLine, u"התראה 3 — הצליל יתקבל אצל הצוות עד אישור"_s);
        QVERIFY(chain.steps[1].subtitle.isEmpty());
        // The same row is changed and read again for each case. A count given as text works like
        // the number, so the line must equal the earlier one.
        row.insert(u"bell_repeat_count"_s, u"3"_s);
        QCOMPARE(gateChain(row, u"waiting_at_gate"_s).alertLine, chain.alertLine);
        // The line is for repeated alerts: a count of 1 gives none, and neither does the
        // unreadable "three" below.
        row.insert(u"bell_repeat_count"_s, 1);
        QVERIFY(gateChain(row, u"waiting_at_gate"_s).alertLine.isEmpty());
        row.insert(u"bell_repeat_count"_s, u"three"_s);
        QVERIFY(gateChain(row, u"waiting_at_gate"_s).alertLine.isEmpty());
        // An acknowledger while still waiting: step 2 done, the way on not yet.
        row.insert(u"acknowledged_by_name"_s, u"רונית"_s);
        chain = gateChain(row, u"waiting_at_gate"_s);
        QVERIFY(chain.connectors[0] && !chain.connectors[1]);
        // The acknowledger is not yet named as being on the way; that title takes the name once
        // the status is being_received.
        QCOMPARE(chain.steps[2].title, u"מטפל/ת בדרך"_s);
    }

    void theGateButtonFollowsTheModel()
    {
        QCOMPARE(gateButtonLook(u"bell"_s).label, u"הילד/ה הגיע/ה לשער"_s);
        QCOMPARE(gateButtonLook(u"combined"_s).note, u"הכניסה תירשם והצוות יקבל התראה"_s);
        QCOMPARE(gateButtonLook(u"direct"_s).label, u"דיווח כניסה"_s);
        QCOMPARE(gateReportedText(u"direct"_s), u"הכניסה נרשמה."_s);
        QCOMPARE(gateReportedText(u"combined"_s), u"הכניסה נרשמה והצוות קיבל התראה."_s);
        // An absent child counts as not yet in, the same as an unmarked one.
        for (const QString &status : {u"not_marked"_s, u"unmarked"_s, u"absent"_s})
            QVERIFY(isNotYetIn(status));
        QVERIFY(!isNotYetIn(u"arrived"_s) && !isNotYetIn(u"waiting_at_gate"_s));
        // A row without a status reads as not_marked, which is one of the statuses that isNotYetIn
        // accepts.
        QCOMPARE(rowStatus(QJsonObject{}), u"not_marked"_s);
    }

    // In-app messages and the daycare's channel messages, newest first; a
    // record without a time stands at the load time.
    void incomingMergesNewestFirst()
    {
        // The undated message takes this time, noon on 2 March, and so comes before the sms of
        // 09:00 that day. The older message falls at noon on 1 March, ahead of the summary at
        // 09:00, which gives the order undated, sms, older, summary.
        const QDateTime now = QDateTime::fromString(u"2025-03-02T12:00:00"_s, Qt::ISODate);
        Message older;
        older.createdAt = now.addDays(-1);
        older.subject = u"נושא"_s;
        Message undated;
        undated.body = u"גוף"_s;
        // With no topic the template key serves as the text, and the row has no subject.
        OutboxItem sms = OutboxItem::fromJson({{u"channel"_s, u"sms"_s},
                                               {u"sent_at"_s, u"2025-03-02 09:00:00"_s},
                                               {u"template_key"_s, u"spare"_s},
                                               {u"sender_name"_s, u"דנה"_s}});
        // This item has no channel, which is read as whatsapp. Its topic summary wins over the
        // template key and fills both text and subject.
        OutboxItem summary = OutboxItem::fromJson(
            {{u"sent_at"_s, u"2025-03-01 09:00:00"_s}, {u"topic_summary"_s, u"סיכום"_s}, {u"template_key"_s, u"k"_s}});
        const QList<InRow> rows = incomingRows({older, undated}, {sms, summary}, now);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0).text, u"גוף"_s);
        QCOMPARE(rows.at(0).time, now);
        QCOMPARE(rows.at(0).sender, u"מערכת"_s);
        QCOMPARE(rows.at(1).channel, u"sms"_s);
        QCOMPARE(rows.at(1).text, u"spare"_s);
        QVERIFY(!rows.at(1).subject);
        QCOMPARE(rows.at(2).text, u"נושא"_s); // no body: the subject twice
        QCOMPARE(rows.at(2).subject, std::optional<QString>(u"נושא"_s));
        QCOMPARE(rows.at(3).channel, u"whatsapp"_s);
        QCOMPARE(rows.at(3).text, u"סיכום"_s);
        QCOMPARE(rows.at(3).subject, std::optional<QString>(u"סיכום"_s));

        QCOMPARE(filteredRows(rows, u"   "_s).size(), 4);
        // The search text is trimmed and also looks at the sender: the letters are found in the
        // name on the sms row. Text of spaces alone filters nothing.
        QCOMPARE(filteredRows(rows, u" דנ "_s).size(), 1);
        QCOMPARE(filteredRows(rows, u"PAR"_s).size(), 1); // "spare", any case, inside a word
    }

    void channelBadges()
    {
        QCOMPARE(channelLook(u"in_app"_s).label, u"פנים"_s);
        QCOMPARE(channelLook(u"whatsapp"_s).label, u"WhatsApp"_s);
        QCOMPARE(channelLook(u"sms"_s).label, u"הודעה"_s);
        QCOMPARE(channelLook(u"email"_s).label, u"מייל"_s);
        QCOMPARE(channelLook(u"push"_s).label, u"פוש"_s);
        // An unknown channel shows its own name, so a new one stays readable before it has a
        // label.
        QCOMPARE(channelLook(u"telegram"_s).label, u"telegram"_s);
        QCOMPARE(channelLook(u"telegram"_s).colour, 0xFF9E9E9Eu);
        QCOMPARE(channelLook(u"SMS"_s).label, u"SMS"_s); // exact, case-sensitive

        InboxItem reply = InboxItem::fromJson({{u"matched_topic"_s, u"נושא"_s}});
        // A matched topic alone gives no line; a matched template has to be there too. With both
        // set the topic is the one shown, and the template's name is used when the topic is gone.
        QVERIFY(replyToLine(reply).isEmpty());
        reply.matchedTemplate = u"pickup"_s;
        QCOMPARE(replyToLine(reply), u"תגובה ל: נושא"_s);
        reply.matchedTopic.reset();
        QCOMPARE(replyToLine(reply), u"תגובה ל: pickup"_s);
    }

    void journalLabelsAndGroups()
    {
        // An entry without a type is treated as a note, for the label and the icon alike.
        QCOMPARE(journalLabel(journalType(QJsonObject{})), u"הערה"_s);
        QCOMPARE(journalIconKind(journalType(QJsonObject{})), u"note"_s);
        QCOMPARE(journalLabel(u"illness"_s), u"בריאות"_s);
        QCOMPARE(journalLabel(u"incident"_s), u"אירוע חריג"_s);
        QCOMPARE(journalLabel(u"milestone"_s), u"פעילות"_s);
        QCOMPARE(journalLabel(u"xyz"_s), u"xyz"_s);
        QCOMPARE(journalType(QJsonObject{{u"entry_type"_s, u"meal"_s}}), u"meal"_s);
        // Either key can hold the time. Both go through the same cut, so "8:30" stays as written
        // and "08:30:00" loses its seconds.
        QCOMPARE(journalTime(QJsonObject{{u"time"_s, u"8:30"_s}}), u"8:30"_s);
        QCOMPARE(journalTime(QJsonObject{{u"entry_time"_s, u"08:30:00"_s}}), u"08:30"_s);

        // Groups follow the first appearance of each name and not the alphabet, and the entries
        // keep their order inside a group. The fourth entry therefore joins the first group, and
        // the entry without a name gets a group under a dash.
        const QList<QJsonObject> entries{{{u"child_name"_s, u"תמר"_s}, {u"content"_s, u"1"_s}},
                                         {{u"child_name"_s, u"אלון"_s}, {u"content"_s, u"2"_s}},
                                         {{u"content"_s, u"3"_s}},
                                         {{u"child_name"_s, u"תמר"_s}, {u"content"_s, u"4"_s}}};
        const QList<JournalGroup> groups = groupByChild(entries);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).childName, u"תמר"_s);
        QCOMPARE(groups.at(0).entries.size(), 2);
        QCOMPARE(groups.at(0).entries.at(1).value(u"content"_s).toString(), u"4"_s);
        QCOMPARE(groups.at(1).childName, u"אלון"_s);
        QCOMPARE(groups.at(2).childName, u"—"_s);
    }

    void eventsSortAsTexts()
    {
        // Dates are compared first and then times, both as text. Among the three events of 5 March
        // the one without a time comes first, then "09:00:00" before "10:00". The event without a
        // date goes last, even though its hour is the earliest.
        const QList<Event> sorted = sortedEvents(
            {makeEvent(u"2025-03-05"_s, u"10:00"_s, u"a"_s), makeEvent(std::nullopt, u"08:00"_s, u"undated"_s),
             makeEvent(u"2025-03-05"_s, u"09:00:00"_s, u"b"_s), makeEvent(u"2025-03-05"_s, std::nullopt, u"c"_s),
             makeEvent(u"2025-03-01"_s, u"12:00"_s, u"earlier"_s)});
        QStringList order;
        for (const Event &e : sorted)
            order << e.title;
        QCOMPARE(order, (QStringList{u"earlier"_s, u"c"_s, u"b"_s, u"a"_s, u"undated"_s}));
        // Without a date the separator still stands before the time. With neither, a dash is
        // shown.
        QCOMPARE(eventWhenText(sorted.at(4)), u" · 08:00"_s);
        QCOMPARE(eventWhenText(sorted.at(1)), u"2025-03-05"_s);
        QCOMPARE(eventWhenText(makeEvent(std::nullopt, std::nullopt, u"x"_s)), u"—"_s);
    }

    void rotaAndReport()
    {
        ShabbatSchedule entry;
        // Just one of the two statuses is set, and that is enough for the entry to count as
        // completed. The other keeps its default, which reads as scheduled.
        entry.girlStatus = u"completed"_s;
        QVERIFY(isCompletedEntry(entry));
        QCOMPARE(rotaStatusLook(entry.boyStatus).label, u"מתוזמן"_s);
        QCOMPARE(rotaStatusLook(entry.girlStatus).label, u"בוצע"_s);
        QCOMPARE(rotaStatusLook(u"absent_swapped"_s).label, u"הוחלף"_s);
        QCOMPARE(ceremonyDateText(u"יום שישי הקרוב"_s), u"יום שישי הקרוב"_s);
        // A readable date is rewritten but keeps its year, while free text such as "next Friday"
        // passes through unchanged. The exact wording is left open.
        QVERIFY(ceremonyDateText(u"2025-03-07"_s).contains(u"2025"_s));
        QVERIFY(ceremonyDateText(u"2025-03-07"_s) != u"2025-03-07"_s);

        QVERIFY(certificateAddress(u"https://files.example/c.pdf"_s));
        QVERIFY(certificateAddress(u"http://files.example/c.pdf"_s));
        for (const QString &refused :
             {u"tel:0501234567"_s, u"file:///etc/passwd"_s, u"javascript:alert(1)"_s, u"not an address"_s, u""_s})
            QVERIFY2(!certificateAddress(refused), qPrintable(refused));

        // The report needs JSON true: the text "true", the number 1 and a missing key each count
        // as not available.
        QVERIFY(reportAvailable({{u"available"_s, true}}));
        QVERIFY(!reportAvailable({{u"available"_s, u"true"_s}}));
        QVERIFY(!reportAvailable({{u"available"_s, 1}}));
        QVERIFY(!reportAvailable({}));
    }

    void dayTitles()
    {
        // Today is passed in. With 2 March the day before is still in March, which gives the "1
        // במרץ" expected below.
        const QDate today(2025, 3, 2);
        QCOMPARE(dayTitle(today, today), u"היום"_s);
        const QString yesterday = dayTitle(today.addDays(-1), today);
        QVERIFY(yesterday != u"היום"_s);
        QVERIFY2(yesterday.contains(u"1 במרץ"_s), qPrintable(yesterday));
    }
};

NUVELA_TEST_GUILESS_MAIN(TestParentTabsRules)
#include "tst_parent_tabs_rules.moc"
