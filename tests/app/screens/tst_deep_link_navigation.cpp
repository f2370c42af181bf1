// What a recognised link opens in the window, and the emergency link: only a
// user who gets the emergency button is asked, and only a confirmed answer
// sends the one alert.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/deep_link_navigation.h"
#include "services/api/api_core.h"
#include "services/shell/deep_link_service.h"
#include "theme/theme.h"
#include "widgets/base/placeholder_page.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/snack_bar.h"

#include "support/auth_test_fixture.h"
#include "support/fake_session.h"
#include "support/recording_server.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// The defaults describe a user who is no manager, holds no tablet and is not acting, so a table
// row spells out only what sets it apart. The "manager staff sends" and "staff member" rows, for
// instance, differ in isManager alone.
OverlayIdentity identity(bool signedIn, const QString &type, bool manager = false, const QString &tabletType = {},
                         bool acting = false)
{
    OverlayIdentity id;
    id.signedIn = signedIn;
    id.userType = type;
    id.isManager = manager;
    id.tabletType = tabletType;
    id.supportAssumeActive = acting;
    return id;
}

} // namespace

// QTest::addColumn and QFETCH keep each cell by its meta type, so the struct has to be declared as
// one. The macro works only at global scope, which is why it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(nuvela::OverlayIdentity)

class TstDeepLinkNavigation : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<AppScope> scope;
    // Borrowed: init() moves the fake into the scope's options, so this pointer must not be used
    // once cleanup() has reset the scope.
    FakeSession *session = nullptr;
    std::unique_ptr<QWidget> window;
    Navigator *nav = nullptr;
    SnackBarMessenger *messenger = nullptr;
    // The texts in the order they appeared, filled by the connection made in init(). A text still
    // waiting in the queue is not in here yet.
    QStringList snacks;

    // Sets both places that say who is signed in: the session identity, and the auth provider with
    // its token. The token goes in before the authenticated flag, so whatever reacts to the flag
    // already finds it. It is the one emergencyLink() expects back as "Bearer session-token".
    void signIn(const OverlayIdentity &id)
    {
        session->id = id;
        if (!id.signedIn)
            return;
        AuthProvider::Identity auth;
        auth.token = u"session-token"_s;
        scope->auth()->setIdentity(auth);
        scope->auth()->setAuthenticated(true);
    }
    // Runs the events already queued after navigating, but does not wait for network replies or
    // later timers. Tests that depend on those follow up with a QTRY_ macro or waitForSnacks().
    void open(const QString &link)
    {
        const auto result = DeepLinkService::parse(link);
        QVERIFY(result);
        DeepLinkNavigation::navigate(nav, *result);
        QCoreApplication::processEvents();
    }
    // Null unless the confirmation is the page on top, so waiting for a non-null button also waits
    // for the question to open.
    QPushButton *dialogButton(const QString &name) const
    {
        QWidget *top = nav->currentPage();
        return top && top->objectName() == u"PanicConfirmDialog"_s ? top->findChild<QPushButton *>(name) : nullptr;
    }
    // Lets every queued snack bar show.
    void drainSnacks()
    {
        // One step per snack bar: the one in front has to run out its time before the next one
        // shows. Four steps are more than the two texts an alert produces.
        for (int i = 0; i < 4; ++i)
            fx->clock.advance(DeepLinkNavigation::kPanicSnackDuration);
    }
    // Waits (real time) until `count` snack bars have shown.
    void waitForSnacks(int count)
    {
        // Two kinds of time meet here: the server's reply needs real time, while the snack bars
        // follow the fake clock. Each round therefore waits 20 ms and then advances the clock, for
        // at most 250 x 20 ms = 5 s. Running out of rounds is not reported here; the caller's
        // comparison of the texts shows what is missing.
        for (int i = 0; i < 250 && snacks.size() < count; ++i) {
            QTest::qWait(20);
            drainSnacks();
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        ensureBundledAssets();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        AppTheme::apply(qApp, 1.0);
    }
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        AppScope::Options options;
        auto fake = std::make_unique<FakeSession>();
        // Taken before the move below, after which `fake` is empty.
        session = fake.get();
        options.session = std::move(fake);
        options.followNetwork = false;
        options.loadSettings = false;
        scope = std::make_unique<AppScope>(std::move(options));
        // Lets the provider's own loading finish first, so that it cannot settle after signIn()
        // and replace the identity a test has set.
        QTRY_VERIFY(!scope->auth()->isLoading());
        window = std::make_unique<QWidget>();
        nav = new Navigator(window.get());
        messenger = new SnackBarMessenger(window.get());
        attachWindowServices(window.get(), nav, messenger);
        // The page every test starts from. It makes depth 1 the base line: a depth of 1 later on
        // means that no page or dialog lies over it.
        nav->push(new PlaceholderPage(u"בית"_s), {u"/"_s});
        window->resize(420, 820);
        nav->resize(420, 820);
        window->show();
        snacks.clear();
        connect(messenger, &SnackBarMessenger::snackBarShown, this, [this](const QString &text) { snacks << text; });
        // Drops what the start-up itself may have sent, so the counts in the tests cover only what
        // the link caused.
        fx->server.clearRequests();
    }
    void cleanup()
    {
        // The reverse of the order in init(): the window goes with its navigator and messenger
        // while the scope still exists, and the scope goes before the fixture.
        window.reset();
        scope.reset();
        fx.reset(); // runs the deferred deletions first
    }

    // The rows come in near pairs that pin the deciding field. A tablet is asked as "manager" but
    // not as "class", and a support admin is asked only while acting. Where nobody is asked, the
    // answer stays empty and is never read.
    void emergencyLink_data()
    {
        QTest::addColumn<OverlayIdentity>("who");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("answer"); // the dialog button pressed, or "escape"
        QTest::addColumn<int>("alerts");
        QTest::newRow("owner sends") << identity(true, u"owner"_s) << true << u"PanicConfirmSend"_s << 1;
        QTest::newRow("manager staff sends")
            << identity(true, u"employee"_s, true) << true << u"PanicConfirmSend"_s << 1;
        QTest::newRow("manager tablet sends")
            << identity(true, u"tablet"_s, false, u"manager"_s) << true << u"PanicConfirmSend"_s << 1;
        QTest::newRow("acting support admin sends")
            << identity(true, u"support_admin"_s, false, {}, true) << true << u"PanicConfirmSend"_s << 1;
        QTest::newRow("owner cancels") << identity(true, u"owner"_s) << true << u"PanicConfirmCancel"_s << 0;
        QTest::newRow("owner escapes") << identity(true, u"owner"_s) << true << u"escape"_s << 0;
        QTest::newRow("staff member") << identity(true, u"employee"_s) << false << QString() << 0;
        QTest::newRow("parent") << identity(true, u"parent"_s) << false << QString() << 0;
        QTest::newRow("class tablet") << identity(true, u"tablet"_s, false, u"class"_s) << false << QString() << 0;
        QTest::newRow("support admin not acting") << identity(true, u"support_admin"_s) << false << QString() << 0;
        QTest::newRow("nobody signed in") << identity(false, QString()) << false << QString() << 0;
    }
    void emergencyLink()
    {
        QFETCH(OverlayIdentity, who);
        QFETCH(bool, asked);
        QFETCH(QString, answer);
        QFETCH(int, alerts);
        signIn(who);
        // Queued for every row, also for those that must send nothing. There it simply stays
        // unused.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, true}}));
        open(u"nuvela://panic"_s);
        if (!asked) {
            QCOMPARE(nav->depth(), 1);
            QVERIFY(snacks.isEmpty());
        } else {
            QTRY_VERIFY(dialogButton(u"PanicConfirmSend"_s));
            saveShot(window.get(), u"deep_link_panic_confirm"_s);
            // The key goes to the dialog itself, which is the current page, so the result does not
            // depend on where the focus lies.
            if (answer == u"escape"_s)
                QTest::keyClick(nav->currentPage(), Qt::Key_Escape);
            else
                dialogButton(answer)->click();
            // Sending, cancelling and escaping all have to close the question and leave the first
            // page alone.
            QTRY_COMPARE(nav->depth(), 1);
        }
        if (alerts > 0) {
            // The request goes out after the click has returned, hence the retried comparison. The
            // checks below read last(), so they rely on the alert having arrived by then.
            QTRY_COMPARE(fx->server.countFor(u"/panic"_s), alerts);
            QCOMPARE(fx->server.last().verb, QByteArray("POST"));
            QCOMPARE(fx->server.last().json, QJsonValue(QJsonObject()));
            QCOMPARE(fx->server.last().header("authorization"), QByteArray("Bearer session-token"));
            waitForSnacks(2);
            saveShot(window.get(), u"deep_link_panic_sent"_s);
            QCOMPARE(snacks, QStringList({u"שולח התראת חירום..."_s, u"התראה נשלחה"_s}));
        } else {
            // That nothing happens cannot be waited for with a retry, which would pass at once. A
            // stray request gets 50 ms of real time to arrive, and the clock is advanced so that a
            // queued text would show.
            QTest::qWait(50);
            drainSnacks();
            QCOMPARE(fx->server.countFor(u"/panic"_s), 0);
            QVERIFY(snacks.isEmpty());
        }
    }

    // A status of 200 is not enough: `ok` has to be the boolean true, so the text "true" counts as
    // a failure. On a 500 the user sees a fixed text, not the server's own "boom".
    void emergencyReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("not ok") << 200 << QJsonObject{{u"ok"_s, false}} << u"שליחה נכשלה"_s;
        QTest::newRow("ok as text") << 200 << QJsonObject{{u"ok"_s, u"true"_s}} << u"שליחה נכשלה"_s;
        QTest::newRow("server error") << 500 << QJsonObject{{u"message"_s, u"boom"_s}} << u"שגיאה בשליחת התראה"_s;
    }
    void emergencyReplies()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, shown);
        signIn(identity(true, u"owner"_s));
        // A default reply rather than a single queued one, so a repeated request would meet the
        // same answer. The count below accordingly asks for at least one request, not exactly one.
        fx->server.setDefaultReply(CannedReply::json(status, body));
        open(u"nuvela://panic"_s);
        QTRY_VERIFY(dialogButton(u"PanicConfirmSend"_s));
        dialogButton(u"PanicConfirmSend"_s)->click();
        QTRY_VERIFY(fx->server.countFor(u"/panic"_s) >= 1);
        waitForSnacks(2);
        QCOMPARE(snacks, QStringList({u"שולח התראת חירום..."_s, shown}));
    }

    // The user changed while the question was open: nothing goes out.
    void signedOutWhileAsked()
    {
        signIn(identity(true, u"owner"_s));
        open(u"nuvela://panic"_s);
        QTRY_VERIFY(dialogButton(u"PanicConfirmSend"_s));
        // Only the session identity changes. The auth provider still holds its token, so the alert
        // has to be stopped by the identity as it stands when the answer is given.
        session->id = identity(false, QString());
        dialogButton(u"PanicConfirmSend"_s)->click();
        QTest::qWait(50);
        QCOMPARE(fx->server.countFor(u"/panic"_s), 0);
    }

    void screensAndSnacks()
    {
        open(u"nuvela://payment/12"_s);
        QCOMPARE(snacks, QStringList{u"פתיחת קישור: payment ({payment_id: 12})"_s});
        QCOMPARE(nav->depth(), 1);

        // Signed out: the invitation waits for the next sign-in; its token is never shown.
        open(u"nuvela://invitation/secret-token"_s);
        QCOMPARE(fx->prefs.value(AuthWrapper::kPendingInvitationKey), QVariant(true));
        // The payment text has to run out its time before the invitation text can show.
        fx->clock.advance(DeepLinkNavigation::kLinkSnackDuration);
        QCOMPARE(snacks.last(), u"פתיחת קישור: invitation_accept ({token: ***})"_s);

        // Numbers in the query arrive as integers, and a value that is not a number is left out:
        // year=2025 is kept as 2025, month=abc disappears from the arguments.
        open(u"nuvela://approve-hours?year=2025&month=abc"_s);
        QCOMPARE(nav->depth(), 2);
        QCOMPARE(nav->routeOf(nav->currentPage())->name, u"employee_work_hours_approval"_s);
        QCOMPARE(nav->routeOf(nav->currentPage())->arguments.toMap(), (QVariantMap{{u"year"_s, 2025}}));

        // This page is stacked on the approval page, which takes the depth from 2 to 3.
        open(u"nuvela://schedule"_s);
        QCOMPARE(nav->depth(), 3);
        QCOMPARE(qobject_cast<PlaceholderPage *>(nav->currentPage())->title(), u"סדר יום"_s);

        // The depth falls from 3 to 2: the approval and schedule pages are gone, and the messages
        // page lies directly on the first one. The dashboard link then goes back to that first
        // page.
        open(u"nuvela://message/compose"_s);
        QCOMPARE(nav->depth(), 2);
        QCOMPARE(nav->routeOf(nav->currentPage())->name, u"messages"_s);
        open(u"nuvela://dashboard"_s);
        QCOMPARE(nav->depth(), 1);
    }

    // A link whose page a screen registered opens that page with the link's
    // arguments; a name nobody registered keeps the titled page.
    void registeredLinkPageOpens()
    {
        auto given = std::make_shared<QVariantMap>();
        // The registration is static and outlives this test, so the builder shares ownership of
        // the map. A reference to a local variable would dangle if a later test opened the same
        // name.
        Navigator::registerPage(u"employee_work_hours_approval"_s, [given](const QVariantMap &arguments) {
            *given = arguments;
            auto *page = new QWidget;
            page->setObjectName(u"HoursApprovalPage"_s);
            return page;
        });
        open(u"nuvela://approve-hours?year=2026&month=12"_s);
        QCOMPARE(nav->currentPage()->objectName(), u"HoursApprovalPage"_s);
        QCOMPARE(nav->routeOf(nav->currentPage())->name, u"employee_work_hours_approval"_s);
        QCOMPARE(*given, (QVariantMap{{u"year"_s, 2026}, {u"month"_s, 12}}));

        open(u"nuvela://schedule"_s);
        QCOMPARE(qobject_cast<PlaceholderPage *>(nav->currentPage())->title(), u"סדר יום"_s);
    }

    // The counterpart of the signed-out case in screensAndSnacks(), where the same kind of link
    // stores the flag as true.
    void signedInInvitationLeavesNoFlag()
    {
        signIn(identity(true, u"parent"_s));
        open(u"nuvela://invitation/abc"_s);
        QVERIFY(!fx->prefs.contains(AuthWrapper::kPendingInvitationKey));
    }
};

NUVELA_TEST_MAIN(TstDeepLinkNavigation)
#include "tst_deep_link_navigation.moc"
