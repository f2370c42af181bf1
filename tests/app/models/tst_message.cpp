/*
 * Checks how messages, queued outbox items, inbox replies and whole conversations are read from
 * loosely typed JSON, and what a message writes back. Most cases are table driven: a _data slot
 * fills the rows and the slot of the same name runs once per row, going through parse() and
 * fromJson. Single fields are forgiving and fall back to defaults or unset optionals, but a
 * conversation whose containers have the wrong shape throws ReplyShapeError. Dates are compared
 * together with their time zone kind.
 */
#include "models/message.h"
#include "services/api/api_core.h"

#include "json_fixture.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using test::parse;

class TestMessage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void body_data();
    void body();
    void readFlag_data();
    void readFlag();
    void scalarsAsText();
    void pendingRequest_data();
    void pendingRequest();
    void toJson();
    void outboxAndInboxDefaults();
    void backendDateTimes_data();
    void backendDateTimes();
    void conversation();
    void conversationShapeErrors_data();
    void conversationShapeErrors();
};

void TestMessage::body_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("body");
    QTest::newRow("message only") << QByteArray(R"({"message":"m"})") << u"m"_s;
    QTest::newRow("body wins") << QByteArray(R"({"body":"b","message":"m"})") << u"b"_s;
    QTest::newRow("null body") << QByteArray(R"({"body":null,"message":"m"})") << u"m"_s;
    // The marker stands for an unset optional, so this row would fail if a missing body were read
    // as an empty text.
    QTest::newRow("neither") << QByteArray("{}") << u"<absent>"_s;
}

void TestMessage::body()
{
    QFETCH(QByteArray, json);
    // QTEST compares the result with the named column of the current row, so the expected value
    // needs no QFETCH.
    QTEST(Message::fromJson(parse(json)).body.value_or(u"<absent>"_s), "body");
}

void TestMessage::readFlag_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("read");
    QTest::newRow("yes") << QByteArray(R"("yes")") << true;
    QTest::newRow("0") << QByteArray("0") << false;
    // A word that is not a known flag reads as unread and does not throw.
    QTest::newRow("no flag word") << QByteArray(R"("seen")") << false;
}

void TestMessage::readFlag()
{
    QFETCH(QByteArray, value);
    // The row's value becomes raw JSON here, which is why the text rows carry quotes inside their
    // raw strings.
    QTEST(Message::fromJson(parse("{\"is_read\":" + value + "}")).isRead, "read");
}

void TestMessage::scalarsAsText()
{
    const Message m = Message::fromJson(parse(R"({"sender_id":17,"created_at":"","read_at":"2024-01-01 10:00"})"));
    QCOMPARE(m.senderId, std::optional<QString>(u"17"_s));
    // An empty text leaves the date unset, so callers can test the optional alone.
    QVERIFY(!m.createdAt);
    // Unlike created_at, read_at stays the text that was sent and is not turned into a date.
    QCOMPARE(m.readAt, std::optional<QString>(u"2024-01-01 10:00"_s));
    const Message dated = Message::fromJson(parse(R"({"created_at":"2024-03-05T08:30:00"})"));
    // Without a zone the text is taken as local time, which is also what QDateTime builds from a
    // bare date and time.
    QCOMPARE(dated.createdAt, std::optional<QDateTime>(QDateTime(QDate(2024, 3, 5), QTime(8, 30))));
}

void TestMessage::pendingRequest_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("pending");
    // A request is pending when it has data and its status is missing, empty or "pending". The
    // content of the data is not checked: "x" is as good as "{}".
    QTest::newRow("data, no status") << QByteArray(R"({"parent_event_request_data":"{}"})") << true;
    QTest::newRow("data, pending") << QByteArray(
        R"({"parent_event_request_data":"x","parent_event_request_status":"pending"})")
                                   << true;
    QTest::newRow("data, empty status") << QByteArray(
        R"({"parent_event_request_data":"x","parent_event_request_status":""})")
                                        << true;
    QTest::newRow("data, approved") << QByteArray(
        R"({"parent_event_request_data":"x","parent_event_request_status":"approved"})")
                                    << false;
    QTest::newRow("no data") << QByteArray(R"({"parent_event_request_status":"pending"})") << false;
    QTest::newRow("empty data") << QByteArray(R"({"parent_event_request_data":""})") << false;
    // Data may also arrive as a JSON object instead of a text; it still counts as present.
    QTest::newRow("object data") << QByteArray(R"({"parent_event_request_data":{"a":1}})") << true;
}

void TestMessage::pendingRequest()
{
    QFETCH(QByteArray, json);
    QTEST(Message::fromJson(parse(json)).isPendingParentEventRequest(), "pending");
}

void TestMessage::toJson()
{
    const Message m = Message::fromJson(parse(
        R"({"id":4,"daycare_id":1,"subject":"s","message":"b","is_read":true,"image_url":"u","read_at":"r","manager_read_at":"x"})"));
    // The list comparison fixes the order of the keys as well as the set. The input's "message" is
    // written as "body", and image_url and manager_read_at are not written.
    QCOMPARE(m.toOrderedJson().keys(),
             (QStringList{u"id"_s, u"daycare_id"_s, u"subject"_s, u"body"_s, u"is_read"_s, u"read_at"_s}));
    // The flag was read from true but is written as the number 1, while toString() below prints it
    // as true.
    QCOMPARE(m.toJson().value(u"is_read").toInteger(), 1);
    QCOMPARE(m.toString(), u"Message(id: 4, subject: s, isRead: true)"_s);
}

void TestMessage::outboxAndInboxDefaults()
{
    // An empty object must give a usable item: channel and status get working defaults and the
    // remaining text stays empty.
    const OutboxItem o = OutboxItem::fromJson({});
    QCOMPARE(o.channel, u"whatsapp"_s);
    QCOMPARE(o.sendStatus, u"queued"_s);
    QCOMPARE(o.templateKey, QString());
    const InboxItem i = InboxItem::fromJson(parse(R"({"parsed_code":"2","channel":"sms"})"));
    QCOMPARE(i.replyText, QString());
    QCOMPARE(i.senderPhone, QString());
    QVERIFY(!i.processed);
    QCOMPARE(i.channel, u"sms"_s);
    // The code was sent as the text "2" and is held as a number; the optional keeps a missing code
    // apart from 0.
    QCOMPARE(i.parsedCode, std::optional<qint64>(2));
}

void TestMessage::backendDateTimes_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("blank separated") << QByteArray(R"("2024-06-02 14:05:00")")
                                     << QDateTime(QDate(2024, 6, 2), QTime(14, 5));
    QTest::newRow("iso with zone") << QByteArray(R"("2024-06-02T14:05:00Z")")
                                   << QDateTime(QDate(2024, 6, 2), QTime(14, 5), Qt::UTC);
    // Month 13 does not exist, so the text gives no valid date. An invalid QDateTime in this
    // column means that no date is expected.
    QTest::newRow("malformed") << QByteArray(R"("2024-13-02 14:05")") << QDateTime();
    QTest::newRow("null") << QByteArray("null") << QDateTime();
}

void TestMessage::backendDateTimes()
{
    QFETCH(QByteArray, value);
    QFETCH(QDateTime, expected);
    const OutboxItem o = OutboxItem::fromJson(parse("{\"sent_at\":" + value + "}"));
    // value_or folds an unset date into an invalid one, so a single comparison serves the good and
    // the bad rows.
    QCOMPARE(o.sentAt.value_or(QDateTime()), expected);
    // QDateTime equality compares moments, so on a machine running in UTC a local time would pass
    // for a UTC one; the zone kind needs its own check. The guard keeps rows without a date from
    // dereferencing an unset optional.
    if (expected.isValid())
        QCOMPARE(o.sentAt->timeSpec(), expected.timeSpec());
}

void TestMessage::conversation()
{
    // A missing outbox is no error: it becomes a default item with id 0, and missing replies
    // become an empty list.
    const Conversation empty = Conversation::fromJson({});
    QCOMPARE(empty.outbox.id, 0);
    QCOMPARE(empty.outbox.channel, u"whatsapp"_s);
    QVERIFY(empty.replies.isEmpty());
    const Conversation full = Conversation::fromJson(
        parse(R"({"outbox":{"id":3,"reply_count":2},"replies":[{"id":1,"reply_text":"כן"},{"id":2}]})"));
    QCOMPARE(full.outbox.replyCount, 2);
    QCOMPARE(full.replies.size(), 2);
    QCOMPARE(full.replies.at(0).replyText, u"כן"_s);
}

void TestMessage::conversationShapeErrors_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("outbox list") << QByteArray(R"({"outbox":[]})");
    QTest::newRow("replies object") << QByteArray(R"({"replies":{}})");
    // One bad reply fails the whole conversation, although the reply before it is good. Other
    // lists in these models skip such entries.
    QTest::newRow("reply not object") << QByteArray(R"({"replies":[{"id":1},5]})");
}

void TestMessage::conversationShapeErrors()
{
    QFETCH(QByteArray, json);
    QVERIFY_THROWS_EXCEPTION(ReplyShapeError, Conversation::fromJson(parse(json)));
}

NUVELA_TEST_GUILESS_MAIN(TestMessage)
#include "tst_message.moc"
