#pragma once

#include <algorithm>

// A scripted HTTP server on 127.0.0.1 for backend-client tests. It runs in
// the test's own event loop, records every request it receives and answers
// each one from a queue of canned replies (or the default reply when the
// queue is empty).
//
//   nuvela::test::RecordingServer server;
//   nuvela::ApiCore::setSiteUrl(server.siteUrl());
//   server.enqueue(CannedReply::json(200, QJsonObject{{u"ok"_s, true}}));
//   server.enqueue(CannedReply::json(503, QJsonObject{}));
//   ... run the call (QCoro::waitFor(task)) ...
//   QCOMPARE(server.count(), 1);
//   QCOMPARE(server.last().apiPath(), u"/owner/dashboard"_s);
//   QCOMPARE(server.last().queryValue(u"month"_s), u"2026-12"_s);
//
// Replies are taken from the queue in the order the requests arrive. A reply
// may be delayed (real milliseconds, not the fake clock), may never come
// (the connection stays open: for time-out tests together with FakeClock),
// or may end the connection half-way (a connection error on the client).

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class QTcpServer;
class QTcpSocket;

namespace nuvela::test {

// One part of a multipart/form-data body.
struct RecordedPart {
    QString name;
    std::optional<QString> fileName; // set for file parts
    QByteArray contentType; // empty when the part named none
    QByteArray data;
    QString text() const { return QString::fromUtf8(data); }
};

struct RecordedRequest {
    QByteArray verb; // "GET", "POST", …
    QString path; // decoded path, e.g. /wp-json/nuvela/v1/owner/x
    QByteArray rawPath; // the path exactly as sent (percent-encoded)
    QList<QPair<QString, QString>> query; // decoded, in the order sent
    QByteArray rawQuery; // the query as sent, without '?'
    QHash<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body; // the raw body
    QJsonValue json; // the body decoded as JSON; Undefined when not JSON
    QList<RecordedPart> parts; // parsed multipart parts (empty otherwise)

    // The path below /wp-json/nuvela/v1 (the whole path when outside it).
    QString apiPath() const;
    // The header's value, name compared without case; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    bool hasQuery(const QString &key) const;
    QString queryValue(const QString &key) const; // the first value under key
    QStringList queryKeys() const;
    // The first part with this name, or nullptr.
    const RecordedPart *part(const QString &name) const;
};

struct CannedReply {
    enum class Action {
        answer, // send the reply
        neverAnswer, // keep the connection open and say nothing
        closeConnection, // start a reply and drop the connection half-way
    };

    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;
    Action action = Action::answer;

    // A JSON reply ("Content-Type: application/json").
    static CannedReply json(int status, const QJsonValue &body);
    // A reply with the given body and content type (default text/plain).
    static CannedReply text(int status, const QByteArray &body,
                            const QByteArray &contentType = "text/plain; charset=utf-8");
    // A reply without a body.
    static CannedReply empty(int status = 200);
    static CannedReply neverAnswer();
    static CannedReply closeConnection();

    CannedReply &&delayed(int ms) &&
    {
        delayMs = ms;
        return std::move(*this);
    }
    CannedReply &&withHeader(QByteArray name, QByteArray value) &&
    {
        headers.append(qMakePair(std::move(name), std::move(value)));
        return std::move(*this);
    }
};

class RecordingServer : public QObject {
    Q_OBJECT
public:
    // Starts listening on 127.0.0.1 at a free port. The default reply is
    // 200 with the JSON body {}.
    explicit RecordingServer(QObject *parent = nullptr);
    ~RecordingServer() override;

    // "http://127.0.0.1:<port>": give it to ApiCore::setSiteUrl.
    QString siteUrl() const;
    quint16 port() const;

    // Adds a reply to the queue; each request takes the next one.
    void enqueue(CannedReply reply);
    // Adds the same reply `times` times.
    void enqueue(const CannedReply &reply, int times);
    // A reply for the next request to `apiPath` (below the namespace), taken
    // before the common queue: for requests a client sends at once, whose
    // order of arrival is not theirs to keep.
    void enqueueFor(const QString &apiPath, CannedReply reply) { m_pathQueues[apiPath].append(std::move(reply)); }
    // The reply for requests that find the queue empty.
    void setDefaultReply(CannedReply reply);
    // Requests to `apiPath` (below the namespace) get `reply` and are neither
    // queued nor recorded: for a background check that a screen starts on its
    // own (the owner home's update strip asks GET /app/version) while a test
    // scripts the other requests in order.
    void setApart(const QString &apiPath, CannedReply reply) { m_apart.insert(apiPath, std::move(reply)); }
    int pendingReplies() const { return int(m_queue.size()); }

    const QList<RecordedRequest> &requests() const { return m_requests; }
    int count() const { return int(m_requests.size()); }
    // How many recorded requests went to `apiPath` (below the namespace).
    int countFor(const QString &apiPath) const
    {
        return int(std::count_if(m_requests.cbegin(), m_requests.cend(),
                                 [&](const RecordedRequest &r) { return r.apiPath() == apiPath; }));
    }
    const RecordedRequest &at(int i) const { return m_requests.at(i); }
    const RecordedRequest &last() const { return m_requests.constLast(); }
    void clearRequests() { m_requests.clear(); }
    // How many connections clients have opened so far.
    int connectionCount() const { return m_connections; }

    // Stops listening and drops every open connection: later requests are
    // refused (a connection error on the client).
    void stop();

    // While paused the server reads nothing more from its connections, so a
    // large upload stalls (send time-out tests). Resuming reads on.
    void setReadingPaused(bool paused);

Q_SIGNALS:
    // Emitted when a request has been read completely (before it is answered).
    void requestReceived(int index);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const CannedReply &reply);

    QTcpServer *m_server = nullptr;
    QList<CannedReply> m_queue;
    CannedReply m_default;
    QHash<QString, CannedReply> m_apart;
    QHash<QString, QList<CannedReply>> m_pathQueues;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    bool m_readingPaused = false;
    int m_connections = 0;
};

} // namespace nuvela::test
