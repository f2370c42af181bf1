// The font match cache: an ask put again gets what fontconfig answers, as a
// copy of its own, and a change of the fonts in the configuration is asked of
// fontconfig again.
#include "host/font_match_cache.h"
#include "support/test_main.h"

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>

#include <QFontDatabase>
#include <QtTest>

#include <thread>
#include <vector>

using namespace nuvela::host;
using namespace Qt::StringLiterals;

namespace {

using FontMatch = FcPattern *(*)(FcConfig *, FcPattern *, FcResult *);

// fontconfig's own answer, past the program's.
FcPattern *fontconfigMatch(FcPattern *pattern)
{
    // RTLD_NEXT starts the search after the object that makes the call, so an FcFontMatch defined
    // in the program itself is passed over and the next one in load order is found. The lookup
    // runs once, at the first call.
    static const auto real = reinterpret_cast<FontMatch>(dlsym(RTLD_NEXT, "FcFontMatch"));
    FcResult result = FcResultNoMatch;
    // The null configuration means the current one, the same that the tests ask by the plain call.
    // Null comes back if the symbol was not found or nothing matched; otherwise the caller
    // destroys the pattern.
    return real ? real(nullptr, pattern, &result) : nullptr;
}

// A pattern as Qt's font engines ask with: substituted, with defaults.
FcPattern *asked(const char *family, double pixelSize, int weight)
{
    // The pattern belongs to the caller, who destroys it. Two calls with the same arguments give
    // equal patterns at different addresses, which the tests use to put one ask twice.
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    // fontconfig expects both steps before a match, in this order: the configuration's rules edit
    // the ask first, then the defaults fill in what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

bool sameAnswer(FcPattern *a, FcPattern *b)
{
    // A null on either side counts as a difference, so two failed matches never pass as agreement.
    // FcPatternEqual compares the contents, not the addresses.
    return a && b && FcPatternEqual(a, b);
}

} // namespace

// The tests put each ask twice over: by the plain call, which goes through the cache, and by
// dlsym's next definition, which does not. Only the plain calls move the counters, so the tests
// can tell a kept answer from a fresh one. Cache, counters and settings are shared by the whole
// process, so a test that changes a setting must put it back or rely on init().
class TstFontMatchCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and each data row. Exact counts such as one miss after the first ask
    // hold only because the cache and its counters start empty here.
    void init()
    {
        // Needed after offEveryAskGoesToFontconfig(), which leaves the cache off.
        setFontMatchCacheEnabled(true);
        clearFontMatchCache();
    }
    // Covers the case where the test that turns the cache off is the last one run and no init()
    // follows it.
    void cleanupTestCase() { setFontMatchCacheEnabled(true); }

    void anAskPutAgainGetsFontconfigsAnswer_data()
    {
        QTest::addColumn<QByteArray>("family");
        QTest::addColumn<double>("pixelSize");
        QTest::addColumn<int>("weight");
        QTest::newRow("sans 14") << QByteArray("sans-serif") << 14.0 << int(FC_WEIGHT_REGULAR);
        QTest::newRow("sans bold 26") << QByteArray("sans-serif") << 26.0 << int(FC_WEIGHT_BOLD);
        QTest::newRow("serif 13") << QByteArray("serif") << 13.0 << int(FC_WEIGHT_REGULAR);
        QTest::newRow("monospace 12") << QByteArray("monospace") << 12.0 << int(FC_WEIGHT_MEDIUM);
        // fontconfig answers an unknown family with the nearest font it has, so this row too
        // expects FcResultMatch.
        QTest::newRow("a family not installed") << QByteArray("No Such Family 0x5a") << 15.0 << int(FC_WEIGHT_REGULAR);
    }
    void anAskPutAgainGetsFontconfigsAnswer()
    {
        QFETCH(QByteArray, family);
        QFETCH(double, pixelSize);
        QFETCH(int, weight);
        FcPattern *pattern = asked(family.constData(), pixelSize, weight);
        // Asked past the cache, so it adds nothing to the counters and the plain call below is
        // still the first miss.
        FcPattern *expected = fontconfigMatch(pattern);
        QVERIFY(expected);

        FcResult result = FcResultNoMatch;
        FcPattern *first = FcFontMatch(nullptr, pattern, &result);
        QCOMPARE(result, FcResultMatch);
        QVERIFY(sameAnswer(first, expected));
        QCOMPARE(fontMatchCacheStats().misses, 1);

        // An equal pattern made anew: answered from the cache, the same.
        FcPattern *again = asked(family.constData(), pixelSize, weight);
        // Set back so that the check below proves the kept answer also sets the result, not just
        // the first one.
        result = FcResultNoMatch;
        FcPattern *second = FcFontMatch(nullptr, again, &result);
        QCOMPARE(result, FcResultMatch);
        QVERIFY(sameAnswer(second, expected));
        QCOMPARE(fontMatchCacheStats().hits, 1);
        // Each answer is the caller's own: changing one leaves the next.
        QVERIFY(second != first);
        // If the cache handed out its own pattern, or one shared between callers, the third answer
        // would now lack its file and the comparison would fail.
        FcPatternDel(second, FC_FILE);
        FcPatternDestroy(second);
        FcPattern *third = FcFontMatch(nullptr, again, &result);
        QVERIFY(sameAnswer(third, expected));

        // Another size is another ask.
        FcPattern *larger = asked(family.constData(), pixelSize + 1, weight);
        FcPattern *fourth = FcFontMatch(nullptr, larger, &result);
        QVERIFY(sameAnswer(fourth, fontconfigMatch(larger)));
        // Four asks so far: the first and the larger size missed, the second and third were
        // answered from the cache. At 14 px the larger ask is for 15 px.
        QCOMPARE(fontMatchCacheStats().misses, 2);

        // The second answer is left out because it was destroyed above.
        for (FcPattern *p : {pattern, expected, first, again, third, larger, fourth})
            FcPatternDestroy(p);
    }

    // A font added to the configuration (as Qt adds the application's own)
    // may be the better match: the answers kept before are not used.
    void fontsAddedAreAskedAgain()
    {
        FcPattern *pattern = asked("sans-serif", 17.0, FC_WEIGHT_REGULAR);
        FcResult result = FcResultNoMatch;
        FcPattern *before = FcFontMatch(nullptr, pattern, &result);
        QVERIFY(before);
        // Points into the answer's own storage, so that pattern must live until the file has been
        // added.
        FcChar8 *file = nullptr;
        QVERIFY(FcPatternGetString(before, FC_FILE, 0, &file) == FcResultMatch);
        // Adding a file that is already installed is enough: it goes into the application's font
        // set of the current configuration, and the set of fonts has changed. It stays there for
        // the tests that follow, which hold because both sides of their comparisons use the same
        // configuration.
        QVERIFY(FcConfigAppFontAddFile(nullptr, file));
        // Taken after the font was added and before the next ask, so the differences below come
        // from that one ask alone.
        const FontMatchCacheStats kept = fontMatchCacheStats();
        FcPattern *after = FcFontMatch(nullptr, pattern, &result);
        QCOMPARE(fontMatchCacheStats().misses, kept.misses + 1);
        QCOMPARE(fontMatchCacheStats().hits, kept.hits);
        QVERIFY(sameAnswer(after, fontconfigMatch(pattern)));
        for (FcPattern *p : {pattern, before, after})
            FcPatternDestroy(p);
    }

    void offEveryAskGoesToFontconfig()
    {
        setFontMatchCacheEnabled(false);
        FcPattern *pattern = asked("serif", 21.0, FC_WEIGHT_BOLD);
        FcResult result = FcResultNoMatch;
        // Two equal asks, because with the cache on the second would be a hit.
        for (int i = 0; i < 2; ++i) {
            FcPattern *answer = FcFontMatch(nullptr, pattern, &result);
            QVERIFY(sameAnswer(answer, fontconfigMatch(pattern)));
            FcPatternDestroy(answer);
        }
        QCOMPARE(fontMatchCacheStats().hits, 0);
        // An ask made while the cache is off is not counted as a miss either.
        QCOMPARE(fontMatchCacheStats().misses, 0);
        FcPatternDestroy(pattern);
    }

    // Asks from several threads at once (Qt's font engines are made on any
    // thread that draws text) each get the answer fontconfig gives.
    void asksFromSeveralThreadsAtOnce()
    {
        // 4 threads with 20 rounds of 6 sizes make 480 asks for only 6 different patterns, so the
        // threads keep meeting on the same entries.
        constexpr int kThreads = 4;
        constexpr int kSizes = 6;
        // Filled before the threads start and only read by them, so it needs no lock.
        std::vector<FcPattern *> expected;
        for (int size = 0; size < kSizes; ++size) {
            FcPattern *pattern = asked("sans-serif", 30.0 + size, FC_WEIGHT_REGULAR);
            expected.push_back(fontconfigMatch(pattern));
            FcPatternDestroy(pattern);
        }
        // The threads only count differences. QCOMPARE returns from the function it stands in,
        // which inside a thread would end just the lambda, so the check is made after the join.
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (int round = 0; round < 20; ++round) {
                    for (int size = 0; size < kSizes; ++size) {
                        FcPattern *pattern = asked("sans-serif", 30.0 + size, FC_WEIGHT_REGULAR);
                        FcResult result = FcResultNoMatch;
                        FcPattern *answer = FcFontMatch(nullptr, pattern, &result);
                        if (!sameAnswer(answer, expected[size_t(size)]))
                            ++wrong;
                        if (answer)
                            FcPatternDestroy(answer);
                        FcPatternDestroy(pattern);
                    }
                }
            });
        }
        // The lambdas hold references to locals of this function, so all threads must have ended
        // before the results are read and the expected patterns destroyed.
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(wrong.load(), 0);
        // No exact number can be asked for: threads that put the same new ask at the same moment
        // may each miss.
        QVERIFY(fontMatchCacheStats().hits > 0);
        QVERIFY(fontMatchCacheStats().entries <= kFontMatchCacheEntries);
        for (FcPattern *p : expected)
            FcPatternDestroy(p);
    }

    // Qt's engines name the font's file: the answer for each installed font,
    // at sizes from 10 to 29 px, is fontconfig's own.
    void anAskNamingAFileGetsFontconfigsAnswer()
    {
        // The set belongs to the configuration and must not be destroyed here. The family and file
        // strings read from its patterns are borrowed in the same way.
        FcFontSet *installed = FcConfigGetFonts(nullptr, FcSetSystem);
        if (!installed || installed->nfont == 0)
            QSKIP("no fonts installed");
        int compared = 0;
        for (int i = 0; i < installed->nfont; ++i) {
            FcChar8 *family = nullptr;
            FcChar8 *file = nullptr;
            int index = 0;
            FcPattern *font = installed->fonts[i];
            if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch
                || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
                continue;
            // The result is not checked: a font without an index keeps the 0 set above.
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            FcPattern *pattern = FcPatternCreate();
            FcPatternAddString(pattern, FC_FAMILY, family);
            FcPatternAddString(pattern, FC_FILE, file);
            FcPatternAddInteger(pattern, FC_INDEX, index);
            // The size follows the font's place in the list: font 0 is asked at 10 px, font 19 at
            // 29 px, and font 25 at 15 px again.
            FcPatternAddDouble(pattern, FC_PIXEL_SIZE, 10.0 + i % 20);
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            FcPattern *answer = FcFontMatch(nullptr, pattern, &result);
            FcPattern *expected = fontconfigMatch(pattern);
            QVERIFY2(sameAnswer(answer, expected), reinterpret_cast<const char *>(file));
            QCOMPARE(result, FcResultMatch);
            ++compared;
            for (FcPattern *p : {pattern, answer, expected})
                FcPatternDestroy(p);
        }
        // Without this the test would pass with nothing compared if every font lacked a family or
        // a file.
        QVERIFY(compared > 0);
    }

    // Only "does it write Latin" of a Hebrew face without Latin is answered
    // otherwise; every other ask gets fontconfig's own answer.
    void hebrewFacesAreTakenAsWritingLatin_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QByteArray>("asked");
        // The answer expected while Hebrew faces are taken as writing Latin. With the setting off
        // the test compares with fontconfig itself and needs no column.
        QTest::addColumn<int>("on");
        QTest::newRow("Hebrew face, Latin") << QStringList{u"he"_s, u"yi"_s} << QByteArray("en") << int(FcLangEqual);
        QTest::newRow("Hebrew face, Hebrew") << QStringList{u"he"_s, u"yi"_s} << QByteArray("he") << int(FcLangEqual);
        QTest::newRow("Hebrew face, Arabic")
            << QStringList{u"he"_s, u"yi"_s} << QByteArray("ar") << int(FcLangDifferentLang);
        // The set must hold Hebrew itself; Yiddish alone does not make a face count as Hebrew.
        QTest::newRow("Yiddish only, Latin") << QStringList{u"yi"_s} << QByteArray("en") << int(FcLangDifferentLang);
        QTest::newRow("Arabic face, Latin") << QStringList{u"ar"_s} << QByteArray("en") << int(FcLangDifferentLang);
        QTest::newRow("Latin face, Latin") << QStringList{u"en"_s, u"fr"_s} << QByteArray("en") << int(FcLangEqual);
        // The language is the same but the territory is not, so fontconfig's answer lies between
        // equal and different, and it must come through unchanged.
        QTest::newRow("British face, Latin")
            << QStringList{u"en-gb"_s} << QByteArray("en") << int(FcLangDifferentTerritory);
    }
    void hebrewFacesAreTakenAsWritingLatin()
    {
        QFETCH(QStringList, languages);
        QFETCH(QByteArray, asked);
        QFETCH(int, on);
        using HasLang = FcLangResult (*)(const FcLangSet *, const FcChar8 *);
        static const auto fontconfigs = reinterpret_cast<HasLang>(dlsym(RTLD_NEXT, "FcLangSetHasLang"));
        QVERIFY(fontconfigs);
        FcLangSet *set = FcLangSetCreate();
        for (const QString &language : std::as_const(languages))
            FcLangSetAdd(set, reinterpret_cast<const FcChar8 *>(language.toUtf8().constData()));
        const auto *lang = reinterpret_cast<const FcChar8 *>(asked.constData());
        // Asked before the setting is touched: the first row meets it as the program starts with
        // it, later rows as the end of this test left it.
        QCOMPARE(int(FcLangSetHasLang(set, lang)), on);
        setHebrewFacesWriteLatin(false);
        // The same set and language were just asked with the setting on, so an answer kept from
        // then must not be given now.
        QCOMPARE(int(FcLangSetHasLang(set, lang)), int(fontconfigs(set, lang)));
        setHebrewFacesWriteLatin(true);
        FcLangSetDestroy(set);
    }

    // The answers kept per set of languages are fontconfig's: for every
    // installed face and the languages Qt asks by (and a few others), asked
    // twice over, and for a set made where another was just destroyed.
    void languageAnswersAreFontconfigs()
    {
        using HasLang = FcLangResult (*)(const FcLangSet *, const FcChar8 *);
        static const auto fontconfigs = reinterpret_cast<HasLang>(dlsym(RTLD_NEXT, "FcLangSetHasLang"));
        QVERIFY(fontconfigs);
        // With the setting on, English asked of a Hebrew face would rightly differ from
        // fontconfig's answer and the comparison below would fail.
        setHebrewFacesWriteLatin(false);
        const std::vector<QByteArray> languages{"en",    "el", "ru", "hy", "he", "ar",    "syr", "div",   "hi",
                                                "bn",    "ta", "th", "lo", "bo", "my",    "ka",  "km",    "zh-cn",
                                                "zh-tw", "ja", "ko", "vi", "si", "en-gb", "zh",  "pt-br", "x-none"};
        FcFontSet *installed = FcConfigGetFonts(nullptr, FcSetSystem);
        std::vector<FcLangSet *> sets;
        for (int i = 0; installed && i < installed->nfont; ++i) {
            FcLangSet *set = nullptr;
            // The language set stays the property of the font's pattern, so the sets gathered here
            // are never destroyed.
            if (FcPatternGetLangSet(installed->fonts[i], FC_LANG, 0, &set) == FcResultMatch && set)
                sets.push_back(set);
        }
        if (sets.empty())
            QSKIP("no fonts installed");
        // Earlier tests have asked for languages too, so only the differences from here on are
        // checked.
        const LangAnswerStats before = langAnswerStats();
        for (int round = 0; round < 2; ++round) {
            for (FcLangSet *set : sets) {
                for (const QByteArray &language : languages) {
                    const auto *lang = reinterpret_cast<const FcChar8 *>(language.constData());
                    QCOMPARE(int(FcLangSetHasLang(set, lang)), int(fontconfigs(set, lang)));
                }
            }
        }
        const LangAnswerStats after = langAnswerStats();
        // The calls through dlsym are not counted. With 10 faces and the 27 languages, two rounds
        // make 540 asks, of which at least 270 must be answered from what was kept.
        QCOMPARE(after.asked - before.asked, 2 * qint64(sets.size() * languages.size()));
        // The second round is answered whole from what the first kept.
        QVERIFY(after.answered - before.answered >= qint64(sets.size() * languages.size()));

        const auto *hebrew = reinterpret_cast<const FcChar8 *>("he");
        FcLangSet *first = FcLangSetCreate();
        FcLangSetAdd(first, hebrew);
        QCOMPARE(int(FcLangSetHasLang(first, hebrew)), int(FcLangEqual));
        FcLangSetDestroy(first);
        // The allocator may give this set the address of the one just destroyed. An answer kept by
        // address alone would then say that this Arabic set has Hebrew.
        FcLangSet *second = FcLangSetCreate();
        FcLangSetAdd(second, reinterpret_cast<const FcChar8 *>("ar"));
        QCOMPARE(int(FcLangSetHasLang(second, hebrew)), int(FcLangDifferentLang));
        // Changes a set that has already been asked: the "different" kept a moment ago must give
        // way to "equal".
        FcLangSetAdd(second, hebrew);
        QCOMPARE(int(FcLangSetHasLang(second, hebrew)), int(FcLangEqual));
        FcLangSetDestroy(second);
        // The next test expects Qt to see the Hebrew family as writing Latin, which needs the
        // setting on.
        setHebrewFacesWriteLatin(true);
    }

    // Qt's font database reads it: the installed Hebrew family writes Latin
    // as Qt sees it, and still draws Hebrew.
    void qtSeesTheHebrewFamilyWritingLatin()
    {
        const QString family = u"Noto Sans Hebrew"_s;
        if (!QFontDatabase::hasFamily(family))
            QSKIP("Noto Sans Hebrew is not installed");
        // Asked of Qt's own database, so this checks that the changed language answer reaches Qt
        // and not just a direct call.
        const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
        QVERIFY(systems.contains(QFontDatabase::Latin));
        QVERIFY(systems.contains(QFontDatabase::Hebrew));
    }
};

// The last test uses QFontDatabase, which needs a QGuiApplication to exist.
NUVELA_TEST_MAIN(TstFontMatchCache)
#include "tst_font_match_cache.moc"
