// The biometric screens against a scripted server: the owner's settings
// switches (disabled until the stored flags load, moved back when a save
// fails), the failed attempts' rows, the lockouts' labels and release, and
// the staff member's own screen with the device's prompt. The label rules
// of the two lists are checked as tables. With NUVELA_SCREENSHOT_DIR set it
// saves a picture of each screen.

#include "screens/employee/attendance/employee_biometric_self_screen.h"
#include "screens/owner/security/biometric_attempts_screen.h"
#include "screens/owner/security/biometric_settings_screen.h"
#include "screens/owner/security/owner_lockouts_screen.h"
#include "services/attendance/biometric_admin_rules.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"

#include "support/auth_test_fixture.h"
#include "support/fake_device_authentication.h"
#include "support/json_text.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/session_screen_fixture.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Collects the texts of all labels with this object name at any depth. Comparing with a one-item
// list also catches a duplicate label, and an empty list means that no such label was built.
QStringList labelTexts(QWidget *within, const QString &name)
{
    QStringList out;
    for (QLabel *label : within->findChildren<QLabel *>(name))
        out << label->text();
    return out;
}

// The fixed present for the lockout labels. The table passes it in directly and the lockout
// screen's case sets it on the fixture's clock, so the remaining times do not depend on the day of
// the run.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0), QTimeZone::utc());

} // namespace

// Plays the server's side by queueing replies, then drives a page and checks its widgets, its
// snacks and the requests it sent. Replies are used up in the order they were queued, so each must
// be in the queue before the step that asks for it. A case signs in, queues the first reply,
// builds the page and opens it, then waits for a signal or for isLoading() to end. The rule cases
// at the top call the label functions directly and open no page.
class TstBiometricScreens : public QObject, SessionScreenFixture {
    Q_OBJECT

    void signIn(const QString &type) { SessionScreenFixture::signIn(type, u"2"_s); }
    // The push is started but not awaited, so open() returns while the page may still be loading
    // and callers have to wait themselves.
    void open(QWidget *page) { startTask(window->navigator->push(page, RouteSettings(u"/page"_s))); }
    void shot(const QString &name)
    {
        // Without the variable a run neither writes pictures nor pays for the wait below.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        // qWait() keeps the event loop running, so pending layout and painting are done before the
        // picture is taken.
        QTest::qWait(150);
        saveShot(window->root.get(), name);
    }

private Q_SLOTS:
    void initTestCase() { prepareScreens(true); }
    void init()
    {
        startSession();
        QVERIFY(showWindow());
    }
    void cleanup() { endSession(); }

    // ---- Rules ----

    void lockoutUntilLabels_data()
    {
        // Qt Test runs this slot before the test of the same name. The column names and types must
        // match the QFETCH lines there.
        QTest::addColumn<QJsonObject>("lockout");
        QTest::addColumn<QString>("label");
        // The manual block wins over the time: 09:00 is already an hour before kNow and would
        // otherwise read as ended.
        QTest::newRow("manual") << jsonObject(R"({"manual_block":true,"locked_until":"2026-12-16 09:00:00"})")
                                << u"חסום ידנית עד שחרור"_s;
        // Minutes are rounded up: 30 seconds left read as 1 minute, never as 0.
        QTest::newRow("30 s") << jsonObject(R"({"locked_until":"2026-12-16 10:00:30"})") << u"נעול עוד 1 דק'"_s;
        // 59.5 minutes round up to 60 but stay in minutes; the label changes to hours only when a
        // full hour is left, as in the next row.
        QTest::newRow("59:30") << jsonObject(R"({"locked_until":"2026-12-16 10:59:30"})") << u"נעול עוד 60 דק'"_s;
        QTest::newRow("60 min") << jsonObject(R"({"locked_until":"2026-12-16 11:00:00"})") << u"נעול עוד 1 שעות"_s;
        // One second past the end is enough for the ended label.
        QTest::newRow("ended") << jsonObject(R"({"locked_until":"2026-12-16 09:59:59"})") << u"פג"_s;
        // Only the plain form with a space and no zone is read. This row and the next name 11:00
        // as the 60 minute row does, yet give no label.
        QTest::newRow("with a T") << jsonObject(R"({"locked_until":"2026-12-16T11:00:00"})") << QString();
        QTest::newRow("with a zone") << jsonObject(R"({"locked_until":"2026-12-16 11:00:00Z"})") << QString();
        QTest::newRow("none") << jsonObject(R"({"locked_until":""})") << QString();
    }
    void lockoutUntilLabels()
    {
        QFETCH(QJsonObject, lockout);
        QFETCH(QString, label);
        QCOMPARE(biometric_admin::untilLabel(lockout, kNow), label);
    }

    void attemptTexts()
    {
        using namespace biometric_admin;
        // A known outcome has its own label and colour. An unknown one, such as "spoofing" below,
        // shows its raw code in grey, so a new code from the server still gives a readable row.
        QCOMPARE(outcomeLabel(u"face_no_match"_s), u"פנים לא תאמו"_s);
        QCOMPARE(outcomeColor(u"face_no_match"_s), 0xFFF57C00u);
        QCOMPARE(outcomeLabel(u"spoofing"_s), u"spoofing"_s);
        QCOMPARE(outcomeColor(u"spoofing"_s), 0xFF616161u);
        // A name of blanks counts as missing and the employee's number stands in; a real name is
        // trimmed.
        QCOMPARE(attemptTitle(jsonObject(R"({"employee_name":"  ","employee_id":7})")), u"עובד #7"_s);
        QCOMPARE(attemptTitle(jsonObject(R"({"employee_name":" שירה "})")), u"שירה"_s);
        // The score always has two decimals, so 0.8 becomes 0.80. The result is optional because a
        // row may have no score.
        QCOMPARE(similarityText(QJsonValue(0.8)), std::optional<QString>(u"ציון 0.80"_s));
        QCOMPARE(userTypeLabel(QJsonValue(u"accountant"_s)), u"רו\"ח"_s);
        // A zone is converted to local time; none keeps the clock time.
        const QDateTime zoned(QDate(2026, 3, 4), QTime(5, 6, 7), QTimeZone::utc());
        // The expected text goes through toLocalTime(), so the check holds in any time zone: on a
        // machine two hours ahead of UTC both sides read 07:06:07.
        QCOMPARE(attemptTime(QJsonValue(u"2026-03-04T05:06:07Z"_s)), zoned.toLocalTime().toString(u"dd/MM HH:mm:ss"_s));
        QCOMPARE(attemptTime(QJsonValue(u"2026-03-04 05:06:07"_s)), u"04/03 05:06:07"_s);
        // Text that is not a time is shown as it came, while a null value gives an empty string.
        QCOMPARE(attemptTime(QJsonValue(u"אתמול"_s)), u"אתמול"_s);
        QCOMPARE(attemptTime(QJsonValue()), QString());
    }

    // ---- Settings ----

    // A failed load shows the defaults with every switch disabled and a
    // retry; only a successful load enables them.
    void settingsStayDisabledUntilLoaded()
    {
        signIn(u"owner"_s);
        server().enqueue(CannedReply::json(500, jsonObject(R"({"code":"server_error"})"))); // not retried
        auto *page = new BiometricSettingsScreen(auth.get());
        // The spy is attached before the page is opened, so a load that ends quickly is still
        // counted.
        QSignalSpy loaded(page, &BiometricSettingsScreen::loadEnded);
        open(page);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10000);
        // loadEnded is sent for a failed load as well, so the signal alone does not mean that the
        // flags are known.
        QVERIFY(!page->isLoaded());
        QVERIFY(page->settings() == BiometricSettings::defaults());
        QCheckBox *otp = page->switchFor(BiometricSettingsScreen::Flag::otpFallback);
        // This flag is on by default, so the switch shows as ticked although the server has sent
        // nothing.
        QVERIFY(otp->isChecked());
        QVERIFY(!otp->isEnabled());
        QVERIFY(page->retryButton()->isVisibleTo(page));
        const int sent = server().count();
        // Calls save() directly, past the disabled switches: the refusal has to sit in save()
        // itself, or the defaults could overwrite the stored flags.
        page->save(page->settings().copyWith(true));
        QCOMPARE(server().count(), sent); // nothing written over the stored flags
        shot(u"biometric_settings_load_failed"_s);

        // Only real JSON booleans count. The number 1 and the text "false" both leave their flags
        // at the defaults, off for the kiosk and on for the one-time code, while the plain true
        // switches fingerprint on.
        server().enqueue(okJson(R"({"settings":{"face_on_kiosk":1,"otp_fallback_enabled":"false",
                                "fingerprint_on_mobile":true,"admin_logs_enabled":false}})"));
        page->retryButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, 10000);
        QVERIFY(page->isLoaded());
        QVERIFY(!page->retryButton()->isVisibleTo(page));
        QVERIFY(!page->switchFor(BiometricSettingsScreen::Flag::faceOnKiosk)->isChecked());
        QVERIFY(page->switchFor(BiometricSettingsScreen::Flag::fingerprintOnMobile)->isChecked());
        // The pointer was taken before the retry, so the page must update its switches in place
        // and not build new ones.
        QVERIFY(otp->isChecked());
        QVERIFY(otp->isEnabled());
        shot(u"biometric_settings"_s);
    }

    // A save posts the five flags; one that fails moves its switch back.
    void settingsSaveAndItsFailure()
    {
        signIn(u"owner"_s);
        // Only one flag is sent; the other four come from the defaults, which is where the values
        // in the posted body below come from.
        server().enqueue(okJson(R"({"settings":{"admin_logs_enabled":false}})"));
        auto *page = new BiometricSettingsScreen(auth.get());
        QSignalSpy loaded(page, &BiometricSettingsScreen::loadEnded);
        QSignalSpy saved(page, &BiometricSettingsScreen::saveEnded);
        open(page);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10000);
        QCheckBox *kiosk = page->switchFor(BiometricSettingsScreen::Flag::faceOnKiosk);
        QCheckBox *mobile = page->switchFor(BiometricSettingsScreen::Flag::faceOnMobile);

        // The answer is held back for 300 ms so that the state between click and reply can be
        // checked.
        server().enqueue(okJson(R"({"success":true})").delayed(300));
        kiosk->click();
        // The switch moves at once, before the server has agreed, which is why a failed save has
        // to move it back.
        QVERIFY(kiosk->isChecked());
        QVERIFY(!mobile->isEnabled()); // every switch waits for the answer
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        // Compared byte by byte, so the order of the keys matters too. All flags are sent, not
        // just the changed one: the kiosk is on from the click, the one-time code from its
        // default.
        QCOMPARE(server().last().body,
                 QByteArray(R"({"face_on_kiosk":true,"face_on_mobile":false,)"
                            R"("fingerprint_on_mobile":false,"otp_fallback_enabled":true,)"
                            R"("admin_logs_enabled":false})"));
        QVERIFY(mobile->isEnabled());

        server().enqueue(CannedReply::json(403, jsonObject(R"({"code":"rest_forbidden"})")));
        mobile->click();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 10000);
        // The first argument of saveEnded tells whether the save succeeded.
        QCOMPARE(saved.last().first().toBool(), false);
        // Both the switch and the held settings return to the old value, while the kiosk flag
        // saved before stays on. A rollback to the loaded state would lose it.
        QVERIFY(!mobile->isChecked());
        QVERIFY(!page->settings().faceOnMobile);
        QVERIFY(kiosk->isChecked());
        QCOMPARE(lastSnack(), u"שגיאה בשמירת ההגדרות"_s);
        QCOMPARE(bridge->kinds.constLast(), SnackKind::failure);
    }

    // ---- Attempts ----

    void attemptRows()
    {
        signIn(u"owner"_s);
        // The second row has an empty name and no score, to exercise both fallbacks.
        server().enqueue(okJson(R"({"attempts":[
            {"outcome":"face_no_match","employee_name":"דנה אברהם","employee_id":2,
             "attempted_at":"2026-12-15 07:42:10","similarity_score":0.41},
            {"outcome":"otp_failed","employee_name":"","employee_id":7,"attempted_at":"2026-12-14 08:07:02"}]})"));
        auto *page = new BiometricAttemptsScreen(auth.get());
        open(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
        QCOMPARE(server().last().apiPath(), u"/owner/biometric/attempts"_s);
        QCOMPARE(page->rows().size(), 2);
        QWidget *first = page->rows().at(0);
        QCOMPARE(labelTexts(first, u"BiometricAttemptOutcome"_s), QStringList{u"פנים לא תאמו"_s});
        // The property holds the colour without its alpha part: 0xFFF57C00 from the rules reads
        // #f57c00 here.
        QCOMPARE(first->property("outcomeColor").toString(), u"#f57c00"_s);
        QCOMPARE(labelTexts(first, u"BiometricAttemptTime"_s), QStringList{u"15/12 07:42:10"_s});
        QCOMPARE(labelTexts(first, u"BiometricAttemptScore"_s), QStringList{u"ציון 0.41"_s});
        QWidget *second = page->rows().at(1);
        QCOMPARE(labelTexts(second, u"BiometricAttemptTitle"_s), QStringList{u"עובד #7"_s});
        // A missing score builds no label at all, rather than an empty one.
        QVERIFY(labelTexts(second, u"BiometricAttemptScore"_s).isEmpty());
        shot(u"biometric_attempts"_s);

        // A list the screen cannot read ends as the empty state.
        server().enqueue(okJson(R"({"attempts":[1]})"));
        // The number 1 stands where an object is expected. The two old rows must go and the
        // refresh button must work again, so that one bad reply does not lock the page.
        page->refreshButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
        QVERIFY(page->attempts().isEmpty());
        QVERIFY(page->refreshButton()->isEnabled());
    }

    // ---- Lockouts ----

    void lockoutRowsAndRelease()
    {
        signIn(u"owner"_s);
        // The clock is set before the page is opened, because the remaining time in each row is
        // counted from it.
        fx->clock.setNow(kNow);
        const char *list = R"({"lockouts":[
            {"id":11,"name":"הילה שפירא","user_type":"parent","manual_block":true,"failed_count":3,
             "lock_reason":"נחסם/ה ידנית"},
            {"id":12,"name":"גלית אדלר","user_type":"employee","locked_until":"2026-12-16 11:00:00",
             "failed_count":5.7},
            {"id":13,"identifier":"0523334444","user_type":"accountant","locked_until":"2026-12-15 09:30:00"}]})";
        server().enqueue(okJson(list));
        auto *page = new OwnerLockoutsScreen(auth.get());
        open(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
        QCOMPARE(page->rows().size(), 3);
        QWidget *manual = page->rows().at(0);
        QCOMPARE(labelTexts(manual, u"LockoutState"_s), QStringList{u"הורה · חסום ידנית עד שחרור"_s});
        QCOMPARE(manual->findChild<QLabel *>(u"LockoutMark"_s)->property("markColor").toString(), u"#d32f2f"_s);
        // The reply does carry a count of 3 for this row, but a manual block does not show it.
        QVERIFY(labelTexts(manual, u"LockoutFailedCount"_s).isEmpty());
        QWidget *timed = page->rows().at(1);
        // From 10:00 to 11:00 is exactly 60 minutes, the first value shown in hours.
        QCOMPARE(labelTexts(timed, u"LockoutState"_s), QStringList{u"עובד/ת · נעול עוד 1 שעות"_s});
        // A fractional count is cut, not rounded: 5.7 shows as 5.
        QCOMPARE(labelTexts(timed, u"LockoutFailedCount"_s), QStringList{u"5 ניסיונות כושלים"_s});
        QCOMPARE(labelTexts(page->rows().at(2), u"LockoutState"_s), QStringList{u"רו\"ח · פג"_s});
        // With no name in the reply, the identifier takes its place.
        QCOMPARE(labelTexts(page->rows().at(2), u"LockoutName"_s), QStringList{u"0523334444"_s});
        shot(u"biometric_lockouts"_s);

        // Two replies are queued for one click: the first answers the release, the second the
        // reading of the list that follows it. In the other order each request would get the wrong
        // body.
        server().enqueue(okJson(R"({"success":true})"));
        server().enqueue(okJson(R"({"lockouts":[{"id":11,"name":"הילה שפירא","manual_block":true}]})"));
        QSignalSpy ended(page, &OwnerLockoutsScreen::unlockEnded);
        timed->findChild<QPushButton *>(u"LockoutRelease"_s)->click();
        ConfirmDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = window->navigator->findChild<ConfirmDialog *>()));
        confirm->confirmButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        // The list is read again after the release, so the release is the last request but one.
        QCOMPARE(server().at(server().count() - 2).apiPath(), u"/owner/lockouts/unlock"_s);
        // The id must be that of the row whose button was pressed, sent as a number and with
        // nothing else beside it.
        QCOMPARE(server().at(server().count() - 2).json.toObject(), jsonObject(R"({"lockout_id":12})"));
        QCOMPARE(server().last().apiPath(), u"/owner/lockouts"_s);
        QCOMPARE(page->rows().size(), 1);
        QCOMPARE(lastSnack(), u"גלית אדלר שוחרר/ה"_s);

        // A refused release keeps the list and says so.
        server().enqueue(CannedReply::json(404, jsonObject(R"({"code":"lockout_not_found","message":"x"})")));
        // The list now holds only id 11, so row 0 is the manual block.
        page->rows().at(0)->findChild<QPushButton *>(u"LockoutRelease"_s)->click();
        QTRY_VERIFY((confirm = window->navigator->findChild<ConfirmDialog *>()));
        confirm->confirmButton()->click();
        // unlockEnded also comes after a refusal, so the spy counts both outcomes and the snack
        // tells them apart.
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 10000);
        QCOMPARE(lastSnack(), u"השחרור נכשל, נסו שוב"_s);
        QCOMPARE(page->rows().size(), 1);
    }

    // ---- The staff member's screen ----

    // Device biometrics on but nothing enrolled on the device: no button.
    void staffDeviceWithoutBiometrics()
    {
        signIn(u"employee"_s);
        FakeDeviceAuthentication device;
        // The device has no enrolled biometrics. This is set before the page is built, so it holds
        // from the first load.
        device.enrolled = {};
        server().enqueue(okJson(R"({"face_on_mobile":"true","fingerprint_on_mobile":true,"face_enrolled":true})"));
        auto *page = new EmployeeBiometricSelfScreen(auth.get());
        open(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
        // The 2 in the path is the user id that this class's signIn() passes to the fixture.
        QCOMPARE(server().last().apiPath(), u"/app/employees/2/biometric/status"_s);
        const QStringList texts = page->shownTexts();
        QVERIFY(texts.contains(u"אין ביומטריה רשומה במכשיר"_s));
        QVERIFY(texts.contains(u"יש להגדיר טביעת אצבע או Face ID בהגדרות המכשיר לפני שניתן יהיה להירשם."_s));
        // "true" as a text counts as off.
        QCOMPARE(labelTexts(page, u"BiometricFaceTileStatus"_s), QStringList{u"לא פעיל במעון"_s});
        // The buttons are null in this state, not just disabled, although the server reports the
        // face as enrolled.
        QVERIFY(!page->enrollButton());
        QVERIFY(!page->unenrollButton());
        shot(u"biometric_self_no_device"_s);
    }

    // Takes one page through three replies: nothing switched on, a failed load, and a usable state
    // in which the device's prompt is cancelled.
    void staffStatesAndACancelledPrompt()
    {
        signIn(u"employee"_s);
        FakeDeviceAuthentication device;
        // Nothing switched on for the staff app.
        server().enqueue(okJson(R"({"face_on_mobile":"true","fingerprint_on_mobile":1})"));
        // The text "true" and the number 1 in the queued reply are not JSON booleans, so both
        // methods count as off and the page finds no requirement.
        auto *page = new EmployeeBiometricSelfScreen(auth.get());
        open(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
        QVERIFY(page->shownTexts().contains(u"אין דרישת אימות"_s));

        // No status: the error and "נסה שוב".
        server().enqueue(CannedReply::json(500, jsonObject("{}"))); // not retried
        // Loading the same page again shows that a failure replaces the earlier state with the
        // error, instead of leaving the old text up.
        page->load();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
        QVERIFY(page->shownTexts().contains(u"לא הצלחנו לטעון את ההגדרות. בדקי חיבור אינטרנט ונסי שוב."_s));

        server().enqueue(okJson(R"({"fingerprint_on_mobile":true})"));
        page->retryButton()->click();
        // The enrol button exists only in a state that allows enrolling, so its presence is part
        // of the wait.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->enrollButton(), 10000);
        const int sent = server().count();
        // The error code makes the coming prompt end as if the user had cancelled it. It is set
        // after loading and before the click that opens the prompt.
        device.errorCode = u"UserCancel"_s;
        QSignalSpy ended(page, &EmployeeBiometricSelfScreen::actionEnded);
        page->enrollButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
        QCOMPARE(lastSnack(), u"בוטל"_s);
        // The request count was taken before the click, so any call made before or after the
        // cancelled prompt would show here.
        QCOMPARE(server().count(), sent); // nothing registered
        // A cancel must also release the page, or its buttons would stay blocked and no second try
        // would be possible.
        QVERIFY(!page->isBusy());
    }
};

NUVELA_TEST_MAIN(TstBiometricScreens)
#include "tst_biometric_screens.moc"
