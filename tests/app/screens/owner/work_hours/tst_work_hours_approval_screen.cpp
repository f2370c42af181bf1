// The owner's monthly work-hours approval screen against a scripted backend
// on the fake clock: the start (period, arguments, what loads), the record
// and the actions each status offers, the sending sheet, dropping a reply
// for an earlier choice, and the timesheet's per-day auto-save with its
// chips, its staff member and the saves sent when the screen closes.

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/owner_screens.h"
#include "screens/owner/work_hours/work_hours_approval_screen.h"
#include "screens/owner/work_hours/work_hours_send_sheet.h"
#include "screens/owner/work_hours/work_hours_timesheet_card.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/pickers/month_year_picker.h"

#include "support/auth_test_fixture.h"
#include "support/navigator_window.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/session_screen_fixture.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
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

// Ids 2 and 3 are active and id 6 has left, so a staff box that shows two entries proves the
// inactive one was filtered out. The ids and names return in the request paths and titles the
// tests compare, so change them together.
QJsonObject staffReply()
{
    const auto person = [](int id, const QString &first, const QString &last, const QString &status) {
        return QJsonObject{
            {u"id"_s, id}, {u"first_name"_s, first}, {u"last_name"_s, last}, {u"employment_status"_s, status}};
    };
    return {{u"success"_s, true},
            {u"employees"_s,
             QJsonArray{person(2, u"דנה"_s, u"אברהם"_s, u"active"_s), person(3, u"שירה"_s, u"מזרחי"_s, u"active"_s),
                        person(6, u"יוסי"_s, u"לשעבר"_s, u"left"_s)}}};
}

// The approval is a QJsonValue and not an object so that a test can pass null for a month that has
// no record. The aggregate defaults to an empty object, and the auto-save test relies on that:
// with no counters here, the record area must take them from the timesheet.
QJsonObject approvalReply(const QString &name, const QJsonValue &approval, const QJsonObject &aggregate = {})
{
    return {{u"success"_s, true},
            {u"employee"_s, QJsonObject{{u"name"_s, name}, {u"external_employee_number"_s, u"1002"_s}}},
            {u"approval"_s, approval},
            {u"aggregate"_s, aggregate}};
}

// The totals are fixed at 21.5 hours and 3 days whatever rows are passed, so they must not be read
// as a sum of hours_json. The status is what the tests vary to see which actions the record
// offers.
QJsonObject approval(const QString &status, const QJsonArray &rows = {})
{
    return {{u"status"_s, status}, {u"hours_json"_s, rows}, {u"total_hours"_s, 21.5}, {u"total_days"_s, 3}};
}

// One time is written without seconds and the other with them on purpose. The draft test expects
// these rows back exactly, so a screen that rewrote "16:00:00" as "16:00" on the way out would
// fail there.
QJsonObject hoursRow(const QString &date)
{
    return {{u"date"_s, date},
            {u"check_in_1"_s, u"08:00"_s},
            {u"check_out_1"_s, u"16:00:00"_s},
            {u"hours"_s, 8},
            {u"status"_s, u"present"_s}};
}

// The default check-in carries seconds, which lets a test see that the field shows "08:00" for
// "08:00:00". Passing another time marks a row as coming from a later reply, as the explicit save
// test does with "06:00".
QJsonObject dayRow(const QString &date, const QString &in = u"08:00:00"_s)
{
    return {{u"date"_s, date},           {u"day_name"_s, u"שני"_s},     {u"is_weekend"_s, false},
            {u"status"_s, u"arrived"_s}, {u"total_minutes"_s, 480},     {u"notes"_s, u""_s},
            {u"check_in_1"_s, in},       {u"check_out_1"_s, u"16:00"_s}};
}

// Two days of 480 minutes make the 16 hours and 2 work days of the summary. Its late_count of 1 is
// what the record's counter shows when the approval reply brings an empty aggregate.
QJsonObject timesheetReply()
{
    return {{u"success"_s, true},
            {u"timesheet"_s, QJsonArray{dayRow(u"2025-12-01"_s), dayRow(u"2025-12-02"_s)}},
            {u"summary"_s, QJsonObject{{u"total_hours"_s, 16}, {u"work_days"_s, 2}, {u"late_count"_s, 1}}}};
}

// Gathers the text of each matching label at any depth below root. Callers compare the whole list,
// so a missing label and an unexpected second one both fail, and an absent label gives an empty
// list instead of a null pointer.
QStringList labelTexts(QWidget *root, const QString &objectName)
{
    QStringList out;
    for (QLabel *label : root->findChildren<QLabel *>(objectName))
        out.append(label->text());
    return out;
}

} // namespace

// Before each test init() signs in an owner with the staff list already loaded, and the test then
// opens the screen itself. Replies are queued before the action that asks for them and are used up
// in that order. Two kinds of time are in play: the fake clock drives the auto-save wait and the
// chip's fading, while the QTRY macros and qWait let real time pass for requests and replies.
class TstWorkHoursApprovalScreen : public QObject, SessionScreenFixture {
    Q_OBJECT

    QPointer<WorkHoursApprovalScreen> screen;

    // The screen is held by a QPointer because popping it destroys it, and the pointer then reads
    // null instead of dangling. Default arguments leave the staff member unchosen and let the
    // screen pick its own period.
    void open(WorkHoursApprovalScreen::Arguments arguments = {}, int width = 500)
    {
        window = std::make_unique<NavigatorWindow>(nullptr, QSize(width, 900));
        screen = new WorkHoursApprovalScreen(arguments, auth.get(), owner.get());
        window->navigator->push(screen, {u"WorkHoursApprovalScreen"_s});
        QVERIFY(QTest::qWaitForWindowExposed(window->root.get()));
        QCoreApplication::processEvents();
    }
    // Adds one for each request where both verb and path match. The verb has to count, because one
    // path can serve a load and a save, as the timesheet path does.
    int requestsTo(const QString &verb, const QString &path) const
    {
        int n = 0;
        for (const RecordedRequest &request : fx->server.requests())
            n += request.verb == verb.toLatin1() && request.apiPath() == path;
        return n;
    }
    // Chooses the staff member and waits for the record.
    void chooseWith(qint64 id, const QJsonObject &reply)
    {
        // The reply is queued first so that it is waiting when the request reaches the server; the
        // other way round the request could arrive with nothing prepared for it.
        fx->server.enqueue(CannedReply::json(200, reply));
        screen->chooseEmployee(id);
        QTRY_VERIFY(!screen->isLoading());
    }
    // A staff member must have been chosen before this is called, since the timesheet is loaded
    // for that person. The day cards are opened so that their fields are visible and can take
    // typing. The recorded requests are dropped at the end, so a caller that counts from here sees
    // its saves and not the load.
    void loadTimesheet()
    {
        WorkHoursTimesheetCard *card = screen->timesheetCard();
        card->setExpanded(true);
        fx->server.enqueue(CannedReply::json(200, timesheetReply()));
        card->loadButton()->click();
        QTRY_COMPARE(card->rows().size(), 2);
        card->dayCard(u"2025-12-01"_s)->setExpanded(true);
        card->dayCard(u"2025-12-02"_s)->setExpanded(true);
        fx->server.clearRequests();
    }
    // A day without a chip gives an empty string, the same as a chip without text, so a test can
    // check that a chip has gone without caring which of the two happened.
    QString chipOf(const QString &date) const
    {
        QLabel *chip = screen->timesheetCard()->saveChip(date);
        return chip ? chip->text() : QString();
    }
    // Key clicks are used and not setText() because QLineEdit emits textEdited for typing but not
    // for a programmatic change. Selecting the old text first makes the first key replace it;
    // otherwise the new time would be added to the old one.
    void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

private Q_SLOTS:
    void initTestCase() { prepareScreens(true); }
    // The clock stands at 15 January 2026 so that the month before lies in another year, which
    // makes the default period a test of the year change too. The staff list is fetched here and
    // its request forgotten, so request counts in the tests start from zero.
    void init()
    {
        startSession();
        fx->clock.setNow(QDateTime(QDate(2026, 1, 15), QTime(9, 0)));
        assumeIdentity(UserType::owner);
        addOwner();
        fx->server.enqueue(CannedReply::json(200, staffReply()));
        QVERIFY(runTask(owner->loadEmployees()).ok());
        fx->server.clearRequests();
    }
    void cleanup() { endSession(); }

    void openedBare()
    {
        open();
        // The default period is the previous month: from January 2026 the month steps back to 12
        // and the year must step back with it to 2025.
        QCOMPARE(screen->year(), 2025);
        QCOMPARE(screen->month(), 12);
        QCOMPARE(screen->periodPicker()->monthBox()->currentText(), u"דצמבר"_s);
        QCOMPARE(screen->periodPicker()->yearBox()->count(), 6);
        QCOMPARE(screen->periodPicker()->yearBox()->itemText(0), u"2024"_s);
        QCOMPARE(screen->appBar()->titleLabel()->text(), u"אישור שעות חודשי"_s);
        QVERIFY(!screen->selectedEmployeeId());
        QVERIFY(screen->refreshButton()->isHidden());
        QCOMPARE(labelTexts(screen->recordArea(), u"WorkHoursChooseStaffText"_s),
                 QStringList{u"בחר עובד/ת להצגת דוח שעות"_s});
        // The active staff members only.
        QCOMPARE(screen->staffBox()->count(), 2);
        // A QComboBox without placeholder text selects its first item when it is filled, so index
        // -1 shows that no staff member is chosen on the user's behalf.
        QCOMPARE(screen->staffBox()->currentIndex(), -1);
        QCOMPARE(screen->timesheetCard()->hintLabel()->text(), u"בחרו עובד/ת כדי לטעון גיליון"_s);
        // A request that was started by mistake needs a moment to reach the server. Without this
        // wait the zero count below could pass before it arrived.
        QTest::qWait(50);
        QCOMPARE(fx->server.count(), 0);
        saveShot(window->root.get(), u"work_hours_1_bare_500"_s);
    }

    // With a staff member and a month: that month's timesheet after the
    // first frame, the record only on "רענון נתוני אישור".
    void openedForAStaffMember()
    {
        // The reply must be queued before open(), because with these arguments the screen starts
        // the timesheet load by itself. November is not the default month, so the query checked
        // below shows that the argument was used and not the clock.
        fx->server.enqueue(CannedReply::json(200, timesheetReply()));
        open({2, 2025, 11});
        QTRY_COMPARE(fx->server.count(), 1);
        QCOMPARE(fx->server.last().apiPath(), u"/owner/employees/2/timesheet"_s);
        QCOMPARE(fx->server.last().queryValue(u"month"_s), u"11"_s);
        QCOMPARE(fx->server.last().queryValue(u"year"_s), u"2025"_s);
        QTRY_COMPARE(screen->timesheetCard()->rows().size(), 2);
        QTest::qWait(50);
        QCOMPARE(fx->server.count(), 1);
        QVERIFY(!screen->approvalData());
        QCOMPARE(screen->staffBox()->currentText(), u"דנה אברהם"_s);
        // The approval is null here, yet approvalData() must hold a value afterwards: it keeps the
        // whole reply, so having data means that a reply was loaded, not that a report exists.
        fx->server.enqueue(CannedReply::json(200, approvalReply(u"דנה אברהם"_s, QJsonValue::Null)));
        QVERIFY(screen->refreshButton()->isVisible());
        screen->refreshButton()->click();
        QTRY_VERIFY(screen->approvalData().has_value());
        QCOMPARE(fx->server.last().apiPath(), u"/owner/employees/2/work-hours-approval"_s);
    }

    // The chosen person stays in the box although the search does not match her, in front of the
    // one match, which makes two entries. The second search has spaces around it that must be
    // ignored, and it matches the chosen person herself, who is then listed once and not twice.
    void searchKeepsTheChosenFirst()
    {
        open();
        chooseWith(3, approvalReply(u"שירה מזרחי"_s, QJsonValue::Null));
        screen->searchField()->setText(u"דנ"_s);
        QCOMPARE(screen->staffBox()->count(), 2);
        QCOMPARE(screen->staffBox()->itemText(0), u"שירה מזרחי"_s);
        QCOMPARE(screen->staffBox()->currentText(), u"שירה מזרחי"_s);
        screen->searchField()->setText(u"  מזר "_s);
        QCOMPARE(screen->staffBox()->count(), 1);
    }

    // No report yet: the record says so and offers only the sending.
    void aMonthWithoutAReport()
    {
        open();
        // Rows are present although the status is "none", so the missing draft button below
        // follows from the status and not from an empty month. The aggregate mixes a number with a
        // numeric string: late_count 2 gives a counter, while sick_count "0" must be read as zero
        // and left out.
        chooseWith(2,
                   approvalReply(u"דנה אברהם"_s, approval(u"none"_s, {hoursRow(u"2025-12-01"_s)}),
                                 QJsonObject{{u"late_count"_s, 2}, {u"sick_count"_s, u"0"_s}}));
        QCOMPARE(labelTexts(screen->recordArea(), u"WorkHoursStatusTitle"_s), QStringList{u"דנה אברהם — דצמבר 2025"_s});
        QCOMPARE(labelTexts(screen->recordArea(), u"WorkHoursStatusChip"_s), QStringList{u"לא נשלח"_s});
        QCOMPARE(labelTexts(screen->recordArea(), u"WorkHoursCounterText"_s), QStringList{u"איחורים: 2"_s});
        QCOMPARE(labelTexts(screen->recordArea(), u"WorkHoursEmployeeNumber"_s), QStringList{u"מספר עובד: 1002"_s});
        QVERIFY(!screen->actionButton(u"שמור טיוטה"_s));
        QVERIFY(screen->actionButton(u"שלח לאישור עובד"_s));
        saveShotShowing(window->root.get(), screen->actionButton(u"שלח לאישור עובד"_s), u"work_hours_2_record_500"_s);

        // A failed reload: the record is gone and the bar says why.
        fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"code"_s, u"db"_s}, {u"message"_s, u"תקלה"_s}}));
        screen->refreshButton()->click();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(!screen->approvalData());
        // Compared by its beginning, because the bar goes on with the details of the error after
        // this fixed text.
        QVERIFY(bridge->snacks.last().startsWith(u"שגיאה בטעינה: "_s));
    }

    void draftSavesItsRowsUnchanged()
    {
        open();
        const QJsonArray rows{hoursRow(u"2025-12-01"_s), hoursRow(u"2025-12-02"_s)};
        chooseWith(2, approvalReply(u"דנה אברהם"_s, approval(u"draft"_s, rows)));
        QPushButton *draft = screen->actionButton(u"שמור טיוטה"_s);
        QVERIFY(draft);
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        // Saving a draft is followed by a reload of the record, so a second reply must be ready
        // behind the answer to the save.
        fx->server.enqueue(CannedReply::json(200, approvalReply(u"דנה אברהם"_s, approval(u"draft"_s, rows))));
        draft->click();
        // Waiting for the second GET comes first, because isLoading() could still be false between
        // the save's answer and the start of the reload. The requests are then GET, POST, GET,
        // which is why the save is read at index 1.
        QTRY_COMPARE(requestsTo(u"GET"_s, u"/owner/employees/2/work-hours-approval"_s), 2);
        QTRY_VERIFY(!screen->isLoading());
        const RecordedRequest &post = fx->server.at(1);
        QCOMPARE(post.apiPath(), u"/owner/employees/2/work-hours-approval/draft"_s);
        QCOMPARE(post.queryValue(u"month"_s), u"12"_s);
        QCOMPARE(post.json.toObject().value(u"hours_json"_s).toArray(), rows);
        QVERIFY(bridge->snacks.contains(u"טיוטה נשמרה"_s));
    }

    // The staff member signed: "חתימת מנהל" waits for the tick, and every
    // reload takes the tick away.
    void theManagersSignatureNeedsTheTick()
    {
        open();
        chooseWith(2, approvalReply(u"דנה אברהם"_s, approval(u"employee_signed"_s, {hoursRow(u"2025-12-01"_s)})));
        QPushButton *sign = screen->actionButton(u"חתימת מנהל"_s);
        QVERIFY(sign && !sign->isEnabled());
        screen->confirmBox()->click();
        QVERIFY(screen->managerConfirmed());
        QVERIFY(sign->isEnabled());
        saveShotShowing(window->root.get(), sign, u"work_hours_3_signature_500"_s);
        // The status stays "employee_signed", so the signature is still on offer after the reload
        // and the lost tick is the one reason for the button to be disabled. The button is looked
        // up by its text again instead of trusting the earlier pointer.
        fx->server.enqueue(CannedReply::json(200, approvalReply(u"דנה אברהם"_s, approval(u"employee_signed"_s))));
        screen->refreshButton()->click();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(!screen->managerConfirmed());
        QVERIFY(!screen->confirmBox()->isChecked());
        QVERIFY(!screen->actionButton(u"חתימת מנהל"_s)->isEnabled());

        screen->confirmBox()->click();
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        fx->server.enqueue(CannedReply::json(200, approvalReply(u"דנה אברהם"_s, approval(u"manager_signed"_s))));
        // This forgets the requests recorded so far and leaves the two queued replies in place, so
        // the signature is request 0 and the reload is request 1.
        fx->server.clearRequests();
        screen->actionButton(u"חתימת מנהל"_s)->click();
        QTRY_COMPARE(fx->server.count(), 2);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(fx->server.at(0).apiPath(), u"/owner/employees/2/work-hours-approval/sign"_s);
        // The whole object is compared, so an additional key in the signature's body would fail as
        // well as a missing one.
        QCOMPARE(fx->server.at(0).json.toObject(), (QJsonObject{{u"year"_s, 2025}, {u"month"_s, 12}}));
        QVERIFY(bridge->snacks.contains(u"המנהל חתם על דוח השעות בהצלחה"_s));
        QVERIFY(screen->actionButton(u"שלח לרואה חשבון"_s));
    }

    // The sheet takes the daycare's channels; none chosen sends nothing; a
    // channel that failed makes the bar amber.
    void sendingForSignature()
    {
        open();
        chooseWith(2, approvalReply(u"דנה אברהם"_s, approval(u"none"_s)));
        fx->server.clearRequests();
        // Each channel shows one rule. Push has its master on and no preference of its own, so it
        // starts on. Sms has its master on but is disabled for this kind of message, so it starts
        // off. Whatsapp is off at the master, and email's master is the number 1, which does not
        // count as true and leaves it off.
        fx->server.enqueue(CannedReply::json(
            200,
            QJsonObject{
                {u"masters"_s,
                 QJsonObject{{u"push"_s, true}, {u"sms"_s, true}, {u"whatsapp"_s, false}, {u"email"_s, 1}}},
                {u"prefs"_s,
                 QJsonObject{
                     {u"sms"_s, QJsonObject{{u"report_review_request"_s, QJsonObject{{u"enabled"_s, false}}}}}}}}));
        screen->actionButton(u"שלח לאישור עובד"_s)->click();
        WorkHoursSendSheet *sheet = nullptr;
        // The assignment sits inside the condition so that the search is repeated until the sheet
        // exists, and the pointer found is kept for the steps below. The additional parentheses
        // mark the assignment as intended.
        QTRY_VERIFY((sheet = window->root->findChild<WorkHoursSendSheet *>()));
        QTRY_VERIFY(!sheet->isOn(u"sms"_s));
        QVERIFY(sheet->isOn(u"push"_s));
        QVERIFY(!sheet->isOn(u"whatsapp"_s) && !sheet->isOn(u"email"_s));
        QCOMPARE(fx->server.last().apiPath(), u"/owner/channel-preferences"_s);
        sheet->copyPanel()->setExpanded(true);
        saveShot(window->root.get(), u"work_hours_4_sending_sheet_500"_s);

        // Push was the one channel that was on, so this click leaves none. The send button must
        // then answer with a bar, keep the sheet open and leave the request count at 1, the
        // preferences load.
        sheet->chip(u"push"_s)->click();
        sheet->sendButton()->click();
        QCOMPARE(bridge->snacks.last(), u"נא לבחור לפחות ערוץ אחד"_s);
        QCOMPARE(fx->server.count(), 1);
        QVERIFY(sheet->isVisible());

        sheet->chip(u"push"_s)->click();
        sheet->chip(u"sms"_s)->click();
        // An address of spaces must count as no address: the body compared below has just the
        // year, the month and the channels, with no key for an email.
        sheet->emailField()->setText(u"   "_s);
        fx->server.enqueue(
            CannedReply::json(200,
                              QJsonObject{{u"success"_s, true},
                                          {u"notifications"_s, QJsonObject{{u"push"_s, true}, {u"sms"_s, false}}}}));
        fx->server.enqueue(CannedReply::json(200, approvalReply(u"דנה אברהם"_s, approval(u"pending_employee"_s))));
        sheet->sendButton()->click();
        // The three requests are the preferences, the sending and the reload of the record, so the
        // sending is read at index 1.
        QTRY_COMPARE(fx->server.count(), 3);
        QTRY_VERIFY(!screen->isLoading());
        const QJsonObject body = fx->server.at(1).json.toObject();
        QCOMPARE(body,
                 (QJsonObject{{u"year"_s, 2025}, {u"month"_s, 12}, {u"channels"_s, QJsonArray{u"push"_s, u"sms"_s}}}));
        // The bridge keeps texts, kinds and durations in parallel lists. The position is searched
        // for and not taken as the last, and the same index then gives this bar's colour and
        // duration.
        const int bar = int(bridge->snacks.indexOf(u"דוח שעות נשלח לעובד לחתימה • שודר: push • נכשל: sms"_s));
        QVERIFY(bar >= 0);
        QCOMPARE(bridge->kinds.at(bar), SnackKind::warning);
        QCOMPARE(bridge->durations.at(bar), std::chrono::milliseconds(5000));
        QCOMPARE(labelTexts(screen->recordArea(), u"WorkHoursNoticeText"_s), QStringList{u"ממתין לחתימת עובד"_s});
        QVERIFY(screen->actionButton(u"שלח שוב"_s));
    }

    // Choosing another staff member while a load runs: the earlier reply
    // is dropped and the page shows the current choice.
    void anEarlierChoicesReplyIsDropped()
    {
        open();
        fx->server.enqueue(CannedReply::json(200, approvalReply(u"דנה אברהם"_s, approval(u"draft"_s))).delayed(400));
        screen->chooseEmployee(2);
        fx->server.enqueue(CannedReply::json(200, approvalReply(u"שירה מזרחי"_s, approval(u"none"_s))));
        // The first request must have reached the server before the second choice is made.
        // Otherwise the delayed reply might not go to staff member 2, and nothing would arrive
        // late.
        QTRY_COMPARE(fx->server.count(), 1);
        screen->chooseEmployee(3);
        QTRY_COMPARE(fx->server.count(), 2);
        // The first reply is held back 400 ms, so 600 ms gives it time to arrive after the second
        // one. Checking earlier would pass even if the late reply then replaced the record.
        QTest::qWait(600);
        QVERIFY(!screen->isLoading());
        QCOMPARE(screen->approvalData()->value(u"employee"_s).toObject().value(u"name"_s).toString(), u"שירה מזרחי"_s);
        QCOMPARE(labelTexts(screen->recordArea(), u"WorkHoursStatusTitle"_s),
                 QStringList{u"שירה מזרחי — דצמבר 2025"_s});
    }

    // Three edits within the wait send one request 800 ms after the last;
    // the chip shows the way; a status choice sends at once.
    void aDaysEditsAreSavedByThemselves()
    {
        open();
        chooseWith(2, approvalReply(u"דנה אברהם"_s, approval(u"none"_s)));
        loadTimesheet();
        WorkHoursTimesheetCard *card = screen->timesheetCard();
        QCOMPARE(card->timeField(u"2025-12-01"_s, u"check_in_1"_s)->text(), u"08:00"_s);
        QCOMPARE(card->subtitleLabel()->text(), u"סה\"כ שעות מהנוכחות: 16 (2 ימים עם שעות)"_s);
        // The timesheet's counters stand in for the record's missing ones.
        QCOMPARE(labelTexts(screen->recordArea(), u"WorkHoursCounterText"_s), QStringList{u"איחורים: 1"_s});

        // The spaces around this time must be gone in the saved row, which has "07:30". The next
        // field's "0830" is sent as typed, without a colon being put in.
        type(card->timeField(u"2025-12-01"_s, u"check_in_1"_s), u" 07:30 "_s);
        fx->clock.advance(300);
        type(card->timeField(u"2025-12-01"_s, u"check_out_1"_s), u"0830"_s);
        fx->clock.advance(300);
        card->notesField(u"2025-12-01"_s)->setPlainText(u"ערב"_s);
        QCOMPARE(chipOf(u"2025-12-01"_s), u"ממתין…"_s);
        // The edits come at 0, 300 and 600 ms and each restarts the wait, so the save is due at
        // 1400 ms. This step reaches 1399 ms, where nothing may have been sent, and the single
        // millisecond further down reaches 1400. A wait that was not restarted would have sent at
        // 800.
        fx->clock.advance(799);
        QTest::qWait(30);
        QCOMPARE(fx->server.count(), 0);
        // The delay holds the answer back long enough for the chip to be seen in its saving state
        // before it turns to saved.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}).delayed(150));
        fx->clock.advance(1);
        QTRY_COMPARE(fx->server.count(), 1);
        QCOMPARE(chipOf(u"2025-12-01"_s), u"שומר…"_s);
        const RecordedRequest &post = fx->server.last();
        QCOMPARE(post.apiPath(), u"/owner/employees/2/timesheet"_s);
        const QJsonArray rows = post.json.toObject().value(u"timesheet"_s).toArray();
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        // QJsonObject returns its keys sorted, so this list is alphabetical. It pins what a save
        // carries: the date, three pairs of times, the notes and the status, but not the day name
        // or the minutes that came with the row.
        QCOMPARE(row.keys(),
                 (QStringList{u"check_in_1"_s, u"check_in_2"_s, u"check_in_3"_s, u"check_out_1"_s, u"check_out_2"_s,
                              u"check_out_3"_s, u"date"_s, u"notes"_s, u"status"_s}));
        QCOMPARE(row.value(u"check_in_1"_s).toString(), u"07:30"_s);
        QCOMPARE(row.value(u"check_out_1"_s).toString(), u"0830"_s);
        QCOMPARE(row.value(u"notes"_s).toString(), u"ערב"_s);
        QTRY_COMPARE(chipOf(u"2025-12-01"_s), u"נשמר"_s);
        saveShotShowing(window->root.get(), card->saveChip(u"2025-12-01"_s), u"work_hours_5_timesheet_500"_s);
        fx->clock.advance(1600);
        QCOMPARE(chipOf(u"2025-12-01"_s), QString());

        // A status choice while the wait runs: one request at once, none from the wait.
        type(card->timeField(u"2025-12-02"_s, u"check_in_1"_s), u"09:00"_s);
        fx->server.clearRequests();
        // The save is answered with an error, so one step covers both the immediate sending and
        // the failure chip, which must appear on this day and not on the other.
        fx->server.enqueue(CannedReply::json(500, QJsonObject{{u"code"_s, u"db"_s}, {u"message"_s, u"x"_s}}));
        QComboBox *status = card->statusBox(u"2025-12-02"_s);
        status->setCurrentIndex(status->findData(u"sick"_s));
        // setCurrentIndex() does not emit activated, which QComboBox keeps for a choice made by
        // the user. The test therefore emits it by hand.
        Q_EMIT status->activated(status->currentIndex());
        QTRY_COMPARE(fx->server.count(), 1);
        QCOMPARE(
            fx->server.last().json.toObject().value(u"timesheet"_s).toArray().first().toObject().value(u"status"_s),
            QJsonValue(u"sick"_s));
        QTRY_COMPARE(chipOf(u"2025-12-02"_s), u"שגיאה"_s);
        QCOMPARE(chipOf(u"2025-12-01"_s), QString());
        QVERIFY(card->dayCard(u"2025-12-02"_s)->subtitleLabel()->text().startsWith(u"סטטוס: מחלה"_s));
        // This goes well past the 800 ms wait that the typed time had started. The count must stay
        // at 1, which shows that the status choice cancelled that wait and did not just send ahead
        // of it.
        fx->clock.advance(2000);
        QTest::qWait(30);
        QCOMPARE(fx->server.count(), 1);
        QVERIFY(!bridge->snacks.contains(u"שגיאה בשמירת גיליון: "_s));
    }

    // A day's save goes out for the staff member whose row it is, also when
    // another was chosen meanwhile, and also when the screen closes first.
    void waitingSavesKeepTheirStaffMemberAndOutliveTheScreen()
    {
        open();
        chooseWith(2, approvalReply(u"דנה אברהם"_s, approval(u"none"_s)));
        loadTimesheet();
        // The fake clock does not move between this edit and the choice of staff member 3, so the
        // save is still waiting when the rows it came from are emptied.
        type(screen->timesheetCard()->timeField(u"2025-12-01"_s, u"check_in_1"_s), u"07:45"_s);
        chooseWith(3, approvalReply(u"שירה מזרחי"_s, approval(u"none"_s)));
        QVERIFY(screen->timesheetCard()->rows().isEmpty());
        fx->server.clearRequests();
        fx->clock.advance(800);
        QTRY_COMPARE(fx->server.count(), 1);
        QCOMPARE(fx->server.last().apiPath(), u"/owner/employees/2/timesheet"_s);

        loadTimesheet();
        type(screen->timesheetCard()->timeField(u"2025-12-02"_s, u"check_out_1"_s), u"15:15"_s);
        // The clock is not advanced after the last edit, so the wait cannot have run out. The
        // request below must come from the closing itself, for staff member 3 and with the typed
        // time in it.
        window->navigator->pop();
        QTRY_VERIFY(!screen);
        QTRY_COMPARE(fx->server.count(), 1);
        QCOMPARE(fx->server.last().apiPath(), u"/owner/employees/3/timesheet"_s);
        QCOMPARE(fx->server.last()
                     .json.toObject()
                     .value(u"timesheet"_s)
                     .toArray()
                     .first()
                     .toObject()
                     .value(u"check_out_1"_s),
                 QJsonValue(u"15:15"_s));
    }

    void explicitSaveReloadsBoth()
    {
        open();
        chooseWith(2, approvalReply(u"דנה אברהם"_s, approval(u"draft"_s, {hoursRow(u"2025-12-01"_s)})));
        loadTimesheet();
        WorkHoursTimesheetCard *card = screen->timesheetCard();
        QCOMPARE(card->saveButton()->text(), u"שמור לשרת"_s);
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        QJsonObject reloaded = timesheetReply();
        // The reloaded sheet differs from the first in both its number of rows and its check-in
        // time, so "06:00" in the field can come from the reload and not from the values already
        // on screen.
        reloaded.insert(u"timesheet"_s, QJsonArray{dayRow(u"2025-12-01"_s, u"06:00"_s)});
        fx->server.enqueue(CannedReply::json(200, reloaded));
        fx->server.enqueue(CannedReply::json(200, approvalReply(u"דנה אברהם"_s, approval(u"draft"_s))));
        card->saveButton()->click();
        // Checked straight after the click with no event loop in between, so the button must
        // change its text before the save first waits for the server.
        QCOMPARE(card->saveButton()->text(), u"שומר…"_s);
        QTRY_COMPARE(fx->server.count(), 3);
        QTRY_COMPARE(card->saveButton()->text(), u"שמור לשרת"_s);
        // The button sends both days although neither was edited, unlike the auto-save, which
        // sends the one day that changed.
        QCOMPARE(fx->server.at(0).json.toObject().value(u"timesheet"_s).toArray().size(), 2);
        QCOMPARE(fx->server.at(1).apiPath(), u"/owner/employees/2/timesheet"_s);
        QCOMPARE(fx->server.at(2).apiPath(), u"/owner/employees/2/work-hours-approval"_s);
        // The card has been filled twice by now, by loadTimesheet() and by the reload after the
        // save.
        QCOMPARE(card->generation(), 2);
        QCOMPARE(card->timeField(u"2025-12-01"_s, u"check_in_1"_s)->text(), u"06:00"_s);
        QVERIFY(bridge->snacks.contains(u"גיליון הנוכחות נשמר"_s));
    }

    // The year comes as a number and the month as a string, and both must be understood. Id 5 is
    // not in the staff list, yet it has to stay selected. The page is not pushed on a navigator,
    // so the unique_ptr owns it.
    void ownerScreensOpensIt()
    {
        std::unique_ptr<QWidget> page(
            owner_screens::create(u"WorkHoursApprovalScreen"_s, u"אישור שעות חודשי"_s,
                                  QVariantMap{{u"employee_id"_s, 5}, {u"year"_s, 2024}, {u"month"_s, u"7"_s}}));
        // The cast gives null if create() returned some other kind of widget for this name, so the
        // check below covers the route as well as the arguments.
        auto *opened = qobject_cast<WorkHoursApprovalScreen *>(page.get());
        QVERIFY(opened);
        QCOMPARE(opened->selectedEmployeeId(), 5);
        QCOMPARE(opened->year(), 2024);
        QCOMPARE(opened->month(), 7);
    }
};

NUVELA_TEST_MAIN(TstWorkHoursApprovalScreen)
#include "tst_work_hours_approval_screen.moc"
