#pragma once

// What the owner's list screens read alike from the owner's holder.

#include <QPointer>
#include <QString>

namespace nuvela {
class OwnerProvider;
} // namespace nuvela

namespace nuvela::owner_list {

// The holder's last error text, or `fallback` when it has none (or is gone).
QString errorOr(const QPointer<OwnerProvider> &owner, const QString &fallback);

} // namespace nuvela::owner_list
