/*
 * Keeps drawn pictures in memory and in one file, all through a single process-wide store. open()
 * only names the file and resets the store; the first find() or keep() after it reads and checks
 * the file. find() turns a picture's file bytes into an image on demand, while keep() adds new
 * images, marks the store dirty and starts a timer. The timer, the program's quitting or a direct
 * call leads to save(), which writes old and new pictures together.
 */
#include "widgets/base/icons/kept_icon_pictures.h"

#include "utils/log_categories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::kept_icon_pictures {

namespace {

// "NVIP", the format's version, the count; then per picture its key's length
// and bytes, its width and height, and its premultiplied ARGB pixels, row by
// row. Every number is little-endian.
constexpr char kMagic[4] = {'N', 'V', 'I', 'P'};
// A file with another number is refused whole by parse(), so a change to the layout below needs a
// new number here.
constexpr quint32 kVersion = 1;
// The magic, the version and the count, four bytes each.
constexpr qsizetype kHeaderBytes = 12;
// Room for the keys and sizes beside the pixels.
constexpr qsizetype kMaxFileBytes = kMaxPixelBytes + 1024 * 1024;
// A run that drew new pictures writes them this long after the first of them.
constexpr int kSaveAfterMs = 10000;

// A picture read from the file stays as its bytes there until it is looked
// up; one this run drew is its image.
struct Kept {
    // Null while the pixels are still only in Store::file; then `offset` says where they begin
    // there. A picture drawn in this run has its image from the start and keeps the offset -1.
    QImage image;
    qsizetype offset = -1;
    int width = 0;
    int height = 0;
    bool usedThisRun = false;
};

struct Store {
    QString path;
    bool loaded = false;
    bool dirty = false;
    qsizetype pixelBytes = 0;
    // The file's bytes as read. Entries without an image point into them by offset, so they must
    // stay unchanged for as long as such entries exist.
    QByteArray file;
    QHash<QByteArray, Kept> pictures;
    QPointer<QTimer> saveTimer;
    bool quitHooked = false;
};

Store &store()
{
    static Store s;
    return s;
}

qsizetype bytesOf(const Kept &kept)
{
    // Four bytes per pixel and no row padding: a 20 by 20 picture takes 1600 bytes.
    return qsizetype(kept.width) * kept.height * 4;
}

// The pictures of `data`, or none when it does not read as a whole.
std::optional<QHash<QByteArray, Kept>> parse(const QByteArray &data)
{
    if (data.size() < kHeaderBytes || std::memcmp(data.constData(), kMagic, 4) != 0)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    if (qFromLittleEndian<quint32>(bytes + 4) != kVersion)
        return std::nullopt;
    const quint32 count = qFromLittleEndian<quint32>(bytes + 8);
    QHash<QByteArray, Kept> out;
    qsizetype at = kHeaderBytes;
    qsizetype pixels = 0;
    // Compares with what is left instead of adding to `at`, so a large length cannot overflow the
    // sum.
    const auto has = [&](qsizetype n) { return n >= 0 && data.size() - at >= n; };
    for (quint32 i = 0; i < count; ++i) {
        if (!has(2))
            return std::nullopt;
        const int keyBytes = qFromLittleEndian<quint16>(bytes + at);
        at += 2;
        // The + 4 covers the width and height that follow the key, so both can be read below
        // without another check.
        if (keyBytes == 0 || keyBytes > kMaxKeyBytes || !has(keyBytes + 4))
            return std::nullopt;
        QByteArray key(data.constData() + at, keyBytes);
        at += keyBytes;
        const int width = qFromLittleEndian<quint16>(bytes + at);
        const int height = qFromLittleEndian<quint16>(bytes + at + 2);
        at += 4;
        if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
            return std::nullopt;
        const qsizetype size = qsizetype(width) * height * 4;
        pixels += size;
        if (pixels > kMaxPixelBytes || !has(size))
            return std::nullopt;
        out.insert(std::move(key), Kept{{}, at, width, height, false});
        at += size;
    }
    // Bytes left over after the last picture also make the file unreadable as a whole.
    if (at != data.size())
        return std::nullopt;
    return out;
}

void load()
{
    Store &s = store();
    if (s.loaded)
        return;
    // Set before the reading, so a missing or refused file is tried once per open() and not at
    // every look-up.
    s.loaded = true;
    QFile file(s.path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) {
        qCInfo(lcPlatform) << "[icons/kept] the kept pictures are not read:" << file.errorString();
        return;
    }
    QByteArray data = file.readAll();
    std::optional<QHash<QByteArray, Kept>> read = parse(data);
    if (!read) {
        // Replaced, whole, at the next write.
        qCInfo(lcPlatform) << "[icons/kept] the kept pictures do not read as a whole and are drawn anew";
        return;
    }
    // Read before anything is kept: the file's pictures are all there is.
    s.file = std::move(data);
    s.pictures = std::move(*read);
    // Summed from the table rather than taken from parse(), so a key that stood twice in the file,
    // where the later one wins, counts once.
    for (const Kept &kept : std::as_const(s.pictures))
        s.pixelBytes += bytesOf(kept);
}

void saveSoon()
{
    Store &s = store();
    if (!QCoreApplication::instance())
        return;
    // The application owns the timer; the QPointer turns null when it is deleted with the
    // application.
    if (!s.saveTimer) {
        s.saveTimer = new QTimer(QCoreApplication::instance());
        s.saveTimer->setSingleShot(true);
        s.saveTimer->setInterval(kSaveAfterMs);
        QObject::connect(s.saveTimer, &QTimer::timeout, [] { save(); });
    }
    // Counted from the first picture not yet written, so that a run that
    // keeps drawing new ones still writes them.
    if (!s.saveTimer->isActive())
        s.saveTimer->start();
}

} // namespace

void open(const QString &path)
{
    Store &s = store();
    if (s.path == path)
        return;
    s.path = path;
    s.loaded = false;
    s.dirty = false;
    s.pixelBytes = 0;
    s.file.clear();
    s.pictures.clear();
    // A timer still running for the former file would keep saveSoon() from starting a full wait
    // for the new one.
    if (s.saveTimer)
        s.saveTimer->stop();
    if (path.isEmpty())
        return;
    // Connected once for the run; save() reads the path when it is called, so later changes of
    // file need no new connection.
    if (!s.quitHooked && QCoreApplication::instance()) {
        s.quitHooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { save(); });
    }
}

QString defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/icon_pictures"_s;
}

std::optional<QImage> find(const QByteArray &key)
{
    Store &s = store();
    if (s.path.isEmpty())
        return std::nullopt;
    load();
    const auto it = s.pictures.find(key);
    if (it == s.pictures.end())
        return std::nullopt;
    // Protects the picture from being dropped when keep() needs room.
    it->usedThisRun = true;
    if (it->image.isNull()) {
        QImage image(it->width, it->height, QImage::Format_ARGB32_Premultiplied);
        // The copy below is one block, which is right only when the image's rows have no padding;
        // the size check makes sure of that.
        if (image.isNull() || image.sizeInBytes() != bytesOf(*it))
            return std::nullopt;
        std::memcpy(image.bits(), s.file.constData() + it->offset, size_t(bytesOf(*it)));
        it->image = std::move(image);
    }
    return it->image;
}

void keep(const QByteArray &key, const QImage &image)
{
    Store &s = store();
    // These are the limits parse() checks on reading, so one picture kept here cannot make the
    // whole file refused later. The key bound also fits its 16-bit length.
    if (s.path.isEmpty() || key.isEmpty() || key.size() > kMaxKeyBytes || image.isNull() || image.width() > kMaxSide
        || image.height() > kMaxSide)
        return;
    load();
    if (s.pictures.contains(key))
        return;
    const qsizetype size = qsizetype(image.width()) * image.height() * 4;
    if (s.pixelBytes + size > kMaxPixelBytes) {
        // Full: what earlier runs drew and this one has not shown makes room.
        for (auto it = s.pictures.begin(); it != s.pictures.end();) {
            // All pictures not used in this run go, not just enough of them for the new one.
            if (it->usedThisRun) {
                ++it;
                continue;
            }
            s.pixelBytes -= bytesOf(*it);
            it = s.pictures.erase(it);
        }
        if (s.pixelBytes + size > kMaxPixelBytes)
            return;
    }
    s.pixelBytes += size;
    // The conversion gives the four bytes per pixel that bytesOf() and the file count on. The
    // picture is marked as used, so a later full store does not drop it.
    s.pictures.insert(
        key, Kept{image.convertToFormat(QImage::Format_ARGB32_Premultiplied), -1, image.width(), image.height(), true});
    s.dirty = true;
    saveSoon();
}

bool save()
{
    Store &s = store();
    if (s.path.isEmpty() || !s.dirty)
        return true;
    if (s.saveTimer)
        s.saveTimer->stop();
    QByteArray data;
    // 64 bytes per picture is only an allowance for the key and sizes; longer keys make the array
    // grow.
    data.reserve(kHeaderBytes + s.pixelBytes + s.pictures.size() * 64);
    data.append(kMagic, 4);
    const auto putU16 = [&data](quint16 v) {
        uchar b[2];
        qToLittleEndian(v, b);
        data.append(reinterpret_cast<const char *>(b), 2);
    };
    const auto putU32 = [&data](quint32 v) {
        uchar b[4];
        qToLittleEndian(v, b);
        data.append(reinterpret_cast<const char *>(b), 4);
    };
    putU32(kVersion);
    putU32(quint32(s.pictures.size()));
    for (auto it = s.pictures.cbegin(); it != s.pictures.cend(); ++it) {
        putU16(quint16(it.key().size()));
        data.append(it.key());
        putU16(quint16(it->width));
        putU16(quint16(it->height));
        // Never looked up in this run: its bytes go over from the old file as they are, so it
        // survives the rewrite without becoming an image.
        if (it->image.isNull()) {
            data.append(s.file.constData() + it->offset, bytesOf(*it));
            continue;
        }
        for (int y = 0; y < it->height; ++y)
            data.append(reinterpret_cast<const char *>(it->image.constScanLine(y)), it->width * 4);
    }
    QDir().mkpath(QFileInfo(s.path).absolutePath());
    // QSaveFile replaces the target only at commit(), so a failed write leaves the former file in
    // place. The store then stays dirty, and the next new picture or the quitting tries again.
    QSaveFile file(s.path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        qCInfo(lcPlatform) << "[icons/kept] the kept pictures could not be written:" << file.errorString();
        return false;
    }
    s.dirty = false;
    return true;
}

} // namespace nuvela::kept_icon_pictures
