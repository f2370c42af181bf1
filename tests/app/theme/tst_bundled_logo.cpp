// The logo at the sides the screens show (100 and 120 pixels) comes bundled
// beside the JPEG as ready pixels (the rows of an RGB32 picture), read
// without an image reader. They are the JPEG as the program
// decodes it at that side, so a screen looks the same whichever is read; any
// other side is decoded from the JPEG.
//
// The sign-in screen's rounded logo comes bundled the same way, as the
// premultiplied rows drawnRoundedLogo() paints.
//
// When the logo changes, the pixels are written anew from it with
//   NUVELA_WRITE_LOGO_SIDES=assets/images <runner> tst_bundled_logo

#include "support/test_main.h"
#include "theme/theme.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

namespace {

QImage decodedJpeg(int side)
{
    QImageReader reader(u":/images/nuvela_logo.jpeg"_s);
    reader.setScaledSize(reader.size().scaled(side, side, Qt::KeepAspectRatio));
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

QString readyFile(int side)
{
    return u"nuvela_logo_%1.rgb32"_s.arg(side);
}

QByteArray rowsOf(const QImage &image)
{
    QByteArray rows;
    const qsizetype row = qsizetype(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        rows.append(reinterpret_cast<const char *>(image.constScanLine(y)), row);
    return rows;
}

constexpr char kRoundedFile[] = "nuvela_logo_100_rounded.argb32";

QImage readyPixels(const QString &name, int side, QImage::Format format = QImage::Format_RGB32)
{
    QFile file(u":/images/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray rows = file.readAll();
    if (rows.size() != qsizetype(side) * side * 4)
        return {};
    QImage image(side, side, format);
    for (int y = 0; y < side; ++y)
        std::memcpy(image.scanLine(y), rows.constData() + qsizetype(y) * side * 4, size_t(side) * 4);
    return image;
}

// The largest difference of one colour channel between two pictures of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max(
                {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

} // namespace

class TestBundledLogo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        ensureBundledAssets();
        const QString folder = qEnvironmentVariable("NUVELA_WRITE_LOGO_SIDES");
        if (folder.isEmpty())
            return;
        for (const int side : {100, 120}) {
            QFile file(QDir(folder).filePath(readyFile(side)));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.write(rowsOf(decodedJpeg(side))) > 0);
        }
        QFile rounded(QDir(folder).filePath(QLatin1StringView(kRoundedFile)));
        QVERIFY(rounded.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(rounded.write(rowsOf(drawnRoundedLogo().toImage())) > 0);
    }

    void readySidesAreTheDecodedJpeg_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("sign-in screen") << 100;
        QTest::newRow("splash and waiting screens") << 120;
    }
    void readySidesAreTheDecodedJpeg()
    {
        QFETCH(int, side);
        const QImage ready = readyPixels(readyFile(side), side);
        const QImage decoded = decodedJpeg(side);
        QCOMPARE(ready.size(), QSize(side, side));
        QCOMPARE(decoded.size(), ready.size());
        // A decoder of another build may round a little differently.
        QVERIFY2(largestDifference(ready, decoded) <= 2, "the ready pixels are not the logo: write them anew");
        QCOMPARE(nuvelaLogo(side).toImage().convertToFormat(QImage::Format_RGB32), ready);
    }

    // The sign-in screen shows the bundled rows: they must be, pixel for
    // pixel, the logo clipped to its rounded corners as the painter draws it.
    void readyRoundedLogoIsTheDrawnOne()
    {
        const QImage drawn = drawnRoundedLogo().toImage();
        QCOMPARE(drawn.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(drawn.size(), QSize(100, 100));
        // Corners see through, the middle is the logo's own pixel.
        QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);
        QCOMPARE(drawn.pixel(50, 50), nuvelaLogo(100).toImage().pixel(50, 50));
        const QImage ready = readyPixels(QLatin1StringView(kRoundedFile), 100, QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(!ready.isNull(), "the rounded logo is not bundled");
        QVERIFY2(ready == drawn, "the ready rounded logo is not the drawn one: write it anew");
        const QImage shown = nuvelaRoundedLogo().toImage();
        QCOMPARE(shown.format(), drawn.format());
        QVERIFY(shown == drawn);
    }

    void anotherSideIsDecodedFromTheJpeg()
    {
        const QImage logo = nuvelaLogo(64).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(logo.size(), QSize(64, 64));
        QCOMPARE(largestDifference(logo, decodedJpeg(64)), 0);
    }
};

NUVELA_TEST_MAIN(TestBundledLogo)
#include "tst_bundled_logo.moc"
