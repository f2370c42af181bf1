// The photo gallery: the month feed, highlights, likes, favourites,
// comments, wrong-tag reports and share links; the pictures themselves.

#include "core/routes.h"

#include "areas/parent/gallery_handlers.h"
#include "core/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// The reads are open to parents, employees and owners. The routes that act in a person's name,
// such as a like or a comment, add `kOwnPersonOnly`; a new route of that kind should carry it too.
// Reporting a wrong tag is for parents alone.
void registerGalleryRoutes(RouteTable &t)
{
    const UserTypes viewers = UserType::Parent | UserType::Employee | UserType::Owner;
    t.add(u"GET"_s, u"/gallery"_s, viewers, gallery::list);
    t.add(u"GET"_s, u"/gallery/highlights"_s, viewers, gallery::highlights);
    t.add(u"POST"_s, u"/gallery/{id}/like"_s, viewers, gallery::toggleLike, kOwnPersonOnly);
    t.add(u"POST"_s, u"/gallery/{id}/favorite"_s, viewers, gallery::toggleFavorite, kOwnPersonOnly);
    t.add(u"GET"_s, u"/gallery/{id}/comments"_s, viewers, gallery::comments);
    t.add(u"POST"_s, u"/gallery/{id}/comments"_s, viewers, gallery::addComment, kOwnPersonOnly);
    t.add(u"POST"_s, u"/gallery/{id}/report-mismatch"_s, UserType::Parent, gallery::reportMismatch, kOwnPersonOnly);
    t.add(u"POST"_s, u"/gallery/{id}/share-as-parent"_s, viewers, gallery::shareAsParent, kOwnPersonOnly);
    // These two are registered as `kPublic` instead of for the viewers, and their last path part
    // is declared as text, unlike the plain `{id}` above.
    t.add(u"GET"_s, u"/gallery/media/{name:text}"_s, kPublic, gallery::media);
    t.add(u"GET"_s, u"/gallery/shared/{token:text}"_s, kPublic, gallery::shared);
}

} // namespace nuvela::backend
