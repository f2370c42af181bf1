/*
 * Turns backend objects into contracts, leave requests and invitations, and writes the first two
 * back with ordered keys. Each record is read member by member through the lenient field readers,
 * so a missing member gives a default or an absent value instead of an error. The labels come from
 * shared label helpers, which take the raw type or status text kept in the record.
 */
#include "models/staff_office.h"

#include "models/reading/record_fields.h"
#include "utils/labels/invitation_states.h"
#include "utils/labels/leave_types.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using namespace fields;

Contract Contract::fromJson(const QJsonObject &json)
{
    Contract c;
    c.id = integer(json, u"id"_s);
    c.daycareId = integer(json, u"daycare_id"_s);
    c.childId = optInt(json, u"child_id"_s);
    c.templateId = optInt(json, u"template_id"_s);
    c.contractNumber = optText(json, u"contract_number"_s);
    c.title = optTextEither(json, u"title"_s, u"name"_s);
    c.contractType = optText(json, u"contract_type"_s);
    c.status = optText(json, u"status"_s);
    // The signing and validity dates stay as text, so toOrderedJson hands back the text that was
    // read; only the creation time is parsed into a date.
    c.signedAt = optText(json, u"signed_at"_s);
    c.validFrom = optText(json, u"valid_from"_s);
    c.validUntil = optText(json, u"valid_until"_s);
    c.parentSignature = optText(json, u"parent_signature"_s);
    c.secondParentSignature = optText(json, u"second_parent_signature"_s);
    c.createdAt = optDateTime(json, u"created_at"_s);
    return c;
}

// Reading this output again gives a contract without createdAt, so a caller that needs the
// creation time must keep the first record.
OrderedJson Contract::toOrderedJson() const
{
    OrderedJson out;
    out.insert(u"id"_s, id);
    out.insert(u"daycare_id"_s, daycareId);
    out.insertIfPresent(u"child_id"_s, childId);
    out.insertIfPresent(u"template_id"_s, templateId);
    out.insertIfPresent(u"contract_number"_s, contractNumber);
    out.insertIfPresent(u"title"_s, title);
    out.insertIfPresent(u"contract_type"_s, contractType);
    out.insertIfPresent(u"status"_s, status);
    out.insertIfPresent(u"signed_at"_s, signedAt);
    out.insertIfPresent(u"valid_from"_s, validFrom);
    out.insertIfPresent(u"valid_until"_s, validUntil);
    out.insertIfPresent(u"parent_signature"_s, parentSignature);
    out.insertIfPresent(u"second_parent_signature"_s, secondParentSignature);
    return out;
}

LeaveRequest LeaveRequest::fromJson(const QJsonObject &json)
{
    LeaveRequest r;
    r.id = integer(json, u"id"_s);
    r.daycareId = integer(json, u"daycare_id"_s);
    r.employeeId = integer(json, u"employee_id"_s);
    // A request without a leave type counts as vacation, and toOrderedJson then writes "vacation"
    // even though the backend sent none.
    r.leaveType = text(json, u"leave_type"_s, u"vacation"_s);
    r.startDate = optText(json, u"start_date"_s);
    r.endDate = optText(json, u"end_date"_s);
    r.reason = optText(json, u"reason"_s);
    r.status = optText(json, u"status"_s);
    r.reviewedBy = optText(json, u"reviewed_by"_s);
    r.reviewedAt = optText(json, u"reviewed_at"_s);
    return r;
}

OrderedJson LeaveRequest::toOrderedJson() const
{
    OrderedJson out;
    out.insert(u"id"_s, id);
    out.insert(u"daycare_id"_s, daycareId);
    out.insert(u"employee_id"_s, employeeId);
    out.insert(u"leave_type"_s, leaveType);
    out.insertIfPresent(u"start_date"_s, startDate);
    out.insertIfPresent(u"end_date"_s, endDate);
    out.insertIfPresent(u"reason"_s, reason);
    out.insertIfPresent(u"status"_s, status);
    out.insertIfPresent(u"reviewed_by"_s, reviewedBy);
    out.insertIfPresent(u"reviewed_at"_s, reviewedAt);
    return out;
}

// An absent reason is passed as empty text, so the label helper cannot tell the two apart.
QString LeaveRequest::label() const
{
    return leaveTypeLabel(leaveType, reason.value_or(QString()));
}

Invitation Invitation::fromJson(const QJsonObject &json)
{
    Invitation i;
    i.id = integer(json, u"id"_s);
    i.entityType = text(json, u"entity_type"_s);
    i.inviteName = optText(json, u"invite_name"_s);
    i.invitePhone = optText(json, u"invite_phone"_s);
    i.inviteEmail = optText(json, u"invite_email"_s);
    // An invitation without a status reads as "pending_invitee", so isPending() is true for it.
    i.status = text(json, u"status"_s, u"pending_invitee"_s);
    i.sourceDaycareName = optTextEither(json, u"source_daycare_name"_s, u"conflict_source_daycare_name"_s);
    i.createdAt = optDateTime(json, u"created_at"_s);
    i.daycareName = optText(json, u"daycare_name"_s);
    return i;
}

// Two states count as pending, compared exactly and with case; "conflict" and any other text give
// false.
bool Invitation::isPending() const
{
    return status == u"pending_invitee" || status == u"pending_both";
}

QString Invitation::statusLabel() const
{
    return invitationStatusLabel(status);
}

} // namespace nuvela
