#pragma once

// The owner's office records: parent agreements (Contract), staff leave
// requests (LeaveRequest) and invitations to join a daycare (Invitation).

#include "utils/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

// One agreement of the daycare with a child's parents.
struct Contract {
    qint64 id = 0;
    qint64 daycareId = 0;
    std::optional<qint64> childId;
    std::optional<qint64> templateId;
    std::optional<QString> contractNumber;
    std::optional<QString> title; // `title`, else `name`
    std::optional<QString> contractType;
    std::optional<QString> status;
    std::optional<QString> signedAt;
    std::optional<QString> validFrom;
    std::optional<QString> validUntil;
    std::optional<QString> parentSignature;
    std::optional<QString> secondParentSignature;
    std::optional<QDateTime> createdAt;

    static Contract fromJson(const QJsonObject &json);
    // id, daycare_id, then the optional fields when present; no creation time.
    OrderedJson toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
};

// One staff member's request for leave.
struct LeaveRequest {
    qint64 id = 0;
    qint64 daycareId = 0;
    qint64 employeeId = 0;
    QString leaveType = QStringLiteral("vacation");
    std::optional<QString> startDate;
    std::optional<QString> endDate;
    std::optional<QString> reason;
    std::optional<QString> status; // absent is shown as "pending"
    std::optional<QString> reviewedBy;
    std::optional<QString> reviewedAt;

    static LeaveRequest fromJson(const QJsonObject &json);
    // id, daycare_id, employee_id, leave_type, then the optional fields when present.
    OrderedJson toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }

    // leaveTypeLabel of the type and the reason.
    QString label() const;
};

// One invitation to join a daycare.
struct Invitation {
    qint64 id = 0;
    QString entityType; // "employee", "parent", "child", "contact"
    std::optional<QString> inviteName;
    std::optional<QString> invitePhone;
    std::optional<QString> inviteEmail;
    QString status = QStringLiteral("pending_invitee");
    // `source_daycare_name`, else `conflict_source_daycare_name`
    std::optional<QString> sourceDaycareName;
    std::optional<QDateTime> createdAt;
    std::optional<QString> daycareName; // the inviting daycare

    static Invitation fromJson(const QJsonObject &json);

    bool isPending() const;
    bool isConflict() const { return status == QLatin1String("conflict"); }
    // invitationStatusLabel of the status.
    QString statusLabel() const;
};

} // namespace nuvela
