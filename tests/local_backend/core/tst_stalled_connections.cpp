// Connections that stall cannot hold the local backend: a head that never
// ends and a body that stops short are answered 408 and closed within the
// backend's time-outs (set short here in the seed's config), and one client
// address holds only so many connections at once.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::LocalBackend;

namespace {

// The seed with short time-outs and a small cap of connections.
bool writeSeed(const QString &dir)
{
    if (!nuvela::test::copyBackendSeed(dir))
        return false;
    QFile file(dir + u"/config.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    config.insert(u"http_head_timeout_ms"_s, 800);
    config.insert(u"http_body_timeout_ms"_s, 800);
    config.insert(u"http_idle_timeout_ms"_s, 3000);
    config.insert(u"http_connections_per_address"_s, 4);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(config).toJson()) > 0;
}

LocalBackend::Options stallBackend(const QString &seedDir)
{
    LocalBackend::Options options;
    options.seedDir = writeSeed(seedDir) ? seedDir : seedDir + u"/missing"_s;
    return options;
}

// What the backend answered on the connection before closing it, waiting up to `ms`.
QByteArray answerBeforeClose(QTcpSocket &socket, int ms)
{
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < ms) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
    }
    return answer + socket.readAll();
}

} // namespace

class TestStalledConnections : public QObject {
    Q_OBJECT

    QTemporaryDir seedDir;
    LocalBackend backend{stallBackend(seedDir.path())};

    std::unique_ptr<QTcpSocket> connectToBackend()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(u"127.0.0.1"_s, backend.port());
        return socket->waitForConnected(3000) ? std::move(socket) : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    // The audit's two stalls: a Content-Length of 100 with one byte sent,
    // and a head that never ends.
    void aStalledRequestIsAnsweredAndClosed_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("body stops short") << QByteArray("POST /wp-json/nuvela/v1/auth/request-otp HTTP/1.1\r\n"
                                                        "Host: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                                        "Content-Length: 100\r\n\r\n{");
        QTest::newRow("head never ends") << QByteArray("GET /wp-json/nuvela/v1/app/version HTTP/1.1\r\nHost: 1");
    }
    void aStalledRequestIsAnsweredAndClosed()
    {
        QFETCH(QByteArray, sent);
        const auto socket = connectToBackend();
        QVERIFY(socket);
        socket->write(sent);
        QVERIFY(socket->waitForBytesWritten(2000));
        const QByteArray answer = answerBeforeClose(*socket, 8000);
        QVERIFY2(answer.startsWith("HTTP/1.1 408"), answer.constData());
        QVERIFY(answer.contains("request_timeout"));
        QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
        // The backend still answers everyone else.
        QCOMPARE(backend.send("GET", u"/app/version"_s).status, 200);
    }

    // A connection that opens and sends nothing is closed after the idle time.
    void anIdleConnectionIsClosed()
    {
        const auto socket = connectToBackend();
        QVERIFY(socket);
        answerBeforeClose(*socket, 10000);
        QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
    }

    // One address may hold four connections here; the fifth is answered 503.
    void connectionsPerAddressAreCapped()
    {
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < 4; ++i) {
            held.push_back(connectToBackend());
            QVERIFY(held.back());
        }
        QTest::qWait(200);
        const auto extra = connectToBackend();
        QVERIFY(extra);
        const QByteArray answer = answerBeforeClose(*extra, 5000);
        QVERIFY2(answer.startsWith("HTTP/1.1 503"), answer.constData());
        QVERIFY(answer.contains("too_many_connections"));
        held.clear();
        QTest::qWait(300);
        QCOMPARE(backend.send("GET", u"/app/version"_s).status, 200);
    }
};

NUVELA_TEST_GUILESS_MAIN(TestStalledConnections)
#include "tst_stalled_connections.moc"
