// The chat and the notification detail against the local backend. Chat: a
// parent's list, the sheet's line for two managers, a new conversation's id,
// an empty thread never polled and polled after a send with that message's
// time, a polled message already shown not added again, and the owner's
// list showing the parent's new conversation. The detail: the buttons of a
// template, a reply posted with its label that closes the page with true, a
// failure that gives the buttons back, and a message with a reply showing no
// bar. With NUVELA_SCREENSHOT_DIR set it saves pictures at 500 and 1400
// pixels wide.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/common/messaging/chat_screens.h"
#include "screens/common/messaging/notification_detail_screen.h"
#include "screens/owner/owner_screens.h"
#include "screens/parent/home/parent_home_screens.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/backend_screen_fixture.h"
#include "support/test_main.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

class TstChatAndNotificationDetail : public QObject, BackendScreenFixture {
    Q_OBJECT

    void wide(const QString &name)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        shot(name);
        window->root->resize(1400, 900);
        shot(name + u"_wide"_s, 300);
        window->root->resize(500, 900);
        QTest::qWait(100);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startBackend()); }
    void init() { QVERIFY(startCase()); }
    void cleanup() { endCase(); }
    void cleanupTestCase() { backend.reset(); }

    void aParentStartsAConversationWithAManager()
    {
        signIn(u"0541000001"_s, u"parent"_s); // parent 1 of daycare 1
        showWindow();
        auto *list = qobject_cast<ChatConversationsScreen *>(
            parent_home_screens::createScreen(u"ChatConversationsScreen"_s, {}));
        QVERIFY(list);
        nav()->push(list, RouteSettings(u"/parent/ChatConversationsScreen"_s));
        QTRY_COMPARE(list->cards().size(), 1);
        QCOMPARE(list->appBar()->titleLabel()->text(), u"צ'אט"_s);
        QCOMPARE(list->cards().at(0)->property("conversationId").toString(), u"1:owner_1:parent_1"_s);
        wide(u"chat_list"_s);

        QSignalSpy sheets(list, &ChatConversationsScreen::sheetOpened);
        list->newButton()->click();
        QTRY_COMPARE(sheets.size(), 1);
        auto *sheet = qobject_cast<NewConversationSheet *>(sheets.at(0).at(0).value<QWidget *>());
        QVERIFY(sheet);
        QTRY_VERIFY(!sheet->isLoading());
        QVERIFY(sheet->contacts().size() >= 2);
        QCOMPARE(sheet->leadLine()->text(), u"בחר/י את המנהל/ת לשליחת ההודעה:"_s);
        wide(u"chat_new_conversation"_s);
        QJsonObject manager;
        for (const QJsonObject &c : sheet->contacts())
            if (c.value(u"type"_s).toString() == u"employee"_s && c.value(u"id"_s).toInteger() == 1)
                manager = c;
        QVERIFY(!manager.isEmpty());
        sheet->selectContact(manager);
        QTRY_VERIFY(qobject_cast<ChatMessagesScreen *>(nav()->currentPage()));
        auto *thread = qobject_cast<ChatMessagesScreen *>(nav()->currentPage());
        QCOMPARE(thread->conversationId(), u"1:employee_1:parent_1"_s);
        QTRY_VERIFY(!thread->isLoading());
        QVERIFY(thread->messages().isEmpty());

        // An empty thread is never polled.
        const qsizetype gets = requestsTo(u"GET"_s, u"/chat/messages"_s).size();
        QVERIFY(runTask(thread->pollNew()).ok());
        QCOMPARE(requestsTo(u"GET"_s, u"/chat/messages"_s).size(), gets);

        // Only spaces send nothing and stay; a message goes out and is shown.
        thread->input()->setPlainText(u"   "_s);
        QVERIFY(runTask(thread->send()).ok());
        QVERIFY(requestsTo(u"POST"_s, u"/chat/messages"_s).isEmpty());
        QCOMPARE(thread->input()->toPlainText(), u"   "_s);
        thread->input()->setPlainText(u"שלום, שאלה על האיסוף"_s);
        thread->sendButton()->click();
        QTRY_COMPARE(thread->messages().size(), 1);
        QTRY_VERIFY(!thread->isSending());
        QVERIFY(thread->input()->toPlainText().isEmpty());
        const QString sentAt = thread->messages().at(0).value(u"created_at"_s).toString();
        QVERIFY(!sentAt.isEmpty());
        wide(u"chat_thread"_s);

        // Polled with that message's time; a message already shown is not added again.
        BackendFault again;
        again.method = u"GET"_s;
        again.pathPrefix = u"/chat/messages"_s;
        again.status = 200;
        again.body = QJsonObject{{u"messages"_s,
                                  QJsonArray{thread->messages().at(0),
                                             QJsonObject{{u"id"_s, 777},
                                                         {u"body"_s, u"תשובה"_s},
                                                         {u"is_mine"_s, false},
                                                         {u"sender_name"_s, u"רונית כהן"_s}}}}};
        QVERIFY(backend->setFault(again));
        QVERIFY(runTask(thread->pollNew()).ok());
        QCOMPARE(requestsTo(u"GET"_s, u"/chat/messages"_s).constLast().value(u"query"_s)[u"since"_s].toString(),
                 sentAt);
        QCOMPARE(thread->messages().size(), 2);
        QCOMPARE(thread->messages().at(1).value(u"id"_s).toInteger(), 777);

        // Back on the list, loaded again, it is there.
        nav()->pop();
        QTRY_COMPARE(list->cards().size(), 2);
    }

    void theOwnersListAndTheComposeSheetForOthers()
    {
        signIn(u"0501234567"_s, u"owner"_s);
        showWindow();
        auto *list =
            qobject_cast<ChatConversationsScreen *>(owner_screens::create(u"ChatConversationsScreen"_s, u"💭 צ'אט"_s));
        QVERIFY(list);
        nav()->push(list, RouteSettings(u"/owner/chat"_s));
        QTRY_COMPARE(list->cards().size(), 1);
        QCOMPARE(list->cards().at(0)->property("unread").toLongLong(), 1);
        QVERIFY(list->cards().at(0)->findChild<QLabel *>(u"ChatUnreadBadge"_s));
        // The thread shows what was written, the owner's own at the end side.
        QWidget *card = list->cards().at(0);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() / 2));
        QTRY_VERIFY(qobject_cast<ChatMessagesScreen *>(nav()->currentPage()));
        auto *thread = qobject_cast<ChatMessagesScreen *>(nav()->currentPage());
        QTRY_VERIFY(!thread->isLoading());
        QCOMPARE(thread->messages().size(), 3);
        QCOMPARE(thread->appBar()->titleLabel()->text(), u"יעל ביטון"_s);
        QTRY_COMPARE(thread->findChildren<QFrame *>(u"ChatBubbleOther"_s).size(), 2);
        QCOMPARE(thread->findChildren<QFrame *>(u"ChatBubbleMine"_s).size(), 1);
        wide(u"chat_owner_thread"_s);
        nav()->pop();
        QTRY_COMPARE(list->cards().at(0)->property("unread").toLongLong(), 0); // read, and the list loaded again
        list->newButton()->click();
        QTRY_COMPARE(nav()->currentPage()->objectName(), u"ComposeMessageSheet"_s);
        nav()->pop();
        QTRY_COMPARE(nav()->currentPage(), list);
    }

    void aQuickReplyIsSentWithItsLabel()
    {
        signIn(u"0501234567"_s, u"parent"_s); // parent 11, to whom message 12 went with codes 1 to 3
        showWindow();
        auto *detail = new NotificationDetailScreen(12, {1, 2, 3}, auth());
        auto closed = startTask(nav()->push(detail, RouteSettings(u"/notification-detail"_s)));
        QTRY_VERIFY(!detail->isLoading());
        QStringList labels;
        for (QPushButton *b : detail->replyButtons())
            labels.append(b->property("label").toString());
        QCOMPARE(labels, (QStringList{u"אישור קריאה"_s, u"שיחה חוזרת"_s, u"תגובה 3"_s}));
        wide(u"notification_detail"_s);

        // A failure gives the buttons back.
        BackendFault fault;
        fault.method = u"POST"_s;
        fault.pathPrefix = u"/messages/respond/"_s;
        fault.status = 500;
        fault.body = QJsonObject{
            {u"code"_s, u"boom"_s}, {u"message"_s, u"תקלה בשרת"_s}, {u"data"_s, QJsonObject{{u"status"_s, 500}}}};
        QVERIFY(backend->setFault(fault));
        QSignalSpy ended(detail, &NotificationDetailScreen::respondEnded);
        detail->replyButtons().at(1)->click();
        QVERIFY(detail->isSending());
        QVERIFY(!detail->replyButtons().at(0)->isEnabled());
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(lastSnack().startsWith(u"שליחת התגובה נכשלה: "_s));
        QVERIFY(detail->replyButtons().at(0)->isEnabled());
        QVERIFY(!detail->selectedCode());

        detail->replyButtons().at(1)->click();
        QTRY_VERIFY(closed->finished);
        QCOMPARE(closed->value->toBool(), true);
        QCOMPARE(lastSnack(), u"תגובה נשלחה: שיחה חוזרת"_s);
        const QJsonObject body =
            requestsTo(u"POST"_s, u"/messages/respond/12"_s).constLast().value(u"body"_s).toObject();
        QCOMPARE(body, (QJsonObject{{u"action_code"_s, 2}, {u"free_text"_s, u"שיחה חוזרת"_s}}));

        // Opened again, it has a reply and no bar.
        auto *again = new NotificationDetailScreen(12, {1, 2, 3}, auth());
        nav()->push(again, RouteSettings(u"/notification-detail"_s));
        QTRY_VERIFY(!again->isLoading());
        QVERIFY(again->replyButtons().isEmpty());
        QVERIFY(again->findChild<QLabel *>(u"NotificationRepliesTitle"_s));
        wide(u"notification_detail_answered"_s);
    }
};

NUVELA_TEST_MAIN(TstChatAndNotificationDetail)
#include "tst_chat_and_notification_detail.moc"
