/*
 * Sends a clock-in or clock-out, sorts the backend's answer and turns to the screen when a person
 * has to decide. A refused clock-in takes one of three ways: reason, confirmation and a forced
 * resend; the verified route; or a report followed by the error. A clock-out has only the
 * understaffing warning and the report. Since the screen may close during an await, its visibility
 * is checked again before a dialog or page is opened.
 */
#include "services/attendance/employee_schedule_clock_in.h"

#include "services/api_service.h"
#include "utils/errors.h"
#include "utils/json_readers.h"
#include "utils/reply_members.h"

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kClockInNotRecorded = u"הכניסה לא נרשמה"_s;
const QString kClockOutNotRecorded = u"היציאה לא נרשמה"_s;

// One client-diagnostic report of a refusal, awaited; its own failures are
// swallowed by the client.
QCoro::Task<> report(ApiService &api, QString token, QString context, const NuvelaApiException &error)
{
    co_await api.reportClientDiagnostic(token, context, error.code, error.message());
}

// A value read as a whole number, 0 for anything that is not one.
qint64 wholeOrZero(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // 3.0 gives 3, while 2.5 gives 0 because the whole number read from it does not equal it. The
    // text "3" has already returned 0 above.
    const qint64 whole = value.toInteger();
    return double(whole) == number ? whole : 0;
}

} // namespace

std::optional<UnderstaffedWarning> UnderstaffedWarning::fromReply(const QJsonObject &reply)
{
    const QJsonValue value = reply.value(u"understaffed_warning"_s);
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    UnderstaffedWarning warning;
    // Text, numbers and booleans are turned into text; a missing or null name, a list or an object
    // leaves the class name empty.
    const QJsonValue name = o.value(u"class_name"_s);
    if (name.isString())
        warning.className = name.toString();
    else if (name.isDouble())
        warning.className = QString::number(name.toDouble());
    else if (name.isBool())
        warning.className = name.toBool() ? u"true"_s : u"false"_s;
    warning.required = wholeOrZero(o.value(u"required"_s));
    warning.willBe = wholeOrZero(o.value(u"will_be"_s));
    return warning;
}

QString UnderstaffedWarning::text() const
{
    return u"בכיתת "_s + className + u" נדרשים "_s + QString::number(required)
        + u" אנשי צוות לפי חוק הפיקוח. אם תצא/י כעת — יישארו רק "_s + QString::number(willBe) + u"."_s;
}

bool isNotOnScheduleConflict(const NuvelaApiException &error)
{
    // This code decides alone, whatever the status; the wording below counts only for a 409.
    if (error.code == u"not_on_schedule")
        return true;
    if (error.statusCode != 409)
        return false;
    const QString &message = error.message();
    // The first fragment is a stem without its ending, so it also matches forms such as "משובצת".
    if (message.contains(u"משובצ"_s) || message.contains(u"סידור העבודה"_s))
        return true;
    // The single word "סידור" is a weaker sign than the phrases above, so it needs the code
    // "conflict" as well.
    return error.code == u"conflict" && message.contains(u"סידור"_s);
}

bool responseNeedsScheduleApproval(const QJsonValue &reply)
{
    if (!reply.isObject())
        return false;
    return strictFlag(reply.toObject().value(u"pending_schedule_approval_required"_s));
}

QCoro::Task<EmployeeScheduleClockInResult> employeeClockInRespectingSchedule(ClockConversation &screen, ApiService &api,
                                                                             QString token)
{
    const EmployeeScheduleClockInResult none;
    if (!screen.isShown())
        co_return none;

    std::optional<NuvelaApiException> refusal;
    try {
        // The check stands before the co_return, so a request that went through but was declined
        // does not count as recorded.
        refuseDeclinedReply(co_await api.employeeClockIn(token), kClockInNotRecorded);
        co_return EmployeeScheduleClockInResult{true, false};
    } catch (const NuvelaApiException &error) {
        // Copied out because C++ allows no co_await inside a catch block; the dialogs and the
        // report have to wait until the handler is left.
        refusal = error;
    }
    // Any other error has left this function unchanged, unreported.

    if (isNotOnScheduleConflict(*refusal)) {
        if (!screen.isShown())
            co_return none;
        const std::optional<QString> reason = co_await screen.chooseUnscheduledReason();
        // The dialog may have stayed open for long, so the screen is checked again. Cancelling
        // ends as "not clocked in" without an error.
        if (!reason || !screen.isShown())
            co_return none;
        const bool confirmed = co_await screen.confirmUnscheduled(*reason);
        if (!confirmed)
            co_return none;
        std::optional<NuvelaApiException> forcedRefusal;
        try {
            const QJsonObject reply =
                co_await api.employeeClockIn(token, std::nullopt, std::nullopt, std::nullopt, true, *reason);
            refuseDeclinedReply(reply, kClockInNotRecorded);
            // Only "schedule_missing" can leave an approval pending; for "employee_mistake" the
            // result stays false even if the reply carries the flag.
            const bool pending = *reason == kReasonScheduleMissing && responseNeedsScheduleApproval(reply);
            co_return EmployeeScheduleClockInResult{true, pending};
        } catch (const NuvelaApiException &error) {
            forcedRefusal = error;
        }
        // The forced attempt has its own diagnostic context. Its refusal is thrown here and is not
        // sorted again by the branches below.
        co_await report(api, token, QString::fromUtf16(kDiagClockInForce), *forcedRefusal);
        throw *forcedRefusal;
    }

    if (refusal->code == u"hardened_required") {
        if (!screen.isShown())
            co_return none;
        // The route's answer is the result: false means that no arrival was recorded, and no error
        // is thrown for it.
        const bool recorded = co_await screen.openVerifiedClockIn();
        co_return EmployeeScheduleClockInResult{recorded, false};
    }

    // Reached by refusals that are neither a schedule conflict nor a demand for verification.
    co_await report(api, token, QString::fromUtf16(kDiagClockIn), *refusal);
    throw *refusal;
}

QCoro::Task<bool> employeeClockOutRespectingGps(ClockConversation &screen, ApiService &api, QString token,
                                                bool confirmUnderstaffed)
{
    std::optional<NuvelaApiException> refusal;
    try {
        const QJsonObject reply =
            co_await api.employeeClockOut(token, std::nullopt, std::nullopt, std::nullopt, confirmUnderstaffed);
        const std::optional<UnderstaffedWarning> warning = UnderstaffedWarning::fromReply(reply);
        // Looked at before the declined check, since a reply that carries the warning and also
        // declines would otherwise throw instead of showing it. With the screen gone, the reply
        // goes through that check like any other. The reply alone decides here;
        // `confirmUnderstaffed` is only passed on to the backend.
        if (warning && screen.isShown()) {
            co_await screen.showUnderstaffedWarning(*warning);
            co_return false;
        }
        // The warning aside, a reply that declines the clock-out recorded nothing.
        refuseDeclinedReply(reply, kClockOutNotRecorded);
        co_return true;
    } catch (const NuvelaApiException &error) {
        refusal = error;
    }
    // As in the clock-in, the report is awaited first and the caller then gets the original
    // refusal.
    co_await report(api, token, QString::fromUtf16(kDiagClockOut), *refusal);
    throw *refusal;
}

} // namespace nuvela
