#pragma once

namespace nuvela::host {

// Qt asks fontconfig for the best match of a font's pattern each time it
// makes a font engine, to read how the desktop wants that font drawn
// (hinting, antialiasing), and each ask compares the pattern with every font
// installed. A family without Latin letters (the bundled Hebrew one) has an
// engine made for the common script and another for its own at each size and
// weight, from the same pattern: the same ask twice. The program answers an
// ask it has already put to fontconfig, with the same configuration and the
// same fonts in it, with a copy of that answer; any other ask goes to
// fontconfig as before. The answers kept are few (kFontMatchCacheEntries) and
// all forgotten when the configuration or its fonts change.
inline constexpr int kFontMatchCacheEntries = 128;

struct FontMatchCacheStats {
    long long hits = 0;
    long long misses = 0;
    int entries = 0;
};

// On by default. Off, every ask goes straight to fontconfig (for comparison).
void setFontMatchCacheEnabled(bool enabled);
FontMatchCacheStats fontMatchCacheStats();
// Forgets every answer and the counts.
void clearFontMatchCache();

} // namespace nuvela::host
