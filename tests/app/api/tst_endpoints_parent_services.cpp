// Parent self-service endpoints.

#include "services/api/parent_services_endpoints.h"

#include "endpoint_family_checks.h"

#include <QtTest>


using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

using Api = ParentServicesEndpoints;

QString g_dir;
const QByteArray kImageBytes = "\x89PNG fake image";
const QByteArray kPdfBytes = "%PDF-1.4 fake";

QString photoPath() { return g_dir + u"/photos/kid.png"_s; }
QString clearancePath() { return g_dir + u"/clearance.pdf"_s; }

PickupPerson grandma()
{
    PickupPerson p;
    p.authorizationType = u"permanent"_s;
    p.idNumber = u"123456782"_s;
    p.name = u"סבתא רחל"_s;
    p.phone = u"0521112222"_s;
    p.relationship = u"grandmother"_s;
    return p;
}

const OrderedJson kPickupRequired = ordered({{u"name"_s, u"סבתא רחל"_s},
                                             {u"phone"_s, u"0521112222"_s},
                                             {u"id_number"_s, u"123456782"_s},
                                             {u"relationship"_s, u"grandmother"_s},
                                             {u"authorization_type"_s, u"permanent"_s}});

// The required keys, then `more` in its order (a key already there keeps its place).
OrderedJson withEntries(OrderedJson o, std::initializer_list<OrderedJson::Entry> more)
{
    for (const auto &[key, value] : more)
        o.insert(key, value);
    return o;
}

// Add and update answer {"success": true} for anything but an object.
QList<Probe> successObjectProbes()
{
    const QJsonObject sample{{u"id"_s, 5}};
    const QJsonObject success{{u"success"_s, true}};
    return {
        {"object", CannedReply::json(200, sample), valueOf(sample)},
        {"empty reply", CannedReply::empty(), valueOf(success)},
        {"list reply", CannedReply::json(200, QJsonArray{1}), valueOf(success)},
    };
}

QList<Probe> pickupListProbes()
{
    const QJsonObject a{{u"id"_s, 1}, {u"name"_s, u"דנה"_s}};
    const QJsonObject b{{u"id"_s, 2}};
    const QJsonArray ab{a, b};
    return {
        {"bare list", CannedReply::json(200, ab), valueOf(ab)},
        {"authorizations", CannedReply::json(200, QJsonObject{{u"authorizations"_s, ab}}), valueOf(ab)},
        {"null authorizations, pickups",
         CannedReply::json(200, QJsonObject{{u"authorizations"_s, QJsonValue::Null}, {u"pickups"_s, ab}}), valueOf(ab)},
        {"object authorizations ends the search",
         CannedReply::json(200, QJsonObject{{u"authorizations"_s, QJsonObject()}, {u"data"_s, ab}}),
         valueOf(QJsonArray())},
        {"items last", CannedReply::json(200, QJsonObject{{u"items"_s, QJsonArray{b}}}), valueOf(QJsonArray{b})},
        {"none of them", CannedReply::json(200, QJsonObject{{u"other"_s, ab}}), valueOf(QJsonArray())},
        {"empty reply", CannedReply::empty(), valueOf(QJsonArray())},
        {"text reply", CannedReply::text(200, "nope"), valueOf(QJsonArray())},
        {"element not an object", CannedReply::json(200, QJsonObject{{u"pickups"_s, QJsonArray{a, 3}}}),
         appError(kParseFailure)},
        {"bare list with a number", CannedReply::json(200, QJsonArray{a, 3}), appError(kParseFailure)},
    };
}

QList<FamilyCase<Api>> cases()
{
    const auto r = [](auto... args) { return row<Api>(args...); };
    QList<FamilyCase<Api>> all{
        r("getParentProfile", invoking<Api>([](Api &a) { return a.getParentProfile(kTestToken); }),
          "GET", u"/parent/profile"_s),
        r("updateParentProfile without phone",
          invoking<Api>([](Api &a) { return a.updateParentProfile(kTestToken, u"p@x.co"_s, u"דנה"_s, u"לוי"_s); }),
          "PUT", u"/parent/profile"_s, QueryList{},
          QJsonObject{{u"first_name"_s, u"דנה"_s}, {u"last_name"_s, u"לוי"_s}, {u"email"_s, u"p@x.co"_s}}),
        r("updateParentProfile with phone",
          invoking<Api>([](Api &a) {
              return a.updateParentProfile(kTestToken, u"p@x.co"_s, u"דנה"_s, u"לוי"_s, u"0549998888"_s);
          }),
          "PUT", u"/parent/profile"_s, QueryList{},
          QJsonObject{{u"first_name"_s, u"דנה"_s}, {u"last_name"_s, u"לוי"_s}, {u"email"_s, u"p@x.co"_s},
                      {u"phone"_s, u"0549998888"_s}}),
        r("updateParentChildProfile nothing filled",
          invoking<Api>([](Api &a) { return a.updateParentChildProfile(kTestToken, 33, {}); }),
          "PUT", u"/parent/children/33"_s, QueryList{}, QJsonObject{{u"allergies_json"_s, QJsonArray()}}),
        r("updateParentChildProfile everything",
          invoking<Api>([](Api &a) {
              ParentChildDetails d;
              d.address = u"הגפן 3"_s;
              d.allergies = u"בוטנים"_s;
              d.allergyCodes = {u"peanut"_s, u"egg"_s};
              d.city = QString();
              d.emergencyContact = u"אבא"_s;
              d.emergencyPhone = u"0501"_s;
              d.healthIssues = u"אסתמה"_s;
              d.parentEmail = u"m@x.co"_s;
              d.parentPhone = u"0502"_s;
              d.specialNeeds = u"-"_s;
              return a.updateParentChildProfile(kTestToken, 33, d);
          }),
          "PUT", u"/parent/children/33"_s, QueryList{},
          ordered({{u"address"_s, u"הגפן 3"_s}, {u"city"_s, u""_s}, {u"emergency_contact"_s, u"אבא"_s},
                      {u"emergency_phone"_s, u"0501"_s}, {u"parent_phone"_s, u"0502"_s},
                      {u"parent_email"_s, u"m@x.co"_s}, {u"allergies"_s, u"בוטנים"_s},
                      {u"allergies_json"_s, QJsonArray{u"peanut"_s, u"egg"_s}}, {u"health_issues"_s, u"אסתמה"_s},
                      {u"special_needs"_s, u"-"_s}})),
        r("getPickupAuthorizations", invoking<Api>([](Api &a) { return a.getPickupAuthorizations(kTestToken, 33); }),
          "GET", u"/parent/children/33/pickup"_s, QueryList{}, std::nullopt, ReplyRule::custom, pickupListProbes()),
        r("addPickupAuthorization required keys only",
          invoking<Api>([](Api &a) {
              PickupPerson p = grandma();
              p.notes = QString();
              return a.addPickupAuthorization(kTestToken, 33, p);
          }),
          "POST", u"/parent/children/33/pickup"_s, QueryList{}, kPickupRequired, ReplyRule::custom,
          successObjectProbes()),
        r("addPickupAuthorization temporary",
          invoking<Api>([](Api &a) {
              PickupPerson p = grandma();
              p.authorizationType = u"temporary"_s;
              p.validFrom = u"2026-12-20"_s;
              p.validUntil = u"2026-12-31"_s;
              p.notes = u"רק בימי ראשון"_s;
              return a.addPickupAuthorization(kTestToken, 33, p);
          }),
          "POST", u"/parent/children/33/pickup"_s, QueryList{},
          withEntries(kPickupRequired, {{u"authorization_type"_s, u"temporary"_s}, {u"valid_from"_s, u"2026-12-20"_s},
                                        {u"valid_until"_s, u"2026-12-31"_s}, {u"notes"_s, u"רק בימי ראשון"_s}}),
          ReplyRule::custom, successObjectProbes()),
        r("updatePickupAuthorization sends all eight keys",
          invoking<Api>([](Api &a) {
              PickupPerson p = grandma();
              p.validFrom = QString();
              p.notes = QString();
              return a.updatePickupAuthorization(kTestToken, 33, 8, p);
          }),
          "PUT", u"/parent/children/33/pickup/8"_s, QueryList{},
          withEntries(kPickupRequired,
                      {{u"valid_from"_s, u""_s}, {u"valid_until"_s, QJsonValue::Null}, {u"notes"_s, u""_s}}),
          ReplyRule::custom, successObjectProbes()),
        r("removePickupAuthorization",
          invokingVoid<Api>([](Api &a) { return a.removePickupAuthorization(kTestToken, 33, 8); }),
          "DELETE", u"/parent/children/33/pickup/8"_s, QueryList{}, std::nullopt, ReplyRule::custom, nothingProbes()),
        r("parentReportAbsence one day",
          invoking<Api>([](Api &a) { return a.parentReportAbsence(kTestToken, 33, u"sick"_s, u"2026-12-16"_s); }),
          "POST", u"/parent/report-absence"_s, QueryList{},
          QJsonObject{{u"child_id"_s, 33}, {u"reason"_s, u"sick"_s}, {u"date"_s, u"2026-12-16"_s}},
          ReplyRule::lenient),
        r("parentReportAbsence other with end date",
          invoking<Api>([](Api &a) {
              return a.parentReportAbsence(kTestToken, 33, u"other"_s, u"2026-12-16"_s, u"2026-12-18"_s, u"חתונה"_s);
          }),
          "POST", u"/parent/report-absence"_s, QueryList{},
          QJsonObject{{u"child_id"_s, 33}, {u"reason"_s, u"other"_s}, {u"reason_text"_s, u"חתונה"_s},
                      {u"date"_s, u"2026-12-16"_s}, {u"end_date"_s, u"2026-12-18"_s}},
          ReplyRule::lenient),
        r("submitHealthDeclaration",
          invokingVoid<Api>([](Api &a) {
              return a.submitHealthDeclaration(kTestToken, 33,
                                               {{u"is_healthy"_s, true}, {u"no_symptoms"_s, true}, {u"no_contact"_s, false}});
          }),
          "POST", u"/health-declaration"_s, QueryList{},
          ordered({{u"child_id"_s, 33}, {u"is_healthy"_s, true}, {u"no_contact"_s, false}, {u"no_symptoms"_s, true}}),
          ReplyRule::custom, nothingProbes()),
        r("submitHealthDeclaration keeps the declaration's child",
          invokingVoid<Api>([](Api &a) {
              return a.submitHealthDeclaration(kTestToken, 33, {{u"child_id"_s, 34}, {u"is_healthy"_s, true}});
          }),
          "POST", u"/health-declaration"_s, QueryList{}, ordered({{u"child_id"_s, 34}, {u"is_healthy"_s, true}}),
          ReplyRule::custom, nothingProbes()),
        r("illnessMatrixLookup", invoking<Api>([](Api &a) { return a.illnessMatrixLookup(kTestToken, u"אבעבועות"_s); }),
          "GET", u"/illness-matrix/lookup"_s, QueryList{{u"text"_s, u"אבעבועות"_s}}, std::nullopt, ReplyRule::custom,
          listProbes(u"matches"_s, true)),
        r("getMedicalClearanceStatus", invoking<Api>([](Api &a) { return a.getMedicalClearanceStatus(kTestToken, 33); }),
          "GET", u"/children/33/medical-clearance"_s, QueryList{}, std::nullopt, ReplyRule::objectPassOn),
        r("parentGetShabbatSchedule", invoking<Api>([](Api &a) { return a.parentGetShabbatSchedule(kTestToken); }),
          "GET", u"/parent/shabbat-parents/my-schedule"_s),
        r("getParentMessagingManagers", invoking<Api>([](Api &a) { return a.getParentMessagingManagers(kTestToken); }),
          "GET", u"/parent/messaging-managers"_s, QueryList{}, std::nullopt, ReplyRule::custom,
          listProbes(u"managers"_s, false)),
        r("parentWidgetSnapshot", invoking<Api>([](Api &a) { return a.parentWidgetSnapshot(kTestToken); }),
          "GET", u"/parent/widget/snapshot"_s),
        r("parentGetUiLayout", invoking<Api>([](Api &a) { return a.parentGetUiLayout(kTestToken); }),
          "GET", u"/parent/ui-layout"_s),
    };

    FamilyCase<Api> profilePhoto = r("uploadParentProfilePhoto",
        invoking<Api>([](Api &a) { return a.uploadParentProfilePhoto(kTestToken, photoPath()); }),
        "POST", u"/parent/profile/photo"_s);
    profilePhoto.request.form = QList<FormPart>{{u"photo"_s, u"kid.png"_s, kImageBytes}};
    all.append(profilePhoto);

    FamilyCase<Api> childPhoto = r("uploadParentChildPhoto",
        invoking<Api>([](Api &a) { return a.uploadParentChildPhoto(kTestToken, 33, photoPath()); }),
        "POST", u"/parent/children/33/photo"_s);
    childPhoto.request.form = QList<FormPart>{{u"photo"_s, u"kid.png"_s, kImageBytes}};
    all.append(childPhoto);

    FamilyCase<Api> clearance = r("parentUploadMedicalClearanceFile with notes",
        invoking<Api>([](Api &a) {
            return a.parentUploadMedicalClearanceFile(kTestToken, 33, clearancePath(), u"אישור רופא"_s);
        }),
        "POST", u"/parent/children/33/medical-clearance/upload"_s, QueryList{}, std::nullopt, ReplyRule::objectPassOn);
    clearance.request.form = QList<FormPart>{{u"file"_s, u"clearance.pdf"_s, kPdfBytes},
                                             {u"notes"_s, std::nullopt, QByteArray("אישור רופא")}};
    all.append(clearance);

    FamilyCase<Api> clearanceBare = r("parentUploadMedicalClearanceFile empty notes",
        invoking<Api>([](Api &a) { return a.parentUploadMedicalClearanceFile(kTestToken, 33, clearancePath(), QString()); }),
        "POST", u"/parent/children/33/medical-clearance/upload"_s, QueryList{}, std::nullopt, ReplyRule::objectPassOn);
    clearanceBare.request.form = QList<FormPart>{{u"file"_s, u"clearance.pdf"_s, kPdfBytes}};
    all.append(clearanceBare);
    return all;
}

} // namespace

class TstEndpointsParentServices : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;
    Api m_api;

private Q_SLOTS:
    void initTestCase()
    {
        g_dir = f.dir.path();
        f.writeFile(u"photos/kid.png"_s, kImageBytes);
        f.writeFile(u"clearance.pdf"_s, kPdfBytes);
    }

    void table_data() { addFamilyRows(cases()); }
    void table() { runFamilyRow(m_server, cases()); }

    // A file that cannot be read fails before anything is sent: as the parse
    // failure for the photos, as the file error itself for the clearance.
    void unreadableFilesSendNothing()
    {
        m_server.clearRequests();
        const QString missing = g_dir + u"/missing.png"_s;
        Outcome got = outcomeOf(m_api.uploadParentProfilePhoto(kTestToken, missing));
        QCOMPARE(got.kind, Outcome::Kind::appError);
        QCOMPARE(got.message, kParseFailure);
        got = outcomeOf(m_api.uploadParentChildPhoto(kTestToken, 33, missing));
        QCOMPARE(got.message, kParseFailure);
        got = outcomeOf(m_api.parentUploadMedicalClearanceFile(kTestToken, 33, missing));
        QCOMPARE(got.kind, Outcome::Kind::otherError);  // the file error itself
        QVERIFY2(got.message.contains(missing), qPrintable(got.message));
        QCOMPARE(m_server.count(), 0);
    }

};

QTEST_GUILESS_MAIN(TstEndpointsParentServices)
#include "tst_endpoints_parent_services.moc"
