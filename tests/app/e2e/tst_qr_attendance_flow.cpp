// Door QR marks end to end: the role router against the local backend,
// with the fake camera in front of the daycare's door code. דנה אברהם's
// clock-in fails, she picks "סרוק QR" on the recovery sheet, the camera
// shows the arrival code the backend printed and the arrival is recorded;
// the owner of the second daycare opens "📷 סריקת QR" from the fixed drawer
// and gets the desktop notice.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/attendance_route_pages.h"
#include "screens/auth/login_screen.h"
#include "screens/auth_wrapper.h"
#include "screens/common/cloud_connect_screen.h"
#include "screens/employee/attendance/qr_attendance_screen.h"
#include "screens/employee/dashboard/employee_clock_card.h"
#include "screens/employee/dashboard/employee_dashboard_tab.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/security/qr_scanner_screen.h"
#include "screens/owner/settings/owner_settings_screen.h"
#include "screens/security/app_lock_setup_screen.h"
#include "services/api/api_core.h"
#include "services/attendance/employee_clock_state.h"
#include "theme/theme.h"
#include "widgets/attendance/gps_failure_recovery_sheet.h"
#include "widgets/attendance/qr_mark_success_view.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/fake_camera.h"
#include "support/qr_test_frames.h"
#include "support/router_program.h"
#include "support/test_main.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// Plays two separate visits to the QR screens, a staff member's and an owner's, over one router,
// one backend and one fake camera. In the first, a fault set on the backend turns the clock-in
// away, and the code to show is read from the backend's own console output, so the camera presents
// what that backend issued. Each visit signs in through signIn and then reaches its home page with
// walkHome; the first signs out at its end so that the second can start from the login view.
class TstQrAttendanceFlow : public QObject, public RouterProgram {
    Q_OBJECT

    std::unique_ptr<FakeCamera> camera;

    // The code is requested before it is verified, with the same phone and role in both calls. A
    // failed check leaves only this helper, not the slot that called it, so the callers go on to
    // check the home page themselves.
    void signIn(const QString &phone, const QString &role)
    {
        QVERIFY(runTask(auth()->requestOtp(phone, role)).ok());
        const auto verified = runTask(auth()->verifyOtp(u"123456"_s, phone, role));
        QVERIFY2(verified.ok(), qPrintable(verified.message()));
    }

    // The namespace must be spelled out: inside the class the plain name finds this member, which
    // takes no arguments, and the call wouldn't compile.
    template <typename Home>
    Home *walkHome()
    {
        return nuvela::test::walkHome<Home>(navigator, router);
    }

    // The door code the backend printed at start.
    QString doorCode(int daycare, const QString &direction) const
    {
        // For daycare 1 and direction in, this matches a line that starts with [qr] daycare 1 in:
        // and ends with a braced text, which is the captured part. The multiline option lets the
        // anchors match at each line of the output instead of only at its ends. With no such line
        // the result is an empty string.
        const QRegularExpression line(u"^\\[qr\\] daycare %1 %2: (\\{.*\\})$"_s.arg(daycare).arg(direction),
                                      QRegularExpression::MultilineOption);
        return line.match(backend->consoleOutput()).captured(1);
    }

    template <typename T>
    T *shown() const
    {
        for (T *widget : navigator->findChildren<T *>()) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Made before the router and released only after stopAll, so the camera is there for as
        // long as the screens can use it.
        camera = std::make_unique<FakeCamera>();
        QVERIFY2(startBackend(), qPrintable(backendError()));
        registerAttendanceRoutePages();
        startRouter(QSize(500, 800));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase()
    {
        stopAll();
        camera.reset();
    }

    void staffMemberClocksInByTheDoorCode()
    {
        signIn(u"0503456789"_s, u"employee"_s);
        auto *home = walkHome<EmployeeHomeScreen>();
        QVERIFY(home);
        auto *dashboard = qobject_cast<EmployeeDashboardTab *>(home->currentTab());
        QVERIFY(dashboard);
        // A click on a disabled button does nothing, so the slot waits for it to be enabled.
        QTRY_VERIFY(dashboard->clockCard()->button()->isEnabled());

        // The fault must be in place before the click, so that the clock-in request meets it. The
        // gps_required code goes with status 400, given both as the HTTP status and inside the
        // data of the body.
        BackendFault fault;
        fault.method = u"POST"_s;
        fault.pathPrefix = u"/employee/clock-in"_s;
        fault.status = 400;
        fault.body = QJsonObject{{u"code"_s, u"gps_required"_s},
                                 {u"message"_s, u"נדרש מיקום"_s},
                                 {u"data"_s, QJsonObject{{u"status"_s, 400}}}};
        QVERIFY(backend->setFault(fault));
        dashboard->clockCard()->button()->click();
        QTRY_VERIFY(shown<GpsFailureRecoverySheet>());
        shown<GpsFailureRecoverySheet>()->qrOption()->click();
        QTRY_VERIFY(qobject_cast<QrAttendanceScreen *>(navigator->currentPage()));
        auto *qr = qobject_cast<QrAttendanceScreen *>(navigator->currentPage());

        const QString code = doorCode(1, u"in"_s);
        // An empty code means the console line wasn't found; stopping here tells that apart from a
        // scan that fails.
        QVERIFY(!code.isEmpty());
        camera->show(qrFrame(code));
        QTRY_VERIFY_WITH_TIMEOUT(qr->successView(), 10000);
        camera->clear();
        QCOMPARE(qr->successView()->titleLabel()->text(), u"כניסה נרשמה!"_s);
        saveShot(window->root.get(), u"qr_flow_1_arrival_recorded"_s);
        qr->successView()->doneButton()->click();
        // The sheet answers true: the dashboard counts the arrival.
        QTRY_VERIFY(dashboard->clockState()->atWork());
        // A depth of 1 means that the QR screen and the recovery sheet are both closed and only
        // the home page is left.
        QTRY_COMPARE(navigator->depth(), 1);
        QVERIFY(runTask(auth()->logout()).ok());
        QTRY_COMPARE(router->view(), View::login);
    }

    void northOwnerGetsTheDesktopNotice()
    {
        signIn(u"0505678901"_s, u"owner"_s);
        auto *home = walkHome<OwnerHomeScreen>();
        QVERIFY(home);
        QTRY_VERIFY(home->drawer()->showsFixedList());
        OwnerDrawerItem *entry = home->drawer()->itemLabelled(u"📷 סריקת QR"_s);
        QVERIFY(entry);
        entry->click();
        QTRY_VERIFY(qobject_cast<QrScannerScreen *>(navigator->currentPage()));
        auto *notice = qobject_cast<QrScannerScreen *>(navigator->currentPage());
        QCOMPARE(notice->appBar()->titleLabel()->text(), u"סריקת QR — נוכחות"_s);
        QCOMPARE(notice->body()->accessibleName(), u"סריקת QR לנוכחות — לא זמין במחשב"_s);
        QStringList texts;
        for (QLabel *label : notice->body()->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains(u"סריקת QR לא זמינה במחשב"_s));
        QVERIFY(texts.contains(u"השתמש בטלפון נייד לסריקת קודי QR"_s));
        saveShot(window->root.get(), u"qr_flow_2_owner_notice_500"_s);
        // The wide size is left in place, as no slot follows this one.
        window->root->resize(1400, 800);
        saveShot(window->root.get(), u"qr_flow_2_owner_notice_1400"_s);
    }
};

NUVELA_TEST_MAIN(TstQrAttendanceFlow)
#include "tst_qr_attendance_flow.moc"
