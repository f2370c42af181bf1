// The follow-up of messages end to end, the whole program against the local
// backend: the demo owner opens "💬 תקשורת", the outgoing tab and one
// message's conversation with its replies; the owner of "גן נובלה צפון"
// sends a mailing after its preview and keeps the chat list open while a
// parent (another client of the same backend) writes, which the list shows
// within its 15-second refresh; then that parent, switched to "גן נובלה
// צפון" in the program, starts a chat with its manager from the parent home.
// With NUVELA_SCREENSHOT_DIR set every screen is saved at 500 and 1400
// pixels wide.

#include "nuvela_app.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/common/messaging/chat_screens.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/messaging/messages_channel_tabs.h"
#include "screens/owner/messaging/messages_screen.h"
#include "screens/owner/messaging/operational_broadcast_screen.h"
#include "screens/parent/home/parent_daycare_switcher.h"
#include "screens/parent/home/parent_home_screen.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"

#include "support/app_program.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// The program and the backend start once and serve all three tests, so what one test writes is
// still stored for the next. The second and third tests meet in one conversation,
// 2:owner_2:parent_12, the first time from the owner's side and then from the parent's. A second
// client, made of plain backend calls with a token of its own, plays the other party while the
// program stays signed in. Within a test, pages are reached through the drawer or the navigator,
// and cleanup signs out whoever is left.
class TstMessageFollowupFlow : public QObject, AppProgram {
    Q_OBJECT

    void backHome()
    {
        while (navigator()->depth() > 1)
            navigator()->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void signOut()
    {
        // Nobody is signed in when a test failed at its sign-in, and then there is nothing to
        // undo.
        if (!auth()->isAuthenticated())
            return;
        backHome();
        runTask(auth()->logout());
        QTRY_COMPARE_WITH_TIMEOUT(router()->view(), AuthWrapper::View::login, 10000);
    }
    // The window at 500 and at 1400 pixels wide.
    void shoot(const QString &name)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        app->resize(500, 900);
        QTest::qWait(250);
        saveShot(app.get(), u"followup_flow_"_s + name);
        app->resize(1400, 900);
        QTest::qWait(250);
        saveShot(app.get(), u"followup_flow_"_s + name + u"_wide"_s);
        // Back to the narrow width the program started with, so the steps after a picture do not
        // depend on whether pictures are taken.
        app->resize(500, 900);
    }
    OwnerHomeScreen *ownerHome(const QString &phone)
    {
        OwnerHomeScreen *home = signIn<OwnerHomeScreen>(phone, u"owner"_s);
        // The result is dropped on purpose: a QTRY macro cannot return from a function with a
        // pointer result, and callers wait for what they need anyway. A timeout here therefore
        // fails nothing by itself.
        if (home)
            (void)QTest::qWaitFor([this] { return !app->scope()->owner()->isLoading(); }, 15000);
        return home;
    }
    void openRow(OwnerHomeScreen *home, const QString &label)
    {
        // A failure leaves only this helper, not the test; the caller notices it by its own check
        // of the page that should have opened.
        QTRY_VERIFY_WITH_TIMEOUT(home->drawer()->itemLabelled(label), 15000);
        home->drawer()->itemLabelled(label)->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareProgram();
        QVERIFY(startProgram(QSize(500, 900)));
    }
    void cleanupTestCase() { stopProgram(); }
    void cleanup() { signOut(); }

    void theOwnerOpensAConversationFromTheOutgoingTab()
    {
        OwnerHomeScreen *home = ownerHome(u"0501234567"_s);
        QVERIFY(home);
        openRow(home, u"💬 תקשורת"_s);
        QTRY_VERIFY(qobject_cast<MessagesScreen *>(navigator()->currentPage()));
        auto *centre = qobject_cast<MessagesScreen *>(navigator()->currentPage());
        centre->selectTab(MessagesScreen::outbox);
        auto *outbox = qobject_cast<ChannelMessagesTab *>(centre->tabPage(MessagesScreen::outbox));
        QVERIFY(outbox);
        QTRY_VERIFY_WITH_TIMEOUT(!outbox->isLoading() && !outbox->rows().isEmpty(), 10000);
        shoot(u"1_outbox"_s);
        qsizetype row = 0;
        // Finds the position of message 20 and uses it as an index into the row widgets, which
        // stand in the same order as the items. With ids 22, 20, 19 the row is 1. If the id is
        // absent, row ends at the number of items and the check below fails.
        while (row < outbox->outboxItems().size() && outbox->outboxItems().at(row).id != 20)
            ++row;
        QVERIFY(row < outbox->rows().size());
        QWidget *tapped = outbox->rows().at(row);
        QTest::mouseClick(tapped, Qt::LeftButton, {}, QPoint(tapped->width() / 2, tapped->height() / 2));
        QTRY_VERIFY(qobject_cast<ConversationScreen *>(navigator()->currentPage()));
        auto *conversation = qobject_cast<ConversationScreen *>(navigator()->currentPage());
        QTRY_VERIFY_WITH_TIMEOUT(!conversation->isLoading(), 10000);
        // The conversation is tested first because it can still be null after loading ends; the
        // count is read only when it exists.
        QVERIFY(conversation->conversation() && conversation->conversation()->replies.size() == 2);
        shoot(u"2_conversation"_s);
        // The messages page stayed on the stack below the conversation, so centre is still valid
        // for the next tab.
        navigator()->pop();
        centre->selectTab(MessagesScreen::replies);
        auto *replies = qobject_cast<ChannelMessagesTab *>(centre->tabPage(MessagesScreen::replies));
        QTRY_VERIFY_WITH_TIMEOUT(replies && !replies->isLoading() && !replies->rows().isEmpty(), 10000);
        shoot(u"3_replies"_s);
    }

    void theNorthOwnerMailsAndFollowsTheChat()
    {
        OwnerHomeScreen *home = ownerHome(u"0505678901"_s);
        QVERIFY(home);
        openRow(home, u"📣 דיוור למעון"_s);
        QTRY_VERIFY(qobject_cast<OperationalBroadcastScreen *>(navigator()->currentPage()));
        auto *mailing = qobject_cast<OperationalBroadcastScreen *>(navigator()->currentPage());
        mailing->subjectField()->setText(u"אסיפת הורים"_s);
        mailing->bodyField()->setPlainText(u"ביום שלישי ב-18:00 בגן."_s);
        // Sending stays disabled until a preview of the mailing is ready; the same button is
        // checked again after the preview.
        QVERIFY(!mailing->sendButton()->isEnabled());
        mailing->previewButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(mailing->isPreviewReady(), 10000);
        QVERIFY(mailing->sendButton()->isEnabled());
        shoot(u"4_mailing_preview"_s);
        mailing->sendButton()->click();
        // The confirmation is told apart by its object name only, and nothing is sent before its
        // yes button is clicked.
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->currentPage()->objectName(), u"BroadcastConfirm"_s, 10000);
        shoot(u"5_mailing_confirm"_s);
        navigator()->currentPage()->findChild<QPushButton *>(u"BroadcastConfirmYes"_s)->click();
        // The status is optional and has no value until the sending ends; the empty fallback fails
        // the prefix test, so polling goes on. Only the beginning is compared, since the rest of
        // the text depends on the outcome.
        QTRY_VERIFY_WITH_TIMEOUT(mailing->statusText().value_or(QString()).startsWith(u"נשלח. מייל: "_s), 10000);
        shoot(u"6_mailing_sent"_s);
        navigator()->pop();

        openRow(home, u"💭 צ'אט"_s);
        QTRY_VERIFY(qobject_cast<ChatConversationsScreen *>(navigator()->currentPage()));
        auto *chat = qobject_cast<ChatConversationsScreen *>(navigator()->currentPage());
        QTRY_COMPARE_WITH_TIMEOUT(chat->cards().size(), 1, 10000);
        shoot(u"7_owner_chat_list"_s);
        // Another client: the parent writes; the open list shows it within its refresh.
        const QString parent = backend->signIn(u"0541000001"_s, u"parent"_s).value(u"token"_s).toString();
        // The parent is moved to daycare 2 before writing, because the conversation used below
        // belongs to it.
        QCOMPARE(backend->send("POST", u"/auth/switch-daycare"_s, QJsonObject{{u"daycare_id"_s, 2}}, parent).status,
                 200);
        QCOMPARE(backend
                     ->send("POST", u"/chat/messages"_s,
                            QJsonObject{{u"conversation_id"_s, u"2:owner_2:parent_12"_s}, {u"body"_s, u"תודה רבה!"_s}},
                            parent)
                     .status,
                 201);
        // Looks up the card and its line at every poll, since a refresh may replace them. With no
        // card or no line it gives an empty string, which simply lets the wait go on. The fullText
        // property is read instead of what is painted.
        const auto lastLine = [chat] {
            auto *line =
                chat->cards().isEmpty() ? nullptr : chat->cards().at(0)->findChild<QWidget *>(u"ChatLastMessage"_s);
            return line ? line->property("fullText").toString() : QString();
        };
        // The limit is the 15-second refresh plus 2 seconds for the answer: a message written just
        // after a refresh waits almost the whole interval.
        QTRY_COMPARE_WITH_TIMEOUT(lastLine(), u"תודה רבה!"_s, 17000);
        QCOMPARE(chat->cards().at(0)->property("unread").toLongLong(), 1);
        shoot(u"7b_owner_chat_list_refreshed"_s);
    }

    void aParentStartsAChatFromTheParentHome()
    {
        auto *parent = signIn<ParentHomeScreen>(u"0541000001"_s, u"parent"_s);
        QVERIFY(parent);
        ParentDaycareSwitcherAppBarAction *switcher = parent->daycareSwitcher();
        // The button can be used only once the list of daycares has arrived, so both are awaited.
        QTRY_VERIFY_WITH_TIMEOUT(switcher->daycares() && switcher->button()->isVisible(), 10000);
        switcher->button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<BottomSheet *>(navigator()->currentPage()), 10000);
        navigator()->currentPage()->findChild<QPushButton *>(u"ParentDaycare_2"_s)->click();
        // Opening the chats before the switch has gone through would list those of the previous
        // daycare. An unset id does not equal 2 either, so the wait also covers that state.
        QTRY_COMPARE_WITH_TIMEOUT(auth()->daycareId(), std::optional<qint64>(2), 10000);
        parent->openScreen(u"ChatConversationsScreen"_s);
        QTRY_VERIFY(qobject_cast<ChatConversationsScreen *>(navigator()->currentPage()));
        auto *chat = qobject_cast<ChatConversationsScreen *>(navigator()->currentPage());
        QTRY_VERIFY_WITH_TIMEOUT(!chat->isLoading(), 10000);
        shoot(u"8_parent_chat_list"_s);
        chat->newButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<NewConversationSheet *>(navigator()->currentPage()), 10000);
        auto *sheet = qobject_cast<NewConversationSheet *>(navigator()->currentPage());
        // Exactly one row is expected: a parent can write only to the manager here, as the lead
        // line says.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isLoading() && sheet->rows().size() == 1, 10000);
        QCOMPARE(sheet->leadLine()->text(), u"ההודעה תישלח למנהל/ת המעון"_s);
        shoot(u"9_new_conversation"_s);
        QWidget *row = sheet->rows().at(0);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ChatMessagesScreen *>(navigator()->currentPage()), 10000);
        auto *thread = qobject_cast<ChatMessagesScreen *>(navigator()->currentPage());
        // Choosing the manager leads to the same conversation id that the second client used in
        // the owner's test, so both sides share one thread.
        QCOMPARE(thread->conversationId(), u"2:owner_2:parent_12"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!thread->isLoading(), 10000);
        thread->input()->setPlainText(u"שלום אסנת, עומרי יגיע מחר ב-9"_s);
        thread->sendButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!thread->isSending(), 10000);
        // The empty check comes first because constLast must not be called on an empty list. On
        // failure the recorded snacks are printed, which tell what the program reported to the
        // user.
        QVERIFY2(!thread->messages().isEmpty()
                     && thread->messages().constLast().value(u"body"_s).toString()
                         == u"שלום אסנת, עומרי יגיע מחר ב-9"_s,
                 qPrintable(snacksShown.join(u" | "_s)));
        QVERIFY(thread->input()->toPlainText().isEmpty());
        shoot(u"10_parent_thread"_s);

        // The owner's list (the other program) has it as its latest message.
        const QString owner = backend->signIn(u"0505678901"_s, u"owner"_s).value(u"token"_s).toString();
        const QJsonArray listed =
            backend->send("GET", u"/chat/conversations"_s, {}, owner).json()[u"conversations"_s].toArray();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.at(0)[u"last_message"_s].toString(), u"שלום אסנת, עומרי יגיע מחר ב-9"_s);
        // At least one, not exactly one: the message from the owner's test is in the same
        // conversation and may still be unread, which would make it 2.
        QVERIFY(listed.at(0)[u"unread_count"_s].toInteger() >= 1);
    }
};

NUVELA_TEST_MAIN(TstMessageFollowupFlow)
#include "tst_message_followup_flow.moc"
