// The owner's communication centre against the local backend: the seven
// tabs and which keep their state, the internal messages loaded once and
// again after a send, the inbox with its filters, search and message sheet,
// the scratch list of missing things and the permissions tab. With
// NUVELA_SCREENSHOT_DIR set it saves pictures at 500 and 1400 pixels wide.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/common/messaging/compose_message_sheet.h"
#include "screens/link_pages.h"
#include "screens/owner/messaging/messages_channel_tabs.h"
#include "screens/owner/messaging/messages_inbox_tab.h"
#include "screens/owner/messaging/messages_screen.h"
#include "screens/owner/messaging/messages_side_tabs.h"
#include "screens/owner/owner_screens.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/backend_screen_fixture.h"
#include "support/test_main.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// The widgets named `name` shown within `within`, once the rows drawn
// again have been shown (that is queued).
template <typename T = QWidget>
QList<T *> visible(QWidget *within, const QString &name)
{
    QCoreApplication::processEvents();
    QList<T *> out;
    for (T *w : within->findChildren<T *>(name))
        if (w->isVisibleTo(within))
            out.append(w);
    return out;
}

} // namespace

// Each test function that signs in starts from openCentre, which returns once the owner's messages
// were requested and have arrived, so scope->owner() already holds the list that the inbox draws
// from. Tabs are chosen with selectTab and read through tabPage. Whether the page pointer is the
// same after leaving and coming back tells a tab that is kept from one that is built again.
// Snacks, the request log and the navigator belong to the fixture.
class TstMessagesScreen : public QObject, BackendScreenFixture {
    Q_OBJECT

    MessagesScreen *openCentre()
    {
        signIn(u"0501234567"_s, u"owner"_s);
        // Set before the screen is built, because opening the centre already starts the load of
        // the messages.
        scope->owner()->setToken(*auth()->token());
        showWindow();
        auto *screen = new MessagesScreen(scope->owner(), auth());
        nav()->push(screen, RouteSettings(u"/messages"_s));
        // The macros return without a value on failure, so they run inside lambdas. The order
        // matters: isLoading is also false before a load has begun, so the request is awaited
        // first and its end second.
        [&] { QTRY_COMPARE(requestsTo(u"GET"_s, u"/owner/messages"_s).size(), 1); }();
        [&] { QTRY_VERIFY(!scope->owner()->isLoading()); }();
        return screen;
    }
    void wide(const QString &name)
    {
        // The resizing and the waits serve the pictures only, so they are skipped without a folder
        // to save to.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        shot(name);
        window->root->resize(1400, 900);
        shot(name + u"_wide"_s, 300);
        // The narrow width is restored because tests click on the layout after taking pictures.
        window->root->resize(500, 900);
        QTest::qWait(100);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startBackend()); }
    void init() { QVERIFY(startCase()); }
    void cleanup() { endCase(); }
    void cleanupTestCase() { backend.reset(); }

    void opensOnComposeAndReloadsAfterASend()
    {
        MessagesScreen *screen = openCentre();
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"מרכז תקשורת"_s);
        // currentTab gives an int and QCOMPARE wants equal types, hence the cast of the
        // enumerator.
        QCOMPARE(screen->currentTab(), int(MessagesScreen::compose));
        QStringList labels;
        for (int i = 0; i < 7; ++i)
            labels.append(screen->tabButton(i)->text());
        QCOMPARE(labels,
                 (QStringList{u"שלח הודעה"_s, u"הודעות פנים"_s, u"יוצאות"_s, u"תגובות נכנסות"_s, u"דברים/חוסרים"_s,
                              u"הזמנות"_s, u"הרשאות"_s}));
        QVERIFY(!scope->owner()->messages().isEmpty()); // fetched without opening the inbox
        ComposeMessageSheet *compose = screen->composeSheet();
        QVERIFY(compose && compose->isEmbedded());
        // The embedded sheet loads its own data; the class chips used below are looked up after
        // that.
        QTRY_VERIFY(!compose->isLoading());
        wide(u"messages_compose"_s);

        // A send is followed by a reload; the reload's failure shows over the compose tab.
        BackendFault fault;
        // Limited to GET and set after the first load, so that the send still goes through and it
        // is the reload that fails.
        fault.method = u"GET"_s;
        fault.pathPrefix = u"/owner/messages"_s;
        fault.status = 500;
        fault.body = QJsonObject{
            {u"code"_s, u"boom"_s}, {u"message"_s, u"תקלה בשרת"_s}, {u"data"_s, QJsonObject{{u"status"_s, 500}}}};
        QVERIFY(backend->setFault(fault));
        // Noted before the send, so the check below counts the one reload that follows it.
        const int loads = screen->loadCount();
        // The start of the text is compared, so whatever follows the class name on the chip does
        // not matter.
        for (QPushButton *chip : visible<QPushButton>(compose, u"ComposeClassGroup"_s))
            if (chip->text().startsWith(u"כיתת החצבים"_s))
                chip->click();
        compose->messageField()->setPlainText(u"מחר טיול"_s);
        compose->sendButton()->click();
        QTRY_COMPARE(screen->loadCount(), loads + 1);
        // Looked up among all snacks, because the reload's error may already have followed it; the
        // error is then expected as the last one.
        QTRY_VERIFY(bridge->snacks.contains(u"ההודעה נשלחה ל-7 נמענים ✓"_s));
        QTRY_COMPARE(lastSnack(), u"תקלה בשרת"_s);
        QCOMPARE(screen->currentTab(), int(MessagesScreen::compose));
        QVERIFY(!scope->owner()->messages().isEmpty()); // the list it had stays
    }

    void inboxFiltersSearchesAndOpensAMessage()
    {
        MessagesScreen *screen = openCentre();
        screen->selectTab(MessagesScreen::inbox);
        auto *inbox = qobject_cast<MessagesInboxTab *>(screen->tabPage(MessagesScreen::inbox));
        QVERIFY(inbox);
        const int all = int(scope->owner()->messages().size());
        QCOMPARE(inbox->shown().size(), all);
        // One card is drawn for each message while no filter or search is set.
        QCOMPARE(visible(inbox, u"InboxCard"_s).size(), all);
        QVERIFY(!visible(inbox, u"InboxNewBadge"_s).isEmpty());
        wide(u"messages_inbox"_s);

        inbox->filterChips().at(1)->click(); // "לא נקראו"
        // Goes by the messages themselves, not by the badges drawn on the cards.
        for (const Message &m : inbox->shown())
            QVERIFY(!m.isRead);
        inbox->filterChips().at(2)->click(); // "מהורים"
        QVERIFY(!inbox->shown().isEmpty());
        inbox->filterChips().at(2)->click(); // tapping the chosen chip keeps it
        QCOMPARE(inbox->filter(), u"parents"_s);
        // The blanks around the search text are ignored. The parents filter is still chosen, so
        // filter and search work together here and leave one message.
        inbox->searchField()->setText(u"  איסוף "_s);
        QCOMPARE(inbox->shown().size(), 1);
        inbox->searchField()->setText(u"הורה"_s); // the sender line is not searched
        QVERIFY(inbox->shown().isEmpty());
        QCOMPARE(visible(inbox, u"InboxEmpty"_s).size(), 1);

        // Another tab and back: the inbox starts again, its list from the holder.
        screen->selectTab(MessagesScreen::permissions);
        screen->selectTab(MessagesScreen::inbox);
        // The page may not be there at once after the switch, so the pointer is checked for null
        // before it is compared with the old one.
        QTRY_VERIFY(screen->tabPage(MessagesScreen::inbox) && screen->tabPage(MessagesScreen::inbox) != inbox);
        inbox = qobject_cast<MessagesInboxTab *>(screen->tabPage(MessagesScreen::inbox));
        // Filter and search text were held by the old page and are back at their defaults.
        QCOMPARE(inbox->filter(), u"all"_s);
        QCOMPARE(inbox->query(), QString());
        QCOMPARE(inbox->shown().size(), all);

        // The sheet shows the whole message and changes nothing.
        const Message first = inbox->shown().constFirst();
        // The signal carries the sheet, which is how the test gets hold of it below.
        QSignalSpy opened(inbox, &MessagesInboxTab::detailOpened);
        QWidget *card = visible(inbox, u"InboxCard"_s).constFirst();
        // Aimed at 20 pixels below the top edge, in the middle of the width, so the height of the
        // card does not matter.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 20));
        QTRY_COMPARE(opened.size(), 1);
        auto *sheet = opened.at(0).at(0).value<BottomSheet *>();
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->findChild<QLabel *>(u"InboxSheetSender"_s)->text(), u"מאת: "_s + inbox::sender(first));
        // A message may have no body; the sheet then shows an empty text.
        QCOMPARE(sheet->findChild<QLabel *>(u"InboxSheetBody"_s)->text(), first.body.value_or(QString()));
        wide(u"messages_inbox_sheet"_s);
        sheet->finish();
        // Reading the sheet must not mark the message as read, so no such request may have been
        // logged for its id.
        QVERIFY(requestsTo(u"POST"_s, u"/messages/%1/manager-read"_s.arg(first.id)).isEmpty());
    }

    void missingThingsLiveWhileTheCentreIsOpen()
    {
        MessagesScreen *screen = openCentre();
        screen->selectTab(MessagesScreen::missingThings);
        auto *missing = qobject_cast<MissingThingsTab *>(screen->tabPage(MessagesScreen::missingThings));
        QVERIFY(missing);
        QCOMPARE(visible(missing, u"MissingThingsEmpty"_s).size(), 1);

        QSignalSpy opened(missing, &MissingThingsTab::dialogOpened);
        // The task ends only with the dialog, so it is started and left running; waiting for it
        // here would keep the test from ever filling in the dialog.
        auto adding = startTask(missing->showAddDialog());
        QTRY_COMPARE(opened.size(), 1);
        auto *dialog = opened.at(0).at(0).value<ModalCard *>();
        // A description of blanks is refused with a snack, while the dialog stays open and keeps
        // the typed text.
        dialog->findChild<QPlainTextEdit *>(u"MissingThingDescription"_s)->setPlainText(u"   "_s);
        dialog->findChild<QPushButton *>(u"MissingThingAdd"_s)->click();
        QCOMPARE(lastSnack(), u"נא להזין תיאור פריט"_s);
        // An unfinished task together with a visible dialog shows that the refusal did not close
        // it.
        QVERIFY(!adding->finished && dialog->isVisible());
        QCOMPARE(dialog->findChild<QPlainTextEdit *>(u"MissingThingDescription"_s)->toPlainText(), u"   "_s);
        dialog->findChild<QPlainTextEdit *>(u"MissingThingDescription"_s)->setPlainText(u" חיתולים "_s);
        dialog->findChild<QPushButton *>(u"MissingThingAdd"_s)->click();
        QTRY_VERIFY(adding->finished);
        QCOMPARE(lastSnack(), u"הפריט נוסף בהצלחה"_s);
        QCOMPARE(missing->entries().size(), 1);
        // The description was typed with a blank on each side and is stored trimmed.
        QCOMPARE(missing->entries().at(0).description, u"חיתולים"_s);
        // No child was chosen in the dialog, so the entry has no line for one.
        QVERIFY(visible(missing, u"MissingThingChildText"_s).isEmpty());
        shot(u"messages_missing_things"_s);

        // The list stays while the owner moves between tabs.
        screen->selectTab(MessagesScreen::outbox);
        QVERIFY(qobject_cast<ChannelMessagesTab *>(screen->tabPage(MessagesScreen::outbox)));
        screen->selectTab(MessagesScreen::missingThings);
        // The same pointer as before: unlike the inbox, this tab is kept while another one is
        // shown, and its entries with it.
        QCOMPARE(screen->tabPage(MessagesScreen::missingThings), missing);
        QCOMPARE(missing->entries().size(), 1);
        // The delete button belongs to a row drawn again later, so it is waited for.
        QTRY_VERIFY(!visible<QToolButton>(missing, u"MissingThingDelete"_s).isEmpty());
        visible<QToolButton>(missing, u"MissingThingDelete"_s).at(0)->click();
        // The entry is gone at once, while the empty text appears after a redraw and has to be
        // polled for.
        QVERIFY(missing->entries().isEmpty());
        QTRY_COMPARE(visible(missing, u"MissingThingsEmpty"_s).size(), 1);

        // A centre opened again starts with an empty list.
        auto adding2 = startTask(missing->showAddDialog());
        // The spy has seen the first dialog too, so the new one is the second entry, at index 1.
        QTRY_COMPARE(opened.size(), 2);
        opened.at(1)
            .at(0)
            .value<ModalCard *>()
            ->findChild<QPlainTextEdit *>(u"MissingThingDescription"_s)
            ->setPlainText(u"מגבונים"_s);
        opened.at(1).at(0).value<ModalCard *>()->findChild<QPushButton *>(u"MissingThingAdd"_s)->click();
        QTRY_VERIFY(adding2->finished);
        nav()->pop();
        auto *again = new MessagesScreen(scope->owner(), auth());
        nav()->push(again, RouteSettings(u"/messages"_s));
        again->selectTab(MessagesScreen::missingThings);
        // Both centres share scope->owner(), so the empty list shows that the entries live in the
        // tab and not in the provider. Moving them there would make them outlast the centre.
        QVERIFY(qobject_cast<MissingThingsTab *>(again->tabPage(MessagesScreen::missingThings))->entries().isEmpty());
    }

    void permissionsLeadToTheSettings()
    {
        MessagesScreen *screen = openCentre();
        screen->selectTab(MessagesScreen::permissions);
        auto *permissions = qobject_cast<PermissionsTab *>(screen->tabPage(MessagesScreen::permissions));
        QVERIFY(permissions);
        QStringList titles;
        for (QLabel *title : visible<QLabel>(permissions, u"PermissionTileTitle"_s))
            titles.append(title->text());
        // The tiles are compared in the order in which they are found, four in all, each with a
        // badge.
        QCOMPARE(titles, (QStringList{u"התראות Push"_s, u"SMS"_s, u"הודעות בתוך האפליקציה"_s, u"מייל"_s}));
        QCOMPARE(visible<QLabel>(permissions, u"PermissionTileBadge"_s).size(), 4);
        wide(u"messages_permissions"_s);
        permissions->settingsButton()->click();
        QTRY_VERIFY(qobject_cast<OwnerSettingsScreen *>(nav()->currentPage()));
        nav()->pop();
        // The settings were pushed on top, so going back shows the very same centre, with the
        // permissions tab still chosen.
        QTRY_COMPARE(nav()->currentPage(), screen);
        QCOMPARE(screen->currentTab(), int(MessagesScreen::permissions));

        // The invitations tab is the embedded invitations screen.
        screen->selectTab(MessagesScreen::invitations);
        // Recognised by its object name, so the test does not need that screen's type.
        QCOMPARE(screen->tabPage(MessagesScreen::invitations)->objectName(), u"InvitationsScreen"_s);
    }

    void reachedFromTheOwnerTables()
    {
        // Created by name and not pushed, so the test owns the widget and deletes it. No sign-in
        // has been made here: the pages must be constructible without one.
        QWidget *centre = owner_screens::create(u"MessagesScreen"_s, u"תקשורת"_s);
        QVERIFY(qobject_cast<MessagesScreen *>(centre));
        delete centre;
        QWidget *page = owner_screens::create(u"ComposeMessageSheet"_s, u"שליחת הודעה"_s);
        QVERIFY(qobject_cast<ComposeMessageSheet *>(page));
        // Opened as a page of its own the sheet is not embedded, unlike the one inside the compose
        // tab.
        QVERIFY(!qobject_cast<ComposeMessageSheet *>(page)->isEmbedded());
        delete page;
        // The link nuvela://message/compose opens the centre by the page name "messages".
        registerLinkPages();
        QWidget *linked = Navigator::createPage(u"messages"_s);
        QVERIFY(qobject_cast<MessagesScreen *>(linked));
        QCOMPARE(qobject_cast<MessagesScreen *>(linked)->currentTab(), int(MessagesScreen::compose));
        delete linked;
    }
};

NUVELA_TEST_MAIN(TstMessagesScreen)
#include "tst_messages_screen.moc"
