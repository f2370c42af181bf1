#pragma once

// Money from parents: the owner's month of payment requests, payments,
// saved cards, standing orders and invoices; asking a parent for a payment,
// recording one received by hand, the document providers and the documents
// issued through them; the open debts; and the parent's own requests,
// history and invoices with the pay page and the invoice PDF.
//
// A request (`payment_requests`) is "pending", "sent", "overdue", "paid" or
// "cancelled"; a payment (`payments`) records money received (`status`
// "paid" or "completed", or "failed" for a refused card) with its
// `payment_method`; saved cards are `payment_tokens`, standing orders
// `standing_orders`, invoices and issued documents `invoices`, providers
// `payment_providers`. Amounts are shekels in whole agorot.
//
// The owner's routes are the owner's and an acting support administrator's;
// the parent's reach the token's parent's own requests, payments and
// invoices only. Everything stays in the token's daycare (404 across).
// The pay page and the invoice PDF are opened by a browser that carries no
// token: each lives at an address with a random key, the pay page until it
// is paid or expires, a PDF for one fetch.

#include "core/route_table.h"

namespace nuvela::backend::payments {

// How long a pay page's address lasts.
inline constexpr qint64 kPayPageSeconds = 60 * 60;

// GET /owner/payments (`month`, `year`, optional `status` "pending", "paid"
// or "overdue"): `pending_requests` (open requests due in the month or
// before it, and undated ones made by its end), `payments` (received or
// failed in the month), `payment_tokens`, `standing_orders`, `invoices` of
// the month (each with a one-time `pdf_url`), `summary` (`total_pending`,
// `total_received`) and `cardcom_configured`.
RouteReply ownerPayments(RouteRequest &request, Backend &backend);
// POST /owner/payments/request: `parent` (a parent's full name or phone),
// `amount`, `description`, optional `due_date`; 201 with the `request`.
RouteReply requestPayment(RouteRequest &request, Backend &backend);
// POST /owner/manual-payment: `child_id`, `amount`, `payment_method`,
// `description`; `num_checks` and `first_check_date` for "advance_checks";
// `create_document` with `doc_type` and `provider_id`. 201 with the `payment`.
RouteReply manualPayment(RouteRequest &request, Backend &backend);
// GET /owner/payment-providers: `providers` of the daycare.
RouteReply providers(RouteRequest &request, Backend &backend);
// POST /owner/payment-providers/create-document: `provider_id`, `doc_type`,
// `amount`, `client_name`, `client_email`, `payment_method`, `send_email`;
// 201 with the `document`.
RouteReply createDocument(RouteRequest &request, Backend &backend);
// GET /owner/finance/unpaid-debts: `summary` (`total_count`,
// `total_amount`, `requests`, `invoices`, `failed` with their `count`) and
// `items`, the open requests, unpaid invoices and failed payments.
RouteReply unpaidDebts(RouteRequest &request, Backend &backend);

// GET /payments/requests: the parent's requests but the cancelled ones.
RouteReply parentRequests(RouteRequest &request, Backend &backend);
// GET /payments/history: the parent's payments, newest first.
RouteReply parentHistory(RouteRequest &request, Backend &backend);
// GET /payments/invoices: the invoices of the parent's children.
RouteReply parentInvoices(RouteRequest &request, Backend &backend);
// GET /payments/invoices/{id}/pdf: `pdf_url`, a one-time address of its PDF.
RouteReply parentInvoicePdf(RouteRequest &request, Backend &backend);
// GET /payments/pay/{id}: `payment_url`, the request's pay page; 409 once
// it is paid or cancelled.
RouteReply parentPayUrl(RouteRequest &request, Backend &backend);

// GET /pay-page/{id}/{key}: the pay page (HTML). POST: pays the request
// (409 once paid or cancelled) and ends the page's address.
RouteReply payPage(RouteRequest &request, Backend &backend);
RouteReply payPageSubmit(RouteRequest &request, Backend &backend);
// GET /payment-files/{id}/{key}/{name}: an invoice PDF, once.
RouteReply paymentFile(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::payments
