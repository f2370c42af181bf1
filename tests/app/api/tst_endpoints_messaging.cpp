// Message, broadcast composer and chat endpoints.

#include "services/api/messaging_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_messaging_test {

namespace {

using Api = MessagingEndpoints;
using Row = EndpointRow<Api>;

// Used both as input and in the expected JSON body, so those two can't drift apart. The form row
// spells it out as text instead, {"id":31,"type":"parent"}: QJsonObject keeps its keys sorted,
// which puts id before type although type is written first here. A change to this value needs the
// same change in that text.
const QJsonObject kRecipient{{u"type"_s, u"parent"_s}, {u"id"_s, 31}};

// A broadcast to class 7's parents, scheduled for 5 March 2026 at 9:07.
MessagingBroadcast fullBroadcast(std::optional<QString> imagePath)
{
    MessagingBroadcast b;
    // The order matters, as both expected bodies list push before email. The JSON body carries a
    // real array, the form carries the array's JSON text.
    b.channels = {u"push"_s, u"email"_s};
    // Sent as the number 7 in the JSON body and as the text "7" in the form.
    b.classId = 7;
    b.group = u"parents"_s;
    // This field decides how the broadcast travels. With none or an empty path the rows expect a
    // JSON body; with a readable file they expect a form holding the same fields plus an image
    // part; with a missing file they expect no request at all.
    b.imagePath = std::move(imagePath);
    b.message = u"מחר יום פיג'מות"_s;
    b.recipients = {kRecipient};
    // The 42 seconds are there to be lost: the rows expect "2026-03-05 09:07:00", with the seconds
    // written as 00.
    b.scheduledAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 42));
    b.subject = u"תזכורת"_s;
    return b;
}

// Only the message and the channels; empty texts and lists are left out.
MessagingBroadcast bareBroadcast(std::optional<QString> imagePath)
{
    MessagingBroadcast b;
    b.channels = {u"push"_s};
    // Set to an empty string on purpose, like the subject below, to show that an empty text is
    // treated as absent: no expected body has a group or subject key. The recipients, class and
    // schedule are left at their defaults and must not be sent either.
    b.group = QString();
    b.imagePath = std::move(imagePath);
    b.message = u"שלום"_s;
    b.subject = QString();
    return b;
}

// Builds the rows for every call tested here. The picture must be a readable file with the bytes
// "JPEG", since the two image rows compare its content and its name.
QList<Row> rows(const QString &picture)
{
    const QString t = kTestToken;
    // Wraps a broadcast in a callback that owns its copy, so a row can be handed a temporary and
    // still make the call later.
    const auto broadcasting = [](MessagingBroadcast b) {
        return [b](Api &a) { return a.messagingBroadcast(kTestToken, b); };
    };
    MessagingBroadcast utcBroadcast = bareBroadcast(none);
    // Checks that the time is written by the value's own clock. 23:05 UTC on 31 December must go
    // out as "2026-12-31 23:05:00"; converted to a zone two hours ahead it would read 01:05 on 1
    // January 2027. On a machine whose local zone is UTC the two results are equal, so this row
    // can't tell them apart there.
    utcBroadcast.scheduledAt = QDateTime(QDate(2026, 12, 31), QTime(23, 5), Qt::UTC);
    MessagingBroadcast earlyYear = bareBroadcast(none);
    // A year below 1000 must still fill four digits: 987 becomes "0987-01-02 00:00:00".
    earlyYear.scheduledAt = QDateTime(QDate(987, 1, 2), QTime(0, 0));

    // Optional arguments are tested by what is missing from the request. Without a channel, the
    // inbox and outbox queries hold only limit=100 and offset=0, which the caller never passes.
    // Declining with an empty note and with no note must both send an empty object, and approving
    // drops each empty text while keeping the note that has content. In getMessages, an element
    // that arrives as {} must come back as {"id": 0} and not fail the whole list.
    return {
        Row("getMessages", [=](Api &a) { return a.getMessages(t); })
            .get(u"/messages"_s)
            .reads(listProbes(u"messages"_s, false, true)
                   + QList<Probe>{{"each element read leniently",
                                   CannedReply::json(200, QJsonObject{{u"messages"_s, QJsonArray{QJsonObject()}}}),
                                   valueOf(QJsonArray{QJsonObject{{u"id"_s, 0}}})}}),
        Row("getMessagesInbox without channel", [=](Api &a) { return a.getMessagesInbox(t); })
            .get(u"/messages/inbox"_s, {{u"limit"_s, u"100"_s}, {u"offset"_s, u"0"_s}}),
        Row("getMessagesInbox by channel", [=](Api &a) { return a.getMessagesInbox(t, u"push"_s); })
            .get(u"/messages/inbox"_s, {{u"channel"_s, u"push"_s}, {u"limit"_s, u"100"_s}, {u"offset"_s, u"0"_s}}),
        Row("getMessagesOutbox without channel", [=](Api &a) { return a.getMessagesOutbox(t); })
            .get(u"/messages/outbox"_s, {{u"limit"_s, u"100"_s}, {u"offset"_s, u"0"_s}}),
        Row("getMessagesOutbox by channel", [=](Api &a) { return a.getMessagesOutbox(t, u"email"_s); })
            .get(u"/messages/outbox"_s, {{u"channel"_s, u"email"_s}, {u"limit"_s, u"100"_s}, {u"offset"_s, u"0"_s}}),
        Row("respondToMessage with a code only", [=](Api &a) { return a.respondToMessage(t, 12, 3); })
            .post(u"/messages/respond/12"_s)
            .json(ordered({{u"action_code"_s, 3}})),
        Row("respondToMessage with free text", [=](Api &a) { return a.respondToMessage(t, 12, 9, u"אאסוף בארבע"_s); })
            .post(u"/messages/respond/12"_s)
            .json(ordered({{u"action_code"_s, 9}, {u"free_text"_s, u"אאסוף בארבע"_s}})),
        Row("markNuvelaMessageManagerRead", [=](Api &a) { return a.markNuvelaMessageManagerRead(t, 44); })
            .post(u"/messages/44/manager-read"_s)
            .reads(nothingProbes()),
        Row("declineParentEventRequest with a note",
            [=](Api &a) { return a.declineParentEventRequest(t, 44, u"אין מקום"_s); })
            .post(u"/messages/44/decline-event-request"_s)
            .json(ordered({{u"manager_note"_s, u"אין מקום"_s}}))
            .reads(nothingProbes()),
        Row("declineParentEventRequest with an empty note",
            [=](Api &a) { return a.declineParentEventRequest(t, 44, QString()); })
            .post(u"/messages/44/decline-event-request"_s)
            .json(ordered({}))
            .reads(nothingProbes()),
        Row("declineParentEventRequest without a note", [=](Api &a) { return a.declineParentEventRequest(t, 44); })
            .post(u"/messages/44/decline-event-request"_s)
            .json(ordered({}))
            .reads(nothingProbes()),
        Row("approveParentEventRequest with a title only",
            [=](Api &a) { return a.approveParentEventRequest(t, 44, none, none, none, u"יום הולדת"_s); })
            .post(u"/messages/44/approve-event-request"_s)
            .json(ordered({{u"title"_s, u"יום הולדת"_s}})),
        Row("approveParentEventRequest with nothing", [=](Api &a) { return a.approveParentEventRequest(t, 44); })
            .post(u"/messages/44/approve-event-request"_s)
            .json(ordered({})),
        Row("approveParentEventRequest with everything, empty texts left out",
            [=](Api &a) {
                // The arguments run date, note, time, title, whereas the body lists title,
                // event_date, start_time, manager_note. All four values differ, so two swapped
                // arguments would show up in the comparison.
                return a.approveParentEventRequest(t, 44, u"2026-05-01"_s, u"מאושר"_s, u"10:30"_s, u"חגיגה"_s);
            })
            .post(u"/messages/44/approve-event-request"_s)
            .json(ordered({{u"title"_s, u"חגיגה"_s},
                           {u"event_date"_s, u"2026-05-01"_s},
                           {u"start_time"_s, u"10:30"_s},
                           {u"manager_note"_s, u"מאושר"_s}})),
        Row("approveParentEventRequest empty texts",
            [=](Api &a) { return a.approveParentEventRequest(t, 44, QString(), u"מאושר"_s, QString(), QString()); })
            .post(u"/messages/44/approve-event-request"_s)
            .json(ordered({{u"manager_note"_s, u"מאושר"_s}})),
        Row("getMessagingTemplates", [=](Api &a) { return a.getMessagingTemplates(t); }).get(u"/messaging/templates"_s),
        Row("getMessagingComposeOptions", [=](Api &a) { return a.getMessagingComposeOptions(t); })
            .get(u"/messaging/compose-options"_s),
        Row("messagingBroadcast as JSON", broadcasting(fullBroadcast(none)))
            .post(u"/messaging/broadcast"_s)
            .json(ordered({{u"message"_s, u"מחר יום פיג'מות"_s},
                           {u"subject"_s, u"תזכורת"_s},
                           {u"recipients"_s, QJsonArray{kRecipient}},
                           {u"group"_s, u"parents"_s},
                           {u"class_id"_s, 7},
                           {u"channels"_s, QJsonArray{u"push"_s, u"email"_s}},
                           {u"scheduled_at"_s, u"2026-03-05 09:07:00"_s}})),
        Row("messagingBroadcast bare, empty image path", broadcasting(bareBroadcast(QString())))
            .post(u"/messaging/broadcast"_s)
            .json(ordered({{u"message"_s, u"שלום"_s}, {u"channels"_s, QJsonArray{u"push"_s}}})),
        Row("messagingBroadcast at the value's own clock", broadcasting(utcBroadcast))
            .post(u"/messaging/broadcast"_s)
            .json(ordered({{u"message"_s, u"שלום"_s},
                           {u"channels"_s, QJsonArray{u"push"_s}},
                           {u"scheduled_at"_s, u"2026-12-31 23:05:00"_s}})),
        Row("messagingBroadcast with a padded year", broadcasting(earlyYear))
            .post(u"/messaging/broadcast"_s)
            .json(ordered({{u"message"_s, u"שלום"_s},
                           {u"channels"_s, QJsonArray{u"push"_s}},
                           {u"scheduled_at"_s, u"0987-01-02 00:00:00"_s}})),
        Row("messagingBroadcast with an image", broadcasting(fullBroadcast(picture)))
            .post(u"/messaging/broadcast"_s)
            .form({{u"message"_s, none, u"מחר יום פיג'מות"_s.toUtf8()},
                   {u"subject"_s, none, u"תזכורת"_s.toUtf8()},
                   {u"recipients"_s, none, R"([{"id":31,"type":"parent"}])"},
                   {u"group"_s, none, "parents"},
                   {u"class_id"_s, none, "7"},
                   {u"channels"_s, none, R"(["push","email"])"},
                   {u"scheduled_at"_s, none, "2026-03-05 09:07:00"},
                   {u"image"_s, u"pyjamas.jpg"_s, "JPEG"}}),
        Row("messagingBroadcast bare with an image", broadcasting(bareBroadcast(picture)))
            .post(u"/messaging/broadcast"_s)
            .form({{u"message"_s, none, u"שלום"_s.toUtf8()},
                   {u"channels"_s, none, R"(["push"])"},
                   {u"image"_s, u"pyjamas.jpg"_s, "JPEG"}}),
        // An image that cannot be read fails the call, as a reading failure,
        // before anything is sent.
        Row("messagingBroadcast with a missing image", broadcasting(fullBroadcast(missingFile(u"gone.jpg"_s))))
            .sendsNothing(appError(kParseFailure)),
        Row("getChatConversations", [=](Api &a) { return a.getChatConversations(t); })
            .get(u"/chat/conversations"_s)
            .reads(listProbes(u"conversations"_s, false)),
        Row("sendChatMessage", [=](Api &a) { return a.sendChatMessage(t, u"c-12"_s, u"תודה!"_s); })
            .post(u"/chat/messages"_s)
            .json(ordered({{u"conversation_id"_s, u"c-12"_s}, {u"body"_s, u"תודה!"_s}})),
    };
}

} // namespace

// Runs the table through Qt Test's data-driven pair: the slot ending in _data registers the rows,
// and table then runs once per row against the shared fixture.
class TstEndpointsMessaging : public QObject {
    Q_OBJECT

    ApiTestFixture fx;
    // Written through fx, so it must be declared after it. The form rows expect only "pyjamas.jpg"
    // as the file name, without the gallery folder.
    QString m_picture = fx.writeFile(u"gallery/pyjamas.jpg"_s, "JPEG");

private Q_SLOTS:
    void table_data() { addRows(rows(m_picture)); }
    // Passes the same picture path as table_data, so the rows run here match the ones registered
    // there.
    void table() { runRow(fx, rows(m_picture)); }
};

NUVELA_TEST_GUILESS_MAIN(TstEndpointsMessaging)
} // namespace endpoints_messaging_test
#include "tst_endpoints_messaging.moc"
