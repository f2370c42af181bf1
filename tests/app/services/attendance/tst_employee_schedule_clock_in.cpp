// The schedule-aware clock-in and clock-out: which refusals are schedule
// conflicts, the forced resend and its body, pending approval, the verified
// route, the diagnostics and the understaffing warning.

#include "services/api/api_core.h"
#include "services/api_service.h"
#include "services/attendance/employee_schedule_clock_in.h"
#include "utils/errors.h"

#include "support/api_test_fixture.h"
#include "support/test_main.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Answers the questions as scripted and keeps what it was asked.
class ScriptedConversation final : public ClockConversation {
public:
    // Screen state and scripted answers. The defaults describe a visible screen whose user cancels
    // the reason dialog, would confirm if asked, and leaves the verified route without recording,
    // so a test sets just what differs.
    bool shown = true;
    // Empty stands for a cancelled reason dialog; a set value is the reason that must reach both
    // the confirmation and the forced request.
    std::optional<QString> reason;
    bool confirm = true;
    bool verifiedRecords = false;
    int reasonAsked = 0;
    QStringList confirmAsked;
    int verifiedOpened = 0;
    QList<UnderstaffedWarning> warnings;

    bool isShown() const override { return shown; }
    // Counts the call before answering, so a test can tell "never asked" from "asked and
    // cancelled", which the returned value alone would not show.
    QCoro::Task<std::optional<QString>> chooseUnscheduledReason() override
    {
        ++reasonAsked;
        const std::optional<QString> answer = reason;
        co_return answer;
    }
    // Keeps the reason it was given, which proves that the choice from the first dialog is carried
    // into the second. The list also shows how often it was asked.
    QCoro::Task<bool> confirmUnscheduled(QString chosen) override
    {
        confirmAsked.append(chosen);
        const bool answer = confirm;
        co_return answer;
    }
    // The returned flag becomes the clock-in result: true means the verified route recorded the
    // arrival itself.
    QCoro::Task<bool> openVerifiedClockIn() override
    {
        ++verifiedOpened;
        const bool answer = verifiedRecords;
        co_return answer;
    }
    // The co_return makes this body a coroutine; without it the function would have to return a
    // task object of its own.
    QCoro::Task<> showUnderstaffedWarning(UnderstaffedWarning warning) override
    {
        warnings.append(warning);
        co_return;
    }
};

// Builds a refusal in the server's error shape, with the status both on the reply and under
// data.status. An empty code leaves the key out altogether, which is a different case from a code
// that is present but unknown.
CannedReply refusal(int status, const QString &code, const QString &message)
{
    QJsonObject body{{u"message"_s, message}, {u"data"_s, QJsonObject{{u"status"_s, status}}}};
    if (!code.isEmpty())
        body.insert(u"code"_s, code);
    return CannedReply::json(status, body);
}

// The same sentence is a schedule conflict or not depending on what surrounds it: with 409 and no
// code it is one, with 409 and another code or with 400 it is not. Rewording it can change which
// rows match.
const QString kScheduleMessage = u"אין לך משמרת לפי סידור היום"_s;

} // namespace

// Each test queues the server's replies in the order the requests will come, runs one flow to its
// end, then checks three things: the outcome, what the scripted screen was asked, and what the
// server received. Diagnostics arrive at the same server as ordinary requests, so they count
// towards its total.
class TstEmployeeScheduleClockIn : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestFixture> fx;
    // Declared after the fixture, so it is destroyed before it even when cleanup() has not run.
    std::unique_ptr<ApiService> api;

    int diagnostics() const { return fx->server.countFor(u"/client-diagnostic"_s); }
    // Searches from the newest request back, since a diagnostic need not be the last one sent.
    // With none found it returns an empty object, so a comparison with an expected context fails
    // instead of crashing.
    QJsonObject lastDiagnostic() const
    {
        for (int i = fx->server.count() - 1; i >= 0; --i) {
            if (fx->server.at(i).apiPath() == u"/client-diagnostic")
                return fx->server.at(i).json.toObject();
        }
        return {};
    }

private Q_SLOTS:
    // Qt Test runs this before every data row as well as every plain test, so queued replies and
    // recorded requests never leak from one row into the next.
    void init()
    {
        fx = std::make_unique<ApiTestFixture>();
        api = std::make_unique<ApiService>();
    }
    void cleanup()
    {
        // The service goes first, while the fixture it was created under still exists; this is the
        // reverse of init().
        api.reset();
        fx.reset();
    }

    void scheduleConflictTest_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("conflict");
        // The code decides alone here: neither the status 400 nor the message "x" points to a
        // schedule.
        QTest::newRow("code not_on_schedule") << 400 << u"not_on_schedule"_s << u"x"_s << true;
        QTest::newRow("409 names a slot") << 409 << u"other"_s << u"לא משובצת היום"_s << true;
        QTest::newRow("409 names the work schedule") << 409 << u"other"_s << u"לפי סידור העבודה"_s << true;
        QTest::newRow("409 conflict names the schedule") << 409 << QString() << kScheduleMessage << true;
        // Differs from the row above only in having a code. A general mention of the schedule
        // counts when the 409 carries no code of its own, while the two wordings in the earlier
        // "other" rows count in spite of one.
        QTest::newRow("409 other code, schedule only") << 409 << u"other"_s << kScheduleMessage << false;
        QTest::newRow("same refusal with 400") << 400 << u"conflict"_s << kScheduleMessage << false;
        QTest::newRow("409 without the schedule") << 409 << QString() << u"כבר נרשמה כניסה"_s << false;
    }
    void scheduleConflictTest()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(bool, conflict);
        fx->server.enqueue(refusal(status, code, message));
        // The refusal passes through the real service, so the exception under test is built from a
        // reply and not by hand.
        auto out = runTask(api->employeeClockIn(u"tok"_s));
        const auto *error = out.errorAs<NuvelaApiException>();
        QVERIFY(error);
        QCOMPARE(isNotOnScheduleConflict(*error), conflict);
    }

    // The flag counts as set for the number 1 and the text "1", but not for the text "true". With
    // the reason employee_mistake even a set flag is ignored.
    void conflictForcesWithTheReason_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QJsonValue>("pendingFlag");
        QTest::addColumn<bool>("pending");
        QTest::newRow("missing, text 1") << u"schedule_missing"_s << QJsonValue(u"1"_s) << true;
        QTest::newRow("missing, number 1") << u"schedule_missing"_s << QJsonValue(1) << true;
        QTest::newRow("missing, text true") << u"schedule_missing"_s << QJsonValue(u"true"_s) << false;
        QTest::newRow("missing, absent") << u"schedule_missing"_s << QJsonValue() << false;
        QTest::newRow("mistake, whatever the reply") << u"employee_mistake"_s << QJsonValue(1) << false;
    }
    void conflictForcesWithTheReason()
    {
        QFETCH(QString, reason);
        QFETCH(QJsonValue, pendingFlag);
        QFETCH(bool, pending);
        // The order matters: the first reply answers the plain clock-in, the second answers the
        // forced resend.
        fx->server.enqueue(refusal(409, QString(), kScheduleMessage));
        QJsonObject reply{{u"success"_s, true}};
        // A default QJsonValue is null, which the "absent" row uses to leave the key out of the
        // reply.
        if (!pendingFlag.isNull())
            reply.insert(u"pending_schedule_approval_required"_s, pendingFlag);
        fx->server.enqueue(CannedReply::json(200, reply));
        ScriptedConversation screen;
        screen.reason = reason;
        auto out = runTask(employeeClockInRespectingSchedule(screen, *api, u"tok"_s));
        QVERIFY(out.ok());
        QVERIFY(out.value->clockedIn);
        QCOMPARE(out.value->pendingScheduleApproval, pending);
        QCOMPARE(screen.confirmAsked, QStringList{reason});
        // Exactly the plain and the forced request. A diagnostic would make it three.
        QCOMPARE(fx->server.count(), 2);
        // The first attempt must not force anything, so its body is empty. Force and reason appear
        // only after the user has chosen and confirmed.
        QVERIFY(fx->server.at(0).json.toObject().isEmpty());
        QCOMPARE(fx->server.at(1).json.toObject(), (QJsonObject{{u"force"_s, 1}, {u"force_reason"_s, reason}}));
        QCOMPARE(diagnostics(), 0);
    }

    // The two ways to stop between the refusal and the resend, one for each dialog.
    void unresolvedConflictEndsQuietly_data()
    {
        QTest::addColumn<bool>("chooses");
        QTest::addColumn<bool>("confirms");
        QTest::newRow("reason dialog cancelled") << false << true;
        QTest::newRow("confirmation declined") << true << false;
    }
    void unresolvedConflictEndsQuietly()
    {
        QFETCH(bool, chooses);
        QFETCH(bool, confirms);
        fx->server.enqueue(refusal(409, u"not_on_schedule"_s, u"לא משובצ/ת"_s));
        ScriptedConversation screen;
        if (chooses)
            screen.reason = u"schedule_missing"_s;
        screen.confirm = confirms;
        auto out = runTask(employeeClockInRespectingSchedule(screen, *api, u"tok"_s));
        // Giving up is an ordinary result with clockedIn false, not an error. The single request
        // shows that nothing was forced.
        QVERIFY(out.ok());
        QVERIFY(!out.value->clockedIn);
        QCOMPARE(fx->server.count(), 1);
        QCOMPARE(diagnostics(), 0);
    }

    // A refusal of the forced request does not start the dialogs again: the reason is asked once,
    // the second error reaches the caller, and the diagnostic carries its own context to tell it
    // from a refused first attempt.
    void refusedForcedClockInIsReportedAndThrown()
    {
        fx->server.enqueue(refusal(409, u"not_on_schedule"_s, u"לא משובצ/ת"_s));
        fx->server.enqueue(refusal(403, u"forbidden_force"_s, u"אין הרשאה לכניסה כפויה"_s));
        ScriptedConversation screen;
        screen.reason = u"employee_mistake"_s;
        auto out = runTask(employeeClockInRespectingSchedule(screen, *api, u"tok"_s));
        QCOMPARE(out.errorAs<NuvelaApiException>()->code, u"forbidden_force"_s);
        QCOMPARE(screen.reasonAsked, 1);
        QCOMPARE(lastDiagnostic().value(u"context"_s).toString(), u"employee_clock_in_force"_s);
    }

    void otherRefusalIsReportedThenThrown()
    {
        // The text is that of a schedule conflict, but status 400 with the code "conflict" does
        // not qualify, so no dialog opens and the error is reported and thrown.
        fx->server.enqueue(refusal(400, u"conflict"_s, kScheduleMessage));
        ScriptedConversation screen;
        auto out = runTask(employeeClockInRespectingSchedule(screen, *api, u"tok"_s));
        QCOMPARE(out.errorAs<NuvelaApiException>()->code, u"conflict"_s);
        QCOMPARE(screen.reasonAsked, 0);
        const QJsonObject report = lastDiagnostic();
        // Compares the whole object, so an extra field in the report fails the test as surely as a
        // missing one.
        QCOMPARE(report,
                 (QJsonObject{{u"context"_s, u"employee_clock_in"_s},
                              {u"severity"_s, u"error"_s},
                              {u"error_code"_s, u"conflict"_s},
                              {u"message"_s, kScheduleMessage}}));
    }

    // An HTML page with status 500 is not an API refusal. The error still reaches the caller, but
    // as another type than NuvelaApiException, and no diagnostic is sent for it.
    void transportFailureIsNotReported()
    {
        fx->server.enqueue(CannedReply::text(500, "<html>oops</html>", "text/html"));
        ScriptedConversation screen;
        auto out = runTask(employeeClockInRespectingSchedule(screen, *api, u"tok"_s), fx->clock);
        QVERIFY(out.error);
        QVERIFY(!out.errorAs<NuvelaApiException>());
        QCOMPARE(diagnostics(), 0);
    }

    void hardenedRequiredOpensTheVerifiedRoute_data()
    {
        QTest::addColumn<bool>("records");
        QTest::newRow("route recorded") << true;
        QTest::newRow("route left") << false;
    }
    // This code is neither thrown nor reported: the flow opens the verified route once and passes
    // on its answer, so leaving the route ends as "not clocked in" without an error.
    void hardenedRequiredOpensTheVerifiedRoute()
    {
        QFETCH(bool, records);
        fx->server.enqueue(refusal(403, u"hardened_required"_s, u"נדרש מסלול מאומת"_s));
        ScriptedConversation screen;
        screen.verifiedRecords = records;
        auto out = runTask(employeeClockInRespectingSchedule(screen, *api, u"tok"_s));
        QVERIFY(out.ok());
        QCOMPARE(out.value->clockedIn, records);
        QCOMPARE(screen.verifiedOpened, 1);
        QCOMPARE(diagnostics(), 0);
    }

    // No reply is queued because a screen that is already gone must stop the flow before its first
    // request.
    void goneScreenSendsNothing()
    {
        ScriptedConversation screen;
        screen.shown = false;
        auto out = runTask(employeeClockInRespectingSchedule(screen, *api, u"tok"_s));
        QVERIFY(out.ok());
        QVERIFY(!out.value->clockedIn);
        QCOMPARE(fx->server.count(), 0);
    }

    void clockOutWarning_data()
    {
        QTest::addColumn<QJsonValue>("warning");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<QString>("text");
        QTest::newRow("object") << QJsonValue(
            QJsonObject{{u"class_name"_s, u"החצבים"_s}, {u"required"_s, 2}, {u"will_be"_s, 1}})
                                << false
                                << u"בכיתת החצבים נדרשים 2 אנשי צוות לפי חוק הפיקוח. אם תצא/י כעת — יישארו רק 1."_s;
        // Numbers must be whole JSON numbers: the text "3" and the fraction 1.5 both read as 0,
        // while a numeric class name is still shown as "7". The malformed warning still holds back
        // the clock-out.
        QTest::newRow("required as text")
            << QJsonValue(QJsonObject{{u"class_name"_s, 7}, {u"required"_s, u"3"_s}, {u"will_be"_s, 1.5}}) << false
            << u"בכיתת 7 נדרשים 0 אנשי צוות לפי חוק הפיקוח. אם תצא/י כעת — יישארו רק 0."_s;
        // Only an object counts as a warning. A list or a text under the same key leaves the
        // clock-out recorded.
        QTest::newRow("a list is no warning") << QJsonValue(QJsonArray{1}) << true << QString();
        QTest::newRow("a text is no warning") << QJsonValue(u"warn"_s) << true << QString();
    }
    void clockOutWarning()
    {
        QFETCH(QJsonValue, warning);
        QFETCH(bool, recorded);
        QFETCH(QString, text);
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"understaffed_warning"_s, warning}}));
        ScriptedConversation screen;
        auto out = runTask(employeeClockOutRespectingGps(screen, *api, u"tok"_s, false));
        QVERIFY(out.ok());
        // Status 200 does not settle it: the value is false when the reply carries a warning,
        // since the clock-out then still waits for confirmation.
        QCOMPARE(*out.value, recorded);
        QCOMPARE(screen.warnings.size(), recorded ? 0 : 1);
        if (!recorded)
            QCOMPARE(screen.warnings.first().text(), text);
        QVERIFY(fx->server.last().json.toObject().isEmpty());
    }

    // The last argument is the user's consent to leave the class understaffed. It adds
    // confirm_understaffed to the body, which the unconfirmed call leaves empty.
    void confirmedClockOutSendsTheConfirmation()
    {
        fx->server.enqueue(CannedReply::json(200, QJsonObject{{u"success"_s, true}}));
        ScriptedConversation screen;
        auto out = runTask(employeeClockOutRespectingGps(screen, *api, u"tok"_s, true));
        QVERIFY(out.ok() && *out.value);
        QCOMPARE(fx->server.last().json.toObject(), (QJsonObject{{u"confirm_understaffed"_s, 1}}));
    }

    // Clock-out refusals follow the same pattern as clock-in ones, reported first and then thrown,
    // under their own context.
    void refusedClockOutIsReported()
    {
        fx->server.enqueue(refusal(409, u"not_clocked_in"_s, u"לא נרשמה כניסה היום."_s));
        ScriptedConversation screen;
        auto out = runTask(employeeClockOutRespectingGps(screen, *api, u"tok"_s, false));
        QCOMPARE(out.errorAs<NuvelaApiException>()->code, u"not_clocked_in"_s);
        QCOMPARE(lastDiagnostic().value(u"context"_s).toString(), u"employee_clock_out"_s);
    }
};

// The class is declared in a source file, so the moc output has to be included after it for the
// Q_OBJECT code to be built.
NUVELA_TEST_GUILESS_MAIN(TstEmployeeScheduleClockIn)
#include "tst_employee_schedule_clock_in.moc"
