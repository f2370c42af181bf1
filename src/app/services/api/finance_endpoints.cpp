/*
 * Builds the HTTP requests behind the owner's finance screen and hands them to the shared request
 * layer in ApiCore. A method picks the verb and path, adds query values, a JSON body or a form,
 * and returns the task from lenient() directly, or from call() for the two entry methods; nothing
 * is awaited or cached here. The code keeps no state between calls, so advancing a batch offset or
 * polling for progress belongs to the caller. Paths of single records go through at(), and both
 * tag-writing methods share tagBody().
 */
#include "services/api/finance_endpoints.h"

#include "services/api/json_body.h"

namespace nuvela {

using namespace Qt::Literals::StringLiterals;

namespace {

// Appends the id as the next segment of a collection path, so at(u"/owner/vendors", 12) addresses
// /owner/vendors/12. It returns an ApiPath rather than a string so that a caller can add a further
// segment, as the connection methods do. The id is not range-checked here.
ApiPath at(QStringView collection, qint64 id)
{
    return ApiPath(collection) / id;
}

// Shared by create and update so that both send the same three keys. The parameters are all
// strings in alphabetical order, while the body starts with the name; swapped arguments would
// still compile.
OrderedJson tagBody(const QString &color, const QString &description, const QString &name)
{
    // A plain QJsonObject keeps its keys sorted and would put color before name, so the ordered
    // form is used to write them in this sequence.
    return jsonbody::ordered({{u"name"_s, name}, {u"color"_s, color}, {u"description"_s, description}});
}

} // namespace

// Goes through call() with shape::object instead of lenient(). Switching it to lenient() would
// turn a reply without a body into an empty object, which the caller could take for a saved entry.
QCoro::Task<QJsonObject> FinanceEndpoints::ownerAddExpense(QString token, QJsonObject entry)
{
    return call(token, ApiRequest::post(u"/owner/finance/expenses"_s).withBody(entry), shape::object, parse());
}

// Differs from ownerAddExpense in the path alone. The entry is sent unchanged, so it is the choice
// of method, not a field set here, that makes it an income.
QCoro::Task<QJsonObject> FinanceEndpoints::ownerAddIncome(QString token, QJsonObject entry)
{
    return call(token, ApiRequest::post(u"/owner/finance/income"_s).withBody(entry), shape::object, parse());
}

// Documents.

QCoro::Task<QJsonObject> FinanceEndpoints::ownerListDocuments(QString token, QString tab, int page, QString month,
                                                              QString year, std::optional<QString> search,
                                                              std::optional<QString> source,
                                                              std::optional<QString> creditSubTab,
                                                              std::optional<QString> payrollSubTab)
{
    // Tab and page are sent unconditionally; the other filters pass through nonEmptyOrNone, which
    // turns an empty text into no parameter. With page 2, an empty month, year "2024" and no other
    // filters, the query carries tab, page=2 and year=2024, and no "month=" with a blank value.
    return lenient(token,
                   ApiRequest::get(u"/owner/documents"_s)
                       .withQuery(u"tab"_s, tab)
                       .withQuery(u"page"_s, page)
                       .withOptionalQuery(u"search"_s, jsonbody::nonEmptyOrNone(search))
                       .withOptionalQuery(u"month"_s, jsonbody::nonEmptyOrNone(month))
                       .withOptionalQuery(u"year"_s, jsonbody::nonEmptyOrNone(year))
                       .withOptionalQuery(u"source"_s, jsonbody::nonEmptyOrNone(source))
                       .withOptionalQuery(u"credit_sub_tab"_s, jsonbody::nonEmptyOrNone(creditSubTab))
                       .withOptionalQuery(u"payroll_sub_tab"_s, jsonbody::nonEmptyOrNone(payrollSubTab)));
}

// Requests one batch of five starting at the given offset. The reply is returned as it came, so
// the caller has to work out the next offset and decide when to stop.
QCoro::Task<QJsonObject> FinanceEndpoints::ownerFixSuspiciousBatch(QString token, int offset)
{
    return lenient(token,
                   ApiRequest::post(u"/owner/documents/fix-suspicious"_s)
                       .withBody(jsonbody::ordered({{u"batch_size"_s, 5}, {u"batch_offset"_s, offset}})));
}

// The action text is forwarded without being compared to a list of known values, so a misspelt one
// is not caught before the request is sent.
QCoro::Task<QJsonObject> FinanceEndpoints::ownerCleanupDocuments(QString token, QString action)
{
    return lenient(
        token, ApiRequest::post(u"/owner/documents/cleanup"_s).withBody(QJsonObject{{u"cleanup_action"_s, action}}));
}

// Works like ownerFixSuspiciousBatch but with a fixed batch size of 50, so offsets worked out for
// one method do not fit the other.
QCoro::Task<QJsonObject> FinanceEndpoints::ownerReprocessOcrBatch(QString token, int offset)
{
    return lenient(token,
                   ApiRequest::post(u"/owner/documents/reprocess-ocr"_s)
                       .withBody(jsonbody::ordered({{u"batch_offset"_s, offset}, {u"batch_size"_s, 50}})));
}

// The offset key is "offset" here, while the other two batch methods send "batch_offset"; the
// bodies cannot be merged into one helper without keeping that difference.
QCoro::Task<QJsonObject> FinanceEndpoints::ownerProcessAiBatch(QString token, bool countOnly, int offset)
{
    OrderedJson body = jsonbody::ordered({{u"batch_size"_s, 5}, {u"offset"_s, offset}});
    // The key is added just for a count and is otherwise absent, not false. With countOnly true
    // and offset 10 the body is batch_size 5, offset 10, count_only true.
    if (countOnly)
        body.insert(u"count_only"_s, true);
    return lenient(token, ApiRequest::post(u"/owner/documents/process-ai"_s).withBody(body));
}

// Sends the file as a form part called "document". The file name is given separately from the
// path, so the uploaded name may differ from the one on disk.
QCoro::Task<QJsonObject> FinanceEndpoints::ownerUploadDocument(QString token, QString filePath, QString fileName)
{
    MultipartForm form;
    form.addFile(u"document"_s, filePath, fileName);
    // The form is moved into the request and must not be used after this line.
    return lenient(token, ApiRequest::post(u"/owner/documents/upload"_s).withForm(std::move(form)));
}

// Asks once and returns; repeated polling is up to the caller.
QCoro::Task<QJsonObject> FinanceEndpoints::ownerGetSyncProgress(QString token)
{
    return lenient(token, ApiRequest::get(u"/owner/documents/sync-progress"_s));
}

// The request has no body and so does not say whether synchronisation should be on or off. A
// caller that needs a certain state has to look at the reply instead of assuming the result.
QCoro::Task<QJsonObject> FinanceEndpoints::ownerToggleSync(QString token)
{
    return lenient(token, ApiRequest::post(u"/owner/documents/toggle-sync"_s));
}

// Mail connections and vendors.

QCoro::Task<QJsonObject> FinanceEndpoints::ownerListConnections(QString token)
{
    return lenient(token, ApiRequest::get(u"/owner/connections"_s));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerDisconnectEmailAccount(QString token, qint64 connectionId)
{
    return lenient(token, ApiRequest::post(at(u"/owner/connections", connectionId) / u"disconnect"));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerSyncEmailAccount(QString token, qint64 connectionId)
{
    return lenient(token, ApiRequest::post(at(u"/owner/connections", connectionId) / u"sync"));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerListVendors(QString token)
{
    return lenient(token, ApiRequest::get(u"/owner/vendors"_s));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerCreateVendor(QString token, QJsonObject vendor)
{
    return lenient(token, ApiRequest::post(u"/owner/vendors"_s).withBody(vendor));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerUpdateVendor(QString token, qint64 vendorId, QJsonObject vendor)
{
    // Same verb as creation; just the id in the path tells the two apart. The id comes from the
    // argument, and the vendor object is not compared with it.
    return lenient(token, ApiRequest::post(at(u"/owner/vendors", vendorId)).withBody(vendor));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerDeleteVendor(QString token, qint64 vendorId)
{
    return lenient(token, ApiRequest::del(at(u"/owner/vendors", vendorId)));
}

// Bank accounts, credit cards and mobile wallets.

QCoro::Task<QJsonObject> FinanceEndpoints::ownerListBankAccounts(QString token)
{
    return lenient(token, ApiRequest::get(u"/owner/bank-accounts"_s));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerCreateBankAccount(QString token, QJsonObject account)
{
    return lenient(token, ApiRequest::post(u"/owner/bank-accounts"_s).withBody(account));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerUpdateBankAccount(QString token, qint64 accountId, QJsonObject account)
{
    return lenient(token, ApiRequest::post(at(u"/owner/bank-accounts", accountId)).withBody(account));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerDeleteBankAccount(QString token, qint64 accountId)
{
    return lenient(token, ApiRequest::del(at(u"/owner/bank-accounts", accountId)));
}

// The file travels as base64 text inside the JSON body, not as a form as in ownerUploadDocument.
// The caller does the encoding beforehand, and both text arguments are strings, so swapping them
// would compile.
QCoro::Task<QJsonObject> FinanceEndpoints::ownerImportBankTransactions(QString token, qint64 accountId,
                                                                       QString fileBase64, QString fileName)
{
    return lenient(token,
                   ApiRequest::post(at(u"/owner/bank-accounts", accountId) / u"import")
                       .withBody(jsonbody::ordered({{u"file_base64"_s, fileBase64}, {u"file_name"_s, fileName}})));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerListCreditCards(QString token)
{
    return lenient(token, ApiRequest::get(u"/owner/credit-cards"_s));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerCreateCreditCard(QString token, QJsonObject card)
{
    return lenient(token, ApiRequest::post(u"/owner/credit-cards"_s).withBody(card));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerUpdateCreditCard(QString token, qint64 cardId, QJsonObject card)
{
    return lenient(token, ApiRequest::post(at(u"/owner/credit-cards", cardId)).withBody(card));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerDeleteCreditCard(QString token, qint64 cardId)
{
    return lenient(token, ApiRequest::del(at(u"/owner/credit-cards", cardId)));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerListMobileWallets(QString token)
{
    return lenient(token, ApiRequest::get(u"/owner/mobile-wallets"_s));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerCreateMobileWallet(QString token, QJsonObject wallet)
{
    return lenient(token, ApiRequest::post(u"/owner/mobile-wallets"_s).withBody(wallet));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerUpdateMobileWallet(QString token, qint64 walletId, QJsonObject wallet)
{
    return lenient(token, ApiRequest::post(at(u"/owner/mobile-wallets", walletId)).withBody(wallet));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerDeleteMobileWallet(QString token, qint64 walletId)
{
    return lenient(token, ApiRequest::del(at(u"/owner/mobile-wallets", walletId)));
}

// Reconciliation, quick expenses and document tags.

QCoro::Task<QJsonObject> FinanceEndpoints::ownerGetReconciliation(QString token, int month, int year)
{
    // Both values are plain integers and the signature takes month before year, the reverse of the
    // query; swapped arguments would be sent without complaint. No range check is made on the
    // month.
    return lenient(token,
                   ApiRequest::get(u"/owner/reconciliation"_s).withQuery(u"year"_s, year).withQuery(u"month"_s, month));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerAutoReconcile(QString token)
{
    return lenient(token, ApiRequest::post(u"/owner/reconciliation/auto"_s));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerGetUnreconciled(QString token, QString type)
{
    return lenient(token, ApiRequest::get(u"/owner/reconciliation/unreconciled"_s).withQuery(u"type"_s, type));
}

// Links one document to one transaction. Both ids are qint64 and the document comes first in the
// signature but second in the body, so keep the key and variable pairs together when editing.
QCoro::Task<QJsonObject> FinanceEndpoints::ownerMatchReconciliation(QString token, qint64 documentId,
                                                                    qint64 transactionId, QString transactionType)
{
    // The ordered body keeps transaction_id first; sorted keys would start with document_id.
    return lenient(token,
                   ApiRequest::post(u"/owner/reconciliation/match"_s)
                       .withBody(jsonbody::ordered({{u"transaction_id"_s, transactionId},
                                                    {u"document_id"_s, documentId},
                                                    {u"transaction_type"_s, transactionType}})));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerUpdateQuickExpense(QString token, qint64 quickExpenseId,
                                                                   QJsonObject quickExpense)
{
    return lenient(token, ApiRequest::post(at(u"/owner/quick-expenses", quickExpenseId)).withBody(quickExpense));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerDeleteQuickExpense(QString token, qint64 quickExpenseId)
{
    return lenient(token, ApiRequest::del(at(u"/owner/quick-expenses", quickExpenseId)));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerListDocumentTags(QString token)
{
    return lenient(token, ApiRequest::get(u"/owner/document-tags"_s));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerCreateDocumentTag(QString token, QString color, QString description,
                                                                  QString name)
{
    return lenient(token, ApiRequest::post(u"/owner/document-tags"_s).withBody(tagBody(color, description, name)));
}

// Sends all three texts, even those that did not change, so the caller should pass the current
// values for fields it means to keep.
QCoro::Task<QJsonObject> FinanceEndpoints::ownerUpdateDocumentTag(QString token, qint64 tagId, QString color,
                                                                  QString description, QString name)
{
    return lenient(token,
                   ApiRequest::post(at(u"/owner/document-tags", tagId)).withBody(tagBody(color, description, name)));
}

QCoro::Task<QJsonObject> FinanceEndpoints::ownerDeleteDocumentTag(QString token, qint64 tagId)
{
    return lenient(token, ApiRequest::del(at(u"/owner/document-tags", tagId)));
}

} // namespace nuvela
