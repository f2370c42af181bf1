#pragma once

namespace nuvela::backend {

class RouteTable;

// Fills the table with every route the backend serves.
void registerRoutes(RouteTable &table);

} // namespace nuvela::backend
