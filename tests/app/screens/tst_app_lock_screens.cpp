// The app lock's screens offscreen: the gate's waiting view and lock
// screen, the PIN limit of five that survives a restart, the auto-lock on
// return to the window, the set-up screens and the one-time offer, and the
// sensitive-action guard's dialog.

#include "providers/app_lock_provider.h"
#include "screens/security/app_lock_gate.h"
#include "screens/security/app_lock_options_screen.h"
#include "screens/security/app_lock_settings_block.h"
#include "screens/security/app_lock_setup_screen.h"
#include "screens/security/locked_screen.h"
#include "screens/security/pin_setup_screen.h"
#include "services/shell/app_lock_service.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/pin_boxes.h"
#include "widgets/shell/sensitive_auth.h"

#include "support/fake_clock.h"
#include "support/fake_device_authentication.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Drives the app lock's screens by keys, clicks and window events, over fakes for storage, clock
// and device authentication. The gate tests seed the storage, build a GateFixture and then load
// its provider, which puts the lock screen over the content; the set-up, options and guard tests
// push pages on a Window's navigator and await their result. Provider, service and test share the
// same stored keys, so storage is where a restart or a sign-out shows. The fakes come first in
// each test because the objects after them use them until they are destroyed. Typing goes through
// one helper that also lets queued events run.
void type(QWidget *target, const QString &digits)
{
    QTest::keyClicks(target, digits);
    QCoreApplication::processEvents();
}

// A window with a navigator and a first page.
struct Window {
    // Owns the navigator through its parent link, so the two raw pointers below are valid only as
    // long as this widget lives.
    QWidget root;
    Navigator *navigator = nullptr;
    QWidget *home = nullptr;

    Window()
    {
        root.setLayoutDirection(Qt::RightToLeft);
        auto *layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&root);
        layout->addWidget(navigator);
        home = new QLabel(u"דף הבית"_s);
        // The first page makes the depth 1, the value the tests expect again once a dialog or
        // screen has closed.
        navigator->push(home, RouteSettings(u"/"_s));
        root.resize(420, 760);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
    }
};

// A gate over a page, with a holder of its own and a recorded sign-out.
struct GateFixture {
    // Declared before the window, and so destroyed after the gate inside it, which holds a pointer
    // to this provider.
    AppLockProvider lock;
    int signOuts = 0;
    QWidget window;
    AppLockGate *gate = nullptr;

    explicit GateFixture(QWidget *content = nullptr)
    {
        window.setLayoutDirection(Qt::RightToLeft);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        gate = new AppLockGate(
            &lock,
            [this]() -> QCoro::Task<> {
                // Counts the call and finishes at once without suspending, so a test sees the
                // sign-out as soon as the gate has asked for it.
                ++signOuts;
                co_return;
            },
            content ? content : new QLabel(u"תוכן"_s), &window);
        layout->addWidget(gate);
        window.resize(420, 760);
        // Shown before anything loads the provider, so a fixture starts on the waiting view and
        // the test chooses when load() runs.
        window.show();
    }
};

} // namespace

class TestAppLockScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void gateWaitsThenShowsTheLockScreen();
    void gateReadBeforeItShowsOpensOnItsContent_data();
    void gateReadBeforeItShowsOpensOnItsContent();
    void wrongPinsCountAcrossRestartsAndTheFifthSignsOut();
    void rightPinUnlocksAndClearsTheCount();
    void lockScreenKeepsTheKeyboard();
    void forgotPinDialog();
    void deviceLockPromptsOnceAndReportsFailure();
    void returnToTheWindowLocksAfterTheMinutes();
    void pinSetupMismatchAndStore();
    void pinSetupLengthChips();
    void setupScreenTilesAndNoLock();
    void offerIsMadeOnceAndSkipStoresNothing();
    void optionsScreenAndSettingsBlock();
    void guardPassesWithoutALockOrWithTheSwitchOff();
    void guardPinDialog();
    void guardDeviceMethods();
};

void TestAppLockScreens::initTestCase()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        AppTheme::apply(app, 1.0);
    QApplication::setLayoutDirection(Qt::RightToLeft);
}

void TestAppLockScreens::gateWaitsThenShowsTheLockScreen()
{
    FakeSecureStorage storage;
    // Setting a PIN stores its hash and length but does not switch the lock on; the method key on
    // the next line does that.
    QVERIFY(runTask(AppLockService::instance().setPin(u"1234"_s)).ok());
    storage.values[u"app_lock_method"_s] = u"pin"_s;
    GateFixture f;
    QVERIFY(f.gate->waitingView()->isVisible());
    QVERIFY(!f.gate->content()->isVisible());
    QVERIFY(!f.gate->lockedScreen());
    saveShot(&f.window, u"app_lock_waiting"_s);

    QVERIFY(runTask(f.lock.load()).ok());
    QVERIFY(!f.gate->waitingView()->isVisible());
    // The content is shown under the lock screen, not held back until the unlock, which is why the
    // lock screen must cover the gate's whole area.
    QVERIFY(f.gate->content()->isVisible());
    LockedScreen *screen = f.gate->lockedScreen();
    QVERIFY(screen && screen->isVisible());
    QCOMPARE(screen->geometry(), f.gate->rect());
    // The number of boxes follows the stored PIN length, which is read asynchronously, so it is
    // waited for before any typing.
    QTRY_COMPARE(screen->pinBoxes()->length(), 4);
    QVERIFY(!screen->deviceButton());
    QCOMPARE(screen->exitButton()->text(), u"שכחתי PIN — התחבר דרך OTP"_s);
    saveShot(&f.window, u"app_lock_locked_pin"_s);
}

// Settings read before the window first shows: the first frame has the
// content (under the lock screen when a lock is set) and no waiting view.
void TestAppLockScreens::gateReadBeforeItShowsOpensOnItsContent_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("no lock") << QString();
    QTest::newRow("PIN") << u"pin"_s;
}

void TestAppLockScreens::gateReadBeforeItShowsOpensOnItsContent()
{
    QFETCH(QString, method);
    FakeSecureStorage storage;
    // Both rows have a PIN, which shows that the method alone decides: with no method stored, the
    // gate opens without a lock screen.
    QVERIFY(runTask(AppLockService::instance().setPin(u"1234"_s)).ok());
    if (!method.isEmpty())
        storage.values[u"app_lock_method"_s] = method;
    AppLockProvider lock;
    // Loading ends before the gate is built. That order is what the test is about: a gate made
    // earlier would have to show its waiting view first.
    QVERIFY(runTask(lock.load()).ok());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *gate = new AppLockGate(
        &lock, []() -> QCoro::Task<> { co_return; }, new QLabel(u"תוכן"_s), &window);
    layout->addWidget(gate);
    window.resize(420, 760);
    window.show();
    QVERIFY(gate->content()->isVisible());
    QVERIFY(!gate->waitingView());
    QCOMPARE(gate->lockedScreen() != nullptr, !method.isEmpty());
    // Under a lock the page is visible but disabled, so it can go on loading without taking input.
    QCOMPARE(gate->content()->isEnabled(), method.isEmpty());
    if (LockedScreen *screen = gate->lockedScreen())
        QVERIFY(screen->isVisible());
}

void TestAppLockScreens::wrongPinsCountAcrossRestartsAndTheFifthSignsOut()
{
    FakeSecureStorage storage;
    QVERIFY(runTask(AppLockService::instance().setPin(u"123456"_s)).ok());
    storage.values[u"app_lock_method"_s] = u"pin"_s;
    {
        // The block ends this fixture while the storage outside it stays, which is how the test
        // closes the app and starts it again.
        GateFixture f;
        QVERIFY(runTask(f.lock.load()).ok());
        LockedScreen *screen = f.gate->lockedScreen();
        QTRY_COMPARE(screen->pinBoxes()->length(), 6);
        type(screen->pinBoxes(), u"11111"_s);
        // The PIN has 6 digits, so after five nothing has been checked and no attempt is stored.
        QCOMPARE(storage.values.value(u"app_lock_failed_attempts"_s), QString()); // no check before the sixth
        type(screen->pinBoxes(), u"1"_s);
        QTRY_COMPARE(screen->errorText(), u"קוד שגוי. נסיון 1 מתוך 5."_s);
        // The boxes are emptied after a wrong PIN, so the next digit starts a new attempt.
        QCOMPARE(screen->pinBoxes()->text(), QString());
        saveShot(&f.window, u"app_lock_locked_wrong_pin"_s);
        type(screen->pinBoxes(), u"1"_s);
        QCOMPARE(screen->errorText(), QString()); // typing clears the error
        // These five follow the single 1 typed before, so the second attempt is 122222.
        type(screen->pinBoxes(), u"22222"_s);
        QTRY_COMPARE(screen->errorText(), u"קוד שגוי. נסיון 2 מתוך 5."_s);
        type(screen->pinBoxes(), u"333333"_s);
        QTRY_COMPARE(screen->errorText(), u"קוד שגוי. נסיון 3 מתוך 5."_s);
    }
    // Closed and started again: the count goes on.
    GateFixture f;
    // A new provider reads the same storage. With three failures stored, the next wrong PIN is
    // announced as the fourth and not as the first.
    QVERIFY(runTask(f.lock.load()).ok());
    LockedScreen *screen = f.gate->lockedScreen();
    QTRY_COMPARE(screen->pinBoxes()->length(), 6);
    type(screen->pinBoxes(), u"444444"_s);
    QTRY_COMPARE(screen->errorText(), u"קוד שגוי. נסיון 4 מתוך 5."_s);
    QCOMPARE(f.signOuts, 0);
    type(screen->pinBoxes(), u"555555"_s);
    // The fifth failure signs out instead of showing another error. Four had left the count of
    // sign-outs at 0.
    QTRY_COMPARE(f.signOuts, 1);
    QVERIFY(!f.lock.locked());
    QCOMPARE(f.lock.settings(), AppLockSettings::defaults());
    // The PIN, its length, the method and the count are all removed; a leftover method would lock
    // the next start with a PIN nobody can enter.
    QVERIFY(storage.values.isEmpty());
    QTRY_VERIFY(!f.gate->lockedScreen());
}

void TestAppLockScreens::rightPinUnlocksAndClearsTheCount()
{
    FakeSecureStorage storage;
    QVERIFY(runTask(AppLockService::instance().setPin(u"1234"_s)).ok());
    storage.values[u"app_lock_method"_s] = u"pin"_s;
    // One more wrong PIN would sign out, so this also shows that the right one is still accepted
    // at the last attempt.
    storage.values[u"app_lock_failed_attempts"_s] = u"4"_s;
    GateFixture f;
    QVERIFY(runTask(f.lock.load()).ok());
    LockedScreen *screen = f.gate->lockedScreen();
    QTRY_COMPARE(screen->pinBoxes()->length(), 4);
    type(screen->pinBoxes(), u"1234"_s);
    QTRY_VERIFY(!f.lock.locked());
    // The key is removed, so a later wrong PIN counts from 1 again.
    QVERIFY(!storage.values.contains(u"app_lock_failed_attempts"_s));
    QTRY_VERIFY(!f.gate->lockedScreen());
    QCOMPARE(f.signOuts, 0);
}

// At a start the page below goes on loading under the lock screen, and a
// field of it may ask for the focus: the keys still go to the PIN boxes,
// also after leaving the window and coming back. Unlocked, the page has
// its keyboard again.
void TestAppLockScreens::lockScreenKeepsTheKeyboard()
{
    FakeSecureStorage storage;
    QVERIFY(runTask(AppLockService::instance().setPin(u"1234"_s)).ok());
    storage.values[u"app_lock_method"_s] = u"pin"_s;
    auto *page = new QWidget;
    auto *field = new QLineEdit(page);
    GateFixture f(page);
    QApplication::setActiveWindow(&f.window);
    // Qt gives keyboard focus only within the active window, so the focus checks below mean
    // nothing until this one is active.
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QVERIFY(runTask(f.lock.load()).ok());
    LockedScreen *screen = f.gate->lockedScreen();
    QVERIFY(screen);
    QTRY_COMPARE(screen->pinBoxes()->length(), 4);
    QTRY_COMPARE(QApplication::focusWidget(), screen->pinBoxes());

    field->setFocus();
    // Checked at once, without a wait: the field's request must not take the focus even for a
    // moment, or a typed digit would land in the page.
    QCOMPARE(QApplication::focusWidget(), screen->pinBoxes());

    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    // The field asks again while the window is in the background, where a remembered request could
    // take effect on the return.
    field->setFocus();
    QApplication::setActiveWindow(&f.window);
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QTRY_COMPARE(QApplication::focusWidget(), screen->pinBoxes());

    // The digits go to whatever widget has the focus, not to the boxes by name, so the unlock
    // proves where the keys arrive.
    type(QApplication::focusWidget(), u"1234"_s);
    QTRY_VERIFY(!f.lock.locked());
    QTRY_VERIFY(!f.gate->lockedScreen());
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
}

void TestAppLockScreens::forgotPinDialog()
{
    FakeSecureStorage storage;
    QVERIFY(runTask(AppLockService::instance().setPin(u"1234"_s)).ok());
    storage.values[u"app_lock_method"_s] = u"pin"_s;
    GateFixture f;
    QVERIFY(runTask(f.lock.load()).ok());
    LockedScreen *screen = f.gate->lockedScreen();
    screen->exitButton()->click();
    QVERIFY(screen->forgotDialog() && screen->forgotDialog()->isVisible());
    saveShot(&f.window, u"app_lock_forgot_pin"_s);
    // Cancel closes only the dialog; the lock and the stored PIN stay, and nobody is signed out.
    screen->forgotDialog()->findChild<QPushButton *>(u"ForgotPinCancel"_s)->click();
    QTRY_VERIFY(!screen->forgotDialog());
    QVERIFY(f.lock.locked());
    QCOMPARE(f.signOuts, 0);
    screen->exitButton()->click();
    screen->forgotDialog()->findChild<QPushButton *>(u"ForgotPinContinue"_s)->click();
    QTRY_COMPARE(f.signOuts, 1);
    QVERIFY(!f.lock.locked());
    // Leaving by the forgotten PIN clears as much as the fifth wrong attempt does, the stored hash
    // included.
    QVERIFY(storage.values.isEmpty());
}

void TestAppLockScreens::deviceLockPromptsOnceAndReportsFailure()
{
    FakeSecureStorage storage;
    FakeDeviceAuthentication device;
    // The refusal is set before the provider loads, because the lock screen sends its first prompt
    // by itself.
    device.answer = false;
    storage.values[u"app_lock_method"_s] = u"biometric"_s;
    GateFixture f;
    QVERIFY(runTask(f.lock.load()).ok());
    LockedScreen *screen = f.gate->lockedScreen();
    QVERIFY(!screen->pinBoxes());
    QCOMPARE(screen->deviceButton()->text(), u"סרוק טביעה / זיהוי פנים"_s);
    QTRY_COMPARE(device.requests.size(), 1);
    QCOMPARE(device.requests.at(0).reason, u"אימות לפתיחת Nuvela"_s);
    // The biometric method must not accept the computer's own password in its place;
    // guardDeviceMethods checks the opposite for the device method.
    QVERIFY(device.requests.at(0).options.biometricOnly);
    QTRY_COMPARE(screen->errorText(), u"האימות לא הצליח. נסה שוב."_s);
    saveShot(&f.window, u"app_lock_locked_biometric"_s);
    // A return while locked does not prompt again.
    f.gate->onApplicationStateChanged(Qt::ApplicationInactive);
    f.gate->onApplicationStateChanged(Qt::ApplicationActive);
    // The short wait gives a wrongly queued prompt time to appear, as a check made straight away
    // could pass too early.
    QTest::qWait(20);
    QCOMPARE(device.requests.size(), 1);
    QVERIFY(f.lock.locked());
    device.answer = true;
    screen->deviceButton()->click();
    QTRY_VERIFY(!f.lock.locked());
    // The button is the way to ask again: one automatic prompt and one click make two requests.
    QCOMPARE(device.requests.size(), 2);
}

void TestAppLockScreens::returnToTheWindowLocksAfterTheMinutes()
{
    FakeClock clock;
    FakeSecureStorage storage;
    storage.values[u"app_lock_method"_s] = u"pin"_s;
    storage.values[u"app_lock_auto_minutes"_s] = u"5"_s;
    GateFixture f;
    QVERIFY(runTask(f.lock.load()).ok());
    // Loading with a method set starts locked, so the lock is opened first; otherwise the returns
    // below would prove nothing.
    f.lock.unlock();
    QTRY_VERIFY(!f.gate->lockedScreen());

    QEvent deactivate(QEvent::WindowDeactivate);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(f.gate, &deactivate);
    // 4 × 60,000 + 59,000 = 299,000 ms, one second short of the five minutes, so the return leaves
    // the page open.
    clock.advance(4 * 60'000 + 59'000);
    QCoreApplication::sendEvent(f.gate, &activate);
    QVERIFY(!f.lock.locked());
    QVERIFY(!f.gate->lockedScreen());

    QCoreApplication::sendEvent(f.gate, &deactivate);
    // Exactly 300,000 ms is enough: the limit is inclusive. The earlier absence does not add to
    // it, as the time is counted from the latest leave.
    clock.advance(5 * 60'000);
    QCoreApplication::sendEvent(f.gate, &activate);
    QVERIFY(f.lock.locked());
    QVERIFY(f.gate->lockedScreen());

    // With 0 minutes every return locks.
    f.lock.unlock();
    QVERIFY(runTask(f.lock.setAutoLockMinutes(0)).ok());
    // This leave comes through the application's state and not through a window event; both ways
    // must lead to the same lock.
    f.gate->onApplicationStateChanged(Qt::ApplicationHidden);
    f.gate->onApplicationStateChanged(Qt::ApplicationActive);
    QVERIFY(f.lock.locked());
}

void TestAppLockScreens::pinSetupMismatchAndStore()
{
    FakeSecureStorage storage;
    AppLockProvider lock;
    Window w;
    auto *screen = new PinSetupScreen(&lock);
    // The task is kept and not awaited yet; it finishes when the screen closes and carries the
    // value it closed with.
    auto pushed = w.navigator->push(screen, RouteSettings(u"/pin-setup"_s));
    QTRY_VERIFY(screen->isVisible());
    // With no stored length the screen starts at 6 digits.
    QCOMPARE(screen->pinLength(), 6);
    QVERIFY(screen->chip6()->isChecked());
    saveShot(&w.root, u"app_lock_pin_setup_first"_s);
    type(screen->pinBoxes(), u"123456"_s);
    QVERIFY(screen->confirming());
    // The length cannot be changed between the two entries, since the second has to match the
    // first.
    QVERIFY(!screen->chip4()->isVisible());
    QCOMPARE(screen->pinBoxes()->text(), QString());
    saveShot(&w.root, u"app_lock_pin_setup_confirm"_s);
    type(screen->pinBoxes(), u"123450"_s);
    QCOMPARE(screen->errorText(), u"הקוד אינו תואם. נסה שוב מההתחלה."_s);
    QVERIFY(!screen->confirming());
    QVERIFY(screen->chip4()->isVisible());
    // The first entry is held only by the screen. Nothing is written until both agree, so a
    // mismatch leaves an existing PIN untouched.
    QVERIFY(!storage.values.contains(u"app_lock_pin_hash"_s));
    saveShot(&w.root, u"app_lock_pin_setup_mismatch"_s);

    type(screen->pinBoxes(), u"654321"_s);
    // The sixth digit of the first line switches to confirming, so the same call can enter the PIN
    // a second time.
    type(screen->pinBoxes(), u"654321"_s);
    const auto result = runTask(std::move(pushed));
    QVERIFY(result.ok());
    QCOMPARE(result.value->toBool(), true);
    QCOMPARE(storage.values.value(u"app_lock_pin_length"_s), u"6"_s);
    QCOMPARE(*runTask(lock.verifyPin(u"654321"_s)).value, true);
}

void TestAppLockScreens::pinSetupLengthChips()
{
    FakeSecureStorage storage;
    storage.values[u"app_lock_pin_length"_s] = u"4"_s;
    AppLockProvider lock;
    Window w;
    auto *screen = new PinSetupScreen(&lock);
    w.navigator->push(screen, RouteSettings(u"/pin-setup"_s));
    // The stored length is taken after the first frame.
    QTRY_COMPARE(screen->pinLength(), 4);
    QVERIFY(screen->chip4()->isChecked());
    screen->chip6()->click();
    type(screen->pinBoxes(), u"123"_s);
    // Changing the length throws away what was typed. Were "123" kept, the first digit typed below
    // would complete a 4-digit PIN.
    screen->chip4()->click();
    QCOMPARE(screen->pinBoxes()->text(), QString());
    QCOMPARE(screen->pinBoxes()->length(), 4);
    type(screen->pinBoxes(), u"1234"_s);
    QVERIFY(screen->confirming());
}

void TestAppLockScreens::setupScreenTilesAndNoLock()
{
    FakeSecureStorage storage;
    FakePreferences prefs;
    AppLockProvider lock;
    // A PIN lock is set beforehand, so choosing "none" has something to replace and the final
    // checks cannot pass on the defaults.
    QVERIFY(runTask(lock.updateSettings(AppLockSettings(AppLockMethod::pin, 3, true, true))).ok());
    Window w;
    auto *screen = new AppLockSetupScreen(false, &lock);
    auto pushed = w.navigator->push(screen, RouteSettings(u"/app-lock-setup"_s));
    // The tiles depend on what the device can do, and that is found out asynchronously; their
    // state is meaningful only afterwards.
    QTRY_VERIFY(!screen->detecting());
    QVERIFY(!screen->skipButton());
    // No device authentication on this computer: those two tiles are off.
    QVERIFY(screen->tile(AppLockMethod::pin)->isEnabled());
    QVERIFY(!screen->tile(AppLockMethod::biometric)->isEnabled());
    QVERIFY(!screen->tile(AppLockMethod::device)->isEnabled());
    QVERIFY(screen->tile(AppLockMethod::none)->isEnabled());
    QVERIFY(screen->findChild<QWidget *>(u"FeatureUnavailableBanner"_s)->isVisible());
    saveShot(&w.root, u"app_lock_setup"_s);

    QTest::mouseClick(screen->tile(AppLockMethod::none), Qt::LeftButton);
    const auto result = runTask(std::move(pushed));
    QCOMPARE(result.value->toBool(), true);
    QCOMPARE(lock.settings().method(), AppLockMethod::none);
    // Choosing no lock stores the word "none", whereas skipping the offer leaves the key out.
    QCOMPARE(storage.values.value(u"app_lock_method"_s), u"none"_s);
    QCOMPARE(w.navigator->depth(), 1); // no options screen
}

void TestAppLockScreens::offerIsMadeOnceAndSkipStoresNothing()
{
    FakeSecureStorage storage;
    FakePreferences prefs;
    AppLockProvider lock;
    QVERIFY(runTask(lock.load()).ok());
    Window w;
    auto offered = AppLockSetupScreen::offerOnce(w.navigator, &lock);
    QTRY_COMPARE(w.navigator->depth(), 2);
    // The mark is written as soon as the offer is on screen, before any answer, so closing the app
    // at this point does not bring it back.
    QCOMPARE(prefs.value(u"app_lock_setup_offered"_s).toBool(), true);
    auto *screen = qobject_cast<AppLockSetupScreen *>(w.navigator->currentPage());
    QVERIFY(screen);
    QTRY_VERIFY(!screen->detecting());
    QVERIFY(screen->skipButton());
    QCOMPARE(screen->skipButton()->text(), u"דלג"_s);
    saveShot(&w.root, u"app_lock_setup_offer"_s);
    screen->skipButton()->click();
    // offerOnce finishes only when its page has closed, so after this the depth can be compared
    // without waiting.
    QVERIFY(runTask(std::move(offered)).ok());
    QCOMPARE(w.navigator->depth(), 1);
    QCOMPARE(lock.settings().method(), AppLockMethod::none);
    QVERIFY(!storage.values.contains(u"app_lock_method"_s));

    // The next sign-in does not offer again.
    QVERIFY(runTask(AppLockSetupScreen::offerOnce(w.navigator, &lock)).ok());
    QCOMPARE(w.navigator->depth(), 1);
}

void TestAppLockScreens::optionsScreenAndSettingsBlock()
{
    FakeSecureStorage storage;
    AppLockProvider lock;
    // 0 minutes is a value the chips do not offer, which brings up the notice and leaves every
    // chip unchecked.
    QVERIFY(runTask(lock.updateSettings(AppLockSettings(AppLockMethod::pin, 0, true, true))).ok());
    Window w;
    auto *block = new AppLockSettingsBlock(&lock);
    auto *page = new QWidget;
    (new QVBoxLayout(page))->addWidget(block);
    page->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    w.navigator->push(page, RouteSettings(u"/settings"_s));
    QTRY_VERIFY(block->isVisible());
    QCOMPARE(block->stateSubtitle()->text(), u"נעילה פעילה: קוד PIN של האפליקציה"_s);
    QCOMPARE(block->optionsSubtitle()->text(), u"זמן נעילה אוטומטית: דקה • חסימת סקרינשוט: פעילה"_s);
    saveShot(&w.root, u"app_lock_settings_block"_s);

    block->openOptions();
    auto *options = qobject_cast<AppLockOptionsScreen *>(w.navigator->currentPage());
    QVERIFY(options);
    QTRY_VERIFY(options->isVisible());
    QVERIFY(options->outsideNotice()->isVisible());
    QCOMPARE(options->outsideNotice()->text(),
             u"ההגדרה הקודמת שלך (0 דקות) לא נמצאת בין האופציות החדשות. בחר אופציה מעודכנת."_s);
    for (QPushButton *chip : options->minuteChips())
        QVERIFY(!chip->isChecked());
    QVERIFY(options->screenshotSwitch()->isChecked());
    saveShot(&w.root, u"app_lock_options_outside"_s);
    QTest::mouseClick(options->screenshotSwitch(), Qt::LeftButton);
    // The click leaves the switch on: the screen shows this protection as active but does not let
    // it be turned off here.
    QVERIFY(options->screenshotSwitch()->isChecked());

    options->minuteChips().at(2)->click();
    // The third chip stands for 5 minutes. The expected value is written as qint64 because
    // QCOMPARE wants both sides to have the same type.
    QTRY_COMPARE(lock.settings().autoLockMinutes(), qint64(5));
    QVERIFY(options->minuteChips().at(2)->isChecked());
    QVERIFY(!options->outsideNotice()->isVisible());
    options->sensitiveSwitch()->click();
    QTRY_VERIFY(!lock.settings().requireForSensitiveActions());
    QCOMPARE(storage.values.value(u"app_lock_sensitive_require"_s), u"false"_s);
    saveShot(&w.root, u"app_lock_options"_s);
    options->doneButton()->click();
    // Depth 2 is the first page and the settings page, so only the options screen has closed.
    QTRY_COMPARE(w.navigator->depth(), 2);
    // The block has followed the provider's change by itself; the test never asks it to refresh.
    QCOMPARE(block->optionsSubtitle()->text(), u"זמן נעילה אוטומטית: 5 דקות • חסימת סקרינשוט: פעילה"_s);

    QVERIFY(runTask(lock.updateSettings(lock.settings().copyWith(AppLockMethod::none))).ok());
    QCOMPARE(block->stateSubtitle()->text(), u"הוסף PIN / טביעת אצבע / Face ID לפתיחת האפליקציה"_s);
    QVERIFY(!block->optionsCard()->isVisible());
}

void TestAppLockScreens::guardPassesWithoutALockOrWithTheSwitchOff()
{
    FakeSecureStorage storage;
    FakeDeviceAuthentication device;
    AppLockProvider lock;
    Window w;
    // The provider has not been loaded and has its defaults, with no lock method, so the action is
    // allowed without a question.
    QCOMPARE(*runTask(requireSensitiveAuth(w.home, u"ייצוא דוח כספי"_s, &lock)).value, true);
    QVERIFY(runTask(lock.updateSettings(AppLockSettings(AppLockMethod::pin, 1, true, false))).ok());
    QCOMPARE(*runTask(requireSensitiveAuth(w.home, u"ייצוא דוח כספי"_s, &lock)).value, true);
    QVERIFY(runTask(lock.updateSettings(AppLockSettings(AppLockMethod::device, 1, true, false))).ok());
    QCOMPARE(*runTask(requireSensitiveAuth(w.home, u"ייצוא דוח כספי"_s, &lock)).value, true);
    QCOMPARE(w.navigator->depth(), 1);
    // The recorded requests show that the device method did not prompt either. The answer alone
    // could not tell, since the fake may simply have agreed.
    QVERIFY(device.requests.isEmpty());
}

void TestAppLockScreens::guardPinDialog()
{
    FakeSecureStorage storage;
    AppLockProvider lock;
    QVERIFY(runTask(lock.setPin(u"123456"_s)).ok());
    QVERIFY(runTask(lock.updateSettings(lock.settings().copyWith(AppLockMethod::pin))).ok());
    // A count other than 0 is stored beforehand, so both an increase and a reset by the guard
    // would be noticed.
    storage.values[u"app_lock_failed_attempts"_s] = u"2"_s;
    Window w;

    // Looks at the top page anew on each call and gives null while the dialog is not there, which
    // lets QTRY_VERIFY wait for it. A stored pointer would go stale between the calls.
    auto dialogBoxes = [&]() -> PinBoxes * {
        QWidget *top = w.navigator->currentPage();
        return top && top->objectName() == u"PinReAuthDialog"_s ? top->findChild<PinBoxes *>() : nullptr;
    };
    auto dialogError = [&] { return w.navigator->currentPage()->findChild<QLabel *>(u"PinReAuthError"_s)->text(); };

    // Three wrong PINs: no.
    auto first = requireSensitiveAuth(w.home, u"מחיקת ילד"_s, &lock);
    QTRY_VERIFY(dialogBoxes());
    QCOMPARE(dialogBoxes()->length(), 6);
    QCOMPARE(w.navigator->currentPage()->findChild<QLabel *>(u"PinReAuthReason"_s)->text(), u"מחיקת ילד"_s);
    saveShot(&w.root, u"app_lock_guard"_s);
    type(dialogBoxes(), u"000000"_s);
    QTRY_COMPARE(dialogError(), u"קוד שגוי (1/3)."_s);
    saveShot(&w.root, u"app_lock_guard_wrong"_s);
    type(dialogBoxes(), u"000001"_s);
    QTRY_COMPARE(dialogError(), u"קוד שגוי (2/3)."_s);
    // The third wrong PIN closes the dialog with a refusal, so there is no (3/3) text to wait for.
    type(dialogBoxes(), u"000002"_s);
    auto answer = runTask(std::move(first));
    QCOMPARE(*answer.value, false);
    // The lock screen's count is not touched.
    QCOMPARE(storage.values.value(u"app_lock_failed_attempts"_s), u"2"_s);
    // Three failures here only refuse the action; the lock stays set up, unlike after the lock
    // screen's fifth, which clears everything.
    QVERIFY(lock.settings().method() == AppLockMethod::pin);

    // A new call starts at 0: two wrong, then the right one.
    auto second = requireSensitiveAuth(w.home, u"מחיקת עובד"_s, &lock);
    QTRY_VERIFY(dialogBoxes());
    type(dialogBoxes(), u"000000"_s);
    QTRY_COMPARE(dialogError(), u"קוד שגוי (1/3)."_s);
    type(dialogBoxes(), u"000000"_s);
    QTRY_COMPARE(dialogError(), u"קוד שגוי (2/3)."_s);
    // Two failures do not spoil the call: the right PIN at the third try still gives true.
    type(dialogBoxes(), u"123456"_s);
    QCOMPARE(*runTask(std::move(second)).value, true);

    // "ביטול": no.
    auto third = requireSensitiveAuth(w.home, u"רישום תשלום ידני"_s, &lock);
    QTRY_VERIFY(dialogBoxes());
    w.navigator->currentPage()->findChild<QPushButton *>(u"PinReAuthCancel"_s)->click();
    QCOMPARE(*runTask(std::move(third)).value, false);

    // A 4-digit PIN is checked at the fourth digit.
    QVERIFY(runTask(lock.setPin(u"4321"_s)).ok());
    auto fourth = requireSensitiveAuth(w.home, u"שמירת הגדרות מעון"_s, &lock);
    QTRY_VERIFY(dialogBoxes());
    // The dialog takes its length from the PIN just stored, so the change from 6 to 4 digits shows
    // without a new provider.
    QCOMPARE(dialogBoxes()->length(), 4);
    type(dialogBoxes(), u"4321"_s);
    QCOMPARE(*runTask(std::move(fourth)).value, true);

    // The caller's screen is gone: no, without a dialog.
    w.home->hide();
    // The PIN lock is still on, so a hidden caller gets a refusal and not a pass; there is no page
    // left for the dialog to belong to.
    QCOMPARE(*runTask(requireSensitiveAuth(w.home, u"עדכון פרטי מנוי"_s, &lock)).value, false);
    QCOMPARE(w.navigator->depth(), 1);
}

void TestAppLockScreens::guardDeviceMethods()
{
    FakeSecureStorage storage;
    FakeDeviceAuthentication device;
    AppLockProvider lock;
    Window w;
    QVERIFY(runTask(lock.updateSettings(AppLockSettings(AppLockMethod::device, 1, true, true))).ok());
    QCOMPARE(*runTask(requireSensitiveAuth(w.home, u"ייצוא דוח כספי"_s, &lock)).value, true);
    QCOMPARE(device.requests.at(0).reason, u"אימות לפעולה: ייצוא דוח כספי"_s);
    // The device method also accepts the computer's own sign-in, so biometrics are not demanded.
    QVERIFY(!device.requests.at(0).options.biometricOnly);
    QVERIFY(runTask(lock.updateSettings(lock.settings().copyWith(AppLockMethod::biometric))).ok());
    device.answer = false;
    // A failed device check is a plain refusal: the guard answers false and does not fall back to
    // a PIN dialog.
    QCOMPARE(*runTask(requireSensitiveAuth(w.home, u"ייצוא דוח כספי"_s, &lock)).value, false);
    QVERIFY(device.requests.at(1).options.biometricOnly);
}

NUVELA_TEST_MAIN(TestAppLockScreens)
#include "tst_app_lock_screens.moc"
