// The outline icons as the program draws them: the pictures library the
// build put next to the application file is loaded by the first icon drawn,
// not before, into a program that did not link Qt Svg, and the icon comes
// out in its colour.

#include "widgets/base/icons/layout_icons.h"

#include "support/test_main.h"

#include <QFile>
#include <QImage>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

QByteArray mappedFiles()
{
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

} // namespace

class TstSvgLibrary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theFirstIconDrawnLoadsQtSvg()
    {
        const QIcon icon = appIcon(u"home"_s, QColor(0xFF0000));
        const QByteArray before = mappedFiles();
        QVERIFY(!before.isEmpty());
        QVERIFY(!before.contains("libQt6Svg"));
        QVERIFY(!before.contains("libnuvela_svg"));

        const QImage image = icon.pixmap(24, 24).toImage();
        const QByteArray after = mappedFiles();
        QVERIFY(after.contains("/libnuvela_svg.so"));
        QVERIFY(after.contains("libQt6Svg"));
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255) {
                    QCOMPARE(image.pixel(x, y) & 0xFFFFFF, 0xFF0000u);
                    ++red;
                }
        QVERIFY(red > 0);
    }
};

NUVELA_TEST_MAIN(TstSvgLibrary)
#include "tst_svg_library.moc"
