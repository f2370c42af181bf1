// The owner's staff endpoints.

#include "services/api/owner_staff_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_owner_staff_test {

namespace {

using Api = OwnerStaffEndpoints;
using Row = EndpointRow<Api>;

// Replies for the street search together with the outcome each must give. No case expects an
// error: an unexpected shape, a 403 with an error code and a 500 with plain text all end as an
// empty list, so a caller cannot tell a failure from a search without matches.
QList<Probe> streetProbes()
{
    // Takes the status as well as the body, since refusals and server errors are among the cases.
    const auto reply = [](int status, const QByteArray &body) {
        return CannedReply::text(status, body, "application/json");
    };
    // A default-made array is empty, which is the expected value in five of the six probes.
    const QJsonArray none;
    // The first probe shows the filter: of two names, the number 7 and a null, the two texts
    // remain in order and the others are dropped without failing the reply.
    return {
        {"texts and numbers", reply(200, R"({"streets":["הרצל",7,"בן גוריון",null]})"),
         valueOf(QJsonArray{u"הרצל"_s, u"בן גוריון"_s})},
        {"no streets member", reply(200, R"({"other":[]})"), valueOf(none)},
        {"streets not a list", reply(200, R"({"streets":"הרצל"})"), valueOf(none)},
        {"reply a list", reply(200, R"(["הרצל"])"), valueOf(none)},
        {"server error with a code", reply(403, R"({"code":"rest_forbidden","message":"x"})"), valueOf(none)},
        {"server error", reply(500, "oops"), valueOf(none)},
    };
}

// Builds the staff table from paths that the test class owns. The parameters are references, but
// the lambdas capture by copy, so each row holds its own strings and remains valid after the
// return.
QList<Row> rows(const QString &document, const QString &backslashPhoto, const QString &sheet)
{
    const QString t = kTestToken;
    // The same changes are used with a code, with an empty code, without one and when asking for a
    // code, so these rows differ only in how the code is handled.
    const QJsonObject changes{{u"paycall_real_phone"_s, u"0501234567"_s}};
    // Holds a null member so that the rows using it also check that null is sent and not left out.
    const QJsonObject fields{{u"first_name"_s, u"דנה"_s}, {u"note"_s, QJsonValue::Null}};
    // Sending a code has its own message for an unusable reply: an empty body or a list gives this
    // text to the caller, while an object is passed through.
    const Expect otpFailure = appError(u"שגיאה בשליחת קוד האימות"_s);
    const QJsonObject sample{{u"success"_s, true}};
    // Starts from the common list probes, whose expectations are then adjusted in place, so this
    // must be a changeable copy.
    QList<Probe> changeRequestProbes = listProbes(u"requests"_s, false);
    // Iterates by reference, because a copy of the probe would leave the list unchanged. Only
    // probes that expect an application error are rewritten. The 500 probe is joined on later, in
    // the row itself, and so keeps its error: a wrong shape gives an empty list, but a server
    // error still reaches the caller with its message.
    for (Probe &p : changeRequestProbes)
        if (p.expect.kind == CallOutcome::Kind::appError)
            p.expect = valueOf(QJsonArray()); // a wrong shape gives an empty list

    // Optional values are left out of the request when not given: an empty code sends no otp, a
    // missing expiry sends no expiry_date, and a strict import sends no flexible_import, where a
    // flexible one sends "1". The travel distance call differs: without a staff id it omits
    // employee_id, yet empty address texts are still sent as empty members. Its arguments are
    // address, house number, street and city, while the body starts with the street. A refusal to
    // approve is sent as an explicit false. In form rows, none fills the file name's place for
    // plain fields.
    return {
        Row("ownerGetPendingMedicalDocuments", [=](Api &a) { return a.ownerGetPendingMedicalDocuments(t); })
            .get(u"/owner/medical-documents/pending"_s)
            .reads(listProbes(u"documents"_s, true)),
        Row("ownerVerifyMedicalDocument", [=](Api &a) { return a.ownerVerifyMedicalDocument(t, 31, false); })
            .post(u"/owner/medical-documents/31/verify"_s)
            .json(QJsonObject{{u"approve"_s, false}})
            .reads(ReplyRule::objectPassOn),
        Row("ownerSuggestEmpNumber", [=](Api &a) { return a.ownerSuggestEmpNumber(t); })
            .get(u"/owner/suggest-emp-number"_s),
        Row("ownerCreateChangeRequest with a code",
            [=](Api &a) { return a.ownerCreateChangeRequest(t, changes, u"123456"_s); })
            .post(u"/owner/change-requests"_s)
            .json(ordered({{u"changes"_s, changes}, {u"otp"_s, u"123456"_s}})),
        Row("ownerCreateChangeRequest with an empty code",
            [=](Api &a) { return a.ownerCreateChangeRequest(t, changes, QString()); })
            .post(u"/owner/change-requests"_s)
            .json(QJsonObject{{u"changes"_s, changes}}),
        Row("ownerCreateChangeRequest without a code", [=](Api &a) { return a.ownerCreateChangeRequest(t, changes); })
            .post(u"/owner/change-requests"_s)
            .json(QJsonObject{{u"changes"_s, changes}}),
        Row("ownerSendChangeRequestOtp", [=](Api &a) { return a.ownerSendChangeRequestOtp(t, changes); })
            .post(u"/owner/change-requests/send-otp"_s)
            .json(QJsonObject{{u"changes"_s, changes}})
            .reads(QList<Probe>{{"object reply", CannedReply::json(200, sample), valueOf(sample)},
                                {"empty reply", CannedReply::empty(), otpFailure},
                                {"list reply", CannedReply::json(200, QJsonArray{1}), otpFailure}}),
        Row("ownerListChangeRequests", [=](Api &a) { return a.ownerListChangeRequests(t); })
            .get(u"/owner/change-requests"_s, {{u"status"_s, u"pending"_s}})
            .reads(changeRequestProbes
                   + QList<Probe>{{"server error", CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה"_s}}),
                                   appError(u"תקלה"_s)}}),
        Row("ownerGetEmployeeDocuments", [=](Api &a) { return a.ownerGetEmployeeDocuments(t, 8); })
            .get(u"/owner/employees/8/documents"_s),
        Row("ownerUploadEmployeeDocument with expiry",
            [=](Api &a) { return a.ownerUploadEmployeeDocument(t, 8, document, u"id_card"_s, u"2027-01-31"_s); })
            .post(u"/owner/employees/8/documents"_s)
            .form({{u"file"_s, u"teudat zehut.pdf"_s, "PDFDATA"},
                   {u"document_type"_s, none, "id_card"},
                   {u"expiry_date"_s, none, "2027-01-31"}}),
        Row("ownerUploadEmployeeDocument without expiry",
            [=](Api &a) { return a.ownerUploadEmployeeDocument(t, 8, document, u"cv"_s); })
            .post(u"/owner/employees/8/documents"_s)
            .form({{u"file"_s, u"teudat zehut.pdf"_s, "PDFDATA"}, {u"document_type"_s, none, "cv"}}),
        Row("ownerUploadEmployeeDocument of a missing file",
            [=](Api &a) { return a.ownerUploadEmployeeDocument(t, 8, missingFile(u"gone.pdf"_s), u"cv"_s); })
            .sendsNothing(appError(kParseFailure)),
        Row("uploadEmployeePhoto with backslashes", [=](Api &a) { return a.uploadEmployeePhoto(t, 8, backslashPhoto); })
            .post(u"/owner/employees/8/photo"_s)
            .form({{u"photo"_s, u"face.jpg"_s, "JPEGDATA"}}),
        Row("ownerAddEmployee", [=](Api &a) { return a.ownerAddEmployee(t, fields); })
            .post(u"/owner/employees"_s)
            .json(fields),
        Row("ownerGetEmployeeHolidayProfile", [=](Api &a) { return a.ownerGetEmployeeHolidayProfile(t, 8); })
            .get(u"/owner/employees/8/holiday-profile"_s)
            .reads(ReplyRule::lenient),
        Row("ownerUpdateEmployeeHolidayProfile",
            [=](Api &a) { return a.ownerUpdateEmployeeHolidayProfile(t, 8, fields); })
            .put(u"/owner/employees/8/holiday-profile"_s)
            .json(fields)
            .reads(ReplyRule::lenient),
        Row("ownerComputeTravelDistance for a staff member",
            [=](Api &a) { return a.ownerComputeTravelDistance(t, u"הרצל 5"_s, u"5"_s, u"הרצל"_s, u"חולון"_s, 8); })
            .post(u"/owner/compute-travel-distance"_s)
            .json(ordered({{u"employee_id"_s, 8},
                           {u"address_street"_s, u"הרצל"_s},
                           {u"address_house_number"_s, u"5"_s},
                           {u"address"_s, u"הרצל 5"_s},
                           {u"city"_s, u"חולון"_s}})),
        Row("ownerComputeTravelDistance for a new staff member, empty texts",
            [=](Api &a) { return a.ownerComputeTravelDistance(t, QString(), QString(), QString(), u"חולון"_s); })
            .post(u"/owner/compute-travel-distance"_s)
            .json(ordered({{u"address_street"_s, u""_s},
                           {u"address_house_number"_s, u""_s},
                           {u"address"_s, u""_s},
                           {u"city"_s, u"חולון"_s}})),
        Row("ownerImportEmployeesExcel flexible", [=](Api &a) { return a.ownerImportEmployeesExcel(t, sheet, true); })
            .post(u"/owner/employees/import"_s)
            .form({{u"file"_s, u"staff.xlsx"_s, "XLSX"}, {u"flexible_import"_s, none, "1"}})
            .reads(ReplyRule::logo),
        Row("ownerImportEmployeesExcel strict", [=](Api &a) { return a.ownerImportEmployeesExcel(t, sheet, false); })
            .post(u"/owner/employees/import"_s)
            .form({{u"file"_s, u"staff.xlsx"_s, "XLSX"}})
            .reads(ReplyRule::logo)
            .waits(300'000),
        Row("ownerResolveInvitation", [=](Api &a) { return a.ownerResolveInvitation(t, 4, u"link_existing"_s); })
            .post(u"/owner/invitations/4/resolve"_s)
            .json(QJsonObject{{u"resolution"_s, u"link_existing"_s}})
            .reads(ReplyRule::objectPassOn),
        Row("ownerCancelInvitation", [=](Api &a) { return a.ownerCancelInvitation(t, 4); })
            .del(u"/owner/invitations/4"_s)
            .reads(ReplyRule::objectPassOn),
        Row("ownerResendInvitation", [=](Api &a) { return a.ownerResendInvitation(t, 4); })
            .post(u"/owner/invitations/4/resend"_s)
            .reads(ReplyRule::objectPassOn),
        Row("ownerGetLeaveRequests", [=](Api &a) { return a.ownerGetLeaveRequests(t); })
            .get(u"/owner/leave-requests"_s),
        Row("ownerUpdateLeaveRequest", [=](Api &a) { return a.ownerUpdateLeaveRequest(t, 77, fields); })
            .put(u"/owner/leave-requests/77"_s)
            .json(fields),
        Row("ownerLockoutUnlock", [=](Api &a) { return a.ownerLockoutUnlock(t, 12); })
            .post(u"/owner/lockouts/unlock"_s)
            .json(QJsonObject{{u"lockout_id"_s, 12}})
            .reads(nothingProbes()),
        // Street names: the texts of `streets` only; any failure gives none.
        Row("ownerSearchStreets", [=](Api &a) { return a.ownerSearchStreets(t, u"חולון"_s, u"הר"_s); })
            .get(u"/owner/search-streets"_s, {{u"q"_s, u"הר"_s}, {u"city"_s, u"חולון"_s}})
            .reads(streetProbes())
            .whenRefused(valueOf(QJsonArray())),
    };
}

} // namespace

// Owns the fixture and the files that the rows upload. The fixture has to be declared first, since
// the three paths below are initialised by writing through it, and it keeps its state from one
// test to the next.
class TstEndpointsOwnerStaff : public QObject {
    Q_OBJECT

    ApiTestFixture fx;
    // The space in the file name has to survive into the form, where the upload rows expect the
    // full name.
    QString m_document = fx.writeFile(u"teudat zehut.pdf"_s, "PDFDATA");
    // The name contains backslashes, and the photo row expects just "face.jpg" in the form, which
    // is the part after the last one.
    QString m_photo = fx.writeFile(u"C:\\photos\\face.jpg"_s, "JPEGDATA");
    // The content is a short marker and not a real workbook, which is enough because the import
    // rows compare the uploaded bytes and do not open the sheet.
    QString m_sheet = fx.writeFile(u"staff.xlsx"_s, "XLSX");

private Q_SLOTS:
    // Passes the same three paths as table() does, so the registered cases and the ones that run
    // are built from equal input.
    void table_data() { addRows(rows(m_document, m_photo, m_sheet)); }
    // Rebuilds the rows for every case. The files are written once, when the test object is made,
    // and are reused by all of them.
    void table() { runRow(fx, rows(m_document, m_photo, m_sheet)); }

    // A time-out also gives no streets, without a retry storm reaching the caller.
    void searchStreetsTimeOut()
    {
        Api api;
        // The table rows use this server too, so their recorded requests are removed before the
        // call starts.
        fx.server.clearRequests();
        // Silence is queued for up to four requests, so that retries after the first time-out also
        // go unanswered.
        fx.server.enqueue(CannedReply::neverAnswer(), 4);
        // The call cannot end until its time-outs have passed, so the fake clock and the server
        // are handed over along with the task.
        const CallOutcome got =
            finishWithClock(outcomeAsync(api.ownerSearchStreets(kTestToken, u"חולון"_s, u"הר"_s)), fx.clock, fx.server);
        // The outcome must be a value holding an empty list and not an application error. On a
        // mismatch the actual outcome is printed.
        QVERIFY2(matches(got, valueOf(QJsonArray())), qPrintable(describe(got)));
    }
};

// Comes after the anonymous namespace has closed but within the named one, where the class can be
// found by its short name.
NUVELA_TEST_GUILESS_MAIN(TstEndpointsOwnerStaff)
} // namespace endpoints_owner_staff_test
#include "tst_endpoints_owner_staff.moc"
