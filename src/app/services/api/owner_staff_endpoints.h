#pragma once

#include "services/api/api_core.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela {

// The owner's staff administration: staff records with their documents,
// photo, holiday profile and travel distance, the spreadsheet import, the
// street search and suggested employee number of the staff form,
// invitations, leave requests, lockout release, children's medical
// documents and the change requests of registered details.
//
// Every method takes the session token first.
class OwnerStaffEndpoints : public virtual ApiCore {
public:
    // Medical documents waiting for verification (the reply's `documents`).
    QCoro::Task<QList<QJsonObject>> ownerGetPendingMedicalDocuments(QString token);
    QCoro::Task<QJsonObject> ownerVerifyMedicalDocument(QString token, qint64 documentId, bool approve);

    // The street names (texts only) the backend suggests for the typed part;
    // never fails: any failure gives an empty list.
    QCoro::Task<QStringList> ownerSearchStreets(QString token, QString city, QString typed);
    QCoro::Task<QJsonObject> ownerSuggestEmpNumber(QString token);

    // Change requests of registered details. `otp` is sent only when given
    // and not empty.
    QCoro::Task<QJsonObject> ownerCreateChangeRequest(QString token, QJsonObject changes,
                                                      std::optional<QString> otp = std::nullopt);
    QCoro::Task<QJsonObject> ownerSendChangeRequestOtp(QString token, QJsonObject changes);
    // The pending requests; a reply of the wrong shape gives an empty list.
    QCoro::Task<QList<QJsonObject>> ownerListChangeRequests(QString token);

    // Staff records.
    QCoro::Task<QJsonObject> ownerGetEmployeeDocuments(QString token, qint64 employeeId);
    QCoro::Task<QJsonObject> ownerUploadEmployeeDocument(QString token, qint64 employeeId, QString filePath,
                                                         QString documentType,
                                                         std::optional<QString> expiryDate = std::nullopt);
    QCoro::Task<QJsonObject> uploadEmployeePhoto(QString token, qint64 employeeId, QString photoPath);
    QCoro::Task<QJsonObject> ownerAddEmployee(QString token, QJsonObject employee);
    QCoro::Task<QJsonObject> ownerGetEmployeeHolidayProfile(QString token, qint64 employeeId);
    QCoro::Task<QJsonObject> ownerUpdateEmployeeHolidayProfile(QString token, qint64 employeeId, QJsonObject profile);
    // The four address texts are always sent, empty ones included.
    QCoro::Task<QJsonObject> ownerComputeTravelDistance(QString token, QString address, QString houseNumber,
                                                        QString street, QString city,
                                                        std::optional<qint64> employeeId = std::nullopt);
    // Up to 300 seconds to send and to receive.
    QCoro::Task<QJsonObject> ownerImportEmployeesExcel(QString token, QString filePath, bool flexible);

    // Invitations.
    QCoro::Task<QJsonObject> ownerResolveInvitation(QString token, qint64 invitationId, QString resolution);
    QCoro::Task<QJsonObject> ownerCancelInvitation(QString token, qint64 invitationId);
    QCoro::Task<QJsonObject> ownerResendInvitation(QString token, qint64 invitationId);

    // Leave requests.
    QCoro::Task<QJsonObject> ownerGetLeaveRequests(QString token);
    QCoro::Task<QJsonObject> ownerUpdateLeaveRequest(QString token, qint64 requestId, QJsonObject changes);

    // Releases a verification lockout; the reply is not read.
    QCoro::Task<> ownerLockoutUnlock(QString token, qint64 lockoutId);
};

} // namespace nuvela
