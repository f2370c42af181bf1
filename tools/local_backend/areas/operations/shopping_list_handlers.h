#pragma once

// The daycare's shopping list: one document per daycare, kept in
// `shopping_lists` with the category labels and the items. The owner (or a
// support administrator acting for the daycare) reaches it at
// /owner/shopping-list, the daycare's staff members at
// /employee/shopping-list; the daycare always comes from the token. A PUT
// sends `items` alone and replaces the whole list.

#include "core/route_table.h"

namespace nuvela::backend::shopping_list {

// The most items one list keeps, and the longest texts of an item.
inline constexpr int kMaxItems = 300;
inline constexpr int kMaxLabel = 200;
inline constexpr int kMaxNote = 200;
inline constexpr int kMaxCategory = 40;

// GET: {success, category_labels, items}; each item carries the daycare's `daycare_id`.
RouteReply get(RouteRequest &request, Backend &backend);
// PUT {items}: {success, count}. Refused with 400 for any other key, an
// `items` that is not a list of items, too many items or a wrong field.
RouteReply put(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::shopping_list
