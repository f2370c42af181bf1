// The owner's child card, health declarations, documents and development
// record, and the milestones screen of staff and parents, against a
// scripted server: what each shows for the replies it gets and what each
// action sends.

#include "providers/owner_provider.h"
#include "screens/milestones_screen.h"
#include "screens/owner/children/child_detail_screen.h"
#include "screens/owner/children/child_development_screen.h"
#include "screens/owner/children/child_documents_screen.h"
#include "screens/owner/children/child_health_screen.h"
#include "theme/theme.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/pickers/profile_photo_picker.h"

#include "support/auth_test_fixture.h"
#include "support/fake_image_picker.h"
#include "support/json_text.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/session_screen_fixture.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Returns the first descendant of this type that is visible at the moment, or nullptr, so a
// QTRY_VERIFY can poll it until a dialog or sheet opens or goes away. A null name matches every
// object name. Widgets that still exist but are hidden are passed over, which a plain findChild
// would not do.
template <typename T>
T *shown(QWidget *within, const QString &name = {})
{
    for (T *w : within->findChildren<T *>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// Goes through Child::fromJson, as a server reply would, with only the id and the two names set.
// An id of 0 gives the child that the health screen must refuse.
Child childWithId(qint64 id)
{
    return Child::fromJson(QJsonObject{{u"id"_s, id}, {u"first_name"_s, u"יונתן"_s}, {u"last_name"_s, u"אזולאי"_s}});
}

} // namespace

// Replies are queued before the action that asks for them and are used up in that order, so each
// enqueue sequence below mirrors the requests a step sends: a save, for instance, queues the
// answer to the write first and the answer to the reload second. A missing or extra enqueue shifts
// every later reply of the test.
class TstChildRecordsScreens : public QObject, SessionScreenFixture {
    Q_OBJECT

    Navigator *nav() const { return window->navigator; }
    // Each call puts the page in a new window that replaces the one before. A test that shows two
    // screens must therefore be done with the first before showing the second.
    void show(QWidget *page)
    {
        window = std::make_unique<NavigatorWindow>(new QWidget, QSize(480, 860));
        QVERIFY(QTest::qWaitForWindowExposed(window->root.get()));
        nav()->push(page, RouteSettings(page->objectName()));
    }
    void shot(const QString &name)
    {
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        // Runs the event loop for a moment so that pending layout and painting are finished before
        // the window is saved.
        QTest::qWait(120);
        saveShot(window->root.get(), u"child_records_"_s + name);
    }
    // Answers the dialog shown now with its confirm button.
    void confirmDialog()
    {
        // The dialog may open only after the event loop has turned, so it is polled for. If it
        // never comes, the macro returns from this helper before the lookup below could yield a
        // null pointer.
        QTRY_VERIFY(shown<ConfirmDialog>(nav()));
        shown<ConfirmDialog>(nav())->confirmButton()->click();
    }

private Q_SLOTS:
    void initTestCase() { prepareScreens(); }
    void init()
    {
        startSession();
        restoreSession(u"owner"_s);
        addOwner();
        // Comes last so that whatever the session setup requested is forgotten. The tests compare
        // absolute request counts, such as 0 for a refused child id, and would be off otherwise.
        server().clearRequests();
    }
    void cleanup()
    {
        endSession();
        // The chooser is set through a free function and outlives the test that set it, so it is
        // reset here before the next test runs.
        setProfilePhotoChooserForTests({});
    }

    void detailWithoutAChild()
    {
        // A successful reply can still carry no child. The screen then has no error from the
        // server to show and uses its own text, with the edit and menu buttons hidden because
        // there is nothing to act on.
        server().enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "child": null})")));
        auto *screen = new ChildDetailScreen(9, owner.get(), auth.get());
        show(screen);
        QTRY_COMPARE(visibleTexts(screen, u"ChildDetailError"_s), QStringList{u"לא נמצא ילד"_s});
        QVERIFY(!screen->editButton()->isVisible());
        QVERIFY(!screen->findChild<QToolButton *>(u"ChildDetailMenuButton"_s)->isVisible());
        // A refusal shows the holder's text instead.
        server().enqueue(
            CannedReply::json(404, jsonObject(R"({"code": "not_found", "message": "הילד לא נמצא במעון."})")));
        screen->loadChild();
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(visibleTexts(screen, u"ChildDetailError"_s), QStringList{*owner->error()});
        // Covers both loads above: the parents are not requested when the child itself did not
        // arrive.
        QCOMPARE(server().countFor(u"/owner/children/9/parents"_s), 0);
    }

    void detailWithParentsPhotosAndInvitation()
    {
        // The child's own "parents" list is empty, and the screen follows up with one request for
        // the parents, answered by the next reply. The father's name and phone in this reply are
        // also what the invitation further down sends.
        server().enqueue(
            CannedReply::json(200, jsonObject(R"({"success": true, "child": {"id": 9, "first_name": "יונתן",
            "last_name": "אזולאי", "status": "active", "class_name": "כיתת החצבים", "monthly_payment": 1499.5,
            "notification_method": "none", "father_name": "דוד אזולאי", "father_phone": "0541013000",
            "father_email": "", "mother_email": "m@x", "allergies": "בוטנים", "parents": []}})")));
        // The bare 7 is not an object and is dropped, so three entries give two parents.
        server().enqueue(CannedReply::json(200, jsonObject(R"({"parents": [
            {"id": 5, "parent_type": "mother", "first_name": "שני", "last_name": "אזולאי", "phone": "0541000005"},
            {"id": 13000, "parent_type": "father", "first_name": "דוד", "last_name": "אזולאי"}, 7]})")));
        auto *screen = new ChildDetailScreen(9, owner.get(), auth.get());
        show(screen);
        QTRY_COMPARE(screen->parents().size(), 2);
        QCOMPARE(server().countFor(u"/owner/children/9/parents"_s), 1);
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"יונתן אזולאי"_s);
        QVERIFY(screen->editButton()->isVisible());
        QStringList menu;
        for (QAction *action : screen->menu()->actions())
            menu.append(action->text());
        QCOMPARE(menu,
                 (QStringList{u"יומן ילד"_s, u"הצהרות בריאות"_s, u"הזמנת הורה לאפליקציה"_s, u"📦 דיווח חוסרים"_s,
                              u"📨 שלח הודעה להורים"_s, u"השבת ילד/ה"_s}));
        // Rows are read through their rowLabel and rowValue properties and joined as
        // "label=value". The payment of 1499.5 is shown as whole shekels, rounded up to 1500, and
        // the notification method "none" gets a Hebrew word.
        QStringList rows;
        for (QWidget *row : screen->findChildren<QWidget *>(u"ChildDetailRow"_s))
            rows.append(row->property("rowLabel").toString() + u"="_s + row->property("rowValue").toString());
        QVERIFY(rows.contains(u"תשלום חודשי=₪1500"_s));
        QVERIFY(rows.contains(u"שיטת התראות=ללא"_s));
        QTRY_COMPARE(visibleTexts(screen, u"ParentRelation"_s), (QStringList{u"אם"_s, u"אב"_s}));
        shot(u"1_detail"_s);

        // The mother's photo: replaced, then a failure.
        QTemporaryDir dir;
        const QString photo = dir.filePath(u"mother.png"_s);
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The eight-byte PNG signature followed by 40 filler bytes: enough to be recognised by its
        // header, though not a picture that can be decoded. The file is closed before use so that
        // the bytes are on disk when the upload reads them.
        file.write(QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(40, 'p'));
        file.close();
        // Stands in for the file dialog and answers at once with the same path, for both the
        // upload that succeeds and the one that fails.
        setProfilePhotoChooserForTests(
            [photo](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return QString(photo); });
        server().enqueue(
            CannedReply::json(200, jsonObject(R"({"success": true, "profile_photo_url": "", "photo_id": 31})")));
        // The reload after the upload returns one parent instead of two, so the drop from 2 to 1
        // checked below proves that the list was fetched again.
        server().enqueue(CannedReply::json(200, jsonObject(R"({"parents": [{"id": 5, "parent_type": "mother"}]})")));
        runPhoto(screen, 5);
        QTRY_VERIFY(bridge->snacks.contains(u"תמונת אם עודכנה"_s));
        // The bridge keeps texts and kinds in parallel lists, so the index of the text finds its
        // kind.
        QCOMPARE(bridge->kinds.at(bridge->snacks.indexOf(u"תמונת אם עודכנה"_s)), SnackKind::paleSuccess);
        QCOMPARE(requestsTo("POST", u"/owner/parents/5/photo"_s).first().part(u"image"_s) != nullptr, true);
        QTRY_COMPARE(screen->parents().size(), 1);
        server().enqueue(CannedReply::json(500, jsonObject(R"({"message": "התמונה לא נשמרה"})")));
        bridge->clear();
        runPhoto(screen, 5);
        QTRY_VERIFY(!bridge->snacks.isEmpty() && bridge->snacks.last().startsWith(u"שגיאה: "_s));
        QCOMPARE(bridge->kinds.last(), SnackKind::paleFailure);
        // The button must come back after a failure, or the user could not try again.
        QTRY_VERIFY(screen->findChild<QPushButton *>(u"ParentPhotoButton"_s)->isEnabled());

        // The invitation: the first parent's name and phone, no e-mail (the first is empty).
        bridge->clear();
        server().enqueue(CannedReply::json(200, jsonObject(R"({"success": true})")));
        screen->handleMenu(u"invite_parent"_s);
        confirmDialog();
        QTRY_VERIFY(bridge->snacks.contains(u"ההזמנה נשלחה בהצלחה!"_s));
        const QJsonObject sent = requestsTo("POST", u"/owner/invitations"_s).first().json.toObject();
        // The whole body is compared, so an added key would fail too. The mother's address "m@x"
        // is in the child's data, yet it is not used in place of the father's empty one.
        QCOMPARE(
            sent,
            jsonObject(R"({"entity_type": "parent", "name": "דוד אזולאי", "phone": "0541013000", "child_id": 9})"));
        bridge->clear();
        // With no message in the body, the text has to come from the provider, so the snack is
        // compared with its error and not with a literal.
        server().enqueue(CannedReply::json(500, QJsonObject()));
        screen->handleMenu(u"invite_parent"_s);
        confirmDialog();
        QTRY_COMPARE(bridge->snacks.size(), 1);
        QCOMPARE(bridge->snacks.first(), *owner->error());
    }

    void aFailedDeactivationKeepsTheCardOpen()
    {
        server().enqueue(CannedReply::json(
            200,
            jsonObject(
                R"({"child": {"id": 9, "first_name": "יונתן", "parents": [{"id": 5, "parent_type": "mother"}]}})")));
        auto *screen = new ChildDetailScreen(9, owner.get(), auth.get());
        show(screen);
        QTRY_VERIFY(screen->child());
        // Queued only once the child has loaded, so this failure answers the status change and not
        // the load. The request carries the status alone, and the card stays the current page
        // because the change did not go through.
        server().enqueue(CannedReply::json(500, jsonObject(R"({"message": "השרת לא זמין"})")));
        screen->handleMenu(u"deactivate"_s);
        confirmDialog();
        QTRY_COMPARE(bridge->snacks.size(), 1);
        QCOMPARE(bridge->kinds.first(), SnackKind::failure);
        QCOMPARE(requestsTo("PUT", u"/owner/children/9"_s).first().json.toObject(),
                 jsonObject(R"({"status": "inactive"})"));
        QCOMPARE(nav()->currentPage(), screen);
    }

    void healthDeclarations()
    {
        // The id is checked before anything is sent: 0 gives an error text on the screen and
        // leaves the request count at zero.
        auto *none = new ChildHealthScreen(childWithId(0), owner.get());
        show(none);
        QTRY_VERIFY(!none->isLoading());
        QCOMPARE(visibleTexts(none, u"ChildHealthScreenError"_s), QStringList{u"מזהה ילד לא תקין"_s});
        QCOMPARE(server().count(), 0);

        // The list is accepted under "data" here. An empty "declared_by" leaves the line out
        // altogether; "reporter_name" is not shown in its place.
        server().enqueue(CannedReply::json(200, jsonObject(R"({"data": [{"created_at": "2025-03-09T07:05:00",
            "declared_by": "", "reporter_name": "דוד", "temperature": 37.2, "symptoms": "שיעול"}]})")));
        auto *screen = new ChildHealthScreen(childWithId(9), owner.get());
        show(screen);
        QTRY_COMPARE(screen->items().size(), 1);
        QCOMPARE(visibleTexts(screen, u"HealthDeclarationDate"_s), QStringList{u"09/03/2025 07:05"_s});
        QVERIFY(visibleTexts(screen, u"HealthDeclarationBy"_s).isEmpty());
        QCOMPARE(visibleTexts(screen, u"HealthDeclarationTemperature"_s), QStringList{u"חום: 37.2"_s});
        shot(u"2_health"_s);

        server().enqueue(CannedReply::json(200, jsonObject(R"({"success": true})")));
        server().enqueue(CannedReply::json(200, jsonObject(R"({"declarations": []})")));
        // A decimal comma is read as a point, so "37,8" is sent as the number 37.8. The symptoms
        // are trimmed, and null notes go out as an empty string. The two replies queued above
        // answer the save and the reload that follows it.
        screen->addDeclaration(u"37,8"_s, u" חום "_s, QString());
        QTRY_VERIFY(bridge->snacks.contains(u"נשמר"_s));
        QCOMPARE(requestsTo("POST", u"/owner/children/9/health-declarations"_s).first().json.toObject(),
                 jsonObject(R"({"symptoms": "חום", "notes": "", "temperature": 37.8})"));
        // In the sheet, a temperature that cannot be read is refused under
        // its field, the text kept, and nothing is sent until it reads.
        screen->addButton()->click();
        QTRY_VERIFY(shown<BottomSheet>(nav(), u"HealthDeclarationSheet"_s));
        BottomSheet *sheet = shown<BottomSheet>(nav(), u"HealthDeclarationSheet"_s);
        auto *temperature = sheet->findChild<QLineEdit *>(u"HealthTemperature"_s);
        temperature->setText(u"abc"_s);
        sheet->findChild<QPushButton *>(u"HealthDeclarationSave"_s)->click();
        // That nothing happens cannot be polled for, so the test allows 50 ms in which a wrong
        // close or request would show up. The one declaration counted below is the earlier direct
        // call.
        QTest::qWait(50);
        QVERIFY(shown<BottomSheet>(nav(), u"HealthDeclarationSheet"_s));
        QCOMPARE(sheet->findChild<QLabel *>(u"HealthTemperatureError"_s)->text(), u"נא להזין מספר תקין"_s);
        QVERIFY(!sheet->findChild<QLabel *>(u"HealthTemperatureError"_s)->isHidden());
        QCOMPARE(temperature->text(), u"abc"_s);
        QCOMPARE(requestsTo("POST", u"/owner/children/9/health-declarations"_s).size(), 1);
        temperature->setText(u"38.1"_s);
        // Editing the field clears the error at once, without waiting for another save.
        QVERIFY(sheet->findChild<QLabel *>(u"HealthTemperatureError"_s)->isHidden());
        server().enqueue(CannedReply::json(200, jsonObject(R"({"success": true})")));
        server().enqueue(CannedReply::json(200, jsonObject(R"({"declarations": []})")));
        sheet->findChild<QPushButton *>(u"HealthDeclarationSave"_s)->click();
        QTRY_COMPARE(requestsTo("POST", u"/owner/children/9/health-declarations"_s).size(), 2);
        QCOMPARE(requestsTo("POST", u"/owner/children/9/health-declarations"_s).last().json[u"temperature"],
                 QJsonValue(38.1));
        // Both the sheet and the reload must be finished before the next step; otherwise the
        // lookup could find the closing sheet, or the reload could take the reply meant for the
        // next save.
        QTRY_VERIFY(!shown<BottomSheet>(nav(), u"HealthDeclarationSheet"_s));
        QTRY_VERIFY(!screen->isLoading());

        // A refused declaration keeps the sheet open with what was typed, and says why.
        screen->addButton()->click();
        QTRY_VERIFY(shown<BottomSheet>(nav(), u"HealthDeclarationSheet"_s));
        sheet = shown<BottomSheet>(nav(), u"HealthDeclarationSheet"_s);
        sheet->findChild<QPlainTextEdit *>(u"HealthSymptoms"_s)->setPlainText(u"שיעול ונזלת"_s);
        server().enqueue(CannedReply::json(
            400, jsonObject(R"({"code": "rest_invalid_param", "message": "הטקסט ארוך מדי: עד 2000 תווים."})")));
        sheet->findChild<QPushButton *>(u"HealthDeclarationSave"_s)->click();
        QTRY_VERIFY(bridge->snacks.contains(u"הטקסט ארוך מדי: עד 2000 תווים."_s));
        QTRY_VERIFY(!sheet->isSaving());
        QVERIFY(shown<BottomSheet>(nav(), u"HealthDeclarationSheet"_s));
        QCOMPARE(sheet->findChild<QPlainTextEdit *>(u"HealthSymptoms"_s)->toPlainText(), u"שיעול ונזלת"_s);
        // The refusal left the sheet open, so it is closed by hand.
        sheet->finish();
        QTRY_VERIFY(!shown<BottomSheet>(nav(), u"HealthDeclarationSheet"_s));

        server().enqueue(CannedReply::json(200, jsonObject(R"({"success": true})")));
        // Called directly, an unreadable temperature does not stop the save as it does in the
        // sheet: the declaration is sent without the key. It is the fourth POST, after 37.8, 38.1
        // and the refused one.
        screen->addDeclaration(u"חם"_s, QString(), QString());
        QTRY_COMPARE(requestsTo("POST", u"/owner/children/9/health-declarations"_s).size(), 4);
        QVERIFY(!requestsTo("POST", u"/owner/children/9/health-declarations"_s)
                     .last()
                     .json.toObject()
                     .contains(u"temperature"_s));
    }

    void documentsWaitForAFile()
    {
        FakeImagePicker picker;
        // The kind is read from either "type" or "document_type". A known kind such as id_copy
        // gets its Hebrew title and an unknown one, passport, is shown as it came. The missing
        // date becomes a dash, while 2024-11-02 turns into 02/11/2024.
        server().enqueue(CannedReply::json(200, jsonObject(R"({"documents": [{"type": "id_copy"},
            {"document_type": "passport", "upload_date": "2024-11-02", "description": "סריקה"}]})")));
        auto *screen = new ChildDocumentsScreen(childWithId(9), owner.get());
        show(screen);
        QTRY_COMPARE(screen->items().size(), 2);
        QCOMPARE(visibleTexts(screen, u"ChildDocumentTitle"_s), (QStringList{u"צילום ת״ז"_s, u"passport"_s}));
        QCOMPARE(visibleTexts(screen, u"ChildDocumentDate"_s), (QStringList{u"הועלה: —"_s, u"הועלה: 02/11/2024"_s}));
        screen->addButton()->click();
        QTRY_VERIFY(shown<ChildDocumentUploadSheet>(nav()));
        ChildDocumentUploadSheet *sheet = shown<ChildDocumentUploadSheet>(nav());
        QCOMPARE(sheet->typeBox()->currentData().toString(), u"birth_certificate"_s);
        // Uploading stays disabled until a file has been picked, although a document type is
        // already preselected.
        QVERIFY(!sheet->uploadButton()->isEnabled());
        // A cancelled pick keeps the sheet as it was.
        sheet->fileButton()->click();
        QTRY_COMPARE(picker.requests.size(), 1);
        QCOMPARE(picker.requests.first().source, ImageSource::gallery);
        QVERIFY(!sheet->uploadButton()->isEnabled());
        QTemporaryFile file(u"/tmp/id_copyXXXXXX.png"_s);
        QVERIFY(file.open());
        file.write(QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(40, 'p'));
        // Closing writes out the bytes but keeps the file, which QTemporaryFile removes only when
        // the object is destroyed at the end of the test. The upload can thus still read it by
        // name.
        file.close();
        picker.answer = PickedImage{file.fileName(), false};
        sheet->fileButton()->click();
        QTRY_VERIFY(sheet->uploadButton()->isEnabled());
        QCOMPARE(sheet->fileButton()->text(), file.fileName().section(u'/', -1));
        // Moves away from the preselected birth certificate; the uploaded form must then carry
        // id_copy, which shows that the choice reaches the request.
        sheet->typeBox()->setCurrentIndex(3);
        shot(u"3_document_sheet"_s);
        server().enqueue(CannedReply::json(200, jsonObject(R"({"success": true})")));
        server().enqueue(CannedReply::json(200, jsonObject(R"({"documents": []})")));
        sheet->uploadButton()->click();
        QTRY_VERIFY(bridge->snacks.contains(u"הקובץ הועלה"_s));
        const RecordedRequest upload = requestsTo("POST", u"/owner/children/9/documents"_s).first();
        QCOMPARE(upload.part(u"document_type"_s)->text(), u"id_copy"_s);
        QVERIFY(upload.part(u"file"_s));
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(shown<QWidget>(screen, u"ChildDocumentsScreenEmpty"_s));
    }

    void milestonesReadOnlyAndEditing()
    {
        // The data is deliberately uneven: "done" is not a status the screen knows and is shown as
        // not checked, the milestones have no age range and so read 0-0 months, and the second
        // category has no milestones list.
        const QJsonObject reply = jsonObject(R"({"child": {"age_display": "גיל: 12 חודשים"},
            "categories": [{"label": "שפה ותקשורת", "milestones": [
                {"id": 13003, "title": "אומר שלוש מילים", "status": "needs_support", "is_critical": true},
                {"id": 13004, "title": "מצביע", "status": "done", "tips": "לשאול איפה"}]},
              {"label": "חברתי-רגשי"}],
            "stats": {"total": 2, "needs_support": 1}})");
        server().enqueue(CannedReply::json(200, reply));
        auto *readOnly = new MilestonesScreen(6, u"יונתן אזולאי"_s, false, auth.get());
        show(readOnly);
        QTRY_VERIFY(!readOnly->isLoading());
        QCOMPARE(visibleTexts(readOnly, u"MilestoneStatusChip"_s), (QStringList{u"דורש תמיכה"_s, u"לא נבדק"_s}));
        QCOMPARE(visibleTexts(readOnly, u"MilestoneAge"_s).first(), u"גיל: 0-0 חודשים"_s);
        QVERIFY(readOnly->findChildren<QToolButton *>(u"MilestoneStatusMenu"_s).isEmpty());
        QCOMPARE(visibleTexts(readOnly, u"MilestonesStatLabel"_s).first(), u"הושג מתוך 2"_s);
        shot(u"4_milestones_parent"_s);
        // On a read-only screen even a direct call must send nothing, so after a short wait the
        // only request is still the initial load.
        readOnly->updateMilestone(13003, u"achieved"_s, std::nullopt);
        QTest::qWait(50);
        QCOMPARE(server().count(), 1);

        server().enqueue(CannedReply::json(200, reply));
        auto *screen = new MilestonesScreen(6, u"יונתן אזולאי"_s, true, auth.get());
        show(screen);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->findChildren<QToolButton *>(u"MilestoneStatusMenu"_s).size(), 2);
        server().enqueue(CannedReply::json(200, jsonObject(R"({"success": true})")));
        server().enqueue(CannedReply::json(200, reply));
        // Choosing a status only opens the dialog. The PUT goes out on confirmation, followed by a
        // reload, which is why two replies are queued.
        screen->chooseStatus(jsonObject(R"({"id": 13003, "title": "אומר שלוש מילים"})"), u"in_progress"_s);
        QTRY_VERIFY(shown<QWidget>(nav(), u"MilestoneUpdateDialog"_s));
        shot(u"5_milestone_dialog"_s);
        shown<QPushButton>(nav(), u"MilestoneUpdateConfirm"_s)->click();
        QTRY_VERIFY(bridge->snacks.contains(u"אבן הדרך עודכנה בהצלחה"_s));
        QCOMPARE(requestsTo("PUT", u"/milestones/child/6/13003"_s).first().json.toObject(),
                 jsonObject(R"({"status": "in_progress"})"));

        // A failed load: the error view and its retry.
        server().enqueue(CannedReply::json(500, jsonObject(R"({"message": "תקלה"})")));
        screen->tapCategory(u"language"_s);
        QTRY_VERIFY(screen->error());
        QVERIFY(shown<QLabel>(screen, u"MilestonesErrorTitle"_s));
        QCOMPARE(shown<QLabel>(screen, u"MilestonesErrorTitle"_s)->text(), u"שגיאה בטעינת הנתונים"_s);
        QCOMPARE(requestsTo("GET", u"/milestones/child/6"_s).last().queryValue(u"category"_s), u"language"_s);
        server().enqueue(CannedReply::json(200, reply));
        shown<QPushButton>(screen, u"MilestonesRetry"_s)->click();
        QTRY_VERIFY(!screen->isLoading() && !screen->error());

        // Only the latest load shows: an older reply that ends later is dropped.
        server().enqueue(CannedReply::json(200, jsonObject(R"({"categories": []})")).delayed(400));
        server().enqueue(CannedReply::json(200, reply));
        screen->loadMilestones();
        // The sixth load is the first of this pair, after the read-only screen, the editing
        // screen, the reload after the update, the failed category and its retry. Waiting until
        // the server has it makes sure that the delayed reply goes to this load and not to the
        // next one.
        QTRY_COMPARE(server().countFor(u"/milestones/child/6"_s), 6);
        screen->loadMilestones();
        QTRY_VERIFY(!screen->isLoading());
        // Longer than the 400 ms delay, so the stale empty reply has had time to arrive. Had it
        // been accepted, the cards would be gone and the empty view shown.
        QTest::qWait(600);
        QCOMPARE(screen->findChildren<QWidget *>(u"MilestoneCard"_s).size() >= 2, true);
        QVERIFY(!shown<QWidget>(screen, u"MilestonesEmpty"_s));
    }

    void developmentKeepsAStatusTheEditorDoesNotOffer()
    {
        // Statuses are matched without regard to case, so "ACHIEVED" gets its label, while one
        // without a label is shown raw. An empty name falls back to a general title, and the
        // updated line appears only for the item that has a date.
        server().enqueue(CannedReply::json(200, jsonObject(R"({"milestones": [
            {"id": 1, "name": "מילים ראשונות", "category": "language", "status": "needs_support", "notes": "מעקב"},
            {"id": 2, "name": "", "category": "social", "status": "ACHIEVED", "updated_at": "2024-03-05T10:00:00"}]})")));
        auto *screen = new ChildDevelopmentScreen(childWithId(6), owner.get());
        show(screen);
        QTRY_VERIFY(!screen->isLoading());
        // No "motor" item: the first tab shows them all.
        QCOMPARE(screen->tabMilestones(0).size(), 2);
        QCOMPARE(screen->tabMilestones(1).size(), 1);
        QCOMPARE(screen->tabs()->tabText(0), u"מוטוריקה"_s);
        QCOMPARE(visibleTexts(screen->tabs()->widget(0), u"DevelopmentStatus"_s),
                 (QStringList{u"needs_support"_s, u"הושג"_s}));
        QCOMPARE(visibleTexts(screen->tabs()->widget(0), u"DevelopmentTitle"_s).last(), u"אבן דרך"_s);
        QCOMPARE(visibleTexts(screen->tabs()->widget(0), u"DevelopmentUpdated"_s), QStringList{u"עודכן: 05/03/2024"_s});
        shot(u"6_development"_s);

        screen->openMilestoneEditor(screen->tabMilestones(1).first());
        QTRY_VERIFY(shown<QWidget>(nav(), u"DevelopmentEditor"_s));
        auto *status = shown<QComboBox>(nav(), u"DevelopmentEditorStatus"_s);
        QCOMPARE(status->count(), 3);
        // The stored needs_support is not among the three choices, so none is selected. Saving
        // without a choice must send the stored status back unchanged, as the request below
        // checks.
        QCOMPARE(status->currentIndex(), -1);
        shot(u"7_development_editor"_s);
        server().enqueue(CannedReply::json(200, jsonObject(R"({"success": true})")));
        server().enqueue(CannedReply::json(200, jsonObject(R"({"milestones": []})")));
        shown<QPushButton>(nav(), u"DevelopmentEditorSave"_s)->click();
        QTRY_VERIFY(bridge->snacks.contains(u"עודכן"_s));
        QCOMPARE(requestsTo("POST", u"/owner/development/6"_s).first().json.toObject(),
                 jsonObject(R"({"status": "needs_support", "notes": "מעקב", "milestone_id": 1})"));
    }

private:
    // Starts the pick and upload without waiting for the end, so callers poll the snacks or the
    // parents for the outcome.
    void runPhoto(ChildDetailScreen *screen, qint64 parentId) { screen->pickAndUploadParentPhoto(parentId); }
};

NUVELA_TEST_MAIN(TstChildRecordsScreens)
#include "tst_child_records_screens.moc"
