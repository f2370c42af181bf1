// What the follow-up of outside messages derives without a screen: the
// filter chips and the query they send, the status and channel looks, the
// quick-reply labels of a template, a message's text, the chat's
// conversation ids, list lines and times, and the mailing's lines.

#include "services/messaging/message_followup_rules.h"

#include "support/test_main.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
namespace mf = nuvela::message_followup;

// QtTest runs the private slots in the order they are declared. A slot whose name ends in _data is
// not a test itself; it fills the table for the slot of the same name, which then runs once per
// row.
class TstMessageFollowupRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chipsAndTheirQuery()
    {
        QStringList outgoing;
        // A chip is a pair: the key used in the query comes first and the visible label second.
        for (const auto &chip : mf::channelChips(false))
            outgoing.append(chip.second);
        QCOMPARE(outgoing, (QStringList{u"הכל"_s, u"WhatsApp"_s, u"SMS"_s, u"מייל"_s, u"פוש"_s}));
        QCOMPARE(mf::channelChips(true).size(), 3);
        QCOMPARE(mf::channelChips(true).last().first, u"sms"_s);
        // "all" gives no value rather than the word itself, so the query carries no channel
        // filter.
        QCOMPARE(mf::channelQuery(u"all"_s), std::nullopt);
        QCOMPARE(mf::channelQuery(u"whatsapp"_s), std::optional<QString>(u"whatsapp"_s));
    }

    void statusAndChannelLooks()
    {
        QCOMPARE(mf::statusLook(u"queued"_s).label, u"בתור"_s);
        QCOMPARE(mf::statusLook(u"read"_s).color, 0xFF009688u);
        QCOMPARE(mf::statusLook(u"bounced"_s).label, u"bounced"_s); // its own text, in grey
        QCOMPARE(mf::statusLook(u"bounced"_s).color, 0xFF9E9E9Eu);
        QCOMPARE(mf::channelColor(u"push"_s), 0xFF9C27B0u);
        QCOMPARE(mf::channelColor(u"telegram"_s), 0xFF9E9E9Eu);
        // An unknown channel borrows the SMS icon, while its colour above is the grey that an
        // unknown status also gets.
        QCOMPARE(mf::channelIcon(u"telegram"_s, false), mf::channelIcon(u"sms"_s, false));
        // With the second argument true, WhatsApp and email share one icon.
        QCOMPARE(mf::channelIcon(u"whatsapp"_s, true), mf::channelIcon(u"email"_s, true));
        OutboxItem item;
        // A default item, with no sender filled in, is attributed to the system.
        QCOMPARE(mf::senderLine(item), u"נשלח ע\"י: מערכת"_s);
        item.recipientName = QString();
        item.recipientPhone = u"0541000002"_s;
        QCOMPARE(mf::conversationRecipient(item), QString()); // the empty name, not the phone
    }

    // Each row gives a template key, the button codes to look up and the label expected for each
    // code, in the same order.
    void quickReplyLabels_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QStringList>("labels");
        // Code 1 has a label of its own under this key. Code 9 has none, so the label is built
        // from the number.
        QTest::newRow("late_sms2") << u"nuvela_late_sms2"_s << QList<int>{1, 9}
                                   << QStringList{u"איחור משמעותי"_s, u"תגובה 9"_s};
        // Without a key, codes 1 and 2 still get general labels.
        QTest::newRow("empty key") << QString() << QList<int>{1, 2} << QStringList{u"אישור קריאה"_s, u"שיחה חוזרת"_s};
        // Code 1 reads differently here than under the empty key, code 2 reads the same, and 7
        // falls back to its number.
        QTest::newRow("payment_received") << u"nuvela_payment_received_v2"_s << QList<int>{1, 2, 7}
                                          << QStringList{u"אישור"_s, u"שיחה חוזרת"_s, u"תגובה 7"_s};
        // Text after the known part of the key does not stop the label from being found.
        QTest::newRow("late_sms1 goes on") << u"nuvela_late_sms1_morning"_s << QList<int>{4} << QStringList{u"בדרך"_s};
        // The expected label holds the Hebrew gershayim character, not the ASCII quote used in the
        // sender line, and the comparison is exact to the character.
        QTest::newRow("gershayim") << u"nuvela_midday_illness"_s << QList<int>{2} << QStringList{u"איסוף ע״י מורשה"_s};
    }
    void quickReplyLabels()
    {
        // QFETCH finds a column by name, and its type must be the one given to addColumn.
        QFETCH(QString, key);
        QFETCH(QList<int>, codes);
        QFETCH(QStringList, labels);
        QStringList got;
        for (const int code : codes)
            got.append(mf::actionLabel(key, code));
        QCOMPARE(got, labels);
    }

    void templateBody()
    {
        OutboxItem item;
        // A body of blanks counts as missing. With an empty summary as well, the stock sentence is
        // used.
        item.renderedBody = u"   "_s;
        item.topicSummary = QString();
        QCOMPARE(mf::renderTemplateBody(item), u"הודעה ממעון. לחץ על אחד הכפתורים למטה כדי להגיב."_s);
        item.topicSummary = u"איסוף"_s;
        QCOMPARE(mf::renderTemplateBody(item), u"איסוף"_s);
        // The summary is still set here, so this shows that a filled body wins over it.
        item.renderedBody = u"מי אוסף?"_s;
        QCOMPARE(mf::renderTemplateBody(item), u"מי אוסף?"_s);
    }

    void chatIdsLinesAndTimes()
    {
        // The two participants come out in alphabetical order, so this pair is swapped and the
        // next one stays as given. Both sides of a chat can then arrive at the same id.
        QCOMPARE(mf::chatConversationId(5, u"parent_17"_s, u"owner_3"_s), u"5:owner_3:parent_17"_s);
        QCOMPARE(mf::chatConversationId(0, u"employee_2"_s, u"parent_1"_s), u"0:employee_2:parent_1"_s);
        // Eighty characters is the last length shown whole; the 81st is replaced by three dots.
        const QString eighty(80, u'א');
        QCOMPARE(mf::lastMessagePreview(eighty), eighty);
        QCOMPARE(mf::lastMessagePreview(eighty + u'ב'), eighty + u"..."_s);
        // The fixed noon decides what counts as today: a time on the 17th shows the hour alone,
        // one on the 16th gets its day and month. Both the "T" and the space between date and time
        // are read.
        const QDateTime now(QDate(2026, 12, 17), QTime(12, 0));
        QCOMPARE(mf::chatListTime(u"2026-12-17T08:05:00"_s, now), u"08:05"_s);
        QCOMPARE(mf::chatListTime(u"2026-12-16 21:30:00"_s, now), u"16/12 21:30"_s);
        QCOMPARE(mf::chatListTime(u"אתמול"_s, now), u"אתמול"_s);
        QCOMPARE(mf::bubbleTime(QJsonValue(), now), QString());
        // A bubble shows the hour alone even for the day before, where the chat list adds the
        // date.
        QCOMPARE(mf::bubbleTime(u"2026-12-16T07:09:00"_s, now), u"07:09"_s);
        // Unreadable text falls back to the time passed in, hence 12:00, whereas the chat list
        // shows such text as it is.
        QCOMPARE(mf::bubbleTime(u"soon"_s, now), u"12:00"_s);
    }

    void mailingLines()
    {
        // The reply is read leniently: 3.7 is cut to 3 rather than rounded to 4, the missing
        // reachable count becomes 0, and the number 4 in the sample turns into text.
        const mf::BroadcastPreview preview =
            mf::BroadcastPreview::fromJson({{u"count"_s, 3.7}, {u"sample"_s, QJsonArray{u"דנה"_s, 4}}});
        QCOMPARE(preview.count, 3);
        QCOMPARE(preview.reachableEmail, 0);
        QCOMPARE(preview.sample, (QStringList{u"דנה"_s, u"4"_s}));
        QCOMPARE(mf::broadcastConfirmText(7, u"employees"_s), u"לשלוח ל-7 נמענים בקהל \"employees\"?"_s);
        // The approval flag decides the text even though an email part is present.
        QCOMPARE(mf::broadcastResultText({{u"queued_for_approval"_s, true}, {u"email"_s, QJsonObject{}}}),
                 u"דיוור גדול — ממתין לאישור דרך השער."_s);
        QCOMPARE(mf::broadcastResultText({}), u"נשלח. מייל: 0/0 · פוש: 0"_s);
        // Email shows accepted out of attempted, 4/5, while push shows its attempted count, 9.
        // Missing parts or counts read as 0, as in the case above.
        QCOMPARE(mf::broadcastResultText({{u"email"_s, QJsonObject{{u"accepted"_s, 4}, {u"attempted"_s, 5}}},
                                          {u"push"_s, QJsonObject{{u"attempted"_s, 9}}}}),
                 u"נשלח. מייל: 4/5 · פוש: 9"_s);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstMessageFollowupRules)
#include "tst_message_followup_rules.moc"
