// The staff member's QR attendance screen over the fake camera and a
// scripted backend: what a scanned code sends or which scan text it gives,
// one mark for two quick detections, the success view and "סיום", a
// refusal's banner and the camera's restart, a mark nothing kept, and the
// view without a camera.

#include "screens/employee/attendance/qr_attendance_screen.h"
#include "theme/theme.h"
#include "widgets/attendance/platform_qr_scanner.h"
#include "widgets/attendance/qr_mark_success_view.h"
#include "widgets/attendance/qr_scan_layers.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/media/media_engine.h"
#include "widgets/platform/qt_camera_source.h"

#include "support/qr_screen_fixture.h"
#include "support/qr_test_frames.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Drives the QR attendance screen with codes drawn as camera frames or passed straight to
// handleCapture(), against replies queued on the fixture's server. A code that passes the screen's
// checks becomes one request and then the success view; one that fails them gives a banner, no
// request and a camera restart timed on the fake clock. init() builds a new fixture for an
// employee of daycare 12, the number the codes are measured against. open() sets the screen
// pointer that the helpers and tests use, so it has to come first in each test that reads the
// screen.
const QString kDaycare12In = u"{\"v\":\"1\",\"d\":\"12\",\"a\":\"in\",\"s\":\"x\"}"_s;

// The status follows the direction: "in" gives arrived and anything else gives left.
CannedReply saved(const QString &direction)
{
    return CannedReply::json(200,
                             QJsonObject{{u"success"_s, true},
                                         {u"direction"_s, direction},
                                         {u"status"_s, direction == u"in" ? u"arrived"_s : u"left"_s}});
}

} // namespace

class TstQrAttendanceScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<QrScreenFixture> qr;
    // Does not own the page, and turns null by itself once the page is deleted.
    QPointer<QrAttendanceScreen> screen;

    void open(int width = 420) { screen = qr->open<QrAttendanceScreen>(width); }
    // Empty while the banner is hidden, so text left over in a hidden banner doesn't count as
    // shown.
    QString bannerText() const
    {
        return screen->errorBanner()->isVisible() ? screen->errorBanner()->label()->text() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            AppTheme::apply(app, 1.0);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    void init()
    {
        qr = std::make_unique<QrScreenFixture>(u"employee"_s);
        // The scan rows rest on this number: a code for 12 is accepted, one for 13 refused. If the
        // check fails here, QtTest doesn't run the test itself.
        QCOMPARE(qr->auth->daycareId(), std::optional<qint64>(12));
    }
    void cleanup() { qr.reset(); }

    void scans_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error"); // empty: the mark is sent
        QTest::addColumn<QString>("direction"); // what is sent
        QTest::addColumn<QString>("title");
        QTest::newRow("daycare 12's arrival code") << kDaycare12In << QString() << u"in"_s << u"כניסה נרשמה!"_s;
        // Version and daycare come as numbers here and as strings in the row above. Both forms are
        // accepted, and both send daycare_id as the number 12.
        QTest::newRow("departure, d as a number")
            << u"{\"v\":1,\"d\":12,\"a\":\"out\",\"s\":\"x\"}"_s << QString() << u"out"_s << u"יציאה נרשמה!"_s;
        // Complete and well formed; only the daycare differs from the session's 12.
        QTest::newRow("another daycare") << u"{\"v\":\"1\",\"d\":\"13\",\"a\":\"in\",\"s\":\"x\"}"_s
                                         << u"קוד QR שייך למעון אחר"_s << QString() << QString();
        // A missing field has its own "damaged" text, unlike the two rows below, which share the
        // "not valid" one.
        QTest::newRow("no signature") << u"{\"v\":\"1\",\"d\":\"12\",\"a\":\"in\"}"_s << u"קוד QR פגום"_s << QString()
                                      << QString();
        QTest::newRow("version 2") << u"{\"v\":2,\"d\":\"12\",\"a\":\"in\",\"s\":\"x\"}"_s
                                   << u"קוד QR לא חוקי — נסה/י קוד אחר"_s << QString() << QString();
        QTest::newRow("not a payload") << u"https://example.org"_s << u"קוד QR לא חוקי — נסה/י קוד אחר"_s << QString()
                                       << QString();
    }
    void scans()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        QFETCH(QString, direction);
        QFETCH(QString, title);
        FakeClock &clock = qr->fx.clock;
        // Queued for the refused rows as well. If a mark were wrongly sent there, it would succeed
        // and the request count would show it.
        qr->fx.server.enqueue(saved(direction));
        open();
        QCOMPARE(screen->torchButton()->toolTip(), u"פנס"_s);
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"סריקת QR לסימון"_s);
        // Shown as a picture, so the code passes through the camera and the decoder before the
        // screen handles it.
        qr->camera->show(qrFrame(code));
        if (error.isEmpty()) {
            QTRY_VERIFY(screen->successView());
            QCOMPARE(qr->fx.server.countFor(u"/attendance/qr-mark"_s), 1);
            const QJsonObject body = qr->fx.server.last().json.toObject();
            // The whole body is compared: the code's "s" travels unchanged as the signature, and
            // its version is not sent.
            QCOMPARE(body, (QJsonObject{{u"daycare_id"_s, 12}, {u"direction"_s, direction}, {u"signature"_s, u"x"_s}}));
            QCOMPARE(screen->successView()->titleLabel()->text(), title);
            QCOMPARE(screen->successView()->messageLabel()->text(), u"הסימון נשמר בהצלחה"_s);
            // After a success the scanner is removed and no camera is left running behind the
            // result.
            QVERIFY(!screen->scannerSurface());
            QCOMPARE(qr->camera->runningCount(), 0);
            return;
        }
        QTRY_COMPARE(bannerText(), error);
        // A refused code must not leave the screen busy, or later scans would be ignored.
        QVERIFY(!screen->isProcessing());
        QCOMPARE(qr->fx.server.countFor(u"/attendance/qr-mark"_s), 0);
        // The camera stopped for the scan and starts again 1500 ms later; the
        // same code left in view is not reported again.
        QCOMPARE(qr->camera->runningCount(), 0);
        // 1400 ms is still too early and 100 more make 1500, so the delay is pinned from both
        // sides.
        clock.advance(1400);
        QCOMPARE(qr->camera->runningCount(), 0);
        clock.advance(100);
        QCOMPARE(qr->camera->runningCount(), 1);
        // A real wait, not the fake clock: the restarted camera needs time to deliver the code
        // still in view, and something that should not happen can't be polled for.
        QTest::qWait(300);
        QCOMPARE(bannerText(), error);
        QVERIFY(!screen->successView());
    }

    void twoQuickDetectionsSendOneMark()
    {
        // The delay keeps the first mark under way while the second detection arrives.
        qr->fx.server.enqueue(saved(u"in"_s).delayed(200));
        open();
        // Called directly so that both detections come before the event loop runs again. The
        // screen is already busy when the first call returns, and that is what makes it drop the
        // second.
        screen->handleCapture(PlatformQrCapture{kDaycare12In});
        QVERIFY(screen->isProcessing());
        QVERIFY(screen->processingLayer()->isVisible());
        screen->handleCapture(PlatformQrCapture{kDaycare12In});
        QTRY_VERIFY(screen->successView());
        QCOMPARE(qr->fx.server.countFor(u"/attendance/qr-mark"_s), 1);
        saveShot(qr->window->root.get(), u"qr_attendance_success"_s);
        // "סיום" closes the page with true; nothing is handled after a result.
        screen->handleCapture(PlatformQrCapture{kDaycare12In});
        screen->successView()->doneButton()->click();
        QTRY_VERIFY(qr->answer->closed);
        QCOMPARE(qr->answer->value, QVariant(true));
        // Still one: the detection handed over after the result sent nothing.
        QCOMPARE(qr->fx.server.countFor(u"/attendance/qr-mark"_s), 1);
    }

    void refusalShowsItsTextAndScanningGoesOn()
    {
        // Replies are taken in order: the first scan gets this refusal, the second the saved
        // departure.
        qr->fx.server.enqueue(CannedReply::json(409,
                                                QJsonObject{{u"code"_s, u"already_marked"_s},
                                                            {u"message"_s, u"כבר נרשמה כניסה היום."_s},
                                                            {u"data"_s, QJsonObject{{u"status"_s, 409}}}}));
        qr->fx.server.enqueue(saved(u"out"_s));
        open(500);
        qr->camera->show(qrFrame(kDaycare12In));
        QTRY_COMPARE(bannerText(), u"כבר נרשמה כניסה היום."_s);
        saveShot(qr->window->root.get(), u"qr_attendance_refused_500"_s);
        // Brings the camera back; until then a new frame would reach no running scanner.
        qr->fx.clock.advance(1500);
        QCOMPARE(qr->camera->runningCount(), 1);
        // A different code from the first, because the same one left in view would not be reported
        // again.
        qr->camera->show(qrFrame(u"{\"v\":\"1\",\"d\":\"12\",\"a\":\"out\",\"s\":\"x\"}"_s));
        QTRY_VERIFY(screen->successView());
        QCOMPARE(screen->successView()->titleLabel()->text(), u"יציאה נרשמה!"_s);
        // The success also takes away the banner of the earlier refusal.
        QVERIFY(!screen->errorBanner()->isVisible());
    }

    // Offline, the desktop keeps nothing: the screen says the mark was not
    // saved and never shows it as saved.
    void unsavedMarkIsAFailure()
    {
        // Set before the scan, so the mark is stopped on the device. No reply is queued, since no
        // request may go out.
        qr->attendance->setOnlineCheck([] { return false; });
        open();
        qr->camera->show(qrFrame(kDaycare12In));
        QTRY_COMPARE(bannerText(), u"אין חיבור לרשת — הרישום לא נשמר. יש לנסות שוב כשהחיבור יחזור."_s);
        QVERIFY(!screen->successView());
        // No result is kept either, so the screen doesn't count as finished.
        QVERIFY(!screen->result());
        QCOMPARE(qr->fx.server.countFor(u"/attendance/qr-mark"_s), 0);
    }

    void withoutACameraItsViewShows()
    {
        // Has to be set before open(), because the camera is looked for as the page opens. Without
        // one, the viewfinder is hidden and the torch button disabled.
        qr->camera->present = false;
        open(500);
        QVERIFY(screen->scannerSurface()->showsError());
        QVERIFY(screen->scannerSurface()->errorView()->isVisible());
        QCOMPARE(screen->scannerSurface()->errorTitle()->text(), u"לא נמצאה מצלמה"_s);
        QVERIFY(!screen->viewfinder()->isVisible());
        QVERIFY(!screen->torchButton()->isEnabled());
        saveShot(qr->window->root.get(), u"qr_attendance_no_camera_500"_s);
        // The back arrow closes the page without a value.
        QVERIFY(screen->appBar()->backButton()->isVisible());
        screen->appBar()->backButton()->click();
        QTRY_VERIFY(qr->answer->closed);
        // An invalid QVariant tells this way out apart from the true that the done button gives.
        QVERIFY(!qr->answer->value.isValid());
    }

    // The program's own camera (through the media library the build put
    // next to the application file) on a machine without one, as under
    // scripts/run here: the scanner's no-camera view.
    void qtCameraWithoutADevice()
    {
        media_engine::Engine *media = media_engine::engine();
        // Stops here with a message when the library is missing; the next line would otherwise use
        // a null pointer.
        QVERIFY2(media, "the media library did not load");
        // The no-camera view can be expected only where there is no camera, so elsewhere the test
        // is skipped, not failed.
        if (media->hasCamera())
            QSKIP("this machine has a camera");
        // The fake goes first and the Qt source is installed after it, so that the screen opened
        // next gets the program's own camera.
        qr->camera.reset();
        installQtCameraSource();
        open();
        QTRY_VERIFY(screen->scannerSurface()->showsError());
        QCOMPARE(screen->scanner()->camera()->state(), CameraSource::State::noCamera);
        // The factory is static and would otherwise stay in place for the tests that follow.
        CameraSource::setFactory({});
    }

    void scanningLooks()
    {
        for (int width : {500, 1400}) {
            open(width);
            // Daycare 99 is not the session's 12, so even when this code is read, no mark is sent
            // and the viewfinder stays.
            qr->camera->show(qrFrame(u"{\"v\":\"1\",\"d\":\"99\",\"a\":\"in\",\"s\":\"x\"}"_s));
            QTRY_VERIFY(qr->camera->framesDelivered() > 0);
            QVERIFY(screen->viewfinder()->isVisible());
            QVERIFY(screen->viewfinder()->isSweeping());
            // The same 260 by 260 at both widths: the frame doesn't grow with the window.
            QCOMPARE(screen->viewfinder()->frameRect().size(), QSize(260, 260));
            QVERIFY(screen->viewfinder()->hintLabel()->text().startsWith(u"כוון/י את המצלמה"_s));
            // The code is taken out of view before the picture is saved, and the window is closed
            // so that the next width starts with a new page.
            qr->camera->clear();
            saveShot(qr->window->root.get(), u"qr_attendance_scanning_%1"_s.arg(width));
            qr->closeWindow();
        }
    }
};

NUVELA_TEST_MAIN(TstQrAttendanceScreen)
#include "tst_qr_attendance_screen.moc"
