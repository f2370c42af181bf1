#pragma once

// The staff member's own clock-in and clock-out with the conversations the
// backend's answers call for: a clock-in refused for a missing slot in
// today's work schedule (reason, confirmation, forced resend), the verified
// route the backend may demand, and the understaffing warning of a
// clock-out. Every refusal with a server code that is not resolved here is
// reported to the client diagnostic before it is passed on.
//
// The questions to the staff member and the pages go through a
// ClockConversation, so the decisions run (and are tested) without widgets.
// No location is sent: the backend checks the location itself.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace nuvela {

class ApiService;
class NuvelaApiException;

struct EmployeeScheduleClockInResult {
    bool clockedIn = false;
    bool pendingScheduleApproval = false;
};

// What a clock-out reply's `understaffed_warning` says.
struct UnderstaffedWarning {
    QString className;
    qint64 required = 0;
    qint64 willBe = 0;

    // The warning of a reply: none unless `understaffed_warning` is an object.
    static std::optional<UnderstaffedWarning> fromReply(const QJsonObject &reply);
    // "בכיתת … נדרשים … אנשי צוות לפי חוק הפיקוח. אם תצא/י כעת — יישארו רק …."
    QString text() const;
};

// The values sent as `force_reason`.
inline constexpr char16_t kReasonScheduleMissing[] = u"schedule_missing";
inline constexpr char16_t kReasonEmployeeMistake[] = u"employee_mistake";

// The screen side of a clock conversation.
class ClockConversation {
public:
    virtual ~ClockConversation() = default;
    // Whether the calling screen is still shown.
    virtual bool isShown() const = 0;
    // The reason dialog: the chosen reason, or none when it was cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseUnscheduledReason() = 0;
    // The confirmation for the reason: true for "אשר כניסה".
    virtual QCoro::Task<bool> confirmUnscheduled(QString reason) = 0;
    // Opens the verified route for a clock-in the backend demanded it for;
    // true only when the route recorded the arrival.
    virtual QCoro::Task<bool> openVerifiedClockIn() = 0;
    // Shows the understaffing warning until it is closed.
    virtual QCoro::Task<> showUnderstaffedWarning(UnderstaffedWarning warning) = 0;
};

// Client-diagnostic contexts.
inline constexpr char16_t kDiagClockIn[] = u"employee_clock_in";
inline constexpr char16_t kDiagClockInForce[] = u"employee_clock_in_force";
inline constexpr char16_t kDiagClockOut[] = u"employee_clock_out";

// Whether the refusal means "not in today's schedule".
bool isNotOnScheduleConflict(const NuvelaApiException &error);
// Whether a forced clock-in's reply says a manager must still approve the
// schedule change: true, 1 or "1".
bool responseNeedsScheduleApproval(const QJsonValue &reply);

// The clock-in with its conversations. Throws the error of a failed call
// that is not resolved here (after reporting it when it has a server code),
// and AppException with the reply's message when a reply declines the
// clock-in (`success` there and not true).
QCoro::Task<EmployeeScheduleClockInResult> employeeClockInRespectingSchedule(ClockConversation &screen, ApiService &api,
                                                                             QString token);

// The clock-out: true when recorded; false after the understaffing warning
// was shown (the caller confirms on the next press). Throws like the
// clock-in, a declined reply without a warning included.
QCoro::Task<bool> employeeClockOutRespectingGps(ClockConversation &screen, ApiService &api, QString token,
                                                bool confirmUnderstaffed);

} // namespace nuvela
