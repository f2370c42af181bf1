// The daily schedule screen, its editor and today's card against a
// scripted server: what each role sees, the owner's moves, nesting and
// delete, the editor's checks and body, templates, the extraction's save
// loop, the latest load winning, and the card's now / next, class and
// owner actions.

#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "screens/common/schedule/daily_schedule_screen.h"
#include "screens/common/schedule/schedule_entry_editor.h"
#include "screens/common/schedule/today_schedule_card.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/nuvela_app_bar.h"

#include "support/fake_file_picker.h"
#include "support/fake_url_launcher.h"
#include "support/session_screen_fixture.h"
#include "support/shown_widget.h"
#include "support/test_main.h"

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

// Text that does not parse gives an empty object, not an error, so a slip in a literal shows up
// only as missing fields in the test that uses it.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// One reply for every request: two classes, three entries (the second a
// sub-item of the first, the third without an id), the week, two templates.
QJsonObject everything()
{
    // One object can answer every path because each reader takes only its own keys. Many tests
    // count on its sizes: three entries, two classes, two days, and two entries in the first
    // template. The second day has weekday 9, and theWeekOverview still expects both days.
    return parse(R"({"ok": true, "success": true,
        "classes": [{"id": 1, "name": "החצבים"}, {"id": 2, "name": "הכלניות"}],
        "entries": [
            {"id": 10, "title": "מפגש", "start_time": "9:00", "end_time": "10:00", "activity_type": "learning",
             "activity_label": "למידה", "activity_icon": "📚", "class_id": 1},
            {"id": 11, "parent_id": 10, "title": "שיר", "start_time": "9:00", "end_time": "9:15"},
            {"title": "בלי מזהה", "start_time": "10:00", "end_time": "10:30"}],
        "days": [{"weekday": 0, "date": "2026-12-13", "entries": [{"title": "א"}]},
                 {"weekday": 9, "date": "2026-12-14", "entries": []}],
        "templates": [{"id": 5, "name": "פעוטות", "is_system": true, "entries": [{}, {}]},
                      {"id": 6, "name": "שלנו"}]})");
}

// A body that is not a JSON object comes back empty.
QJsonObject body(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

// Every request gets the default reply set in init unless a test has queued one. Queued replies
// are used first, one per request, so a test must let earlier loads finish before it queues a
// reply meant for a certain action.
class TstDailyScheduleScreen : public QObject, SessionScreenFixture {
    Q_OBJECT

    void identity(UserType type, const QJsonObject &user = {}, bool signedIn = true)
    {
        auth = std::make_unique<AuthProvider>();
        // The identity is set only after the new provider has stopped loading, so that its own
        // start cannot interfere.
        QTRY_VERIFY(!auth->isLoading());
        AuthProvider::Identity id;
        // Signed out means no token; the type and user are still set.
        if (signedIn)
            id.token = u"tok"_s;
        id.userType = type;
        id.user = user;
        auth->setIdentity(id);
    }
    DailyScheduleScreen *open(bool signedIn = true)
    {
        auto *screen = new DailyScheduleScreen(auth.get());
        window->navigator->push(screen, {u"daily_schedule"_s});
        // On failure QTRY_VERIFY runs a bare return, which a function with a return value cannot
        // hold, so it sits in a lambda. A timeout then ends only the lambda and the screen is
        // returned all the same. When signed in it also waits for the request for classes; signed
        // out no request is sent, so that part is skipped.
        [&] { QTRY_VERIFY(!screen->isLoading() && (!signedIn || server().countFor(u"/classes"_s) > 0)); }();
        // Lets the event loop show the rows that the load has just built.
        QTest::qWait(50);
        return screen;
    }
    // Polls until a widget of this type is shown under the window and returns null if none appears
    // in time. The lambda is there for the same reason as in open.
    template <typename T>
    T *dialog()
    {
        T *found = nullptr;
        [&] { QTRY_VERIFY((found = shown<T>(window->root.get())) != nullptr); }();
        return found;
    }
    // Waits for the confirm dialog and presses one of its buttons, so the action that asks must
    // already have been started.
    void answer(bool yes)
    {
        ConfirmDialog *confirm = dialog<ConfirmDialog>();
        (yes ? confirm->confirmButton() : confirm->cancelButton())->click();
    }
    QList<RecordedRequest> sent(const QByteArray &verb, const QString &path) const { return requestsTo(verb, path); }

private Q_SLOTS:
    void initTestCase() { prepareScreens(); }
    void init()
    {
        startSession();
        QVERIFY(showWindow(QSize(500, 900)));
        server().setDefaultReply(CannedReply::json(200, everything()));
    }
    void cleanup() { endSession(); }

    void signedOutShowsTheRetry()
    {
        identity(UserType::owner, {}, false);
        DailyScheduleScreen *screen = open(false);
        // The screen must find out by itself that there is no token, without asking the server.
        QCOMPARE(server().count(), 0);
        QCOMPARE(screen->errorText(), u"יש להתחבר"_s);
        QVERIFY(shown<QPushButton>(screen, u"DailyScheduleRetry"_s));
        QCOMPARE(shown<QPushButton>(screen, u"DailyScheduleRetry"_s)->text(), u"נסה שוב"_s);
    }

    void theOwnerSeesDepthsAndControls()
    {
        identity(UserType::owner);
        DailyScheduleScreen *screen = open();
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"סדר יום"_s);
        const QList<QWidget *> cards = screen->findChildren<QWidget *>(u"DailyScheduleEntry"_s);
        QCOMPARE(cards.size(), 3);
        // The second entry names the first as its parent, which puts it one level deep.
        QCOMPARE(cards.at(1)->property("depth").toInt(), 1);
        QVERIFY(screen->addButton()->isVisible());
        QVERIFY(screen->templatesButton());
        // The classes come from a request of their own, so they may arrive after the entries.
        QTRY_COMPARE(screen->classes().size(), 2);
        QCOMPARE(screen->findChildren<QPushButton *>(u"DailyScheduleClassChip"_s).size(), 2);
        saveShot(screen, u"daily_schedule_day_500"_s);
        window->root->resize(1400, 900);
        // Gives the layout time to settle at the new width before the picture is taken.
        QTest::qWait(100);
        saveShot(screen, u"daily_schedule_day_1400"_s);
    }

    void othersReadOnly()
    {
        identity(UserType::employee, QJsonObject{{u"employee"_s, QJsonObject{{u"class_id"_s, u"0"_s}}}});
        DailyScheduleScreen *screen = open();
        QVERIFY(!screen->addButton()->isVisible());
        // The two controls are withheld differently: the add button exists but is hidden, while
        // the templates button is not there at all.
        QVERIFY(!screen->templatesButton());
        QVERIFY(!shown<QToolButton>(screen, u"DailyScheduleUp"_s));
        // The text "0" is no class: all classes stay.
        QVERIFY(!screen->selectedClassId());
        // Looks at each request rather than the last one, as a single filtered load would already
        // be wrong.
        for (const RecordedRequest &request : sent("GET", u"/schedule/daily"_s))
            QVERIFY(!request.hasQuery(u"class_id"_s));
    }

    void aStaffMembersClassLoadsAfterTheFirstAndTheLatestWins()
    {
        identity(UserType::employee, QJsonObject{{u"employee"_s, QJsonObject{{u"class_id"_s, 2}}}});
        DailyScheduleScreen *screen = open();
        // Polled, because the class is chosen only after the screen has opened and started its
        // first load.
        QTRY_COMPARE(screen->selectedClassId(), std::optional<qint64>(2));
        QTRY_VERIFY(!screen->isLoading());
        // The first load (every class) and the class's own run side by side:
        // the server may take them in either order.
        QStringList classIds;
        for (const RecordedRequest &request : sent("GET", u"/schedule/daily"_s))
            classIds.append(request.queryValue(u"class_id"_s));
        QVERIFY2(classIds.contains(u"2"_s), qPrintable(classIds.join(u',')));

        // A slow first reply that lands after the second is dropped.
        QJsonObject slow = everything();
        // The slow reply holds one entry and the default three, so the count at the end tells
        // which load won.
        slow.insert(u"entries"_s, QJsonArray{QJsonObject{{u"id"_s, 99}, {u"title"_s, u"ישן"_s}}});
        server().enqueue(CannedReply::json(200, slow).delayed(500));
        screen->loadData();
        // Gives the first request time to reach the server and take the slow reply. If both were
        // sent together, the second might take it instead.
        QTest::qWait(50);
        screen->loadData();
        // Outlasts the 500 ms delay, so the late reply has landed by the time the entries are
        // counted.
        QTest::qWait(900);
        QVERIFY(!screen->isLoading());
        QCOMPARE(screen->entries().size(), 3);
    }

    void aClosedDayShowsOnlyTheNotice()
    {
        identity(UserType::owner);
        QJsonObject closed = everything();
        closed.insert(u"closed_today"_s, true);
        // The type comes without any reason text, so the notice falls back to the general wording
        // and the grey tint.
        closed.insert(u"closed_reason_type"_s, u"other"_s);
        server().setDefaultReply(CannedReply::json(200, closed));
        DailyScheduleScreen *screen = open();
        QVERIFY(shown<QWidget>(screen, u"DailyScheduleClosed"_s));
        QCOMPARE(shown<QLabel>(screen, u"DailyScheduleClosedReason"_s)->text(), u"המעון סגור היום"_s);
        QCOMPARE(shown<QWidget>(screen, u"DailyScheduleClosed"_s)->property("tint").toString(), u"#546e7a"_s);
        // The reply still carries its three entries, so this shows that the closed flag wins over
        // them.
        QVERIFY(screen->findChildren<QWidget *>(u"DailyScheduleEntry"_s).isEmpty());
    }

    void movesNestingAndDelete()
    {
        identity(UserType::owner);
        DailyScheduleScreen *screen = open();
        // Drops the requests made on opening, so the counts below cover only the actions.
        server().clearRequests();
        // The first entry cannot become a sub-item: nothing is sent.
        screen->indentEntry(0);
        // A request that must not come cannot be polled for, so the test waits a fixed time and
        // then counts.
        QTest::qWait(100);
        QCOMPARE(server().count(), 0);
        // The third (no id) moves up past the first top-level; the reorder sends ids above 0 only.
        server().enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"x"_s}}));
        // Made after the refused indent, so the totals 1, 2 and 3 below stand for the move, the
        // outdent and the delete.
        QSignalSpy ended(screen, &DailyScheduleScreen::actionEnded);
        // The list is 10, 11 and the entry without an id. Moving the last one to the top gives
        // none, 10, 11, and leaving out the missing id makes the body 10, 11.
        screen->moveEntry(2, true);
        QTRY_COMPARE(ended.count(), 1);
        const QList<RecordedRequest> reorder = sent("POST", u"/owner/schedule/entries/reorder"_s);
        QCOMPARE(reorder.size(), 1);
        QCOMPARE(body(reorder.first()).value(u"ids"_s).toArray(), (QJsonArray{10, 11}));
        QCOMPARE(lastSnack(), u"שגיאה בשמירת הסדר"_s);
        QVERIFY(sent("GET", u"/schedule/daily"_s).size() >= 1); // reloaded after the failure
        // The sub-item goes up a level: to the top.
        screen->outdentEntry(1);
        QTRY_COMPARE(ended.count(), 2);
        // Index 1 is entry 11 only because the reload after the failed reorder brought back the
        // server's order; in the moved order entry 10 would stand there. The entry's own id goes
        // in the path, and a parent of 0 means the top level.
        QCOMPARE(body(sent("POST", u"/owner/schedule/entries/11/parent"_s).first()).value(u"parent_id"_s).toInteger(),
                 0);
        // Delete asks first; a refusal says so.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, false}}));
        // Nothing is sent until the dialog is answered. The reply queued above has status 200 with
        // "ok" false, which must be told as a failed delete.
        screen->deleteEntry(0);
        QCOMPARE(dialog<ConfirmDialog>()->findChild<QLabel *>(u"OwnerConfirmText"_s)->text(), u"למחוק את פלח הזמן?"_s);
        answer(true);
        QTRY_COMPARE(ended.count(), 3);
        QCOMPARE(lastSnack(), u"שגיאה במחיקה"_s);
    }

    void theEditorChecksAndSaves()
    {
        identity(UserType::owner);
        DailyScheduleScreen *screen = open();
        // An existing entry "9:00" opens as 09:00 and keeps its class.
        screen->editEntry(0);
        ScheduleEntryEditor *editor = dialog<ScheduleEntryEditor>();
        QCOMPARE(editor->startTime(), std::optional<QTime>(QTime(9, 0)));
        QCOMPARE(editor->startTile()->text(), u"שעת התחלה\n09:00"_s);
        saveShot(window->root.get(), u"daily_schedule_editor_500"_s);
        editor->cancelButton()->click();
        // The closed editor must be gone before the next one opens, or dialog would find the old
        // one again.
        QTRY_VERIFY(!shown<ScheduleEntryEditor>(window->root.get()));

        // A new segment on "כל הכיתות" in mode "today".
        server().clearRequests();
        screen->editEntry(std::nullopt);
        editor = dialog<ScheduleEntryEditor>();
        QCOMPARE(editor->startTile()->text(), u"שעת התחלה\nלא נבחר"_s);
        editor->titleField()->setText(u"ציור"_s);
        // Each press of save ends with this signal, also when the form is incomplete and nothing
        // is sent. That gives the test something to wait for before it checks that no request went
        // out.
        QSignalSpy saved(editor, &ScheduleEntryEditor::saveEnded);
        editor->saveButton()->click();
        QTRY_COMPARE(saved.count(), 1);
        QCOMPARE(lastSnack(), u"יש למלא שעת התחלה, שעת סיום, וכותרת"_s);
        QCOMPARE(server().count(), 0);
        editor->setStartTime(QTime(8, 5));
        editor->setEndTime(QTime(7, 0));
        // Refused with status 200 and "ok" false, so the form must stay open with its text kept.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, false}}));
        editor->saveButton()->click();
        QTRY_COMPARE(saved.count(), 2);
        QCOMPARE(lastSnack(), u"שגיאה בשמירה"_s);
        QVERIFY(shown<ScheduleEntryEditor>(window->root.get())); // the form stays
        QCOMPARE(editor->titleField()->text(), u"ציור"_s);
        const QJsonObject sentBody = body(sent("POST", u"/owner/schedule/entries"_s).last());
        // All classes is sent as class 0, the time is padded to 08:05, and mode "today" leaves out
        // the date altogether.
        QCOMPARE(sentBody.value(u"class_id"_s).toInteger(), 0);
        QCOMPARE(sentBody.value(u"start_time"_s).toString(), u"08:05"_s);
        QVERIFY(!sentBody.contains(u"schedule_date"_s));
        editor->saveButton()->click(); // the default reply says ok
        QTRY_VERIFY(!shown<ScheduleEntryEditor>(window->root.get()));
    }

    void templatesApplyAndRefuse()
    {
        identity(UserType::owner);
        DailyScheduleScreen *screen = open();
        // Opening the templates also ends with this signal, which is why the first apply below
        // waits for a count of 2 and the second for 3.
        QSignalSpy ended(screen, &DailyScheduleScreen::actionEnded);
        screen->templatesButton()->click();
        QTRY_VERIFY(screen->templatesShown());
        QVERIFY(!screen->addButton()->isVisible());
        const QList<QLabel *> subtitles = screen->findChildren<QLabel *>(u"DailyScheduleTemplateSubtitle"_s);
        // The first template has two empty entries, which are counted without being read. The
        // space in front stays although nothing comes before the count.
        QCOMPARE(subtitles.first()->text(), u" (2 פלחים)"_s);
        saveShot(screen, u"daily_schedule_templates_500"_s);

        // The refusal gives no message, so the snack must name the reason as unknown.
        server().enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, false}}));
        // The argument is a position in the list, not an id: 1 is the template with id 6, and 0
        // further down is the one with id 5.
        screen->applyTemplate(1);
        answer(true);
        QTRY_COMPARE(ended.count(), 2);
        QCOMPARE(lastSnack(), u"שגיאה: לא ידוע"_s);
        QVERIFY(screen->templatesShown());

        screen->applyTemplate(0);
        answer(true);
        QTRY_COMPARE(ended.count(), 3);
        QCOMPARE(lastSnack(), u"התבנית הוחלה"_s);
        // Success leaves the templates and goes back to the day in mode "today", whereas the
        // refusal above kept them open.
        QVERIFY(!screen->templatesShown());
        QCOMPARE(screen->mode(), DailyScheduleScreen::Mode::today);
        const QJsonObject apply = body(sent("POST", u"/owner/schedule/templates/apply"_s).last());
        QCOMPARE(apply.value(u"template_id"_s).toInteger(), 5);
        // With no class chosen the field is left out here, while the editor sends 0 for the same
        // choice.
        QVERIFY(!apply.contains(u"class_id"_s));
    }

    void extractionSavesOnlyWhatTheBackendTook()
    {
        identity(UserType::owner);
        // Removes the folder and the file when the test ends, so the file is there for the whole
        // extraction.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"seder.pdf"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A bare header is enough, because the entries come from the scripted reply and not from
        // the file.
        file.write("%PDF-1.4");
        // Closing writes the content out before the screen reads the file.
        file.close();
        FakeFilePicker picker;
        // The picker returns this path at once, so no real dialog opens.
        picker.answer = path;
        DailyScheduleScreen *screen = open();
        screen->chooseClass(2);
        // The load started by choosing the class must be over before replies are queued, or it
        // would take the first of them.
        QTRY_VERIFY(!screen->isLoading());
        QSignalSpy ended(screen, &DailyScheduleScreen::actionEnded);
        // Three replies in the order they are used: the extraction, a first save that is accepted
        // and a second that is refused. The extraction lists three items, but "x" is not an object
        // and is dropped, so the message says 1 of 2.
        server().enqueue(CannedReply::json(200, parse(R"({"ok": true, "entries": [
            {"title": "א", "start_time": "08:00", "end_time": "09:00"}, "x", {"title": "ב"}]})")));
        server().enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, true}}));
        server().enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, false}}));
        screen->extractFromFile();
        // Can be read straight after the call, since the picker is asked before anything waits on
        // the server.
        QCOMPARE(picker.asked, (QStringList{u"pdf"_s, u"png"_s, u"jpg"_s, u"jpeg"_s, u"webp"_s, u"gif"_s}));
        DismissibleModalCard *confirm = dialog<DismissibleModalCard>();
        QCOMPARE(confirm->objectName(), u"ScheduleExtractedDialog"_s);
        confirm->findChild<QPushButton *>(u"ScheduleExtractedSave"_s)->click();
        // One signal ends the whole run of saves, not one for each segment.
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(lastSnack(), u"נשמרו 1 מתוך 2 פלחים"_s);
        const QList<RecordedRequest> saves = sent("POST", u"/owner/schedule/entries"_s);
        QCOMPARE(saves.size(), 2);
        // Each save carries the class chosen above, and none has a date. The refusal of the second
        // does not change what was sent.
        for (const RecordedRequest &save : saves) {
            QVERIFY(!body(save).contains(u"schedule_date"_s));
            QCOMPARE(body(save).value(u"class_id"_s).toInteger(), 2);
        }
        QVERIFY(!screen->isLoading());
    }

    void theWeekOverview()
    {
        identity(UserType::owner);
        DailyScheduleScreen *screen = open();
        screen->chooseMode(DailyScheduleScreen::Mode::week);
        // Both days are kept, including the one whose weekday is 9.
        QTRY_COMPARE(screen->days().size(), 2);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(!screen->addButton()->isVisible());
        const QList<QLabel *> counts = screen->findChildren<QLabel *>(u"DailyScheduleWeekCount"_s);
        // The first day holds one entry, and the plural word is used for one as well.
        QCOMPARE(counts.first()->text(), u"1 פלחים"_s);
        QVERIFY(sent("GET", u"/schedule/week"_s).last().hasQuery(u"start"_s));
        saveShot(screen, u"daily_schedule_week_500"_s);
    }

    void theCardBracketsAndActions()
    {
        // A manager sees the owner actions unless they are hidden.
        identity(UserType::employee,
                 QJsonObject{{u"is_manager"_s, 1}, {u"employee"_s, QJsonObject{{u"class_id"_s, 2}}}});
        FakeUrlLauncher launcher;
        // The first argument picks the kiosk form: false here lets the manager see the owner
        // actions, and true below hides them for the same user.
        auto *card = new TodayScheduleCard(false, auth.get(), nullptr);
        window->navigator->push(card, {u"card"_s});
        QTRY_COMPARE(card->state(), TodayScheduleCard::State::showing);
        QTest::qWait(50); // the new rows are shown by the event loop
        QVERIFY(card->showsOwnerActions());
        // The manager has class 2 but gets the day of all classes, so no class is sent. The plain
        // employee further down has the same class, and there the request must name it.
        QVERIFY(!card->loadedClassId());
        QVERIFY(!sent("GET", u"/schedule/daily"_s).last().hasQuery(u"class_id"_s));
        QVERIFY(shown<QPushButton>(card, u"TodaySchedulePdf"_s));
        saveShot(card, u"today_schedule_card_500"_s);
        auto *kiosk = new TodayScheduleCard(true, auth.get(), nullptr);
        window->navigator->push(kiosk, {u"kiosk"_s});
        QTRY_COMPARE(kiosk->state(), TodayScheduleCard::State::showing);
        QVERIFY(!kiosk->showsOwnerActions());
        QVERIFY(!shown<QPushButton>(kiosk, u"TodayScheduleEdit"_s));

        // A failure shows the error and its retry.
        identity(UserType::employee, QJsonObject{{u"employee"_s, QJsonObject{{u"class_id"_s, 2}}}});
        // Queued only after the other two cards have loaded, so the failure goes to the card
        // opened next.
        server().enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"נפל"_s}}));
        auto *plain = new TodayScheduleCard(false, auth.get(), nullptr);
        window->navigator->push(plain, {u"plain"_s});
        QTRY_COMPARE(plain->state(), TodayScheduleCard::State::error);
        QTest::qWait(50);
        QVERIFY(shown<QLabel>(plain, u"TodayScheduleError"_s)->text().startsWith(u"סדר היום לא נטען: "_s));
        QCOMPARE(sent("GET", u"/schedule/daily"_s).last().queryValue(u"class_id"_s), u"2"_s);
        QVERIFY(!plain->showsOwnerActions());
        // The queued failure is used up, so the retry gets the default reply and succeeds.
        shown<QPushButton>(plain, u"TodayScheduleRetry"_s)->click();
        QTRY_COMPARE(plain->state(), TodayScheduleCard::State::showing);
    }

    // The card follows the clock, but draws itself again only when that
    // moves what runs now or comes next.
    void theCardRedrawsOnlyWhenTheMarksMove()
    {
        identity(UserType::owner);
        auto *card = new TodayScheduleCard(true, auth.get(), nullptr);
        window->navigator->push(card, {u"card"_s});
        QTRY_COMPARE(card->state(), TodayScheduleCard::State::showing);
        // Returns the frame now on show. Old frames are deleted later by the event loop, so those
        // deletions are carried out first; otherwise findChild could still find the old one. The
        // pointer turns null once its frame is deleted, which is how the checks tell a redraw.
        const auto drawn = [card] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return QPointer<QWidget>(card->findChild<QWidget *>(u"TodayScheduleFrame"_s));
        };
        const QPointer<QWidget> first = drawn();
        QVERIFY(first);
        // The entry from 9:00 to 10:00 is still running and the same one comes next, so the frame
        // must be the very same widget.
        fx->clock.advance(std::chrono::minutes(5)); // 9:05, still the same activity
        QCOMPARE(drawn(), first);
        // Now inside the entry from 10:00 to 10:30, so what runs has changed and the frame must be
        // a new one.
        fx->clock.advance(std::chrono::minutes(60)); // 10:05: the next one runs
        const QPointer<QWidget> later = drawn();
        // Both halves are needed: a new frame exists, and the old one has really been deleted.
        QVERIFY(later && !first);
        // A change of the session that leaves the card as it is (the linked
        // roles coming in) draws nothing again; one of its own look does.
        Q_EMIT auth->changed();
        QCOMPARE(drawn(), later);
        // Expanding changes the card's own look, so this has to replace the frame, unlike the
        // session signal before it.
        card->toggleExpanded();
        const QPointer<QWidget> expanded = drawn();
        QVERIFY(expanded && !later);
        QVERIFY(card->isExpanded());
        Q_EMIT auth->changed();
        QCOMPARE(drawn(), expanded);
    }

    // While a load runs, the card keeps its loading look through a change
    // of the session and a load asked again, then shows the day it loaded.
    void theLoadingCardStaysThroughASessionChange()
    {
        identity(UserType::owner);
        // The first load stays open for good, so the card can leave its loading look only through
        // a later one.
        server().enqueue(CannedReply::neverAnswer());
        auto *card = new TodayScheduleCard(true, auth.get(), nullptr);
        window->navigator->push(card, {u"card"_s});
        // Makes sure the first request has taken the reply that never comes. Otherwise the second
        // load could take it and the card would stay loading.
        QTRY_COMPARE(server().countFor(u"/schedule/daily"_s), 1);
        const auto drawn = [card] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return QPointer<QWidget>(card->findChild<QWidget *>(u"TodayScheduleFrame"_s));
        };
        const QPointer<QWidget> loading = drawn();
        QVERIFY(loading && card->findChild<QLabel *>(u"TodayScheduleLoading"_s));
        Q_EMIT auth->changed();
        QCOMPARE(drawn(), loading);
        // A second load gets the default reply, but the card must not rebuild its loading frame
        // when it starts.
        card->load();
        QCOMPARE(drawn(), loading);
        QTRY_COMPARE(card->state(), TodayScheduleCard::State::showing);
        // The loading frame has been replaced by the loaded day, and its label is gone with it.
        QVERIFY(drawn() && !loading);
        QVERIFY(!card->findChild<QLabel *>(u"TodayScheduleLoading"_s));
        // The two loads are the one on opening and the one asked for above, so the session signal
        // started none.
        QCOMPARE(card->loadCount(), 2);
    }

    void aParentWithoutChildrenWaits()
    {
        identity(UserType::parent);
        // The card is given a plain pointer to this local provider, so the card must be gone
        // before the function ends.
        ChildrenProvider children;
        auto *card = new TodayScheduleCard(false, auth.get(), &children);
        window->navigator->push(card, {u"card"_s});
        // Nothing should happen here, so there is no state to poll for and a fixed wait gives a
        // wrong load time to start.
        QTest::qWait(200);
        QCOMPARE(card->state(), TodayScheduleCard::State::empty);
        // The card is empty because it never asked, not because a reply came back without entries.
        QCOMPARE(card->loadCount(), 0);
        QCOMPARE(shown<QLabel>(card, u"TodayScheduleEmptyText"_s)->text(), u"המנהלת עדיין לא הגדירה סדר יום למעון."_s);
        // Popping the card only schedules its deletion. Running the deferred deletions on the next
        // line destroys it while the children provider still exists.
        window->navigator->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

NUVELA_TEST_MAIN(TstDailyScheduleScreen)

#include "tst_daily_schedule_screen.moc"
