// The icons' pictures kept across runs: what one run drew, the next finds
// as it was; a file that does not read as a whole is never used; the bounds
// hold; and an icon drawn from its kept picture looks as it did drawn.

#include "widgets/base/icons/kept_icon_pictures.h"
#include "widgets/base/icons/layout_icons.h"

#include "support/file_bytes.h"
#include "support/test_main.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::tests;

namespace {

// QColor::fromRgba keeps the alpha byte, which QColor(QRgb) would drop. The image is
// premultiplied, so filling scales each channel by alpha: 0x80402010 has alpha 128, and its red 64
// is stored as about 32. QImage's == compares the format too, so a picture handed back by the
// store has to be in this same format to count as equal.
QImage filled(int width, int height, QRgb rgba)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(rgba));
    return image;
}

} // namespace

// The store is one for the whole process, so a test stands in for a new run with open({}) and then
// open(path): the first drops the pictures held, the second reads the file again. What find gives
// after that pair can only come from what save wrote.
class TstKeptIconPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test function, when that test's QTemporaryDir is already destroyed. Without
    // it the next test would start with the pictures and the path of the one before.
    void cleanup() { kept_icon_pictures::open({}); }

    void aPictureKeptInOneRunIsFoundInTheNext()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"cache/icon_pictures"_s);
        kept_icon_pictures::open(path);
        const QImage first = filled(24, 24, 0xFF3366CC);
        // Sides that differ and an alpha below 255 make swapped sides or lost alpha show up in the
        // comparison.
        const QImage second = filled(7, 3, 0x80402010);
        kept_icon_pictures::keep("home:a:ff0000:24x24", first);
        kept_icon_pictures::keep("check:b:ff00ff00:7x3", second);
        QVERIFY(kept_icon_pictures::save());
        QVERIFY(QFile::exists(path));

        // The next run.
        kept_icon_pictures::open({});
        // With no path open nothing may be found; otherwise the checks below could pass on
        // pictures still in memory.
        QVERIFY(!kept_icon_pictures::find("home:a:ff0000:24x24"));
        kept_icon_pictures::open(path);
        QCOMPARE(kept_icon_pictures::find("home:a:ff0000:24x24"), std::optional<QImage>(first));
        QCOMPARE(kept_icon_pictures::find("check:b:ff00ff00:7x3"), std::optional<QImage>(second));
        // The key is matched as a whole: the same icon and colour at another size is a miss.
        QVERIFY(!kept_icon_pictures::find("home:a:ff0000:25x25"));
    }

    void aFileThatDoesNotReadWholeIsNotUsed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"icon_pictures"_s);
        kept_icon_pictures::open(path);
        kept_icon_pictures::keep("home:a:ff0000:4x4", filled(4, 4, 0xFFFF0000));
        QVERIFY(kept_icon_pictures::save());
        const QByteArray whole = fileBytes(path);
        // The header alone is 12 bytes. The check comes before the writes by index below, which
        // need those bytes to exist.
        QVERIFY(whole.size() > 12);

        QByteArray otherVersion = whole;
        otherVersion[4] = 2;
        QByteArray manyPictures = whole;
        manyPictures[8] = char(0xFF);
        manyPictures[9] = char(0xFF);
        QByteArray wide = whole;
        // The side after the key ("home:a:ff0000:4x4", 17 bytes).
        wide[12 + 2 + 17] = char(0x01);
        wide[12 + 2 + 17 + 1] = char(0x10);
        // Offsets in the valid file: a header of 12 bytes, 2 bytes before the key, then the 17 of
        // the key, so the side starts at 31. A cut at 10 falls inside the header, and a cut at 20
        // leaves 6 bytes of the key. "PNG\r\n" is as long as the 5 bytes it replaces, so that case
        // fails on its content and not on its length.
        const struct {
            const char *name;
            QByteArray data;
        } broken[] = {
            {"empty", {}},
            {"cut in the header", whole.left(10)},
            {"cut in the key", whole.left(20)},
            {"cut in the pixels", whole.left(whole.size() - 1)},
            {"bytes after the last picture", whole + "x"},
            {"another format", "PNG\r\n" + whole.mid(5)},
            {"another version", otherVersion},
            {"more pictures than it holds", manyPictures},
            {"a side above the bound", wide},
        };
        for (const auto &file : broken) {
            QVERIFY2(writeFileBytes(path, file.data), file.name);
            // Closing first drops the picture kept in the previous pass, which could otherwise
            // answer the find below.
            kept_icon_pictures::open({});
            kept_icon_pictures::open(path);
            QVERIFY2(!kept_icon_pictures::find("home:a:ff0000:4x4"), file.name);
            // Kept again, the picture replaces the broken file.
            kept_icon_pictures::keep("home:a:ff0000:4x4", filled(4, 4, 0xFFFF0000));
            QVERIFY2(kept_icon_pictures::save(), file.name);
            // Byte for byte the first file: saving the same picture gives the same bytes, and
            // nothing of the broken file, such as the extra "x", is carried over.
            QVERIFY2(fileBytes(path) == whole, file.name);
        }
    }

    void theBoundsHold()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"icon_pictures"_s);
        kept_icon_pictures::open(path);
        // One side over the bound is enough to be refused, though the other is only 4. keep
        // reports nothing, so the refusal is seen through find.
        kept_icon_pictures::keep("large", filled(kept_icon_pictures::kMaxSide + 1, 4, 0xFF000000));
        kept_icon_pictures::keep(QByteArray(kept_icon_pictures::kMaxKeyBytes + 1, 'k'), filled(4, 4, 0xFF000000));
        QVERIFY(!kept_icon_pictures::find("large"));
        QVERIFY(!kept_icon_pictures::find(QByteArray(kept_icon_pictures::kMaxKeyBytes + 1, 'k')));

        // A full file makes room with what this run has not shown.
        const int side = kept_icon_pictures::kMaxSide;
        // Four bytes a pixel. The cast comes first so that the product is computed in qsizetype
        // and not in int.
        const qsizetype perPicture = qsizetype(side) * side * 4;
        // Division rounds down, so this many pictures stay within the bound and one more would
        // pass it.
        const int fit = int(kept_icon_pictures::kMaxPixelBytes / perPicture);
        for (int i = 0; i < fit; ++i)
            kept_icon_pictures::keep("old" + QByteArray::number(i), filled(side, side, 0xFF102030));
        QVERIFY(kept_icon_pictures::save());
        // Reopened so that the old pictures come from the file and none of them counts as shown in
        // this run yet.
        kept_icon_pictures::open({});
        kept_icon_pictures::open(path);
        // This find is part of the setup: it marks old0 as shown in this run. Keeping "new" must
        // then push out old1, which nobody has asked for, and leave old0.
        QVERIFY(kept_icon_pictures::find("old0"));
        kept_icon_pictures::keep("new", filled(side, side, 0xFF405060));
        QVERIFY(kept_icon_pictures::find("new"));
        QVERIFY(kept_icon_pictures::find("old0"));
        QVERIFY(!kept_icon_pictures::find("old1"));
        QVERIFY(kept_icon_pictures::save());
        // The bound counts pixels only; the extra 1 MiB leaves room for the header, the keys and
        // the sides.
        QVERIFY(fileBytes(path).size() <= kept_icon_pictures::kMaxPixelBytes + 1024 * 1024);
    }

    void anIconDrawnFromItsKeptPictureLooksAsDrawn()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"icon_pictures"_s);
        kept_icon_pictures::open(path);
        // Emptied here and again before the second drawing, so that a pixmap cached earlier in the
        // process cannot answer in place of the drawing or of the kept picture.
        QPixmapCache::clear();
        const QImage drawn = appIcon(u"home"_s, QColor(0x2B6CB0)).pixmap(24, 24).toImage();
        QVERIFY(kept_icon_pictures::save());

        kept_icon_pictures::open({});
        kept_icon_pictures::open(path);
        QPixmapCache::clear();
        const QImage kept = appIcon(u"home"_s, QColor(0x2B6CB0)).pixmap(24, 24).toImage();
        QCOMPARE(kept, drawn);
        // Another colour or size is drawn anew.
        QVERIFY(appIcon(u"home"_s, QColor(0xC53030)).pixmap(24, 24).toImage() != drawn);
        QCOMPARE(appIcon(u"home"_s, QColor(0x2B6CB0)).pixmap(30, 30).size(), QSize(30, 30));
    }

    void paintedOnAWidgetItIsItsPicture()
    {
        const QIcon icon = appIcon(u"calendar"_s, QColor(0x2F855A));
        const QImage picture = icon.pixmap(20, 20).toImage();
        QImage onPage(40, 40, QImage::Format_ARGB32_Premultiplied);
        onPage.fill(Qt::white);
        {
            QPainter painter(&onPage);
            painter.translate(5, 7);
            // The translation (5, 7) and the rectangle's corner (3, 2) add up to (8, 9), the point
            // where the expected page draws the picture.
            icon.paint(&painter, QRect(3, 2, 20, 20));
        }
        QImage expected(40, 40, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            painter.drawImage(QPoint(8, 9), picture);
        }
        QCOMPARE(onPage, expected);

        // Scaled, or on a device of twice the pixels, the glyph is drawn
        // at the size it takes there, not blown up from a smaller picture.
        const QImage large = icon.pixmap(40, 40).toImage();
        QImage twice(40, 40, QImage::Format_ARGB32_Premultiplied);
        // At a ratio of 2 the 40x40 pixels are 20x20 units to the painter, so the 20x20 rectangle
        // below fills the whole image.
        twice.setDevicePixelRatio(2);
        twice.fill(Qt::transparent);
        {
            QPainter painter(&twice);
            icon.paint(&painter, QRect(0, 0, 20, 20));
        }
        twice.setDevicePixelRatio(1);
        QImage blownUp(40, 40, QImage::Format_ARGB32_Premultiplied);
        blownUp.fill(Qt::transparent);
        {
            QPainter painter(&blownUp);
            // A 20x20 picture stretched over 40x40 is the result to tell apart from a glyph drawn
            // at its full size.
            painter.drawImage(QRect(0, 0, 40, 40), picture);
        }
        QVERIFY(twice != blownUp);
        int differing = 0;
        // Counts the pixels whose alpha differs by more than 64: 200 against 130 counts, 200
        // against 140 does not. Both backgrounds are transparent, so alpha carries the glyph's
        // shape. Fewer than 8 of the 1600 pixels may differ, which leaves room for small
        // differences along the edges.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                differing += qAbs(qAlpha(twice.pixel(x, y)) - qAlpha(large.pixel(x, y))) > 64;
        QVERIFY2(differing < 8, qPrintable(QString::number(differing)));
    }
};

NUVELA_TEST_MAIN(TstKeptIconPictures)
#include "tst_kept_icon_pictures.moc"
