#pragma once

namespace nuvela::host {

// Reading the desktop's font configuration (fontconfig's files and its font
// caches) is the first text's largest cost, and it needs nothing of Qt. The
// host reads it on a thread of its own while the window is made and the
// application file is loaded, and waits for that read before the
// application starts: the application's first font then finds it read, on
// the same configuration it would have read itself. Called before the GUI
// application exists, for the first time, it reads the configuration as
// FcInit would but leaves out fontconfig's parse of its templates folder,
// which FcInit makes only to list them; called later, it is FcInit's read.
void startFontConfigWarmup();
// Once the GUI application exists: after that read, the same thread fills
// Qt's font database from it (the list of the desktop's fonts the first text
// would otherwise make on the GUI thread). Nothing when there is no GUI
// application. It returns without waiting for the thread to run.
void fillFontDatabaseAhead();
// Returns once the fill's thread has made ready what its first ask needs of
// the loader (at once when no fill was started). A library loaded after this
// does not hold the fill up; one loaded before it would, until its load ends.
void waitForFontFillPrepared();
// Returns once the read (and the fill) have ended, at once when none was
// started. The fill uses the GUI application: it is waited for before that
// goes.
void waitForFontConfigWarmup();
// Returns once the font engines' edits made ahead (font_substitute_cache.h),
// which the fill starts, have ended.
void waitForFontEditsAhead();

} // namespace nuvela::host
