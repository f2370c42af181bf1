// The emergency button's pulse over a page: a frame of it paints the box
// alone, over its copy of the page under it, and whatever changes under the
// box shows through it as it would without the copy.

#include "widgets/shell/distress_fab.h"

#include "theme/theme.h"
#include "widgets/base/icons/kept_icon_pictures.h"

#include "support/test_main.h"

#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

// Counts the paints of the widgets it watches and the wakes of `pulse`; on
// the first timer event of `trigger`, if given, runs `work` first.
class PaintWatch : public QObject {
public:
    int boxPaints = 0;
    int pagePaints = 0;
    int layerPaints = 0;
    int wakes = 0;
    QObject *box = nullptr;
    QObject *layer = nullptr;
    QObject *pulse = nullptr;
    QObject *trigger = nullptr;
    std::function<void()> work;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++(watched == box ? boxPaints : watched == layer ? layerPaints : pagePaints);
        if (watched == pulse && event->type() == QEvent::Timer)
            ++wakes;
        if (watched == trigger && event->type() == QEvent::Timer && work)
            std::exchange(work, {})();
        return false;
    }
};

// A see-through tint over the whole window, as a dialog's scrim lies over
// the page and the floating buttons.
class Scrim final : public QWidget {
public:
    using QWidget::QWidget;
    QColor tint = QColor(0, 0, 0, 110);

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), tint); }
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

    void waitForWakes(int count)
    {
        const int until = watch->wakes + count;
        QTRY_VERIFY_WITH_TIMEOUT(watch->wakes >= until, 8000);
    }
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
        watch->pulse = fab->findChild<QTimer *>();
        QVERIFY(watch->pulse);
        watch->pulse->installEventFilter(watch.get());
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

    // The pulse wakes only to show another step, and never after one is
    // due: from any point of its cycle the step holds until the wake and
    // differs there, the turns of the sweep included (where the value comes
    // back through the step it has reached). So a cycle is two wakes a step.
    void aWakeShowsTheNextStep()
    {
        const int cycle = 2 * DistressFab::kPulseMs;
        for (int at = 0; at < cycle; ++at) {
            const int wait = DistressFab::pulseWakeAfter(at);
            QVERIFY2(wait >= 1 && wait <= DistressFab::kPulseMs, qPrintable(QString::number(at)));
            const int level = DistressFab::pulseLevelAt(at);
            for (int t = at + 1; t < at + wait; ++t) {
                if (DistressFab::pulseLevelAt(t) != level)
                    QFAIL(qPrintable(u"a step at %1 ms, before the wake from %2 ms"_s.arg(t).arg(at)));
            }
            QVERIFY2(DistressFab::pulseLevelAt(at + wait) != level, qPrintable(QString::number(at)));
        }
        int wakes = 0;
        for (int at = DistressFab::pulseWakeAfter(0); at < cycle; at += DistressFab::pulseWakeAfter(at))
            ++wakes;
        QCOMPARE(wakes, 2 * DistressFab::kPulseSteps);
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

    // Under a see-through layer over the window, a frame paints neither the
    // layer nor the box once the window has shown each step there, and
    // still looks as the window painted afresh would. A change of the layer
    // shows through, and so does one of an opaque widget on it over the box
    // (the window then paints every frame).
    void aFrameUnderASeeThroughLayer_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("nothing changes") << 0;
        QTest::newRow("the layer's tint") << 1;
        QTest::newRow("an opaque label on the layer over the box") << 2;
        QTest::newRow("a label partly under the box") << 3;
    }

    void aFrameUnderASeeThroughLayer()
    {
        QFETCH(int, change);
        auto *scrim = new Scrim(window.get());
        scrim->setGeometry(window->rect());
        QLabel *opaque = nullptr;
        if (change == 2) {
            opaque = new QLabel(u"א"_s, scrim);
            opaque->setAutoFillBackground(true);
            opaque->setGeometry(fab->geometry().adjusted(10, 10, -10, -10));
        }
        watch->layer = scrim;
        scrim->installEventFilter(watch.get());
        scrim->show();
        // A whole cycle: the window shows every step under the layer.
        waitForWakes(2 * DistressFab::kPulseSteps + 2);
        if (change != 2) {
            watch->layerPaints = 0;
            watch->boxPaints = 0;
            waitForWakes(6);
            QCOMPARE(watch->layerPaints, 0);
            QCOMPARE(watch->boxPaints, 0);
        }

        switch (change) {
        case 1:
            scrim->tint = QColor(20, 60, 20, 160);
            scrim->update();
            break;
        case 2:
            opaque->setText(u"ב"_s);
            break;
        case 3:
            across->setText(u"שורה אחרת שחוצה את הכפתור"_s);
            break;
        default:
            break;
        }
        // A cycle and a little: each step's frame is shown after the change.
        waitForWakes(2 * DistressFab::kPulseSteps + 3);
        QCOMPARE(shown(), fresh());
    }

    // Each step's picture drawn in one run is kept for the next, which takes
    // it from there instead of drawing it (told apart here by pictures of
    // plain green kept under the same keys).
    void aStepsPictureIsKeptForTheNextRun()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto newRun = [this](const QString &keptFile) {
            kept_icon_pictures::open({});
            kept_icon_pictures::open(keptFile);
            auto run = std::make_unique<QWidget>();
            run->resize(window->size());
            auto *box = new DistressFab(u"Next"_s, run.get());
            box->setArea(run->rect(), QSizeF(run->size()));
            run->show();
            return std::pair{std::move(run), box};
        };
        QList<QByteArray> keys;
        {
            auto [run, box] = newRun(dir.filePath(u"drawn"_s));
            QVERIFY(QTest::qWaitForWindowExposed(run.get()));
            for (int level = 0; level <= DistressFab::kPulseSteps; ++level) {
                keys.append(box->pulseKeptKey(level));
                QTRY_VERIFY_WITH_TIMEOUT(kept_icon_pictures::find(keys.last()).has_value(), 5000);
            }
            QCOMPARE(QSet<QByteArray>(keys.cbegin(), keys.cend()).size(), keys.size());
            const QImage kept = *kept_icon_pictures::find(keys.first());
            QCOMPARE(kept.size(), box->size() * box->devicePixelRatioF());
            QVERIFY(kept_icon_pictures::save());
        }
        QImage green(*kept_icon_pictures::find(keys.first()));
        green.fill(Qt::green);
        kept_icon_pictures::open({});
        kept_icon_pictures::open(dir.filePath(u"green"_s));
        for (const QByteArray &key : keys)
            kept_icon_pictures::keep(key, green);
        QVERIFY(kept_icon_pictures::save());

        auto [run, box] = newRun(dir.filePath(u"green"_s));
        QVERIFY(QTest::qWaitForWindowExposed(run.get()));
        const QPoint inside = box->pos() + QPoint(2, box->height() - 3);
        QCOMPARE(run->grab(QRect(inside, QSize(1, 1))).toImage().pixelColor(0, 0), QColor(Qt::green));
        kept_icon_pictures::open({});
    }
};

NUVELA_TEST_MAIN(TstDistressFab)
#include "tst_distress_fab.moc"
