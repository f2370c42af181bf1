#pragma once

// Managers' quick expenses (`quick_expenses`): the owner, staff members with
// the manager flag and a support administrator acting for the daycare, each
// within the token's daycare. The daycare and the recording staff member
// come from the token, never from the body; the status moves only by
// approval (pending → approved) and sync to the cash flow (approved →
// synced, which books a cash-flow entry). A new expense may come as JSON or
// as a multipart form with its receipt picture (`receipt_image`), kept as
// a file of the daycare and answered as `receipt_image_url`.

#include "core/route_table.h"

namespace nuvela::backend::quick_expenses {

// GET /expense/quick (`month` "YYYY-MM" optional): `expenses` of the
// daycare, each with `receipt_image_url` and `wallet_name` where it has them.
RouteReply list(RouteRequest &request, Backend &backend);
// POST /expense/quick, JSON or multipart: 201 `id` and the `expense`.
RouteReply create(RouteRequest &request, Backend &backend);
// PUT /expense/quick/{id} and DELETE: 404 outside the daycare.
RouteReply update(RouteRequest &request, Backend &backend);
RouteReply remove(RouteRequest &request, Backend &backend);
// POST /expense/quick/{id}/approve: a pending expense becomes approved
// (`approved_by`, `approved_at`); 409 `invalid_status` otherwise.
RouteReply approve(RouteRequest &request, Backend &backend);
// POST /expense/quick/{id}/sync: an approved expense is booked in the cash
// flow and becomes synced; `cashflow_entry_id`. 409 `invalid_status` otherwise.
RouteReply sync(RouteRequest &request, Backend &backend);
// POST /expense/sync-all: every approved expense of the daycare;
// `synced_count`, `failed_count`.
RouteReply syncAll(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::quick_expenses
