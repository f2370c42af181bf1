#pragma once

// The owner's books: the month's summary and cash flow, the forecast, the
// entries she adds and deletes, the categories and their colours, the
// cash-flow exports (a PDF and a spreadsheet served at a one-time address)
// and the monthly financial report with its export bundle.
//
// The entries are the `finance_entries` of the caller's daycare (`type`
// "income" or "expense", `category` a slug, `amount` as numeric text, `date`
// "YYYY-MM-DD"); the categories `finance_categories`; the daycare's
// opening balance and credit limit `finance_settings`. Every route but the
// categories list is for the owner, a staff member with the manager flag
// and a support administrator acting for the daycare (else 403), and only
// ever touches the token's daycare.

#include "core/route_table.h"

namespace nuvela::backend::finance {

// GET /owner/finance/summary (`year`, `month`, each optional: the current
// month by default): `summary.this_month` and `summary.last_month`
// (`income`, `expenses`, `net`).
RouteReply summary(RouteRequest &request, Backend &backend);
// GET /owner/finance/cashflow (`year`, `month`): `entries` of the month in
// date order, `categories` with the month's total of each category that
// has entries, `opening_balance` and `closing_balance`.
RouteReply cashflow(RouteRequest &request, Backend &backend);
// GET /owner/finance/forecast (`start_year`, `start_month`, `years_ahead`
// 1 to 5): `forecast`, one month each (`year`, `month`, `month_name`,
// `opening`, `income`, `expense`, `closing`), and `summary`
// (`starting_balance`, `credit_limit`, `final_balance`).
RouteReply forecast(RouteRequest &request, Backend &backend);
// POST /owner/finance/income and /owner/finance/expenses: `amount` above 0
// (a number or numeric text), `description`, `year`, `month`, optional
// `category_id` of the daycare; 201 with `entry_id` and the `entry`.
RouteReply addIncome(RouteRequest &request, Backend &backend);
RouteReply addExpense(RouteRequest &request, Backend &backend);
// DELETE /owner/finance/entries/{id}: 404 outside the daycare.
RouteReply deleteEntry(RouteRequest &request, Backend &backend);
// POST /owner/finance/export/pdf and …/excel (`start_year`, `start_month`,
// `end_year`, `end_month`): the file is kept for an hour and answered as
// `download_url`, an address on this backend with a random key.
RouteReply exportPdf(RouteRequest &request, Backend &backend);
RouteReply exportExcel(RouteRequest &request, Backend &backend);
// GET /finance-exports/{id}/{key}/{name}: the export itself, to whoever
// holds its address (a browser has no token), until it expires.
RouteReply download(RouteRequest &request, Backend &backend);
// GET /owner/finance/categories: the daycare's categories (owner and staff).
RouteReply categories(RouteRequest &request, Backend &backend);
// POST /owner/categories/{id}/color: `color` "#RRGGBB".
RouteReply updateCategoryColor(RouteRequest &request, Backend &backend);
// GET /owner/reports/financial (`year`, `month`): `report` with `summary`
// (`total_income`, `total_expenses`, `net_profit`) and the `income` and
// `expenses` rows by category (`category`, `category_name_he`, `total`).
RouteReply financialReport(RouteRequest &request, Backend &backend);
// GET /owner/reports/financial/export (`year`, `month`): `filename`, the
// `export_data` and the `message` that it was sent.
RouteReply financialExport(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::finance
