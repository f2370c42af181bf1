// The communication centre's outgoing and replies tabs against the local
// backend: the query each chip sends, a reload on the chosen chip, the
// replies' chips, the empty and unknown-status texts, the reply of the
// latest load winning over a slower earlier one, and the conversation view
// opened from a row (and not from a reply that answers nothing). With
// NUVELA_SCREENSHOT_DIR set it saves pictures at 500 and 1400 pixels wide.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/messaging/messages_channel_tabs.h"
#include "screens/owner/messaging/messages_screen.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/backend_screen_fixture.h"
#include "support/test_main.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Drives the outgoing and replies tabs through the navigator, checking both what is drawn and
// which requests reached the backend. openTab signs in, pushes MessagesScreen and hands back the
// tab once its first load has ended; the tests then click chips, found by their filterValue
// property, and read the query of the newest request. Altered or delayed answers are set as
// backend faults before the click that asks for them. The conversation view is reached from a
// reply row, or pushed directly when its own fallbacks are the subject.
QPushButton *chip(ChannelMessagesTab *tab, const QString &key)
{
    for (QPushButton *c : tab->filterBar()->chips())
        if (c->property("filterValue").toString() == key)
            return c;
    return nullptr;
}

// A row is a plain QWidget without a click() of its own, so a real press and release is sent to
// its centre.
void tapRow(QWidget *row)
{
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
}

} // namespace

// Window, navigator, scope and backend come from the fixture, framed by startCase and endCase.
// Some tests compare the number of logged requests with a fixed figure, so the log has to start
// empty for each test function, and an added request in openTab would break them.
class TstMessagesChannelTabs : public QObject, BackendScreenFixture {
    Q_OBJECT

    ChannelMessagesTab *openTab(int index)
    {
        signIn(u"0501234567"_s, u"owner"_s);
        // The owner provider does not take the token from the sign-in here; it is handed over
        // before the screen is built on it.
        scope->owner()->setToken(*auth()->token());
        showWindow();
        auto *screen = new MessagesScreen(scope->owner(), auth());
        nav()->push(screen, RouteSettings(u"/messages"_s));
        screen->selectTab(index);
        // The cast gives null when the index belongs to another kind of page, which the check
        // below reports.
        auto *tab = qobject_cast<ChannelMessagesTab *>(screen->tabPage(index));
        // On failure the QtTest macros execute a plain return, which does not compile in a
        // function that returns a pointer. The lambda called on the spot gives them a void body.
        [&] {
            QVERIFY(tab);
            QTRY_VERIFY(!tab->isLoading());
        }();
        return tab;
    }
    QJsonObject lastQuery(const QString &path)
    {
        // The newest request is the last one logged; at least one must have been made, since
        // constLast needs a non-empty list.
        return requestsTo(u"GET"_s, path).constLast().value(u"query"_s).toObject();
    }
    void wide(const QString &name)
    {
        // Leaves early when no pictures are wanted, which also saves the resizing and the waits.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        shot(name);
        window->root->resize(1400, 900);
        shot(name + u"_wide"_s, 300);
        // Back to the narrow width, so the rest of the test works on the layout it began with.
        window->root->resize(500, 900);
        QTest::qWait(100);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startBackend()); }
    void init() { QVERIFY(startCase()); }
    void cleanup() { endCase(); }
    void cleanupTestCase() { backend.reset(); }

    void outgoingChipsAndTheirQueries()
    {
        ChannelMessagesTab *tab = openTab(MessagesScreen::outbox);
        // Query values arrive as text, hence "100" and "0". The whole object is compared, which
        // also shows that the "all" chip sends no channel.
        QCOMPARE(lastQuery(u"/messages/outbox"_s), (QJsonObject{{u"limit"_s, u"100"_s}, {u"offset"_s, u"0"_s}}));
        QCOMPARE(tab->filterBar()->chips().size(), 5);
        QVERIFY(chip(tab, u"all"_s)->isChecked());
        QVERIFY(tab->outboxItems().size() >= 10); // every sender's
        QCOMPARE(tab->rows().size(), tab->outboxItems().size());
        // A status the table does not know shows its own text.
        QStringList statuses;
        for (QLabel *status : tab->findChildren<QLabel *>(u"StatusChip"_s))
            statuses.append(status->text());
        // Queued, failed and read must each occur among the seeded messages.
        QVERIFY(statuses.contains(u"בתור"_s) && statuses.contains(u"נכשל"_s) && statuses.contains(u"נקרא"_s));
        wide(u"messages_outbox"_s);

        chip(tab, u"whatsapp"_s)->click();
        QTRY_VERIFY(!tab->isLoading());
        QCOMPARE(lastQuery(u"/messages/outbox"_s).value(u"channel"_s).toString(), u"whatsapp"_s);
        for (const OutboxItem &item : tab->outboxItems())
            QCOMPARE(item.channel, u"whatsapp"_s);
        // The chosen chip again reloads.
        const qsizetype asked = requestsTo(u"GET"_s, u"/messages/outbox"_s).size();
        chip(tab, u"whatsapp"_s)->click();
        // Counted from before the click: the same chip must cause exactly one more request.
        QTRY_COMPARE(requestsTo(u"GET"_s, u"/messages/outbox"_s).size(), asked + 1);
        // A second click must not untick the chosen chip.
        QVERIFY(chip(tab, u"whatsapp"_s)->isChecked());

        // Nothing sent over this channel.
        BackendFault fault;
        fault.method = u"GET"_s;
        fault.pathPrefix = u"/messages/outbox"_s;
        fault.status = 200;
        // One item with just an id and a send status; the other fields are absent, and the row
        // must still be drawn.
        fault.body =
            QJsonObject{{u"success"_s, true},
                        {u"items"_s, QJsonArray{QJsonObject{{u"id"_s, 99}, {u"send_status"_s, u"bounced"_s}}}}};
        QVERIFY(backend->setFault(fault));
        chip(tab, u"push"_s)->click();
        QTRY_VERIFY(!tab->isLoading());
        // The last label found is that of the row just drawn, and it shows the raw status text.
        QCOMPARE(tab->findChildren<QLabel *>(u"StatusChip"_s).constLast()->text(), u"bounced"_s);
        fault.body = QJsonObject{{u"success"_s, true}, {u"items"_s, QJsonArray{}}};
        // Replaces the answer with an empty list before the next chip asks.
        QVERIFY(backend->setFault(fault));
        chip(tab, u"email"_s)->click();
        QTRY_VERIFY(!tab->isLoading());
        QCOMPARE(tab->stateLabel()->text(), u"אין הודעות יוצאות"_s);
    }

    // The Part lets the last reply decide; the tab shows the latest load's.
    void aSlowEarlierReplyDoesNotWin()
    {
        ChannelMessagesTab *tab = openTab(MessagesScreen::outbox);
        const qsizetype all = tab->outboxItems().size();
        BackendFault slow;
        slow.method = u"GET"_s;
        slow.pathPrefix = u"/messages/outbox"_s;
        // Only a delay is set, with no body of its own, so this request should bring its usual
        // answer, just late.
        slow.delayMs = 1200;
        QVERIFY(backend->setFault(slow));
        // Created after openTab, so the end of the opening load is not counted.
        QSignalSpy ended(tab, &ChannelMessagesTab::loadEnded);
        chip(tab, u"whatsapp"_s)->click();
        // The opening load was request one. Waiting for the second makes sure that the delay falls
        // on the WhatsApp request and not on that of the next chip.
        QTRY_COMPARE(requestsTo(u"GET"_s, u"/messages/outbox"_s).size(), 2);
        chip(tab, u"all"_s)->click();
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(tab->outboxItems().size(), all);
        // Longer than the 1200 ms delay, so the late reply has arrived before the checks below.
        QTest::qWait(1500); // the WhatsApp reply arrives last
        QCOMPARE(requestsTo(u"GET"_s, u"/messages/outbox"_s).at(1).value(u"query"_s)[u"channel"_s].toString(),
                 u"whatsapp"_s);
        QCOMPARE(tab->channel(), u"all"_s);
        QCOMPARE(tab->outboxItems().size(), all);
        QCOMPARE(tab->rows().size(), all);
        // The overtaken load does not announce its end either: the signal came once, for the "all"
        // load.
        QCOMPARE(ended.size(), 1);
    }

    void repliesOpenTheirConversation()
    {
        ChannelMessagesTab *tab = openTab(MessagesScreen::replies);
        QStringList labels;
        for (QPushButton *c : tab->filterBar()->chips())
            labels.append(c->text());
        QCOMPARE(labels, (QStringList{u"הכל"_s, u"WhatsApp"_s, u"SMS"_s}));
        QVERIFY(!tab->findChildren<QWidget *>(u"ProcessedMark"_s).isEmpty());
        wide(u"messages_replies"_s);

        // The reply that answers no known message opens nothing.
        const qsizetype unmatched = std::find_if(tab->replyItems().cbegin(), tab->replyItems().cend(),
                                                 [](const InboxItem &i) { return !i.matchedOutboxId; })
            - tab->replyItems().cbegin();
        // An index equal to the size would mean that no such reply was found, so it is checked
        // before it is used.
        QVERIFY(unmatched < tab->replyItems().size());
        QSignalSpy opened(tab, &ChannelMessagesTab::conversationOpened);
        // Rows and replies share their order, so the index found among the replies picks the row.
        tapRow(tab->rows().at(unmatched));
        // That nothing happens cannot be polled for; a short fixed wait gives an unwanted page
        // time to open.
        QTest::qWait(50);
        QCOMPARE(opened.size(), 0);
        QCOMPARE(nav()->depth(), 2);

        const qsizetype first = std::find_if(tab->replyItems().cbegin(), tab->replyItems().cend(),
                                             [](const InboxItem &i) { return i.matchedOutboxId == 20; })
            - tab->replyItems().cbegin();
        tapRow(tab->rows().at(first));
        // The click on a matched reply is the first to be signalled, since the unmatched one left
        // the count at 0.
        QTRY_COMPARE(opened.size(), 1);
        auto *conversation = qobject_cast<ConversationScreen *>(nav()->currentPage());
        QVERIFY(conversation);
        QCOMPARE(conversation->outboxId(), 20);
        QTRY_VERIFY(!conversation->isLoading());
        QCOMPARE(conversation->appBar()->titleLabel()->text(), u"פרטי הודעה"_s);
        QCOMPARE(conversation->findChild<QLabel *>(u"ConversationRepliesTitle"_s)->text(), u"תגובות (2)"_s);
        // The value is read from the row's kvValue property, not from the label's text.
        QCOMPARE(conversation->findChild<QLabel *>(u"KvSender"_s)->property("kvValue").toString(), u"דנה אברהם"_s);
        wide(u"messages_conversation"_s);
        nav()->pop();
        QCOMPARE(requestsTo(u"GET"_s, u"/messages/inbox"_s).size(), 1); // coming back does not reload
    }

    void aConversationWithoutItsMessageStillOpens()
    {
        // openTab is not used: the conversation is pushed on its own and needs no owner provider.
        signIn(u"0501234567"_s, u"owner"_s);
        showWindow();
        BackendFault bare;
        bare.method = u"GET"_s;
        bare.pathPrefix = u"/messages/conversation/"_s;
        bare.status = 200;
        // A reply list and no message, so heading, status and recipient must all come from the
        // view's defaults.
        bare.body = QJsonObject{{u"replies"_s, QJsonArray{}}};
        QVERIFY(backend->setFault(bare));
        auto *page = new ConversationScreen(21, auth());
        nav()->push(page, RouteSettings(u"/messages/conversation"_s));
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->findChild<QLabel *>(u"ConversationHeading"_s)->text(), u"יוצאת — WHATSAPP"_s);
        QCOMPARE(page->findChild<QLabel *>(u"StatusChip"_s)->text(), u"בתור"_s);
        QCOMPARE(page->findChild<QLabel *>(u"ConversationNoReplies"_s)->text(), u"אין תגובות"_s);
        QCOMPARE(page->findChild<QLabel *>(u"KvRecipient"_s)->property("kvValue").toString(), u"—"_s);

        // Recipient name empty but present: shown empty, not the phone.
        backend->reset(true);
        auto *second = new ConversationScreen(21, auth());
        nav()->push(second, RouteSettings(u"/messages/conversation"_s));
        QTRY_VERIFY(!second->isLoading());
        // A dash stands for a recipient that is absent, as on the first page; an empty name is
        // present and stays empty.
        QCOMPARE(second->findChild<QLabel *>(u"KvRecipient"_s)->property("kvValue").toString(), QString());
        QCOMPARE(second->findChild<QLabel *>(u"KvPhone"_s)->property("kvValue").toString(), u"0541000002"_s);
    }
};

NUVELA_TEST_MAIN(TstMessagesChannelTabs)
#include "tst_messages_channel_tabs.moc"
