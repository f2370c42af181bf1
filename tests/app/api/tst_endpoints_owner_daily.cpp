#include "services/api/owner_daily_endpoints.h"

#include "owner_endpoint_cases.h"
#include "support/fake_clock.h"

#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

using Api = OwnerDailyEndpoints;
using Case = EndpointCase<Api>;
using Query = QList<QPair<QString, QString>>;

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QJsonObject>)

class TestEndpointsOwnerDaily : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;
    QString m_photo = f.writeFile(u"bag.jpg"_s, "JPEGDATA");
    QString m_document = f.writeFile(u"policy.pdf"_s, "PDFDATA");

    QList<Case> cases() const
    {
        const QString t = kTestToken;
        const QString photo = m_photo;
        const QString document = m_document;
        const QList<QJsonObject> items{QJsonObject{{u"name"_s, u"חיתולים"_s}}, QJsonObject{{u"name"_s, u"מגבונים"_s}}};
        const QJsonArray itemArray{items.at(0), items.at(1)};
        const QJsonObject map{{u"name"_s, u"ספק"_s}, {u"phone"_s, u"0501234567"_s}};
        QList<Case> c;

        // Missing items.
        c.append({"ownerMissingItemsList", invoking<Api>([=](Api &a) { return a.ownerMissingItemsList(t); }), "GET",
                  u"/owner/missing-items"_s, Query{{u"status"_s, u"open"_s}, {u"limit"_s, u"100"_s}}, {}, {},
                  ReplyRule::object});
        c.append({"ownerMissingItemsCreate with everything",
                  invoking<Api>([=](Api &a) {
                      return a.ownerMissingItemsCreate(t, 5, 2, items, u"עד מחר"_s, QStringList{u"push"_s, u"sms"_s});
                  }),
                  "POST", u"/owner/missing-items"_s, {},
                  ordered({{u"child_id"_s, 5},
                                         {u"class_id"_s, 2},
                                         {u"items"_s, itemArray},
                                         {u"notes"_s, u"עד מחר"_s},
                                         {u"channels"_s, QJsonArray{u"push"_s, u"sms"_s}}}),
                  {}, ReplyRule::object});
        c.append({"ownerMissingItemsCreate with items only",
                  invoking<Api>([=](Api &a) {
                      return a.ownerMissingItemsCreate(t, std::nullopt, std::nullopt, items, std::nullopt);
                  }),
                  "POST", u"/owner/missing-items"_s, {}, ordered({{u"items"_s, itemArray}}), {},
                  ReplyRule::object});
        c.append({"ownerMissingItemsUpdate", invoking<Api>([=](Api &a) { return a.ownerMissingItemsUpdate(t, 21); }),
                  "PUT", u"/owner/missing-items/21"_s, {}, QJsonValue(QJsonObject{{u"status"_s, u"closed"_s}}), {},
                  ReplyRule::object});
        c.append({"ownerMissingItemsDelete", invoking<Api>([=](Api &a) { return a.ownerMissingItemsDelete(t, 21); }),
                  "DELETE", u"/owner/missing-items/21"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerMissingItemsUploadPhoto",
                  invoking<Api>([=](Api &a) { return a.ownerMissingItemsUploadPhoto(t, 21, photo); }), "POST",
                  u"/owner/missing-items/21/photo"_s, {}, {},
                  QList<FormPart>{{u"photo"_s, u"bag.jpg"_s, "JPEGDATA"}}, ReplyRule::object});
        c.append({"ownerMissingItemsTemplatesList",
                  invoking<Api>([=](Api &a) { return a.ownerMissingItemsTemplatesList(t); }), "GET",
                  u"/owner/missing-items/templates"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerMissingItemsTemplatesDelete",
                  invoking<Api>([=](Api &a) { return a.ownerMissingItemsTemplatesDelete(t, 4); }), "DELETE",
                  u"/owner/missing-items/templates/4"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerMissingItemsRecurringList",
                  invoking<Api>([=](Api &a) { return a.ownerMissingItemsRecurringList(t); }), "GET",
                  u"/owner/missing-items/recurring"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerMissingItemsRecurringCreate with everything",
                  invoking<Api>([=](Api &a) {
                      return a.ownerMissingItemsRecurringCreate(t, 5, 2, 0, items, u"כל שבוע"_s, u"08:00"_s);
                  }),
                  "POST", u"/owner/missing-items/recurring"_s, {},
                  ordered({{u"child_id"_s, 5},
                                         {u"class_id"_s, 2},
                                         {u"items"_s, itemArray},
                                         {u"notes"_s, u"כל שבוע"_s},
                                         {u"day_of_week"_s, 0},
                                         {u"schedule_time"_s, u"08:00"_s}}),
                  {}, ReplyRule::object});
        c.append({"ownerMissingItemsRecurringCreate with the least",
                  invoking<Api>([=](Api &a) {
                      return a.ownerMissingItemsRecurringCreate(t, std::nullopt, std::nullopt, std::nullopt, items,
                                                                std::nullopt, u"08:00"_s);
                  }),
                  "POST", u"/owner/missing-items/recurring"_s, {},
                  ordered({{u"items"_s, itemArray}, {u"schedule_time"_s, u"08:00"_s}}), {},
                  ReplyRule::object});
        c.append({"ownerMissingItemsRecurringDelete",
                  invoking<Api>([=](Api &a) { return a.ownerMissingItemsRecurringDelete(t, 8); }), "DELETE",
                  u"/owner/missing-items/recurring/8"_s, {}, {}, {}, ReplyRule::object});

        // Weekend-parent rota.
        c.append({"ownerGetShabbatSettings", invoking<Api>([=](Api &a) { return a.ownerGetShabbatSettings(t); }),
                  "GET", u"/owner/shabbat-parents/settings"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerUpdateShabbatSettings",
                  invoking<Api>([=](Api &a) { return a.ownerUpdateShabbatSettings(t, map); }), "PUT",
                  u"/owner/shabbat-parents/settings"_s, {}, QJsonValue(map), {}, ReplyRule::object});
        c.append({"ownerGetShabbatRotation", invoking<Api>([=](Api &a) { return a.ownerGetShabbatRotation(t, 2); }),
                  "GET", u"/owner/shabbat-parents/rotation"_s, Query{{u"class_id"_s, u"2"_s}}, {}, {},
                  ReplyRule::object});
        c.append({"ownerInitShabbatRotation", invoking<Api>([=](Api &a) { return a.ownerInitShabbatRotation(t, 2); }),
                  "POST", u"/owner/shabbat-parents/init-rotation"_s, {}, QJsonValue(QJsonObject{{u"class_id"_s, 2}}),
                  {}, ReplyRule::object});
        c.append({"ownerGetShabbatSchedule with a class",
                  invoking<Api>([=](Api &a) { return a.ownerGetShabbatSchedule(t, 2, 12, 2026); }), "GET",
                  u"/owner/shabbat-parents/schedule"_s,
                  Query{{u"class_id"_s, u"2"_s}, {u"month"_s, u"12"_s}, {u"year"_s, u"2026"_s}}, {}, {},
                  ReplyRule::object});
        c.append({"ownerGetShabbatSchedule without a class",
                  invoking<Api>([=](Api &a) { return a.ownerGetShabbatSchedule(t, std::nullopt, 12, 2026); }), "GET",
                  u"/owner/shabbat-parents/schedule"_s, Query{{u"month"_s, u"12"_s}, {u"year"_s, u"2026"_s}}, {}, {},
                  ReplyRule::object});
        c.append({"ownerGenerateShabbatSchedule",
                  invoking<Api>([=](Api &a) { return a.ownerGenerateShabbatSchedule(t, 2, 8); }), "POST",
                  u"/owner/shabbat-parents/generate"_s, {},
                  QJsonValue(QJsonObject{{u"class_id"_s, 2}, {u"weeks_ahead"_s, 8}}), {}, ReplyRule::object});
        c.append({"ownerGenerateShabbatCertificate",
                  invoking<Api>([=](Api &a) { return a.ownerGenerateShabbatCertificate(t, 30, u"female"_s); }),
                  "POST", u"/owner/shabbat-parents/schedule/30/certificate"_s, {},
                  QJsonValue(QJsonObject{{u"gender"_s, u"female"_s}}), {}, ReplyRule::object});
        c.append({"ownerSwapShabbatChild",
                  invoking<Api>([=](Api &a) { return a.ownerSwapShabbatChild(t, 30, u"male"_s); }), "POST",
                  u"/owner/shabbat-parents/schedule/30/swap"_s, {}, QJsonValue(QJsonObject{{u"gender"_s, u"male"_s}}),
                  {}, ReplyRule::object});
        c.append({"ownerCompleteShabbatCeremony",
                  invoking<Api>([=](Api &a) { return a.ownerCompleteShabbatCeremony(t, 30); }), "POST",
                  u"/owner/shabbat-parents/schedule/30/complete"_s, {}, QJsonValue(QJsonObject()), {},
                  ReplyRule::object});

        // Suppliers.
        c.append({"getSupplier", invoking<Api>([=](Api &a) { return a.getSupplier(t, 11); }), "GET",
                  u"/owner/suppliers/11"_s, {}, {}, {}, ReplyRule::lenient});
        c.append({"saveSupplier", invoking<Api>([=](Api &a) { return a.saveSupplier(t, map); }), "POST",
                  u"/owner/suppliers"_s, {}, QJsonValue(map), {}, ReplyRule::lenient});
        c.append({"deleteSupplier", invoking<Api>([=](Api &a) { return a.deleteSupplier(t, 11); }), "DELETE",
                  u"/owner/suppliers/11"_s, {}, {}, {}, ReplyRule::lenient});
        c.append({"saveSupplierContact", invoking<Api>([=](Api &a) { return a.saveSupplierContact(t, 11, map); }),
                  "POST", u"/owner/suppliers/11/contacts"_s, {}, QJsonValue(map), {}, ReplyRule::lenient});
        c.append({"deleteSupplierContact", invoking<Api>([=](Api &a) { return a.deleteSupplierContact(t, 11, 6); }),
                  "DELETE", u"/owner/suppliers/11/contacts/6"_s, {}, {}, {}, ReplyRule::lenient});
        c.append({"uploadSupplierDocument with everything",
                  invoking<Api>([=](Api &a) {
                      return a.uploadSupplierDocument(t, 11, u"insurance"_s, u"2027-06-30"_s, document);
                  }),
                  "POST", u"/owner/suppliers/11/documents"_s, {}, {},
                  QList<FormPart>{{u"doc_type"_s, std::nullopt, "insurance"},
                                  {u"expires_on"_s, std::nullopt, "2027-06-30"},
                                  {u"file"_s, u"policy.pdf"_s, "PDFDATA"}},
                  ReplyRule::lenient});
        c.append({"uploadSupplierDocument with empty date and path",
                  invoking<Api>([=](Api &a) {
                      return a.uploadSupplierDocument(t, 11, u"license"_s, QString(), QString());
                  }),
                  "POST", u"/owner/suppliers/11/documents"_s, {}, {},
                  QList<FormPart>{{u"doc_type"_s, std::nullopt, "license"}}, ReplyRule::lenient});
        c.append({"deleteSupplierDocument", invoking<Api>([=](Api &a) { return a.deleteSupplierDocument(t, 11, 7); }),
                  "DELETE", u"/owner/suppliers/11/documents/7"_s, {}, {}, {}, ReplyRule::lenient});
        c.append({"saveSupplierBudget with everything",
                  invoking<Api>([=](Api &a) { return a.saveSupplierBudget(t, 11, 2, 1250.5, u"ירקות"_s); }), "POST",
                  u"/owner/suppliers/11/budgets"_s, {},
                  ordered({{u"class_id"_s, 2}, {u"monthly_budget"_s, 1250.5}, {u"notes"_s, u"ירקות"_s}}),
                  {}, ReplyRule::lenient});
        c.append({"saveSupplierBudget with the class only",
                  invoking<Api>([=](Api &a) { return a.saveSupplierBudget(t, 11, 2); }), "POST",
                  u"/owner/suppliers/11/budgets"_s, {}, QJsonValue(QJsonObject{{u"class_id"_s, 2}}), {},
                  ReplyRule::lenient});
        c.append({"deleteSupplierBudget", invoking<Api>([=](Api &a) { return a.deleteSupplierBudget(t, 11, 3); }),
                  "DELETE", u"/owner/suppliers/11/budgets/3"_s, {}, {}, {}, ReplyRule::lenient});

        // Work log.
        c.append({"ownerGetWorkLog",
                  invoking<Api>([=](Api &a) { return a.ownerGetWorkLog(t, u"2026-12-01"_s, u"2026-12-15"_s); }),
                  "GET", u"/owner/work-log"_s,
                  Query{{u"start_date"_s, u"2026-12-01"_s}, {u"end_date"_s, u"2026-12-15"_s}}, {}, {},
                  ReplyRule::object});
        c.append({"ownerGetWorkLog for one staff member",
                  invoking<Api>([=](Api &a) { return a.ownerGetWorkLog(t, u"2026-12-01"_s, u"2026-12-15"_s, 3); }),
                  "GET", u"/owner/work-log"_s,
                  Query{{u"start_date"_s, u"2026-12-01"_s}, {u"end_date"_s, u"2026-12-15"_s}, {u"employee_id"_s, u"3"_s}},
                  {}, {}, ReplyRule::object});
        c.append({"ownerAddWorkLog", invoking<Api>([=](Api &a) { return a.ownerAddWorkLog(t, map); }), "POST",
                  u"/owner/work-log"_s, {}, QJsonValue(map), {}, ReplyRule::object});

        // Work journal.
        c.append({"ownerListWorkJournal for all types",
                  invoking<Api>([=](Api &a) { return a.ownerListWorkJournal(t, std::nullopt, u"all"_s, 12, 2026); }),
                  "GET", u"/owner/work-journal"_s, Query{{u"month"_s, u"12"_s}, {u"year"_s, u"2026"_s}}, {}, {},
                  ReplyRule::lenient});
        c.append({"ownerListWorkJournal with type and staff member",
                  invoking<Api>([=](Api &a) { return a.ownerListWorkJournal(t, 3, u"training"_s, 12, 2026); }),
                  "GET", u"/owner/work-journal"_s,
                  Query{{u"month"_s, u"12"_s},
                        {u"year"_s, u"2026"_s},
                        {u"entry_type"_s, u"training"_s},
                        {u"employee_id"_s, u"3"_s}},
                  {}, {}, ReplyRule::lenient});

        // Emergency.
        c.append({"sendEmergencyBroadcast with a location",
                  invoking<Api>([=](Api &a) { return a.sendEmergencyBroadcast(t, u"חצר אחורית"_s); }), "POST",
                  u"/owner/emergency/broadcast"_s, {}, QJsonValue(QJsonObject{{u"location"_s, u"חצר אחורית"_s}}), {},
                  ReplyRule::lenient});
        c.append({"sendEmergencyBroadcast without a location",
                  invoking<Api>([=](Api &a) { return a.sendEmergencyBroadcast(t); }), "POST",
                  u"/owner/emergency/broadcast"_s, {}, QJsonValue(QJsonObject()), {}, ReplyRule::lenient});
        c.append({"logEmergencyIncident with a place",
                  invoking<Api>([=](Api &a) {
                      return a.logEmergencyIncident(t, u"שריפה"_s, u"high"_s, u"fire"_s, 32.08, 34.78,
                                                    u"https://maps.example/?q=32.08,34.78"_s);
                  }),
                  "POST", u"/owner/emergency/incidents"_s, {},
                  ordered({{u"type"_s, u"fire"_s},
                                         {u"description"_s, u"שריפה"_s},
                                         {u"severity"_s, u"high"_s},
                                         {u"location_lat"_s, 32.08},
                                         {u"location_lng"_s, 34.78},
                                         {u"location_url"_s, u"https://maps.example/?q=32.08,34.78"_s}}),
                  {}, ReplyRule::lenient});
        c.append({"logEmergencyIncident without a place",
                  invoking<Api>([=](Api &a) { return a.logEmergencyIncident(t, u"נפילה"_s, u"low"_s, u"injury"_s); }),
                  "POST", u"/owner/emergency/incidents"_s, {},
                  ordered({
                      {u"type"_s, u"injury"_s}, {u"description"_s, u"נפילה"_s}, {u"severity"_s, u"low"_s}}),
                  {}, ReplyRule::lenient});
        c.append({"ownerGetEmergencyDossierPdf",
                  invoking<Api>([=](Api &a) { return a.ownerGetEmergencyDossierPdf(t); }), "GET",
                  u"/owner/emergency-dossier-pdf"_s, {}, {}, {}, ReplyRule::object});
        return c;
    }

    static QJsonObject entry(const char *type, const char *date, const char *time, int id)
    {
        QJsonObject e{{u"id"_s, id}};
        if (type)
            e.insert(u"entry_type"_s, QString::fromUtf8(type));
        if (date)
            e.insert(u"entry_date"_s, QString::fromUtf8(date));
        if (time)
            e.insert(u"entry_time"_s, QString::fromUtf8(time));
        return e;
    }

    static QList<int> idsOf(const QJsonValue &list)
    {
        QList<int> ids;
        for (const QJsonValue &item : list.toArray())
            ids.append(item.toObject().value(u"id"_s).toInt());
        return ids;
    }

private Q_SLOTS:
    void endpoints_data() { addCaseRows(cases()); }
    void endpoints() { runCaseRow(m_server, cases()); }

    // The incident reports: 730 days up to today, four types, newest first.
    void incidentReports()
    {
        FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(17, 45)));
        Api api;
        m_server.clearRequests();
        const QJsonArray entries{
            entry("health", "2026-12-01", "09:00", 1),
            entry("work", "2026-12-14", "10:00", 2),      // not an incident type
            entry(nullptr, "2026-12-14", "11:00", 3),     // no type
            entry("incident", "2026-12-10", nullptr, 4),  // same day as 5, no time
            entry("safety", "2026-12-10", "08:30", 5),
            entry("other", "2025-01-02", "12:00", 6),
            entry("Health", "2026-12-12", "12:00", 7),    // types are compared exactly
        };
        QJsonArray withNoise = entries;
        withNoise.append(42);
        withNoise.append(u"text"_s);
        m_server.enqueue(CannedReply::json(200, QJsonObject{{u"entries"_s, withNoise}}));

        const Outcome got = outcomeOf(api.getIncidentReports(kTestToken));
        QCOMPARE(m_server.count(), 1);
        const RecordedRequest &r = m_server.last();
        QCOMPARE(r.verb, QByteArray("GET"));
        QCOMPARE(r.apiPath(), u"/owner/work-log"_s);
        QCOMPARE(r.query, (Query{{u"start_date"_s, u"2024-12-15"_s}, {u"end_date"_s, u"2026-12-15"_s}}));
        QCOMPARE(int(got.kind), int(Outcome::Kind::value));
        QCOMPARE(idsOf(got.value), (QList<int>{5, 4, 1, 6}));
        QCOMPARE(got.value.toArray().at(0).toObject(), entries.at(4).toObject());
    }

    void incidentReportsEntriesShape_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("fails");
        QTest::newRow("absent") << QByteArray(R"({"success":true})") << false;
        QTest::newRow("null") << QByteArray(R"({"entries":null})") << false;
        QTest::newRow("object") << QByteArray(R"({"entries":{"a":1}})") << true;
        QTest::newRow("text") << QByteArray(R"({"entries":"none"})") << true;
    }

    // A wrong `entries` reaches the caller unchanged, not as the parse text.
    void incidentReportsEntriesShape()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, fails);
        FakeClock clock;
        Api api;
        m_server.enqueue(CannedReply::text(200, reply, "application/json"));
        const Outcome got = outcomeOf(api.getIncidentReports(kTestToken));
        if (fails) {
            QCOMPARE(int(got.kind), int(Outcome::Kind::otherError));
        } else {
            QCOMPARE(int(got.kind), int(Outcome::Kind::value));
            QCOMPARE(got.value, QJsonValue(QJsonArray()));
        }
    }

    // The work log's own failures arrive as it mapped them.
    void incidentReportsPassOnTheWorkLogFailure()
    {
        FakeClock clock;
        Api api;
        m_server.enqueue(CannedReply::json(200, QJsonArray()));
        const Outcome shape = outcomeOf(api.getIncidentReports(kTestToken));
        QCOMPARE(int(shape.kind), int(Outcome::Kind::appError));
        QCOMPARE(shape.message, kParseFailure);

        m_server.enqueue(CannedReply::json(403, QJsonObject{{u"code"_s, u"rest_forbidden"_s}}));
        const Outcome refused = outcomeOf(api.getIncidentReports(kTestToken));
        QCOMPARE(int(refused.kind), int(Outcome::Kind::apiError));
        QCOMPARE(refused.code, u"rest_forbidden"_s);
    }

    void submitIncident_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<std::optional<qint64>>("childId");
        QTest::addColumn<std::optional<QJsonObject>>("notify");
        QTest::addColumn<QByteArray>("body"); // the raw body: keys in their order

        const QByteArray base = ordered({{u"employee_id"_s, 3},
                                         {u"date"_s, u"2026-12-15"_s},
                                         {u"type"_s, u"health"_s},
                                         {u"title"_s, u"חום"_s},
                                         {u"content"_s, u"38.5"_s},
                                         {u"severity"_s, u"medium"_s}})
                                    .toBytes();
        const QJsonObject notify{{u"parents"_s, true}};
        const QByteArray full = ordered({{u"employee_id"_s, 3},
                                         {u"date"_s, u"2026-12-15"_s},
                                         {u"time"_s, u"10:15"_s},
                                         {u"type"_s, u"health"_s},
                                         {u"title"_s, u"חום"_s},
                                         {u"content"_s, u"38.5"_s},
                                         {u"severity"_s, u"medium"_s},
                                         {u"child_id"_s, 12},
                                         {u"notify"_s, notify}})
                                    .toBytes();

        QTest::newRow("everything") << u"10:15"_s << std::optional<qint64>(12) << std::optional<QJsonObject>(notify)
                                    << full;
        QTest::newRow("empty time, child 0, empty notify")
            << QString() << std::optional<qint64>(0) << std::optional<QJsonObject>(QJsonObject()) << base;
        QTest::newRow("no child, no notify") << QString() << std::optional<qint64>() << std::optional<QJsonObject>()
                                             << base;
    }

    void submitIncident()
    {
        QFETCH(QString, time);
        QFETCH(std::optional<qint64>, childId);
        QFETCH(std::optional<QJsonObject>, notify);
        QFETCH(QByteArray, body);
        Api api;
        m_server.clearRequests();
        m_server.enqueue(CannedReply::json(200, QJsonObject{{u"entry_id"_s, 501}}));
        const Outcome got = outcomeOf(api.submitOwnerIncidentWorkLog(kTestToken, 3, u"2026-12-15"_s, time,
                                                                     u"health"_s, u"חום"_s, u"38.5"_s,
                                                                     u"medium"_s, childId, notify));
        QCOMPARE(m_server.count(), 1);
        QCOMPARE(m_server.last().verb, QByteArray("POST"));
        QCOMPARE(m_server.last().apiPath(), u"/owner/work-log"_s);
        QCOMPARE(m_server.last().body, body);
        QCOMPARE(got.value, QJsonValue(501));
    }

    void submitIncidentEntryId_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<std::optional<qint64>>("id"); // none: fails
        QTest::newRow("integer") << QByteArray(R"({"entry_id":77})") << std::optional<qint64>(77);
        QTest::newRow("digits text") << QByteArray(R"({"entry_id":"1234"})") << std::optional<qint64>(1234);
        QTest::newRow("real number") << QByteArray(R"({"entry_id":12.9})") << std::optional<qint64>(12);
        QTest::newRow("absent") << QByteArray(R"({"success":true})") << std::optional<qint64>();
        QTest::newRow("not digits") << QByteArray(R"({"entry_id":"12a"})") << std::optional<qint64>();
        QTest::newRow("flag") << QByteArray(R"({"entry_id":true})") << std::optional<qint64>();
    }

    // The new entry's id; a wrong one is a format error the caller sees as is.
    void submitIncidentEntryId()
    {
        QFETCH(QByteArray, reply);
        QFETCH(std::optional<qint64>, id);
        Api api;
        m_server.enqueue(CannedReply::text(200, reply, "application/json"));
        const Outcome got = outcomeOf(api.submitOwnerIncidentWorkLog(kTestToken, 3, u"2026-12-15"_s, QString(),
                                                                     u"incident"_s, u"t"_s, u"c"_s, u"low"_s));
        if (id) {
            QCOMPARE(int(got.kind), int(Outcome::Kind::value));
            QCOMPARE(got.value, QJsonValue(*id));
        } else {
            QCOMPARE(int(got.kind), int(Outcome::Kind::otherError));
            QVERIFY2(got.message.contains(u"FormatException"_s), qPrintable(got.message));
        }
    }
};

QTEST_GUILESS_MAIN(TestEndpointsOwnerDaily)
#include "tst_endpoints_owner_daily.moc"
