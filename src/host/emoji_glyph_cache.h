#pragma once

#include <cstddef>
#include <string>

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
    // Loads answered from the file of pictures kept between runs.
    long long fromFile = 0;
};

// On by default. Off, every load goes straight to FreeType (for comparison).
void setEmojiGlyphCacheEnabled(bool enabled);
EmojiGlyphCacheStats emojiGlyphCacheStats();
// Forgets every picture and the counts, and the file below.
void clearEmojiGlyphCache();

// Decoding the pictures is most of what the first measurement of an emoji
// costs, so the ones decoded are kept between runs in a file (in the
// program's cache folder), for each font file as it is on disk (its path,
// size, modification time and face) and each glyph, load flags and size.
// Opening reads the file's tables, once; a load the file holds a picture
// for takes it from there, when its pixels match their checksum and
// FreeType's metrics of the glyph match its own. A file that is missing,
// short, damaged or of another version is not read, and is replaced when
// the pictures are saved.
void openEmojiPictureFile(const std::string &path);
// Writes the file's pictures and the ones decoded since it was opened to a
// new file, put in the old one's place in one step. False when nothing was
// decoded since, or the file could not be written.
bool saveEmojiPictureFile();

} // namespace nuvela::host
