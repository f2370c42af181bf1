// The face enrolment screens against a scripted server, with a picker that
// writes each photo as a temporary file and a scripted face detector: the
// consent's signature, the manager's PIN rules, the three guided shots and
// the ways a capture ends early, a failed save that keeps its template, and
// the re-enrolment by code with its countdown, its code rule and the
// enrolment it opens without the PIN step. With NUVELA_SCREENSHOT_DIR set
// it saves a picture of each screen.

#include "screens/owner/security/biometric_change_otp_flow.h"
#include "screens/owner/security/biometric_enrollment_flow.h"
#include "theme/theme.h"
#include "widgets/attendance/face_capture_dialogs.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/fitted_modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/signature_pad.h"
#include "widgets/platform/image_picker.h"

#include "support/auth_test_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_face_landmarks.h"
#include "support/json_text.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/session_screen_fixture.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Both flows are opened with this name; the enrolment puts it into its success message and the
// change flow hands it on to the enrolment it opens.
const QString kName = u"נועה ברק"_s;
// Expected in two cases: a face with too few landmarks and a detector that fails outright. The
// user sees the same text for both.
const QString kNoFace = u"לא זוהו פנים בתמונה. ודאי תאורה טובה ופנים מלאות."_s;

// Takes each photo as the camera card would: a new JPEG in a private
// folder, handed back as a temporary file.
class ShotPicker final : public ImagePicker {
public:
    // Registers itself as the picker the whole application uses, so a test only has to keep one in
    // scope before it presses the capture button.
    ShotPicker() { ImagePicker::setInstance(this); }
    // Takes the registration back, so that a later test cannot reach a destroyed picker.
    ~ShotPicker() override { ImagePicker::setInstance(nullptr); }

    // Records the request first and only then decides how to answer, so the source and limits are
    // kept even for a pick that fails or is cancelled. A set failure wins over cancel; with
    // neither, a new file is written and returned.
    QCoro::Task<std::optional<PickedImage>> pick(QWidget *, ImageSource source, ImagePickLimits limits) override
    {
        sources.append(source);
        lastLimits = limits;
        // The exception leaves through the coroutine and reaches whoever awaits the task, as a
        // camera error would. The text set here comes back at the end of the snack.
        if (!failure.isEmpty())
            throw AppException(failure);
        if (cancel)
            co_return std::nullopt;
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(QColor::fromRgb(0xFFC08060));
        // The number is the count of photos taken so far, so the three shots become shot_0.jpg,
        // shot_1.jpg and shot_2.jpg and none overwrites another.
        const QString path = folder.filePath(u"shot_%1.jpg"_s.arg(taken.size()));
        photo.save(path, "JPEG");
        taken.append(path);
        co_return PickedImage{path, true};
    }

    // The folder and all in it are deleted with the picker, so a check that the flow removed its
    // photos means something only while the picker is still alive.
    QTemporaryDir folder;
    // Paths in the order the photos were made, kept after the files are gone; the tests compare
    // them with what the detector was given.
    QStringList taken;
    QList<ImageSource> sources;
    ImagePickLimits lastLimits;
    // While this is not empty every pick throws, whatever cancel says.
    QString failure;
    bool cancel = false;
};

} // namespace

// The session, window, scripted server and snack recorder come from the privately inherited
// fixture and are set up anew for each test by init and taken down by cleanup. QObject has to stay
// the first base class, because moc requires it.
class TstFaceEnrolmentScreens : public QObject, SessionScreenFixture {
    Q_OBJECT

    void signIn() { SessionScreenFixture::signIn(u"owner"_s); }
    using PageResult = std::shared_ptr<Outcome<QVariant>>;
    // Starts the push without waiting for it. The push ends when the page closes, so the returned
    // outcome is still unfinished while the test works on the page, and later holds the value the
    // page closed with.
    PageResult open(QWidget *page) { return startTask(window->navigator->push(page, RouteSettings(u"/page"_s))); }
    void shot(const QString &name)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        // Gives the window time to paint and settle before the picture; a run without the
        // screenshot folder has already returned and does not pay for the wait.
        QTest::qWait(150);
        saveShot(window->root.get(), name);
    }
    // The button of the shot dialog shown now, or null.
    QPushButton *shotButton(const QString &name) const
    {
        // A dialog that was just answered may still be in the widget tree beside the next one, so
        // cards are searched by name and only a visible one counts.
        for (FittedModalCard *card : window->root->findChildren<FittedModalCard *>(u"FaceShotDialog"_s)) {
            if (card->isVisible())
                return card->findChild<QPushButton *>(name);
        }
        return nullptr;
    }
    // Gives an empty text when no shot dialog is visible, so a test can poll it until the expected
    // title appears.
    QString shotTitle() const
    {
        for (FittedModalCard *card : window->root->findChildren<FittedModalCard *>(u"FaceShotDialog"_s)) {
            if (card->isVisible())
                return card->findChild<QLabel *>(u"ModalCardTitle"_s)->text();
        }
        return {};
    }
    // Answers exactly one dialog: waits for it, clicks, then waits until that button is no longer
    // the one on show. Without the last wait, a loop of calls could find the same dialog again and
    // click it twice. It returns false only when no dialog came up within ten seconds.
    bool answerShot(bool go)
    {
        QPushButton *button = nullptr;
        const QString name = go ? u"FaceShotContinue"_s : u"FaceShotCancel"_s;
        // The condition stores the button as it polls, so the button that ended the wait is the
        // one clicked below.
        if (!QTest::qWaitFor([&] { return (button = shotButton(name)) != nullptr; }, 10000))
            return false;
        button->click();
        (void)QTest::qWaitFor([&] { return shotButton(name) != button; }, 10000);
        return true;
    }
    // Draws one stroke of press, move and release, enough for the pad to count as signed.
    static void sign(SignaturePad *pad)
    {
        QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(30, 80));
        // The move is built by hand with the left button in its held buttons, which makes it a
        // drag and not a hover. Sent straight to the pad, it is handled before the release
        // follows.
        QMouseEvent move(QEvent::MouseMove, QPointF(120, 60), pad->mapToGlobal(QPointF(120, 60)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pad, &move);
        QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(120, 60));
    }
    // An enrolment opened with a token, signed, at its capture step.
    BiometricEnrollmentFlow *atCapture(PageResult *result = nullptr)
    {
        // A flow that already has a token goes from consent straight to the photos, so no PIN
        // reply has to be scripted here. The 12 is the employee id that appears in the request
        // paths.
        auto *flow = new BiometricEnrollmentFlow(12, kName, u"enr-1"_s, auth.get());
        const PageResult opened = open(flow);
        // Only a caller that checks how the page closes needs the outcome; it can be had only from
        // the push, so it is passed out here.
        if (result)
            *result = opened;
        sign(flow->signaturePad());
        flow->consentButton()->click();
        return flow;
    }

private Q_SLOTS:
    void initTestCase() { prepareScreens(true); }
    void init()
    {
        startSession();
        // A failed check here ends init, and Qt Test then skips the test body, so no test runs
        // without its window.
        QVERIFY(showWindow());
        signIn();
    }
    void cleanup() { endSession(); }

    // ---- First enrolment ----

    void consentNeedsASignature()
    {
        // Without a token the flow has to pass through the PIN step, which the end of this test
        // relies on.
        auto *flow = new BiometricEnrollmentFlow(12, kName, std::nullopt, auth.get());
        open(flow);
        shot(u"face_enrol_1_consent"_s);
        flow->consentButton()->click();
        QCOMPARE(lastSnack(), u"יש לחתום בריבוע הלבן"_s);
        QCOMPARE(flow->step(), int(BiometricEnrollmentFlow::consentStep));
        sign(flow->signaturePad());
        QVERIFY(!flow->signaturePad()->isEmpty());
        // Clearing has to bring back the unsigned state, so the pad is signed a second time before
        // consent is pressed again.
        flow->clearButton()->click();
        QVERIFY(flow->signaturePad()->isEmpty());
        sign(flow->signaturePad());
        flow->consentButton()->click();
        QCOMPARE(flow->step(), int(BiometricEnrollmentFlow::pinStep));
        // The pad still yields its picture after the consent step is left; the save, several steps
        // later, sends it as the signature.
        QVERIFY(!QImage::fromData(flow->signaturePad()->toPng(), "PNG").isNull());
        // Signing and consenting stay on the device: no request goes out before the PIN.
        QCOMPARE(server().count(), 0);
    }

    // Too short sends nothing; spaces around are left out; no token back
    // keeps the step; a token moves on to the photos.
    void managerPin()
    {
        auto *flow = new BiometricEnrollmentFlow(12, kName, std::nullopt, auth.get());
        open(flow);
        sign(flow->signaturePad());
        flow->consentButton()->click();
        QCOMPARE(flow->pinField()->echoMode(), QLineEdit::Password);
        QCOMPARE(flow->pinField()->maxLength(), 6);
        // The signal comes for every press, also for one refused before sending. That is why the
        // counts below are 2 after the first request and 3 after the second.
        QSignalSpy ended(flow, &BiometricEnrollmentFlow::pinEnded);

        flow->pinField()->setText(u"123"_s);
        flow->pinButton()->click();
        QCOMPARE(lastSnack(), u"PIN חייב להיות לפחות 4 ספרות"_s);
        QCOMPARE(server().count(), 0);

        server().enqueue(CannedReply::json(403, jsonObject(R"({"code":"invalid_manager_pin"})")));
        // One space, four digits and one space make six characters, exactly the field's maximum,
        // so nothing is cut off on entry and the spaces can only be removed by the flow itself.
        flow->pinField()->setText(u" 1234 "_s);
        flow->pinButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 10000);
        QCOMPARE(server().count(), 1);
        QCOMPARE(server().at(0).apiPath(), u"/owner/employees/12/biometric/face/enroll-request"_s);
        QCOMPARE(server().at(0).json.toObject(), jsonObject(R"({"manager_pin":"1234"})"));
        QCOMPARE(lastSnack(), u"PIN שגוי. נסה שוב."_s);
        QCOMPARE(bridge->kinds.constLast(), SnackKind::failure);
        QCOMPARE(flow->step(), int(BiometricEnrollmentFlow::pinStep));
        shot(u"face_enrol_2_pin"_s);

        // The PIN is not typed again: the field keeps its text after a refusal, or this press
        // would be turned away as too short and never reach the photos.
        server().enqueue(okJson(R"({"success":true,"enroll_token":"enr-9"})"));
        flow->pinButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 3, 10000);
        QCOMPARE(flow->step(), int(BiometricEnrollmentFlow::captureStep));
        QCOMPARE(flow->enrollToken(), std::optional<QString>(u"enr-9"_s));
    }

    // Three shots, the front camera within 1024 by 1024 at quality 90; the
    // photos are gone once read. A failed save keeps the template; the
    // second press sends the same request; a saved one closes with true.
    void capturesThreeShotsAndSaves()
    {
        // Detector and picker are created before the flow and outlive every capture in the test.
        FakeFaceLandmarks detector;
        ShotPicker picker;
        PageResult result;
        BiometricEnrollmentFlow *flow = atCapture(&result);
        QCOMPARE(flow->step(), int(BiometricEnrollmentFlow::captureStep)); // the PIN step passed over
        shot(u"face_enrol_3_capture"_s);

        QSignalSpy captured(flow, &BiometricEnrollmentFlow::captureEnded);
        flow->captureButton()->click();
        for (int i = 0; i < 3; ++i) {
            // Waiting for the title of shot i before answering shows that the dialogs come in
            // order and that each one is new.
            QTRY_COMPARE_WITH_TIMEOUT(shotTitle(), faceShotTitle(i), 10000);
            if (i == 1)
                shot(u"face_enrol_4_shot_dialog"_s);
            QVERIFY(answerShot(true));
        }
        QTRY_COMPARE_WITH_TIMEOUT(captured.size(), 1, 10000);
        QCOMPARE(flow->step(), int(BiometricEnrollmentFlow::saveStep));
        QCOMPARE(picker.lastLimits.maxWidth, std::optional<int>(1024));
        QCOMPARE(picker.lastLimits.maxHeight, std::optional<int>(1024));
        QCOMPARE(picker.lastLimits.quality, std::optional<int>(90));
        QCOMPARE(picker.lastLimits.facing, CameraFacing::front);
        // The detector saw the same files in the order they were taken, one call for each photo.
        QCOMPARE(detector.paths, picker.taken);
        // The detector notes whether each file was there when it was called. With the loop below
        // this fixes the order: a photo is read first and deleted afterwards.
        QCOMPARE(detector.existed, (QList<bool>{true, true, true}));
        for (const QString &path : picker.taken)
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        QCOMPARE(flow->countLine()->text(), u"3 תמונות נלכדו · 128 מימדים"_s);
        QVERIFY(flow->photoView()->isVisibleTo(flow));

        QSignalSpy saved(flow, &BiometricEnrollmentFlow::saveEnded);
        server().enqueue(CannedReply::json(500, jsonObject(R"({"code":"server_error"})")));
        flow->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(lastSnack(), u"שגיאה ברישום הפנים בשרת"_s);
        QCOMPARE(flow->step(), int(BiometricEnrollmentFlow::saveStep));
        QCOMPARE(flow->countLine()->text(), u"3 תמונות נלכדו · 128 מימדים"_s);
        shot(u"face_enrol_5_save_failed"_s);
        // Kept whole, so that the retry can be compared with it field by field.
        const QJsonObject first = server().at(0).json.toObject();
        QCOMPARE(server().at(0).apiPath(), u"/owner/employees/12/biometric/face/enroll"_s);
        QCOMPARE(first.value(u"enroll_token"_s).toString(), u"enr-1"_s);
        // 684 base64 characters are 171 groups of four, up to 513 bytes. The 128 dimensions at
        // four bytes each make 512 bytes, which need 171 groups of three.
        QCOMPARE(first.value(u"embedding_base64"_s).toString().size(), 684);
        // Holds for an empty id and for a missing key alike, since toString of an undefined value
        // is an empty string.
        QCOMPARE(first.value(u"device_id"_s).toString(), QString());
        const QByteArray signature =
            QByteArray::fromBase64(first.value(u"consent_signature_base64"_s).toString().toLatin1());
        QVERIFY(!QImage::fromData(signature, "PNG").isNull());

        server().enqueue(okJson(R"({"success":true})"));
        flow->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 10000);
        // Token, template, signature and device id are all unchanged, so a retry after a server
        // error needs neither new photos nor a new signature.
        QCOMPARE(server().at(1).json.toObject(), first);
        QCOMPARE(lastSnack(), u"פנים נרשמו בהצלחה ל-נועה ברק"_s);
        QCOMPARE(bridge->kinds.constLast(), SnackKind::success);
        // The page closes some time after the save has ended, so the outcome is polled and not
        // read at once.
        QTRY_VERIFY_WITH_TIMEOUT(result->finished, 10000);
        QCOMPARE(result->value, std::optional<QVariant>(true));
    }

    // Each way a capture ends early leaves the screen on its capture step,
    // and the next capture starts again at the first shot.
    void captureEndsEarly_data()
    {
        QTest::addColumn<QString>("how");
        // How many photos reach the detector: 0 when the camera gives none, 1 when the end comes
        // before a second photo is checked, 2 when the second one is rejected.
        QTest::addColumn<int>("detected");
        QTest::addColumn<QString>("snack");
        QTest::newRow("cancel at the second dialog") << u"cancel"_s << 1 << QString();
        QTest::newRow("camera closed without a photo") << u"no photo"_s << 0 << QString();
        QTest::newRow("camera fails") << u"camera fails"_s << 0 << u"כשל בצילום: אין מצלמה"_s;
        QTest::newRow("six landmarks on the second") << u"six landmarks"_s << 2 << kNoFace;
        // The call is counted although it fails, so one detection is expected, with the same text
        // as for a missing face.
        QTest::newRow("detector fails") << u"detector fails"_s << 1 << kNoFace;
    }
    void captureEndsEarly()
    {
        QFETCH(QString, how);
        QFETCH(int, detected);
        QFETCH(QString, snack);
        FakeFaceLandmarks detector;
        ShotPicker picker;
        BiometricEnrollmentFlow *flow = atCapture();
        if (how == u"no photo")
            picker.cancel = true;
        if (how == u"camera fails")
            picker.failure = u"אין מצלמה"_s;
        if (how == u"detector fails")
            detector.failure = u"broken"_s;
        if (how == u"six landmarks") {
            DetectedFace few = FakeFaceLandmarks::frontalFace();
            // Landmarks 0 to 5 stay and the rest are emptied, leaving a face with six.
            for (int i = 6; i < kFaceLandmarkCount; ++i)
                few.landmarks[size_t(i)].reset();
            // One entry for each call: the first photo gets the detector's usual faces and the
            // second the incomplete one, so the capture breaks off after one good shot.
            detector.script = {detector.faces, {few}};
        }
        QSignalSpy captured(flow, &BiometricEnrollmentFlow::captureEnded);
        flow->captureButton()->click();
        QVERIFY(answerShot(true));
        // Only these two cases get as far as a second dialog; the others have ended with the first
        // photo. The cancel case declines it, the landmark case takes another picture.
        if (how == u"cancel" || how == u"six landmarks")
            QVERIFY(answerShot(how != u"cancel"));
        QTRY_COMPARE_WITH_TIMEOUT(captured.size(), 1, 10000);
        QCOMPARE(flow->step(), int(BiometricEnrollmentFlow::captureStep));
        QVERIFY(!flow->captureResult());
        QCOMPARE(detector.paths.size(), detected);
        QCOMPARE(lastSnack(), snack);
        // The good first shot has to be deleted as well as the rejected one. When the camera gave
        // nothing the list is empty and there is nothing to check.
        for (const QString &path : picker.taken)
            QVERIFY(!QFile::exists(path));

        // Again from the first shot.
        picker.cancel = false;
        // A set failure needs no reset, because this capture is cancelled in the first dialog,
        // before the camera is asked.
        flow->captureButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(shotTitle(), faceShotTitle(0), 10000);
        QVERIFY(answerShot(false));
        QTRY_COMPARE_WITH_TIMEOUT(captured.size(), 2, 10000);
    }

    // ---- Re-enrolment by code ----

    void formatsTheCountdown_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        // Minutes are written without padding and seconds with two digits: 900 is 15 times 60 with
        // 0 left, 65 is 1 minute and 5 seconds.
        QTest::newRow("900") << 900 << u"15:00"_s;
        QTest::newRow("65") << 65 << u"1:05"_s;
        QTest::newRow("9") << 9 << u"0:09"_s;
        QTest::newRow("0") << 0 << u"0:00"_s;
    }
    void formatsTheCountdown()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(BiometricChangeOtpFlow::formatTime(seconds), text);
    }

    // The code is asked for once shown; the countdown runs to 0, where the
    // field and the button go off; a code that is not six digits sends
    // nothing.
    void codeCountdownAndRule()
    {
        FakeClock clock;
        // The delay holds the reply back long enough for the busy state and the sending view to be
        // seen.
        server().enqueue(okJson(R"({"success":true,"change_token":"chg-1"})").delayed(200));
        auto *flow = new BiometricChangeOtpFlow(12, kName, auth.get());
        // The page asks for the code by itself once it is shown, so the spy has to be in place
        // before the push.
        QSignalSpy requested(flow, &BiometricChangeOtpFlow::requestEnded);
        open(flow);
        QTRY_VERIFY_WITH_TIMEOUT(flow->isBusy(), 10000);
        QVERIFY(flow->findChild<QWidget *>(u"BiometricChangeSending"_s)->isVisibleTo(flow));
        shot(u"face_change_1_sending"_s);
        QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 1, 10000);
        QCOMPARE(server().countFor(u"/owner/employees/12/biometric/change-request"_s), 1);
        QCOMPARE(flow->statusTitle()->text(), u"Push נשלח למנהל"_s);
        QCOMPARE(flow->statusText()->text(), u"תוקף: 15:00"_s);
        shot(u"face_change_2_code"_s);

        QSignalSpy verified(flow, &BiometricChangeOtpFlow::verifyEnded);
        // The first has six characters but one is a letter, the second has only digits but is one
        // short, so length and content are both tested.
        for (const QString &code : {u"12a456"_s, u"12345"_s}) {
            flow->codeField()->setText(code);
            flow->verifyButton()->click();
            QCOMPARE(lastSnack(), u"הזן קוד בן 6 ספרות"_s);
        }
        // A refused code ends the attempt too, so the signal counts both presses while the server
        // still has only the request for the code.
        QCOMPARE(verified.size(), 2);
        QCOMPARE(server().count(), 1);

        // 900 less 835 seconds leaves 65, shown as 1:05; the fake clock gets there without real
        // waiting.
        clock.advance(835 * 1000);
        QCOMPARE(flow->statusText()->text(), u"תוקף: 1:05"_s);
        QVERIFY(flow->codeField()->isEnabled());
        clock.advance(65 * 1000);
        QCOMPARE(flow->secondsLeft(), 0);
        QCOMPARE(flow->statusTitle()->text(), u"הסשן פג"_s);
        QCOMPARE(flow->statusText()->text(), u"יש להתחיל מחדש"_s);
        QVERIFY(!flow->codeField()->isEnabled());
        QVERIFY(flow->verifyButton()->isDisabledFlag());
        // Time past the end must not take the count below 0.
        clock.advance(5000);
        QCOMPARE(flow->secondsLeft(), 0);
        shot(u"face_change_3_expired"_s);
    }

    // The request still counts as ended when the server fails. Sending view and code area are then
    // both hidden, so no code can be typed for a request that gave no token.
    void failedCodeRequestLeavesTheExplanation()
    {
        server().enqueue(CannedReply::json(500, jsonObject(R"({"code":"server_error"})")));
        auto *flow = new BiometricChangeOtpFlow(12, kName, auth.get());
        QSignalSpy requested(flow, &BiometricChangeOtpFlow::requestEnded);
        open(flow);
        QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 1, 10000);
        QCOMPARE(lastSnack(), u"שגיאה בבקשת קוד OTP מהשרת"_s);
        QVERIFY(!flow->findChild<QWidget *>(u"BiometricChangeCodeArea"_s)->isVisibleTo(flow));
        QVERIFY(!flow->findChild<QWidget *>(u"BiometricChangeSending"_s)->isVisibleTo(flow));
        QVERIFY(flow->findChild<QWidget *>(u"BiometricChangeHow"_s)->isVisibleTo(flow));
    }

    // A wrong code says so; the right one opens the enrolment with the
    // token (no PIN step); once it is saved both pages close with true.
    void goodCodeLeadsToASavedEnrolment()
    {
        FakeFaceLandmarks detector;
        ShotPicker picker;
        server().enqueue(okJson(R"({"success":true,"change_token":"chg-1"})"));
        auto *flow = new BiometricChangeOtpFlow(12, kName, auth.get());
        QSignalSpy requested(flow, &BiometricChangeOtpFlow::requestEnded);
        // This outcome belongs to the code page, not to the enrolment it opens, so it finishes
        // only when the result has been passed back through both.
        const PageResult result = open(flow);
        QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 1, 10000);

        QSignalSpy verified(flow, &BiometricChangeOtpFlow::verifyEnded);
        server().enqueue(CannedReply::json(400, jsonObject(R"({"code":"invalid_otp"})")));
        flow->codeField()->setText(u"654321"_s);
        flow->verifyButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(verified.size(), 1, 10000);
        QCOMPARE(lastSnack(), u"קוד שגוי או פג תוקף"_s);
        // Request 0 asked for the code, so the check of the code is request 1; it carries the
        // token from that first reply.
        QCOMPARE(server().at(1).json.toObject(), jsonObject(R"({"change_token":"chg-1","otp":"654321"})"));

        server().enqueue(okJson(R"({"success":true,"enroll_token":"enr-5"})"));
        // The code is still in the field after the refusal, so pressing again is enough to send it
        // a second time.
        flow->verifyButton()->click();
        BiometricEnrollmentFlow *enrolment = nullptr;
        // The lookup gives null until the enrolment is the top page, so this waits for the new
        // page and keeps its pointer in one step.
        QTRY_VERIFY_WITH_TIMEOUT((enrolment = window->top<BiometricEnrollmentFlow>()), 10000);
        QCOMPARE(enrolment->displayName(), kName);
        sign(enrolment->signaturePad());
        enrolment->consentButton()->click();
        QCOMPARE(enrolment->step(), int(BiometricEnrollmentFlow::captureStep));
        enrolment->captureButton()->click();
        for (int i = 0; i < 3; ++i)
            QVERIFY(answerShot(true));
        QTRY_COMPARE_WITH_TIMEOUT(enrolment->step(), int(BiometricEnrollmentFlow::saveStep), 10000);
        server().enqueue(okJson(R"({"success":true})"));
        enrolment->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(result->finished, 10000);
        QCOMPARE(result->value, std::optional<QVariant>(true));
        // The token from the code check, not the change token, is what the enrolment sends when it
        // saves.
        QCOMPARE(server().requests().constLast().json.toObject().value(u"enroll_token"_s).toString(), u"enr-5"_s);
        // Only the page at the bottom is left, so the enrolment and the code page have both gone.
        QCOMPARE(window->navigator->depth(), 1);
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file and
// not in a header.
NUVELA_TEST_MAIN(TstFaceEnrolmentScreens)
#include "tst_face_enrolment_screens.moc"
