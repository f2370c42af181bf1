// The stamp of the verified route's photo: its four lines and their order,
// the text size by the picture's width, the box at the bottom right with
// the lines right-aligned in it, what the stamped picture holds, and the
// countdown dialog that comes before the camera.

#include "screens/employee/attendance/watermarked_camera_service.h"
#include "theme/theme.h"
#include "utils/errors.h"

#include "support/fake_clock.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"
#include "support/test_main.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// Encodes in memory at quality 95, which keeps the loss small but not zero: a colour may still
// shift by a few steps, so stampedPicture compares pixels with a tolerance and not for equality.
QByteArray jpegOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

// Day, month and time parts of one digit show the zero padding and the day-first order: the stamp
// must read 05/03/2025 09:04:07.
const QDateTime kAt(QDate(2025, 3, 5), QTime(9, 4, 7));

} // namespace

class TstWatermarkedCameraService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            AppTheme::apply(app, 1.0);
    }

    void layout_data()
    {
        // The rows fit a fortieth of the width held between 14 and 36: 1000 / 40 = 25 stays, 400 /
        // 40 = 10 is raised to 14, 2000 / 40 = 50 is lowered to 36.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("fontSize");
        QTest::newRow("400 wide: raised to 14") << 400 << 14;
        QTest::newRow("1000 wide: 25") << 1000 << 25;
        QTest::newRow("2000 wide: lowered to 36") << 2000 << 36;
    }
    void layout()
    {
        QFETCH(int, width);
        QFETCH(int, fontSize);
        const QSize size(width, width * 3 / 4);
        const PhotoStamp stamp = photoStampFor(size, kAt, u"גן נובלה"_s, u"נועה ברק"_s);
        QCOMPARE(stamp.lines, (QStringList{u"05/03/2025 09:04:07"_s, u"גן נובלה"_s, u"נועה ברק"_s, u"Nuvela"_s}));
        QCOMPARE(stamp.fontPixelSize, fontSize);
        // The box is compared as a QRectF, whose right() is left plus width, so it equals the
        // picture's width itself and not the last pixel's column.
        QCOMPARE(stamp.box.right(), qreal(size.width()));
        QCOMPARE(stamp.box.bottom(), qreal(size.height()));
        double widest = 0;
        // Each line must end 16 pixels before the right edge (984 at width 1000) and start 4 below
        // the one above it. The widest line is kept for the box's left edge.
        for (qsizetype i = 0; i < stamp.lineRects.size(); ++i) {
            const QRectF &line = stamp.lineRects.at(i);
            QCOMPARE(line.right(), qreal(size.width() - 16));
            widest = std::max(widest, line.width());
            if (i > 0)
                QCOMPARE(line.top(), stamp.lineRects.at(i - 1).bottom() + 4);
        }
        QCOMPARE(stamp.lineRects.first().top(), stamp.box.top() + 16);
        QCOMPARE(stamp.lineRects.last().bottom(), qreal(size.height() - 16));
        // The box is as wide as its widest line plus 16 pixels of padding on both sides.
        QCOMPARE(stamp.box.left(), size.width() - widest - 32);
    }

    void stampedPicture()
    {
        QImage picture(600, 400, QImage::Format_RGB32);
        picture.fill(QColor(120, 160, 200));
        const QByteArray png = embedWatermark(jpegOf(picture), u"גן נובלה"_s, u"נועה ברק"_s, kAt);
        QVERIFY(png.startsWith("\x89PNG"));
        const QImage stamped = QImage::fromData(png, "PNG");
        QCOMPARE(stamped.size(), picture.size());
        // The same size, time and names give the same layout, so the box can be looked up in the
        // finished pixels although embedWatermark returns the bytes alone.
        const PhotoStamp stamp = photoStampFor(picture.size(), kAt, u"גן נובלה"_s, u"נועה ברק"_s);
        // Above the box the picture is as it was; the box is darker; the
        // lines are white and end 16 pixels from the right edge.
        QVERIFY(qAbs(qBlue(stamped.pixel(10, 10)) - 200) < 8);
        // Four pixels in from the bottom left corner lies inside the 16 pixel padding, so no
        // letter can cover the sampled point.
        const QPoint inBox(int(stamp.box.left()) + 4, int(stamp.box.bottom()) - 4);
        QVERIFY(qBlue(stamped.pixel(inBox)) < 120);
        // Stays -1 when no white pixel is found, which then fails the range check below.
        int whiteRight = -1;
        for (int y = int(stamp.box.top()); y < stamped.height(); ++y) {
            for (int x = int(stamp.box.left()); x < stamped.width(); ++x) {
                if (qGray(stamped.pixel(x, y)) > 235)
                    whiteRight = std::max(whiteRight, x);
            }
        }
        // The lines end at 600 - 16 = 584. Columns 573 to 585 pass, because the last letter's ink
        // need not reach the end of its line rectangle.
        QVERIFY2(whiteRight > 600 - 16 - 12 && whiteRight < 600 - 16 + 2, qPrintable(QString::number(whiteRight)));
        if (const QByteArray dir = qgetenv("NUVELA_SCREENSHOT_DIR"); !dir.isEmpty())
            stamped.save(QString::fromLocal8Bit(dir) + u"/hardened_stamp.png"_s);
    }

    void undecodablePictureFails()
    {
        // The bytes begin as a JPEG does, but no picture follows. The space after the last escape
        // matters: without it the b would be read as one more hex digit.
        QVERIFY_THROWS_EXCEPTION(AppException, embedWatermark("\xFF\xD8\xFF broken", u"גן"_s, u"שם"_s, kAt));
    }

    // "ביטול" gives nothing and opens no camera; the countdown opens it
    // three seconds after its start.
    void countdown()
    {
        FakeClock clock;
        QTemporaryDir folder;
        NavigatorWindow window(nullptr, QSize(420, 760));
        QVERIFY(QTest::qWaitForWindowExposed(window.root.get()));
        int cameraOpened = 0;
        // Stands in for the camera, counts its calls and returns an empty path, so the started
        // round also ends without a file. It refers to a local variable and must be taken out
        // before the test returns.
        WatermarkedCameraService::setSelfieCameraForTesting([&](QWidget *, QString) -> QCoro::Task<QString> {
            ++cameraOpened;
            co_return QString();
        });
        // Cancelling comes first, so a count of 0 there and of 1 afterwards belongs to one round
        // each.
        for (const bool start : {false, true}) {
            auto finished = std::make_shared<bool>(false);
            // The lambda captures nothing: its closure is gone after this statement while the
            // coroutine is still suspended. Parameters taken by value live in the coroutine's
            // frame, and the shared flag outlives both sides.
            [](QWidget *page, QString dir, std::shared_ptr<bool> out) -> QCoro::Task<> {
                WatermarkedCameraService service(dir);
                const std::optional<QString> file = co_await service.captureWithWatermark(page, u"גן"_s, u"שם"_s);
                *out = !file.has_value();
            }(window.navigator->currentPage(), folder.path(), finished);
            QTRY_VERIFY(window.navigator->findChild<QPushButton *>(u"LivenessStart"_s));
            auto *startButton = window.navigator->findChild<QPushButton *>(u"LivenessStart"_s);
            if (!start) {
                window.navigator->findChild<QPushButton *>(u"LivenessCancel"_s)->click();
                QTRY_VERIFY(*finished);
                QCOMPARE(cameraOpened, 0);
                // Carries out pending deletions now, so that findChild in the next round cannot
                // return a button of the cancelled dialog.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                continue;
            }
            startButton->click();
            auto *count = window.navigator->findChild<QLabel *>(u"LivenessCount"_s);
            QCOMPARE(count->text(), u"3"_s);
            saveShot(window.root.get(), u"hardened_countdown"_s);
            clock.advance(1000);
            QCOMPARE(count->text(), u"2"_s);
            clock.advance(1000);
            // Two of the three seconds have passed, so the camera must still be closed; the third
            // step opens it.
            QCOMPARE(cameraOpened, 0);
            clock.advance(1000);
            QTRY_COMPARE(cameraOpened, 1);
            QTRY_VERIFY(*finished);
        }
        WatermarkedCameraService::setSelfieCameraForTesting({});
    }
};

NUVELA_TEST_MAIN(TstWatermarkedCameraService)
#include "tst_watermarked_camera_service.moc"
