// The session bus is connected ahead, on a pooled thread, only where a bus
// is named; the application's later ask finds that connection.
#include "host/session_bus_warmup.h"
#include "support/test_main.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtTest>

using namespace nuvela::host;

namespace {

// Qt's name for the default session bus connection.
const QString kDefaultSessionBus = QStringLiteral("qt_default_session_bus");

} // namespace

class TstSessionBusWarmup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutABusNamedNothingIsAsked()
    {
        const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        connectSessionBusAhead();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QVERIFY(!QDBusConnection(kDefaultSessionBus).isConnected());
        if (!address.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }

    void theBusIsConnectedBeforeTheApplicationAsks()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("no dbus-daemon on this machine");
        QProcess bus;
        bus.start(daemon,
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForStarted());
        QVERIFY(bus.waitForReadyRead(10000));
        const QByteArray address = bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        connectSessionBusAhead();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        // Made on the pooled thread, under Qt's name for the default bus.
        QVERIFY(QDBusConnection(kDefaultSessionBus).isConnected());
        const QDBusConnection asked = QDBusConnection::sessionBus();
        QVERIFY(asked.isConnected());
        QCOMPARE(asked.name(), kDefaultSessionBus);
        QVERIFY(asked.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")));

        bus.terminate();
        bus.waitForFinished(5000);
    }
};

NUVELA_TEST_MAIN(TstSessionBusWarmup)
#include "tst_session_bus_warmup.moc"
