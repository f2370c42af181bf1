// Face enrolment end to end: the role router against the local backend as
// the demo owner, with a fake camera in front of the capture card and a
// scripted face detector. On שירה מזרחי's staff form "רישום ראשוני" takes
// her signature, the manager's PIN from the backend's settings and three
// photos, and saves her face; "החלפה" then gets the manager's code from the
// backend's console and replaces it, without the PIN step. With
// NUVELA_SCREENSHOT_DIR set it saves a picture of each screen.

#include "models/employee.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/people/owner_employees_tab.h"
#include "screens/owner/security/biometric_change_otp_flow.h"
#include "screens/owner/security/biometric_enrollment_flow.h"
#include "screens/owner/staff/employee_form_screen.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/expandable_section.h"
#include "widgets/frame/fitted_modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/signature_pad.h"
#include "widgets/platform/camera_capture_card.h"

#include "support/face_test_frames.h"
#include "support/fake_camera.h"
#include "support/fake_face_landmarks.h"
#include "support/router_program.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

namespace {

// The backend id of the staff member whose face is enrolled. It goes into the request paths, and
// the flow's displayName() is checked against the name that belongs to it.
constexpr qint64 kShira = 3;
// Used twice: to sign in, and later to ask the backend for the code it issued to this number.
const QString kOwnerPhone = u"0501234567"_s;

// The manager's PIN as the local backend is set up with it.
// The demo daycare's manager PIN (the backend keeps only its hash).
const QString kDemoManagerPin = u"2468"_s;

} // namespace

// Walks one staff member through a first face enrolment and then a replacement, in a single owner
// session. Each slot moves from page to page through the navigator, while a fake camera supplies
// the frames and a fake detector notes the path of each photo it is given. The slots depend on
// their order: the second expects the form the first left open, an enrolled face and three noted
// paths. Results are checked on the page, in the snack bar and in the requests the backend
// received.
class TstFaceEnrolmentFlow : public QObject, public RouterProgram {
    Q_OBJECT

    OwnerHomeScreen *home = nullptr;
    // Camera and detector are created before the router starts and released after it has stopped,
    // so no page ever runs without them.
    std::unique_ptr<FakeCamera> camera;
    std::unique_ptr<FakeFaceLandmarks> detector;

    // Null when the page on top is of another type, so waiting for a non-null result means waiting
    // for that page to open.
    template <typename T>
    T *top() const
    {
        return qobject_cast<T *>(navigator->currentPage());
    }
    // Opens the edit form through the staff tab and unfolds its face section, where the enrol and
    // change buttons are. It returns null when the employee is not in the loaded list or the form
    // doesn't open within ten seconds. The QTest check macros can't be used here, since on failure
    // they return without a value; the caller checks the pointer instead.
    EmployeeFormScreen *openShirasForm()
    {
        Employee shira;
        for (const Employee &employee : scope->owner()->employees())
            if (employee.id == kShira)
                shira = employee;
        if (shira.id != kShira)
            return nullptr;
        // The staff tab, as a person opens it, then the card's "edit".
        home->selectModuleTab(u"employees"_s);
        home->findChild<OwnerEmployeesTab *>()->handleEmployeeAction(u"edit"_s, shira);
        EmployeeFormScreen *form = nullptr;
        if (!QTest::qWaitFor([&] { return (form = top<EmployeeFormScreen>()) != nullptr; }, 10000))
            return nullptr;
        form->section(u"אימות אישי (פנים)"_s)->setExpanded(true);
        return form;
    }
    // Draws one stroke from (40, 90) to (160, 50). The move event is built by hand to say that no
    // button changed while the left one is held down, which is what a drag looks like to the pad.
    // sendEvent delivers it at once, so it arrives between the press and the release.
    static void sign(SignaturePad *pad)
    {
        QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(40, 90));
        QMouseEvent move(QEvent::MouseMove, QPointF(160, 50), pad->mapToGlobal(QPointF(160, 50)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pad, &move);
        QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(160, 50));
    }
    // The three guided shots through the capture card; the shot dialogs and
    // the card are pictured on the way when `prefix` is given.
    bool takeThreeShots(const QString &prefix)
    {
        // Each round goes from the shot dialog to the capture card to the detector, and a step
        // that takes longer than ten seconds ends the whole run with false. Pictures are taken in
        // the first round only, as the other two show the same screens.
        for (int i = 0; i < 3; ++i) {
            QPushButton *go = nullptr;
            // The condition also fetches the button, so once the wait succeeds both the dialog and
            // its button exist and `go` can be clicked.
            if (!QTest::qWaitFor(
                    [&] {
                        auto *dialog = shown<FittedModalCard>(u"FaceShotDialog"_s);
                        return dialog && (go = dialog->findChild<QPushButton *>(u"FaceShotContinue"_s));
                    },
                    10000))
                return false;
            if (i == 0 && !prefix.isEmpty())
                shot(prefix + u"_shot_dialog"_s);
            go->click();
            CameraCaptureCard *card = nullptr;
            // The card being visible is not enough: a photo needs a frame, so the wait also asks
            // for at least one delivered by the camera.
            if (!QTest::qWaitFor([&] { return (card = shown<CameraCaptureCard>()) && camera->framesDelivered() > 0; },
                                 10000))
                return false;
            QTest::qWait(150);
            if (i == 0 && !prefix.isEmpty())
                shot(prefix + u"_camera"_s);
            card->findChild<QPushButton *>(u"CameraCaptureShoot"_s)->click();
            const int detected = i + 1;
            // Compares with an exact count, so the list has to be empty when the method is called.
            // With three paths left from an earlier run the first shot would make four, never one,
            // and the wait would time out.
            if (!QTest::qWaitFor([&] { return detector->paths.size() == detected; }, 10000))
                return false;
        }
        return true;
    }

private Q_SLOTS:
    // The fakes, including the frame the camera shows, are in place before the router starts, so a
    // page that opens the camera finds them. The slot ends once the staff list is loaded, because
    // openShirasForm() searches it without waiting.
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        camera = std::make_unique<FakeCamera>();
        camera->show(faceFrame(640, 480, 220));
        detector = std::make_unique<FakeFaceLandmarks>();
        startRouter(QSize(520, 960));
        QTRY_COMPARE(router->view(), View::login);
        QVERIFY(signIn(kOwnerPhone, u"owner"_s).isEmpty());
        home = walkHome<OwnerHomeScreen>(navigator, router);
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(!scope->owner()->employees().isEmpty(), 15000);
    }
    // The program stops first, since its pages may still be using the camera and the detector.
    void cleanupTestCase()
    {
        stopAll();
        detector.reset();
        camera.reset();
    }

    // Goes through all the steps of a first enrolment: consent, PIN, capture and save. The
    // backend's own status is read before and after, so the change from false to true is this
    // slot's doing.
    void firstEnrolmentWithTheManagersPin()
    {
        const QString token = scope->auth()->token().value_or(QString());
        // Returns the raw JSON value, not a bool: a missing field would be undefined, which
        // differs from false, so the first comparison also proves that the backend answered with
        // the field.
        const auto enrolled = [&] {
            return backend->send("GET", u"/app/employees/%1/biometric/status"_s.arg(kShira), {}, token)
                .json()
                .value(u"face_enrolled"_s);
        };
        QCOMPARE(enrolled(), QJsonValue(false));
        EmployeeFormScreen *form = openShirasForm();
        QVERIFY(form);
        form->faceEnrolButton()->click();
        BiometricEnrollmentFlow *flow = nullptr;
        QTRY_VERIFY((flow = top<BiometricEnrollmentFlow>()));
        QCOMPARE(flow->staffId(), kShira);
        QCOMPARE(flow->displayName(), u"שירה מזרחי"_s);
        shot(u"face_flow_1_consent"_s);

        sign(flow->signaturePad());
        flow->consentButton()->click();
        // Compared without waiting, because consent moves the flow on within the click itself. The
        // PIN step after it is polled for up to ten seconds instead.
        QCOMPARE(flow->step(), int(BiometricEnrollmentFlow::pinStep));
        flow->pinField()->setText(kDemoManagerPin);
        shot(u"face_flow_2_pin"_s);
        flow->pinButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(flow->step(), int(BiometricEnrollmentFlow::captureStep), 10000);
        shot(u"face_flow_3_capture"_s);

        flow->captureButton()->click();
        QVERIFY(takeThreeShots(u"face_flow_4"_s));
        QTRY_COMPARE_WITH_TIMEOUT(flow->step(), int(BiometricEnrollmentFlow::saveStep), 10000);
        QCOMPARE(flow->countLine()->text(), u"3 תמונות נלכדו · 128 מימדים"_s);
        // The photos were in the private capture folder and are gone.
        for (const QString &path : std::as_const(detector->paths)) {
            // The detector's list still holds the paths after the files are deleted, which makes
            // it possible to check both where the photos were and that none is left.
            QCOMPARE(QFileInfo(path).absolutePath(), QDir(CameraCaptureCard::captureFolder()).absolutePath());
            QVERIFY(!QFile::exists(path));
        }
        shot(u"face_flow_5_save"_s);

        flow->saveButton()->click();
        // Compares pointers, so it is the very form the flow was started from that has to come
        // back on top, not a new one.
        QTRY_COMPARE_WITH_TIMEOUT(top<EmployeeFormScreen>(), form, 10000);
        QCOMPARE(lastSnack(), u"פנים נרשמו בהצלחה ל-שירה מזרחי"_s);
        QCOMPARE(enrolled(), QJsonValue(true));
        const QList<QJsonObject> saved =
            backend->requestsTo(u"POST"_s, u"/owner/employees/%1/biometric/face/enroll"_s.arg(kShira));
        QCOMPARE(saved.size(), 1);
    }

    // Starts on the form left open by the first slot and replaces the face saved there. A one-time
    // code takes the place of the manager's PIN: the change page is passed first, and the
    // enrolment flow that follows has one step fewer.
    void replacementWithTheManagersCode()
    {
        EmployeeFormScreen *form = top<EmployeeFormScreen>();
        QVERIFY(form);
        form->faceChangeButton()->click();
        BiometricChangeOtpFlow *change = nullptr;
        QTRY_VERIFY((change = top<BiometricChangeOtpFlow>()));
        // The code is only looked up once the page holds its change token, the sign that the
        // request for a change has been answered.
        QTRY_VERIFY_WITH_TIMEOUT(change->changeToken().has_value(), 10000);
        QCOMPARE(change->statusText()->text(), u"תוקף: 15:00"_s);
        const QString code = backend->otpFor(kOwnerPhone);
        QCOMPARE(code.size(), 6);
        // The code is read from the backend by phone number, and the console line ties it to its
        // purpose, biometric_change, so a sign-in code for the same number would not pass.
        QVERIFY(backend->consoleOutput().contains(u"[otp] 0501234567 biometric_change: "_s + code));
        change->codeField()->setText(code);
        shot(u"face_flow_6_change_code"_s);
        change->verifyButton()->click();

        BiometricEnrollmentFlow *flow = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((flow = top<BiometricEnrollmentFlow>()), 10000);
        sign(flow->signaturePad());
        flow->consentButton()->click();
        // In the first slot the same click led to the PIN step; here it must lead straight to the
        // capture.
        QCOMPARE(flow->step(), int(BiometricEnrollmentFlow::captureStep));
        shot(u"face_flow_7_change_capture"_s);
        // Still three from the first slot, so nothing has been photographed since. The list is
        // then cleared because takeThreeShots() counts from one.
        QCOMPARE(detector->paths.size(), 3);
        detector->paths.clear();
        flow->captureButton()->click();
        QVERIFY(takeThreeShots(QString()));
        QTRY_COMPARE_WITH_TIMEOUT(flow->step(), int(BiometricEnrollmentFlow::saveStep), 10000);
        flow->saveButton()->click();
        // Both pages close: the form is on top again.
        QTRY_COMPARE_WITH_TIMEOUT(top<EmployeeFormScreen>(), form, 10000);
        QCOMPARE(lastSnack(), u"פנים נרשמו בהצלחה ל-שירה מזרחי"_s);
        // The backend's request list spans both slots: one save from the first enrolment and one
        // from the replacement make two, while enroll-request was sent just once in the whole run.
        QCOMPARE(backend->requestsTo(u"POST"_s, u"/owner/employees/%1/biometric/face/enroll"_s.arg(kShira)).size(), 2);
        QVERIFY(
            backend->requestsTo(u"POST"_s, u"/owner/employees/%1/biometric/face/enroll-request"_s.arg(kShira)).size()
            == 1);
        shot(u"face_flow_8_back_on_the_form"_s);
    }
};

NUVELA_TEST_MAIN(TstFaceEnrolmentFlow)
#include "tst_face_enrolment_flow.moc"
