#pragma once

#include <QString>

namespace nuvela {

// The Hebrew label of an invitation's state ("pending_invitee",
// "pending_both", "accepted", "rejected", "cancelled", "conflict",
// "expired"); any other state is shown as it is.
QString invitationStatusLabel(const QString &status);

} // namespace nuvela
