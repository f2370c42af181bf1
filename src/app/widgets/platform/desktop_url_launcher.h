#pragma once

namespace nuvela {

// Makes UrlLauncher::instance() open addresses through the desktop
// (QDesktopServices). Called once by the application at start.
void installDesktopUrlLauncher();

} // namespace nuvela
