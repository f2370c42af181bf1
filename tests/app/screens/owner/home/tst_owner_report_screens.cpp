// The owner's attendance report and staff report against a scripted
// backend: the report's cards and filters, the file exports (a real PDF, a
// bare file name, an empty HTML), the staff cards' pay columns, the way into
// a staff member's month, the managerial reports and the bundle export.

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/work_hours/attendance_report_screen.h"
#include "screens/owner/work_hours/employees_report_screen.h"
#include "screens/owner/work_hours/work_hours_approval_screen.h"
#include "theme/theme.h"
#include "widgets/base/expansion_card.h"

#include "support/auth_test_fixture.h"
#include "support/navigator_window.h"
#include "support/recording_share_sink.h"
#include "support/recording_ui_bridge.h"
#include "support/screenshot.h"
#include "support/session_screen_fixture.h"
#include "support/test_main.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// The numbers are chosen so the row chips can be worked out by hand. With 22 working days, the
// staff member's 18 present, 2 sick and 1 vacation leave 22 - 18 - 2 - 1 = 1 absence, and 18 / 22
// gives 81.8%. A changed value here has to be followed in attendanceReport().
QJsonObject attendanceReply()
{
    const QJsonArray staff{QJsonObject{{u"first_name"_s, u"דנה"_s},
                                       {u"last_name"_s, u"אברהם"_s},
                                       {u"days_present"_s, 18},
                                       {u"sick_days"_s, 2},
                                       {u"vacation_days"_s, 1},
                                       {u"class_id"_s, 5}}};
    // The first child is present on 25 of 22 days, which would be 113.6% and tests the cap at
    // 100.0%. Its class_id is the text "5" while the staff member's is the number 5, so the class
    // filter has to match both forms. The second child is in class 6 and has no day count.
    const QJsonArray children{QJsonObject{{u"first_name"_s, u"נועה"_s},
                                          {u"days_present"_s, 25},
                                          {u"class_id"_s, u"5"_s},
                                          {u"class_name"_s, u"כיתת הדקלים"_s}},
                              QJsonObject{{u"first_name"_s, u"איתי"_s}, {u"class_id"_s, 6}}};
    return {{u"success"_s, true},
            {u"classes"_s, QJsonArray{QJsonObject{{u"id"_s, 5}, {u"name"_s, u"כיתת הדקלים"_s}}}},
            {u"report"_s,
             QJsonObject{{u"summary"_s, QJsonObject{{u"total_working_days"_s, 22}}},
                         {u"employees"_s, staff},
                         {u"children"_s, children}}}};
}

// The first row mixes the forms a reply may take: id and hours as text, a zero monthly_salary
// beside a fractional salary_amount. The second row has no id and unreadable hours, so it tests
// the fallbacks and the refusal to open a month.
QJsonObject staffReply()
{
    return {{u"success"_s, true},
            {u"employees"_s,
             QJsonArray{QJsonObject{{u"id"_s, u"17"_s},
                                    {u"first_name"_s, u"נועה"_s},
                                    {u"last_name"_s, u"ברק"_s},
                                    {u"total_hours"_s, u"12.5"_s},
                                    {u"leave_days"_s, 2},
                                    {u"monthly_salary"_s, 0},
                                    {u"salary_type"_s, u"MONTHLY"_s},
                                    {u"salary_amount"_s, 9500.4},
                                    {u"role"_s, u"teacher"_s}},
                        QJsonObject{{u"first_name"_s, u"ללא"_s}, {u"total_hours"_s, u"abc"_s}}}}};
}

// Searches the whole subtree under root, not just direct children, and returns the texts in the
// order findChildren yields them. Callers compare by position, so the order in which a screen
// builds its labels matters to them.
QStringList labelTexts(QWidget *root, const QString &objectName)
{
    QStringList out;
    for (QLabel *label : root->findChildren<QLabel *>(objectName))
        out.append(label->text());
    return out;
}

} // namespace

// QObject stays first in the base list because moc requires it there. The private slots are the
// tests; init() and cleanup() run around each one, so no test inherits a session or window state
// from the one before.
class TstOwnerReportScreens : public QObject, SessionScreenFixture {
    Q_OBJECT

    void show(QWidget *screen)
    {
        // The window is kept in the fixture's member, so it outlives this call and the tests can
        // later ask it for the top page. A failed QVERIFY here returns from show() only, not from
        // the calling test.
        window = std::make_unique<NavigatorWindow>(nullptr, QSize(480, 1500));
        window->navigator->push(screen, {screen->objectName()});
        QVERIFY(QTest::qWaitForWindowExposed(window->root.get()));
    }
    QString queryOf(const RecordedRequest &request, const QString &key)
    {
        for (const auto &[k, v] : request.query)
            if (k == key)
                return v;
        return u"<none>"_s;
    }

private Q_SLOTS:
    void initTestCase() { prepareScreens(true); }
    void init()
    {
        startSession();
        // The pinned day decides the expected dates: on 15 January 2026 the attendance report
        // starts at 2026-01-01 and the staff report stands on January 2026. It is set before any
        // screen is built.
        fx->clock.setNow(QDateTime(QDate(2026, 1, 15), QTime(9, 0)));
        assumeIdentity(UserType::owner);
        addOwner();
        // Drops what was recorded while the session was set up, so that lastTo() finds only
        // requests made by the test itself.
        fx->server.clearRequests();
    }
    void cleanup() { endSession(); }

    void attendanceReport()
    {
        fx->server.setDefaultReply(CannedReply::json(200, attendanceReply()));
        auto *screen = new AttendanceReportScreen(auth.get(), owner.get());
        show(screen);
        // Having a report is not enough; the screen must also be idle before its rows are read or
        // another action is started.
        QTRY_VERIFY_WITH_TIMEOUT(screen->report().has_value() && !screen->isBusy(), 10000);
        QCOMPARE(queryOf(*lastTo(u"/owner/reports/attendance"_s), u"start_date"_s), u"2026-01-01"_s);
        QCOMPARE(queryOf(*lastTo(u"/owner/reports/attendance"_s), u"class_id"_s), u"<none>"_s);
        // One staff row and two child rows, the staff row first; the checks below address the
        // cards by this order.
        QCOMPARE(screen->rowCards().size(), 3);
        QCOMPARE(
            labelTexts(screen->rowCards().at(0), u"AttendanceReportChip"_s),
            (QStringList{u"נוכחויות: 18"_s, u"היעדרויות: 1"_s, u"מחלה: 2"_s, u"חופשה: 1"_s, u"אחוז נוכחות: 81.8%"_s}));
        QCOMPARE(labelTexts(screen->rowCards().at(1), u"AttendanceReportChip"_s).last(), u"אחוז נוכחות: 100.0%"_s);
        QCOMPARE(labelTexts(screen->rowCards().at(1), u"AttendanceReportClassBadge"_s), QStringList{u"כיתת הדקלים"_s});
        // The reply names one class, so the box holds that class and one further entry.
        QCOMPARE(screen->classBox()->count(), 2);
        saveShot(window->root.get(), u"attendance_report"_s);

        // Class 5 keeps the number 5 and the text "5"; the run sends it.
        screen->setClassId(5);
        // The filter already narrows the loaded rows before runReport() is called: the staff
        // member and the first child remain, the child of class 6 goes.
        QTRY_COMPARE_WITH_TIMEOUT(screen->rowCards().size(), 2, 10000);
        screen->runReport();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isBusy(), 10000);
        QCOMPARE(queryOf(*lastTo(u"/owner/reports/attendance"_s), u"class_id"_s), u"5"_s);

        // Exports: a real PDF under a bare name, and an empty HTML refused.
        RecordingShareSink shares;
        // A queued reply is used ahead of the default one, so this answers the export while the
        // attendance reply stays in place as the default.
        fx->server.enqueue(CannedReply::json(
            200,
            QJsonObject{{u"export_html"_s, u"<html dir=\"rtl\"><body><h1>דוח נוכחות</h1></body></html>"_s},
                        {u"filename"_s, u"../../attendance_x.html"_s}}));
        screen->exportAs(u"pdf"_s);
        QTRY_COMPARE_WITH_TIMEOUT(shares.payloads.size(), 1, 10000);
        // The directory parts of the server's name are dropped and the .html ending is replaced to
        // suit the format: "../../attendance_x.html" becomes "attendance_x.pdf". The subject
        // carries the same final name.
        QCOMPARE(shares.payloads.first().fileName, u"attendance_x.pdf"_s);
        QCOMPARE(shares.payloads.first().mimeType, u"application/pdf"_s);
        QVERIFY(shares.bytes.first().startsWith("%PDF"));
        QCOMPARE(shares.payloads.first().subject, u"דוח נוכחות — attendance_x.pdf"_s);
        // The share can be recorded before the export has finished, so wait for the screen to be
        // idle before starting the next one.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isBusy(), 10000);

        // An empty CSV is still shared, with zero bytes, unlike an empty HTML. As the reply has no
        // filename, the name falls back to attendance_report.csv.
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"export_csv"_s, u""_s}}));
        screen->exportAs(u"csv"_s);
        QTRY_COMPARE_WITH_TIMEOUT(shares.payloads.size(), 2, 10000);
        QCOMPARE(shares.payloads.last().fileName, u"attendance_report.csv"_s);
        QCOMPARE(shares.bytes.last(), QByteArray());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isBusy(), 10000);

        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"export_html"_s, u""_s}}));
        screen->exportAs(u"doc"_s);
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"שגיאה בייצוא: שרת החזיר HTML ריק"_s), 10000);
        // Still two payloads: the refused document reached the user as a message and never reached
        // the share sink.
        QCOMPARE(shares.payloads.size(), 2);
    }

    void staffReport()
    {
        fx->server.setDefaultReply(CannedReply::json(200, staffReply()));
        auto *screen = new EmployeesReportScreen(auth.get(), owner.get());
        show(screen);
        QTRY_COMPARE_WITH_TIMEOUT(screen->staffRows().size(), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isBusy(), 10000);
        QList<ExpansionCard *> cards = screen->body()->findChildren<ExpansionCard *>(u"EmployeesReportRow"_s);
        QCOMPARE(cards.size(), 2);
        cards.first()->setExpanded(true);
        QCOMPARE(cards.first()->subtitleLabel()->text(), u"סה״כ שעות: 12.5 · ימי חופש מאושרים: 2"_s);
        // Hours of "abc" read as 0.0 and a missing leave_days as 0, so one bad row does not spoil
        // the list.
        QCOMPARE(cards.at(1)->subtitleLabel()->text(), u"סה״כ שעות: 0.0 · ימי חופש מאושרים: 0"_s);
        const QStringList details = labelTexts(cards.first(), u"EmployeesReportDetail"_s);
        // For the MONTHLY salary type the amount comes from salary_amount, shown in whole shekels
        // (9500.4 becomes 9500). The pay columns on either side show a dash, not a zero.
        QCOMPARE(details.mid(0, 3), (QStringList{u"—"_s, u"₪9500"_s, u"—"_s}));
        QCOMPARE(details.last(), u"גננת"_s);
        saveShot(window->root.get(), u"employees_report"_s);

        // Managerial: no dates gives the hint and keeps the type; sick days go as "sick".
        screen->requestManagerialReport(u"sick_days"_s);
        QTRY_VERIFY_WITH_TIMEOUT(bridge->snacks.contains(u"יש לבחור תאריך התחלה וסיום"_s), 10000);
        QCOMPARE(screen->managerialType(), u"sick_days"_s);
        // The records list is empty while summary and employees are filled, so the table found
        // below is built from a reply without records.
        fx->server.setDefaultReply(CannedReply::json(
            200,
            QJsonObject{{u"data"_s,
                         QJsonObject{{u"summary"_s, QJsonObject{{u"סה\"כ"_s, 1}}},
                                     {u"records"_s, QJsonArray{}},
                                     {u"employees"_s, QJsonArray{QJsonObject{{u"עובד"_s, u"דנה"_s}}}}}}}));
        screen->setManagerialRange(QDate(2026, 1, 1), QDate(2026, 1, 31));
        screen->requestManagerialReport(u"sick_days"_s);
        QTRY_VERIFY_WITH_TIMEOUT(screen->managerialResult().has_value(), 10000);
        const RecordedRequest *sick = lastTo(u"/owner/reports/management/sick"_s);
        QVERIFY(sick);
        // With no staff member chosen the request says "all" explicitly instead of leaving the
        // parameter out.
        QCOMPARE(queryOf(*sick, u"employee_id"_s), u"all"_s);
        QCOMPARE(queryOf(*sick, u"from_date"_s), u"2026-01-01"_s);
        QVERIFY(screen->body()->findChild<QWidget *>(u"EmployeesManagerialTable"_s));

        // The bundle export is judged by its own reply.
        fx->server.setDefaultReply(CannedReply::json(200, QJsonObject{{u"filename"_s, u"employees_2026_01.csv"_s}}));
        // The messages are cleared first because the whole list is compared below, which also
        // proves that the export shows exactly one message.
        bridge->clear();
        screen->exportServerBundle();
        QTRY_VERIFY_WITH_TIMEOUT(!bridge->snacks.isEmpty(), 10000);
        QCOMPARE(bridge->snacks, QStringList{u"ייצוא מהשרת: employees_2026_01.csv (מבנה export_data)"_s});

        // A staff row opens the month of that staff member.
        screen->openTimesheet(screen->staffRows().first());
        QTRY_VERIFY_WITH_TIMEOUT(window->top<WorkHoursApprovalScreen>(), 10000);
        WorkHoursApprovalScreen *approval = window->top<WorkHoursApprovalScreen>();
        // The text id "17" arrives as the number 17, and the year and month are those the report
        // stands on.
        QCOMPARE(approval->selectedEmployeeId(), 17);
        QCOMPARE(approval->year(), 2026);
        QCOMPARE(approval->month(), 1);
        bridge->clear();
        // The second row has no id. The refusal is checked without waiting, so openTimesheet()
        // must report it before it returns.
        screen->openTimesheet(screen->staffRows().at(1));
        QCOMPARE(bridge->snacks, QStringList{u"לא ניתן לזהות את העובד"_s});
    }

    void staffReportMonths()
    {
        fx->server.setDefaultReply(CannedReply::json(200, staffReply()));
        auto *screen = new EmployeesReportScreen(auth.get(), owner.get());
        show(screen);
        QTRY_COMPARE_WITH_TIMEOUT(screen->staffRows().size(), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isBusy(), 10000);
        // Stepping back from January crosses the year: 2026-01-01 becomes 2025-12-01, the period
        // being kept as the first of the month. The loaded rows are discarded and the user is
        // asked to run the report again, so figures of one month are not shown under another.
        screen->shiftMonth(-1);
        QCOMPARE(screen->period(), QDate(2025, 12, 1));
        QVERIFY(screen->staffRows().isEmpty());
        QCOMPARE(labelTexts(screen->body(), u"EmployeesReportEmptyText"_s),
                 QStringList{u"לחץ על \"הפק דוח\" לטעינת נתונים"_s});
        screen->shiftMonth(1);
        QCOMPARE(screen->period(), QDate(2026, 1, 1));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// class.
NUVELA_TEST_MAIN(TstOwnerReportScreens)
#include "tst_owner_report_screens.moc"
