// The parent's emergency button over a host: its corner, the drag bounds,
// folding and unfolding; the quick-dial sheet's cells and video call; and
// the personal photo record, which deletes only a file the capture made.

#include "services/owner/emergency_dial.h"
#include "theme/theme.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"
#include "widgets/parent/parent_global_distress_fab.h"
#include "widgets/platform/image_picker.h"
#include "widgets/shell/emergency_quick_dial.h"

#include "support/fake_image_picker.h"
#include "support/fake_url_launcher.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

class TestParentDistressFab : public QObject {
    Q_OBJECT

    std::unique_ptr<Navigator> nav;
    QWidget *page = nullptr;
    ParentGlobalDistressFab *fab = nullptr;

    BottomSheet *openSheet()
    {
        fab->dialButton()->click();
        return qobject_cast<BottomSheet *>(nav->currentPage());
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::apply(qApp, 1.0); }
    void init()
    {
        nav = std::make_unique<Navigator>();
        nav->setLayoutDirection(Qt::RightToLeft);
        page = new QWidget;
        nav->push(page, {u"home"_s});
        nav->resize(400, 800);
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
        // Signed out: the video call then records nothing with the backend.
        fab = new ParentGlobalDistressFab(page, [] { return std::optional<QString>(); });
        fab->show();
    }
    void cleanup()
    {
        setDistressPhotoSharerForTests({});
        nav.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Bottom-left, 12 from both edges; a drag past a bound stops there.
    void dragStopsAtTheBounds()
    {
        QCOMPARE(fab->geometry(), QRect(12, 800 - 12 - 76, 76, 76));
        QVERIFY(fab->isPulsing());
        fab->dragBy(QPointF(1000, -2000)); // right and up
        QCOMPARE(fab->dragOffset(), QPointF(300, 604));
        QCOMPARE(fab->geometry().right() + 1, 400 - 12);
        QCOMPARE(fab->geometry().top(), 108);
        fab->dragBy(QPointF(-50, 30));
        QCOMPARE(fab->dragOffset(), QPointF(250, 574));
        fab->dragBy(QPointF(-1000, 3000));
        QCOMPARE(fab->dragOffset(), QPointF(0, 0));

        // A real drag over the button moves it and is not a tap.
        QTest::mousePress(fab, Qt::LeftButton, {}, QPoint(30, 30));
        QTest::mouseMove(fab, QPoint(90, -10));
        QTest::mouseRelease(fab, Qt::LeftButton, {}, QPoint(90, -10));
        QVERIFY(fab->dragOffset().x() > 0);
        QCOMPARE(nav->depth(), 1);
        saveShot(nav.get(), u"parent-distress-fab"_s);
    }

    // The endless pulse repaints the box: nothing in it may carry a graphics
    // effect (each frame of one would walk the whole window).
    void pulseRepaintsNoGraphicsEffect()
    {
        QVERIFY(fab->isPulsing());
        QVERIFY(!fab->graphicsEffect());
        for (QWidget *child : fab->findChildren<QWidget *>())
            QVERIFY2(!child->graphicsEffect(), qPrintable(child->objectName()));
    }

    // The pulse wakes only while a frame of it can be seen: it rests while
    // the window is minimised and goes on once restored; under an opaque
    // widget it looks again only once a sweep.
    void pulseRestsWhileUnseen()
    {
        const auto wakesForFrames = [this] {
            return fab->nextPulseWakeMs() >= 0 && fab->nextPulseWakeMs() < DistressFab::kPulseMs / 2;
        };
        QVERIFY(wakesForFrames());
        nav->showMinimized();
        QTRY_COMPARE(fab->nextPulseWakeMs(), -1);
        QVERIFY(fab->isPulsing());
        nav->showNormal();
        QTRY_VERIFY(wakesForFrames());

        auto *cover = new QWidget(page);
        cover->setAutoFillBackground(true);
        cover->setGeometry(page->rect());
        cover->show();
        cover->raise();
        QTRY_VERIFY(fab->nextPulseWakeMs() > DistressFab::kPulseMs / 2);
        cover->setGeometry(0, 0, 400, 200); // the button shows again below it
        QTRY_VERIFY(wakesForFrames());
        fab->collapseButton()->click();
        QCOMPARE(fab->nextPulseWakeMs(), -1);
    }

    void foldAndUnfold()
    {
        fab->dragBy(QPointF(100, -100));
        fab->collapseButton()->click();
        QVERIFY(fab->isCollapsed());
        QVERIFY(!fab->isPulsing());
        QVERIFY(fab->expandButton()->isVisible());
        QCOMPARE(fab->x(), 0);
        QCOMPARE(fab->geometry().bottom() + 1, 800 - 96);
        QCOMPARE(fab->expandButton()->accessibleName(), u"הרחבת כפתור מצוקה"_s);
        // A tap on the folded tab brings the button back to its corner, pulsing.
        QTest::mouseClick(fab, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!fab->isCollapsed());
        QCOMPARE(fab->dragOffset(), QPointF(0, 0));
        QVERIFY(fab->isPulsing());
        QCOMPARE(fab->geometry(), QRect(12, 800 - 12 - 76, 76, 76));
    }

    void dialSheetCallsThroughTheDialler()
    {
        FakeUrlLauncher launcher;
        QTest::mouseClick(fab, Qt::LeftButton, {}, QPoint(34, 36)); // the red circle
        auto *sheet = qobject_cast<BottomSheet *>(nav->currentPage());
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QWidget *>(u"ParentDistressDialBody"_s)->accessibleName(),
                 u"מוקדי חירום — חיוג מהיר"_s);
        QCOMPARE(sheet->findChild<QLabel *>(u"EmergencyDialTitle"_s)->text(), u"לחיוג מהיר לחץ על המוקד הרצוי"_s);
        const QList<EmergencyDialCell *> cells = sheet->findChildren<EmergencyDialCell *>();
        QCOMPARE(cells.size(), 4);
        QCOMPARE(cells.at(3)->accessibleName(), u"חיוג להצלה 1221"_s);
        QVERIFY(sheet->findChild<QWidget *>(u"EmergencyDialBlock"_s)->width() <= EmergencyQuickDial::kMaxBlockWidth);
        saveShot(nav.get(), u"parent-distress-dial-sheet"_s);
        sheet->findChild<EmergencyDialCell *>(u"EmergencyDial_101"_s)->click();
        QTRY_COMPARE(nav->depth(), 1);
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl(u"tel:101"_s)});

        // The video call works without a token: it closes the sheet and opens the service's page.
        sheet = openSheet();
        QVERIFY(sheet);
        sheet->findChild<QPushButton *>(u"EmergencyVideoCall"_s)->click();
        QTRY_COMPARE(nav->depth(), 1);
        QTRY_COMPARE(launcher.opened.size(), 2);
        QCOMPARE(launcher.opened.last().path(), u"/app"_s);
    }

    // A machine without a camera: the capture card says so and offers a
    // file; cancelling it shares nothing and says nothing. A failing
    // picker shows its friendly text in red.
    void photoRecordWithoutACamera()
    {
        RecordingUiBridge bridge;
        int shared = 0;
        setDistressPhotoSharerForTests([&shared](QWidget *, QString, QString, QString) -> QCoro::Task<> {
            ++shared;
            co_return;
        });
        BottomSheet *sheet = openSheet();
        QVERIFY(sheet);
        sheet->findChild<QPushButton *>(u"ParentDistressCapture"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(nav->currentPage()->objectName(), u"CameraCaptureCard"_s, 10000);
        QWidget *card = nav->currentPage();
        QTRY_VERIFY_WITH_TIMEOUT(card->findChild<QWidget *>(u"CameraCaptureNoCamera"_s)->isVisible(), 10000);
        QVERIFY(card->findChild<QPushButton *>(u"CameraCaptureChooseFile"_s)->isVisible());
        card->findChild<QPushButton *>(u"CameraCaptureCancel"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(nav->depth(), 1, 10000);
        QCOMPARE(shared, 0);
        QVERIFY(bridge.snacks.isEmpty());

        FakeImagePicker picker;
        picker.failure = noCameraMessage();
        QVERIFY(runTask(captureParentPhoto(page)).ok());
        QCOMPARE(bridge.snacks, QStringList{noCameraMessage()});
        QCOMPARE(shared, 0);
    }

    void photoRecordCleansUpOnlyItsOwnFile_data()
    {
        QTest::addColumn<bool>("temporary");
        QTest::newRow("a capture file") << true;
        QTest::newRow("a file the user chose") << false;
    }
    void photoRecordCleansUpOnlyItsOwnFile()
    {
        QFETCH(bool, temporary);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"capture.jpg"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("jpeg") == 4);
        file.close();
        FakeImagePicker picker;
        picker.answer = PickedImage{path, temporary};
        RecordingUiBridge bridge;
        QStringList seen;
        setDistressPhotoSharerForTests(
            [&seen](QWidget *, QString shared, QString subject, QString text) -> QCoro::Task<> {
                seen << shared << subject << text;
                co_return;
            });
        QVERIFY(runTask(captureParentPhoto(page)).ok());
        QCOMPARE(picker.requests.size(), 1);
        QCOMPARE(picker.requests.first().source, ImageSource::camera);
        QCOMPARE(picker.requests.first().limits.maxWidth, std::optional<int>(2048));
        QVERIFY(!picker.requests.first().limits.maxHeight);
        QCOMPARE(seen.value(0), path);
        QVERIFY(seen.value(1).startsWith(u"תיעוד חירום — "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s)));
        QVERIFY(seen.value(2).startsWith(u"תיעוד אישי מתוך אפליקציית Nuvela — "_s));
        QVERIFY(seen.value(2).endsWith(u"\n(תמונה לא נשלחה לשרת המעון; שמירה אישית בענן/בגלריה.)"_s));
        QCOMPARE(bridge.snacks, QStringList{u"בחר/י «שמור בתמונות» או יעד ענן (Drive/iCloud) במסך השיתוף."_s});
        QCOMPARE(QFile::exists(path), !temporary);
    }

    void cancelledCameraLeavesNothing()
    {
        FakeImagePicker picker;
        RecordingUiBridge bridge;
        QVERIFY(runTask(captureParentPhoto(page)).ok());
        QVERIFY(bridge.snacks.isEmpty());
    }
};

NUVELA_TEST_MAIN(TestParentDistressFab)
#include "tst_parent_distress_fab.moc"
