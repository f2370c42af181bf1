// Messaging end to end: the role router against the local backend. The demo
// owner opens "💬 תקשורת" from the drawer, sends to the parents of "כיתת
// החצבים" from the compose tab and opens an inbox message's sheet; a parent
// of that class finds the message; another parent writes to a manager from
// the "שלח" tab of the messages.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/common/messaging/compose_message_sheet.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/messaging/messages_inbox_tab.h"
#include "screens/owner/messaging/messages_screen.h"
#include "screens/parent/home/parent_home_screen.h"
#include "screens/parent/services/parent_messages_screen.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"

#include "support/router_program.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// The tests drive the role router through RouterProgram's navigator, router and scope, and read
// the snacks from its bridge. Each test sends from the compose sheet, waits for its sendEnded
// signal, then signs in to the backend as the receiver to see that the message arrived there.
// There is no cleanup slot, so each test logs out as its last step; the second one starts with a
// sign-in and needs the login view for it.
class TstMessagingFlow : public QObject, public RouterProgram {
    Q_OBJECT

    void shoot(const QString &name)
    {
        QTest::qWait(150);
        saveShot(window->root.get(), u"messaging_flow_"_s + name);
    }
    static QPushButton *chip(QWidget *within, const QString &name, const QString &prefix)
    {
        // Several chips share one object name, so the text decides, and only its beginning is
        // compared. isVisibleTo asks whether the chip would show if the given widget did, which
        // skips hidden chips without needing the window itself on screen. Null means no match.
        for (QPushButton *button : within->findChildren<QPushButton *>(name))
            if (button->isVisibleTo(within) && button->text().startsWith(prefix))
                return button;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(520, 900));
        // The router has to settle on the login view before the first test signs in.
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void ownerSendsToAClassAndReadsTheInbox()
    {
        // signIn returns an error text, so an empty string means success, and a failure prints its
        // reason.
        QCOMPARE(signIn(u"0501234567"_s, u"owner"_s), QString());
        OwnerHomeScreen *home = walkHome<OwnerHomeScreen>(navigator, router);
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(home->drawer()->itemLabelled(u"💬 תקשורת"_s), 10000);
        home->drawer()->itemLabelled(u"💬 תקשורת"_s)->click();
        QTRY_VERIFY(qobject_cast<MessagesScreen *>(navigator->currentPage()));
        auto *centre = qobject_cast<MessagesScreen *>(navigator->currentPage());
        ComposeMessageSheet *compose = centre->composeSheet();
        QTRY_VERIFY_WITH_TIMEOUT(!compose->isLoading(), 10000);
        // Loading also ends when it failed, so the error is checked separately before the chips
        // are looked for.
        QVERIFY(!compose->loadError());
        QPushButton *hatzavim = chip(compose, u"ComposeClassGroup"_s, u"כיתת החצבים"_s);
        QVERIFY(hatzavim);
        hatzavim->click();
        compose->messageField()->setPlainText(u"מחר טיול לגן החיות, נא להביא כובע"_s);
        shoot(u"1_compose"_s);
        // Made before the click so that the end of the sending cannot be missed.
        QSignalSpy sent(compose, &ComposeMessageSheet::sendEnded);
        compose->sendButton()->click();
        QVERIFY(sent.wait(10000));
        // The count is the number of recipients the class stands for in the backend's data; a
        // change to that data changes this text.
        QTRY_VERIFY(bridge->snacks.contains(u"ההודעה נשלחה ל-7 נמענים ✓"_s));

        // A parent of the class has it.
        const QString parent = backend->signIn(u"0541000002"_s, u"parent"_s).value(u"token"_s).toString();
        const QJsonArray messages = backend->send("GET", u"/messages"_s, {}, parent).json()[u"messages"_s].toArray();
        QVERIFY(!messages.isEmpty());
        // The new message is expected first, so this also checks that the list starts with the
        // latest.
        QCOMPARE(messages.at(0)[u"body"_s].toString(), u"מחר טיול לגן החיות, נא להביא כובע"_s);

        // An inbox message's sheet.
        centre->selectTab(MessagesScreen::inbox);
        auto *inbox = qobject_cast<MessagesInboxTab *>(centre->tabPage(MessagesScreen::inbox));
        QVERIFY(inbox);
        QTRY_VERIFY_WITH_TIMEOUT(!inbox->shown().isEmpty(), 10000);
        // The sheet arrives as the signal's first argument, so the spy is needed to get hold of it
        // and not only to count.
        QSignalSpy opened(inbox, &MessagesInboxTab::detailOpened);
        QWidget *card = nullptr;
        // Runs through all cards and keeps the last visible one; which card it is does not matter,
        // as only the sheet's sender line is checked.
        for (QWidget *candidate : inbox->findChildren<QWidget *>(u"InboxCard"_s))
            if (candidate->isVisibleTo(inbox))
                card = candidate;
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 20));
        QTRY_COMPARE(opened.size(), 1);
        auto *sheet = opened.at(0).at(0).value<BottomSheet *>();
        QTRY_VERIFY(sheet->isVisible());
        QVERIFY(sheet->findChild<QLabel *>(u"InboxSheetSender"_s)->text().startsWith(u"מאת: "_s));
        shoot(u"2_inbox_sheet"_s);
        // The sheet is finished before the pages are popped, so that the sign-out starts from the
        // bare home.
        sheet->finish();
        // Back to the home, where the owner signs out.
        while (navigator->depth() > 1)
            navigator->pop();
        QTRY_COMPARE(navigator->depth(), 1);
        QVERIFY(runTask(scope->auth()->logout()).ok());
        QTRY_COMPARE(router->view(), View::login);
    }

    void aParentWritesToAManager()
    {
        QCOMPARE(signIn(u"0541000001"_s, u"parent"_s), QString());
        auto *home = walkHome<ParentHomeScreen>(navigator, router);
        QVERIFY(home);
        ParentMessagesContent *messages = nullptr;
        // Finds the messages tab by its type, so its position may change. Tabs of other types
        // leave the pointer null, and the loop stops at the first match after making it current.
        for (int i = 0; i < home->tabCount() && !messages; ++i) {
            if ((messages = qobject_cast<ParentMessagesContent *>(home->tabAt(i))))
                home->setCurrentIndex(i);
        }
        QVERIFY(messages);
        ComposeMessageSheet *compose = messages->compose();
        // Compose is the tab shown first, so the test does not need to select it.
        QCOMPARE(messages->tabs()->currentWidget(), compose);
        QTRY_VERIFY_WITH_TIMEOUT(!compose->isLoading(), 10000);
        // Must hold before constFirst below, which needs a non-empty list.
        QVERIFY(!compose->options().managers.isEmpty());
        // A recipient is named by kind and id together. One toggle on a fresh sheet selects one
        // manager, hence the count of 1 in the snack.
        compose->toggleRecipient(u"manager"_s, compose->options().managers.constFirst().id);
        compose->messageField()->setPlainText(u"נועה תיאסף היום ב-15:00"_s);
        shoot(u"3_parent_compose"_s);
        QSignalSpy sent(compose, &ComposeMessageSheet::sendEnded);
        compose->sendButton()->click();
        QVERIFY(sent.wait(10000));
        QTRY_VERIFY(bridge->snacks.contains(u"ההודעה נשלחה ל-1 נמענים ✓"_s));
        QVERIFY(compose->messageField()->toPlainText().isEmpty());

        // The management reads it among the parents' messages.
        const QString owner = backend->signIn(u"0501234567"_s, u"owner"_s).value(u"token"_s).toString();
        bool found = false;
        // Searches the whole list, since the message need not come first among those of other
        // parents. The array is a value returned by toArray, so it lives until the loop ends even
        // though the reply it came from does not.
        for (const QJsonValue &m :
             backend->send("GET", u"/owner/messages"_s, {}, owner).json()[u"messages"_s].toArray())
            found = found || m[u"body"_s].toString() == u"נועה תיאסף היום ב-15:00"_s;
        QVERIFY(found);
        QVERIFY(runTask(scope->auth()->logout()).ok());
    }
};

NUVELA_TEST_MAIN(TstMessagingFlow)
#include "tst_messaging_flow.moc"
