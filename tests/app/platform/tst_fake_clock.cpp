/*
 * Checks that a sleeping coroutine and a repeating timer wake when the fake clock reaches their
 * due times, and in that order. Both append to one list of events while the test moves the clock
 * by hand.
 */
#include "support/fake_clock.h"
#include "support/test_main.h"

#include <QCoro/QCoroTask>
#include <QtTest>

using namespace nuvela;
using namespace std::chrono_literals;

class TestFakeClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sleepsAndTimersWakeInOrder()
    {
        test::FakeClock clock;
        QStringList events;
        auto sleeper = [&]() -> QCoro::Task<> {
            co_await Clock::instance().sleep(1500ms);
            events << QStringLiteral("sleep");
        };
        auto task = sleeper();
        QObject owner;
        ClockTimer *timer = Clock::instance().createTimer(&owner);
        connect(timer, &ClockTimer::timeout, [&] { events << QStringLiteral("tick"); });
        timer->start(1000ms, true);

        clock.advance(999);
        QVERIFY(events.isEmpty());
        clock.advance(1);
        QCOMPARE(events, QStringList{QStringLiteral("tick")});
        // From 1000 to 2000 in one step: the sleep is due at 1500 and the second tick at 2000, so
        // one advance has to pass through the due times in turn.
        clock.advance(1000);
        QCOMPARE(events, (QStringList{QStringLiteral("tick"), QStringLiteral("sleep"), QStringLiteral("tick")}));
        QVERIFY(task.isReady());
        QCOMPARE(clock.sleeps(), QList<qint64>{1500});
    }
};

NUVELA_TEST_GUILESS_MAIN(TestFakeClock)
#include "tst_fake_clock.moc"
