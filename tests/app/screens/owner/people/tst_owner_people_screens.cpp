// The owner's attendance marks, today's staffing, the children and
// employees tabs and the pending marks screen against a scripted server:
// what each tap sends, what shows before the reply, and how refusals end.

#include "providers/owner_provider.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/home/owner_today_attendance_card.h"
#include "screens/owner/people/owner_attendance_view.h"
#include "screens/owner/people/owner_children_tab.h"
#include "screens/owner/people/owner_employees_tab.h"
#include "screens/owner/people/owner_people_dialogs.h"
#include "screens/owner/people/owner_people_state.h"
#include "screens/owner/people/pending_attendance_screen.h"
#include "services/api/api_core.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/frame/navigator.h"

#include "support/fake_clock.h"
#include "support/owner_screen_fixture.h"
#include "support/recording_server.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/shown_widget.h"
#include "support/task_runner.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Text that fails to parse, or whose top level is not an object, comes back as an empty object
// rather than an error, so a typo in a literal shows up as a failed comparison later on.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// One reply that serves every reload: the children, the staff with their
// counts and the dashboard's figures.
QJsonObject listsReply()
{
    // The reply has the keys of all three loads side by side, so it can answer whichever path
    // asks. Child 13 is already marked and locked, neither child has a phone number, and
    // "vacation" is a string on purpose of the todaysCardAndStaffing check, which expects it to
    // read as 1.
    return parse(R"({"success": true,
        "children": [
            {"id": 2, "first_name": "איתי", "last_name": "פרץ", "class_name": "כלניות", "attendance_status": "not_marked"},
            {"id": 13, "first_name": "עלמה", "last_name": "לוי", "attendance_status": "present",
             "can_mark_attendance": false}],
        "employees": [
            {"id": 4, "first_name": "מיכל", "last_name": "לוי", "role": "teacher", "today_status": "arrived",
             "clock_in": "07:58:10", "clock_out": ""}],
        "employment_status_counts": {"active": 5, "left": 2},
        "present_today": 1, "absent_today": 3,
        "additional_stats": {"sick": 2, "vacation": "1"}})");
}

// Finds a mark button by its object name at any depth in the card. A null card or an unknown key
// gives null, and callers click the result directly, so the card has to exist first.
QPushButton *tile(QWidget *card, const QString &key)
{
    return card ? card->findChild<QPushButton *>(u"MarkTile_"_s + key) : nullptr;
}

// Gives the text of the clock line, or an empty string when the card, the label or its visibility
// is missing. It asks isHidden() and not isVisible(), so a label that merely sits on a page not on
// screen still counts.
QString clockLine(QWidget *card)
{
    auto *label = card ? card->findChild<QLabel *>(u"AttendanceClockLine"_s) : nullptr;
    return label && !label->isHidden() ? label->text() : QString();
}

} // namespace

// The test functions run in the order they are declared and share one home screen, provider,
// server and clock. A test that changes the default reply, the clock, the filter or the grouping
// therefore puts it back before it ends.
class TstOwnerPeopleScreens : public QObject, OwnerScreenFixture {
    Q_OBJECT

    OwnerHomeScreen *home = nullptr;

    // Looks the view up by name inside its tab on each call. The tab is dereferenced unchecked, so
    // home must already be built.
    OwnerAttendanceView *attendanceTab() const
    {
        return home->findChild<QWidget *>(u"OwnerTab_attendance_detail"_s)
            ->findChild<OwnerAttendanceView *>(u"OwnerAttendanceView"_s);
    }
    // Gives the JSON bodies sent to one path, in the order the server recorded them and whatever
    // the verb. A body that is not a JSON object appears as an empty object.
    QList<QJsonObject> requestsTo(const QString &path) const
    {
        QList<QJsonObject> out;
        for (const RecordedRequest &request : server->requests())
            if (request.apiPath() == path)
                out.append(request.json.toObject());
        return out;
    }

    // Goes with requestsTo(): the same filter and order, but with the HTTP verbs instead of the
    // bodies.
    QList<QByteArray> verbsTo(const QString &path) const
    {
        QList<QByteArray> out;
        for (const RecordedRequest &request : server->requests())
            if (request.apiPath() == path)
                out.append(request.verb);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The fixed time is the source of values expected further down: the day 2027-03-31 in the
        // marks, the exit time 15:02:03 and the month range of the pending screen.
        startOwner(QDateTime(QDate(2027, 3, 31), QTime(15, 2, 3)));
        // Set before the first load, since every request without a queued reply of its own is
        // answered with this one.
        server->setDefaultReply(CannedReply::json(200, listsReply()));
        QVERIFY(runTask(owner->loadChildren()).ok());
        QVERIFY(runTask(owner->loadEmployees()).ok());
        QVERIFY(runTask(owner->loadDashboard()).ok());
        // Created after the three loads, so the screen starts with the children, staff and
        // dashboard already in the provider.
        home = new OwnerHomeScreen(nullptr, owner.get());
        QVERIFY(showNavigator(QSize(480, 900), home));
    }
    void cleanupTestCase() { stopOwner(); }
    void init()
    {
        // Runs before each test and each data row, so request counts and snack lists below start
        // from zero. The default reply and the clock are not reset here.
        server->clearRequests();
        bridge->clear();
    }

    void childMarkShowsAtOnceSendsAndReloads()
    {
        home->showAttendanceTab(0);
        OwnerAttendanceView *view = attendanceTab();
        QTRY_VERIFY(view->childCard(2));
        // Only the next request, the mark itself, takes this reply; the reloads after it fall back
        // to the lists. The 400 ms delay leaves time to see the preview before the answer lands.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}).delayed(400));
        tile(view->childCard(2), u"arrived"_s)->click();
        // The chip and the selected button change before the answer.
        QTRY_COMPARE(view->childCard(2)->property("effectiveKey").toString(), u"arrived"_s);
        QCOMPARE(view->childCard(2)->findChild<QLabel *>(u"AttendanceChip"_s)->text(), u"הגיע"_s);
        QVERIFY(tile(view->childCard(2), u"arrived"_s)->property("busy").toBool());
        // The request reaches the server through the event loop, so its arrival is polled for and
        // not checked straight after the click.
        QTRY_COMPARE(requestsTo(u"/owner/children/2/attendance"_s).size(), 1);
        QCOMPARE(requestsTo(u"/owner/children/2/attendance"_s).first(),
                 parse(R"({"status":"arrived","date":"2027-03-31"})"));
        QCOMPARE(verbsTo(u"/owner/children/2/attendance"_s), QList<QByteArray>{"PUT"});
        // Then the children and the dashboard are read again, and the snack bar says so.
        QTRY_COMPARE(bridge->snacks, QStringList{u"נוכחות עודכנה בהצלחה"_s});
        // A success stays for 2 seconds; the refusal in staffMarkPreviewAndRefusal stays for 4.
        QCOMPARE(bridge->durations.first(), std::chrono::milliseconds(2000));
        // Checked without a retry: by the time the snack bar shows, both reloads must already have
        // reached the server, and exactly once each.
        QCOMPARE(server->countFor(u"/owner/children"_s), 1);
        QCOMPARE(server->countFor(u"/owner/dashboard"_s), 1);
        // The pending key marks the one attendance change still in flight; an empty one means that
        // the mark and its reloads are over.
        QVERIFY(!home->people()->pendingAttendanceKey());
        saveShot(nav.get(), u"owner_people_attendance_children"_s);

        // "יצא" sends only the state and the day; a child locked for marks takes no taps.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        // The card is looked up anew at each step instead of being kept in a variable, so the test
        // does not depend on the same widget surviving a reload.
        QTRY_VERIFY(tile(view->childCard(2), u"left"_s));
        tile(view->childCard(2), u"left"_s)->click();
        QTRY_COMPARE(requestsTo(u"/owner/children/2/attendance"_s).size(), 2);
        // Uses last() because the earlier "arrived" request is still in the record: nothing was
        // cleared between the two marks.
        QCOMPARE(requestsTo(u"/owner/children/2/attendance"_s).last(),
                 parse(R"({"status":"left","date":"2027-03-31"})"));
        QTRY_VERIFY(!home->people()->pendingAttendanceKey());
        QWidget *locked = view->childCard(13);
        QVERIFY(locked);
        QCOMPARE(locked->property("effectiveKey").toString(), u"arrived"_s); // "present" reads as arrived
        // The tiles must exist even on a locked card, because each is clicked through its pointer.
        // QAbstractButton::click() does nothing on a disabled button.
        for (const QString &key : {u"arrived"_s, u"sick"_s, u"left"_s})
            tile(locked, key)->click();
        // A request that should not happen cannot be polled for, so the test gives it 100 ms to
        // appear and then checks that the list is empty.
        QTest::qWait(100);
        // (The reloads after the marks above may still be arriving.)
        QVERIFY(requestsTo(u"/owner/children/13/attendance"_s).isEmpty());
    }

    void staffMarkPreviewAndRefusal()
    {
        // Page 1 is the staff list and page 0 the children's, the same numbers that
        // attendancePage() reports.
        home->showAttendanceTab(1);
        OwnerAttendanceView *view = attendanceTab();
        QTRY_VERIFY(view->employeeCard(4));
        QCOMPARE(clockLine(view->employeeCard(4)), u"כניסה: 07:58:10"_s);
        // Refused: the reload brings the backend's record back and the fixed text shows.
        server->enqueue(
            CannedReply::json(400, QJsonObject{{u"code"_s, u"bad"_s}, {u"message"_s, u"לא"_s}}).delayed(400));
        // The delayed refusal gives three stages to observe: the preview with an exit time, the
        // request, and the return to the old line.
        tile(view->employeeCard(4), u"left"_s)->click();
        // The preview keeps the entry time from the record and adds the clock's current time as
        // the exit, so 07:58:10 is joined by 15:02:03 before the server has answered.
        QTRY_COMPARE(clockLine(view->employeeCard(4)), u"כניסה: 07:58:10 | יציאה: 15:02:03"_s);
        QTRY_COMPARE(requestsTo(u"/owner/employees/4/attendance"_s).size(), 1);
        // The exit time sent is the one the preview showed. The entry time is not sent, since this
        // mark does not change it.
        QCOMPARE(requestsTo(u"/owner/employees/4/attendance"_s).first(),
                 parse(R"({"date":"2027-03-31","clock_out":"15:02:03","status":"left"})"));
        // The backend's own message "לא" must not reach the user; the fixed wording is expected in
        // its place.
        QTRY_COMPARE(bridge->snacks, QStringList{u"עדכון נוכחות לא אושר מהשרת"_s});
        QCOMPARE(bridge->durations.first(), std::chrono::milliseconds(4000));
        // The reloaded record still has an empty clock_out, which is why the exit half of the line
        // goes away again.
        QTRY_COMPARE(clockLine(view->employeeCard(4)), u"כניסה: 07:58:10"_s);

        // "חולה" clears both times at once.
        bridge->clear();
        // Delayed again, because the default reply still says "arrived" and the reload would soon
        // replace the "sick" preview being checked.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}).delayed(400));
        tile(view->employeeCard(4), u"sick"_s)->click();
        QTRY_COMPARE(view->employeeCard(4)->property("effectiveKey").toString(), u"sick"_s);
        QCOMPARE(clockLine(view->employeeCard(4)), QString());
        QTRY_COMPARE(bridge->snacks, QStringList{u"נוכחות עובד עודכנה בהצלחה"_s});
        saveShot(nav.get(), u"owner_people_attendance_staff"_s);
    }

    // A mark keeps the list where it was: the marked card stays under the
    // pointer through the preview, the answer and the reloads, in both lists.
    void aMarkKeepsTheListInPlace_data()
    {
        // The value is passed straight to showAttendanceTab() and also picks the list, the card
        // lookup and the id in the test body.
        QTest::addColumn<int>("page");
        QTest::newRow("children") << 0;
        QTest::newRow("staff") << 1;
    }
    void aMarkKeepsTheListInPlace()
    {
        QFETCH(int, page);
        QJsonObject reply = listsReply();
        QJsonArray children;
        QJsonArray employees;
        // Twelve cards are meant to overflow the 900 pixel high window so that there is something
        // to scroll; the wait for a scroll bar maximum above 0 confirms it.
        for (int i = 0; i < 12; ++i) {
            children.append(QJsonObject{{u"id"_s, 100 + i},
                                        {u"first_name"_s, u"ילד"_s},
                                        {u"last_name"_s, QString::number(i)},
                                        {u"attendance_status"_s, u"not_marked"_s}});
            employees.append(QJsonObject{{u"id"_s, 500 + i},
                                         {u"first_name"_s, u"עובדת"_s},
                                         {u"last_name"_s, QString::number(i)},
                                         {u"today_status"_s, u"not_marked"_s}});
        }
        // Only the two lists are replaced in the copy; the counts and dashboard figures stay as in
        // listsReply().
        reply[u"children"_s] = children;
        reply[u"employees"_s] = employees;
        server->setDefaultReply(CannedReply::json(200, reply));
        QVERIFY(runTask(owner->loadChildren()).ok());
        QVERIFY(runTask(owner->loadEmployees()).ok());
        // A widget takes keyboard focus only in an active window. Without this the mouse click
        // below would not move focus as it does for a user, and a scroll caused by focus could go
        // unnoticed.
        nav->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));

        home->showAttendanceTab(page);
        OwnerAttendanceView *view = attendanceTab();
        // Looks the card up by id on every call, so the checks after the reload look at the
        // current card and not at a pointer taken before it.
        const auto cardOf = [view, page](qint64 id) {
            return page == 0 ? view->childCard(id) : view->employeeCard(id);
        };
        // The sixth of the twelve cards (index 5), so there are cards both above and below it.
        const qint64 id = page == 0 ? 105 : 505;
        auto *scroll =
            view->findChild<QScrollArea *>(page == 0 ? u"ChildrenAttendanceList"_s : u"EmployeesAttendanceList"_s);
        // The scroll range is only known after layout, and positions measured before that would be
        // meaningless.
        QTRY_VERIFY(cardOf(id) && cardOf(id)->isVisible() && scroll->verticalScrollBar()->maximum() > 0);
        // The card's lower edge a little above the list's: the next card lies below.
        QWidget *card = cardOf(id);
        QScrollBar *bar = scroll->verticalScrollBar();
        // Scrolls so that the card's bottom lies 4 pixels above the viewport's. With a card bottom
        // at 900 and a viewport 600 high the bar goes to 304, which puts the bottom at 596.
        bar->setValue(card->mapTo(scroll->widget(), QPoint(0, card->height())).y() - scroll->viewport()->height() + 4);
        // Read back because setValue() clamps to the bar's range. It must be above 0, or a list
        // that jumped to the top would look the same as one that stayed put.
        const int value = bar->value();
        QVERIFY(value > 0);
        // Taken in viewport coordinates. The bar alone is not enough: if content above the card
        // changed height, the card would move while the bar's value stayed the same.
        const QPoint at = card->mapTo(scroll->viewport(), QPoint(0, 0));

        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        // A real press and release, unlike click(), so focus changes and event delivery take part
        // as they would under a pointer.
        QTest::mouseClick(tile(card, u"sick"_s), Qt::LeftButton);
        QTRY_VERIFY(bridge->snacks.size() == 1);
        QTRY_VERIFY(!home->people()->pendingAttendanceKey());
        QCoreApplication::processEvents();
        // Compared without a retry, so a list that has jumped and would only later return still
        // fails. The card's own position is polled next, since a rebuilt card needs layout first.
        QCOMPARE(bar->value(), value);
        QTRY_VERIFY(cardOf(id) && cardOf(id)->isVisible());
        QTRY_COMPARE(cardOf(id)->mapTo(scroll->viewport(), QPoint(0, 0)), at);
        QCOMPARE(bar->value(), value);

        // Puts the short lists back for the next data row and the later tests, which expect
        // exactly two children and one employee.
        server->setDefaultReply(CannedReply::json(200, listsReply()));
        QVERIFY(runTask(owner->loadChildren()).ok());
        QVERIFY(runTask(owner->loadEmployees()).ok());
    }

    void todaysCardAndStaffing()
    {
        home->selectModuleTab(u"attendance_today"_s);
        QTRY_VERIFY(shown<OwnerTodayAttendanceCard>(home));
        auto *card = shown<OwnerTodayAttendanceCard>(home);
        QVERIFY(card->counter(u"sick"_s));
        // The figures come from differently shaped fields: "absent_today" is a top-level number,
        // while "vacation" is a string inside "additional_stats".
        QCOMPARE(card->counter(u"absent"_s)->property("count").toLongLong(), 3);
        QCOMPARE(card->counter(u"vacation"_s)->property("count").toLongLong(), 1);
        // A counter opens the children page with its filter, from the staff page too.
        home->showAttendanceTab(1);
        // Coming from the staff page makes the check for page 0 below a real change and not the
        // state already in place.
        home->selectModuleTab(u"attendance_today"_s);
        QTest::mouseClick(shown<OwnerTodayAttendanceCard>(home)->counter(u"sick"_s), Qt::LeftButton);
        QCOMPARE(home->currentTabId(), u"attendance_detail"_s);
        QCOMPARE(home->attendancePage(), 0);
        QCOMPARE(home->attendanceFilter().value_or(QString()), u"sick"_s);
        // The chip shows 0 because neither child in the reply is marked sick, even though the
        // dashboard's sick figure is 2.
        QTRY_COMPARE(attendanceTab()->findChild<QPushButton *>(u"AttendanceFilterChip"_s)->text(),
                     u"סינון: חולים (0)"_s);
        // The filter is shared state and would otherwise still narrow the children list in later
        // tests.
        home->people()->setAttendanceFilter(std::nullopt);

        // Wednesday 1 January 2025 asks for Sunday 29 December; "3" against 2.0 is short.
        clock->setNow(QDateTime(QDate(2025, 1, 1), QTime(9, 0)));
        // The figures arrive in mixed types, "3" as a string and 2.0 as a fraction, and must still
        // compare as numbers and print as "3" and "2". Per-class data is keyed by the class id as
        // text.
        server->enqueue(CannedReply::json(200, parse(R"({"classes":[{"class_id":1,"class_name":"חצבים"}],
            "days":{"wednesday":{"per_class":{"1":{"required":"3"}}}},
            "present_now":{"1":{"staff_present":2.0}}})")));
        QVERIFY(runTask(owner_today_attendance::loadTodayStaffing(home)).ok());
        // The week is named by its Sunday: three days back from Wednesday 1 January, which also
        // crosses into the previous year.
        QCOMPARE(server->last().queryValue(u"week"_s), u"2024-12-29"_s);
        QCOMPARE(home->people()->todayStaffing().size(), 1);
        home->selectModuleTab(u"attendance_today"_s);
        QTRY_VERIFY(shown<OwnerTodayAttendanceCard>(home)
                    && shown<QLabel>(shown<OwnerTodayAttendanceCard>(home), u"StaffingPresent"_s));
        // Fetched again, because the pointer from the start of the test need not be the card now
        // on screen.
        card = shown<OwnerTodayAttendanceCard>(home);
        QCOMPARE(shown<QLabel>(card, u"StaffingPresent"_s)->text(), u"2"_s);
        // Two present against three required is short, hence the red token.
        QCOMPARE(shown<QLabel>(card, u"StaffingPresent"_s)->property("colorToken").toString(), u"dashRed"_s);
        QCOMPARE(shown<QLabel>(card, u"StaffingRequired"_s)->text(), u" / 3 נדרש"_s);
        // On a Saturday the request goes out and nothing changes; on a Sunday the week is today.
        clock->setNow(QDateTime(QDate(2025, 1, 4), QTime(9, 0)));
        // The same empty reply is used for both days. On Saturday the one stored class stays; on
        // Sunday the list empties, so the day decides whether the reply is used.
        server->enqueue(CannedReply::json(200, parse(R"({"classes":[]})")));
        QVERIFY(runTask(owner_today_attendance::loadTodayStaffing(home)).ok());
        QCOMPARE(home->people()->todayStaffing().size(), 1);
        clock->setNow(QDateTime(QDate(2025, 1, 5), QTime(9, 0)));
        server->enqueue(CannedReply::json(200, parse(R"({"classes":[]})")));
        QVERIFY(runTask(owner_today_attendance::loadTodayStaffing(home)).ok());
        QCOMPARE(server->last().queryValue(u"week"_s), u"2025-01-05"_s);
        QVERIFY(home->people()->todayStaffing().isEmpty());
        // The pending screen's test expects a range that ends on 31 March 2027, so the clock has
        // to go back.
        clock->setNow(QDateTime(QDate(2027, 3, 31), QTime(15, 2, 3)));
    }

    void employeesChipsAndChildrenInvitation()
    {
        home->selectModuleTab(u"employees"_s);
        auto *staffTab = home->findChild<OwnerEmployeesTab *>();
        QTRY_COMPARE(staffTab->chip(u"active"_s)->text(), u"🟢 פעילים (5)"_s);
        QCOMPARE(staffTab->chip(u"left"_s)->text(), u"🔴 עזבו (2)"_s);
        // The reply has no "inactive" count, and a missing status reads as 0.
        QCOMPARE(staffTab->chip(u"inactive"_s)->text(), u"⚫ לא פעילים (0)"_s);
        // The total is added up from the statuses, 5 + 2 = 7; the reply has no total of its own
        // and lists just one employee.
        QCOMPARE(staffTab->chip(u"all"_s)->text(), u"הכל (7)"_s);
        staffTab->chip(u"left"_s)->click();
        QTRY_COMPARE(server->countFor(u"/owner/employees"_s), 1);
        QCOMPARE(server->last().queryValue(u"employment_status"_s), u"left"_s);
        QTRY_VERIFY(staffTab->chip(u"left"_s)->isChecked());

        // A child without a parent's phone: the hint and no request.
        home->selectModuleTab(u"children"_s);
        auto *children = home->findChild<OwnerChildrenTab *>();
        QTRY_COMPARE(children->cards().size(), 2);
        // Cleared after the tab has settled, so the count of 0 below covers the invitation alone,
        // on any path.
        server->clearRequests();
        // The task still ends as ok: a missing phone number is reported by the snack bar, not as a
        // failed result.
        QVERIFY(runTask(children->inviteParentForChild(owner->children().first())).ok());
        QCOMPARE(bridge->snacks, QStringList{u"אין מספר טלפון להורה — עדכנו את פרטי הילד"_s});
        QCOMPARE(server->count(), 0);
    }

    void pendingApproveAndReject()
    {
        // Queued before the screen is pushed, because its first load takes this reply.
        server->enqueue(CannedReply::json(200, parse(R"({"pending":[
            {"id": 7, "person_name": "שירה", "person_type": "employee", "attendance_date": "2027-03-30",
             "check_in_3": "07:55:00", "check_out_1": "16:05:00", "pending_reason": "photo_missing"},
            {"id": 0, "person_name": "ללא מזהה"}, "skipped"]})")));
        auto *screen = new PendingAttendanceScreen;
        nav->push(screen, {u"pending"_s});
        QTRY_VERIFY_WITH_TIMEOUT(screen->card(7), 5000);
        // The range runs from the first of the clock's month up to today.
        QCOMPARE(server->last().queryValue(u"start_date"_s), u"2027-03-01"_s);
        QCOMPARE(server->last().queryValue(u"end_date"_s), u"2027-03-31"_s);
        // The bare string is dropped, while the entry with id 0 is still listed.
        QCOMPARE(screen->items().size(), 2);
        // The entry time sits in the third numbered field and the exit time in the first, so the
        // line cannot depend on both being in the same slot.
        QCOMPARE(screen->card(7)->findChild<QLabel *>(u"PendingTimes"_s)->text(),
                 u"כניסה: 07:55:00   יציאה: 16:05:00"_s);
        QCOMPARE(screen->card(7)->findChild<QLabel *>(u"PendingReasonText"_s)->text(), u"סיבה: תמונה לא נשלחה"_s);
        saveShot(nav.get(), u"owner_people_pending"_s);

        // Approving with a blank note posts an empty object.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        // Replies are used in queue order: the first answers the approval, the second the reload
        // of the list, which then comes back empty.
        server->enqueue(CannedReply::json(200, QJsonObject{{u"pending"_s, QJsonArray()}}));
        screen->card(7)->findChild<QPushButton *>(u"PendingApprove"_s)->click();
        QTRY_VERIFY(nav->findChild<OwnerNoteDialog *>());
        nav->findChild<OwnerNoteDialog *>()->field()->setPlainText(u"   "_s);
        nav->findChild<OwnerNoteDialog *>()->confirmButton()->click();
        QTRY_COMPARE(bridge->snacks, QStringList{u"אושר בהצלחה"_s});
        // Comparing the whole list also proves that the approval went out once. Three spaces count
        // as no note, so there is no "note" key at all.
        QCOMPARE(requestsTo(u"/owner/attendance/7/approve-pending"_s), QList<QJsonObject>{QJsonObject()});
        QTRY_COMPARE(screen->items().size(), 0);

        // A blank reason keeps the dialog open; a mark without an id does nothing.
        QJsonObject mark{{u"id"_s, 7}};
        // The approval emptied the list and left no card to press, so reject() is called directly
        // with a mark that holds nothing but its id.
        screen->reject(mark);
        QTRY_VERIFY(nav->findChild<OwnerNoteDialog *>());
        OwnerNoteDialog *dialog = nav->findChild<OwnerNoteDialog *>();
        dialog->confirmButton()->click();
        // Gives a dialog that was wrongly closing the time to disappear before the test looks for
        // it.
        QTest::qWait(50);
        QVERIFY(nav->findChild<OwnerNoteDialog *>());
        server->enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        dialog->field()->setPlainText(u" לא היה במעון "_s);
        dialog->confirmButton()->click();
        QTRY_COMPARE(requestsTo(u"/owner/attendance/7/reject-pending"_s).size(), 1);
        // The spaces around the typed reason are trimmed before it is sent.
        QCOMPARE(requestsTo(u"/owner/attendance/7/reject-pending"_s).first(), parse(R"({"note":"לא היה במעון"})"));
        QTRY_COMPARE(bridge->snacks.last(), u"נדחה — שעות אופסו"_s);
        // An id of "x" is not a usable number: approve() ends as ok without opening a request, so
        // the server's count must not move.
        const int before = server->count();
        QVERIFY(runTask(screen->approve(QJsonObject{{u"id"_s, u"x"_s}})).ok());
        QCOMPARE(server->count(), before);
        // Leaves the home screen on top again for the tests that follow.
        nav->pop();
    }

    // Five hundred children and two hundred staff: the lists make the cards a
    // person can see and the next screenful, and more as the list scrolls.
    // The lists' reply with 500 children in two classes and 200 staff members.
    static QJsonObject longListsReply()
    {
        // Qt Test runs only slots that return void, so this helper is not taken for a test
        // although it stands among the slots. Odd and even indexes alternate between the two
        // classes, 250 children each.
        QJsonObject reply = listsReply();
        QJsonArray children;
        for (int i = 0; i < 500; ++i)
            children.append(QJsonObject{{u"id"_s, 1000 + i},
                                        {u"first_name"_s, u"ילד"_s},
                                        {u"last_name"_s, QString::number(i)},
                                        {u"class_name"_s, i % 2 ? u"כלניות"_s : u"חצבים"_s},
                                        {u"attendance_status"_s, u"not_marked"_s}});
        QJsonArray employees;
        for (int i = 0; i < 200; ++i)
            employees.append(QJsonObject{{u"id"_s, 5000 + i},
                                         {u"first_name"_s, u"עובדת"_s},
                                         {u"last_name"_s, QString::number(i)},
                                         {u"role"_s, u"teacher"_s},
                                         {u"today_status"_s, u"arrived"_s}});
        reply[u"children"_s] = children;
        reply[u"employees"_s] = employees;
        return reply;
    }

    void longListsMakeOnlyTheRowsInView()
    {
        const QJsonObject reply = longListsReply();
        server->setDefaultReply(CannedReply::json(200, reply));
        QVERIFY(runTask(owner->loadChildren()).ok());
        QVERIFY(runTask(owner->loadEmployees()).ok());

        // Counts the widgets that carry an id property and are not explicitly hidden. Cards
        // scrolled out of view still count, so the number says how many were made and not how many
        // can be seen.
        const auto cardsIn = [](QScrollArea *scroll, const char *idProperty) {
            int made = 0;
            for (QWidget *widget : scroll->widget()->findChildren<QWidget *>())
                made += widget->property(idProperty).isValid() && !widget->isHidden();
            return made;
        };
        home->showAttendanceTab(0);
        OwnerAttendanceView *view = attendanceTab();
        auto *scroll = view->findChild<QScrollArea *>(u"ChildrenAttendanceList"_s);
        QTRY_VERIFY(view->childCard(1000) && cardsIn(scroll, "childId") > 0);
        const int first = cardsIn(scroll, "childId");
        // The limit of 60 is loose on purpose: room for a screenful and the next one in this
        // window, yet far below the 500 that building everything would give.
        QVERIFY2(first > 0 && first < 60, qPrintable(QString::number(first)));
        // The last child has id 1000 + 499, so its absence shows that the end of the list has not
        // been made yet.
        QVERIFY(!view->childCard(1499));
        // Scrolling to the end makes the rest, in order.
        for (int i = 0; i < 200 && !view->childCard(1499); ++i) {
            // The maximum can grow as more cards are made, so one jump to it may not reach the
            // real end. The limit of 200 rounds keeps a list that stops growing from hanging the
            // test.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
        }
        QVERIFY(view->childCard(1499));
        // Cards made earlier stay when later ones are added, so all 500 exist at the end.
        QTRY_COMPARE(cardsIn(scroll, "childId"), 500);

        home->showAttendanceTab(1);
        auto *staffScroll = view->findChild<QScrollArea *>(u"EmployeesAttendanceList"_s);
        QTRY_VERIFY(view->employeeCard(5000) && cardsIn(staffScroll, "employeeId") > 0);
        const int staff = cardsIn(staffScroll, "employeeId");
        QVERIFY2(staff > 0 && staff < 60, qPrintable(QString::number(staff)));

        home->selectModuleTab(u"children"_s);
        auto *tab = home->findChild<OwnerChildrenTab *>();
        QTRY_VERIFY(!tab->cards().isEmpty());
        QVERIFY2(tab->cards().size() < 60, qPrintable(QString::number(tab->cards().size())));
        // Grouped by class, every group's title is there even before its cards are.
        tab->groupButton()->click();
        QTRY_COMPARE(tab->groupTitles().size(), 2);
        QVERIFY(tab->cards().size() < 60);
        // The button is a toggle; the second click switches grouping off for the next test.
        tab->groupButton()->click();

        server->setDefaultReply(CannedReply::json(200, listsReply()));
        QVERIFY(runTask(owner->loadChildren()).ok());
        QVERIFY(runTask(owner->loadEmployees()).ok());
    }

    // The home's whole load (six replies) builds the list on screen once and
    // no list of a hidden tab, which is built once when it is opened.
    void aWholeLoadBuildsTheShownListOnce()
    {
        home->showAttendanceTab(0);
        OwnerAttendanceView *view = attendanceTab();
        QTRY_VERIFY(view->isVisible());
        // Opens the children tab once and leaves it, so that it exists and has nothing left to
        // build before the counters are read.
        home->selectModuleTab(u"children"_s);
        auto *childrenTab = home->findChild<OwnerChildrenTab *>();
        QVERIFY(childrenTab);
        home->showAttendanceTab(0);
        QTRY_VERIFY(view->isVisible() && !childrenTab->isVisible());
        // Lets rebuilds still queued from the tab changes finish, or they would be counted as part
        // of the load.
        QCoreApplication::processEvents();

        server->setDefaultReply(CannedReply::json(200, longListsReply()));
        // The counters run on from earlier tests, so only the differences from here matter.
        const int shownBefore = view->rebuildCount();
        const int hiddenBefore = childrenTab->rebuildCount();
        QVERIFY(runTask(owner->loadAllData()).ok());
        QTRY_VERIFY(view->childCard(1000));
        // A second, late rebuild would come through the event loop; these rounds let it happen
        // before the exact count is compared.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(view->rebuildCount() - shownBefore, 1);
        QCOMPARE(childrenTab->rebuildCount(), hiddenBefore);
        auto *scroll = view->findChild<QScrollArea *>(u"ChildrenAttendanceList"_s);
        int made = 0;
        for (QWidget *widget : scroll->widget()->findChildren<QWidget *>())
            made += widget->property("childId").isValid() && !widget->isHidden();
        QVERIFY2(made > 0 && made < 60, qPrintable(QString::number(made)));

        home->selectModuleTab(u"children"_s);
        // The hidden tab has to remember that its data changed: no rebuild during the load, then
        // exactly one on opening.
        QTRY_COMPARE(childrenTab->rebuildCount(), hiddenBefore + 1);
        QVERIFY2(childrenTab->cards().size() < 60, qPrintable(QString::number(childrenTab->cards().size())));

        server->setDefaultReply(CannedReply::json(200, listsReply()));
        QVERIFY(runTask(owner->loadChildren()).ok());
        QVERIFY(runTask(owner->loadEmployees()).ok());
    }
};

// The class with Q_OBJECT is defined in a .cpp, so moc's output for it has to be included at the
// end or the program will not link.
NUVELA_TEST_MAIN(TstOwnerPeopleScreens)
#include "tst_owner_people_screens.moc"
