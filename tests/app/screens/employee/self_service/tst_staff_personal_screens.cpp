// The staff member's personal pages against a scripted server: the profile
// page's load, save and photo change with their failures, the medical
// documents' approval and rejection (each card busy on its own), the
// daycare page's rows and links, and the weekend rota's cards. With
// NUVELA_SCREENSHOT_DIR set it saves a picture of each page.

#include "screens/employee/self_service/employee_daycare_info_screen.h"
#include "screens/employee/self_service/employee_edit_profile_screen.h"
#include "screens/employee/self_service/employee_medical_verification_screen.h"
#include "screens/employee/self_service/employee_shabbat_screen.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/navigator.h"
#include "widgets/media/daycare_logo_box.h"
#include "widgets/pickers/profile_photo_picker.h"

#include "support/auth_test_fixture.h"
#include "support/fake_url_launcher.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/session_screen_fixture.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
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

// Text that does not parse, or whose root is no object, gives an empty object. A typo in a
// scripted reply therefore shows up as missing fields on the page and not as a parse error here.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Collects the texts in the order findChildren meets the labels, so callers can compare whole
// lists. Hidden labels are left out, and visibility is asked relative to the given widget, so it
// does not matter whether that widget is itself on screen.
QStringList labelTexts(QWidget *within, const QString &name)
{
    QStringList out;
    for (QLabel *label : within->findChildren<QLabel *>(name)) {
        if (label->isVisibleTo(within))
            out << label->text();
    }
    return out;
}

// The code is the same for each status, so a case can tell failures apart just by the status and
// the message, and the message is what the pages are expected to show.
CannedReply failure(int status, const QString &message)
{
    return CannedReply::json(status, QJsonObject{{u"code"_s, u"server_error"_s}, {u"message"_s, message}});
}

// One complete record, shared by the profile cases. The page turns some of it into words:
// "part_time" becomes "משרה חלקית", and "monthly" with 9000 becomes "₪9000 לחודש".
const char *kPersonal =
    "{\"success\": true, \"personal_info\": { "
    "\"first_name\": \"דנה\", \"last_name\": \"אברהם\", \"email\": \"dana@nuvela.example\", \"phone\": \"0503456789\", "
    "\"phone_secondary\": \"0521112233\", \"address\": \"הרצל 12\", \"city\": \"תל אביב\", \"personal_id\": "
    "\"203948571\", "
    "\"position\": \"מטפלת\", \"start_date\": \"2022-08-15\", \"employment_type\": \"part_time\", "
    "\"salary_type\": \"monthly\", \"salary_amount\": 9000}}";

} // namespace

// Each case queues its replies first, opens a page on the navigator and then polls the page's own
// state. QObject has to stay the first base, because moc requires it.
class TstStaffPersonalScreens : public QObject, SessionScreenFixture {
    Q_OBJECT

    // A signed-in staff member; the requests of the restore have ended.
    void signIn() { SessionScreenFixture::signIn(u"employee"_s); }
    // Starts the push without waiting for it. The outcome finishes when the page closes and then
    // holds the page's answer, so an unfinished outcome is how the cases prove that a page stayed
    // open.
    template <typename Page>
    std::shared_ptr<Outcome<QVariant>> open(Page *page)
    {
        return startTask(window->navigator->push(page, RouteSettings(u"/page"_s)));
    }
    void shot(const QString &name)
    {
        // Returning before the wait keeps ordinary runs from paying 150 ms per picture. A variable
        // that is set but empty counts as not set.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        // The wait runs the event loop, so pending layout and painting happen before the picture
        // is taken.
        QTest::qWait(150);
        saveShot(window->root.get(), name);
    }
    // Searches from the newest request back, so the latest body for the path is found even when
    // other requests came after it. A path that was never asked gives an empty object, just as an
    // empty body does.
    QJsonObject lastBody(const QString &path) const
    {
        // The index is signed, so with no requests it starts at -1 and the loop does not run.
        for (qsizetype i = fx->server.requests().size() - 1; i >= 0; --i) {
            if (fx->server.at(int(i)).apiPath() == path)
                return fx->server.at(int(i)).json.toObject();
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase() { prepareScreens(true); }
    void init()
    {
        startSession();
        // A failed check returns from init at once, so nobody is signed in and QtTest skips the
        // case's body.
        QVERIFY(showWindow());
        signIn();
    }
    void cleanup()
    {
        // The chooser is set apart from the session, so it is taken back here. Otherwise the
        // answer scripted by one photo row would still be in place for the cases after it.
        setProfilePhotoChooserForTests({});
        endSession();
    }

    // ---- Profile ----

    void profileLoadFillsTheFormAndDetails()
    {
        // The reply is queued before the page opens, so the load finds it waiting.
        server().enqueue(CannedReply::json(200, json(kPersonal)));
        auto *page = new EmployeeEditProfileScreen(auth.get());
        open(page);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(server().last().apiPath(), u"/employee/my-data"_s);
        QCOMPARE(page->emailField()->text(), u"dana@nuvela.example"_s);
        QCOMPARE(page->phoneField()->text(), u"0503456789"_s);
        QCOMPARE(page->phoneSecondaryField()->text(), u"0521112233"_s);
        QCOMPARE(page->addressField()->text(), u"הרצל 12"_s);
        QCOMPARE(page->cityField()->text(), u"תל אביב"_s);
        // The details come in a fixed order: the two names joined, the personal number, the
        // position, the start date as sent, and then the employment type and the salary put into
        // words.
        QCOMPARE(labelTexts(page, u"EditProfileDetail"_s),
                 (QStringList{u"דנה אברהם"_s, u"203948571"_s, u"מטפלת"_s, u"2022-08-15"_s, u"משרה חלקית"_s,
                              u"₪9000 לחודש"_s}));
        QVERIFY(page->readOnlyBox()->isVisibleTo(page));
        QVERIFY(page->errorText().isEmpty());
        shot(u"i38_profile_edit"_s);
    }

    // A `personal_info` that is no object leaves everything empty without an
    // error; a failed load shows its text and the form stays usable.
    void profileLoadWithoutData_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("not an object") << false;
        QTest::newRow("failed") << true;
    }
    void profileLoadWithoutData()
    {
        QFETCH(bool, fails);
        // Both rows end without personal data but by different ways: one is a 500 with a message,
        // the other a successful reply whose field holds a string where an object is expected.
        server().enqueue(fails ? failure(500, u"השרת אינו זמין"_s)
                               : CannedReply::json(200, json("{\"personal_info\": \"none\"}")));
        auto *page = new EmployeeEditProfileScreen(auth.get());
        open(page);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->errorText(), fails ? u"השרת אינו זמין"_s : QString());
        QVERIFY(page->emailField()->text().isEmpty());
        // With nothing to show, the box of read-only details stays hidden in both rows.
        QVERIFY(!page->readOnlyBox()->isVisibleTo(page));
        QVERIFY(page->saveButton()->isEnabled());
    }

    void saveTrimsLeavesOutEmptiesAndClosesWithTrue()
    {
        server().enqueue(CannedReply::json(200, json(kPersonal)));
        auto *page = new EmployeeEditProfileScreen(auth.get());
        auto answer = open(page);
        QTRY_VERIFY(!page->isLoading());
        // Three kinds of input meet here: blanks around a value, a value made of blanks alone, and
        // a cleared field. The first is sent trimmed and the other two are left out of the body,
        // while the untouched phone and city are still sent.
        page->emailField()->setText(u"  dana.a@nuvela.example "_s);
        page->phoneSecondaryField()->setText(u"   "_s);
        page->addressField()->clear();
        server().enqueue(CannedReply::json(200, json("{\"success\": true}")));
        page->saveButton()->click();
        QTRY_VERIFY(answer->finished);
        // The page closes itself after the save and hands true to its opener.
        QCOMPARE(*answer->value, QVariant(true));
        // The save is the last request the server saw, so closing the page does not load the
        // profile again.
        QCOMPARE(server().last().verb, QByteArray("PUT"));
        QCOMPARE(lastBody(u"/employee/profile"_s),
                 json("{\"email\": \"dana.a@nuvela.example\", \"phone\": \"0503456789\", \"city\": \"תל אביב\"}"));
        QCOMPARE(lastSnack(), u"הפרטים נשמרו"_s);
        QCOMPARE(bridge->kinds.constLast(), SnackKind::success);
    }

    void failedSaveKeepsEverything()
    {
        server().enqueue(CannedReply::json(200, json(kPersonal)));
        auto *page = new EmployeeEditProfileScreen(auth.get());
        auto answer = open(page);
        QTRY_VERIFY(!page->isLoading());
        page->cityField()->setText(u"חיפה"_s);
        server().enqueue(failure(400, u"מספר טלפון לא תקין."_s));
        page->saveButton()->click();
        // Checked straight after the click, before the event loop runs, so the click itself has to
        // raise the flag. If it were raised later, the wait below could end before the save had
        // begun.
        QVERIFY(page->isSaving());
        QTRY_VERIFY(!page->isSaving());
        QCOMPARE(lastSnack(), u"מספר טלפון לא תקין."_s);
        QCOMPARE(bridge->kinds.constLast(), SnackKind::failure);
        // A refused save leaves the page on top and its outcome open, with the edited city and the
        // untouched address both still in their fields.
        QCOMPARE(window->navigator->currentPage(), page);
        QVERIFY(!answer->finished);
        QCOMPARE(page->cityField()->text(), u"חיפה"_s);
        QCOMPARE(page->emailField()->text(), u"dana@nuvela.example"_s);
    }

    // A malformed address is neither sent nor lost: the line under the field
    // says why, and typing hides it again; the backend's own refusal shows too.
    void malformedEmailIsNotSaved()
    {
        server().enqueue(CannedReply::json(200, json(kPersonal)));
        auto *page = new EmployeeEditProfileScreen(auth.get());
        auto answer = open(page);
        QTRY_VERIFY(!page->isLoading());
        // The load has already been counted by now, so a comparison with this number shows just
        // what the save button sent.
        const int before = server().count();
        // The first has no at sign, the second no dot after it, and the third a blank in the
        // middle, where trimming the ends does not help.
        for (const QString &typed : {u"dana.nuvela.example"_s, u"dana@nuvela"_s, u"dana a@nuvela.example"_s}) {
            page->emailField()->setText(typed);
            page->saveButton()->click();
            QTRY_VERIFY(page->emailMessage()->isVisibleTo(page));
            QCOMPARE(page->emailMessage()->text(), u"כתובת מייל לא תקינה"_s);
            QCOMPARE(server().count(), before);
            // The text stays exactly as typed, so the user can correct it and need not start
            // again.
            QCOMPARE(page->emailField()->text(), typed);
            QVERIFY(!answer->finished);
        }
        shot(u"profile_bad_email"_s);
        QTest::keyClick(page->emailField(), Qt::Key_Backspace);
        QVERIFY(!page->emailMessage()->isVisibleTo(page));

        // This address passes the page's own check, so the request goes out and the refusal comes
        // from the server. Its text ends with a full stop, unlike the line under the field, which
        // tells the two messages apart.
        page->emailField()->setText(u"dana@nuvela.example"_s);
        server().enqueue(failure(400, u"כתובת מייל לא תקינה."_s));
        page->saveButton()->click();
        QTRY_COMPARE(lastSnack(), u"כתובת מייל לא תקינה."_s);
        QCOMPARE(window->navigator->currentPage(), page);
        QVERIFY(!answer->finished);
    }

    // The photo: the reply's new address comes back to the opener; an upload
    // without one answers true; a cancelled choice sends nothing; a failed
    // upload keeps the page.
    void photoChange_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QVariant>("answer"); // invalid: the page stays
        // The same value goes into the reply and into the expected answer, so the two cannot drift
        // apart.
        const QString address = u"https://nuvela.example/files/9/employee_2_a.png"_s;
        QTest::newRow("new address") << true << 200 << address
                                     << QVariant(QVariantMap{{u"profile_photo_url"_s, address}});
        QTest::newRow("no address") << true << 200 << QString() << QVariant(true);
        QTest::newRow("cancelled") << false << 0 << QString() << QVariant();
        QTest::newRow("failed") << true << 413 << QString() << QVariant();
    }
    void photoChange()
    {
        QFETCH(bool, chosen);
        QFETCH(int, status);
        QFETCH(QString, url);
        QFETCH(QVariant, answer);
        // The directory is removed with this object, so it has to live until the upload has ended.
        QTemporaryDir dir;
        const QString file = dir.filePath(u"photo.png"_s);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The eight signature bytes of a PNG and 32 filler bytes, 40 in all. It is no decodable
        // picture, so a step that decoded the image before sending it would break these rows.
        out.write(QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(32, 'p'));
        // Closing writes out the buffered bytes, so the page reads the whole file.
        out.close();
        // The chooser takes the place of the file dialog. It captures by value, so it does not
        // depend on this function's variables while it remains set.
        setProfilePhotoChooserForTests([chosen, file](QWidget *) -> QCoro::Task<std::optional<QString>> {
            co_return chosen ? std::optional<QString>(file) : std::nullopt;
        });
        server().enqueue(CannedReply::json(200, json(kPersonal)));
        auto *page = new EmployeeEditProfileScreen(auth.get());
        auto result = open(page);
        QTRY_VERIFY(!page->isLoading());
        const int before = server().count();
        // A status of 0 matches neither branch, so the cancelled row queues no second reply.
        if (status == 200)
            server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"profile_photo_url"_s, url}}));
        else if (status)
            server().enqueue(failure(status, u"הקובץ גדול מדי."_s));
        page->photoButton()->click();
        // A valid expected answer means that the page closes with it. The rows where the page
        // stays go on below.
        if (answer.isValid()) {
            QTRY_VERIFY(result->finished);
            QCOMPARE(*result->value, answer);
            QCOMPARE(server().last().apiPath(), u"/employee/profile/photo"_s);
            QVERIFY(server().last().part(u"photo"_s));
            QCOMPARE(lastSnack(), u"תמונת הפרופיל עודכנה"_s);
            return;
        }
        // When nothing is to be sent there is no event to wait for, so a fixed pause gives an
        // unwanted request time to reach the server.
        QTest::qWait(300);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 10000);
        QVERIFY(!result->finished);
        // The cancelled row adds no request to the count and the failed one adds exactly one, so a
        // failed upload is not repeated.
        QCOMPARE(server().count(), before + (chosen ? 1 : 0));
        QTRY_COMPARE(lastSnack(), chosen ? u"הקובץ גדול מדי."_s : QString());
    }

    // ---- Medical documents ----

    void medicalApproveAndRejectEachCardOnItsOwn()
    {
        // The three documents differ in what they lack: the first is complete, the second has no
        // class, description or file, and the third has an ftp address. The upload times come with
        // a "T" or with a blank between date and time.
        const QJsonObject pending = json(
            "{\"documents\": [ "
            "{\"document_id\": 1, \"child_name\": \"איתי פרץ\", \"class_name\": \"החצבים\", \"description\": "
            "\"החלים\", "
            "\"file_url\": \"https://nuvela.example/c1.pdf\", \"uploaded_at\": \"2024-03-05T08:07:00\", "
            "\"uploaded_by\": \"אורית פרץ\"}, "
            "{\"document_id\": 2, \"child_name\": \"אריאל דהן\", \"uploaded_at\": \"2024-03-04 19:40:00\", "
            "\"uploaded_by\": \"מורן דהן\"}, "
            "{\"document_id\": 3, \"child_name\": \"נועה ביטון\", \"file_url\": \"ftp://nuvela.example/c3.pdf\"}]}");
        server().enqueue(CannedReply::json(200, pending));
        auto *page = new EmployeeMedicalVerificationScreen(auth.get());
        open(page);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->documents().size(), 3);
        QCOMPARE(server().last().apiPath(), u"/owner/medical-documents/pending"_s);
        MedicalDocCard *first = page->cardOf(1);
        MedicalDocCard *second = page->cardOf(2);
        QVERIFY(first && second);
        // "2024-03-05T08:07:00" is shown as day, month, hour and minute; the year and the seconds
        // are dropped.
        QCOMPARE(first->findChild<QLabel *>(u"MedicalDocUploaded"_s)->text(),
                 u"הועלה ב 05/03 08:07 על ידי אורית פרץ"_s);
        QCOMPARE(first->findChild<QLabel *>(u"MedicalDocClass"_s)->text(), u"כיתת החצבים"_s);
        QVERIFY(first->viewButton());
        // What a document lacks is not built at all, so these lookups find nothing; a part that
        // was merely hidden would still be found.
        QVERIFY(!second->viewButton());
        QVERIFY(!second->findChild<QLabel *>(u"MedicalDocClass"_s));
        QVERIFY(!second->findChild<QFrame *>(u"MedicalDocNote"_s));
        shot(u"i38_medical"_s);

        // Both verifications under way at once: each card busy, the others usable.
        server().enqueue(CannedReply::json(200, json("{\"success\": true}")).delayed(400));
        // The longer delay keeps the second verification open after the first has ended, so the
        // two overlap but do not finish together.
        server().enqueue(CannedReply::json(200, json("{\"success\": true}")).delayed(600));
        server().enqueue(
            CannedReply::json(200, json("{\"documents\": [{\"document_id\": 3, \"child_name\": \"נועה ביטון\"}]}")), 2);
        first->approveButton()->click();
        second->rejectButton()->click();
        // Both flags are read before the event loop runs again, so each click has to mark its own
        // card at once.
        QVERIFY(first->isBusy() && second->isBusy());
        QCOMPARE(first->approveButton()->text(), u"מעבד..."_s);
        QVERIFY(!first->rejectButton()->isEnabled() && !second->approveButton()->isEnabled());
        QVERIFY(page->cardOf(3)->approveButton()->isEnabled());
        // From here on the page is asked by document id. The reload may take the first two cards
        // away, so the pointers to them are not used again.
        QTRY_VERIFY(!page->isBusy(1) && !page->isBusy(2));
        QTRY_VERIFY(!page->isLoading());
        QStringList verified;
        // The reloads are among the requests too, so just the POSTs are kept, each as its path and
        // compact body on one line.
        for (const RecordedRequest &request : server().requests()) {
            if (request.verb == "POST")
                verified << request.apiPath() + u' '
                        + QString::fromUtf8(QJsonDocument(request.json.toObject()).toJson(QJsonDocument::Compact));
        }
        // Two requests under way at once may reach the server in either order.
        verified.sort();
        QCOMPARE(verified,
                 (QStringList{u"/owner/medical-documents/1/verify {\"approve\":true}"_s,
                              u"/owner/medical-documents/2/verify {\"approve\":false}"_s}));
        QVERIFY(bridge->snacks.contains(u"האישור אומת. הילד/ה יכול/ה לחזור לגן."_s));
        // The two messages may come in either order, so the rejection is looked up by its text.
        // The same position in the kinds then gives its colour, because both lists grow together.
        const qsizetype rejected = bridge->snacks.indexOf(u"האישור נדחה. ההורה יקבל הודעה."_s);
        QVERIFY(rejected >= 0);
        QCOMPARE(bridge->kinds.at(rejected), SnackKind::declined);
        // The documents went because the reload no longer lists them.
        QCOMPARE(page->documents().size(), 1);
        QVERIFY(!page->cardOf(1));
    }

    void medicalFailuresKeepTheDocuments()
    {
        server().enqueue(
            CannedReply::json(200, json("{\"documents\": [{\"document_id\": 5, \"child_name\": \"עומרי\"}]}")));
        auto *page = new EmployeeMedicalVerificationScreen(auth.get());
        open(page);
        QTRY_VERIFY(!page->isLoading());
        server().enqueue(failure(403, u"אין לך הרשאה לאמת אישורים רפואיים."_s));
        page->cardOf(5)->approveButton()->click();
        QTRY_VERIFY(!page->isBusy(5));
        // Just the prefix is checked; what follows it is left open.
        QVERIFY(lastSnack().startsWith(u"שגיאה: "_s));
        // After a failure the card is usable again, so the user can try once more without
        // reloading.
        QVERIFY(page->cardOf(5)->approveButton()->isEnabled());
        QCOMPARE(page->documents().size(), 1);

        // A failed reload keeps the list without a message; with no list the
        // empty state shows the error under its two lines.
        server().enqueue(failure(500, u"השרת אינו זמין"_s));
        page->refreshButton()->click();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->documents().size(), 1);
        // The label exists even while documents are listed and is hidden then, so the failed
        // reload leaves no trace on the page.
        QVERIFY(!page->findChild<QLabel *>(u"MedicalEmptyError"_s)->isVisibleTo(page));

        // A second page is needed, because the first one already holds a list and would keep it
        // through any failure.
        auto *empty = new EmployeeMedicalVerificationScreen(auth.get());
        server().enqueue(failure(500, u"השרת אינו זמין"_s));
        open(empty);
        QTRY_VERIFY(!empty->isLoading());
        QLabel *error = empty->findChild<QLabel *>(u"MedicalEmptyError"_s);
        QVERIFY(error->isVisibleTo(empty));
        QCOMPARE(error->text(), u"השרת אינו זמין"_s);
    }

    void medicalFileOpensOnlyWebAddresses()
    {
        // Takes the place of the system's launcher for this case and records the addresses, so no
        // browser starts.
        FakeUrlLauncher launcher;
        server().enqueue(
            CannedReply::json(200,
                              json("{\"documents\": [ "
                                   "{\"document_id\": 1, \"file_url\": \"https://nuvela.example/c1.pdf\"}, "
                                   "{\"document_id\": 2, \"file_url\": \"file:///etc/passwd\"}]}")));
        auto *page = new EmployeeMedicalVerificationScreen(auth.get());
        open(page);
        QTRY_VERIFY(!page->isLoading());
        // The card offers its button although the address is a local file. The check comes with
        // the click, which is why the user gets a message.
        page->cardOf(2)->viewButton()->click();
        QCOMPARE(lastSnack(), u"קישור לא תקין"_s);
        QVERIFY(launcher.opened.isEmpty());
        page->cardOf(1)->viewButton()->click();
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl(u"https://nuvela.example/c1.pdf"_s)});
    }

    // ---- Daycare information ----

    void daycareInfoRowsClassesAndLinks()
    {
        FakeUrlLauncher launcher;
        // The reply mixes usable and odd values: a city of blanks, a phone sent as a number, a
        // policy address without a scheme, a class without a name and a class that is no object.
        server().enqueue(
            CannedReply::json(200,
                              json("{\"daycare\": {\"name\": \"גן נובלה הדגמה\", \"address\": \"רחוב הדקל 12\", "
                                   "\"city\": \"   \", \"phone\": 35551234, \"email\": \"gan@nuvela.example\", "
                                   "\"hours\": \"07:30–16:30\", "
                                   "\"mission\": \"מקום חם\", \"policy_url\": \"example.org\", \"store_url\": "
                                   "\"https://nuvela.example/shop\"}, "
                                   "\"classes\": [{\"name\": \"כיתת החצבים\"}, {\"id\": 2}, \"x\"]}")));
        auto *page = new EmployeeDaycareInfoScreen(auth.get());
        open(page);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(server().last().apiPath(), u"/daycare"_s);
        // The blank city makes no row, and the mission is not one of the detail rows either.
        QCOMPARE(page->detailLabels(), (QStringList{u"כתובת"_s, u"טלפון"_s, u"דוא\"ל"_s, u"שעות פעילות"_s}));
        QVERIFY(labelTexts(page, u"DaycareInfoDetailValue"_s).contains(u"35551234"_s));
        // A class entry that cannot give a name keeps its place with a dash, so the number of rows
        // still matches the reply.
        QCOMPARE(labelTexts(page, u"DaycareInfoClassName"_s), (QStringList{u"כיתת החצבים"_s, u"—"_s, u"—"_s}));
        QVERIFY(page->findChild<DaycareLogoBox *>());
        // The reply names no logo, so the box is there but shows its placeholder.
        QCOMPARE(page->findChild<DaycareLogoBox *>()->state(), DaycareLogoBox::State::placeholder);
        shot(u"i38_daycare_info"_s);
        const QList<QPushButton *> links = page->linkRows();
        // A link row is made for an address even if it cannot be opened; the refusal comes when
        // the row is clicked.
        QCOMPARE(links.size(), 2);
        links.at(0)->click(); // the policy: a bare host name
        QCOMPARE(lastSnack(), u"קישור לא תקין"_s);
        QVERIFY(launcher.opened.isEmpty());
        links.at(1)->click();
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl(u"https://nuvela.example/shop"_s)});
    }

    void daycareInfoWithoutDaycareOrToken()
    {
        server().enqueue(CannedReply::json(200, json("{\"classes\": [{\"name\": \"א\"}, {\"name\": \"ב\"}]}")));
        auto *page = new EmployeeDaycareInfoScreen(auth.get());
        open(page);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(!page->daycare());
        // Without a daycare the logo box is not built at all, but the classes in the same reply
        // are still listed.
        QVERIFY(!page->findChild<DaycareLogoBox *>());
        QCOMPARE(labelTexts(page, u"DaycareInfoClassName"_s), (QStringList{u"א"_s, u"ב"_s}));

        auto *signedOut = new EmployeeDaycareInfoScreen(nullptr);
        open(signedOut);
        // Checked without waiting: a page with no session has to give up before it begins anything
        // that takes time.
        QVERIFY(!signedOut->isLoading());
        QCOMPARE(signedOut->errorText(), u"אין התחברות"_s);
    }

    void logoAddressesResolveOnTheSite_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("https") << "https://cdn.example/l.png" << u"https://cdn.example/l.png"_s;
        QTest::newRow("two slashes") << "//cdn.example/l.png" << u"https://cdn.example/l.png"_s;
        // The test server's address is known just while it runs, so the row holds a placeholder
        // that the test fills in.
        QTest::newRow("site path") << "/wp-content/uploads/l.png" << u"%1/wp-content/uploads/l.png"_s;
        QTest::newRow("blanks") << "   " << QString();
    }
    void logoAddressesResolveOnTheSite()
    {
        QFETCH(QString, sent);
        QFETCH(QString, loaded);
        // Just the row with a placeholder goes through arg, because arg warns when the text has
        // none. An address that begins with two slashes gets https, while one with a single slash
        // is put after the site's address.
        QCOMPARE(DaycareLogoBox::resolve(sent), loaded.contains(u"%1"_s) ? loaded.arg(server().siteUrl()) : loaded);
    }

    // ---- Weekend rota ----

    void rotaCards()
    {
        server().enqueue(CannedReply::json(
            200,
            json("{\"schedule\": [ "
                 "{\"ceremony_date\": \"2025-03-14\", \"class_name\": \"כיתת החצבים\", \"boy_name\": \"איתי פרץ\", "
                 "\"boy_status\": \"completed\", \"girl_name\": \"\", \"girl_photo_url\": \"/uploads/g.png\", "
                 "\"girl_status\": \"scheduled\"}, "
                 "\"skip me\", "
                 "{\"ceremony_date\": \"2025-03-21\", \"boy_name\": \"יונתן\", \"boy_status\": \"postponed\", "
                 "\"girl_name\": \"תמר\"}]}")));
        auto *page = new EmployeeShabbatScreen(auth.get());
        open(page);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(server().last().apiPath(), u"/employee/shabbat-parents/upcoming"_s);
        QCOMPARE(server().last().queryValue(u"weeks"_s), u"4"_s);
        // Of the three entries one is a plain string; it is skipped and the two objects remain.
        QCOMPARE(page->weeks().size(), 2);
        // Day and month lose their leading zeros, so "2025-03-14" reads 14/3/2025. The words for
        // this week stand on the first card alone.
        QCOMPARE(labelTexts(page, u"ShabbatWeekDate"_s),
                 (QStringList{u"השבוע · יום שישי · 14/3/2025"_s, u"יום שישי · 21/3/2025"_s}));
        // A known status is translated and an unknown one is shown as it was sent. The turn marked
        // "scheduled" and the turn with no status have no chip, which leaves two chips for four
        // turns.
        QCOMPARE(labelTexts(page, u"ShabbatTurnChip"_s), (QStringList{u"בוצע"_s, u"postponed"_s}));
        // Names run week by week, the boy before the girl, and an empty name becomes a dash so the
        // turn keeps its place.
        QCOMPARE(labelTexts(page, u"ShabbatKidName"_s), (QStringList{u"איתי פרץ"_s, u"—"_s, u"יונתן"_s, u"תמר"_s}));
        // A photo address that is not a web address is never fetched: the icon shows.
        QTest::qWait(200);
        QCOMPARE(server().count(), 1);
        shot(u"i38_shabbat"_s);
    }

    void rotaWithoutTokenOffersRetry()
    {
        auto *page = new EmployeeShabbatScreen(nullptr);
        open(page);
        QVERIFY(!page->isLoading());
        QCOMPARE(page->errorText(), u"אין הרשאה"_s);
        QVERIFY(page->retryButton()->isVisibleTo(page));
        // Trying again without a session meets the same check, so the text stays and still no
        // request leaves the page.
        page->retryButton()->click();
        QCOMPARE(page->errorText(), u"אין הרשאה"_s);
        QCOMPARE(server().count(), 0);
    }
};

// The test class is defined in a .cpp file, so the moc output included below has to come after it.
NUVELA_TEST_MAIN(TstStaffPersonalScreens)
#include "tst_staff_personal_screens.moc"
