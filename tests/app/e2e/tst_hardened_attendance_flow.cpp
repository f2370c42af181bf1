// The verified route end to end: the role router against the local
// backend, with the fake camera in front of a drawn face. נועה ברק's
// clock-in is refused with "hardened_required"; she consents, types the
// two codes the backend printed, takes the stamped selfie and her arrival
// is recorded.

#include "navigator_keys.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/attendance_route_pages.h"
#include "screens/auth_wrapper.h"
#include "screens/employee/attendance/hardened_attendance_flow.h"
#include "screens/employee/attendance/in_app_selfie_camera_screen.h"
#include "screens/employee/dashboard/employee_clock_card.h"
#include "screens/employee/dashboard/employee_dashboard_tab.h"
#include "screens/employee/home/employee_home_screen.h"
#include "services/api/api_core.h"
#include "services/attendance/employee_clock_state.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/fitted_modal_card.h"
#include "widgets/frame/navigator.h"

#include "support/face_test_frames.h"
#include "support/fake_camera.h"
#include "support/router_program.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

namespace {
// Serves both the sign-in and the search for the codes in the backend's output, so the two can't
// drift apart.
const QString kNoaPhone = u"0507000008"_s;
}

// Takes an employee from the clock card through consent, codes and selfie to a recorded arrival.
// toPhotoStep and openCamera each bring the app to a known point and return the page reached
// there, and the test slot does the rest. The codes come from the backend's console output, read
// once the page asks for them. The fake camera is shared by the whole class: it is made before the
// router starts and released after everything has stopped.
class TstHardenedAttendanceE2e : public QObject, public RouterProgram {
    Q_OBJECT

    std::unique_ptr<FakeCamera> camera;

    void signIn(const QString &phone)
    {
        // runTask runs each call to its end. If the request for a code fails, the check returns
        // and no verification is tried.
        QVERIFY(runTask(auth()->requestOtp(phone, u"employee"_s)).ok());
        const auto verified = runTask(auth()->verifyOtp(u"123456"_s, phone, u"employee"_s));
        QVERIFY2(verified.ok(), qPrintable(verified.message()));
    }
    // Reads the newest code for a channel from lines such as "[otp] <phone> hardened:push: 111".
    // The multiline option lets ^ and $ match at each line and not just at the ends of the output.
    // With 111 printed first and 222 later the result is 222, and with no matching line it is
    // empty.
    QString code(const QString &channel) const
    {
        const QRegularExpression line(u"^\\[otp\\] %1 hardened:%2: (\\d+)$"_s.arg(kNoaPhone, channel),
                                      QRegularExpression::MultilineOption);
        QString last;
        for (const QRegularExpressionMatch &m : line.globalMatch(backend->consoleOutput()))
            last = m.captured(1);
        return last;
    }
    template <typename T>
    T *shown(const QString &name = {}) const
    {
        // Hidden widgets stay in the tree, so visibility is tested as well as type. An empty name
        // accepts the first visible widget of the type.
        for (T *widget : navigator->findChildren<T *>()) {
            if (widget->isVisible() && (name.isEmpty() || widget->objectName() == name))
                return widget;
        }
        return nullptr;
    }
    QWidget *root() const { return window->root.get(); }

    // Signs נועה in, presses the clock card and passes the consent and the
    // codes: the page on its photo step.
    HardenedAttendanceFlow *toPhotoStep(EmployeeDashboardTab **dashboardOut, bool shots)
    {
        signIn(kNoaPhone);
        auto *home = nuvela::test::walkHome<EmployeeHomeScreen>(navigator, router);
        if (!home)
            return nullptr;
        auto *dashboard = qobject_cast<EmployeeDashboardTab *>(home->currentTab());
        *dashboardOut = dashboard;
        // The waiting macros return without a value when they fail, which a function returning a
        // pointer can't do. The lambda gives them a void function to return from.
        [&] { QTRY_VERIFY(dashboard && dashboard->clockCard()->button()->isEnabled()); }();
        dashboard->clockCard()->button()->click();
        [&] { QTRY_VERIFY(qobject_cast<HardenedAttendanceFlow *>(navigator->currentPage())); }();
        // Cast again after the wait, because the macro inside the lambda hands nothing out.
        auto *page = qobject_cast<HardenedAttendanceFlow *>(navigator->currentPage());
        [&] { QTRY_VERIFY_WITH_TIMEOUT(shown<FittedModalCard>(u"HardenedConsentDialog"_s), 10000); }();
        if (shots)
            saveShot(root(), u"hardened_e2e_1_consent"_s);
        shown<FittedModalCard>(u"HardenedConsentDialog"_s)
            ->findChild<QPushButton *>(u"HardenedConsentAccept"_s)
            ->click();
        // The codes are looked up only after this step is reached, so that the backend has had the
        // chance to print them.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(page->step(), int(HardenedAttendanceFlow::codes), 10000); }();
        page->pushCodeField()->setText(code(u"push"_s));
        page->mailCodeField()->setText(code(u"email"_s));
        if (shots)
            saveShot(root(), u"hardened_e2e_2_codes"_s);
        page->verifyButton()->click();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(page->step(), int(HardenedAttendanceFlow::photo), 10000); }();
        if (shots)
            saveShot(root(), u"hardened_e2e_3_photo_step"_s);
        return page;
    }
    // "צלם ושלח" and the countdown (three seconds): the selfie camera.
    InAppSelfieCameraScreen *openCamera(HardenedAttendanceFlow *page, bool shots)
    {
        page->captureButton()->click();
        [&] { QTRY_VERIFY(shown<QPushButton>(u"LivenessStart"_s)); }();
        if (shots)
            saveShot(root(), u"hardened_e2e_4_countdown"_s);
        shown<QPushButton>(u"LivenessStart"_s)->click();
        // The limit of eight seconds has to cover the three-second countdown as well as the
        // opening of the camera page.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<InAppSelfieCameraScreen *>(navigator->currentPage()), 8000); }();
        return qobject_cast<InAppSelfieCameraScreen *>(navigator->currentPage());
    }

private Q_SLOTS:
    void initTestCase()
    {
        camera = std::make_unique<FakeCamera>();
        camera->interval = std::chrono::milliseconds(100);
        QVERIFY2(startBackend(), qPrintable(backendError()));
        // Registered before the router starts, so the attendance pages are known when the clock
        // card asks for one.
        registerAttendanceRoutePages();
        startRouter(QSize(500, 800));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanup()
    {
        // Runs after each test function. The member is logged out and the login view is back
        // before the backend's data is reset, so no signed-in page is left on top of changed data.
        QVERIFY(runTask(auth()->logout()).ok());
        QTRY_COMPARE(router->view(), View::login);
        QVERIFY(backend->reset());
    }
    void cleanupTestCase()
    {
        // The app is stopped before the camera is released, so nothing is still reading frames
        // from it.
        stopAll();
        camera.reset();
    }

    void forcedMemberClocksInByTheVerifiedRoute()
    {
        // The camera and its face are set up before the walk begins, so the selfie page finds a
        // picture as soon as it opens.
        camera->present = true;
        camera->show(faceFrame(640, 480, 220));
        EmployeeDashboardTab *dashboard = nullptr;
        HardenedAttendanceFlow *page = toPhotoStep(&dashboard, true);
        QVERIFY(page);
        const QPointer<HardenedAttendanceFlow> guard(page);
        InAppSelfieCameraScreen *selfie = openCamera(page, true);
        QVERIFY(selfie);
        // The shutter is pressed only after the face has been found in the frames.
        QTRY_VERIFY_WITH_TIMEOUT(selfie->faceDetected(), 8000);
        saveShot(root(), u"hardened_e2e_5_selfie_face"_s);
        selfie->shutterButton()->click();
        // The shutter press leads to the final step by itself, and the long limit leaves room for
        // the photo to be sent.
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), int(HardenedAttendanceFlow::done), 15000);
        QCOMPARE(page->doneTitle()->text(), u"סימון כניסה נרשם בהצלחה!"_s);
        QVERIFY(QFileInfo(page->photoPath()).fileName().startsWith(u"hardened_"_s));
        QVERIFY(page->photoPath().endsWith(u".png"_s));
        saveShotShowing(root(), page->finishButton(), u"hardened_e2e_6_done"_s);
        // Copied before the page is finished, as the page may be gone by the time the folder is
        // checked.
        const QString folder = page->photoFolder();
        page->finishButton()->click();
        QTRY_VERIFY(dashboard->clockState()->atWork());
        // Depth 1 means that only the home screen is left, with the route's page off the stack.
        QTRY_COMPARE(navigator->depth(), 1);
        // The folder with the selfie has to be removed once the route is over.
        QTRY_VERIFY(!QFileInfo::exists(folder));
        saveShot(root(), u"hardened_e2e_7_at_work"_s);
        camera->clear();
    }
};

// The moc output included below is what makes the private slots visible to Qt Test.
NUVELA_TEST_MAIN(TstHardenedAttendanceE2e)
#include "tst_hardened_attendance_flow.moc"
