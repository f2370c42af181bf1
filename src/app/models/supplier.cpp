/*
 * Builds suppliers, their nested contacts, documents and class budgets, categories and order
 * templates from backend objects, and derives the texts and expiry states shown for them.
 * Supplier::fromJson reads its own members and hands each nested list to parseList, which calls
 * the element type's fromJson. Missing members become defaults or absent values. Only contacts are
 * written back, and the expiry checks compare against the program's clock, so their answers change
 * with time.
 */
#include "models/supplier.h"
#include "utils/json_readers.h"

#include "models/reading/record_fields.h"
#include "utils/clock.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using namespace fields;

namespace {

// Record needs a static fromJson taking a QJsonObject. The records keep the order in which
// safeObjectList gives the objects.
template <typename Record>
QList<Record> parseList(const QJsonValue &value)
{
    QList<Record> out;
    for (const QJsonObject &item : safeObjectList(value))
        out.append(Record::fromJson(item));
    return out;
}

// Gives an empty list when the value is not an array, and drops single elements that are no day:
// [0, 7, -1, 2, 2] gives 0, 2, 2.
QList<int> readDeliveryDays(const QJsonValue &value)
{
    QList<int> out;
    if (!value.isArray())
        return out;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &item : array) {
        const std::optional<qint64> day = safeInt(item);
        // The range is checked on the 64-bit value before the cast, so a huge number cannot wrap
        // into a valid day.
        if (day && *day >= 0 && *day <= 6)
            out.append(static_cast<int>(*day));
    }
    return out;
}

// The non-empty parts joined by `separator`.
QString joinPresent(std::initializer_list<std::optional<QString>> parts, const QString &separator)
{
    QStringList kept;
    for (const std::optional<QString> &part : parts) {
        if (part && !part->isEmpty())
            kept.append(*part);
    }
    return kept.join(separator);
}

} // namespace

SupplierContact SupplierContact::fromJson(const QJsonObject &json)
{
    SupplierContact c;
    c.id = integer(json, u"id"_s);
    c.role = optText(json, u"role"_s);
    c.firstName = optText(json, u"first_name"_s);
    c.lastName = optText(json, u"last_name"_s);
    c.phone = optText(json, u"phone"_s);
    c.email = optText(json, u"email"_s);
    c.isPrimary = flag(json, u"is_primary"_s);
    return c;
}

// Absent texts are written as null, not left out as in records that use insertIfPresent, so the
// text keys are present in every contact.
OrderedJson SupplierContact::toOrderedJson() const
{
    auto orNull = [](const std::optional<QString> &text) {
        return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
    };
    OrderedJson out;
    // An id of 0 is the default of a contact that was not given one, so the key is left out.
    if (id > 0)
        out.insert(u"id"_s, id);
    out.insert(u"role"_s, orNull(role));
    out.insert(u"first_name"_s, orNull(firstName));
    out.insert(u"last_name"_s, orNull(lastName));
    out.insert(u"phone"_s, orNull(phone));
    out.insert(u"email"_s, orNull(email));
    out.insert(u"is_primary"_s, isPrimary ? 1 : 0);
    return out;
}

QString SupplierContact::fullName() const
{
    // The trim also removes blanks that the names themselves carry at the outer ends.
    return joinPresent({firstName, lastName}, u" "_s).trimmed();
}

SupplierDocument SupplierDocument::fromJson(const QJsonObject &json)
{
    SupplierDocument d;
    d.id = integer(json, u"id"_s);
    d.docType = text(json, u"doc_type"_s, u"other"_s);
    // When both keys are missing the label is empty although docType becomes "other", so the two
    // can differ.
    d.docTypeLabel = optTextEither(json, u"doc_type_label"_s, u"doc_type"_s).value_or(QString());
    d.url = optText(json, u"url"_s);
    d.fileName = optText(json, u"file_name"_s);
    d.expiresOn = optDateTime(json, u"expires_on"_s);
    return d;
}

// A document without an expiry date never counts as expired.
bool SupplierDocument::isExpired() const
{
    return expiresOn && *expiresOn < Clock::instance().now();
}

// This can be true together with isExpired(), so a caller that shows one state must choose which
// to ask first.
bool SupplierDocument::isExpiringSoon() const
{
    if (!expiresOn)
        return false;
    const qint64 ms = Clock::instance().now().msecsTo(*expiresOn);
    // Integer division drops the part of a day: 5 hours past expiry gives 0 and counts, 25 hours
    // past gives -1 and does not. At the far end 30 days and 23 hours gives 30 and still counts.
    const qint64 days = ms / (24LL * 60 * 60 * 1000); // toward zero
    return days >= 0 && days <= 30;
}

SupplierClassBudget SupplierClassBudget::fromJson(const QJsonObject &json)
{
    SupplierClassBudget b;
    b.id = integer(json, u"id"_s);
    b.classId = integer(json, u"class_id"_s);
    b.className = optText(json, u"class_name"_s);
    b.monthlyBudget = optReal(json, u"monthly_budget"_s);
    return b;
}

Supplier Supplier::fromJson(const QJsonObject &json)
{
    Supplier s;
    s.id = integer(json, u"id"_s);
    s.supplierNumber = integer(json, u"supplier_number"_s);
    s.categoryId = optInt(json, u"category_id"_s);
    s.categoryName = optText(json, u"category_name"_s);
    s.firstName = optText(json, u"first_name"_s);
    s.lastName = optText(json, u"last_name"_s);
    s.businessName = optText(json, u"business_name"_s);
    s.mobile = optText(json, u"mobile"_s);
    s.fax = optText(json, u"fax"_s);
    s.officePhone = optText(json, u"office_phone"_s);
    s.email = optText(json, u"email"_s);
    s.website = optText(json, u"website"_s);
    s.addressStreet = optText(json, u"address_street"_s);
    s.addressHouse = optText(json, u"address_house"_s);
    s.addressCity = optText(json, u"address_city"_s);
    s.deliveryDays = readDeliveryDays(json.value(u"delivery_days"));
    s.deliveryLeadDays = optInt(json, u"delivery_lead_days"_s);
    s.deliveryEtaWindow = optText(json, u"delivery_eta_window"_s);
    s.minOrderAmount = optReal(json, u"min_order_amount"_s);
    s.paymentMethod = text(json, u"payment_method"_s, u"cash"_s);
    s.recurringAmount = optReal(json, u"recurring_amount"_s);
    s.notes = optText(json, u"notes"_s);
    s.rating = optInt(json, u"rating"_s);
    // A supplier is active unless the backend says otherwise, while sharing in the chain must be
    // stated.
    s.isActive = flag(json, u"is_active"_s, true);
    s.isChainShared = flag(json, u"is_chain_shared"_s);
    s.contacts = parseList<SupplierContact>(json.value(u"contacts"));
    s.documents = parseList<SupplierDocument>(json.value(u"documents"));
    s.classBudgets = parseList<SupplierClassBudget>(json.value(u"class_budgets"));
    return s;
}

QString Supplier::displayName() const
{
    if (businessName && !businessName->isEmpty())
        return *businessName;
    // With only one name present the joined text has a blank at one end; with none it is a single
    // blank. The trim removes it, so the empty check below works.
    const QString name = QString(firstName.value_or(QString()) + u" "_s + lastName.value_or(QString())).trimmed();
    if (!name.isEmpty())
        return name;
    return u"ספק #"_s + QString::number(supplierNumber);
}

// Joins in two steps, so an empty street part brings no stray comma: with only a city the result
// is the city alone.
QString Supplier::fullAddress() const
{
    const QString street = joinPresent({addressStreet, addressHouse}, u" "_s);
    return joinPresent({street, addressCity}, u", "_s);
}

SupplierCategory SupplierCategory::fromJson(const QJsonObject &json)
{
    SupplierCategory c;
    c.id = integer(json, u"id"_s);
    c.name = text(json, u"name"_s);
    return c;
}

// Items may mix plain texts and objects: ["milk", {"label": "bread"}, 5] gives "milk" and "bread".
// Objects without a readable label and other kinds are skipped, so positions may not match the
// backend's array.
SupplierOrderTemplate SupplierOrderTemplate::fromJson(const QJsonObject &json)
{
    SupplierOrderTemplate t;
    t.id = integer(json, u"id"_s);
    const QJsonValue items = json.value(u"items");
    if (items.isArray()) {
        const QJsonArray array = items.toArray();
        for (const QJsonValue &item : array) {
            if (item.isString()) {
                t.items.append(item.toString());
            } else if (item.isObject()) {
                if (const std::optional<QString> label = safeString(item.toObject().value(u"label")))
                    t.items.append(*label);
            }
        }
    }
    t.whatsappTemplate = optText(json, u"whatsapp_template"_s);
    return t;
}

} // namespace nuvela
