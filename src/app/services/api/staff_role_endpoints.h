#pragma once

#include "models/linked_roles.h"
#include "services/api/api_core.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

// Staff, tablet and role operations: the verified attendance route (one-time
// codes and a stamped selfie), the staff member's own requests for the
// weekend rota, the work journal, the children at the gate, the shopping list
// and the home layout, the kiosk tablet's activation and its staff list, the
// linked roles of the signed-in person and a parent's switch of daycare.
//
// Every method takes the session token first (connectTablet excepted).
// Unless said otherwise the decoded reply must be a JSON object and is
// returned.
class StaffRoleEndpoints : public virtual ApiCore {
public:
    // Verified attendance route; failures other than the transport's reach
    // the caller unchanged. Location values and the person id are sent only
    // when given.
    QCoro::Task<QJsonObject> hardenedRequestOtp(QString token, QString action, QString failReason,
                                                std::optional<double> accuracy, std::optional<double> latitude,
                                                std::optional<double> longitude, std::optional<qint64> personId,
                                                QString personType);
    QCoro::Task<QJsonObject> hardenedConsent(QString token);
    QCoro::Task<QJsonObject> hardenedVerifyOtp(QString token, qint64 attemptId, QString emailCode, QString pushCode);
    // Uploads the selfie as `photo`, named "hardened-<now ms><extension>",
    // with 45 seconds to send and 45 for the reply. A file that cannot be
    // read fails the call before anything is sent.
    QCoro::Task<QJsonObject> hardenedSubmit(QString token, qint64 attemptId, QString photoPath);

    // Always four weeks ahead.
    QCoro::Task<QJsonObject> employeeGetShabbatUpcoming(QString token);
    // Sends the caller's map as it is. A reply without a value gives {}; a
    // reply of another kind than an object is a communication error.
    QCoro::Task<QJsonObject> postEmployeeStaffWorklog(QString token, QJsonObject entry);
    QCoro::Task<QJsonObject> getEmployeeWorklogChildren(QString token);
    // Failures other than the transport's reach the caller unchanged.
    QCoro::Task<QJsonObject> employeeMarkChildReceived(QString token, qint64 childId);
    QCoro::Task<QJsonObject> employeeAcknowledgeOnTheWay(QString token, qint64 childId);
    // As postEmployeeStaffWorklog: a reply without a value gives {}.
    QCoro::Task<QJsonObject> getEmployeeShoppingList(QString token);
    QCoro::Task<QJsonObject> putEmployeeShoppingList(QString token, QJsonObject list);
    QCoro::Task<QJsonObject> employeeGetUiLayout(QString token);

    // Sets no token: sends whatever the instance holds, if anything. The key
    // is sent with everything but ASCII letters and digits removed, in upper
    // case (even when that leaves it empty).
    QCoro::Task<QJsonObject> connectTablet(QString activationKey);
    static QString cleanActivationKey(const QString &key);
    // The objects of `employees` when `success` is the boolean true, else none.
    QCoro::Task<QList<QJsonObject>> getTabletEmployees(QString token);

    // The linked roles read from the reply object; none for any other reply
    // or one the record cannot read. Never fails: a failure leaves a line
    // on the debug console and gives none, without a local error log entry.
    QCoro::Task<std::optional<LinkedRoles>> getLinkedRoles(QString token);

    // A reply that is not an object fails with "Unexpected response shape";
    // failures other than the transport's reach the caller unchanged.
    QCoro::Task<QJsonObject> switchParentDaycare(QString token, qint64 daycareId);
};

} // namespace nuvela
