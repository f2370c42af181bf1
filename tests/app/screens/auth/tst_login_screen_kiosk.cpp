// The login screen's kiosk activation mode: the way in and out, the
// activation-code field's formatting and messages, the connection with the
// code kept in the secure storage, the move of a code an older
// installation left in the preferences, and the page at a short window.

#include "providers/auth_provider.h"
#include "screens/auth/login_screen.h"
#include "services/api/api_core.h"
#include "services/shell/deep_link_service.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/navigator.h"

#include "support/auth_test_fixture.h"
#include "support/recording_server.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Runs the login screen in a navigator window against canned replies and test copies of the secure
// storage and the preferences. init() prepares the fixture alone; each test calls open() when
// ready, so it can first seed what the screen reads while starting. enterKioskMode() then goes in
// through the button, and the checks read the widgets, the recorded request and the stored code.
// Formatting and validation are first checked as plain functions and then through the real field,
// where typing and submitting could behave differently.
QJsonObject tabletReply()
{
    return {{u"success"_s, true},         {u"token"_s, u"tab-1"_s}, {u"user_type"_s, u"tablet"_s}, {u"daycare_id"_s, 1},
            {u"daycare_name"_s, u"גן"_s}, {u"class_id"_s, 2},       {u"class_name"_s, u"א"_s}};
}

} // namespace

// The provider and window belong to one run of a test; a data-driven test gets new ones for each
// row.
class TstLoginScreenKiosk : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<Navigator> nav;
    // A plain pointer to the screen pushed on nav: use it between open() and cleanup(), since the
    // next open() replaces it.
    LoginScreen *screen = nullptr;

    // Builds the provider, window and screen for the current test. The provider must finish
    // loading before the screen is made, so the form starts from a settled signed-out state.
    // Anything the screen should find in storage has to be there before this call.
    void open(QSize size = {420, 820})
    {
        auth = std::make_unique<AuthProvider>();
        QTRY_VERIFY(!auth->isLoading());
        nav = std::make_unique<Navigator>();
        nav->setLayoutDirection(Qt::RightToLeft);
        screen = new LoginScreen(auth.get());
        nav->push(screen, {u"login"_s});
        nav->resize(size);
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
        // Lets pending layout and show events run, so positions and visibility can be read right
        // after open().
        QCoreApplication::processEvents();
    }
    // Key by key, any character (QTest::keyClicks takes Latin-1 only).
    static void typeInto(QWidget *field, const QString &text)
    {
        // Each character is its own key event, so the field reformats after every one, as in real
        // typing. The text travels with an unknown key code, which lets the Hebrew letter of the
        // formatter table through.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void enterKioskMode()
    {
        // click() works on a hidden button too, so its visibility is checked first.
        QVERIFY(screen->tabletModeButton()->isVisible());
        screen->tabletModeButton()->click();
        QVERIFY(screen->isTabletMode());
    }

private Q_SLOTS:
    void initTestCase()
    {
        ensureBundledAssets();
        // The theme needs a QApplication; the cast skips it when the running instance is a plainer
        // kind.
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            AppTheme::apply(app, 1.0);
    }
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        // A plain success answers whatever a test leaves unscripted; tests that care about the
        // answer queue or set their own.
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
    }
    void cleanup()
    {
        // The window goes before the provider, because the screen holds a plain pointer to it.
        nav.reset();
        auth.reset();
        fx.reset(); // runs the deferred deletions first
    }

    void formatter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Twelve characters, raised to upper case and split into three groups of four.
        QTest::newRow("lower case grouped") << u"demotabl0001"_s << u"DEMO-TABL-0001"_s;
        QTest::newRow("as printed") << u"DEMO-TABL-0001"_s << u"DEMO-TABL-0001"_s;
        QTest::newRow("first group") << u"abcd"_s << u"ABCD"_s;
        // The dash appears with the fifth character, not after the fourth: the row above shows
        // "ABCD" with no trailing dash.
        QTest::newRow("into the second") << u"abcde"_s << u"ABCD-E"_s;
        QTest::newRow("into the third") << u"abcd12345"_s << u"ABCD-1234-5"_s;
        // Typed dashes are thrown away and new ones placed by count: ABCD12 becomes ABCD-12.
        QTest::newRow("dashes anywhere") << u"a-b-c-d-1-2"_s << u"ABCD-12"_s;
        QTest::newRow("thirteenth character dropped") << u"abcd1234efghi"_s << u"ABCD-1234-EFGH"_s;
        // Dropped characters do not count towards the twelve; eight remain and make two full
        // groups.
        QTest::newRow("spaces, Hebrew and symbols dropped") << u"ab cd!א12_34"_s << u"ABCD-1234"_s;
        // The dashes are removed before the cut, so the thirteenth character, X, is what goes.
        QTest::newRow("a longer paste is cut") << u"DEMO-TABL-0001-X"_s << u"DEMO-TABL-0001"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void formatter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(LoginScreen::formatDeviceKey(typed), shown);

        // Typed key by key into the field, the result is the same.
        open();
        enterKioskMode();
        // The field inserts dashes while the typing goes on, so each later character must still
        // land at the end; a cursor left before a new dash would give a different text.
        typeInto(screen->deviceKeyField(), typed);
        QCOMPARE(screen->deviceKeyField()->text(), shown);
    }

    void validation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << u"נא להזין קוד הפעלה"_s;
        // One character short of the full twelve. An empty field has its own message, asking for
        // the code instead of calling it invalid.
        QTest::newRow("eleven characters") << u"ABCD1234EFG"_s << u"קוד הפעלה לא תקין"_s;
        QTest::newRow("twelve characters") << u"ABCD1234EFGH"_s << QString();
    }
    void validation()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QCOMPARE(LoginScreen::deviceKeyError(LoginScreen::formatDeviceKey(typed)), message);
        // A complete code would be sent to the server on submitting; that path is covered by
        // connectsAndKeepsTheCode().
        if (message.isEmpty())
            return;
        open();
        enterKioskMode();
        QTest::keyClicks(screen->deviceKeyField(), typed);
        screen->submitButton()->click();
        QCoreApplication::processEvents();
        QCOMPARE(screen->deviceKeyErrorLabel()->text(), message);
        QVERIFY(screen->deviceKeyErrorLabel()->isVisible());
        // The bad code is stopped before any request. The count covers the whole test, so opening
        // the screen sent nothing either.
        QCOMPARE(fx->server.count(), 0);
    }

    void modeSwitchesInAndBackOut()
    {
        open();
        // The starting state, so that the checks after the switch prove a change.
        QVERIFY(!screen->deviceKeyField()->isVisible());
        QVERIFY(!screen->tabletInfoBox()->isVisible());
        QCOMPARE(screen->tabletModeButton()->text(), u"מצב טאבלט"_s);

        enterKioskMode();
        // The mode is held as a user type of its own, which is why choosing a role later also
        // leaves it.
        QCOMPARE(screen->userType(), u"tablet"_s);
        QCOMPARE(screen->titleLabel()->text(), u"מצב טאבלט"_s);
        QCOMPARE(screen->subtitleLabel()->text(), u"הזינו את קוד ההפעלה שקיבלתם מהמנהל"_s);
        QCOMPARE(screen->submitButton()->label(), u"הפעלת מצב טאבלט"_s);
        QVERIFY(!screen->phoneField()->isVisible());
        QVERIFY(screen->deviceKeyField()->isVisible());
        QCOMPARE(screen->deviceKeyField()->placeholderText(), u"XXXX-XXXX-XXXX"_s);
        QVERIFY(screen->tabletInfoBox()->isVisible());
        // The button hides once the mode is on; the way back is through the role buttons below.
        QVERIFY(!screen->tabletModeButton()->isVisible());
        const QStringList texts = [&] {
            QStringList out;
            for (const QLabel *label : screen->tabletInfoBox()->findChildren<QLabel *>())
                out.append(label->text());
            return out;
        }();
        // The texts are searched among all labels in the box, so their order and layout may change
        // but not their wording.
        QVERIFY(texts.contains(u"מצב טאבלט מיועד למכשירים קבועים בכיתה"_s));
        QVERIFY(texts.contains(u"הטאבלט יישאר מחובר תמיד ויאפשר להורים ולעובדים לדווח נוכחות ללא התחברות אישית. "
                               u"פנו למנהל/ת לקבלת קוד הפעלה."_s));
        // The role selector stays, none of its buttons chosen.
        for (const QString &role : {u"parent"_s, u"employee"_s, u"owner"_s, u"support_admin"_s}) {
            QVERIFY(screen->roleButton(role)->isVisible());
            QVERIFY(!screen->roleButton(role)->isChecked());
        }
        saveShot(nav.get(), u"login_kiosk_mode"_s);

        // A role goes back to that role's phone entry.
        screen->roleButton(u"owner"_s)->click();
        // One click has to undo everything the mode changed: the type, the fields, the info box,
        // the title and the submit label.
        QCOMPARE(screen->userType(), u"owner"_s);
        QVERIFY(screen->phoneField()->isVisible());
        QVERIFY(!screen->deviceKeyField()->isVisible());
        QVERIFY(!screen->tabletInfoBox()->isVisible());
        QVERIFY(screen->roleButton(u"owner"_s)->isChecked());
        QCOMPARE(screen->submitButton()->label(), u"שליחת קוד אימות"_s);
        QCOMPARE(screen->titleLabel()->text(), u"כניסת מנהל/ת"_s);
        QVERIFY(screen->tabletModeButton()->isVisible());
    }

    // A sign-in code is a person's: a link code in the kiosk mode goes to
    // the code step of the link's role, or of a parent when it names none.
    void linkCodeLeavesTheKioskMode_data()
    {
        QTest::addColumn<QString>("linkType");
        QTest::addColumn<QString>("role");
        QTest::newRow("no role") << QString() << u"parent"_s;
        QTest::newRow("tablet") << u"tablet"_s << u"parent"_s;
        QTest::newRow("staff") << u"employee"_s << u"employee"_s;
    }
    void linkCodeLeavesTheKioskMode()
    {
        QFETCH(QString, linkType);
        QFETCH(QString, role);
        open();
        enterKioskMode();
        // With the code refused, the screen stays on the code step and can be examined there.
        fx->server.setDefaultReply(
            CannedReply::json(400, QJsonObject{{u"code"_s, u"invalid_otp"_s}, {u"message"_s, u"x"_s}}));
        OtpDeepLinkEvent event;
        event.otpCode = u"123456"_s;
        // Left unset for the "no role" row, so an absent type is tested and not an empty text.
        if (!linkType.isEmpty())
            event.userType = linkType;
        screen->onOtpFromLink(event);
        QCOMPARE(screen->userType(), role);
        QVERIFY(!screen->isTabletMode());
        QVERIFY(screen->otpSent());
        QVERIFY(screen->codeField()->isVisible());
        QVERIFY(!screen->deviceKeyField()->isVisible());
        // No button was pressed: the link's code is sent by itself, once, under the role the
        // screen has just switched to.
        QTRY_COMPARE(fx->server.count(), 1);
        QCOMPARE(fx->server.last().apiPath(), u"/auth/verify-otp"_s);
        QCOMPARE(fx->server.last().json.toObject().value(u"user_type"_s).toString(), role);
        // Waits for the refusal to be handled, so no request is still under way when cleanup()
        // takes the screen and server apart.
        QTRY_VERIFY(!screen->isLoading());
    }

    void connectsAndKeepsTheCode()
    {
        open();
        enterKioskMode();
        fx->server.enqueue(CannedReply::json(200, tabletReply()));
        // Typed in lower case without dashes; the Return key below submits it in place of the
        // button.
        QTest::keyClicks(screen->deviceKeyField(), u"demotabl0001"_s);
        QTest::keyClick(screen->deviceKeyField(), Qt::Key_Return);
        QTRY_VERIFY(auth->isAuthenticated());
        // The code has two forms: it is stored grouped, as the field shows it, and sent as twelve
        // bare characters, as the request below shows. The wait allows the write to finish after
        // the sign-in.
        QTRY_COMPARE(fx->secure.values.value(LoginScreen::kTabletDeviceKey), u"DEMO-TABL-0001"_s);
        QCOMPARE(fx->server.count(), 1);
        QCOMPARE(fx->server.last().apiPath(), u"/tablet/connect"_s);
        QCOMPARE(fx->server.last().json.toObject().value(u"device_key"_s).toString(), u"DEMOTABL0001"_s);
        QVERIFY(auth->isTabletMode());
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(!screen->error());
    }

    void refusedCodeShowsTheBackendsText()
    {
        open();
        enterKioskMode();
        fx->server.enqueue(CannedReply::json(
            404, QJsonObject{{u"code"_s, u"invalid_device_key"_s}, {u"message"_s, u"קוד ההפעלה אינו תקף."_s}}));
        QTest::keyClicks(screen->deviceKeyField(), u"AAAA-BBBB-CCCC"_s);
        screen->submitButton()->click();
        // Checked with no event loop run in between, so loading has to start within the click
        // itself; the wait below is then for its end.
        QVERIFY(screen->isLoading());
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->error(), std::optional<QString>(u"קוד ההפעלה אינו תקף."_s));
        QVERIFY(screen->errorLabel()->isVisible());
        // The refusal shows the error text without the recovery link.
        QVERIFY(!screen->recoveryLink()->isVisible());
        QVERIFY(!auth->isAuthenticated());
        // A code is kept after a successful connection, so a refused one must leave no entry
        // behind.
        QVERIFY(!fx->secure.values.contains(LoginScreen::kTabletDeviceKey));
        saveShot(nav.get(), u"login_kiosk_refused"_s);
    }

    void oldPreferenceMovesIntoTheSecureStorage()
    {
        // Has to be written before open(), since the move happens while the screen starts.
        fx->prefs.setValue(LoginScreen::kTabletDeviceKey, u"DEMO-TABL-0001"_s);
        open();
        QTRY_COMPARE(fx->secure.values.value(LoginScreen::kTabletDeviceKey), u"DEMO-TABL-0001"_s);
        // Checked without retrying: the preference has to be gone by the time the secure copy is
        // seen.
        QVERIFY(!fx->prefs.value(LoginScreen::kTabletDeviceKey).isValid());
        QTRY_COMPARE(screen->deviceKeyField()->text(), u"DEMO-TABL-0001"_s);
        // The secure copy wins over a preference.
        cleanup();
        init();
        fx->secure.values.insert(LoginScreen::kTabletDeviceKey, u"ABCD-1234-EFGH"_s);
        fx->prefs.setValue(LoginScreen::kTabletDeviceKey, u"DEMO-TABL-0001"_s);
        open();
        QTRY_COMPARE(screen->deviceKeyField()->text(), u"ABCD-1234-EFGH"_s);
        // The losing preference is neither used nor removed: the move is skipped when a secure
        // copy exists.
        QCOMPARE(fx->prefs.value(LoginScreen::kTabletDeviceKey).toString(), u"DEMO-TABL-0001"_s);
    }

    // At 1280 by 720 the code step scrolls cleanly: the bar on the trailing
    // side (the left, right to left) and the back button reachable.
    void codeStepFitsAShortWindow()
    {
        open({1280, 720});
        // Two channels and a daycare name, so the code step has this optional content to lay out
        // in the short window.
        fx->server.enqueue(CannedReply::json(200,
                                             QJsonObject{{u"success"_s, true},
                                                         {u"channels_used"_s, QJsonArray{u"email"_s, u"push"_s}},
                                                         {u"available_channels"_s, QJsonArray{u"push"_s, u"email"_s}},
                                                         {u"daycare_name"_s, u"גן נובלה הדגמה"_s}}));
        QTest::keyClicks(screen->phoneField(), u"0501234567"_s);
        screen->submitButton()->click();
        QTRY_VERIFY(screen->otpSent());
        QTRY_VERIFY(!screen->isLoading());
        QCoreApplication::processEvents();
        auto *scroll = screen->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        // Whether the content overflows depends on its laid-out height. If it fits there is no bar
        // to place, and the button check below still applies.
        if (bar->isVisible()) {
            // Mapped to the screen's coordinates, so that it can be compared with the middle of
            // the screen.
            const QPoint barAt = bar->mapTo(screen, QPoint(0, 0));
            QVERIFY2(barAt.x() < screen->width() / 2, "the scroll bar belongs on the trailing (left) side");
            // Scrolled to the end before the back button is measured, since its position in the
            // viewport moves with the bar.
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
        }
        const QRect back(screen->backButton()->mapTo(scroll->viewport(), QPoint(0, 0)), screen->backButton()->size());
        // The whole button has to lie inside the viewport; one cut off at the edge fails.
        QVERIFY2(scroll->viewport()->rect().contains(back), "the back button can be brought into view");
        saveShot(nav.get(), u"login_code_step_1280x720"_s);
    }
};

NUVELA_TEST_MAIN(TstLoginScreenKiosk)
#include "tst_login_screen_kiosk.moc"
