// Parent self-service endpoints.

#include "services/api/parent_services_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace endpoints_parent_services_test {

namespace {

using Api = ParentServicesEndpoints;
using Row = EndpointRow<Api>;

// The hex escape ends at 89 because P is not a hex digit. The same constant is written to disk by
// the test class and expected in the form part, so the photo uploads must pass the bytes on
// unchanged.
const QByteArray kImageBytes = "\x89PNG fake image";
const QByteArray kPdfBytes = "%PDF-1.4 fake";

// Returns a fresh person with only the five required fields set, so a row can change its own copy.
// validFrom, validUntil and notes stay untouched, which matters to the update row. The values
// mirror kPickupRequired, so a change here needs the same change there.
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

// The body expected for grandma() as she stands. QJsonObject sorts its keys, so ordered() is what
// lets this list name first, id_number third and authorization_type fifth.
const OrderedJson kPickupRequired = ordered({{u"name"_s, u"סבתא רחל"_s},
                                             {u"phone"_s, u"0521112222"_s},
                                             {u"id_number"_s, u"123456782"_s},
                                             {u"relationship"_s, u"grandmother"_s},
                                             {u"authorization_type"_s, u"permanent"_s}});

// The required keys, then `more` in its order (a key already there keeps its place).
OrderedJson withEntries(OrderedJson o, std::initializer_list<OrderedJson::Entry> more)
{
    // For the temporary row, authorization_type is already fifth, so its value changes from
    // permanent to temporary in that place. valid_from, valid_until and notes are new and follow
    // as sixth to eighth.
    for (const auto &[key, value] : more)
        o.insert(key, value);
    // The object came in by value, so the shared kPickupRequired is left as it was for the other
    // rows.
    return o;
}

// Add and update answer {"success": true} for anything but an object.
QList<Probe> successObjectProbes()
{
    // The sample has no success key, so getting it back unchanged also shows that nothing is
    // merged into a reply that is an object.
    const QJsonObject sample{{u"id"_s, 5}};
    const QJsonObject success{{u"success"_s, true}};
    // The list reply is valid JSON with status 200, so the fallback depends on the type of the
    // body and not on whether it parses.
    return {
        {"object", CannedReply::json(200, sample), valueOf(sample)},
        {"empty reply", CannedReply::empty(), valueOf(success)},
        {"list reply", CannedReply::json(200, QJsonArray{1}), valueOf(success)},
    };
}

QList<Probe> pickupListProbes()
{
    // One element has a name and the other only an id. Both must come back as sent, so a missing
    // field is no reason to drop or reject an element.
    const QJsonObject a{{u"id"_s, 1}, {u"name"_s, u"דנה"_s}};
    const QJsonObject b{{u"id"_s, 2}};
    const QJsonArray ab{a, b};
    // The list may be the whole reply or sit under one of several keys. A null authorizations
    // counts as absent and the next key is tried, but an object there stops the search with an
    // empty list even though data holds a usable one. A reply of the wrong shape gives an empty
    // list, while a list with one element that is not an object fails as a whole: [a, 3] is a
    // parse failure, not [a].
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

// The two paths are parameters because the files exist only once the fixture has written them. The
// upload lambdas capture with [=], so each holds its own copy of the path and can run after this
// function has returned.
QList<Row> rows(const QString &photo, const QString &clearance)
{
    // Optional values are tested in pairs, once left out and once given, as with the phone in
    // updateParentProfile: without it the body must lack the key altogether. That call takes the
    // email first, then first and last name, unlike the order in the body, so check the argument
    // order before editing a row.
    return {
        Row("getParentProfile", [](Api &a) { return a.getParentProfile(kTestToken); }).get(u"/parent/profile"_s),
        Row("updateParentProfile without phone",
            [](Api &a) { return a.updateParentProfile(kTestToken, u"p@x.co"_s, u"דנה"_s, u"לוי"_s); })
            .put(u"/parent/profile"_s)
            .json(QJsonObject{{u"first_name"_s, u"דנה"_s}, {u"last_name"_s, u"לוי"_s}, {u"email"_s, u"p@x.co"_s}}),
        Row("updateParentProfile with phone",
            [](Api &a) { return a.updateParentProfile(kTestToken, u"p@x.co"_s, u"דנה"_s, u"לוי"_s, u"0549998888"_s); })
            .put(u"/parent/profile"_s)
            .json(QJsonObject{{u"first_name"_s, u"דנה"_s},
                              {u"last_name"_s, u"לוי"_s},
                              {u"email"_s, u"p@x.co"_s},
                              {u"phone"_s, u"0549998888"_s}}),
        Row("updateParentChildProfile nothing filled",
            [](Api &a) { return a.updateParentChildProfile(kTestToken, 33, {}); })
            .put(u"/parent/children/33"_s)
            .json(QJsonObject{{u"allergies_json"_s, QJsonArray()}}),
        Row("updateParentChildProfile everything",
            [](Api &a) {
                // Fills every field, each with a different value, so that a field sent under the
                // wrong key shows up. The emergency phone 0501 and the parent phone 0502 differ
                // for this reason.
                ParentChildDetails d;
                d.address = u"הגפן 3"_s;
                d.allergies = u"בוטנים"_s;
                // The codes travel as an array under allergies_json, apart from the free text
                // under allergies. The row with nothing filled still expects allergies_json as an
                // empty array, the only key in its body.
                d.allergyCodes = {u"peanut"_s, u"egg"_s};
                // Set but empty is not the same as untouched. Here city must go out as an empty
                // string, while the row with untouched details expects no city key at all.
                d.city = QString();
                d.emergencyContact = u"אבא"_s;
                d.emergencyPhone = u"0501"_s;
                d.healthIssues = u"אסתמה"_s;
                d.parentEmail = u"m@x.co"_s;
                d.parentPhone = u"0502"_s;
                d.specialNeeds = u"-"_s;
                return a.updateParentChildProfile(kTestToken, 33, d);
            })
            .put(u"/parent/children/33"_s)
            .json(ordered({{u"address"_s, u"הגפן 3"_s},
                           {u"city"_s, u""_s},
                           {u"emergency_contact"_s, u"אבא"_s},
                           {u"emergency_phone"_s, u"0501"_s},
                           {u"parent_phone"_s, u"0502"_s},
                           {u"parent_email"_s, u"m@x.co"_s},
                           {u"allergies"_s, u"בוטנים"_s},
                           {u"allergies_json"_s, QJsonArray{u"peanut"_s, u"egg"_s}},
                           {u"health_issues"_s, u"אסתמה"_s},
                           {u"special_needs"_s, u"-"_s}})),
        Row("getPickupAuthorizations", [](Api &a) { return a.getPickupAuthorizations(kTestToken, 33); })
            .get(u"/parent/children/33/pickup"_s)
            .reads(pickupListProbes()),
        Row("addPickupAuthorization required keys only",
            [](Api &a) {
                PickupPerson p = grandma();
                // Empty notes are dropped when adding, so the body is just the five required keys.
                // The update row sets the same empty notes and expects them to be sent.
                p.notes = QString();
                return a.addPickupAuthorization(kTestToken, 33, p);
            })
            .post(u"/parent/children/33/pickup"_s)
            .json(kPickupRequired)
            .reads(successObjectProbes()),
        Row("addPickupAuthorization temporary",
            [](Api &a) {
                PickupPerson p = grandma();
                // Replaces the permanent type from grandma(). With both dates and notes filled as
                // well, the add call must send all three optional keys after the required ones.
                p.authorizationType = u"temporary"_s;
                p.validFrom = u"2026-12-20"_s;
                p.validUntil = u"2026-12-31"_s;
                p.notes = u"רק בימי ראשון"_s;
                return a.addPickupAuthorization(kTestToken, 33, p);
            })
            .post(u"/parent/children/33/pickup"_s)
            .json(withEntries(kPickupRequired,
                              {{u"authorization_type"_s, u"temporary"_s},
                               {u"valid_from"_s, u"2026-12-20"_s},
                               {u"valid_until"_s, u"2026-12-31"_s},
                               {u"notes"_s, u"רק בימי ראשון"_s}}))
            .reads(successObjectProbes()),
        Row("updatePickupAuthorization sends all eight keys",
            [](Api &a) {
                // An update always names all eight keys, so a value can be cleared as well as
                // changed. The two ways of having no value stay apart in the body, as the next
                // lines set up.
                PickupPerson p = grandma();
                // validFrom is set to an empty string and is expected as "". validUntil is not
                // touched after grandma() and is expected as JSON null.
                p.validFrom = QString();
                p.notes = QString();
                // The child comes before the authorization: 33 and 8 become
                // /parent/children/33/pickup/8.
                return a.updatePickupAuthorization(kTestToken, 33, 8, p);
            })
            .put(u"/parent/children/33/pickup/8"_s)
            .json(withEntries(kPickupRequired,
                              {{u"valid_from"_s, u""_s}, {u"valid_until"_s, QJsonValue::Null}, {u"notes"_s, u""_s}}))
            .reads(successObjectProbes()),
        Row("removePickupAuthorization", [](Api &a) { return a.removePickupAuthorization(kTestToken, 33, 8); })
            .del(u"/parent/children/33/pickup/8"_s)
            .reads(nothingProbes()),
        Row("parentReportAbsence one day",
            [](Api &a) { return a.parentReportAbsence(kTestToken, 33, u"sick"_s, u"2026-12-16"_s); })
            .post(u"/parent/report-absence"_s)
            .json(ordered({{u"child_id"_s, 33}, {u"reason"_s, u"sick"_s}, {u"date"_s, u"2026-12-16"_s}}))
            .reads(ReplyRule::lenient),
        Row("parentReportAbsence other with end date",
            [](Api &a) {
                // The arguments run reason, first day, last day, free text, whereas the body puts
                // reason_text directly after reason and before the dates. The one-day row gives
                // neither of the last two and expects neither end_date nor reason_text.
                return a.parentReportAbsence(kTestToken, 33, u"other"_s, u"2026-12-16"_s, u"2026-12-18"_s, u"חתונה"_s);
            })
            .post(u"/parent/report-absence"_s)
            .json(ordered({{u"child_id"_s, 33},
                           {u"reason"_s, u"other"_s},
                           {u"reason_text"_s, u"חתונה"_s},
                           {u"date"_s, u"2026-12-16"_s},
                           {u"end_date"_s, u"2026-12-18"_s}}))
            .reads(ReplyRule::lenient),
        Row("submitHealthDeclaration",
            [](Api &a) {
                // The answers are given with no_symptoms before no_contact but expected in
                // alphabetical key order. child_id, taken from the argument 33, also sorts first.
                return a.submitHealthDeclaration(
                    kTestToken, 33, {{u"is_healthy"_s, true}, {u"no_symptoms"_s, true}, {u"no_contact"_s, false}});
            })
            .post(u"/health-declaration"_s)
            .json(ordered(
                {{u"child_id"_s, 33}, {u"is_healthy"_s, true}, {u"no_contact"_s, false}, {u"no_symptoms"_s, true}}))
            .reads(nothingProbes()),
        Row("submitHealthDeclaration keeps the declaration's child",
            [](Api &a) {
                // The declaration already names child 34, so the argument 33 must not overwrite it
                // and appears nowhere in the expected request.
                return a.submitHealthDeclaration(kTestToken, 33, {{u"child_id"_s, 34}, {u"is_healthy"_s, true}});
            })
            .post(u"/health-declaration"_s)
            .json(ordered({{u"child_id"_s, 34}, {u"is_healthy"_s, true}}))
            .reads(nothingProbes()),
        Row("illnessMatrixLookup", [](Api &a) { return a.illnessMatrixLookup(kTestToken, u"אבעבועות"_s); })
            .get(u"/illness-matrix/lookup"_s, {{u"text"_s, u"אבעבועות"_s}})
            .reads(listProbes(u"matches"_s, true)),
        Row("getMedicalClearanceStatus", [](Api &a) { return a.getMedicalClearanceStatus(kTestToken, 33); })
            .get(u"/children/33/medical-clearance"_s)
            .reads(ReplyRule::objectPassOn),
        Row("parentGetShabbatSchedule", [](Api &a) { return a.parentGetShabbatSchedule(kTestToken); })
            .get(u"/parent/shabbat-parents/my-schedule"_s),
        Row("getParentMessagingManagers", [](Api &a) { return a.getParentMessagingManagers(kTestToken); })
            .get(u"/parent/messaging-managers"_s)
            .reads(listProbes(u"managers"_s, false)),
        Row("parentWidgetSnapshot", [](Api &a) { return a.parentWidgetSnapshot(kTestToken); })
            .get(u"/parent/widget/snapshot"_s),
        Row("parentGetUiLayout", [](Api &a) { return a.parentGetUiLayout(kTestToken); }).get(u"/parent/ui-layout"_s),
        Row("uploadParentProfilePhoto", [=](Api &a) { return a.uploadParentProfilePhoto(kTestToken, photo); })
            .post(u"/parent/profile/photo"_s)
            .form({{u"photo"_s, u"kid.png"_s, kImageBytes}}),
        Row("uploadParentChildPhoto", [=](Api &a) { return a.uploadParentChildPhoto(kTestToken, 33, photo); })
            .post(u"/parent/children/33/photo"_s)
            .form({{u"photo"_s, u"kid.png"_s, kImageBytes}}),
        Row("parentUploadMedicalClearanceFile with notes",
            [=](Api &a) { return a.parentUploadMedicalClearanceFile(kTestToken, 33, clearance, u"אישור רופא"_s); })
            .post(u"/parent/children/33/medical-clearance/upload"_s)
            .form({{u"file"_s, u"clearance.pdf"_s, kPdfBytes}, {u"notes"_s, std::nullopt, u"אישור רופא"_s.toUtf8()}})
            .reads(ReplyRule::objectPassOn),
        Row("parentUploadMedicalClearanceFile empty notes",
            [=](Api &a) { return a.parentUploadMedicalClearanceFile(kTestToken, 33, clearance, QString()); })
            .post(u"/parent/children/33/medical-clearance/upload"_s)
            .form({{u"file"_s, u"clearance.pdf"_s, kPdfBytes}})
            .reads(ReplyRule::objectPassOn),
        // A file that cannot be read fails before anything is sent: as the
        // parse failure for the photos, as the file error itself for the
        // clearance.
        Row("uploadParentProfilePhoto of a missing file",
            [](Api &a) { return a.uploadParentProfilePhoto(kTestToken, missingFile(u"missing.png"_s)); })
            .sendsNothing(appError(kParseFailure)),
        Row("uploadParentChildPhoto of a missing file",
            [](Api &a) { return a.uploadParentChildPhoto(kTestToken, 33, missingFile(u"missing.png"_s)); })
            .sendsNothing(appError(kParseFailure)),
        Row("parentUploadMedicalClearanceFile of a missing file",
            [](Api &a) { return a.parentUploadMedicalClearanceFile(kTestToken, 33, missingFile(u"missing.pdf"_s)); })
            .sendsNothing(passedOn(missingFile(u"missing.pdf"_s))),
    };
}

} // namespace

// Members are initialised in the order they are declared, and both paths come from fx.writeFile(),
// so fx has to stay above them.
class TstEndpointsParentServices : public QObject {
    Q_OBJECT

    ApiTestFixture fx;
    // The file lies in a subfolder on purpose: the form rows expect the file name kid.png, so the
    // folder part must not be sent.
    QString m_photo = fx.writeFile(u"photos/kid.png"_s, kImageBytes);
    // Holds the bytes that both clearance rows expect back in their file part, under the name
    // clearance.pdf.
    QString m_clearance = fx.writeFile(u"clearance.pdf"_s, kPdfBytes);

private Q_SLOTS:
    // Both slots pass the same two member paths, so the table that names the data rows and the one
    // that is run are built alike.
    void table_data() { addRows(rows(m_photo, m_clearance)); }
    void table() { runRow(fx, rows(m_photo, m_clearance)); }
};

// Kept inside the namespace, where the class name is visible without qualification.
NUVELA_TEST_GUILESS_MAIN(TstEndpointsParentServices)
} // namespace endpoints_parent_services_test
#include "tst_endpoints_parent_services.moc"
