// The login screen: phone formatting and validation, the first request's
// channels, the code step, the resend order, the bounded channel chain, the
// code check that runs once per code, the recovery link only for answers
// about a locked account, and the one notice of a session kept for this run.

#include "providers/auth_provider.h"
#include "screens/auth/login_screen.h"
#include "services/api/api_core.h"
#include "services/shell/deep_link_service.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/navigator.h"

#include "support/auth_test_fixture.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Builds the body of a successful code request. The channel_used key is left out when channelUsed
// is empty, so a first request answers with the channels_used list alone, while a resend passes an
// empty list and names its one channel.
QJsonObject sent(const QStringList &used, const QStringList &available, const QString &channelUsed = {})
{
    QJsonObject reply{{u"success"_s, true},
                      {u"channels_used"_s, QJsonArray::fromStringList(used)},
                      {u"available_channels"_s, QJsonArray::fromStringList(available)},
                      {u"daycare_name"_s, u"גן נובלה הדגמה"_s}};
    if (!channelUsed.isEmpty())
        reply.insert(u"channel_used"_s, channelUsed);
    return reply;
}

// A refusal of one channel. The channels still open sit under data here, not at the top level as
// in a success reply, so the screen has to read them from the nested object before it can move on
// to the next one.
CannedReply unavailable(const QStringList &available)
{
    return CannedReply::json(
        400,
        QJsonObject{
            {u"code"_s, u"channel_unavailable"_s},
            {u"message"_s, u"ערוץ השליחה המבוקש אינו זמין."_s},
            {u"data"_s,
             QJsonObject{{u"status"_s, 400}, {u"available_channels"_s, QJsonArray::fromStringList(available)}}}});
}

} // namespace

// Every test gets a new fixture, provider, navigator and screen from init, so no typed text, tried
// channel or recorded request passes from one test to the next. Tests queue the server's replies
// first and then drive the screen through its widgets.
class TstLoginScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    // The screen is given this as a plain pointer, so it has to outlive the screen.
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<Navigator> nav;
    // Handed to the navigator by push and not deleted here. It must not be used after cleanup;
    // init sets it again for the next test.
    LoginScreen *screen = nullptr;

    // Sends real key events, so the text passes through the field's own formatting and limits. It
    // adds to what is already there: a test that types a second number has to clear the field
    // first.
    void typePhone(const QString &text) { QTest::keyClicks(screen->phoneField(), text); }
    // Takes the screen from the phone step to the code step with the given reply. It needs an
    // empty phone field and the phone step. A failed QTRY_VERIFY in here leaves only this helper,
    // and the calling test still runs on.
    void requestWith(const QJsonObject &reply)
    {
        fx->server.enqueue(CannedReply::json(200, reply));
        typePhone(u"0501234567"_s);
        screen->submitButton()->click();
        QTRY_VERIFY(screen->otpSent());
        QTRY_VERIFY(!screen->isLoading());
        // Forgets the first request, so that counts and indexes in the calling test start at zero
        // with the next one sent.
        fx->server.clearRequests();
    }

private Q_SLOTS:
    void initTestCase() { ensureBundledAssets(); }
    void init()
    {
        // The fixture comes before the provider, which starts loading as soon as it is made and
        // should find the test server, clock and store in place.
        fx = std::make_unique<AuthTestFixture>();
        auth = std::make_unique<AuthProvider>();
        // Waits until the provider's own start-up load is over, so that it can't mix with the
        // requests of the test.
        QTRY_VERIFY(!auth->isLoading());
        nav = std::make_unique<Navigator>();
        screen = new LoginScreen(auth.get());
        nav->push(screen, {u"login"_s});
        nav->resize(420, 820);
        nav->show();
        // isVisible is true only when the whole parent chain is shown, so the tests' visibility
        // checks depend on the window being up.
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    }
    // Takes things down in reverse order of init: the screen goes with the navigator while the
    // provider it points to still exists, and the fixture goes last.
    void cleanup()
    {
        nav.reset();
        auth.reset();
        fx.reset(); // runs the deferred deletions first
    }

    void phoneFieldFormatsAndValidates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("ten digits") << u"0501234567"_s << u"050-123-4567"_s << QString();
        // Without the letters this is 05012345678, eleven digits; the last 8 is refused and the
        // first ten are shown in groups of three, three and four.
        QTest::newRow("eleventh digit and letters refused") << u"05a0123b45678"_s << u"050-123-4567"_s << QString();
        // Nine digits are still grouped while typing; the message comes only with the submit.
        QTest::newRow("nine digits") << u"050123456"_s << u"050-123-456"_s << u"מספר טלפון לא תקין"_s;
        QTest::newRow("empty") << QString() << QString() << u"נא להזין מספר טלפון"_s;
    }
    void phoneFieldFormatsAndValidates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        typePhone(typed);
        QCOMPARE(screen->phoneField()->text(), shown);
        // Rows with a valid number stop here, because a submit would send a request and no reply
        // has been queued for it.
        if (message.isEmpty())
            return;
        screen->submitButton()->click();
        // Lets queued events run, so that a request wrongly sent would have its chance to reach
        // the server before the count is compared with zero.
        QCoreApplication::processEvents();
        QCOMPARE(screen->phoneErrorLabel()->text(), message);
        QVERIFY(screen->phoneErrorLabel()->isVisible());
        QCOMPARE(fx->server.count(), 0);
        QVERIFY(!screen->otpSent());
    }

    // The first request names all three channels in a channels list and has no channel key; a
    // resend does the opposite. The phone goes out as bare digits although the field shows it with
    // dashes.
    void firstRequestOffersEveryChannel()
    {
        saveShot(nav.get(), u"login_1_phone"_s);
        // The two lists are in different orders on purpose: the banner and channelUsed have to
        // follow the used list, which starts with email, and not the available one, which starts
        // with push.
        fx->server.enqueue(CannedReply::json(200, sent({u"email"_s, u"push"_s}, {u"push"_s, u"email"_s})));
        typePhone(u"0501234567"_s);
        saveShot(nav.get(), u"login_2_phone_typed"_s);
        screen->submitButton()->click();
        QTRY_VERIFY(screen->otpSent());
        const QJsonObject body = fx->server.last().json.toObject();
        QCOMPARE(body.value(u"channels"_s).toArray(), QJsonArray::fromStringList({u"sms"_s, u"email"_s, u"push"_s}));
        QVERIFY(!body.contains(u"channel"_s));
        QCOMPARE(body.value(u"phone"_s).toString(), u"0501234567"_s);
        QCOMPARE(body.value(u"user_type"_s).toString(), u"parent"_s);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->bannerLabel()->text(), u"הקוד נשלח ב-מייל וגם ב-התראת פוש."_s);
        // The reply has no channel_used key, so the channel comes from the first entry of
        // channels_used.
        QCOMPARE(screen->channelUsed(), std::optional<QString>(u"email"_s));
        QCOMPARE(screen->submitButton()->label(), u"אימות והתחברות"_s);
        QCOMPARE(screen->subtitleLabel()->text(), u"הזינו את הקוד שנשלח אליכם"_s);
        QVERIFY(screen->phoneField()->isReadOnly());
        saveShot(nav.get(), u"login_3_code"_s);
    }

    // A bare success still opens the code step. With no used channels to name, the status line
    // speaks of SMS instead of the banner, and with no available channels the resend button is
    // disabled at once.
    void replyWithoutChannelsShowsTheSmsLine()
    {
        requestWith(QJsonObject{{u"success"_s, true}});
        QVERIFY(!screen->bannerLabel()->isVisible());
        QVERIFY(screen->statusText().startsWith(u"הקוד נשלח ב־SMS"_s));
        QCOMPARE(screen->resendButton()->text(), u"נסיתי את כל הערוצים"_s);
        QVERIFY(!screen->resendButton()->isEnabled());
    }

    // An offered channel in the reply doesn't start another try here: the code is account_locked,
    // not channel_unavailable, so the server's message is shown and the phone step stays.
    void refusedRequestStaysInThePhoneStep()
    {
        fx->server.enqueue(CannedReply::json(403,
                                             QJsonObject{{u"code"_s, u"account_locked"_s},
                                                         {u"message"_s, u"החשבון נעול."_s},
                                                         {u"available_channels"_s, QJsonArray{u"email"_s}}}));
        typePhone(u"0501234567"_s);
        screen->submitButton()->click();
        QTRY_VERIFY(screen->error().has_value());
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(*screen->error(), u"החשבון נעול."_s);
        QVERIFY(!screen->otpSent());
        QVERIFY(screen->recoveryLink()->isVisible());
        saveShot(nav.get(), u"login_4_error"_s);
    }

    // The first request's email doesn't count as a resend already made. With push and email
    // available, the first click sends push, the button then offers email, the second click sends
    // email, and after that nothing is left and the button is disabled.
    void resendFollowsTheEscalationOrder()
    {
        requestWith(sent({u"email"_s}, {u"push"_s, u"email"_s}));
        QCOMPARE(screen->resendButton()->text(), u"לא קיבלתי קוד"_s);
        fx->server.enqueue(CannedReply::json(200, sent({}, {u"push"_s, u"email"_s}, u"push"_s)));
        screen->resendButton()->click();
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(fx->server.last().json.toObject().value(u"channel"_s).toString(), u"push"_s);
        // A resend asks for one channel only, so the list of the first request must not come
        // along.
        QVERIFY(!fx->server.last().json.toObject().contains(u"channels"_s));
        QCOMPARE(screen->resendButton()->text(), u"אופציות אחרות — שלח/י במייל"_s);
        fx->server.enqueue(CannedReply::json(200, sent({}, {u"push"_s, u"email"_s}, u"email"_s)));
        screen->resendButton()->click();
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(fx->server.last().json.toObject().value(u"channel"_s).toString(), u"email"_s);
        QCOMPARE(screen->resendButton()->text(), u"נסיתי את כל הערוצים"_s);
        QVERIFY(!screen->resendButton()->isEnabled());
    }

    // One click makes two requests: push is refused with email still open, so email is asked for
    // straight away. The refusal in between leaves no error, and channelUsed tells the channel
    // that worked.
    void unavailableChannelMovesOnWithoutAMessage()
    {
        requestWith(sent({u"email"_s}, {u"push"_s, u"email"_s}));
        fx->server.enqueue(unavailable({u"email"_s}));
        fx->server.enqueue(CannedReply::json(200, sent({}, {u"email"_s}, u"email"_s)));
        screen->resendButton()->click();
        QTRY_COMPARE(fx->server.count(), 2);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(fx->server.at(1).json.toObject().value(u"channel"_s).toString(), u"email"_s);
        QVERIFY(!screen->error());
        QCOMPARE(screen->channelUsed(), std::optional<QString>(u"email"_s));
    }

    // A backend that keeps naming channels already tried ends the chain.
    void channelChainIsBounded()
    {
        requestWith(sent({u"email"_s}, {u"push"_s, u"email"_s}));
        // A default reply answers every request the same way, so the server itself never ends the
        // chain; only the screen's record of tried channels does.
        fx->server.setDefaultReply(unavailable({u"push"_s, u"email"_s}));
        screen->resendButton()->click();
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(fx->server.count(), 2); // push, then email; then nothing new to try
        // When the chain runs out, the last refusal's message is shown, unlike a refusal that
        // another channel made good.
        QCOMPARE(screen->error(), std::optional<QString>(u"ערוץ השליחה המבוקש אינו זמין."_s));
    }

    // Follows one code through both guards: while its check is in flight, neither a direct call
    // nor the button sends it again, but once the server has refused it, the same code may be sent
    // anew.
    void sixthDigitSubmitsOnceAndARefusedCodeMayReturn()
    {
        requestWith(sent({u"email"_s}, {u"email"_s}));
        fx->server.enqueue(
            CannedReply::json(400, QJsonObject{{u"code"_s, u"invalid_otp"_s}, {u"message"_s, u"קוד האימות שגוי."_s}}));
        QTest::keyClicks(screen->codeField(), u"12345"_s);
        screen->submitButton()->click(); // five digits: nothing
        QCoreApplication::processEvents();
        QCOMPARE(fx->server.count(), 0);
        QTest::keyClicks(screen->codeField(), u"6"_s);
        // Checked with no wait in between: the sixth key itself starts the check, and the two
        // repeats below therefore meet a check already running.
        QVERIFY(screen->isLoading());
        screen->verifyCode(); // the same code again while in flight
        screen->submitButton()->click();
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(fx->server.count(), 1);
        QCOMPARE(fx->server.last().apiPath(), u"/auth/verify-otp"_s);
        QCOMPARE(screen->error(), std::optional<QString>(u"קוד האימות שגוי."_s));
        // The refusal must not repeat the typed code on screen.
        QVERIFY(!screen->errorLabel()->text().contains(u"123456"_s));
        saveShot(nav.get(), u"login_5_code_refused"_s);

        // The field still holds 123456, so the button sends the same code a second time and the
        // count goes from one to two.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"token"_s, u"t-1"_s}, {u"daycare_id"_s, 1}}));
        screen->submitButton()->click();
        QTRY_VERIFY(auth->isAuthenticated());
        QCOMPARE(fx->server.count(), 2);
        QCOMPARE(auth->userType(), std::optional(UserType::parent));
    }

    // Going back drops the half-typed code but keeps the daycare's name from the reply, so the
    // phone step can go on showing it.
    void backKeepsTheDaycareAndEmptiesTheCode()
    {
        requestWith(sent({u"email"_s}, {u"email"_s}));
        QTest::keyClicks(screen->codeField(), u"12"_s);
        screen->backButton()->click();
        QVERIFY(!screen->otpSent());
        QVERIFY(screen->codeField()->text().isEmpty());
        QCOMPARE(screen->daycareName(), std::optional<QString>(u"גן נובלה הדגמה"_s));
    }

    // "נעול? שחזור גישה דרך מייל ופוש" follows the account's answer, not
    // every failure: a backend that does not answer is no locked account.
    void recoveryLinkOnlyForAccountAnswers_data()
    {
        // Status 0 is no HTTP status: it tells the test to drop the connection instead of
        // answering. An empty code leaves the code key out of the body.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no answer") << 0 << QString() << false;
        QTest::newRow("server error without code") << 500 << QString() << false;
        QTest::newRow("unknown phone") << 404 << u"user_not_found"_s << false;
        QTest::newRow("account locked") << 403 << u"account_locked"_s << true;
        QTest::newRow("too many tries") << 429 << u"too_many_attempts"_s << true;
    }
    void recoveryLinkOnlyForAccountAnswers()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(bool, offered);
        FakeClock &clock = fx->clock; // a dropped connection is retried after clock waits
        if (status == 0) {
            // Set as the default, since a dropped connection is tried again and each new try has
            // to fail the same way.
            fx->server.setDefaultReply(CannedReply::closeConnection());
        } else {
            QJsonObject body{{u"message"_s, u"סירוב"_s}};
            if (!code.isEmpty())
                body.insert(u"code"_s, code);
            fx->server.setDefaultReply(CannedReply::json(status, body));
        }
        typePhone(u"0501234567"_s);
        screen->submitButton()->click();
        // The retry waits run on the fake clock and would never end by themselves. Each turn gives
        // the event loop 10 ms of real time and then moves the clock by the latest wait asked for.
        // The limit of 100 turns keeps a screen that never finishes from hanging the test; the
        // check after the loop reports it.
        for (int i = 0; i < 100 && screen->isLoading(); ++i) {
            QTest::qWait(10);
            // The clock moves only while something sleeps on it; constLast also needs a list that
            // is not empty.
            if (clock.pendingSleeps() > 0)
                clock.advance(clock.sleeps().constLast());
        }
        QVERIFY(!screen->isLoading());
        QVERIFY(screen->error().has_value());
        QCOMPARE(screen->recoveryLink()->isVisible(), offered);
    }

    // The code step, the kiosk mode's parts and the error box are made when
    // first shown, each in its place around the submit button.
    // Made inside the page that holds it, as the router makes it, or made
    // alone and moved in, the first step shows the same parts in the same
    // places, and a part hidden on the way shows again.
    void firstStepIsTheSameMadeInPlaceOrMovedIn()
    {
        // Lives on the stack and owns the second screen as its child, so both are gone at the end
        // of the test, before cleanup destroys the provider they share.
        QWidget host;
        auto *hostLayout = new QVBoxLayout(&host);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        // Same size as the first screen and no margins in the layout, since the positions and
        // sizes compared below depend on the room the page gets.
        host.resize(screen->size());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Given its parent at construction, while init made the other screen without one and then
        // pushed it; that is the difference under test.
        auto *inPlace = new LoginScreen(auth.get(), &host);
        hostLayout->addWidget(inPlace);
        inPlace->show();
        QTRY_VERIFY(inPlace->phoneField()->isVisible());
        QCOMPARE(inPlace->size(), screen->size());

        const auto parts = [](LoginScreen *s) {
            return QList<QWidget *>{s->titleLabel(),           s->subtitleLabel(),  s->roleButton(u"parent"_s),
                                    s->roleButton(u"owner"_s), s->phoneField(),     s->submitButton(),
                                    s->tabletModeButton(),     s->phoneErrorLabel()};
        };
        const QList<QWidget *> moved = parts(screen);
        const QList<QWidget *> made = parts(inPlace);
        for (qsizetype i = 0; i < moved.size(); ++i) {
            QCOMPARE(made.at(i)->isVisible(), moved.at(i)->isVisible());
            // Each position is taken relative to its own screen, so it doesn't matter that the two
            // stand in different windows.
            QCOMPARE(made.at(i)->mapTo(inPlace, QPoint()), moved.at(i)->mapTo(screen, QPoint()));
            QCOMPARE(made.at(i)->size(), moved.at(i)->size());
        }
        QVERIFY(inPlace->tabletModeButton()->isVisible());
        QVERIFY(!inPlace->phoneErrorLabel()->isVisible());

        // A round trip through the tablet role: it hides the phone field and the mode button, and
        // going back to parent has to show both again and hide the tablet box.
        inPlace->setUserType(u"tablet"_s);
        QTRY_VERIFY(!inPlace->phoneField()->isVisible());
        QVERIFY(!inPlace->tabletModeButton()->isVisible());
        inPlace->setUserType(u"parent"_s);
        QTRY_VERIFY(inPlace->phoneField()->isVisible());
        QVERIFY(inPlace->tabletModeButton()->isVisible());
        QVERIFY(!inPlace->tabletInfoBox()->isVisible());
    }

    void linesMadeLaterTakeTheirPlace()
    {
        // The phone's message and the daycare line are made when first
        // shown: each stands where the column puts it, and comes in the
        // same place among its neighbours for assistive tools.
        const auto top = [this](QWidget *w) { return w->mapTo(screen, QPoint()).y(); };
        // Compares places in the parent's child list, so it holds only for two widgets with the
        // same parent. A widget made late is added at the end of that list unless it is moved,
        // which the vertical position alone would not reveal.
        const auto readBefore = [](QWidget *a, QWidget *b) {
            const QObjectList order = a->parent()->children();
            return a->parent() == b->parent() && order.indexOf(a) < order.indexOf(b);
        };
        // Finds a label by the start of its text and gives null when no label has that text yet,
        // so it has to be called after the line is made.
        const auto labelWith = [this](const QString &start) -> QLabel * {
            for (QLabel *label : screen->findChildren<QLabel *>())
                if (label->text().startsWith(start))
                    return label;
            return nullptr;
        };
        QLabel *note = labelWith(u"הקוד יישלח אליך"_s);
        QVERIFY(note);

        // The phone field is empty, so this submit only brings up the message and sends nothing.
        // The field is still empty for requestWith further down.
        screen->submitButton()->click();
        QLabel *message = screen->phoneErrorLabel();
        QTRY_VERIFY(message->isVisible());
        QCOMPARE(message->text(), u"נא להזין מספר טלפון"_s);
        QVERIFY(top(screen->phoneField()) < top(message));
        QVERIFY(top(message) < top(note));
        QVERIFY(readBefore(screen->phoneField(), message));
        QVERIFY(readBefore(message, note));

        requestWith(sent({u"email"_s}, {u"email"_s}));
        // Typing a valid number hides the message; the label itself stays, so the pointer taken
        // above is still good.
        QTRY_VERIFY(!message->isVisible());
        QLabel *daycare = labelWith(u"גן נובלה הדגמה"_s);
        QVERIFY(daycare);
        QTRY_VERIFY(daycare->isVisible());
        QVERIFY(top(screen->subtitleLabel()) < top(daycare));
        QVERIFY(top(daycare) < top(screen->phoneField()));
        QVERIFY(readBefore(screen->subtitleLabel(), daycare));
        // The role buttons sit in a container of their own. That container, not the button, shares
        // a parent with the daycare line.
        QVERIFY(readBefore(daycare, screen->roleButton(u"parent"_s)->parentWidget()));

        // Back in the phone step the line stays, now above the role buttons that show again; only
        // the tablet role hides it.
        screen->goBack();
        QTRY_VERIFY(screen->roleButton(u"parent"_s)->isVisible());
        QVERIFY(daycare->isVisible());
        QVERIFY(top(daycare) < top(screen->roleButton(u"parent"_s)));
        screen->setUserType(u"tablet"_s);
        QTRY_VERIFY(!daycare->isVisible());
    }

    // Walks through the roles and steps in turn and checks after each that only the parts needed
    // so far exist, and that each new part lands on the right side of the submit button although
    // it was made after it.
    void otherStepsAreMadeWhenFirstShown()
    {
        QVERIFY(!screen->hasCodeStep());
        QVERIFY(!screen->hasKioskParts());
        QVERIFY(!screen->hasErrorBox());
        const auto top = [this](QWidget *w) { return w->mapTo(screen, QPoint()).y(); };

        screen->setUserType(u"tablet"_s);
        QVERIFY(screen->hasKioskParts());
        QVERIFY(!screen->hasCodeStep());
        QTRY_VERIFY(screen->deviceKeyField()->isVisible());
        QVERIFY(top(screen->deviceKeyField()) < top(screen->submitButton()));
        QVERIFY(top(screen->tabletInfoBox()) > top(screen->submitButton()));

        screen->setUserType(u"parent"_s);
        QTRY_VERIFY(!screen->deviceKeyField()->isVisible());
        // A refusal makes the error box but must not make the code step, which appears only after
        // the successful reply further down.
        fx->server.setDefaultReply(CannedReply::json(400, QJsonObject{{u"message"_s, u"סירוב"_s}}));
        typePhone(u"0501234567"_s);
        screen->submitButton()->click();
        QTRY_VERIFY(screen->hasErrorBox());
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(!screen->hasCodeStep());
        QTRY_VERIFY(screen->errorLabel()->isVisible());
        QVERIFY(top(screen->errorLabel()) > top(screen->phoneField()));
        QVERIFY(top(screen->errorLabel()) < top(screen->submitButton()));

        fx->server.setDefaultReply(CannedReply::json(200, sent({u"email"_s}, {u"email"_s})));
        // The number is still in the field after the refusal, so a second click is enough to ask
        // again.
        screen->submitButton()->click();
        QTRY_VERIFY(screen->otpSent());
        QVERIFY(screen->hasCodeStep());
        QTRY_VERIFY(screen->codeField()->isVisible());
        QVERIFY(top(screen->codeField()) > top(screen->phoneField()));
        QVERIFY(top(screen->codeField()) < top(screen->submitButton()));
        QVERIFY(screen->backButton()->isVisible());
        QVERIFY(top(screen->backButton()) > top(screen->submitButton()));
        QVERIFY(!screen->tabletInfoBox()->isVisible());

        // Tab goes down the column, the parts made later included.
        const QList<QWidget *> column{screen->roleButton(u"support_admin"_s),
                                      screen->phoneField(),
                                      screen->deviceKeyField(),
                                      screen->codeField(),
                                      screen->resendButton(),
                                      screen->recoveryLink(),
                                      screen->submitButton(),
                                      screen->backButton(),
                                      screen->tabletModeButton()};
        QList<QWidget *> chain;
        // Follows the focus chain from the first widget and keeps only those listed in column, in
        // the order met. The chain also holds hidden widgets, such as the device key field here,
        // and others that are not of interest.
        for (QWidget *w = column.first(); chain.size() < column.size(); w = w->nextInFocusChain()) {
            if (column.contains(w) && !chain.contains(w))
                chain.append(w);
            // The focus chain is a ring. Without this stop a listed widget missing from it would
            // keep the loop going forever; with it, chain ends up short and the comparison fails.
            if (w->nextInFocusChain() == column.first())
                break;
        }
        QCOMPARE(chain, column);
    }

    // An empty code is answered on the screen itself, with no request, and the message goes away
    // with the first digit. A code that is begun but too short gets no request either.
    void emptyCodeSaysSo()
    {
        requestWith(sent({u"email"_s}, {u"email"_s}));
        QVERIFY(screen->codeErrorLabel()->isHidden());
        screen->submitButton()->click();
        QVERIFY(screen->codeErrorLabel()->isVisible());
        QCOMPARE(screen->codeErrorLabel()->text(), LoginScreen::kEmptyCodeText);
        QCOMPARE(fx->server.count(), 0);
        saveShot(nav.get(), u"login_9_empty_code"_s);
        QTest::keyClicks(screen->codeField(), u"1"_s);
        QVERIFY(screen->codeErrorLabel()->isHidden());
    }

    // Without a keyring the first sign-in of the run says that the session
    // lasts for this run only; later sign-ins say nothing more.
    void sessionForThisRunOnlyIsSaidOnce()
    {
        // Made before the first sign-in, so that it is there to record the notice when it comes.
        RecordingUiBridge bridge;
        fx->secure.memoryOnly = true;
        for (int round = 0; round < 2; ++round) {
            // The second round signs out and returns to the phone step by hand. The old number has
            // to be cleared because requestWith types all ten digits again and the field takes no
            // more than ten.
            if (round == 1) {
                runTask(auth->logout());
                screen->backButton()->click();
                screen->phoneField()->clear();
            }
            requestWith(sent({u"email"_s}, {u"email"_s}));
            fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"token"_s, u"t-1"_s}, {u"daycare_id"_s, 1}}));
            QTest::keyClicks(screen->codeField(), round == 0 ? u"123456"_s : u"654321"_s);
            QTRY_VERIFY_WITH_TIMEOUT(auth->isAuthenticated(), 10000);
        }
        // Two sign-ins, one notice: the count is taken after both rounds, so a repeat in the
        // second would make it two.
        QCOMPARE(bridge.snacks.size(), 1);
        QVERIFY(bridge.snacks.first().contains(u"רק עד סגירת התוכנה"_s));
    }

    void roleChangesTheHeader()
    {
        screen->roleButton(u"owner"_s)->click();
        QCOMPARE(screen->userType(), u"owner"_s);
        saveShot(nav.get(), u"login_6_owner"_s);
        screen->roleButton(u"support_admin"_s)->click();
        QCOMPARE(screen->userType(), u"support_admin"_s);
        saveShot(nav.get(), u"login_7_support"_s);
    }

    // The link appears only after an account refusal, so the test starts with one. Without a
    // number the link gives a message and the navigator stays at depth 1; with one it opens a
    // second page.
    void recoveryNeedsAPhone()
    {
        fx->server.enqueue(CannedReply::json(403, QJsonObject{{u"code"_s, u"locked"_s}, {u"message"_s, u"נעול"_s}}));
        typePhone(u"0501234567"_s);
        screen->submitButton()->click();
        QTRY_VERIFY(screen->error().has_value());
        QTRY_VERIFY(!screen->isLoading());
        screen->phoneField()->clear();
        screen->recoveryLink()->click();
        QCOMPARE(screen->error(), std::optional<QString>(u"הזינו תחילה את מספר הטלפון, ואז בקשו שחזור."_s));
        QCOMPARE(nav->depth(), 1);
        typePhone(u"0501234567"_s);
        screen->recoveryLink()->click();
        QTRY_COMPARE(nav->depth(), 2);
        saveShot(nav.get(), u"login_8_recovery"_s);
        // Closes the recovery page with true as its result. The login screen, waiting below,
        // answers with the message that the account is released and a new code is needed.
        nav->pop(true);
        QTRY_COMPARE(screen->error(), std::optional<QString>(u"החשבון שוחרר. בקשו קוד אימות מחדש כדי להתחבר."_s));
    }

    // A sign-in link delivers its code: the screen fills it in and checks it
    // as if typed, once, on the next pass; in the phone step the link's role
    // is taken when it is one of the four sign-in roles.
    void linkCodeIsCheckedAsIfTyped_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("fromCodeStep");
        QTest::addColumn<QString>("role");
        QTest::newRow("phone step, owner") << u"nuvela://otp/407815?user_type=owner"_s << false << u"owner"_s;
        QTest::newRow("phone step, tablet ignored")
            << u"nuvela://otp/407815?user_type=tablet"_s << false << u"parent"_s;
        QTest::newRow("phone step, no role") << u"https://site.example/app/otp/407815"_s << false << u"parent"_s;
        // In the code step a code was already asked for under a role, so the owner in the link is
        // ignored and the check goes out as parent.
        QTest::newRow("code step keeps the role") << u"nuvela://otp/407815?user_type=owner"_s << true << u"parent"_s;
    }
    // In the phone step no code request goes out at all: the link alone opens the code step. In
    // the code step requestWith has cleared its own request. Either way the first recorded request
    // is the code check.
    void linkCodeIsCheckedAsIfTyped()
    {
        QFETCH(QString, link);
        QFETCH(bool, fromCodeStep);
        QFETCH(QString, role);
        if (fromCodeStep)
            requestWith(sent({u"push"_s}, {u"push"_s, u"email"_s}));
        else
            typePhone(u"0501234567"_s);
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"token"_s, u"t-1"_s}, {u"daycare_id"_s, 1}}));
        DeepLinkService::instance().handle(link);
        QVERIFY(screen->otpSent());
        QCOMPARE(screen->codeField()->text(), u"407815"_s);
        // A link counts as delivery by email, even in the row where the first request reported
        // push.
        QCOMPARE(screen->channelUsed(), std::optional<QString>(u"email"_s));
        QCOMPARE(screen->userType(), role);
        // The code is already in the field but the check waits for the next pass of the event
        // loop. That leaves room to deliver the same link again below, which must still end in one
        // check.
        QCOMPARE(fx->server.countFor(u"/auth/verify-otp"_s), 0);
        DeepLinkService::instance().handle(link); // the same code again
        QTRY_VERIFY(auth->isAuthenticated());
        QCOMPARE(fx->server.countFor(u"/auth/verify-otp"_s), 1);
        const QJsonObject body = fx->server.requests().at(0).json.toObject();
        QCOMPARE(body.value(u"otp"_s).toString(), u"407815"_s);
        QCOMPARE(body.value(u"phone"_s).toString(), u"0501234567"_s);
        QCOMPARE(body.value(u"user_type"_s).toString(), role);
    }

    // 40781 has five digits, one short of a full code, so the link is dropped whole: the step
    // doesn't change, nothing is filled in and nothing is sent.
    void shortLinkCodeDeliversNothing()
    {
        DeepLinkService::instance().handle(u"nuvela://otp/40781"_s);
        QCoreApplication::processEvents();
        QVERIFY(!screen->otpSent());
        QVERIFY(screen->codeField()->text().isEmpty());
        QCOMPARE(fx->server.count(), 0);
    }
};

NUVELA_TEST_MAIN(TstLoginScreen)
#include "tst_login_screen.moc"
