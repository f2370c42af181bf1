#pragma once

// The daycare's suppliers (`suppliers`, with their contacts, documents and
// class budgets inside each record), their categories
// (`supplier_categories`), standing orders (`supplier_order_templates`)
// and the expenses matched to them (`supplier_expenses`, and the quick
// expenses whose vendor is the supplier's business name). For the owner, a
// staff member with the manager flag and a support administrator acting for
// the daycare; always the token's daycare (another daycare's supplier is 404).
// A save the service refuses answers 200 with `ok` false and a Hebrew
// `reason`, as the editor shows it.

#include "core/route_table.h"

namespace nuvela::backend::suppliers {

// The largest document a supplier's document upload takes.
inline constexpr qsizetype kMaxDocumentBytes = 10 * 1024 * 1024;

RouteReply categories(RouteRequest &request, Backend &backend);
// ?category_id, ?q (name, phone or e-mail), ?include_inactive=1.
RouteReply list(RouteRequest &request, Backend &backend);
RouteReply get(RouteRequest &request, Backend &backend);
// Creates (no `id`) or updates (`id`) a supplier: {ok, supplier} or {ok: false, reason}.
RouteReply save(RouteRequest &request, Backend &backend);
// Marks the supplier inactive.
RouteReply deactivate(RouteRequest &request, Backend &backend);
RouteReply addContact(RouteRequest &request, Backend &backend);
RouteReply deleteContact(RouteRequest &request, Backend &backend);
// Multipart: `doc_type`, `expires_on` (yyyy-MM-dd), `file` (PDF, picture or Word document).
RouteReply addDocument(RouteRequest &request, Backend &backend);
RouteReply deleteDocument(RouteRequest &request, Backend &backend);
// {class_id, monthly_budget?, notes?}: one budget per class (a second replaces it).
RouteReply saveBudget(RouteRequest &request, Backend &backend);
RouteReply deleteBudget(RouteRequest &request, Backend &backend);
RouteReply orderTemplate(RouteRequest &request, Backend &backend);
// {items: [{label}], whatsapp_template}.
RouteReply saveOrderTemplate(RouteRequest &request, Backend &backend);
// {expenses, ytd_total}: the matched expenses, newest first, and this year's sum.
RouteReply expenses(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::suppliers
