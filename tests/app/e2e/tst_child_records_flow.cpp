// A child's records end to end: the role router against the local backend.
// The demo owner opens יונתן אזולאי from "ילדים", replaces his mother's
// photo, adds a health declaration and a document, then opens "📈 מעקב
// התפתחות" from the drawer and edits a development item. דנה אברהם opens
// the same child's card on her children tab, its milestones, and updates one.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "providers/session_view.h"
#include "screens/auth_wrapper.h"
#include "screens/employee/children/child_details_sheet.h"
#include "screens/employee/children/employee_children_tab.h"
#include "screens/employee/home/employee_home_screen.h"
#include "screens/milestones_screen.h"
#include "screens/owner/children/child_detail_screen.h"
#include "screens/owner/children/child_development_screen.h"
#include "screens/owner/children/child_documents_screen.h"
#include "screens/owner/children/child_health_screen.h"
#include "screens/owner/home/owner_drawer.h"
#include "screens/owner/home/owner_drawer_items.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/people/owner_children_tab.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/pickers/profile_photo_picker.h"

#include "support/fake_image_picker.h"
#include "support/router_program.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

using View = AuthWrapper::View;

namespace {

// Follows one child's records through two roles in a single router session, with this id tying the
// steps together. The owner slot works through photo, health, documents and development, and goes
// back to home between the larger steps. It ends by logging out, which the staff slot needs in
// order to sign in on the same window. Pages open and load asynchronously, so each step waits for
// the page, then for its data, and only then acts. Saves are confirmed by the snack bar and by the
// reloaded list, the backend's listing or its request log.
constexpr qint64 kChild = 6; // יונתן אזולאי, with his mother and his father (who has a photo)

} // namespace

class TstChildRecordsFlow : public QObject, public RouterProgram {
    Q_OBJECT

    QTemporaryDir dir;
    // Held by pointer so that its life is bounded by the test: made before the router starts and
    // dropped before everything stops. A slot sets its answer before the click that asks for a
    // file.
    std::unique_ptr<FakeImagePicker> picker;

    void shoot(const QString &name)
    {
        QTest::qWait(200);
        saveShot(window->root.get(), u"child_records_flow_"_s + name);
    }
    template <typename T>
    T *page() const
    {
        // Null unless the page on top is a T, so it serves to wait for a page to open and also to
        // prove which page a pop came back to.
        return qobject_cast<T *>(navigator->currentPage());
    }
    QString picture(const QString &name, QColor colour)
    {
        QImage image(96, 96, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        // The file type follows from the name's ending. An empty path reports that the picture
        // could not be written.
        return image.save(path) ? path : QString();
    }
    QJsonArray listed(const QString &path, const QString &key)
    {
        // Reads from the backend with the token of whoever is signed in, past the screens. An
        // answer without the key gives an empty array.
        return backend->send("GET", path, {}, scope->auth()->token().value_or(QString())).json().value(key).toArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(startBackend(), qPrintable(backendError()));
        recordUi();
        picker = std::make_unique<FakeImagePicker>();
        startRouter(QSize(520, 960));
        QTRY_COMPARE(router->view(), View::login);
    }
    void cleanupTestCase()
    {
        // The chooser outlives the slot that set it, so it is cleared before the program stops.
        setProfilePhotoChooserForTests({});
        picker.reset();
        stopAll();
    }

    void ownerKeepsTheChildsRecords()
    {
        // signIn gives back an error text; empty means signed in.
        QVERIFY(signIn(u"0501234567"_s, u"owner"_s).isEmpty());
        auto *home = walkHome<OwnerHomeScreen>(navigator, router);
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(!scope->owner()->children().isEmpty(), 15000);

        // "ילדים", then the child's card.
        home->findChild<QToolButton *>(u"OwnerTabButton_children"_s)->click();
        auto *tab = home->findChild<OwnerChildrenTab *>();
        QTRY_VERIFY(tab && !tab->cards().isEmpty());
        // The tab is made as it is first shown; a person taps once it has been laid out.
        QCoreApplication::processEvents();
        QWidget *card = nullptr;
        for (QWidget *c : tab->cards())
            if (c->property("childId").toLongLong() == kChild)
                card = c;
        QVERIFY(card);
        // A real mouse click, placed from the card's width and 12 pixels below its upper edge. It
        // needs the finished layout, which is why the events were processed above.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 12));
        QTRY_VERIFY(page<ChildDetailScreen>());
        // Becomes null if the page is deleted, where a plain pointer would dangle during the long
        // waits that follow.
        QPointer<ChildDetailScreen> detail = page<ChildDetailScreen>();
        // The child and both parents must be there before the photo step, which looks for the
        // mother's tile.
        QTRY_VERIFY_WITH_TIMEOUT(detail->child() && detail->parents().size() == 2, 10000);
        QCOMPARE(detail->appBar()->titleLabel()->text(), u"יונתן אזולאי"_s);
        shoot(u"1_detail"_s);

        // The mother's photo.
        const QString photo = picture(u"mother.png"_s, QColor(0xE8, 0xB4, 0xB8));
        setProfilePhotoChooserForTests(
            [photo](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return QString(photo); });
        QPushButton *motherPhoto = nullptr;
        // Hidden tiles are found as well, so only a visible one counts. Parent 5 is the mother;
        // the father's tile has the same kind of button, so the id decides.
        for (QWidget *tile : detail->findChildren<QWidget *>(u"ChildDetailParent"_s))
            if (tile->isVisible() && tile->property("parentId").toLongLong() == 5)
                motherPhoto = tile->findChild<QPushButton *>(u"ParentPhotoButton"_s);
        QVERIFY(motherPhoto);
        motherPhoto->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"תמונת אם עודכנה"_s), 10000);
        QCOMPARE(backend->requestsTo(u"POST"_s, u"/owner/parents/5/photo"_s).size(), 1);
        // The list may be empty while it reloads, so that is checked before first() is used. A
        // missing address counts as an empty one.
        QTRY_VERIFY_WITH_TIMEOUT(!detail->parents().isEmpty()
                                     && !detail->parents().first().profilePhotoUrl.value_or(QString()).isEmpty(),
                                 10000);
        shoot(u"2_mother_photo"_s);

        // A health declaration from the card's menu.
        detail->handleMenu(u"health"_s);
        QTRY_VERIFY(page<ChildHealthScreen>());
        QPointer<ChildHealthScreen> health = page<ChildHealthScreen>();
        // Two declarations come with the seed data; the same wait with three, after the save,
        // proves that the list was loaded again.
        QTRY_VERIFY_WITH_TIMEOUT(!health->isLoading() && health->items().size() == 2, 10000);
        health->addButton()->click();
        QTRY_VERIFY(visibleChild<BottomSheet>(navigator, u"HealthDeclarationSheet"_s));
        auto *sheet = visibleChild<BottomSheet>(navigator, u"HealthDeclarationSheet"_s);
        // Typed with a decimal comma on purpose: "37,9" has to arrive as the number 37.9, which is
        // compared after the save.
        sheet->findChild<QLineEdit *>(u"HealthTemperature"_s)->setText(u"37,9"_s);
        sheet->findChild<QPlainTextEdit *>(u"HealthSymptoms"_s)->setPlainText(u"נזלת"_s);
        shoot(u"3_health_sheet"_s);
        sheet->findChild<QPushButton *>(u"HealthDeclarationSave"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"נשמר"_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!health->isLoading() && health->items().size() == 3, 10000);
        // The new declaration is expected at the top of the list.
        QCOMPARE(health->items().first().value(u"temperature"_s).toDouble(), 37.9);
        shoot(u"4_health"_s);
        navigator->pop();
        // Compared with the pointer kept from before, so it has to be the same detail page and not
        // a new one.
        QTRY_COMPARE(page<ChildDetailScreen>(), detail.data());

        // A document, from the children tab's row menu.
        navigator->pop();
        // Depth 1 is home alone, the state from which the next page is opened.
        QTRY_COMPARE(navigator->depth(), 1);
        home->openPage(u"ChildDocumentsScreen"_s, u"מסמכים"_s, QVariantMap{{u"id"_s, kChild}});
        QTRY_VERIFY(page<ChildDocumentsScreen>());
        QPointer<ChildDocumentsScreen> documents = page<ChildDocumentsScreen>();
        // Four documents at the start and five after the upload.
        QTRY_VERIFY_WITH_TIMEOUT(!documents->isLoading() && documents->items().size() == 4, 10000);
        documents->addButton()->click();
        QTRY_VERIFY(visibleChild<ChildDocumentUploadSheet>(navigator));
        auto *upload = visibleChild<ChildDocumentUploadSheet>(navigator);
        // Set before the file button is clicked, because that click is what asks the picker.
        picker->answer = PickedImage{picture(u"card.png"_s, QColor(0xA8, 0xC5, 0xD8)), false};
        // Chosen by the stored key and not by the label, so a change to the shown text or the
        // order leaves this step alone.
        upload->typeBox()->setCurrentIndex(upload->typeBox()->findData(u"vaccination_card"_s));
        upload->fileButton()->click();
        // The upload button becomes usable only once the picked file has arrived, and that takes a
        // moment after the click.
        QTRY_VERIFY(upload->uploadButton()->isEnabled());
        shoot(u"5_document_sheet"_s);
        upload->uploadButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"הקובץ הועלה"_s), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!documents->isLoading() && documents->items().size() == 5, 10000);
        // The backend lists the new document last, while the health screen showed its new entry
        // first.
        QCOMPARE(listed(u"/owner/children/%1/documents"_s.arg(kChild), u"documents"_s).last()[u"type"].toString(),
                 u"vaccination_card"_s);
        shoot(u"6_documents"_s);
        navigator->pop();
        QTRY_COMPARE(navigator->depth(), 1);

        // "📈 מעקב התפתחות" from the drawer, the child, and one item.
        QTRY_VERIFY(home->drawer()->itemLabelled(u"📈 מעקב התפתחות"_s));
        home->drawer()->itemLabelled(u"📈 מעקב התפתחות"_s)->click();
        // The hub is recognised by its object name, as its class is not used here.
        QTRY_VERIFY(navigator->currentPage()->objectName() == u"OwnerMilestonesHubScreen"_s);
        QWidget *hub = navigator->currentPage();
        QPushButton *row = nullptr;
        QTRY_VERIFY(!hub->findChildren<QPushButton *>(u"MilestonesHubChild"_s).isEmpty());
        // Rows that are not visible are passed over before their name is read; among the visible
        // ones the name decides.
        for (QPushButton *button : hub->findChildren<QPushButton *>(u"MilestonesHubChild"_s))
            if (button->isVisible() && button->findChild<QLabel *>(u"MilestonesHubName"_s)->text() == u"יונתן אזולאי"_s)
                row = button;
        QVERIFY(row);
        shoot(u"7_hub"_s);
        row->click();
        QTRY_VERIFY(page<ChildDevelopmentScreen>());
        QPointer<ChildDevelopmentScreen> development = page<ChildDevelopmentScreen>();
        // Tab 1 holds a single item for this child, so the first visible card on it is the one to
        // edit.
        QTRY_VERIFY_WITH_TIMEOUT(!development->isLoading() && development->tabMilestones(1).size() == 1, 10000);
        development->tabs()->setCurrentIndex(1);
        shoot(u"8_development"_s);
        auto *item = visibleChild<QPushButton>(development->tabs()->currentWidget(), u"DevelopmentCard"_s);
        QVERIFY(item);
        item->click();
        QTRY_VERIFY(visibleChild<QWidget>(navigator, u"DevelopmentEditor"_s));
        auto *notes = visibleChild<QPlainTextEdit>(navigator, u"DevelopmentEditorNotes"_s);
        // Only the notes are touched; the status is left as the editor shows it.
        notes->setPlainText(u"שיחה עם ההורים נקבעה"_s);
        shoot(u"9_development_editor"_s);
        visibleChild<QPushButton>(navigator, u"DevelopmentEditorSave"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"עודכן"_s), 10000);
        const QJsonArray items = listed(u"/owner/development/%1"_s.arg(kChild), u"milestones"_s);
        // The backend lists the items of all tabs together, and the edited one is the third there,
        // although it stands alone on its tab.
        QCOMPARE(items.at(2)[u"notes"].toString(), u"שיחה עם ההורים נקבעה"_s);
        // Only the notes changed: the stored status stays.
        QCOMPARE(items.at(2)[u"status"].toString(), u"needs_support"_s);
        // Two pages lie above home, the child's development and the hub, so it takes two pops to
        // reach depth 1.
        navigator->pop();
        navigator->pop();
        QTRY_COMPARE(navigator->depth(), 1);
        // The next slot signs in with another role on this same router, so the session has to end
        // and the login view has to be back.
        QVERIFY(runTask(scope->auth()->logout()).ok());
        QTRY_COMPARE(router->view(), View::login);
    }

    void staffMemberUpdatesAMilestone()
    {
        QVERIFY(signIn(u"0503456789"_s, u"employee"_s).isEmpty());
        auto *home = walkHome<EmployeeHomeScreen>(navigator, router);
        QVERIFY(home);
        home->tapStripEntry(u"children"_s);
        EmployeeChildrenTab *tab = nullptr;
        // The assignment sits inside the condition so that each try looks for the tab again; it
        // may not be built yet when the strip entry is tapped.
        QTRY_VERIFY_WITH_TIMEOUT((tab = home->findChild<EmployeeChildrenTab *>()) && !tab->isLoading()
                                     && !tab->childCards().isEmpty(),
                                 15000);
        Child child;
        for (const Child &c : tab->children())
            if (c.id == kChild)
                child = c;
        // If no child matched, `child` is still a default one, and this check stops the slot
        // before a card is opened for it.
        QCOMPARE(child.id, kChild);
        tab->showChildDetails(child);
        QTRY_VERIFY(visibleChild<ChildDetailsSheet>(navigator));
        shoot(u"10_staff_card"_s);
        visibleChild<ChildDetailsSheet>(navigator)->findChild<QPushButton *>(u"ChildMilestonesButton"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(page<MilestonesScreen>(), 10000);
        QPointer<MilestonesScreen> milestones = page<MilestonesScreen>();
        // The status menu used below is for those who may edit, so the right is checked first.
        QVERIFY(milestones->canEdit());
        // An ended load is not enough: a failed one also stops loading, so the error is checked
        // too.
        QTRY_VERIFY_WITH_TIMEOUT(!milestones->isLoading() && !milestones->error(), 10000);
        shoot(u"11_milestones"_s);
        QTRY_VERIFY(visibleChild<QToolButton>(milestones, u"MilestoneStatusMenu"_s));
        QMenu *menu = visibleChild<QToolButton>(milestones, u"MilestoneStatusMenu"_s)->menu();
        QAction *achieved = nullptr;
        // The entry is picked by the key in its data, independent of the label shown.
        for (QAction *action : menu->actions())
            if (action->data().toString() == u"achieved")
                achieved = action;
        QVERIFY(achieved);
        // Triggers the entry directly, so the menu itself never has to pop up.
        achieved->trigger();
        QTRY_VERIFY(visibleChild<QWidget>(navigator, u"MilestoneUpdateDialog"_s));
        visibleChild<QPlainTextEdit>(navigator, u"MilestoneUpdateNotes"_s)->setPlainText(u"הולך לבד בחצר"_s);
        shoot(u"12_milestone_dialog"_s);
        visibleChild<QPushButton>(navigator, u"MilestoneUpdateConfirm"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"אבן הדרך עודכנה בהצלחה"_s), 10000);
        // The path names the child and then the milestone: 6 is the child's id and 13000 the item
        // whose menu was used.
        const QList<QJsonObject> puts = backend->requestsTo(u"PUT"_s, u"/milestones/child/6/13000"_s);
        QCOMPARE(puts.size(), 1);
        // The whole body is compared, so a field sent beyond status and notes would fail as well.
        QCOMPARE(puts.first().value(u"body"_s).toObject(),
                 (QJsonObject{{u"status"_s, u"achieved"_s}, {u"notes"_s, u"הולך לבד בחצר"_s}}));
        QTRY_VERIFY(!milestones->isLoading());
        shoot(u"13_milestones_after"_s);
    }
};

// Supplies main() for this test. The moc file is included after it because a class with Q_OBJECT
// that is declared in a .cpp needs its generated code in the same unit.
NUVELA_TEST_MAIN(TstChildRecordsFlow)
#include "tst_child_records_flow.moc"
