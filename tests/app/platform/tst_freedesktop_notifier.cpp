// The desktop notifications as a freedesktop notification server meets
// them: a stand-in server on a private session bus records each call, and
// its click signals bring the program's window forward.

#include "services/platform/desktop_notifier.h"
#include "widgets/platform/window_activation.h"

#include "support/task_runner.h"
#include "support/test_main.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::test;

namespace {

// A session bus of the test's own, started before anything in the process
// can reach for the desktop's (the connection reads the address once).
struct PrivateSessionBus {
    qint64 pid = 0;
    // The daemon prints its address and then its process id, a line each, which fixes the order of
    // the two reads below. As it forks into the background, the launched command ends and pclose()
    // can return while the bus goes on running.
    PrivateSessionBus()
    {
        FILE *out = ::popen("dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1", "r");
        if (!out)
            return;
        char address[512] = {};
        char pidText[64] = {};
        const bool read = std::fgets(address, sizeof address, out) && std::fgets(pidText, sizeof pidText, out);
        ::pclose(out);
        // When either line is missing, pid stays 0 and the environment is left as it was;
        // initTestCase() stops the run on that pid.
        if (!read)
            return;
        // fgets() keeps the newline, which must not become part of the address.
        const QByteArray trimmed = QByteArray(address).trimmed();
        pid = QByteArray(pidText).trimmed().toLongLong();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", trimmed.constData(), 1);
    }
    ~PrivateSessionBus()
    {
        // The forked daemon would outlive the test, so it is ended by its id. The check matters:
        // kill() with 0 would signal this process's whole group.
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
    }
};
// A global, so the constructor has set the bus address before main() makes the application, and
// the destructor runs after main() is done.
const PrivateSessionBus g_bus;

// The arguments of one Notify call as they came over the bus, without the expire timeout.
struct NotifyCall {
    QString appName;
    // 0 asks for a new bubble; another value is the id of the bubble to replace.
    uint replaces = 0;
    QString icon;
    QString summary;
    QString body;
    // Keys and labels in turn in one flat list: key, label, key, label.
    QStringList actions;
    QVariantMap hints;
};

} // namespace

// The notification server, as a desktop's would answer.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit FakeNotificationServer(QStringList capabilities) : m_capabilities(std::move(capabilities)) { }

    QList<NotifyCall> calls;
    // Lets a test see whether the program keeps the capabilities it has read or asks for them
    // again.
    int capabilityQueries = 0;

public Q_SLOTS:
    QStringList GetCapabilities()
    {
        ++capabilityQueries;
        return m_capabilities;
    }
    // QtDBus matches the call to this slot by name and parameter types, so the unused timeout has
    // to stay in the list.
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int /*expireTimeout*/)
    {
        calls.append({appName, replacesId, appIcon, summary, body, actions, hints});
        // A replaced notification keeps its id; a new one gets the next number, 41 for the first.
        return replacesId ? replacesId : ++m_lastId;
    }

Q_SIGNALS:
    // Exported together with the object, so a Q_EMIT in a test goes out on the bus as a server's
    // signal would.
    void ActionInvoked(uint id, const QString &actionKey);
    void ActivationToken(uint id, const QString &activationToken);
    void NotificationClosed(uint id, uint reason);

private:
    QStringList m_capabilities;
    // Raised before use, so the ids start at 41, the number the tests click on. Each server begins
    // again from here.
    uint m_lastId = 40;
};

// Each test starts the server it needs, shows notifications through show() and looks at the
// recorded calls. cleanup() runs after each one, so that no server, capability list or activation
// handler passes on to the next.
class TestFreedesktopNotifier : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeNotificationServer> m_server;
    QString m_connectionName;
    // Counts up for the whole run, so a connection name is not used twice.
    int m_servers = 0;

    // A new server takes the name, on a connection of its own (so the
    // program meets it as another server).
    FakeNotificationServer &startServer(const QStringList &capabilities)
    {
        // The returned reference is good until the next stopServer(), which deletes the server; a
        // test that starts another one must not go on using it.
        stopServer();
        m_connectionName = u"fake-notification-server-%1"_s.arg(++m_servers);
        QDBusConnection connection =
            QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), m_connectionName);
        m_server = std::make_unique<FakeNotificationServer>(capabilities);
        // The object is registered before the name is taken, so whoever sees the name on the bus
        // finds an object that answers.
        connection.registerObject(u"/org/freedesktop/Notifications"_s, m_server.get(),
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        connection.registerService(u"org.freedesktop.Notifications"_s);
        return *m_server;
    }
    void stopServer()
    {
        // An empty name means no server is running, so cleanup() may call this after a test that
        // started none.
        if (m_connectionName.isEmpty())
            return;
        QDBusConnection connection(m_connectionName);
        connection.unregisterService(u"org.freedesktop.Notifications"_s);
        connection.unregisterObject(u"/org/freedesktop/Notifications"_s);
        QDBusConnection::disconnectFromBus(m_connectionName);
        // Deleted after the object is off the bus, so no call can arrive for a server that is
        // gone.
        m_server.reset();
        m_connectionName.clear();
        // The name is free again before the next server asks for it.
        QTRY_VERIFY(
            !QDBusConnection::sessionBus().interface()->isServiceRegistered(u"org.freedesktop.Notifications"_s));
    }

    static bool show(DesktopNotification notification)
    {
        // An error, an empty result and a plain false all come out as false: the notification was
        // not shown.
        const auto out = runTask(DesktopNotifier::instance().show(std::move(notification)));
        return out.ok() && out.value.value_or(false);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Checked before the first use of sessionBus(), since without the private daemon that
        // would connect to whatever bus the environment names.
        QVERIFY2(g_bus.pid > 0, "dbus-daemon did not start");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }
    void cleanup()
    {
        // The handler of the click test holds a reference to a local list, so it must not outlive
        // that test.
        DesktopNotifier::setActivationHandler({});
        stopServer();
    }

    void aNotificationBelongsToTheProgramAndItsClickOpensIt()
    {
        FakeNotificationServer &server = startServer({u"body"_s, u"actions"_s, u"body-markup"_s});
        QVERIFY(show({u"nuvela-push-7"_s, u"הודעה חדשה"_s, u"שלום"_s, {{u"reply_1"_s, u"תודה"_s}}, true}));

        QCOMPARE(server.calls.size(), 1);
        const NotifyCall &call = server.calls.constFirst();
        QCOMPARE(call.appName, DesktopNotifier::applicationId());
        QCOMPARE(call.icon, u"nuvela_attendance"_s);
        QCOMPARE(call.summary, u"הודעה חדשה"_s);
        // The notification itself opens the program; the quick reply follows.
        QCOMPARE(call.actions, (QStringList{u"default"_s, u"פתיחה"_s, u"reply_1"_s, u"תודה"_s}));
        QCOMPARE(call.hints.value(u"desktop-entry"_s).toString(), u"nuvela_attendance"_s);
        // This notification has the last field set to true; the alert below leaves it out and must
        // carry no category.
        QCOMPARE(call.hints.value(u"category"_s).toString(), u"im.received"_s);

        QStringList tokens;
        DesktopNotifier::setActivationHandler([&tokens](const QString &token) { tokens << token; });
        // A button, another program's notification, or a click without a
        // token, then one with a token: only the clicks on the body count.
        Q_EMIT server.ActionInvoked(41, u"reply_1"_s);
        // Id 99 was never given out by this server, so the click is not for this program.
        Q_EMIT server.ActionInvoked(99, u"default"_s);
        Q_EMIT server.ActionInvoked(41, u"default"_s);
        // The token comes in a signal of its own ahead of the click, so it has to be kept by id
        // until ActionInvoked arrives. The click before it had none and gives an empty string.
        Q_EMIT server.ActivationToken(41, u"token-41"_s);
        Q_EMIT server.ActionInvoked(41, u"default"_s);
        // The signals travel over the bus, so the result is waited for. Four clicks were sent and
        // two entries must come: the empty one and token-41.
        QTRY_COMPARE(tokens, (QStringList{QString(), u"token-41"_s}));
    }

    void theClickBringsTheWindowForward()
    {
        FakeNotificationServer &server = startServer({u"body"_s, u"actions"_s});
        QWidget window;
        window.setWindowTitle(u"nuvela"_s);
        QWidget other;
        window.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        // The other window must really be active first, or the check after the click would hold
        // without the click doing anything.
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        window.showMinimized();

        installNotificationActivation(&window);
        QVERIFY(show({u"nuvela-push-8"_s, u"תזכורת"_s, u"נוכחות"_s, {}}));
        // The id a fresh server gives to its first notification.
        const uint id = 41;
        Q_EMIT server.ActionInvoked(id, u"default"_s);
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        QVERIFY(!window.isMinimized());
    }

    void theBodyIsMarkupOnlyForAServerThatReadsMarkup_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("sent");
        // All rows send the same body. A server that lists body-markup would take <b> for a tag
        // and & for the start of an entity, so both must arrive escaped to be shown as typed.
        QTest::newRow("markup") << QStringList{u"body"_s, u"body-markup"_s} << u"&lt;b&gt;א&amp;ב&lt;/b&gt;"_s;
        QTest::newRow("plain text") << QStringList{u"body"_s} << u"<b>א&ב</b>"_s;
        // A server that answers with an empty list is treated like one that reads plain text.
        QTest::newRow("markup not listed") << QStringList{} << u"<b>א&ב</b>"_s;
    }
    void theBodyIsMarkupOnlyForAServerThatReadsMarkup()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, sent);
        FakeNotificationServer &server = startServer(capabilities);
        // The third is the second read of the capabilities kept.
        for (const QString &tag : {u"a"_s, u"b"_s, u"c"_s})
            QVERIFY(show({tag, u"כותרת"_s, u"<b>א&ב</b>"_s, {}}));
        QCOMPARE(server.calls.size(), 3);
        for (const auto &call : std::as_const(server.calls))
            QCOMPARE(call.body, sent);
        // Asked once for this server, not once a notification.
        QCOMPARE(server.capabilityQueries, 1);
    }

    void anAlertIsNotFiledAsAMessageAndATagReplacesItsBubble()
    {
        FakeNotificationServer &server = startServer({u"body"_s});
        QVERIFY(show({u"nuvela-push-9"_s, u"ילד לא סומן"_s, QString(), {}}));
        QVERIFY(show({u"nuvela-push-9"_s, u"ילד לא סומן"_s, u"עדכון"_s, {}}));
        QCOMPARE(server.calls.size(), 2);
        QVERIFY(!server.calls.at(0).hints.contains(u"category"_s));
        QCOMPARE(server.calls.at(0).replaces, 0u);
        // The first call went out with 0 and got id 41; the second has the same tag, so it must
        // name 41 as the bubble to replace.
        QCOMPARE(server.calls.at(1).replaces, 41u);
    }

    // No server owns the name here, so the call has nobody to answer it; show() has to end with
    // false and not wait on.
    void withoutAServerNothingIsShown() { QVERIFY(!show({u"c"_s, u"כותרת"_s, u"גוף"_s, {}})); }
};

NUVELA_TEST_MAIN(TestFreedesktopNotifier)

#include "tst_freedesktop_notifier.moc"
