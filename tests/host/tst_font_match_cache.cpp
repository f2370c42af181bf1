// The font match cache: an ask put again gets what fontconfig answers, as a
// copy of its own, and a change of the fonts in the configuration is asked of
// fontconfig again.
#include "host/font_match_cache.h"
#include "support/test_main.h"

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>

#include <QtTest>

#include <thread>
#include <vector>

using namespace nuvela::host;

namespace {

using FontMatch = FcPattern *(*)(FcConfig *, FcPattern *, FcResult *);

// fontconfig's own answer, past the program's.
FcPattern *fontconfigMatch(FcPattern *pattern)
{
    static const auto real = reinterpret_cast<FontMatch>(dlsym(RTLD_NEXT, "FcFontMatch"));
    FcResult result = FcResultNoMatch;
    return real ? real(nullptr, pattern, &result) : nullptr;
}

// A pattern as Qt's font engines ask with: substituted, with defaults.
FcPattern *asked(const char *family, double pixelSize, int weight)
{
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

bool sameAnswer(FcPattern *a, FcPattern *b)
{
    return a && b && FcPatternEqual(a, b);
}

} // namespace

class TstFontMatchCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        setFontMatchCacheEnabled(true);
        clearFontMatchCache();
    }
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
        QTest::newRow("a family not installed") << QByteArray("No Such Family 0x5a") << 15.0 << int(FC_WEIGHT_REGULAR);
    }
    void anAskPutAgainGetsFontconfigsAnswer()
    {
        QFETCH(QByteArray, family);
        QFETCH(double, pixelSize);
        QFETCH(int, weight);
        FcPattern *pattern = asked(family.constData(), pixelSize, weight);
        FcPattern *expected = fontconfigMatch(pattern);
        QVERIFY(expected);

        FcResult result = FcResultNoMatch;
        FcPattern *first = FcFontMatch(nullptr, pattern, &result);
        QCOMPARE(result, FcResultMatch);
        QVERIFY(sameAnswer(first, expected));
        QCOMPARE(fontMatchCacheStats().misses, 1);

        // An equal pattern made anew: answered from the cache, the same.
        FcPattern *again = asked(family.constData(), pixelSize, weight);
        result = FcResultNoMatch;
        FcPattern *second = FcFontMatch(nullptr, again, &result);
        QCOMPARE(result, FcResultMatch);
        QVERIFY(sameAnswer(second, expected));
        QCOMPARE(fontMatchCacheStats().hits, 1);
        // Each answer is the caller's own: changing one leaves the next.
        QVERIFY(second != first);
        FcPatternDel(second, FC_FILE);
        FcPatternDestroy(second);
        FcPattern *third = FcFontMatch(nullptr, again, &result);
        QVERIFY(sameAnswer(third, expected));

        // Another size is another ask.
        FcPattern *larger = asked(family.constData(), pixelSize + 1, weight);
        FcPattern *fourth = FcFontMatch(nullptr, larger, &result);
        QVERIFY(sameAnswer(fourth, fontconfigMatch(larger)));
        QCOMPARE(fontMatchCacheStats().misses, 2);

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
        FcChar8 *file = nullptr;
        QVERIFY(FcPatternGetString(before, FC_FILE, 0, &file) == FcResultMatch);
        QVERIFY(FcConfigAppFontAddFile(nullptr, file));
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
        for (int i = 0; i < 2; ++i) {
            FcPattern *answer = FcFontMatch(nullptr, pattern, &result);
            QVERIFY(sameAnswer(answer, fontconfigMatch(pattern)));
            FcPatternDestroy(answer);
        }
        QCOMPARE(fontMatchCacheStats().hits, 0);
        QCOMPARE(fontMatchCacheStats().misses, 0);
        FcPatternDestroy(pattern);
    }

    // Asks from several threads at once (Qt's font engines are made on any
    // thread that draws text) each get the answer fontconfig gives.
    void asksFromSeveralThreadsAtOnce()
    {
        constexpr int kThreads = 4;
        constexpr int kSizes = 6;
        std::vector<FcPattern *> expected;
        for (int size = 0; size < kSizes; ++size) {
            FcPattern *pattern = asked("sans-serif", 30.0 + size, FC_WEIGHT_REGULAR);
            expected.push_back(fontconfigMatch(pattern));
            FcPatternDestroy(pattern);
        }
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
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(wrong.load(), 0);
        QVERIFY(fontMatchCacheStats().hits > 0);
        QVERIFY(fontMatchCacheStats().entries <= kFontMatchCacheEntries);
        for (FcPattern *p : expected)
            FcPatternDestroy(p);
    }
};

NUVELA_TEST_MAIN(TstFontMatchCache)
#include "tst_font_match_cache.moc"
