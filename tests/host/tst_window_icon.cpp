// The window icon: each size drawn from the nearest of its files.
#include "host/window_icon.h"
#include "support/test_main.h"

#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

using namespace nuvela::host;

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
            QImage image(it.key(), it.key(), QImage::Format_ARGB32);
            image.fill(it.value());
            const QString path = m_dir.filePath(QString::number(it.key()) + QStringLiteral(".png"));
            QVERIFY(image.save(path));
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
    }
};

NUVELA_TEST_MAIN(TestWindowIcon)
#include "tst_window_icon.moc"
