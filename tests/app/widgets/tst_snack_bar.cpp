/*
 * Drives the messenger that shows one snack bar at a time over a host widget and keeps the rest in
 * a queue. A bar leaves when its four seconds run out on the fake clock or when it is removed, and
 * the next in the queue takes its place. The bar colours are checked on their own, without a
 * messenger.
 */
#include "support/fake_clock.h"
#include "support/test_main.h"
#include "widgets/frame/snack_bar.h"

#include <QtTest>

using namespace nuvela;
using namespace Qt::Literals::StringLiterals;

class TestSnackBar : public QObject {
    Q_OBJECT
    test::FakeClock m_clock;

private Q_SLOTS:
    void showsForFourSecondsThenTheNext()
    {
        QWidget host;
        host.resize(480, 800);
        host.show();
        SnackBarMessenger messenger(&host);
        messenger.showSnackBar(u"הפעולה בוצעה"_s, SnackKind::success);
        messenger.showSnackBar(u"שגיאה"_s, SnackKind::failure);
        QVERIFY(messenger.currentSnackBar());
        QCOMPARE(messenger.currentSnackBar()->text(), u"הפעולה בוצעה"_s);
        // The count leaves out the bar on screen: two were asked for, one is showing, one waits.
        QCOMPARE(messenger.queuedCount(), 1);
        const QRect bar = messenger.currentSnackBar()->geometry();
        QVERIFY(host.rect().contains(bar));
        QVERIFY(bar.bottom() > host.height() - 100);
        if (const QString dir = qEnvironmentVariable("NUVELA_SCREENSHOT_DIR"); !dir.isEmpty())
            host.grab().save(dir + u"/snack_bar_success.png"_s);

        // 3999 + 1 ms puts both sides of the 4000 ms limit under test; the second bar then gets a
        // full 4000 ms of its own.
        m_clock.advance(3999);
        QCOMPARE(messenger.currentSnackBar()->text(), u"הפעולה בוצעה"_s);
        m_clock.advance(1);
        QCOMPARE(messenger.currentSnackBar()->text(), u"שגיאה"_s);
        QCOMPARE(messenger.currentSnackBar()->kind(), SnackKind::failure);
        m_clock.advance(4000);
        QVERIFY(!messenger.currentSnackBar());
    }

    void removeCurrentLetsTheNextIn()
    {
        QWidget host;
        host.resize(480, 800);
        SnackBarMessenger messenger(&host);
        messenger.showSnackBar(u"one"_s);
        messenger.showSnackBar(u"two"_s);
        // The clock is not advanced here, so the change to "two" has to happen inside the call.
        messenger.removeCurrentSnackBar();
        QCOMPARE(messenger.currentSnackBar()->text(), u"two"_s);
        messenger.clearSnackBars();
        QVERIFY(!messenger.currentSnackBar());
        QCOMPARE(messenger.queuedCount(), 0);
    }

    void colours()
    {
        QCOMPARE(SnackBar::colorFor(SnackKind::success).green() > SnackBar::colorFor(SnackKind::success).red(), true);
        QCOMPARE(SnackBar::colorFor(SnackKind::failure).red() > SnackBar::colorFor(SnackKind::failure).green(), true);
    }
};

NUVELA_TEST_MAIN(TestSnackBar)
#include "tst_snack_bar.moc"
