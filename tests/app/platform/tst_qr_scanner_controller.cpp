// The QR scanner over the fake camera: real QR pictures are read, the two
// detection modes report what they should, a stopped camera reports
// nothing, and no camera means no detection.

#include "services/platform/qr_code_reader.h"
#include "services/platform/qr_scanner_controller.h"

#include "support/fake_camera.h"
#include "support/fake_clock.h"
#include "support/qr_test_frames.h"
#include "support/rgb32_frame.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Two texts that differ in their content, so going from one to the other counts as a new code.
const QString kDoorIn = u"{\"v\":\"1\",\"d\":\"1\",\"a\":\"in\",\"s\":\"1430ee57bf4c2d25\"}"_s;
const QString kDoorOut = u"{\"v\":\"1\",\"d\":\"1\",\"a\":\"out\",\"s\":\"57d472f1766fe851\"}"_s;

QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &call : spy)
        out << call.at(0).value<PlatformQrCapture>().text.value_or(u"<none>"_s);
    return out;
}

} // namespace

class TstQrScannerController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsPictures_data()
    {
        QTest::addColumn<CameraFrame>("frame");
        QTest::addColumn<QString>("text");
        const QString hebrew = u"{\"d\":\"1\",\"note\":\"כניסה\"}"_s;
        QTest::newRow("grey") << qrFrame(kDoorIn) << kDoorIn;
        QTest::newRow("colour") << asRgb32(qrFrame(kDoorOut)) << kDoorOut;
        // Letters outside ASCII must survive the way through the code's bytes and back.
        QTest::newRow("Hebrew text") << qrFrame(hebrew, 4) << hebrew;
        QTest::newRow("no code") << emptyFrame() << QString();
        // Width and height still describe the whole picture while only 100 bytes of it are left.
        // The reader has to compare the two and give nothing.
        CameraFrame cut = qrFrame(kDoorIn);
        cut.pixels.truncate(100);
        QTest::newRow("too few pixels") << cut << QString();
    }
    void readsPictures()
    {
        QFETCH(CameraFrame, frame);
        QFETCH(QString, text);
        // An empty cell stands for no result: the reader must return nullopt, not an empty text.
        QCOMPARE(readQrCode(frame), text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    }

    // The staff screen's mode: one report while the code stays in view; the
    // same code again only after another one.
    void noDuplicatesReportsEachCodeOnce()
    {
        // Two times run here. The scanner's intervals follow the fake clock and stand still until
        // advance(), while the fake camera delivers its frames in real time, which is why the test
        // also waits with qWait().
        FakeClock clock;
        // Made before the scanner, which looks for its camera when it is constructed.
        FakeCamera camera;
        camera.interval = std::chrono::milliseconds(20);
        QrScannerController scanner(QrScannerController::DetectionMode::noDuplicates);
        QCOMPARE(camera.lastFacing(), std::optional<CameraFacing>(CameraFacing::back));
        QSignalSpy spy(&scanner, &QrScannerController::detected);
        camera.show(qrFrame(kDoorIn));
        scanner.start();
        QTRY_COMPARE(spy.size(), 1);
        const int seen = camera.framesDelivered();
        // Waits until more frames with the same code have gone by; otherwise a single report could
        // just mean that no further picture came.
        QTRY_VERIFY(camera.framesDelivered() > seen + 5);
        // Far longer than the 250 ms of the normal mode: in this mode time alone does not bring
        // the code back.
        clock.advance(5000);
        QTest::qWait(300);
        QCOMPARE(spy.size(), 1);
        camera.show(qrFrame(kDoorOut));
        QTRY_COMPARE(spy.size(), 2);
        // The first code is reported again because another one came in between: three reports from
        // two codes.
        camera.show(qrFrame(kDoorIn));
        QTRY_COMPARE(spy.size(), 3);
        QCOMPARE(texts(spy), (QStringList{kDoorIn, kDoorOut, kDoorIn}));
    }

    // The parent screen's mode: a code in view is reported again, not more
    // often than every 250 ms.
    void normalModeRepeatsAfterTheInterval()
    {
        FakeClock clock;
        FakeCamera camera;
        camera.interval = std::chrono::milliseconds(20);
        QrScannerController scanner(QrScannerController::DetectionMode::normal);
        QSignalSpy spy(&scanner, &QrScannerController::detected);
        camera.show(qrFrame(kDoorIn));
        scanner.start();
        QTRY_COMPARE(spy.size(), 1);
        // 200 ms is short of the interval. The real wait lets some 15 frames pass at 20 ms each,
        // and none of them may be reported.
        clock.advance(200);
        QTest::qWait(300);
        QCOMPARE(spy.size(), 1);
        // 200 + 60 = 260 ms since the first report, past the 250, so the next frame with the code
        // is reported.
        clock.advance(60);
        QTRY_COMPARE(spy.size(), 2);
        QCOMPARE(texts(spy), (QStringList{kDoorIn, kDoorIn}));
    }

    void stoppedOrMissingCameraReportsNothing()
    {
        FakeCamera camera;
        QrScannerController scanner(QrScannerController::DetectionMode::normal);
        QSignalSpy spy(&scanner, &QrScannerController::detected);
        scanner.start();
        QVERIFY(scanner.camera()->isRunning());
        scanner.stop();
        // The code is shown after the stop, so any report would come from a camera still running.
        camera.show(qrFrame(kDoorIn));
        QTest::qWait(300);
        QCOMPARE(spy.size(), 0);
        QCOMPARE(camera.runningCount(), 0);

        camera.present = false;
        // A second scanner, as the first has found its camera already. It must end in the noCamera
        // state, with no torch and no reports, and start() must not fail.
        QrScannerController without(QrScannerController::DetectionMode::normal);
        QSignalSpy none(&without, &QrScannerController::detected);
        without.start();
        QCOMPARE(without.camera()->state(), CameraSource::State::noCamera);
        QVERIFY(!without.toggleTorch());
        QTest::qWait(200);
        QCOMPARE(none.size(), 0);
    }

    // The torch switches only while the camera runs and has one.
    void torch()
    {
        FakeCamera camera;
        QrScannerController scanner(QrScannerController::DetectionMode::noDuplicates);
        // Not started yet, so there is nothing to switch and the answer is false.
        QVERIFY(!scanner.toggleTorch());
        scanner.start();
        QVERIFY(scanner.toggleTorch());
        QVERIFY(scanner.camera()->torchOn());
        scanner.stop();
        // Stopping the camera puts the torch out as well; nobody has to toggle it back.
        QVERIFY(!scanner.camera()->torchOn());
        // From here on the camera runs but has no torch, the other reason for a refusal.
        camera.torch = false;
        scanner.start();
        QVERIFY(!scanner.toggleTorch());
    }

    // Without any camera installed (a program without the Qt camera), a
    // source says there is none.
    void noFactoryMeansNoCamera()
    {
        // No FakeCamera exists in this test, so nothing provides a camera to the source.
        QrScannerController scanner(QrScannerController::DetectionMode::normal);
        scanner.start();
        QCOMPARE(scanner.camera()->state(), CameraSource::State::noCamera);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstQrScannerController)
#include "tst_qr_scanner_controller.moc"
