// Attendance, children, classes, gallery, journal and schedule endpoints.

#include "services/api/attendance_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_attendance_test {

namespace {

using Api = AttendanceEndpoints;
using Row = EndpointRow<Api>;

// Checks the attendance, children, gallery, journal and schedule calls in two ways. A table pairs
// each call with its expected request and reply handling, and `table` runs the rows through the
// shared fixture. Separate tests cover what the table does not: daycare preferences remembered
// from one children reply to the next, the parsing of attendance rows, and the mapping of server
// statuses to the ones shown.
QList<Probe> childrenProbes()
{
    QList<Probe> probes = listProbes(u"children"_s, false);
    // A reply without a body counts as an empty list of children, not as a failure; this case is
    // added to the shared list probes.
    probes.append({"no body", CannedReply::empty(), valueOf(QJsonArray())});
    return probes;
}

// Builds the expected requests for both the data method and the runner. The lambdas capture
// nothing because they use the constant token directly, so no local has to outlive this function.
QList<Row> rows()
{
    // Rows come in pairs where arguments are optional: one with the required values and one with
    // more, showing that a missing value leaves its field out rather than sending null. Bodies
    // built with `ordered` also state the field order, which need not follow the arguments:
    // `markAttendance` takes action, id and person type, but sends person type, id and action. For
    // the schedule calls, class 0 and class -1 both mean that no "class_id" is sent, while class 2
    // is sent as "2".
    return {
        Row("getAttendance with child and type",
            [](Api &a) { return a.getAttendance(kTestToken, u"2026-12-15"_s, 5, u"child"_s); })
            .get(u"/attendance"_s,
                 {{u"date"_s, u"2026-12-15"_s}, {u"child_id"_s, u"5"_s}, {u"person_type"_s, u"child"_s}}),
        Row("getAttendance date only", [](Api &a) { return a.getAttendance(kTestToken, u"2026-12-15"_s); })
            .get(u"/attendance"_s, {{u"date"_s, u"2026-12-15"_s}}),
        Row("markAttendance required only",
            [](Api &a) { return a.markAttendance(kTestToken, u"check_in"_s, 12, u"employee"_s); })
            .post(u"/attendance"_s)
            .json(ordered({{u"person_type"_s, u"employee"_s}, {u"person_id"_s, 12}, {u"action"_s, u"check_in"_s}})),
        Row("markAttendance everything",
            [](Api &a) {
                // The three numbers are latitude, longitude and accuracy, followed by the date and
                // the flow source. In the body the date moves ahead of the position fields.
                return a.markAttendance(kTestToken, u"check_out"_s, 3, u"child"_s, 32.1, 34.8, 12.5, u"2026-12-14"_s,
                                        u"kiosk"_s);
            })
            .post(u"/attendance"_s)
            .json(ordered({{u"person_type"_s, u"child"_s},
                           {u"person_id"_s, 3},
                           {u"action"_s, u"check_out"_s},
                           {u"date"_s, u"2026-12-14"_s},
                           {u"gps_lat"_s, 32.1},
                           {u"gps_lng"_s, 34.8},
                           {u"gps_accuracy"_s, 12.5},
                           {u"flow_source"_s, u"kiosk"_s}})),
        Row("qrMarkAttendance required only",
            [](Api &a) { return a.qrMarkAttendance(kTestToken, 9, u"in"_s, u"sig"_s); })
            .post(u"/attendance/qr-mark"_s)
            .json(ordered({{u"daycare_id"_s, 9}, {u"direction"_s, u"in"_s}, {u"signature"_s, u"sig"_s}}))
            .reads(ReplyRule::objectPassOn),
        Row("qrMarkAttendance everything",
            [](Api &a) {
                // The date comes before the person id and type in the call but last in the body,
                // so the row would expose two mixed-up optional arguments.
                return a.qrMarkAttendance(kTestToken, 9, u"out"_s, u"sig"_s, u"2026-12-15"_s, 4, u"employee"_s);
            })
            .post(u"/attendance/qr-mark"_s)
            .json(ordered({{u"daycare_id"_s, 9},
                           {u"direction"_s, u"out"_s},
                           {u"signature"_s, u"sig"_s},
                           {u"person_type"_s, u"employee"_s},
                           {u"person_id"_s, 4},
                           {u"date"_s, u"2026-12-15"_s}}))
            .reads(ReplyRule::objectPassOn),
        Row("reportAbsence required only", [](Api &a) { return a.reportAbsence(kTestToken, 8, u"sick"_s); })
            .post(u"/attendance/report-absence"_s)
            .json(ordered({{u"child_id"_s, 8}, {u"status"_s, u"sick"_s}}))
            .reads(nothingProbes()),
        Row("reportAbsence with date and notes",
            [](Api &a) { return a.reportAbsence(kTestToken, 8, u"vacation"_s, u"2026-12-20"_s, u"טיול"_s); })
            .post(u"/attendance/report-absence"_s)
            .json(ordered({{u"child_id"_s, 8},
                           {u"status"_s, u"vacation"_s},
                           {u"date"_s, u"2026-12-20"_s},
                           {u"notes"_s, u"טיול"_s}}))
            .reads(nothingProbes()),
        Row("getChildren of a class", [](Api &a) { return a.getChildren(kTestToken, 3); })
            .get(u"/children"_s, {{u"class_id"_s, u"3"_s}})
            .reads(childrenProbes()),
        Row("getChildren of all", [](Api &a) { return a.getChildren(kTestToken); })
            .get(u"/children"_s)
            .reads(childrenProbes()),
        Row("getClasses", [](Api &a) { return a.getClasses(kTestToken); })
            .get(u"/classes"_s)
            .reads(listProbes(u"classes"_s, false, true)),
        Row("getGallery with everything", [](Api &a) { return a.getGallery(kTestToken, u"2026-11"_s, 20, 40); })
            .get(u"/gallery"_s, {{u"month"_s, u"2026-11"_s}, {u"limit"_s, u"20"_s}, {u"offset"_s, u"40"_s}})
            .reads(listProbes(u"photos"_s, false)),
        Row("getGallery plain", [](Api &a) { return a.getGallery(kTestToken); })
            .get(u"/gallery"_s)
            .reads(listProbes(u"photos"_s, false)),
        Row("getJournal of a child", [](Api &a) { return a.getJournal(kTestToken, 6, u"2026-12-15"_s); })
            .get(u"/journal"_s, {{u"date"_s, u"2026-12-15"_s}, {u"child_id"_s, u"6"_s}})
            .reads(listProbes(u"entries"_s, false)),
        Row("getJournal of the day", [](Api &a) { return a.getJournal(kTestToken, std::nullopt, u"2026-12-15"_s); })
            .get(u"/journal"_s, {{u"date"_s, u"2026-12-15"_s}})
            .reads(listProbes(u"entries"_s, false)),
        Row("getChildJournal", [](Api &a) { return a.getChildJournal(kTestToken, 7, u"2026-12-01"_s); })
            .get(u"/journal/child/7"_s, {{u"from"_s, u"2026-12-01"_s}})
            .reads(listProbes(u"entries"_s, false, true)),
        Row("getScheduleDaily class 0", [](Api &a) { return a.getScheduleDaily(kTestToken, u"2026-12-15"_s, 0); })
            .get(u"/schedule/daily"_s, {{u"date"_s, u"2026-12-15"_s}})
            .reads(ReplyRule::lenient),
        Row("getScheduleDaily of a class", [](Api &a) { return a.getScheduleDaily(kTestToken, u"2026-12-15"_s, 2); })
            .get(u"/schedule/daily"_s, {{u"date"_s, u"2026-12-15"_s}, {u"class_id"_s, u"2"_s}})
            .reads(ReplyRule::lenient),
        Row("getScheduleWeek of a class", [](Api &a) { return a.getScheduleWeek(kTestToken, 2, u"2026-12-13"_s); })
            .get(u"/schedule/week"_s, {{u"start"_s, u"2026-12-13"_s}, {u"class_id"_s, u"2"_s}})
            .reads(ReplyRule::lenient),
        Row("getScheduleWeek without class", [](Api &a) { return a.getScheduleWeek(kTestToken, -1, u"2026-12-13"_s); })
            .get(u"/schedule/week"_s, {{u"start"_s, u"2026-12-13"_s}})
            .reads(ReplyRule::lenient),
        Row("getScheduleTemplates", [](Api &a) { return a.getScheduleTemplates(kTestToken); })
            .get(u"/schedule/templates"_s)
            .reads(ReplyRule::lenient),
    };
}

} // namespace

class TstEndpointsAttendance : public QObject {
    Q_OBJECT

    ApiTestFixture fx;
    // Used by the preferences test, while table rows get their client through `runRow`. Being
    // declared after `fx`, it is built once the fixture exists and destroyed before it.
    Api m_api;

private Q_SLOTS:
    void table_data() { addRows(rows()); }
    void table() { runRow(fx, rows()); }

    // The daycare preferences of the last children list that carried them
    // stay for the whole run.
    void daycarePreferencesStayUntilReplaced()
    {
        // Queues the reply first and then blocks until the call is done, so that the request finds
        // its answer waiting. The decoded children are returned for the steps that look at them.
        const auto children = [this](const QJsonObject &reply) {
            fx.server.enqueue(CannedReply::json(200, reply));
            return QCoro::waitFor(m_api.getChildren(kTestToken));
        };
        const QJsonObject child{{u"id"_s, 1}, {u"first_name"_s, u"נועה"_s}};
        // The first reply sets a known value, "bell", which the following steps must leave alone.
        // It also makes the dereferences below valid without relying on an earlier test.
        const QList<QJsonObject> got =
            children({{u"children"_s, QJsonArray{child}},
                      {u"daycare_preferences"_s, QJsonObject{{u"attendance_model"_s, u"bell"_s}}}});
        // The child comes back as it was sent, and the preferences beside the list do not leak
        // into the result.
        QCOMPARE(got, QList<QJsonObject>{child});
        // The value is read through the class, not through `m_api`, so it is shared between
        // clients and outlives a single call.
        QCOMPARE(Api::lastDaycarePreferences()->value(u"attendance_model"_s).toString(), u"bell"_s);

        // A reply that lacks the preferences key must not clear what is stored.
        children({{u"children"_s, QJsonArray()}});
        QCOMPARE(Api::lastDaycarePreferences()->value(u"attendance_model"_s).toString(), u"bell"_s);
        // Preferences of the wrong kind, here a text instead of an object, are ignored in the same
        // way.
        children({{u"children"_s, QJsonArray()}, {u"daycare_preferences"_s, u"direct"_s}});
        QCOMPARE(Api::lastDaycarePreferences()->value(u"attendance_model"_s).toString(), u"bell"_s);
        // The helper wraps a JSON object, so the reply without a body is queued by hand. It gives
        // an empty list and keeps "bell".
        fx.server.enqueue(CannedReply::empty());
        QVERIFY(QCoro::waitFor(m_api.getChildren(kTestToken)).isEmpty());
        QCOMPARE(Api::lastDaycarePreferences()->value(u"attendance_model"_s).toString(), u"bell"_s);

        // Preferences are taken even when the reply has no "children" key, so storing them must
        // not depend on finding the list.
        children({{u"daycare_preferences"_s, QJsonObject{{u"attendance_model"_s, u"combined"_s}}}});
        QCOMPARE(Api::lastDaycarePreferences()->value(u"attendance_model"_s).toString(), u"combined"_s);
    }

    void attendanceRows_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QJsonArray>("rows");
        const QJsonObject a{{u"child_id"_s, 1}, {u"status"_s, u"arrived"_s}};
        const QJsonObject b{{u"child_id"_s, 2}, {u"status"_s, u"sick"_s}};
        // Elements that are not objects are dropped and the order of the rest is kept: [a, 3, b]
        // gives [a, b].
        QTest::newRow("attendance list, non-objects skipped")
            << QJsonObject{{u"attendance"_s, QJsonArray{a, 3, b}}} << QJsonArray{a, b};
        // A lone object under "attendance" is treated as a list of one.
        QTest::newRow("attendance single object") << QJsonObject{{u"attendance"_s, a}} << QJsonArray{a};
        // An empty list is still an answer, so "records" is not consulted. Falling back on
        // emptiness, rather than on the wrong kind, would wrongly return row a here.
        QTest::newRow("empty attendance list hides records")
            << QJsonObject{{u"attendance"_s, QJsonArray()}, {u"records"_s, QJsonArray{a}}} << QJsonArray();
        // A text under "attendance" is neither a list nor an object, so "records" is used, and the
        // same filter drops "y" from it.
        QTest::newRow("records when attendance is not a list")
            << QJsonObject{{u"attendance"_s, u"x"_s}, {u"records"_s, QJsonArray{b, u"y"_s}}} << QJsonArray{b};
        // The lone-object rule does not extend to "records": an object there gives no rows.
        QTest::newRow("neither") << QJsonObject{{u"records"_s, QJsonObject()}} << QJsonArray();
    }

    void attendanceRows()
    {
        QFETCH(QJsonObject, reply);
        // The local array hides the file's `rows()` function inside this method.
        QFETCH(QJsonArray, rows);
        QCOMPARE(asJson(Api::parseAttendanceRows(reply)), QJsonValue(rows));
    }

    void statusForUi_data()
    {
        QTest::addColumn<QString>("server");
        // Tells a missing status apart from an empty text, which a QString column alone would not
        // make explicit.
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("shown");
        // The status is trimmed and lowercased before it is matched: " Arrived " becomes "arrived"
        // and is shown as "present".
        QTest::newRow("arrived with blanks") << u" Arrived "_s << true << u"present"_s;
        QTest::newRow("present") << u"present"_s << true << u"present"_s;
        QTest::newRow("left") << u"left"_s << true << u"left"_s;
        // Two server words share one shown status: both "not_coming" and "absent" give "absent".
        QTest::newRow("not coming") << u"NOT_COMING"_s << true << u"absent"_s;
        QTest::newRow("absent") << u"absent"_s << true << u"absent"_s;
        QTest::newRow("sick") << u"sick"_s << true << u"sick"_s;
        QTest::newRow("vacation") << u"Vacation"_s << true << u"vacation"_s;
        QTest::newRow("late") << u"late"_s << true << u"late"_s;
        // An unknown status is passed on in lower case instead of becoming "unmarked", so new
        // server values reach the screen as they are named.
        QTest::newRow("unknown in capitals") << u"EARLY_PICKUP"_s << true << u"early_pickup"_s;
        // Blanks trim to nothing and then count as no status, the same result as a missing one.
        QTest::newRow("blank") << u"   "_s << true << u"unmarked"_s;
        QTest::newRow("none") << QString() << false << u"unmarked"_s;
    }

    void statusForUi()
    {
        QFETCH(QString, server);
        QFETCH(bool, given);
        QFETCH(QString, shown);
        // With `given` false the server column is ignored and the function receives an empty
        // optional.
        const std::optional<QString> status = given ? std::optional<QString>(server) : std::nullopt;
        QCOMPARE(Api::childAttendanceStatusForUi(status), shown);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstEndpointsAttendance)
} // namespace endpoints_attendance_test
#include "tst_endpoints_attendance.moc"
