// The local backend's HTTP side as a client's bytes reach it. The first
// input byte says into how many pieces the rest is cut.
//
// By default the request head guard's reader (head and body limits,
// lengths, the time-out of a head or body left unfinished) is handed the
// pieces as a connection hands them over, without a socket: it refuses
// only with the statuses of its refusals, each with a code and a message,
// and it comes to the same refusal, the same number of requests and the
// same wait whether the bytes come in those pieces or in one.
//
// With NUVELA_FUZZ_HTTP_CONNECTION=1 each piece is instead sent on its own
// over a real connection on this machine, through the guard's connection
// side (its timers and the cap per address) and Qt's request reader to
// the routes: whatever comes back is an HTTP/1.1 answer with a status the
// service uses, never a failure inside (500), and the connection ends or
// waits without fault. That mode makes tens of runs a second; the framing
// and stalled-connection tests of the backend go the same way.

#include "core/backend.h"
#include "core/http/http_frontend.h"
#include "core/http/http_head_reader.h"
#include "support/backend_fuzz.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::fuzz::backend_fuzz;
using nuvela::backend::HttpFrontend;
using nuvela::backend::HttpHeadReader;
using nuvela::fuzz::require;

namespace {

struct Server {
    std::unique_ptr<HttpFrontend> frontend;
    quint16 port = 0;
};

Server &server()
{
    static Server *s = new Server;
    return *s;
}

// Runs the event loop for up to `ms`, or until `done` holds.
template <typename Done>
void runFor(int ms, Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

void checkAnswers(const QByteArray &answers)
{
    static const QRegularExpression statusLine(u"^HTTP/1\\.1 (\\d{3}) "_s);
    qsizetype at = 0;
    // Each answer's status line; the bodies of the service are JSON, which
    // holds no line starting "HTTP/1.1 ".
    while (at < answers.size()) {
        const qsizetype next = answers.indexOf("HTTP/1.1 ", at + 1);
        const QString head = QString::fromLatin1(answers.mid(at, 20));
        const QRegularExpressionMatch match = statusLine.match(head);
        require(match.hasMatch(), "an answer that is no HTTP/1.1 answer", QString::fromLatin1(answers.left(200)));
        const int status = match.captured(1).toInt();
        require(status != 500, "the backend failed inside (500)", QString::fromLatin1(answers.left(400)));
        require(status >= 200 && status < 600, "a status the service does not use", head);
        if (next < 0)
            break;
        at = next;
    }
}

bool overConnection()
{
    static const bool on = qEnvironmentVariableIntValue("NUVELA_FUZZ_HTTP_CONNECTION") == 1;
    return on;
}

struct Reading {
    std::optional<HttpHeadReader::Refusal> refusal;
    qsizetype requests = 0;
    HttpHeadReader::Phase phase = HttpHeadReader::Phase::Fresh;
};

// The bytes handed to a fresh reader in pieces of `step`, and at the end
// the time-out of a head or body still unfinished.
Reading readInPieces(const QByteArray &bytes, qsizetype step)
{
    HttpHeadReader reader;
    Reading out;
    for (qsizetype at = 0; at < bytes.size() && !out.refusal; at += step)
        out.refusal = reader.take(bytes.mid(at, step));
    out.requests = reader.requests();
    out.phase = reader.phase();
    if (!out.refusal && (out.phase == HttpHeadReader::Phase::Head || out.phase == HttpHeadReader::Phase::Body))
        out.refusal = reader.timedOut();
    return out;
}

QString shownOf(const Reading &reading)
{
    return QStringLiteral("status %1, %2 requests, phase %3")
        .arg(reading.refusal ? reading.refusal->status : 0)
        .arg(reading.requests)
        .arg(int(reading.phase));
}

void checkReader(const QByteArray &bytes, int pieces)
{
    const qsizetype step = qMax<qsizetype>(1, (bytes.size() + pieces - 1) / pieces);
    const Reading reading = readInPieces(bytes, step);
    if (reading.refusal) {
        const HttpHeadReader::Refusal &refusal = *reading.refusal;
        static const QList<int> statuses{400, 408, 411, 413, 431};
        require(statuses.contains(refusal.status), "a refusal with a status the guard does not use",
                QString::number(refusal.status));
        require(!refusal.code.isEmpty() && !refusal.message.isEmpty(), "a refusal without its code or message");
        require(refusal.stillToCome >= -1, "a refused body with fewer than no bytes to come");
        require(refusal.status != 413
                    || refusal.head.contentLength
                        > (refusal.head.form ? HttpHeadReader::kMaxFormBodyBytes : HttpHeadReader::kMaxBodyBytes),
                "a body within its limit refused as too large");
        require(refusal.status != 400 || refusal.head.badLength, "a length refused that is a length");
    }
    if (pieces == 1)
        return;
    const Reading whole = readInPieces(bytes, qMax<qsizetype>(1, bytes.size()));
    require((reading.refusal ? reading.refusal->status : 0) == (whole.refusal ? whole.refusal->status : 0)
                && reading.requests == whole.requests && reading.phase == whole.phase,
            "the bytes are read otherwise in pieces than in one",
            [&] { return shownOf(reading) + QStringLiteral(" against ") + shownOf(whole); });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!overConnection())
        return 0;
    // Short time-outs, so that a stalled head or body is answered within a run.
    const int started = startBackend([](BackendSettings &settings) {
        settings.httpHeadTimeoutMs = 15;
        settings.httpBodyTimeoutMs = 15;
        settings.httpIdleTimeoutMs = 40;
    });
    if (started != 0)
        return started;
    Server &s = server();
    s.frontend = std::make_unique<HttpFrontend>(*service().backend, false, true);
    s.port = s.frontend->listen(QHostAddress::LocalHost, 0);
    if (s.port == 0)
        fuzz::finding("the HTTP side does not listen");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int pieces = 1 + data[0] % 4;
    const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1);
    if (!overConnection()) {
        checkReader(bytes, pieces);
        return 0;
    }

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server().port);
    runFor(1000, [&] { return client.state() == QAbstractSocket::ConnectedState; });
    require(client.state() == QAbstractSocket::ConnectedState, "no connection to the HTTP side");

    QByteArray answers;
    const auto take = [&] { answers += client.readAll(); };
    const qsizetype step = (bytes.size() + pieces - 1) / qMax(1, pieces);
    for (qsizetype at = 0; at < bytes.size() && client.state() == QAbstractSocket::ConnectedState; at += step) {
        client.write(bytes.mid(at, step));
        client.flush();
        runFor(3, [] { return false; });
        take();
    }
    // Until the server closes, or is quiet for a while.
    QElapsedTimer quiet;
    quiet.start();
    runFor(300, [&] {
        const qsizetype before = answers.size();
        take();
        if (answers.size() != before)
            quiet.restart();
        return client.state() != QAbstractSocket::ConnectedState || quiet.elapsed() > 25;
    });
    take();
    client.abort();
    // The server lets go of the connection.
    runFor(5, [] { return false; });
    checkAnswers(answers);
    return 0;
}
