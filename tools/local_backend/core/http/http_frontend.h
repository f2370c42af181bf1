#pragma once

#include "core/http/http_head_reader.h"
#include "core/http/test_controls.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <functional>
#include <memory>

class QHttpServerResponder;
class QThreadPool;

namespace nuvela::backend {

class Backend;

// The HTTP side: turns each request into a RouteRequest for the backend,
// applies the test switches when they are on, and writes the JSON answer.
class HttpFrontend final : public QAbstractHttpServer {
    Q_OBJECT
public:
    static const QString kNamespace; // "/wp-json/nuvela/v1"

    // Bodies larger than these are refused with 413 from the request's head,
    // before they are read (the limits are those of HttpHeadReader).
    static constexpr qint64 kMaxBodyBytes = HttpHeadReader::kMaxBodyBytes;
    static constexpr qint64 kMaxFormBodyBytes = HttpHeadReader::kMaxFormBodyBytes;
    // Threads that run the routes' background work at once; more waits.
    static constexpr int kBackgroundThreads = 2;
    // A request head over these: 431.
    static constexpr qsizetype kMaxHeadBytes = HttpHeadReader::kMaxHeadBytes;
    static constexpr qsizetype kMaxHeaderFields = HttpHeadReader::kMaxHeaderFields;
    // A head begun and not ended within this time, or a body not all in
    // within this time of its head, is answered 408 and the connection
    // closed; a connection that sends nothing within the head's time after
    // it opens is closed, and one that carries nothing for the idle time
    // after an answer. (The times and the cap of connections per address
    // below are the backend's settings, seed `config.json`.)
    int headTimeoutMs() const;
    int bodyTimeoutMs() const;
    int idleTimeoutMs() const;
    // Connections one client address may hold open at once. One more
    // closes the address's oldest connection that carries nothing (none
    // sent yet, else resting between requests) to make room; when every one
    // is busy it is answered 503 and closed.
    int maxConnectionsPerAddress() const;

    HttpFrontend(Backend &backend, bool testControls, bool quiet, QObject *parent = nullptr);
    ~HttpFrontend() override;

    // Listens on the address through a server of its own that looks at the
    // head of every request before Qt reads its body (used instead of
    // QAbstractHttpServer::listen). The port listened on, 0 on failure.
    quint16 listen(const QHostAddress &address, quint16 port);
    // A request refused from its head: the access log and the record of
    // requests note it.
    void noteRefused(const QString &method, const QString &path, int status);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType;
        bool noStore = false; // a stored file: kept by no cache on the way
    };
    static Answer jsonAnswer(const RouteReply &reply);
    static Answer faultAnswer(const Fault &fault);
    void send(QHttpServerResponder &responder, const Answer &answer, const QString &method, const QString &path,
              qsizetype recordIndex);
    // Writes the answer's head and half its body on the connection, then closes it.
    void sendTruncated(QTcpSocket *socket, const Answer &answer, const QString &method, const QString &path,
                       qsizetype recordIndex);
    // Runs a reply's background work on the workers, then gives the answer
    // (on the server's thread) to `deliver`.
    void runInBackground(std::function<RouteReply::Finish()> work, RouteRequest request,
                         std::function<void(const Answer &)> deliver);
    QJsonObject describe(const QHttpServerRequest &request, const QString &method, const QString &path) const;
    // One line of the access log on standard error (unless quiet).
    void logAccess(const QString &method, const QString &path, int status) const;

    Backend &m_backend;
    std::unique_ptr<TestControls> m_controls;
    std::unique_ptr<QThreadPool> m_workers;
    bool m_quiet;
};

} // namespace nuvela::backend
