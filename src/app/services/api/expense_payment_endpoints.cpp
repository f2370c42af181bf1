/*
 * Sends expense, payment, membership, association billing and supplier requests, each through call
 * with a reply reader and a failure policy. Small helpers at the top build the repeated paths and
 * the association's POST requests, and turn a JSON object into form fields when a file goes along.
 * Replies holding an address for the client to open pass through an address check before the
 * caller sees them. No state is kept here, so one call does not depend on another having run.
 */
#include "services/api/expense_payment_endpoints.h"

#include "services/api/json_body.h"
#include "services/api/secure_reply_address.h"
#include "utils/clock.h"

#include <QJsonArray>

#include <chrono>

namespace nuvela {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Root for every action on one stored quick expense: used bare to update or delete, and with
// "sync" or "approve" appended for those steps.
ApiPath quickExpense(qint64 expenseId)
{
    return ApiPath(u"/expense/quick") / expenseId;
}

ApiPath supplier(qint64 supplierId)
{
    return ApiPath(u"/owner/suppliers") / supplierId;
}

// A template because callers pass either a QJsonObject or an OrderedJson. The action is joined to
// the prefix as plain text and not added as an ApiPath segment, so it should stay a fixed word, as
// it is in every call here.
template <typename Body>
ApiRequest associationPost(const QString &action, const Body &body)
{
    return ApiRequest::post(u"/quorvel-association/"_s + action).withBody(body).typed();
}

// Lenient reply whose member `key` is an address the client opens.
auto objectWithSecure(QString key)
{
    // The key is moved into the lambda so that the reader owns it; a reference would dangle, as
    // the reader is used after this function has returned. The object is read first and then
    // checked, so the address never reaches the caller unchecked. The deduced return type means
    // this function must stay defined above its users.
    return [key = std::move(key)](const ApiReply &reply) {
        return requireSecureAddress(shape::objectOrEmpty(reply), key);
    };
}

// The card-update address: the text of `url` when it is an https address,
// else an empty text.
QString cardUpdateUrlOf(const ApiReply &reply)
{
    // A missing url, or one that is not a text, becomes an empty text through toString(), so
    // callers have a single value to test for "no address".
    const QString url = shape::object(reply).value(u"url"_s).toString();
    return isSecureReplyAddress(url) ? url : QString();
}

// A map as form fields: texts as they are, flags as "1" when set, numbers
// and structured values as their JSON text; null values are left out.
void addFields(MultipartForm &form, const QJsonObject &fields)
{
    // For {"amount": 12.5, "note": "", "paid": true, "tag": null} this adds amount as 12.5, note
    // as an empty text and paid as a flag, and skips tag.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QJsonValue value = it.value();
        // Texts must be handled before the JSON case, since the JSON form of a text has quotes
        // around it and the server would receive them as part of the value.
        if (value.isString())
            form.addText(it.key(), value.toString());
        else if (value.isBool())
            form.addFlag(it.key(), value.toBool());
        else if (!value.isNull() && !value.isUndefined())
            form.addJson(it.key(), value);
    }
}

} // namespace

// Quick expenses.

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::addQuickExpense(QString token, QJsonObject expense,
                                                                  std::optional<QString> receiptImagePath)
{
    // Whether a path was given selects the format, and both formats go to the same route. Without
    // a receipt the expense is sent as JSON exactly as passed, null values included; with one it
    // becomes form fields and nulls are dropped. An expense that relies on sending null therefore
    // behaves differently once a receipt is attached.
    if (!receiptImagePath)
        return call(token, ApiRequest::post(u"/expense/quick"_s).withBody(expense), shape::object, parse());
    MultipartForm form;
    addFields(form, expense);
    form.addFile(u"receipt_image"_s, *receiptImagePath, MultipartForm::lastSegmentName(*receiptImagePath));
    return call(token, ApiRequest::post(u"/expense/quick"_s).withForm(std::move(form)), shape::object, parse());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::updateQuickExpense(QString token, qint64 expenseId,
                                                                     QJsonObject expense)
{
    return call(token, ApiRequest::put(quickExpense(expenseId)).withBody(expense), shape::object, parse());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::deleteQuickExpense(QString token, qint64 expenseId)
{
    return call(token, ApiRequest::del(quickExpense(expenseId)), shape::object, parse());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::syncExpenseToCashflow(QString token, qint64 expenseId)
{
    // Takes only the id, so it works on the expense as the server has it; changes must be saved
    // with updateQuickExpense first.
    return call(token, ApiRequest::post(quickExpense(expenseId) / u"sync"), shape::object, parse());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::approveQuickExpense(QString token, qint64 expenseId)
{
    return call(token, ApiRequest::post(quickExpense(expenseId) / u"approve"), shape::object, parse());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::uploadReceiptOCR(QString token, QString imagePath,
                                                                   std::optional<qint64> categoryId)
{
    MultipartForm form;
    form.addFile(u"image"_s, imagePath, MultipartForm::lastSegmentName(imagePath));
    // Any given id is sent, including 0 or a negative one, unlike the category filter in
    // getSuppliers, which drops those.
    if (categoryId)
        form.addNumber(u"category_id"_s, *categoryId);
    return call(token, ApiRequest::post(u"/expense/ocr"_s).withForm(std::move(form)), shape::object, parse());
}

// Payments.

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::ownerRequestPayment(QString token, QJsonObject request)
{
    return call(token, ApiRequest::post(u"/owner/payments/request"_s).withBody(request), shape::object, parse());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::ownerRecordManualPayment(QString token, QJsonObject payment)
{
    // Unlike ownerRequestPayment just above, this accepts a reply without a body and passes
    // failures on unchanged, so the two need different handling at the call site.
    return call(token, ApiRequest::post(u"/owner/manual-payment"_s).withBody(payment).typed(), shape::objectOrEmpty,
                rethrow());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::ownerListPaymentProviders(QString token)
{
    return call(token, ApiRequest::get(u"/owner/payment-providers"_s).typed(), shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::ownerCreateDocument(QString token, QJsonObject document)
{
    return call(token, ApiRequest::post(u"/owner/payment-providers/create-document"_s).withBody(document).typed(),
                shape::objectOrEmpty, rethrow());
}

// Message packages.

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::buyPackageCardcom(QString token, QString channel, int quantity)
{
    // The reply leads the client to a payment page, so its payment_page_url goes through the
    // address check. The channel and quantity are not checked here.
    return call(token,
                ApiRequest::post(u"/owner/packages/buy"_s)
                    .withBody(QJsonObject{{u"channel"_s, channel}, {u"quantity"_s, quantity}})
                    .typed(),
                objectWithSecure(u"payment_page_url"_s), rethrow());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::buyPackageBank(QString token, QString channel, int quantity)
{
    // Takes the same body as the card purchase but has no page to open, so the plain reader is
    // enough. The transfer's proof is sent separately through uploadPackageProof, which needs the
    // package's id.
    return call(token,
                ApiRequest::post(u"/owner/packages/buy-bank"_s)
                    .withBody(QJsonObject{{u"channel"_s, channel}, {u"quantity"_s, quantity}})
                    .typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::uploadPackageProof(QString token, qint64 packageId, QString proofPath)
{
    MultipartForm form;
    // The file name sent is built from the package id, the path and the current time in
    // milliseconds; package 42 gives the prefix "proof-42-". The time comes from Clock, not
    // straight from the system.
    form.addFile(u"file"_s, proofPath,
                 MultipartForm::stampedName(u"proof-%1-"_s.arg(packageId), proofPath, Clock::instance().nowMs()));
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/packages") / packageId / u"upload-proof")
                    .withForm(std::move(form))
                    .withTimeout(45s)
                    .typed(),
                shape::objectOrEmpty, rethrow());
}

// Membership.

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::ownerGetMembership(QString token)
{
    return call(token, ApiRequest::get(u"/owner/membership"_s), shape::object, parse());
}

QCoro::Task<QString> ExpensePaymentEndpoints::ownerCardUpdateUrl(QString token)
{
    // Failures are given to quietTo with an empty text, the same value cardUpdateUrlOf uses for a
    // refused address. The caller should treat an empty result as "cannot open the page" and not
    // expect to learn why.
    return call(token, ApiRequest::post(u"/owner/membership/card-update-url"_s), cardUpdateUrlOf, quietTo(QString()));
}

// The association's billing.

QCoro::Task<QByteArray> ExpensePaymentEndpoints::ownerQuorvelAssociationDocumentFile(QString token,
                                                                                     qint64 documentNumber,
                                                                                     QString documentType,
                                                                                     qint64 storeId)
{
    // asBytes and shape::bytes belong together: the reply is the document itself and not JSON. The
    // document number and the store id are both qint64 and stand at opposite ends of the parameter
    // list, so a swap would compile.
    return call(token,
                ApiRequest::get(u"/quorvel-association/document-file"_s)
                    .withQuery(u"store_id"_s, storeId)
                    .withQuery(u"document_type"_s, documentType)
                    .withQuery(u"document_number"_s, documentNumber)
                    .asBytes(),
                shape::bytes, rethrow());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::ownerQuorvelAssociationDocumentUrl(QString token,
                                                                                     qint64 documentNumber,
                                                                                     QString documentType,
                                                                                     qint64 storeId)
{
    // Names the document by the same three values as the file download, but in a posted body, and
    // returns an address instead of the content.
    return call(token,
                associationPost(u"document-url"_s,
                                QJsonObject{{u"store_id"_s, storeId},
                                            {u"document_type"_s, documentType},
                                            {u"document_number"_s, documentNumber}}),
                objectWithSecure(u"url"_s), rethrow());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::ownerQuorvelAssociationCancelSubscription(QString token,
                                                                                            qint64 storeId)
{
    // The confirmation is always sent as true, so calling this method is itself the confirmation.
    // Any question to the user has to be asked before the call.
    return call(
        token,
        associationPost(u"cancel-subscription"_s, QJsonObject{{u"store_id"_s, storeId}, {u"confirmation"_s, true}}),
        shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::ownerQuorvelAssociationUpdateBankInfo(
    QString token, QString accountNumber, int bank, int branch, std::optional<QString> description, qint64 storeId)
{
    // The account number stays a text, which preserves leading zeros, while bank and branch are
    // numbers and would lose them. Bank and branch are neighbouring ints, so their order matters
    // at the call.
    QJsonObject body{
        {u"store_id"_s, storeId}, {u"bank"_s, bank}, {u"branch"_s, branch}, {u"account_number"_s, accountNumber}};
    jsonbody::putIfNotEmpty(body, u"description"_s, description);
    return call(token, associationPost(u"update-bank-info"_s, body), shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::ownerQuorvelAssociationUpdateAccountDetails(
    QString token, std::optional<QString> city, std::optional<QString> email, std::optional<QString> fullName,
    std::optional<QString> mobile, qint64 storeId, std::optional<QString> street, std::optional<QString> zip)
{
    // Only details with content are added, so an empty text does not clear a stored value; it is
    // simply not sent. The street parameter travels under the key street1. With no details given,
    // the request still goes out carrying just the store id.
    OrderedJson body = jsonbody::ordered({{u"store_id"_s, storeId}});
    jsonbody::putIfNotEmpty(body, u"full_name"_s, fullName);
    jsonbody::putIfNotEmpty(body, u"email"_s, email);
    jsonbody::putIfNotEmpty(body, u"mobile"_s, mobile);
    jsonbody::putIfNotEmpty(body, u"city"_s, city);
    jsonbody::putIfNotEmpty(body, u"street1"_s, street);
    jsonbody::putIfNotEmpty(body, u"zip"_s, zip);
    return call(token, associationPost(u"update-account-details"_s, body), shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject>
ExpensePaymentEndpoints::ownerQuorvelAssociationSendDocumentsEmail(QString token, QList<QJsonObject> documents,
                                                                   QString email, qint64 storeId)
{
    // The documents are copied in the given order, and an empty list is sent as an empty array
    // without being refused here.
    QJsonArray list;
    for (const QJsonObject &document : documents)
        list.append(document);
    return call(token,
                associationPost(u"send-documents-email"_s,
                                QJsonObject{{u"store_id"_s, storeId}, {u"email"_s, email}, {u"documents"_s, list}}),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::ownerQuorvelAssociationRecurringInfo(QString token, qint64 storeId)
{
    return call(token, associationPost(u"recurring-info"_s, QJsonObject{{u"store_id"_s, storeId}}),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::ownerQuorvelAssociationDocuments(QString token, QString fromDate,
                                                                                   qint64 storeId, QString toDate)
{
    // The dates are passed on as given, and the key names state the form they should have, such as
    // 20240131. An empty date leaves its end of the range out.
    QJsonObject body{{u"store_id"_s, storeId}};
    jsonbody::putIfNotEmpty(body, u"from_yyyymmdd"_s, fromDate);
    jsonbody::putIfNotEmpty(body, u"to_yyyymmdd"_s, toDate);
    // Only the first page is requested, with 200 entries per page. Nothing here asks for page 2,
    // so a caller with a longer list has to narrow the dates to reach the rest.
    body.insert(u"page_number"_s, 1);
    body.insert(u"items_per_page"_s, 200);
    return call(token, associationPost(u"documents"_s, body), shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::ownerQuorvelAssociationStartCardUpdate(QString token, qint64 storeId)
{
    // The card update continues on a page the client opens, so the reply's url is checked like the
    // other addresses. Unlike ownerCardUpdateUrl, this passes failures on to the caller.
    return call(token, associationPost(u"start-card-update"_s, QJsonObject{{u"store_id"_s, storeId}}),
                objectWithSecure(u"url"_s), rethrow());
}

// Suppliers.

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::getSuppliers(QString token, std::optional<qint64> categoryId,
                                                               bool includeInactive, std::optional<QString> search)
{
    // Each filter is reduced to "given" or "absent" before the request is built. A category of 0,
    // an empty search and includeInactive false therefore give a request without any query
    // parameters.
    const std::optional<QString> text = (search && !search->isEmpty()) ? search : std::nullopt;
    // The flag is either 1 or missing; a plain false is never sent.
    const std::optional<qint64> inactive = includeInactive ? std::optional<qint64>(1) : std::nullopt;
    ApiRequest request = ApiRequest::get(u"/owner/suppliers"_s)
                             .withOptionalQuery(u"category_id"_s, jsonbody::positiveOrNone(categoryId))
                             .withOptionalQuery(u"q"_s, text)
                             .withOptionalQuery(u"include_inactive"_s, inactive);
    // The request is a named variable here, so it is moved into the last step and must not be used
    // afterwards.
    return call(token, std::move(request).typed(), shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::getSupplierCategories(QString token)
{
    return call(token, ApiRequest::get(u"/owner/supplier-categories"_s).typed(), shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::getSupplierOrderTemplate(QString token, qint64 supplierId)
{
    return call(token, ApiRequest::get(supplier(supplierId) / u"order-template").typed(), shape::objectOrEmpty,
                rethrow());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::saveSupplierOrderTemplate(QString token, qint64 supplierId,
                                                                            QStringList itemLabels,
                                                                            QString messageTemplate)
{
    // Each label is wrapped in its own object, so "Milk" and "Bread" become [{"label": "Milk"},
    // {"label": "Bread"}]. Order, duplicates and empty labels are kept as the caller gave them.
    QJsonArray items;
    for (const QString &label : itemLabels)
        items.append(QJsonObject{{u"label"_s, label}});
    return call(token,
                ApiRequest::post(supplier(supplierId) / u"order-template")
                    .withBody(QJsonObject{{u"items"_s, items}, {u"whatsapp_template"_s, messageTemplate}})
                    .typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> ExpensePaymentEndpoints::getSupplierExpenses(QString token, qint64 supplierId)
{
    return call(token, ApiRequest::get(supplier(supplierId) / u"expenses").typed(), shape::objectOrEmpty, rethrow());
}

} // namespace nuvela
