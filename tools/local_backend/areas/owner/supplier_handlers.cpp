/*
 * Answers the supplier requests of a daycare from its document store. A handler first checks the
 * caller's role, directly or through supplierRecord, then works on a copy of the supplier,
 * validates the body against it and writes the whole copy back at the end, so a refusal on the way
 * leaves the record untouched. Contacts, documents and class budgets are arrays inside the
 * supplier record, while order templates and expenses are separate collections tied to it by
 * `supplier_id`. Names and labels for display are added by shownSupplier to replies and are not
 * stored.
 */
#include "areas/owner/supplier_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/file_handlers.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"
#include "documents/sheet_reader.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::suppliers {

namespace {

// Collection names in the store. Reads and inserts on them pass the caller's daycare id along,
// which keeps one daycare's suppliers apart from another's.
const QString kSuppliers = u"suppliers"_s;
const QString kSupplierCategories = u"supplier_categories"_s;
const QString kOrderTemplates = u"supplier_order_templates"_s;
const QString kSupplierExpenses = u"supplier_expenses"_s;
// The name limit also bounds budget notes and order item labels.
constexpr int kSupplierMaxName = 200;
constexpr int kSupplierMaxNotes = 2000;
// One cap for several lists: suppliers in a reply, contacts and documents of a supplier, and items
// of an order template.
constexpr int kSupplierMaxRows = 100;

// The accepted values of `payment_method`. The two `monthly_` keys have a further effect in save:
// with any other method the recurring amount is cleared.
const QStringList &supplierPaymentKeys()
{
    static const QStringList keys{
        u"cash"_s, u"check"_s, u"net30"_s, u"net60"_s, u"net90"_s, u"monthly_subscription"_s, u"monthly_payment"_s};
    return keys;
}

// Pairs of the stored key and the Hebrew label shown for it. Records hold the key alone, so a key
// that is renamed or dropped here leaves existing documents without a label and is refused on new
// uploads.
const QList<QPair<QString, QString>> &supplierDocTypes()
{
    static const QList<QPair<QString, QString>> types{
        {u"book_keeping"_s, u"ניהול ספרים"_s},
        {u"vat_registration"_s, u"עוסק מורשה"_s},
        {u"tax_withholding"_s, u"אישור ניכוי מס במקור"_s},
        {u"business_license"_s, u"רישיון עסק"_s},
        {u"guarantee"_s, u"כתב ערבות"_s},
        {u"insurance"_s, u"אישור ביטוח"_s},
        {u"contract"_s, u"חוזה"_s},
        {u"quote"_s, u"הצעת מחיר"_s},
        {u"other"_s, u"אחר"_s},
    };
    return types;
}

// The owner, a manager or an acting administrator.
void requireSupplierAccess(const Caller &caller)
{
    // The routes admit every employee, so this check is what stops staff without the manager flag.
    // A support administrator passes only while acting for a daycare.
    const bool allowed = caller.type == UserType::Owner
        || (caller.type == UserType::Employee && isManagerRecord(caller.record))
        || (caller.type == UserType::SupportAdmin && caller.actingForDaycare);
    if (!allowed)
        throw roleRefusal(u"אין הרשאה לספקי המעון."_s);
}

// The usual start of a handler for one supplier: role first, then the record by the path's id.
// Callers that need only the checks drop the result.
QJsonObject supplierRecord(Backend &backend, const RouteRequest &request)
{
    requireSupplierAccess(request.who());
    return daycareRecord(backend, request, kSuppliers, u"הספק לא נמצא."_s);
}

// Ids of rows are counted within one supplier's array, not across suppliers. The next is one above
// the highest present: ids 1 and 4 give 5, and an empty array gives 1.
qint64 nextSupplierRowId(const QJsonArray &rows)
{
    qint64 top = 0;
    for (const QJsonValue &row : rows)
        top = std::max(top, row[u"id"_s].toInteger());
    return top + 1;
}

// The record as callers see it: its category's name, each budget's class
// name and each document's type label.
QJsonObject shownSupplier(Backend &backend, QJsonObject doc)
{
    // `doc` is a copy, so the fields added below reach the reply only. Don't pass the result to
    // the store, or names that can change elsewhere would be frozen into the record.
    const qint64 daycareId = doc.value(u"daycare_id"_s).toInteger();
    const QJsonValue categoryId = doc.value(u"category_id"_s);
    QString categoryName;
    // A supplier without a category, or one whose category no longer exists, is shown with an
    // empty name instead of failing.
    if (categoryId.isDouble())
        if (const auto category = backend.store().document(kSupplierCategories, categoryId.toInteger(), daycareId))
            categoryName = category->value(u"name"_s).toString();
    doc.insert(u"category_name"_s, categoryName);
    QJsonArray budgets;
    for (const QJsonValue &value : doc.value(u"class_budgets"_s).toArray()) {
        QJsonObject budget = value.toObject();
        budget.insert(u"class_name"_s, classNameOf(backend, budget.value(u"class_id"_s).toInteger(), daycareId));
        budgets.append(budget);
    }
    doc.insert(u"class_budgets"_s, budgets);
    QJsonArray documents;
    for (const QJsonValue &value : doc.value(u"documents"_s).toArray()) {
        QJsonObject document = value.toObject();
        const QString type = document.value(u"doc_type"_s).toString();
        // A type that is not in the table leaves the document without `doc_type_label`.
        for (const auto &[key, label] : supplierDocTypes())
            if (key == type)
                document.insert(u"doc_type_label"_s, label);
        documents.append(document);
    }
    doc.insert(u"documents"_s, documents);
    // Callers can rely on `contacts` being an array even when the record has none.
    if (!doc.value(u"contacts"_s).isArray())
        doc.insert(u"contacts"_s, QJsonArray());
    return doc;
}

// A refusal the user can correct: an ok reply whose body has `ok` false and a reason to show. It
// does not throw, so the caller has to return it itself. Malformed parameters and missing records
// go out as ApiError instead.
RouteReply supplierRefused(const QString &reason)
{
    return RouteReply::ok({{u"ok"_s, false}, {u"reason"_s, reason}});
}

// A text of the body, trimmed; supplierRefused when it is not a text or longer than `limit`.
QString supplierText(const QJsonObject &body, const QString &key, int limit)
{
    const QString text = storedTextField(body, key);
    // Length is checked on the text from storedTextField. The error is thrown and names the field,
    // so callers can use the result without a test of their own.
    if (text.size() > limit)
        throw ApiError(400, u"rest_invalid_param"_s, u"השדה %1 ארוך מדי."_s.arg(key), {{u"params"_s, QJsonArray{key}}});
    return text;
}

// A number of the body that is zero or more; null or absent is none.
std::optional<double> supplierAmount(const QJsonObject &body, const QString &key, bool *bad)
{
    // None comes back both for a missing amount and for a bad one, so callers must look at `bad`
    // before storing the result. The flag is set but not reset here, which lets one flag serve
    // several fields in a row. Zero is accepted; -5 and the text "12" are bad.
    const QJsonValue value = body.value(key);
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < 0
        || value.toDouble() > kMaxAmount) {
        *bad = true;
        return std::nullopt;
    }
    return value.toDouble();
}

} // namespace

// Needs no supplier, so it makes the role check itself. The rows come sorted by name.
RouteReply categories(RouteRequest &request, Backend &backend)
{
    requireSupplierAccess(request.who());
    return RouteReply::ok(
        {{u"ok"_s, true},
         {u"categories"_s,
          ascendingBy(backend.store().documents(kSupplierCategories, request.who().daycareId), u"name"_s)}});
}

RouteReply list(RouteRequest &request, Backend &backend)
{
    requireSupplierAccess(request.who());
    // A missing, unreadable or zero `category_id` means no filter by category, not an empty
    // result.
    bool categoryOk = false;
    const qint64 categoryId = request.query.queryItemValue(u"category_id"_s).toLongLong(&categoryOk);
    const QString q = request.query.queryItemValue(u"q"_s, QUrl::FullyDecoded).trimmed().toLower();
    const bool inactiveToo = request.query.queryItemValue(u"include_inactive"_s) == u"1"_s;
    QJsonArray rows;
    for (const QJsonObject &doc : backend.store().documents(kSuppliers, request.who().daycareId)) {
        if (!inactiveToo && !isActiveRecord(doc))
            continue;
        if (categoryOk && categoryId > 0 && doc.value(u"category_id"_s).toInteger() != categoryId)
            continue;
        // The fields are joined with spaces and compared in lower case, so a search may span
        // neighbouring ones: "dana levi" finds first name Dana with last name Levi.
        if (!q.isEmpty()) {
            QStringList hay;
            for (const QString &key :
                 {u"business_name"_s, u"first_name"_s, u"last_name"_s, u"mobile"_s, u"office_phone"_s, u"email"_s})
                hay.append(doc.value(key).toString());
            if (!hay.join(u' ').toLower().contains(q))
                continue;
        }
        rows.append(shownSupplier(backend, doc));
        // The cap counts rows that passed the filters, so skipped suppliers don't use it up. What
        // lies beyond it is left out without a notice in the reply.
        if (rows.size() >= kSupplierMaxRows)
            break;
    }
    return RouteReply::ok({{u"ok"_s, true}, {u"suppliers"_s, rows}});
}

// Inactive suppliers can still be opened here by id, although the list hides them by default.
RouteReply get(RouteRequest &request, Backend &backend)
{
    const QJsonObject doc = supplierRecord(backend, request);
    return RouteReply::ok({{u"ok"_s, true}, {u"supplier"_s, shownSupplier(backend, doc)}});
}

// Creates a supplier when the body has no `id` and updates one otherwise. An update changes the
// fields that the body names and keeps the rest, while a new record gets a value for every field.
// Nothing is written until all checks have passed.
RouteReply save(RouteRequest &request, Backend &backend)
{
    requireSupplierAccess(request.who());
    const QJsonObject body = request.bodyObject();
    const qint64 daycareId = request.who().daycareId;
    QJsonObject doc;
    std::optional<qint64> id;
    // Only an absent or null id means a new supplier. An id of 0, or one that is not a number,
    // gives 404 and does not fall back to creating a record.
    if (const QJsonValue given = body.value(u"id"_s); !given.isNull() && !given.isUndefined()) {
        const qint64 asked = given.toInteger();
        const auto existing = asked > 0 ? backend.store().document(kSuppliers, asked, daycareId) : std::nullopt;
        if (!existing)
            throw ApiError(404, u"not_found"_s, u"הספק לא נמצא."_s);
        id = asked;
        doc = *existing;
    }

    // `!id` makes a new record take every key. On an update, a body with `mobile` alone leaves the
    // e-mail and the others as they were.
    for (const QString &key :
         {u"business_name"_s, u"first_name"_s, u"last_name"_s, u"mobile"_s, u"office_phone"_s, u"fax"_s, u"email"_s,
          u"website"_s, u"address_street"_s, u"address_house"_s, u"address_city"_s, u"delivery_eta_window"_s})
        if (body.contains(key) || !id)
            doc.insert(key, supplierText(body, key, kSupplierMaxName));
    if (body.contains(u"notes"_s) || !id)
        doc.insert(u"notes"_s, supplierText(body, u"notes"_s, kSupplierMaxNotes));
    // Tested on the merged record, not on the body: an update may omit the names, but it may not
    // blank the last one that is left.
    if (doc.value(u"business_name"_s).toString().isEmpty() && doc.value(u"first_name"_s).toString().isEmpty()
        && doc.value(u"last_name"_s).toString().isEmpty())
        return supplierRefused(u"יש להזין שם עסק או שם איש קשר."_s);

    const QJsonValue categoryId = body.value(u"category_id"_s);
    // Null clears the category. When the key is absent, a new supplier gets null and an existing
    // one keeps its category.
    if (categoryId.isNull() || (categoryId.isUndefined() && !id)) {
        doc.insert(u"category_id"_s, QJsonValue::Null);
    } else if (!categoryId.isUndefined()) {
        // The lookup is limited to the daycare, so a category of another daycare counts as not
        // found.
        if (!backend.store().document(kSupplierCategories, categoryId.toInteger(), daycareId))
            return supplierRefused(u"הקטגוריה לא נמצאה."_s);
        doc.insert(u"category_id"_s, categoryId.toInteger());
    }
    // The method is settled even when the body leaves it out, because the recurring amount below
    // depends on it: the stored one on an update, `cash` for a new supplier.
    const QString method = body.contains(u"payment_method"_s) ? body.value(u"payment_method"_s).toString()
                                                              : doc.value(u"payment_method"_s).toString(u"cash"_s);
    if (!supplierPaymentKeys().contains(method))
        return supplierRefused(u"תנאי התשלום אינם מוכרים."_s);
    doc.insert(u"payment_method"_s, method);

    bool bad = false;
    // A bad amount puts null into the working copy for a moment; the check after the loop returns
    // before that copy can be stored.
    for (const QString &key : {u"min_order_amount"_s, u"recurring_amount"_s})
        if (body.contains(key) || !id) {
            const std::optional<double> amount = supplierAmount(body, key, &bad);
            doc.insert(key, amount ? QJsonValue(*amount) : QJsonValue(QJsonValue::Null));
        }
    if (bad)
        return supplierRefused(u"סכום חייב להיות מספר חיובי."_s);
    // Has to follow the loop above, which may just have set the amount. A switch from
    // `monthly_payment` to `cash` clears a stored amount of 300 even if the body does not mention
    // it.
    if (method != u"monthly_subscription"_s && method != u"monthly_payment"_s)
        doc.insert(u"recurring_amount"_s, QJsonValue::Null);

    const QJsonValue lead = body.value(u"delivery_lead_days"_s);
    // Comparing with the floor rejects fractions: 2.5 differs from 2 and is refused, while 0 and
    // 365 are both allowed.
    if (lead.isDouble()
        && (lead.toDouble() < 0 || lead.toDouble() > 365 || lead.toDouble() != std::floor(lead.toDouble())))
        return supplierRefused(u"זמן האספקה חייב להיות מספר ימים שלם."_s);
    if (body.contains(u"delivery_lead_days"_s) || !id)
        doc.insert(u"delivery_lead_days"_s,
                   lead.isDouble() ? QJsonValue(lead.toInteger()) : QJsonValue(QJsonValue::Null));

    const QJsonValue rating = body.value(u"rating"_s);
    // toInteger gives 0 for a number with a fraction, so 4.5 falls below 1 and is refused. Null
    // passes the check and clears the rating below.
    if (!rating.isNull() && !rating.isUndefined()
        && (!rating.isDouble() || rating.toInteger() < 1 || rating.toInteger() > 5))
        return supplierRefused(u"הדירוג הוא 1 עד 5."_s);
    if (body.contains(u"rating"_s) || !id)
        doc.insert(u"rating"_s, rating.isDouble() ? QJsonValue(rating.toInteger()) : QJsonValue(QJsonValue::Null));

    // The list is replaced as a whole, not merged, so a null or an empty list removes all days.
    if (body.contains(u"delivery_days"_s) || !id) {
        QJsonArray days;
        for (const QJsonValue &day : body.value(u"delivery_days"_s).toArray()) {
            if (!day.isDouble() || day.toInteger() < 0 || day.toInteger() > 6)
                return supplierRefused(u"ימי המשלוח הם 0 עד 6."_s);
            // Repeated days are kept once, in the order first given: [1, 3, 1] is stored as [1,
            // 3].
            if (!days.contains(day.toInteger()))
                days.append(day.toInteger());
        }
        doc.insert(u"delivery_days"_s, days);
    }
    for (const QString &key : {u"is_active"_s, u"is_chain_shared"_s})
        if (body.contains(key) || !id) {
            const QJsonValue flag = body.value(key);
            // Flags may come as a boolean or a number. Absence reaches this point only for a new
            // supplier, which starts active and not shared; an explicit null counts as off.
            const bool on = flag.isBool() ? flag.toBool()
                : flag.isUndefined()      ? key == u"is_active"_s
                                          : flag.toInt() != 0;
            doc.insert(key, on);
        }

    if (id) {
        backend.store().update(kSuppliers, *id, doc);
    } else {
        // The running number is one above the daycare's highest, with inactive suppliers counted
        // too, since this loop does not filter: 1, 2 and 5 give 6. It is separate from the
        // record's id and is set on creation only.
        qint64 number = 0;
        for (const QJsonObject &other : backend.store().documents(kSuppliers, daycareId))
            number = std::max(number, other.value(u"supplier_number"_s).toInteger());
        doc.insert(u"supplier_number"_s, number + 1);
        // The arrays start empty whatever the body holds; their own handlers fill them later.
        doc.insert(u"contacts"_s, QJsonArray());
        doc.insert(u"documents"_s, QJsonArray());
        doc.insert(u"class_budgets"_s, QJsonArray());
        id = backend.store().insert(kSuppliers, daycareId, doc);
    }
    // Read again so that the reply shows the record as the store now holds it, for new and updated
    // suppliers alike.
    const auto stored = backend.store().document(kSuppliers, *id, daycareId);
    return RouteReply::ok({{u"ok"_s, true}, {u"supplier"_s, shownSupplier(backend, *stored)}});
}

// Keeps the record and its rows. The list leaves it out unless `include_inactive` is 1, and save
// can set `is_active` again.
RouteReply deactivate(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = supplierRecord(backend, request);
    doc.insert(u"is_active"_s, false);
    backend.store().update(kSuppliers, request.idParam(), doc);
    return RouteReply::ok({{u"ok"_s, true}});
}

RouteReply addContact(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = supplierRecord(backend, request);
    const QJsonObject body = request.bodyObject();
    QJsonObject contact;
    bool any = false;
    for (const QString &key : {u"first_name"_s, u"last_name"_s, u"role"_s, u"phone"_s, u"email"_s}) {
        const QString text = supplierText(body, key, kSupplierMaxName);
        // One filled field is enough, so a contact with just a phone number is accepted.
        any = any || !text.isEmpty();
        contact.insert(key, text);
    }
    if (!any)
        return supplierRefused(u"יש למלא לפחות שדה אחד של איש הקשר."_s);
    const QJsonValue primary = body.value(u"is_primary"_s);
    const bool isPrimary = primary.isBool() ? primary.toBool() : primary.toInt() != 0;
    QJsonArray contacts = doc.value(u"contacts"_s).toArray();
    if (contacts.size() >= kSupplierMaxRows)
        return supplierRefused(u"לספק יותר מדי אנשי קשר."_s);
    contact.insert(u"id"_s, nextSupplierRowId(contacts));
    contact.insert(u"is_primary"_s, isPrimary);
    // At most one contact stays primary: a new primary one takes the mark from the others first. A
    // contact that is not primary leaves the present mark alone.
    if (isPrimary)
        for (qsizetype i = 0; i < contacts.size(); ++i) {
            QJsonObject other = contacts.at(i).toObject();
            other.insert(u"is_primary"_s, false);
            // `other` is a copy of the element and has to be put back into the array.
            contacts.replace(i, other);
        }
    contacts.append(contact);
    doc.insert(u"contacts"_s, contacts);
    backend.store().update(kSuppliers, request.idParam(), doc);
    return RouteReply::ok({{u"ok"_s, true}, {u"contact"_s, contact}});
}

namespace {

// Removes the element with the path's `key` id from the record's `member`; 404 when there is none.
RouteReply removeSupplierMember(RouteRequest &request, Backend &backend, const QString &member, const QString &key,
                                const QString &notFound)
{
    // The path carries two ids: `id` for the supplier, checked here for role and daycare, and the
    // one under `key` for the row inside it.
    QJsonObject doc = supplierRecord(backend, request);
    QJsonArray rows = doc.value(member).toArray();
    const qint64 id = request.idParam(key);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i)[u"id"_s].toInteger() == id) {
            rows.removeAt(i);
            // `rows` is a copy too; without this insert the update would store the supplier with
            // the row still in it.
            doc.insert(member, rows);
            backend.store().update(kSuppliers, request.idParam(), doc);
            return RouteReply::ok({{u"ok"_s, true}});
        }
    }
    throw ApiError(404, u"not_found"_s, notFound);
}

// The kind of an uploaded document by its content and the sender's name
// for it. A Word document is a zip that holds its text part; an older Word
// file has no reader here and is known by its first bytes.
QString supplierDocumentKind(const QByteArray &data, const QString &fileName)
{
    // GIF is recognised but not accepted: it falls through to the Word checks, fails them and ends
    // as an empty kind, which addDocument refuses.
    if (const QString kind = imageOrPdfKind(data); !kind.isEmpty() && kind != u"gif"_s)
        return kind;
    const QString lower = fileName.toLower();
    if (data.startsWith("\xD0\xCF\x11\xE0") && lower.endsWith(u".doc"_s))
        return u"doc"_s;
    // The zip signature and the name are not enough. Another kind of zip renamed to `.docx` lacks
    // the `word/document.xml` part and is refused.
    if (data.startsWith("PK\x03\x04") && lower.endsWith(u".docx"_s)
        && sheets::zipPart(data, u"word/document.xml"_s, sheets::Limits{}.maxPartBytes))
        return u"docx"_s;
    return QString();
}

} // namespace

RouteReply deleteContact(RouteRequest &request, Backend &backend)
{
    return removeSupplierMember(request, backend, u"contacts"_s, u"contactId"_s, u"איש הקשר לא נמצא."_s);
}

// Takes a multipart form in which `doc_type` is required and `expires_on` and `file` are optional.
// A document without a file is recorded with null `url` and `file_name`.
RouteReply addDocument(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = supplierRecord(backend, request);
    const std::optional<FormFile> typePart = formFile(request, "doc_type");
    const QString type = typePart ? QString::fromUtf8(typePart->data).trimmed() : QString();
    const bool knownType = std::any_of(supplierDocTypes().begin(), supplierDocTypes().end(),
                                       [&type](const auto &entry) { return entry.first == type; });
    if (!knownType)
        throw ApiError(400, u"rest_invalid_param"_s, u"סוג המסמך אינו מוכר."_s,
                       {{u"params"_s, QJsonArray{u"doc_type"_s}}});
    QJsonValue expires = QJsonValue::Null;
    if (const std::optional<FormFile> expiresPart = formFile(request, "expires_on")) {
        const QString text = QString::fromUtf8(expiresPart->data).trimmed();
        const QDate day = QDate::fromString(text, u"yyyy-MM-dd"_s);
        // Blank text means no expiry and stays null. Text that is not a real date is an error, so
        // 2025-02-30 is refused.
        if (!text.isEmpty() && !day.isValid())
            throw ApiError(400, u"rest_invalid_param"_s, u"תאריך התפוגה אינו תקין."_s,
                           {{u"params"_s, QJsonArray{u"expires_on"_s}}});
        if (day.isValid())
            expires = day.toString(u"yyyy-MM-dd"_s);
    }
    QJsonArray documents = doc.value(u"documents"_s).toArray();
    // Checked before the file is stored, so a supplier with a full list does not gain a file that
    // no record refers to.
    if (documents.size() >= kSupplierMaxRows)
        return supplierRefused(u"לספק יותר מדי מסמכים."_s);
    QJsonObject document{{u"id"_s, nextSupplierRowId(documents)},
                         {u"doc_type"_s, type},
                         {u"expires_on"_s, expires},
                         {u"url"_s, QJsonValue::Null},
                         {u"file_name"_s, QJsonValue::Null}};
    if (const std::optional<FormFile> file = formFile(request, "file")) {
        if (file->data.size() > kMaxDocumentBytes)
            throw ApiError(413, u"file_too_large"_s, u"הקובץ גדול מדי (עד 10MB)."_s);
        const QString kind = supplierDocumentKind(file->data, file->fileName);
        if (kind.isEmpty())
            throw ApiError(400, u"invalid_file"_s, u"ניתן להעלות PDF, תמונה או מסמך Word בלבד."_s);
        // Stored under the kind found in the content, not the ending of the sender's file name.
        const QString url =
            storeFile(backend, request.who(), {u"document"_s, u"supplier"_s, request.idParam(), file->data, kind});
        document.insert(u"url"_s, url);
        // The name shown is the sender's, cut to its last part and a sane length.
        QString shownName = file->fileName.section(u'/', -1).section(u'\\', -1).left(120);
        // A name that is empty after the cut, such as one ending in a slash, becomes `document.`
        // plus the kind, for example `document.pdf`.
        document.insert(u"file_name"_s, shownName.isEmpty() ? u"document."_s + kind : shownName);
    }
    documents.append(document);
    doc.insert(u"documents"_s, documents);
    backend.store().update(kSuppliers, request.idParam(), doc);
    return RouteReply::ok({{u"ok"_s, true}, {u"document"_s, document}});
}

RouteReply deleteDocument(RouteRequest &request, Backend &backend)
{
    return removeSupplierMember(request, backend, u"documents"_s, u"docId"_s, u"המסמך לא נמצא."_s);
}

// Keeps one budget for each class: saving again for the same class replaces its amount and notes.
// An amount left out is stored as null, which differs from a budget of 0.
RouteReply saveBudget(RouteRequest &request, Backend &backend)
{
    QJsonObject doc = supplierRecord(backend, request);
    const QJsonObject body = request.bodyObject();
    const qint64 classId = daycareClassId(backend, request, body.value(u"class_id"_s));
    bool bad = false;
    const std::optional<double> amount = supplierAmount(body, u"monthly_budget"_s, &bad);
    if (bad)
        return supplierRefused(u"התקציב חייב להיות מספר חיובי."_s);
    const QString notes = supplierText(body, u"notes"_s, kSupplierMaxName);
    QJsonArray budgets = doc.value(u"class_budgets"_s).toArray();
    QJsonObject budget{{u"class_id"_s, classId},
                       {u"monthly_budget"_s, amount ? QJsonValue(*amount) : QJsonValue(QJsonValue::Null)},
                       {u"notes"_s, notes}};
    qsizetype at = -1;
    for (qsizetype i = 0; i < budgets.size(); ++i)
        if (budgets.at(i)[u"class_id"_s].toInteger() == classId)
            at = i;
    if (at >= 0) {
        // The replaced budget keeps its row id, so an id the client already holds still works for
        // deleteBudget.
        budget.insert(u"id"_s, budgets.at(at)[u"id"_s].toInteger());
        budgets.replace(at, budget);
    } else {
        budget.insert(u"id"_s, nextSupplierRowId(budgets));
        budgets.append(budget);
    }
    doc.insert(u"class_budgets"_s, budgets);
    backend.store().update(kSuppliers, request.idParam(), doc);
    return RouteReply::ok({{u"ok"_s, true}, {u"budget"_s, budget}});
}

RouteReply deleteBudget(RouteRequest &request, Backend &backend)
{
    return removeSupplierMember(request, backend, u"class_budgets"_s, u"budgetId"_s, u"התקציב לא נמצא."_s);
}

RouteReply orderTemplate(RouteRequest &request, Backend &backend)
{
    // Called for its checks alone: it refuses callers without access and suppliers outside the
    // daycare before the templates are searched.
    supplierRecord(backend, request);
    const qint64 supplierId = request.idParam();
    for (const QJsonObject &doc : backend.store().documents(kOrderTemplates, request.who().daycareId))
        if (doc.value(u"supplier_id"_s).toInteger() == supplierId)
            return RouteReply::ok({{u"ok"_s, true}, {u"order_template"_s, doc}});
    // No template yet is a normal answer with null, not a 404.
    return RouteReply::ok({{u"ok"_s, true}, {u"order_template"_s, QJsonValue::Null}});
}

// Replaces the supplier's standing order as a whole; items left out of the body are gone
// afterwards. An empty list is valid, a missing one is not.
RouteReply saveOrderTemplate(RouteRequest &request, Backend &backend)
{
    supplierRecord(backend, request);
    const QJsonObject body = request.bodyObject();
    const QJsonValue items = body.value(u"items"_s);
    if (!items.isArray() || items.toArray().size() > kSupplierMaxRows)
        throw ApiError(400, u"rest_invalid_param"_s, u"רשימת הפריטים אינה תקינה."_s,
                       {{u"params"_s, QJsonArray{u"items"_s}}});
    QJsonArray stored;
    for (const QJsonValue &item : items.toArray()) {
        const QString label = item.isObject() ? item[u"label"_s].toString().trimmed() : QString();
        if (label.isEmpty() || label.size() > kSupplierMaxName)
            throw ApiError(400, u"rest_invalid_param"_s, u"פריט בהזמנה אינו תקין."_s,
                           {{u"params"_s, QJsonArray{u"items"_s}}});
        // Only the trimmed label is kept; other members of an item are dropped.
        stored.append(QJsonObject{{u"label"_s, label}});
    }
    const QString message =
        textWithin(storedTextField(body, u"whatsapp_template"_s), kSupplierMaxNotes, u"whatsapp_template"_s);
    const qint64 supplierId = request.idParam();
    const qint64 daycareId = request.who().daycareId;
    QJsonObject doc{{u"supplier_id"_s, supplierId}, {u"items"_s, stored}, {u"whatsapp_template"_s, message}};
    // An existing template is updated in place, so repeated saves don't pile up templates for one
    // supplier.
    for (const QJsonObject &existing : backend.store().documents(kOrderTemplates, daycareId))
        if (existing.value(u"supplier_id"_s).toInteger() == supplierId) {
            backend.store().update(kOrderTemplates, existing.value(u"id"_s).toInteger(), doc);
            return RouteReply::ok({{u"ok"_s, true}});
        }
    backend.store().insert(kOrderTemplates, daycareId, doc);
    return RouteReply::ok({{u"ok"_s, true}});
}

// Joins two sources: expenses booked with this supplier's id, and quick expenses whose vendor name
// equals its business name. The second is a match by text, so a change of the business name
// changes which quick expenses appear.
RouteReply expenses(RouteRequest &request, Backend &backend)
{
    const QJsonObject supplier = supplierRecord(backend, request);
    const qint64 supplierId = request.idParam();
    const qint64 daycareId = request.who().daycareId;
    const QString vendor = supplier.value(u"business_name"_s).toString().trimmed();
    QList<QJsonObject> matched;
    for (const QJsonObject &doc : backend.store().documents(kSupplierExpenses, daycareId))
        if (doc.value(u"supplier_id"_s).toInteger() == supplierId)
            matched.append(doc);
    // Without a business name the match is skipped; an empty name would otherwise equal every
    // quick expense that has no vendor.
    if (!vendor.isEmpty())
        for (const QJsonObject &doc : backend.store().documents(u"quick_expenses"_s, daycareId))
            if (doc.value(u"vendor_name"_s).toString().trimmed().compare(vendor, Qt::CaseInsensitive) == 0)
                matched.append(doc);
    // Newest first. Dates written year first sort correctly as text, and the stable sort keeps
    // supplier expenses ahead of quick ones on the same day.
    std::stable_sort(matched.begin(), matched.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"expense_date"_s).toString() > b.value(u"expense_date"_s).toString();
    });
    const int year = backend.today().year();
    double total = 0;
    QJsonArray rows;
    for (const QJsonObject &doc : matched) {
        const QString date = doc.value(u"expense_date"_s).toString();
        const double amount = doc.value(u"amount"_s).toDouble();
        const bool credit = doc.value(u"is_credit"_s).toInt() != 0;
        // The rows cover all years, but the total takes only those dated in the current one. The
        // first ten characters are read, so a date followed by a time counts as well. A credit is
        // subtracted: 120.50 and a credit of 20.25 give 100.25.
        if (QDate::fromString(date.left(10), u"yyyy-MM-dd"_s).year() == year)
            total += credit ? -amount : amount;
        rows.append(QJsonObject{{u"id"_s, doc.value(u"id"_s)},
                                {u"vendor_name"_s, doc.value(u"vendor_name"_s).toString(vendor)},
                                {u"expense_date"_s, date},
                                {u"amount"_s, credit ? -amount : amount},
                                {u"description"_s, doc.value(u"description"_s).toString()}});
    }
    // Rounded once, after the sum, which removes binary remainders: 0.1 plus 0.2 is answered as
    // 0.3.
    return RouteReply::ok({{u"ok"_s, true}, {u"expenses"_s, rows}, {u"ytd_total"_s, std::round(total * 100) / 100}});
}

} // namespace nuvela::backend::suppliers
