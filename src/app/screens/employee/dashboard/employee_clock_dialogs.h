#pragma once

// The dialogs of the staff member's clock-in and clock-out, and the
// conversation that puts them in front of the staff member over the
// dashboard.

#include "services/attendance/employee_schedule_clock_in.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace nuvela {

// "לא משובצ/ת להיום": the chosen reason, none for "ביטול" or a tap outside.
QCoro::Task<std::optional<QString>> showUnscheduledReasonDialog(QWidget *context);
// "לאשר כניסה בכל זאת?": true for "אשר כניסה".
QCoro::Task<bool> showUnscheduledConfirmDialog(QWidget *context, QString reason);
// "הכניסה נרשמה — ממתינים לאישור מנהל/ת", closed only by "הבנתי".
QCoro::Task<> showPendingScheduleApprovalDialog(QWidget *context);
// "יציאה תפגע בתקן הפיקוח", closed by "הבנתי" or a tap outside.
QCoro::Task<> showUnderstaffedWarningDialog(QWidget *context, UnderstaffedWarning warning);

// The conversation over one screen. Keep it in the coroutine frame of the
// clock action: it outlives the screen safely (it only holds a guard).
class ScreenClockConversation final : public ClockConversation {
public:
    // `personName` and `daycareName` are what the verified route shows.
    ScreenClockConversation(QWidget *screen, QString personName, QString daycareName);

    bool isShown() const override;
    QCoro::Task<std::optional<QString>> chooseUnscheduledReason() override;
    QCoro::Task<bool> confirmUnscheduled(QString reason) override;
    QCoro::Task<bool> openVerifiedClockIn() override;
    QCoro::Task<> showUnderstaffedWarning(UnderstaffedWarning warning) override;

private:
    QPointer<QWidget> m_screen;
    QString m_personName;
    QString m_daycareName;
};

} // namespace nuvela
