// The owner's staff endpoints.

#include "services/api/owner_staff_endpoints.h"

#include "family_table.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = OwnerStaffEndpoints;
using Query = QList<QPair<QString, QString>>;

const std::nullopt_t none = std::nullopt;

QList<FamilyCase<Api>> cases(const QString &document, const QString &backslashPhoto, const QString &sheet)
{
    const QString t = kTestToken;
    const QJsonObject changes{{u"paycall_real_phone"_s, u"0501234567"_s}};
    const QJsonObject fields{{u"first_name"_s, u"דנה"_s}, {u"note"_s, QJsonValue::Null}};
    const Expect otpFailure = appError(u"שגיאה בשליחת קוד האימות"_s);
    const QJsonObject sample{{u"success"_s, true}};
    QList<Probe> changeRequestProbes = listProbes(u"requests"_s, false);
    for (Probe &p : changeRequestProbes)
        if (p.expect.kind == Outcome::Kind::appError)
            p.expect = valueOf(QJsonArray()); // a wrong shape gives an empty list

    return {
        row<Api>("ownerGetPendingMedicalDocuments",
                 invoking<Api>([=](Api &a) { return a.ownerGetPendingMedicalDocuments(t); }), "GET",
                 u"/owner/medical-documents/pending"_s, {}, none, ReplyRule::custom,
                 listProbes(u"documents"_s, true)),
        row<Api>("ownerVerifyMedicalDocument",
                 invoking<Api>([=](Api &a) { return a.ownerVerifyMedicalDocument(t, 31, false); }), "POST",
                 u"/owner/medical-documents/31/verify"_s, {}, QJsonObject{{u"approve"_s, false}},
                 ReplyRule::objectPassOn),
        row<Api>("ownerSuggestEmpNumber", invoking<Api>([=](Api &a) { return a.ownerSuggestEmpNumber(t); }), "GET",
                 u"/owner/suggest-emp-number"_s),
        row<Api>("ownerCreateChangeRequest with a code",
                 invoking<Api>([=](Api &a) { return a.ownerCreateChangeRequest(t, changes, u"123456"_s); }), "POST",
                 u"/owner/change-requests"_s, {}, ordered({{u"changes"_s, changes}, {u"otp"_s, u"123456"_s}})),
        row<Api>("ownerCreateChangeRequest with an empty code",
                 invoking<Api>([=](Api &a) { return a.ownerCreateChangeRequest(t, changes, QString()); }), "POST",
                 u"/owner/change-requests"_s, {}, QJsonObject{{u"changes"_s, changes}}),
        row<Api>("ownerCreateChangeRequest without a code",
                 invoking<Api>([=](Api &a) { return a.ownerCreateChangeRequest(t, changes); }), "POST",
                 u"/owner/change-requests"_s, {}, QJsonObject{{u"changes"_s, changes}}),
        row<Api>("ownerSendChangeRequestOtp",
                 invoking<Api>([=](Api &a) { return a.ownerSendChangeRequestOtp(t, changes); }), "POST",
                 u"/owner/change-requests/send-otp"_s, {}, QJsonObject{{u"changes"_s, changes}}, ReplyRule::custom,
                 QList<Probe>{{"object reply", CannedReply::json(200, sample), valueOf(sample)},
                              {"empty reply", CannedReply::empty(), otpFailure},
                              {"list reply", CannedReply::json(200, QJsonArray{1}), otpFailure}}),
        row<Api>("ownerListChangeRequests", invoking<Api>([=](Api &a) { return a.ownerListChangeRequests(t); }),
                 "GET", u"/owner/change-requests"_s, Query{{u"status"_s, u"pending"_s}}, none, ReplyRule::custom,
                 changeRequestProbes),
        row<Api>("ownerGetEmployeeDocuments",
                 invoking<Api>([=](Api &a) { return a.ownerGetEmployeeDocuments(t, 8); }), "GET",
                 u"/owner/employees/8/documents"_s),
        formRow<Api>("ownerUploadEmployeeDocument with expiry",
                     invoking<Api>([=](Api &a) {
                         return a.ownerUploadEmployeeDocument(t, 8, document, u"id_card"_s, u"2027-01-31"_s);
                     }),
                     "POST", u"/owner/employees/8/documents"_s,
                     {{u"file"_s, u"teudat zehut.pdf"_s, "PDFDATA"},
                      {u"document_type"_s, none, "id_card"},
                      {u"expiry_date"_s, none, "2027-01-31"}}),
        formRow<Api>("ownerUploadEmployeeDocument without expiry",
                     invoking<Api>([=](Api &a) { return a.ownerUploadEmployeeDocument(t, 8, document, u"cv"_s); }),
                     "POST", u"/owner/employees/8/documents"_s,
                     {{u"file"_s, u"teudat zehut.pdf"_s, "PDFDATA"}, {u"document_type"_s, none, "cv"}}),
        formRow<Api>("uploadEmployeePhoto with backslashes",
                     invoking<Api>([=](Api &a) { return a.uploadEmployeePhoto(t, 8, backslashPhoto); }), "POST",
                     u"/owner/employees/8/photo"_s, {{u"photo"_s, u"face.jpg"_s, "JPEGDATA"}}),
        row<Api>("ownerAddEmployee", invoking<Api>([=](Api &a) { return a.ownerAddEmployee(t, fields); }), "POST",
                 u"/owner/employees"_s, {}, fields),
        row<Api>("ownerGetEmployeeHolidayProfile",
                 invoking<Api>([=](Api &a) { return a.ownerGetEmployeeHolidayProfile(t, 8); }), "GET",
                 u"/owner/employees/8/holiday-profile"_s, {}, none, ReplyRule::lenient),
        row<Api>("ownerUpdateEmployeeHolidayProfile",
                 invoking<Api>([=](Api &a) { return a.ownerUpdateEmployeeHolidayProfile(t, 8, fields); }), "PUT",
                 u"/owner/employees/8/holiday-profile"_s, {}, fields, ReplyRule::lenient),
        row<Api>("ownerComputeTravelDistance for a staff member",
                 invoking<Api>([=](Api &a) {
                     return a.ownerComputeTravelDistance(t, u"הרצל 5"_s, u"5"_s, u"הרצל"_s, u"חולון"_s, 8);
                 }),
                 "POST", u"/owner/compute-travel-distance"_s, {},
                 ordered({{u"employee_id"_s, 8}, {u"address_street"_s, u"הרצל"_s},
                          {u"address_house_number"_s, u"5"_s}, {u"address"_s, u"הרצל 5"_s},
                          {u"city"_s, u"חולון"_s}})),
        row<Api>("ownerComputeTravelDistance for a new staff member, empty texts",
                 invoking<Api>([=](Api &a) {
                     return a.ownerComputeTravelDistance(t, QString(), QString(), QString(), u"חולון"_s);
                 }),
                 "POST", u"/owner/compute-travel-distance"_s, {},
                 ordered({{u"address_street"_s, u""_s}, {u"address_house_number"_s, u""_s},
                          {u"address"_s, u""_s}, {u"city"_s, u"חולון"_s}})),
        formRow<Api>("ownerImportEmployeesExcel flexible",
                     invoking<Api>([=](Api &a) { return a.ownerImportEmployeesExcel(t, sheet, true); }), "POST",
                     u"/owner/employees/import"_s,
                     {{u"file"_s, u"staff.xlsx"_s, "XLSX"}, {u"flexible_import"_s, none, "1"}}, ReplyRule::logo),
        formRow<Api>("ownerImportEmployeesExcel strict",
                     invoking<Api>([=](Api &a) { return a.ownerImportEmployeesExcel(t, sheet, false); }), "POST",
                     u"/owner/employees/import"_s, {{u"file"_s, u"staff.xlsx"_s, "XLSX"}}, ReplyRule::logo),
        row<Api>("ownerResolveInvitation",
                 invoking<Api>([=](Api &a) { return a.ownerResolveInvitation(t, 4, u"link_existing"_s); }), "POST",
                 u"/owner/invitations/4/resolve"_s, {}, QJsonObject{{u"resolution"_s, u"link_existing"_s}},
                 ReplyRule::objectPassOn),
        row<Api>("ownerCancelInvitation", invoking<Api>([=](Api &a) { return a.ownerCancelInvitation(t, 4); }),
                 "DELETE", u"/owner/invitations/4"_s, {}, none, ReplyRule::objectPassOn),
        row<Api>("ownerResendInvitation", invoking<Api>([=](Api &a) { return a.ownerResendInvitation(t, 4); }),
                 "POST", u"/owner/invitations/4/resend"_s, {}, none, ReplyRule::objectPassOn),
        row<Api>("ownerGetLeaveRequests", invoking<Api>([=](Api &a) { return a.ownerGetLeaveRequests(t); }), "GET",
                 u"/owner/leave-requests"_s),
        row<Api>("ownerUpdateLeaveRequest",
                 invoking<Api>([=](Api &a) { return a.ownerUpdateLeaveRequest(t, 77, fields); }), "PUT",
                 u"/owner/leave-requests/77"_s, {}, fields),
        row<Api>("ownerLockoutUnlock",
                 invokingVoid<Api>([=](Api &a) { return a.ownerLockoutUnlock(t, 12); }), "POST",
                 u"/owner/lockouts/unlock"_s, {}, QJsonObject{{u"lockout_id"_s, 12}}, ReplyRule::custom,
                 nothingProbes()),
    };
}

} // namespace

class TstEndpointsOwnerStaff : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;
    QString m_document = f.writeFile(u"teudat zehut.pdf"_s, "PDFDATA");
    QString m_photo = f.writeFile(u"C:\\photos\\face.jpg"_s, "JPEGDATA");
    QString m_sheet = f.writeFile(u"staff.xlsx"_s, "XLSX");

private Q_SLOTS:
    FAMILY_TABLE_SLOTS(Api, cases(m_document, m_photo, m_sheet))

    // Street names: the texts of `streets` only; any failure gives none.
    void searchStreets_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("streets");
        QTest::newRow("texts and numbers") << QByteArray(R"({"streets":["הרצל",7,"בן גוריון",null]})") << 200
                                           << QStringList{u"הרצל"_s, u"בן גוריון"_s};
        QTest::newRow("no streets member") << QByteArray(R"({"other":[]})") << 200 << QStringList();
        QTest::newRow("streets not a list") << QByteArray(R"({"streets":"הרצל"})") << 200 << QStringList();
        QTest::newRow("reply a list") << QByteArray(R"(["הרצל"])") << 200 << QStringList();
        QTest::newRow("server error with a code")
            << QByteArray(R"({"code":"rest_forbidden","message":"x"})") << 403 << QStringList();
        QTest::newRow("server error") << QByteArray("oops") << 500 << QStringList();
    }

    void searchStreets()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QStringList, streets);
        Api api;
        m_server.clearRequests();
        m_server.enqueue(CannedReply::text(status, reply, "application/json"));
        const Outcome got = outcomeOf(asObjectTask(api.ownerSearchStreets(kTestToken, u"חולון"_s, u"הר"_s)));
        QCOMPARE(m_server.count(), 1);
        QCOMPARE(m_server.last().apiPath(), u"/owner/search-streets"_s);
        QCOMPARE(m_server.last().query, (Query{{u"q"_s, u"הר"_s}, {u"city"_s, u"חולון"_s}}));
        QVERIFY2(matches(got, resultOf(QJsonArray::fromStringList(streets))), qPrintable(describe(got)));
    }

    // A time-out also gives no streets, without a retry storm reaching the caller.
    void searchStreetsTimeOut()
    {
        FakeClock clock;
        Api api;
        m_server.clearRequests();
        m_server.enqueue(CannedReply::neverAnswer(), 4);
        const Outcome got =
            finishWithClock(outcomeAsync(asObjectTask(api.ownerSearchStreets(kTestToken, u"חולון"_s, u"הר"_s))), clock);
        QVERIFY2(matches(got, resultOf(QJsonArray())), qPrintable(describe(got)));
    }

    void listChangeRequestsServerError()
    {
        Api api;
        m_server.clearRequests();
        m_server.enqueue(CannedReply::json(500, QJsonObject{{u"message"_s, u"תקלה"_s}}));
        const Outcome got = outcomeOf(api.ownerListChangeRequests(kTestToken));
        QCOMPARE(int(got.kind), int(Outcome::Kind::appError));
        QCOMPARE(got.message, u"תקלה"_s);
    }

    void importWaitsFiveMinutes()
    {
        const QString sheet = m_sheet;
        checkOwnLimit<Api>(m_server, 300'000, [sheet](Api &a) {
            return outcomeAsync(a.ownerImportEmployeesExcel(kTestToken, sheet, false));
        });
    }

    void missingFileSendsNothing()
    {
        Api api;
        m_server.clearRequests();
        const Outcome got =
            outcomeOf(api.ownerUploadEmployeeDocument(kTestToken, 8, f.dir.filePath(u"gone.pdf"_s), u"cv"_s));
        QCOMPARE(got.message, kParseFailure);
        QCOMPARE(m_server.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TstEndpointsOwnerStaff)
#include "tst_endpoints_owner_staff.moc"
