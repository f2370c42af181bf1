// The parent's gallery against a recording server: how a photo map is read
// (addresses, tags, dates, likes, share names), the month feed and its
// paging, the highlights ribbon and the child chips, a month answer that
// comes after a newer month was asked for, the lightbox's like, comments,
// wrong-tag report and share, and the home card of the newest photos.

#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "screens/common/gallery/gallery_lightbox.h"
#include "screens/common/gallery/gallery_photo_fields.h"
#include "screens/common/gallery/parent_gallery_screen.h"
#include "screens/parent/home/parent_gallery_card.h"
#include "theme/theme.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/media/gallery_image_view.h"

#include "support/auth_test_fixture.h"
#include "support/home_window.h"
#include "support/recording_share_sink.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/shown_widget.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Checks the photo field readers on bare JSON, then the gallery screen, its lightbox and the home
// card inside a HomeWindow. Replies are queued on the server and used up by the requests in the
// order they come, so a test queues just before it acts and has to know how many requests that
// action makes. setUp restores a parent's session, loads the children and builds the window;
// openScreen then fills the month and the highlights one after the other, and lightboxOn opens a
// photo over them. Results are read from the screens' own lists, their named widgets, the recorded
// requests and the snacks.
QJsonObject galleryChild(qint64 id, const QString &first)
{
    return {{u"id"_s, id}, {u"first_name"_s, first}, {u"last_name"_s, u"גולן"_s}};
}

// A photo tagged with child 3 and without likes, unless extra says otherwise: insert replaces a
// key that is already there. The picture address uses port 1 of the local machine, so a view
// fetching it does not reach the fixture's server and cannot use up a queued reply.
QJsonObject photo(qint64 id, const QJsonObject &extra = {})
{
    QJsonObject out{{u"id"_s, id},
                    {u"title"_s, u"תמונה %1"_s.arg(id)},
                    {u"image_url"_s, u"http://127.0.0.1:1/none/%1.png"_s.arg(id)},
                    {u"child_ids"_s, QJsonArray{3}},
                    {u"like_count"_s, 0}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

// The month, the highlights and the home card all read this one shape, so it serves for any of the
// three.
CannedReply photosReply(const QJsonArray &list)
{
    return CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"photos"_s, list}});
}

// An error answer with a code and a message, used wherever a test needs the server to refuse.
CannedReply failure()
{
    return CannedReply::json(500, QJsonObject{{u"code"_s, u"boom"_s}, {u"message"_s, u"נפל"_s}});
}

// Encodes a small red picture in memory. The sharing test calls it twice, once for the reply and
// once for the comparison, and counts on getting the same bytes both times.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The pictures this file's shares leave in the temporary folder (photos 7
// and 8): other tests running beside it share pictures of their own there.
QStringList shareFilesLeft()
{
    return QDir(QDir::tempPath()).entryList({u"nuvela_share_7*"_s, u"nuvela_share_8*"_s}, QDir::Files);
}

} // namespace

class TestParentGallery : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<ChildrenProvider> holder;
    std::unique_ptr<HomeWindow> window;
    // Set by setUp and shown inside window, so it is not to be used after cleanup until the next
    // setUp.
    QWidget *page = nullptr;

    // Called by the tests that need a session and a window, not by init, since the field readers
    // need neither. The default gives two children, ids 3 and 4, which is what makes the chips
    // appear.
    void setUp(const QJsonArray &children = {galleryChild(3, u"תמר"_s), galleryChild(4, u"אלון"_s)})
    {
        // Stored first, because the next step restores the session from what is stored.
        fx->storeSession(u"parent"_s, u"tok"_s, u"ref"_s);
        auth = fx->restoreWithProbe();
        QVERIFY(auth->token());
        holder = std::make_unique<ChildrenProvider>();
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"children"_s, children}}));
        QVERIFY(runTask(holder->loadChildren(u"tok"_s, ChildrenCacheOwner::of(*auth), true)).ok());
        // Forgets the requests of the session and the children, so that the counts in the tests
        // start from the gallery's own.
        fx->server.clearRequests();
        window = std::make_unique<HomeWindow>(480, 860);
        page = new QWidget;
        new QVBoxLayout(page);
        // Without margins the screen fills the whole window, as a page would.
        page->layout()->setContentsMargins(0, 0, 0, 0);
        window->navigator->push(page, RouteSettings(u"/"_s));
    }

    // A screen whose first month and highlights have come. The two first
    // loads run side by side and may arrive in either order, so they get
    // the server's empty default; then each list comes by itself.
    ParentGalleryScreen *openScreen(const QJsonArray &month, const QJsonArray &highlights = {})
    {
        auto *screen = new ParentGalleryScreen(auth.get(), holder.get());
        // No event loop runs between the constructor and these spies, so a reply to a load started
        // there cannot slip by unseen.
        QSignalSpy photos(screen, &ParentGalleryScreen::photosLoaded);
        QSignalSpy ribbon(screen, &ParentGalleryScreen::highlightsLoaded);
        page->layout()->addWidget(screen);
        // The check macros return with no value when they fail, which does not compile in a
        // function that returns a pointer, hence the lambda. A failure leaves only the lambda, and
        // the screen is still returned.
        [&] {
            QVERIFY(photos.wait(10000));
            // Polls the count instead of calling wait(): the ribbon may have come during the wait
            // above, and wait() looks only for a new emission.
            QTRY_COMPARE_WITH_TIMEOUT(ribbon.count(), 1, 10000);
            fx->server.enqueue(photosReply(month));
            // Run to its end before the highlights are queued, so the two replies cannot change
            // places. After this, both paths have been asked twice: once by the screen and once
            // from here.
            QVERIFY(runTask(screen->loadPhotos()).ok());
            fx->server.enqueue(photosReply(highlights));
            QVERIFY(runTask(screen->loadHighlights()).ok());
        }();
        return screen;
    }

    // Compares the whole path without the query, so "/gallery" does not take in
    // "/gallery/highlights". The order of arrival is kept, which lets a test use constLast() for
    // the newest request.
    QList<RecordedRequest> requestsTo(const QString &path) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : fx->server.requests()) {
            if (r.apiPath() == path)
                out.append(r);
        }
        return out;
    }

    GalleryLightbox *lightboxOn(ParentGalleryScreen *screen, const QJsonObject &p)
    {
        GalleryLightbox *box = screen->openPhotoLightbox(p);
        // In a lambda for the same reason as in openScreen: the macro's bare return.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), 10000); }();
        return box;
    }

    // Waits for something timed by the fixture's clock: each round moves that clock 100 ms while
    // about 10 ms really pass. The real timer ends the loop after 10 seconds, and the last call to
    // done() gives the verdict.
    bool settle(const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000) {
            fx->clock.advance(100);
            QTest::qWait(10);
        }
        return done();
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::apply(qApp, 1.0); }
    void init() { fx = std::make_unique<AuthTestFixture>(); }
    // The window goes first because its screens hold raw pointers to auth and holder. For the
    // tests that never called setUp these pointers are null, and resetting them does nothing.
    void cleanup()
    {
        window.reset();
        // Carries out pending deleteLater calls while the two providers still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        holder.reset();
        auth.reset();
        fx.reset();
    }

    // One row for each case, with the address expected from each of the three readers. The
    // one-letter values show which key won.
    void readsPhotoMaps_data()
    {
        QTest::addColumn<QJsonObject>("photo");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("highlight");
        QTest::addColumn<QString>("thumbnail");
        const QJsonObject full{{u"blurred_image_url"_s, u"B"_s},
                               {u"thumbnail_url"_s, u"T"_s},
                               {u"cloud_url"_s, u"C"_s},
                               {u"image_url"_s, u"I"_s}};
        // With the blurred copy empty, the readers part ways: the display address comes from
        // cloud_url, the other two from thumbnail_url.
        QJsonObject unblurred = full;
        unblurred.insert(u"blurred_image_url"_s, QString());
        QTest::newRow("blurred wins") << full << u"B"_s << u"B"_s << u"B"_s;
        QTest::newRow("empty blurred falls through") << unblurred << u"C"_s << u"T"_s << u"T"_s;
        QTest::newRow("image only") << QJsonObject{{u"image_url"_s, u"I"_s}} << u"I"_s << u"I"_s << u"I"_s;
        // A key that holds null counts as missing, and with nothing else to fall back on all three
        // readers give an empty string.
        QTest::newRow("nothing") << QJsonObject{{u"thumbnail_url"_s, QJsonValue::Null}} << QString() << QString()
                                 << QString();
    }
    void readsPhotoMaps()
    {
        QFETCH(QJsonObject, photo);
        QFETCH(QString, display);
        QFETCH(QString, highlight);
        QFETCH(QString, thumbnail);
        QCOMPARE(gallery_photo::displayUrl(photo), display);
        QCOMPARE(gallery_photo::highlightUrl(photo), highlight);
        QCOMPARE(gallery_photo::thumbnailUrl(photo), thumbnail);
    }

    void readsTagsDatesLikesAndShareNames()
    {
        using namespace gallery_photo;
        // Text is split at the commas, and a piece that is not a number is dropped: "12, 7, x"
        // gives 12 and 7.
        QCOMPARE(childIds({{u"child_ids"_s, u"12, 7, x"_s}}), (QList<qint64>{12, 7}));
        // In a list, text and numbers both count, but only positive ids stay: "5", 0, -2 and 9
        // give 5 and 9.
        QCOMPARE(childIds({{u"child_ids"_s, QJsonArray{u"5"_s, 0, -2, 9}}}), (QList<qint64>{5, 9}));
        // A bare number is neither text nor a list, so it names no child.
        QCOMPARE(childIds({{u"child_ids"_s, 4}}), QList<qint64>());
        // Day and month without leading zeros and without the time; a date that cannot be read is
        // shown as it came.
        QCOMPARE(dateLabel({{u"photo_date"_s, u"2025-03-07 10:00"_s}}), u"7/3"_s);
        QCOMPARE(dateLabel({{u"photo_date"_s, u"אתמול"_s}}), u"אתמול"_s);
        QCOMPARE(dateLabel({}), QString());
        // A fraction is cut, not rounded, so 3.9 gives 3. Text that is no number gives the second
        // argument, which is 0 when left out.
        QCOMPARE(likeCount(QJsonValue(3.9)), 3);
        QCOMPARE(likeCount(QJsonValue(u"4"_s)), 4);
        QCOMPARE(likeCount(QJsonValue(u"many"_s), 6), 6);
        QCOMPARE(likeCount(QJsonValue()), 0);
        QVERIFY(likedByMe({{u"liked"_s, true}}));
        // Only a JSON true counts as liked; the number 1 does not.
        QVERIFY(!likedByMe({{u"user_liked"_s, 1}}));
        QCOMPARE(photoId({{u"id"_s, u"17"_s}}), std::optional<qint64>(17));
        // An id that is no number becomes 0, so its text cannot go any further.
        QCOMPARE(galleryId({{u"id"_s, u"../x"_s}}), 0);

        // The extension is lowered and taken from before the query, so A.PNG?x=1 gives png. One
        // that is not supported, like tiff, and an address with none at all both become jpg.
        const QList<std::tuple<QString, QString, QString>> files{
            {u"https://x.test/p/A.PNG?x=1"_s, u"png"_s, u"image/png"_s},
            {u"https://x.test/p/a.jpeg"_s, u"jpeg"_s, u"image/jpeg"_s},
            {u"https://x.test/p/a.tiff"_s, u"jpg"_s, u"image/jpeg"_s},
            {u"https://x.test/p/a.webp"_s, u"webp"_s, u"image/webp"_s},
            {u"https://x.test/picture"_s, u"jpg"_s, u"image/jpeg"_s},
        };
        for (const auto &[address, ext, mime] : files) {
            QCOMPARE(extractImageExt(address), ext);
            QCOMPARE(mimeTypeFor(u"f."_s + ext), mime);
        }
        // The file's name never carries the reply's text into the path.
        QCOMPARE(shareFileName({{u"id"_s, u"../../etc/x"_s}}, 1234, u"https://x/a.png"_s), u"nuvela_share_1234.png"_s);
        // A numeric id names the file. The 1234 is used only when the id cannot be read, as in the
        // case before.
        QCOMPARE(shareFileName({{u"id"_s, 7}}, 1234, u"https://x/a.gif"_s), u"nuvela_share_7.gif"_s);
        QCOMPARE(shareText(u"בחצר"_s, QString()), u"שלום! 📸\nתמונה בחצר מהמעון."_s);
        QCOMPARE(
            shareText(u"בחצר"_s, u"https://l"_s),
            u"שלום! 📸\nתמונה בחצר מהמעון:\nhttps://l\n\nהקישור פעיל ל-30 יום."_s);
        // The caption serves when there is no title, and a fixed text when there is neither.
        QCOMPARE(shareTitle({{u"caption"_s, u"כיתוב"_s}}), u"כיתוב"_s);
        QCOMPARE(shareTitle({}), u"תמונה מהמעון"_s);
    }

    // The month alone goes; back from January lands on the December before.
    void feedPagesByMonth()
    {
        setUp();
        ParentGalleryScreen *screen = openScreen({photo(1, {{u"like_count"_s, 0}}), photo(2, {{u"like_count"_s, 3}})});
        const RecordedRequest first = requestsTo(u"/gallery"_s).constFirst();
        QCOMPARE(first.queryKeys(), QStringList{u"month"_s});
        // The month is written out, so this holds only while the screen takes today's date from
        // the fixture and not from the machine.
        QCOMPARE(first.queryValue(u"month"_s), u"2026-12"_s);
        QCOMPARE(screen->monthTitle(), u"דצמבר 2026"_s);
        QCOMPARE(screen->photoCards().size(), 2);
        // The card shows a word in place of a count of 0, and the number from 1 up.
        const auto likes = [&](int card) {
            return screen->photoCards().at(card)->findChild<QLabel *>(u"ParentGalleryLikes"_s)->text();
        };
        QCOMPARE(likes(0), u"אהבתי"_s);
        QCOMPARE(likes(1), u"3"_s);
        saveShot(window->root.get(), u"parent_gallery_feed"_s);

        QSignalSpy loaded(screen, &ParentGalleryScreen::photosLoaded);
        fx->server.enqueue(photosReply({}));
        // The 20th is given on purpose: only year and month go into the request, and the month
        // shown after stepping back is kept as its first day, 1 December 2025.
        screen->setShownMonth(QDate(2026, 1, 20));
        QVERIFY(loaded.wait(10000));
        fx->server.enqueue(photosReply({}));
        screen->shiftMonth(-1);
        // Waits for a second emission, so the load of January cannot be taken for that of
        // December.
        QVERIFY(loaded.wait(10000));
        QCOMPARE(requestsTo(u"/gallery"_s).constLast().queryValue(u"month"_s), u"2025-12"_s);
        QCOMPARE(screen->shownMonth(), QDate(2025, 12, 1));
        QCOMPARE(screen->emptyText(), u"אין תמונות"_s);
        QCOMPARE(requestsTo(u"/gallery/highlights"_s).size(), 2); // the start's and this test's own
    }

    // An answer for a month left behind is dropped; the newer month's stays.
    void laterMonthHasTheLastWord()
    {
        setUp();
        ParentGalleryScreen *screen = openScreen({});
        QSignalSpy loaded(screen, &ParentGalleryScreen::photosLoaded);
        const qsizetype asked = requestsTo(u"/gallery"_s).size();
        // The first reply is held back for 800 ms and the second goes at once, so the older
        // request is answered after the newer one.
        fx->server.enqueue(photosReply({photo(10)}).delayed(800));
        fx->server.enqueue(photosReply({photo(20)}));
        screen->shiftMonth(-1);
        // The first request must have reached the server before the second month is asked for;
        // otherwise the queued replies could go to the wrong months.
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(u"/gallery"_s).size(), asked + 1, 10000);
        screen->shiftMonth(-1);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(screen->photos().size(), 1);
        QCOMPARE(screen->photos().first().value(u"id"_s).toInt(), 20);
        QTest::qWait(1000); // the late answer arrives and is dropped
        QCOMPARE(screen->photos().first().value(u"id"_s).toInt(), 20);
        // The dropped answer must not leave the screen waiting either.
        QVERIFY(!screen->isLoading());
    }

    // Eight highlights: six tiles and "8 תמונות". A chosen child with no
    // photos reads its own empty text and stays chosen across months.
    void ribbonAndChips()
    {
        setUp();
        QJsonArray eight;
        // Ids 101 to 108, apart from the month's photo 1, so no highlight is also a card in the
        // feed.
        for (int i = 1; i <= 8; ++i)
            eight.append(photo(100 + i));
        ParentGalleryScreen *screen = openScreen({photo(1, {{u"child_ids"_s, u"3"_s}})}, eight);
        QCOMPARE(screen->highlightTileCount(), 6);
        QCOMPARE(screen->findChildren<QWidget *>(u"ParentGalleryHighlight"_s).size(), 6);
        QCOMPARE(screen->highlightCountText(), u"8 תמונות"_s);
        QCOMPARE(screen->chipLabels(), (QStringList{u"הכל"_s, u"תמר"_s, u"אלון"_s}));
        QCOMPARE(screen->photoCards().first()->findChild<QLabel *>(u"ParentGalleryMineBadge"_s)->text(), u"תמר"_s);
        saveShot(window->root.get(), u"parent_gallery_tab"_s);

        // The chip's object name ends in the child's id. Photo 1 is tagged with child 3 alone, so
        // choosing child 4 empties the feed without a new month being read.
        screen->findChild<QPushButton *>(u"ParentGalleryChip_4"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen->chosenChild(), std::optional<qint64>(4), 10000);
        QCOMPARE(screen->emptyText(), u"אין תמונות מתויגות לילד זה החודש"_s);
        QSignalSpy loaded(screen, &ParentGalleryScreen::photosLoaded);
        fx->server.enqueue(photosReply({photo(2, {{u"child_ids"_s, QJsonArray{3, 4}}})}));
        screen->shiftMonth(-1);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(screen->chosenChild(), std::optional<qint64>(4));
        // The new month's photo is tagged 3 and 4, so it passes the filter that is still set to 4.
        QCOMPARE(screen->filteredPhotos().size(), 1);
        // One tagged child of the user's is shown by name, as above; with two, the badge gives
        // their number.
        QCOMPARE(screen->photoCards().first()->findChild<QLabel *>(u"ParentGalleryMineBadge"_s)->text(), u"2 ילדים"_s);
    }

    void oneChildGivesNoChips()
    {
        setUp({galleryChild(3, u"תמר"_s)});
        ParentGalleryScreen *screen = openScreen({photo(1)});
        // With a single child there is nothing to choose between, so the row of chips is not built
        // at all.
        QVERIFY(screen->chipLabels().isEmpty());
        QVERIFY(!screen->findChild<QWidget *>(u"ParentGalleryChips"_s));
    }

    // A like merges into the feed entry of the same id; a highlight of
    // another month changes no card; a reply without a count keeps it; a
    // failure tells why.
    void likesComeBackToTheFeed()
    {
        setUp();
        ParentGalleryScreen *screen = openScreen({photo(1), photo(2)}, {photo(99, {{u"like_count"_s, 4}})});
        GalleryLightbox *box = lightboxOn(screen, screen->photos().first());
        // A count of 0 hides the label in the lightbox, while the feed card shows a word instead.
        QVERIFY(!box->findChild<QLabel *>(u"GalleryLightboxLikeCount"_s)->isVisible());
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"liked"_s, true}, {u"like_count"_s, 5}}));
        QVERIFY(runTask(box->toggleLike()).ok());
        QCOMPARE(fx->server.last().apiPath(), u"/gallery/1/like"_s);
        // The screen's own list holds the new count and not just the lightbox, so a card drawn
        // again from that list shows it too.
        QCOMPARE(screen->photos().first().value(u"like_count"_s).toInt(), 5);
        QCOMPARE(screen->photos().first().value(u"user_liked"_s), QJsonValue(true));
        QCOMPARE(screen->photoCards().first()->findChild<QLabel *>(u"ParentGalleryLikes"_s)->text(), u"5"_s);
        saveShot(window->root.get(), u"parent_gallery_lightbox"_s);

        // This reply has no count: the like goes off, but the 5 from the reply before stays.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"liked"_s, false}}));
        QVERIFY(runTask(box->toggleLike()).ok());
        QCOMPARE(box->likeCount(), 5);
        QVERIFY(!box->liked());

        fx->server.enqueue(failure());
        // The task ends well although the server refused: the lightbox handles the failure itself
        // and reports it in a snack, which settle waits for.
        QVERIFY(runTask(box->toggleLike()).ok());
        QVERIFY(settle([&] { return !window->snacks.isEmpty(); }));
        QVERIFY(window->snacks.constLast().startsWith(u"שגיאה: "_s));
        box->close();

        // The whole list is compared afterwards. Photo 99 is only among the highlights, so its
        // like finds no entry in the feed to merge into.
        const QList<QJsonObject> before = screen->photos();
        GalleryLightbox *other = lightboxOn(screen, screen->highlights().first());
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"liked"_s, true}, {u"like_count"_s, 5}}));
        QVERIFY(runTask(other->toggleLike()).ok());
        QCOMPARE(screen->photos(), before);
    }

    // Spaces send nothing; the text goes under three keys and is added under
    // the user's name (else "אני"); a failed load shows the empty text and
    // the next opening tries again.
    void comments()
    {
        setUp();
        ParentGalleryScreen *screen = openScreen({photo(1)});
        GalleryLightbox *box = lightboxOn(screen, screen->photos().first());
        fx->server.enqueue(failure());
        box->openComments();
        QTRY_VERIFY_WITH_TIMEOUT(box->commentsSheet() && !box->commentsLoading(), 10000);
        // After a failed load there is no list at all, which is not the same as an empty one. That
        // difference is what makes the next opening ask again.
        QVERIFY(!box->comments());
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild<QLabel>(box->commentsSheet(), u"GalleryCommentsEmpty"_s), 10000);
        QCOMPARE(visibleChild<QLabel>(box->commentsSheet(), u"GalleryCommentsEmpty"_s)->text(),
                 u"אין תגובות עדיין. תהיה/י הראשונ/ה!"_s);
        // The first sheet has to be closed and gone before the comments are opened again, or the
        // checks would still see the old one.
        box->commentsSheet()->finish();
        QTRY_VERIFY_WITH_TIMEOUT(!box->commentsSheet(), 10000);

        fx->server.enqueue(CannedReply::json(
            200,
            QJsonObject{{u"comments"_s, QJsonArray{QJsonObject{{u"author"_s, u"דנה"_s}, {u"text"_s, u"יפה"_s}}}}}));
        box->openComments();
        QTRY_COMPARE_WITH_TIMEOUT(box->comments().value_or(QList<QJsonObject>()).size(), 1, 10000);
        // One request for the failed opening and one for the second, with none in between.
        QCOMPARE(requestsTo(u"/gallery/1/comments"_s).size(), 2);

        // Counts the requests to any path, so blank text that went out by some other path would be
        // noticed too.
        const int sent = fx->server.count();
        box->setCommentInput(u"   "_s);
        QVERIFY(runTask(box->sendComment()).ok());
        QCOMPARE(fx->server.count(), sent);

        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"comment_id"_s, 41}}));
        box->setCommentInput(u"  מקסים  "_s);
        QVERIFY(runTask(box->sendComment()).ok());
        const QJsonObject body = fx->server.last().json.toObject();
        QCOMPARE(body,
                 (QJsonObject{{u"comment_text"_s, u"מקסים"_s}, {u"text"_s, u"מקסים"_s}, {u"comment"_s, u"מקסים"_s}}));
        QCOMPARE(box->comments()->size(), 2);
        QCOMPARE(box->comments()->last().value(u"parent_name"_s).toString(), u"אני"_s);
        // The id comes from the reply's comment_id, while the text and the name are filled in on
        // this side; the list is not read again.
        QCOMPARE(box->comments()->last().value(u"id"_s).toInt(), 41);
        // The field is emptied only after the server has taken the comment. On a failure, further
        // down, the text stays for another try and the list does not grow.
        QVERIFY(box->commentInput().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(box->commentsSheet()->findChildren<QLabel *>(u"GalleryCommentText"_s).size() == 2,
                                 10000);
        saveShot(window->root.get(), u"parent_gallery_comments"_s);

        fx->server.enqueue(failure());
        box->setCommentInput(u"שוב"_s);
        QVERIFY(runTask(box->sendComment()).ok());
        QCOMPARE(box->commentInput(), u"שוב"_s);
        QCOMPARE(box->comments()->size(), 2);
    }

    // One tagged child of the user's skips the chooser; none does nothing;
    // the reason goes only when there is one; success says so for 3 s.
    void wrongTagReports()
    {
        // The user's children are 3 and 4, and 12 belongs to someone else. Photo 1 is tagged "4,
        // 12", which leaves only child 4 to report; photo 2 is tagged 12 alone, which leaves
        // nobody.
        setUp();
        ParentGalleryScreen *screen =
            openScreen({photo(1, {{u"child_ids"_s, u"4, 12"_s}}), photo(2, {{u"child_ids"_s, QJsonArray{12}}})});
        GalleryLightbox *none = lightboxOn(screen, screen->photos().at(1));
        const int before = fx->server.count();
        // Finishes by itself without opening a dialog, so it can be run to its end here.
        QVERIFY(runTask(none->reportMismatch()).ok());
        QCOMPARE(fx->server.count(), before);
        none->close();

        GalleryLightbox *box = lightboxOn(screen, screen->photos().first());
        // Made only now, so that the snacks of the reports land in it, together with how long each
        // is to be shown.
        RecordingUiBridge bridge;
        // Started and not run to its end: the task waits for the dialog's answer, which this test
        // gives only further down.
        auto report = startTask(box->reportMismatch());
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild<ModalCard>(window->root.get(), u"GalleryMismatchDialog"_s), 10000);
        QVERIFY(!visibleChild<BottomSheet>(window->root.get(), u"GalleryMismatchChooser"_s));
        ModalCard *dialog = visibleChild<ModalCard>(window->root.get(), u"GalleryMismatchDialog"_s);
        QCOMPARE(dialog->findChild<QLabel *>(u"GalleryMismatchQuestion"_s)->text(), u"אלון גולן לא בתמונה?"_s);
        fx->server.enqueue(CannedReply::json(201, QJsonObject{{u"success"_s, true}}));
        dialog->findChild<QPushButton *>(u"GalleryMismatchSend"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(report->finished, 10000);
        QCOMPARE(fx->server.last().apiPath(), u"/gallery/1/report-mismatch"_s);
        // The whole body is compared, so a reason key sent along with an empty value would fail
        // here.
        QCOMPARE(fx->server.last().json.toObject(), (QJsonObject{{u"original_child_id"_s, 4}}));
        QCOMPARE(bridge.snacks.constLast(), u"הדיווח נשלח. המנהל/ת יבדוק/ת ויחזיר/יחזיר תשובה."_s);
        QCOMPARE(bridge.durations.constLast(), std::chrono::milliseconds(3000));

        auto again = startTask(box->reportMismatch());
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild<ModalCard>(window->root.get(), u"GalleryMismatchDialog"_s), 10000);
        dialog = visibleChild<ModalCard>(window->root.get(), u"GalleryMismatchDialog"_s);
        // The spaces around the reason are trimmed before it is sent.
        dialog->findChild<QPlainTextEdit *>(u"GalleryMismatchReason"_s)->setPlainText(u"  זה הבן של השכנים "_s);
        fx->server.enqueue(CannedReply::json(201, QJsonObject{{u"success"_s, true}}));
        dialog->findChild<QPushButton *>(u"GalleryMismatchSend"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(again->finished, 10000);
        QCOMPARE(fx->server.last().json.toObject().value(u"reason"_s).toString(), u"זה הבן של השכנים"_s);
    }

    // The picture goes along under the photo's integer id and is gone once
    // the share sheet closes; without a picture, and without a link, less goes.
    void sharing()
    {
        setUp();
        // The picture is on the fixture's own server this time, so fetching it is recorded and can
        // be answered. The large letters and the query also test the file name, which must end in
        // a plain .png.
        const QString picture = fx->server.siteUrl() + u"/pics/A.PNG?x=1"_s;
        ParentGalleryScreen *screen = openScreen({photo(7, {{u"image_url"_s, picture}, {u"title"_s, u"בחצר"_s}}),
                                                  photo(8, {{u"image_url"_s, u"ftp://x/a.png"_s}})});
        RecordingShareSink shares;
        // Files that were there before the test are part of the baseline, so only what these
        // shares leave behind counts.
        const QStringList leftBefore = shareFilesLeft();
        GalleryLightbox *box = lightboxOn(screen, screen->photos().first());
        // The lightbox's own picture has been asked for (and not had) first,
        // as every view of the photo on the page asks for it (three asks): the
        // replies queued below are the share's alone.
        QTRY_VERIFY_WITH_TIMEOUT(box->imageView()->state() != GalleryImageView::State::loading, 10000);
        // Kept as a constant because the count of downloads at the end builds on it.
        constexpr int viewFetches = 3;
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(u"/pics/A.PNG"_s).size(), viewFetches, 10000);
        const QString link = fx->server.siteUrl() + u"/s/abc"_s;
        // The link is asked for before the picture is fetched, so its reply has to be queued
        // first.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"share_url"_s, link}}));
        fx->server.enqueue(CannedReply::text(200, pngBytes(), "image/png"));
        QVERIFY(runTask(box->shareWithFamily()).ok());
        QCOMPARE(shares.payloads.size(), 1);
        QCOMPARE(shares.payloads.first().fileName, u"nuvela_share_7.png"_s);
        QCOMPARE(shares.payloads.first().mimeType, u"image/png"_s);
        QCOMPARE(shares.payloads.first().subject, u"תמונה מהמעון"_s);
        QCOMPARE(shares.payloads.first().text, gallery_photo::shareText(u"בחצר"_s, link));
        // The sink has kept the bytes for itself, as the file is already gone when the share
        // returns.
        QCOMPARE(shares.bytes.first(), pngBytes());
        QCOMPARE(shareFilesLeft(), leftBefore);

        // A failed download and no link: the text alone, without a link line.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{}));
        // The missing picture does not fail the share: the task ends well, and the payload goes
        // out with no file.
        fx->server.enqueue(CannedReply::json(404, QJsonObject{}));
        QVERIFY(runTask(box->shareWithFamily()).ok());
        QCOMPARE(shares.payloads.size(), 2);
        QVERIFY(shares.payloads.at(1).filePath.isEmpty());
        QCOMPARE(shares.payloads.at(1).text, u"שלום! 📸\nתמונה בחצר מהמעון."_s);
        box->close();

        // An address that is not http: the text alone.
        GalleryLightbox *other = lightboxOn(screen, screen->photos().at(1));
        // The link is also taken from rest_url when there is no share_url. No reply is queued for
        // a picture, because an ftp address is not fetched.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"rest_url"_s, link}}));
        QVERIFY(runTask(other->shareWithFamily()).ok());
        QCOMPARE(shares.payloads.size(), 3);
        QVERIFY(shares.payloads.at(2).filePath.isEmpty());
        QVERIFY(shares.payloads.at(2).text.contains(link));
        // Two more than the views asked for: one from the first share and one from the share that
        // got a 404. The ftp photo added none.
        QCOMPARE(requestsTo(u"/pics/A.PNG"_s).size(), viewFetches + 2);

        fx->server.enqueue(failure());
        // With the link request refused no payload goes out, and the reason is shown in a snack
        // instead.
        QVERIFY(runTask(other->shareWithFamily()).ok());
        QVERIFY(settle([&] { return !window->snacks.isEmpty(); }));
        QVERIFY(window->snacks.constLast().startsWith(u"שגיאה ביצירת קישור: "_s));
        QCOMPARE(shareFilesLeft(), leftBefore);
    }

    // Three of five, by their thumbnail addresses; a blurred copy first.
    void homeCardShowsTheNewestThree()
    {
        setUp();
        QJsonArray five;
        // The five entries cover the order of choice: the first has both copies and shows the
        // blurred one, the second has an empty blurred address and falls to its thumbnail, and the
        // rest have only image_url.
        five.append(QJsonObject{{u"id"_s, 1},
                                {u"blurred_image_url"_s, u"https://x.test/b1.png"_s},
                                {u"thumbnail_url"_s, u"https://x.test/t1.png"_s}});
        five.append(QJsonObject{
            {u"id"_s, 2}, {u"blurred_image_url"_s, QString()}, {u"thumbnail_url"_s, u"https://x.test/t2.png"_s}});
        for (int i = 3; i <= 5; ++i)
            five.append(QJsonObject{{u"id"_s, i}, {u"image_url"_s, u"https://x.test/i%1.png"_s.arg(i)}});
        // Queued before the card is made, since the card starts its load by itself.
        fx->server.enqueue(photosReply(five));
        bool opened = false;
        auto *card = new ParentGalleryWidget(
            auth.get(), [&opened] { opened = true; }, page);
        page->layout()->addWidget(card);
        QSignalSpy loaded(card, &ParentHomeCard::loadEnded);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(fx->server.last().queryKeys(), QStringList{u"limit"_s});
        QCOMPARE(fx->server.last().queryValue(u"limit"_s), u"3"_s);
        // The server sent all five although the request asked for 3, so the card itself has to cut
        // the list.
        QCOMPARE(card->shownAddresses(),
                 (QStringList{u"https://x.test/b1.png"_s, u"https://x.test/t2.png"_s, u"https://x.test/i3.png"_s}));
        QTest::mouseClick(card, Qt::LeftButton);
        QVERIFY(opened);

        fx->server.enqueue(failure());
        // As with the lightbox, a refused load does not fail the task; the card keeps the error
        // and shows its own text.
        QVERIFY(runTask(card->load()).ok());
        QVERIFY(card->hasError());
        QVERIFY(card->bodyTexts().contains(u"לא הצלחנו לטעון תמונות"_s));
    }
};

NUVELA_TEST_MAIN(TestParentGallery)
#include "tst_parent_gallery.moc"
