/*
 * Builds the requests for cloud storage connections, expenses and payments and passes each to call
 * with the session token, a reply shape and parse(). Replies come back as whole JSON objects,
 * except the payment requests, which become a typed list. The methods share no fields; an id from
 * one reply reaches the next call only through the caller.
 */
#include "services/api/cloud_expense_endpoints.h"

#include "services/api/json_body.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// Cloud storage.

QCoro::Task<QJsonObject> CloudExpenseEndpoints::getCloudConnections(QString token)
{
    return call(token, ApiRequest::get(u"/cloud/connections"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> CloudExpenseEndpoints::initiateCloudConnect(QString token, QString provider)
{
    return call(token, ApiRequest::post(u"/cloud/connect"_s).withBody(QJsonObject{{u"provider"_s, provider}}),
                shape::object, parse());
}

// All three values are plain strings, so a swapped pair would compile and go out under the wrong
// keys. The ordered body keeps provider first, where a QJsonObject would sort code ahead of it.
QCoro::Task<QJsonObject> CloudExpenseEndpoints::completeCloudCallback(QString token, QString provider, QString code,
                                                                      QString state)
{
    const OrderedJson body = jsonbody::ordered({{u"provider"_s, provider}, {u"code"_s, code}, {u"state"_s, state}});
    return call(token, ApiRequest::post(u"/cloud/callback"_s).withBody(body), shape::object, parse());
}

QCoro::Task<QJsonObject> CloudExpenseEndpoints::disconnectCloud(QString token, qint64 connectionId)
{
    return call(token, ApiRequest::del(ApiPath(u"/cloud/connections") / connectionId), shape::object, parse());
}

QCoro::Task<QJsonObject> CloudExpenseEndpoints::setCloudPrimary(QString token, qint64 connectionId)
{
    // The path alone carries the choice, so no body is sent: connection 5 gives
    // /cloud/connections/5/primary.
    return call(token, ApiRequest::put(ApiPath(u"/cloud/connections") / connectionId / u"primary"), shape::object,
                parse());
}

// Expenses.

QCoro::Task<QJsonObject> CloudExpenseEndpoints::getExpenseStats(QString token, QString month)
{
    // The month is required here but optional for the quick expenses below. Neither method checks
    // its format; the text goes into the query as given.
    return call(token, ApiRequest::get(u"/expense/stats"_s).withQuery(u"month"_s, month), shape::object, parse());
}

QCoro::Task<QJsonObject> CloudExpenseEndpoints::getMobileWallets(QString token)
{
    return call(token, ApiRequest::get(u"/expense/wallets"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> CloudExpenseEndpoints::getQuickExpenses(QString token, std::optional<QString> month)
{
    return call(token, ApiRequest::get(u"/expense/quick"_s).withOptionalQuery(u"month"_s, month), shape::object,
                parse());
}

QCoro::Task<QJsonObject> CloudExpenseEndpoints::syncAllExpenses(QString token)
{
    return call(token, ApiRequest::post(u"/expense/sync-all"_s), shape::object, parse());
}

// Payments.

QCoro::Task<QJsonObject> CloudExpenseEndpoints::getInvoices(QString token)
{
    return call(token, ApiRequest::get(u"/payments/invoices"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> CloudExpenseEndpoints::getInvoicePdf(QString token, qint64 invoiceId)
{
    // The reply is read as a JSON object, so the caller gets fields to look into, not the raw
    // bytes of a document.
    return call(token, ApiRequest::get(ApiPath(u"/payments/invoices") / invoiceId / u"pdf"), shape::object, parse());
}

QCoro::Task<QJsonObject> CloudExpenseEndpoints::getPaymentHistory(QString token)
{
    return call(token, ApiRequest::get(u"/payments/history"_s), shape::object, parse());
}

QCoro::Task<QList<PaymentRequest>> CloudExpenseEndpoints::getPaymentRequests(QString token)
{
    // The list is read from the reply's "requests" key, each entry as a PaymentRequest, so callers
    // don't see the surrounding object.
    return call(token, ApiRequest::get(u"/payments/requests"_s), shape::records<PaymentRequest>(u"requests"_s),
                parse());
}

QCoro::Task<QJsonObject> CloudExpenseEndpoints::getPaymentUrl(QString token, qint64 requestId)
{
    // Takes the id of a payment request, not of an invoice. The result is the whole reply object,
    // from which the caller has to pick the URL.
    return call(token, ApiRequest::get(ApiPath(u"/payments/pay") / requestId), shape::object, parse());
}

} // namespace nuvela
