/*
 * Checks which HTTP request each tested OwnerPeopleEndpoints call sends for children, staff
 * members, invitations and report exports, and what it makes of the reply. A table row holds a
 * case name, a lambda that makes the call, and the expected method, path, query and body, or the
 * expectation that nothing is sent. The same rows() list feeds both test slots: table_data()
 * registers the cases and table() runs them against the shared fixture. The lockouts list has its
 * own set of canned replies with expected outcomes, because its answer is filtered before the
 * caller gets it.
 */
#include "services/api/owner_people_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"
#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

namespace endpoints_owner_people_test {

using Api = OwnerPeopleEndpoints;
using Row = EndpointRow<Api>;

// The lockouts list keeps the objects of `lockouts` and nothing else.
QList<Probe> lockoutProbes()
{
    // Every reply here has status 200, so the probes differ only in the body and the expected
    // outcome comes from its shape alone.
    const auto reply = [](const QByteArray &body) { return CannedReply::text(200, body, "application/json"); };
    // The filtered result for the mixed list below: from id 1, the number 7, id 2 and the text
    // "x", just the two objects remain, in their first order.
    const QJsonArray two{QJsonObject{{u"id"_s, 1}}, QJsonObject{{u"id"_s, 2}}};
    // The cases draw a line between nothing to show and a malformed reply. A missing or null
    // member, a top-level list and an empty body each give an empty list, so the caller sees
    // success with no lockouts. A member that is present but is an object or a text gives a parse
    // failure instead. Wrong items inside a proper list are dropped one by one and do not fail the
    // call.
    return {
        {"objects and a number", reply(R"({"lockouts":[{"id":1},7,{"id":2},"x"]})"), valueOf(two)},
        {"absent member", reply(R"({"other":1})"), valueOf(QJsonArray())},
        {"null member", reply(R"({"lockouts":null})"), valueOf(QJsonArray())},
        {"reply is a list", reply(R"([{"id":1}])"), valueOf(QJsonArray())},
        {"no body", CannedReply::empty(), valueOf(QJsonArray())},
        {"member is an object", reply(R"({"lockouts":{"id":1}})"), appError(kParseFailure)},
        {"member is a text", reply(R"({"lockouts":"none"})"), appError(kParseFailure)},
    };
}

// The fixture is a member, so its server, clock and folder are shared by all rows. It has to stay
// declared before the photo path, because members are initialised in declaration order and the
// path is made by calling the fixture.
class TestEndpointsOwnerPeople : public QObject {
    Q_OBJECT

    ApiTestFixture fx;
    // The space in the name is deliberate input for the upload row, which expects the form to
    // carry "parent photo.jpg" unchanged, with these bytes as its content.
    QString m_photo = fx.writeFile(u"parent photo.jpg"_s, "JPEGDATA");

    // Builds the whole table afresh on each call. Both slots depend on getting the same cases, so
    // names and expectations must not vary between calls, and a new name must differ from the
    // others to stay recognisable in the results.
    QList<Row> rows() const
    {
        // The locals from here on are captured by copy in the lambdas below, so a row stays usable
        // after this method has returned.
        const QString t = kTestToken;
        // Copying the member into a local lets the lambdas capture the string itself rather than
        // the test object through this.
        const QString photo = m_photo;
        // Only a path is formed here and no file is written, so the upload that uses it must end
        // in a parse failure before any request goes out.
        const QString gone = fx.dir.filePath(u"gone.jpg"_s);
        // The null note matters: the same object is passed to the call and expected as the body,
        // so an update that dropped null members would no longer match.
        const QJsonObject fields{{u"first_name"_s, u"נועה"_s}, {u"note"_s, QJsonValue::Null}};
        // An invitation keeps its order on the wire.
        const OrderedJson invitation = ordered(
            {{u"entity_type"_s, u"parent"_s}, {u"name"_s, u"דנה"_s}, {u"phone"_s, u"0541"_s}, {u"child_id"_s, 3}});
        // Optional arguments show up as present or absent query items: children with class 7 and
        // status "active" expect both, without arguments neither. Empty text is not treated alike
        // everywhere. The employee list still sends an empty employment_status, while the
        // invitation list leaves out both empty filters. A notes search is trimmed first, so "
        // abc \t" is sent as "abc" and three spaces send no search at all. Argument order differs
        // from the query too: the employees export is called with month 3, then 2026, and expects
        // year=2026 and month=3.
        return {
            // Children.
            Row("ownerGetChildren without arguments", [=](Api &a) { return a.ownerGetChildren(t); })
                .get(u"/owner/children"_s),
            Row("ownerGetChildren with status only",
                [=](Api &a) { return a.ownerGetChildren(t, std::nullopt, u"all"_s); })
                .get(u"/owner/children"_s, {{u"status"_s, u"all"_s}}),
            Row("ownerGetChildren with class and status", [=](Api &a) { return a.ownerGetChildren(t, 7, u"active"_s); })
                .get(u"/owner/children"_s, {{u"class_id"_s, u"7"_s}, {u"status"_s, u"active"_s}}),
            Row("ownerGetChild", [=](Api &a) { return a.ownerGetChild(t, 12); }).get(u"/owner/children/12"_s),
            Row("ownerUpdateChild", [=](Api &a) { return a.ownerUpdateChild(t, 12, fields); })
                .put(u"/owner/children/12"_s)
                .json(fields),
            Row("ownerDeleteChild", [=](Api &a) { return a.ownerDeleteChild(t, 12); }).del(u"/owner/children/12"_s),
            Row("ownerUpdateChildAttendance", [=](Api &a) { return a.ownerUpdateChildAttendance(t, 12, fields); })
                .put(u"/owner/children/12/attendance"_s)
                .json(fields),
            Row("ownerGetChildParents", [=](Api &a) { return a.ownerGetChildParents(t, 12); })
                .get(u"/owner/children/12/parents"_s),
            Row("getChildQrData", [=](Api &a) { return a.getChildQrData(t, 12); }).get(u"/owner/children/12/qr"_s),
            Row("ownerGetRegisteredChildren", [=](Api &a) { return a.ownerGetRegisteredChildren(t); })
                .get(u"/owner/registered-children"_s),
            Row("ownerGetChildDevelopment", [=](Api &a) { return a.ownerGetChildDevelopment(t, 12); })
                .get(u"/owner/development/12"_s),
            Row("ownerUpdateChildDevelopment", [=](Api &a) { return a.ownerUpdateChildDevelopment(t, 12, fields); })
                .post(u"/owner/development/12"_s)
                .json(fields),
            Row("ownerUploadParentPhoto", [=](Api &a) { return a.ownerUploadParentPhoto(t, 40, photo); })
                .post(u"/owner/parents/40/photo"_s)
                .form({{u"image"_s, u"parent photo.jpg"_s, "JPEGDATA"}}),
            Row("ownerUploadParentPhoto of a missing file",
                [=](Api &a) { return a.ownerUploadParentPhoto(t, 40, gone); })
                .sendsNothing(appError(kParseFailure)),

            // Staff members.
            Row("ownerGetEmployees", [=](Api &a) { return a.ownerGetEmployees(t, u"active"_s); })
                .get(u"/owner/employees"_s, {{u"employment_status"_s, u"active"_s}}),
            Row("ownerGetEmployees with an empty status", [=](Api &a) { return a.ownerGetEmployees(t, QString()); })
                .get(u"/owner/employees"_s, {{u"employment_status"_s, QString()}}),
            Row("ownerGetEmployee", [=](Api &a) { return a.ownerGetEmployee(t, 3); }).get(u"/owner/employees/3"_s),
            Row("ownerUpdateEmployee", [=](Api &a) { return a.ownerUpdateEmployee(t, 3, fields); })
                .put(u"/owner/employees/3"_s)
                .json(fields),
            Row("ownerDeleteEmployee", [=](Api &a) { return a.ownerDeleteEmployee(t, 3); })
                .del(u"/owner/employees/3"_s),
            Row("ownerUpdateEmployeeAttendance", [=](Api &a) { return a.ownerUpdateEmployeeAttendance(t, 3, fields); })
                .put(u"/owner/employees/3/attendance"_s)
                .json(fields),
            Row("ownerGetEmployeeManagerNotes without search",
                [=](Api &a) { return a.ownerGetEmployeeManagerNotes(t, 3); })
                .get(u"/owner/employee-manager-notes"_s, {{u"employee_id"_s, u"3"_s}}),
            Row("ownerGetEmployeeManagerNotes with a padded search",
                [=](Api &a) { return a.ownerGetEmployeeManagerNotes(t, 3, u"  abc \t"_s); })
                .get(u"/owner/employee-manager-notes"_s, {{u"employee_id"_s, u"3"_s}, {u"search"_s, u"abc"_s}}),
            Row("ownerGetEmployeeManagerNotes with a blank search",
                [=](Api &a) { return a.ownerGetEmployeeManagerNotes(t, 3, u"   "_s); })
                .get(u"/owner/employee-manager-notes"_s, {{u"employee_id"_s, u"3"_s}}),
            Row("ownerPostEmployeeManagerNote",
                [=](Api &a) { return a.ownerPostEmployeeManagerNote(t, u"איחרה"_s, 3); })
                .post(u"/owner/employee-manager-notes"_s)
                .json(ordered({{u"employee_id"_s, 3}, {u"body"_s, u"איחרה"_s}})),
            Row("ownerPatchEmployeeManagerNote", [=](Api &a) { return a.ownerPatchEmployeeManagerNote(t, 88); })
                .patch(u"/owner/employee-manager-notes/88"_s)
                .json(QJsonObject{{u"is_archived"_s, 1}}),
            Row("ownerGetHolidayPaySettings", [=](Api &a) { return a.ownerGetHolidayPaySettings(t); })
                .get(u"/owner/holiday-pay-settings"_s)
                .reads(ReplyRule::lenient),
            Row("ownerUpdateHolidayPaySettings", [=](Api &a) { return a.ownerUpdateHolidayPaySettings(t, fields); })
                .put(u"/owner/holiday-pay-settings"_s)
                .json(fields)
                .reads(ReplyRule::lenient),
            Row("ownerLockoutsList", [=](Api &a) { return a.ownerLockoutsList(t); })
                .get(u"/owner/lockouts"_s)
                .reads(lockoutProbes()),

            // Invitations.
            Row("ownerGetInvitations without arguments", [=](Api &a) { return a.ownerGetInvitations(t); })
                .get(u"/owner/invitations"_s)
                .reads(ReplyRule::objectPassOn),
            Row("ownerGetInvitations with empty texts",
                [=](Api &a) { return a.ownerGetInvitations(t, QString(), QString()); })
                .get(u"/owner/invitations"_s)
                .reads(ReplyRule::objectPassOn),
            Row("ownerGetInvitations with both",
                [=](Api &a) { return a.ownerGetInvitations(t, u"parent"_s, u"pending"_s); })
                .get(u"/owner/invitations"_s, {{u"status"_s, u"pending"_s}, {u"entity_type"_s, u"parent"_s}})
                .reads(ReplyRule::objectPassOn),
            Row("ownerSendInvitation", [=](Api &a) { return a.ownerSendInvitation(t, invitation); })
                .post(u"/owner/invitations"_s)
                .json(invitation)
                .reads(ReplyRule::objectPassOn),

            // Report exports.
            Row("ownerExportEmployeesReport", [=](Api &a) { return a.ownerExportEmployeesReport(t, 3, 2026); })
                .get(u"/owner/reports/employees/export"_s,
                     {{u"year"_s, u"2026"_s}, {u"month"_s, u"3"_s}, {u"format"_s, u"json"_s}}),
            Row("ownerExportEmployeesReport as csv",
                [=](Api &a) { return a.ownerExportEmployeesReport(t, 12, 2025, u"csv"_s); })
                .get(u"/owner/reports/employees/export"_s,
                     {{u"year"_s, u"2025"_s}, {u"month"_s, u"12"_s}, {u"format"_s, u"csv"_s}}),
            Row("ownerExportAttendanceReport with defaults",
                [=](Api &a) { return a.ownerExportAttendanceReport(t, u"2026-01-01"_s, u"2026-01-31"_s); })
                .get(u"/owner/reports/attendance/export"_s,
                     {{u"start_date"_s, u"2026-01-01"_s}, {u"end_date"_s, u"2026-01-31"_s}, {u"format"_s, u"json"_s}}),
            Row("ownerExportAttendanceReport with everything",
                [=](Api &a) {
                    // The class id 5 comes before the format and the person type in the call, yet
                    // it is listed last in the expected query. The row with defaults shows the
                    // other end: format falls back to "json", and person_type and class_id are not
                    // sent.
                    return a.ownerExportAttendanceReport(t, u"2026-01-01"_s, u"2026-01-31"_s, 5, u"pdf"_s,
                                                         u"employee"_s);
                })
                .get(u"/owner/reports/attendance/export"_s,
                     {{u"start_date"_s, u"2026-01-01"_s},
                      {u"end_date"_s, u"2026-01-31"_s},
                      {u"format"_s, u"pdf"_s},
                      {u"person_type"_s, u"employee"_s},
                      {u"class_id"_s, u"5"_s}}),
            Row("ownerExportChildrenReport with month and year",
                [=](Api &a) { return a.ownerExportChildrenReport(t, std::nullopt, 4, std::nullopt, 2026); })
                .get(u"/owner/reports/children/export"_s, {{u"month"_s, u"4"_s}, {u"year"_s, u"2026"_s}}),
            Row("ownerExportChildrenReport with class and status",
                [=](Api &a) { return a.ownerExportChildrenReport(t, 9, 4, u"active"_s, 2026); })
                .get(u"/owner/reports/children/export"_s,
                     {{u"month"_s, u"4"_s},
                      {u"year"_s, u"2026"_s},
                      {u"class_id"_s, u"9"_s},
                      {u"status"_s, u"active"_s}}),
        };
    }

private Q_SLOTS:
    // Qt Test runs this once before table(), and each case added here becomes one run of that
    // slot.
    void table_data() { addRows(rows()); }
    // Runs once per registered case and rebuilds the list each time, so it must come from the same
    // rows() that registered the names.
    void table() { runRow(fx, rows()); }
};

// Stays inside the namespace because the class is named without a qualifier. The moc include after
// it supplies the meta-object code that Q_OBJECT needs for a class defined in a .cpp file.
NUVELA_TEST_GUILESS_MAIN(TestEndpointsOwnerPeople)
} // namespace endpoints_owner_people_test
#include "tst_endpoints_owner_people.moc"
