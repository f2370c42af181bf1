// How the local backend reads the head of a request, over a raw connection:
// a head over its limit is refused with 431 however it arrives (in one
// piece too), a Content-Length that is no length with 400, and a head whose
// lines end in LF alone is read as one (answered once, its body held to the
// body limit). Every answer says its type is to be taken as sent.

#include "local_backend/seed_helpers.h"
#include "support/local_backend_fixture.h"
#include "support/test_main.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using nuvela::test::answerStatuses;
using nuvela::test::kTestHeadTimeoutMs;
using nuvela::test::LocalBackend;
using nuvela::test::rawExchange;

namespace {

const QByteArray kVersion = "/wp-json/nuvela/v1/app/version";
const QByteArray kRequestOtp = "/wp-json/nuvela/v1/auth/request-otp";

QByteArray manyHeaders(int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += "X-Field-" + QByteArray::number(i) + ": v\r\n";
    return lines;
}

} // namespace

class TestHttpFraming : public QObject {
    Q_OBJECT

    QTemporaryDir seedDir;
    LocalBackend backend{
        nuvela::test::backendWithSettings(seedDir.path(), {{u"http_head_timeout_ms"_s, kTestHeadTimeoutMs}})};

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.isRunning(), qPrintable(backend.errorString())); }

    // The audit's reproductions, each head sent in one write.
    void aBadHeadIsRefused_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("a header of 70 KB")
            << "GET " + kVersion + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + QByteArray(70 * 1024, 'a') + "\r\n\r\n"
            << 431 << QByteArray("request_header_too_large");
        QTest::newRow("an address of 100 KB")
            << "GET " + kVersion + "?q=" + QByteArray(100 * 1024, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
            << 431 << QByteArray("request_header_too_large");
        QTest::newRow("5,000 headers") << "GET " + kVersion + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + manyHeaders(5000)
                + "\r\n" << 431 << QByteArray("request_header_too_large");
        QTest::newRow("101 headers") << "GET " + kVersion + " HTTP/1.1\r\n" + manyHeaders(101) + "\r\n"
                                     << 431 << QByteArray("request_header_too_large");
        for (const QByteArray &length : {"abc", "-1", "+2", "2 2", "0x2", "2, 2", ""}) {
            QTest::addRow("Content-Length \"%s\"", length.constData()) << "POST " + kRequestOtp
                    + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                      "Content-Length: "
                    + length + "\r\n\r\n{}" << 400 << QByteArray("invalid_content_length");
        }
        QTest::newRow("two lengths that differ") << "POST " + kRequestOtp
                + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\nContent-Length: 5\r\n\r\n{}"
                                                 << 400 << QByteArray("invalid_content_length");
        QTest::newRow("a length past counting")
            << "POST " + kRequestOtp + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 99999999999999999999\r\n\r\n{}"
            << 413 << QByteArray("payload_too_large");
        QTest::newRow("LF-only head, body over the limit")
            << "POST " + kRequestOtp + " HTTP/1.1\nHost: 127.0.0.1\nContent-Length: 2000000\n\n{" << 413
            << QByteArray("payload_too_large");
    }
    void aBadHeadIsRefused()
    {
        QFETCH(QByteArray, sent);
        QFETCH(int, status);
        QFETCH(QByteArray, code);
        const QByteArray answer = rawExchange(backend.port(), sent, 1000, 10000);
        QCOMPARE(answerStatuses(answer), QList<int>{status});
        QVERIFY2(answer.contains(code), answer.left(300).constData());
        QVERIFY(answer.contains("X-Content-Type-Options: nosniff"));
        QCOMPARE(backend.send("GET", u"/app/version"_s).status, 200);
    }

    // Heads within the limits, up to the limits themselves, are read.
    void aHeadWithinTheLimitsIsRead()
    {
        const QByteArray head = "GET " + kVersion + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + manyHeaders(98);
        const QByteArray padded = head + "X-Pad: " + QByteArray(64 * 1024 - head.size() - 9, 'a') + "\r\n";
        QCOMPARE(padded.size(), 64 * 1024);
        QCOMPARE(answerStatuses(rawExchange(backend.port(), padded + "\r\n", 500)), QList<int>{200});
        const QByteArray body = R"({"phone":"0501234567","user_type":"owner"})";
        const QByteArray post = "POST " + kRequestOtp
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
            + body;
        QCOMPARE(answerStatuses(rawExchange(backend.port(), post, 500)), QList<int>{200});
    }

    // The audit's reproduction: a head of LF line ends is answered once,
    // with no 408 after the head's time-out; a body after such a head is
    // read by its length, and the next request on the connection too.
    void anLfHeadIsAnsweredOnce()
    {
        QByteArray answer = rawExchange(backend.port(), "GET " + kVersion + " HTTP/1.1\nHost: 127.0.0.1\n\n",
                                        3 * kTestHeadTimeoutMs, 10000);
        QCOMPARE(answerStatuses(answer), QList<int>{200});

        const QByteArray body = R"({"phone":"0501234567","user_type":"owner"})";
        answer = rawExchange(backend.port(),
                             "POST " + kRequestOtp
                                 + " HTTP/1.1\nHost: 127.0.0.1\nContent-Type: application/json\n"
                                   "Content-Length: "
                                 + QByteArray::number(body.size()) + "\n\n" + body + "GET " + kVersion
                                 + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                             3 * kTestHeadTimeoutMs, 10000);
        QCOMPARE(answerStatuses(answer), (QList<int>{200, 200}));
        QVERIFY(answer.contains("\"success\":true"));
    }
};

NUVELA_TEST_GUILESS_MAIN(TestHttpFraming)
#include "tst_http_framing.moc"
