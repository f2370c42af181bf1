#include "support/test_main.h"
#include "utils/signal_wait.h"

#include <QCoro/QCoroTask>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

class Emitter : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void ended();
    void named(const QString &name);
    void pair(int number, const QString &name);
};

// Waits while `running` holds, as the providers wait for a load another
// caller started.
QCoro::Task<> waitWhile(Emitter *emitter, const bool *running, int *wakes)
{
    while (*running) {
        co_await nextSignal(emitter, &Emitter::ended);
        ++*wakes;
    }
}

} // namespace

class TestSignalWait : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emittedTwiceInARow_data();
    void emittedTwiceInARow();
    void givesTheArguments();
    void senderGoneBeforeTheWait();
    void senderGoneDuringTheWait();
};

void TestSignalWait::emittedTwiceInARow_data()
{
    QTest::addColumn<bool>("stopsAfterFirst");
    QTest::newRow("the wait ends at the first delivery") << true;
    QTest::newRow("the wait goes on and waits again") << false;
}

// Both deliveries are posted before the first one runs. The second one must
// not reach the wait the first one finished (under the address sanitizer that
// was a use after free), and it must not resume the wait a second time.
void TestSignalWait::emittedTwiceInARow()
{
    QFETCH(bool, stopsAfterFirst);
    Emitter emitter;
    bool running = true;
    int wakes = 0;
    QObject::connect(&emitter, &Emitter::ended, &emitter, [&] {
        if (stopsAfterFirst)
            running = false;
    });
    waitWhile(&emitter, &running, &wakes);

    Q_EMIT emitter.ended();
    Q_EMIT emitter.ended();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(wakes, 1);

    // A wait that went on sees only what is emitted after it began.
    running = false;
    Q_EMIT emitter.ended();
    QCoreApplication::processEvents();
    QCOMPARE(wakes, stopsAfterFirst ? 1 : 2);
}

void TestSignalWait::givesTheArguments()
{
    Emitter emitter;
    QString name;
    std::tuple<int, QString> both;
    [](Emitter *e, QString *out) -> QCoro::Task<> { *out = co_await nextSignal(e, &Emitter::named); }(&emitter, &name);
    [](Emitter *e, std::tuple<int, QString> *out) -> QCoro::Task<> {
        *out = co_await nextSignal(e, &Emitter::pair);
    }(&emitter, &both);

    Q_EMIT emitter.named(u"דנה"_s);
    Q_EMIT emitter.named(u"second"_s);
    Q_EMIT emitter.pair(7, u"x"_s);
    QCoreApplication::processEvents();
    QCOMPARE(name, u"דנה"_s);
    QCOMPARE(std::get<0>(both), 7);
    QCOMPARE(std::get<1>(both), u"x"_s);
}

void TestSignalWait::senderGoneBeforeTheWait()
{
    QPointer<Emitter> gone = new Emitter;
    Emitter *raw = gone.data();
    delete raw;
    bool done = false;
    QString name = u"unset"_s;
    [](Emitter *e, QString *out, bool *flag) -> QCoro::Task<> {
        *out = co_await nextSignal(e, &Emitter::named);
        *flag = true;
    }(gone.data(), &name, &done);
    QVERIFY(done);
    QVERIFY(name.isEmpty());
}

// A delivery posted for a sender that is then destroyed goes with it.
void TestSignalWait::senderGoneDuringTheWait()
{
    auto *emitter = new Emitter;
    bool running = true;
    int wakes = 0;
    waitWhile(emitter, &running, &wakes);
    Q_EMIT emitter->ended();
    delete emitter;
    QCoreApplication::processEvents();
    QCOMPARE(wakes, 0);
}

NUVELA_TEST_GUILESS_MAIN(TestSignalWait)
#include "tst_signal_wait.moc"
