// Account deletion against a scripted server: the texts by user type and the
// cancel window, what request, confirmation and cancellation send, the
// shortened error, and the paths that send nothing.

#include "l10n/app_localizations.h"
#include "screens/common/account_deletion_screen.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include "support/auth_test_fixture.h"
#include "support/recording_ui_bridge.h"
#include "support/test_main.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using Phase = AccountDeletionScreen::Phase;

// Drives the account deletion screen through its phases against a scripted server and checks the
// phase, the requests sent and the texts shown. init() gives each test a signed-in provider, a
// snack recorder and a navigator; open() scripts the two loading replies, pushes the screen and
// returns it once its phase has changed. The tests then click the screen's buttons or await its
// submit methods, and take actionEnded or the phase as the sign that a step is over. Loading
// replies are set by path, while replies to later steps are queued and so must be in place before
// the click that uses them.
class TstAccountDeletionScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    // The screens get this as a raw pointer, so it has to outlive the navigator that shows them.
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<Navigator> nav;

    // Opens the screen with the info and status replies given.
    AccountDeletionScreen *open(const QJsonObject &info, const QJsonObject &status)
    {
        // Both go out at once, so each path has its own reply.
        fx->server.setApart(u"/account/deletion/info"_s, CannedReply::json(200, info));
        fx->server.setApart(u"/account/deletion/status"_s, CannedReply::json(200, status));
        auto *screen = new AccountDeletionScreen(auth.get());
        QSignalSpy phase(screen, &AccountDeletionScreen::phaseChanged);
        nav->push(screen, {u"/account-deletion"_s});
        // wait() counts only signals that arrive after it starts, so this relies on the phase
        // changing from the event loop as the replies come in, not inside push(). After ten
        // seconds without a change the result is null, which callers check before using the
        // screen.
        return phase.wait(10000) ? screen : nullptr;
    }
    int sentTo(const QString &path) const { return fx->server.countFor(path); }
    // A missing label gives "(none)" and not an empty string, so a check for empty text fails when
    // the label isn't there at all.
    QString labelText(QWidget *root, const QString &name) const
    {
        auto *label = root->findChild<QLabel *>(name);
        return label ? label->text() : u"(none)"_s;
    }

private Q_SLOTS:
    // Theme and layout direction belong to the application, not to a widget, so setting them once
    // before the first test is enough.
    void initTestCase()
    {
        AppTheme::apply(qApp, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        // The session is stored before the provider is restored, so that the restore has a token
        // to find.
        fx->storeSession(u"parent"_s, u"tok"_s, u"ref"_s);
        auth = fx->restoreWithProbe();
        // When init() fails, Qt Test leaves out the test function, so no test runs signed out by
        // accident.
        QVERIFY(auth->token());
        bridge = std::make_unique<RecordingUiBridge>();
        nav = std::make_unique<Navigator>();
        // A plain page lies beneath the screen, so a test can pop the screen and open another one.
        nav->push(new QWidget, {u"home"_s});
        nav->resize(500, 800);
        nav->show();
    }
    void cleanup()
    {
        // The order matters: the navigator goes first because its screens point to the provider,
        // and the provider goes before the fixture that made it.
        nav.reset();
        // Objects passed to deleteLater() die only when their DeferredDelete event is delivered.
        // Sending those events here removes such widgets while the bridge and the provider still
        // exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bridge.reset();
        auth.reset();
        fx.reset();
    }

    // The first row fixes the defaults: an empty info reply reads as a parent with a 30-day
    // window. The last row is a user type with no list to show, which still gets the default
    // window.
    void textsByUserType_data()
    {
        const AppLocalizations l10n = AppLocalizations::current();
        QTest::addColumn<QJsonObject>("info");
        QTest::addColumn<QString>("deleteList");
        QTest::addColumn<QString>("days");
        QTest::newRow("no type, no window") << QJsonObject{} << l10n.accountDeletionParentDeleteList() << u"(30)"_s;
        QTest::newRow("employee, 14") << QJsonObject{{u"user_type"_s, u"employee"_s}, {u"cancel_window_days"_s, 14}}
                                      << l10n.accountDeletionEmployeeDeleteList() << u"(14)"_s;
        QTest::newRow("support admin") << QJsonObject{{u"user_type"_s, u"support_admin"_s}} << QString() << u"(30)"_s;
    }
    void textsByUserType()
    {
        QFETCH(QJsonObject, info);
        QFETCH(QString, deleteList);
        QFETCH(QString, days);
        AccountDeletionScreen *screen = open(info, QJsonObject{{u"active"_s, false}});
        QVERIFY(screen);
        QCOMPARE(screen->phase(), Phase::explain);
        QCOMPARE(labelText(screen, u"AccountDeletionDeleteList"_s), deleteList);
        // The space is part of the check: for 14 days the note has to end in " (14)".
        QVERIFY(labelText(screen, u"AccountDeletionWindowNote"_s).endsWith(u" "_s + days));
        // Without a delete list, the retain list and the notice must be blank too. Both labels
        // still have to exist, since labelText() would otherwise return "(none)".
        if (deleteList.isEmpty()) {
            QCOMPARE(labelText(screen, u"AccountDeletionRetainList"_s), QString());
            QCOMPARE(labelText(screen, u"AccountDeletionNotice"_s), QString());
        }
    }

    // Request, then a confirmation with a blank reason (no `reason`), after an empty code sent nothing.
    void requestAndConfirm()
    {
        AccountDeletionScreen *screen = open({}, {});
        QVERIFY(screen);
        QSignalSpy ended(screen, &AccountDeletionScreen::actionEnded);
        screen->reasonField()->setPlainText(u"   "_s);
        screen->findChild<QPushButton *>(u"AccountDeletionRequest"_s)->click();
        QVERIFY(ended.wait(10000));
        QCOMPARE(screen->phase(), Phase::otp);
        QCOMPARE(fx->server.last().apiPath(), u"/account/deletion/request"_s);
        QCOMPARE(fx->server.last().json.toObject(), QJsonObject{});

        screen->findChild<QPushButton *>(u"AccountDeletionConfirm"_s)->click();
        QCOMPARE(sentTo(u"/account/deletion/confirm"_s), 0);
        screen->codeField()->setText(u"123456"_s);
        // Queued only now, after the click with no code, so that it answers the confirmation.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"request_id"_s, 5}}));
        screen->findChild<QPushButton *>(u"AccountDeletionConfirm"_s)->click();
        QTRY_COMPARE(screen->phase(), Phase::success);
        // The outer parentheses keep the macro from splitting the braced value at its commas.
        QCOMPARE(fx->server.last().json.toObject(), (QJsonObject{{u"otp"_s, u"123456"_s}}));
        // Reaching the success page doesn't by itself end the session.
        QVERIFY(auth->isAuthenticated());
    }

    // A message of 300 characters is cut to 220 plus a one-character ellipsis, which makes 221. A
    // text of exactly 220 is returned whole, so the cut starts at 221.
    void longErrorIsShortened()
    {
        AccountDeletionScreen *screen = open({}, {});
        QVERIFY(screen);
        const QString text = QString(300, u'א');
        fx->server.enqueue(CannedReply::json(400, QJsonObject{{u"code"_s, u"bad"_s}, {u"message"_s, text}}));
        QSignalSpy ended(screen, &AccountDeletionScreen::actionEnded);
        // Waiting for the coroutine itself means the snack has been recorded by the time it is
        // read below.
        QCoro::waitFor(screen->submitRequest());
        QCOMPARE(screen->phase(), Phase::explain);
        const QString shown = bridge->snacks.last();
        QCOMPARE(shown.size(), 221);
        QVERIFY(shown.endsWith(u"…"_s));
        QCOMPARE(account_deletion::shortened(QString(220, u'x')), QString(220, u'x'));
    }

    // Pending: without a request id cancelling does nothing; with one, the dialog asks and "ביטול" keeps it.
    void pendingAndCancel()
    {
        AccountDeletionScreen *screen = open({}, QJsonObject{{u"active"_s, true}});
        QVERIFY(screen);
        QCOMPARE(screen->phase(), Phase::pending);
        // isVisibleTo() asks whether the label would show if the screen did, so the result doesn't
        // depend on the window. With no end date in the reply the label stays hidden.
        QVERIFY(!screen->findChild<QLabel *>(u"AccountDeletionPendingUntil"_s)->isVisibleTo(screen));
        // An unchanged depth shows that no dialog was opened on the navigator.
        const int depth = nav->depth();
        QCoro::waitFor(screen->submitCancel());
        QCOMPARE(nav->depth(), depth);
        QCOMPARE(sentTo(u"/account/deletion/cancel"_s), 0);
        nav->pop();

        screen =
            open({}, QJsonObject{{u"active"_s, true}, {u"request_id"_s, 9}, {u"cancellable_until"_s, u"2027-01-16"_s}});
        QVERIFY(screen);
        QVERIFY(labelText(screen, u"AccountDeletionPendingUntil"_s).endsWith(u"\n(2027-01-16)"_s));
        // One spy covers both rounds: the count is 1 after the refusal in the dialog and 2 after
        // the consent.
        QSignalSpy ended(screen, &AccountDeletionScreen::actionEnded);
        screen->findChild<QPushButton *>(u"AccountDeletionCancel"_s)->click();
        QPushButton *no = nullptr;
        // The assignment is repeated on each try until the dialog's button exists, and the last
        // pointer found is kept for the click.
        QTRY_VERIFY((no = nav->findChild<QPushButton *>(u"AccountDeletionCancelNo"_s)));
        no->click();
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(sentTo(u"/account/deletion/cancel"_s), 0);
        // The first dialog must be gone before the second opens, or the search for the yes button
        // could find the old one.
        QTRY_VERIFY(!nav->findChild<QPushButton *>(u"AccountDeletionCancelNo"_s));

        screen->findChild<QPushButton *>(u"AccountDeletionCancel"_s)->click();
        QPushButton *yes = nullptr;
        QTRY_VERIFY((yes = nav->findChild<QPushButton *>(u"AccountDeletionCancelYes"_s)));
        yes->click();
        QTRY_COMPARE(ended.count(), 2);
        QCOMPARE(fx->server.last().json.toObject(), (QJsonObject{{u"request_id"_s, 9}}));
        QCOMPARE(screen->phase(), Phase::explain);
    }

    // Request, confirmation and cancellation refused by the server: each stays on its page with the
    // reason in a snack and its button on again, and ends once.
    void refusedStepStaysOnItsPage_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Phase>("phase");
        QTest::newRow("request") << u"AccountDeletionRequest"_s << u"/account/deletion/request"_s << Phase::explain;
        QTest::newRow("confirm") << u"AccountDeletionConfirm"_s << u"/account/deletion/confirm"_s << Phase::otp;
        QTest::newRow("cancel") << u"AccountDeletionCancel"_s << u"/account/deletion/cancel"_s << Phase::pending;
    }
    void refusedStepStaysOnItsPage()
    {
        QFETCH(QString, button);
        QFETCH(QString, path);
        QFETCH(Phase, phase);
        const bool cancelling = phase == Phase::pending;
        AccountDeletionScreen *screen =
            open({}, cancelling ? QJsonObject{{u"active"_s, true}, {u"request_id"_s, 9}} : QJsonObject{});
        QVERIFY(screen);
        QSignalSpy ended(screen, &AccountDeletionScreen::actionEnded);
        // The code page can't be opened directly, so this row first makes a request that succeeds
        // and fills in a code.
        if (phase == Phase::otp) {
            screen->findChild<QPushButton *>(u"AccountDeletionRequest"_s)->click();
            QTRY_COMPARE(screen->phase(), Phase::otp);
            screen->codeField()->setText(u"123456"_s);
        }
        // The request made on the way to the code page may have ended an action too, so later
        // counts are relative to this one.
        const int endedBefore = ended.count();
        // Queued after that helper request, which would otherwise take the refusal meant for the
        // step under test.
        fx->server.enqueue(CannedReply::json(400, QJsonObject{{u"code"_s, u"bad"_s}, {u"message"_s, u"הקוד שגוי"_s}}));
        auto *step = screen->findChild<QPushButton *>(button);
        step->click();
        // Cancelling sends nothing until the dialog is answered with yes.
        if (cancelling) {
            QPushButton *yes = nullptr;
            QTRY_VERIFY((yes = nav->findChild<QPushButton *>(u"AccountDeletionCancelYes"_s)));
            yes->click();
        }
        QTRY_COMPARE(ended.count(), endedBefore + 1);
        QCOMPARE(sentTo(path), 1);
        QCOMPARE(screen->phase(), phase);
        QVERIFY(!screen->isBusy());
        QVERIFY(step->isEnabled());
        QCOMPARE(bridge->snacks.last(), u"הקוד שגוי"_s);
        // Handles events still pending, so that a second actionEnded arriving late would show in
        // the count.
        QCoreApplication::processEvents();
        QCOMPARE(ended.count(), endedBefore + 1);
    }

    // Covers two ways to the error page. With a null provider bootstrap() fails by itself, without
    // the screen being pushed. With a session, a 500 for the info is enough even though the status
    // reply succeeds, and the server's message appears in the error text.
    void withoutSessionOrWithAFailure()
    {
        AccountDeletionScreen signedOut(nullptr);
        QSignalSpy phase(&signedOut, &AccountDeletionScreen::phaseChanged);
        QCoro::waitFor(signedOut.bootstrap());
        QCOMPARE(signedOut.phase(), Phase::error);
        QCOMPARE(signedOut.errorText(), std::optional<QString>(u"Not signed in"_s));

        fx->server.setApart(u"/account/deletion/info"_s,
                            CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה"_s}}));
        fx->server.setApart(u"/account/deletion/status"_s, CannedReply::json(200, QJsonObject{}));
        auto *screen = new AccountDeletionScreen(auth.get());
        QSignalSpy changed(screen, &AccountDeletionScreen::phaseChanged);
        nav->push(screen, {u"/account-deletion"_s});
        QVERIFY(changed.wait(10000));
        QCOMPARE(screen->phase(), Phase::error);
        QVERIFY(labelText(screen, u"AccountDeletionErrorText"_s).contains(u"תקלה"_s));
        // "המשך" asks again.
        fx->server.setApart(u"/account/deletion/info"_s, CannedReply::json(200, QJsonObject{}));
        // The info reply was replaced before this click, so the retry can load and leave the error
        // page.
        screen->findChild<QPushButton *>(u"AccountDeletionRetry"_s)->click();
        QTRY_COMPARE(screen->phase(), Phase::explain);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included at the end here
// for the program to link.
NUVELA_TEST_MAIN(TstAccountDeletionScreen)
#include "tst_account_deletion_screen.moc"
