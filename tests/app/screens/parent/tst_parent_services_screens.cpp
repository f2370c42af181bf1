// The parent's self-service pages against a scripted server: the profile
// form's checks, the phone change and the save that waits for a read; the
// pickup page's lists, bodies, refusals and a second press of "שמור"; the
// child form's body, allergy prefill and the no-allergies question; the
// clearance page's readings and the camera that is not there; and the
// display preferences as stored.

#include "providers/children_provider.h"
#include "screens/parent/parent_edit_child_screen.h"
#include "screens/parent/parent_edit_profile_screen.h"
#include "screens/parent/parent_medical_clearance_screen.h"
#include "screens/parent/parent_pickup_form_dialog.h"
#include "screens/parent/parent_pickup_screen.h"
#include "screens/parent/parent_profile_sheets.h"
#include "services/platform/preferences.h"
#include "theme/theme.h"
#include "widgets/custom_button.h"
#include "widgets/dismissible_modal_card.h"
#include "widgets/navigator.h"
#include "widgets/platform/image_picker.h"

#include "support/auth_test_fixture.h"
#include "support/fake_image_picker.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/task_runner.h"

#include <QApplication>
#include <QCheckBox>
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

// Parses a literal into an object. Malformed text or a top-level array comes back as an empty
// object with no error, so a slip in a scripted body shows up later as missing keys, not here.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Collects label texts in findChildren order; the default null name matches every label.
// isVisibleTo asks whether a label would show if `within` were shown, so a deliberately hidden
// label is left out while one on an unshown page still counts.
QStringList visibleTexts(QWidget *within, const QString &name = {})
{
    QStringList out;
    for (QLabel *label : within->findChildren<QLabel *>(name)) {
        if (label->isVisibleTo(within))
            out << label->text();
    }
    return out;
}

// A case-sensitive substring match; an empty list gives false.
bool anyContains(const QStringList &texts, const QString &part)
{
    return std::any_of(texts.begin(), texts.end(), [&part](const QString &text) { return text.contains(part); });
}

// The saved profile that the form tests start from. Its phone is the baseline for deciding whether
// the number changed: 0541000003 with spaces around it counts as the same, 0541000099 as new.
const char *kProfile = R"({"first_name": "רונן", "last_name": "גולן", "email": "parent3@nuvela.example",
                           "phone": "0541000003"})";

} // namespace

// Each test runs between init() and cleanup() with its own server, session and window. Replies are
// queued before the step that sends the request, and in the order the page asks for them, so a
// page that starts asking for something more needs another reply in the script.
class TstParentServicesScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthTestFixture> fx;
    // Pages receive this and the children provider as raw pointers, so both must outlive the
    // window that holds the pages; cleanup() keeps that order.
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<ChildrenProvider> children;
    std::unique_ptr<RecordingUiBridge> bridge;
    std::unique_ptr<NavigatorWindow> window;

    RecordingServer &server() { return fx->server; }
    // Gives an empty string when nothing was shown, because constLast() on an empty list is not
    // allowed. A comparison then fails with a readable difference.
    QString lastSnack() const { return bridge->snacks.isEmpty() ? QString() : bridge->snacks.constLast(); }

    // Waits until the request count stays the same across one 150 ms wait. With 0 requests at
    // first and 2 after the first wait, the loop waits once more, sees 2 again and stops.
    void settle()
    {
        // No real count is -1, so at least one wait takes place even when the server has seen
        // nothing yet.
        int seen = -1;
        while (seen != server().count()) {
            seen = server().count();
            QTest::qWait(150);
        }
    }
    void signIn()
    {
        fx->storeSession(u"parent"_s, u"tok"_s, u"ref"_s);
        auth = fx->restoreWithProbe();
        QVERIFY(auth->token());
        // The restore's own requests must have arrived before the list is cleared. A late one
        // would otherwise be counted among the test's requests and upset checks such as a count of
        // 0.
        settle();
        server().clearRequests();
    }
    // The children list of the provider, from a scripted reply.
    void loadChildren(const QJsonArray &list)
    {
        // The reply has to be in the queue before the load starts, since the load sends its
        // request at once.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"children"_s, list}}));
        runTask(children->loadChildren(u"tok"_s, ChildrenCacheOwner::of(*auth), true));
        // Comparing sizes stops the helper here if a scripted child was dropped while it was read,
        // before a page is built on a shorter list.
        QCOMPARE(children->children().size(), list.size());
        server().clearRequests();
    }
    // Pushes the page without waiting for it to close. The outcome finishes when the route is
    // popped and then holds the value the page returned, which the plain profile save reads as
    // true.
    std::shared_ptr<Outcome<QVariant>> open(QWidget *page)
    {
        return startTask(window->navigator->push(page, RouteSettings(u"/page"_s)));
    }
    // Walks from the newest request to the oldest, so an earlier request to the same path is not
    // returned by mistake. The result is null when none matches, and it points into the server's
    // own list, so read it before that list changes.
    const RecordedRequest *lastTo(const QByteArray &verb, const QString &path) const
    {
        // The index is signed: for an empty list it starts at -1 and the loop body never runs.
        for (qsizetype i = fx->server.requests().size() - 1; i >= 0; --i) {
            const RecordedRequest &request = fx->server.requests().at(i);
            if (request.verb == verb && request.apiPath() == path)
                return &request;
        }
        return nullptr;
    }
    int countTo(const QByteArray &verb, const QString &path) const
    {
        int count = 0;
        // The compound assignment binds last, so the whole condition is worked out first and adds
        // 1 for a match and 0 otherwise.
        for (const RecordedRequest &request : fx->server.requests())
            count += request.verb == verb && request.apiPath() == path;
        return count;
    }
    template <typename T>
    T *top() const
    {
        return qobject_cast<T *>(window->navigator->currentPage());
    }
    // Answers the dialog on top with the button named `suffix` ("Yes" or "No").
    void answer(const QString &dialogName, const QString &suffix)
    {
        QWidget *dialog = nullptr;
        // The dialog opens only once the started task has run, so the current page is read again
        // on every poll. Callers use startTask() for the action, because a call that waited for
        // the action to end would never reach this answer.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = window->navigator->currentPage()) && dialog->objectName() == dialogName,
                                 10000);
        // Buttons are found by the dialog's name plus the suffix: "PickupRemoveDialog" and "Yes"
        // give "PickupRemoveDialogYes".
        auto *button = dialog->findChild<QPushButton *>(dialogName + suffix);
        QVERIFY(button);
        button->click();
    }
    void shot(const QString &name)
    {
        // True for an unset variable as well as an empty one, so ordinary runs skip both the wait
        // and the picture.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        QTest::qWait(200);
        saveShot(window->root.get(), name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        ensureBundledAssets();
        // Set on the application before any window exists, so every page in this class is laid out
        // right to left.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        AppTheme::apply(qApp, 1.0);
    }
    // The order matters: signIn() needs the fixture, and its wait for quiet leaves the request
    // list empty before a test begins.
    void init()
    {
        fx = std::make_unique<AuthTestFixture>();
        bridge = std::make_unique<RecordingUiBridge>();
        window = std::make_unique<NavigatorWindow>(nullptr, QSize(480, 860));
        QVERIFY(QTest::qWaitForWindowExposed(window->root.get()));
        signIn();
        children = std::make_unique<ChildrenProvider>();
    }
    void cleanup()
    {
        // The window goes first because its pages still point at the providers. The bridge and the
        // fixture, with its server, go last.
        window.reset();
        // Widgets released with deleteLater() are destroyed here, while the providers they point
        // at still exist. Without this they would be left for a later event loop, after those
        // objects are gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        children.reset();
        auth.reset();
        bridge.reset();
        fx.reset();
    }

    // ---- Profile ----

    void profileChecksAndAPlainSave()
    {
        // Queued before the page is made, since opening it reads the profile.
        server().enqueue(CannedReply::json(200, json(kProfile)));
        auto *page = new ParentEditProfileScreen(auth.get());
        auto done = open(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isLoaded(), 10000);
        QCOMPARE(page->phoneField()->text(), u"0541000003"_s);
        shot(u"parent_profile_form"_s);

        // Both fields are wrong at once, to show that one message does not hide the other. The
        // phone has 8 digits against 10 in the saved number, and the address has no dot after the
        // @.
        page->phoneField()->setText(u"054-100-00"_s);
        page->emailField()->setText(u"a@b"_s);
        runTask(page->save());
        QCOMPARE(page->fieldMessage(page->phoneField()), u"מספר טלפון קצר מדי"_s);
        QCOMPARE(page->fieldMessage(page->emailField()), u"כתובת מייל לא תקינה"_s);
        QCOMPARE(countTo("PUT", u"/parent/profile"_s), 0);

        // Outer spaces only: no note, no question, no phone sent.
        page->phoneField()->setText(u"  0541000003 "_s);
        // The email differs from the saved one, so the request below can be seen to carry the new
        // value while the phone stays out.
        page->emailField()->setText(u"ronen@nuvela.example"_s);
        QVERIFY(!page->phoneNoteShown());
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        runTask(page->save());
        const RecordedRequest *put = lastTo("PUT", u"/parent/profile"_s);
        QVERIFY(put);
        QCOMPARE(put->json.toObject().value(u"email"_s).toString(), u"ronen@nuvela.example"_s);
        QVERIFY(!put->json.toObject().contains(u"phone"_s));
        QCOMPARE(lastSnack(), u"הפרטים עודכנו ✓"_s);
        // A successful save closes the page, which ends the route's outcome shortly after save()
        // itself is done.
        QTRY_VERIFY_WITH_TIMEOUT(done->finished, 10000);
        QCOMPARE(done->value->toBool(), true);
    }
    void aConfirmedNewPhoneSignsOut()
    {
        server().enqueue(CannedReply::json(200, json(kProfile)));
        auto *page = new ParentEditProfileScreen(auth.get());
        open(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isLoaded(), 10000);
        page->phoneField()->setText(u"0541000099"_s);
        // The note appears as soon as the text differs from the saved number, before any save.
        QVERIFY(page->phoneNoteShown());
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"phone_changed"_s, true}}));
        // Started rather than run to its end, because the save stops at the question until
        // answer() presses a button.
        auto saving = startTask(page->save());
        answer(u"ParentPhoneChangeDialog"_s, u"Yes"_s);
        QTRY_VERIFY_WITH_TIMEOUT(saving->finished, 10000);
        QCOMPARE(lastTo("PUT", u"/parent/profile"_s)->json.toObject().value(u"phone"_s).toString(), u"0541000099"_s);
        // The reply's phone_changed of true ends the session: the token is gone once the save
        // finishes.
        QVERIFY(!auth->token());
        QCOMPARE(lastSnack(), u"הטלפון עודכן. יש להתחבר מחדש עם המספר החדש."_s);
    }
    void noSaveWithoutARead()
    {
        // The failed read is the case under test: the form has no saved profile to compare with.
        server().enqueue(CannedReply::json(500, QJsonObject{{u"code"_s, u"server_error"_s}, {u"message"_s, u"x"_s}}));
        auto *page = new ParentEditProfileScreen(auth.get());
        open(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
        QVERIFY(!page->errorText().isEmpty());
        QVERIFY(page->saveButton()->isDisabledFlag());
        // The fields are filled with acceptable values so that the missing read is what holds the
        // save back, not an empty field.
        page->firstNameField()->setText(u"רונן"_s);
        page->lastNameField()->setText(u"גולן"_s);
        page->phoneField()->setText(u"0541000003"_s);
        // save() is called directly, so the refusal is checked in the method as well as in the
        // disabled button.
        runTask(page->save());
        QCOMPARE(countTo("PUT", u"/parent/profile"_s), 0);
    }

    // ---- Pickup ----

    void pickupListsEditsAndRemoves()
    {
        loadChildren(QJsonArray{json(R"({"id": 3, "first_name": "תמר", "last_name": "גולן"})")});
        // "authorizations" is null, so the rows come from "items". Ids arrive as text and as
        // numbers, and the last record gives its expiry flag as the number 1.
        server().enqueue(CannedReply::json(200, json(R"({"authorizations": null, "items": [
            {"id": "17", "name": "דני כהן", "phone": "0527000802", "relationship": "שכן/ה",
             "authorization_type": "temporary", "authorization_type_label": "זמני",
             "valid_from": "2026-12-14", "valid_until": "2026-12-19", "is_expiring_soon": true, "days_until_expiry": 3},
            {"id": 18, "name": "שושנה", "phone": "05", "is_expiring_soon": true, "days_until_expiry": 0},
            {"id": 19, "name": "רק", "phone": "05", "is_expiring_soon": 1, "days_until_expiry": 3}]})")));
        auto *page = new ParentPickupScreen(auth.get(), children.get());
        open(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->listOf(3).size(), 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoadingChild(3), 10000);
        // Two badges for three records: 3 days left gives the day count, 0 gives "today", and a
        // flag of 1 is not the JSON value true, so the third record gets none.
        QCOMPARE(visibleTexts(page, u"PickupExpiryBadge"_s), (QStringList{u"פג בעוד 3 ימים"_s, u"פג היום"_s}));
        shot(u"parent_pickup_list"_s);

        // Edit record "17": all eight keys, "" for what is unset.
        auto editing = startTask(page->openEditDialog(3, page->listOf(3).at(0)));
        PickupFormDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = page->openForm()), 10000);
        dialog->notesField()->clear();
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        // The second reply answers the list read that follows a successful save. It is empty,
        // which is how the check on listOf(3) below can tell that the list was read again.
        server().enqueue(CannedReply::json(200, QJsonArray()));
        dialog->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(lastTo("PUT", u"/parent/children/3/pickup/17"_s), 10000);
        const QJsonObject edit = lastTo("PUT", u"/parent/children/3/pickup/17"_s)->json.toObject();
        QCOMPARE(edit.keys().size(), 8);
        // Compared as a JSON value, so a key holding "" passes and a missing key, which reads as
        // undefined, does not.
        QCOMPARE(edit.value(u"id_number"_s), QJsonValue(QString()));
        QCOMPARE(edit.value(u"valid_until"_s).toString(), u"2026-12-19"_s);
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"פרטי המורשה עודכנו"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(page->listOf(3).isEmpty(), 10000);

        // Remove record 17.
        QJsonObject seventeen{{u"id"_s, u"17"_s}, {u"name"_s, u"דני"_s}};
        // The record is built by hand because the reload above left the list empty. No request
        // goes out before the question is answered, so the replies can still be queued after the
        // task has started.
        auto removing = startTask(page->removePerson(3, seventeen));
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        server().enqueue(CannedReply::json(200, QJsonArray()));
        answer(u"PickupRemoveDialog"_s, u"Yes"_s);
        QTRY_VERIFY_WITH_TIMEOUT(removing->finished, 10000);
        QVERIFY(lastTo("DELETE", u"/parent/children/3/pickup/17"_s));
        QCOMPARE(lastSnack(), u"המורשה הוסר מהרשימה"_s);
    }
    void pickupAddRefusalsBodyAndASecondPress()
    {
        loadChildren(QJsonArray{json(R"({"id": 3, "first_name": "תמר", "last_name": "גולן"})")});
        // The list fails to load, and the rest of the test shows that a person can still be added
        // from this state.
        server().enqueue(CannedReply::json(500, QJsonObject{{u"code"_s, u"server_error"_s}, {u"message"_s, u"x"_s}}));
        auto *page = new ParentPickupScreen(auth.get(), children.get());
        open(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->loadError(), u"לא ניתן לטעון את רשימת מורשי האיסוף. נסו שוב מאוחר יותר."_s,
                                  10000);
        // Drops the failed list read, so the count of 0 further down covers the form's refusals
        // alone.
        server().clearRequests();

        startTask(page->openAddDialog(3));
        PickupFormDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = page->openForm()), 10000);
        dialog->nameField()->setText(u"חנה"_s);
        dialog->phoneField()->setText(u"0527000803"_s);
        // The name and phone are filled and the identity number is not; one missing field is
        // enough for the refusal.
        dialog->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"נא למלא שם, טלפון ות״ז"_s, 10000);
        dialog->idNumberField()->setText(u"034567894"_s);
        dialog->kindList()->setCurrentIndex(1);
        // Setting the index from code does not emit activated(), which QComboBox sends for a
        // user's choice, so the signal is raised by hand.
        Q_EMIT dialog->kindList()->activated(1);
        dialog->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"נא לבחור תאריך התחלה ותאריך סיום"_s, 10000);
        // Both refusals came from the form itself; nothing has reached the server.
        QCOMPARE(server().count(), 0);
        shot(u"parent_pickup_form"_s);

        dialog->setStart(QDate(2026, 12, 20));
        dialog->setEnd(QDate(2026, 12, 24));
        // The 400 ms delay keeps the first request unanswered while the second press arrives. With
        // an immediate reply the two presses might not overlap.
        server().enqueue(CannedReply::json(201, QJsonObject{{u"success"_s, true}}).delayed(400));
        server().enqueue(CannedReply::json(200, QJsonArray()));
        dialog->saveButton()->click();
        dialog->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(lastSnack(), u"מורשה האיסוף נוסף"_s, 10000);
        QCOMPARE(countTo("POST", u"/parent/children/3/pickup"_s), 1);
        const QJsonObject body = lastTo("POST", u"/parent/children/3/pickup"_s)->json.toObject();
        QCOMPARE(
            QJsonDocument(body).toJson(QJsonDocument::Compact),
            QByteArray(R"({"name":"חנה","phone":"0527000803","id_number":"034567894","relationship":"סב/סבתא",)"
                       R"("authorization_type":"temporary","valid_from":"2026-12-20","valid_until":"2026-12-24"})"));
        // The body keys go out in this order.
        const QByteArray raw = lastTo("POST", u"/parent/children/3/pickup"_s)->body;
        QVERIFY(raw.indexOf("\"name\"") < raw.indexOf("\"phone\"")
                && raw.indexOf("\"authorization_type\"") < raw.indexOf("\"valid_from\""));
    }

    // ---- Child form ----

    void childFormBodyAndAllergies()
    {
        // allergies_json arrives as text that itself holds a JSON array. Of [3, "", "milk"] the
        // number and the empty string are dropped, which leaves the single code "milk".
        const Child child = Child::fromJson(json(R"({"id": 4, "first_name": "אלון", "last_name": "גולן",
            "gender": "MALE", "class_name": "כיתת הכלניות", "father_phone": "0541000003",
            "allergies_json": "[3, \"\", \"milk\"]", "allergies": "", "address": "הגפן 3"})"));
        auto *page = new ParentEditChildScreen(auth.get(), child);
        open(page);
        QCOMPARE(page->selectedCodes(), QStringList{u"milk"_s});
        QVERIFY(page->chip(u"milk"_s)->isChecked());
        QVERIFY(!page->chip(u"eggs"_s)->isChecked());
        QVERIFY(visibleTexts(page->readOnlyBox(), u"ParentChildDetail"_s).contains(u"בן"_s));
        // Choosing a chip also rewrites the free text: milk was preselected, so adding eggs gives
        // both names joined by " · ".
        page->chip(u"eggs"_s)->click();
        QCOMPARE(page->allergiesField()->toPlainText(), u"חלב · ביצים"_s);
        // Two spaces count as empty, and an empty field is left out of the body instead of being
        // sent as "".
        page->field(u"city"_s)->setText(u"  "_s);
        shot(u"parent_child_form"_s);
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        runTask(page->save());
        const RecordedRequest *put = lastTo("PUT", u"/parent/children/4"_s);
        QVERIFY(put);
        // The order is checked on the bytes as sent, since QJsonObject keeps its keys sorted and
        // cannot show it.
        const QByteArray raw = put->body;
        QVERIFY(!raw.contains("\"city\""));
        QStringList order;
        for (const QString &key : {u"address"_s, u"parent_phone"_s, u"allergies"_s, u"allergies_json"_s}) {
            QVERIFY2(raw.contains(("\"" + key + "\"").toUtf8()), qPrintable(key));
            order << key;
        }
        // Presence was checked first because indexOf() gives -1 for a missing key, which would
        // pass as "earlier". The closing quote keeps "allergies" from matching inside
        // "allergies_json".
        QVERIFY(raw.indexOf("\"address\"") < raw.indexOf("\"parent_phone\"")
                && raw.indexOf("\"parent_phone\"") < raw.indexOf("\"allergies\"")
                && raw.indexOf("\"allergies\"") < raw.indexOf("\"allergies_json\""));
        // The codes came in as text but go out as a real array, in the order they were chosen.
        QCOMPARE(put->json.toObject().value(u"allergies_json"_s).toArray(), (QJsonArray{u"milk"_s, u"eggs"_s}));
        QCOMPARE(lastSnack(), u"הפרטים נשמרו"_s);
    }
    void noAllergiesAsksFirst()
    {
        const Child child = Child::fromJson(json(R"({"id": 3, "first_name": "תמר", "last_name": "גולן"})"));
        auto *page = new ParentEditChildScreen(auth.get(), child);
        open(page);
        // Answering No ends the save without a request and leaves the page open, so the same page
        // can be saved again below.
        auto back = startTask(page->save());
        answer(u"ParentChildNoAllergiesDialog"_s, u"No"_s);
        QTRY_VERIFY_WITH_TIMEOUT(back->finished, 10000);
        QCOMPARE(countTo("PUT", u"/parent/children/3"_s), 0);
        server().enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        auto confirmed = startTask(page->save());
        answer(u"ParentChildNoAllergiesDialog"_s, u"Yes"_s);
        QTRY_VERIFY_WITH_TIMEOUT(confirmed->finished, 10000);
        const QJsonObject body = lastTo("PUT", u"/parent/children/3"_s)->json.toObject();
        // Yes records the parent's statement as text, with an empty list of codes beside it.
        QCOMPARE(body.value(u"allergies"_s).toString(), u"לא ידוע לי על אלרגיות"_s);
        QCOMPARE(body.value(u"allergies_json"_s).toArray(), QJsonArray());
    }

    // ---- Medical clearance ----

    void clearanceNotRequiredUnlessTrue_data()
    {
        // The flag is raw JSON pasted into the reply: 1 is a number and "true" with its quotes is
        // a string. Neither is the JSON value true.
        QTest::addColumn<QString>("flag");
        QTest::newRow("one") << "1";
        QTest::newRow("text") << "\"true\"";
    }
    void clearanceNotRequiredUnlessTrue()
    {
        QFETCH(QString, flag);
        // The document flags are read more loosely than the requirement flag: the number 1 and
        // true both count as approved, while the text "1" still waits. The last address has the
        // scheme httpx, so it gets no view button.
        const QByteArray reply = "{\"requires_medical_clearance\": " + flag.toUtf8()
            + ", \"reason\": \"   \", \"documents\": [{\"title\": \"א\", \"is_verified\": 1},"
              " {\"is_verified\": true}, {\"is_verified\": \"1\", \"file_url\": \"httpx://x/y\"}]}";
        server().enqueue(CannedReply::json(200, QJsonDocument::fromJson(reply).object()));
        const Child child = Child::fromJson(json(R"({"id": 4, "first_name": "אלון", "last_name": "גולן"})"));
        auto *page = new ParentMedicalClearanceScreen(auth.get(), child);
        open(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->status().has_value() && !page->isLoading(), 10000);
        QCOMPARE(visibleTexts(page, u"ClearanceBannerTitle"_s), QStringList{u"אין דרישת אישור רפואי פעילה"_s});
        QVERIFY(!page->uploadButton());
        QStringList states = visibleTexts(page, u"ClearanceDocumentState"_s);
        QCOMPARE(states.size(), 3);
        QVERIFY(states.at(0).startsWith(u"אושר ע\"י המעון"_s));
        QVERIFY(states.at(1).startsWith(u"אושר ע\"י המעון"_s));
        QCOMPARE(states.at(2), u"ממתין לאישור המעון"_s);
        QVERIFY(page->findChildren<QToolButton *>(u"ClearanceView"_s).isEmpty());
        // A reason of spaces asks for no guidance.
        QCOMPARE(server().count(), 1);
    }
    void clearanceGuidanceAndUpload()
    {
        // Two replies in the order they are asked for: the clearance status first, then the
        // illness lookup that its reason sets off.
        server().enqueue(CannedReply::json(200, json(R"({"requires_medical_clearance": true, "reason": "אבעבועות רוח",
            "set_at": "2026-12-14T09:30:00", "documents": []})")));
        server().enqueue(CannedReply::json(200, json(R"({"matches": [{"illness": {"illness_he": "אבעבועות רוח",
            "quarantine_min_days": 0, "source_url": "javascript:alert1"}}, {"illness": {"illness_he": "שנייה"}}]})")));
        const Child child = Child::fromJson(json(R"({"id": 4, "first_name": "אלון", "last_name": "גולן"})"));
        auto *page = new ParentMedicalClearanceScreen(auth.get(), child);
        open(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->uploadButton(), 10000);
        QCOMPARE(lastTo("GET", u"/illness-matrix/lookup"_s)->queryValue(u"text"_s), u"אבעבועות רוח"_s);
        // A minimum of 0 days is a real answer with its own text, not a missing value.
        QCOMPARE(visibleTexts(page, u"ClearanceQuarantine"_s), QStringList{u"אין ימי הרחקה"_s});
        // The source address is not a web address, so no button is made for it. The check after
        // this one shows that just the first match is displayed.
        QVERIFY(!page->findChild<QPushButton *>(u"ClearanceSource"_s));
        QVERIFY(!anyContains(visibleTexts(page), u"שנייה"_s));
        shot(u"parent_clearance"_s);

        FakeImagePicker picker;
        runTask(page->pickAndUpload(ImageSource::camera));
        QCOMPARE(lastSnack(), u"שגיאה: "_s + noCameraMessage());
        // The camera is refused before the picker is asked for anything, so no request was
        // recorded.
        QVERIFY(picker.requests.isEmpty());

        QTemporaryDir dir;
        const QString file = dir.filePath(u"note.png"_s);
        // A real 8 by 8 image is written to disk, because the picked image hands the page a file
        // path.
        QImage(8, 8, QImage::Format_RGB32).save(file);
        picker.answer = PickedImage{file, false};
        page->notesField()->setPlainText(u"  אחרי החלמה "_s);
        server().enqueue(CannedReply::json(201, QJsonObject{{u"success"_s, true}}));
        runTask(page->pickAndUpload(ImageSource::gallery));
        const RecordedRequest *upload = lastTo("POST", u"/parent/children/4/medical-clearance/upload"_s);
        QVERIFY(upload);
        // The outer spaces typed into the notes are trimmed before the upload.
        QCOMPARE(upload->part(u"notes"_s)->text(), u"אחרי החלמה"_s);
        QVERIFY(upload->part(u"file"_s));
        QCOMPARE(picker.requests.constLast().limits.quality, std::optional<int>(88));
        QCOMPARE(bridge->snacks.at(bridge->snacks.size() - 1), u"האישור הועלה. ממתין לאישור הצוות."_s);
    }

    // ---- Display preferences ----

    void displayPreferencesAsStored()
    {
        // Stored as five "1" or "0" strings whose position decides which switch they belong to, so
        // the order must stay fixed between versions of the sheet.
        Preferences::instance().setValue(u"nuvela_parent_display_prefs"_s,
                                         QStringList{u"1"_s, u"0"_s, u"1"_s, u"1"_s, u"0"_s});
        auto *sheet = new ParentDisplayPreferencesSheet;
        startTask(openPopup(window->navigator, sheet, u"/prefs"_s));
        QTRY_VERIFY_WITH_TIMEOUT(sheet->isLoaded(), 10000);
        QCOMPARE(sheet->flags(), (QList<bool>{true, false, true, true, false}));
        QVERIFY(!sheet->switches().at(1)->isChecked());
        shot(u"parent_display_preferences"_s);
        // One click turns the second switch from off to on and stores the whole list at once, with
        // no separate save step; the other four values are unchanged.
        sheet->switches().at(1)->click();
        QCOMPARE(Preferences::instance().value(u"nuvela_parent_display_prefs"_s).toStringList(),
                 (QStringList{u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"0"_s}));
    }
};

// Supplies main(). The moc file is included after it because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TstParentServicesScreens)
#include "tst_parent_services_screens.moc"
