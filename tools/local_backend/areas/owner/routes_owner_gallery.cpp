// The owner's gallery: a child's photos, deletion, uploads, settings,
// sharing with parents, manual matching, the parents' wrong-tag reports and
// the move to cloud storage.

#include "core/routes.h"

#include "areas/owner/owner_gallery_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

void registerOwnerGalleryRoutes(RouteTable &t)
{
    const UserTypes owner = UserType::Owner;
    t.add(u"GET"_s, u"/gallery/child/{id}"_s, owner, owner_gallery::childPhotos);
    t.add(u"DELETE"_s, u"/owner/gallery/{id}"_s, owner, owner_gallery::remove);
    t.add(u"POST"_s, u"/gallery/upload"_s, owner, owner_gallery::upload);
    t.add(u"GET"_s, u"/owner/gallery/settings"_s, owner, owner_gallery::settings);
    t.add(u"PUT"_s, u"/owner/gallery/settings"_s, owner, owner_gallery::updateSettings);
    t.add(u"POST"_s, u"/owner/gallery/share"_s, owner, owner_gallery::share);
    t.add(u"GET"_s, u"/owner/gallery/unmatched"_s, owner, owner_gallery::unmatched);
    t.add(u"POST"_s, u"/owner/gallery/match"_s, owner, owner_gallery::match);
    t.add(u"GET"_s, u"/owner/gallery/corrections"_s, owner, owner_gallery::corrections);
    t.add(u"POST"_s, u"/owner/gallery/corrections/{id}/resolve"_s, owner, owner_gallery::resolveCorrection);
    t.add(u"POST"_s, u"/owner/cloud/migrate"_s, owner, owner_gallery::migrate);
}

} // namespace nuvela::backend
