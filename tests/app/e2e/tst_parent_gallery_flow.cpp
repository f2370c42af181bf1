// The gallery end to end: the role router against the local backend.
// רונן גולן opens the gallery tab, pages back a month, narrows it to one of
// his children, opens a photo, likes it and comments, reports a wrong tag,
// and saves the photo through the share dialog; the like shows on the
// photo's card and the home card shows the newest photos. דנה אברהם, a
// staff member, opens the same screen from her drawer's "גלריה".

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/common/gallery/gallery_lightbox.h"
#include "screens/common/gallery/parent_gallery_screen.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/parent/home/parent_gallery_card.h"
#include "screens/parent/home/parent_home_screen.h"
#include "screens/parent/home/parent_home_tab.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/share_dialog.h"

#include "support/router_program.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

// The parent's test is one chain: the like given in the lightbox is later looked for on the
// photo's card, and the month and child chosen early decide which cards exist. It ends by signing
// out, because Qt Test runs the slots in the order they are declared and the staff test signs in
// through the same router. Most steps wait for a signal or poll a state, since the answers come
// from the backend after the click; the checks that follow then read the state once.
class TstParentGalleryFlow : public QObject, public RouterProgram {
    Q_OBJECT

    // The pictures this flow's share leaves in the temporary folder (photo
    // 9011): other tests running beside it share pictures of their own there.
    static QStringList shareFilesLeft()
    {
        // The wildcard also catches names with something added after the id. entryList sorts by
        // name by default, so two results can be compared as lists.
        return QDir(QDir::tempPath()).entryList({u"nuvela_share_9011*"_s}, QDir::Files);
    }

    static QList<qint64> idsOf(const QList<QJsonObject> &photos)
    {
        QList<qint64> out;
        for (const QJsonObject &p : photos)
            out.append(p.value(u"id"_s).toInteger());
        return out;
    }

    // Finds the card by its photoId property. Returns null when the photo has no card at the
    // moment, for example because the filter left it out.
    QWidget *cardOf(ParentGalleryScreen *screen, qint64 id)
    {
        for (QWidget *card : screen->photoCards()) {
            if (card->property("photoId").toLongLong() == id)
                return card;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        startRouter(QSize(520, 900));
        // signInHome needs the login page, so the setup ends only when the router shows it.
        QTRY_COMPARE_WITH_TIMEOUT(router->view(), View::login, 10000);
    }
    void cleanupTestCase() { stopAll(); }

    void parentLikesCommentsReportsAndShares()
    {
        auto *home = signInHome<ParentHomeScreen>(u"0541000003"_s, u"parent"_s);
        QVERIFY(home);
        // Tabs are chosen by position, and the cast below proves that position 2 really is the
        // gallery.
        home->setCurrentIndex(2);
        auto *gallery = qobject_cast<ParentGalleryScreen *>(home->currentTab());
        QVERIFY(gallery);
        // The ids below are read once, so both the photos and the highlights must have arrived.
        QTRY_VERIFY_WITH_TIMEOUT(!gallery->isLoading() && !gallery->highlights().isEmpty(), 15000);
        QVERIFY(idsOf(gallery->photos()).contains(9006));
        QVERIFY(!idsOf(gallery->photos()).contains(9004)); // another family's
        // The chips follow the children's holder, which may answer after the photos.
        QTRY_COMPARE(gallery->chipLabels(), (QStringList{u"הכל"_s, u"תמר"_s, u"אלון"_s}));
        QTest::qWait(500); // the pictures
        shot(u"gallery_flow_1_tab"_s);

        // A month back, then only אלון's photos.
        QSignalSpy loaded(gallery, &ParentGalleryScreen::photosLoaded);
        // The spy above is made before the click, so the signal is caught even if it comes during
        // the click itself.
        gallery->findChild<QToolButton *>(u"ParentGalleryPreviousMonth"_s)->click();
        QVERIFY(loaded.wait(15000));
        // The dates are compared as text by their year and month: on 15 January 2025 this is
        // "2024-12", which matches "2024-12-07". addMonths takes care of the change of year.
        const QString lastMonth = Clock::instance().now().date().addMonths(-1).toString(u"yyyy-MM"_s);
        for (const qint64 id : {9011, 9009, 9008})
            QVERIFY(idsOf(gallery->photos()).contains(id));
        // This loop alone would pass on an empty list; the three ids checked before it rule that
        // out.
        for (const QJsonObject &p : gallery->photos())
            QVERIFY(p.value(u"photo_date"_s).toString().startsWith(lastMonth));
        gallery->findChild<QPushButton *>(u"ParentGalleryChip_4"_s)->click();
        // 9009 and 9008 were both in the month's list, so seeing only 9009 here shows that the
        // chip narrowed it. Photo 9011 stays too: its card is opened next.
        QTRY_COMPARE_WITH_TIMEOUT(gallery->chosenChild(), std::optional<qint64>(4), 10000);
        QVERIFY(idsOf(gallery->filteredPhotos()).contains(9009));
        QVERIFY(!idsOf(gallery->filteredPhotos()).contains(9008));
        // The cards may follow the filtered list a little later. The counts must agree before a
        // card is looked up, or it might be one about to be replaced.
        QTRY_COMPARE_WITH_TIMEOUT(gallery->photoCards().size(), gallery->filteredPhotos().size(), 10000);
        QWidget *card = cardOf(gallery, 9011);
        QVERIFY(card);
        // A photo with no likes shows the word in place of a number. After the like the same label
        // is expected to read "1".
        QCOMPARE(card->findChild<QLabel *>(u"ParentGalleryLikes"_s)->text(), u"אהבתי"_s);
        QVERIFY(cardOf(gallery, 9009)->findChild<QLabel *>(u"ParentGalleryHiddenFaces"_s));
        shot(u"gallery_flow_2_month_back_child"_s);

        // The photo opens; a like and a comment.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 40));
        GalleryLightbox *box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((box = shown<GalleryLightbox>()), 10000);
        // Here too the spy comes before the click. Once likeEnded has arrived, the liked state and
        // the count can be read without a retry.
        QSignalSpy liked(box, &GalleryLightbox::likeEnded);
        box->findChild<QToolButton *>(u"GalleryLightboxLike"_s)->click();
        QVERIFY(liked.wait(10000));
        QVERIFY(box->liked());
        QCOMPARE(box->likeCount(), 1);
        QTest::qWait(300);
        shot(u"gallery_flow_3_lightbox"_s);
        box->findChild<QToolButton *>(u"GalleryLightboxComments"_s)->click();
        // The sheet can be open before its comments have arrived, so both are awaited before
        // anything is typed.
        QTRY_VERIFY_WITH_TIMEOUT(box->commentsSheet() && box->comments(), 10000);
        auto *input = box->commentsSheet()->findChild<QPlainTextEdit *>(u"GalleryCommentInput"_s);
        input->setPlainText(u"איזה יופי של יצירה!"_s);
        QSignalSpy sent(box, &GalleryLightbox::sendEnded);
        box->commentsSheet()->findChild<QToolButton *>(u"GalleryCommentSend"_s)->click();
        QVERIFY(sent.wait(10000));
        QCOMPARE(box->comments()->size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!box->commentsSheet()->findChildren<QLabel *>(u"GalleryCommentText"_s).isEmpty(),
                                 10000);
        shot(u"gallery_flow_4_comments"_s);
        box->commentsSheet()->finish();
        QTRY_VERIFY_WITH_TIMEOUT(!box->commentsSheet(), 10000);
        // Asks the backend directly with the parent's own token, so the comment is proved stored
        // and not just shown by the lightbox.
        const QJsonArray stored = backend->send("GET", u"/gallery/9011/comments"_s, {}, *auth()->token())
                                      .json()
                                      .value(u"comments"_s)
                                      .toArray();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.at(0).toObject().value(u"comment_text"_s).toString(), u"איזה יופי של יצירה!"_s);

        // A wrong tag: both children are tagged, so he chooses אלון.
        bridge->snacks.clear();
        box->findChild<QToolButton *>(u"GalleryLightboxReport"_s)->click();
        BottomSheet *chooser = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((chooser = shown<BottomSheet>(u"GalleryMismatchChooser"_s)), 10000);
        chooser->findChild<QPushButton *>(u"GalleryMismatchChild_4"_s)->click();
        ModalCard *dialog = nullptr;
        // The dialog for the reason opens only after a child is chosen, so this is a second wait
        // and not part of the chooser's.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = shown<ModalCard>(u"GalleryMismatchDialog"_s)), 10000);
        dialog->findChild<QPlainTextEdit *>(u"GalleryMismatchReason"_s)->setPlainText(u"זה הבן של השכנים"_s);
        shot(u"gallery_flow_5_report"_s);
        dialog->findChild<QPushButton *>(u"GalleryMismatchSend"_s)->click();
        // The snacks were cleared before the report, so this message can't be left over from an
        // earlier step.
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"הדיווח נשלח. המנהל/ת יבדוק/ת ויחזיר/יחזיר תשובה."_s), 10000);
        // Exactly one request: the choice of the child and the dialog together send the report
        // once.
        const QList<QJsonObject> reports = backend->requestsTo(u"POST"_s, u"/gallery/9011/report-mismatch"_s);
        QCOMPARE(reports.size(), 1);

        // Shared through the dialog and saved under a name.
        const QStringList before = shareFilesLeft();
        // The list of leftover files was taken just before this click, so files already in the
        // folder don't count against this share.
        box->findChild<QToolButton *>(u"GalleryLightboxShare"_s)->click();
        ShareDialog *share = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((share = shown<ShareDialog>()), 15000);
        // The name starts with the prefix that shareFilesLeft looks for; the clean-up check at the
        // end relies on that.
        QCOMPARE(share->payload().fileName, u"nuvela_share_9011.png"_s);
        QVERIFY(share->payload().text.contains(u"/gallery/shared/"_s));
        QVERIFY(share->findChild<QWidget *>(u"ShareSave"_s));
        shot(u"gallery_flow_6_share"_s);
        // The folder and the saved picture in it are removed when this object goes out of scope at
        // the end of the test.
        QTemporaryDir target;
        const QString saved = target.filePath(u"שמירה.png"_s);
        // The picker is looked for after this call, so saveAs must return while the picker is
        // still open; a call that blocked until it closed would hang the test here.
        share->saveAs();
        QFileDialog *picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((picker = window->root->findChild<QFileDialog *>()), 10000);
        picker->selectFile(saved);
        // accept is protected in QFileDialog but public in QDialog. It is virtual, so the call
        // through the base still runs the file dialog's own version, which takes the selected
        // name.
        static_cast<QDialog *>(picker)->accept(); // the dialog's own accept, as its button does
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(saved), 10000);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // These are the first four bytes of the PNG signature, so the saved file holds a picture
        // and not, say, an error text. The escape ends at "P", which is not a hex digit.
        QVERIFY(file.readAll().startsWith("\x89PNG"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown<ShareDialog>(), 10000);
        // The temporary copy may go a little after the dialog does, so the comparison is retried
        // until the folder is as it was.
        QTRY_COMPARE_WITH_TIMEOUT(shareFilesLeft(), before, 10000);

        // Closed: the card carries the like, the home card the newest photos.
        box->findChild<QToolButton *>(u"GalleryLightboxClose"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!shown<GalleryLightbox>(), 10000);
        // The card is looked up afresh at each poll, so the check still works if the cards are
        // rebuilt when the like arrives.
        QTRY_COMPARE_WITH_TIMEOUT(cardOf(gallery, 9011)->findChild<QLabel *>(u"ParentGalleryLikes"_s)->text(), u"1"_s,
                                  10000);
        home->setCurrentIndex(0);
        auto *tab = qobject_cast<ParentHomeTab *>(home->currentTab());
        QVERIFY(tab);
        ParentGalleryWidget *homeCard = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((homeCard = qobject_cast<ParentGalleryWidget *>(tab->card(u"gallery"_s))), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!homeCard->isLoading(), 10000);
        // Three photos and three addresses: each photo on the home card has a picture to show.
        QCOMPARE(homeCard->shownAddresses().size(), 3);
        QCOMPARE(homeCard->photos().size(), 3);
        QTest::qWait(500);
        if (!qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            saveShotShowing(window->root.get(), homeCard, u"gallery_flow_7_home_card"_s);
        // Leaves the router at the login page, where the staff test begins.
        QVERIFY(runTask(auth()->logout()).ok());
        QTRY_COMPARE_WITH_TIMEOUT(router->view(), View::login, 10000);
    }

    void staffMemberOpensTheSameScreen()
    {
        auto *home = signInHome<EmployeeHomeScreen>(u"0503456789"_s, u"employee"_s);
        QVERIFY(home);
        home->openDrawer();
        QPushButton *entry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((entry = test::reached<QPushButton>(home->drawerWidget(), u"emp_drawer_gallery"_s)),
                                 10000);
        entry->click();
        ParentGalleryScreen *screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((screen = qobject_cast<ParentGalleryScreen *>(navigator->currentPage())), 10000);
        // The page is found as soon as it is pushed, but its photos are still to come; the search
        // below needs them.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 15000);
        // The staff see the daycare's photos whole: the birthday of three families.
        const auto party = std::find_if(screen->photos().cbegin(), screen->photos().cend(),
                                        [](const QJsonObject &p) { return p.value(u"id"_s).toInteger() == 9006; });
        // Must come before the iterator is used, since find_if gives cend() when the photo is not
        // there.
        QVERIFY(party != screen->photos().cend());
        QCOMPARE(party->value(u"child_ids"_s).toArray().size(), 3);
        // A missing key gives an undefined value, which is not equal to false, so the field has to
        // be present and false.
        QCOMPARE(party->value(u"is_multi_face"_s), QJsonValue(false));
        QTest::qWait(300);
        shot(u"gallery_flow_8_staff"_s);
    }
};

NUVELA_TEST_MAIN(TstParentGalleryFlow)
#include "tst_parent_gallery_flow.moc"
