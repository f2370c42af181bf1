#pragma once

#include "core/route_table.h"

// The client log: the program's own log entries, uploaded in batches by
// every signed-in caller and read back by the same caller (their own
// entries only). Values under secret-looking keys of a context, and bearer
// credentials in a text, are never stored.
namespace nuvela::backend::client_log {

// At most this many entries in one upload.
inline constexpr int kMaxBatch = 25;
// Entries kept per caller; the oldest go first.
inline constexpr int kKeptPerCaller = 2000;

RouteReply upload(RouteRequest &request, Backend &backend);
RouteReply list(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::client_log
