/*
 * Reads a payment request from a backend object and writes it back with its keys in a set order.
 * Reading rejects nothing: an unreadable id, daycare id or amount becomes 0, and the other members
 * stay absent.
 */
#include "models/payment_request.h"

#include "models/reading/record_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using namespace fields;

PaymentRequest PaymentRequest::fromJson(const QJsonObject &json)
{
    PaymentRequest p;
    p.id = integer(json, u"id"_s);
    p.daycareId = integer(json, u"daycare_id"_s);
    p.childId = optInt(json, u"child_id"_s);
    p.parentId = optInt(json, u"parent_id"_s);
    // An amount that cannot be read becomes 0.0, so a zero here does not prove that the backend
    // sent one.
    p.amount = real(json, u"amount"_s);
    p.currency = optText(json, u"currency"_s);
    p.status = optText(json, u"status"_s);
    p.description = optText(json, u"description"_s);
    p.requestNumber = optText(json, u"request_number"_s);
    p.paymentUrl = optText(json, u"payment_url"_s);
    p.expiresAt = optText(json, u"expires_at"_s);
    return p;
}

// The insert order is the key order of the result; toJson passes through QJsonObject, which sorts
// its keys, so the order holds only in the OrderedJson.
OrderedJson PaymentRequest::toOrderedJson() const
{
    OrderedJson out;
    out.insert(u"id"_s, id);
    out.insert(u"daycare_id"_s, daycareId);
    out.insertIfPresent(u"child_id"_s, childId);
    out.insertIfPresent(u"parent_id"_s, parentId);
    out.insert(u"amount"_s, amount);
    out.insertIfPresent(u"currency"_s, currency);
    out.insertIfPresent(u"status"_s, status);
    out.insertIfPresent(u"description"_s, description);
    out.insertIfPresent(u"request_number"_s, requestNumber);
    out.insertIfPresent(u"payment_url"_s, paymentUrl);
    out.insertIfPresent(u"expires_at"_s, expiresAt);
    return out;
}

} // namespace nuvela
