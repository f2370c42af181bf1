#include "services/api/owner_people_endpoints.h"

#include "owner_endpoint_cases.h"
#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

using Api = OwnerPeopleEndpoints;
using Case = EndpointCase<Api>;
using Query = QList<QPair<QString, QString>>;

class TestEndpointsOwnerPeople : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;
    QString m_photo = f.writeFile(u"parent photo.jpg"_s, "JPEGDATA");

    QList<Case> cases() const
    {
        const QString t = kTestToken;
        const QString photo = m_photo;
        const QJsonObject fields{{u"first_name"_s, u"נועה"_s}, {u"note"_s, QJsonValue::Null}};
        QList<Case> c;

        // Children.
        c.append({"ownerGetChildren without arguments", invoking<Api>([=](Api &a) { return a.ownerGetChildren(t); }),
                  "GET", u"/owner/children"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerGetChildren with status only",
                  invoking<Api>([=](Api &a) { return a.ownerGetChildren(t, std::nullopt, u"all"_s); }), "GET",
                  u"/owner/children"_s, Query{{u"status"_s, u"all"_s}}, {}, {}, ReplyRule::object});
        c.append({"ownerGetChildren with class and status",
                  invoking<Api>([=](Api &a) { return a.ownerGetChildren(t, 7, u"active"_s); }), "GET",
                  u"/owner/children"_s, Query{{u"class_id"_s, u"7"_s}, {u"status"_s, u"active"_s}}, {}, {},
                  ReplyRule::object});
        c.append({"ownerGetChild", invoking<Api>([=](Api &a) { return a.ownerGetChild(t, 12); }), "GET",
                  u"/owner/children/12"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerUpdateChild", invoking<Api>([=](Api &a) { return a.ownerUpdateChild(t, 12, fields); }),
                  "PUT", u"/owner/children/12"_s, {}, QJsonValue(fields), {}, ReplyRule::object});
        c.append({"ownerDeleteChild", invoking<Api>([=](Api &a) { return a.ownerDeleteChild(t, 12); }), "DELETE",
                  u"/owner/children/12"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerUpdateChildAttendance",
                  invoking<Api>([=](Api &a) { return a.ownerUpdateChildAttendance(t, 12, fields); }), "PUT",
                  u"/owner/children/12/attendance"_s, {}, QJsonValue(fields), {}, ReplyRule::object});
        c.append({"ownerGetChildParents", invoking<Api>([=](Api &a) { return a.ownerGetChildParents(t, 12); }),
                  "GET", u"/owner/children/12/parents"_s, {}, {}, {}, ReplyRule::object});
        c.append({"getChildQrData", invoking<Api>([=](Api &a) { return a.getChildQrData(t, 12); }), "GET",
                  u"/owner/children/12/qr"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerGetRegisteredChildren",
                  invoking<Api>([=](Api &a) { return a.ownerGetRegisteredChildren(t); }), "GET",
                  u"/owner/registered-children"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerGetChildDevelopment",
                  invoking<Api>([=](Api &a) { return a.ownerGetChildDevelopment(t, 12); }), "GET",
                  u"/owner/development/12"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerUpdateChildDevelopment",
                  invoking<Api>([=](Api &a) { return a.ownerUpdateChildDevelopment(t, 12, fields); }), "POST",
                  u"/owner/development/12"_s, {}, QJsonValue(fields), {}, ReplyRule::object});
        c.append({"ownerUploadParentPhoto",
                  invoking<Api>([=](Api &a) { return a.ownerUploadParentPhoto(t, 40, photo); }), "POST",
                  u"/owner/parents/40/photo"_s, {}, {},
                  QList<FormPart>{{u"image"_s, u"parent photo.jpg"_s, "JPEGDATA"}}, ReplyRule::object});

        // Staff members.
        c.append({"ownerGetEmployees", invoking<Api>([=](Api &a) { return a.ownerGetEmployees(t, u"active"_s); }),
                  "GET", u"/owner/employees"_s, Query{{u"employment_status"_s, u"active"_s}}, {}, {},
                  ReplyRule::object});
        c.append({"ownerGetEmployees with an empty status",
                  invoking<Api>([=](Api &a) { return a.ownerGetEmployees(t, QString()); }), "GET",
                  u"/owner/employees"_s, Query{{u"employment_status"_s, QString()}}, {}, {}, ReplyRule::object});
        c.append({"ownerGetEmployee", invoking<Api>([=](Api &a) { return a.ownerGetEmployee(t, 3); }), "GET",
                  u"/owner/employees/3"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerUpdateEmployee", invoking<Api>([=](Api &a) { return a.ownerUpdateEmployee(t, 3, fields); }),
                  "PUT", u"/owner/employees/3"_s, {}, QJsonValue(fields), {}, ReplyRule::object});
        c.append({"ownerDeleteEmployee", invoking<Api>([=](Api &a) { return a.ownerDeleteEmployee(t, 3); }),
                  "DELETE", u"/owner/employees/3"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerUpdateEmployeeAttendance",
                  invoking<Api>([=](Api &a) { return a.ownerUpdateEmployeeAttendance(t, 3, fields); }), "PUT",
                  u"/owner/employees/3/attendance"_s, {}, QJsonValue(fields), {}, ReplyRule::object});
        c.append({"ownerGetEmployeeManagerNotes without search",
                  invoking<Api>([=](Api &a) { return a.ownerGetEmployeeManagerNotes(t, 3); }), "GET",
                  u"/owner/employee-manager-notes"_s, Query{{u"employee_id"_s, u"3"_s}}, {}, {}, ReplyRule::object});
        c.append({"ownerGetEmployeeManagerNotes with a padded search",
                  invoking<Api>([=](Api &a) { return a.ownerGetEmployeeManagerNotes(t, 3, u"  abc \t"_s); }), "GET",
                  u"/owner/employee-manager-notes"_s, Query{{u"employee_id"_s, u"3"_s}, {u"search"_s, u"abc"_s}},
                  {}, {}, ReplyRule::object});
        c.append({"ownerGetEmployeeManagerNotes with a blank search",
                  invoking<Api>([=](Api &a) { return a.ownerGetEmployeeManagerNotes(t, 3, u"   "_s); }), "GET",
                  u"/owner/employee-manager-notes"_s, Query{{u"employee_id"_s, u"3"_s}}, {}, {}, ReplyRule::object});
        c.append({"ownerPostEmployeeManagerNote",
                  invoking<Api>([=](Api &a) { return a.ownerPostEmployeeManagerNote(t, u"איחרה"_s, 3); }), "POST",
                  u"/owner/employee-manager-notes"_s, {},
                  ordered({{u"employee_id"_s, 3}, {u"body"_s, u"איחרה"_s}}), {}, ReplyRule::object});
        c.append({"ownerPatchEmployeeManagerNote",
                  invoking<Api>([=](Api &a) { return a.ownerPatchEmployeeManagerNote(t, 88); }), "PATCH",
                  u"/owner/employee-manager-notes/88"_s, {}, QJsonValue(QJsonObject{{u"is_archived"_s, 1}}), {},
                  ReplyRule::object});
        c.append({"ownerGetHolidayPaySettings",
                  invoking<Api>([=](Api &a) { return a.ownerGetHolidayPaySettings(t); }), "GET",
                  u"/owner/holiday-pay-settings"_s, {}, {}, {}, ReplyRule::lenient});
        c.append({"ownerUpdateHolidayPaySettings",
                  invoking<Api>([=](Api &a) { return a.ownerUpdateHolidayPaySettings(t, fields); }), "PUT",
                  u"/owner/holiday-pay-settings"_s, {}, QJsonValue(fields), {}, ReplyRule::lenient});
        c.append({"ownerLockoutsList", invoking<Api>([=](Api &a) { return a.ownerLockoutsList(t); }), "GET",
                  u"/owner/lockouts"_s, {}, {}, {}, ReplyRule::custom});

        // Invitations.
        c.append({"ownerGetInvitations without arguments",
                  invoking<Api>([=](Api &a) { return a.ownerGetInvitations(t); }), "GET", u"/owner/invitations"_s,
                  {}, {}, {}, ReplyRule::objectPassOn});
        c.append({"ownerGetInvitations with empty texts",
                  invoking<Api>([=](Api &a) { return a.ownerGetInvitations(t, QString(), QString()); }), "GET",
                  u"/owner/invitations"_s, {}, {}, {}, ReplyRule::objectPassOn});
        c.append({"ownerGetInvitations with both",
                  invoking<Api>([=](Api &a) { return a.ownerGetInvitations(t, u"parent"_s, u"pending"_s); }), "GET",
                  u"/owner/invitations"_s, Query{{u"status"_s, u"pending"_s}, {u"entity_type"_s, u"parent"_s}}, {},
                  {}, ReplyRule::objectPassOn});
        c.append({"ownerSendInvitation", invoking<Api>([=](Api &a) { return a.ownerSendInvitation(t, fields); }),
                  "POST", u"/owner/invitations"_s, {}, QJsonValue(fields), {}, ReplyRule::objectPassOn});

        // Report exports.
        c.append({"ownerExportEmployeesReport",
                  invoking<Api>([=](Api &a) { return a.ownerExportEmployeesReport(t, 3, 2026); }), "GET",
                  u"/owner/reports/employees/export"_s,
                  Query{{u"year"_s, u"2026"_s}, {u"month"_s, u"3"_s}, {u"format"_s, u"json"_s}}, {}, {},
                  ReplyRule::object});
        c.append({"ownerExportEmployeesReport as csv",
                  invoking<Api>([=](Api &a) { return a.ownerExportEmployeesReport(t, 12, 2025, u"csv"_s); }), "GET",
                  u"/owner/reports/employees/export"_s,
                  Query{{u"year"_s, u"2025"_s}, {u"month"_s, u"12"_s}, {u"format"_s, u"csv"_s}}, {}, {},
                  ReplyRule::object});
        c.append({"ownerExportAttendanceReport with defaults",
                  invoking<Api>([=](Api &a) {
                      return a.ownerExportAttendanceReport(t, u"2026-01-01"_s, u"2026-01-31"_s);
                  }),
                  "GET", u"/owner/reports/attendance/export"_s,
                  Query{{u"start_date"_s, u"2026-01-01"_s}, {u"end_date"_s, u"2026-01-31"_s}, {u"format"_s, u"json"_s}},
                  {}, {}, ReplyRule::object});
        c.append({"ownerExportAttendanceReport with everything",
                  invoking<Api>([=](Api &a) {
                      return a.ownerExportAttendanceReport(t, u"2026-01-01"_s, u"2026-01-31"_s, 5, u"pdf"_s,
                                                           u"employee"_s);
                  }),
                  "GET", u"/owner/reports/attendance/export"_s,
                  Query{{u"start_date"_s, u"2026-01-01"_s},
                        {u"end_date"_s, u"2026-01-31"_s},
                        {u"format"_s, u"pdf"_s},
                        {u"person_type"_s, u"employee"_s},
                        {u"class_id"_s, u"5"_s}},
                  {}, {}, ReplyRule::object});
        c.append({"ownerExportChildrenReport with month and year",
                  invoking<Api>([=](Api &a) {
                      return a.ownerExportChildrenReport(t, std::nullopt, 4, std::nullopt, 2026);
                  }),
                  "GET", u"/owner/reports/children/export"_s, Query{{u"month"_s, u"4"_s}, {u"year"_s, u"2026"_s}}, {},
                  {}, ReplyRule::object});
        c.append({"ownerExportChildrenReport with class and status",
                  invoking<Api>([=](Api &a) { return a.ownerExportChildrenReport(t, 9, 4, u"active"_s, 2026); }),
                  "GET", u"/owner/reports/children/export"_s,
                  Query{{u"month"_s, u"4"_s}, {u"year"_s, u"2026"_s}, {u"class_id"_s, u"9"_s}, {u"status"_s, u"active"_s}},
                  {}, {}, ReplyRule::object});
        return c;
    }

private Q_SLOTS:
    void endpoints_data() { addCaseRows(cases()); }
    void endpoints() { runCaseRow(m_server, cases()); }

    // The lockouts list keeps the objects of `lockouts` and nothing else.
    void lockoutsList_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QJsonValue>("expected"); // a list, or Undefined for the parse failure

        const QJsonArray two{QJsonObject{{u"id"_s, 1}}, QJsonObject{{u"id"_s, 2}}};
        QTest::newRow("objects and a number") << QByteArray(R"({"lockouts":[{"id":1},7,{"id":2},"x"]})")
                                              << QJsonValue(two);
        QTest::newRow("absent member") << QByteArray(R"({"other":1})") << QJsonValue(QJsonArray());
        QTest::newRow("null member") << QByteArray(R"({"lockouts":null})") << QJsonValue(QJsonArray());
        QTest::newRow("reply is a list") << QByteArray(R"([{"id":1}])") << QJsonValue(QJsonArray());
        QTest::newRow("no body") << QByteArray() << QJsonValue(QJsonArray());
        QTest::newRow("member is an object") << QByteArray(R"({"lockouts":{"id":1}})")
                                             << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("member is a text") << QByteArray(R"({"lockouts":"none"})")
                                          << QJsonValue(QJsonValue::Undefined);
    }

    void lockoutsList()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QJsonValue, expected);
        Api api;
        m_server.clearRequests();
        m_server.enqueue(reply.isEmpty() ? CannedReply::empty() : CannedReply::text(200, reply, "application/json"));
        const Outcome got = outcomeOf(api.ownerLockoutsList(kTestToken));
        QCOMPARE(m_server.count(), 1);
        QCOMPARE(m_server.last().apiPath(), u"/owner/lockouts"_s);
        if (expected.isUndefined()) {
            QCOMPARE(int(got.kind), int(Outcome::Kind::appError));
            QCOMPARE(got.message, kParseFailure);
        } else {
            QCOMPARE(int(got.kind), int(Outcome::Kind::value));
            QCOMPARE(got.value, expected);
        }
    }

    // A file that cannot be read fails before anything is sent.
    void uploadOfMissingFileSendsNothing()
    {
        Api api;
        m_server.clearRequests();
        const Outcome got = outcomeOf(api.ownerUploadParentPhoto(kTestToken, 40, f.dir.filePath(u"gone.jpg"_s)));
        QCOMPARE(m_server.count(), 0);
        QCOMPARE(int(got.kind), int(Outcome::Kind::appError));
        QCOMPARE(got.message, kParseFailure);
    }
};

QTEST_GUILESS_MAIN(TestEndpointsOwnerPeople)
#include "tst_endpoints_owner_people.moc"
