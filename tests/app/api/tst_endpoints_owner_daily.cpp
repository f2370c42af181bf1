/*
 * Checks the calls an owner makes day to day, from missing items and suppliers to the work log and
 * incidents, against a fake server. The table pairs a call with the request it must send and,
 * where a row says so, with the way replies are to be read; table_data() registers the rows and
 * table() runs them through the shared fixture. The probe lists supply canned replies and expected
 * outcomes for the calls that list or submit incidents. incidentReports() stands outside the table
 * because filtering and sorting need a reply with many entries and a known current date, so it
 * sets the clock and queues its reply before calling.
 */
#include "services/api/owner_daily_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

namespace endpoints_owner_daily_test {

using Api = OwnerDailyEndpoints;
using Row = EndpointRow<Api>;

// The incidents are read from the work log's `entries`: a wrong `entries`
// reaches the caller unchanged, the work log's own failures as it mapped them.
QList<Probe> incidentListProbes()
{
    // Takes the body as raw text, so a probe spells out exactly what is on the wire while the
    // reply still carries a JSON content type and status 200.
    const auto reply = [](const QByteArray &body) { return CannedReply::text(200, body, "application/json"); };
    // A missing or null `entries` counts as no incidents and gives an empty array. An object or a
    // text there is a format failure instead, so a malformed log is not mistaken for an empty one.
    // A top-level list fails earlier, as a parse failure, because the reply has to be an object
    // before `entries` can be looked up.
    return {
        {"entries absent", reply(R"({"success":true})"), valueOf(QJsonArray())},
        {"entries null", reply(R"({"entries":null})"), valueOf(QJsonArray())},
        {"entries an object", reply(R"({"entries":{"a":1}})"), passedOn(u"FormatException"_s)},
        {"entries a text", reply(R"({"entries":"none"})"), passedOn(u"FormatException"_s)},
        {"list reply", CannedReply::json(200, QJsonArray()), appError(kParseFailure)},
    };
}

// The new entry's id; a wrong one is a format error the caller sees as is.
QList<Probe> entryIdProbes()
{
    // Status 200 throughout: these probes vary the shape of the body, not the success of the
    // request.
    const auto reply = [](const QByteArray &body) { return CannedReply::text(200, body, "application/json"); };
    // Three forms yield a number: 501 as it stands, the text "1234" as 1234, and 12.9 cut down to
    // 12 rather than rounded to 13. An absent id, "12a" and true all give null, so the text must
    // be digits to its end and a flag is not read as 1. Keep the integer probe first, because two
    // rows below pick it by position with mid(0, 1).
    return {
        {"integer", reply(R"({"entry_id":501})"), valueOf(501)},
        {"digits text", reply(R"({"entry_id":"1234"})"), valueOf(1234)},
        {"real number", reply(R"({"entry_id":12.9})"), valueOf(12)},
        // A reply that went through stores the entry, readable id or not.
        {"absent", reply(R"({"success":true})"), valueOf(QJsonValue::Null)},
        {"not digits", reply(R"({"entry_id":"12a"})"), valueOf(QJsonValue::Null)},
        {"flag", reply(R"({"entry_id":true})"), valueOf(QJsonValue::Null)},
        {"not an object", reply(R"([1])"), appError(kParseFailure)},
    };
}

// Holds one fixture for the whole run, so requests recorded and clock changes made by one slot can
// still be there in the next. The incident slot therefore clears the requests and sets the date
// itself.
class TestEndpointsOwnerDaily : public QObject {
    Q_OBJECT

    ApiTestFixture fx;
    // Must stay below fx: members are initialised in declaration order, and this initialiser
    // already calls the fixture to write the file. The name and content given here come back in
    // the expected form part of the photo row.
    QString m_photo = fx.writeFile(u"bag.jpg"_s, "JPEGDATA");
    // The same declaration-order rule applies. The supplier upload row expects the file name
    // policy.pdf and the bytes PDFDATA, so a change here needs a change there.
    QString m_document = fx.writeFile(u"policy.pdf"_s, "PDFDATA");

    // Builds the list afresh at each call, once for registering and again while running. It must
    // therefore give the same rows in the same order every time, with nothing taken from the real
    // clock or from chance. It is not static because two rows need the paths held in the members.
    QList<Row> rows() const
    {
        // The lambdas run after this function has returned, so they capture by value; a reference
        // to a local here would dangle.
        const QString t = kTestToken;
        // A local copy lets [=] capture the string itself. Naming m_photo inside the lambda would
        // capture the this pointer instead.
        const QString photo = m_photo;
        const QString document = m_document;
        // Passed to the calls as a list, while itemArray below holds the same two objects as the
        // JSON expected in the body. Both item order and item content are checked that way.
        const QList<QJsonObject> items{QJsonObject{{u"name"_s, u"חיתולים"_s}}, QJsonObject{{u"name"_s, u"מגבונים"_s}}};
        const QJsonArray itemArray{items.at(0), items.at(1)};
        // Serves both as argument and as expected body in the settings, supplier, contact and work
        // log rows, which pins down that these calls forward the caller's object without adding,
        // dropping or renaming keys.
        const QJsonObject map{{u"name"_s, u"ספק"_s}, {u"phone"_s, u"0501234567"_s}};
        // Sent as a nested object under `notify`, not flattened into the body.
        const QJsonObject notify{{u"parents"_s, true}};
        // The body of an incident with nothing optional in it, shared by two rows that reach it in
        // different ways. It goes through ordered() because a QJsonObject keeps its keys sorted
        // and could not carry the order written here, such as `employee_id` before `date`.
        const OrderedJson incidentBase = ordered({{u"employee_id"_s, 3},
                                                  {u"date"_s, u"2026-12-15"_s},
                                                  {u"type"_s, u"health"_s},
                                                  {u"title"_s, u"חום"_s},
                                                  {u"content"_s, u"38.5"_s},
                                                  {u"severity"_s, u"medium"_s}});
        // Where a call has optional arguments, the rows come in variants, and the shorter one
        // shows what must vanish from the request. A schedule without a class sends just month and
        // year, an empty date and path leave a form with `doc_type` alone, and a budget without an
        // amount sends `class_id` alone. The journal type "all" is no filter value: it sends no
        // `entry_type`, while "training" is sent as given.
        return {
            // Missing items.
            Row("ownerMissingItemsList", [=](Api &a) { return a.ownerMissingItemsList(t); })
                .get(u"/owner/missing-items"_s, {{u"status"_s, u"open"_s}, {u"limit"_s, u"100"_s}}),
            Row("ownerMissingItemsCreate with everything",
                [=](Api &a) {
                    // The string list of channels becomes a JSON array in its given order. In the
                    // next row the two ids and the notes are nullopt and the channels argument is
                    // left off, and the body shrinks to `items`: absent values are omitted, not
                    // sent as null.
                    return a.ownerMissingItemsCreate(t, 5, 2, items, u"עד מחר"_s, QStringList{u"push"_s, u"sms"_s});
                })
                .post(u"/owner/missing-items"_s)
                .json(ordered({{u"child_id"_s, 5},
                               {u"class_id"_s, 2},
                               {u"items"_s, itemArray},
                               {u"notes"_s, u"עד מחר"_s},
                               {u"channels"_s, QJsonArray{u"push"_s, u"sms"_s}}})),
            Row("ownerMissingItemsCreate with items only",
                [=](Api &a) { return a.ownerMissingItemsCreate(t, std::nullopt, std::nullopt, items, std::nullopt); })
                .post(u"/owner/missing-items"_s)
                .json(ordered({{u"items"_s, itemArray}})),
            Row("ownerMissingItemsUpdate", [=](Api &a) { return a.ownerMissingItemsUpdate(t, 21); })
                .put(u"/owner/missing-items/21"_s)
                .json(QJsonObject{{u"status"_s, u"closed"_s}}),
            Row("ownerMissingItemsDelete", [=](Api &a) { return a.ownerMissingItemsDelete(t, 21); })
                .del(u"/owner/missing-items/21"_s),
            Row("ownerMissingItemsUploadPhoto", [=](Api &a) { return a.ownerMissingItemsUploadPhoto(t, 21, photo); })
                .post(u"/owner/missing-items/21/photo"_s)
                .form({{u"photo"_s, u"bag.jpg"_s, "JPEGDATA"}}),
            Row("ownerMissingItemsTemplatesList", [=](Api &a) { return a.ownerMissingItemsTemplatesList(t); })
                .get(u"/owner/missing-items/templates"_s),
            Row("ownerMissingItemsTemplatesDelete", [=](Api &a) { return a.ownerMissingItemsTemplatesDelete(t, 4); })
                .del(u"/owner/missing-items/templates/4"_s),
            Row("ownerMissingItemsRecurringList", [=](Api &a) { return a.ownerMissingItemsRecurringList(t); })
                .get(u"/owner/missing-items/recurring"_s),
            Row("ownerMissingItemsRecurringCreate with everything",
                [=](Api &a) { return a.ownerMissingItemsRecurringCreate(t, 5, 2, 0, items, u"כל שבוע"_s, u"08:00"_s); })
                .post(u"/owner/missing-items/recurring"_s)
                .json(ordered({{u"child_id"_s, 5},
                               {u"class_id"_s, 2},
                               {u"items"_s, itemArray},
                               {u"notes"_s, u"כל שבוע"_s},
                               {u"day_of_week"_s, 0},
                               {u"schedule_time"_s, u"08:00"_s}})),
            Row("ownerMissingItemsRecurringCreate with the least",
                [=](Api &a) {
                    // The three leading nullopts are child, class and weekday, followed by the
                    // items and a nullopt for the notes. The row above passes weekday 0 and
                    // expects `day_of_week` 0 in the body, so zero is a real day and must not be
                    // treated as missing; leaving the key out takes nullopt.
                    return a.ownerMissingItemsRecurringCreate(t, std::nullopt, std::nullopt, std::nullopt, items,
                                                              std::nullopt, u"08:00"_s);
                })
                .post(u"/owner/missing-items/recurring"_s)
                .json(ordered({{u"items"_s, itemArray}, {u"schedule_time"_s, u"08:00"_s}})),
            Row("ownerMissingItemsRecurringDelete", [=](Api &a) { return a.ownerMissingItemsRecurringDelete(t, 8); })
                .del(u"/owner/missing-items/recurring/8"_s),

            // Weekend-parent rota.
            Row("ownerGetShabbatSettings", [=](Api &a) { return a.ownerGetShabbatSettings(t); })
                .get(u"/owner/shabbat-parents/settings"_s),
            Row("ownerUpdateShabbatSettings", [=](Api &a) { return a.ownerUpdateShabbatSettings(t, map); })
                .put(u"/owner/shabbat-parents/settings"_s)
                .json(map),
            Row("ownerGetShabbatRotation", [=](Api &a) { return a.ownerGetShabbatRotation(t, 2); })
                .get(u"/owner/shabbat-parents/rotation"_s, {{u"class_id"_s, u"2"_s}}),
            Row("ownerInitShabbatRotation", [=](Api &a) { return a.ownerInitShabbatRotation(t, 2); })
                .post(u"/owner/shabbat-parents/init-rotation"_s)
                .json(QJsonObject{{u"class_id"_s, 2}}),
            Row("ownerGetShabbatSchedule with a class",
                [=](Api &a) { return a.ownerGetShabbatSchedule(t, 2, 12, 2026); })
                .get(u"/owner/shabbat-parents/schedule"_s,
                     {{u"class_id"_s, u"2"_s}, {u"month"_s, u"12"_s}, {u"year"_s, u"2026"_s}}),
            Row("ownerGetShabbatSchedule without a class",
                [=](Api &a) { return a.ownerGetShabbatSchedule(t, std::nullopt, 12, 2026); })
                .get(u"/owner/shabbat-parents/schedule"_s, {{u"month"_s, u"12"_s}, {u"year"_s, u"2026"_s}}),
            Row("ownerGenerateShabbatSchedule", [=](Api &a) { return a.ownerGenerateShabbatSchedule(t, 2, 8); })
                .post(u"/owner/shabbat-parents/generate"_s)
                .json(QJsonObject{{u"class_id"_s, 2}, {u"weeks_ahead"_s, 8}}),
            Row("ownerGenerateShabbatCertificate",
                [=](Api &a) { return a.ownerGenerateShabbatCertificate(t, 30, u"female"_s); })
                .post(u"/owner/shabbat-parents/schedule/30/certificate"_s)
                .json(QJsonObject{{u"gender"_s, u"female"_s}}),
            Row("ownerSwapShabbatChild", [=](Api &a) { return a.ownerSwapShabbatChild(t, 30, u"male"_s); })
                .post(u"/owner/shabbat-parents/schedule/30/swap"_s)
                .json(QJsonObject{{u"gender"_s, u"male"_s}}),
            Row("ownerCompleteShabbatCeremony", [=](Api &a) { return a.ownerCompleteShabbatCeremony(t, 30); })
                .post(u"/owner/shabbat-parents/schedule/30/complete"_s)
                .json(QJsonObject()),

            // Suppliers.
            Row("getSupplier", [=](Api &a) { return a.getSupplier(t, 11); })
                .get(u"/owner/suppliers/11"_s)
                .reads(ReplyRule::lenient),
            Row("saveSupplier", [=](Api &a) { return a.saveSupplier(t, map); })
                .post(u"/owner/suppliers"_s)
                .json(map)
                .reads(ReplyRule::lenient),
            Row("deleteSupplier", [=](Api &a) { return a.deleteSupplier(t, 11); })
                .del(u"/owner/suppliers/11"_s)
                .reads(ReplyRule::lenient),
            Row("saveSupplierContact", [=](Api &a) { return a.saveSupplierContact(t, 11, map); })
                .post(u"/owner/suppliers/11/contacts"_s)
                .json(map)
                .reads(ReplyRule::lenient),
            Row("deleteSupplierContact", [=](Api &a) { return a.deleteSupplierContact(t, 11, 6); })
                .del(u"/owner/suppliers/11/contacts/6"_s)
                .reads(ReplyRule::lenient),
            Row("uploadSupplierDocument with everything",
                [=](Api &a) { return a.uploadSupplierDocument(t, 11, u"insurance"_s, u"2027-06-30"_s, document); })
                .post(u"/owner/suppliers/11/documents"_s)
                .form({{u"doc_type"_s, std::nullopt, "insurance"},
                       {u"expires_on"_s, std::nullopt, "2027-06-30"},
                       {u"file"_s, u"policy.pdf"_s, "PDFDATA"}})
                .reads(ReplyRule::lenient),
            Row("uploadSupplierDocument with empty date and path",
                [=](Api &a) { return a.uploadSupplierDocument(t, 11, u"license"_s, QString(), QString()); })
                .post(u"/owner/suppliers/11/documents"_s)
                .form({{u"doc_type"_s, std::nullopt, "license"}})
                .reads(ReplyRule::lenient),
            Row("deleteSupplierDocument", [=](Api &a) { return a.deleteSupplierDocument(t, 11, 7); })
                .del(u"/owner/suppliers/11/documents/7"_s)
                .reads(ReplyRule::lenient),
            Row("saveSupplierBudget with everything",
                [=](Api &a) { return a.saveSupplierBudget(t, 11, 2, 1250.5, u"ירקות"_s); })
                .post(u"/owner/suppliers/11/budgets"_s)
                .json(ordered({{u"class_id"_s, 2}, {u"monthly_budget"_s, 1250.5}, {u"notes"_s, u"ירקות"_s}}))
                .reads(ReplyRule::lenient),
            Row("saveSupplierBudget with the class only", [=](Api &a) { return a.saveSupplierBudget(t, 11, 2); })
                .post(u"/owner/suppliers/11/budgets"_s)
                .json(QJsonObject{{u"class_id"_s, 2}})
                .reads(ReplyRule::lenient),
            Row("deleteSupplierBudget", [=](Api &a) { return a.deleteSupplierBudget(t, 11, 3); })
                .del(u"/owner/suppliers/11/budgets/3"_s)
                .reads(ReplyRule::lenient),

            // Work log.
            Row("ownerGetWorkLog", [=](Api &a) { return a.ownerGetWorkLog(t, u"2026-12-01"_s, u"2026-12-15"_s); })
                .get(u"/owner/work-log"_s, {{u"start_date"_s, u"2026-12-01"_s}, {u"end_date"_s, u"2026-12-15"_s}}),
            Row("ownerGetWorkLog for one staff member",
                [=](Api &a) { return a.ownerGetWorkLog(t, u"2026-12-01"_s, u"2026-12-15"_s, 3); })
                .get(
                    u"/owner/work-log"_s,
                    {{u"start_date"_s, u"2026-12-01"_s}, {u"end_date"_s, u"2026-12-15"_s}, {u"employee_id"_s, u"3"_s}}),
            Row("ownerAddWorkLog", [=](Api &a) { return a.ownerAddWorkLog(t, map); })
                .post(u"/owner/work-log"_s)
                .json(map),

            // Work journal.
            Row("ownerListWorkJournal for all types",
                [=](Api &a) { return a.ownerListWorkJournal(t, std::nullopt, u"all"_s, 12, 2026); })
                .get(u"/owner/work-journal"_s, {{u"month"_s, u"12"_s}, {u"year"_s, u"2026"_s}})
                .reads(ReplyRule::lenient),
            Row("ownerListWorkJournal with type and staff member",
                [=](Api &a) { return a.ownerListWorkJournal(t, 3, u"training"_s, 12, 2026); })
                .get(u"/owner/work-journal"_s,
                     {{u"month"_s, u"12"_s},
                      {u"year"_s, u"2026"_s},
                      {u"entry_type"_s, u"training"_s},
                      {u"employee_id"_s, u"3"_s}})
                .reads(ReplyRule::lenient),

            // Emergency.
            Row("sendEmergencyBroadcast with a location",
                [=](Api &a) { return a.sendEmergencyBroadcast(t, u"חצר אחורית"_s); })
                .post(u"/owner/emergency/broadcast"_s)
                .json(QJsonObject{{u"location"_s, u"חצר אחורית"_s}})
                .reads(ReplyRule::lenient),
            Row("sendEmergencyBroadcast without a location", [=](Api &a) { return a.sendEmergencyBroadcast(t); })
                .post(u"/owner/emergency/broadcast"_s)
                .json(QJsonObject())
                .reads(ReplyRule::lenient),
            Row("logEmergencyIncident with a place",
                [=](Api &a) {
                    // The argument order differs from the body: description, severity, type here,
                    // but `type`, `description`, `severity` in the JSON. Since all three are
                    // strings, the compiler would not notice a swap, whereas the distinct values
                    // in this row do. The next row leaves out both coordinates and the link, and
                    // none of their keys may appear.
                    return a.logEmergencyIncident(t, u"שריפה"_s, u"high"_s, u"fire"_s, 32.08, 34.78,
                                                  u"https://maps.example/?q=32.08,34.78"_s);
                })
                .post(u"/owner/emergency/incidents"_s)
                .json(ordered({{u"type"_s, u"fire"_s},
                               {u"description"_s, u"שריפה"_s},
                               {u"severity"_s, u"high"_s},
                               {u"location_lat"_s, 32.08},
                               {u"location_lng"_s, 34.78},
                               {u"location_url"_s, u"https://maps.example/?q=32.08,34.78"_s}}))
                .reads(ReplyRule::lenient),
            Row("logEmergencyIncident without a place",
                [=](Api &a) { return a.logEmergencyIncident(t, u"נפילה"_s, u"low"_s, u"injury"_s); })
                .post(u"/owner/emergency/incidents"_s)
                .json(ordered({{u"type"_s, u"injury"_s}, {u"description"_s, u"נפילה"_s}, {u"severity"_s, u"low"_s}}))
                .reads(ReplyRule::lenient),
            Row("ownerGetEmergencyDossierPdf", [=](Api &a) { return a.ownerGetEmergencyDossierPdf(t); })
                .get(u"/owner/emergency-dossier-pdf"_s),

            // Incidents in the work log.
            Row("getIncidentReports", [=](Api &a) { return a.getIncidentReports(t); })
                .get(u"/owner/work-log"_s, {{u"start_date"_s, u"2024-12-15"_s}, {u"end_date"_s, u"2026-12-15"_s}})
                .reads(incidentListProbes()),
            Row("submitOwnerIncidentWorkLog with everything",
                [=](Api &a) {
                    // Every optional part is filled in, so this row fixes where each one goes:
                    // `time` directly after `date`, then `child_id` and `notify` at the end. It
                    // also runs the full set of id probes; the two shorter rows need just one, as
                    // the reply is read the same way.
                    return a.submitOwnerIncidentWorkLog(t, 3, u"2026-12-15"_s, u"10:15"_s, u"health"_s, u"חום"_s,
                                                        u"38.5"_s, u"medium"_s, 12, notify);
                })
                .post(u"/owner/work-log"_s)
                .json(ordered({{u"employee_id"_s, 3},
                               {u"date"_s, u"2026-12-15"_s},
                               {u"time"_s, u"10:15"_s},
                               {u"type"_s, u"health"_s},
                               {u"title"_s, u"חום"_s},
                               {u"content"_s, u"38.5"_s},
                               {u"severity"_s, u"medium"_s},
                               {u"child_id"_s, 12},
                               {u"notify"_s, notify}}))
                .reads(entryIdProbes()),
            Row("submitOwnerIncidentWorkLog with empty time, child 0, empty notify",
                [=](Api &a) {
                    // Covers the values that count as nothing here: a null time, child 0 and an
                    // empty notify object. None of them may show up as a key, so the expected body
                    // is incidentBase itself. Unlike weekday 0 in the recurring items, child id 0
                    // does mean "no child".
                    return a.submitOwnerIncidentWorkLog(t, 3, u"2026-12-15"_s, QString(), u"health"_s, u"חום"_s,
                                                        u"38.5"_s, u"medium"_s, 0, QJsonObject());
                })
                .post(u"/owner/work-log"_s)
                .json(incidentBase)
                .reads(entryIdProbes().mid(0, 1)),
            Row("submitOwnerIncidentWorkLog without child or notify",
                [=](Api &a) {
                    // Leaves the last two arguments to their defaults and expects the same body as
                    // the row before, so leaving them out and passing 0 with an empty object must
                    // stay equivalent.
                    return a.submitOwnerIncidentWorkLog(t, 3, u"2026-12-15"_s, QString(), u"health"_s, u"חום"_s,
                                                        u"38.5"_s, u"medium"_s);
                })
                .post(u"/owner/work-log"_s)
                .json(incidentBase)
                .reads(entryIdProbes().mid(0, 1)),
        };
    }

    // Builds one work log entry. A null pointer leaves the key out altogether, which lets the
    // incident test tell a missing type or time from one that is present.
    static QJsonObject entry(const char *type, const char *date, const char *time, int id)
    {
        QJsonObject e{{u"id"_s, id}};
        // The check is needed: fromUtf8(nullptr) gives a null QString, and inserting that would
        // create the key with an empty text instead of leaving it out.
        if (type)
            e.insert(u"entry_type"_s, QString::fromUtf8(type));
        if (date)
            e.insert(u"entry_date"_s, QString::fromUtf8(date));
        if (time)
            e.insert(u"entry_time"_s, QString::fromUtf8(time));
        return e;
    }

    // Reduces a result to its ids, so that one comparison covers both which entries were kept and
    // their order. A value that is no array gives an empty list.
    static QList<int> idsOf(const QJsonValue &list)
    {
        QList<int> ids;
        // An item that is no object, or has no id, becomes 0 here. No test entry uses 0, so a
        // stray item shows up in the comparison instead of passing unseen.
        for (const QJsonValue &item : list.toArray())
            ids.append(item.toObject().value(u"id"_s).toInt());
        return ids;
    }

private Q_SLOTS:
    // Qt Test pairs a slot with its data slot by name, so this must be called like the test slot
    // plus `_data`. It runs first, and table() then runs once for each row it added.
    void table_data() { addRows(rows()); }
    void table() { runRow(fx, rows()); }

    // The incident reports: 730 days up to today, four types, newest first.
    void incidentReports()
    {
        // Fixes today before the call, as the requested window is counted back from it. The years
        // 2025 and 2026 have 365 days each, so 730 days before 2026-12-15 is 2024-12-15. The time
        // of day, 17:45, must not show in the query, which carries plain dates.
        fx.clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(17, 45)));
        Api api;
        // The fixture is shared with the table, so older requests are dropped before the one
        // checked below is made.
        fx.server.clearRequests();
        // Deliberately not in date order, so a result that merely keeps the reply's order fails.
        // Ids 2, 3 and 7 must be filtered out: a type outside the four, no type at all, and
        // "Health" with a capital letter.
        const QJsonArray entries{
            entry("health", "2026-12-01", "09:00", 1),
            entry("work", "2026-12-14", "10:00", 2), // not an incident type
            entry(nullptr, "2026-12-14", "11:00", 3), // no type
            entry("incident", "2026-12-10", nullptr, 4), // same day as 5, no time
            entry("safety", "2026-12-10", "08:30", 5),
            entry("other", "2025-01-02", "12:00", 6),
            entry("Health", "2026-12-12", "12:00", 7), // types are compared exactly
        };
        // A copy, so the two appended values do not reach `entries`, which is used again below to
        // look up the original object.
        QJsonArray withNoise = entries;
        // A number and a text among the entries must be skipped without failing the call; a wrong
        // item is milder than a wrong `entries`, which the probes above expect to be an error.
        withNoise.append(42);
        withNoise.append(u"text"_s);
        // Queued before the call, because the fake server needs the answer ready when the request
        // arrives.
        fx.server.enqueue(CannedReply::json(200, QJsonObject{{u"entries"_s, withNoise}}));

        // Wraps success and failure in one value, so a failed call can be described by the check
        // below.
        const CallOutcome got = outcomeOf(api.getIncidentReports(kTestToken));
        // Checked before the outcome, so a wrong date window is reported as such and not hidden
        // behind a later failure.
        QCOMPARE(fx.server.last().query,
                 (QueryList{{u"start_date"_s, u"2024-12-15"_s}, {u"end_date"_s, u"2026-12-15"_s}}));
        // The value is read only after this check, as a failed call has no list to compare;
        // describe() puts the actual outcome into the failure message.
        QVERIFY2(got.kind == CallOutcome::Kind::value, qPrintable(describe(got)));
        // Newest first: 5 and 4 share 2026-12-10, and the one timed 08:30 precedes the one without
        // a time. Then come 1 from 2026-12-01 and 6 from 2025-01-02, which still lies inside the
        // window.
        QCOMPARE(idsOf(got.value), (QList<int>{5, 4, 1, 6}));
        // Index 4 in the input is the entry with id 5, the first in the result. Comparing whole
        // objects shows that filtering and sorting hand entries on unchanged, not rebuilt from
        // selected fields.
        QCOMPARE(got.value.toArray().at(0).toObject(), entries.at(4).toObject());
    }
};

// Stands inside the namespace so that the unqualified class name resolves. The .moc include at the
// end is required because a class with Q_OBJECT is defined in a .cpp, not in a header.
NUVELA_TEST_GUILESS_MAIN(TestEndpointsOwnerDaily)
} // namespace endpoints_owner_daily_test
#include "tst_endpoints_owner_daily.moc"
