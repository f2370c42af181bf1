// The owner's birthday reminders against a scripted server on a fixed day
// (Tuesday 15 December 2026): the sections, the settings cards as read,
// edited and saved, the greeting sent to a child's parents, and what a
// failed load leaves.

#include "screens/owner/children/birthday_reminders_screen.h"
#include "screens/owner/children/birthday_track_card.h"
#include "theme/theme.h"
#include "widgets/frame/navigator.h"
#include "widgets/pickers/time_picker_dialog.h"

#include "support/auth_test_fixture.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/session_screen_fixture.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Replaces the quoted CHANNELS marker before the text is parsed, and leaves replies without the
// marker as they are. Text that is not valid JSON yields an empty object here instead of an error,
// so a typing mistake in a reply shows up later, as a failed load or a wrong value on screen.
QJsonObject parseWithChannels(const char *text)
{
    // A channels value given as text that holds a JSON list.
    QByteArray json(text);
    // The marker's own quotes are replaced too, and the inner quotes stay escaped, so the parsed
    // value is one string holding a list and not a JSON array. This makes the screen decode the
    // channels a second time.
    json.replace("\"CHANNELS\"", "\"[\\\"push\\\", \\\"email\\\"]\"");
    return QJsonDocument::fromJson(json).object();
}

// One reply for both load requests (they may arrive in either order): each
// reads its own member.
const char *kLoad = R"({"success": true,
    "children": [
        {"id": 3, "first_name": "ליה", "last_name": "פרידמן", "gender": "female", "birth_date": "2023-12-15",
         "class_name": "כיתת הכלניות", "parent_name": "עומר פרידמן"},
        {"id": 4, "first_name": "אריאל", "last_name": "דהן", "gender": "male", "birth_date": "2022-12-22"},
        {"id": 5, "first_name": "", "last_name": "טל", "birth_date": "2024-12-23"},
        {"id": 6, "first_name": "רון", "last_name": "ברק", "birth_date": "2024-01-10"},
        {"id": 7, "first_name": "בלי", "last_name": "תאריך"}],
    "settings": {"birthday_reminder_enabled": true, "birthday_reminder_send_time": "7:05",
        "birthday_reminder_template": "", "birthday_celebration_enabled": "1",
        "birthday_celebration_days_before": 45, "birthday_celebration_channels": "CHANNELS",
        "staff_birthday_reminder_enabled": 0, "staff_birthday_reminder_channels": "email",
        "daycare_name": "גן נובלה", "manager_name": "מיכל לוי"}})";

} // namespace

// Each test calls open(), which queues the replies, pushes the screen and waits for its load to
// end, so the assertions start from a settled screen. After that a test queues a reply, clicks,
// and waits on a signal spy before it reads the recorded request or the snack messages. Spies
// count over a whole test, which is why the expected sizes grow from step to step.
class TstBirthdayRemindersScreen : public QObject, SessionScreenFixture {
    Q_OBJECT

    BirthdayRemindersScreen *open(const char *reply, int status = 200)
    {
        // Queued twice because a load makes two requests, one for the children and one for the
        // settings. The replies have to be in place before the screen is pushed.
        server().enqueue(CannedReply::json(status, parseWithChannels(reply)), 2);
        auto *screen = new BirthdayRemindersScreen(auth.get());
        window = std::make_unique<NavigatorWindow>(new QWidget, QSize(520, 900));
        // QVERIFY and QTRY_COMPARE leave the enclosing function with a bare return, which does not
        // compile in a function that returns a pointer, so each sits in a lambda of its own. A
        // failure is still recorded, but open() itself goes on.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(window->root.get())); }();
        // Attached before the push, so that a loadEnded emitted soon after it is still counted.
        QSignalSpy loaded(screen, &BirthdayRemindersScreen::loadEnded);
        window->navigator->push(screen, RouteSettings(u"BirthdayRemindersScreen"_s));
        [&] { QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10000); }();
        return screen;
    }
    void shot(const QString &name)
    {
        // Leaving here also skips the wait below, so ordinary runs spend no time on pictures.
        if (qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR"))
            return;
        // Lets the event loop run for a moment, so pending layout and painting are done before the
        // window is captured.
        QTest::qWait(120);
        saveShot(window->root.get(), u"birthday_reminders_"_s + name);
    }

private Q_SLOTS:
    void initTestCase() { prepareScreens(); }
    void init()
    {
        // Qt Test runs init() before each test function, so every test gets its own session. The
        // requests are cleared last, after the owner's session is restored, so that the counts in
        // the tests start with the screen's own traffic.
        startSession();
        restoreSession(u"owner"_s);
        server().clearRequests();
    }
    // Runs after a failed test as well, so the next init() does not start on top of an old
    // session.
    void cleanup() { endSession(); }

    void listsAndReadsTheSettings()
    {
        BirthdayRemindersScreen *screen = open(kLoad);
        QVERIFY(!screen->isLoading());
        QCOMPARE(server().countFor(u"/owner/children"_s), 1);
        // The children are asked for without query parameters, so the sorting into sections is
        // left to the screen.
        QVERIFY(requestsTo("GET", u"/owner/children"_s).first().query.isEmpty());
        QCOMPARE(server().countFor(u"/owner/settings"_s), 1);
        // The five children cover the edges. Id 3 has its birthday today, id 4 is seven days ahead
        // and still falls in the week, and id 5 is eight days ahead and moves to the month. Id 6
        // is 26 days ahead but in January, and id 7 has no birth date, so neither gets a row.
        QCOMPARE(visibleTexts(screen, u"BirthdaySectionTitle"_s), (QStringList{u"היום"_s, u"השבוע"_s, u"החודש"_s}));
        // The third name starts with a space, because the empty first name is still joined to the
        // last name with one.
        QCOMPARE(visibleTexts(screen, u"BirthdayRowName"_s), (QStringList{u"ליה פרידמן"_s, u"אריאל דהן"_s, u" טל"_s}));
        // The age is the one the child reaches on the coming birthday: 2026 - 2023 = 3, 2026 -
        // 2022 = 4 and 2026 - 2024 = 2.
        QCOMPARE(visibleTexts(screen, u"BirthdayRowAge"_s),
                 (QStringList{u"חוגג/ת גיל 3"_s, u"חוגג/ת גיל 4"_s, u"חוגג/ת גיל 2"_s}));
        QCOMPARE(visibleTexts(screen, u"BirthdayRowDate"_s),
                 (QStringList{u"15/12/2026"_s, u"22/12/2026"_s, u"23/12/2026"_s}));
        QVERIFY(!screen->findChild<QWidget *>(u"BirthdayEmpty"_s)->isVisible());

        BirthdayTrackCard *greeting = screen->greetingCard();
        BirthdayTrackCard *celebration = screen->celebrationCard();
        BirthdayTrackCard *staff = screen->staffCard();
        QVERIFY(greeting->enabledSwitch()->isChecked()); // stored as true
        // The stored "7:05" is padded to two digits on reading, and the subtitle and the saved
        // body use the padded form.
        QCOMPARE(greeting->sendTimeLabel()->text(), u"07:05"_s);
        QCOMPARE(greeting->subtitle()->text(), u"אחרי השעה 07:05 (שעון ישראל), כמו בהגדרות באתר"_s);
        // The flag is stored as the text "1" here and as a JSON true for the greeting; both read
        // as on.
        QVERIFY(celebration->enabledSwitch()->isChecked());
        QVERIFY(celebration->emailBox()->isChecked());
        // The stored 45 days are cut down to 30, the top of the range, which is also why the
        // button for one more day is off.
        QCOMPARE(celebration->daysLabel()->text(), u"30"_s);
        QVERIFY(!celebration->increaseDays()->isEnabled());
        // The reply has no send time for this track, so the default 08:00 is shown.
        QCOMPARE(celebration->sendTimeLabel()->text(), u"08:00"_s);
        QVERIFY(!staff->enabledSwitch()->isChecked());
        QVERIFY(!staff->emailBox()->isChecked()); // the bare text email is no list
        QCOMPARE(greeting->chips().size(), 10);
        QCOMPARE(greeting->chips().first()->toolTip(), u"{father_name}"_s);
        QCOMPARE(staff->chips().size(), 7);
        QVERIFY(staff->chips().first()->toolTip().isEmpty());
        // The previews: the first child with the built-in templates.
        QVERIFY(greeting->preview()->text().startsWith(u"שלום עומר פרידמן ו-שם אמא,"_s));
        QVERIFY(celebration->preview()->text().contains(u"בכיתת כיתת הכלניות."_s));
        // The daycare's name comes from the settings half of the reply, not from the child.
        QVERIFY(staff->preview()->text().contains(u"צוות גן נובלה"_s));
        QVERIFY(screen->saveButton()->isEnabled());
        shot(u"1_cards"_s);

        // Edits: a shortcode in place of the selection, one day less, the staff send time.
        greeting->editor()->setPlainText(u"מזל טוב XX!"_s);
        // textCursor() hands out a copy, so the selection takes effect when it is set back on the
        // editor. The two words and their spaces fill positions 0 to 7, so 8 to 10 selects the XX.
        QTextCursor cursor = greeting->editor()->textCursor();
        cursor.setPosition(8);
        cursor.setPosition(10, QTextCursor::KeepAnchor);
        greeting->editor()->setTextCursor(cursor);
        greeting->chips().at(2)->click(); // {child_name}
        QCOMPARE(greeting->editor()->toPlainText(), u"מזל טוב {child_name}!"_s);
        // The shortcode replaced the selection at 8 and is 12 characters long, so the cursor ends
        // right behind it at 8 + 12 = 20, ready for more typing.
        QCOMPARE(greeting->editor()->textCursor().position(), 20);
        // The preview follows the unsaved text in the editor, with the first child's name filled
        // in.
        QCOMPARE(greeting->preview()->text(), u"מזל טוב ליה!"_s);
        // One step down from the limited 30, not from the stored 45, gives 29.
        celebration->decreaseDays()->click();
        QCOMPARE(celebration->subtitle()->text(), u"נשלח פעם אחת — 29 ימים לפני יום ההולדת, אחרי 08:00"_s);
        staff->sendTimeRow()->click();
        TimePickerDialog *picker = nullptr;
        QTRY_VERIFY((picker = window->root->findChild<TimePickerDialog *>()));
        // The staff track has no stored send time either; its default is 06:30, so the picker
        // opens on hour 6.
        QCOMPARE(picker->hourBox()->value(), 6);
        picker->hourBox()->setValue(9);
        picker->minuteBox()->setValue(5);
        picker->okButton()->click();
        QTRY_COMPARE(staff->sendTimeLabel()->text(), u"09:05"_s);
        staff->emailBox()->setChecked(true);

        // The save: every key in order, in its written form.
        server().enqueue(CannedReply::json(200, parseWithChannels(R"({"success": true})")));
        // Used for both saves below, so the failed one is awaited as a total of 2.
        QSignalSpy saved(screen, &BirthdayRemindersScreen::saveEnded);
        screen->saveButton()->click();
        // These checks run straight after the click, before the event loop can deliver the reply,
        // so they see the screen in the middle of a save. The switches are locked meanwhile, while
        // the text editor stays usable.
        QVERIFY(!screen->saveButton()->isEnabled());
        QCOMPARE(screen->saveButton()->text(), u"שומר…"_s);
        QVERIFY(!greeting->enabledSwitch()->isEnabled());
        QVERIFY(greeting->editor()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 10000);
        QCOMPARE(requestsTo("PUT", u"/owner/settings"_s).size(), 1);
        // Compared as bytes, so key order and number form count as well. Switches go out as 1 or 0
        // and times are padded. An untouched template is sent as an empty string, so the built-in
        // text shown in the preview is not stored. The greeting has no stored channels and sends
        // push alone; staff gains email from the box ticked above.
        QCOMPARE(
            requestsTo("PUT", u"/owner/settings"_s).first().body,
            QByteArray(R"({"birthday_reminder_enabled":1,"birthday_reminder_send_time":"07:05",)"
                       R"("birthday_reminder_template":"מזל טוב {child_name}!","birthday_reminder_channels":["push"],)"
                       R"("birthday_celebration_enabled":1,"birthday_celebration_days_before":29,)"
                       R"("birthday_celebration_send_time":"08:00","birthday_celebration_template":"",)"
                       R"("birthday_celebration_channels":["push","email"],"staff_birthday_reminder_enabled":0,)"
                       R"("staff_birthday_reminder_send_time":"09:05","staff_birthday_reminder_template":"",)"
                       R"("staff_birthday_reminder_channels":["push","email"]})"));
        QCOMPARE(bridge->snacks, QStringList{u"ההגדרות נשמרו"_s});
        QCOMPARE(bridge->kinds.last(), SnackKind::success);
        QVERIFY(screen->saveButton()->isEnabled());

        // A failed save says so and keeps what is on screen.
        server().enqueue(CannedReply::json(500, parseWithChannels(R"({"message": "השרת לא זמין"})")));
        screen->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 2, 10000);
        QCOMPARE(bridge->snacks.last(), u"שגיאה בשמירה: השרת לא זמין"_s);
        QCOMPARE(staff->sendTimeLabel()->text(), u"09:05"_s);

        // A refresh brings the stored templates back over unsaved edits.
        QSignalSpy loaded(screen, &BirthdayRemindersScreen::loadEnded);
        server().enqueue(CannedReply::json(200, parseWithChannels(kLoad)), 2);
        screen->refreshButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10000);
        // The stored template is empty, so the typed greeting is gone, and the staff time falls
        // back from 09:05 to its default.
        QCOMPARE(greeting->editor()->toPlainText(), QString());
        QCOMPARE(staff->sendTimeLabel()->text(), u"06:30"_s);
    }

    void greetsAChildsParents()
    {
        BirthdayRemindersScreen *screen = open(kLoad);
        // The unsaved greeting template, with the child's shortcodes.
        screen->greetingCard()->editor()->setPlainText(u"מזל טוב {your_child_phrase} {child_name} מ{class_name}"_s);
        QList<QPushButton *> buttons = screen->greetButtons();
        QCOMPARE(buttons.size(), 3);
        server().enqueue(CannedReply::json(200, parseWithChannels(R"({"success": true})")));
        QSignalSpy greeted(screen, &BirthdayRemindersScreen::greetingEnded);
        buttons.first()->click();
        BirthdayGreetingDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window->root->findChild<BirthdayGreetingDialog *>()));
        // The phrase for the child follows the gender field, here female, and the class name is
        // inserted exactly as stored, right after the typed prefix letter.
        QCOMPARE(dialog->messageField()->toPlainText(), u"מזל טוב בתכם ליה מכיתת הכלניות"_s);
        QCOMPARE(dialog->findChild<QLabel *>(u"BirthdayGreetingAge"_s)->text(), u"גיל 3 · 15/12/2026"_s);
        shot(u"2_greeting"_s);
        // The spaces around the text check the trimming: the body below carries the message
        // without them.
        dialog->messageField()->setPlainText(u"  מזל טוב ליה!  "_s);
        dialog->sendButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(greeted.size(), 1, 10000);
        QCOMPARE(requestsTo("POST", u"/owner/messages"_s).size(), 1);
        // The recipient type is parent, yet the id sent is the child's, 3.
        QCOMPARE(requestsTo("POST", u"/owner/messages"_s).first().body,
                 QByteArray(R"({"message":"מזל טוב ליה!","recipient_type":"parent","recipient_id":3})"));
        QCOMPARE(bridge->snacks, QStringList{u"הברכה נשלחה"_s});
        // Waited for because the dialog leaves the widget tree through the event loop, after
        // greetingEnded.
        QTRY_VERIFY(!window->root->findChild<BirthdayGreetingDialog *>());

        // Without a template: the plain greeting; "ביטול" sends nothing.
        screen->greetingCard()->editor()->setPlainText(u"  "_s);
        screen->greetButtons().at(1)->click();
        QTRY_VERIFY((dialog = window->root->findChild<BirthdayGreetingDialog *>()));
        // A template of nothing but spaces counts as no template, so the plain greeting is used.
        QCOMPARE(dialog->messageField()->toPlainText(), u"יום הולדת שמח לאריאל! 🎂🎉"_s);
        dialog->cancelButton()->click();
        // greetingEnded is emitted for a cancelled dialog too, which gives the test something to
        // wait on before it checks that the message count is still 1.
        QTRY_COMPARE_WITH_TIMEOUT(greeted.size(), 2, 10000);
        QCOMPARE(server().countFor(u"/owner/messages"_s), 1);
        QTRY_VERIFY(!window->root->findChild<BirthdayGreetingDialog *>());

        // A failed send, and a child without an id: nothing goes to the general path.
        server().enqueue(CannedReply::json(
            404, parseWithChannels(R"({"code": "child_not_found", "message": "הילד לא נמצא במעון."})")));
        screen->greetButtons().at(2)->click();
        QTRY_VERIFY((dialog = window->root->findChild<BirthdayGreetingDialog *>()));
        dialog->sendButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(greeted.size(), 3, 10000);
        QCOMPARE(bridge->snacks.last(), u"שגיאה: הילד לא נמצא במעון."_s);
        QCOMPARE(bridge->kinds.last(), SnackKind::failure);
        QTRY_VERIFY(!window->root->findChild<BirthdayGreetingDialog *>());
        // A copy of a listed row with its id removed. greet() is called directly, since the listed
        // children all have an id and no button leads to this case.
        birthday_reminders::Row noId = screen->rows().first();
        noId.child.id = 0;
        screen->greet(noId);
        QTRY_COMPARE_WITH_TIMEOUT(greeted.size(), 4, 10000);
        // The missing id is refused before a dialog opens, so the owner is not asked to write a
        // message that cannot be addressed.
        QVERIFY(!window->root->findChild<BirthdayGreetingDialog *>());
        QCOMPARE(bridge->kinds.last(), SnackKind::failure);
        QVERIFY(bridge->snacks.last().startsWith(u"שגיאה: "_s));
        QCOMPARE(server().countFor(u"/messages"_s), 0);
        // The two are the first greeting and the one answered with 404; the cancelled dialog and
        // the child without an id added none.
        QCOMPARE(server().countFor(u"/owner/messages"_s), 2);
    }

    // A failed load never lets the defaults be saved over the stored settings.
    void aFailedLoadKeepsTheSaveOff()
    {
        BirthdayRemindersScreen *screen = open(R"({"message": "תקלה בשרת"})", 500);
        QVERIFY(!screen->isLoading());
        // Both requests were answered with 500, but the failure is reported in a single message.
        QCOMPARE(bridge->snacks, QStringList{u"שגיאה בטעינה: תקלה בשרת"_s});
        QVERIFY(!screen->saveButton()->isEnabled());
        // Called directly because the disabled button would swallow a click; this shows that the
        // method itself refuses. The short wait gives a wrongly sent request time to reach the
        // server before the count.
        screen->saveSettings();
        QTest::qWait(50);
        QCOMPARE(requestsTo("PUT", u"/owner/settings"_s).size(), 0);

        // A children value that is no list fails the same way.
        QSignalSpy loaded(screen, &BirthdayRemindersScreen::loadEnded);
        server().enqueue(CannedReply::json(200, parseWithChannels(R"({"children": {"id": 1}, "settings": {}})")), 2);
        screen->load();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10000);
        // The messages are not cleared between the two loads, so 2 means that the second load
        // added exactly one.
        QCOMPARE(bridge->snacks.size(), 2);
        QVERIFY(bridge->snacks.last().startsWith(u"שגיאה בטעינה: "_s));
        QVERIFY(!screen->saveButton()->isEnabled());
    }

    void noBirthdaysAhead()
    {
        // An empty children list is a valid load, and settings that are not an object are read as
        // if nothing were stored. This differs from the children value in the test above, where
        // the wrong type fails the load.
        BirthdayRemindersScreen *screen = open(R"({"children": [], "settings": "לא אובייקט"})");
        QVERIFY(screen->findChild<QWidget *>(u"BirthdayEmpty"_s)->isVisible());
        QVERIFY(visibleTexts(screen, u"BirthdaySectionTitle"_s).isEmpty());
        QVERIFY(screen->greetingCard()->isVisible());
        QVERIFY(screen->saveButton()->isVisible());
        QCOMPARE(screen->greetingCard()->preview()->text(), u"הוסיפו ילדים כדי לראות דוגמה עם שמות"_s);
        QCOMPARE(screen->celebrationCard()->preview()->text(), u"הוסיפו ילדים כדי לראות דוגמה"_s);
        // The staff preview needs no child: it greets a sample name even with an empty list.
        QVERIFY(screen->staffCard()->preview()->text().startsWith(u"שלום דנה,"_s));
        // The defaults of every track.
        QVERIFY(screen->greetingCard()->enabledSwitch()->isChecked());
        QVERIFY(!screen->celebrationCard()->enabledSwitch()->isChecked());
        // With nothing stored, the days fall back to 3.
        QCOMPARE(screen->celebrationCard()->daysLabel()->text(), u"3"_s);
        shot(u"3_empty"_s);
    }
};

// The test class declares Q_OBJECT inside a .cpp file, so the moc file named after this source has
// to be included below the class.
NUVELA_TEST_MAIN(TstBirthdayRemindersScreen)
#include "tst_birthday_reminders_screen.moc"
