// The owner's gallery against the local backend, signed in as the seed
// owner: paging by 30 and the filters' requests; the tiles' tag labels,
// the local photos' banner and the cloud migration (also when its start
// fails); deletion from the menu and from the viewer; uploads (the parts in
// order, a failed file counted out, face boxes only with the on-device
// engine); sharing in the order ticked; manual matching to the last photo;
// the corrections queue and the settings screen.

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/gallery/gallery_corrections_screen.h"
#include "screens/owner/gallery/gallery_dialogs.h"
#include "screens/owner/gallery/gallery_screen.h"
#include "screens/owner/gallery/gallery_settings_screen.h"
#include "screens/owner/gallery/gallery_viewer.h"
#include "services/api/api_core.h"
#include "services/platform/on_device_face_detector.h"
#include "theme/theme.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"

#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/owner_backend_fixture.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// The picture bytes for a.png and c.png in upload(), which the backend accepts; b.png gets plain
// text instead, so exactly one of three files fails.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC");

// The calendar month that lies offset months from today, as year and month. addMonths moves a day
// that does not exist back to the month's end, so on 31 May month(-3) still lands in February and
// not in March.
QString month(int offset)
{
    return QDate::currentDate().addMonths(offset).toString(u"yyyy-MM"_s);
}

// Returns the first match that is visible, or null when there is none. A widget counts as visible
// only while its parents are too, so leftovers hidden by a rebuild are passed over. Without a name
// the type alone decides.
template <typename T>
T *shown(QWidget *within, const QString &name = {})
{
    // Widgets added to a shown page appear once the posted events have run.
    QCoreApplication::processEvents();
    for (T *w : within->findChildren<T *>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// Unlike shown(), this takes hidden labels too and runs no events first, so call it once the page
// is built. The texts come in the order of the widget tree, which the callers compare.
QStringList labelTexts(QWidget *within, const QString &name)
{
    QStringList out;
    for (QLabel *label : within->findChildren<QLabel *>(name))
        out.append(label->text());
    return out;
}

// The part names of a recorded multipart body, in order.
QStringList partNames(const QJsonObject &request)
{
    QStringList out;
    const QString body = request.value(u"body"_s).toString();
    // The character before name= must be a semicolon or a space, otherwise filename="a.png" would
    // match as well: its name= follows an e. A part headed name="photo"; filename="a.png"
    // therefore yields photo alone.
    static const QRegularExpression kName(u"[; ]name=\"([^\"]+)\""_s);
    for (auto it = kName.globalMatch(body); it.hasNext();)
        out.append(it.next().captured(1));
    return out;
}

// The text between a part's blank line and the next boundary. The part has to be present, as a
// missing one is not checked for; upload() compares partNames() first. The closing quote in the
// search keeps photo from matching photo_date.
QString partValue(const QJsonObject &request, const QString &name)
{
    const QString body = request.value(u"body"_s).toString();
    const qsizetype at = body.indexOf(u"name=\""_s + name + u'"');
    // The 4 skips the blank line's own characters. For a part with no content the next boundary
    // starts right at start, so the length is 0 and the result is empty, as with the erased title.
    const qsizetype start = body.indexOf(u"\r\n\r\n"_s, at) + 4;
    return body.mid(start, body.indexOf(u"\r\n--"_s, start) - start);
}

// Finds the same face in any picture. The numbers are the left, top, right and bottom edges, with
// fractions to show the rounding, and the confidence is left out to bring up the default; upload()
// checks what is sent for them.
class FixedFaces final : public FaceDetectionFacility {
public:
    QList<DetectedFaceBox> process(const QString &) override { return {{10.7, 20.0, 50.2, 61.0, std::nullopt}}; }
};

} // namespace

// QObject has to stay the first base, as moc requires. The test slots share one backend but none
// of its state: init() resets it and makes the providers anew, and cleanup() takes them down
// again.
class TstGalleryScreens : public QObject, OwnerBackendFixture {
    Q_OBJECT

    std::unique_ptr<OwnerProvider> owner;
    // Collects the snack texts and kinds the tests compare. It is new for each test, so the first
    // snack of a test brings the count to 1.
    std::unique_ptr<RecordingUiBridge> bridge;
    // Popups are searched for below this widget. Pointers to screens and dialogs taken from it
    // must not be used after nav.reset().
    std::unique_ptr<Navigator> nav;
    // Lets a test change or query the backend directly, past the screen being tested.
    QString ownerToken;
    QString parentToken;

    // Opens the gallery and returns it once it is loaded and shows the wanted month, where nullopt
    // stands for all months. Returns null if the window never appears or a load takes over ten
    // seconds, so check the result before use.
    GalleryScreen *openGallery(std::optional<QString> shownMonth = month(-3))
    {
        nav = std::make_unique<Navigator>();
        nav->resize(480, 860);
        auto *screen = new GalleryScreen(auth.get(), owner.get());
        nav->push(screen, {u"GalleryScreen"_s});
        nav->show();
        if (!QTest::qWaitForWindowExposed(nav.get()))
            return nullptr;
        if (!QTest::qWaitFor([&] { return !screen->isLoading(); }, 10000))
            return nullptr;
        // Setting the month loads again even if it is the same one, so the call is made only for a
        // different month. The spy is created after the first load has ended and thus counts just
        // the second.
        if (shownMonth != screen->month()) {
            QSignalSpy loaded(screen, &GalleryScreen::galleryLoaded);
            screen->setMonth(shownMonth);
            if (!QTest::qWaitFor([&] { return loaded.size() == 1; }, 10000))
                return nullptr;
        }
        return screen;
    }
    QList<QJsonObject> galleryRequests() const { return backend->requestsTo(u"GET"_s, u"/gallery"_s); }
    // Waits up to ten seconds for a visible widget of the type. QVERIFY cannot be used in a
    // function that returns a value, and callers use the result at once, so a missing popup ends
    // the whole run instead of returning null.
    template <typename T>
    T *waitForPopup()
    {
        T *found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = shown<T>(nav.get())) != nullptr; }, 10000);
        if (!found)
            qFatal("no popup came");
        return found;
    }
    // The open screen is not told of the deletion and sees it at its next load. A failed QCOMPARE
    // leaves only this helper: the test is marked as failed, but its next lines still run.
    void deleteOnBackend(qint64 id)
    {
        QCOMPARE(backend->send("DELETE", u"/owner/gallery/%1"_s.arg(id), {}, ownerToken).status, 200);
    }
    // Returns the full path, or an empty string if the file cannot be opened. The bytes are
    // flushed when the QFile goes out of scope, so the file is complete by the time the caller has
    // the path.
    QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        return file.fileName();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startBackend()); }
    void init()
    {
        // The reset comes before both sign-ins, so the tokens belong to the state the test runs
        // on. If a check in here fails, Qt Test skips the test itself but still runs cleanup().
        QVERIFY(backend->reset());
        // No stored session of an earlier test: the sign-in below is the only one.
        secure->values.clear();
        signInOwner();
        ownerToken = *auth->token();
        parentToken = backend->signIn(u"0541000003"_s, u"parent"_s).value(u"token"_s).toString();
        // A new provider holds no children until loadChildren() has run; share() relies on both
        // states.
        owner = std::make_unique<OwnerProvider>();
        owner->setToken(ownerToken);
        bridge = std::make_unique<RecordingUiBridge>();
    }
    void cleanup()
    {
        // The screens keep plain pointers to auth and owner, so they go first. Widgets handed to
        // deleteLater() would otherwise wait for an event loop, hence the deferred deletes are run
        // by hand before the providers are destroyed.
        nav.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bridge.reset();
        owner.reset();
        auth.reset();
        // The factory is static and outlives the test object's members; without this the fixed
        // faces of upload() would reach later tests.
        FaceDetectionFacility::setFactory({});
        OnDeviceFaceDetector::resetForTests();
    }
    void cleanupTestCase() { stopBackend(); }

    void tagLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        // The limit is eight characters with the space counted. The name of nine keeps its first
        // eight and gets three dots, so a cut label is longer than the name it came from.
        QTest::newRow("eight whole") << u"אביגיל ט"_s << u"אביגיל ט"_s;
        QTest::newRow("nine cut") << u"אביגיל טל"_s << u"אביגיל ט..."_s;
        QTest::newRow("short") << u"נועה"_s << u"נועה"_s;
    }
    void tagLabels()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QCOMPARE(GalleryScreen::tagLabel(name), label);
    }

    // 30 then an empty page ends paging; 29 ends it at once; a child's
    // photos go without a month, which the box still shows; clearing the
    // month sends none.
    void pagingAndFilters()
    {
        // Leaves exactly 30 photos in the month. The first page is then full, which keeps
        // moreAvailable() true although nothing follows; only the empty second page settles it.
        deleteOnBackend(18031);
        deleteOnBackend(18032);
        GalleryScreen *screen = openGallery();
        QVERIFY(screen);
        QCOMPARE(screen->photos().size(), 30);
        QVERIFY(screen->moreAvailable());
        // With true the backend forgets the recorded requests but keeps its data: the photos
        // deleted above stay deleted. From here on galleryRequests() counts from zero.
        backend->reset(true);
        QSignalSpy loaded(screen, &GalleryScreen::galleryLoaded);
        screen->loadMore();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10000);
        QCOMPARE(galleryRequests().size(), 1);
        const QJsonObject query = galleryRequests().first().value(u"query"_s).toObject();
        QCOMPARE(query.value(u"offset"_s).toString(), u"30"_s);
        QCOMPARE(query.value(u"limit"_s).toString(), u"30"_s);
        QCOMPARE(query.value(u"month"_s).toString(), month(-3));
        QCOMPARE(screen->photos().size(), 30);
        QVERIFY(!screen->moreAvailable());
        // Paging has ended, so this call must send nothing and the count of requests stays at 1.
        screen->loadMore();
        QCOMPARE(galleryRequests().size(), 1);
        saveShot(nav.get(), u"owner_gallery_1_month"_s);

        deleteOnBackend(18030);
        // Choosing the month already shown loads it afresh. The list is replaced, not extended,
        // which is why 29 photos are expected and not 59.
        screen->setMonth(month(-3));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, 10000);
        QCOMPARE(screen->photos().size(), 29);
        QVERIFY(!screen->moreAvailable());

        backend->reset(true);
        screen->selectChild(10);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 3, 10000);
        const QList<QJsonObject> childAsks = backend->requestsTo(u"GET"_s, u"/gallery/child/10"_s);
        QCOMPARE(childAsks.size(), 1);
        const QJsonObject childQuery = childAsks.first().value(u"query"_s).toObject();
        QCOMPARE(childQuery.value(u"limit"_s).toString(), u"30"_s);
        QVERIFY(!childQuery.contains(u"month"_s));
        QCOMPARE(shown<QPushButton>(screen, u"GalleryMonthBox"_s)->text(), GalleryScreen::monthLabel(month(-3)));

        // This load is waited for before the requests are cleared; otherwise its request, which
        // carries the month, could be taken for the one sent by the clear button.
        screen->selectChild(std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 4, 10000);
        backend->reset(true);
        shown<QToolButton>(screen, u"GalleryMonthClear"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 5, 10000);
        QCOMPARE(galleryRequests().size(), 1);
        QVERIFY(!galleryRequests().first().value(u"query"_s).toObject().contains(u"month"_s));
        QCOMPARE(shown<QPushButton>(screen, u"GalleryMonthBox"_s)->text(), u"כל החודשים"_s);
    }

    // Five tag names show three labels; photos without either address are
    // local and raise the banner; a failed migration start says so.
    void tilesBannerAndMigration()
    {
        GalleryScreen *screen = openGallery();
        QVERIFY(screen);
        // The tile is found by its photo id, not by position, so the order of the seed's photos
        // does not matter here.
        QWidget *fiveNames = nullptr;
        for (QWidget *tile : screen->findChildren<QWidget *>(u"GalleryPhotoTile"_s))
            if (tile->property("photoId").toLongLong() == 18012)
                fiveNames = tile;
        QVERIFY(fiveNames);
        // The first name is over eight characters and is cut as in tagLabels(); the other two have
        // seven and stay whole.
        QCOMPARE(labelTexts(fiveNames, u"GalleryTagLabel"_s),
                 (QStringList{u"אורי רוז..."_s, u"שקד חדד"_s, u"רון ברק"_s}));
        QCOMPARE(screen->localPhotos(), 4);
        QCOMPARE(shown<QLabel>(screen, u"GalleryMigrationText"_s)->text(),
                 u"4 תמונות מאוחסנות מקומית. העבר לענן לגיבוי ושיתוף אוטומטי."_s);
        QVERIFY(shown<QLabel>(screen, u"GalleryUnrecognisedBadge"_s));
        QVERIFY(shown<QToolButton>(screen, u"GalleryManualMatchButton"_s));

        shown<QPushButton>(screen, u"GalleryMigrateButton"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(bridge->snacks.size(), 1, 10000);
        QCOMPARE(bridge->snacks.first(), u"המיגרציה הופעלה: 4 תמונות בתור להעברה לענן"_s);
        // The first migration has to be over before the button is clicked again, so that the
        // second click starts a new one.
        QTRY_VERIFY(!screen->isMigrating());

        // The start request is answered with 409 and this body. The screen takes the body's
        // message and puts its own error prefix before it, so the backend's wording reaches the
        // owner.
        QVERIFY(backend->setFault(
            {.pathPrefix = u"/owner/cloud/migrate"_s,
             .status = 409,
             .body = QJsonObject{{u"code"_s, u"no_cloud_storage"_s}, {u"message"_s, u"לא מחובר אחסון ענן למעון."_s}}}));
        shown<QPushButton>(screen, u"GalleryMigrateButton"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(bridge->snacks.size(), 2, 10000);
        QCOMPARE(bridge->snacks.last(), u"שגיאה: לא מחובר אחסון ענן למעון."_s);
        QCOMPARE(bridge->kinds.last(), SnackKind::destructive);
        QTRY_VERIFY(!screen->isMigrating());
    }

    // The cancelled deletion comes first and must leave the list as it was, so the same count
    // serves as the starting point for the confirmed one.
    void deletion()
    {
        GalleryScreen *screen = openGallery();
        QVERIFY(screen);
        const qsizetype before = screen->photos().size();
        // From the viewer: cancelling still closes it.
        screen->showFullScreenViewer(1);
        auto *viewer = qobject_cast<GalleryViewer *>(nav->currentPage());
        QVERIFY(viewer);
        // The viewer is opened with index 1 but its title counts from one: with 30 photos loaded
        // it reads 2 / 30.
        QCOMPARE(viewer->titleText(), u"2 / %1"_s.arg(before));
        saveShot(nav.get(), u"owner_gallery_2_viewer"_s);
        viewer->findChild<QToolButton *>(u"GalleryViewerDelete"_s)->click();
        auto *ask = waitForPopup<ConfirmDialog>();
        QCOMPARE(ask->findChild<QLabel *>(u"ModalCardTitle"_s)->text(), u"מחיקת תמונה"_s);
        ask->cancelButton()->click();
        QTRY_COMPARE(nav->currentPage(), screen);
        QCOMPARE(screen->photos().size(), before);

        // From the menu, confirmed.
        const qint64 first = screen->photos().first().id;
        screen->showPhotoMenu(0);
        auto *menu = waitForPopup<BottomSheet>();
        menu->findChild<QPushButton *>(u"GalleryMenuDelete"_s)->click();
        waitForPopup<ConfirmDialog>()->confirmButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen->photos().size(), before - 1, 10000);
        QVERIFY(screen->photos().first().id != first);
        QCOMPARE(bridge->snacks, QStringList{u"התמונה נמחקה"_s});
        // A second deletion finding nothing shows that the photo is gone from the backend and not
        // just from the screen's list.
        QCOMPARE(backend->send("DELETE", u"/owner/gallery/%1"_s.arg(first), {}, ownerToken).status, 404);
    }

    // The parts in order; the second of three files fails; faces go only
    // with the on-device engine, and an erased title still goes.
    void upload()
    {
        // The folder is removed when this goes out of scope, so it has to live until the last
        // upload has read its file.
        QTemporaryDir dir;
        const QStringList files{writeFile(dir, u"a.png"_s, kPng), writeFile(dir, u"b.png"_s, "not a picture"),
                                writeFile(dir, u"c.png"_s, kPng)};
        GalleryScreen *screen = openGallery(std::nullopt);
        QVERIFY(screen);
        screen->showUploadDialog();
        auto *dialog = waitForPopup<GalleryUploadDialog>();
        QCOMPARE(dialog->uploadButton()->text(), u"העלה "_s);
        QVERIFY(!dialog->uploadButton()->isEnabled());
        // Adding one file and removing it again must turn the button off; the three files added
        // next then start from an empty list.
        dialog->addFiles({files.first()});
        QCOMPARE(dialog->uploadButton()->text(), u"העלה (1)"_s);
        dialog->removeFile(0);
        QVERIFY(!dialog->uploadButton()->isEnabled());
        dialog->addFiles(files);
        // A fixed date gives the photo_date part a known text to compare with.
        dialog->setPhotoDate(QDate(2026, 11, 5));
        saveShot(nav.get(), u"owner_gallery_3_upload"_s);
        backend->reset(true);
        dialog->uploadButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(bridge->snacks.size(), 1, 20000);
        QCOMPARE(bridge->snacks.first(), u"הועלו 2 מתוך 3 תמונות"_s);
        QCOMPARE(bridge->kinds.first(), SnackKind::destructive);
        const QList<QJsonObject> sent = backend->requestsTo(u"POST"_s, u"/gallery/upload"_s);
        // Three requests for three files: the failure of the second does not stop the third. One
        // snack sums up the whole batch, and a single failed file is enough to make it
        // destructive.
        QCOMPARE(sent.size(), 3);
        // No title part, since the field was never touched, and no faces part, since the on-device
        // engine is not yet chosen.
        QCOMPARE(partNames(sent.first()), (QStringList{u"photo"_s, u"photo_date"_s}));
        QCOMPARE(partValue(sent.first(), u"photo_date"_s), u"2026-11-05"_s);
        QVERIFY(sent.first().value(u"body"_s).toString().contains(u"filename=\"a.png\""_s));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);

        // The on-device engine: boxes with each photo.
        QCOMPARE(
            backend
                ->send("PUT", u"/owner/gallery/settings"_s, QJsonObject{{u"face_engine"_s, u"on_device"_s}}, ownerToken)
                .status,
            200);
        // The factory is set before the reset, so a detector created afterwards comes from it and
        // no real engine is needed.
        FaceDetectionFacility::setFactory([](const FaceDetectorSettings &) { return std::make_unique<FixedFaces>(); });
        OnDeviceFaceDetector::resetForTests();
        screen->showUploadDialog();
        dialog = waitForPopup<GalleryUploadDialog>();
        // Typing and erasing marks the title as edited. An edited title is sent even when empty,
        // unlike the untouched one in the first batch.
        dialog->titleField()->setText(u"x"_s);
        dialog->titleField()->clear();
        dialog->addFiles({files.first()});
        backend->reset(true);
        dialog->uploadButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(bridge->snacks.size(), 2, 20000);
        QCOMPARE(bridge->snacks.last(), u"הועלו 1 מתוך 1 תמונות"_s);
        QCOMPARE(bridge->kinds.last(), SnackKind::paleSuccess);
        const QJsonObject withFaces = backend->requestsTo(u"POST"_s, u"/gallery/upload"_s).first();
        QCOMPARE(partNames(withFaces), (QStringList{u"photo"_s, u"title"_s, u"photo_date"_s, u"faces"_s}));
        QCOMPARE(partValue(withFaces, u"title"_s), QString());
        // Fractions are dropped, and the width is worked out before that: 50.2 - 10.7 = 39.5 gives
        // 39, whereas cutting the edges first would give 40. The missing confidence goes out as
        // 0.85.
        QCOMPARE(partValue(withFaces, u"faces"_s), u"[{\"x\":10,\"y\":20,\"w\":39,\"h\":41,\"confidence\":0.85}]"_s);
    }

    // The ids go in the order ticked; the month only while one is shown;
    // without children nothing can be sent.
    void share()
    {
        runTask(owner->loadChildren());
        QVERIFY(owner->children().size() > 3);
        GalleryScreen *screen = openGallery(u"2026-12"_s);
        QVERIFY(screen);
        screen->showShareDialog();
        auto *dialog = waitForPopup<GalleryShareDialog>();
        QCOMPARE(dialog->toggleAllButton()->text(), u"בטל הכל"_s);
        QList<qint64> expected;
        for (const Child &child : screen->children())
            expected.append(child.id);
        // All children start out ticked. Unticking the first and ticking it again puts it last, so
        // 1, 2, 3, 4 is expected as 2, 3, 4, 1; a dialog that sent its list order would fail here.
        const qint64 first = expected.takeFirst();
        expected.append(first);
        dialog->setTicked(first, false);
        QCOMPARE(dialog->toggleAllButton()->text(), u"בחר הכל"_s);
        dialog->setTicked(first, true);
        backend->reset(true);
        dialog->sendButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(bridge->snacks.size(), 1, 10000);
        const QJsonObject body =
            backend->requestsTo(u"POST"_s, u"/owner/gallery/share"_s).first().value(u"body"_s).toObject();
        QList<qint64> sent;
        for (const QJsonValue &id : body.value(u"child_ids"_s).toArray())
            sent.append(id.toInteger());
        QCOMPARE(sent, expected);
        QCOMPARE(body.value(u"send_method"_s).toString(), u"email"_s);
        QCOMPARE(body.value(u"photo_date"_s).toString(), u"2026-12"_s);

        // All months: no photo_date.
        screen->setMonth(std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
        screen->showShareDialog();
        // Drops the first share's request, so that first() below is the one sent without a month.
        backend->reset(true);
        waitForPopup<GalleryShareDialog>()->sendButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(bridge->snacks.size(), 2, 10000);
        QVERIFY(!backend->requestsTo(u"POST"_s, u"/owner/gallery/share"_s)
                     .first()
                     .value(u"body"_s)
                     .toObject()
                     .contains(u"photo_date"_s));

        // A holder without children.
        nav.reset();
        owner = std::make_unique<OwnerProvider>();
        owner->setToken(ownerToken);
        screen = openGallery();
        screen->showShareDialog();
        dialog = waitForPopup<GalleryShareDialog>();
        // With no children none is unticked, so the button still offers to untick all; only the
        // send button shows that nothing can go out.
        QCOMPARE(dialog->toggleAllButton()->text(), u"בטל הכל"_s);
        QVERIFY(!dialog->sendButton()->isEnabled());
    }

    // Matching every listed photo leaves the dialog open on its last words.
    void manualMatching()
    {
        GalleryScreen *screen = openGallery();
        QVERIFY(screen);
        shown<QToolButton>(screen, u"GalleryManualMatchButton"_s)->click();
        auto *dialog = waitForPopup<GalleryManualMatchDialog>();
        QVERIFY(dialog->remaining().size() > 1);
        // Each round matches the first photo and waits until the list is one shorter. Without that
        // wait the next round could pick the same photo again.
        while (!dialog->remaining().isEmpty()) {
            const qsizetype left = dialog->remaining().size();
            // A copy, because choose() changes the list this photo is taken from.
            GalleryPhoto photo = dialog->remaining().first();
            qint64 child = 0;
            // Picks the first candidate the photo is not yet tagged with: one already tagged with
            // 6003 gets 6004. Once child is set, the remaining candidates are passed over.
            for (const qint64 candidate : {6003, 6004, 6005, 1, 2})
                if (!child && !photo.childIds.contains(candidate))
                    child = candidate;
            dialog->choose(photo.id, child);
            QTRY_COMPARE_WITH_TIMEOUT(dialog->remaining().size(), left - 1, 10000);
        }
        QCOMPARE(dialog->titleText(), u"שיוך ידני (0 תמונות)"_s);
        QCOMPARE(dialog->findChild<QLabel *>(u"ModalCardTitle"_s)->text(), u"שיוך ידני (0 תמונות)"_s);
        QTRY_VERIFY(shown<QLabel>(dialog, u"GalleryMatchDone"_s));
        QCOMPARE(shown<QLabel>(dialog, u"GalleryMatchDone"_s)->text(), u"כל התמונות שויכו!"_s);
        QVERIFY(bridge->snacks.contains(u"הילד שויך בהצלחה"_s));
        // Created only now, so that it counts the reload that closing the dialog sets off; that
        // reload brings the unmatched count to 0.
        QSignalSpy loaded(screen, &GalleryScreen::galleryLoaded);
        dialog->findChild<QPushButton *>(u"GalleryMatchClose"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10000);
        QCOMPARE(screen->unmatchedPhotos(), 0);
    }

    // These helpers work on bare JSON, with no backend or window. A name or reason made of spaces
    // is treated like a missing one, and a child id may come as text or as a number, with 0 when
    // there is none.
    void correctionTexts()
    {
        QCOMPARE(GalleryCorrectionCard::reporterLine({}), u"הורה דיווח/ה:"_s);
        QCOMPARE(GalleryCorrectionCard::reporterLine({{u"reporter_name"_s, u"   "_s}}), u"הורה דיווח/ה:"_s);
        QCOMPARE(GalleryCorrectionCard::childLine({}), u"התמונה שויכה אליו בטעות"_s);
        QCOMPARE(GalleryCorrectionCard::childLine({{u"original_child_name"_s, u"תמר"_s}}), u"\"תמר\" לא בתמונה הזו"_s);
        QVERIFY(!GalleryCorrectionCard::reasonLine({{u"reason"_s, u"  "_s}}));
        QCOMPARE(GalleryCorrectionCard::childIdOf(u"17"_s), 17);
        QCOMPARE(GalleryCorrectionCard::childIdOf(17), 17);
        QCOMPARE(GalleryCorrectionCard::childIdOf(QJsonValue()), 0);
    }

    // A parent's report reaches the queue; removing the tag sends the action alone.
    void correctionsQueue()
    {
        QCOMPARE(backend
                     ->send("POST", u"/gallery/9001/report-mismatch"_s, QJsonObject{{u"original_child_id"_s, 3}},
                            parentToken)
                     .status,
                 201);
        nav = std::make_unique<Navigator>();
        nav->resize(480, 860);
        auto *screen = new GalleryCorrectionsScreen(auth.get());
        // The spy is connected before the screen is pushed, so the first load cannot be missed.
        QSignalSpy loaded(screen, &GalleryCorrectionsScreen::loaded);
        nav->push(screen, {u"GalleryCorrectionsScreen"_s});
        nav->show();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10000);
        QCOMPARE(screen->corrections().size(), 1);
        QCOMPARE(labelTexts(screen, u"GalleryCorrectionChild"_s), QStringList{u"\"תמר גולן\" לא בתמונה הזו"_s});
        saveShot(nav.get(), u"owner_gallery_4_corrections"_s);
        backend->reset(true);
        screen->findChild<QPushButton *>(u"GalleryCorrectionDismiss"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, 10000);
        QJsonObject resolveBody;
        // The path holds the correction's id, which the test does not know, so the request is
        // found by its ending. If none matches, the body stays empty and the comparison fails;
        // comparing the whole object also rules out extra fields.
        for (const QJsonValue &request : backend->requests()) {
            if (request[u"path"_s].toString().endsWith(u"/resolve"_s))
                resolveBody = request[u"body"_s].toObject();
        }
        QCOMPARE(resolveBody, (QJsonObject{{u"action"_s, u"dismiss"_s}}));
        QCOMPARE(bridge->snacks, QStringList{u"השיוך הוסר ✓"_s});
        QVERIFY(screen->corrections().isEmpty());
        QVERIFY(shown<QWidget>(screen, u"GalleryCorrectionsEmpty"_s));
    }

    // Missing values read as the manual engine, 18:00 and Sunday; a new hour
    // goes with the shown day.
    void settings()
    {
        // Limited to GET, so the PUT below reaches the backend, and it answers only the first
        // load: the second one already shows the stored day 3. The body names two engines and
        // leaves out everything else.
        QVERIFY(backend->setFault({.pathPrefix = u"/owner/gallery/settings"_s,
                                   .method = u"GET"_s,
                                   .status = 200,
                                   .body = QJsonObject{{u"engines"_s,
                                                        QJsonArray{QJsonObject{{u"key"_s, u"manual"_s}},
                                                                   QJsonObject{{u"key"_s, u"on_device"_s}}}}}}));
        nav = std::make_unique<Navigator>();
        nav->resize(480, 860);
        auto *screen = new GallerySettingsScreen(auth.get());
        QSignalSpy loaded(screen, &GallerySettingsScreen::loaded);
        nav->push(screen, {u"GallerySettingsScreen"_s});
        nav->show();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10000);
        QCOMPARE(shown<QComboBox>(screen, u"GalleryDigestHour"_s)->currentText(), u"18:00"_s);
        QCOMPARE(shown<QComboBox>(screen, u"GalleryDigestDay"_s)->currentText(), u"ראשון"_s);
        QStringList current;
        for (QWidget *card : screen->findChildren<QWidget *>(u"GalleryEngineOption"_s))
            if (card->property("current").toBool())
                current.append(card->property("engineKey").toString());
        QCOMPARE(current, QStringList{u"manual"_s});
        // The second badge belongs to on_device. The answer says nothing of its state, so a dash
        // is shown.
        QCOMPARE(labelTexts(screen, u"GalleryEngineBadgeText"_s).at(1), u"—"_s);

        // The seed's own settings, day 3 at 18.
        QCOMPARE(backend
                     ->send("PUT", u"/owner/gallery/settings"_s,
                            QJsonObject{{u"digest_day"_s, 3}, {u"digest_hour"_s, 18}}, ownerToken)
                     .status,
                 200);
        screen->load();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, 10000);
        saveShot(nav.get(), u"owner_gallery_5_settings"_s);
        backend->reset(true);
        QComboBox *hours = shown<QComboBox>(screen, u"GalleryDigestHour"_s);
        QCOMPARE(hours->currentText(), u"18:00"_s);
        // Setting the index from code does not emit activated, which Qt keeps for a choice by the
        // user, so the signal is sent by hand. Index 7 is 07:00, and the request has to carry hour
        // 7 with the untouched day 3.
        hours->setCurrentIndex(7);
        Q_EMIT hours->activated(7);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 3, 10000);
        const QList<QJsonObject> sent = backend->requestsTo(u"PUT"_s, u"/owner/gallery/settings"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().value(u"body"_s).toObject(), (QJsonObject{{u"digest_day"_s, 3}, {u"digest_hour"_s, 7}}));
        QCOMPARE(bridge->snacks, QStringList{u"תזמון הדיגסט עודכן ✓"_s});
        // The box is looked up again instead of going through hours, since the reload may have
        // replaced it.
        QCOMPARE(shown<QComboBox>(screen, u"GalleryDigestHour"_s)->currentText(), u"07:00"_s);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc file has to be included after it
// for the program to link.
NUVELA_TEST_MAIN(TstGalleryScreens)
#include "tst_gallery_screens.moc"
