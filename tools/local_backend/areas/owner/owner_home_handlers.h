#pragma once

// The owner's home: the history of the notifications the daycare sent, and
// the pictures of its drawer header (the owner's photo, the daycare's logo).

#include "core/route_table.h"

namespace nuvela::backend::owner_home {

// The daycare's sent notifications, newest first; `limit` (1 to 200,
// default 50) caps the list.
RouteReply notificationHistory(RouteRequest &request, Backend &backend);

// POST /owner/profile/photo: the form's `photo` part becomes the caller's
// own profile photo (as the staff member's and the parent's photo);
// answers `profile_photo_url`.
RouteReply profilePhoto(RouteRequest &request, Backend &backend);
// POST /owner/daycare/logo: the form's `logo` part becomes the logo of the
// caller's daycare (`logo_url` of its record, which the sign-in and the
// session refresh hand out as `daycare_logo_url`); answers `logo_url` and
// `wpsl_featured_image_updated` (false: there is no public web site here).
RouteReply daycareLogo(RouteRequest &request, Backend &backend);

} // namespace nuvela::backend::owner_home
