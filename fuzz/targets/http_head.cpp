// The local backend's HTTP side as a client's bytes reach it: the request
// head guard (head and body limits, time-outs, lengths) and Qt's request
// reader behind it, over a real connection on this machine. The first
// input byte says into how many pieces the rest is cut; each piece is sent
// on its own. Whatever comes back is an HTTP/1.1 answer with a status the
// service uses, never a failure inside (500), and the connection ends or
// waits without fault.

#include "core/backend.h"
#include "core/http_frontend.h"
#include "support/backend_fuzz.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela;
using namespace nuvela::fuzz::backend_fuzz;
using nuvela::backend::HttpFrontend;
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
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
