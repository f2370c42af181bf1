// The window icon: each size drawn from the nearest of its files, read
// without loading an image plug-in; files of ready pixels give the pixmaps
// their pictures would, and the program's are its PNG files.
//
// When the program's icon changes, its ready pixels are written anew with
//   NUVELA_WRITE_ICON_PIXELS=1 <runner> tst_window_icon
#include "host/window_icon.h"
#include "support/test_main.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

using namespace nuvela::host;

namespace {

// A PNG file of one colour, written byte by byte: Qt's image writer would
// load the very image plug-ins this test looks for.
QByteArray solidPng(int side, QColor colour)
{
    const auto bigEndian = [](quint32 value) -> QByteArray {
        const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        return QByteArray(bytes, 4);
    };
    const auto chunk = [&](const char *type, const QByteArray &data) -> QByteArray {
        const QByteArray body = QByteArray(type, 4) + data;
        quint32 crc = 0xffffffffu;
        for (const char c : body) {
            crc ^= uchar(c);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return QByteArray(bigEndian(quint32(data.size())) + body + bigEndian(~crc));
    };
    // Eight bits a channel, red, green and blue, no interlace.
    const QByteArray header = QByteArray(bigEndian(side) + bigEndian(side)) + QByteArray("\x08\x02\x00\x00\x00", 5);
    QByteArray rows;
    for (int y = 0; y < side; ++y) {
        rows.append('\0'); // no filter
        for (int x = 0; x < side; ++x)
            rows.append(char(colour.red())).append(char(colour.green())).append(char(colour.blue()));
    }
    // qCompress puts the length before the zlib stream.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", qCompress(rows).mid(4))
        + chunk("IEND", {});
}

// A picture with every kind of pixel a premultiplied copy could get wrong:
// see-through, half see-through and solid, in several colours.
QImage graded(int side)
{
    QImage picture(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            picture.setPixel(x, y,
                             qRgba(x * 255 / side, y * 255 / side, 255 - x * 255 / side, (x + y) * 255 / (2 * side)));
    }
    return picture;
}

QImage shownOf(const QMap<int, QString> &files, int side)
{
    return iconFromSquareFiles(files).pixmap(QSize(side, side)).toImage();
}

} // namespace

class TestWindowIcon : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QMap<int, QString> m_files;
    const QMap<int, QColor> m_colours{{16, Qt::red}, {32, Qt::green}, {64, Qt::blue}};

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (auto it = m_colours.cbegin(); it != m_colours.cend(); ++it) {
            const QString path = m_dir.filePath(QString::number(it.key()) + QStringLiteral(".png"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(solidPng(it.key(), it.value()));
            file.close();
            m_files.insert(it.key(), path);
        }
    }

    void sizesComeFromTheNearestLargerFile_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("file");
        QTest::addColumn<int>("side");
        QTest::newRow("exact small") << 16 << 16 << 16;
        QTest::newRow("between: the larger, scaled down") << 20 << 32 << 20;
        QTest::newRow("exact middle") << 32 << 32 << 32;
        QTest::newRow("below the largest") << 48 << 64 << 48;
        QTest::newRow("above every file: the largest, not enlarged") << 100 << 64 << 64;
    }
    void sizesComeFromTheNearestLargerFile()
    {
        QFETCH(int, asked);
        QFETCH(int, file);
        QFETCH(int, side);
        const QIcon icon = iconFromSquareFiles(m_files);
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(64, 64)}));
        QCOMPARE(icon.actualSize(QSize(asked, asked)), QSize(side, side));
        const QImage shown = icon.pixmap(QSize(asked, asked)).toImage();
        QCOMPARE(shown.size(), QSize(side, side));
        QCOMPARE(shown.pixelColor(side / 2, side / 2), m_colours.value(file));
        // Nothing in this program reads an image but the icon.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("imageformats/"));
    }

    void readyPixelsShowAsTheirPicture()
    {
        const int side = 40;
        const QString ready = m_dir.filePath(QStringLiteral("graded") + QLatin1StringView(kReadyPixelsSuffix));
        QFile file(ready);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(readyPixelsOf(graded(side)));
        file.close();
        QCOMPARE(shownOf({{side, ready}}, side), QPixmap::fromImage(graded(side)).toImage());
        // A file that is not a picture of its side shows nothing.
        QVERIFY(shownOf({{side + 1, ready}}, side + 1).isNull());
    }

    // The program's icon (src/host/icon) shows as its PNG files do.
    void programIconIsItsPngFiles()
    {
        const QString source = qEnvironmentVariable("NUVELA_SOURCE_DIR");
        QVERIFY(!source.isEmpty());
        const bool write = qEnvironmentVariable("NUVELA_WRITE_ICON_PIXELS") == u"1";
        for (const int side : {48, 128, 256}) {
            const QString png =
                source + QStringLiteral("/packaging/icons/hicolor/%1x%1/apps/nuvela_attendance.png").arg(side);
            const QString ready = source + QStringLiteral("/src/host/icon/nuvela_attendance_%1").arg(side)
                + QLatin1StringView(kReadyPixelsSuffix);
            const QImage decoded = shownOf({{side, png}}, side);
            QCOMPARE(decoded.size(), QSize(side, side));
            if (write) {
                QFile file(ready);
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QVERIFY(file.write(readyPixelsOf(decoded)) > 0);
            }
            QCOMPARE(shownOf({{side, ready}}, side), decoded);
        }
    }
};

NUVELA_TEST_MAIN(TestWindowIcon)
#include "tst_window_icon.moc"
