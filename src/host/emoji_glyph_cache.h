#pragma once

#include <cstddef>

namespace nuvela::host {

// Colour emoji fonts made of PNG pictures (Noto Color Emoji) are decoded by
// FreeType every time one of their glyphs is loaded, and Qt keeps no glyph of
// such a font: every measurement of a text with an emoji in it, three or more
// for each label, decoded the emoji's PNG again. The program answers those
// loads from a cache of decoded pictures: FreeType still loads the glyph's
// metrics (cheap, no picture), and the pixels it would have decoded are
// copied in from the cache. Pictures of other fonts and outlines are loaded
// as before. The cache holds about kEmojiGlyphCacheBytes of pictures, the
// ones used last, and forgets a font's pictures when FreeType closes it.
// A picture of Noto Color Emoji's one strike is about 68 KiB; the owner's
// home and its side panel measure some fifty different emoji as they are
// made, so the budget holds a hundred or so (at 2 MiB, thirty, the first
// ones were forgotten before the panel's last rows and decoded again).
inline constexpr std::size_t kEmojiGlyphCacheBytes = 8 * 1024 * 1024;

struct EmojiGlyphCacheStats {
    long long hits = 0;
    long long misses = 0;
    std::size_t pictures = 0;
    std::size_t bytes = 0;
};

// On by default. Off, every load goes straight to FreeType (for comparison).
void setEmojiGlyphCacheEnabled(bool enabled);
EmojiGlyphCacheStats emojiGlyphCacheStats();
// Forgets every picture and the counts.
void clearEmojiGlyphCache();

} // namespace nuvela::host
