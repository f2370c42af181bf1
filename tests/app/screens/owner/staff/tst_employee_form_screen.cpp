// The staff member form against a scripted server: the required fields,
// the body of a new staff member with its photo, a failed upload and a
// failed save, editing a record (old values, the week), the week's pickers
// and summary, the street suggestions and the employee-number suggestion.

#include "providers/owner_provider.h"
#include "screens/owner/children/child_form_widgets.h"
#include "screens/owner/staff/employee_form_screen.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/expandable_section.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/pickers/profile_photo_picker.h"

#include "support/json_text.h"
#include "support/owner_screen_fixture.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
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

// One body serves both loads in initTestCase, since it carries the settings and the classes
// together, and it stays the default reply for requests that have nothing queued. The class ids
// matter: the record below points at class 2, and editingARecord expects that class's name in the
// combo.
QJsonObject formListsReply()
{
    return jsonObject(R"({"success": true, "employees": [], "settings": {"store_name": "גן"},
        "classes": [{"id": 1, "name": "כיתת החצבים"}, {"id": 2, "name": "כיתת הכלניות"}]})");
}

// Holds older or irregular values on purpose: "educator" and "full_time" must load as "caregiver"
// and "full", "7:5" must become 07:05, 05:30 is a time the picker does not list, and a single
// space must count as a day not worked. Wednesday to Friday are left out altogether.
const char *kEmployeeRecord = R"({"id": 12, "first_name": "מיה", "last_name": "בר", "phone": "0529998877",
    "role": "educator", "employment_type": "full_time", "pension_employer_rate": 7.5, "class_id": 2,
    "work_hours_sunday": "7:5-15:30", "work_hours_monday": "05:30-12:00", "work_hours_tuesday": " ",
    "address": "רחוב ישן 3", "city": "תל אביב", "bank_account": "123456", "hmo": "clalit",
    "qualification_types": "training_220h", "gps_mode": "custom", "gps_custom_radius": 250})";

} // namespace

// Each test pushes a real form on the fixture's navigator, drives it through its widgets and then
// looks at three things: the requests the server recorded, the snacks the bridge recorded and the
// outcome of the push. The provider, navigator and server are shared by the whole run, so init()
// empties the recordings and cleanup() pops the form. Replies queued with enqueue() must stand in
// the order in which the form sends its requests.
class TstEmployeeFormScreen : public QObject, OwnerScreenFixture {
    Q_OBJECT

    QTemporaryDir dir;
    // Path of the picture inside the temporary directory. It is written once in initTestCase and
    // read by the photo choosers, so the directory has to last as long as the tests do.
    QString photo;

    // Starts the push without waiting for it, because the push ends with the page. The shared
    // outcome therefore stays unfinished while the form is open, and its value tells what the form
    // closed with.
    EmployeeFormScreen *open(std::optional<Employee> employee, std::shared_ptr<Outcome<QVariant>> *result)
    {
        auto *form = new EmployeeFormScreen(std::move(employee), owner.get(), nullptr);
        *result = startTask(nav->push(form, {u"EmployeeFormScreen"_s}));
        return form;
    }
    // Finds an input by object name, the prefix plus the key of the saved field. Cards that are
    // still collapsed are found too, as findChild looks at the object tree and not at visibility.
    // An unknown key gives null.
    static QLineEdit *field(EmployeeFormScreen *form, const QString &key)
    {
        return form->findChild<QLineEdit *>(u"EmployeeForm_"_s + key);
    }
    static QComboBox *combo(EmployeeFormScreen *form, const QString &key)
    {
        return form->findChild<QComboBox *>(u"EmployeeForm_"_s + key);
    }
    static void type(QLineEdit *line, const QString &text)
    {
        // As typing does (the test keyboard has no Hebrew letters).
        line->setText(text);
        // setText() alone does not emit textEdited, which Qt keeps for changes by the user, so
        // handlers that react to typing would not run without this line.
        Q_EMIT line->textEdited(text);
    }
    // Selects by the item's data, the value that is saved, and not by its Hebrew label. A value
    // missing from the box fails the check and leaves the selection as it was.
    static void choose(QComboBox *box, const QString &value)
    {
        const int index = box->findData(value);
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated, which Qt sends for a choice made by the user,
        // so it is sent by hand.
        Q_EMIT box->activated(index);
    }
    // Collects the texts of the error labels that are switched on. isHidden() looks at the label's
    // own flag, so an error inside a collapsed card is still reported, where isVisible() would
    // miss it. The tests compare whole lists, so the order of the labels in the form counts.
    static QStringList errors(EmployeeFormScreen *form)
    {
        QStringList out;
        for (QLabel *label : form->findChildren<QLabel *>(u"FieldError"_s))
            if (!label->isHidden())
                out.append(label->text());
        return out;
    }
    // The smallest input that lets a save through: both names and a phone number.
    // aNewStaffMemberWithAPhoto looks for these same values in the request body.
    void fillRequired(EmployeeFormScreen *form)
    {
        type(field(form, u"first_name"_s), u"נטע"_s);
        type(field(form, u"last_name"_s), u"שחר"_s);
        type(field(form, u"phone"_s), u"0541234567"_s);
    }
    // Pops down to the root page and then carries out the pending deleteLater() calls, so that no
    // widget of this form is left over when the next test opens its own.
    void closeForm()
    {
        while (nav->depth() > 1)
            nav->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    void initTestCase()
    {
        startOwner();
        // Must be set before the two loads below, which queue nothing and so get this reply. The
        // classes have to be loaded before a form opens, because its class combo takes the names
        // from the provider.
        server->setDefaultReply(CannedReply::json(200, formListsReply()));
        QVERIFY(runTask(owner->loadSettings()).ok());
        QVERIFY(runTask(owner->loadClasses(false)).ok());
        QVERIFY(showNavigator(QSize(520, 960)));
        // A real PNG on disk, because the photo tests take the file all the way from the chooser
        // to the upload. QImage picks the format from the file's suffix.
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(QColor(0x7C, 0x9E, 0xB2));
        photo = dir.filePath(u"staff.png"_s);
        QVERIFY(image.save(photo));
    }
    void cleanupTestCase()
    {
        // The choosers set by the photo tests capture this object, so the hook is emptied before
        // the object goes away.
        setProfilePhotoChooserForTests({});
        stopOwner();
    }
    void init()
    {
        // The tests count requests and compare whole lists of snacks, so what an earlier test left
        // behind would break them.
        server->clearRequests();
        bridge->clear();
    }
    void cleanup() { closeForm(); }

    void aNewFormAndItsRequiredFields()
    {
        std::shared_ptr<Outcome<QVariant>> result;
        EmployeeFormScreen *form = open(std::nullopt, &result);
        QCOMPARE(form->appBar()->titleLabel()->text(), u"הוספת עובד חדש"_s);
        QCOMPARE(form->mainButton()->label(), u"הוסף עובד"_s);
        // From here on the local list named open hides the open() helper, so the form has to be
        // opened before this line.
        QStringList titles, open;
        for (ExpandableSection *section : form->sections()) {
            titles.append(section->title());
            if (section->isExpanded())
                open.append(section->title());
        }
        QCOMPARE(titles,
                 (QStringList{u"פרטים אישיים"_s, u"קופ״ח ואלרגיות (רישום)"_s, u"פרטי עבודה והיקף משרה"_s,
                              u"הגדרות מיקום (GPS)"_s, u"איש קשר לחירום"_s, u"פרטי בנק"_s, u"שכר ופנסיה"_s,
                              u"נסיעות ותוספות קבועות"_s, u"הכשרות ותעודות"_s, u"הערות"_s}));
        QCOMPARE(open, QStringList{u"פרטים אישיים"_s});
        saveShot(nav.get(), u"employee_form_1_personal"_s);

        // Three spaces must count as empty. With the last name and the phone untouched, that makes
        // the three errors expected below.
        type(field(form, u"first_name"_s), u"   "_s);
        // Collapsed on purpose, so that the check after the click proves that the failed save
        // itself opens the card again.
        form->section(u"פרטים אישיים"_s)->setExpanded(false);
        form->saveAction()->click();
        QCOMPARE(errors(form), (QStringList{u"שדה חובה"_s, u"שדה חובה"_s, u"שדה חובה"_s}));
        // The section of the required fields opens to show them.
        QVERIFY(form->section(u"פרטים אישיים"_s)->isExpanded());
        // A request sent by mistake would arrive through the event loop, so the loop gets 50 ms to
        // run before the count is taken.
        QTest::qWait(50);
        QCOMPARE(server->count(), 0);
        QVERIFY(!result->finished);
    }

    // A phone or an e-mail address that cannot be read is refused under its
    // field, in whatever section it stands; nothing is saved until it is right.
    void unreadablePhonesAndAddressesAreRefused()
    {
        std::shared_ptr<Outcome<QVariant>> result;
        EmployeeFormScreen *form = open(std::nullopt, &result);
        fillRequired(form);
        type(field(form, u"phone"_s), u"abcd"_s);
        type(field(form, u"email"_s), u"not-an-email"_s);
        ExpandableSection *emergency = form->section(u"איש קשר לחירום"_s);
        QVERIFY(!emergency->isExpanded());
        // The field exists and takes text although its card has not been opened, so an error can
        // arise where the user cannot see it. The save must then open that card.
        type(field(form, u"emergency_contact_phone"_s), u"050-12"_s);
        form->saveAction()->click();
        QCOMPARE(errors(form),
                 (QStringList{u"מספר טלפון לא תקין"_s, u"כתובת מייל לא תקינה"_s, u"מספר טלפון לא תקין"_s}));
        QVERIFY(emergency->isExpanded());
        QCOMPARE(field(form, u"phone"_s)->text(), u"abcd"_s);
        saveShot(nav.get(), u"employee_form_refused_fields"_s);
        QTest::qWait(50);
        QCOMPARE(server->count(), 0);

        type(field(form, u"phone"_s), u"054-123-4567"_s);
        type(field(form, u"email"_s), u"neta@nuvela.example"_s);
        type(field(form, u"emergency_contact_phone"_s), u"0501234567"_s);
        // Checked before the second click on save: correcting a field removes its error at once.
        // The phone typed with hyphens is accepted as well.
        QVERIFY(errors(form).isEmpty());
        // An id of 0 does not turn the answer into a failure; the form still closes.
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "employee_id": 0})")));
        form->saveAction()->click();
        QTRY_VERIFY(result->finished);
        const QJsonObject body = requestsTo("POST", u"/owner/employees"_s).first().json.toObject();
        QCOMPARE(body.value(u"email"_s).toString(), u"neta@nuvela.example"_s);
    }

    void theWeekAndItsSummary()
    {
        std::shared_ptr<Outcome<QVariant>> result;
        EmployeeFormScreen *form = open(std::nullopt, &result);
        ExpandableSection *employment = form->section(u"פרטי עבודה והיקף משרה"_s);
        employment->setExpanded(true);
        // The default week is five days of 07:00 to 16:00 and a Friday of 07:00 to 13:00: 5 × 9 +
        // 6 = 51 hours. Against 42 hours that is 1.214, shown as 121%.
        QCOMPARE(form->weekHoursLabel()->text(), u"51.0"_s);
        QCOMPARE(form->percentLabel()->text(), u"121%"_s);
        QVERIFY(form->manualHoursBox()->isHidden());
        QCOMPARE(form->dayPicker(0, false)->count(), 68);
        QCOMPARE(form->dayPicker(5, true)->currentText(), u"13:00"_s);
        saveShotShowing(nav.get(), employment, u"employee_form_2_employment"_s);
        choose(combo(form, u"sector_type"_s), u"public"_s);
        // The hours have not changed, so the higher figure comes from the sector alone: the same
        // 51 hours are measured against a shorter full week.
        QCOMPARE(form->percentLabel()->text(), u"127%"_s);

        // 16:00 to 07:00 runs into the next day.
        choose(form->dayPicker(0, false), u"16:00"_s);
        choose(form->dayPicker(0, true), u"07:00"_s);
        QCOMPARE(form->values().week[0].start, u"16:00"_s);
        // An end earlier than the start counts into the following day: 16:00 to 07:00 is 15 hours.
        // Sunday goes from 9 to 15, so the week goes from 51 to 57.
        QCOMPARE(form->weekHoursLabel()->text(), u"57.0"_s);

        // The fixed day off only while the type is "fixed"; the day stays.
        choose(combo(form, u"day_off"_s), u"friday"_s);
        choose(combo(form, u"day_off_type"_s), u"random"_s);
        // The card was expanded at the start of the test, so the combo is out of sight because of
        // the chosen type and not because of a closed card.
        QVERIFY(!combo(form, u"day_off"_s)->isVisible());
        QCOMPARE(form->collectData().value(u"day_off"_s).toString(), u"friday"_s);

        // Every day off: the manual fields, 30 hours and 75 % saved as they are.
        for (int day = 0; day < 6; ++day)
            form->dayCheck(day)->click();
        // With no day ticked there is nothing to add up, which is what brings up the manual
        // fields. The pickers of an unticked day disappear together with their row.
        QCOMPARE(form->weekHoursLabel()->text(), u"0.0"_s);
        QCOMPARE(form->percentLabel()->text(), u"0%"_s);
        QVERIFY(!form->manualHoursBox()->isHidden());
        QVERIFY(form->dayPicker(2, false)->parentWidget()->isHidden());
        type(field(form, u"weekly_hours"_s), u"30"_s);
        type(field(form, u"position_percent"_s), u"75"_s);
        saveShotShowing(nav.get(), form->manualHoursBox(), u"employee_form_3_manual_hours"_s);
        QJsonObject body = form->collectData().toObject();
        QCOMPARE(body.value(u"weekly_hours"_s), QJsonValue(30.0));
        QCOMPARE(body.value(u"position_percent"_s), QJsonValue(75));
        QCOMPARE(body.value(u"work_days"_s), QJsonValue(QJsonArray()));
        // The typed 30 and 75 are tied to the earlier employment type. Once it is partial, the
        // figures come from the week, and an empty week gives 0 for both.
        choose(combo(form, u"employment_type"_s), u"partial"_s);
        body = form->collectData().toObject();
        QCOMPARE(body.value(u"weekly_hours"_s), QJsonValue(0.0));
        QCOMPARE(body.value(u"position_percent"_s), QJsonValue(0));
    }

    void aNewStaffMemberWithAPhoto()
    {
        // Takes the place of the file dialog, which a test could not answer. It is a coroutine
        // because the form awaits the choice; an empty optional is the type's way of saying that
        // nothing was picked.
        setProfilePhotoChooserForTests(
            [this](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return QString(photo); });
        std::shared_ptr<Outcome<QVariant>> result;
        EmployeeFormScreen *form = open(std::nullopt, &result);
        fillRequired(form);
        form->photoButton()->click();
        // The choice arrives asynchronously, so the save has to wait until the button reports a
        // local picture; otherwise the form might be saved without one.
        QTRY_COMPARE(form->photoButton()->source(), u"local"_s);
        bridge->clear();
        // Three replies in the order of the requests: the creation, whose id 21 goes into the
        // upload path, then a reading of the lists, then the photo. Swapping them would hand the
        // upload the wrong answer.
        server->enqueue(CannedReply::json(201, jsonObject(R"({"success": true, "employee_id": 21})")));
        server->enqueue(CannedReply::json(200, formListsReply()));
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "profile_photo_url": "files/p.png"})")));
        form->mainButton()->click();
        // Read straight after the click with no event loop in between, so the flag is set within
        // the click itself.
        QVERIFY(form->isSaving());
        QTRY_VERIFY_WITH_TIMEOUT(result->finished, 10000);
        QCOMPARE(*result->value, QVariant(true));
        const QJsonObject body = requestsTo("POST", u"/owner/employees"_s).first().json.toObject();
        QCOMPARE(body.value(u"first_name"_s).toString(), u"נטע"_s);
        QCOMPARE(body.value(u"phone"_s).toString(), u"0541234567"_s);
        QCOMPARE(body.value(u"work_hours_sunday"_s).toString(), u"07:00-16:00"_s);
        QCOMPARE(body.value(u"work_hours_friday"_s).toString(), u"07:00-13:00"_s);
        QCOMPARE(body.value(u"work_days"_s).toArray().size(), 6);
        // The card shows 51.0 hours and 121% for this same default week, but the body is held to a
        // full position: 42 hours and 100%.
        QCOMPARE(body.value(u"weekly_hours"_s).toDouble(), 42.0);
        QCOMPARE(body.value(u"position_percent"_s), QJsonValue(100));
        QCOMPARE(body.value(u"pension_employer_rate"_s).toDouble(), 6.33);
        // No allergies are sent as an empty list, while a class that was not chosen leaves its key
        // out altogether.
        QCOMPARE(body.value(u"allergies_json"_s), QJsonValue(QJsonArray()));
        QVERIFY(!body.contains(u"class_id"_s));
        const QList<RecordedRequest> uploads = requestsTo("POST", u"/owner/employees/21/photo"_s);
        QCOMPARE(uploads.size(), 1);
        QVERIFY(uploads.first().part(u"photo"_s));
        QCOMPARE(uploads.first().part(u"photo"_s)->fileName.value_or(QString()), u"staff.png"_s);
        QCOMPARE(bridge->snacks.last(), u"העובד נוסף בהצלחה"_s);
        QCOMPARE(bridge->kinds.last(), SnackKind::success);
    }

    void aFailedUploadStillCloses()
    {
        setProfilePhotoChooserForTests(
            [this](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return QString(photo); });
        std::shared_ptr<Outcome<QVariant>> result;
        EmployeeFormScreen *form = open(std::nullopt, &result);
        fillRequired(form);
        form->photoButton()->click();
        QTRY_COMPARE(form->photoButton()->source(), u"local"_s);
        bridge->clear();
        // The id comes as text here, and the upload path below proves that it is still read as 22.
        server->enqueue(CannedReply::json(201, jsonObject(R"({"success": true, "employee_id": "22"})")));
        server->enqueue(CannedReply::json(200, formListsReply()));
        server->enqueue(
            CannedReply::json(400, jsonObject(R"({"code": "invalid_image", "message": "הקובץ אינו תמונה"})")));
        form->mainButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(result->finished, 10000);
        QCOMPARE(*result->value, QVariant(true));
        QCOMPARE(requestsTo("POST", u"/owner/employees/22/photo"_s).size(), 1);
        // The upload is reported first, as a warning in the server's own words, and the save after
        // it as a success: the staff member exists even though the photo was refused.
        QCOMPARE(bridge->snacks, (QStringList{u"הקובץ אינו תמונה"_s, u"העובד נוסף בהצלחה"_s}));
        QCOMPARE(bridge->kinds, (QList<SnackKind>{SnackKind::warning, SnackKind::success}));

        // Without a usable id there is nothing to upload to; the save still counts.
        form = open(std::nullopt, &result);
        fillRequired(form);
        form->photoButton()->click();
        QTRY_COMPARE(form->photoButton()->source(), u"local"_s);
        // Drops the first save's requests, one of which is an upload, so that the loop below
        // judges the second save alone.
        server->clearRequests();
        bridge->clear();
        server->enqueue(CannedReply::json(201, jsonObject(R"({"success": true, "employee_id": 0})")));
        form->saveAction()->click();
        QTRY_VERIFY_WITH_TIMEOUT(result->finished, 10000);
        QCOMPARE(*result->value, QVariant(true));
        QCOMPARE(bridge->snacks, QStringList{u"העובד נוסף בהצלחה"_s});
        for (const RecordedRequest &request : server->requests())
            QVERIFY(!request.apiPath().endsWith(u"/photo"_s));
    }

    void aFailedSaveKeepsTheForm()
    {
        std::shared_ptr<Outcome<QVariant>> result;
        EmployeeFormScreen *form = open(std::nullopt, &result);
        fillRequired(form);
        server->enqueue(CannedReply::json(500, jsonObject(R"({"code": "db_error", "message": "השמירה נכשלה במסד"})")));
        form->mainButton()->click();
        // Waits for the snack and not for the outcome, because a failed save leaves the page open
        // and the push unfinished. The saving flag must also drop, so that the user can try again
        // with the typed values still in place.
        QTRY_VERIFY_WITH_TIMEOUT(!bridge->snacks.isEmpty(), 10000);
        QCOMPARE(bridge->snacks, QStringList{u"השמירה נכשלה במסד"_s});
        QCOMPARE(bridge->kinds, QList<SnackKind>{SnackKind::failure});
        QVERIFY(!result->finished);
        QVERIFY(!form->isSaving());
        QCOMPARE(field(form, u"first_name"_s)->text(), u"נטע"_s);
    }

    void editingARecord()
    {
        std::shared_ptr<Outcome<QVariant>> result;
        EmployeeFormScreen *form = open(Employee::fromJson(jsonObject(kEmployeeRecord)), &result);
        QCOMPARE(form->appBar()->titleLabel()->text(), u"עריכת עובד"_s);
        QCOMPARE(form->mainButton()->label(), u"שמור שינויים"_s);
        // section() gives null for a card that the form does not have; these two belong to an
        // existing staff member and are missing from a new form.
        QVERIFY(form->section(u"פרופיל חגים לשכר"_s));
        QVERIFY(form->section(u"אימות אישי (פנים)"_s));
        // The record says "educator" and "full_time". Both are turned into values the combos
        // offer, and the save further down sends the new values.
        QCOMPARE(combo(form, u"role"_s)->currentData().toString(), u"caregiver"_s);
        QCOMPARE(combo(form, u"employment_type"_s)->currentData().toString(), u"full"_s);
        QCOMPARE(combo(form, u"class_id"_s)->currentText(), u"כיתת הכלניות"_s);
        QCOMPARE(form->dayPicker(0, true)->currentText(), u"15:30"_s);
        // A stored time off the grid shows as the hint and is kept.
        QCOMPARE(form->dayPicker(0, false)->currentIndex(), -1);
        QCOMPARE(form->dayPicker(0, false)->placeholderText(), u"07:05"_s);
        QCOMPARE(form->dayPicker(1, false)->currentIndex(), -1);
        QCOMPARE(form->dayPicker(1, false)->placeholderText(), u"05:30"_s);
        QVERIFY(!form->dayCheck(2)->isChecked());
        // Times off the list still count: 07:05 to 15:30 is 8 h 25 min and 05:30 to 12:00 is 6 h
        // 30 min, together 14.917 hours, shown as 14.9.
        QCOMPARE(form->weekHoursLabel()->text(), u"14.9"_s);
        form->section(u"פרטי עבודה והיקף משרה"_s)->setExpanded(true);
        saveShotShowing(nav.get(), form->dayCheck(0), u"employee_form_4_edit_week"_s);

        // Tuesday was blank in the record. Ticking it brings in the default start, so choosing
        // just the end is enough to save 07:00-14:00.
        form->dayCheck(2)->click();
        choose(form->dayPicker(2, true), u"14:00"_s);
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "employee_id": 12})")));
        form->saveAction()->click();
        QTRY_VERIFY_WITH_TIMEOUT(result->finished, 10000);
        QCOMPARE(*result->value, QVariant(true));
        const QList<RecordedRequest> puts = requestsTo("PUT", u"/owner/employees/12"_s);
        QCOMPARE(puts.size(), 1);
        const QJsonObject body = puts.first().json.toObject();
        QCOMPARE(body.value(u"employment_type"_s).toString(), u"full"_s);
        QCOMPARE(body.value(u"role"_s).toString(), u"caregiver"_s);
        // No item was selected for this start, so the value comes from the stored time, now
        // written with two digits each. Without that, merely opening and saving a record would
        // lose its odd times.
        QCOMPARE(body.value(u"work_hours_sunday"_s).toString(), u"07:05-15:30"_s);
        QCOMPARE(body.value(u"work_hours_monday"_s).toString(), u"05:30-12:00"_s);
        QCOMPARE(body.value(u"work_hours_tuesday"_s).toString(), u"07:00-14:00"_s);
        QCOMPARE(body.value(u"work_hours_wednesday"_s).toString(), QString());
        QCOMPARE(body.value(u"class_id"_s), QJsonValue(2));
        QCOMPARE(body.value(u"pension_employer_rate"_s).toDouble(), 7.5);
        QCOMPARE(body.value(u"address"_s).toString(), u"רחוב ישן 3"_s);
        // The sections not shown yet still save what the record holds.
        QCOMPARE(body.value(u"bank_account"_s).toString(), u"123456"_s);
        QCOMPARE(body.value(u"hmo"_s).toString(), u"clalit"_s);
        QCOMPARE(body.value(u"gps_custom_radius"_s), QJsonValue(250));
        QCOMPARE(body.value(u"qualification_types"_s).toString(), u"training_220h"_s);
        QCOMPARE(bridge->snacks.last(), u"העובד עודכן בהצלחה"_s);
    }

    void streetsAndTheEmployeeNumber()
    {
        std::shared_ptr<Outcome<QVariant>> result;
        EmployeeFormScreen *form = open(std::nullopt, &result);
        QLineEdit *street = field(form, u"address_street"_s);
        // No city yet, then a single character: nothing is asked.
        type(street, u"דיז"_s);
        // Now there is a city, so the single letter typed next tests the length rule alone.
        type(field(form, u"city"_s), u"תל אביב"_s);
        type(street, u"ד"_s);
        QTest::qWait(50);
        QVERIFY(requestsTo("GET", u"/owner/search-streets"_s).isEmpty());

        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "streets": ["דיזנגוף", "דרך נמיר"]})")));
        type(street, u"די"_s);
        QTRY_COMPARE(form->streetSuggestions().size(), 2);
        const RecordedRequest search = requestsTo("GET", u"/owner/search-streets"_s).first();
        QCOMPARE(search.queryValue(u"q"_s), u"די"_s);
        QCOMPARE(search.queryValue(u"city"_s), u"תל אביב"_s);
        saveShotShowing(nav.get(), street, u"employee_form_5_streets"_s);
        // Cleared so that the check after the pick sees new requests only. Putting the chosen
        // street into the field must not start another search, and neither must typing the house
        // number.
        server->clearRequests();
        form->streetSuggestions().first()->click();
        QCOMPARE(street->text(), u"דיזנגוף"_s);
        QVERIFY(form->streetSuggestions().isEmpty());
        type(field(form, u"address_house_number"_s), u"12"_s);
        QTest::qWait(50);
        QVERIFY(requestsTo("GET", u"/owner/search-streets"_s).isEmpty());
        // The saved address is the street and the house number joined by a space.
        QCOMPARE(form->collectData().value(u"address"_s).toString(), u"דיזנגוף 12"_s);

        // The suggestion replaces what was typed.
        type(field(form, u"external_employee_number"_s), u"77"_s);
        // The server sends the number as a JSON number, while the form shows it and saves it as
        // text.
        server->enqueue(CannedReply::json(200, jsonObject(R"({"success": true, "next_number": 1003})")));
        form->suggestNumberButton()->click();
        QTRY_COMPARE(field(form, u"external_employee_number"_s)->text(), u"1003"_s);
        QCOMPARE(form->collectData().value(u"external_employee_number"_s).toString(), u"1003"_s);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included in this same
// file, after the class, for its meta-object to be defined.
NUVELA_TEST_MAIN(TstEmployeeFormScreen)
#include "tst_employee_form_screen.moc"
