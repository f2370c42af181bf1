// The staff member's own endpoints.

#include "services/api/employee_endpoints.h"

#include "services/local_error_log.h"

#include "endpoint_family_checks.h"
#include "support/fake_clock.h"

#include <QtTest>

Q_DECLARE_METATYPE(nuvela::test::CannedReply)

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = EmployeeEndpoints;

QString g_photoPath;
const QByteArray kPhotoBytes = "\xff\xd8\xff\xe0 not really a jpeg";

Outcome frameOutcome(Api &a)
{
    return outcomeOf(a.getEmployeeWorkHoursFrame(kTestToken));
}

QList<Probe> recentActivityProbes()
{
    const QJsonObject a{{u"kind"_s, u"clock_in"_s}};
    const QJsonObject b{{u"kind"_s, u"clock_out"_s}};
    return {
        {"activities", CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"activities"_s, QJsonArray{a, b}}}),
         valueOf(QJsonArray{a, b})},
        {"success false", CannedReply::json(200, QJsonObject{{u"success"_s, false}, {u"activities"_s, QJsonArray{a}}}),
         valueOf(QJsonArray())},
        {"success as text", CannedReply::json(200, QJsonObject{{u"success"_s, u"true"_s}, {u"activities"_s, QJsonArray{a}}}),
         valueOf(QJsonArray())},
        {"no activities", CannedReply::json(200, QJsonObject{{u"success"_s, true}}), valueOf(QJsonArray())},
        {"activities not a list", CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"activities"_s, 3}}),
         appError(kParseFailure)},
        {"element not an object", CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"activities"_s, QJsonArray{a, 1}}}),
         appError(kParseFailure)},
        {"list reply", CannedReply::json(200, QJsonArray{a}), appError(kParseFailure)},
        {"empty reply", CannedReply::empty(), appError(kParseFailure)},
    };
}

QList<Probe> leaveRequestProbes()
{
    return {
        {"whole number", CannedReply::json(200, QJsonObject{{u"request_id"_s, 41}}), valueOf(41)},
        {"number as text", CannedReply::json(200, QJsonObject{{u"request_id"_s, u"41"_s}}), appError(kParseFailure)},
        {"fraction", CannedReply::json(200, QJsonObject{{u"request_id"_s, 4.5}}), appError(kParseFailure)},
        {"missing", CannedReply::json(200, QJsonObject{{u"success"_s, true}}), appError(kParseFailure)},
        {"list reply", CannedReply::json(200, QJsonArray{41}), appError(kParseFailure)},
    };
}

QList<Probe> messageIdProbes()
{
    return {
        {"whole number", CannedReply::json(200, QJsonObject{{u"message_id"_s, 17}}), valueOf(17)},
        {"text 17", CannedReply::json(200, QJsonObject{{u"message_id"_s, u"17"_s}}), valueOf(17)},
        {"text abc", CannedReply::json(200, QJsonObject{{u"message_id"_s, u"abc"_s}}), valueOf(0)},
        {"fraction", CannedReply::json(200, QJsonObject{{u"message_id"_s, 12.7}}), valueOf(0)},
        {"missing", CannedReply::json(200, QJsonObject{{u"success"_s, true}}), valueOf(0)},
        {"list reply", CannedReply::json(200, QJsonArray{17}), valueOf(0)},
        {"empty reply", CannedReply::empty(), valueOf(0)},
    };
}

QList<Probe> reportIdProbes()
{
    return {
        {"whole number", CannedReply::json(200, QJsonObject{{u"report_id"_s, 9}}), valueOf(9)},
        {"12.7", CannedReply::json(200, QJsonObject{{u"report_id"_s, 12.7}}), valueOf(12)},
        {"-3.9", CannedReply::json(200, QJsonObject{{u"report_id"_s, -3.9}}), valueOf(-3)},
        {"text 15", CannedReply::json(200, QJsonObject{{u"report_id"_s, u"15"_s}}), valueOf(15)},
        {"text 15.5", CannedReply::json(200, QJsonObject{{u"report_id"_s, u"15.5"_s}}), appError(kParseFailure)},
        {"flag", CannedReply::json(200, QJsonObject{{u"report_id"_s, true}}), appError(kParseFailure)},
        {"missing", CannedReply::json(200, QJsonObject{{u"success"_s, true}}), appError(kParseFailure)},
        {"list reply", CannedReply::json(200, QJsonArray{9}), appError(kParseFailure)},
    };
}

QList<Probe> unifiedJournalProbes()
{
    const QJsonObject sample{{u"days"_s, QJsonArray()}};
    return {
        {"object", CannedReply::json(200, sample), valueOf(sample)},
        {"empty reply", CannedReply::empty(), valueOf(QJsonObject())},
        {"list reply", CannedReply::json(200, QJsonArray{1}), passedOn()},
    };
}

QList<FamilyCase<Api>> cases()
{
    const std::nullopt_t none = std::nullopt;
    const auto r = [](auto... args) { return row<Api>(args...); };
    QList<FamilyCase<Api>> all{
        r("getMyData", invoking<Api>([](Api &a) { return a.getMyData(kTestToken); }), "GET", u"/employee/my-data"_s),
        r("updateEmployeeProfile phone only",
          invoking<Api>([](Api &a) { return a.updateEmployeeProfile(kTestToken, std::nullopt, std::nullopt, std::nullopt, u"0501234567"_s); }),
          "PUT", u"/employee/profile"_s, QueryList{}, QJsonObject{{u"phone"_s, u"0501234567"_s}}),
        r("updateEmployeeProfile everything, empty text kept",
          invoking<Api>([](Api &a) {
              return a.updateEmployeeProfile(kTestToken, u"הרצל 1"_s, u"חיפה"_s, u"a@b.co"_s, u"050"_s, QString());
          }),
          "PUT", u"/employee/profile"_s, QueryList{},
          ordered({{u"email"_s, u"a@b.co"_s}, {u"phone"_s, u"050"_s}, {u"phone_secondary"_s, u""_s},
                      {u"address"_s, u"הרצל 1"_s}, {u"city"_s, u"חיפה"_s}})),
        r("updateEmployeeProfile nothing",
          invoking<Api>([](Api &a) { return a.updateEmployeeProfile(kTestToken); }),
          "PUT", u"/employee/profile"_s, QueryList{}, QJsonObject()),
        r("updateGpsConsent", invokingVoid<Api>([](Api &a) { return a.updateGpsConsent(kTestToken, false); }),
          "POST", u"/employee/gps-consent"_s, QueryList{}, QJsonObject{{u"consent"_s, false}}, ReplyRule::custom,
          nothingProbes()),
        r("employeeClockIn nothing to send", invoking<Api>([](Api &a) { return a.employeeClockIn(kTestToken); }),
          "POST", u"/employee/clock-in"_s, QueryList{}, QJsonObject()),
        r("employeeClockIn reason without force",
          invoking<Api>([](Api &a) { return a.employeeClockIn(kTestToken, std::nullopt, std::nullopt, std::nullopt, false, u"late bus"_s); }),
          "POST", u"/employee/clock-in"_s, QueryList{}, QJsonObject()),
        r("employeeClockIn force with empty reason",
          invoking<Api>([](Api &a) { return a.employeeClockIn(kTestToken, std::nullopt, std::nullopt, std::nullopt, true, QString()); }),
          "POST", u"/employee/clock-in"_s, QueryList{}, QJsonObject{{u"force"_s, 1}}),
        r("employeeClockIn forced with location",
          invoking<Api>([](Api &a) { return a.employeeClockIn(kTestToken, 8.5, 32.08, 34.78, true, u"late bus"_s); }),
          "POST", u"/employee/clock-in"_s, QueryList{},
          QJsonObject{{u"gps_lat"_s, 32.08}, {u"gps_lng"_s, 34.78}, {u"gps_accuracy"_s, 8.5}, {u"force"_s, 1},
                      {u"force_reason"_s, u"late bus"_s}}),
        r("employeeClockOut plain", invoking<Api>([](Api &a) { return a.employeeClockOut(kTestToken); }),
          "POST", u"/employee/clock-out"_s, QueryList{}, QJsonObject()),
        r("employeeClockOut understaffed with location",
          invoking<Api>([](Api &a) { return a.employeeClockOut(kTestToken, 5.0, 31.5, 34.9, true); }),
          "POST", u"/employee/clock-out"_s, QueryList{},
          QJsonObject{{u"gps_lat"_s, 31.5}, {u"gps_lng"_s, 34.9}, {u"gps_accuracy"_s, 5.0},
                      {u"confirm_understaffed"_s, 1}}),
        r("getAttendanceHistory", invoking<Api>([](Api &a) { return a.getAttendanceHistory(kTestToken, 11, 2026); }),
          "GET", u"/employee/attendance-history"_s, QueryList{{u"year"_s, u"2026"_s}, {u"month"_s, u"11"_s}}),
        r("getRecentActivity", invoking<Api>([](Api &a) { return a.getRecentActivity(kTestToken); }),
          "GET", u"/employee/recent-activity"_s, QueryList{{u"limit"_s, u"5"_s}}, none, ReplyRule::custom,
          recentActivityProbes()),
        r("employeeGetWaitingAtGate", invoking<Api>([](Api &a) { return a.employeeGetWaitingAtGate(kTestToken); }),
          "GET", u"/employee/waiting-at-gate"_s, QueryList{}, none, ReplyRule::custom,
          listProbes(u"children"_s, true)),
        r("getMonthlyReport", invoking<Api>([](Api &a) { return a.getMonthlyReport(kTestToken, 2026, 11); }),
          "GET", u"/employee/monthly-report/2026/11"_s),
        r("approveMonthlyReport", invokingVoid<Api>([](Api &a) { return a.approveMonthlyReport(kTestToken, 2026, 11); }),
          "POST", u"/employee/monthly-report/2026/11/approve"_s, QueryList{}, none, ReplyRule::custom,
          nothingProbes()),
        r("disputeMonthlyReport",
          invokingVoid<Api>([](Api &a) { return a.disputeMonthlyReport(kTestToken, 2026, 3, u"חסר יום"_s); }),
          "POST", u"/employee/monthly-report/2026/3/dispute"_s, QueryList{},
          QJsonObject{{u"message"_s, u"חסר יום"_s}}, ReplyRule::custom, nothingProbes()),
        r("employeeGetWorkHoursApproval",
          invoking<Api>([](Api &a) { return a.employeeGetWorkHoursApproval(kTestToken, 2026, 11); }),
          "GET", u"/employee/work-hours-approval"_s, QueryList{{u"year"_s, u"2026"_s}, {u"month"_s, u"11"_s}},
          none, ReplyRule::objectPassOn),
        r("employeeSignWorkHours", invoking<Api>([](Api &a) { return a.employeeSignWorkHours(kTestToken, 2026, 11); }),
          "POST", u"/employee/work-hours-approval/sign"_s, QueryList{},
          QJsonObject{{u"year"_s, 2026}, {u"month"_s, 11}}, ReplyRule::objectPassOn),
        r("getLeaveBalance", invoking<Api>([](Api &a) { return a.getLeaveBalance(kTestToken); }),
          "GET", u"/employee/leave-balance"_s),
        r("submitLeaveRequest",
          invoking<Api>([](Api &a) {
              return a.submitLeaveRequest(kTestToken, u"2026-12-24"_s, u"vacation"_s, u"חופשה"_s, u"2026-12-20"_s);
          }),
          "POST", u"/employee/leave-requests"_s, QueryList{},
          QJsonObject{{u"leave_type"_s, u"vacation"_s}, {u"start_date"_s, u"2026-12-20"_s},
                      {u"end_date"_s, u"2026-12-24"_s}, {u"reason"_s, u"חופשה"_s}},
          ReplyRule::custom, leaveRequestProbes()),
        r("getInternalMessages", invoking<Api>([](Api &a) { return a.getInternalMessages(kTestToken); }),
          "GET", u"/employee/messages"_s, QueryList{{u"limit"_s, u"50"_s}}),
        r("markMessageRead", invokingVoid<Api>([](Api &a) { return a.markMessageRead(kTestToken, 77); }),
          "POST", u"/employee/messages/77/read"_s, QueryList{}, none, ReplyRule::custom, nothingProbes()),
        r("sendInternalMessage", invoking<Api>([](Api &a) { return a.sendInternalMessage(kTestToken, u"שלום"_s); }),
          "POST", u"/employee/messages"_s, QueryList{}, QJsonObject{{u"content"_s, u"שלום"_s}}, ReplyRule::custom,
          messageIdProbes()),
        r("submitIncidentReport without child or channels",
          invoking<Api>([](Api &a) { return a.submitIncidentReport(kTestToken, {}, 0, u"נפל"_s, u"injury"_s); }),
          "POST", u"/employee/incident-report"_s, QueryList{},
          QJsonObject{{u"incident_type"_s, u"injury"_s}, {u"description"_s, u"נפל"_s}}, ReplyRule::custom,
          reportIdProbes()),
        r("submitIncidentReport with child and channels",
          invoking<Api>([](Api &a) {
              return a.submitIncidentReport(kTestToken, {u"sms"_s, u"push"_s}, 5, u"נפל"_s, u"injury"_s);
          }),
          "POST", u"/employee/incident-report"_s, QueryList{},
          QJsonObject{{u"incident_type"_s, u"injury"_s}, {u"description"_s, u"נפל"_s}, {u"child_id"_s, 5},
                      {u"channels"_s, QJsonArray{u"sms"_s, u"push"_s}}},
          ReplyRule::custom, reportIdProbes()),
        r("getEmployeeUnifiedJournal default order",
          invoking<Api>([](Api &a) { return a.getEmployeeUnifiedJournal(kTestToken, u"2026-12-01"_s, u"2026-12-15"_s); }),
          "GET", u"/employee/unified-journal"_s,
          QueryList{{u"date_from"_s, u"2026-12-01"_s}, {u"date_to"_s, u"2026-12-15"_s}, {u"list_order"_s, u"oldest_first"_s}},
          none, ReplyRule::custom, unifiedJournalProbes()),
        r("getEmployeeUnifiedJournal newest first",
          invoking<Api>([](Api &a) {
              return a.getEmployeeUnifiedJournal(kTestToken, u"2026-12-01"_s, u"2026-12-15"_s, u"newest_first"_s);
          }),
          "GET", u"/employee/unified-journal"_s,
          QueryList{{u"date_from"_s, u"2026-12-01"_s}, {u"date_to"_s, u"2026-12-15"_s}, {u"list_order"_s, u"newest_first"_s}},
          none, ReplyRule::custom, unifiedJournalProbes()),
        r("getEmployeeCalendarEvents", invoking<Api>([](Api &a) { return a.getEmployeeCalendarEvents(kTestToken, 12, 2026); }),
          "GET", u"/employee/calendar/events"_s, QueryList{{u"month"_s, u"12"_s}, {u"year"_s, u"2026"_s}}),
    };
    FamilyCase<Api> photo = r("uploadEmployeeProfilePhoto",
                              invoking<Api>([](Api &a) { return a.uploadEmployeeProfilePhoto(kTestToken, g_photoPath); }),
                              "POST", u"/employee/profile/photo"_s);
    photo.request.form = QList<FormPart>{{u"photo"_s, u"me.jpg"_s, kPhotoBytes}};
    all.append(photo);
    return all;
}

// Empties the local error log once the entries queued by earlier calls are in.
void resetLocalLog()
{
    QTest::qWait(20);
    QCoro::waitFor(LocalErrorLog::clear());
}

QJsonObject frame(const QString &start, const QString &end, const QString &autoOut, const QJsonArray &weekly)
{
    return {{u"start"_s, start}, {u"end"_s, end}, {u"auto_clock_out"_s, autoOut}, {u"weekly_schedule"_s, weekly}};
}

} // namespace

class TstEndpointsEmployee : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;
    Api m_api;

private Q_SLOTS:
    void initTestCase()
    {
        g_photoPath = f.writeFile(u"me.jpg"_s, kPhotoBytes);
    }

    void table_data() { addFamilyRows(cases()); }
    void table() { runFamilyRow(m_server, cases()); }

    void missingPhotoSendsNothing()
    {
        m_server.clearRequests();
        const Outcome got = outcomeOf(m_api.uploadEmployeeProfilePhoto(kTestToken, f.dir.filePath(u"none.jpg"_s)));
        QCOMPARE(got.kind, Outcome::Kind::appError);
        QCOMPARE(got.message, kParseFailure);
        QCOMPARE(m_server.count(), 0);
    }

    void workHoursFrameReads_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QJsonObject>("expected");
        const QJsonArray week{QJsonObject{{u"day"_s, 0}, {u"start"_s, u"07:30"_s}}};
        QTest::newRow("work_start and end")
            << QJsonObject{{u"work_start"_s, u"08:00"_s}, {u"end"_s, u"16:00"_s}}
            << frame(u"08:00"_s, u"16:00"_s, QString(), {});
        QTest::newRow("empty work_start hides start")
            << QJsonObject{{u"work_start"_s, u""_s}, {u"start"_s, u"09:00"_s}}
            << frame(u"07:00"_s, u"17:00"_s, QString(), {});
        QTest::newRow("null work_start reads start")
            << QJsonObject{{u"work_start"_s, QJsonValue::Null}, {u"start"_s, u"06:30"_s}}
            << frame(u"06:30"_s, u"17:00"_s, QString(), {});
        QTest::newRow("number")
            << QJsonObject{{u"work_start"_s, 8}} << frame(u"8"_s, u"17:00"_s, QString(), {});
        QTest::newRow("planned_end for auto clock-out")
            << QJsonObject{{u"planned_end"_s, u"18:30"_s}, {u"work_end"_s, u"18:00"_s}}
            << frame(u"07:00"_s, u"18:00"_s, u"18:30"_s, {});
        QTest::newRow("auto_clock_out first")
            << QJsonObject{{u"auto_clock_out"_s, u"19:00"_s}, {u"planned_end"_s, u"18:30"_s}}
            << frame(u"07:00"_s, u"17:00"_s, u"19:00"_s, {});
        QTest::newRow("weekly schedule list") << QJsonObject{{u"weekly_schedule"_s, week}}
                                              << frame(u"07:00"_s, u"17:00"_s, QString(), week);
        QTest::newRow("weekly schedule object")
            << QJsonObject{{u"weekly_schedule"_s, QJsonObject{{u"0"_s, 1}}}}
            << frame(u"07:00"_s, u"17:00"_s, QString(), {});
    }

    void workHoursFrameReads()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QJsonObject, expected);
        m_server.clearRequests();
        m_server.enqueue(CannedReply::json(200, reply));
        const Outcome got = frameOutcome(m_api);
        QCOMPARE(m_server.count(), 1);
        QCOMPARE(m_server.last().verb, QByteArray("GET"));
        QCOMPARE(m_server.last().apiPath(), u"/employee/work-hours-frame"_s);
        QVERIFY(m_server.last().query.isEmpty());
        QCOMPARE(m_server.last().header("Authorization"), QByteArray("Bearer " + kTestToken.toUtf8()));
        QCOMPARE(got.kind, Outcome::Kind::value);
        QCOMPARE(got.value, QJsonValue(expected));
    }

    void workHoursFrameFallsBack_data()
    {
        QTest::addColumn<CannedReply>("reply");
        QTest::newRow("404") << CannedReply::json(404, QJsonObject{{u"code"_s, u"rest_no_route"_s}, {u"message"_s, u"No route"_s}});
        QTest::newRow("500") << CannedReply::json(500, QJsonObject{{u"message"_s, u"boom"_s}});
        QTest::newRow("list reply") << CannedReply::json(200, QJsonArray{1, 2});
        QTest::newRow("empty reply") << CannedReply::empty();
        QTest::newRow("text reply") << CannedReply::text(200, "oops");
    }

    // Each failure gives the default day and writes no local log entry.
    void workHoursFrameFallsBack()
    {
        QFETCH(CannedReply, reply);
        resetLocalLog();
        m_server.enqueue(reply);
        const Outcome got = frameOutcome(m_api);
        QCOMPARE(got.kind, Outcome::Kind::value);
        QCOMPARE(got.value, QJsonValue(frame(u"07:00"_s, u"17:00"_s, QString(), {})));
        QTest::qWait(20);  // the local log entry would be written on a later pass
        QVERIFY(QCoro::waitFor(LocalErrorLog::load()).isEmpty());
    }

    void workHoursFrameTimeOut()
    {
        resetLocalLog();
        FakeClock clock;
        m_server.clearRequests();
        m_server.enqueue(CannedReply::neverAnswer(), 4);
        std::optional<QJsonObject> result;
        auto run = [&]() -> QCoro::Task<> { result = co_await m_api.getEmployeeWorkHoursFrame(kTestToken); };
        QCoro::Task<> task = run();
        for (int i = 0; i < 60 && !result; ++i) {
            QTest::qWait(10);
            clock.advance(4000);
        }
        QVERIFY(result);
        QCOMPARE(*result, frame(u"07:00"_s, u"17:00"_s, QString(), {}));
        QCOMPARE(m_server.count(), 4);  // first try and three retries
        QTest::qWait(20);
        QVERIFY(QCoro::waitFor(LocalErrorLog::load()).isEmpty());
    }

    // The control for the checks above: a mapped failure does leave an entry.
    void mappedFailureIsLogged()
    {
        resetLocalLog();
        m_server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"boom"_s}}));
        const Outcome got = outcomeOf(m_api.getMyData(kTestToken));
        QCOMPARE(got.kind, Outcome::Kind::appError);
        QTRY_COMPARE(QCoro::waitFor(LocalErrorLog::load()).size(), 1);
    }

};

QTEST_GUILESS_MAIN(TstEndpointsEmployee)
#include "tst_endpoints_employee.moc"
