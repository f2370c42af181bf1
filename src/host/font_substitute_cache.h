#pragma once

#include <string>

namespace nuvela::host {

// Each font engine Qt makes has fontconfig edit the engine's pattern (its
// family, file, face and pixel size) with the configuration's rules before
// the match that reads how to draw it (font_match_cache.h), and applying
// the rules costs more than that match. The program answers an edit it has
// already had fontconfig make, of an equal pattern with the same
// configuration, with that edit's outcome (every value, in order, with its
// binding); any other edit goes to fontconfig as before. Only edits of
// patterns that name a font's file are kept (Qt's engines' own), at most
// kFontEditCacheEntries, all forgotten when the configuration changes.
//
// The patterns a start asks to edit are written, by name, to a file in the
// program's cache folder; the next start has fontconfig edit them on a
// thread of its own while the window is made, so that the engines the
// application makes find their edits made. The file holds the asks only,
// never an answer: what a start answers with is fontconfig's of that start.
inline constexpr int kFontEditCacheEntries = 128;
// Asks kept in the file (this start's first, then the file's others).
inline constexpr int kFontEditAsksKept = 64;

struct FontEditCacheStats {
    long long hits = 0;
    long long misses = 0;
    int entries = 0;
};

// On by default. Off, every edit goes straight to fontconfig (for comparison).
void setFontEditCacheEnabled(bool enabled);
FontEditCacheStats fontEditCacheStats();
// Forgets every edit kept, the asks of this start and the counts.
void clearFontEditCache();

// Where the asks of the last start are (read by editAskedPatternsAhead())
// and this start's are written (by saveFontEditAsks()).
void openFontEditAskFile(const std::string &path);
// Reads the asks of the last start from the file (none when it is missing
// or unreadable) and has fontconfig edit each, on the calling thread, keeping
// the edits. Nothing when fontconfig is not loaded or the cache is off.
void editAskedPatternsAhead();
// Writes this start's asks (then the file's others) to the file, replacing
// it in one step. False when the file holds these asks already, in whatever
// order, or it could not be written.
bool saveFontEditAsks();

} // namespace nuvela::host
