/*
 * Picks the text to show after a failure, treating an empty error text the same as none.
 */
#include "screens/owner/parts/owner_list_parts.h"

#include "providers/owner_provider.h"

namespace nuvela::owner_list {

QString errorOr(const QPointer<OwnerProvider> &owner, const QString &fallback)
{
    const std::optional<QString> error = owner ? owner->error() : std::nullopt;
    return error && !error->isEmpty() ? *error : fallback;
}

} // namespace nuvela::owner_list
