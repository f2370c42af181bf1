// The photo operations every screen uses: the source sheet and its picker
// (choices, cancelling, a failing camera, a caller that closed), the notice
// of the profile photo choice, and the crop page.

#include "services/shell/app_log_service.h"
#include "theme/theme.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/image_source_picker.h"
#include "widgets/pickers/profile_photo_picker.h"
#include "widgets/platform/image_picker.h"
#include "widgets/platform/platform_image_cropper.h"

#include "support/fake_image_picker.h"
#include "support/fake_preferences.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Starts `task` and keeps what it ends with.
template <typename T>
struct Running {
    // Made before the constructor body runs, since the body hands it to the capture. Shared
    // ownership lets the capture and this struct both hold the outcome.
    std::shared_ptr<Outcome<T>> out = std::make_shared<Outcome<T>>();
    // Nothing here waits for the task's end. The task runs up to the point where it needs an
    // answer, so a test finds the opened sheet on the very next line and can tap a row in it.
    explicit Running(QCoro::Task<T> task) { test::detail::capture<T>(std::move(task), out); }
    // Poll this with QTRY_VERIFY, which keeps the event loop turning, and read out->value only
    // once it is true.
    bool finished() const { return out->finished; }
};

} // namespace

// Every slot follows one path: start a task against `page`, find what it put on top of `nav`,
// answer it by a click, wait for the end and compare the result with what the fakes recorded.
// Navigator, preferences and log start afresh for each slot.
class TestPhotoChoice : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePreferences> prefs;
    std::unique_ptr<Navigator> nav;
    // A plain pointer into the window, set anew by init(). It is not deleted here and must not be
    // used once cleanup() has dropped the navigator.
    QWidget *page = nullptr;

    // Gives null when the top page is something else, such as the home page after a sheet has
    // closed or the crop page.
    BottomSheet *shownSheet() const { return qobject_cast<BottomSheet *>(nav->currentPage()); }

    // Finds a row by its object name and clicks it. A failed QVERIFY in here returns from this
    // helper only: the failure is recorded, but the calling test goes on to its next line.
    void tap(const QString &row)
    {
        BottomSheet *sheet = shownSheet();
        QVERIFY(sheet);
        auto *button = sheet->findChild<SheetListRow *>(row);
        QVERIFY2(button, qPrintable(row));
        button->click();
    }

    // Picks out the breadcrumbs of a chosen source by the `kind` in their data. A crumb without a
    // data map reads as an empty map and so is passed over.
    QList<QVariantMap> choiceCrumbs() const
    {
        QList<QVariantMap> out;
        for (const QVariantMap &crumb : AppLogService::instance().breadcrumbs())
            if (crumb.value(u"data"_s).toMap().value(u"kind"_s) == u"pick_image_source"_s)
                out.append(crumb.value(u"data"_s).toMap());
        return out;
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::apply(qApp, 1.0); }
    void init()
    {
        prefs = std::make_unique<FakePreferences>();
        // The log is one instance for the whole process. Without the reset, entries of an earlier
        // test would be counted by choiceCrumbs() and by the look at the first log entry.
        AppLogService::instance().resetForTesting();
        nav = std::make_unique<Navigator>();
        nav->setLayoutDirection(Qt::RightToLeft);
        page = new QWidget;
        nav->push(page, {u"home"_s});
        nav->resize(420, 800);
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    }
    void cleanup()
    {
        // The window goes first, then the deferred deletions are run by hand, because no event
        // loop is sure to turn between two tests. The preferences go last, so widgets still being
        // destroyed find them in place.
        nav.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        prefs.reset();
    }

    void sheetOffersThreeSources()
    {
        // The fake is never passed on, yet the requests below land in it, so it has to exist for
        // as long as the task runs.
        FakeImagePicker picker;
        picker.answer = PickedImage{u"/pictures/a.png"_s, false};
        Running<std::optional<QString>> run(pickImageSource(page, 2048, 88));
        BottomSheet *sheet = shownSheet();
        QVERIFY(sheet);
        // Title and subtitle are joined by a bar, so one comparison covers wording, number and
        // order of the rows. The cancel row has no subtitle and therefore ends with the bar.
        QStringList titles;
        for (SheetListRow *row : sheet->findChildren<SheetListRow *>())
            titles.append(row->title() + u'|' + row->subtitle());
        QCOMPARE(
            titles,
            (QStringList{u"צילום במצלמה|פתח את המצלמה ותצלם תמונה חדשה"_s, u"גלריית תמונות|בחירה מהאלבום של המכשיר"_s,
                         u"קבצים שבמכשיר|בחירת קובץ תמונה כולל GIF מהאחסון"_s, u"ביטול|"_s}));
        saveShot(nav.get(), u"image-source-sheet"_s);
        tap(u"ImageSourceGallery"_s);
        QTRY_VERIFY(run.finished());
        // The outcome holds an optional around the task's own optional result. The star takes off
        // the outer one; an inner nullopt means that nothing was picked.
        QCOMPARE(*run.out->value, std::optional<QString>(u"/pictures/a.png"_s));
        QCOMPARE(picker.requests.size(), 1);
        QCOMPARE(picker.requests.first().source, ImageSource::gallery);
        // A width of 2048 still asks a height of at most 2400.
        QCOMPARE(picker.requests.first().limits.maxWidth, std::optional<int>(2048));
        QCOMPARE(picker.requests.first().limits.maxHeight, std::optional<int>(2400));
        QCOMPARE(picker.requests.first().limits.quality, std::optional<int>(88));
        // The whole list is compared, so a second crumb, or one more key in its data, would fail
        // here.
        QCOMPARE(choiceCrumbs(),
                 (QList<QVariantMap>{{{u"kind"_s, u"pick_image_source"_s}, {u"choice"_s, u"gallery"_s}}}));

        // Files take no limits.
        Running<std::optional<QString>> files(pickImageSource(page));
        tap(u"ImageSourceFiles"_s);
        QTRY_VERIFY(files.finished());
        // The fake keeps the gallery request of the first run too, hence last() and not first().
        QCOMPARE(picker.requests.last().source, ImageSource::files);
        QVERIFY(!picker.requests.last().limits.maxWidth);
    }

    // Cancelling the sheet gives nothing, no message and no breadcrumb;
    // cancelling the picker gives nothing and no message.
    void cancellingGivesNothing()
    {
        FakeImagePicker picker;
        RecordingUiBridge bridge;
        Running<std::optional<QString>> run(pickImageSource(page));
        tap(u"ImageSourceCancel"_s);
        QTRY_VERIFY(run.finished());
        QCOMPARE(*run.out->value, std::nullopt);
        QVERIFY(choiceCrumbs().isEmpty());
        QVERIFY(picker.requests.isEmpty());

        // This time the sheet is answered, but the fake has neither an answer nor a failure set,
        // which stands for a file dialog closed without a choice.
        Running<std::optional<QString>> dialog(pickImageSource(page));
        tap(u"ImageSourceFiles"_s);
        QTRY_VERIFY(dialog.finished());
        QCOMPARE(*dialog.out->value, std::nullopt);
        // The one crumb comes from the second run: choosing a source is logged even if the picker
        // then returns nothing.
        QCOMPARE(choiceCrumbs().size(), 1);
        QVERIFY(bridge.snacks.isEmpty());
    }

    // A camera that cannot be used: the request fails, is logged and reported.
    void failingCameraIsLoggedAndReported()
    {
        RecordingUiBridge bridge;
        FakeImagePicker picker;
        picker.failure = noCameraMessage();
        Running<std::optional<QString>> run(pickImageSource(page));
        tap(u"ImageSourceCamera"_s);
        QTRY_VERIFY(run.finished());
        QCOMPARE(*run.out->value, std::nullopt);
        QCOMPARE(bridge.snacks, QStringList{u"לא הצלחנו לטעון את התמונה. נסה שוב או בחר תמונה אחרת."_s});
        QCOMPARE(bridge.durations, QList<std::chrono::milliseconds>{kImagePickFailureDuration});
        // value(0) gives an empty map on an empty log, so a missing entry fails at the level check
        // below instead of reading past the list.
        const QVariantMap entry = AppLogService::instance().snapshot().value(0);
        QCOMPARE(entry.value(u"level"_s).toString(), u"error"_s);
        QCOMPARE(entry.value(u"source"_s).toString(), u"image_source_picker"_s);
        QVERIFY2(entry.value(u"message"_s).toString().startsWith(u"pickImage failed for camera: "_s),
                 qPrintable(entry.value(u"message"_s).toString()));
        QVERIFY(entry.value(u"message"_s).toString().contains(noCameraMessage()));
    }

    // The caller goes away while the sheet is still open. The sheet can still be tapped, but the
    // task then ends with nothing and the picker is never asked.
    void closedCallerGetsNothing()
    {
        FakeImagePicker picker;
        picker.answer = PickedImage{u"/pictures/a.png"_s, false};
        // A child of the page, so it can be deleted alone while the page and the navigator stay.
        auto *caller = new QWidget(page);
        Running<std::optional<QString>> run(pickImageSource(caller));
        delete caller;
        tap(u"ImageSourceGallery"_s);
        QTRY_VERIFY(run.finished());
        QCOMPARE(*run.out->value, std::nullopt);
        QVERIFY(picker.requests.isEmpty());
    }

    // The GIF row is in upper case to show that the ending is matched without regard to case:
    // ANIM.GIF brings no notice, me.jpg brings one.
    void profilePhotoNotice_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("notice");
        QTest::newRow("upper-case GIF") << u"/pictures/ANIM.GIF"_s << false;
        QTest::newRow("jpg") << u"/pictures/me.jpg"_s << true;
    }
    // In both rows the picked path comes back unchanged; only the notice differs.
    void profilePhotoNotice()
    {
        QFETCH(QString, path);
        QFETCH(bool, notice);
        FakeImagePicker picker;
        picker.answer = PickedImage{path, false};
        RecordingUiBridge bridge;
        Running<std::optional<QString>> run(pickAndCropProfilePhoto(page));
        tap(u"ImageSourceFiles"_s);
        QTRY_VERIFY(run.finished());
        QCOMPARE(*run.out->value, std::optional<QString>(path));
        QCOMPARE(bridge.snacks.size(), notice ? 1 : 0);
        if (notice)
            QCOMPARE(bridge.snacks.first(), u"חיתוך עגול מלא זמין באנדרואיד ובאייפון. כאן התמונה תישלח כפי שנבחרה."_s);
    }

    // The crop page cuts a square under its frame, whatever the image's
    // shape; zoomed out, the margins are black; the view resets.
    void cropPageMakesASquare()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(u"wide.png"_s);
        // Far from square, 300 by 120, so a square result cannot simply be the picture's own
        // shape.
        QImage image(300, 120, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(source));

        Running<std::optional<QString>> run(PlatformImageCropper::crop(page, source, u"התאמת לוגו המעון"_s));
        auto *screen = qobject_cast<InteractiveCropScreen *>(nav->currentPage());
        QVERIFY(screen);
        // The page is there at once but its picture loads later, so this has to be polled before
        // the viewport is used.
        QTRY_VERIFY(screen->isLoaded());
        QCOMPARE(screen->findChild<QLabel *>(u"NuvelaAppBarTitle"_s)->text(), u"התאמת לוגו המעון"_s);
        CropViewport *viewport = screen->viewport();
        QCOMPARE(viewport->height(), screen->height() - 56 - InteractiveCropScreen::kBottomBarHeight);
        saveShot(nav.get(), u"crop-page"_s);

        // From an unzoomed view the factor asks for a scale of 0.01 and ends at 0.2. Zooming about
        // the centre keeps the picture in the middle, which the corner and centre pixels below
        // rely on.
        viewport->zoomBy(0.01, QPointF(viewport->width() / 2.0, viewport->height() / 2.0));
        QCOMPARE(viewport->viewTransform().m11(), 0.2); // held at the lowest zoom
        const QImage zoomedOut = viewport->cropAt(1.0);
        QCOMPARE(zoomedOut.pixelColor(0, 0), QColor(Qt::black));
        QCOMPARE(zoomedOut.pixelColor(zoomedOut.width() / 2, zoomedOut.height() / 2), QColor(Qt::red));
        viewport->resetView();
        QVERIFY(viewport->viewTransform().isIdentity());

        screen->confirm();
        screen->confirm(); // the page is closing: one file only
        QTRY_VERIFY(run.finished());
        const std::optional<QString> cropped = *run.out->value;
        QVERIFY(cropped);
        QVERIFY(QFileInfo(*cropped).fileName().startsWith(u"nuvela_cropped_"_s));
        const QImage out(*cropped);
        // The side is measured in viewport pixels, not in those of the picture: a viewport 420
        // wide and taller than that gives 0.85 * 420 = 357, although the source is only 120 high.
        const int side = int(std::lround(0.85 * std::min(viewport->width(), viewport->height())));
        QCOMPARE(out.size(), QSize(side, side));
        QFile::remove(*cropped);
    }

    // With no picture loaded, confirming leaves the page open and the task waiting; the close
    // button ends it with nothing.
    void unreadableImageCanOnlyBeClosed()
    {
        Running<std::optional<QString>> run(
            PlatformImageCropper::crop(page, u"/nonexistent/picture.png"_s, u"חיתוך"_s));
        auto *screen = qobject_cast<InteractiveCropScreen *>(nav->currentPage());
        QVERIFY(screen);
        QTRY_VERIFY(!screen->errorText().isEmpty());
        QVERIFY(screen->errorText().startsWith(u"שגיאת טעינת תמונה: "_s));
        screen->confirm();
        QVERIFY(!run.finished());
        screen->findChild<QToolButton *>(u"CropClose"_s)->click();
        QTRY_VERIFY(run.finished());
        QCOMPARE(*run.out->value, std::nullopt);
    }
};

NUVELA_TEST_MAIN(TestPhotoChoice)
#include "tst_photo_choice.moc"
