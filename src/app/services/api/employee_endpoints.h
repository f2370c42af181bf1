#pragma once

#include "services/api/api_core.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela {

// The signed-in staff member's own operations, all under /employee.
class EmployeeEndpoints : public virtual ApiCore {
public:
    QCoro::Task<QJsonObject> getMyData(QString token);
    // Sends only the fields given; an empty text is sent as it is.
    QCoro::Task<QJsonObject> updateEmployeeProfile(QString token, std::optional<QString> address = std::nullopt,
                                                   std::optional<QString> city = std::nullopt,
                                                   std::optional<QString> email = std::nullopt,
                                                   std::optional<QString> phone = std::nullopt,
                                                   std::optional<QString> phoneSecondary = std::nullopt,
                                                   std::optional<QString> phoneCode = std::nullopt);
    QCoro::Task<QJsonObject> uploadEmployeeProfilePhoto(QString token, QString imagePath);
    QCoro::Task<> updateGpsConsent(QString token, bool consent);

    QCoro::Task<QJsonObject> employeeClockIn(QString token, std::optional<double> accuracy = std::nullopt,
                                             std::optional<double> latitude = std::nullopt,
                                             std::optional<double> longitude = std::nullopt, bool force = false,
                                             std::optional<QString> forceReason = std::nullopt);
    QCoro::Task<QJsonObject> employeeClockOut(QString token, std::optional<double> accuracy = std::nullopt,
                                              std::optional<double> latitude = std::nullopt,
                                              std::optional<double> longitude = std::nullopt,
                                              bool confirmUnderstaffed = false);

    // {start, end, auto_clock_out, weekly_schedule}. Never fails: any
    // failure gives the day from 07:00 to 17:00.
    QCoro::Task<QJsonObject> getEmployeeWorkHoursFrame(QString token);
    static QJsonObject defaultWorkHoursFrame();

    QCoro::Task<QJsonObject> getAttendanceHistory(QString token, int month, int year);
    // Up to five entries; an unsuccessful reply gives none.
    QCoro::Task<QList<QJsonObject>> getRecentActivity(QString token);
    QCoro::Task<QList<QJsonObject>> employeeGetWaitingAtGate(QString token);

    QCoro::Task<QJsonObject> getMonthlyReport(QString token, int year, int month);
    QCoro::Task<> approveMonthlyReport(QString token, int year, int month);
    QCoro::Task<> disputeMonthlyReport(QString token, int year, int month, QString message);
    QCoro::Task<QJsonObject> employeeGetWorkHoursApproval(QString token, int year, int month);
    QCoro::Task<QJsonObject> employeeSignWorkHours(QString token, int year, int month);

    QCoro::Task<QJsonObject> getLeaveBalance(QString token);
    // The new request's id.
    QCoro::Task<qint64> submitLeaveRequest(QString token, QString endDate, QString leaveType, QString reason,
                                           QString startDate);

    QCoro::Task<QJsonObject> getInternalMessages(QString token);
    QCoro::Task<> markMessageRead(QString token, qint64 messageId);
    // The new message's id, 0 when the reply names none.
    QCoro::Task<qint64> sendInternalMessage(QString token, QString content);
    // The new report's id. A child id of 0 or less and an empty channel
    // list are not sent.
    QCoro::Task<qint64> submitIncidentReport(QString token, QStringList channels, std::optional<qint64> childId,
                                             QString description, QString incidentType);

    // A reply without a body gives {}; failures other than transport
    // failures reach the caller unchanged.
    QCoro::Task<QJsonObject> getEmployeeUnifiedJournal(QString token, QString dateFrom, QString dateTo,
                                                       QString listOrder = QStringLiteral("oldest_first"));
    QCoro::Task<QJsonObject> getEmployeeCalendarEvents(QString token, int month, int year);
};

} // namespace nuvela
