// The measuring hook's report line: it counts the named screen's first
// painted frame once the screen says it is ready, and it goes out as soon as
// that frame has been painted, ahead of work the event loop queued before.
#include "host/paint_probe.h"
#include "support/test_main.h"

#include <QWidget>
#include <QtTest>

using namespace nuvela::host;
using namespace Qt::Literals::StringLiterals;

namespace {

class ReadyScreen : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

} // namespace

class TestPaintProbe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportsTheReadyFrameBeforeWorkQueuedAheadOfIt()
    {
        QStringList order;
        QByteArray line;
        PaintProbe probe("ReadyScreen", nullptr, [&](const QByteArray &reported) {
            order << u"report"_s;
            line = reported;
        });
        qApp->installEventFilter(&probe);
        ReadyScreen screen;
        screen.setProperty("nuvelaBenchReady", false);
        screen.resize(200, 100);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTest::qWait(20);
        QVERIFY2(order.isEmpty(), "a screen that is not ready yet is not counted");

        screen.setProperty("nuvelaBenchReady", true);
        // An answer handled before the frame was painted queued this work.
        QMetaObject::invokeMethod(
            qApp, [&] { order << u"queued"_s; }, Qt::QueuedConnection);
        screen.repaint();
        QTRY_COMPARE(order.size(), 2);
        QCOMPARE(order, (QStringList{u"report"_s, u"queued"_s}));
        QVERIFY2(line.startsWith("nuvela-bench painted=ReadyScreen hwm_kb="), line.constData());
        screen.repaint();
        QTest::qWait(20);
        QCOMPARE(order.count(u"report"_s), 1);
        qApp->removeEventFilter(&probe);
    }
};

NUVELA_TEST_MAIN(TestPaintProbe)
#include "tst_paint_probe.moc"
