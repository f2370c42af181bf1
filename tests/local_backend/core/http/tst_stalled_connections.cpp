// Connections that stall or sit idle cannot hold the local backend: a head
// that never ends and a body that stops short are answered 408 and closed
// within the backend's time-outs, a connection that sends nothing is let go
// at the head's time-out, and one client address holds only so many
// connections at once, those that carry nothing giving way to one that
// comes to send. (The times are set short here in the seed's config.)

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::kTestHeadTimeoutMs;
using nuvela::test::LocalBackend;

namespace {

constexpr int kBodyMs = 3000;
constexpr int kIdleMs = 8000;

const QByteArray kVersionRequest = "GET /wp-json/nuvela/v1/app/version HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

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

// Reads until an answer's head and `Content-Length` bytes of body are in.
QByteArray oneAnswer(QTcpSocket &socket, int ms = 5000)
{
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        const qsizetype end = answer.indexOf("\r\n\r\n");
        if (end >= 0) {
            const qsizetype at = answer.toLower().indexOf("content-length:");
            const qsizetype length =
                at < 0 ? 0 : answer.mid(at + 15, answer.indexOf('\r', at) - at - 15).trimmed().toInt();
            if (answer.size() >= end + 4 + length)
                break;
        }
        socket.waitForReadyRead(100);
        answer += socket.readAll();
    }
    return answer;
}

} // namespace

class TestStalledConnections : public QObject {
    Q_OBJECT

    QTemporaryDir seedDir;
    LocalBackend backend{nuvela::test::backendWithSettings(seedDir.path(),
                                                           {{u"http_head_timeout_ms"_s, kTestHeadTimeoutMs},
                                                            {u"http_body_timeout_ms"_s, kBodyMs},
                                                            {u"http_idle_timeout_ms"_s, kIdleMs},
                                                            {u"http_connections_per_address"_s, 4}})};

    std::unique_ptr<QTcpSocket> connectToBackend()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(u"127.0.0.1"_s, backend.port());
        return socket->waitForConnected(3000) ? std::move(socket) : nullptr;
    }

    // A connection that has had one request answered and rests.
    std::unique_ptr<QTcpSocket> restingConnection()
    {
        auto socket = connectToBackend();
        if (!socket)
            return nullptr;
        socket->write(kVersionRequest);
        return oneAnswer(*socket).startsWith("HTTP/1.1 200") ? std::move(socket) : nullptr;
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
        const QByteArray answer = answerBeforeClose(*socket, kBodyMs + 5000);
        QVERIFY2(answer.startsWith("HTTP/1.1 408"), answer.constData());
        QVERIFY(answer.contains("request_timeout"));
        QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
        // The backend still answers everyone else.
        QCOMPARE(backend.send("GET", u"/app/version"_s).status, 200);
    }

    // The audit's reproduction: a connection that opens and sends nothing
    // is closed at the head's time-out, long before the idle time; one that
    // rests after an answer keeps the idle time.
    void aSilentConnectionIsClosedAtTheHeadTimeOut()
    {
        const auto silent = connectToBackend();
        QVERIFY(silent);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(answerBeforeClose(*silent, kIdleMs - 1000).isEmpty());
        QCOMPARE(silent->state(), QAbstractSocket::UnconnectedState);
        QVERIFY2(timer.elapsed() < kIdleMs - 1000, qPrintable(QString::number(timer.elapsed())));

        const auto resting = restingConnection();
        QVERIFY(resting);
        QTest::qWait(3 * kTestHeadTimeoutMs);
        QCOMPARE(resting->state(), QAbstractSocket::ConnectedState);
        resting->write(kVersionRequest);
        QVERIFY(oneAnswer(*resting).startsWith("HTTP/1.1 200"));
        answerBeforeClose(*resting, kIdleMs + 5000);
        QCOMPARE(resting->state(), QAbstractSocket::UnconnectedState);
    }

    // One address may hold four connections here. When all four are busy
    // with a request, the fifth is answered 503; when they carry nothing
    // (none sent yet, or resting after an answer), the oldest of them makes
    // room and the fifth is served.
    void connectionsPerAddressAreCapped()
    {
        std::vector<std::unique_ptr<QTcpSocket>> busy;
        for (int i = 0; i < 4; ++i) {
            busy.push_back(connectToBackend());
            QVERIFY(busy.back());
            busy.back()->write("POST /wp-json/nuvela/v1/auth/request-otp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Content-Length: 100\r\n\r\n{");
            QVERIFY(busy.back()->waitForBytesWritten(2000));
        }
        QTest::qWait(200);
        const auto extra = connectToBackend();
        QVERIFY(extra);
        const QByteArray answer = answerBeforeClose(*extra, 5000);
        QVERIFY2(answer.startsWith("HTTP/1.1 503"), answer.constData());
        QVERIFY(answer.contains("too_many_connections"));
        busy.clear();
        QTest::qWait(300);
        QCOMPARE(backend.send("GET", u"/app/version"_s).status, 200);
    }
    void idleConnectionsMakeRoom_data()
    {
        QTest::addColumn<bool>("resting");
        QTest::newRow("silent") << false;
        QTest::newRow("resting after an answer") << true;
    }
    void idleConnectionsMakeRoom()
    {
        QFETCH(bool, resting);
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < 4; ++i) {
            held.push_back(resting ? restingConnection() : connectToBackend());
            QVERIFY(held.back());
        }
        const QByteArray answer = nuvela::test::rawExchange(backend.port(), kVersionRequest, 200, 5000);
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
        // The oldest made room.
        QVERIFY(held.front()->state() != QAbstractSocket::ConnectedState || held.front()->waitForDisconnected(2000));
        if (resting) {
            for (qsizetype i = 1; i < 4; ++i)
                QCOMPARE(held.at(i)->state(), QAbstractSocket::ConnectedState);
        }
    }
};

NUVELA_TEST_GUILESS_MAIN(TestStalledConnections)
#include "tst_stalled_connections.moc"
