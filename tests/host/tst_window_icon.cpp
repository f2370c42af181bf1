// The window icon: each size drawn from the nearest of its files, read
// without loading an image plug-in.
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
};

NUVELA_TEST_MAIN(TestWindowIcon)
#include "tst_window_icon.moc"
