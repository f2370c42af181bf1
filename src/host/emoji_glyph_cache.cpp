#include "host/emoji_glyph_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace nuvela::host {
namespace {

using LoadGlyph = FT_Error (*)(FT_Face, FT_UInt, FT_Int32);

LoadGlyph freetypeLoadGlyph()
{
    static const auto real = reinterpret_cast<LoadGlyph>(dlsym(RTLD_NEXT, "FT_Load_Glyph"));
    return real;
}

struct Key {
    FT_Face face;
    FT_UInt glyph;
    FT_Int32 flags;
    FT_UShort xPpem;
    FT_UShort yPpem;
    bool operator==(const Key &) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key &k) const noexcept
    {
        std::size_t h = std::hash<const void *>()(k.face);
        h = h * 31 + k.glyph;
        h = h * 31 + static_cast<std::size_t>(k.flags);
        return h * 31 + (std::size_t(k.xPpem) << 16 | k.yPpem);
    }
};

// A decoded picture and what FreeType said of it, to check a later
// metrics-only load against.
struct Picture {
    FT_Glyph_Metrics metrics{};
    FT_Int left = 0;
    FT_Int top = 0;
    unsigned int width = 0;
    unsigned int rows = 0;
    int pitch = 0;
    unsigned char pixelMode = 0;
    unsigned short grays = 0;
    std::vector<unsigned char> pixels;
};

struct Cache {
    std::mutex mutex;
    // Most recently used first.
    std::list<std::pair<Key, std::shared_ptr<const Picture>>> order;
    std::unordered_map<Key, decltype(order)::iterator, KeyHash> index;
    std::size_t bytes = 0;
    long long hits = 0;
    long long misses = 0;
};

std::atomic<bool> g_enabled{false};

Cache &cache()
{
    static Cache *c = new Cache; // kept to the end: fonts may close at exit
    return *c;
}

void forgetFace(void *object)
{
    auto *face = static_cast<FT_Face>(object);
    Cache &c = cache();
    const std::lock_guard lock(c.mutex);
    for (auto it = c.order.begin(); it != c.order.end();) {
        if (it->first.face == face) {
            c.bytes -= it->second->pixels.size();
            c.index.erase(it->first);
            it = c.order.erase(it);
        } else {
            ++it;
        }
    }
}

// A colour font without outlines (its glyphs are pictures), loaded in colour
// as a picture as it is.
bool cacheable(FT_Face face, FT_Int32 flags)
{
    if (!face || !face->glyph || !face->size || !FT_HAS_COLOR(face) || FT_IS_SCALABLE(face))
        return false;
    if (!(flags & FT_LOAD_COLOR) || (flags & (FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_BITMAP_METRICS_ONLY)))
        return false;
    // The face's own slot for the program's data tells when it closes; a
    // face someone else keeps data on is left alone.
    return face->generic.finalizer == &forgetFace || (!face->generic.finalizer && !face->generic.data);
}

bool sameMetrics(const FT_Glyph_Metrics &a, const FT_Glyph_Metrics &b)
{
    return a.width == b.width && a.height == b.height && a.horiBearingX == b.horiBearingX
        && a.horiBearingY == b.horiBearingY && a.horiAdvance == b.horiAdvance && a.vertBearingX == b.vertBearingX
        && a.vertBearingY == b.vertBearingY && a.vertAdvance == b.vertAdvance;
}

// Loads the glyph's metrics only and gives the slot a copy of the picture;
// false (the slot to be loaded in full) when FreeType's metrics do not
// describe the same picture.
bool loadFromPicture(LoadGlyph real, FT_Face face, FT_UInt glyph, FT_Int32 flags, const Picture &picture)
{
    if (real(face, glyph, flags | FT_LOAD_BITMAP_METRICS_ONLY) != FT_Err_Ok)
        return false;
    FT_GlyphSlot slot = face->glyph;
    FT_Bitmap &bitmap = slot->bitmap;
    // A metrics-only load leaves the slot without pixels of its own; only
    // then may the slot take a copy of the cached ones.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP || bitmap.buffer || bitmap.width != picture.width
        || bitmap.rows != picture.rows || bitmap.pixel_mode != picture.pixelMode
        || (bitmap.pitch != 0 && bitmap.pitch != picture.pitch) || slot->bitmap_left != picture.left
        || slot->bitmap_top != picture.top || !sameMetrics(slot->metrics, picture.metrics))
        return false;
    bitmap.pitch = picture.pitch;
    bitmap.num_grays = picture.grays;
    bitmap.buffer = const_cast<unsigned char *>(picture.pixels.data());
    if (FT_GlyphSlot_Own_Bitmap(slot) != FT_Err_Ok) {
        bitmap.buffer = nullptr;
        return false;
    }
    return true;
}

std::shared_ptr<const Picture> pictureOf(FT_GlyphSlot slot)
{
    const FT_Bitmap &bitmap = slot->bitmap;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP || bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || !bitmap.buffer
        || bitmap.pitch <= 0)
        return nullptr;
    auto picture = std::make_shared<Picture>();
    picture->metrics = slot->metrics;
    picture->left = slot->bitmap_left;
    picture->top = slot->bitmap_top;
    picture->width = bitmap.width;
    picture->rows = bitmap.rows;
    picture->pitch = bitmap.pitch;
    picture->pixelMode = bitmap.pixel_mode;
    picture->grays = bitmap.num_grays;
    const std::size_t size = std::size_t(bitmap.pitch) * bitmap.rows;
    if (size == 0 || size > kEmojiGlyphCacheBytes / 4)
        return nullptr;
    picture->pixels.assign(bitmap.buffer, bitmap.buffer + size);
    return picture;
}

void keep(const Key &key, std::shared_ptr<const Picture> picture)
{
    Cache &c = cache();
    const std::lock_guard lock(c.mutex);
    if (c.index.count(key))
        return;
    key.face->generic.finalizer = &forgetFace;
    c.bytes += picture->pixels.size();
    c.order.emplace_front(key, std::move(picture));
    c.index.emplace(key, c.order.begin());
    while (c.bytes > kEmojiGlyphCacheBytes && c.order.size() > 1) {
        c.bytes -= c.order.back().second->pixels.size();
        c.index.erase(c.order.back().first);
        c.order.pop_back();
    }
}

FT_Error load(FT_Face face, FT_UInt glyph, FT_Int32 flags)
{
    const LoadGlyph real = freetypeLoadGlyph();
    if (!real)
        return FT_Err_Invalid_Library_Handle;
    if (!g_enabled.load(std::memory_order_relaxed) || !cacheable(face, flags))
        return real(face, glyph, flags);

    const Key key{face, glyph, flags, face->size->metrics.x_ppem, face->size->metrics.y_ppem};
    std::shared_ptr<const Picture> cached;
    {
        Cache &c = cache();
        const std::lock_guard lock(c.mutex);
        if (const auto it = c.index.find(key); it != c.index.end()) {
            c.order.splice(c.order.begin(), c.order, it->second);
            cached = it->second->second;
        }
    }
    if (cached && loadFromPicture(real, face, glyph, flags, *cached)) {
        Cache &c = cache();
        const std::lock_guard lock(c.mutex);
        ++c.hits;
        return FT_Err_Ok;
    }

    const FT_Error error = real(face, glyph, flags);
    if (error == FT_Err_Ok) {
        if (auto picture = pictureOf(face->glyph))
            keep(key, std::move(picture));
    }
    Cache &c = cache();
    const std::lock_guard lock(c.mutex);
    ++c.misses;
    return error;
}

} // namespace

void setEmojiGlyphCacheEnabled(bool enabled)
{
    g_enabled.store(enabled, std::memory_order_relaxed);
}

EmojiGlyphCacheStats emojiGlyphCacheStats()
{
    Cache &c = cache();
    const std::lock_guard lock(c.mutex);
    return {c.hits, c.misses, c.order.size(), c.bytes};
}

void clearEmojiGlyphCache()
{
    Cache &c = cache();
    const std::lock_guard lock(c.mutex);
    c.order.clear();
    c.index.clear();
    c.bytes = 0;
    c.hits = 0;
    c.misses = 0;
}

} // namespace nuvela::host

// Qt's font engine loads every glyph through here: the program's executable
// comes first in the search for this name, FreeType's own is the next one.
extern "C" __attribute__((visibility("default"))) FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyph_index,
                                                                         FT_Int32 load_flags)
{
    return nuvela::host::load(face, glyph_index, load_flags);
}
