// The font engines' edits: an edit asked again, in this start or made ahead
// from the last start's file, leaves the pattern as fontconfig's own edit
// does (every value, in order, with its binding); any other ask is
// fontconfig's.
#include "host/font_substitute_cache.h"
#include "support/test_main.h"

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace nuvela::host;

namespace {

using Substitute = FcBool (*)(FcConfig *, FcPattern *, FcMatchKind);

// fontconfig's own edit, past the program's.
FcPattern *fontconfigEdit(const FcPattern *asked)
{
    static const auto real = reinterpret_cast<Substitute>(dlsym(RTLD_NEXT, "FcConfigSubstitute"));
    FcPattern *pattern = FcPatternDuplicate(asked);
    if (real)
        real(nullptr, pattern, FcMatchPattern);
    return pattern;
}

// What Qt asks for each engine: the face's family, file and index, the size.
FcPattern *enginePattern(const FcPattern *font, double pixelSize)
{
    FcChar8 *family = nullptr;
    FcChar8 *file = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch
        || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
        return nullptr;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, family);
    FcPatternAddString(pattern, FC_FILE, file);
    FcPatternAddInteger(pattern, FC_INDEX, index);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    return pattern;
}

// The same values in the same order, each bound as the other's.
bool sameEdit(const FcPattern *a, const FcPattern *b)
{
    if (FcPatternObjectCount(a) != FcPatternObjectCount(b))
        return false;
    FcPatternIter ia;
    FcPatternIterStart(a, &ia);
    if (!FcPatternIterIsValid(a, &ia))
        return true;
    do {
        const char *object = FcPatternIterGetObject(a, &ia);
        FcPatternIter ib;
        if (!FcPatternFindIter(b, &ib, object))
            return false;
        const int count = FcPatternIterValueCount(a, &ia);
        if (count != FcPatternIterValueCount(b, &ib))
            return false;
        for (int i = 0; i < count; ++i) {
            FcValue va;
            FcValue vb;
            FcValueBinding ba = FcValueBindingStrong;
            FcValueBinding bb = FcValueBindingStrong;
            if (FcPatternIterGetValue(a, &ia, i, &va, &ba) != FcResultMatch
                || FcPatternIterGetValue(b, &ib, i, &vb, &bb) != FcResultMatch || !FcValueEqual(va, vb) || ba != bb)
                return false;
        }
    } while (FcPatternIterNext(a, &ia));
    return true;
}

// Some installed faces, each at a few sizes.
std::vector<FcPattern *> engineAsks(int faces)
{
    std::vector<FcPattern *> asks;
    FcFontSet *installed = FcConfigGetFonts(nullptr, FcSetSystem);
    for (int i = 0; installed && i < installed->nfont && int(asks.size()) < faces * 3;
         i += 1 + installed->nfont / faces) {
        for (double size : {11.0, 14.0, 23.5}) {
            if (FcPattern *pattern = enginePattern(installed->fonts[i], size))
                asks.push_back(pattern);
        }
    }
    return asks;
}

void destroyAll(const std::vector<FcPattern *> &patterns)
{
    for (FcPattern *p : patterns)
        FcPatternDestroy(p);
}

} // namespace

class TstFontSubstituteCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        setFontEditCacheEnabled(true);
        clearFontEditCache();
        openFontEditAskFile({});
    }
    void cleanupTestCase() { setFontEditCacheEnabled(true); }

    // Asked again, from another copy of the pattern: the edit kept, the
    // same as fontconfig's; a pattern without a file is fontconfig's each
    // time and is not kept.
    void anEditAskedAgainIsFontconfigs()
    {
        const std::vector<FcPattern *> asks = engineAsks(8);
        if (asks.empty())
            QSKIP("no fonts installed");
        for (int round = 0; round < 2; ++round) {
            for (const FcPattern *ask : asks) {
                FcPattern *pattern = FcPatternDuplicate(ask);
                QVERIFY(FcConfigSubstitute(nullptr, pattern, FcMatchPattern));
                FcPattern *expected = fontconfigEdit(ask);
                QVERIFY(sameEdit(pattern, expected));
                FcPatternDestroy(pattern);
                FcPatternDestroy(expected);
            }
        }
        QCOMPARE(fontEditCacheStats().misses, qint64(asks.size()));
        QCOMPARE(fontEditCacheStats().hits, qint64(asks.size()));

        FcPattern *noFile = FcPatternCreate();
        FcPatternAddString(noFile, FC_FAMILY, reinterpret_cast<const FcChar8 *>("sans-serif"));
        FcPatternAddDouble(noFile, FC_PIXEL_SIZE, 14.0);
        for (int i = 0; i < 2; ++i) {
            FcPattern *pattern = FcPatternDuplicate(noFile);
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcPattern *expected = fontconfigEdit(noFile);
            QVERIFY(sameEdit(pattern, expected));
            FcPatternDestroy(pattern);
            FcPatternDestroy(expected);
        }
        QCOMPARE(fontEditCacheStats().entries, int(asks.size()));
        FcPatternDestroy(noFile);
        destroyAll(asks);
    }

    // An ask fontconfig finds equal to a kept one but that is not the same
    // to the letter (the family in other capitals, the size a whole number,
    // the family bound weakly) is fontconfig's own edit, with its texts as
    // written, and is kept apart.
    void anAskOnlyEqualToAKeptOneIsEditedAnew()
    {
        const std::vector<FcPattern *> asks = engineAsks(1);
        if (asks.empty())
            QSKIP("no fonts installed");
        const FcPattern *ask = asks.front();
        FcChar8 *family = nullptr;
        FcChar8 *file = nullptr;
        QCOMPARE(FcPatternGetString(ask, FC_FAMILY, 0, &family), FcResultMatch);
        QCOMPARE(FcPatternGetString(ask, FC_FILE, 0, &file), FcResultMatch);
        int index = 0;
        FcPatternGetInteger(ask, FC_INDEX, 0, &index);
        const QByteArray written(reinterpret_cast<const char *>(family));
        const QByteArray upper = written.toUpper() != written ? written.toUpper() : written.toLower();
        QVERIFY(upper != written);
        FcPattern *kept = FcPatternDuplicate(ask);
        QVERIFY(FcConfigSubstitute(nullptr, kept, FcMatchPattern));
        FcPatternDestroy(kept);
        const auto variant = [&](int which) {
            FcPattern *p = FcPatternCreate();
            const auto *name = reinterpret_cast<const FcChar8 *>(which == 0 ? upper.constData()
                                                                            : reinterpret_cast<const char *>(family));
            if (which == 2) {
                FcValue value;
                value.type = FcTypeString;
                value.u.s = name;
                FcPatternAddWeak(p, FC_FAMILY, value, FcTrue);
            } else {
                FcPatternAddString(p, FC_FAMILY, name);
            }
            FcPatternAddString(p, FC_FILE, file);
            FcPatternAddInteger(p, FC_INDEX, index);
            if (which == 1)
                FcPatternAddInteger(p, FC_PIXEL_SIZE, 11);
            else
                FcPatternAddDouble(p, FC_PIXEL_SIZE, 11.0);
            return p;
        };
        for (int which = 0; which < 3; ++which) {
            FcPattern *asked = variant(which);
            const qint64 misses = fontEditCacheStats().misses;
            FcPattern *pattern = FcPatternDuplicate(asked);
            QVERIFY(FcConfigSubstitute(nullptr, pattern, FcMatchPattern));
            QCOMPARE(fontEditCacheStats().misses, misses + 1);
            FcPattern *expected = fontconfigEdit(asked);
            FcChar8 *got = nullptr;
            FcChar8 *own = nullptr;
            QCOMPARE(FcPatternGetString(pattern, FC_FAMILY, 0, &got), FcResultMatch);
            QCOMPARE(FcPatternGetString(expected, FC_FAMILY, 0, &own), FcResultMatch);
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(got)), QByteArray(reinterpret_cast<const char *>(own)));
            QVERIFY(sameEdit(pattern, expected));
            FcPatternDestroy(pattern);
            FcPatternDestroy(expected);
            FcPatternDestroy(asked);
        }
        destroyAll(asks);
    }

    // The next start reads this start's asks from the file and has them
    // edited ahead, on a thread of its own: the application's asks then
    // find them, with fontconfig's edits.
    void theLastStartsAsksAreEditedAhead()
    {
        const std::vector<FcPattern *> asks = engineAsks(4);
        if (asks.empty())
            QSKIP("no fonts installed");
        QTemporaryDir dir;
        const std::string path = QFile::encodeName(dir.path() + QStringLiteral("/cache/font-edits")).toStdString();
        openFontEditAskFile(path);
        for (const FcPattern *ask : asks) {
            FcPattern *pattern = FcPatternDuplicate(ask);
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcPatternDestroy(pattern);
        }
        QVERIFY(saveFontEditAsks());
        // Nothing new: the file stays as it is.
        QVERIFY(!saveFontEditAsks());

        clearFontEditCache();
        openFontEditAskFile(path);
        std::thread ahead(editAskedPatternsAhead);
        ahead.join();
        QCOMPARE(fontEditCacheStats().entries, int(asks.size()));
        QCOMPARE(fontEditCacheStats().misses, 0);
        for (const FcPattern *ask : asks) {
            FcPattern *pattern = FcPatternDuplicate(ask);
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcPattern *expected = fontconfigEdit(ask);
            QVERIFY(sameEdit(pattern, expected));
            FcPatternDestroy(pattern);
            FcPatternDestroy(expected);
        }
        QCOMPARE(fontEditCacheStats().hits, qint64(asks.size()));
        QCOMPARE(fontEditCacheStats().misses, 0);
        // Asked again, the same asks leave the file as it is.
        QVERIFY(!saveFontEditAsks());
        destroyAll(asks);
    }

    // A start that asks the file's patterns in another order (its engines
    // are made on more than one thread) leaves the file as it is; one with
    // an ask the file lacks writes it.
    void theFileIsWrittenOnlyForANewAsk()
    {
        const std::vector<FcPattern *> asks = engineAsks(4);
        if (asks.size() < 3)
            QSKIP("no fonts installed");
        QTemporaryDir dir;
        const std::string path = QFile::encodeName(dir.path() + QStringLiteral("/font-edits")).toStdString();
        const auto ask = [](const FcPattern *asked) {
            FcPattern *pattern = FcPatternDuplicate(asked);
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcPatternDestroy(pattern);
        };
        const auto fileText = [&path] {
            std::ifstream file(path);
            return std::string(std::istreambuf_iterator<char>(file), {});
        };
        openFontEditAskFile(path);
        for (auto it = asks.begin(); it != asks.end() - 1; ++it)
            ask(*it);
        QVERIFY(saveFontEditAsks());
        const std::string written = fileText();

        clearFontEditCache();
        openFontEditAskFile(path);
        editAskedPatternsAhead();
        for (auto it = asks.rbegin() + 1; it != asks.rend(); ++it)
            ask(*it);
        QVERIFY(!saveFontEditAsks());
        QCOMPARE(fileText(), written);

        clearFontEditCache();
        openFontEditAskFile(path);
        editAskedPatternsAhead();
        ask(asks.back());
        ask(asks.front());
        QVERIFY(saveFontEditAsks());
        QVERIFY(fileText() != written);
        destroyAll(asks);
    }

    // A damaged file: lines that name no pattern, or one no engine asks,
    // and a line too long are edited ahead or left out harmlessly; the
    // application's asks are fontconfig's, and the file is written anew.
    void aDamagedFileDoesNoHarm()
    {
        const std::vector<FcPattern *> asks = engineAsks(2);
        if (asks.empty())
            QSKIP("no fonts installed");
        QTemporaryDir dir;
        const std::string path = QFile::encodeName(dir.path() + QStringLiteral("/font-edits")).toStdString();
        {
            std::ofstream file(path);
            file << ":::=\\\n" << std::string(10000, 'x') << "\nfile=/no/such/font.ttf:pixelsize=12\n\n\xff\xfe\n";
        }
        openFontEditAskFile(path);
        editAskedPatternsAhead();
        for (const FcPattern *ask : asks) {
            FcPattern *pattern = FcPatternDuplicate(ask);
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcPattern *expected = fontconfigEdit(ask);
            QVERIFY(sameEdit(pattern, expected));
            FcPatternDestroy(pattern);
            FcPatternDestroy(expected);
        }
        QCOMPARE(fontEditCacheStats().misses, qint64(asks.size()));
        QVERIFY(saveFontEditAsks());
        std::ifstream written(path);
        std::string first;
        QVERIFY(std::getline(written, first));
        FcPattern *parsed = FcNameParse(reinterpret_cast<const FcChar8 *>(first.c_str()));
        QVERIFY(parsed && FcPatternEqual(parsed, asks.front()));
        FcPatternDestroy(parsed);
        destroyAll(asks);
    }

    // Another configuration (loaded again) edits by its own rules: what was
    // kept is not used.
    void anotherConfigurationIsAskedAgain()
    {
        const std::vector<FcPattern *> asks = engineAsks(1);
        if (asks.empty())
            QSKIP("no fonts installed");
        FcPattern *pattern = FcPatternDuplicate(asks.front());
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcPatternDestroy(pattern);
        FcConfig *before = FcConfigReference(nullptr);
        FcConfig *fresh = FcInitLoadConfigAndFonts();
        QVERIFY(fresh && FcConfigSetCurrent(fresh));
        pattern = FcPatternDuplicate(asks.front());
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcPattern *expected = fontconfigEdit(asks.front());
        QVERIFY(sameEdit(pattern, expected));
        QCOMPARE(fontEditCacheStats().misses, 2);
        QCOMPARE(fontEditCacheStats().hits, 0);
        FcConfigSetCurrent(before);
        FcConfigDestroy(before);
        FcConfigDestroy(fresh);
        FcPatternDestroy(pattern);
        FcPatternDestroy(expected);
        destroyAll(asks);
    }

    void offEveryEditIsFontconfigs()
    {
        const std::vector<FcPattern *> asks = engineAsks(1);
        if (asks.empty())
            QSKIP("no fonts installed");
        setFontEditCacheEnabled(false);
        for (int i = 0; i < 2; ++i) {
            FcPattern *pattern = FcPatternDuplicate(asks.front());
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcPattern *expected = fontconfigEdit(asks.front());
            QVERIFY(sameEdit(pattern, expected));
            FcPatternDestroy(pattern);
            FcPatternDestroy(expected);
        }
        QCOMPARE(fontEditCacheStats().hits, 0);
        QCOMPARE(fontEditCacheStats().misses, 0);
        destroyAll(asks);
    }
};

NUVELA_TEST_MAIN(TstFontSubstituteCache)
#include "tst_font_substitute_cache.moc"
