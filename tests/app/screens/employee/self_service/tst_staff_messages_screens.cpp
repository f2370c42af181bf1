// The staff member's messages sheet and screen, incident report, daily
// summary and work journal against the local backend: what each asks the
// backend, what it shows and what it sends. With NUVELA_SCREENSHOT_DIR set
// it saves pictures of each.

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/session_view.h"
#include "screens/employee/children/daily_report_sheet.h"
#include "screens/employee/children/incident_report_sheet.h"
#include "screens/employee/home/staff_home_tiles.h"
#include "screens/employee/self_service/employee_messages_screen.h"
#include "screens/employee/self_service/employee_work_journal_screen.h"
#include "screens/employee/self_service/staff_messages_sheet.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/frame/navigator.h"

#include "support/backend_screen_fixture.h"
#include "support/fake_preferences.h"
#include "support/fake_secure_storage.h"
#include "support/local_backend_fixture.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/shown_widget.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Has no manager flag, so the messages sheet reads only the internal messages for this account.
const QString kStaff = u"0503456789"_s; // דנה אברהם
const QString kManager = u"0502345678"_s; // רונית כהן, with the manager flag

// Local date in the form the backend takes, moved by whole days: day(1) is tomorrow, day(-60) the
// start of the journal's range.
QString day(int offset = 0)
{
    return QDate::currentDate().addDays(offset).toString(u"yyyy-MM-dd"_s);
}

} // namespace

// Tests the staff member's message, incident, daily summary and journal views through one local
// backend kept for the whole class. Each test signs in the account it needs, opens its sheet or
// screen and waits for the first load, then works the real controls. Results are checked on both
// sides: what the widgets show and the requests the backend recorded. Counts and ids such as the
// rows of a list or message 4 come from the backend's starting data, so changing that data means
// changing the numbers here.
class TstStaffMessagesScreens : public QObject, BackendScreenFixture {
    Q_OBJECT

    template <typename Sheet>
    Sheet *openSheet(Sheet *sheet, const QString &route)
    {
        // Being a template, it hands back the sheet with its own type, so a test can create, open
        // and keep it in one expression.
        BottomSheet::open(nav(), sheet, route);
        return sheet;
    }
    static QStringList texts(QWidget *within, const QString &name)
    {
        // Hidden labels are included here, so the counts cover every label of that name under the
        // widget, shown or not.
        QStringList out;
        for (QLabel *label : within->findChildren<QLabel *>(name))
            out.append(label->text());
        return out;
    }
    // Answers the dialog named `name` shown now with its fields' texts (prefilled ones kept).
    void confirmDialog(const QString &name)
    {
        QWidget *dialog = nullptr;
        // On failure the macro leaves only this helper; the calling test goes on and fails at its
        // next check.
        QTRY_VERIFY((dialog = visibleChild(nav(), name)));
        visibleChild<QPushButton>(dialog, u"DialogConfirm"_s)->click();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startBackend()); }
    // Starts the case without signing in. Each test picks its own account, and the last one
    // deliberately has none.
    void init() { QVERIFY(startCase()); }
    void cleanup() { endCase(); }
    void cleanupTestCase() { backend.reset(); }

    void staffMemberSheetReadsAndWritesToTheManager()
    {
        signIn(kStaff);
        showWindow();
        auto *sheet = openSheet(new StaffMessagesSheet(auth()), u"/messages-sheet"_s);
        QTRY_VERIFY(!sheet->isLoading());
        QCOMPARE(sheet->rows().size(), 2);
        // Also shows that the sheet does not try the parents' messages and drop the result: the
        // request is not made at all.
        QVERIFY(requestsTo(u"GET"_s, u"/messages"_s).isEmpty()); // no manager flag
        QCOMPARE(requestsTo(u"GET"_s, u"/employee/messages"_s).constLast().value(u"query"_s).toObject(),
                 (QJsonObject{{u"limit"_s, u"50"_s}}));
        shot(u"staff_messages_sheet"_s);

        // A tap on the unread row marks it and the list comes again.
        QWidget *unread = visibleChild(sheet, u"UnreadInternalMessageRow"_s);
        // Checked before the click, as the lookup gives null when no unread row is visible.
        QVERIFY(unread);
        QTest::mouseClick(unread, Qt::LeftButton);
        QTRY_COMPARE(requestsTo(u"POST"_s, u"/employee/messages/1/read"_s).size(), 1);
        // The row loses its unread look only with the reloaded list, so both the end of loading
        // and the missing row are awaited.
        QTRY_VERIFY(!sheet->isLoading() && !visibleChild(sheet, u"UnreadInternalMessageRow"_s));

        // The note: a blank one does nothing, a written one goes and the sheet reloads.
        sheet->showReply();
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleChild(nav(), u"ManagerNoteDialog"_s)));
        auto *send = visibleChild<CustomButton>(dialog, u"ManagerNoteSend"_s);
        visibleChild<QPlainTextEdit>(dialog, u"ManagerNoteField"_s)->setPlainText(u"   "_s);
        send->click();
        // Nothing visible happens after a blank note, so there is nothing to wait for; the pause
        // gives a wrongly sent request time to turn up.
        QTest::qWait(50);
        QVERIFY(requestsTo(u"POST"_s, u"/employee/messages"_s).isEmpty());
        // A note over the backend's bound is refused: its message shows and the note stays.
        const QString tooLong(2001, u'מ');
        visibleChild<QPlainTextEdit>(dialog, u"ManagerNoteField"_s)->setPlainText(tooLong);
        send->click();
        QTRY_COMPARE(lastSnack(), u"שגיאה: הטקסט ארוך מדי (%1 תווים). אפשר לשמור עד 2000 תווים."_s.arg(tooLong.size()));
        // The same button is used again below, so it has to leave its loading state first.
        QTRY_VERIFY(!send->isLoading());
        QVERIFY(visibleChild(nav(), u"ManagerNoteDialog"_s));
        QCOMPARE(visibleChild<QPlainTextEdit>(dialog, u"ManagerNoteField"_s)->toPlainText(), tooLong);
        visibleChild<QPlainTextEdit>(dialog, u"ManagerNoteField"_s)->setPlainText(u"  אפשר לצאת מוקדם היום?  "_s);
        shot(u"staff_messages_note"_s);
        send->click();
        // Two requests: the refused long note at index 0 and this one at index 1. The blank note
        // never got that far.
        QTRY_COMPARE(requestsTo(u"POST"_s, u"/employee/messages"_s).size(), 2);
        QCOMPARE(requestsTo(u"POST"_s, u"/employee/messages"_s).at(1).value(u"body"_s).toObject(),
                 (QJsonObject{{u"content"_s, u"אפשר לצאת מוקדם היום?"_s}}));
        QTRY_COMPARE(lastSnack(), u"ההודעה נשלחה למנהלת המעון"_s);
        QCOMPARE(bridge->durations.constLast(), std::chrono::milliseconds(2000));
        // The dialog closes by itself only after a note was accepted; after the refusal above it
        // had to stay.
        QTRY_VERIFY(!visibleChild(nav(), u"ManagerNoteDialog"_s));
    }

    void managerApprovesAParentsEventRequest()
    {
        signIn(kManager);
        showWindow();
        auto *sheet = openSheet(new StaffMessagesSheet(auth()), u"/messages-sheet"_s);
        QTRY_VERIFY(!sheet->isLoading());
        // Internal and parents' rows together, newest first: today's event request on top.
        QVERIFY(sheet->rows().size() >= 4);
        QCOMPARE(sheet->rows().at(0).kind, staff_self_service::SheetRow::Kind::parentInbox);
        QCOMPARE(sheet->rows().at(0).parent.id, 4);
        // Neighbouring rows are compared, which proves the order of the whole list; equal keys are
        // allowed.
        for (int i = 1; i < sheet->rows().size(); ++i)
            QVERIFY(sheet->rows().at(i - 1).sortKey >= sheet->rows().at(i).sortKey);
        shot(u"staff_messages_sheet_manager"_s);

        visibleChild<QPushButton>(sheet, u"ApproveEventRequest"_s)->click();
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleChild(nav(), u"EventApprovalDialog"_s)));
        // The fields share one name and are told apart by their order in the dialog: title, date,
        // start time.
        const QList<QLineEdit *> fields = dialog->findChildren<QLineEdit *>(u"DialogField"_s);
        // Title and date come filled in from the parent's request; only the time is left to enter.
        QCOMPARE(fields.at(0)->text(), u"בוקר הורים בגן"_s);
        QCOMPARE(fields.at(1)->text(), day(1));
        // The spaces around the time must be gone from the request body checked below.
        fields.at(2)->setText(u" 10:30 "_s);
        shot(u"staff_messages_approve"_s);
        confirmDialog(u"EventApprovalDialog"_s);
        QTRY_COMPARE(requestsTo(u"POST"_s, u"/messages/4/approve-event-request"_s).size(), 1);
        // The untouched title and date are sent along with the time, so the body is complete and
        // not just the change.
        QCOMPARE(
            requestsTo(u"POST"_s, u"/messages/4/approve-event-request"_s).at(0).value(u"body"_s).toObject(),
            (QJsonObject{{u"title"_s, u"בוקר הורים בגן"_s}, {u"event_date"_s, day(1)}, {u"start_time"_s, u"10:30"_s}}));
        // Tomorrow already has the seed's party.
        QTRY_COMPARE(lastSnack(), u"האירוע נוסף ליומן. שים לב: באותו יום כבר היו 1 אירוע/ים."_s);
        // Once approved and reloaded, the request must not offer approval again, which would add
        // the event twice.
        QTRY_VERIFY(!sheet->isLoading() && !visibleChild(sheet, u"ApproveEventRequest"_s));

        // A parent's unread message is marked read by the management with a tap.
        QWidget *unread = visibleChild(sheet, u"UnreadParentMessageRow"_s);
        QVERIFY(unread);
        // mouseClick aims at the centre by default; this point near the top left corner hits the
        // row itself and not something placed in its middle.
        QTest::mouseClick(unread, Qt::LeftButton, {}, QPoint(10, 10));
        // Either message 5 or message 4 may be the first unread row found, so the two counts are
        // added up: one tap marks one message.
        QTRY_COMPARE(requestsTo(u"POST"_s, u"/messages/5/manager-read"_s).size()
                         + requestsTo(u"POST"_s, u"/messages/4/manager-read"_s).size(),
                     1);
    }

    void messagesScreenTabsLoadOnceAndSearch()
    {
        signIn(kStaff);
        auto *screen = new EmployeeMessagesScreen(auth());
        showWindow();
        nav()->push(screen, RouteSettings(u"/employee-messages"_s));
        // The composer's tab first; the lists wait until they are opened.
        QCOMPARE(screen->currentTab(), 0);
        // Creating the screen must not load the lists; each tab fetches when it is first selected.
        QVERIFY(requestsTo(u"GET"_s, u"/messages/inbox"_s).isEmpty());
        screen->selectTab(1);
        QTRY_VERIFY(!screen->inboxTab()->isLoading());
        QCOMPARE(requestsTo(u"GET"_s, u"/messages/inbox"_s).at(0).value(u"query"_s).toObject(),
                 (QJsonObject{{u"limit"_s, u"100"_s}, {u"offset"_s, u"0"_s}}));
        // All three rows are shown before any search. The blank search below has to get back to
        // this number.
        QCOMPARE(screen->inboxTab()->shownCount(), 3);
        QCOMPARE(texts(screen->inboxTab(), u"ParsedCodeChip"_s), QStringList{u"קוד 1"_s});
        shot(u"staff_messages_inbox"_s);

        // A phone number, a word from the text, only spaces, and a text that occurs nowhere. The
        // spaces count as no search and show all three rows. The last case must stay the one
        // without a hit, because the label checked after the loop depends on it.
        const struct {
            QString search;
            int found;
        } searches[] = {{u"0541000002"_s, 1}, {u"SURE"_s, 1}, {u"   "_s, 3}, {u"אין כזה"_s, 0}};
        for (const auto &search : searches) {
            screen->inboxTab()->searchField()->setText(search.search);
            // Checked without waiting: the search filters the rows already held, as soon as the
            // text changes.
            QCOMPARE(screen->inboxTab()->shownCount(), search.found);
        }
        QCOMPARE(screen->inboxTab()->stateLabel()->text(), u"לא נמצאו תגובות התואמות לחיפוש"_s);
        visibleChild<QToolButton>(screen, u"InboxSearchClear"_s)->click();
        QCOMPARE(screen->inboxTab()->searchField()->text(), QString());

        screen->selectTab(2);
        QTRY_VERIFY(!screen->outboxTab()->isLoading());
        // One chip for each of the four outbox rows, in the order of the list: read, delivered,
        // failed, queued.
        QCOMPARE(texts(screen->outboxTab(), u"StatusChip"_s),
                 (QStringList{u"נקרא"_s, u"נמסר"_s, u"נכשל"_s, u"בתור"_s}));
        // No name: the phone stands for the recipient.
        QVERIFY(screen->outboxTab()->findChildren<QWidget *>(u"RowTitle"_s).size() == 4);
        shot(u"staff_messages_outbox"_s);
        // The wide layout is only for the pictures. The window goes back to 500 by 900, so the
        // steps after it run at the same size with or without pictures.
        if (!qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR")) {
            window->root->resize(1400, 900);
            shot(u"staff_messages_outbox_wide"_s);
            window->root->resize(500, 900);
        }
        // Goes back and forth between the loaded tabs; the counts below must stay at one, since a
        // tab keeps what it has loaded.
        screen->selectTab(1);
        screen->selectTab(2);
        screen->selectTab(0);
        shot(u"staff_messages_compose"_s);
        QCOMPARE(screen->inboxTab()->loadCount(), 1);
        QCOMPARE(screen->outboxTab()->loadCount(), 1);
        QCOMPARE(requestsTo(u"GET"_s, u"/messages/outbox"_s).size(), 1);

        // A failure shows in place of the list, in that tab only.
        BackendFault fault;
        fault.method = u"GET"_s;
        fault.pathPrefix = u"/messages/outbox"_s;
        fault.status = 500;
        fault.body = QJsonObject{
            {u"code"_s, u"boom"_s}, {u"message"_s, u"תקלה"_s}, {u"data"_s, QJsonObject{{u"status"_s, 500}}}};
        QVERIFY(backend->setFault(fault));
        // Selecting the tab again would not fetch, so the load is started directly to meet the
        // fault.
        runTask(screen->outboxTab()->load());
        QVERIFY(screen->outboxTab()->stateLabel()->text().startsWith(u"שגיאה: "_s));
        // The error is kept for each tab on its own, so the inbox remains without one.
        QCOMPARE(screen->inboxTab()->errorText(), QString());
    }

    void incidentReportChecksAndSends()
    {
        signIn(kStaff);
        showWindow();
        auto *sheet = openSheet(new IncidentReportSheet(auth()), u"/incident"_s);
        // The child picker gets its entries from the backend; its first one, for no particular
        // child, is index 0.
        QTRY_VERIFY(!sheet->isLoadingChildren());
        QCOMPARE(sheet->childPicker()->itemText(0), u"ללא ילד ספציפי"_s);
        shot(u"staff_incident_sheet"_s);

        sheet->description()->setPlainText(u"   "_s);
        sheet->sendButton()->click();
        // Compared without waiting, as the blank description is refused within the click and no
        // request is made.
        QCOMPARE(lastSnack(), u"חובה למלא תיאור האירוע"_s);
        QVERIFY(requestsTo(u"POST"_s, u"/employee/incident-report"_s).isEmpty());

        // Only "inapp" left stays when tapped; then whatsapp and push come after it.
        // The chips are drawn again after every tap.
        const auto tap = [sheet](const QString &name) {
            StaffTile *chip = nullptr;
            QTRY_VERIFY((chip = visibleChild<StaffTile>(sheet, name)));
            chip->click();
        };
        // Push and inapp are on at first. Tapping push leaves inapp alone; tapping inapp changes
        // nothing, as one channel must remain; whatsapp and then push are added behind it.
        for (const QString &key : {u"push"_s, u"inapp"_s, u"whatsapp"_s, u"push"_s})
            tap(u"IncidentChannel_"_s + key);
        // The order is the order of switching on, and both the request and the snack follow it.
        QCOMPARE(sheet->channels().keys(), (QStringList{u"inapp"_s, u"whatsapp"_s, u"push"_s}));
        tap(u"IncidentType_safety"_s);
        QCOMPARE(sheet->incidentType(), u"safety"_s);
        sheet->childPicker()->setCurrentIndex(2); // the second child
        sheet->childPicker()->setCurrentIndex(0); // and back to none
        sheet->description()->setPlainText(u"  השער נשאר פתוח  "_s);
        sheet->sendButton()->click();
        // Set within the click, before any answer, so the sheet counts as submitting from the
        // start.
        QVERIFY(sheet->isSubmitting());
        QTRY_COMPARE(lastSnack(), u"דיווח נשלח לכל המנהלים (inapp + whatsapp + push)"_s);
        // The exact comparison also proves that no child is named: picking one and going back to
        // the first entry leaves no trace in the body.
        QCOMPARE(requestsTo(u"POST"_s, u"/employee/incident-report"_s).at(0).value(u"body"_s).toObject(),
                 (QJsonObject{{u"incident_type"_s, u"safety"_s},
                              {u"description"_s, u"השער נשאר פתוח"_s},
                              {u"channels"_s, QJsonArray{u"inapp"_s, u"whatsapp"_s, u"push"_s}}}));
        QTRY_VERIFY(!visibleChild(nav(), u"IncidentReportSheet"_s));
    }

    void dailySummaryOfAWorkedDay()
    {
        signIn(kStaff);
        // Clocked in and out today through the backend.
        const QString token = *auth()->token();
        // Sent straight to the backend before the sheet exists, so that its first load already
        // finds both marks. The clock-in has to come first to make a worked day.
        QCOMPARE(backend->send("POST", u"/employee/clock-in"_s, QJsonObject{}, token).status, 200);
        QCOMPARE(backend->send("POST", u"/employee/clock-out"_s, QJsonObject{}, token).status, 200);
        showWindow();
        auto *sheet = openSheet(new DailyReportSheet(auth()), u"/daily-report"_s);
        QTRY_VERIFY(!sheet->isLoading());
        QCOMPARE(sheet->summary().records.size(), 2);
        // The real clock time varies from run to run, so only the length is checked, five
        // characters as in "07:30".
        QCOMPARE(sheet->summary().firstEntry.size(), 5);
        // The dash stands for a missing time; after the clock-out there must be a real one.
        QVERIFY(sheet->summary().lastExit != u"—"_s);
        QCOMPARE(sheet->journalCount(), 1);
        QCOMPARE(sheet->messagesCount(), 2); // the outbox's two of today
        const QJsonObject journalQuery =
            requestsTo(u"GET"_s, u"/employee/unified-journal"_s).at(0).value(u"query"_s).toObject();
        // Both ends of the range are today, which limits the journal to a single day.
        QCOMPARE(journalQuery,
                 (QJsonObject{{u"date_from"_s, day()}, {u"date_to"_s, day()}, {u"list_order"_s, u"oldest_first"_s}}));
        shot(u"staff_daily_report"_s);
        if (!qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR")) {
            window->root->resize(1400, 900);
            shot(u"staff_daily_report_wide"_s);
            window->root->resize(500, 900);
        }

        // The day before has no marks: the empty card leads to the quick attendance sheet.
        visibleChild<QToolButton>(sheet, u"DailyReportPreviousDay"_s)->click();
        QTRY_VERIFY(!sheet->isLoading());
        QCOMPARE(sheet->selectedDay(), QDate::currentDate().addDays(-1));
        // The first entry falls back to the dash, so yesterday does not keep today's time.
        QCOMPARE(sheet->summary().firstEntry, u"—"_s);
        QVERIFY(visibleChild(sheet, u"DayEmptyCard"_s));
        shot(u"staff_daily_report_empty"_s);
        visibleChild<QPushButton>(sheet, u"DailyReportMarkNow"_s)->click();
        QTRY_VERIFY(visibleChild(nav(), u"MarkAttendanceSheet"_s));
        // The summary closes as the attendance sheet opens, so the two are not stacked.
        QTRY_VERIFY(!visibleChild(nav(), u"DailyReportSheet"_s));
    }

    void dailySummaryKeepsToTheDayChosenLast()
    {
        signIn(kStaff);
        // Today's answer comes late, after the day before was chosen and shown.
        BackendFault slow;
        slow.method = u"GET"_s;
        slow.pathPrefix = u"/employee/attendance-history"_s;
        // Only the first load's history request is meant to be held back; the one for the day
        // before should overtake it.
        slow.delayMs = 1500;
        QVERIFY(backend->setFault(slow));
        showWindow();
        auto *sheet = openSheet(new DailyReportSheet(auth()), u"/daily-report"_s);
        // Lets the first request go out before the day changes. Without the pause the delay might
        // fall on the second load and the case would not be tested.
        QTest::qWait(200);
        sheet->moveDay(-1);
        // Each of the two loads asks for the outbox once, so two requests mean that the overtaken
        // load has got that far as well. The timeout leaves room for its delay.
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(u"GET"_s, u"/messages/outbox"_s).size(), 2, 8000);
        QTRY_VERIFY(!sheet->isLoading());
        QTest::qWait(200);
        QCOMPARE(sheet->selectedDay(), QDate::currentDate().addDays(-1));
        QCOMPARE(sheet->messagesCount(), 1); // yesterday's one, not today's two
    }

    void workJournalLoadsAndAddsOnTop()
    {
        signIn(kStaff);
        auto *screen = new EmployeeWorkJournalScreen(auth());
        showWindow();
        nav()->push(screen, RouteSettings(u"/work-journal"_s));
        QTRY_VERIFY(!screen->isLoading());
        // The journal covers the last 60 days up to today, newest first, while the daily summary
        // asks for the oldest first.
        QCOMPARE(
            requestsTo(u"GET"_s, u"/employee/unified-journal"_s).at(0).value(u"query"_s).toObject(),
            (QJsonObject{{u"date_from"_s, day(-60)}, {u"date_to"_s, day()}, {u"list_order"_s, u"newest_first"_s}}));
        QCOMPARE(screen->entries().size(), 6);
        QCOMPARE(texts(screen, u"JournalEntryChild"_s).size(), 3);
        shot(u"staff_work_journal"_s);
        if (!qEnvironmentVariableIsEmpty("NUVELA_SCREENSHOT_DIR")) {
            window->root->resize(1400, 900);
            shot(u"staff_work_journal_wide"_s);
            window->root->resize(500, 900);
        }

        screen->addButton()->click();
        JournalEntrySheet *sheet = nullptr;
        // Looked up by type alone, without a name, which finds the visible sheet on top of the
        // screen.
        QTRY_VERIFY((sheet = visibleChild<JournalEntrySheet>(nav())));
        QVERIFY(sheet->childPicker());
        // A title typed under "כללי" stays while "other" shows its own field.
        sheet->titleField()->setText(u"כותרת"_s);
        sheet->typePicker()->setCurrentIndex(sheet->typePicker()->findData(u"other"_s));
        QVERIFY(!sheet->titleField()->isVisible());
        QVERIFY(sheet->freeLabelField()->isVisible());
        // The draft keeps the title although its field is hidden, so changing the type back does
        // not lose it.
        QCOMPARE(sheet->draft().title, u"כותרת"_s);
        shot(u"staff_work_journal_add"_s);
        sheet->saveButton()->click(); // "other" without label or content goes as "אחר"
        QTRY_COMPARE(requestsTo(u"POST"_s, u"/employee/staff-worklog"_s).size(), 1);
        const QJsonObject body = requestsTo(u"POST"_s, u"/employee/staff-worklog"_s).at(0).value(u"body"_s).toObject();
        // The title kept from the other type is not sent: with "other" and no label the title
        // falls back to the type's own name.
        QCOMPARE(body.value(u"title"_s).toString(), u"אחר"_s);
        QCOMPARE(body.value(u"custom_type_label"_s).toString(), QString());
        // With no child chosen the key is left out altogether instead of being sent empty.
        QVERIFY(!body.contains(u"child_id"_s));
        QTRY_COMPARE(lastSnack(), u"נשמר"_s);
        // Six entries and the new one. It is put on top from here, which the single journal
        // request below confirms.
        QCOMPARE(screen->entries().size(), 7);
        QCOMPARE(screen->entries().at(0).value(u"title"_s).toString(), u"אחר"_s);
        QCOMPARE(requestsTo(u"GET"_s, u"/employee/unified-journal"_s).size(), 1); // no reload

        // Neither title nor content: refused here, nothing sent.
        QCOMPARE(runTask(screen->submitNewEntry(staff_self_service::JournalDraft{})).value, std::optional<bool>(false));
        QCOMPARE(lastSnack(), u"נא למלא לפחות כותרת או תוכן"_s);
        QCOMPARE(requestsTo(u"POST"_s, u"/employee/staff-worklog"_s).size(), 1);
    }

    // A text the backend refuses for its length: the sheet stays open with
    // everything typed and says why; what is saved afterwards is kept whole.
    void aRefusedEntryKeepsTheSheetAndItsText()
    {
        signIn(kStaff);
        auto *screen = new EmployeeWorkJournalScreen(auth());
        showWindow();
        nav()->push(screen, RouteSettings(u"/work-journal"_s));
        QTRY_VERIFY(!screen->isLoading());
        // Counted first, so the checks below hold whatever number of entries the backend starts
        // with.
        const qsizetype before = screen->entries().size();
        screen->addButton()->click();
        // The sheet is deleted after a successful save; the guarded pointer turns null then, and
        // this is what the test waits for later.
        QPointer<JournalEntrySheet> sheet;
        QTRY_VERIFY((sheet = visibleChild<JournalEntrySheet>(nav())));
        // 14 characters repeated 244 times make 3,416. The last one is a space, so the trimmed
        // text has 3,415.
        const QString tooLong = QString(u"יום ארוך בגן. "_s).repeated(244); // 3,416 characters
        sheet->titleField()->setText(u"סיכום יום"_s);
        sheet->contentField()->setPlainText(tooLong);
        sheet->saveButton()->click();
        // The message counts the text after trimming, 3,415 characters here, not the 3,416 typed.
        QTRY_COMPARE(lastSnack(),
                     u"שגיאה: הטקסט ארוך מדי (%1 תווים). אפשר לשמור עד 2000 תווים."_s.arg(tooLong.trimmed().size()));
        QTRY_VERIFY(!sheet->isSaving());
        QVERIFY(sheet && sheet->isVisible());
        // The field keeps the text exactly as typed, with the space at its end, so nothing has to
        // be entered again.
        QCOMPARE(sheet->contentField()->toPlainText(), tooLong);
        QCOMPARE(sheet->titleField()->text(), u"סיכום יום"_s);
        // A refused entry must not be put on top of the list either.
        QCOMPARE(screen->entries().size(), before);
        shot(u"staff_work_journal_too_long"_s);

        // 2000 characters are 142 repeats of 14 and the first 12 of the next, which end in a
        // letter. The trim therefore removes nothing, and the text is exactly at the bound, which
        // has to be accepted.
        const QString fits = tooLong.left(2000).trimmed();
        sheet->contentField()->setPlainText(fits);
        sheet->saveButton()->click();
        QTRY_COMPARE(lastSnack(), u"נשמר"_s);
        // Waits for the sheet to be deleted, not just hidden.
        QTRY_VERIFY(!sheet);
        QCOMPARE(screen->entries().size(), before + 1);
        QCOMPARE(screen->entries().at(0).value(u"content"_s).toString(), fits);
        // Read again from the backend, the same text.
        runTask(screen->load());
        QStringList stored;
        // Collecting by title picks this entry out of the others. One match is expected, so the
        // refused attempt must have stored nothing.
        for (const QJsonObject &entry : screen->entries())
            if (entry.value(u"title"_s).toString() == u"סיכום יום"_s)
                stored.append(entry.value(u"content"_s).toString());
        QCOMPARE(stored, QStringList{fits});
    }

    void journalWithoutSessionSaysSo()
    {
        // Nobody is signed in for this case. The screen is the window's root here and is not
        // pushed, and it must end in an error text without a session instead of waiting for a
        // load.
        auto *screen = new EmployeeWorkJournalScreen(auth());
        showWindow(screen);
        QTRY_COMPARE(screen->errorText(), u"לא מחובר"_s);
    }
};

// As the test class with its Q_OBJECT is defined in this source file, its moc output has to be
// included below.
NUVELA_TEST_MAIN(TstStaffMessagesScreens)
#include "tst_staff_messages_screens.moc"
