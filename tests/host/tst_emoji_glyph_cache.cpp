// The emoji picture cache: glyphs of a colour emoji font come out of it with
// the same pixels and metrics FreeType decodes, and it keeps to its budget.
#include "host/emoji_glyph_cache.h"
#include "support/test_main.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QtTest>

#include <vector>

using namespace nuvela::host;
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

} // namespace

class TestEmojiGlyphCache : public QObject {
    Q_OBJECT
    QString m_file;
    FT_Library m_library = nullptr;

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
