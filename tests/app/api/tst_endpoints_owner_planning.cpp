/*
 * Checks the requests OwnerPlanningEndpoints sends for the weekly staff schedule, daily entries,
 * annual work plans and classes, and how long two slow calls wait for a reply. The request checks
 * are one table of calls and expected requests, registered by table_data() and run by table(). The
 * waiting test works differently: it starts a call against a server that never answers and steps a
 * fake clock through every time-out and retry wait. Both use the same fixture, so the waiting test
 * first clears the recorded requests and notes where the clock's records stand.
 */
#include "services/api/owner_planning_endpoints.h"

#include "endpoint_table.h"
#include "support/test_main.h"

#include <QtTest>

using namespace nuvela;
using namespace nuvela::test;
using namespace Qt::Literals::StringLiterals;

namespace endpoints_owner_planning_test {

using Api = OwnerPlanningEndpoints;
using Row = EndpointRow<Api>;

// The fixture must remain the first member, since both path members are initialised by writing
// files through it.
class TestEndpointsOwnerPlanning : public QObject {
    Q_OBJECT

    ApiTestFixture fx;
    // The folder part is there to be cut off: the upload row expects the form to name the file
    // "week.pdf", without "docs/".
    QString m_slashPath = fx.writeFile(u"docs/week.pdf"_s, "PDFDATA");
    // On this system a backslash is part of a file's name; the rule still
    // sends only what follows the last one.
    QString m_backslashPath = fx.writeFile(u"C:\\Users\\owner\\plan.docx"_s, "DOCXDATA");

    // Called by both table slots, so it has to return the same cases each time. The lambdas keep
    // copies of the locals and do not reach back into this object.
    QList<Row> rows() const
    {
        const QString t = kTestToken;
        const QString slashPath = m_slashPath;
        const QString backslashPath = m_backslashPath;
        // Inside this method the local hides the method of the same name. The list serves as the
        // schedule to save and also sits inside the map below.
        const QJsonArray rows{QJsonObject{{u"employee_id"_s, 3}, {u"day"_s, 0}}};
        // One nested object stands in for preferences, a schedule entry and a work plan alike,
        // because the rows check that it arrives unchanged and not what it means.
        const QJsonObject map{{u"title"_s, u"תוכנית"_s}, {u"rows"_s, rows}};
        // Several rows pin how special values are sent. Class 0 counts as no class, so template 4
        // with class 0 sends just template_id, the same as leaving the class out. An empty source
        // week is left out of the copy request, but an empty reorder list is still sent as an
        // empty ids array. Ids may go to different places: setting a parent with 15 and 40 puts 15
        // in the path and 40 in the body. Copying takes the source week first and the target
        // second.
        return {
            // Weekly staff schedule.
            Row("ownerGetSchedule", [=](Api &a) { return a.ownerGetSchedule(t, u"2026-12-13"_s); })
                .get(u"/owner/schedule"_s, {{u"week_start"_s, u"2026-12-13"_s}})
                .reads(ReplyRule::objectPassOn),
            Row("ownerSaveSchedule", [=](Api &a) { return a.ownerSaveSchedule(t, rows, u"2026-12-13"_s); })
                .post(u"/owner/schedule"_s)
                .json(ordered({{u"week_start"_s, u"2026-12-13"_s}, {u"schedule"_s, rows}}))
                .reads(ReplyRule::objectPassOn),
            Row("ownerGenerateSchedule", [=](Api &a) { return a.ownerGenerateSchedule(t, map, u"2026-12-13"_s); })
                .post(u"/owner/schedule/generate"_s)
                .json(ordered({{u"week_start"_s, u"2026-12-13"_s}, {u"preferences"_s, map}}))
                .reads(ReplyRule::objectPassOn),
            Row("ownerCopyScheduleFromWeek",
                [=](Api &a) { return a.ownerCopyScheduleFromWeek(t, u"2026-12-06"_s, u"2026-12-13"_s); })
                .post(u"/owner/schedule/copy-from-week"_s)
                .json(QJsonObject{{u"target_week_start"_s, u"2026-12-13"_s}, {u"source_week_start"_s, u"2026-12-06"_s}})
                .reads(ReplyRule::objectPassOn),
            Row("ownerCopyScheduleFromWeek with an empty source",
                [=](Api &a) { return a.ownerCopyScheduleFromWeek(t, QString(), u"2026-12-13"_s); })
                .post(u"/owner/schedule/copy-from-week"_s)
                .json(QJsonObject{{u"target_week_start"_s, u"2026-12-13"_s}})
                .reads(ReplyRule::objectPassOn),

            // Daily schedule entries.
            Row("ownerSaveScheduleEntry", [=](Api &a) { return a.ownerSaveScheduleEntry(t, map); })
                .post(u"/owner/schedule/entries"_s)
                .json(map)
                .reads(ReplyRule::lenient),
            Row("ownerDeleteScheduleEntry", [=](Api &a) { return a.ownerDeleteScheduleEntry(t, 15); })
                .del(u"/owner/schedule/entries/15"_s)
                .reads(ReplyRule::lenient),
            Row("ownerSetScheduleEntryParent", [=](Api &a) { return a.ownerSetScheduleEntryParent(t, 15, 40); })
                .post(u"/owner/schedule/entries/15/parent"_s)
                .json(QJsonObject{{u"parent_id"_s, 40}})
                .reads(ReplyRule::lenient),
            Row("ownerReorderScheduleEntries",
                [=](Api &a) {
                    // The ids are unsorted on purpose: the body must keep 3, 1, 2, since their
                    // order is the very thing being saved.
                    return a.ownerReorderScheduleEntries(t, {3, 1, 2});
                })
                .post(u"/owner/schedule/entries/reorder"_s)
                .json(QJsonObject{{u"ids"_s, QJsonArray{3, 1, 2}}})
                .reads(ReplyRule::lenient),
            Row("ownerReorderScheduleEntries with no entries",
                [=](Api &a) { return a.ownerReorderScheduleEntries(t, {}); })
                .post(u"/owner/schedule/entries/reorder"_s)
                .json(QJsonObject{{u"ids"_s, QJsonArray()}})
                .reads(ReplyRule::lenient),
            Row("ownerApplyScheduleTemplate with a class",
                [=](Api &a) { return a.ownerApplyScheduleTemplate(t, 4, 9); })
                .post(u"/owner/schedule/templates/apply"_s)
                .json(QJsonObject{{u"template_id"_s, 4}, {u"class_id"_s, 9}})
                .reads(ReplyRule::lenient),
            Row("ownerApplyScheduleTemplate with class 0",
                [=](Api &a) { return a.ownerApplyScheduleTemplate(t, 4, 0); })
                .post(u"/owner/schedule/templates/apply"_s)
                .json(QJsonObject{{u"template_id"_s, 4}})
                .reads(ReplyRule::lenient),
            Row("ownerApplyScheduleTemplate without a class",
                [=](Api &a) { return a.ownerApplyScheduleTemplate(t, 4); })
                .post(u"/owner/schedule/templates/apply"_s)
                .json(QJsonObject{{u"template_id"_s, 4}})
                .reads(ReplyRule::lenient),
            Row("ownerScheduleExtractFromFile", [=](Api &a) { return a.ownerScheduleExtractFromFile(t, slashPath); })
                .post(u"/owner/schedule/extract-from-file"_s)
                .form({{u"file"_s, u"week.pdf"_s, "PDFDATA"}})
                .reads(ReplyRule::lenient),
            Row("ownerScheduleExtractFromFile with backslashes",
                [=](Api &a) { return a.ownerScheduleExtractFromFile(t, backslashPath); })
                .post(u"/owner/schedule/extract-from-file"_s)
                .form({{u"file"_s, u"plan.docx"_s, "DOCXDATA"}})
                .reads(ReplyRule::lenient),

            // Annual work plan.
            Row("ownerListAnnualWorkPlans", [=](Api &a) { return a.ownerListAnnualWorkPlans(t); })
                .get(u"/owner/annual-work-plan"_s),
            Row("ownerGetAnnualWorkPlan", [=](Api &a) { return a.ownerGetAnnualWorkPlan(t, 2); })
                .get(u"/owner/annual-work-plan/2"_s),
            Row("ownerCreateAnnualWorkPlan", [=](Api &a) { return a.ownerCreateAnnualWorkPlan(t, map); })
                .post(u"/owner/annual-work-plan"_s)
                .json(map),
            Row("ownerPutAnnualWorkPlan", [=](Api &a) { return a.ownerPutAnnualWorkPlan(t, 2, map); })
                .put(u"/owner/annual-work-plan/2"_s)
                .json(map),
            Row("ownerDeleteAnnualWorkPlan", [=](Api &a) { return a.ownerDeleteAnnualWorkPlan(t, 2); })
                .del(u"/owner/annual-work-plan/2"_s),
            Row("ownerGetAnnualWorkPlanTemplates", [=](Api &a) { return a.ownerGetAnnualWorkPlanTemplates(t); })
                .get(u"/owner/annual-work-plan/templates"_s),
            Row("ownerImportAnnualWorkPlan", [=](Api &a) { return a.ownerImportAnnualWorkPlan(t, 2, map); })
                .post(u"/owner/annual-work-plan/2/import"_s)
                .json(map),
            Row("ownerImportAnnualWorkPlanDocx",
                [=](Api &a) { return a.ownerImportAnnualWorkPlanDocx(t, 2, u"UEsDBA=="_s); })
                .post(u"/owner/annual-work-plan/2/import-docx"_s)
                .json(QJsonObject{{u"docx_base64"_s, u"UEsDBA=="_s}}),
            Row("ownerExportAnnualWorkPlan", [=](Api &a) { return a.ownerExportAnnualWorkPlan(t, 2, u"pdf"_s); })
                .get(u"/owner/annual-work-plan/2/export"_s, {{u"format"_s, u"pdf"_s}}),

            // Classes.
            Row("ownerGetClasses", [=](Api &a) { return a.ownerGetClasses(t); }).get(u"/owner/classes"_s),
            Row("ownerDeleteClass", [=](Api &a) { return a.ownerDeleteClass(t, 9); }).del(u"/owner/classes/9"_s),
        };
    }

private Q_SLOTS:
    void table_data() { addRows(rows()); }
    void table() { runRow(fx, rows()); }

    // Gives each call its own limit in milliseconds: two minutes for generating, one minute for
    // copying.
    void longRequestsWaitLonger_data()
    {
        // Column names and types must agree with the QFETCH lines in the test below, because Qt
        // Test looks the values up by name and checks their type.
        QTest::addColumn<bool>("generate");
        QTest::addColumn<qint64>("limitMs");
        // The explicit qint64 is needed: a plain literal is an int, which Qt Test rejects for a
        // qint64 column.
        QTest::newRow("generate a week") << true << qint64(120'000);
        QTest::newRow("copy a week") << false << qint64(60'000);
    }

    // Generating or copying a week waits its own limit for the reply, each
    // attempt alike, and a time-out is retried like any other.
    void longRequestsWaitLonger()
    {
        QFETCH(bool, generate);
        QFETCH(qint64, limitMs);
        FakeClock &clock = fx.clock;
        // Declared before the pending task so that it outlives the coroutine that is working on
        // it.
        Api api;
        // Earlier tests share this server, and the counts below start from one request.
        fx.server.clearRequests();
        // Four silent replies cover the first attempt and its three retries.
        fx.server.enqueue(CannedReply::neverAnswer(), 4);
        // The clock keeps the waits of earlier tests as well, so their number is noted and skipped
        // in the final comparison.
        const qsizetype slept = clock.sleeps().size();
        // Sleeps may already be pending on the shared clock, so a retry wait is recognised as one
        // more than this number.
        const int sleeping = clock.pendingSleeps();

        // Only the chosen branch is evaluated, so a single call is in flight. It is left
        // unfinished here while the loop moves the clock.
        QCoro::Task<CallOutcome> pending = generate
            ? outcomeAsync(api.ownerGenerateSchedule(kTestToken, QJsonObject(), u"2026-12-13"_s))
            : outcomeAsync(api.ownerCopyScheduleFromWeek(kTestToken, QString(), u"2026-12-13"_s));

        // Waits in milliseconds after the first, second and third time-out. With generating, the
        // fake time adds up to 4 × 120,000 + 5,600 = 485,600 ms.
        const qint64 retryWaits[] = {600, 1500, 3500};
        for (int attempt = 0; attempt < 4; ++attempt) {
            QTRY_COMPARE(fx.server.count(), attempt + 1);
            QTest::qWait(30); // let the client see its request out
            // Stops one millisecond short of the limit, at 119,999 for generating, to show that
            // the call does not give up early.
            clock.advance(limitMs - 1);
            // Real time passes here so that the event loop could deliver a time-out that came too
            // soon.
            QTest::qWait(30);
            QVERIFY2(!pending.isReady(), "ended before its limit");
            // A premature retry would show up as an extra request.
            QCOMPARE(fx.server.count(), attempt + 1);
            // The last millisecond completes the limit and lets the attempt time out.
            clock.advance(1);
            // The fourth time-out is final, so no retry wait follows it.
            if (attempt < 3) {
                // The retry wait must have begun before the clock moves on; otherwise the advance
                // would be spent before there was a sleep to end.
                QTRY_COMPARE(clock.pendingSleeps(), sleeping + 1);
                clock.advance(retryWaits[attempt]);
            }
        }
        QTRY_VERIFY(pending.isReady());
        // Compares everything slept since the start of this test, so a missing, extra or reordered
        // wait fails. The parentheses keep the commas of the list from splitting the macro's
        // arguments.
        QCOMPARE(clock.sleeps().mid(slept), (QList<qint64>{600, 1500, 3500}));
        // The task is moved into finish() and must not be used afterwards. Running out of retries
        // is reported as a communication failure.
        QVERIFY(matches(finish(std::move(pending)), appError(kCommunicationFailure)));
    }
};

NUVELA_TEST_GUILESS_MAIN(TestEndpointsOwnerPlanning)
} // namespace endpoints_owner_planning_test
#include "tst_endpoints_owner_planning.moc"
