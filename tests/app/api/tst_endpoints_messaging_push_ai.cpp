// Messaging, push and assistant endpoints.

#include "services/api/messaging_push_ai_endpoints.h"

#include "endpoint_family_checks.h"

#include <QtTest>


using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = MessagingPushAiEndpoints;

// The methods that read {} from a reply without a body ask for an object:
// a list reply is a communication error.
FamilyCase<Api> lenientRow(const char *name, std::function<QCoro::Task<QJsonObject>(Api &)> f, QByteArray verb,
                           QString path, QueryList query = {}, std::optional<ExpectedBody> body = std::nullopt)
{
    return row<Api>(name, invoking<Api>(f), std::move(verb), std::move(path), std::move(query), std::move(body),
                    ReplyRule::lenient);
}

QList<FamilyCase<Api>> cases()
{
    const auto r = [](auto... args) { return row<Api>(args...); };
    return {
        r("sendMessage to a child's parents",
          invokingVoid<Api>([](Api &a) { return a.sendMessage(kTestToken, 5, u"מזל טוב!"_s); }),
          "POST", u"/owner/messages"_s, QueryList{},
          ordered({{u"message"_s, u"מזל טוב!"_s}, {u"recipient_type"_s, u"parent"_s}, {u"recipient_id"_s, 5}}),
          ReplyRule::custom, nothingProbes()),
        r("sendMessage without recipient",
          invokingVoid<Api>([](Api &a) { return a.sendMessage(kTestToken, 0, u"שלום"_s); }),
          "POST", u"/messages"_s, QueryList{},
          ordered({{u"message"_s, u"שלום"_s}, {u"recipient_type"_s, u"parent"_s}}), ReplyRule::custom,
          nothingProbes()),
        r("sendMessage with a negative id",
          invokingVoid<Api>([](Api &a) { return a.sendMessage(kTestToken, -2, u"שלום"_s); }),
          "POST", u"/messages"_s, QueryList{},
          ordered({{u"message"_s, u"שלום"_s}, {u"recipient_type"_s, u"parent"_s}}), ReplyRule::custom,
          nothingProbes()),
        r("getMessageConversation", invoking<Api>([](Api &a) { return a.getMessageConversation(kTestToken, 91); }),
          "GET", u"/messages/conversation/91"_s),
        r("getChatMessages without since",
          invoking<Api>([](Api &a) { return a.getChatMessages(kTestToken, u"c-12"_s); }),
          "GET", u"/chat/messages"_s, QueryList{{u"conversation_id"_s, u"c-12"_s}}, std::nullopt, ReplyRule::custom,
          listProbes(u"messages"_s, false)),
        r("getChatMessages since",
          invoking<Api>([](Api &a) { return a.getChatMessages(kTestToken, u"c-12"_s, u"2026-12-15 09:00:00"_s); }),
          "GET", u"/chat/messages"_s,
          QueryList{{u"conversation_id"_s, u"c-12"_s}, {u"since"_s, u"2026-12-15 09:00:00"_s}}, std::nullopt,
          ReplyRule::custom, listProbes(u"messages"_s, false)),
        lenientRow("broadcastSend",
                   [](Api &a) {
                       return a.broadcastSend(kTestToken, u"parents"_s, u"חג שמח"_s, u"המעון סגור"_s,
                                              {u"email"_s, u"push"_s});
                   },
                   "POST", u"/broadcast/send"_s, {},
                   ordered({{u"audience"_s, u"parents"_s}, {u"subject"_s, u"חג שמח"_s}, {u"body"_s, u"המעון סגור"_s},
                               {u"channels"_s, QJsonArray{u"email"_s, u"push"_s}}})),
        lenientRow("broadcastPreview", [](Api &a) { return a.broadcastPreview(kTestToken, u"managers"_s); },
                   "GET", u"/broadcast/preview"_s, {{u"audience"_s, u"managers"_s}}),
        r("messagingQuickReply key only",
          invoking<Api>([](Api &a) { return a.messagingQuickReply(kTestToken, u"on_my_way"_s); }),
          "POST", u"/messaging/quick-reply"_s, QueryList{}, QJsonObject{{u"key"_s, u"on_my_way"_s}}),
        r("messagingQuickReply everything",
          invoking<Api>([](Api &a) { return a.messagingQuickReply(kTestToken, u"bring"_s, u"אביא מחר"_s, 4, 9); }),
          "POST", u"/messaging/quick-reply"_s, QueryList{},
          ordered({{u"message_id"_s, 4}, {u"missing_item_id"_s, 9}, {u"key"_s, u"bring"_s},
                      {u"label"_s, u"אביא מחר"_s}})),
        r("messagingAck", invoking<Api>([](Api &a) { return a.messagingAck(kTestToken, 4, u"approved"_s); }),
          "POST", u"/messaging/ack"_s, QueryList{}, ordered({{u"message_id"_s, 4}, {u"action"_s, u"approved"_s}})),
        r("getPushPreferences", invoking<Api>([](Api &a) { return a.getPushPreferences(kTestToken); }),
          "GET", u"/push/preferences"_s),
        r("getPushSoundPref", invoking<Api>([](Api &a) { return a.getPushSoundPref(kTestToken); }),
          "GET", u"/push/sound-prefs"_s),
        lenientRow("aiHistory always eight", [](Api &a) { return a.aiHistory(kTestToken); },
                   "GET", u"/ai/history"_s, {{u"limit"_s, u"8"_s}}),
        lenientRow("aiQuota", [](Api &a) { return a.aiQuota(kTestToken); }, "GET", u"/ai/quota"_s),
        lenientRow("aiTools", [](Api &a) { return a.aiTools(kTestToken); }, "GET", u"/ai/tools"_s),
        lenientRow("aiActionPostPubler", [](Api &a) { return a.aiActionPostPubler(kTestToken, u"פוסט"_s); },
                   "POST", u"/ai/action/post-publer"_s, {}, QJsonObject{{u"text"_s, u"פוסט"_s}}),
        lenientRow("aiActionSaveToJournal without class",
                   [](Api &a) { return a.aiActionSaveToJournal(kTestToken, u"יומן"_s); },
                   "POST", u"/ai/action/save-to-journal"_s, {}, QJsonObject{{u"text"_s, u"יומן"_s}}),
        lenientRow("aiActionSaveToJournal with class",
                   [](Api &a) { return a.aiActionSaveToJournal(kTestToken, u"יומן"_s, 3); },
                   "POST", u"/ai/action/save-to-journal"_s, {},
                   ordered({{u"text"_s, u"יומן"_s}, {u"class_id"_s, 3}})),
        lenientRow("aiActionAddToSchedule without class",
                   [](Api &a) {
                       return a.aiActionAddToSchedule(kTestToken, u"שירה"_s, u"09:00"_s, u"09:30"_s, u"מפגש"_s);
                   },
                   "POST", u"/ai/action/add-to-schedule"_s, {},
                   ordered({{u"title"_s, u"שירה"_s}, {u"start_time"_s, u"09:00"_s}, {u"end_time"_s, u"09:30"_s},
                               {u"description"_s, u"מפגש"_s}})),
        lenientRow("aiActionAddToSchedule with class",
                   [](Api &a) {
                       return a.aiActionAddToSchedule(kTestToken, u"שירה"_s, u"09:00"_s, u"09:30"_s, u"מפגש"_s, 2);
                   },
                   "POST", u"/ai/action/add-to-schedule"_s, {},
                   ordered({{u"title"_s, u"שירה"_s}, {u"start_time"_s, u"09:00"_s}, {u"end_time"_s, u"09:30"_s},
                               {u"description"_s, u"מפגש"_s}, {u"class_id"_s, 2}})),
        lenientRow("aiActionSendParents", [](Api &a) { return a.aiActionSendParents(kTestToken, 71, u"עדכון"_s); },
                   "POST", u"/ai/action/send-parents"_s, {}, ordered({{u"session_id"_s, 71}, {u"text"_s, u"עדכון"_s}})),
        lenientRow("aiTranslate", [](Api &a) { return a.aiTranslate(kTestToken, u"שלום"_s, u"en"_s); },
                   "POST", u"/ai/translate"_s, {}, ordered({{u"text"_s, u"שלום"_s}, {u"target_lang"_s, u"en"_s}})),
        lenientRow("aiFeedback thumbs down", [](Api &a) { return a.aiFeedback(kTestToken, 71, -1); },
                   "POST", u"/ai/feedback"_s, {}, ordered({{u"session_id"_s, 71}, {u"rating"_s, -1}})),
        lenientRow("aiUserSettingsSet the caller's map",
                   [](Api &a) {
                       return a.aiUserSettingsSet(
                           kTestToken, {{u"fab_position"_s, QJsonObject{{u"x"_s, 0.25}, {u"y"_s, 0.8}}}, {u"n"_s, QJsonValue::Null}});
                   },
                   "PUT", u"/ai/user-settings"_s, {},
                   QJsonObject{{u"fab_position"_s, QJsonObject{{u"x"_s, 0.25}, {u"y"_s, 0.8}}}, {u"n"_s, QJsonValue::Null}}),
    };
}

} // namespace

class TstEndpointsMessagingPushAi : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;

private Q_SLOTS:
    void table_data() { addFamilyRows(cases()); }
    void table() { runFamilyRow(m_server, cases()); }
};

QTEST_GUILESS_MAIN(TstEndpointsMessagingPushAi)
#include "tst_endpoints_messaging_push_ai.moc"
