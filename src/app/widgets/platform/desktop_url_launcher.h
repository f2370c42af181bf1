#pragma once

#include <QString>
#include <QStringList>

namespace nuvela {

// Makes UrlLauncher::instance() open addresses through the desktop
// (QDesktopServices). Called once by the application at start.
void installDesktopUrlLauncher();

// Whether the desktop names an application for the URL scheme `scheme`
// (x-scheme-handler/<scheme>) whose entry exists: the default and added
// associations of the mimeapps.list files in `configDirs` and in the
// application folders, and the application folders' mimeinfo.cache.
// Empty lists mean the desktop's own folders.
bool xdgHasSchemeHandler(const QString &scheme, QStringList configDirs = {}, QStringList applicationDirs = {});

} // namespace nuvela
