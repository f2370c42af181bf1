#pragma once

#include "services/api/api_core.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace nuvela {

class OwnerPeopleEndpoints;

// What a report export needs besides its type; each part may be absent.
struct ReportExportOptions {
    std::optional<qint64> classId;
    std::optional<QString> endDate;
    std::optional<int> month;
    std::optional<QString> personType;
    std::optional<QString> startDate;
    std::optional<QString> status;
    std::optional<int> year;
};

// The owner's monthly work-hours approval of a staff member (timesheet,
// draft, the staff member's and the manager's signatures, the accountant),
// the month board with its bulk operations, and the owner's reports with
// their exports.
//
// Every method takes the session token first. Months are a year (four
// digits) and a month (1 to 12); date ranges are "YYYY-MM-DD" texts.
class WorkHoursEndpoints : public virtual ApiCore {
public:
    WorkHoursEndpoints();
    ~WorkHoursEndpoints() override;

    // One staff member's month (failures other than the transport's pass on
    // unchanged).
    QCoro::Task<QJsonObject> ownerGetEmployeeTimesheet(QString token, qint64 employeeId, int year, int month);
    QCoro::Task<QJsonObject> ownerSaveEmployeeTimesheet(QString token, qint64 employeeId, QList<QJsonObject> rows);
    QCoro::Task<QJsonObject> ownerGetWorkHoursApproval(QString token, qint64 employeeId, int year, int month);
    QCoro::Task<QJsonObject> ownerSaveWorkHoursDraft(QString token, qint64 employeeId, int year, int month,
                                                     QList<QJsonObject> rows);
    // Channels are sent only when there are some; the overrides only when
    // given and not empty.
    QCoro::Task<QJsonObject> ownerSendWorkHoursForApproval(QString token, qint64 employeeId, int year, int month,
                                                           QStringList channels,
                                                           std::optional<QString> overrideEmail = std::nullopt,
                                                           std::optional<QString> overridePhone = std::nullopt);
    QCoro::Task<QJsonObject> ownerSignWorkHours(QString token, qint64 employeeId, int year, int month);
    QCoro::Task<QJsonObject> ownerSendWorkHoursToAccountant(QString token, qint64 employeeId, int year, int month);

    // The month board of all staff members.
    QCoro::Task<QJsonObject> ownerGetWorkHoursMonthBoard(QString token, int year, int month);
    QCoro::Task<QJsonObject> ownerWorkHoursBulkSendToAccountant(QString token, int year, int month,
                                                                QList<qint64> employeeIds);
    // Sends by push, SMS and e-mail.
    QCoro::Task<QJsonObject> ownerWorkHoursBatchSend(QString token, int year, int month, QList<qint64> employeeIds);

    // Reports.
    QCoro::Task<QJsonObject> ownerGetAttendanceAnomalies(QString token, QString startDate, QString endDate);
    // `employee_id` only for an id above 0.
    QCoro::Task<QJsonObject> ownerGetWorkHoursVariance(QString token, int year, int month,
                                                       std::optional<qint64> employeeId = std::nullopt);
    QCoro::Task<QJsonObject> ownerGetEmployeesReport(QString token, int year, int month);
    QCoro::Task<QJsonObject> ownerGetAttendanceReport(QString token, QString startDate, QString endDate,
                                                      std::optional<qint64> classId = std::nullopt,
                                                      std::optional<QString> personType = std::nullopt);
    QCoro::Task<QJsonObject> ownerGetFinancialReport(QString token, int year, int month);
    QCoro::Task<QJsonObject> ownerExportFinancialReport(QString token, int year, int month);
    // reportType: "lateness", "absences", "sick" or "comparison".
    QCoro::Task<QJsonObject> getManagementReport(QString token, QString fromDate, QString reportType, QString toDate);
    QCoro::Task<QJsonObject> exportManagementReport(QString token, QString fromDate, QString reportType,
                                                    QString toDate);

    // The accountant report; where the backend has none (HTTP 404) it is
    // built from the employees report of the month.
    QCoro::Task<QJsonObject> getAccountantReport(QString token, int year, int month, QString reportType);
    // Where the backend has no accountant export (HTTP 404), the employees
    // export of the month in its own default format.
    QCoro::Task<QJsonObject> exportAccountantReport(QString token, QString format, int year, int month,
                                                    QString type = QStringLiteral("summary"));

    // Hands the export to the method of the report type once the period it
    // needs is there; otherwise fails before any request.
    QCoro::Task<QJsonObject> exportReport(QString token, QString reportType, ReportExportOptions options = {});

    // The accountant report object built from an employees report.
    static QJsonObject buildAccountantReportFromEmployees(const QJsonObject &employeesReport,
                                                          const QString &reportType);

private:
    // The exports of the owner's people family, reached on this same
    // client when it is an ApiService, else on a client of its own.
    OwnerPeopleEndpoints &peopleExports();
    std::unique_ptr<OwnerPeopleEndpoints> m_ownPeopleExports;
};

} // namespace nuvela
