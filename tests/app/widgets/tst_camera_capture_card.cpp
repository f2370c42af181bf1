// The desktop picker's camera: the capture card over the back camera, what
// "צלם" writes (a JPEG within the limits, in the owner-only capture folder),
// "ביטול", and the image file it offers when there is no camera.

#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/navigator.h"
#include "widgets/platform/camera_capture_card.h"
#include "widgets/platform/image_picker.h"
#include "widgets/platform/qt_camera_source.h"

#include "support/fake_camera.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

// Plays the camera pick from start to answer with a fake camera in place of a device.
// pickFromCamera() opens a window and starts the pick as a task; the test then feeds a picture
// with camera->show(), presses buttons on the capture card, and waits for the task to finish
// before it reads the answer. init() makes the fake camera before any pick starts, and cleanup()
// ends the window before the camera. The declaration below lets ImagePickLimits travel through the
// test data tables; it stands at global scope because the macro specialises a Qt template.
Q_DECLARE_METATYPE(nuvela::ImagePickLimits)

namespace {

// A 1600 by 1200 picture: a sky over a lawn, a sun in the corner.
CameraFrame scene()
{
    // The expected sizes rest on this one: 1600 by 1200 is 4 to 3, so the limits in the data rows
    // scale it to whole numbers.
    QImage picture(1600, 1200, QImage::Format_RGB32);
    picture.fill(QColor(0x87, 0xCE, 0xEB));
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 800, 1600, 400), QColor(0x4C, 0xAF, 0x50));
    painter.setBrush(QColor(0xFF, 0xC1, 0x07));
    painter.drawEllipse(QPoint(1300, 250), 150, 150);
    return frameOfImage(picture);
}

ImagePickLimits limitsOf(std::optional<int> width, std::optional<int> height, std::optional<int> quality)
{
    ImagePickLimits limits;
    limits.maxWidth = width;
    limits.maxHeight = height;
    limits.quality = quality;
    return limits;
}

// Gives the file names alone, so a list taken before a pick can be compared with one taken after
// it.
QStringList capturesOnDisk()
{
    return QDir(CameraCaptureCard::captureFolder()).entryList(QDir::Files);
}

} // namespace

class TestCameraCaptureCard : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeCamera> camera;
    std::unique_ptr<NavigatorWindow> window;

    // The desktop picker's camera, started over the window's first page.
    std::shared_ptr<Outcome<std::optional<PickedImage>>> pickFromCamera(ImagePickLimits limits = {})
    {
        // Replaces the window of an earlier pick. It is kept in a member because card() and
        // button() look the card up through it.
        window = std::make_unique<NavigatorWindow>(nullptr, QSize(420, 760));
        // QVERIFY returns without a value when it fails, which this function's return type does
        // not allow, so it runs inside a lambda that returns nothing.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(window->root.get())); }();
        return startTask(ImagePicker::instance().pick(window->navigator->pageAt(0), ImageSource::camera, limits));
    }
    CameraCaptureCard *card() const { return window ? window->top<CameraCaptureCard>() : nullptr; }
    // Looks the card up anew on each call and gives null when there is none, so the result must be
    // checked or the card waited for first.
    QPushButton *button(const QString &name) const { return card() ? card()->findChild<QPushButton *>(name) : nullptr; }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<ImagePickLimits>();
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            AppTheme::apply(app, 1.0);
    }
    void init()
    {
        camera = std::make_unique<FakeCamera>();
        camera->interval = std::chrono::milliseconds(50);
    }
    void cleanup()
    {
        window.reset();
        // Widgets waiting on deleteLater() are destroyed here, while the camera still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        camera.reset();
    }

    // "צלם" waits for the first picture, then writes it as a JPEG scaled
    // down (never up) to the limits, readable by the owner alone, and
    // answers it as the picker's own file; the camera stops.
    void captureWritesAJpegWithinTheLimits_data()
    {
        QTest::addColumn<ImagePickLimits>("limits");
        QTest::addColumn<QSize>("size");
        // Half the width, 800 of 1600, halves the height too: 1200 becomes 600.
        QTest::newRow("width 800, quality 70") << limitsOf(800, std::nullopt, 70) << QSize(800, 600);
        // The height decides: 300 is a quarter of 1200, so the width becomes 1600 / 4 = 400, well
        // below 2048.
        QTest::newRow("height 300 under a wide width") << limitsOf(2048, 300, 85) << QSize(400, 300);
        QTest::newRow("no limits") << ImagePickLimits{} << QSize(1600, 1200);
        QTest::newRow("limits above the picture") << limitsOf(4000, 4000, 100) << QSize(1600, 1200);
    }
    void captureWritesAJpegWithinTheLimits()
    {
        QFETCH(ImagePickLimits, limits);
        QFETCH(QSize, size);
        // Collects the snacks during this test; the list must still be empty at the end, as a
        // successful capture shows no message.
        RecordingUiBridge bridge;
        const auto run = pickFromCamera(limits);
        QTRY_VERIFY_WITH_TIMEOUT(card(), 10000);
        QCOMPARE(camera->lastFacing(), std::optional<CameraFacing>(CameraFacing::back));
        QPushButton *shoot = button(u"CameraCaptureShoot"_s);
        QVERIFY(shoot && shoot->isVisible());
        QVERIFY(!button(u"CameraCaptureChooseFile"_s)->isVisible());
        // Nothing to take before the first picture.
        QVERIFY(!shoot->isEnabled());
        // Called directly, because a click on a disabled button does nothing. Without a picture
        // the call must leave the task unfinished.
        card()->capture();
        QVERIFY(!run->finished);
        camera->show(scene());
        QTRY_VERIFY_WITH_TIMEOUT(shoot->isEnabled(), 10000);
        // One row is enough for the screenshot; the others would save under the same name again.
        if (qstrcmp(QTest::currentDataTag(), "no limits") == 0)
            saveShot(window->root.get(), u"camera-capture-card"_s);
        shoot->click();
        QTRY_VERIFY_WITH_TIMEOUT(run->finished, 10000);
        QVERIFY(run->ok());
        // There are two layers: the outcome's value is there once the task has succeeded, and that
        // value is itself optional, empty for a cancelled pick. Hence the double dereference
        // below.
        QVERIFY(run->value->has_value());
        const PickedImage picked = **run->value;
        QVERIFY(picked.temporary);
        QCOMPARE(QFileInfo(picked.path).absolutePath(),
                 QFileInfo(CameraCaptureCard::captureFolder()).absoluteFilePath());
        QImageReader reader(picked.path);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), size);
        // Holds the permission bits of group and others. Masking with it must leave nothing, for
        // the file and for its folder alike.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(QFile::permissions(picked.path).testFlag(QFileDevice::ReadOwner));
        QCOMPARE(QFile::permissions(picked.path) & others, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(CameraCaptureCard::captureFolder()) & others, QFileDevice::Permissions());
        QCOMPARE(camera->runningCount(), 0);
        // Waited for, since the card may leave the navigator a little after the task has finished.
        QTRY_COMPARE_WITH_TIMEOUT(window->navigator->depth(), 1, 10000);
        QVERIFY(bridge.snacks.isEmpty());
        // Removes the capture, so the folder does not fill up from one run to the next.
        QFile::remove(picked.path);
    }

    // "ביטול" answers nothing and leaves no file behind.
    void cancelAnswersNothing()
    {
        // Listed before the pick, so files that already lie in the folder do not fail the
        // comparison.
        const QStringList before = capturesOnDisk();
        const auto run = pickFromCamera(limitsOf(2048, std::nullopt, 85));
        QTRY_VERIFY_WITH_TIMEOUT(card(), 10000);
        camera->show(scene());
        QTRY_VERIFY_WITH_TIMEOUT(button(u"CameraCaptureShoot"_s)->isEnabled(), 10000);
        button(u"CameraCaptureCancel"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(run->finished, 10000);
        QVERIFY(run->ok());
        // Cancelling is a success with an empty answer, not an error.
        QCOMPARE(*run->value, std::nullopt);
        QCOMPARE(capturesOnDisk(), before);
        QCOMPARE(camera->runningCount(), 0);
        QCOMPARE(window->navigator->depth(), 1);
    }

    // No camera, or one that fails: the no-camera text and "בחירת קובץ" in
    // place of "צלם"; it opens the image file dialog, whose file comes back
    // as the user's own.
    void noCameraOffersAFile_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("no camera") << false;
        QTest::newRow("a camera that fails") << true;
    }
    void noCameraOffersAFile()
    {
        QFETCH(bool, present);
        camera->present = present;
        // One column drives both flags: false gives no camera at all, true a camera that is there
        // but fails. Both rows must reach the same card state.
        camera->failing = present;
        QTemporaryDir dir;
        const QString file = dir.filePath(u"scene.png"_s);
        QVERIFY(imageOfFrame(scene()).save(file));

        const auto run = pickFromCamera(limitsOf(2048, std::nullopt, 85));
        QTRY_VERIFY_WITH_TIMEOUT(card() && card()->showsNoCamera(), 10000);
        auto *text = card()->findChild<QLabel *>(u"CameraCaptureNoCameraText"_s);
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->text(), u"צילום במצלמה אינו זמין במחשב זה"_s);
        QVERIFY(!button(u"CameraCaptureShoot"_s)->isVisible());
        QPushButton *choose = button(u"CameraCaptureChooseFile"_s);
        QVERIFY(choose && choose->isVisible());
        QCOMPARE(qobject_cast<CustomButton *>(choose)->label(), u"בחירת קובץ"_s);
        if (!present)
            saveShot(window->root.get(), u"camera-capture-no-camera"_s);
        choose->click();

        QFileDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = window->root->findChild<QFileDialog *>()) && dialog->isVisible(), 10000);
        // The card is already gone while the dialog is open: only the first page is left in the
        // navigator.
        QCOMPARE(window->navigator->depth(), 1);
        dialog->selectFile(file);
        // Emitted by hand, as nobody accepts the dialog in a test; the pick is expected to finish
        // with the file this signal carries.
        Q_EMIT dialog->fileSelected(file);
        QTRY_VERIFY_WITH_TIMEOUT(run->finished, 10000);
        QVERIFY(run->ok());
        QVERIFY(run->value->has_value());
        QCOMPARE((*run->value)->path, file);
        QVERIFY(!(*run->value)->temporary);
        if (dialog)
            dialog->close();
    }
};

NUVELA_TEST_MAIN(TestCameraCaptureCard)
#include "tst_camera_capture_card.moc"
