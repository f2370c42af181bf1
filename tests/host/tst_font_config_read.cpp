// The font configuration the host reads at the start, before any
// application exists, is the one fontconfig's own read loads: the same fonts
// and the same answers to what the program asks of it. A later read never
// replaces the configuration in use.
#include "host/font_config_warmup.h"
#include "support/test_main.h"

#include <fontconfig/fontconfig.h>

#include <QStringList>
#include <QtTest>

using namespace nuvela::host;

namespace {

QString unparsed(FcPattern *pattern)
{
    FcChar8 *text = FcNameUnparse(pattern);
    const QString result = QString::fromUtf8(reinterpret_cast<const char *>(text));
    FcStrFree(text);
    return result;
}

QStringList listed(FcConfig *config)
{
    FcPattern *all = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                            FC_SPACING, FC_LANG, FC_SCALABLE, FC_COLOR, FC_FONTFORMAT, nullptr);
    FcFontSet *fonts = FcFontList(config, all, objects);
    QStringList result;
    for (int i = 0; fonts && i < fonts->nfont; ++i)
        result.append(unparsed(fonts->fonts[i]));
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
    result.sort();
    return result;
}

QStringList folders(FcStrList *list)
{
    QStringList result;
    while (FcChar8 *folder = FcStrListNext(list))
        result.append(QString::fromUtf8(reinterpret_cast<const char *>(folder)));
    FcStrListDone(list);
    return result;
}

// An ask edited by the configuration's rules, its best match and the first
// fonts of its fallback list.
QStringList answers(FcConfig *config, const char *ask)
{
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(ask));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    QStringList result{unparsed(pattern)};
    FcResult found = FcResultNoMatch;
    if (FcPattern *match = FcFontMatch(config, pattern, &found)) {
        result.append(unparsed(match));
        FcPatternDestroy(match);
    }
    if (FcFontSet *sorted = FcFontSort(config, pattern, FcTrue, nullptr, &found)) {
        for (int i = 0; i < sorted->nfont && i < 6; ++i)
            result.append(unparsed(sorted->fonts[i]));
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    return result;
}

} // namespace

class TstFontConfigRead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // First: the process's first read, with no application yet.
    void theStartsReadIsFontconfigsOwn()
    {
        startFontConfigWarmup();
        waitForFontConfigWarmup();
        FcConfig *read = FcConfigGetCurrent();
        FcConfig *own = FcInitLoadConfigAndFonts();
        QVERIFY(read && own && read != own);

        const QStringList fonts = listed(read);
        if (fonts.isEmpty())
            QSKIP("no fonts installed");
        QCOMPARE(fonts, listed(own));
        QCOMPARE(folders(FcConfigGetFontDirs(read)), folders(FcConfigGetFontDirs(own)));
        QCOMPARE(folders(FcConfigGetCacheDirs(read)), folders(FcConfigGetCacheDirs(own)));
        // The program's families, the desktop's generic ones and asks the
        // configuration's rules edit (aliases, languages, weights, sizes).
        for (const char *ask : {"Noto Sans Hebrew", "Noto Sans:weight=200:pixelsize=13", "Noto Color Emoji",
                                "sans-serif:lang=he", "serif", "monospace:bold", "Arial", "Helvetica:italic",
                                "Times New Roman", "emoji", ":lang=ar", ":lang=ja", "DejaVu Sans:pixelsize=8"})
            QCOMPARE(answers(read, ask), answers(own, ask));
        FcConfigDestroy(own);
    }

    void aLaterReadKeepsTheConfigurationInUse()
    {
        FcConfig *inUse = FcConfigGetCurrent();
        const QStringList fonts = listed(inUse);
        startFontConfigWarmup();
        waitForFontConfigWarmup();
        QCOMPARE(FcConfigGetCurrent(), inUse);
        QCOMPARE(listed(FcConfigGetCurrent()), fonts);
    }
};

NUVELA_TEST_APPLESS_MAIN(TstFontConfigRead)
#include "tst_font_config_read.moc"
