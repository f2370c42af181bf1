// The selfie camera over the fake camera and the real face detector:
// detections at most every 250 ms, the shutter only with a face in view
// (and what it says without one), the picture it closes with, the torch,
// and the no-camera view.

#include "screens/employee/attendance/in_app_selfie_camera_screen.h"
#include "theme/theme.h"

#include "support/face_test_frames.h"
#include "support/fake_camera.h"
#include "support/fake_clock.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Runs the selfie camera screen on a fake clock and a fake camera, with frames handed to
// onCameraImage() by the tests, so that detection times and the picture's file name can be known
// exactly. init() sets these up before open() creates the screen, and cleanup() removes the window
// first and the clock last. Detection finishes within the onCameraImage() call, so its effects are
// checked right after it. The value the screen closes with arrives in answer through a coroutine.
class TstInAppSelfieCameraScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeClock> clock;
    // Neither the clock nor the camera is passed to the screen, so both have to exist before
    // open() and stay until the window is gone.
    std::unique_ptr<FakeCamera> camera;
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<NavigatorWindow> window;
    // Three states: no value while the screen is open, an invalid QVariant when it closed without
    // a picture, and otherwise the picture's path.
    std::shared_ptr<std::optional<QVariant>> answer;

    InAppSelfieCameraScreen *open()
    {
        window = std::make_unique<NavigatorWindow>(nullptr, QSize(420, 760));
        auto *screen = new InAppSelfieCameraScreen(u"צלם/י סלפי לאימות נוכחות"_s, folder->path());
        answer = std::make_shared<std::optional<QVariant>>();
        // The coroutine outlives this temporary lambda, so it takes its pointers as parameters,
        // which are copied into its frame, and not as captures.
        [](Navigator *navigator, QWidget *page, std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<> {
            *out = co_await navigator->push(page, RouteSettings(u"/in-app-selfie-camera"_s));
        }(window->navigator, screen, answer);
        // Wrapped in a lambda because a failing QVERIFY returns without a value, while open() has
        // to return the screen.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(window->root.get())); }();
        return screen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            AppTheme::apply(app, 1.0);
    }
    void init()
    {
        clock = std::make_unique<FakeClock>();
        camera = std::make_unique<FakeCamera>();
        // The test hands the pictures over itself.
        camera->interval = std::chrono::hours(1);
        bridge = std::make_unique<RecordingUiBridge>();
        folder = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        window.reset();
        // Widgets waiting for deletion go now, while the folder, camera and clock are still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        folder.reset();
        bridge.reset();
        camera.reset();
        clock.reset();
    }

    // Frames 100 ms apart: those at 0, 300 and 600 ms are analysed.
    void detectsAtMostEvery250ms()
    {
        InAppSelfieCameraScreen *screen = open();
        QVERIFY(screen->showsViewfinder());
        // Taken before the first frame and from the same clock the screen uses, so the collected
        // times start at 0.
        const qint64 start = clock->now().toMSecsSinceEpoch();
        QList<qint64> analysed;
        // The gap is counted from the last analysed frame: 100 and 200 fall short of 250, 300 is
        // enough, the next is due from 550 and so falls on 600, and 700 is again too early.
        for (int i = 0; i < 8; ++i) {
            const int before = screen->detectionsRun();
            screen->onCameraImage(noFaceFrame());
            // A skipped frame leaves the counter as it was; only a counted run gives a time to
            // collect.
            if (screen->detectionsRun() > before)
                analysed.append(screen->lastDetectionMs() - start);
            clock->advance(100);
        }
        QCOMPARE(analysed, (QList<qint64>{0, 300, 600}));
    }

    void shutterWaitsForAFace()
    {
        InAppSelfieCameraScreen *screen = open();
        screen->onCameraImage(noFaceFrame());
        QVERIFY(!screen->faceDetected());
        QVERIFY(!screen->shutterButton()->isEnabled());
        QCOMPARE(screen->statusLabel()->text(), u"מקם/י את הפנים בתוך המסגרת"_s);
        // Called directly because a disabled button ignores clicks: capture() has to refuse by
        // itself when no face is in view.
        screen->capture();
        QCOMPARE(bridge->snacks, QStringList{u"לא זוהו פנים. ודא/י שהפנים בתוך המסגרת."_s});
        // A refused shot neither closes the screen nor leaves a file behind.
        QVERIFY(!answer->has_value());
        QVERIFY(QDir(folder->path()).isEmpty());

        // More than 250 ms after the last analysed frame. Without this step the face frame would
        // be skipped and no face reported.
        clock->advance(300);
        screen->onCameraImage(faceFrame());
        QVERIFY(screen->faceDetected());
        QVERIFY(screen->shutterButton()->isEnabled());
        QCOMPARE(screen->statusLabel()->text(), u"פנים זוהו — אפשר לצלם"_s);
        saveShot(window->root.get(), u"selfie_camera_face_found"_s);

        // The file name carries the time of the shot. The fake clock stands still during the
        // click, so the time read here is the one in the name.
        const qint64 at = clock->now().toMSecsSinceEpoch();
        screen->shutterButton()->click();
        QTRY_VERIFY(answer->has_value());
        const QString path = answer->value().toString();
        QCOMPARE(QFileInfo(path).fileName(), u"nuvela_selfie_%1.jpg"_s.arg(at));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder->path()).absoluteFilePath());
        // Reading the file back shows that it holds a real picture; a missing or broken one would
        // give an empty size.
        QCOMPARE(QImage(path).size(), QSize(480, 360));
    }

    void flashLightsTheTorch()
    {
        InAppSelfieCameraScreen *screen = open();
        // The tooltip names what the next click does, not the current state: it offers to switch
        // on while the torch is off.
        QCOMPARE(screen->flashButton()->toolTip(), u"הדלק פלאש"_s);
        screen->flashButton()->click();
        QVERIFY(screen->flashOn());
        // The screen's own flag and the camera's torch are checked separately, since the flag
        // alone doesn't show that the camera was told.
        QVERIFY(screen->camera()->torchOn());
        QCOMPARE(screen->flashButton()->toolTip(), u"כבה פלאש"_s);
        screen->flashButton()->click();
        QVERIFY(!screen->camera()->torchOn());
    }

    void noCameraShowsTheErrorView_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text");
        QTest::newRow("no camera") << false << u"לא ניתן לפתוח את המצלמה: לא נמצאה מצלמה במחשב"_s;
        QTest::newRow("camera fails") << true << u"לא ניתן לפתוח את המצלמה: המצלמה לא הופעלה"_s;
    }
    void noCameraShowsTheErrorView()
    {
        QFETCH(bool, present);
        QFETCH(QString, text);
        // Set before open(), because the screen starts the camera as it opens. With present true
        // the camera exists but fails to start; with false there is none to fail.
        camera->present = present;
        camera->failing = present;
        InAppSelfieCameraScreen *screen = open();
        QTRY_VERIFY(screen->errorView()->isVisible());
        QCOMPARE(screen->errorLabel()->text(), text);
        QVERIFY(!screen->showsViewfinder());
        if (!present)
            saveShot(window->root.get(), u"selfie_camera_no_camera"_s);
        screen->errorCloseButton()->click();
        QTRY_VERIFY(answer->has_value());
        // The screen did close, so the optional has a value, but the QVariant in it is invalid: no
        // picture was taken.
        QVERIFY(!answer->value().isValid());
    }
};

NUVELA_TEST_MAIN(TstInAppSelfieCameraScreen)
#include "tst_in_app_selfie_camera_screen.moc"
