// The font configuration read ahead on a thread of its own is the one the
// program would have read itself, and Qt's font database is built on it.
#include "host/font_config_warmup.h"
#include "support/test_main.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QtTest>

using namespace nuvela::host;

class TstFontConfigWarmup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readAheadIsTheConfigurationOfTheDesktop()
    {
        // Waiting for a read never started returns at once.
        waitForFontConfigWarmup();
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
