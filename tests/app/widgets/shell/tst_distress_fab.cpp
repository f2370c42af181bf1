// The emergency button's pulse over a page: a frame of it paints the box
// alone, over its copy of the page under it, and whatever changes under the
// box shows through it as it would without the copy.

#include "widgets/shell/distress_fab.h"

#include "theme/theme.h"

#include "support/test_main.h"

#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

// Counts the paints of the widgets it watches; on the first timer event of
// `trigger`, if given, runs `work` first.
class PaintWatch : public QObject {
public:
    int boxPaints = 0;
    int pagePaints = 0;
    QObject *box = nullptr;
    QObject *trigger = nullptr;
    std::function<void()> work;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++(watched == box ? boxPaints : pagePaints);
        if (watched == trigger && event->type() == QEvent::Timer && work)
            std::exchange(work, {})();
        return false;
    }
};

} // namespace

class TstDistressFab : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    QWidget *page = nullptr;
    QLabel *under = nullptr; // wholly under the box
    QLabel *across = nullptr; // partly under it
    DistressFab *fab = nullptr;
    std::unique_ptr<PaintWatch> watch;

    void waitForFrames(int frames)
    {
        const int until = watch->boxPaints + frames;
        QTRY_VERIFY_WITH_TIMEOUT(watch->boxPaints >= until, 5000);
    }

    // The window's own pixels in the box's place, and what painting the
    // whole window afresh shows there.
    QImage shown() const
    {
        const QImage all = window->screen()->grabWindow(window->winId()).toImage();
        const qreal ratio = window->devicePixelRatioF();
        const QRect pixels(QRectF(QPointF(fab->pos()) * ratio, QSizeF(fab->size()) * ratio).toAlignedRect());
        QImage box = all.copy(pixels).convertToFormat(QImage::Format_RGB32);
        box.setDevicePixelRatio(1);
        return box;
    }
    QImage fresh() const
    {
        QImage box = window->grab(fab->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        box.setDevicePixelRatio(1);
        return box;
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::apply(qApp, 1.0); }

    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(320, 320);
        page = new QWidget(window.get());
        page->setObjectName(u"Page"_s);
        page->setGeometry(window->rect());
        page->setStyleSheet(u"#Page { background: #d8e8f0; } QLabel { background: #f4c7a1; }"_s);
        fab = new DistressFab(u"Test"_s, window.get());
        fab->setArea(window->rect(), QSizeF(window->size()));
        under = new QLabel(u"א"_s, page);
        under->setGeometry(fab->geometry().adjusted(24, 24, -24, -24));
        across = new QLabel(u"שורה שחוצה את הכפתור"_s, page);
        across->setGeometry(0, fab->geometry().top() + 4, 200, 20);
        fab->raise();

        watch = std::make_unique<PaintWatch>();
        watch->box = fab;
        for (QObject *watched : {static_cast<QObject *>(fab), static_cast<QObject *>(page),
                                 static_cast<QObject *>(under), static_cast<QObject *>(across)})
            watched->installEventFilter(watch.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(fab->isPulsing());
        // A sweep: the box has painted each step over the page as it is.
        waitForFrames(DistressFab::kPulseSteps + 2);
    }

    void cleanup()
    {
        window.reset();
        watch.reset();
    }

    // Once the box holds the page under it, a frame repaints nothing else,
    // and looks as the window painted afresh would.
    void aFrameLeavesThePageAlone()
    {
        watch->pagePaints = 0;
        waitForFrames(4);
        QCOMPARE(watch->pagePaints, 0);
        QCOMPARE(shown(), fresh());
    }

    void aChangeUnderTheBoxShowsThrough_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("rightBeforeAFrame");
        QTest::newRow("a label wholly under the box") << 0 << false;
        QTest::newRow("a label partly under the box") << 1 << false;
        QTest::newRow("a label under the box, just before a frame") << 0 << true;
        QTest::newRow("the page's background, just before a frame") << 2 << true;
        QTest::newRow("the box dragged") << 3 << false;
        QTest::newRow("a label changed while the box was folded") << 4 << false;
    }

    void aChangeUnderTheBoxShowsThrough()
    {
        QFETCH(int, change);
        QFETCH(bool, rightBeforeAFrame);
        const std::function<void()> work = [this, change] {
            switch (change) {
            case 0:
                under->setText(u"ב"_s);
                break;
            case 1:
                across->setText(u"שורה אחרת שחוצה את הכפתור"_s);
                break;
            case 2:
                page->setStyleSheet(u"#Page { background: #304050; } QLabel { background: #f4c7a1; }"_s);
                break;
            case 3:
                fab->dragBy(QPointF(40, -30));
                break;
            default:
                fab->collapse();
                QCoreApplication::processEvents();
                under->setText(u"ג"_s);
                QCoreApplication::processEvents();
                fab->expand();
                break;
            }
        };
        if (rightBeforeAFrame) {
            // The change comes in the same turn of the event loop as the
            // pulse's next frame, before the window has painted it.
            auto *pulse = fab->findChild<QTimer *>();
            QVERIFY(pulse);
            watch->trigger = pulse;
            watch->work = work;
            pulse->installEventFilter(watch.get());
            QTRY_VERIFY(!watch->work);
        } else {
            work();
        }
        waitForFrames(2);
        QCOMPARE(shown(), fresh());
        // The page stays alone again for the frames after (the grab above
        // left the box's copy in doubt: the next frame renews it).
        waitForFrames(1);
        watch->pagePaints = 0;
        waitForFrames(2);
        QCOMPARE(watch->pagePaints, 0);
        QCOMPARE(shown(), fresh());
    }
};

NUVELA_TEST_MAIN(TstDistressFab)
#include "tst_distress_fab.moc"
