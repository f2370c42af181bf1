// The font configuration read ahead on a thread of its own is the one the
// program would have read itself, and Qt's font database is built on it,
// also when a thread of its own fills it ahead.
#include "host/font_config_warmup.h"
#include "host/font_substitute_cache.h"
#include "support/test_main.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

using namespace nuvela::host;

class TstFontConfigWarmup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // First: Qt's font database is filled once per process.
    void theDatabaseFilledAheadListsTheDesktopsFamilies()
    {
        startFontConfigWarmup();
        fillFontDatabaseAhead();
        // The host waits for the fill's thread to be ready before it loads the
        // application file; a second wait (a second window) returns at once.
        waitForFontFillPrepared();
        waitForFontFillPrepared();
        waitForFontConfigWarmup();

        // Every family fontconfig lists is in the database the thread filled.
        FcPattern *pattern = FcPatternCreate();
        FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet *listed = FcFontList(nullptr, pattern, objects);
        QVERIFY(listed);
        const QStringList families = QFontDatabase::families();
        int checked = 0;
        for (int i = 0; i < listed->nfont; ++i) {
            FcChar8 *family = nullptr;
            if (FcPatternGetString(listed->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
                continue;
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(family));
            QVERIFY2(families.contains(name, Qt::CaseInsensitive), qPrintable(name));
            ++checked;
        }
        FcFontSetDestroy(listed);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        QVERIFY(checked > 0);
        // Filling ahead again after the wait does no harm.
        fillFontDatabaseAhead();
        waitForFontConfigWarmup();
        QCOMPARE(QFontDatabase::families(), families);
    }

    // The fill has the last start's asks edited ahead, on a thread of its
    // own: the edits are kept once that has ended.
    void theFillHasTheLastStartsAsksEditedAhead()
    {
        FcFontSet *installed = FcConfigGetFonts(nullptr, FcSetSystem);
        if (!installed || installed->nfont == 0)
            QSKIP("no fonts installed");
        QTemporaryDir dir;
        const std::string path = QFile::encodeName(dir.path() + QStringLiteral("/font-edits")).toStdString();
        int written = 0;
        {
            std::ofstream file(path);
            for (int i = 0; i < installed->nfont && written < 3; ++i) {
                FcChar8 *fontFile = nullptr;
                if (FcPatternGetString(installed->fonts[i], FC_FILE, 0, &fontFile) != FcResultMatch)
                    continue;
                FcPattern *ask = FcPatternCreate();
                FcPatternAddString(ask, FC_FILE, fontFile);
                FcPatternAddDouble(ask, FC_PIXEL_SIZE, 12.0 + written);
                FcChar8 *name = FcNameUnparse(ask);
                file << reinterpret_cast<const char *>(name) << '\n';
                FcStrFree(name);
                FcPatternDestroy(ask);
                ++written;
            }
        }
        clearFontEditCache();
        openFontEditAskFile(path);
        fillFontDatabaseAhead();
        waitForFontEditsAhead();
        QCOMPARE(fontEditCacheStats().entries, written);
        QCOMPARE(fontEditCacheStats().misses, 0);
        openFontEditAskFile({});
    }

    void readAheadIsTheConfigurationOfTheDesktop()
    {
        // Waiting with no read or fill under way returns at once.
        waitForFontConfigWarmup();
        waitForFontFillPrepared();
        startFontConfigWarmup();
        waitForFontConfigWarmup();
        waitForFontConfigWarmup();

        FcConfig *fresh = FcInitLoadConfigAndFonts();
        QVERIFY(fresh);
        FcFontSet *warmed = FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
        FcFontSet *own = FcConfigGetFonts(fresh, FcSetSystem);
        QVERIFY(warmed && own);
        QCOMPARE(warmed->nfont, own->nfont);
        FcConfigDestroy(fresh);

        QVERIFY(!QFontDatabase::families().isEmpty());
    }
};

NUVELA_TEST_MAIN(TstFontConfigWarmup)
#include "tst_font_config_warmup.moc"
