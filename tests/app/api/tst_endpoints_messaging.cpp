// Message, broadcast composer and chat endpoints.

#include "services/api/messaging_endpoints.h"

#include "family_table.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = MessagingEndpoints;

const std::nullopt_t none = std::nullopt;

const QJsonObject kRecipient{{u"type"_s, u"parent"_s}, {u"id"_s, 31}};

// A broadcast to class 7's parents, scheduled for 5 March 2026 at 9:07.
MessagingBroadcast fullBroadcast(std::optional<QString> imagePath)
{
    MessagingBroadcast b;
    b.channels = {u"push"_s, u"email"_s};
    b.classId = 7;
    b.group = u"parents"_s;
    b.imagePath = std::move(imagePath);
    b.message = u"מחר יום פיג'מות"_s;
    b.recipients = {kRecipient};
    b.scheduledAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 42));
    b.subject = u"תזכורת"_s;
    return b;
}

// Only the message and the channels; empty texts and lists are left out.
MessagingBroadcast bareBroadcast(std::optional<QString> imagePath)
{
    MessagingBroadcast b;
    b.channels = {u"push"_s};
    b.group = QString();
    b.imagePath = std::move(imagePath);
    b.message = u"שלום"_s;
    b.subject = QString();
    return b;
}

QList<FamilyCase<Api>> cases(const QString &picture)
{
    const QString t = kTestToken;
    const auto broadcasting = [](MessagingBroadcast b) {
        return invoking<Api>([b](Api &a) { return a.messagingBroadcast(kTestToken, b); });
    };
    MessagingBroadcast utcBroadcast = bareBroadcast(none);
    utcBroadcast.scheduledAt = QDateTime(QDate(2026, 12, 31), QTime(23, 5), Qt::UTC);
    MessagingBroadcast earlyYear = bareBroadcast(none);
    earlyYear.scheduledAt = QDateTime(QDate(987, 1, 2), QTime(0, 0));

    return {
        row<Api>("getMessages", invokingRecordIds<Api>([=](Api &a) { return a.getMessages(t); }), "GET",
                 u"/messages"_s, {}, none, ReplyRule::custom, listProbes(u"messages"_s, false, true)),
        row<Api>("getMessagesInbox without channel", invoking<Api>([=](Api &a) { return a.getMessagesInbox(t); }),
                 "GET", u"/messages/inbox"_s, {{u"limit"_s, u"100"_s}, {u"offset"_s, u"0"_s}}),
        row<Api>("getMessagesInbox by channel",
                 invoking<Api>([=](Api &a) { return a.getMessagesInbox(t, u"push"_s); }), "GET",
                 u"/messages/inbox"_s, {{u"channel"_s, u"push"_s}, {u"limit"_s, u"100"_s}, {u"offset"_s, u"0"_s}}),
        row<Api>("getMessagesOutbox without channel", invoking<Api>([=](Api &a) { return a.getMessagesOutbox(t); }),
                 "GET", u"/messages/outbox"_s, {{u"limit"_s, u"100"_s}, {u"offset"_s, u"0"_s}}),
        row<Api>("getMessagesOutbox by channel",
                 invoking<Api>([=](Api &a) { return a.getMessagesOutbox(t, u"email"_s); }), "GET",
                 u"/messages/outbox"_s, {{u"channel"_s, u"email"_s}, {u"limit"_s, u"100"_s}, {u"offset"_s, u"0"_s}}),
        row<Api>("respondToMessage with a code only",
                 invoking<Api>([=](Api &a) { return a.respondToMessage(t, 12, 3); }), "POST",
                 u"/messages/respond/12"_s, {}, ordered({{u"action_code"_s, 3}})),
        row<Api>("respondToMessage with free text",
                 invoking<Api>([=](Api &a) { return a.respondToMessage(t, 12, 9, u"אאסוף בארבע"_s); }), "POST",
                 u"/messages/respond/12"_s, {}, ordered({{u"action_code"_s, 9}, {u"free_text"_s, u"אאסוף בארבע"_s}})),
        row<Api>("markNuvelaMessageManagerRead",
                 invokingVoid<Api>([=](Api &a) { return a.markNuvelaMessageManagerRead(t, 44); }), "POST",
                 u"/messages/44/manager-read"_s, {}, none, ReplyRule::custom, nothingProbes()),
        row<Api>("declineParentEventRequest with a note",
                 invokingVoid<Api>([=](Api &a) { return a.declineParentEventRequest(t, 44, u"אין מקום"_s); }),
                 "POST", u"/messages/44/decline-event-request"_s, {}, ordered({{u"manager_note"_s, u"אין מקום"_s}}),
                 ReplyRule::custom, nothingProbes()),
        row<Api>("declineParentEventRequest with an empty note",
                 invokingVoid<Api>([=](Api &a) { return a.declineParentEventRequest(t, 44, QString()); }), "POST",
                 u"/messages/44/decline-event-request"_s, {}, ordered({}), ReplyRule::custom, nothingProbes()),
        row<Api>("declineParentEventRequest without a note",
                 invokingVoid<Api>([=](Api &a) { return a.declineParentEventRequest(t, 44); }), "POST",
                 u"/messages/44/decline-event-request"_s, {}, ordered({}), ReplyRule::custom, nothingProbes()),
        row<Api>("approveParentEventRequest with a title only",
                 invoking<Api>([=](Api &a) { return a.approveParentEventRequest(t, 44, none, none, none, u"יום הולדת"_s); }),
                 "POST", u"/messages/44/approve-event-request"_s, {}, ordered({{u"title"_s, u"יום הולדת"_s}})),
        row<Api>("approveParentEventRequest with nothing",
                 invoking<Api>([=](Api &a) { return a.approveParentEventRequest(t, 44); }), "POST",
                 u"/messages/44/approve-event-request"_s, {}, ordered({})),
        row<Api>("approveParentEventRequest with everything, empty texts left out",
                 invoking<Api>([=](Api &a) {
                     return a.approveParentEventRequest(t, 44, u"2026-05-01"_s, u"מאושר"_s, u"10:30"_s, u"חגיגה"_s);
                 }),
                 "POST", u"/messages/44/approve-event-request"_s, {},
                 ordered({{u"title"_s, u"חגיגה"_s}, {u"event_date"_s, u"2026-05-01"_s}, {u"start_time"_s, u"10:30"_s},
                          {u"manager_note"_s, u"מאושר"_s}})),
        row<Api>("approveParentEventRequest empty texts",
                 invoking<Api>([=](Api &a) {
                     return a.approveParentEventRequest(t, 44, QString(), u"מאושר"_s, QString(), QString());
                 }),
                 "POST", u"/messages/44/approve-event-request"_s, {}, ordered({{u"manager_note"_s, u"מאושר"_s}})),
        row<Api>("getMessagingTemplates", invoking<Api>([=](Api &a) { return a.getMessagingTemplates(t); }), "GET",
                 u"/messaging/templates"_s),
        row<Api>("getMessagingComposeOptions",
                 invoking<Api>([=](Api &a) { return a.getMessagingComposeOptions(t); }), "GET",
                 u"/messaging/compose-options"_s),
        row<Api>("messagingBroadcast as JSON", broadcasting(fullBroadcast(none)), "POST",
                 u"/messaging/broadcast"_s, {},
                 ordered({{u"message"_s, u"מחר יום פיג'מות"_s},
                          {u"subject"_s, u"תזכורת"_s},
                          {u"recipients"_s, QJsonArray{kRecipient}},
                          {u"group"_s, u"parents"_s},
                          {u"class_id"_s, 7},
                          {u"channels"_s, QJsonArray{u"push"_s, u"email"_s}},
                          {u"scheduled_at"_s, u"2026-03-05 09:07:00"_s}})),
        row<Api>("messagingBroadcast bare, empty image path", broadcasting(bareBroadcast(QString())), "POST",
                 u"/messaging/broadcast"_s, {},
                 ordered({{u"message"_s, u"שלום"_s}, {u"channels"_s, QJsonArray{u"push"_s}}})),
        row<Api>("messagingBroadcast at the value's own clock", broadcasting(utcBroadcast), "POST",
                 u"/messaging/broadcast"_s, {},
                 ordered({{u"message"_s, u"שלום"_s}, {u"channels"_s, QJsonArray{u"push"_s}},
                          {u"scheduled_at"_s, u"2026-12-31 23:05:00"_s}})),
        row<Api>("messagingBroadcast with a padded year", broadcasting(earlyYear), "POST",
                 u"/messaging/broadcast"_s, {},
                 ordered({{u"message"_s, u"שלום"_s}, {u"channels"_s, QJsonArray{u"push"_s}},
                          {u"scheduled_at"_s, u"0987-01-02 00:00:00"_s}})),
        formRow<Api>("messagingBroadcast with an image", broadcasting(fullBroadcast(picture)), "POST",
                     u"/messaging/broadcast"_s,
                     {{u"message"_s, none, u"מחר יום פיג'מות"_s.toUtf8()},
                      {u"subject"_s, none, u"תזכורת"_s.toUtf8()},
                      {u"recipients"_s, none, R"([{"id":31,"type":"parent"}])"},
                      {u"group"_s, none, "parents"},
                      {u"class_id"_s, none, "7"},
                      {u"channels"_s, none, R"(["push","email"])"},
                      {u"scheduled_at"_s, none, "2026-03-05 09:07:00"},
                      {u"image"_s, u"pyjamas.jpg"_s, "JPEG"}}),
        formRow<Api>("messagingBroadcast bare with an image", broadcasting(bareBroadcast(picture)), "POST",
                     u"/messaging/broadcast"_s,
                     {{u"message"_s, none, u"שלום"_s.toUtf8()},
                      {u"channels"_s, none, R"(["push"])"},
                      {u"image"_s, u"pyjamas.jpg"_s, "JPEG"}}),
        row<Api>("getChatConversations", invoking<Api>([=](Api &a) { return a.getChatConversations(t); }), "GET",
                 u"/chat/conversations"_s, {}, none, ReplyRule::custom, listProbes(u"conversations"_s, false)),
        row<Api>("sendChatMessage", invoking<Api>([=](Api &a) { return a.sendChatMessage(t, u"c-12"_s, u"תודה!"_s); }),
                 "POST", u"/chat/messages"_s, {},
                 ordered({{u"conversation_id"_s, u"c-12"_s}, {u"body"_s, u"תודה!"_s}})),
    };
}

} // namespace

class TstEndpointsMessaging : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;
    QString m_picture = f.writeFile(u"gallery/pyjamas.jpg"_s, "JPEG");

private Q_SLOTS:
    FAMILY_TABLE_SLOTS(Api, cases(m_picture))

    // The message list builds each element leniently into a Message.
    void messagesAreRead()
    {
        Api api;
        m_server.enqueue(CannedReply::json(
            200, QJsonObject{{u"messages"_s, QJsonArray{QJsonObject{{u"id"_s, 8}, {u"message"_s, u"שלום"_s},
                                                                     {u"is_read"_s, true}},
                                                         QJsonObject{}}}}));
        const QList<Message> messages = QCoro::waitFor(api.getMessages(kTestToken));
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0).id, 8);
        QCOMPARE(messages.at(0).body, std::optional<QString>(u"שלום"_s));
        QVERIFY(messages.at(0).isRead);
        QCOMPARE(messages.at(1).id, 0);
    }

    // An image that cannot be read fails the call, as a reading failure,
    // before anything is sent.
    void broadcastImageMissing()
    {
        Api api;
        m_server.clearRequests();
        const Outcome got = outcomeOf(api.messagingBroadcast(kTestToken, fullBroadcast(f.dir.filePath(u"gone.jpg"_s))));
        QCOMPARE(m_server.count(), 0);
        QVERIFY2(got.kind == Outcome::Kind::appError && got.message == kParseFailure, qPrintable(describe(got)));
    }
};

QTEST_GUILESS_MAIN(TstEndpointsMessaging)
#include "tst_endpoints_messaging.moc"
