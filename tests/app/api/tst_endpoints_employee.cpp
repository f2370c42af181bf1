// The staff member's own endpoints.

#include "services/api/employee_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_employee_test {

namespace {

using Api = EmployeeEndpoints;
using Row = EndpointRow<Api>;

// Checks the staff member's own calls: what each one sends, how its reply is turned into a value
// or an error, and what happens when the request fails. Most cases sit in one table, where a row
// joins a call to its expected request and, for the less regular replies, to a list of probes,
// each a canned reply with the outcome it should give. Separate slots cover the work hours frame,
// which falls back to a default day where other calls report an error, and watch the local log to
// see that the fallback stays silent. All slots share one fixture, so those that look at the log
// clear it first.
const QByteArray kPhotoBytes = "\xff\xd8\xff\xe0 not really a jpeg";

// Builds the normalised day that getEmployeeWorkHoursFrame is expected to return, whatever names
// the reply used. All four keys are there every time: an unknown auto clock-out is an empty
// string, not null, and a day without a schedule has an empty list.
QJsonObject frame(const QString &start, const QString &end, const QString &autoOut, const QJsonArray &weekly)
{
    return {{u"start"_s, start}, {u"end"_s, end}, {u"auto_clock_out"_s, autoOut}, {u"weekly_schedule"_s, weekly}};
}

// The day's frame: the first time given under each name, else the default
// day; a failure gives the default day.
QList<Probe> workHoursFrameProbes()
{
    const auto reply = [](const QJsonObject &o) { return CannedReply::json(200, o); };
    // A list passes through unchanged, numbers and all; the last probe gives an object under the
    // same key and expects an empty list instead.
    const QJsonArray week{QJsonObject{{u"day"_s, 0}, {u"start"_s, u"07:30"_s}}};
    // The default day, 07:00 to 17:00 with no auto clock-out and no schedule. A probe that
    // supplies only some of the values expects the rest to come from here.
    const QJsonObject plain = frame(u"07:00"_s, u"17:00"_s, QString(), {});
    // A name counts as given when its value is not null, even if it is empty. So an empty
    // work_start stops the search and the start becomes 07:00, although start says 09:00, while a
    // null work_start lets start supply 06:30. A number is turned into text as it stands: 8 gives
    // "8", not "08:00". planned_end feeds only the auto clock-out, and only when auto_clock_out is
    // not given: with planned_end 18:30 and work_end 18:00 the day ends at 18:00 and the auto
    // clock-out is 18:30.
    return {
        {"work_start and end", reply({{u"work_start"_s, u"08:00"_s}, {u"end"_s, u"16:00"_s}}),
         valueOf(frame(u"08:00"_s, u"16:00"_s, QString(), {}))},
        {"empty work_start hides start", reply({{u"work_start"_s, u""_s}, {u"start"_s, u"09:00"_s}}), valueOf(plain)},
        {"null work_start reads start", reply({{u"work_start"_s, QJsonValue::Null}, {u"start"_s, u"06:30"_s}}),
         valueOf(frame(u"06:30"_s, u"17:00"_s, QString(), {}))},
        {"number", reply({{u"work_start"_s, 8}}), valueOf(frame(u"8"_s, u"17:00"_s, QString(), {}))},
        {"planned_end for auto clock-out", reply({{u"planned_end"_s, u"18:30"_s}, {u"work_end"_s, u"18:00"_s}}),
         valueOf(frame(u"07:00"_s, u"18:00"_s, u"18:30"_s, {}))},
        {"auto_clock_out first", reply({{u"auto_clock_out"_s, u"19:00"_s}, {u"planned_end"_s, u"18:30"_s}}),
         valueOf(frame(u"07:00"_s, u"17:00"_s, u"19:00"_s, {}))},
        {"weekly schedule list", reply({{u"weekly_schedule"_s, week}}),
         valueOf(frame(u"07:00"_s, u"17:00"_s, QString(), week))},
        {"weekly schedule object", reply({{u"weekly_schedule"_s, QJsonObject{{u"0"_s, 1}}}}), valueOf(plain)},
    };
}

// The success flag is judged before the list: false, or the text "true" in place of a real JSON
// true, gives an empty list even when activities are present. With success true, a missing list is
// also empty, but one of the wrong type is a parse failure. A single element that is not an object
// fails the whole reply, so the valid entry before it is not returned on its own.
QList<Probe> recentActivityProbes()
{
    const QJsonObject a{{u"kind"_s, u"clock_in"_s}};
    const QJsonObject b{{u"kind"_s, u"clock_out"_s}};
    return {
        {"activities", CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"activities"_s, QJsonArray{a, b}}}),
         valueOf(QJsonArray{a, b})},
        {"success false", CannedReply::json(200, QJsonObject{{u"success"_s, false}, {u"activities"_s, QJsonArray{a}}}),
         valueOf(QJsonArray())},
        {"success as text",
         CannedReply::json(200, QJsonObject{{u"success"_s, u"true"_s}, {u"activities"_s, QJsonArray{a}}}),
         valueOf(QJsonArray())},
        {"no activities", CannedReply::json(200, QJsonObject{{u"success"_s, true}}), valueOf(QJsonArray())},
        {"activities not a list", CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"activities"_s, 3}}),
         appError(kParseFailure)},
        {"element not an object",
         CannedReply::json(200, QJsonObject{{u"success"_s, true}, {u"activities"_s, QJsonArray{a, 1}}}),
         appError(kParseFailure)},
        {"list reply", CannedReply::json(200, QJsonArray{a}), appError(kParseFailure)},
        {"empty reply", CannedReply::empty(), appError(kParseFailure)},
    };
}

// The strictest of the three id readers here. Only a whole JSON number is accepted, so 41 is
// returned, while "41", 4.5 and a missing id each end in a parse failure. A success flag without
// an id is not enough.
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

// Reading this id never fails in these cases; what cannot be read becomes 0. Text holding a whole
// number is accepted, so "17" gives 17, but 12.7 gives 0 and is not cut to 12. Even a list or an
// empty reply gives 0, so a caller cannot tell from the value alone whether the id was missing or
// malformed.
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

// Unlike the message id, a fraction is cut towards zero: 12.7 gives 12 and -3.9 gives -3, where
// rounding down would give -4. Text must hold a whole number, so "15" is read but "15.5" is a
// parse failure, although the bare number 15.5 would be cut. A flag is not taken as 1, and a
// missing id is an error, not 0.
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

// An empty reply counts as an empty journal, whereas a list, being valid JSON of the wrong shape,
// has an outcome of its own and must not be folded into that case.
QList<Probe> unifiedJournalProbes()
{
    const QJsonObject sample{{u"days"_s, QJsonArray()}};
    return {
        {"object", CannedReply::json(200, sample), valueOf(sample)},
        {"empty reply", CannedReply::empty(), valueOf(QJsonObject())},
        {"list reply", CannedReply::json(200, QJsonArray{1}), passedOn()},
    };
}

QList<Row> rows(const QString &photo)
{
    // Arguments and requests often differ in order, so the expected names matter: the attendance
    // history takes month then year, the monthly report year then month. Months are not padded, so
    // March is /2026/3. Flags differ as well: consent goes out as JSON false, while force and
    // confirm_understaffed go out as the number 1 and are left out when not set. The recent
    // activity and message calls add limits of 5 and 50 that the caller does not pass.
    return {
        Row("getMyData", [](Api &a) { return a.getMyData(kTestToken); }).get(u"/employee/my-data"_s),
        Row("updateEmployeeProfile phone only",
            [](Api &a) {
                // The three skipped values are address, city and email. Each std::nullopt leaves
                // its key out of the body, so an update of the phone cannot blank the other
                // fields.
                return a.updateEmployeeProfile(kTestToken, std::nullopt, std::nullopt, std::nullopt, u"0501234567"_s);
            })
            .put(u"/employee/profile"_s)
            .json(QJsonObject{{u"phone"_s, u"0501234567"_s}}),
        Row("updateEmployeeProfile everything, empty text kept",
            [](Api &a) {
                // The last argument is empty but given, so phone_secondary is sent as an empty
                // string. That is how a stored value could be cleared, and it is why empty must
                // not be treated like std::nullopt here.
                return a.updateEmployeeProfile(kTestToken, u"הרצל 1"_s, u"חיפה"_s, u"a@b.co"_s, u"050"_s, QString());
            })
            .put(u"/employee/profile"_s)
            .json(ordered({{u"email"_s, u"a@b.co"_s},
                           {u"phone"_s, u"050"_s},
                           {u"phone_secondary"_s, u""_s},
                           {u"address"_s, u"הרצל 1"_s},
                           {u"city"_s, u"חיפה"_s}})),
        Row("updateEmployeeProfile nothing", [](Api &a) { return a.updateEmployeeProfile(kTestToken); })
            .put(u"/employee/profile"_s)
            .json(QJsonObject()),
        Row("updateGpsConsent", [](Api &a) { return a.updateGpsConsent(kTestToken, false); })
            .post(u"/employee/gps-consent"_s)
            .json(QJsonObject{{u"consent"_s, false}})
            .reads(nothingProbes()),
        Row("employeeClockIn nothing to send", [](Api &a) { return a.employeeClockIn(kTestToken); })
            .post(u"/employee/clock-in"_s)
            .json(QJsonObject()),
        Row("employeeClockIn reason without force",
            [](Api &a) {
                // A reason only accompanies a forced clock-in; without force it is dropped and the
                // body is an empty object.
                return a.employeeClockIn(kTestToken, std::nullopt, std::nullopt, std::nullopt, false, u"late bus"_s);
            })
            .post(u"/employee/clock-in"_s)
            .json(QJsonObject()),
        Row("employeeClockIn force with empty reason",
            [](Api &a) {
                // Here an empty reason counts as none: force is sent but force_reason is not, the
                // opposite of how the profile update treats empty text.
                return a.employeeClockIn(kTestToken, std::nullopt, std::nullopt, std::nullopt, true, QString());
            })
            .post(u"/employee/clock-in"_s)
            .json(QJsonObject{{u"force"_s, 1}}),
        Row("employeeClockIn forced with location",
            [](Api &a) { return a.employeeClockIn(kTestToken, 8.5, 32.08, 34.78, true, u"late bus"_s); })
            .post(u"/employee/clock-in"_s)
            .json(QJsonObject{{u"gps_lat"_s, 32.08},
                              {u"gps_lng"_s, 34.78},
                              {u"gps_accuracy"_s, 8.5},
                              {u"force"_s, 1},
                              {u"force_reason"_s, u"late bus"_s}}),
        Row("employeeClockOut plain", [](Api &a) { return a.employeeClockOut(kTestToken); })
            .post(u"/employee/clock-out"_s)
            .json(QJsonObject()),
        Row("employeeClockOut understaffed with location",
            [](Api &a) { return a.employeeClockOut(kTestToken, 5.0, 31.5, 34.9, true); })
            .post(u"/employee/clock-out"_s)
            .json(QJsonObject{
                {u"gps_lat"_s, 31.5}, {u"gps_lng"_s, 34.9}, {u"gps_accuracy"_s, 5.0}, {u"confirm_understaffed"_s, 1}}),
        Row("getAttendanceHistory", [](Api &a) { return a.getAttendanceHistory(kTestToken, 11, 2026); })
            .get(u"/employee/attendance-history"_s, {{u"year"_s, u"2026"_s}, {u"month"_s, u"11"_s}}),
        Row("getRecentActivity", [](Api &a) { return a.getRecentActivity(kTestToken); })
            .get(u"/employee/recent-activity"_s, {{u"limit"_s, u"5"_s}})
            .reads(recentActivityProbes()),
        Row("employeeGetWaitingAtGate", [](Api &a) { return a.employeeGetWaitingAtGate(kTestToken); })
            .get(u"/employee/waiting-at-gate"_s)
            .reads(listProbes(u"children"_s, true)),
        Row("getMonthlyReport", [](Api &a) { return a.getMonthlyReport(kTestToken, 2026, 11); })
            .get(u"/employee/monthly-report/2026/11"_s),
        Row("approveMonthlyReport", [](Api &a) { return a.approveMonthlyReport(kTestToken, 2026, 11); })
            .post(u"/employee/monthly-report/2026/11/approve"_s)
            .reads(nothingProbes()),
        Row("disputeMonthlyReport", [](Api &a) { return a.disputeMonthlyReport(kTestToken, 2026, 3, u"חסר יום"_s); })
            .post(u"/employee/monthly-report/2026/3/dispute"_s)
            .json(QJsonObject{{u"message"_s, u"חסר יום"_s}})
            .reads(nothingProbes()),
        Row("employeeGetWorkHoursApproval", [](Api &a) { return a.employeeGetWorkHoursApproval(kTestToken, 2026, 11); })
            .get(u"/employee/work-hours-approval"_s, {{u"year"_s, u"2026"_s}, {u"month"_s, u"11"_s}})
            .reads(ReplyRule::objectPassOn),
        Row("employeeSignWorkHours", [](Api &a) { return a.employeeSignWorkHours(kTestToken, 2026, 11); })
            .post(u"/employee/work-hours-approval/sign"_s)
            .json(QJsonObject{{u"year"_s, 2026}, {u"month"_s, 11}})
            .reads(ReplyRule::objectPassOn),
        Row("getLeaveBalance", [](Api &a) { return a.getLeaveBalance(kTestToken); }).get(u"/employee/leave-balance"_s),
        Row("submitLeaveRequest",
            [](Api &a) {
                // The end date comes first and the start date last. Both are plain strings, so the
                // compiler would accept them swapped; the expected body is what pins each to its
                // key.
                return a.submitLeaveRequest(kTestToken, u"2026-12-24"_s, u"vacation"_s, u"חופשה"_s, u"2026-12-20"_s);
            })
            .post(u"/employee/leave-requests"_s)
            .json(QJsonObject{{u"leave_type"_s, u"vacation"_s},
                              {u"start_date"_s, u"2026-12-20"_s},
                              {u"end_date"_s, u"2026-12-24"_s},
                              {u"reason"_s, u"חופשה"_s}})
            .reads(leaveRequestProbes()),
        Row("getInternalMessages", [](Api &a) { return a.getInternalMessages(kTestToken); })
            .get(u"/employee/messages"_s, {{u"limit"_s, u"50"_s}}),
        Row("markMessageRead", [](Api &a) { return a.markMessageRead(kTestToken, 77); })
            .post(u"/employee/messages/77/read"_s)
            .reads(nothingProbes()),
        Row("sendInternalMessage", [](Api &a) { return a.sendInternalMessage(kTestToken, u"שלום"_s); })
            .post(u"/employee/messages"_s)
            .json(QJsonObject{{u"content"_s, u"שלום"_s}})
            .reads(messageIdProbes()),
        Row("submitIncidentReport without child or channels",
            [](Api &a) { return a.submitIncidentReport(kTestToken, {}, 0, u"נפל"_s, u"injury"_s); })
            .post(u"/employee/incident-report"_s)
            .json(QJsonObject{{u"incident_type"_s, u"injury"_s}, {u"description"_s, u"נפל"_s}})
            .reads(reportIdProbes()),
        Row("submitIncidentReport with child and channels",
            [](Api &a) {
                // Channels come before the child id. The row above passes no channels and child 0
                // and expects neither key in the body; here both are set, so both are sent, the
                // channels in their given order.
                return a.submitIncidentReport(kTestToken, {u"sms"_s, u"push"_s}, 5, u"נפל"_s, u"injury"_s);
            })
            .post(u"/employee/incident-report"_s)
            .json(QJsonObject{{u"incident_type"_s, u"injury"_s},
                              {u"description"_s, u"נפל"_s},
                              {u"child_id"_s, 5},
                              {u"channels"_s, QJsonArray{u"sms"_s, u"push"_s}}})
            .reads(reportIdProbes()),
        Row("getEmployeeUnifiedJournal default order",
            [](Api &a) { return a.getEmployeeUnifiedJournal(kTestToken, u"2026-12-01"_s, u"2026-12-15"_s); })
            .get(u"/employee/unified-journal"_s,
                 {{u"date_from"_s, u"2026-12-01"_s},
                  {u"date_to"_s, u"2026-12-15"_s},
                  {u"list_order"_s, u"oldest_first"_s}})
            .reads(unifiedJournalProbes()),
        Row("getEmployeeUnifiedJournal newest first",
            [](Api &a) {
                // A given order replaces the "oldest_first" that is sent when the argument is left
                // out.
                return a.getEmployeeUnifiedJournal(kTestToken, u"2026-12-01"_s, u"2026-12-15"_s, u"newest_first"_s);
            })
            .get(u"/employee/unified-journal"_s,
                 {{u"date_from"_s, u"2026-12-01"_s},
                  {u"date_to"_s, u"2026-12-15"_s},
                  {u"list_order"_s, u"newest_first"_s}})
            .reads(unifiedJournalProbes()),
        Row("getEmployeeCalendarEvents", [](Api &a) { return a.getEmployeeCalendarEvents(kTestToken, 12, 2026); })
            .get(u"/employee/calendar/events"_s, {{u"month"_s, u"12"_s}, {u"year"_s, u"2026"_s}}),
        Row("uploadEmployeeProfilePhoto", [=](Api &a) { return a.uploadEmployeeProfilePhoto(kTestToken, photo); })
            .post(u"/employee/profile/photo"_s)
            .form({{u"photo"_s, u"me.jpg"_s, kPhotoBytes}}),
        Row("uploadEmployeeProfilePhoto of a missing file",
            [](Api &a) { return a.uploadEmployeeProfilePhoto(kTestToken, missingFile(u"none.jpg"_s)); })
            .sendsNothing(appError(kParseFailure)),
        Row("getEmployeeWorkHoursFrame", [](Api &a) { return a.getEmployeeWorkHoursFrame(kTestToken); })
            .get(u"/employee/work-hours-frame"_s)
            .reads(workHoursFrameProbes())
            .whenRefused(valueOf(frame(u"07:00"_s, u"17:00"_s, QString(), {}))),
    };
}

} // namespace

class TstEndpointsEmployee : public QObject {
    Q_OBJECT

    ApiTestFixture fx;
    // Needs fx to be built first, so it must stay below it. The photo row expects these same bytes
    // under the name me.jpg.
    QString m_photo = fx.writeFile(u"me.jpg"_s, kPhotoBytes);
    // Used by the slots outside the table. As it is declared after fx, it is created once the
    // fixture is ready and destroyed before it.
    Api m_api;

private Q_SLOTS:
    void table_data() { addRows(rows(m_photo)); }
    // The list and its probes are built again for each run, from the same photo path.
    void table() { runRow(fx, rows(m_photo)); }

    void workHoursFrameFallsBack_data()
    {
        // The column name has to match the variable named in QFETCH below, which looks it up by
        // that text.
        QTest::addColumn<CannedReply>("reply");
        QTest::newRow("404") << CannedReply::json(
            404, QJsonObject{{u"code"_s, u"rest_no_route"_s}, {u"message"_s, u"No route"_s}});
        QTest::newRow("500") << CannedReply::json(500, QJsonObject{{u"message"_s, u"boom"_s}});
        // From here on the status is 200 but the content cannot be used as a day, so the fallback
        // must cover unreadable replies as well as refused ones.
        QTest::newRow("list reply") << CannedReply::json(200, QJsonArray{1, 2});
        QTest::newRow("empty reply") << CannedReply::empty();
        QTest::newRow("text reply") << CannedReply::text(200, "oops");
    }

    // Each failure gives the default day and writes no local log entry.
    void workHoursFrameFallsBack()
    {
        QFETCH(CannedReply, reply);
        // The fixture is shared by all slots and data rows, so an entry left by an earlier one
        // would fail the final check.
        fx.clearLocalLog();
        fx.server.enqueue(reply);
        const CallOutcome got = outcomeOf(m_api.getEmployeeWorkHoursFrame(kTestToken));
        // The kind is compared before the value, so a reported error shows up as such and not as a
        // puzzling mismatch in the day.
        QCOMPARE(got.kind, CallOutcome::Kind::value);
        QCOMPARE(got.value, QJsonValue(frame(u"07:00"_s, u"17:00"_s, QString(), {})));
        QTest::qWait(20); // the local log entry would be written on a later pass
        QVERIFY(fx.localLog().isEmpty());
    }

    // A frame request nobody answers: each try runs out its time limit once
    // it has reached the server, so every one of the four is seen there, and
    // the default day comes back without a local log entry.
    void workHoursFrameTimeOut()
    {
        fx.clearLocalLog();
        // Drops requests recorded by earlier slots, so that the count of 4 below speaks for this
        // call alone.
        fx.server.clearRequests();
        // One silent reply for each expected try. With fewer, a later retry would not meet the
        // same silence; the check for no pending replies shows that all four were used.
        fx.server.enqueue(CannedReply::neverAnswer(), 4);
        // The unfinished call is handed over together with the fixture's clock and server, as its
        // time limits have to run out four times before there is an outcome to compare.
        const CallOutcome got =
            finishWithClock(outcomeAsync(m_api.getEmployeeWorkHoursFrame(kTestToken)), fx.clock, fx.server);
        QVERIFY2(matches(got, valueOf(frame(u"07:00"_s, u"17:00"_s, QString(), {}))), qPrintable(describe(got)));
        QCOMPARE(fx.server.count(), 4); // first try and three retries
        QCOMPARE(fx.server.pendingReplies(), 0);
        // qWait keeps the event loop running, so an entry written late would be in the log before
        // it is checked.
        QTest::qWait(20);
        QVERIFY(fx.localLog().isEmpty());
    }

    // The control for the checks above: a mapped failure does leave an entry.
    void mappedFailureIsLogged()
    {
        fx.clearLocalLog();
        fx.server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"boom"_s}}));
        // This call has no default to fall back on, so the same kind of 500 reply comes back as an
        // application error.
        const CallOutcome got = outcomeOf(m_api.getMyData(kTestToken));
        QCOMPARE(got.kind, CallOutcome::Kind::appError);
        // The entry is written on a later pass of the event loop. QTRY_COMPARE keeps processing
        // events until the size is 1 or its time is up, where a plain QCOMPARE could look too
        // early and find the log empty.
        QTRY_COMPARE(fx.localLog().size(), 1);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstEndpointsEmployee)
} // namespace endpoints_employee_test
#include "tst_endpoints_employee.moc"
