#include "host/emoji_glyph_cache.h"

#include "host/cache_file.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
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

// A glyph load's hash: of its font (`font`, hashed already) and the rest
// of its key.
template <typename GlyphKey>
std::size_t glyphHash(std::size_t font, const GlyphKey &k) noexcept
{
    std::size_t h = font;
    h = h * 31 + k.glyph;
    h = h * 31 + static_cast<std::size_t>(k.flags);
    return h * 31 + (std::size_t(k.xPpem) << 16 | k.yPpem);
}

struct KeyHash {
    std::size_t operator()(const Key &k) const noexcept { return glyphHash(std::hash<const void *>()(k.face), k); }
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

// The font file a face was opened from, as it is on disk.
struct FontFile {
    std::string path;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint32_t faceIndex = 0;
    bool operator==(const FontFile &) const = default;
};

// A picture's place in the file of pictures kept between runs.
struct StoredKey {
    std::uint32_t font;
    FT_UInt glyph;
    FT_Int32 flags;
    FT_UShort xPpem;
    FT_UShort yPpem;
    bool operator==(const StoredKey &) const = default;
};

struct StoredKeyHash {
    std::size_t operator()(const StoredKey &k) const noexcept { return glyphHash(k.font, k); }
};

struct StoredPicture {
    Picture shape; // all but the pixels
    std::uint64_t offset = 0;
    std::uint64_t checksum = 0;
};

// A picture decoded in this run, to be written for the next ones.
struct FreshPicture {
    FontFile font;
    Key key;
    std::shared_ptr<const Picture> picture;
};

struct Cache {
    std::mutex mutex;
    // Most recently used first.
    std::list<std::pair<Key, std::shared_ptr<const Picture>>> order;
    std::unordered_map<Key, decltype(order)::iterator, KeyHash> index;
    std::size_t bytes = 0;
    long long hits = 0;
    long long misses = 0;
    long long fromFile = 0;

    // The file of pictures kept between runs: its path, the descriptor of
    // the file read (another run may put a new one in its place meanwhile),
    // its fonts and the pictures it holds.
    std::string filePath;
    int file = -1;
    std::vector<FontFile> fileFonts;
    std::unordered_map<StoredKey, StoredPicture, StoredKeyHash> stored;
    std::vector<FreshPicture> fresh;
    std::size_t freshBytes = 0;
    // Each face's font file, asked once (none for a face not read from a file).
    std::unordered_map<FT_Face, std::optional<FontFile>> faceFiles;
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
    c.faceFiles.erase(face);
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

// The file of pictures kept between runs: a header, a table of the fonts
// and one of the pictures (fixed-width fields in the machine's order, the tables'
// checksum in the header), then each picture's pixels with a checksum of
// their own. A file that is short, damaged or of another version is not
// read at all; a picture whose pixels do not match their checksum, or whose
// metrics FreeType does not confirm, is decoded again.
constexpr char kFileMagic[8] = {'N', 'V', 'E', 'M', 'O', 'J', 'I', '\n'};
constexpr std::uint32_t kFileVersion = 1;
constexpr std::size_t kFileHeaderBytes = 32;
constexpr std::size_t kFileEntryBytes = 120;
constexpr std::uint32_t kFileMaxFonts = 16;
constexpr std::uint32_t kFileMaxPictures = 1024;
constexpr std::size_t kFileMaxPathBytes = 4096;
constexpr std::uint64_t kFileMaxBytes = 32 * 1024 * 1024;

std::uint64_t checksum(const unsigned char *data, std::size_t size)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ size;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 29;
    }
    for (; i < size; ++i)
        h = (h ^ data[i]) * 0x100000001B3ULL;
    return h ^ (h >> 32);
}

class Writer {
public:
    template <typename T>
    void put(T value)
    {
        const std::size_t at = bytes.size();
        bytes.resize(at + sizeof(T));
        std::memcpy(bytes.data() + at, &value, sizeof(T));
    }
    void putBytes(const void *data, std::size_t size)
    {
        const auto *from = static_cast<const unsigned char *>(data);
        bytes.insert(bytes.end(), from, from + size);
    }
    std::vector<unsigned char> bytes;
};

class Reader {
public:
    Reader(const unsigned char *data, std::size_t size) : m_data(data), m_size(size) { }
    template <typename T>
    bool get(T &value)
    {
        if (m_size - m_at < sizeof(T))
            return false;
        std::memcpy(&value, m_data + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    bool getText(std::string &text, std::size_t size)
    {
        if (m_size - m_at < size)
            return false;
        text.assign(reinterpret_cast<const char *>(m_data + m_at), size);
        m_at += size;
        return true;
    }
    bool atEnd() const { return m_at == m_size; }

private:
    const unsigned char *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

bool readFully(int fd, void *into, std::size_t size, std::uint64_t offset)
{
    auto *to = static_cast<unsigned char *>(into);
    while (size > 0) {
        const ssize_t got = ::pread(fd, to, size, off_t(offset));
        if (got <= 0)
            return false;
        to += got;
        size -= std::size_t(got);
        offset += std::uint64_t(got);
    }
    return true;
}

void putMetrics(Writer &out, const FT_Glyph_Metrics &m)
{
    for (const FT_Pos value : {m.width, m.height, m.horiBearingX, m.horiBearingY, m.horiAdvance, m.vertBearingX,
                               m.vertBearingY, m.vertAdvance})
        out.put(std::int64_t(value));
}

bool getMetrics(Reader &in, FT_Glyph_Metrics &m)
{
    for (FT_Pos *value : {&m.width, &m.height, &m.horiBearingX, &m.horiBearingY, &m.horiAdvance, &m.vertBearingX,
                          &m.vertBearingY, &m.vertAdvance}) {
        std::int64_t v = 0;
        if (!in.get(v))
            return false;
        *value = FT_Pos(v);
    }
    return true;
}

// The pixels' size, when the shape is one a colour emoji picture can have.
std::optional<std::size_t> pixelBytes(const Picture &shape)
{
    if (shape.pixelMode != FT_PIXEL_MODE_BGRA || shape.pitch <= 0 || shape.rows == 0
        || std::uint64_t(shape.width) * 4 > std::uint64_t(shape.pitch))
        return std::nullopt;
    const std::uint64_t size = std::uint64_t(shape.pitch) * shape.rows;
    if (size > kEmojiGlyphCacheBytes / 4)
        return std::nullopt;
    return std::size_t(size);
}

// Reads the tables of the file open at `fd`; false, with nothing kept, for
// any file not written whole by this version.
bool readTables(Cache &c, int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) < kFileHeaderBytes
        || std::uint64_t(st.st_size) > kFileMaxBytes)
        return false;
    const std::uint64_t fileBytes = std::uint64_t(st.st_size);
    unsigned char header[kFileHeaderBytes];
    if (!readFully(fd, header, sizeof header, 0) || std::memcmp(header, kFileMagic, sizeof kFileMagic) != 0)
        return false;
    Reader head(header + sizeof kFileMagic, sizeof header - sizeof kFileMagic);
    std::uint32_t version = 0, fonts = 0, pictures = 0, tableBytes = 0;
    std::uint64_t tableSum = 0;
    if (!head.get(version) || !head.get(fonts) || !head.get(pictures) || !head.get(tableBytes) || !head.get(tableSum)
        || version != kFileVersion || fonts > kFileMaxFonts || pictures > kFileMaxPictures
        || tableBytes > fileBytes - kFileHeaderBytes)
        return false;
    std::vector<unsigned char> tables(tableBytes);
    if (!readFully(fd, tables.data(), tables.size(), kFileHeaderBytes)
        || checksum(tables.data(), tables.size()) != tableSum)
        return false;

    Reader in(tables.data(), tables.size());
    std::vector<FontFile> fontFiles;
    for (std::uint32_t i = 0; i < fonts; ++i) {
        FontFile font;
        std::uint32_t pathBytes = 0;
        if (!in.get(font.size) || !in.get(font.modifiedNs) || !in.get(font.faceIndex) || !in.get(pathBytes)
            || pathBytes == 0 || pathBytes > kFileMaxPathBytes || !in.getText(font.path, pathBytes))
            return false;
        fontFiles.push_back(std::move(font));
    }
    const std::uint64_t pixelsStart = kFileHeaderBytes + std::uint64_t(tableBytes);
    decltype(c.stored) stored;
    for (std::uint32_t i = 0; i < pictures; ++i) {
        StoredKey key{};
        StoredPicture entry;
        Picture &shape = entry.shape;
        std::uint16_t grays = 0;
        std::uint8_t mode = 0, unused = 0;
        if (!in.get(key.font) || !in.get(key.glyph) || !in.get(key.flags) || !in.get(key.xPpem) || !in.get(key.yPpem)
            || !getMetrics(in, shape.metrics) || !in.get(shape.left) || !in.get(shape.top) || !in.get(shape.width)
            || !in.get(shape.rows) || !in.get(shape.pitch) || !in.get(grays) || !in.get(mode) || !in.get(unused)
            || !in.get(entry.offset) || !in.get(entry.checksum))
            return false;
        shape.grays = grays;
        shape.pixelMode = mode;
        const std::optional<std::size_t> size = pixelBytes(shape);
        if (key.font >= fonts || !size || entry.offset < pixelsStart || entry.offset > fileBytes
            || fileBytes - entry.offset < *size)
            return false;
        stored.emplace(key, std::move(entry));
    }
    if (!in.atEnd())
        return false;
    c.fileFonts = std::move(fontFiles);
    c.stored = std::move(stored);
    return true;
}

void closeFile(Cache &c)
{
    if (c.file >= 0)
        ::close(c.file);
    c.file = -1;
    c.fileFonts.clear();
    c.stored.clear();
}

// The path of the file mapped at `base`, from the start of the file, as the
// kernel names the mapping; none for memory not mapped from a file.
std::optional<std::string> mappedFile(const void *base)
{
    FILE *maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return std::nullopt;
    const auto at = reinterpret_cast<std::uintptr_t>(base);
    std::optional<std::string> path;
    char line[kFileMaxPathBytes + 256];
    while (std::fgets(line, sizeof line, maps)) {
        // "start-end perms offset major:minor inode path": the range first,
        // the rest only of the line that holds `base`.
        char *rest = nullptr;
        const std::uintptr_t start = std::strtoull(line, &rest, 16);
        if (*rest != '-')
            continue;
        const std::uintptr_t end = std::strtoull(rest + 1, &rest, 16);
        if (at < start || at >= end)
            continue;
        char perms[8] = {};
        unsigned long long offset = 0, inode = 0;
        unsigned int major = 0, minor = 0;
        int pathAt = 0;
        struct stat st { };
        if (std::sscanf(rest, " %7s %llx %x:%x %llu %n", perms, &offset, &major, &minor, &inode, &pathAt) == 5
            && offset == 0 && inode != 0 && pathAt > 0 && rest[pathAt] == '/') {
            std::string named(rest + pathAt);
            while (!named.empty() && (named.back() == '\n' || named.back() == ' '))
                named.pop_back();
            // The same file (a file deleted or replaced since is not).
            if (::stat(named.c_str(), &st) == 0 && std::uint64_t(st.st_ino) == inode)
                path = std::move(named);
        }
        break;
    }
    std::fclose(maps);
    return path;
}

// The face's font file on disk, as it is now; none for a face read from
// memory. FreeType maps a font file it opens whole; where it reads the
// file instead (no mapping), the face is not looked up.
std::optional<FontFile> fontFileOf(Cache &c, FT_Face face)
{
    if (const auto it = c.faceFiles.find(face); it != c.faceFiles.end())
        return it->second;
    std::optional<FontFile> file;
    const FT_Stream stream = face->stream;
    struct stat st { };
    if (stream && stream->base && !stream->read) {
        if (std::optional<std::string> path = mappedFile(stream->base);
            path && ::stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode) && std::uint64_t(st.st_size) == stream->size)
            file = FontFile{std::move(*path), std::uint64_t(st.st_size),
                            std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                            std::uint32_t(face->face_index)};
    }
    // Forgotten when the face closes, as its pictures are.
    face->generic.finalizer = &forgetFace;
    c.faceFiles.emplace(face, file);
    return file;
}

std::shared_ptr<const Picture> readStored(const Cache &c, const StoredPicture &entry)
{
    const std::optional<std::size_t> size = pixelBytes(entry.shape);
    if (c.file < 0 || !size)
        return nullptr;
    // Read into a buffer left as it is (a vector would first fill its own
    // with zeros, about as much work as the checksum).
    const std::unique_ptr<unsigned char[]> pixels(new unsigned char[*size]);
    if (!readFully(c.file, pixels.get(), *size, entry.offset) || checksum(pixels.get(), *size) != entry.checksum)
        return nullptr;
    auto picture = std::make_shared<Picture>(entry.shape);
    picture->pixels.assign(pixels.get(), pixels.get() + *size);
    return picture;
}

std::optional<StoredKey> storedKeyOf(Cache &c, FT_Face face, const Key &key)
{
    const std::optional<FontFile> font = fontFileOf(c, face);
    if (!font)
        return std::nullopt;
    for (std::size_t i = 0; i < c.fileFonts.size(); ++i)
        if (c.fileFonts[i] == *font)
            return StoredKey{std::uint32_t(i), key.glyph, key.flags, key.xPpem, key.yPpem};
    return std::nullopt;
}

// The picture the file keeps for the glyph, when it holds one whose pixels
// are whole.
std::shared_ptr<const Picture> storedPicture(FT_Face face, const Key &key)
{
    Cache &c = cache();
    const std::lock_guard lock(c.mutex);
    if (c.file < 0)
        return nullptr;
    const std::optional<StoredKey> at = storedKeyOf(c, face, key);
    if (!at)
        return nullptr;
    const auto it = c.stored.find(*at);
    if (it == c.stored.end())
        return nullptr;
    std::shared_ptr<const Picture> picture = readStored(c, it->second);
    if (!picture)
        c.stored.erase(it); // decoded again, and written anew
    return picture;
}

void forgetStored(FT_Face face, const Key &key)
{
    Cache &c = cache();
    const std::lock_guard lock(c.mutex);
    if (const std::optional<StoredKey> at = storedKeyOf(c, face, key))
        c.stored.erase(*at);
}

// A picture just decoded, for the file, when a file is in use and the face
// was read from one.
void keepForFile(FT_Face face, const Key &key, const std::shared_ptr<const Picture> &picture)
{
    Cache &c = cache();
    const std::lock_guard lock(c.mutex);
    if (c.filePath.empty() || c.freshBytes + picture->pixels.size() > kFileMaxBytes
        || c.fresh.size() >= kFileMaxPictures)
        return;
    std::optional<FontFile> font = fontFileOf(c, face);
    if (!font)
        return;
    c.freshBytes += picture->pixels.size();
    c.fresh.push_back({std::move(*font), key, picture});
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
    if (!cached) {
        if (std::shared_ptr<const Picture> stored = storedPicture(face, key)) {
            if (loadFromPicture(real, face, glyph, flags, *stored)) {
                keep(key, std::move(stored));
                Cache &c = cache();
                const std::lock_guard lock(c.mutex);
                ++c.fromFile;
                return FT_Err_Ok;
            }
            forgetStored(face, key);
        }
    }

    const FT_Error error = real(face, glyph, flags);
    if (error == FT_Err_Ok) {
        if (auto picture = pictureOf(face->glyph)) {
            keepForFile(face, key, picture);
            keep(key, std::move(picture));
        }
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
    // Found before a library loads (see setFontMatchCacheEnabled).
    if (enabled)
        static_cast<void>(freetypeLoadGlyph());
}

EmojiGlyphCacheStats emojiGlyphCacheStats()
{
    Cache &c = cache();
    const std::lock_guard lock(c.mutex);
    return {c.hits, c.misses, c.order.size(), c.bytes, c.fromFile};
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
    c.fromFile = 0;
    closeFile(c);
    c.filePath.clear();
    c.fresh.clear();
    c.freshBytes = 0;
}

void openEmojiPictureFile(const std::string &path)
{
    Cache &c = cache();
    const std::lock_guard lock(c.mutex);
    closeFile(c);
    c.filePath = path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (readTables(c, fd))
        c.file = fd;
    else
        ::close(fd);
}

bool saveEmojiPictureFile()
{
    Cache &c = cache();
    const std::lock_guard lock(c.mutex);
    if (c.filePath.empty() || c.fresh.empty())
        return false;

    // The file's pictures that are still whole, then the new ones.
    std::vector<FontFile> fonts = c.fileFonts;
    std::vector<std::pair<StoredKey, std::shared_ptr<const Picture>>> pictures;
    std::unordered_map<StoredKey, bool, StoredKeyHash> seen;
    std::uint64_t pixelTotal = 0;
    auto add = [&](const StoredKey &key, std::shared_ptr<const Picture> picture) {
        if (!picture || pictures.size() >= kFileMaxPictures || seen.count(key)
            || pixelTotal + picture->pixels.size() > kFileMaxBytes / 2)
            return;
        seen.emplace(key, true);
        pixelTotal += picture->pixels.size();
        pictures.emplace_back(key, std::move(picture));
    };
    for (const auto &[key, entry] : c.stored)
        add(key, readStored(c, entry));
    for (const FreshPicture &fresh : c.fresh) {
        std::size_t font = 0;
        while (font < fonts.size() && !(fonts[font] == fresh.font))
            ++font;
        if (font == fonts.size()) {
            if (fonts.size() >= kFileMaxFonts)
                continue;
            fonts.push_back(fresh.font);
        }
        add({std::uint32_t(font), fresh.key.glyph, fresh.key.flags, fresh.key.xPpem, fresh.key.yPpem}, fresh.picture);
    }

    Writer tables;
    for (const FontFile &font : fonts) {
        tables.put(font.size);
        tables.put(font.modifiedNs);
        tables.put(font.faceIndex);
        tables.put(std::uint32_t(font.path.size()));
        tables.putBytes(font.path.data(), font.path.size());
    }
    std::uint64_t offset = kFileHeaderBytes + tables.bytes.size() + pictures.size() * kFileEntryBytes;
    for (const auto &[key, picture] : pictures) {
        tables.put(key.font);
        tables.put(std::uint32_t(key.glyph));
        tables.put(std::int32_t(key.flags));
        tables.put(std::uint16_t(key.xPpem));
        tables.put(std::uint16_t(key.yPpem));
        putMetrics(tables, picture->metrics);
        tables.put(std::int32_t(picture->left));
        tables.put(std::int32_t(picture->top));
        tables.put(std::uint32_t(picture->width));
        tables.put(std::uint32_t(picture->rows));
        tables.put(std::int32_t(picture->pitch));
        tables.put(std::uint16_t(picture->grays));
        tables.put(std::uint8_t(picture->pixelMode));
        tables.put(std::uint8_t(0));
        tables.put(offset);
        tables.put(checksum(picture->pixels.data(), picture->pixels.size()));
        offset += picture->pixels.size();
    }
    Writer out;
    out.putBytes(kFileMagic, sizeof kFileMagic);
    out.put(kFileVersion);
    out.put(std::uint32_t(fonts.size()));
    out.put(std::uint32_t(pictures.size()));
    out.put(std::uint32_t(tables.bytes.size()));
    out.put(checksum(tables.bytes.data(), tables.bytes.size()));
    out.putBytes(tables.bytes.data(), tables.bytes.size());
    for (const auto &[key, picture] : pictures)
        out.putBytes(picture->pixels.data(), picture->pixels.size());

    if (!replaceCacheFile(c.filePath, out.bytes.data(), out.bytes.size()))
        return false;
    c.fresh.clear();
    c.freshBytes = 0;
    return true;
}

} // namespace nuvela::host

// Qt's font engine loads every glyph through here: the program's executable
// comes first in the search for this name, FreeType's own is the next one.
extern "C" __attribute__((visibility("default"))) FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyph_index,
                                                                         FT_Int32 load_flags)
{
    return nuvela::host::load(face, glyph_index, load_flags);
}
