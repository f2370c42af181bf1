// The parent's self-service pages against the local backend, as אורית פרץ
// (one child, איתי, who needs a doctor's note): her own details, the people
// who may collect her child, the child's details and the medical clearance.
// Each page's main road, its refusals and a backend failure. With
// NUVELA_SCREENSHOT_DIR set it saves pictures of each.

#include "models/child.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "providers/session_view.h"
#include "screens/parent/services/parent_edit_child_screen.h"
#include "screens/parent/services/parent_edit_profile_screen.h"
#include "screens/parent/services/parent_medical_clearance_screen.h"
#include "screens/parent/services/parent_pickup_form_dialog.h"
#include "screens/parent/services/parent_pickup_screen.h"
#include "widgets/base/custom_button.h"
#include "widgets/platform/image_picker.h"

#include "support/backend_screen_fixture.h"
#include "support/drawn_ink.h"
#include "support/fake_image_picker.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Serves as the sign-in name and as the phone number expected in her profile.
const QString kOrit = u"0541000002"_s;
// The request paths below write this id out as /children/2/, so a change here has to be made there
// too.
constexpr qint64 kItai = 2;

// Built in memory for the pages that are handed a child directly; the pickup tests load the
// children through the provider instead.
Child itai()
{
    return Child::fromJson({{u"id"_s, kItai},
                            {u"first_name"_s, u"איתי"_s},
                            {u"last_name"_s, u"פרץ"_s},
                            {u"class_name"_s, u"כיתת החצבים"_s}});
}

// The visible button of that name anywhere in the window, or null.
QPushButton *visibleButton(QWidget *root, const QString &name)
{
    // Hidden buttons of the same name are passed over, so a dialog that is not showing cannot be
    // clicked by mistake.
    for (QPushButton *button : root->findChildren<QPushButton *>(name)) {
        if (button->isVisible())
            return button;
    }
    return nullptr;
}

} // namespace

// QObject has to stay the first base class, as moc requires. One backend serves the whole run,
// while startCase() and endCase() frame each test.
class TstParentSelfService : public QObject, BackendScreenFixture {
    Q_OBJECT

    QJsonObject ownProfile() const { return backend->send("GET", u"/parent/profile"_s, {}, *auth()->token()).json(); }
    // Asks the backend directly, past the page, so a test can hold the list on screen against the
    // stored one. It needs a signed-in user, since the token is dereferenced unchecked.
    QJsonArray pickupList() const
    {
        return backend->send("GET", u"/parent/children/2/pickup"_s, {}, *auth()->token())
            .json()
            .value(u"authorizations"_s)
            .toArray();
    }

private Q_SLOTS:
    // If this fails, QtTest runs none of the test functions.
    void initTestCase() { QVERIFY(startBackend()); }
    void init()
    {
        // The tests count on the starting data being back: profileFailures expects the last name
        // פרץ although profileLoadsRefusesAndSaves stores פרץ-לוי. A failure here skips the
        // sign-in and the test itself.
        QVERIFY(startCase());
        signIn(kOrit, u"parent"_s);
    }
    void cleanup() { endCase(); }
    void cleanupTestCase() { backend.reset(); }

    // Her details as stored; a name left empty and a bad e-mail are refused
    // on the page; a new last name is saved and the page closes.
    void profileLoadsRefusesAndSaves()
    {
        showWindow();
        auto *page = new ParentEditProfileScreen(auth());
        nav()->push(page, RouteSettings(u"/parent/profile"_s));
        // The fields are read only after loading has ended, as they hold the stored values from
        // then on.
        QTRY_VERIFY(page->isLoaded());
        QCOMPARE(page->firstNameField()->text(), u"אורית"_s);
        QCOMPARE(page->lastNameField()->text(), u"פרץ"_s);
        QCOMPARE(page->phoneField()->text(), kOrit);
        QVERIFY(page->saveButton()->isEnabled());
        shot(u"parent_profile_loaded"_s);

        // Two spaces rather than an empty text: blanks alone must not count as a name.
        page->firstNameField()->setText(u"  "_s);
        page->emailField()->setText(u"not-an-address"_s);
        // The task ends normally even when the form is refused; the refusal shows only in the
        // field messages and in the missing PUT.
        QVERIFY(runTask(page->save()).ok());
        QCOMPARE(page->fieldMessage(page->firstNameField()), u"נא למלא שם פרטי"_s);
        QCOMPARE(page->fieldMessage(page->emailField()), u"כתובת מייל לא תקינה"_s);
        // The last name was left valid, so it must not get a message along with the other two
        // fields.
        QCOMPARE(page->fieldMessage(page->lastNameField()), QString());
        QVERIFY(requestsTo(u"PUT"_s, u"/parent/profile"_s).isEmpty());
        shot(u"parent_profile_refused"_s);

        page->firstNameField()->setText(u"אורית"_s);
        page->emailField()->setText(u"orit@example.com"_s);
        page->lastNameField()->setText(u"פרץ-לוי"_s);
        // The phone number is unchanged at this point, so its note stays hidden.
        QVERIFY(!page->phoneNoteShown());
        QVERIFY(runTask(page->save()).ok());
        QTRY_COMPARE(lastSnack(), u"הפרטים עודכנו ✓"_s);
        // Only the pointer is compared; the page is not used again after it has closed.
        QTRY_VERIFY(nav()->currentPage() != page);
        // Read back from the backend, which proves the change was stored and not just shown. The
        // phone must have come through the save unchanged.
        const QJsonObject stored = ownProfile();
        QCOMPARE(stored.value(u"last_name"_s).toString(), u"פרץ-לוי"_s);
        QCOMPARE(stored.value(u"email"_s).toString(), u"orit@example.com"_s);
        QCOMPARE(stored.value(u"phone"_s).toString(), kOrit);
    }

    // A failed read leaves the form off, so an empty form overwrites nothing;
    // a failed save keeps the page open with the reason.
    void profileFailures()
    {
        // Set before the page is pushed, because the page reads the profile as it opens.
        QVERIFY(backend->setFault({.pathPrefix = u"/parent/profile"_s, .method = u"GET"_s, .status = 500}));
        showWindow();
        auto *page = new ParentEditProfileScreen(auth());
        nav()->push(page, RouteSettings(u"/parent/profile"_s));
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(!page->isLoaded());
        QVERIFY(!page->errorText().isEmpty());
        // Called directly, past the button: save() itself has to refuse to send while nothing is
        // loaded.
        QVERIFY(runTask(page->save()).ok());
        QVERIFY(requestsTo(u"PUT"_s, u"/parent/profile"_s).isEmpty());
        shot(u"parent_profile_load_failed"_s);

        // Succeeds without the fault being cleared, so the failed read has used it up.
        QVERIFY(runTask(page->load()).ok());
        QVERIFY(page->isLoaded());
        // Limited to PUT, so that the GET in ownProfile() at the end of the test still gets
        // through.
        QVERIFY(backend->setFault({.pathPrefix = u"/parent/profile"_s, .method = u"PUT"_s, .status = 500}));
        page->lastNameField()->setText(u"כהן"_s);
        QVERIFY(runTask(page->save()).ok());
        QVERIFY(!page->errorText().isEmpty());
        QCOMPARE(nav()->currentPage(), page);
        QVERIFY(!page->isBusy());
        // The name typed into the form must not have reached the backend.
        QCOMPARE(ownProfile().value(u"last_name"_s).toString(), u"פרץ"_s);
    }

    // A new pickup person: the form refuses a missing identity number, then
    // the person is added and listed; removing asks first and takes it away.
    void pickupAddAndRemove()
    {
        // The page gets its children from this provider, so they are loaded before it is created.
        QVERIFY(runTask(scope->children()->loadChildren(*auth()->token(), ChildrenCacheOwner::of(*auth()), true)).ok());
        showWindow();
        auto *page = new ParentPickupScreen(auth(), scope->children());
        // The spy is attached before the push, so that a signal sent while the page opens is not
        // missed.
        QSignalSpy listed(page, &ParentPickupScreen::changed);
        nav()->push(page, RouteSettings(u"/parent/pickup"_s));
        // Waits for the signal first: the loading flag alone could also be false before reading
        // has begun.
        QTRY_VERIFY(listed.count() >= 1);
        QVERIFY(!page->isLoadingChild(kItai));
        QVERIFY(page->loadError().isEmpty());
        // Later checks are relative to this count, so the test does not depend on how many people
        // are stored at the start.
        const qsizetype before = page->listOf(kItai).size();
        QCOMPARE(before, pickupList().size());

        // Started without waiting for its end, because the form has to be filled in and sent while
        // the task is under way.
        auto opened = startTask(page->openAddDialog(kItai));
        QTRY_VERIFY(page->openForm());
        PickupFormDialog *form = page->openForm();
        QVERIFY(!form->isEdit());
        form->nameField()->setText(u"רינה פרץ"_s);
        form->phoneField()->setText(u"0527001234"_s);
        // The form takes the box's width: nothing runs past its edge.
        auto *formArea = form->box()->findChild<QScrollArea *>();
        QVERIFY(form->box()->rect().contains(formArea->geometry()));
        // The content's smallest width has to fit the viewport, or part of the form would be cut
        // off at the side.
        QVERIFY(formArea->widget()->minimumSizeHint().width() <= formArea->viewport()->width());
        shot(u"parent_pickup_form"_s);
        form->saveButton()->click();
        QTRY_COMPARE(lastSnack(), u"נא למלא שם, טלפון ות״ז"_s);
        // The refusal happens in the form, before any request goes out.
        QVERIFY(requestsTo(u"POST"_s, u"/parent/children/2/pickup"_s).isEmpty());

        form->idNumberField()->setText(u"012345672"_s);
        form->saveButton()->click();
        QTRY_COMPARE(lastSnack(), u"מורשה האיסוף נוסף"_s);
        // The page's own list must grow without the test asking it to reload; the backend's list
        // is compared separately below.
        QTRY_COMPARE(page->listOf(kItai).size(), before + 1);
        QTRY_VERIFY(!page->openForm());
        QCOMPARE(pickupList().size(), before + 1);
        // The entry is looked up by name and handed on whole to removePerson(). Were it not found,
        // the object would stay empty and the phone check would end the test before the removal.
        QJsonObject added;
        for (const QJsonObject &person : page->listOf(kItai)) {
            if (person.value(u"name"_s).toString() == u"רינה פרץ")
                added = person;
        }
        QCOMPARE(added.value(u"phone"_s).toString(), u"0527001234"_s);
        shot(u"parent_pickup_listed"_s);

        // Started only, as the removal goes no further until the question is answered.
        auto removed = startTask(page->removePerson(kItai, added));
        QPushButton *yes = nullptr;
        // The macro evaluates the assignment again on each try, so the pointer is set as soon as
        // the button becomes visible.
        QTRY_VERIFY((yes = visibleButton(window->root.get(), u"PickupRemoveDialogYes"_s)));
        // A removal: dark text on pale red.
        const QColor pale = backgroundOf(yes);
        // Pale red such as (254, 202, 202) passes: 254 > 242, and its lightness is 228. White
        // fails the first test with 255 > 295, full red the second with a lightness of 127.
        QVERIFY2(pale.red() > pale.blue() + 40 && pale.lightness() > 150, qPrintable(pale.name()));
        // Enough pixels must differ from the background to show that the label is really drawn.
        QVERIFY(inkPixels(yes) > 40);
        yes->click();
        QTRY_COMPARE(lastSnack(), u"המורשה הוסר מהרשימה"_s);
        // The list is back to its first length on the page, and below in the backend too.
        QTRY_COMPARE(page->listOf(kItai).size(), before);
        QCOMPARE(pickupList().size(), before);
    }

    // A failed save keeps the form open and the list as it was.
    void pickupSaveFailure()
    {
        QVERIFY(runTask(scope->children()->loadChildren(*auth()->token(), ChildrenCacheOwner::of(*auth()), true)).ok());
        showWindow();
        auto *page = new ParentPickupScreen(auth(), scope->children());
        QSignalSpy listed(page, &ParentPickupScreen::changed);
        nav()->push(page, RouteSettings(u"/parent/pickup"_s));
        QTRY_VERIFY(listed.count() >= 1);
        QVERIFY(!page->isLoadingChild(kItai));
        const qsizetype before = page->listOf(kItai).size();
        // Set after the list has been read and only for POST, so reading the list through
        // pickupList() still works.
        QVERIFY(backend->setFault({.pathPrefix = u"/parent/children/2/pickup"_s, .method = u"POST"_s, .status = 500}));
        auto opened = startTask(page->openAddDialog(kItai));
        QTRY_VERIFY(page->openForm());
        PickupFormDialog *form = page->openForm();
        form->nameField()->setText(u"רינה פרץ"_s);
        form->phoneField()->setText(u"0527001234"_s);
        form->idNumberField()->setText(u"012345672"_s);
        form->saveButton()->click();
        // Only the start is compared, as the reason that follows is not fixed here.
        QTRY_VERIFY(lastSnack().startsWith(u"שגיאה: "_s));
        QVERIFY(page->openForm());
        // The saving state must be over as well, or the form would stay open without a way to try
        // again.
        QVERIFY(!form->isSaving());
        QCOMPARE(page->listOf(kItai).size(), before);
        // Compared with the backend too, so a person stored despite the error would be noticed.
        QCOMPARE(pickupList().size(), before);
    }

    // The child's details: a new address and a chosen allergy are saved as
    // the backend keeps them; without any allergy the page asks first.
    void childDetailsSave()
    {
        showWindow();
        auto *page = new ParentEditChildScreen(auth(), itai());
        nav()->push(page, RouteSettings(u"/parent/child"_s));
        QVERIFY(page->field(u"address"_s));
        QVERIFY(page->readOnlyBox());
        // The allergy chips show their names.
        const QList<QPushButton *> chips = page->findChildren<QPushButton *>(QRegularExpression(u"^AllergyChip_"_s));
        // Without this check the loop below would pass when no chip is found at all.
        QVERIFY(!chips.isEmpty());
        for (QPushButton *chip : chips)
            QVERIFY2(inkPixels(chip) > 40, qPrintable(chip->text()));
        shot(u"parent_child_form"_s);

        // Nothing chosen and nothing written: asked, and "חזרה לעריכה" sends nothing.
        page->allergiesField()->clear();
        // save() waits for the answer to its question, so it is only started here and the button
        // is clicked meanwhile.
        auto asked = startTask(page->save());
        QPushButton *back = nullptr;
        QTRY_VERIFY((back = visibleButton(window->root.get(), u"ParentChildNoAllergiesDialogNo"_s)));
        back->click();
        // The end of the task is awaited first: before that, a missing PUT could just mean that it
        // had not been sent yet.
        QTRY_VERIFY(asked->finished);
        QVERIFY(requestsTo(u"PUT"_s, u"/parent/children/2"_s).isEmpty());

        page->field(u"address"_s)->setText(u"הרימון 4"_s);
        page->field(u"city"_s)->setText(u"חיפה"_s);
        // With an allergy written down no question comes up, so runTask() can carry this save
        // through to its end.
        page->allergiesField()->setPlainText(u"בוטנים"_s);
        QVERIFY(runTask(page->save()).ok());
        QTRY_COMPARE(lastSnack(), u"הפרטים נשמרו"_s);
        const QList<QJsonObject> puts = requestsTo(u"PUT"_s, u"/parent/children/2"_s);
        // Exactly one: the save that was turned back above must not have left a request behind.
        QCOMPARE(puts.size(), 1);
        // The values are checked in the body of the request itself.
        const QJsonObject sent = puts.first()[u"body"_s].toObject();
        QCOMPARE(sent.value(u"address"_s).toString(), u"הרימון 4"_s);
        QCOMPARE(sent.value(u"city"_s).toString(), u"חיפה"_s);
        QCOMPARE(sent.value(u"allergies"_s).toString(), u"בוטנים"_s);
    }

    // A refused PUT has to give some message other than the success text, end the busy state and
    // leave the page open.
    void childDetailsFailure()
    {
        QVERIFY(backend->setFault({.pathPrefix = u"/parent/children/2"_s, .method = u"PUT"_s, .status = 500}));
        showWindow();
        auto *page = new ParentEditChildScreen(auth(), itai());
        nav()->push(page, RouteSettings(u"/parent/child"_s));
        // Filled in so that save() goes straight to the request; the allergy question would wait
        // here with nobody to answer it.
        page->allergiesField()->setPlainText(u"בוטנים"_s);
        QVERIFY(runTask(page->save()).ok());
        // An empty message would pass the comparison below, so it is ruled out first.
        QTRY_VERIFY(!lastSnack().isEmpty());
        QVERIFY(lastSnack() != u"הפרטים נשמרו"_s);
        QVERIFY(!page->isBusy());
        QCOMPARE(nav()->currentPage(), page);
    }

    // איתי needs a note: the page says so, a picture of the note goes up with
    // the remark and is listed as waiting; a cancelled pick sends nothing.
    void medicalClearanceUpload()
    {
        // The folder and the picture in it are deleted at the end of the test, so they outlast the
        // upload.
        QTemporaryDir dir;
        const QString picture = dir.filePath(u"note.png"_s);
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::white);
        QVERIFY(image.save(picture));
        // The page is never handed this picker; creating it before the first pick is enough for it
        // to answer. With no answer set it acts like a cancelled pick.
        FakeImagePicker picker;

        showWindow();
        auto *page = new ParentMedicalClearanceScreen(auth(), itai());
        nav()->push(page, RouteSettings(u"/parent/clearance"_s));
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(page->errorText().isEmpty());
        // Filled by a successful read; it is dereferenced below, so a missing value has to end the
        // test here.
        QVERIFY(page->status().has_value());
        QTRY_VERIFY(page->uploadButton());
        const qsizetype before = page->status()->value(u"documents"_s).toArray().size();
        shot(u"parent_clearance_required"_s);

        // A cancelled pick is a normal end of the task, not an error, and must leave no upload
        // request.
        QVERIFY(runTask(page->pickAndUpload(ImageSource::gallery)).ok());
        QVERIFY(requestsTo(u"POST"_s, u"/parent/children/2/medical-clearance/upload"_s).isEmpty());

        picker.answer = PickedImage{picture, false};
        page->notesField()->setPlainText(u"חזר לעצמו"_s);
        QVERIFY(runTask(page->pickAndUpload(ImageSource::gallery)).ok());
        QTRY_COMPARE(lastSnack(), u"האישור הועלה. ממתין לאישור הצוות."_s);
        // The page reads the clearance again after an upload, and the documents are compared only
        // once that is over.
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(requestsTo(u"POST"_s, u"/parent/children/2/medical-clearance/upload"_s).size(), 1);
        const QJsonArray documents = page->status()->value(u"documents"_s).toArray();
        QCOMPARE(documents.size(), before + 1);
        // The new document is expected at the front of the list.
        QCOMPARE(documents.first()[u"status"_s].toString(), u"pending"_s);
        // The remark went up with the picture, so the field is emptied; after a failed upload it
        // is kept.
        QVERIFY(page->notesField()->toPlainText().isEmpty());
        shot(u"parent_clearance_uploaded"_s);
    }

    // A failed read says why; a failed upload says why and keeps the remark.
    void medicalClearanceFailures()
    {
        // The status is read from a path without /parent in front, unlike the upload path further
        // down.
        QVERIFY(backend->setFault({.pathPrefix = u"/children/2/medical-clearance"_s, .status = 500}));
        showWindow();
        auto *page = new ParentMedicalClearanceScreen(auth(), itai());
        nav()->push(page, RouteSettings(u"/parent/clearance"_s));
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(!page->errorText().isEmpty());
        shot(u"parent_clearance_failed"_s);

        // The second read gets through and must also clear the error text left by the first one.
        QVERIFY(runTask(page->load()).ok());
        QVERIFY(page->errorText().isEmpty());
        QTRY_VERIFY(page->uploadButton());
        QTemporaryDir dir;
        const QString picture = dir.filePath(u"note.png"_s);
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(Qt::white);
        QVERIFY(image.save(picture));
        FakeImagePicker picker;
        picker.answer = PickedImage{picture, false};
        page->notesField()->setPlainText(u"חזר לעצמו"_s);
        // Set only after the page has recovered, and aimed at the upload alone, so that the
        // failure can come from nothing else.
        QVERIFY(backend->setFault(
            {.pathPrefix = u"/parent/children/2/medical-clearance/upload"_s, .method = u"POST"_s, .status = 500}));
        QVERIFY(runTask(page->pickAndUpload(ImageSource::gallery)).ok());
        QTRY_VERIFY(lastSnack().startsWith(u"שגיאה: "_s));
        QVERIFY(!page->isUploading());
        // The remark stays in the field, so another try does not need it typed again.
        QCOMPARE(page->notesField()->toPlainText(), u"חזר לעצמו"_s);
    }
};

NUVELA_TEST_MAIN(TstParentSelfService)
#include "tst_parent_self_service.moc"
