#pragma once

#include "services/api/api_core.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

// Support administration (acting for a daycare, finding daycares and users,
// help requests, the audit log, system statistics, an announcement to the
// organisation) and the assistant's chat call.
//
// Every method takes the session token first. Unless said otherwise the
// decoded reply must be a JSON object and is returned; any other reply is the
// parse failure.
class AdminEndpoints : public virtual ApiCore {
public:
    // The acting state of the support administrator.
    QCoro::Task<QJsonObject> adminSupportAssumeState(QString token);
    // Acts for the daycare; the privacy acknowledgement is always sent.
    QCoro::Task<QJsonObject> adminSupportAssumeDaycare(QString token, qint64 daycareId);
    QCoro::Task<QJsonObject> adminSupportReleaseAssume(QString token);
    // Up to 50 daycares; `search` is sent trimmed, and only when it is not blank.
    QCoro::Task<QJsonObject> adminListSupportDaycares(QString token, std::optional<QString> search = std::nullopt);
    QCoro::Task<QJsonObject> adminListSupportHelpRequests(QString token);
    QCoro::Task<QJsonObject> adminUpdateSupportHelpRequestStatus(QString token, qint64 requestId, QString status);
    // The latest 100 entries.
    QCoro::Task<QJsonObject> adminListSupportAuditLog(QString token);
    QCoro::Task<QJsonObject> adminGetSystemStats(QString token);
    // `search` is sent trimmed, even when that leaves it empty.
    QCoro::Task<QJsonObject> adminSearchUser(QString token, QString search);
    // A reply without a body is the parse failure; a body that is not an
    // object is a communication error.
    QCoro::Task<QJsonObject> adminOrgBroadcast(QString token, QString audience, QString message, QString title);

    // The assistant. `tool` names the assistant tool. A reply without a body
    // gives an empty object; a body that is not an object is a communication
    // error; other failures reach the caller unchanged.
    QCoro::Task<QJsonObject> aiChat(QString token, QJsonObject context, QString prompt, QString tool);
};

} // namespace nuvela
