// The emoji picture cache: glyphs of a colour emoji font come out of it with
// the same pixels and metrics FreeType decodes, and it keeps to its budget;
// its file of pictures kept between runs gives the same pixels, and one that
// is damaged, of another version or of another font file is not trusted.
#include "host/emoji_glyph_cache.h"
#include "support/file_bytes.h"
#include "support/test_main.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QDateTime>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace nuvela::host;
using namespace nuvela::tests;
using namespace Qt::Literals::StringLiterals;

namespace {

QString emojiFontFile()
{
    QProcess match;
    match.start(QStringLiteral("fc-match"),
                {QStringLiteral("-f"), QStringLiteral("%{file}"), QStringLiteral("Noto Color Emoji")});
    if (!match.waitForFinished(10000))
        return {};
    const QString file = QString::fromLocal8Bit(match.readAllStandardOutput());
    return file.contains(QLatin1String("ColorEmoji")) ? file : QString();
}

// What Qt asks of the emoji when a text is measured and painted: their
// advances and their pictures.
struct Drawn {
    QList<qreal> advances;
    QImage picture;
};

// Qt keeps one font engine per kind of font; a hinting preference of its own
// gives each pass an engine of its own, so every pass loads its glyphs from
// FreeType again (all but full hinting leave advances and pictures as they
// are).
Drawn draw(int pixelSize, QFont::HintingPreference engine)
{
    QFont font(QStringLiteral("Noto Color Emoji"));
    font.setPixelSize(pixelSize);
    font.setHintingPreference(engine);
    const QFontMetricsF metrics(font);
    Drawn drawn;
    for (const QString &emoji : {u"👶"_s, u"🏠"_s, u"📋"_s, u"👶"_s, u"🔔"_s})
        drawn.advances.append(metrics.horizontalAdvance(emoji));
    const QString text = u"👶🏠📋👶🔔"_s;
    drawn.picture = QImage(qCeil(metrics.horizontalAdvance(text)) + 2, qCeil(metrics.height()) + 2,
                           QImage::Format_ARGB32_Premultiplied);
    drawn.picture.fill(Qt::transparent);
    QPainter painter(&drawn.picture);
    painter.setFont(font);
    painter.drawText(QPointF(1, 1 + metrics.ascent()), text);
    return drawn;
}

// A glyph as FreeType's slot holds it after a load in colour.
struct Slot {
    FT_Glyph_Metrics metrics{};
    FT_Int left = 0;
    FT_Int top = 0;
    unsigned int width = 0;
    unsigned int rows = 0;
    int pitch = 0;
    QByteArray pixels;
    bool operator==(const Slot &o) const
    {
        return std::memcmp(&metrics, &o.metrics, sizeof metrics) == 0 && left == o.left && top == o.top
            && width == o.width && rows == o.rows && pitch == o.pitch && pixels == o.pixels;
    }
};

const QList<char32_t> kCodes{0x1F476, 0x1F3E0, 0x1F4CB, 0x1F514};

// Each emoji of kCodes loaded from a face of its own on `file` (so no
// picture is kept from an earlier call).
QList<Slot> loadFromFace(FT_Library library, const QString &file)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, QFile::encodeName(file).constData(), 0, &face) != FT_Err_Ok)
        return {};
    QList<Slot> slots;
    if (FT_Select_Size(face, 0) == FT_Err_Ok) {
        for (const char32_t code : kCodes) {
            if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_COLOR) != FT_Err_Ok)
                break;
            const FT_GlyphSlot g = face->glyph;
            slots.append({g->metrics, g->bitmap_left, g->bitmap_top, g->bitmap.width, g->bitmap.rows, g->bitmap.pitch,
                          QByteArray(reinterpret_cast<const char *>(g->bitmap.buffer),
                                     g->bitmap.buffer ? g->bitmap.pitch * int(g->bitmap.rows) : 0)});
        }
    }
    FT_Done_Face(face);
    return slots;
}

// A new run: nothing in memory, the file opened again.
void nextRun(const QString &path)
{
    clearEmojiGlyphCache();
    openEmojiPictureFile(QFile::encodeName(path).toStdString());
}

} // namespace

class TestEmojiGlyphCache : public QObject {
    Q_OBJECT
    QString m_file;
    FT_Library m_library = nullptr;

    // A copy of the emoji font in `folder`, its glyphs as FreeType decodes
    // them, and the file of pictures one run saved of them (empty if any
    // step failed).
    struct Saved {
        QString font;
        QString path;
        QList<Slot> plain;
        QByteArray whole;
    };
    Saved saveOnce(const QTemporaryDir &folder)
    {
        Saved saved{folder.filePath(u"emoji.ttf"_s), folder.filePath(u"emoji-pictures"_s), {}, {}};
        if (!QFile::copy(m_file, saved.font))
            return saved;
        setEmojiGlyphCacheEnabled(false);
        saved.plain = loadFromFace(m_library, saved.font);
        setEmojiGlyphCacheEnabled(true);
        nextRun(saved.path);
        if (saved.plain.size() == kCodes.size() && loadFromFace(m_library, saved.font) == saved.plain
            && emojiGlyphCacheStats().misses == kCodes.size() && saveEmojiPictureFile())
            saved.whole = fileBytes(saved.path);
        return saved;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_file = emojiFontFile();
        if (m_file.isEmpty())
            QSKIP("no colour emoji font on this machine (scripts/setup installs Noto Color Emoji)");
        QCOMPARE(FT_Init_FreeType(&m_library), FT_Err_Ok);
    }
    void cleanupTestCase()
    {
        setEmojiGlyphCacheEnabled(false);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    void init() { clearEmojiGlyphCache(); }

    // Qt's own path: the pixels and advances with the cache equal those
    // FreeType decodes without it, on the first load and on later ones.
    void theSamePicturesAndAdvancesAsFreeType()
    {
        setEmojiGlyphCacheEnabled(false);
        const Drawn plain = draw(20, QFont::PreferDefaultHinting);
        const Drawn plainLarger = draw(32, QFont::PreferDefaultHinting);
        QCOMPARE(emojiGlyphCacheStats().misses, 0);
        QVERIFY(plain.advances.first() > 0);
        QVERIFY(plainLarger.advances.first() > plain.advances.first());
        // Something was drawn.
        QVERIFY(plain.picture.pixelColor(plain.picture.width() / 10, plain.picture.height() / 2).alpha() > 0);

        setEmojiGlyphCacheEnabled(true);
        const Drawn first = draw(20, QFont::PreferVerticalHinting);
        const Drawn again = draw(20, QFont::PreferVerticalHinting);
        const Drawn larger = draw(32, QFont::PreferVerticalHinting);

        for (const Drawn *cached : {&first, &again}) {
            QCOMPARE(cached->advances, plain.advances);
            QCOMPARE(cached->picture, plain.picture);
        }
        QCOMPARE(larger.advances, plainLarger.advances);
        QCOMPARE(larger.picture, plainLarger.picture);
        const EmojiGlyphCacheStats stats = emojiGlyphCacheStats();
        // Four different emoji, decoded once each (their one strike serves
        // every size); every later load is a copy.
        QCOMPARE(stats.pictures, std::size_t(4));
        QCOMPARE(stats.misses, 4);
        QVERIFY2(stats.hits >= 12, qPrintable(QString::number(stats.hits)));
    }

    // Qt's own path in a later run: the pictures come from the file, with
    // the pixels and advances FreeType decodes.
    void aLaterRunDrawsThePicturesOfTheFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"cache/emoji-pictures"_s);
        setEmojiGlyphCacheEnabled(false);
        const Drawn plain = draw(20, QFont::PreferDefaultHinting);

        setEmojiGlyphCacheEnabled(true);
        nextRun(path);
        draw(20, QFont::PreferNoHinting);
        QCOMPARE(emojiGlyphCacheStats().misses, 4);
        QVERIFY(saveEmojiPictureFile());

        nextRun(path);
        const Drawn later = draw(20, QFont::PreferNoHinting);
        QCOMPARE(later.advances, plain.advances);
        QCOMPARE(later.picture, plain.picture);
        const EmojiGlyphCacheStats stats = emojiGlyphCacheStats();
        QCOMPARE(stats.misses, 0);
        QCOMPARE(stats.fromFile, 4);
        // Nothing new to write.
        QVERIFY(!saveEmojiPictureFile());
    }

    // A file that is not whole and of this version is not read, one damaged
    // picture is decoded again, and the next save leaves a whole file.
    void aDamagedFileIsNotTrusted()
    {
        QTemporaryDir folder;
        const Saved f = saveOnce(folder);
        QVERIFY(!f.whole.isEmpty());

        auto flipped = [](QByteArray bytes, qsizetype at) {
            bytes[at] = char(~bytes[at]);
            return bytes;
        };
        const struct {
            const char *name;
            std::function<QByteArray()> bytes;
            int fromFile;
        } cases[] = {
            {"whole", [&] { return f.whole; }, 4},
            {"empty", [] { return QByteArray(); }, 0},
            {"cut in its header", [&] { return f.whole.left(20); }, 0},
            {"cut in its tables", [&] { return f.whole.left(200); }, 0},
            {"cut in the last picture", [&] { return f.whole.left(f.whole.size() - 100); }, 0},
            {"another version", [&] { return flipped(f.whole, 8); }, 0},
            {"a damaged table", [&] { return flipped(f.whole, 40); }, 0},
            {"the last picture damaged", [&] { return flipped(f.whole, f.whole.size() - 10); }, 3},
            {"another kind of file", [&] { return QByteArray(f.whole.size(), 'x'); }, 0},
        };
        for (const auto &c : cases) {
            QVERIFY2(writeFileBytes(f.path, c.bytes()), c.name);
            nextRun(f.path);
            QVERIFY2(loadFromFace(m_library, f.font) == f.plain, c.name);
            QVERIFY2(emojiGlyphCacheStats().fromFile == c.fromFile, c.name);
            QVERIFY2(emojiGlyphCacheStats().misses == 4 - c.fromFile, c.name);
            QVERIFY2(saveEmojiPictureFile() == (c.fromFile < 4), c.name);
            nextRun(f.path);
            QVERIFY2(loadFromFace(m_library, f.font) == f.plain, c.name);
            QVERIFY2(emojiGlyphCacheStats().fromFile == 4, c.name);
        }
    }

    // The pictures belong to the font file as it was: one changed on disk
    // is decoded again. A file another run puts in its place meanwhile
    // leaves the one opened as it was read.
    void theFileIsOfTheFontAsItWasAndAsItWasOpened()
    {
        QTemporaryDir folder;
        const Saved f = saveOnce(folder);
        QVERIFY(!f.whole.isEmpty());

        // Another run's file put in its place, as runs save theirs.
        nextRun(f.path);
        const QString other = f.path + u".other"_s;
        QVERIFY(writeFileBytes(other, QByteArray(f.whole.size(), 'x')));
        QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(f.path).constData()) == 0);
        QCOMPARE(loadFromFace(m_library, f.font), f.plain);
        QCOMPARE(emojiGlyphCacheStats().fromFile, 4);
        // The file opened written over where it is: its pixels no longer
        // match, so they are decoded.
        QVERIFY(writeFileBytes(f.path, f.whole));
        nextRun(f.path);
        QVERIFY(writeFileBytes(f.path, QByteArray(f.whole.size(), 'x')));
        QCOMPARE(loadFromFace(m_library, f.font), f.plain);
        QCOMPARE(emojiGlyphCacheStats().fromFile, 0);

        QVERIFY(writeFileBytes(f.path, f.whole));
        QFile touched(f.font);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000), QFileDevice::FileModificationTime));
        touched.close();
        nextRun(f.path);
        QCOMPARE(loadFromFace(m_library, f.font), f.plain);
        QCOMPARE(emojiGlyphCacheStats().fromFile, 0);
        QCOMPARE(emojiGlyphCacheStats().misses, 4);
    }

    // Outline fonts and other loads of the emoji font go to FreeType as they are.
    void otherLoadsPassThrough()
    {
        setEmojiGlyphCacheEnabled(true);
        const QString hebrew = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        QFont outline(hebrew);
        outline.setPixelSize(18);
        const QRawFont raw = QRawFont::fromFont(outline);
        QVERIFY(raw.isValid());
        const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("abc"));
        QCOMPARE(raw.advancesForGlyphIndexes(glyphs).size(), 3);

        FT_Face face = nullptr;
        QCOMPARE(FT_New_Face(m_library, m_file.toLocal8Bit().constData(), 0, &face), FT_Err_Ok);
        QCOMPARE(FT_Select_Size(face, 0), FT_Err_Ok);
        const FT_UInt baby = FT_Get_Char_Index(face, 0x1F476);
        QVERIFY(baby != 0);
        // Without colour the picture is not the one kept.
        QCOMPARE(FT_Load_Glyph(face, baby, FT_LOAD_DEFAULT), FT_Err_Ok);
        QCOMPARE(emojiGlyphCacheStats().misses, 0);
        FT_Done_Face(face);
    }

    // A font FreeType closes takes its pictures with it; the pictures kept
    // stay within the budget, the ones used last kept.
    void closedFontsAreForgottenAndTheBudgetHolds()
    {
        setEmojiGlyphCacheEnabled(true);
        FT_Face face = nullptr;
        QCOMPARE(FT_New_Face(m_library, m_file.toLocal8Bit().constData(), 0, &face), FT_Err_Ok);
        QCOMPARE(FT_Select_Size(face, 0), FT_Err_Ok);
        // The fifty or so emoji a home measures as it is made are all kept
        // (twice over: each is loaded again once all have been).
        std::vector<FT_UInt> home;
        for (char32_t code = 0x1F400; home.size() < 50; ++code)
            if (const FT_UInt glyph = FT_Get_Char_Index(face, code))
                home.push_back(glyph);
        for (int pass = 0; pass < 2; ++pass)
            for (const FT_UInt glyph : home)
                QCOMPARE(FT_Load_Glyph(face, glyph, FT_LOAD_COLOR), FT_Err_Ok);
        QCOMPARE(emojiGlyphCacheStats().misses, 50);
        QCOMPARE(emojiGlyphCacheStats().hits, 50);
        clearEmojiGlyphCache();

        // Pictures worth more than the budget, and a few more.
        std::size_t decoded = 0;
        std::size_t loaded = 0;
        for (char32_t code = 0x1F300; code < 0x1FAFF && decoded < kEmojiGlyphCacheBytes * 5 / 4; ++code) {
            const FT_UInt glyph = FT_Get_Char_Index(face, code);
            if (glyph == 0)
                continue;
            QCOMPARE(FT_Load_Glyph(face, glyph, FT_LOAD_COLOR), FT_Err_Ok);
            QCOMPARE(face->glyph->bitmap.pixel_mode, FT_PIXEL_MODE_BGRA);
            decoded += std::size_t(face->glyph->bitmap.pitch) * face->glyph->bitmap.rows;
            ++loaded;
        }
        QVERIFY(decoded >= kEmojiGlyphCacheBytes * 5 / 4);
        EmojiGlyphCacheStats stats = emojiGlyphCacheStats();
        QVERIFY(stats.bytes <= kEmojiGlyphCacheBytes);
        QVERIFY(stats.pictures > 10 && stats.pictures < loaded);

        // The last one is still kept, so loading it again is a copy.
        const FT_UInt last = face->glyph->glyph_index;
        QCOMPARE(FT_Load_Glyph(face, last, FT_LOAD_COLOR), FT_Err_Ok);
        QCOMPARE(emojiGlyphCacheStats().hits, stats.hits + 1);
        QVERIFY(face->glyph->bitmap.buffer != nullptr);

        FT_Done_Face(face);
        stats = emojiGlyphCacheStats();
        QCOMPARE(stats.pictures, std::size_t(0));
        QCOMPARE(stats.bytes, std::size_t(0));
    }
};

NUVELA_TEST_MAIN(TestEmojiGlyphCache)
#include "tst_emoji_glyph_cache.moc"
