// Money from parents (payments_handlers.h): the owner's payments screen and
// its sheets, the open debts, the parent's payment screen, and the pay page
// and invoice files a browser opens without a token.

#include "core/routes.h"

#include "areas/payments/payments_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerPaymentRoutes(RouteTable &t)
{
    const QString GET = u"GET"_s;
    const QString POST = u"POST"_s;
    const UserTypes owner = UserType::Owner;
    t.add(GET, u"/owner/payments"_s, owner, payments::ownerPayments);
    t.add(POST, u"/owner/payments/request"_s, owner, payments::requestPayment);
    t.add(POST, u"/owner/manual-payment"_s, owner, payments::manualPayment);
    t.add(GET, u"/owner/payment-providers"_s, owner, payments::providers);
    t.add(POST, u"/owner/payment-providers/create-document"_s, owner, payments::createDocument);
    t.add(GET, u"/owner/finance/unpaid-debts"_s, owner, payments::unpaidDebts);

    const UserTypes parent = UserType::Parent;
    t.add(GET, u"/payments/requests"_s, parent, payments::parentRequests, kOwnPersonOnly);
    t.add(GET, u"/payments/history"_s, parent, payments::parentHistory, kOwnPersonOnly);
    t.add(GET, u"/payments/invoices"_s, parent, payments::parentInvoices, kOwnPersonOnly);
    t.add(GET, u"/payments/invoices/{id}/pdf"_s, parent, payments::parentInvoicePdf, kOwnPersonOnly);
    t.add(GET, u"/payments/pay/{id}"_s, parent, payments::parentPayUrl, kOwnPersonOnly);

    // A browser carries no token: these addresses hold a random key.
    t.add(GET, u"/pay-page/{id}/{key:text}"_s, kPublic, payments::payPage);
    t.add(POST, u"/pay-page/{id}/{key:text}"_s, kPublic, payments::payPageSubmit);
    t.add(GET, u"/payment-files/{id}/{key:text}/{name:text}"_s, kPublic, payments::paymentFile);
}

} // namespace nuvela::backend
