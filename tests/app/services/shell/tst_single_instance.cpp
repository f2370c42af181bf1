// One program per user: a later start hands its link to the running one
// over the local socket, and the built program does so and ends with 0.
// The sending side blocks, so it runs on a thread of its own here (in the
// program it runs before the event loop starts).

#include "services/shell/single_instance.h"
#include "support/test_main.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;

namespace {

// Runs `work` on its own thread; done() turns true once it has returned.
class Worker {
public:
    // `work` has to return a bool. The result is written before m_done, so whoever sees done()
    // true also reads the final result.
    template <typename F>
    explicit Worker(F work)
        : m_thread([this, work] {
              m_result = work();
              m_done = true;
          })
    {
    }
    // Blocks until `work` has returned, also when a check fails and the test leaves early;
    // destroying a thread that was not joined would end the whole test program.
    ~Worker() { m_thread.join(); }
    bool done() const { return m_done; }
    bool result() const { return m_result; }

private:
    // The thread is declared last because members are initialised in order: both flags must exist
    // before the thread can write to them.
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_result{false};
    std::thread m_thread;
};

} // namespace

class TstSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // A full path in the temporary folder serves as socket name. The tests use different names, so
    // a listener of one is never met by another.
    QString name(const QString &file) const { return m_dir.path() + u"/"_s + file; }

private Q_SLOTS:
    void handOverReachesTheRunningProgram()
    {
        SingleInstance first(name(u"a"_s));
        QVERIFY(first.listen());
        QSignalSpy received(&first, &SingleInstance::linkReceived);
        const QString link = u"nuvela://otp/407815?user_type=parent"_s;
        // The sender builds its own SingleInstance from copied strings, so no object of the main
        // thread is used on the worker's.
        Worker second([path = name(u"a"_s), link] { return SingleInstance(path).handOver(link); });
        // QTRY_VERIFY keeps this thread's event loop turning, which the listener needs to accept
        // and answer. Waiting with a plain join would leave handOver() without its answer.
        QTRY_VERIFY(second.done());
        QVERIFY(second.result());
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toString(), link);

        // A later start finds the name taken and does not listen.
        SingleInstance third(name(u"a"_s));
        QVERIFY(!third.listen());
    }

    void nothingListening()
    {
        // With nobody to answer, no event loop is needed, so this call may block the main thread.
        QVERIFY(!SingleInstance(name(u"none"_s)).handOver(u"nuvela://panic"_s, 300));
        // A message that is not one line is never sent.
        SingleInstance first(name(u"b"_s));
        QVERIFY(first.listen());
        // The listener is up this time, so the false result comes from the line break in the
        // message and not from a missing receiver.
        Worker second([path = name(u"b"_s)] { return SingleInstance(path).handOver(u"nuvela://panic\nnuvela://x"_s); });
        QTRY_VERIFY(second.done());
        QVERIFY(!second.result());
    }

    void socketLeftByAnEndedRunIsReplaced()
    {
        // A plain file takes the place of the leftover socket. listen() has to clear it away,
        // whereas a name with a live listener, as in the first test, stays with its owner.
        QFile stale(name(u"c"_s));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance first(name(u"c"_s));
        QVERIFY(first.listen());
        // Only the owner may reach the socket.
        QCOMPARE(
            QFileInfo(name(u"c"_s)).permissions()
                & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup),
            QFileDevice::Permissions());
    }

    // The socket's mode must not depend on the folder: in the second row others can enter the
    // folder, so only the socket's own permissions keep them out.
    void socketIsOwnerOnlyInAnyFolder_data()
    {
        QTest::addColumn<QFileDevice::Permissions>("folder");
        const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        QTest::newRow("only the owner enters") << owner;
        QTest::newRow("others enter too") << (owner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
    }
    void socketIsOwnerOnlyInAnyFolder()
    {
        QFETCH(QFileDevice::Permissions, folder);
        // Each row gets a folder named after its tag, such as only_the_owner_enters.
        const QString path = name(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        QVERIFY(QDir().mkpath(path));
        // Set explicitly, because the mode mkpath() gives a new folder depends on the umask of the
        // process.
        QVERIFY(QFile::setPermissions(path, folder));
        const QString socket = path + u"/links"_s;
        SingleInstance first(socket);
        QVERIFY(first.listen());
        // The mask leaves out the owner's bits, so the check is that group and others have no bit
        // at all.
        QCOMPARE(QFileInfo(socket).permissions()
                     & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther
                        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup),
                 QFileDevice::Permissions());
        // Nothing is left beside it, and a later start still reaches it.
        QCOMPARE(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{u"links"_s});
        // The spy may be made after the worker starts: the listener handles the connection only
        // once QTRY_VERIFY runs the event loop, and by then the spy is connected.
        Worker second([socket] { return SingleInstance(socket).handOver(u"nuvela://panic"_s, 3000); });
        QSignalSpy received(&first, &SingleInstance::linkReceived);
        QTRY_VERIFY(second.done());
        QVERIFY(second.result());
        QCOMPARE(received.count(), 1);
    }

    void overlongMessageIsDropped()
    {
        SingleInstance first(name(u"d"_s));
        QVERIFY(first.listen());
        QSignalSpy received(&first, &SingleInstance::linkReceived);
        // Writes to the socket directly instead of through handOver(), so what is tested is the
        // receiver's own limit.
        Worker sender([path = name(u"d"_s)] {
            QLocalSocket socket;
            socket.connectToServer(path);
            if (!socket.waitForConnected(2000))
                return false;
            // Ten bytes over the limit and without a line end, so the receiver cannot take it for
            // a finished message.
            socket.write(QByteArray(SingleInstance::kMaxMessageBytes + 10, 'a'));
            socket.waitForBytesWritten(2000);
            // The receiver ends the connection without an answer.
            socket.waitForDisconnected(3000);
            // True only if the other side closed the connection and sent not a single byte.
            return socket.state() == QLocalSocket::UnconnectedState && socket.readAll().isEmpty();
        });
        QTRY_VERIFY(sender.done());
        QVERIFY(sender.result());
        QCOMPARE(received.count(), 0);
    }

    // The built program: the second start hands its link to the first and
    // ends with 0; the first opens it and never prints the code.
    void secondStartHandsOverAndEnds()
    {
        // When the variable is unset, the path becomes /nuvela_attendance, which normally does not
        // exist, and the test is skipped.
        const QString bundle = qEnvironmentVariable("NUVELA_BUNDLE_DIR");
        const QString program = bundle + u"/nuvela_attendance"_s;
        if (!QFileInfo::exists(program) || !QFileInfo::exists(bundle + u"/data/libapp.so"_s))
            QSKIP("the program is not built");
        // Settings, data, cache and runtime folder all lie under this folder. The started programs
        // share them with each other, but not with a program the user has running.
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.path() + u"/run"_s));
        QFile::setPermissions(home.path() + u"/run"_s,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home.path());
        env.insert(u"XDG_CONFIG_HOME"_s, home.path() + u"/config"_s);
        env.insert(u"XDG_DATA_HOME"_s, home.path() + u"/data"_s);
        env.insert(u"XDG_CACHE_HOME"_s, home.path() + u"/cache"_s);
        env.insert(u"XDG_RUNTIME_DIR"_s, home.path() + u"/run"_s);
        env.insert(u"NUVELA_DIAGNOSTICS_DIR"_s, home.path() + u"/diagnostics"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // The checks below read the info messages of this category from the first program's error
        // output, so they are switched on here.
        env.insert(u"QT_LOGGING_RULES"_s, u"nuvela.deeplink.info=true"_s);

        QProcess first;
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::SeparateChannels);
        first.start(program, {});
        QVERIFY(first.waitForStarted(10000));
        // Stops the first program also when a check returns early. It is declared after `first`
        // and so runs before that object is destroyed; kill follows if terminate has no effect
        // within 5 seconds.
        auto cleanup = qScopeGuard([&] {
            first.terminate();
            if (!first.waitForFinished(5000)) {
                first.kill();
                first.waitForFinished();
            }
        });
        const QString socket = home.path() + u"/run/nuvela_attendance.links"_s;
        // The socket file shows that the first program listens. A second one started earlier might
        // find nobody and stay running itself.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 20000);
        QByteArray firstLog;
        // The link stands after another argument, so the program has to find it among its
        // arguments. The second link carries the code that must not show up in either log.
        for (const QString &link : {u"nuvela://payment/12"_s, u"nuvela://otp/407815?user_type=parent"_s}) {
            QProcess second;
            second.setProcessEnvironment(env);
            second.start(program, {u"--some-argument"_s, link});
            QVERIFY(second.waitForFinished(15000));
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitCode(), 0);
            QVERIFY(!second.readAllStandardError().contains("407815"));
        }
        // readAllStandardError() hands out only what is new, so each try appends to firstLog. The
        // otp link was sent last, so waiting for its message also covers the payment link.
        QTRY_VERIFY_WITH_TIMEOUT((firstLog += first.readAllStandardError()).contains("navigating to otp_login"), 10000);
        QVERIFY2(firstLog.contains("DeepLink: navigating to payment with {payment_id: 12}"), firstLog.constData());
        // The code appears as ***, while the user type is logged as it came.
        QVERIFY2(firstLog.contains("navigating to otp_login with {otp_code: ***, user_type: parent}"),
                 firstLog.constData());
        QVERIFY(!firstLog.contains("407815"));
        // Taking over links must not end the first program.
        QCOMPARE(first.state(), QProcess::Running);
    }
};

NUVELA_TEST_GUILESS_MAIN(TstSingleInstance)
#include "tst_single_instance.moc"
