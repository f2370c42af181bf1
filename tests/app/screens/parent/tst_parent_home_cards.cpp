// The parent home's cards, the missing-items screen and the customise sheet
// against a recording server: the missing-items card's rows, its "הבאתי"
// before the reply and after a refusal (only the refused report comes
// back), the caregiver log that hides without the log on, the five newest
// messages, the attendance, payment and reminder cards, the screen's
// filters and focus report, the sheet's save, reset and dismissal, and the
// home tab's cards in the stored order.

#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "screens/parent/home/parent_day_cards.h"
#include "screens/parent/home/parent_gallery_card.h"
#include "screens/parent/home/parent_home_customize_sheet.h"
#include "screens/parent/home/parent_home_tab.h"
#include "screens/parent/home/parent_missing_items_card.h"
#include "screens/parent/home/parent_notice_cards.h"
#include "screens/parent/services/parent_missing_items_screen.h"
#include "services/shell/app_lifecycle.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"

#include "support/auth_test_fixture.h"
#include "support/home_window.h"
#include "support/screenshot.h"
#include "support/shown_widget.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;
using parent_cards::MissingFilter;

namespace {

// The status is "not_marked", so a card that reads the child's attendance starts from a child who
// has not arrived.
QJsonObject cardsChild(qint64 id, const QString &first)
{
    return {{u"id"_s, id},
            {u"first_name"_s, first},
            {u"last_name"_s, u"גולן"_s},
            {u"attendance_status"_s, u"not_marked"_s}};
}

// The summary is derived from the id, so `missing(2)` carries "פריט 2". The defaults give an open
// report with a name; tests override the status to drive the filters.
QJsonObject missing(qint64 id, const QString &status = u"open"_s, const QString &name = u"תמר גולן"_s)
{
    return {{u"id"_s, id},
            {u"child_name"_s, name},
            {u"items_summary"_s, u"פריט %1"_s.arg(id)},
            {u"status"_s, status},
            {u"reported_at"_s, u"2026-03-01 08:00:00"_s}};
}

QJsonObject reports(const QJsonArray &list)
{
    return {{u"success"_s, true}, {u"reports"_s, list}};
}

// A refusal that repeats its status inside `data`. Callers can still chain a delay onto it to
// decide when it arrives.
CannedReply forbiddenReply()
{
    return CannedReply::json(403,
                             QJsonObject{{u"code"_s, u"rest_forbidden"_s},
                                         {u"message"_s, u"אין הרשאה"_s},
                                         {u"data"_s, QJsonObject{{u"status"_s, 403}}}});
}

// `logOn` is written as a JSON boolean. The daily log test builds a reply by hand when it needs
// the number 1 there instead.
QJsonObject report(bool logOn, const QJsonArray &entries, const QJsonObject &data = {})
{
    return {{u"success"_s, true},
            {u"report"_s,
             QJsonObject{{u"caregiver_log_on"_s, logOn}, {u"mirrored_entries"_s, entries}, {u"data"_s, data}}}};
}

// The same once it shows (a widget added to a shown page shows a moment later).
template <typename T>
T *waitShown(QWidget *within, const QString &name = {})
{
    // Stays null if nothing fitting shows within 10 seconds. The event loop runs between tries,
    // which is what lets the widget show at all.
    T *found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = visibleChild<T>(within, name)) != nullptr; }, 10000);
    return found;
}

} // namespace

// Each test gets a new fixture from `init` and calls `setUp` itself, because the children differ
// between tests. Replies are queued in the order in which requests will take them, so a test
// queues a reply before it makes the card or clicks the button that asks for it. Waiting is done
// on a card's signal, on a task's `finished`, or with `settle` where the fake clock has to move.
class TestParentHomeCardWidgets : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    // The members are declared in the order in which they depend on each other: the provider comes
    // from the fixture, and the cards in the window use both providers. `cleanup` takes them down
    // in the reverse order.
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<ChildrenProvider> holder;
    std::unique_ptr<HomeWindow> window;
    // Not deleted by this class: `setUp` makes a new page for each test and pushes it onto the
    // navigator.
    QWidget *page = nullptr;

    Navigator *nav() const { return window->navigator; }

    // Call it once per test, before placing a card. The default is one child with id 3; a test
    // that needs a request per child passes its own list.
    void setUp(const QJsonArray &children = {cardsChild(3, u"תמר"_s)})
    {
        // The session must be stored before it is restored. Its token "tok" also ends the
        // preference key `parent_home_layout_tok` that the layout tests read and write.
        fx->storeSession(u"parent"_s, u"tok"_s, u"ref"_s);
        auth = fx->restoreWithProbe();
        QVERIFY(auth->token());
        holder = std::make_unique<ChildrenProvider>();
        // Queued first, because the load on the next line takes it.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"children"_s, children}}));
        QVERIFY(runTask(holder->loadChildren(u"tok"_s, ChildrenCacheOwner::of(*auth), true)).ok());
        // Drops the requests made while signing in and loading children, so later counts and
        // `last()` concern the card under test.
        fx->server.clearRequests();
        window = std::make_unique<HomeWindow>(480, 860);
        page = new QWidget;
        // Constructed with the page as its parent, the layout installs itself there, and `place`
        // can add cards to it.
        new QVBoxLayout(page);
        nav()->push(page, RouteSettings(u"/"_s));
    }

    // Returns the card with its own type, so a test can create, place and keep it in one
    // expression.
    template <typename Card>
    Card *place(Card *card)
    {
        page->layout()->addWidget(card);
        return card;
    }

    // Moves the fake clock on (queued snack bars, sheet transitions) until
    // `done` holds; false after 10 seconds.
    bool settle(const std::function<bool()> &done)
    {
        // The limit is measured in real time while the fake clock is moved by hand. Each round
        // waits at least 10 ms, so there are at most about 1000 rounds, and the fake clock runs
        // ahead of the real one.
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000) {
            fx->clock.advance(100);
            QTest::qWait(10);
        }
        // Asked once more, so a condition that became true in the last round before the limit
        // still counts.
        return done();
    }

    // Matches the beginning of the message, because the failure texts end with details of the
    // refusal that the tests do not pin down.
    bool snackStartingWith(const QString &prefix) const
    {
        return std::any_of(window->snacks.cbegin(), window->snacks.cend(),
                           [&](const QString &s) { return s.startsWith(prefix); });
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::apply(qApp, 1.0); }
    void init() { fx = std::make_unique<AuthTestFixture>(); }
    void cleanup()
    {
        // The window goes first: its widgets were given plain pointers to `auth` and `holder`. The
        // deferred deletions are then carried out while both still exist, so no card outlives the
        // objects it points to.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        holder.reset();
        auth.reset();
        fx.reset();
    }

    // Each card, as it is made and before its answer comes, shows its
    // loading look: the spinner and the rows it has then (three grey bars;
    // one row for the gallery, the reminders and the payment; none for the
    // cards that keep only their header).
    void cardsShowTheirLoadingLookAsTheyAreMade()
    {
        // No card reply is queued, and no event loop runs between making a card and checking it,
        // so what is seen is the state its constructor left.
        setUp();
        using Make = std::function<ParentHomeCard *()>;
        // The list holds functions, not cards, so each card is made when its turn comes and is
        // checked straight away. The number beside it is the count of body widgets expected while
        // loading.
        const QList<std::pair<Make, int>> cards{
            {[&] { return new ParentMissingItemsWidget(auth.get(), page); }, 3},
            {[&] { return new ParentRecentMessagesWidget(auth.get(), {}, page); }, 3},
            {[&] { return new ParentRemindersWidget(auth.get(), {}, page); }, 1},
            {[&] { return new ParentDailyLogWidget(auth.get(), holder.get(), {}, page); }, 3},
            {[&] { return new ParentGalleryWidget(auth.get(), {}, page); }, 1},
            {[&] { return new ParentTodayAttendanceWidget(auth.get(), holder.get(), {}, page); }, 0},
            {[&] { return new ParentRoutineWidget(auth.get(), holder.get(), {}, page); }, 0},
            {[&] { return new ParentPaymentWidget(auth.get(), {}, page); }, 1},
        };
        for (const auto &[make, rows] : cards) {
            ParentHomeCard *card = place(make());
            const QString name = card->objectName();
            QVERIFY2(card->isLoading() && card->isCardShown(), qPrintable(name));
            // Asks whether the spinner was hidden explicitly. `isVisible` would not do, since a
            // card that was just added to the page may not be on screen yet.
            QVERIFY2(!card->findChild<QWidget *>(u"ParentHomeCardSpinner"_s)->isHidden(), qPrintable(name));
            const QList<QWidget *> body = card->bodyWidgets();
            QVERIFY2(body.size() == rows, qPrintable(u"%1: %2"_s.arg(name).arg(body.size())));
            // The name is checked for the cards with three rows; a single row may be a widget of
            // the card's own.
            for (QWidget *w : body)
                QVERIFY2(rows != 3 || w->objectName() == u"ParentHomeCardPlaceholder"_s, qPrintable(name));
            // Removed before the next card is made, so each one stands alone on the page.
            delete card;
        }
    }

    // A card draws its header's icon itself, in the room its header keeps
    // for it: that room looks as it did with the icon in a label standing
    // there, in either direction.
    void aCardDrawsItsHeaderIconAsALabelDid_data()
    {
        // The type must match the one in QFETCH below, or the fetch fails at run time.
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("right to left") << Qt::RightToLeft;
        QTest::newRow("left to right") << Qt::LeftToRight;
    }
    void aCardDrawsItsHeaderIconAsALabelDid()
    {
        QFETCH(Qt::LayoutDirection, direction);
        setUp();
        ParentHomeCard *card = place(new ParentMissingItemsWidget(auth.get(), page));
        card->setLayoutDirection(direction);
        card->resize(400, card->sizeHint().height());
        QCoreApplication::processEvents();
        // Lays the card out at once, so the geometries read below belong to the new size and
        // direction.
        card->layout()->activate();
        auto *header = card->layout()->itemAt(0)->layout();
        // The icon's room is the spacer that opens the header. This check must pass before its
        // geometry is read.
        QVERIFY(header && header->itemAt(0)->spacerItem());
        const QRect room = header->itemAt(0)->geometry();
        QCOMPARE(room.width(), 20);
        // The title stands where it stood beside a label: the header's
        // spacing away from the icon.
        const QRect title = card->findChild<QLabel *>(u"ParentHomeCardTitle"_s)->geometry();
        // `QRect::right()` is the last column inside the rectangle, one less than left plus width,
        // hence the extra 1. From left to right, a room covering columns 0 to 19 and a title
        // starting at 28 leave 28 - 19 - 1 = 8 columns. From right to left the two change places,
        // so the subtraction starts at the room.
        const int spacing = header->spacing();
        QCOMPARE(direction == Qt::RightToLeft ? room.left() - title.right() - 1 : title.left() - room.right() - 1,
                 spacing);
        // Both pictures are brought to the same format, because images in different formats can
        // compare unequal even when they look alike.
        const QImage drawn = card->grab(room).toImage().convertToFormat(QImage::Format_ARGB32);

        // The card's frame alone, with a label of the icon in the room.
        QFrame reference;
        // The object name is copied along with the style sheet, so a rule that selects by name
        // applies to the reference as well.
        reference.setObjectName(card->objectName());
        reference.setAttribute(Qt::WA_StyledBackground);
        reference.setStyleSheet(card->styleSheet());
        reference.setLayoutDirection(direction);
        // Same size as the card, so grabbing `room` cuts out the same part of the frame in both
        // pictures.
        reference.resize(card->size());
        auto *icon = new QLabel(&reference);
        icon->setPixmap(appIcon(u"shopping_cart"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(20, 20));
        icon->setGeometry(room);
        QCOMPARE(drawn, reference.grab(room).toImage().convertToFormat(QImage::Format_ARGB32));
    }

    // Three open reports: three rows and "ראה הכל"; "הבאתי" removes the row
    // before the reply, and a refusal brings it back with the failure.
    void missingItemsCardAcknowledges()
    {
        setUp();
        // Four reports, of which the closed one is left out. Report 3 has an empty child name and
        // must still get a row.
        fx->server.enqueue(CannedReply::json(
            200, reports({missing(1), missing(2), missing(3, u"open"_s, QString()), missing(4, u"closed"_s)})));
        auto *card = place(new ParentMissingItemsWidget(auth.get(), page));
        QSignalSpy loaded(card, &ParentHomeCard::loadEnded);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(card->shownIds(), (QList<qint64>{1, 2, 3}));
        QVERIFY(card->seeAllButton());
        QCOMPARE(card->seeAllButton()->text(), u"ראה הכל"_s);
        saveShot(window->root.get(), u"parent_missing_items_card"_s);

        // The delay leaves time to see that the row is gone before the reply arrives.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}).delayed(300));
        QSignalSpy acked(card, &ParentMissingItemsWidget::acknowledgeEnded);
        card->broughtButton(1)->click();
        QCOMPARE(card->shownIds(), (QList<qint64>{2, 3}));
        // Two rows are left, and "ראה הכל" goes away with the third.
        QVERIFY(!card->seeAllButton());
        QVERIFY(acked.wait(10000));
        QCOMPARE(fx->server.last().apiPath(), u"/parent/missing-items/1/acknowledge"_s);
        // Snack bars are queued on the fake clock, so the message is waited for with `settle`; an
        // ordinary wait would leave that clock standing still.
        QVERIFY(settle([&] { return window->snacks.contains(u"סומן כהובא, תודה!"_s); }));

        fx->server.enqueue(forbiddenReply());
        // Started without waiting: the next line already finds row 3 gone, so the removal happens
        // before the call first gives way to the event loop.
        auto refused = startTask(card->acknowledge(3));
        QCOMPARE(card->shownIds(), QList<qint64>{2});
        QTRY_VERIFY_WITH_TIMEOUT(refused->finished, 10000);
        // Report 3 returns after 2, its old place.
        QCOMPARE(card->shownIds(), (QList<qint64>{2, 3}));
        QVERIFY(settle([&] { return snackStartingWith(u"נכשל לסמן כהובא: "_s); }));
    }

    // A refusal that comes after another acknowledge went through puts back
    // only its own report; the other stays brought.
    void missingItemsCardRestoresOnlyTheRefusedReport()
    {
        setUp();
        fx->server.enqueue(CannedReply::json(200, reports({missing(1), missing(2), missing(3)})));
        auto *card = place(new ParentMissingItemsWidget(auth.get(), page));
        QSignalSpy loaded(card, &ParentHomeCard::loadEnded);
        QVERIFY(loaded.wait(10000));
        // Cleared so that a count of 1 below means that the first acknowledge has reached the
        // server.
        fx->server.clearRequests();
        // The refusal is held back for 600 ms so that the second acknowledge can succeed in the
        // meantime.
        fx->server.enqueue(forbiddenReply().delayed(600));
        auto first = startTask(card->acknowledge(1));
        // Queued replies go out in the order of the requests. Waiting for the first request here
        // makes sure that it takes the refusal and that the success queued next goes to the
        // second.
        QTRY_COMPARE_WITH_TIMEOUT(fx->server.count(), 1, 10000);
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        auto second = startTask(card->acknowledge(2));
        QTRY_VERIFY_WITH_TIMEOUT(first->finished && second->finished, 10000);
        // Putting back a copy of the whole list taken before the first click would give 1, 2, 3.
        // Report 2 must stay away, and 1 must return to the front.
        QCOMPARE(card->shownIds(), (QList<qint64>{1, 3}));
    }

    void missingItemsCardFailsAndRetries()
    {
        setUp();
        fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"boom"_s}}));
        auto *card = place(new ParentMissingItemsWidget(auth.get(), page));
        QSignalSpy loaded(card, &ParentHomeCard::loadEnded);
        QVERIFY(loaded.wait(10000));
        QVERIFY(card->hasError());
        QVERIFY(card->bodyTexts().contains(u"לא הצלחנו לטעון את החוסרים"_s));
        // The retry succeeds, but its single report is already acknowledged, so the card has to
        // show its empty text and not the error.
        fx->server.enqueue(CannedReply::json(200, reports({missing(5, u"acknowledged"_s)})));
        waitShown<QPushButton>(card, u"ParentHomeCardRetry"_s)->click();
        // The same spy is used again: `wait` looks for a new signal, not for the one already
        // recorded.
        QVERIFY(loaded.wait(10000));
        QVERIFY(card->bodyTexts().contains(u"אין חוסרים פתוחים. כל הכבוד!"_s));
    }

    // Hidden unless a report has the log on exactly; an unlisted type shows
    // no row, yet counts as an entry.
    void dailyLogShowsOnlyWithTheLogOn()
    {
        // Two children mean one report request each, so every load of this card takes two queued
        // replies.
        setUp({cardsChild(3, u"תמר"_s), cardsChild(4, u"אלון"_s)});
        const QJsonArray entries{QJsonObject{
            {u"type"_s, u"diaper"_s},
            {u"time"_s, u"09:40"_s},
            {u"metadata"_s, QJsonObject{{u"has_urine"_s, 1}, {u"has_stool"_s, true}, {u"stool_type"_s, u"soft"_s}}}}};
        fx->server.enqueue(CannedReply::json(200, report(false, entries)));
        // The number 1 is not the boolean true, so this report does not turn the log on. The other
        // one has it off despite an entry, and the card stays hidden.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"report"_s, QJsonObject{{u"caregiver_log_on"_s, 1}}}}));
        auto *card = place(new ParentDailyLogWidget(auth.get(), holder.get(), {}, page));
        QSignalSpy loaded(card, &ParentHomeCard::loadEnded);
        QVERIFY(loaded.wait(10000));
        QVERIFY(!card->isCardShown());
        QVERIFY(card->isHidden());

        // One report with the log on is enough to show the card, and the diaper entry then appears
        // although its own report has the log off.
        fx->server.enqueue(CannedReply::json(200, report(true, {QJsonObject{{u"type"_s, u"nap_note"_s}}})));
        fx->server.enqueue(CannedReply::json(200, report(false, entries)));
        // Coming back to the foreground makes the card load again, which takes the two replies
        // just queued.
        AppLifecycle::instance().notifyResumed();
        QVERIFY(loaded.wait(10000));
        QVERIFY(card->isCardShown());
        const QStringList texts = card->bodyTexts();
        // `has_urine` is the number 1 and `has_stool` is true; both count as yes here, unlike the
        // log switch above. The stool type is added in brackets.
        QVERIFY(texts.contains(u"שתן • צואה (רכה)"_s));
        // Two children: each heads its entries, also one whose only entry shows no row.
        QVERIFY(texts.contains(u"אלון"_s));
        QVERIFY(texts.contains(u"תמר"_s));
        // The unlisted type shows no row but counts as an entry, so the text for an empty log must
        // not appear.
        QVERIFY(!texts.contains(u"עדיין לא דווחו רשומות יומיות. כשהמטפלת תעדכן, יופיע כאן."_s));
        // One request for this child from each of the two loads.
        QCOMPARE(fx->server.countFor(u"/parent/children/3/daily-report"_s), 2);
    }

    // Of seven messages two undated: the five newest dated show, and "ראה
    // הכל" runs the open action.
    void recentMessagesShowTheFiveNewest()
    {
        setUp();
        // Taken from the fake clock, so that the ages shown do not depend on the day the test
        // runs.
        const QDateTime now = fx->clock.now();
        QJsonArray list;
        for (int i = 0; i < 5; ++i) {
            // Message i + 1 is i + 1 hours old, and `is_read` runs 0, 1, 0, 1, 0. Messages 1, 3
            // and 5 are therefore unread, which gives the three "new" marks expected below.
            list.append(QJsonObject{{u"id"_s, i + 1},
                                    {u"sender_name"_s, u"שולח %1"_s.arg(i + 1)},
                                    {u"body"_s, u"גוף"_s},
                                    {u"is_read"_s, i % 2},
                                    {u"created_at"_s, now.addSecs(-3600 * (i + 1)).toString(Qt::ISODate)}});
        }
        // These two have no date, so they must give way to the five dated messages; one also lacks
        // a sender name and the other a body.
        list.append(QJsonObject{{u"id"_s, 6}, {u"sender_type"_s, u"system"_s}, {u"body"_s, u"ללא תאריך"_s}});
        list.append(QJsonObject{{u"id"_s, 7}, {u"sender_name"_s, u"ללא"_s}});
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"messages"_s, list}}));
        int opened = 0;
        auto *card = place(new ParentRecentMessagesWidget(
            auth.get(), [&opened] { ++opened; }, page));
        QSignalSpy loaded(card, &ParentHomeCard::loadEnded);
        QVERIFY(loaded.wait(10000));
        QList<qint64> ids;
        for (const Message &m : card->messages())
            ids.append(m.id);
        QCOMPARE(ids, (QList<qint64>{1, 2, 3, 4, 5}));
        QCOMPARE(card->findChildren<QLabel *>(u"ParentRecentMessageNew"_s).size(), 3);
        QCOMPARE(card->findChildren<QLabel *>(u"ParentRecentMessageAge"_s).at(0)->text(), u"לפני 1 שע׳"_s);
        waitShown<QPushButton>(card, u"ParentHomeCardEndButton"_s)->click();
        QCOMPARE(opened, 1);
    }

    void attendancePaymentAndReminders()
    {
        setUp();
        // A departure without an arrival: the details show 16:05, while the chip still says that
        // the child has not arrived.
        fx->server.enqueue(CannedReply::json(200, report(false, {}, {{u"departure"_s, u"16:05"_s}})));
        auto *attendance = place(new ParentTodayAttendanceWidget(auth.get(), holder.get(), {}, page));
        QSignalSpy attendanceLoaded(attendance, &ParentHomeCard::loadEnded);
        QVERIFY(attendanceLoaded.wait(10000));
        QCOMPARE(waitShown<QLabel>(attendance, u"ParentAttendanceChip"_s)->text(), u"טרם הגיע/ה"_s);
        QCOMPARE(waitShown<QLabel>(attendance, u"ParentAttendanceDetails"_s)->text(), u"יציאה 16:05"_s);

        // `open_count` includes the next payment, so 2 open payments read as "ועוד 1", while the
        // sum of ₪700.50 is the whole `open_total`, with the next payment in it.
        fx->server.enqueue(CannedReply::json(
            200,
            QJsonObject{{u"next"_s, QJsonObject{{u"amount"_s, 350.5}, {u"due_date"_s, u"2025-09-01"_s}}},
                        {u"open_count"_s, 2},
                        {u"open_total"_s, 700.5}}));
        int payments = 0;
        auto *payment = place(new ParentPaymentWidget(
            auth.get(), [&payments] { ++payments; }, page));
        QSignalSpy paymentLoaded(payment, &ParentHomeCard::loadEnded);
        QVERIFY(paymentLoaded.wait(10000));
        QCOMPARE(waitShown<QLabel>(payment, u"ParentPaymentAmount"_s)->text(), u"₪350.50"_s);
        QCOMPARE(waitShown<QLabel>(payment, u"ParentPaymentDue"_s)->text(), u"לתשלום עד 01/09/2025"_s);
        QCOMPARE(waitShown<QLabel>(payment, u"ParentPaymentMore"_s)->text(),
                 u"ועוד 1 תשלומים פתוחים — סך הכל ₪700.50"_s);
        // The reply gives the payment no title, and the general word stands in the body instead.
        QVERIFY(payment->bodyTexts().contains(u"תשלום"_s));
        waitShown<QPushButton>(payment, u"ParentHomeCardEndButton"_s)->click();
        QCOMPARE(payments, 1);

        // From the fake clock, as "היום" and "מחר" depend on which day the card takes for today.
        const QDate today = fx->clock.now().date();
        // Five entries give four labels. The bare string is skipped, the day after tomorrow is
        // written as day and month, and a date that cannot be parsed is shown as it came. Entries
        // without a title are still listed.
        fx->server.enqueue(CannedReply::json(
            200,
            QJsonObject{{u"items"_s,
                         QJsonArray{QJsonObject{{u"date"_s, today.toString(Qt::ISODate)}, {u"title"_s, u"א"_s}},
                                    QJsonObject{{u"date"_s, today.addDays(1).toString(Qt::ISODate)}},
                                    QJsonObject{{u"date"_s, today.addDays(2).toString(Qt::ISODate)}}, u"not a map"_s,
                                    QJsonObject{{u"date"_s, u"אחרי החג"_s}, {u"type"_s, u"birthday"_s}}}}}));
        auto *reminders = place(new ParentRemindersWidget(auth.get(), {}, page));
        QSignalSpy remindersLoaded(reminders, &ParentHomeCard::loadEnded);
        QVERIFY(remindersLoaded.wait(10000));
        QCOMPARE(reminders->dateLabels(),
                 (QStringList{u"היום"_s, u"מחר"_s, today.addDays(2).toString(u"dd/MM"_s), u"אחרי החג"_s}));
        saveShot(window->root.get(), u"parent_cards_attendance_payment_reminders"_s);

        // No next payment and nothing open: the card takes no space.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"open_count"_s, 0}}));
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{}));
        AppLifecycle::instance().notifyResumed();
        QTRY_VERIFY_WITH_TIMEOUT(!payment->isCardShown(), 10000);
    }

    // "הובאו" lists acknowledged and closed reports (no button for the
    // closed one); another status shows only under "הכל"; the focus report
    // opens once, whatever the filter; "הבאתי" moves a report to "הובאו".
    void missingItemsScreenFiltersAndFocus()
    {
        setUp();
        fx->server.enqueue(CannedReply::json(
            200,
            reports({missing(1), missing(2, u"acknowledged"_s), missing(3, u"closed"_s), missing(4, u"archived"_s)})));
        // The focus report is the closed one, which the filter for open reports leaves out; its
        // details must open all the same.
        auto *screen = new ParentMissingItemsScreen(auth.get(), qint64(3));
        QSignalSpy opened(screen, &ParentMissingItemsScreen::detailsOpened);
        nav()->push(screen, RouteSettings(u"/parent-missing-items"_s));
        QVERIFY(opened.wait(10000));
        QCOMPARE(opened.at(0).at(0).toLongLong(), 3);
        // The signal can come before the sheet is on screen, so the sheet is waited for
        // separately.
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild<BottomSheet>(nav(), u"MissingItemDetailsSheet"_s), 10000);
        auto *sheet = visibleChild<BottomSheet>(nav(), u"MissingItemDetailsSheet"_s);
        QVERIFY(!visibleChild<QPushButton>(sheet, u"MissingItemDetailsBrought"_s));
        QCOMPARE(waitShown<QLabel>(sheet, u"MissingItemStatusChip"_s)->text(), u"נסגר"_s);
        saveShot(window->root.get(), u"parent_missing_items_focus"_s);
        sheet->finish();
        QTRY_VERIFY_WITH_TIMEOUT(!visibleChild<BottomSheet>(nav(), u"MissingItemDetailsSheet"_s), 10000);

        // The screen starts on the open filter, which leaves report 1.
        QCOMPARE(screen->shownIds(), QList<qint64>{1});
        screen->segment(MissingFilter::acknowledged)->click();
        QCOMPARE(screen->shownIds(), (QList<qint64>{2, 3}));
        // Neither the acknowledged report nor the closed one offers the button.
        QVERIFY(!visibleChild<QPushButton>(screen, u"MissingItemBrought"_s));
        screen->segment(MissingFilter::all)->click();
        QCOMPARE(screen->shownIds(), (QList<qint64>{1, 2, 3, 4}));

        // A reload does not open the focus report again.
        fx->server.enqueue(CannedReply::json(200, reports({missing(1), missing(3, u"closed"_s)})));
        QSignalSpy loaded(screen, &ParentMissingItemsScreen::loadEnded);
        screen->load();
        QVERIFY(loaded.wait(10000));
        QCOMPARE(opened.size(), 1);
        // The reload keeps the chosen filter and does not fall back to open.
        QCOMPARE(screen->filter(), MissingFilter::all);

        screen->setFilter(MissingFilter::open);
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        QSignalSpy acked(screen, &ParentMissingItemsScreen::acknowledgeEnded);
        waitShown<QPushButton>(screen, u"MissingItemBrought"_s)->click();
        // No event loop has run since the click, so the row left before any reply could be
        // handled. It was the last open one, so the empty text appears at once.
        QVERIFY(screen->shownIds().isEmpty());
        QCOMPARE(screen->emptyTextShown(), u"אין חוסרים פתוחים. כל הכבוד!"_s);
        QVERIFY(acked.wait(10000));
        screen->setFilter(MissingFilter::acknowledged);
        // Report 1 moved here through the click; 3 was already here as closed.
        QCOMPARE(screen->shownIds(), (QList<qint64>{1, 3}));
        QCOMPARE(screen->reports().at(0).status, u"acknowledged"_s);
        // The reply holds nothing but `success`, so the time of acknowledging is not taken from
        // it.
        QVERIFY(screen->reports().at(0).acknowledgedAt);

        // A focus report that no report has opens nothing.
        fx->server.enqueue(CannedReply::json(200, reports({missing(1)})));
        auto *other = new ParentMissingItemsScreen(auth.get(), qint64(99));
        QSignalSpy otherLoaded(other, &ParentMissingItemsScreen::loadEnded);
        QSignalSpy otherOpened(other, &ParentMissingItemsScreen::detailsOpened);
        nav()->push(other, RouteSettings(u"/parent-missing-items"_s));
        QVERIFY(otherLoaded.wait(10000));
        // Gives a sheet that might have been queued at the end of the load a chance to open before
        // the count is taken.
        QCoreApplication::processEvents();
        QCOMPARE(otherOpened.size(), 0);
    }

    // "שמירה" stores and answers the working copy; "איפוס לברירת מחדל"
    // removes the key and answers the default; a dismissal answers nothing.
    void customizeSheetSavesResetsAndDismisses()
    {
        setUp();
        // `show` ends when the sheet closes, so it is started as a task and the test works the
        // sheet meanwhile.
        auto saved = startTask(ParentHomeCustomizeSheet::show(page, ParentHomeLayout::defaults(), u"tok"_s));
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild<ParentHomeCustomizeSheet>(nav()), 10000);
        auto *sheet = visibleChild<ParentHomeCustomizeSheet>(nav());
        // The target counts positions before the row is taken out. "missing_items" leaves row 0
        // for position 3, the rows after it move up by one, and it ends at index 2.
        sheet->moveRow(0, 3);
        QCOMPARE(sheet->rowIds().indexOf(u"missing_items"_s), 2);
        sheet->switchFor(u"payment"_s)->click();
        QVERIFY(!sheet->switchFor(u"payment"_s)->isChecked());
        saveShot(window->root.get(), u"parent_home_customize_sheet"_s);
        sheet->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(saved->finished, 10000);
        // Two levels: the outer value is there once the task has finished, the inner one when the
        // sheet answered with a layout. A dismissal leaves the inner one empty.
        QVERIFY(saved->value && saved->value->has_value());
        QCOMPARE((*saved->value)->hidden, QStringList{u"payment"_s});
        // What was stored under the token must equal what the sheet answered, or the home tab
        // would change after a restart.
        QCOMPARE(ParentHomeLayoutStore::load(u"tok"_s), **saved->value);

        // Opened with the saved layout, so a reset that changed nothing would fail the comparison
        // with the defaults.
        auto reset = startTask(ParentHomeCustomizeSheet::show(page, **saved->value, u"tok"_s));
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild<ParentHomeCustomizeSheet>(nav()), 10000);
        visibleChild<ParentHomeCustomizeSheet>(nav())->resetButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(reset->finished, 10000);
        QCOMPARE(**reset->value, ParentHomeLayout::defaults());
        // The key itself must be gone; storing the defaults under it would not be enough.
        QVERIFY(!fx->prefs.contains(u"parent_home_layout_tok"_s));

        auto dismissed = startTask(ParentHomeCustomizeSheet::show(page, ParentHomeLayout::defaults(), u"tok"_s));
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild<ParentHomeCustomizeSheet>(nav()), 10000);
        // Changes the working copy before closing, so the checks below show that a dismissal
        // throws a real change away.
        visibleChild<ParentHomeCustomizeSheet>(nav())->switchFor(u"routine"_s)->click();
        visibleChild<ParentHomeCustomizeSheet>(nav())->finish();
        QTRY_VERIFY_WITH_TIMEOUT(dismissed->finished, 10000);
        QVERIFY(!dismissed->value->has_value());
        QVERIFY(!fx->prefs.contains(u"parent_home_layout_tok"_s));
    }

    // A stored order with the gallery and an unknown id, the unknown one
    // and the payment hidden: the tab places the known cards in that order,
    // without the payment.
    void tabPlacesTheStoredOrder()
    {
        setUp();
        // Written as raw JSON under the key that ends in the session's token, the form in which
        // the tab finds a stored layout.
        fx->prefs.setValue(u"parent_home_layout_tok"_s,
                           uR"({"order":["gallery","x","daily_log"],"hidden":["x","payment"]})"_s);
        // The tab's cards send requests of their own, so a default reply answers them without a
        // queue that depends on their order.
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        auto *tab = new ParentHomeTab(
            auth.get(), holder.get(), [](int) {}, [](const QString &, const QVariantMap &) {});
        nav()->push(tab, RouteSettings(u"/"_s));
        QCOMPARE(tab->homeLayout().order.at(0), u"gallery"_s);
        // The stored ids come first, in their order; known cards that the stored order lacks
        // follow. "x" names no card and takes no place.
        QCOMPARE(tab->placedCardIds(),
                 (QStringList{u"gallery"_s, u"daily_log"_s, u"missing_items"_s, u"recent_messages"_s, u"attendance"_s,
                              u"reminders"_s, u"routine"_s}));
        // A hidden card is not placed and `card` gives null for it, so callers must allow for
        // that.
        QVERIFY(!tab->card(u"payment"_s));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
NUVELA_TEST_MAIN(TestParentHomeCardWidgets)
#include "tst_parent_home_cards.moc"
