#pragma once

namespace nuvela::host {

// Qt asks fontconfig for the best match of a font's pattern each time it
// makes a font engine, to read how the desktop wants that font drawn
// (hinting, antialiasing), and each ask compares the pattern with every font
// installed. The same pattern is asked again where a face gets more than one
// engine (see setHebrewFacesWriteLatin) or another thread makes an engine of
// its own (Qt keeps engines per thread). The program answers an
// ask it has already put to fontconfig, with the same configuration and the
// same fonts in it, with a copy of that answer; any other ask goes to
// fontconfig as before. The answers kept are few (kFontMatchCacheEntries) and
// all forgotten when the configuration or its fonts change. A new ask that
// names a font's file (as each engine's does) where the configuration holds
// exactly one font is answered with that font, as fontconfig's comparison
// (which ranks the file first) would find it, drawn with the settings
// fontconfig's own preparation gives it for the ask: only the comparison
// with every other font installed is left out.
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
// Makes the calling thread's own answers ready before its first ask: the
// first use on a thread registers their clean-up at the thread's end, which
// waits while a library is being loaded.
void prepareFontMatchCacheOnThisThread();

// Qt makes one engine of a face at a size for the common script (spaces,
// digits, Latin runs, font metrics) and shares it with the other scripts'
// text only when it thinks the face's family writes Latin; otherwise a
// Hebrew run gets a second engine of the same face, size and weight, drawn
// the same. Asked which writing systems a face serves, fontconfig's "not
// Latin" for a Hebrew face is answered "Latin" here, so the one engine
// serves both; Latin letters the face lacks are still drawn from the next
// family in the font's list, as before. Only Qt's writing-system flags read
// this answer: fontconfig's own matching is unchanged. On by default; off
// (before the font database is filled), the answer is fontconfig's.
void setHebrewFacesWriteLatin(bool enabled);

// Whether a face's set of languages has a language: fontconfig's answer is
// kept per set (compared by content, so faces sharing a set share answers)
// and language, on the thread that asked, for at most kLangAnswerSets sets
// at a time. Filling Qt's font database asks once per face and writing
// system.
inline constexpr int kLangAnswerSets = 512;

struct LangAnswerStats {
    long long asked = 0;
    long long answered = 0; // of them, from a kept answer
    int sets = 0;
};

// The calling thread's counts.
LangAnswerStats langAnswerStats();

} // namespace nuvela::host
