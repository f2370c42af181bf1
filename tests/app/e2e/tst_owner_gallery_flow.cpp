// The owner's gallery end to end, the whole root against the local
// backend: after a parent reports a wrong tag, the seed owner opens the
// gallery from the drawer, pages through a month, looks at a photo, uploads
// two pictures, shares the month with two children, matches an
// unrecognised photo, resolves the parent's report and moves the weekly
// digest; each change shows when the pages are opened again.

#include "nuvela_app.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/app_wrapper.h"
#include "screens/auth_wrapper.h"
#include "screens/owner/gallery/gallery_corrections_screen.h"
#include "screens/owner/gallery/gallery_dialogs.h"
#include "screens/owner/gallery/gallery_screen.h"
#include "screens/owner/gallery/gallery_settings_screen.h"
#include "screens/owner/gallery/gallery_viewer.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/snack_bar.h"
#include "widgets/pickers/date_picker_dialog.h"

#include "support/app_program.h"
#include "support/fake_image_picker.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/role_router_walk.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Drives the running program through its own widgets in one long scenario, where each step builds
// on what the earlier ones left in the backend. Pages are awaited with top, widgets are looked up
// with shownAfterEvents, and steps that make the gallery load go through loadedAfter. The report
// on photo 9001, the id of the matched photo and the title of the uploads are set along the way
// and looked for again in the last part, so the steps cannot be reordered or left out singly.
// Where the widgets cannot tell, the backend's recorded requests or a direct call give the answer.
QString writeGalleryPicture(const QTemporaryDir &dir, const QString &name, QColor colour)
{
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(colour);
    QPainter painter(&picture);
    painter.setBrush(QColor(0xFF, 0xD5, 0x4F));
    painter.drawEllipse(QRect(120, 60, 90, 90));
    // The painter lets go of the picture here, so that save reads a finished image.
    painter.end();
    const QString path = dir.filePath(name);
    // The name's suffix picks the format: one.png is written as PNG, two.jpg as JPEG. A failed
    // save gives an empty path.
    return picture.save(path) ? path : QString();
}

// Gives the first visible match below the widget, or null. It runs the posted events once but does
// not wait, so where a widget depends on a load the call stands inside a QTRY macro, which repeats
// it.
template <typename T>
T *shownAfterEvents(QWidget *within, const QString &name = {})
{
    // Widgets added to a shown page appear once the posted events have run.
    QCoreApplication::processEvents();
    // The name alone is not enough: findChildren also returns hidden widgets, and isVisible is
    // true only when the parents are shown too.
    for (T *w : within->findChildren<T *>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

} // namespace

// The program starts once for the class, and the whole flow is a single test method, since the
// local variables of one step serve later ones.
class TstOwnerGalleryFlow : public QObject, AppProgram {
    Q_OBJECT

    bool sawSnack(const QString &text) { return AppProgram::sawSnack(text, 15000); }
    // Waits up to 10 seconds for the navigator's current page to be a T. Each try assigns the
    // pointer again, so after a timeout it is null and the wait's own result can be dropped;
    // callers check the pointer.
    template <typename T>
    T *top()
    {
        T *page = nullptr;
        (void)QTest::qWaitFor([&] { return (page = qobject_cast<T *>(navigator()->currentPage())) != nullptr; }, 10000);
        return page;
    }
    void shoot(const QString &name)
    {
        QTest::qWait(250); // pictures and layouts settle
        saveShot(app.get(), u"owner_gallery_flow_"_s + name);
    }
    // Goes the user's way through the drawer and waits for the first load. Null means that the
    // entry or the page did not appear. A load that outlasts 10 seconds still returns the page, so
    // callers wait for the values they need.
    GalleryScreen *openGallery(OwnerHomeScreen *home)
    {
        OwnerDrawerItem *entry =
            home->drawer() ? home->drawer()->itemLabelled(u"📸 גלריית תמונות"_s) : nullptr;
        if (!entry)
            return nullptr;
        entry->click();
        GalleryScreen *gallery = top<GalleryScreen>();
        if (gallery)
            (void)QTest::qWaitFor([&] { return !gallery->isLoading(); }, 10000);
        return gallery;
    }
    // Runs the action and waits until the gallery has loaded because of it. The action must start
    // a load, otherwise the full 15 seconds pass and the result is false.
    bool loadedAfter(GalleryScreen *gallery, const std::function<void()> &action)
    {
        // The spy listens before the action runs, so a load that ends within the action itself is
        // counted too.
        QSignalSpy loaded(gallery, &GalleryScreen::galleryLoaded);
        action();
        // Both conditions are needed: the signal proves that a load ended after the action, and
        // isLoading keeps the test from going on while another one is still running.
        return QTest::qWaitFor([&] { return !loaded.isEmpty() && !gallery->isLoading(); }, 15000);
    }

private Q_SLOTS:
    // When the start fails here, Qt Test skips the test method instead of running it without a
    // program.
    void initTestCase()
    {
        prepareProgram();
        QVERIFY(startProgram());
    }
    void cleanupTestCase() { stopProgram(); }

    void ownerWorksThroughTheGallery()
    {
        // A parent finds a photo tagged with the wrong child.
        const QString parent = backend->signIn(u"0541000003"_s, u"parent"_s).value(u"token"_s).toString();
        // The report goes straight to the backend with the parent's token, before the owner signs
        // in, so the gallery already has one open correction when it is first opened. Photo 9001
        // is reported as wrongly tagged with child 3.
        QCOMPARE(backend
                     ->send("POST", u"/gallery/9001/report-mismatch"_s,
                            QJsonObject{{u"original_child_id"_s, 3}, {u"reason"_s, u"זו לא הבת שלי"_s}}, parent)
                     .status,
                 201);

        QVERIFY(runTask(auth()->requestOtp(u"0501234567"_s, u"owner"_s)).ok());
        QVERIFY(runTask(auth()->verifyOtp(u"123456"_s, u"0501234567"_s, u"owner"_s)).ok());
        auto *home = walkHome<OwnerHomeScreen>(navigator(), router());
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(home->drawer() && home->drawer()->itemLabelled(u"📸 גלריית תמונות"_s),
                                 15000);
        // The gallery takes the children the home has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(!app->scope()->owner()->children().isEmpty(), 15000);
        GalleryScreen *gallery = openGallery(home);
        QVERIFY(gallery);
        // openGallery waits for the load only, so the count is awaited by itself; the 1 is the
        // parent's report from above.
        QTRY_COMPARE_WITH_TIMEOUT(gallery->pendingCorrections(), 1, 10000);
        QTRY_VERIFY(shownAfterEvents<QLabel>(gallery, u"GalleryCorrectionsButtonBadge"_s));

        // Three months back through the picker, then to the end of the month.
        const QDate back = QDate::currentDate().addMonths(-3);
        shownAfterEvents<QPushButton>(gallery, u"GalleryMonthBox"_s)->click();
        QCalendarWidget *calendar = nullptr;
        // The calendar is searched from the root, as it does not lie inside the gallery page. The
        // assignment within the condition keeps the pointer of the successful try.
        QTRY_VERIFY_WITH_TIMEOUT(
            (calendar = shownAfterEvents<QCalendarWidget>(app.get(), u"DatePickerCalendar"_s)) != nullptr, 10000);
        // Only year and month matter, and day 15 exists in every month. On 31 May, addMonths(-3)
        // gives the last day of February, and the calendar is set to 15 February.
        calendar->setSelectedDate(QDate(back.year(), back.month(), 15));
        // The load is awaited from the confirming click, not from the choice of the day. The
        // button is found by its text on the dialog, which is the current page now.
        QVERIFY(loadedAfter(gallery, [&] {
            for (QPushButton *b : navigator()->currentPage()->findChildren<QPushButton *>())
                if (b->text() == u"אישור"_s)
                    b->click();
        }));
        QCOMPARE(gallery->month(), std::optional<QString>(back.toString(u"yyyy-MM"_s)));
        // The first page holds 30 of the month's 32 photos; scrolling to the end brings the other
        // 2, after which moreAvailable is false.
        QCOMPARE(gallery->photos().size(), 30);
        auto *scroll = shownAfterEvents<QScrollArea>(gallery, u"GalleryScroll"_s);
        QVERIFY(scroll);
        // The bar needs a range first: with a maximum of 0 setValue would change nothing, no
        // signal would follow and the wait for the next page would time out.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QVERIFY(loadedAfter(gallery,
                            [&] { scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum()); }));
        QCOMPARE(gallery->photos().size(), 32);
        QVERIFY(!gallery->moreAvailable());
        shoot(u"1_gallery"_s);

        // One photo full screen, and back.
        QWidget *tile = shownAfterEvents<QWidget>(gallery, u"GalleryPhotoTile"_s);
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        auto *viewer = top<GalleryViewer>();
        QVERIFY(viewer);
        // The title counts the photos of both loaded pages, 32, not just the first 30.
        QCOMPARE(viewer->titleText(), u"1 / 32"_s);
        shoot(u"2_viewer"_s);
        navigator()->pop();
        // The same gallery object is back on top, so the month chosen in it still holds for the
        // sharing below.
        QTRY_COMPARE(navigator()->currentPage(), gallery);

        // Two pictures, taken today.
        QTemporaryDir dir;
        FakeImagePicker picker;
        shownAfterEvents<QToolButton>(gallery, u"GalleryUploadButton"_s)->click();
        auto *upload = top<GalleryUploadDialog>();
        QVERIFY(upload);
        upload->titleField()->setText(u"יום כיף בחצר"_s);
        // The answer must be set before the click that asks for it. Waiting for 1 file and then
        // for 2 makes sure that each answer was taken before it is replaced or the upload starts.
        picker.answer = PickedImage{writeGalleryPicture(dir, u"one.png"_s, QColor(0x81, 0xC7, 0x84)), false};
        upload->pickButton()->click();
        QTRY_COMPARE(upload->values().files.size(), 1);
        picker.answer = PickedImage{writeGalleryPicture(dir, u"two.jpg"_s, QColor(0x64, 0xB5, 0xF6)), false};
        upload->pickButton()->click();
        QTRY_COMPARE(upload->values().files.size(), 2);
        QCOMPARE(upload->uploadButton()->text(), u"העלה (2)"_s);
        shoot(u"3_upload"_s);
        // The upload makes the gallery load again, but it still shows the month three months back.
        // The new pictures are therefore counted only at the end, in a gallery opened anew.
        QVERIFY(loadedAfter(gallery, [&] { upload->uploadButton()->click(); }));
        QVERIFY2(sawSnack(u"הועלו 2 מתוך 2 תמונות"_s), qPrintable(snacksShown.join(u" | "_s)));

        // The month shared with two children's parents.
        shownAfterEvents<QToolButton>(gallery, u"GalleryShareButton"_s)->click();
        auto *share = top<GalleryShareDialog>();
        QVERIFY(share);
        share->toggleAllButton()->click(); // none
        const QList<QCheckBox *> ticks = share->findChildren<QCheckBox *>(u"GalleryShareChild"_s);
        QVERIFY(ticks.size() >= 2);
        // With every tick cleared, two clicks leave exactly two children chosen; on a full list
        // the same clicks would have removed them.
        ticks.at(0)->click();
        ticks.at(1)->click();
        share->sendButton()->click();
        // The message counts parents, not children, so either number is accepted here and the
        // request below fixes the children at 2. If the first text does not come, its 15 seconds
        // pass before the second is tried.
        QVERIFY2(sawSnack(u"נשלחו קישורים ל-2 הורים"_s) || sawSnack(u"נשלחו קישורים ל-1 הורים"_s),
                 qPrintable(snacksShown.join(u" | "_s)));
        const QJsonObject shared =
            backend->requestsTo(u"POST"_s, u"/owner/gallery/share"_s).last()[u"body"_s].toObject();
        QCOMPARE(shared[u"child_ids"_s].toArray().size(), 2);
        // The month goes out as year and month without a day, which shares the whole month.
        QCOMPARE(shared[u"photo_date"_s].toString(), back.toString(u"yyyy-MM"_s));

        // An unrecognised photo matched by hand.
        const int unmatchedBefore = gallery->unmatchedPhotos();
        QVERIFY(unmatchedBefore > 0);
        shownAfterEvents<QToolButton>(gallery, u"GalleryManualMatchButton"_s)->click();
        auto *match = top<GalleryManualMatchDialog>();
        QVERIFY(match);
        // Both values are read before the choice, because the matched photo then leaves
        // remaining().
        const qsizetype waiting = match->remaining().size();
        const qint64 matchedId = match->remaining().first().id; // the first card's drop-down
        QComboBox *pick = shownAfterEvents<QComboBox>(match, u"GalleryMatchChild"_s);
        QVERIFY(pick);
        const int spare = pick->findText(u"רוני אלמוג"_s);
        QVERIFY(spare >= 0);
        pick->setCurrentIndex(spare);
        // setCurrentIndex called from code does not emit activated, which Qt keeps for a choice by
        // the user, so the test emits it to set off the match.
        Q_EMIT pick->activated(spare);
        QVERIFY2(sawSnack(u"הילד שויך בהצלחה"_s), qPrintable(snacksShown.join(u" | "_s)));
        QTRY_COMPARE(match->remaining().size(), waiting - 1);
        // Closing the dialog is what makes the gallery load again, so the click runs inside
        // loadedAfter.
        QVERIFY(loadedAfter(gallery, [&] { match->findChild<QPushButton *>(u"GalleryMatchClose"_s)->click(); }));
        // Asks the backend itself with the owner's token, so the check does not depend on what the
        // dialog has removed from its own list.
        const QJsonObject owed = backend->send("GET", u"/owner/gallery/unmatched"_s, {}, *auth()->token()).json();
        for (const QJsonValue &photo : owed[u"photos"_s].toArray())
            QVERIFY(photo[u"id"_s].toInteger() != matchedId);

        // The parent's report: the tag moves to the right child.
        shownAfterEvents<QToolButton>(gallery, u"GalleryCorrectionsButton"_s)->click();
        auto *corrections = top<GalleryCorrectionsScreen>();
        QVERIFY(corrections);
        QTRY_COMPARE_WITH_TIMEOUT(corrections->corrections().size(), 1, 10000);
        QTRY_VERIFY(shownAfterEvents<QPushButton>(corrections, u"GalleryCorrectionReassign"_s));
        shoot(u"4_corrections"_s);
        shownAfterEvents<QPushButton>(corrections, u"GalleryCorrectionReassign"_s)->click();
        auto *sheet = top<BottomSheet>();
        QVERIFY(sheet);
        // The search gets only a part of the name, with blanks around it, and must still find the
        // child.
        sheet->findChild<QLineEdit *>(u"GalleryChildSearch"_s)->setText(u" גולן "_s);
        QPushButton *alon = nullptr;
        // The rows are read anew on every try, as the search may change them. Comparing the full
        // text picks the right child even if the search leaves several rows.
        QTRY_VERIFY((alon = [&]() -> QPushButton * {
                        for (QPushButton *row : sheet->findChildren<QPushButton *>(u"GalleryChildRow"_s))
                            if (row->text() == u"אלון גולן"_s)
                                return row;
                        return nullptr;
                    }())
                    != nullptr);
        alon->click();
        QVERIFY2(sawSnack(u"השיוך תוקן ✓"_s), qPrintable(snacksShown.join(u" | "_s)));
        QTRY_VERIFY_WITH_TIMEOUT(corrections->corrections().isEmpty() && !corrections->isLoading(), 10000);
        navigator()->pop();
        QTRY_COMPARE(navigator()->currentPage(), gallery);
        // The gallery below was not opened again, so its count has to fall from 1 to 0 on
        // returning to it.
        QTRY_COMPARE_WITH_TIMEOUT(gallery->pendingCorrections(), 0, 10000);

        // The digest an hour of the morning.
        shownAfterEvents<QToolButton>(gallery, u"GallerySettingsButton"_s)->click();
        auto *settings = top<GallerySettingsScreen>();
        QVERIFY(settings);
        QTRY_VERIFY_WITH_TIMEOUT(!settings->isLoading() && settings->settings(), 10000);
        QComboBox *hours = shownAfterEvents<QComboBox>(settings, u"GalleryDigestHour"_s);
        QCOMPARE(hours->currentText(), u"18:00"_s);
        // Entry 7 is the one that reads 07:00 when the settings are opened again below. As with
        // the match, activated has to be emitted by hand.
        hours->setCurrentIndex(7);
        Q_EMIT hours->activated(7);
        QVERIFY2(sawSnack(u"תזמון הדיגסט עודכן ✓"_s), qPrintable(snacksShown.join(u" | "_s)));
        // The page is left only after its loading has ended, so the new hour is settled before the
        // settings are opened again.
        QTRY_VERIFY_WITH_TIMEOUT(!settings->isLoading(), 10000);
        shoot(u"5_settings"_s);
        navigator()->pop();
        QTRY_COMPARE(navigator()->currentPage(), gallery);
        navigator()->pop();
        // Depth 1 means that only the home is left, so the next openGallery brings up a new page.
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->depth(), 1, 10000);

        // Opened again: this month holds the two uploads, the report is
        // gone, the match stays and the digest keeps its hour.
        gallery = openGallery(home);
        QVERIFY(gallery);
        QTRY_COMPARE_WITH_TIMEOUT(gallery->pendingCorrections(), 0, 10000);
        int uploaded = 0;
        // The test does not know the ids of the uploads, so it counts them by title; the one title
        // typed in the dialog went to both files.
        for (const GalleryPhoto &photo : gallery->photos())
            if (photo.title == u"יום כיף בחצר"_s)
                ++uploaded;
        QCOMPARE(uploaded, 2);
        // The child was picked by name in the match and is asked for by id here; the photo must be
        // among this child's pictures.
        QVERIFY(loadedAfter(gallery, [&] { gallery->selectChild(6003); }));
        bool matchedShows = false;
        for (const GalleryPhoto &photo : gallery->photos())
            matchedShows = matchedShows || photo.id == matchedId;
        QVERIFY(matchedShows);
        // The report named child 3; after the reassignment photo 9001 has to appear under child 4.
        QVERIFY(loadedAfter(gallery, [&] { gallery->selectChild(4); }));
        bool reassigned = false;
        for (const GalleryPhoto &photo : gallery->photos())
            reassigned = reassigned || photo.id == 9001;
        QVERIFY(reassigned);
        shownAfterEvents<QToolButton>(gallery, u"GallerySettingsButton"_s)->click();
        settings = top<GallerySettingsScreen>();
        QVERIFY(settings);
        QTRY_VERIFY_WITH_TIMEOUT(!settings->isLoading() && settings->settings(), 10000);
        QCOMPARE(shownAfterEvents<QComboBox>(settings, u"GalleryDigestHour"_s)->currentText(), u"07:00"_s);
    }
};

// The moc file is included after the class because a class with Q_OBJECT declared in a source file
// needs its generated code in the same unit.
NUVELA_TEST_MAIN(TstOwnerGalleryFlow)
#include "tst_owner_gallery_flow.moc"
