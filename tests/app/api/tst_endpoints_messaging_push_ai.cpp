// Messaging, push and assistant endpoints.

#include "services/api/messaging_push_ai_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_messaging_push_ai_test {

namespace {

using Api = MessagingPushAiEndpoints;
using Row = EndpointRow<Api>;

// Builds the rows for calls that need no file, so unlike a table with uploads it takes no path.
// The callbacks capture nothing and read kTestToken directly; that keeps them valid after rows()
// returns. An argument that varies between rows has to be written inside its callback, or be
// captured by value. Where a row gives ordered(), its expected fields are written out in the
// sequence the body should have, so keep that sequence when adding a field.
QList<Row> rows()
{
    // The recipient id chooses the route of sendMessage. An id of 5 goes to /owner/messages with
    // recipient_id 5, while 0 and -2 both go to /messages with no recipient_id, though
    // recipient_type stays "parent" in all three. Other rows come in pairs, with and without an
    // optional argument: since, class_id, or the label and ids of a quick reply must be missing
    // from the request when not given, not sent as null or 0. aiHistory takes no count from the
    // caller, yet must ask for limit=8.
    return {
        Row("sendMessage to a child's parents", [](Api &a) { return a.sendMessage(kTestToken, 5, u"מזל טוב!"_s); })
            .post(u"/owner/messages"_s)
            .json(ordered({{u"message"_s, u"מזל טוב!"_s}, {u"recipient_type"_s, u"parent"_s}, {u"recipient_id"_s, 5}}))
            .reads(nothingProbes()),
        Row("sendMessage without recipient", [](Api &a) { return a.sendMessage(kTestToken, 0, u"שלום"_s); })
            .post(u"/messages"_s)
            .json(ordered({{u"message"_s, u"שלום"_s}, {u"recipient_type"_s, u"parent"_s}}))
            .reads(nothingProbes()),
        Row("sendMessage with a negative id", [](Api &a) { return a.sendMessage(kTestToken, -2, u"שלום"_s); })
            .post(u"/messages"_s)
            .json(ordered({{u"message"_s, u"שלום"_s}, {u"recipient_type"_s, u"parent"_s}}))
            .reads(nothingProbes()),
        Row("getMessageConversation", [](Api &a) { return a.getMessageConversation(kTestToken, 91); })
            .get(u"/messages/conversation/91"_s),
        Row("getChatMessages without since", [](Api &a) { return a.getChatMessages(kTestToken, u"c-12"_s); })
            .get(u"/chat/messages"_s, {{u"conversation_id"_s, u"c-12"_s}})
            .reads(listProbes(u"messages"_s, false)),
        Row("getChatMessages since",
            [](Api &a) { return a.getChatMessages(kTestToken, u"c-12"_s, u"2026-12-15 09:00:00"_s); })
            .get(u"/chat/messages"_s, {{u"conversation_id"_s, u"c-12"_s}, {u"since"_s, u"2026-12-15 09:00:00"_s}})
            .reads(listProbes(u"messages"_s, false)),
        Row("broadcastSend",
            [](Api &a) {
                // The last argument is a list and must arrive as a JSON array in the caller's
                // order, email before push. The audience, subject and body texts all differ, so a
                // mix-up between them would fail the row.
                return a.broadcastSend(kTestToken, u"parents"_s, u"חג שמח"_s, u"המעון סגור"_s, {u"email"_s, u"push"_s});
            })
            .post(u"/broadcast/send"_s)
            .json(ordered({{u"audience"_s, u"parents"_s},
                           {u"subject"_s, u"חג שמח"_s},
                           {u"body"_s, u"המעון סגור"_s},
                           {u"channels"_s, QJsonArray{u"email"_s, u"push"_s}}}))
            .reads(ReplyRule::lenient),
        Row("broadcastPreview", [](Api &a) { return a.broadcastPreview(kTestToken, u"managers"_s); })
            .get(u"/broadcast/preview"_s, {{u"audience"_s, u"managers"_s}})
            .reads(ReplyRule::lenient),
        Row("messagingQuickReply key only", [](Api &a) { return a.messagingQuickReply(kTestToken, u"on_my_way"_s); })
            .post(u"/messaging/quick-reply"_s)
            .json(QJsonObject{{u"key"_s, u"on_my_way"_s}}),
        Row("messagingQuickReply everything",
            [](Api &a) { return a.messagingQuickReply(kTestToken, u"bring"_s, u"אביא מחר"_s, 4, 9); })
            .post(u"/messaging/quick-reply"_s)
            .json(ordered({{u"message_id"_s, 4},
                           {u"missing_item_id"_s, 9},
                           {u"key"_s, u"bring"_s},
                           {u"label"_s, u"אביא מחר"_s}})),
        Row("messagingAck", [](Api &a) { return a.messagingAck(kTestToken, 4, u"approved"_s); })
            .post(u"/messaging/ack"_s)
            .json(ordered({{u"message_id"_s, 4}, {u"action"_s, u"approved"_s}})),
        Row("getPushPreferences", [](Api &a) { return a.getPushPreferences(kTestToken); }).get(u"/push/preferences"_s),
        Row("getPushSoundPref", [](Api &a) { return a.getPushSoundPref(kTestToken); }).get(u"/push/sound-prefs"_s),
        Row("aiHistory always eight", [](Api &a) { return a.aiHistory(kTestToken); })
            .get(u"/ai/history"_s, {{u"limit"_s, u"8"_s}})
            .reads(ReplyRule::lenient),
        Row("aiQuota", [](Api &a) { return a.aiQuota(kTestToken); }).get(u"/ai/quota"_s).reads(ReplyRule::lenient),
        Row("aiTools", [](Api &a) { return a.aiTools(kTestToken); }).get(u"/ai/tools"_s).reads(ReplyRule::lenient),
        Row("aiActionPostPubler", [](Api &a) { return a.aiActionPostPubler(kTestToken, u"פוסט"_s); })
            .post(u"/ai/action/post-publer"_s)
            .json(QJsonObject{{u"text"_s, u"פוסט"_s}})
            .reads(ReplyRule::lenient),
        Row("aiActionSaveToJournal without class",
            [](Api &a) { return a.aiActionSaveToJournal(kTestToken, u"יומן"_s); })
            .post(u"/ai/action/save-to-journal"_s)
            .json(QJsonObject{{u"text"_s, u"יומן"_s}})
            .reads(ReplyRule::lenient),
        Row("aiActionSaveToJournal with class",
            [](Api &a) { return a.aiActionSaveToJournal(kTestToken, u"יומן"_s, 3); })
            .post(u"/ai/action/save-to-journal"_s)
            .json(ordered({{u"text"_s, u"יומן"_s}, {u"class_id"_s, 3}}))
            .reads(ReplyRule::lenient),
        Row("aiActionAddToSchedule without class",
            [](Api &a) { return a.aiActionAddToSchedule(kTestToken, u"שירה"_s, u"09:00"_s, u"09:30"_s, u"מפגש"_s); })
            .post(u"/ai/action/add-to-schedule"_s)
            .json(ordered({{u"title"_s, u"שירה"_s},
                           {u"start_time"_s, u"09:00"_s},
                           {u"end_time"_s, u"09:30"_s},
                           {u"description"_s, u"מפגש"_s}}))
            .reads(ReplyRule::lenient),
        Row("aiActionAddToSchedule with class",
            [](Api &a) { return a.aiActionAddToSchedule(kTestToken, u"שירה"_s, u"09:00"_s, u"09:30"_s, u"מפגש"_s, 2); })
            .post(u"/ai/action/add-to-schedule"_s)
            .json(ordered({{u"title"_s, u"שירה"_s},
                           {u"start_time"_s, u"09:00"_s},
                           {u"end_time"_s, u"09:30"_s},
                           {u"description"_s, u"מפגש"_s},
                           {u"class_id"_s, 2}}))
            .reads(ReplyRule::lenient),
        Row("aiActionSendParents", [](Api &a) { return a.aiActionSendParents(kTestToken, 71, u"עדכון"_s); })
            .post(u"/ai/action/send-parents"_s)
            .json(ordered({{u"session_id"_s, 71}, {u"text"_s, u"עדכון"_s}}))
            .reads(ReplyRule::lenient),
        Row("aiTranslate", [](Api &a) { return a.aiTranslate(kTestToken, u"שלום"_s, u"en"_s); })
            .post(u"/ai/translate"_s)
            .json(ordered({{u"text"_s, u"שלום"_s}, {u"target_lang"_s, u"en"_s}}))
            .reads(ReplyRule::lenient),
        Row("aiFeedback thumbs down", [](Api &a) { return a.aiFeedback(kTestToken, 71, -1); })
            .post(u"/ai/feedback"_s)
            .json(ordered({{u"session_id"_s, 71}, {u"rating"_s, -1}}))
            .reads(ReplyRule::lenient),
        Row("aiUserSettingsSet the caller's map",
            [](Api &a) {
                // The map must reach the server as the caller built it. The nested position object
                // keeps its fractions, 0.25 and 0.8, and the key n is still sent with a null
                // value. Dropping null entries, as is done for optional arguments elsewhere, would
                // break this row.
                return a.aiUserSettingsSet(
                    kTestToken,
                    {{u"fab_position"_s, QJsonObject{{u"x"_s, 0.25}, {u"y"_s, 0.8}}}, {u"n"_s, QJsonValue::Null}});
            })
            .put(u"/ai/user-settings"_s)
            .json(QJsonObject{{u"fab_position"_s, QJsonObject{{u"x"_s, 0.25}, {u"y"_s, 0.8}}},
                              {u"n"_s, QJsonValue::Null}})
            .reads(ReplyRule::lenient),
    };
}

} // namespace

// Needs only the fixture, as no row reads a file. The fixture lives as long as the test object, so
// whatever it holds is shared by the rows and not rebuilt between them.
class TstEndpointsMessagingPushAi : public QObject {
    Q_OBJECT

    ApiTestFixture fx;

private Q_SLOTS:
    // Qt Test finds this slot by its name, the test's name plus _data, and calls it before table.
    // Renaming one of the two without the other would leave table without its rows.
    void table_data() { addRows(rows()); }
    // Runs once per registered row and builds the whole list again each time. rows() must
    // therefore depend on nothing that changes between calls, or the row registered and the row
    // run could differ.
    void table() { runRow(fx, rows()); }
};

// The class is named here and again by the .moc include at the end, which follows the name of this
// source file. Renaming the file means changing that include as well.
NUVELA_TEST_GUILESS_MAIN(TstEndpointsMessagingPushAi)
} // namespace endpoints_messaging_push_ai_test
#include "tst_endpoints_messaging_push_ai.moc"
