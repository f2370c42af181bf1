#pragma once

// The owner's ledgers beside the cash flow: the vendor rules that name the
// payees of statement lines, the quick entries of the cash flow, the bank
// accounts with their statement import, the credit cards, the mobile
// wallets, and the reconciliation of transactions with documents.
//
// Every route is for the owner, a staff member with the manager flag and a
// support administrator acting for the daycare (the route table refuses
// everyone else with 403), and only ever touches the token's daycare (404
// for a record of another).
//
// Collections: `vendor_rules`, `bank_accounts`, `credit_cards`,
// `mobile_wallets`, `bank_transactions` and `credit_transactions` (a
// signed `amount`, `transaction_date`, `description`, `document_id` once
// matched), `reconciliation_documents` (open invoices and receipts:
// `direction` "income" or "expense", `amount`, `document_date`,
// `vendor_name`; `matched` once matched) and the quick entries of
// `finance_entries` (`source` holding "quick").

#include "core/route_table.h"

#include <QJsonObject>

namespace nuvela::backend::ledgers {

// The longest pattern of a vendor rule; a "regex" rule's pattern is also
// checked to compile, without back references, look-arounds or engine verbs.
inline constexpr qsizetype kMaxVendorPattern = 120;
// The largest statement file an import takes (decoded).
inline constexpr qsizetype kMaxStatementBytes = 700 * 1024;

void registerRoutes(RouteTable &table);

// GET /owner/vendors: `vendors` and `summary` (`total`, `business`, `home`,
// `auto_learned`). POST creates, POST /{id} updates, DELETE /{id} removes.
RouteReply listVendors(RouteRequest &request, Backend &backend);

// Whether the rule names the text (a statement line's description): the
// rule's `match_type` with its pattern, case-insensitive; a regex runs with
// a lowered match limit, and a runaway match counts as no match.
bool vendorMatches(const QJsonObject &rule, const QString &text);

// POST /owner/quick-expenses/{id}: `amount` above 0, `description`,
// `category_id` (a category of the daycare); DELETE /owner/quick-expenses/{id}.
// Only an entry marked quick: 404 for any other.
RouteReply updateQuickEntry(RouteRequest &request, Backend &backend);
RouteReply deleteQuickEntry(RouteRequest &request, Backend &backend);

// Lays what a quick add sends over the new cash-flow entry (POST
// /owner/finance/expenses with `source` "quick"): marked quick and pending,
// and the receipt (`receipt_image_base64` with `receipt_image_name`, a JPG,
// PNG, GIF or WEBP up to 5 MB) kept as a file (`receipt_file_id`).
void applyQuickAdd(const QJsonObject &body, QJsonObject &entry, RouteRequest &request, Backend &backend);

// The cash-flow entry as callers see it: a quick entry's receipt at its address (`receipt_url`).
QJsonObject shownEntry(Backend &backend, QJsonObject entry);

// POST /owner/bank-accounts/{id}/import: `file_base64` and `file_name`; a
// CSV statement (date, description, amount or debit and credit, optionally
// balance) becomes the account's transactions; `imported_count`.
RouteReply importStatement(RouteRequest &request, Backend &backend);
// DELETE /owner/bank-accounts/{id}: refused with 409 while transactions were imported into it.
RouteReply deleteBankAccount(RouteRequest &request, Backend &backend);

// GET /owner/reconciliation?year&month: the month's cash-flow income and
// expenses against the documents of the month, and the entries without a
// category.
RouteReply reconciliation(RouteRequest &request, Backend &backend);
// POST /owner/reconciliation/auto: each unmatched bank and card transaction
// with an open document of the same amount within seven days; `matched_count`.
RouteReply autoReconcile(RouteRequest &request, Backend &backend);
// GET /owner/reconciliation/unreconciled?type=bank|credit: `transactions`
// without a document and the open `documents`.
RouteReply unreconciled(RouteRequest &request, Backend &backend);
// POST /owner/reconciliation/match: `transaction_id`, `document_id`,
// `transaction_type`; 409 when either is matched already.
RouteReply match(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::ledgers
