// The parent's payment screen against a scripted backend: the three tabs
// loaded side by side, the badge, the amounts and dates, the PDF button
// only for a boolean has_pdf, the pay button with an empty, an insecure
// and a good address, and a failing history load that keeps its entries.

#include "providers/auth_provider.h"
#include "screens/parent/payments/parent_payment_screen.h"
#include "widgets/page/list_parts.h"

#include "support/fake_url_launcher.h"
#include "support/session_screen_fixture.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Turns literal JSON text into an object. Text that does not parse, or whose top level is not an
// object, gives an empty object rather than an error, so a slip in a literal shows up later as
// missing cards.
QJsonObject object(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Lets queued shows and deletions of replaced cards happen first.
void settle()
{
    // The general pass may leave deferred deletions queued for the event loop, so the second call
    // asks for that event type by name. Without it, cards already replaced could still be found by
    // `visible`.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Finds the descendants with this exact object name that would show if `root` showed. A card on a
// tab page that is hidden drops out, which is how the tests below tell the three tabs apart.
template <class T = QWidget>
QList<T *> visible(QWidget *root, const QString &objectName)
{
    settle();
    QList<T *> out;
    for (T *found : root->findChildren<T *>(objectName))
        if (found->isVisibleTo(root))
            out.append(found);
    return out;
}

// Keeps the order in which the labels are found, so a comparison with a list checks the number and
// the order of the cards as well as their wording.
QStringList texts(QWidget *root, const QString &objectName)
{
    QStringList out;
    for (QLabel *label : visible<QLabel>(root, objectName))
        out.append(label->text());
    return out;
}

} // namespace

// Each test starts from the session and the three scripted lists of `init`, changes replies or
// identity if it needs to, and then calls `open`, which hands the screen over once its three loads
// have ended. QObject has to stay the first base, as moc requires.
class TstParentPaymentScreen : public QObject, SessionScreenFixture {
    Q_OBJECT

    ParentPaymentScreen *open()
    {
        // A null result means that the window did not show or that a load did not end within 10
        // seconds, so callers check the pointer before using it.
        if (!showWindow(QSize(500, 1000)))
            return nullptr;
        auto *screen = new ParentPaymentScreen(auth.get());
        // The spies exist before the push, so a load that ends at once is still counted.
        QSignalSpy requests(screen, &ParentPaymentScreen::requestsLoaded);
        QSignalSpy history(screen, &ParentPaymentScreen::historyLoaded);
        QSignalSpy invoices(screen, &ParentPaymentScreen::invoicesLoaded);
        window->navigator->push(screen, {screen->objectName()});
        // The three loads may end in any order, so the wait is for one signal of each kind, not
        // for a sequence.
        if (!QTest::qWaitFor([&] { return !requests.isEmpty() && !history.isEmpty() && !invoices.isEmpty(); }, 10000))
            return nullptr;
        return screen;
    }

private Q_SLOTS:
    void initTestCase() { prepareScreens(true); }
    void init()
    {
        startSession();
        assumeIdentity(UserType::parent);
        // Replies are set by path because the three loads run side by side and their order is not
        // fixed. Request 6 has no description and request 7 no amount; they lead to the title
        // "תשלום" and to ₪0.00.
        server().setApart(u"/payments/requests"_s, CannedReply::json(200, object(R"({"requests":[
            {"id":5,"description":"שכר לימוד","amount":2500.5,"status":"sent","expires_at":"2025-03-20"},
            {"id":6,"amount":120,"status":"paid"},
            {"id":7,"description":"חוג","status":"refunded"}]})")));
        // The amount is a string here, and the dates use both a space and a "T" before the time;
        // both must read as 05/03/2024. The second entry has neither amount nor description.
        server().setApart(u"/payments/history"_s, CannedReply::json(200, object(R"({"payments":[
            {"description":"טיול","amount":"120","status":"paid","created_at":"2024-03-05 10:00:00"},
            {"status":"paid","created_at":"2024-03-05T10:00:00"}]})")));
        server().setApart(u"/payments/invoices"_s, CannedReply::json(200, object(R"({"invoices":[
            {"id":1,"invoice_number":"INV-1","amount":3200,"invoice_date":"2024-03-01","has_pdf":true},
            {"id":2,"amount":10,"invoice_date":"לא תאריך","has_pdf":1}]})")));
    }
    void cleanup() { endSession(); }

    void tabsAndTheirCards()
    {
        ParentPaymentScreen *screen = open();
        QVERIFY(screen);
        // Three requests give 3: the paid and the refunded one count too.
        QCOMPARE(screen->badge()->text(), u"3"_s);
        QVERIFY(screen->badge()->isVisible());
        // A missing amount reads ₪0.00 on a request, but ₪0 in the history line below.
        QCOMPARE(texts(screen, u"ParentPaymentRequestAmount"_s),
                 (QStringList{u"₪2,500.50"_s, u"₪120.00"_s, u"₪0.00"_s}));
        QCOMPARE(texts(screen, u"ParentPaymentRequestTitle"_s), (QStringList{u"שכר לימוד"_s, u"תשלום"_s, u"חוג"_s}));
        // "refunded" has no Hebrew label, so the server's word is shown as it came.
        QCOMPARE(texts(screen, u"ParentPaymentStatus"_s), (QStringList{u"ממתין"_s, u"שולם"_s, u"refunded"_s}));
        // One line for three cards: requests without `expires_at` get no due line.
        QCOMPARE(texts(screen, u"ParentPaymentRequestDue"_s), QStringList{u"תאריך יעד: 20/03/2025"_s});
        saveShot(window->root.get(), u"parent_payments_requests_500"_s);

        screen->tabBar()->setCurrentIndex(1);
        QCOMPARE(texts(screen, u"ParentPaymentHistoryLine"_s),
                 (QStringList{u"₪120.00  ·  05/03/2024"_s, u"₪0  ·  05/03/2024"_s}));
        QCOMPARE(texts(screen, u"ParentPaymentHistoryTitle"_s), (QStringList{u"טיול"_s, u"תשלום"_s}));
        saveShot(window->root.get(), u"parent_payments_history_500"_s);

        screen->tabBar()->setCurrentIndex(2);
        QCOMPARE(texts(screen, u"ParentPaymentInvoiceTitle"_s), (QStringList{u"חשבונית INV-1"_s, u"חשבונית "_s}));
        // A date that cannot be parsed is shown as sent instead of being dropped.
        QCOMPARE(texts(screen, u"ParentPaymentInvoiceLine"_s),
                 (QStringList{u"₪3,200.00  ·  01/03/2024"_s, u"₪10.00  ·  לא תאריך"_s}));
        // has_pdf 1 is no PDF.
        const QList<QToolButton *> pdfs = visible<QToolButton>(screen, u"ParentPaymentInvoicePdf"_s);
        QCOMPARE(pdfs.size(), 1);
        FakeUrlLauncher launcher;
        // The click first asks the server for the address and opens it after the reply, hence the
        // retrying comparison on the launcher.
        server().setApart(
            u"/payments/invoices/1/pdf"_s,
            CannedReply::json(200, QJsonObject{{u"pdf_url"_s, QString(server().siteUrl() + u"/f.pdf"_s)}}));
        pdfs.first()->click();
        QTRY_COMPARE(launcher.opened.size(), 1);
        window->root->resize(1400, 900);
        saveShot(window->root.get(), u"parent_payments_invoices_1400"_s);

        // A failing history load keeps what was shown, without a message.
        server().setApart(u"/payments/history"_s, CannedReply::json(500, QJsonObject{{u"message"_s, u"x"_s}}));
        // Comparing the count before and after shows that the failure added no message, whatever
        // was shown earlier.
        const int snacks = int(bridge->snacks.size());
        QSignalSpy history(screen, &ParentPaymentScreen::historyLoaded);
        screen->loadHistory();
        QVERIFY(history.wait(20000));
        QCOMPARE(screen->history().size(), 2);
        QCOMPARE(int(bridge->snacks.size()), snacks);
    }

    void payButton()
    {
        ParentPaymentScreen *screen = open();
        QVERIFY(screen);
        FakeUrlLauncher launcher;
        // Looks the button up anew on each call, since a card may have been replaced since the
        // last click. The first pay button belongs to request 5, the id in the scripted path.
        const auto payFirst = [screen] { visible<QPushButton>(screen, u"ParentPaymentPay"_s).first()->click(); };
        // The delay holds the reply back long enough to see the button in its busy state.
        server().setApart(u"/payments/pay/5"_s,
                          CannedReply::json(200, QJsonObject{{u"payment_url"_s, u""_s}}).delayed(300));
        payFirst();
        QCOMPARE(*screen->payingId(), u"5"_s);
        QPushButton *busy = visible<QPushButton>(screen, u"ParentPaymentPay"_s).first();
        QCOMPARE(busy->text(), u"פותח..."_s);
        QVERIFY(!busy->isEnabled());
        QTRY_COMPARE(lastSnack(), u"לא התקבל קישור תשלום"_s);
        // An empty address must also release the paying state, or the button would stay disabled.
        QVERIFY(!screen->payingId());
        QTRY_COMPARE(visible<QPushButton>(screen, u"ParentPaymentPay"_s).first()->text(), u"שלם עכשיו"_s);

        // An address that is neither https nor this machine's is not opened.
        server().setApart(u"/payments/pay/5"_s,
                          CannedReply::json(200, QJsonObject{{u"payment_url"_s, u"http://pay.example/p"_s}}));
        payFirst();
        QTRY_COMPARE(lastSnack(), u"לא ניתן לפתוח קישור תשלום"_s);
        // Still empty here, so the earlier empty address opened nothing either.
        QVERIFY(launcher.opened.isEmpty());

        server().setApart(u"/payments/pay/5"_s,
                          CannedReply::json(200, QJsonObject{{u"payment_url"_s, u"https://pay.example/p"_s}}));
        payFirst();
        QTRY_COMPARE(launcher.opened, QList<QUrl>{QUrl(u"https://pay.example/p"_s)});
        QTRY_VERIFY(!screen->payingId());

        server().setApart(
            u"/payments/pay/5"_s,
            CannedReply::json(
                409, QJsonObject{{u"code"_s, u"already_paid"_s}, {u"message"_s, u"בקשת התשלום כבר שולמה."_s}}));
        payFirst();
        QTRY_VERIFY(lastSnack().startsWith(u"שגיאה: "_s));
        // The refusal must be shown as a failure, not just carry the error prefix.
        QCOMPARE(bridge->kinds.constLast(), SnackKind::failure);
    }

    void withoutASession()
    {
        // The identity is cleared before the screen is made. `open` still needs the three loaded
        // signals, so they have to come even though no request is sent, as the count of 0 shows.
        auth->setIdentity({});
        ParentPaymentScreen *screen = open();
        QVERIFY(screen);
        QVERIFY(screen->requests().isEmpty());
        QVERIFY(!screen->badge()->isVisible());
        QCOMPARE(texts(screen, u"ParentPaymentRequestsEmpty"_s), QStringList{u"אין תשלומים ממתינים"_s});
        QCOMPARE(server().count(), 0);
    }
};

NUVELA_TEST_MAIN(TstParentPaymentScreen)
#include "tst_parent_payment_screen.moc"
