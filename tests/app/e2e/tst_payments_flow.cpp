// Payments end to end: the role router against the local backend. The demo
// owner opens "💳 תשלומים" from the drawer and asks parent 0541000002 for a
// payment through the sheet; that parent opens "תשלומים" from the parent
// drawer, pays on the backend's local pay page (as the browser would) and
// sees the request paid after a refresh; the owner then finds it among the
// month's payments and opens the open debts from the dashboard tile.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/finance/reports/open_debts_screen.h"
#include "screens/owner/home/owner_dashboard_tab.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/payments/payment_request_sheet.h"
#include "screens/owner/payments/payment_sheet_parts.h"
#include "screens/owner/payments/payments_screen.h"
#include "screens/parent/home/parent_home_screen.h"
#include "screens/parent/payments/parent_payment_screen.h"
#include "widgets/frame/navigator.h"
#include "widgets/page/list_parts.h"

#include "support/fake_url_launcher.h"
#include "support/router_program.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QUrl>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

namespace {

// Lets queued shows and deletions of replaced cards happen first.
void settle()
{
    QCoreApplication::sendPostedEvents();
    // A plain sendPostedEvents() can leave deleteLater() requests waiting, so they are sent by
    // their own type. This comes second, so that deletions requested while the first call runs are
    // carried out too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Finds the named widgets that would be seen if root itself were shown, so the result does not
// depend on the state of the window. It settles first, as cards already replaced would otherwise
// be found as well. The pointers hold only until the page rebuilds its cards, so use them at once.
template <class T = QWidget>
QList<T *> allVisible(QWidget *root, const QString &objectName)
{
    settle();
    QList<T *> out;
    for (T *found : root->findChildren<T *>(objectName))
        if (found->isVisibleTo(root))
            out.append(found);
    return out;
}

QStringList shownTexts(QWidget *root, const QString &objectName)
{
    QStringList out;
    for (QLabel *label : allVisible<QLabel>(root, objectName))
        out.append(label->text());
    return out;
}

// Turns a full address into the path the backend helper takes. A path of
// /wp-json/nuvela/v1/pay-page/7 becomes /pay-page/7, and one without that base is returned whole.
// Any query is dropped.
QString apiPathOf(const QString &address)
{
    const QString path = QUrl(address).path();
    const QString base = u"/wp-json/nuvela/v1"_s;
    return path.startsWith(base) ? path.mid(base.size()) : path;
}

} // namespace

// Takes one payment request through three sessions in the same window: the owner creates it, the
// parent pays it and the owner looks it up again. signOut() separates the sessions, and
// openPayments() gives the owner's two visits the same start. The payment itself is made by direct
// calls to the backend, outside the app, so the parent's screen has to reload before it can show
// the result. The description and later the request's id carry the identity of the request between
// the steps.
class TstPaymentsFlow : public QObject, public RouterProgram {
    Q_OBJECT

    template <class T>
    T *page() const
    {
        return qobject_cast<T *>(navigator->currentPage());
    }
    void shoot(const QString &name)
    {
        // Takes the picture in a narrow and a wide window, with pauses for the layout to follow.
        // The window ends at 500 by 940 again, so the steps after a picture run in the narrow
        // layout they started in.
        QTest::qWait(250);
        window->root->resize(500, 940);
        QTest::qWait(150);
        saveShot(window->root.get(), u"payments_flow_"_s + name + u"_500"_s);
        window->root->resize(1400, 900);
        QTest::qWait(150);
        saveShot(window->root.get(), u"payments_flow_"_s + name + u"_1400"_s);
        window->root->resize(500, 940);
    }
    void signOut()
    {
        // Pages left open by the session are closed before logging out, so the next sign-in begins
        // with the first page alone on the navigator.
        while (navigator->depth() > 1)
            navigator->pop();
        runTask(auth()->logout());
        QTRY_COMPARE_WITH_TIMEOUT(router->view(), View::login, 30000);
    }
    // Returns null if the drawer entry, the page or the end of its loading does not come in time,
    // and the caller has to check for it. On success the lists can be read without further
    // waiting.
    PaymentsScreen *openPayments(OwnerHomeScreen *home)
    {
        if (!QTest::qWaitFor([home] { return home->drawer()->itemLabelled(u"💳 תשלומים"_s); }, 30000))
            return nullptr;
        home->drawer()->itemLabelled(u"💳 תשלומים"_s)->click();
        PaymentsScreen *screen = nullptr;
        if (!QTest::qWaitFor([&] { return (screen = page<PaymentsScreen>()); }, 30000))
            return nullptr;
        QSignalSpy ended(screen, &PaymentsScreen::loadEnded);
        return ended.wait(30000) ? screen : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(500, 940));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase() { stopAll(); }

    void requestPaidAndSeen()
    {
        // Has to live until the pay button is tapped, since it records the address that would
        // otherwise go to a browser.
        FakeUrlLauncher launcher;
        // The owner asks the parent for a payment.
        auto *home = signInHome<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        PaymentsScreen *screen = openPayments(home);
        QVERIFY(screen);
        QVERIFY(!shownTexts(screen, u"PaymentCardTitle"_s).isEmpty());
        shoot(u"1_requests"_s);
        screen->setSection(PaymentsScreen::payments);
        shoot(u"2_payments"_s);
        screen->setSection(PaymentsScreen::cards);
        shoot(u"3_cards"_s);
        screen->setSection(PaymentsScreen::standingOrders);
        shoot(u"4_orders"_s);
        screen->setSection(PaymentsScreen::invoices);
        shoot(u"5_invoices"_s);
        screen->setSection(PaymentsScreen::requests);

        screen->addButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen->openSheet(), 5000);
        shoot(u"6_add_menu"_s);
        // Closes the add menu with choice 1, which leads to the request sheet awaited next.
        screen->openSheet()->finish(1);
        // A QPointer turns null by itself if the sheet is deleted, so it cannot dangle after
        // sending closes the sheet.
        QPointer<PaymentRequestSheet> sheet;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = qobject_cast<PaymentRequestSheet *>(screen->openSheet())), 5000);
        sheet->parentField()->setText(u"0541000002"_s);
        // Typed with a thousands comma on purpose: the parent's history has to give 1250.5 for it
        // further down.
        sheet->amountField()->setText(u"1,250.50"_s);
        sheet->descriptionField()->setPlainText(u"חוג קיץ"_s);
        shoot(u"7_request_sheet"_s);
        sheet->sendButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"בקשת תשלום נשלחה"_s, 30000);
        // Exactly one request, so a click that sent the form twice would fail.
        QCOMPARE(backend->requestsTo(u"POST"_s, u"/owner/payments/request"_s).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->openSheet(), 5000);
        signOut();

        // The parent pays on the local page and sees it paid after a refresh.
        auto *parentHome = signInHome<ParentHomeScreen>(u"0541000002"_s, u"parent"_s);
        QVERIFY(parentHome);
        parentHome->openDrawer();
        QPushButton *entry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (entry = test::reached<QPushButton>(parentHome->drawerWidget(), u"par_drawer_payments"_s)), 30000);
        entry->click();
        QPointer<ParentPaymentScreen> payments;
        QTRY_VERIFY_WITH_TIMEOUT((payments = page<ParentPaymentScreen>()), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!payments->requestsLoading() && !payments->requests().isEmpty(), 30000);
        qint64 requestId = 0;
        int index = -1;
        // The new request is recognised by its description. The index picks its pay button now,
        // while the id finds it again after the reload, when its position may differ. If the
        // description occurred twice, the last one would be taken.
        for (int i = 0; i < payments->requests().size(); ++i)
            if (payments->requests().at(i).description == u"חוג קיץ"_s) {
                requestId = payments->requests().at(i).id;
                index = i;
            }
        QVERIFY(requestId > 0);
        QCOMPARE(payments->badge()->text(), QString::number(payments->requests().size()));
        shoot(u"8_parent_requests"_s);
        // Relies on the visible pay buttons standing in the same order as requests(), with none
        // left out before this index.
        allVisible<QPushButton>(payments, u"ParentPaymentPay"_s).at(index)->click();
        QTRY_COMPARE_WITH_TIMEOUT(launcher.opened.size(), 1, 30000);
        const QString pageAddress = launcher.opened.first().toString();
        QVERIFY(pageAddress.contains(u"/pay-page/"_s));
        // The browser shows the page and its button pays.
        const BackendReply shown = backend->send("GET", apiPathOf(pageAddress));
        QCOMPARE(shown.status, 200);
        QVERIFY(QString::fromUtf8(shown.body).contains(u"שלם עכשיו"_s));
        // An empty form post, as the button of an HTML form would send it. It goes straight to the
        // backend, so nothing in the app learns of the payment from it.
        QCOMPARE(
            backend
                ->sendRaw("POST", apiPathOf(pageAddress), "", {{"Content-Type", "application/x-www-form-urlencoded"}})
                .status,
            200);
        // Attached before loadRequests() so that the end of the reload cannot slip by.
        QSignalSpy reloaded(payments.data(), &ParentPaymentScreen::requestsLoaded);
        payments->loadRequests();
        QVERIFY(reloaded.wait(30000));
        bool paid = false;
        // Both the id and the status have to match, so another request that was already paid does
        // not count. Once true, the result stays true.
        for (const PaymentRequest &request : payments->requests())
            paid = paid || (request.id == requestId && request.status == u"paid"_s);
        QVERIFY(paid);
        shoot(u"9_parent_paid"_s);
        payments->tabBar()->setCurrentIndex(1);
        // Any load started by opening the tab has to end first. Otherwise the spy below could take
        // its signal for that of the reload asked for here.
        QTRY_VERIFY_WITH_TIMEOUT(!payments->historyLoading(), 30000);
        QSignalSpy history(payments.data(), &ParentPaymentScreen::historyLoaded);
        payments->loadHistory();
        QVERIFY(history.wait(30000));
        // The payment just made is expected first in the history. The amount shows that "1,250.50"
        // was read as 1250.5 and not cut at the comma.
        QCOMPARE(payments->history().first().value(u"amount"_s).toDouble(), 1250.5);
        shoot(u"10_parent_history"_s);
        payments->tabBar()->setCurrentIndex(2);
        QTRY_VERIFY_WITH_TIMEOUT(!payments->invoicesLoading(), 30000);
        shoot(u"11_parent_invoices"_s);
        signOut();

        // The owner finds it paid, then opens the open debts from the dashboard.
        home = signInHome<OwnerHomeScreen>(u"0501234567"_s, u"owner"_s);
        QVERIFY(home);
        screen = openPayments(home);
        QVERIFY(screen);
        screen->setSection(PaymentsScreen::payments);
        // The title carries the parent's name, which ties the card to the payment made in the
        // session before.
        QTRY_VERIFY_WITH_TIMEOUT(shownTexts(screen, u"PaymentCardTitle"_s).contains(u"אורית פרץ"_s), 30000);
        // At least two, because the owner has looked at the payments in both sessions and further
        // reloads may add more.
        QVERIFY(backend->requestsTo(u"GET"_s, u"/owner/payments"_s).size() >= 2);
        navigator->pop();
        QTRY_COMPARE_WITH_TIMEOUT(navigator->depth(), 1, 5000);
        QWidget *tile = nullptr;
        // The lambda is called anew at each poll. It scrolls through the dashboard before
        // searching, and as the tiles share one object name, the wanted one is told apart by its
        // tileId property. The pointer stays null until that tile is found.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                test::scrollThrough(home->dashboard());
                for (QWidget *candidate : home->findChildren<QWidget *>(u"DashTile"_s))
                    if (candidate->property("tileId").toString() == u"dash_tile_unpaid"_s)
                        tile = candidate;
                return tile != nullptr;
            }(),
            15000);
        // The tile is held as a plain QWidget, which has no click(), so a real mouse event is sent
        // to it.
        QTest::mouseClick(tile, Qt::LeftButton);
        QPointer<OpenDebtsScreen> debts;
        QTRY_VERIFY_WITH_TIMEOUT((debts = page<OpenDebtsScreen>()), 30000);
        // The page has to have both finished loading and received data, since a load that failed
        // would also end.
        QTRY_VERIFY_WITH_TIMEOUT(!debts->isLoading() && debts->data(), 30000);
        QVERIFY(!allVisible(debts, u"DebtCard"_s).isEmpty());
        shoot(u"12_open_debts"_s);
    }
};

NUVELA_TEST_MAIN(TstPaymentsFlow)
#include "tst_payments_flow.moc"
