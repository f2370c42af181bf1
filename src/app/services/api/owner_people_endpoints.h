#pragma once

#include "services/api/api_core.h"
#include "utils/ordered_json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

// The owner's people and records: children with their parents, attendance,
// QR data and development record, the registration pipeline, staff members
// with the manager's notes, holiday-pay settings and verification lockouts,
// a parent's photo, invitations and the report exports.
//
// Every method takes the session token first. Unless said otherwise the
// decoded reply must be a JSON object and is returned; any other reply is the
// parse failure.
class OwnerPeopleEndpoints : public virtual ApiCore {
public:
    // Children.
    QCoro::Task<QJsonObject> ownerGetChildren(QString token, std::optional<qint64> classId = std::nullopt,
                                              std::optional<QString> status = std::nullopt);
    QCoro::Task<QJsonObject> ownerGetChild(QString token, qint64 childId);
    QCoro::Task<QJsonObject> ownerUpdateChild(QString token, qint64 childId, QJsonObject fields);
    QCoro::Task<QJsonObject> ownerDeleteChild(QString token, qint64 childId);
    QCoro::Task<QJsonObject> ownerUpdateChildAttendance(QString token, qint64 childId, QJsonObject attendance);
    QCoro::Task<QJsonObject> ownerGetChildParents(QString token, qint64 childId);
    QCoro::Task<QJsonObject> getChildQrData(QString token, qint64 childId);
    QCoro::Task<QJsonObject> ownerGetRegisteredChildren(QString token);
    QCoro::Task<QJsonObject> ownerGetChildDevelopment(QString token, qint64 childId);
    QCoro::Task<QJsonObject> ownerUpdateChildDevelopment(QString token, qint64 childId, QJsonObject development);
    // Sends the image as the file field `image`, named by the path's base name.
    QCoro::Task<QJsonObject> ownerUploadParentPhoto(QString token, qint64 parentId, QString imagePath);

    // Staff members.
    QCoro::Task<QJsonObject> ownerGetEmployees(QString token, QString employmentStatus);
    QCoro::Task<QJsonObject> ownerGetEmployee(QString token, qint64 employeeId);
    QCoro::Task<QJsonObject> ownerUpdateEmployee(QString token, qint64 employeeId, QJsonObject fields);
    QCoro::Task<QJsonObject> ownerDeleteEmployee(QString token, qint64 employeeId);
    QCoro::Task<QJsonObject> ownerUpdateEmployeeAttendance(QString token, qint64 employeeId, QJsonObject attendance);
    // `search` is sent trimmed, and only when it is not blank.
    QCoro::Task<QJsonObject> ownerGetEmployeeManagerNotes(QString token, qint64 employeeId,
                                                          std::optional<QString> search = std::nullopt);
    QCoro::Task<QJsonObject> ownerPostEmployeeManagerNote(QString token, QString body, qint64 employeeId);
    // Archives the note; nothing else about it changes.
    QCoro::Task<QJsonObject> ownerPatchEmployeeManagerNote(QString token, qint64 noteId);
    // Lenient: a reply without a body gives an empty object; failures other
    // than the transport's pass on unchanged.
    QCoro::Task<QJsonObject> ownerGetHolidayPaySettings(QString token);
    QCoro::Task<QJsonObject> ownerUpdateHolidayPaySettings(QString token, QJsonObject settings);
    // The objects of the reply's `lockouts` list; a reply that is not an
    // object gives none, elements that are not objects are skipped.
    QCoro::Task<QList<QJsonObject>> ownerLockoutsList(QString token);

    // Invitations (failures other than the transport's pass on unchanged).
    QCoro::Task<QJsonObject> ownerGetInvitations(QString token, std::optional<QString> entityType = std::nullopt,
                                                 std::optional<QString> status = std::nullopt);
    QCoro::Task<QJsonObject> ownerSendInvitation(QString token, OrderedJson invitation);

    // Report exports: the backend's reply object as it came.
    QCoro::Task<QJsonObject> ownerExportEmployeesReport(QString token, int month, int year,
                                                        QString format = QStringLiteral("json"));
    QCoro::Task<QJsonObject> ownerExportAttendanceReport(QString token, QString startDate, QString endDate,
                                                         std::optional<qint64> classId = std::nullopt,
                                                         QString format = QStringLiteral("json"),
                                                         std::optional<QString> personType = std::nullopt);
    QCoro::Task<QJsonObject> ownerExportChildrenReport(QString token, std::optional<qint64> classId, int month,
                                                       std::optional<QString> status, int year);
};

} // namespace nuvela
