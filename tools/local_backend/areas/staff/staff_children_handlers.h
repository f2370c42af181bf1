#pragma once

// The children's day as the staff side records it: the quick care log's
// journal entries, and the children a parent
// reported waiting at the gate, with who is on the way and who received
// them. Every route takes only children of the caller's daycare (404 for
// any other).

#include "core/route_table.h"

#include <QHash>
#include <QJsonObject>

namespace nuvela::backend::staff_children {

RouteReply createJournalEntry(RouteRequest &request, Backend &backend);
RouteReply waitingAtGate(RouteRequest &request, Backend &backend);
RouteReply acknowledgeOnTheWay(RouteRequest &request, Backend &backend);
RouteReply markReceived(RouteRequest &request, Backend &backend);

// Whether the caller may see the parents' phone numbers: everyone but a
// staff member without the manager flag whose rights deny
// "can_view_parent_phones" (or, without that entry, the older
// "view_parent_phone").
bool maySeeParentPhones(const Caller &caller);

// Adds the names and phones of a child's first and second parent
// (`father_*`, `mother_*`) from the daycare's parents; the phones only when
// `withPhones`.
void addParentContacts(QJsonObject &child, const QHash<qint64, QJsonObject> &parents, bool withPhones);

} // namespace nuvela::backend::staff_children
