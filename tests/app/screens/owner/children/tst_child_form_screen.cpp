// The child form against a scripted server: validation, the allergy
// question, the body a save sends, the photo upload after a new child, the
// failures, filling from a record and the refresh, the contact cards and
// chips, and the date picker.

#include "providers/owner_provider.h"
#include "screens/owner/children/child_form_screen.h"
#include "screens/owner/children/child_form_widgets.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/expandable_section.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/pickers/profile_photo_picker.h"

#include "support/json_text.h"
#include "support/owner_screen_fixture.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// What every load reads: the children, the classes and the settings.
QJsonObject listsReply()
{
    // One object serves every list request, since each loader picks out its own member. The class
    // ids 1 and 2 matter: the tests choose by them, and the record's class 99 is deliberately not
    // among them.
    return jsonObject(R"({"success": true, "children": [], "settings": {"store_name": "גן"},
        "classes": [{"id": 1, "name": "כיתת החצבים"}, {"id": 2, "name": "כיתת הכלניות"}]})");
}

// A record to edit: a class the daycare does not have, a refused pickup, a
// checklist of 1 and "true".
const char *kRecord = R"({"id": 7, "first_name": "ליה", "last_name": "פרידמן", "status": "waiting", "class_id": 99,
    "father_name": "עומר פרידמן", "father_phone": "0541000006", "mother_name": "דנה פרידמן",
    "allergies": "שומשום", "allergies_json": ["sesame"],
    "contacts": [{"name": "רחל", "phone": "0527000101", "relationship": "grandmother", "can_pickup": "0"}],
    "registration_checklist_json": {"contract_ok": 1, "entrance_questionnaire_ok": "true"}})";

} // namespace

// The owner, the server and the navigator are set up once and shared by all tests, while each test
// opens its own form on top of the home page. A save is followed through two channels: the
// requests the server recorded, and the outcome of the pushed route, which finishes when the form
// closes. An unfinished outcome therefore proves that the form is still open.
class TstChildFormScreen : public QObject, OwnerScreenFixture {
    Q_OBJECT

    QTemporaryDir dir;
    // Path of a real PNG in the temporary directory; initTestCase writes it and the photo tests
    // hand it to the form as the chosen file.
    QString photo;

    // Opens the form over the home page; `result` gets what it closed with.
    ChildFormScreen *open(std::optional<Child> child, std::shared_ptr<Outcome<QVariant>> *result)
    {
        // The push is started and not awaited, because it completes when the form closes; awaiting
        // it here would block the test that has to fill the form in.
        auto *form = new ChildFormScreen(std::move(child), owner.get());
        *result = startTask(nav->push(form, {u"ChildFormScreen"_s}));
        return form;
    }
    // Finds single-line inputs by object name and gives null for any other widget type. The
    // allergies text is a QPlainTextEdit, so tests look that one up themselves.
    static QLineEdit *field(ChildFormScreen *form, const QString &key)
    {
        return form->findChild<QLineEdit *>(u"ChildForm_"_s + key);
    }
    static QStringList errors(ChildFormScreen *form)
    {
        QStringList out;
        // isHidden() tells whether the label itself was hidden, so a line scrolled out of view or
        // under a closed parent still counts. isVisible() would drop those and make the result
        // depend on what happens to be on screen.
        for (QLabel *label : form->findChildren<QLabel *>(u"FieldError"_s))
            if (!label->isHidden())
                out.append(label->text());
        return out;
    }
    void closeForm()
    {
        // Pops down to the home page, so a dialog that a failed test left open goes as well.
        while (nav->depth() > 1)
            nav->pop();
        // Runs the pending deleteLater() calls now. Otherwise the old form could still sit in the
        // widget tree, and the next test's search by object name might find its widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    void initTestCase()
    {
        startOwner();
        // Set before the loads below, which it answers, and left in place for later list requests
        // that a test does not queue a reply for.
        server->setDefaultReply(CannedReply::json(200, listsReply()));
        QVERIFY(runTask(owner->loadSettings()).ok());
        QVERIFY(runTask(owner->loadClasses(false)).ok());
        // The settings and classes have to be loaded before a form opens; the class choice in the
        // tests depends on these two entries.
        QCOMPARE(owner->classes().size(), 2);
        QVERIFY(showNavigator(QSize(520, 960)));
        // A small real image, saved as a file because the upload test checks the file name that
        // reaches the server.
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(QColor(0x7C, 0x9E, 0xB2));
        photo = dir.filePath(u"child.png"_s);
        QVERIFY(image.save(photo));
    }
    void cleanupTestCase()
    {
        // The chooser installed by the photo tests captures this object, so it is taken out before
        // the fixture is torn down.
        setProfilePhotoChooserForTests({});
        stopOwner();
    }
    void init()
    {
        // The server and the bridge outlive each test, and many checks count from zero, so both
        // records are emptied first.
        server->clearRequests();
        bridge->clear();
    }
    void cleanup() { closeForm(); }

    void anEmptyFormMarksTheRequiredFields()
    {
        std::shared_ptr<Outcome<QVariant>> result;
        ChildFormScreen *form = open(std::nullopt, &result);
        QCOMPARE(form->appBar()->titleLabel()->text(), u"רישום ילד/ה חדש/ה"_s);
        QCOMPARE(form->mainButton()->label(), u"הוסף ילד/ה"_s);
        QStringList open;
        for (ExpandableSection *section : form->sections())
            if (section->isExpanded())
                open.append(section->title());
        // A new child's form starts with four sections open. The parents' section is closed, and
        // the next checks build on that.
        QCOMPARE(open, (QStringList{u"פרטי הילד/ה"_s, u"רישום, קופ״ח וביטוח"_s, u"התראות"_s, u"הערות"_s}));
        saveShot(nav.get(), u"child_form_1_new"_s);
        form->mainButton()->click();
        // Only the child's names: the parents' section is closed.
        QCOMPARE(errors(form), (QStringList{u"שדה חובה"_s, u"שדה חובה"_s}));
        form->section(u"פרטי הורים"_s)->setExpanded(true);
        // The app bar action runs the same validation as the main button. With the parents'
        // section open its three required fields count too: 2 + 3 = 5.
        form->saveAction()->click();
        QCOMPARE(errors(form).size(), 5);
        saveShotShowing(nav.get(), form->section(u"פרטי הורים"_s), u"child_form_2_required"_s);
        // Gives a wrongly started request time to arrive; without the wait, a count of 0 would
        // prove little.
        QTest::qWait(50);
        QCOMPARE(server->count(), 0);
        QVERIFY(!result->finished);
    }

    // What cannot be read is refused under its field and nothing is sent;
    // the line goes as the field is put right, and the text typed stays.
    void unreadableNumbersAndPhonesAreRefused()
    {
        std::shared_ptr<Outcome<QVariant>> result;
        ChildFormScreen *form = open(std::nullopt, &result);
        field(form, u"first_name"_s)->setText(u"גל"_s);
        field(form, u"last_name"_s)->setText(u"ים"_s);
        field(form, u"monthly_payment"_s)->setText(u"2700abc"_s);
        form->findChild<QPlainTextEdit *>(u"ChildForm_allergies"_s)->setPlainText(u"אבקנים"_s);
        // A field of a closed section: the section opens to show it.
        field(form, u"parent1_email"_s)->setText(u"not-an-email"_s);
        // Checked before the click, so that the open section afterwards can be put down to the
        // validation.
        QVERIFY(!form->section(u"פרטי הורים"_s)->isExpanded());
        form->mainButton()->click();
        // Two lines and not five: the parents' section was still closed when the form was checked,
        // so its required fields were not asked for, although a badly written email in it was.
        QCOMPARE(errors(form), (QStringList{u"נא להזין סכום תקין"_s, u"כתובת מייל לא תקינה"_s}));
        QVERIFY(form->section(u"פרטי הורים"_s)->isExpanded());
        QCOMPARE(field(form, u"monthly_payment"_s)->text(), u"2700abc"_s);
        saveShotShowing(nav.get(), field(form, u"monthly_payment"_s), u"child_form_refused_payment"_s);
        QTest::qWait(50);
        QCOMPARE(server->count(), 0);

        // The payment put right: its line goes at once. An empty required
        // name is marked, and its line goes once it is filled.
        field(form, u"monthly_payment"_s)->setText(u"2700"_s);
        // No save is pressed in between, so the line goes by the change of the text alone.
        QCOMPARE(errors(form), QStringList{u"כתובת מייל לא תקינה"_s});
        field(form, u"parent1_email"_s)->setText(u"avi@nuvela.example"_s);
        field(form, u"first_name"_s)->clear();
        form->mainButton()->click();
        // The section is open by now, so its three required fields join the emptied first name,
        // giving four lines.
        QCOMPARE(errors(form), (QStringList{u"שדה חובה"_s, u"שדה חובה"_s, u"שדה חובה"_s, u"שדה חובה"_s}));
        field(form, u"first_name"_s)->setText(u"גל"_s);
        QCOMPARE(errors(form).size(), 3);
        // Closing the section takes its three required fields out of the next check, which leaves
        // the phone as the single error below.
        form->section(u"פרטי הורים"_s)->setExpanded(false);

        // A contact's phone is read too.
        form->section(u"אנשי קשר נוספים / מורשי איסוף"_s)->setExpanded(true);
        form->findChild<QPushButton *>(u"AddContact"_s)->click();
        QTRY_VERIFY(form->findChild<ChildContactCard *>());
        form->findChild<ChildContactCard *>()->phoneField()->setText(u"abcd"_s);
        form->mainButton()->click();
        QCOMPARE(errors(form), QStringList{u"מספר טלפון לא תקין"_s});
        QTest::qWait(50);
        QCOMPARE(server->count(), 0);
        // Dashes are accepted in a phone number; letters were not.
        form->findChild<ChildContactCard *>()->phoneField()->setText(u"052-700-0101"_s);
        QVERIFY(errors(form).isEmpty());

        // The allergies text typed at the start means that no allergy question comes up, so this
        // click goes straight to the save.
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "child_id": 0})")));
        form->mainButton()->click();
        QTRY_VERIFY(result->finished);
        const QJsonObject body = requestsTo("POST", u"/owner/children"_s).first().json.toObject();
        QCOMPARE(body.value(u"monthly_payment"_s).toDouble(), 2700.0);
    }

    void theAllergyQuestionComesFirst()
    {
        std::shared_ptr<Outcome<QVariant>> result;
        ChildFormScreen *form = open(std::nullopt, &result);
        // The names have to be filled in, or validation would stop the click before the question.
        // The allergies are left empty on purpose.
        field(form, u"first_name"_s)->setText(u"גל"_s);
        field(form, u"last_name"_s)->setText(u"ים"_s);
        form->mainButton()->click();
        QTRY_VERIFY(nav->findChild<ConfirmDialog *>(u"ChildFormAllergyDialog"_s));
        auto *dialog = nav->findChild<ConfirmDialog *>(u"ChildFormAllergyDialog"_s);
        QCOMPARE(dialog->cancelButton()->text(), u"חזרה לעריכה"_s);
        saveShot(nav.get(), u"child_form_3_allergy_question"_s);
        dialog->cancelButton()->click();
        // The same form is on top again, and the count below shows that going back to editing sent
        // nothing.
        QTRY_COMPARE(nav->currentPage(), form);
        QTest::qWait(50);
        QCOMPARE(server->count(), 0);

        // Queued after the cancelled attempt, right before the click that is meant to use it. The
        // question is asked again, so the first answer was not remembered.
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "child_id": 0})")));
        form->mainButton()->click();
        QTRY_VERIFY(nav->findChild<ConfirmDialog *>(u"ChildFormAllergyDialog"_s));
        nav->findChild<ConfirmDialog *>(u"ChildFormAllergyDialog"_s)->confirmButton()->click();
        QTRY_VERIFY(result->finished);
        QCOMPARE(*result->value, QVariant(true));
        const QJsonObject body = requestsTo("POST", u"/owner/children"_s).first().json.toObject();
        // Confirming writes a fixed sentence into the allergies text and sends an empty list
        // beside it, so the body states the answer instead of leaving the field out.
        QCOMPARE(body.value(u"allergies"_s).toString(), u"לא ידוע לי על אלרגיות"_s);
        QCOMPARE(body.value(u"allergies_json"_s), QJsonValue(QJsonArray()));
        // Contacts and class were not touched, and their keys are left out rather than sent empty.
        QVERIFY(!body.contains(u"contacts"_s));
        QVERIFY(!body.contains(u"class_id"_s));
        // No id: no photo upload, still the success message.
        QCOMPARE(bridge->snacks, QStringList{u"הילד/ה נוסף/ה בהצלחה"_s});
    }

    void aNewChildWithItsPhotoAndChips()
    {
        // Replaces the file dialog, which a test cannot operate, with a coroutine that returns the
        // prepared file at once.
        setProfilePhotoChooserForTests(
            [this](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return QString(photo); });
        std::shared_ptr<Outcome<QVariant>> result;
        ChildFormScreen *form = open(std::nullopt, &result);
        field(form, u"first_name"_s)->setText(u"גל"_s);
        field(form, u"last_name"_s)->setText(u"ים"_s);
        form->section(u"אלרגיות (קטלוג)"_s)->setExpanded(true);
        form->allergyChip(u"milk"_s)->click();
        form->allergyChip(u"eggs"_s)->click();
        QCOMPARE(form->values().allergies, u"חלב · ביצים"_s);
        // Clicking milk a second time takes it off the selection but leaves the text alone, since
        // the text may hold the owner's own words. The saved body shows the difference: the text
        // still names both, while the list holds just eggs.
        form->allergyChip(u"milk"_s)->click();
        QCOMPARE(form->values().allergies, u"חלב · ביצים"_s);
        // A payment chip replaces the typed text; "מלל חופשי" keeps it.
        field(form, u"payment_method"_s)->setText(u"מזומן"_s);
        form->paymentChip(u"custom"_s)->click();
        QCOMPARE(field(form, u"payment_method"_s)->text(), u"מזומן"_s);
        form->paymentChip(u"checks"_s)->click();
        QCOMPARE(field(form, u"payment_method"_s)->text(), u"צ'קים"_s);
        // The payment chips exclude one another: choosing checks released the free-text chip.
        QVERIFY(!form->paymentChip(u"custom"_s)->isChecked());
        // A hidden second parent sends nothing of it.
        form->section(u"פרטי הורים"_s)->setExpanded(true);
        field(form, u"parent1_first_name"_s)->setText(u"אבי"_s);
        field(form, u"parent1_last_name"_s)->setText(u"ים"_s);
        field(form, u"parent1_phone"_s)->setText(u"0501112222"_s);
        form->addParentButton()->click();
        field(form, u"parent2_first_name"_s)->setText(u"רות"_s);
        // Closing the second parent hides the block without clearing it. collectData() leaves its
        // keys out while it is hidden, and opening it again brings back the typed name.
        form->closeParent2Button()->click();
        QVERIFY(!form->collectData().contains(u"parent2_first_name"_s));
        QVERIFY(!form->collectData().contains(u"mother_name"_s));
        form->addParentButton()->click();
        QCOMPARE(field(form, u"parent2_first_name"_s)->text(), u"רות"_s);
        // With no last name typed, the full name is the first name alone, with no trailing space.
        QCOMPARE(form->collectData().value(u"mother_name"_s).toString(), u"רות"_s);
        // setCurrentIndex() does not emit activated(), which Qt sends for a choice made by the
        // user, so the test emits it itself. Index 2 saves class id 2, because one entry stands
        // before the two classes.
        form->findChild<QComboBox *>(u"ChildForm_class_id"_s)->setCurrentIndex(2);
        Q_EMIT form->findChild<QComboBox *>(u"ChildForm_class_id"_s)->activated(2);
        form->photoButton()->click();
        // The picked photo is held locally at this point; it can be uploaded once the save has
        // returned the new child's id.
        QTRY_COMPARE(form->photoButton()->source(), u"local"_s);
        saveShotShowing(nav.get(), form->section(u"אלרגיות (קטלוג)"_s), u"child_form_4_allergy_chips"_s);
        saveShotShowing(nav.get(), form->section(u"פרטי הורים"_s), u"child_form_5_parents"_s);
        // The photo's desktop notice is not part of the save.
        bridge->clear();

        // The replies are used up in order: the save, the reload of the lists, then the photo.
        // Swapping them would hand the upload the wrong answer. The id comes as the text "17" and
        // must still be read as a number for the upload path.
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "child_id": "17"})")));
        server->enqueue(CannedReply::json(200, listsReply()));
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "profile_photo_url": "x"})")));
        form->saveAction()->click();
        QTRY_VERIFY(result->finished);
        QCOMPARE(*result->value, QVariant(true));
        const QJsonObject body = requestsTo("POST", u"/owner/children"_s).first().json.toObject();
        QCOMPARE(body.value(u"allergies_json"_s).toArray(), QJsonArray{u"eggs"_s});
        QCOMPARE(body.value(u"class_id"_s).toInteger(), 2);
        // The first parent's two name fields are joined into one father_name.
        QCOMPARE(body.value(u"father_name"_s).toString(), u"אבי ים"_s);
        QCOMPARE(body.value(u"parent2_type"_s).toString(), u"mother"_s);
        // The payment method travels inside the registration checklist and not as a key of its own
        // beside the names.
        QCOMPARE(body.value(u"registration_checklist_json"_s).toObject().value(u"payment_method"_s).toString(),
                 u"צ'קים"_s);
        const QList<RecordedRequest> uploads = requestsTo("POST", u"/owner/children/17/photo"_s);
        QCOMPARE(uploads.size(), 1);
        QVERIFY(uploads.first().part(u"photo"_s));
        QCOMPARE(uploads.first().part(u"photo"_s)->fileName.value_or(QString()), u"child.png"_s);
        QCOMPARE(bridge->snacks, QStringList{u"הילד/ה נוסף/ה בהצלחה"_s});
        QCOMPARE(bridge->kinds, QList<SnackKind>{SnackKind::success});
    }

    void aFailedUploadStillSaves()
    {
        setProfilePhotoChooserForTests(
            [this](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return QString(photo); });
        std::shared_ptr<Outcome<QVariant>> result;
        ChildFormScreen *form = open(std::nullopt, &result);
        field(form, u"first_name"_s)->setText(u"גל"_s);
        field(form, u"last_name"_s)->setText(u"ים"_s);
        // Filled in so that the allergy question does not come between the click and the save.
        form->findChild<QPlainTextEdit *>(u"ChildForm_allergies"_s)->setPlainText(u"אבקנים"_s);
        form->photoButton()->click();
        QTRY_COMPARE(form->photoButton()->source(), u"local"_s);
        bridge->clear();
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "child_id": 18})")));
        server->enqueue(CannedReply::json(200, listsReply()));
        // The third reply refuses the photo after the child has already been created.
        server->enqueue(
            CannedReply::json(400, jsonObject(R"({"code": "invalid_image", "message": "הקובץ אינו תמונה"})")));
        form->mainButton()->click();
        QTRY_VERIFY(result->finished);
        // The form still closes with true: the child exists by now, and keeping the form open
        // would invite a second save of the same child.
        QCOMPARE(*result->value, QVariant(true));
        QCOMPARE(requestsTo("POST", u"/owner/children/18/photo"_s).size(), 1);
        // The order matters: the upload's warning carries the server's own text, and the success
        // message follows it.
        QCOMPARE(bridge->snacks, (QStringList{u"הקובץ אינו תמונה"_s, u"הילד/ה נוסף/ה בהצלחה"_s}));
        QCOMPARE(bridge->kinds, (QList<SnackKind>{SnackKind::warning, SnackKind::success}));
    }

    void aFailedSaveKeepsEverything()
    {
        std::shared_ptr<Outcome<QVariant>> result;
        ChildFormScreen *form = open(std::nullopt, &result);
        field(form, u"first_name"_s)->setText(u"גל"_s);
        field(form, u"last_name"_s)->setText(u"ים"_s);
        field(form, u"city"_s)->setText(u"חיפה"_s);
        // Ticking the box for no known allergies answers the question in advance, so no dialog
        // appears here either.
        form->findChild<QCheckBox *>(u"ChildForm_no_known_allergies"_s)->setChecked(true);
        server->enqueue(CannedReply::json(500, jsonObject(R"({"code": "db_error", "message": "השמירה נכשלה במסד"})")));
        form->mainButton()->click();
        QTRY_COMPARE(bridge->snacks.size(), 1);
        QCOMPARE(bridge->snacks.first(), u"השמירה נכשלה במסד"_s);
        QCOMPARE(bridge->kinds.first(), SnackKind::failure);
        // The saving state has to be given up after a failure, or the button would stay off and
        // the owner could not try again.
        QVERIFY(!form->isSaving());
        QVERIFY(form->mainButton()->isEnabled());
        QCOMPARE(field(form, u"city"_s)->text(), u"חיפה"_s);
        QVERIFY(!result->finished);
        // A reply that is not a success, with no error kept, says so plainly.
        bridge->clear();
        // The failed save above left its error in the provider. It is cleared so that the next
        // failure has no text to show and the form falls back on its general message. The reply
        // itself has status 200 but no success member.
        owner->_setError(std::nullopt);
        server->enqueue(CannedReply::json(200, jsonObject(R"({"child_id": 3})")));
        form->mainButton()->click();
        QTRY_COMPARE(bridge->snacks, QStringList{u"שגיאה בשמירה"_s});
        QVERIFY(!result->finished);
    }

    void editingFillsRefreshesAndSendsBack()
    {
        Child record = Child::fromJson(jsonObject(kRecord));
        // The backend's newer record replaces what the form opened with.
        QJsonObject fresh = jsonObject(kRecord);
        fresh.insert(u"city"_s, u"עכו"_s);
        // Queued before the form opens, because opening it with an existing child requests the
        // record at once.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"child"_s, fresh}}));
        std::shared_ptr<Outcome<QVariant>> result;
        ChildFormScreen *form = open(record, &result);
        QCOMPARE(form->appBar()->titleLabel()->text(), u"עריכת ילד/ה"_s);
        QCOMPARE(form->mainButton()->label(), u"שמור שינויים"_s);
        // The record passed in has no city, so this value can come from the refresh alone; waiting
        // for it also makes sure that the refresh is over before the fields are edited.
        QTRY_COMPARE(field(form, u"city"_s)->text(), u"עכו"_s);
        QCOMPARE(requestsTo("GET", u"/owner/children/7"_s).size(), 1);
        // Unknown status and class show nothing.
        QCOMPARE(form->findChild<QComboBox *>(u"ChildForm_status"_s)->currentIndex(), -1);
        // An index of -1 leaves the box blank. The record's own values are kept all the same: the
        // save below sends back waiting and 99, so opening and saving does not move a child out of
        // a class that the list lacks.
        QCOMPARE(form->findChild<QComboBox *>(u"ChildForm_class_id"_s)->currentIndex(), -1);
        // The record holds the number 1 here and the text "true" in the next box. Both read as
        // ticked, and both are written back as a plain JSON true.
        QVERIFY(form->findChild<QCheckBox *>(u"ChildForm_contract_ok"_s)->isChecked());
        QVERIFY(form->findChild<QCheckBox *>(u"ChildForm_entrance_questionnaire_ok"_s)->isChecked());
        QCOMPARE(form->parent1Title()->text(), u"פרטי האב — הורה ראשי"_s);
        // isVisibleTo(form) asks whether the block would show if the form did, so a closed section
        // above it gives false. Once the section opens, the block appears without the add button,
        // because the record names a mother.
        QVERIFY(form->parent2Block()->isVisibleTo(form) == false);
        form->section(u"פרטי הורים"_s)->setExpanded(true);
        QVERIFY(form->parent2Block()->isVisibleTo(form));
        // The record has one full name for the mother; the form splits it, and the first word goes
        // here.
        QCOMPARE(field(form, u"parent2_first_name"_s)->text(), u"דנה"_s);
        QVERIFY(form->allergyChip(u"sesame"_s)->isChecked());

        // The contacts: the refused pickup opens off; app access turns on both notifications.
        form->section(u"אנשי קשר נוספים / מורשי איסוף"_s)->setExpanded(true);
        QCOMPARE(form->contactCards().size(), 1);
        ChildContactCard *rachel = form->contactCards().first();
        // The record stores the refusal as the text "0", which must not pass for yes merely
        // because the text is not empty.
        QVERIFY(!rachel->flagBox(u"can_pickup"_s)->isChecked());
        // A click, as the owner would make it; the two notification boxes were not touched by the
        // test and follow from this one.
        rachel->flagBox(u"app_access"_s)->click();
        QVERIFY(rachel->flagBox(u"notify_push"_s)->isChecked());
        QVERIFY(rachel->flagBox(u"notify_in_app"_s)->isChecked());
        form->addContactButton()->click();
        form->addContactButton()->click();
        QCOMPARE(form->contactCards().size(), 3);
        form->contactCards().at(2)->nameField()->setText(u"שלישי"_s);
        // Removes the middle one of three cards. The named card moves from index 2 to 1, its
        // header is renumbered to 2, and its text goes with it.
        form->contactCards().at(1)->deleteButton()->click();
        QTRY_COMPARE(form->contactCards().size(), 2);
        QCOMPARE(form->contactCards().at(1)->header()->text(), u"איש קשר 2"_s);
        QCOMPARE(form->contactCards().at(1)->nameField()->text(), u"שלישי"_s);
        saveShotShowing(nav.get(), form->section(u"אנשי קשר נוספים / מורשי איסוף"_s), u"child_form_6_contacts"_s);
        form->section(u"מידע בריאותי"_s)->setExpanded(true);
        saveShotShowing(nav.get(), form->section(u"מידע בריאותי"_s), u"child_form_7_health"_s);
        saveShotShowing(nav.get(), form->mainButton(), u"child_form_8_notifications"_s);

        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true})")));
        form->mainButton()->click();
        QTRY_VERIFY(result->finished);
        QCOMPARE(*result->value, QVariant(true));
        const QJsonObject body = requestsTo("PUT", u"/owner/children/7"_s).first().json.toObject();
        QCOMPARE(body.value(u"status"_s).toString(), u"waiting"_s);
        QCOMPARE(body.value(u"class_id"_s).toInteger(), 99);
        QCOMPARE(body.value(u"city"_s).toString(), u"עכו"_s);
        const QJsonArray contacts = body.value(u"contacts"_s).toArray();
        // The remaining cards go out in screen order, with their flags written as 0 and 1 and not
        // as true and false.
        QCOMPARE(contacts.size(), 2);
        QCOMPARE(contacts.at(0)[u"can_pickup"], QJsonValue(0));
        QCOMPARE(contacts.at(0)[u"notify_push"], QJsonValue(1));
        QCOMPARE(contacts.at(1)[u"name"].toString(), u"שלישי"_s);
        QVERIFY(!body.contains(u"emergency_contact"_s));
        const QJsonObject checklist = body.value(u"registration_checklist_json"_s).toObject();
        QCOMPARE(checklist.value(u"contract_ok"_s), QJsonValue(true));
        QCOMPARE(checklist.value(u"entrance_questionnaire_ok"_s), QJsonValue(true));
        QCOMPARE(bridge->snacks, QStringList{u"הילד/ה עודכן/ה בהצלחה"_s});
    }

    void theDatePicker()
    {
        std::shared_ptr<Outcome<QVariant>> result;
        Child record = Child::fromJson(jsonObject(R"({"id": 9, "first_name": "א", "last_name": "ב",
            "date_of_birth": "2024-02-29", "planned_entry_date": "not a date"})"));
        // The refresh is answered with 404, so the form has to go on with the record it was opened
        // with, as the dates below show.
        server->enqueue(CannedReply::json(404, jsonObject(R"({"code": "not_found", "message": "x"})")));
        ChildFormScreen *form = open(record, &result);
        QLineEdit *birth = field(form, u"date_of_birth"_s);
        // The field takes no typing, so its text changes through the picker, which opens on a
        // click in the field.
        QVERIFY(birth->isReadOnly());
        QTest::mouseClick(birth, Qt::LeftButton);
        QTRY_VERIFY(shownDatePicker(form));
        QCalendarWidget *calendar = shownDatePicker(form);
        // The picker opens on the field's own value, a leap day. The two limits after it bound
        // what can be chosen.
        QCOMPARE(calendar->selectedDate(), QDate(2024, 2, 29));
        QCOMPARE(calendar->minimumDate(), QDate(2015, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2030, 1, 1));
        saveShot(nav.get(), u"child_form_9_date_picker"_s);
        calendar->setSelectedDate(QDate(2024, 3, 5));
        // Selecting a day in the calendar is one step and confirming is another; the confirm and
        // cancel buttons are found through the calendar's parent.
        calendar->parentWidget()->findChild<QPushButton *>(u"DatePickerConfirm"_s)->click();
        QTRY_COMPARE(birth->text(), u"2024-03-05"_s);
        // A field that holds no date opens on today; cancelling changes nothing.
        QTest::mouseClick(field(form, u"planned_entry_date"_s), Qt::LeftButton);
        QTRY_VERIFY(shownDatePicker(form));
        QCOMPARE(shownDatePicker(form)->selectedDate(), QDate::currentDate());
        shownDatePicker(form)->parentWidget()->findChild<QPushButton *>(u"DatePickerCancel"_s)->click();
        QTRY_VERIFY(!shownDatePicker(form));
        // The unreadable text survives a cancelled picker, although the calendar had a day
        // selected.
        QCOMPARE(field(form, u"planned_entry_date"_s)->text(), u"not a date"_s);
        // The confirmed date reaches the data to be saved in the same year-month-day form that the
        // field shows.
        QCOMPARE(form->collectData().value(u"date_of_birth"_s).toString(), u"2024-03-05"_s);
    }
};

// As the class with Q_OBJECT lives in this .cpp file, its moc file is included after it, under
// this source's name.
NUVELA_TEST_MAIN(TstChildFormScreen)
#include "tst_child_form_screen.moc"
