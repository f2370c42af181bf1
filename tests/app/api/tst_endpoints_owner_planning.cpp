#include "services/api/owner_planning_endpoints.h"

#include "owner_endpoint_cases.h"
#include "support/fake_clock.h"

#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

using Api = OwnerPlanningEndpoints;
using Case = EndpointCase<Api>;
using Query = QList<QPair<QString, QString>>;

class TestEndpointsOwnerPlanning : public QObject {
    Q_OBJECT

    EndpointFixture f;
    RecordingServer &m_server = f.server;
    QString m_slashPath = f.writeFile(u"docs/week.pdf"_s, "PDFDATA");
    // On this system a backslash is part of a file's name; the rule still
    // sends only what follows the last one.
    QString m_backslashPath = f.writeFile(u"C:\\Users\\owner\\plan.docx"_s, "DOCXDATA");

    QList<Case> cases() const
    {
        const QString t = kTestToken;
        const QString slashPath = m_slashPath;
        const QString backslashPath = m_backslashPath;
        const QJsonArray rows{QJsonObject{{u"employee_id"_s, 3}, {u"day"_s, 0}}};
        const QJsonObject map{{u"title"_s, u"תוכנית"_s}, {u"rows"_s, rows}};
        QList<Case> c;

        // Weekly staff schedule.
        c.append({"ownerGetSchedule", invoking<Api>([=](Api &a) { return a.ownerGetSchedule(t, u"2026-12-13"_s); }),
                  "GET", u"/owner/schedule"_s, Query{{u"week_start"_s, u"2026-12-13"_s}}, {}, {},
                  ReplyRule::objectPassOn});
        c.append({"ownerSaveSchedule",
                  invoking<Api>([=](Api &a) { return a.ownerSaveSchedule(t, rows, u"2026-12-13"_s); }), "POST",
                  u"/owner/schedule"_s, {},
                  ordered({{u"week_start"_s, u"2026-12-13"_s}, {u"schedule"_s, rows}}), {},
                  ReplyRule::objectPassOn});
        c.append({"ownerGenerateSchedule",
                  invoking<Api>([=](Api &a) { return a.ownerGenerateSchedule(t, map, u"2026-12-13"_s); }), "POST",
                  u"/owner/schedule/generate"_s, {},
                  ordered({{u"week_start"_s, u"2026-12-13"_s}, {u"preferences"_s, map}}), {},
                  ReplyRule::objectPassOn});
        c.append({"ownerCopyScheduleFromWeek",
                  invoking<Api>([=](Api &a) {
                      return a.ownerCopyScheduleFromWeek(t, u"2026-12-06"_s, u"2026-12-13"_s);
                  }),
                  "POST", u"/owner/schedule/copy-from-week"_s, {},
                  QJsonValue(QJsonObject{{u"target_week_start"_s, u"2026-12-13"_s},
                                         {u"source_week_start"_s, u"2026-12-06"_s}}),
                  {}, ReplyRule::objectPassOn});
        c.append({"ownerCopyScheduleFromWeek with an empty source",
                  invoking<Api>([=](Api &a) { return a.ownerCopyScheduleFromWeek(t, QString(), u"2026-12-13"_s); }),
                  "POST", u"/owner/schedule/copy-from-week"_s, {},
                  QJsonValue(QJsonObject{{u"target_week_start"_s, u"2026-12-13"_s}}), {}, ReplyRule::objectPassOn});

        // Daily schedule entries.
        c.append({"ownerSaveScheduleEntry", invoking<Api>([=](Api &a) { return a.ownerSaveScheduleEntry(t, map); }),
                  "POST", u"/owner/schedule/entries"_s, {}, QJsonValue(map), {}, ReplyRule::lenient});
        c.append({"ownerDeleteScheduleEntry",
                  invoking<Api>([=](Api &a) { return a.ownerDeleteScheduleEntry(t, 15); }), "DELETE",
                  u"/owner/schedule/entries/15"_s, {}, {}, {}, ReplyRule::lenient});
        c.append({"ownerSetScheduleEntryParent",
                  invoking<Api>([=](Api &a) { return a.ownerSetScheduleEntryParent(t, 15, 40); }), "POST",
                  u"/owner/schedule/entries/15/parent"_s, {}, QJsonValue(QJsonObject{{u"parent_id"_s, 40}}), {},
                  ReplyRule::lenient});
        c.append({"ownerReorderScheduleEntries",
                  invoking<Api>([=](Api &a) { return a.ownerReorderScheduleEntries(t, {3, 1, 2}); }), "POST",
                  u"/owner/schedule/entries/reorder"_s, {}, QJsonValue(QJsonObject{{u"ids"_s, QJsonArray{3, 1, 2}}}),
                  {}, ReplyRule::lenient});
        c.append({"ownerReorderScheduleEntries with no entries",
                  invoking<Api>([=](Api &a) { return a.ownerReorderScheduleEntries(t, {}); }), "POST",
                  u"/owner/schedule/entries/reorder"_s, {}, QJsonValue(QJsonObject{{u"ids"_s, QJsonArray()}}), {},
                  ReplyRule::lenient});
        c.append({"ownerApplyScheduleTemplate with a class",
                  invoking<Api>([=](Api &a) { return a.ownerApplyScheduleTemplate(t, 4, 9); }), "POST",
                  u"/owner/schedule/templates/apply"_s, {},
                  QJsonValue(QJsonObject{{u"template_id"_s, 4}, {u"class_id"_s, 9}}), {}, ReplyRule::lenient});
        c.append({"ownerApplyScheduleTemplate with class 0",
                  invoking<Api>([=](Api &a) { return a.ownerApplyScheduleTemplate(t, 4, 0); }), "POST",
                  u"/owner/schedule/templates/apply"_s, {}, QJsonValue(QJsonObject{{u"template_id"_s, 4}}), {},
                  ReplyRule::lenient});
        c.append({"ownerApplyScheduleTemplate without a class",
                  invoking<Api>([=](Api &a) { return a.ownerApplyScheduleTemplate(t, 4); }), "POST",
                  u"/owner/schedule/templates/apply"_s, {}, QJsonValue(QJsonObject{{u"template_id"_s, 4}}), {},
                  ReplyRule::lenient});
        c.append({"ownerScheduleExtractFromFile",
                  invoking<Api>([=](Api &a) { return a.ownerScheduleExtractFromFile(t, slashPath); }), "POST",
                  u"/owner/schedule/extract-from-file"_s, {}, {},
                  QList<FormPart>{{u"file"_s, u"week.pdf"_s, "PDFDATA"}}, ReplyRule::lenient});
        c.append({"ownerScheduleExtractFromFile with backslashes",
                  invoking<Api>([=](Api &a) { return a.ownerScheduleExtractFromFile(t, backslashPath); }), "POST",
                  u"/owner/schedule/extract-from-file"_s, {}, {},
                  QList<FormPart>{{u"file"_s, u"plan.docx"_s, "DOCXDATA"}}, ReplyRule::lenient});

        // Annual work plan.
        c.append({"ownerListAnnualWorkPlans", invoking<Api>([=](Api &a) { return a.ownerListAnnualWorkPlans(t); }),
                  "GET", u"/owner/annual-work-plan"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerGetAnnualWorkPlan", invoking<Api>([=](Api &a) { return a.ownerGetAnnualWorkPlan(t, 2); }),
                  "GET", u"/owner/annual-work-plan/2"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerCreateAnnualWorkPlan",
                  invoking<Api>([=](Api &a) { return a.ownerCreateAnnualWorkPlan(t, map); }), "POST",
                  u"/owner/annual-work-plan"_s, {}, QJsonValue(map), {}, ReplyRule::object});
        c.append({"ownerPutAnnualWorkPlan", invoking<Api>([=](Api &a) { return a.ownerPutAnnualWorkPlan(t, 2, map); }),
                  "PUT", u"/owner/annual-work-plan/2"_s, {}, QJsonValue(map), {}, ReplyRule::object});
        c.append({"ownerDeleteAnnualWorkPlan",
                  invoking<Api>([=](Api &a) { return a.ownerDeleteAnnualWorkPlan(t, 2); }), "DELETE",
                  u"/owner/annual-work-plan/2"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerGetAnnualWorkPlanTemplates",
                  invoking<Api>([=](Api &a) { return a.ownerGetAnnualWorkPlanTemplates(t); }), "GET",
                  u"/owner/annual-work-plan/templates"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerImportAnnualWorkPlan",
                  invoking<Api>([=](Api &a) { return a.ownerImportAnnualWorkPlan(t, 2, map); }), "POST",
                  u"/owner/annual-work-plan/2/import"_s, {}, QJsonValue(map), {}, ReplyRule::object});
        c.append({"ownerImportAnnualWorkPlanDocx",
                  invoking<Api>([=](Api &a) { return a.ownerImportAnnualWorkPlanDocx(t, 2, u"UEsDBA=="_s); }),
                  "POST", u"/owner/annual-work-plan/2/import-docx"_s, {},
                  QJsonValue(QJsonObject{{u"docx_base64"_s, u"UEsDBA=="_s}}), {}, ReplyRule::object});
        c.append({"ownerExportAnnualWorkPlan",
                  invoking<Api>([=](Api &a) { return a.ownerExportAnnualWorkPlan(t, 2, u"pdf"_s); }), "GET",
                  u"/owner/annual-work-plan/2/export"_s, Query{{u"format"_s, u"pdf"_s}}, {}, {}, ReplyRule::object});

        // Classes.
        c.append({"ownerGetClasses", invoking<Api>([=](Api &a) { return a.ownerGetClasses(t); }), "GET",
                  u"/owner/classes"_s, {}, {}, {}, ReplyRule::object});
        c.append({"ownerDeleteClass", invoking<Api>([=](Api &a) { return a.ownerDeleteClass(t, 9); }), "DELETE",
                  u"/owner/classes/9"_s, {}, {}, {}, ReplyRule::object});
        return c;
    }

private Q_SLOTS:
    void endpoints_data() { addCaseRows(cases()); }
    void endpoints() { runCaseRow(m_server, cases()); }

    void longRequestsWaitLonger_data()
    {
        QTest::addColumn<bool>("generate");
        QTest::addColumn<qint64>("limitMs");
        QTest::newRow("generate a week") << true << qint64(120'000);
        QTest::newRow("copy a week") << false << qint64(60'000);
    }

    // Generating or copying a week waits its own limit for the reply, each
    // attempt alike, and a time-out is retried like any other.
    void longRequestsWaitLonger()
    {
        QFETCH(bool, generate);
        QFETCH(qint64, limitMs);
        FakeClock clock;
        Api api;
        m_server.clearRequests();
        m_server.enqueue(CannedReply::neverAnswer(), 4);

        QCoro::Task<Outcome> pending =
            generate ? outcomeAsync(api.ownerGenerateSchedule(kTestToken, QJsonObject(), u"2026-12-13"_s))
                     : outcomeAsync(api.ownerCopyScheduleFromWeek(kTestToken, QString(), u"2026-12-13"_s));

        const qint64 retryWaits[] = {600, 1500, 3500};
        for (int attempt = 0; attempt < 4; ++attempt) {
            QTRY_COMPARE(m_server.count(), attempt + 1);
            QTest::qWait(30); // let the client see its request out
            clock.advance(limitMs - 1);
            QTest::qWait(30);
            QVERIFY2(!pending.isReady(), "ended before its limit");
            QCOMPARE(m_server.count(), attempt + 1);
            clock.advance(1);
            if (attempt < 3) {
                QTRY_COMPARE(clock.pendingSleeps(), 1);
                clock.advance(retryWaits[attempt]);
            }
        }
        QTRY_VERIFY(pending.isReady());
        QCOMPARE(clock.sleeps(), (QList<qint64>{600, 1500, 3500}));
        const Outcome got = QCoro::waitFor(std::move(pending));
        QCOMPARE(int(got.kind), int(Outcome::Kind::appError));
        QCOMPARE(got.message, kCommunicationFailure);
    }
};

QTEST_GUILESS_MAIN(TestEndpointsOwnerPlanning)
#include "tst_endpoints_owner_planning.moc"
