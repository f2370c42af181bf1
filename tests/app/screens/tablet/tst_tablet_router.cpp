// The kiosk tablet's router and its mode switch: which home a mode, a
// tablet type and a class give; the activation keeping the tablet's type;
// the corner gesture's five taps within 3 seconds; the PIN and the mode
// dialogs, whose choice is stored for the next start while the current
// home stays.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/tablet/tablet_kiosk_home.h"
#include "screens/tablet/tablet_router.h"
#include "services/attendance/tablet_mode.h"

#include "support/auth_test_fixture.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using OptText = std::optional<QString>;
using OptId = std::optional<qint64>;
// Checks which home a kiosk tablet opens and how the corner gesture leads through the PIN and mode
// dialogs to a stored mode. Table rows put the choice to tablet_mode::chooseHome first, then part
// of it again to a TabletRouter over a session that startTablet restores from fake storage. The
// dialog tests place a TabletModeSwitcher in a NavigatorWindow, click its corner and find the top
// page by object name. The slots share the fixture, the bridge and the scope; what a start reads
// has to be stored before the scope or the router is built.
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(OptId)

class TstTabletRouter : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    // Collects the snack texts in order and is not emptied within a test, so the second message of
    // pinThenMode is found at size 2.
    std::unique_ptr<RecordingUiBridge> bridge;
    // Declared last so that it is destroyed before the fixture it works on, the same order cleanup
    // follows. It stays null in the tests that need no session, such as cornerGesture.
    std::unique_ptr<AppScope> scope;

    // A stored tablet session of `type` (none: no type) and class, restored
    // by a fresh scope.
    void startTablet(const OptText &type, const OptId &classId)
    {
        // The session, the type and the class all go in before the scope is built below, because
        // the restore reads them while the scope starts.
        fx->storeSession(u"tablet"_s, u"tab-token"_s, QString(), u"1"_s, u"גן נובלה הדגמה"_s);
        if (type)
            fx->secure.values.insert(AuthProvider::kTabletTypeKey, *type);
        // Secure storage holds text, so class 3 is written as "3". An unset optional leaves the
        // key out altogether, which is a different state from an empty value.
        if (classId)
            fx->secure.values.insert(AuthProvider::kTabletClassIdKey, QString::number(*classId));
        // Queued ahead of the scope, so that a request sent during the restore already has a
        // successful answer waiting.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        AppScope::Options options;
        options.followNetwork = false;
        options.loadSettings = false;
        scope = std::make_unique<AppScope>(std::move(options));
        // The restore runs asynchronously; this spins the event loop until it ends. Asking for
        // isAuthenticated any earlier could catch the state from before the session was read.
        QTRY_VERIFY(!scope->auth()->isLoading());
        QVERIFY(scope->auth()->isAuthenticated());
    }

    // Gives the top page only when it bears that name, and null for another page or no page at
    // all. A dialog covered by another one is therefore not found, and QTRY checks can poll this
    // while dialogs change.
    static QWidget *page(Navigator *navigator, const QString &name)
    {
        QWidget *top = navigator->currentPage();
        return top && top->objectName() == name ? top : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }
    void init()
    {
        // Runs before every data row, so stored values, queued replies and clock changes of one
        // row do not reach the next.
        fx = std::make_unique<AuthTestFixture>();
        bridge = std::make_unique<RecordingUiBridge>();
    }
    void cleanup()
    {
        // Widgets that were given to deleteLater are destroyed here, while the scope and the fakes
        // still exist. After the resets below, their destructors could reach objects that are
        // gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scope.reset();
        bridge.reset();
        fx.reset();
    }

    void homeForModeAndType_data()
    {
        // QFETCH needs the optional types registered as metatypes, as done above the class. An
        // unset optional stands for "nothing stored". The values of each row have to follow the
        // order of these columns.
        QTest::addColumn<OptText>("stored");
        QTest::addColumn<OptText>("type");
        QTest::addColumn<OptId>("classId");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<OptId>("kioskClass");
        const OptText none;
        const OptId noClass;
        QTest::newRow("nothing: all classes") << none << none << noClass << false << noClass;
        QTest::newRow("type manager, no mode") << none << OptText(u"manager"_s) << noClass << true << noClass;
        QTest::newRow("type class with its class") << none << OptText(u"class"_s) << OptId(3) << false << OptId(3);
        // The class id 3 is dropped together with the type: the all-classes mode gives a kiosk
        // without a class, even though the tablet has one.
        QTest::newRow("mode beats type") << OptText(u"all_classes"_s) << OptText(u"manager"_s) << OptId(3) << false
                                         << noClass;
        QTest::newRow("mode manager on a manager tablet")
            << OptText(u"manager"_s) << OptText(u"manager"_s) << noClass << true << noClass;
        // A mode the tablet's type does not allow (kept from another
        // tablet's activation) gives the type's own home.
        QTest::newRow("mode manager on a class tablet")
            << OptText(u"manager"_s) << OptText(u"class"_s) << OptId(3) << false << OptId(3);
        QTest::newRow("mode manager on an all-classes tablet")
            << OptText(u"manager"_s) << OptText(u"all_classes"_s) << noClass << false << noClass;
        QTest::newRow("mode manager without a type") << OptText(u"manager"_s) << none << noClass << false << noClass;
        QTest::newRow("mode class without a class") << OptText(u"class"_s) << none << noClass << false << noClass;
        // An unknown mode is not treated like a forbidden one. "kiosk" on a manager tablet gives
        // the kiosk of all classes, while a known mode the type does not allow falls back to the
        // type's own home.
        QTest::newRow("unknown stored mode")
            << OptText(u"kiosk"_s) << OptText(u"manager"_s) << OptId(3) << false << noClass;
    }
    void homeForModeAndType()
    {
        QFETCH(OptText, stored);
        QFETCH(OptText, type);
        QFETCH(OptId, classId);
        QFETCH(bool, owner);
        QFETCH(OptId, kioskClass);
        // The choice depends on these three values alone, so the rows run without a session,
        // storage or widgets.
        const tablet_mode::Home home = tablet_mode::chooseHome(stored, type, classId);
        QCOMPARE(home.owner, owner);
        QCOMPARE(home.classId, kioskClass);
    }

    // The router over a restored session: the type and class come from the
    // secure storage, the mode from the preferences.
    void routerShowsTheChosenHome_data()
    {
        QTest::addColumn<OptText>("stored");
        QTest::addColumn<OptText>("type");
        QTest::addColumn<QString>("home");
        QTest::addColumn<OptId>("kioskClass");
        // Class 3 is stored in all three rows, so this one also shows that a manager tablet
        // ignores a stored class. Its empty kioskClass is not compared, as the owner's home is no
        // kiosk.
        QTest::newRow("manager tablet") << OptText() << OptText(u"manager"_s) << u"OwnerHomeScreen"_s << OptId();
        QTest::newRow("class tablet") << OptText() << OptText(u"class"_s) << u"TabletKioskHome"_s << OptId(3);
        QTest::newRow("class tablet switched to all classes")
            << OptText(u"all_classes"_s) << OptText(u"class"_s) << u"TabletKioskHome"_s << OptId();
    }
    void routerShowsTheChosenHome()
    {
        QFETCH(OptText, stored);
        QFETCH(OptText, type);
        QFETCH(QString, home);
        QFETCH(OptId, kioskClass);
        if (stored)
            fx->prefs.setValue(tablet_mode::kActiveModeKey, *stored);
        startTablet(type, OptId(3));
        // The home sends requests of its own once it is shown, and their number is not fixed here,
        // so a default reply answers them instead of a queue.
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        auto *router = new TabletRouter(scope->auth());
        NavigatorWindow window(router);
        // Checked without waiting: the session is already restored, so the router must have its
        // home by the time the window is up.
        QVERIFY(router->isLoaded());
        QVERIFY(router->switcher());
        QCOMPARE(router->switcher()->child()->objectName(), home);
        if (auto *kiosk = qobject_cast<TabletKioskHome *>(router->switcher()->child()))
            QCOMPARE(kiosk->classId(), kioskClass);
        QCoreApplication::processEvents();
    }

    // The mode dialog offers what the tablet's type allows: the owner's home
    // only to a manager tablet, the class kiosk only to a tablet of a class.
    void modeDialogOffersWhatTheTabletAllows_data()
    {
        QTest::addColumn<OptText>("type");
        QTest::addColumn<OptId>("classId");
        QTest::addColumn<QStringList>("entries");
        const QString manager = u"TabletModeManager"_s;
        const QString all = u"TabletModeAllClasses"_s;
        const QString cls = u"TabletModeClass"_s;
        const QString reset = u"TabletModeReset"_s;
        // The lists are compared with their order, so a row also fixes the sequence of the
        // buttons. The reset entry is offered to every type, and so is the all-classes mode.
        QTest::newRow("manager tablet") << OptText(u"manager"_s) << OptId() << QStringList{manager, all, reset};
        QTest::newRow("all-classes tablet") << OptText(u"all_classes"_s) << OptId() << QStringList{all, reset};
        QTest::newRow("class tablet") << OptText(u"class"_s) << OptId(3) << QStringList{all, cls, reset};
        QTest::newRow("no type") << OptText() << OptId() << QStringList{all, reset};
    }
    void modeDialogOffersWhatTheTabletAllows()
    {
        QFETCH(OptText, type);
        QFETCH(OptId, classId);
        QFETCH(QStringList, entries);
        startTablet(type, classId);
        // The switcher is given nothing but a plain widget; the type and class that decide its
        // entries come from the session restored just above.
        auto *switcher = new TabletModeSwitcher(new QWidget);
        NavigatorWindow window(switcher);
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(switcher->corner(), Qt::LeftButton, {}, QPoint(10, 10));
        QWidget *pin = page(window.navigator, u"TabletPinDialog"_s);
        // The fifth click opens the dialog directly, so no wait is needed here. The step after the
        // PIN does need one.
        QVERIFY(pin);
        QTest::keyClicks(pin->findChild<QLineEdit *>(u"TabletPinField"_s), u"8642"_s);
        pin->findChild<QPushButton *>(u"TabletPinContinue"_s)->click();
        QTRY_VERIFY(page(window.navigator, u"TabletModeDialog"_s));
        QStringList shown;
        // The cancel button shares the "TabletMode" prefix and has to be left out by name. Buttons
        // with other names are skipped, and the rest keep the order in which findChildren returns
        // them.
        for (QPushButton *button : page(window.navigator, u"TabletModeDialog"_s)->findChildren<QPushButton *>())
            if (button->objectName().startsWith(u"TabletMode"_s) && button->objectName() != u"TabletModeCancel"_s)
                shown.append(button->objectName());
        QCOMPARE(shown, entries);
    }

    // The activation keeps the reply's tablet type, so the router and the
    // gates read it (a manager tablet opens the owner's home).
    void activationKeepsTheTabletType()
    {
        AppScope::Options options;
        options.followNetwork = false;
        options.loadSettings = false;
        scope = std::make_unique<AppScope>(std::move(options));
        AuthProvider *auth = scope->auth();
        QTRY_VERIFY(!auth->isLoading());
        // Queued only after loading has ended, so that the activation takes this reply and not
        // some request of the start.
        fx->server.enqueue(CannedReply::json(200,
                                             QJsonObject{{u"token"_s, u"tab-token"_s},
                                                         {u"user_type"_s, u"tablet"_s},
                                                         {u"tablet_id"_s, 2001},
                                                         {u"tablet_type"_s, u"manager"_s},
                                                         {u"daycare_id"_s, 1},
                                                         {u"daycare_name"_s, u"גן נובלה הדגמה"_s}}));
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        const auto connected = runTask(auth->connectTablet(u"DEMO-MNGR-2001"_s));
        QVERIFY2(connected.ok(), qPrintable(connected.message()));
        QCOMPARE(auth->tabletType(), OptText(u"manager"_s));
        // The type must be in secure storage as well as in memory, since the next start has only
        // the stored value to choose the home by.
        QCOMPARE(fx->secure.values.value(AuthProvider::kTabletTypeKey), u"manager"_s);
        auto *router = new TabletRouter(auth);
        NavigatorWindow window(router);
        QCOMPARE(router->switcher()->child()->objectName(), u"OwnerHomeScreen"_s);
        QCoreApplication::processEvents();
    }

    // Five taps within 3 seconds in the 80 by 80 corner open the PIN dialog;
    // a tap outside the square never counts.
    void cornerGesture_data()
    {
        QTest::addColumn<QList<int>>("taps"); // ms after the first; -1: a tap outside the corner
        QTest::addColumn<bool>("opens");
        QTest::newRow("five within 2.9 s") << QList<int>{0, 700, 1400, 2100, 2900} << true;
        // The limit is inclusive: the fifth tap at 3000 ms still counts the first one at 0.
        QTest::newRow("five, the first exactly 3 s before") << QList<int>{0, 1000, 2000, 2500, 3000} << true;
        // At 3700 ms the window reaches back to 700 ms, which leaves out the first four taps, so
        // the fifth stands alone.
        QTest::newRow("four, a pause, one") << QList<int>{0, 200, 400, 600, 3700} << false;
        // The old taps expire without blocking new ones: 3700 to 4900 ms holds five taps in 1200
        // ms, and the dialog opens.
        QTest::newRow("then four more within 3 s")
            << QList<int>{0, 200, 400, 600, 3700, 4000, 4300, 4600, 4900} << true;
        QTest::newRow("one of them outside") << QList<int>{0, 100, -1, 200, 300} << false;
    }
    void cornerGesture()
    {
        QFETCH(QList<int>, taps);
        QFETCH(bool, opens);
        auto *child = new QWidget;
        auto *switcher = new TabletModeSwitcher(child);
        NavigatorWindow window(switcher);
        // The layout has to settle before the clicks. The square sits at the physical right edge,
        // so with a width of 400 it would start at x 320.
        QTRY_COMPARE(switcher->corner()->geometry(), QRect(switcher->width() - 80, 0, 80, 80));
        const QDateTime start = fx->clock.now();
        for (int at : taps) {
            if (at < 0) {
                // x = width - 81 is the last column left of the square, whose first column is
                // width - 80. The clock is not moved for this click.
                QTest::mouseClick(child, Qt::LeftButton, {}, QPoint(switcher->width() - 81, 40));
                continue;
            }
            // Offsets are added to the one start time, not to the previous tap, and the clock is
            // set before the click because the gesture takes its time from it.
            fx->clock.setNow(start.addMSecs(at));
            QTest::mouseClick(switcher->corner(), Qt::LeftButton, {}, QPoint(40, 40));
        }
        QCoreApplication::processEvents();
        QCOMPARE(page(window.navigator, u"TabletPinDialog"_s) != nullptr, opens);
    }

    void pinThenMode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // The blanks are typed into the field like any key, so the row passes only if they are
        // dropped before the PIN is compared.
        QTest::newRow("with blanks around") << u" 8642 "_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("wrong") << u"1234"_s << false;
    }
    void pinThenMode()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        auto *child = new QWidget;
        child->setObjectName(u"CurrentHome"_s);
        auto *switcher = new TabletModeSwitcher(child);
        NavigatorWindow window(switcher);
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(switcher->corner(), Qt::LeftButton, {}, QPoint(10, 10));
        QWidget *pin = page(window.navigator, u"TabletPinDialog"_s);
        QVERIFY(pin);
        auto *field = pin->findChild<QLineEdit *>(u"TabletPinField"_s);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QTest::keyClicks(field, typed);
        saveShot(window.root.get(), u"tablet_pin_dialog"_s);
        pin->findChild<QPushButton *>(u"TabletPinContinue"_s)->click();
        if (!accepted) {
            // A refused PIN closes the dialog as well as showing the message: depth 1 means only
            // the page with the switcher is left, and no mode has been written.
            QTRY_COMPARE(bridge->snacks, QStringList{u"PIN שגוי"_s});
            QCOMPARE(window.navigator->depth(), 1);
            QVERIFY(!fx->prefs.contains(tablet_mode::kActiveModeKey));
            return;
        }
        QTRY_VERIFY(page(window.navigator, u"TabletModeDialog"_s));
        QWidget *modes = page(window.navigator, u"TabletModeDialog"_s);
        saveShot(window.root.get(), u"tablet_mode_dialog"_s);
        modes->findChild<QPushButton *>(u"TabletModeAllClasses"_s)->click();
        // Comparing the whole list also proves that the accepted PIN itself gave no message.
        QTRY_COMPARE(bridge->snacks, QStringList{u"מצב הוחלף ל-all_classes. הפעל מחדש את האפליקציה."_s});
        QCOMPARE(fx->prefs.string(tablet_mode::kActiveModeKey), u"all_classes"_s);
        // The current home stays until the next start.
        QTRY_COMPARE(window.navigator->depth(), 1);
        QCOMPARE(window.navigator->currentPage(), switcher);
        // The same child pointer shows that the home was not rebuilt; the stored mode is read only
        // when a router is next created.
        QCOMPARE(switcher->child(), child);

        // The reset entry removes the stored mode.
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(switcher->corner(), Qt::LeftButton, {}, QPoint(10, 10));
        // The first dialog has closed, so its pointer must not be used again; the new one is
        // looked up.
        pin = page(window.navigator, u"TabletPinDialog"_s);
        QVERIFY(pin);
        QTest::keyClicks(pin->findChild<QLineEdit *>(u"TabletPinField"_s), u"8642"_s);
        pin->findChild<QPushButton *>(u"TabletPinContinue"_s)->click();
        QTRY_VERIFY(page(window.navigator, u"TabletModeDialog"_s));
        page(window.navigator, u"TabletModeDialog"_s)->findChild<QPushButton *>(u"TabletModeReset"_s)->click();
        QTRY_COMPARE(bridge->snacks.size(), 2);
        QCOMPARE(bridge->snacks.last(), u"חזרה לברירת מחדל. הפעל מחדש את האפליקציה."_s);
        // Reset removes the key instead of storing a default, so the next start goes by the
        // tablet's type again.
        QVERIFY(!fx->prefs.contains(tablet_mode::kActiveModeKey));
    }
};

NUVELA_TEST_MAIN(TstTabletRouter)
#include "tst_tablet_router.moc"
