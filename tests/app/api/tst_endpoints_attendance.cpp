// Attendance, children, classes, gallery, journal and schedule endpoints.

#include "services/api/attendance_endpoints.h"

#include "endpoint_family_checks.h"

#include <QtTest>


using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = AttendanceEndpoints;
using Query = QList<QPair<QString, QString>>;

QList<Probe> childrenProbes()
{
    QList<Probe> probes = listProbes(u"children"_s, false);
    probes.append({"no body", CannedReply::empty(), valueOf(QJsonArray())});
    return probes;
}

QList<FamilyCase<Api>> cases()
{
    const std::nullopt_t none = std::nullopt;
    return {
        {{"getAttendance with child and type",
          invoking<Api>([](Api &a) { return a.getAttendance(kTestToken, u"2026-12-15"_s, 5, u"child"_s); }),
          "GET", u"/attendance"_s,
          Query{{u"date"_s, u"2026-12-15"_s}, {u"child_id"_s, u"5"_s}, {u"person_type"_s, u"child"_s}},
          none, none, ReplyRule::object}, none},
        {{"getAttendance date only",
          invoking<Api>([](Api &a) { return a.getAttendance(kTestToken, u"2026-12-15"_s); }),
          "GET", u"/attendance"_s, Query{{u"date"_s, u"2026-12-15"_s}}, none, none, ReplyRule::object}, none},
        {{"markAttendance required only",
          invoking<Api>([](Api &a) { return a.markAttendance(kTestToken, u"check_in"_s, 12, u"employee"_s); }),
          "POST", u"/attendance"_s, {},
          ordered({{u"person_type"_s, u"employee"_s}, {u"person_id"_s, 12}, {u"action"_s, u"check_in"_s}}),
          none, ReplyRule::object}, none},
        {{"markAttendance everything",
          invoking<Api>([](Api &a) {
              return a.markAttendance(kTestToken, u"check_out"_s, 3, u"child"_s, 32.1, 34.8, 12.5,
                                      u"2026-12-14"_s, u"kiosk"_s);
          }),
          "POST", u"/attendance"_s, {},
          ordered({{u"person_type"_s, u"child"_s}, {u"person_id"_s, 3}, {u"action"_s, u"check_out"_s},
                      {u"date"_s, u"2026-12-14"_s}, {u"gps_lat"_s, 32.1}, {u"gps_lng"_s, 34.8},
                      {u"gps_accuracy"_s, 12.5}, {u"flow_source"_s, u"kiosk"_s}}),
          none, ReplyRule::object}, none},
        {{"qrMarkAttendance required only",
          invoking<Api>([](Api &a) { return a.qrMarkAttendance(kTestToken, 9, u"in"_s, u"sig"_s); }),
          "POST", u"/attendance/qr-mark"_s, {},
          ordered({{u"daycare_id"_s, 9}, {u"direction"_s, u"in"_s}, {u"signature"_s, u"sig"_s}}),
          none, ReplyRule::objectPassOn}, none},
        {{"qrMarkAttendance everything",
          invoking<Api>([](Api &a) {
              return a.qrMarkAttendance(kTestToken, 9, u"out"_s, u"sig"_s, u"2026-12-15"_s, 4, u"employee"_s);
          }),
          "POST", u"/attendance/qr-mark"_s, {},
          ordered({{u"daycare_id"_s, 9}, {u"direction"_s, u"out"_s}, {u"signature"_s, u"sig"_s},
                      {u"person_type"_s, u"employee"_s}, {u"person_id"_s, 4}, {u"date"_s, u"2026-12-15"_s}}),
          none, ReplyRule::objectPassOn}, none},
        {{"reportAbsence required only",
          invokingVoid<Api>([](Api &a) { return a.reportAbsence(kTestToken, 8, u"sick"_s); }),
          "POST", u"/attendance/report-absence"_s, {},
          ordered({{u"child_id"_s, 8}, {u"status"_s, u"sick"_s}}), none, ReplyRule::custom},
         nothingProbes()},
        {{"reportAbsence with date and notes",
          invokingVoid<Api>([](Api &a) {
              return a.reportAbsence(kTestToken, 8, u"vacation"_s, u"2026-12-20"_s, u"טיול"_s);
          }),
          "POST", u"/attendance/report-absence"_s, {},
          ordered({{u"child_id"_s, 8}, {u"status"_s, u"vacation"_s}, {u"date"_s, u"2026-12-20"_s},
                      {u"notes"_s, u"טיול"_s}}),
          none, ReplyRule::custom},
         nothingProbes()},
        {{"getChildren of a class",
          invoking<Api>([](Api &a) { return a.getChildren(kTestToken, 3); }),
          "GET", u"/children"_s, Query{{u"class_id"_s, u"3"_s}}, none, none, ReplyRule::custom},
         childrenProbes()},
        {{"getChildren of all",
          invoking<Api>([](Api &a) { return a.getChildren(kTestToken); }),
          "GET", u"/children"_s, {}, none, none, ReplyRule::custom},
         childrenProbes()},
        {{"getClasses", invokingRecordIds<Api>([](Api &a) { return a.getClasses(kTestToken); }),
          "GET", u"/classes"_s, {}, none, none, ReplyRule::custom},
         listProbes(u"classes"_s, false, true)},
        {{"getGallery with everything",
          invoking<Api>([](Api &a) { return a.getGallery(kTestToken, u"2026-11"_s, 20, 40); }),
          "GET", u"/gallery"_s,
          Query{{u"month"_s, u"2026-11"_s}, {u"limit"_s, u"20"_s}, {u"offset"_s, u"40"_s}},
          none, none, ReplyRule::custom},
         listProbes(u"photos"_s, false)},
        {{"getGallery plain", invoking<Api>([](Api &a) { return a.getGallery(kTestToken); }),
          "GET", u"/gallery"_s, {}, none, none, ReplyRule::custom},
         listProbes(u"photos"_s, false)},
        {{"getJournal of a child",
          invoking<Api>([](Api &a) { return a.getJournal(kTestToken, 6, u"2026-12-15"_s); }),
          "GET", u"/journal"_s, Query{{u"date"_s, u"2026-12-15"_s}, {u"child_id"_s, u"6"_s}},
          none, none, ReplyRule::custom},
         listProbes(u"entries"_s, false)},
        {{"getJournal of the day",
          invoking<Api>([](Api &a) { return a.getJournal(kTestToken, std::nullopt, u"2026-12-15"_s); }),
          "GET", u"/journal"_s, Query{{u"date"_s, u"2026-12-15"_s}}, none, none, ReplyRule::custom},
         listProbes(u"entries"_s, false)},
        {{"getChildJournal",
          invokingRecordIds<Api>([](Api &a) { return a.getChildJournal(kTestToken, 7, u"2026-12-01"_s); }),
          "GET", u"/journal/child/7"_s, Query{{u"from"_s, u"2026-12-01"_s}}, none, none, ReplyRule::custom},
         listProbes(u"entries"_s, false, true)},
        {{"getScheduleDaily class 0",
          invoking<Api>([](Api &a) { return a.getScheduleDaily(kTestToken, u"2026-12-15"_s, 0); }),
          "GET", u"/schedule/daily"_s, Query{{u"date"_s, u"2026-12-15"_s}}, none, none, ReplyRule::lenient},
         none},
        {{"getScheduleDaily of a class",
          invoking<Api>([](Api &a) { return a.getScheduleDaily(kTestToken, u"2026-12-15"_s, 2); }),
          "GET", u"/schedule/daily"_s, Query{{u"date"_s, u"2026-12-15"_s}, {u"class_id"_s, u"2"_s}},
          none, none, ReplyRule::lenient},
         none},
        {{"getScheduleWeek of a class",
          invoking<Api>([](Api &a) { return a.getScheduleWeek(kTestToken, 2, u"2026-12-13"_s); }),
          "GET", u"/schedule/week"_s, Query{{u"start"_s, u"2026-12-13"_s}, {u"class_id"_s, u"2"_s}},
          none, none, ReplyRule::lenient},
         none},
        {{"getScheduleWeek without class",
          invoking<Api>([](Api &a) { return a.getScheduleWeek(kTestToken, -1, u"2026-12-13"_s); }),
          "GET", u"/schedule/week"_s, Query{{u"start"_s, u"2026-12-13"_s}}, none, none, ReplyRule::lenient},
         none},
        {{"getScheduleTemplates", invoking<Api>([](Api &a) { return a.getScheduleTemplates(kTestToken); }),
          "GET", u"/schedule/templates"_s, {}, none, none, ReplyRule::lenient},
         none},
    };
}

} // namespace

class TstEndpointsAttendance : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;
    Api m_api;

private Q_SLOTS:
    void table_data() { addFamilyRows(cases()); }
    void table() { runFamilyRow(m_server, cases()); }

    // The daycare preferences of the last children list that carried them
    // stay for the whole run.
    void daycarePreferencesStayUntilReplaced()
    {
        const auto children = [this](const QJsonObject &reply) {
            m_server.enqueue(CannedReply::json(200, reply));
            return QCoro::waitFor(m_api.getChildren(kTestToken));
        };
        const QJsonObject child{{u"id"_s, 1}, {u"first_name"_s, u"נועה"_s}};
        const QList<QJsonObject> got = children(
            {{u"children"_s, QJsonArray{child}},
             {u"daycare_preferences"_s, QJsonObject{{u"attendance_model"_s, u"bell"_s}}}});
        QCOMPARE(got, QList<QJsonObject>{child});
        QCOMPARE(Api::lastDaycarePreferences()->value(u"attendance_model"_s).toString(), u"bell"_s);

        children({{u"children"_s, QJsonArray()}});
        QCOMPARE(Api::lastDaycarePreferences()->value(u"attendance_model"_s).toString(), u"bell"_s);
        children({{u"children"_s, QJsonArray()}, {u"daycare_preferences"_s, u"direct"_s}});
        QCOMPARE(Api::lastDaycarePreferences()->value(u"attendance_model"_s).toString(), u"bell"_s);
        m_server.enqueue(CannedReply::empty());
        QVERIFY(QCoro::waitFor(m_api.getChildren(kTestToken)).isEmpty());
        QCOMPARE(Api::lastDaycarePreferences()->value(u"attendance_model"_s).toString(), u"bell"_s);

        children({{u"daycare_preferences"_s, QJsonObject{{u"attendance_model"_s, u"combined"_s}}}});
        QCOMPARE(Api::lastDaycarePreferences()->value(u"attendance_model"_s).toString(), u"combined"_s);
    }

    void attendanceRows_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QJsonArray>("rows");
        const QJsonObject a{{u"child_id"_s, 1}, {u"status"_s, u"arrived"_s}};
        const QJsonObject b{{u"child_id"_s, 2}, {u"status"_s, u"sick"_s}};
        QTest::newRow("attendance list, non-objects skipped")
            << QJsonObject{{u"attendance"_s, QJsonArray{a, 3, b}}} << QJsonArray{a, b};
        QTest::newRow("attendance single object") << QJsonObject{{u"attendance"_s, a}} << QJsonArray{a};
        QTest::newRow("empty attendance list hides records")
            << QJsonObject{{u"attendance"_s, QJsonArray()}, {u"records"_s, QJsonArray{a}}} << QJsonArray();
        QTest::newRow("records when attendance is not a list")
            << QJsonObject{{u"attendance"_s, u"x"_s}, {u"records"_s, QJsonArray{b, u"y"_s}}} << QJsonArray{b};
        QTest::newRow("neither") << QJsonObject{{u"records"_s, QJsonObject()}} << QJsonArray();
    }

    void attendanceRows()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QJsonArray, rows);
        QCOMPARE(asJson(Api::parseAttendanceRows(reply)), QJsonValue(rows));
    }

    void statusForUi_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("shown");
        QTest::newRow("arrived with blanks") << u" Arrived "_s << true << u"present"_s;
        QTest::newRow("present") << u"present"_s << true << u"present"_s;
        QTest::newRow("left") << u"left"_s << true << u"left"_s;
        QTest::newRow("not coming") << u"NOT_COMING"_s << true << u"absent"_s;
        QTest::newRow("absent") << u"absent"_s << true << u"absent"_s;
        QTest::newRow("sick") << u"sick"_s << true << u"sick"_s;
        QTest::newRow("vacation") << u"Vacation"_s << true << u"vacation"_s;
        QTest::newRow("late") << u"late"_s << true << u"late"_s;
        QTest::newRow("unknown in capitals") << u"EARLY_PICKUP"_s << true << u"early_pickup"_s;
        QTest::newRow("blank") << u"   "_s << true << u"unmarked"_s;
        QTest::newRow("none") << QString() << false << u"unmarked"_s;
    }

    void statusForUi()
    {
        QFETCH(QString, server);
        QFETCH(bool, given);
        QFETCH(QString, shown);
        const std::optional<QString> status = given ? std::optional<QString>(server) : std::nullopt;
        QCOMPARE(Api::childAttendanceStatusForUi(status), shown);
    }

};

QTEST_GUILESS_MAIN(TstEndpointsAttendance)
#include "tst_endpoints_attendance.moc"
