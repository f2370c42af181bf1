#pragma once

// The pages that app links open by route name (DeepLinkNavigation lists
// the names and their arguments). Every screen that a link can open adds
// its page here with Navigator::registerPage; a link whose page is not
// registered opens a titled placeholder page instead. The owner's screens
// that the staff screens open by name ("/staff/<screen>") are registered
// here too.

namespace nuvela {

// Called once at start-up, before the first link can arrive.
void registerLinkPages();

} // namespace nuvela
