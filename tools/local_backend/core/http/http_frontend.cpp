#include "core/http/http_frontend.h"

#include "areas/planning/role_calendar_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/console.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrentMap>
#include <QtConcurrentRun>

#include <algorithm>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

const QString HttpFrontend::kNamespace = u"/wp-json/nuvela/v1"_s;

namespace {

QString methodText(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return u"GET"_s;
    case QHttpServerRequest::Method::Put:
        return u"PUT"_s;
    case QHttpServerRequest::Method::Delete:
        return u"DELETE"_s;
    case QHttpServerRequest::Method::Post:
        return u"POST"_s;
    case QHttpServerRequest::Method::Head:
        return u"HEAD"_s;
    case QHttpServerRequest::Method::Options:
        return u"OPTIONS"_s;
    case QHttpServerRequest::Method::Patch:
        return u"PATCH"_s;
    default:
        return u"OTHER"_s;
    }
}

QByteArray header(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray toJsonText(const QJsonValue &value);

// Looks at the head of each request on one connection as it arrives,
// before Qt's request reader takes the body in, and refuses a head or a
// body over its limit (or a body of no stated or of an unreadable length)
// there: the refusal is written at once, Qt's reader is taken off the
// connection, and whatever else the client sends is dropped unread until
// it closes.
class RequestHeadGuard final : public QObject {
public:
    RequestHeadGuard(QTcpSocket *socket, HttpFrontend *frontend)
        : QObject(socket),
          m_socket(socket),
          m_frontend(frontend)
    {
        // Connected before Qt's reader, so it runs first on every arrival.
        connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        // An answer going out is activity too: a slow handler or a held-back
        // answer keeps its connection.
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            m_answered = m_reader.requests();
            if (m_phase == Phase::Idle)
                m_timer.start(m_frontend->idleTimeoutMs());
        });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { onTimeout(); });
        // A connection is opened to send a request: one that sends nothing
        // is let go at the head's time-out, not kept for the idle time.
        m_timer.start(m_frontend->headTimeoutMs());
    }

    // Whether the connection carries nothing now: no request begun and
    // every one answered. `fresh`: it has never carried a request.
    bool isResting() const
    {
        return !m_refused && (m_phase == Phase::Fresh || m_phase == Phase::Idle) && m_answered == m_reader.requests()
            && m_socket->bytesToWrite() == 0 && m_socket->state() == QAbstractSocket::ConnectedState;
    }
    bool isFresh() const { return m_phase == Phase::Fresh; }
    // Ends a resting connection, to make room for another of its address.
    void close()
    {
        m_timer.stop();
        m_socket->disconnectFromHost();
    }

private:
    using Phase = HttpHeadReader::Phase;

    int timeoutOf(Phase phase) const
    {
        switch (phase) {
        case Phase::Body:
            return m_frontend->bodyTimeoutMs();
        case Phase::Idle:
            return m_frontend->idleTimeoutMs();
        case Phase::Fresh:
        case Phase::Head:
            break;
        }
        return m_frontend->headTimeoutMs();
    }

    void onReadyRead()
    {
        if (m_refused) {
            dropUnread(m_socket->readAll().size());
            return;
        }
        const qsizetype requestsBefore = m_reader.requests();
        if (const std::optional<HttpHeadReader::Refusal> refusal =
                m_reader.take(m_socket->peek(m_socket->bytesAvailable())))
            return refuse(*refusal);
        // The time-out of what is awaited now; it starts when that begins.
        const Phase now = m_reader.phase();
        if (now != m_phase || m_reader.requests() != requestsBefore) {
            m_phase = now;
            m_timer.start(timeoutOf(now));
        }
    }

    void onTimeout()
    {
        if (m_refused)
            return;
        if (m_phase == Phase::Fresh || m_phase == Phase::Idle) {
            m_socket->disconnectFromHost();
            return;
        }
        refuse(m_reader.timedOut());
    }

    void refuse(const HttpHeadReader::Refusal &refusal)
    {
        const int status = refusal.status;
        m_refused = true;
        m_dropLeft = refusal.stillToCome;
        // Qt's reader no longer sees this connection; what it kept is let go.
        disconnect(m_socket, &QTcpSocket::readyRead, m_frontend, nullptr);
        if (m_socket->isTransactionStarted())
            m_socket->commitTransaction();
        m_socket->readAll();

        m_timer.stop();
        static const QHash<int, QByteArray> kReasons{{400, "Bad Request"},
                                                     {408, "Request Timeout"},
                                                     {411, "Length Required"},
                                                     {413, "Payload Too Large"},
                                                     {431, "Request Header Fields Too Large"},
                                                     {503, "Service Unavailable"}};
        const QByteArray body = toJsonText(ApiError(status, refusal.code, refusal.message).body());
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + kReasons.value(status)
                        + "\r\n"
                          "Content-Type: application/json; charset=UTF-8\r\n"
                          "X-Content-Type-Options: nosniff\r\n"
                          "Content-Length: "
                        + QByteArray::number(body.size())
                        + "\r\n"
                          "Connection: close\r\n\r\n"
                        + body);
        m_socket->flush();
        m_frontend->noteRefused(refusal.head.method, refusal.head.path, status);
        // Once the declared body is in (and dropped) the connection ends
        // cleanly; a client that goes on sending is cut off after a while.
        dropUnread(0);
        QTimer::singleShot(10'000, m_socket, [socket = m_socket] { socket->abort(); });
    }

    void dropUnread(qint64 dropped)
    {
        if (m_dropLeft < 0)
            return;
        m_dropLeft -= dropped;
        if (m_dropLeft <= 0)
            m_socket->disconnectFromHost();
    }

    QTcpSocket *m_socket;
    HttpFrontend *m_frontend;
    QTimer m_timer;
    HttpHeadReader m_reader;
    Phase m_phase = Phase::Fresh;
    qsizetype m_answered = 0; // heads read that an answer has gone out for
    bool m_refused = false;
    qint64 m_dropLeft = -1; // bytes of a refused body still to drop (-1: unknown)
};

// A server whose connections get their head guard before Qt's request
// reader takes them.
class GuardedTcpServer final : public QTcpServer {
public:
    GuardedTcpServer(HttpFrontend *frontend) : QTcpServer(frontend), m_frontend(frontend) { }

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        // One address holds only so many connections at once. Those that
        // carry nothing make room for one that comes to send.
        const QString address = socket->peerAddress().toString();
        if (m_open.value(address).size() >= m_frontend->maxConnectionsPerAddress() && !makeRoom(address)) {
            const QByteArray body = toJsonText(
                ApiError(503, u"too_many_connections"_s, u"יותר מדי חיבורים פתוחים. נסו שוב בעוד רגע."_s).body());
            socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json; charset=UTF-8\r\n"
                          "X-Content-Type-Options: nosniff\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->flush();
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(1000, socket, [socket] { socket->abort(); });
            m_frontend->noteRefused(QString(), QString(), 503);
            return;
        }
        auto *guard = new RequestHeadGuard(socket, m_frontend);
        m_open[address].append(guard);
        connect(guard, &QObject::destroyed, this, [this, address, guard] { forget(address, guard); });
        addPendingConnection(socket);
    }

private:
    // Ends the address's oldest connection that has never carried a
    // request, else its oldest one resting between requests; false when
    // every one is busy.
    bool makeRoom(const QString &address)
    {
        for (const bool fresh : {true, false}) {
            for (RequestHeadGuard *guard : m_open.value(address)) {
                if (guard->isResting() && guard->isFresh() == fresh) {
                    forget(address, guard);
                    guard->close();
                    return true;
                }
            }
        }
        return false;
    }

    void forget(const QString &address, RequestHeadGuard *guard)
    {
        const auto open = m_open.find(address);
        if (open == m_open.end())
            return;
        open->removeOne(guard);
        if (open->isEmpty())
            m_open.erase(open);
    }

    HttpFrontend *m_frontend;
    QHash<QString, QList<RequestHeadGuard *>> m_open; // open connections by client address
};

// Qt's compact text of one value.
QByteArray writtenByQt(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// Below this many elements a part of a list is not worth a thread.
constexpr qsizetype kElementsPerPart = 512;

// The parts a list's text is written in; fewer than 2: it is written whole.
qsizetype partsOf(const QJsonArray &list)
{
    return std::min<qsizetype>(list.size() / kElementsPerPart, std::max(1, QThread::idealThreadCount()));
}

// A list's text; a long one (the children of a large daycare) is written in
// parts on several threads at once, and the parts are joined with the comma
// Qt's writer puts between two elements.
QByteArray listText(const QJsonArray &list)
{
    const qsizetype parts = partsOf(list);
    if (parts < 2)
        return writtenByQt(list);
    const qsizetype perPart = (list.size() + parts - 1) / parts;
    QList<QJsonArray> pieces(parts);
    for (qsizetype i = 0; i < list.size(); ++i)
        pieces[i / perPart].append(list.at(i));
    const QList<QByteArray> written = QtConcurrent::blockingMapped(
        pieces, [](const QJsonArray &piece) { return QJsonDocument(piece).toJson(QJsonDocument::Compact); });
    QByteArray out;
    qsizetype size = 1;
    for (const QByteArray &piece : written)
        size += piece.size() - 1;
    out.reserve(size);
    out += '[';
    for (const QByteArray &piece : written) {
        if (out.size() > 1)
            out += ',';
        out += QByteArrayView(piece).sliced(1, piece.size() - 2);
    }
    out += ']';
    return out;
}

// The text of an answer, as Qt's compact writer gives it. The lists at its
// top and among the members of its top object are written by listText.
QByteArray toJsonText(const QJsonValue &value)
{
    if (value.isArray())
        return listText(value.toArray());
    if (!value.isObject())
        return writtenByQt(value);
    const QJsonObject object = value.toObject();
    const bool anyLong = std::any_of(object.begin(), object.end(), [](const QJsonValueConstRef &member) {
        return member.isArray() && partsOf(member.toArray()) > 1;
    });
    if (!anyLong)
        return writtenByQt(object);
    QByteArray out = "{";
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (out.size() > 1)
            out += ',';
        out += writtenByQt(it.key());
        out += ':';
        out += it->isArray() ? listText(it->toArray()) : writtenByQt(it.value());
    }
    out += '}';
    return out;
}

} // namespace

HttpFrontend::HttpFrontend(Backend &backend, bool testControls, bool quiet, QObject *parent)
    : QAbstractHttpServer(parent),
      m_backend(backend),
      m_controls(testControls ? std::make_unique<TestControls>(backend) : nullptr),
      m_workers(std::make_unique<QThreadPool>()),
      m_quiet(quiet)
{
    // Background work (uploaded workbooks being read) runs on a few threads
    // of the server's own, so many uploads at once hold only so much memory.
    m_workers->setMaxThreadCount(kBackgroundThreads);
}

HttpFrontend::~HttpFrontend()
{
    // Work still held for a test ends now; the workers' pool waits for what runs.
    if (m_controls)
        m_controls->backgroundGate()->hold(false);
    m_workers->waitForDone();
}

int HttpFrontend::headTimeoutMs() const
{
    return m_backend.settings().httpHeadTimeoutMs;
}

int HttpFrontend::bodyTimeoutMs() const
{
    return m_backend.settings().httpBodyTimeoutMs;
}

int HttpFrontend::idleTimeoutMs() const
{
    return m_backend.settings().httpIdleTimeoutMs;
}

int HttpFrontend::maxConnectionsPerAddress() const
{
    return m_backend.settings().httpConnectionsPerAddress;
}

quint16 HttpFrontend::listen(const QHostAddress &address, quint16 port)
{
    auto *server = new GuardedTcpServer(this);
    if (!server->listen(address, port)) {
        delete server;
        return 0;
    }
    bind(server);
    return server->serverPort();
}

void HttpFrontend::noteRefused(const QString &method, const QString &path, int status)
{
    if (m_controls) {
        const qsizetype index =
            m_controls->record({{u"method"_s, method},
                                {u"path"_s, path},
                                {u"query"_s, QJsonObject()},
                                {u"headers"_s, QJsonObject()},
                                {u"authorization"_s, QJsonObject{{u"present"_s, false}, {u"scheme"_s, QString()}}}});
        m_controls->recordStatus(index, status);
    }
    logAccess(method, path, status);
}

HttpFrontend::Answer HttpFrontend::jsonAnswer(const RouteReply &reply)
{
    Answer answer;
    answer.status = reply.status;
    if (!reply.fileType.isEmpty()) {
        answer.body = reply.fileData;
        answer.contentType = reply.fileType;
        answer.noStore = true;
    } else if (!reply.body.isUndefined()) {
        answer.body = toJsonText(reply.body);
        answer.contentType = "application/json; charset=UTF-8";
    }
    return answer;
}

HttpFrontend::Answer HttpFrontend::faultAnswer(const Fault &fault)
{
    Answer answer;
    answer.status = fault.status ? fault.status : 200;
    answer.contentType =
        fault.contentType.isEmpty() ? QByteArray("application/json; charset=UTF-8") : fault.contentType;
    if (fault.emptyBody) {
        return answer;
    } else if (fault.nonJson) {
        answer.body = "<html><body><h1>" + QByteArray::number(answer.status) + "</h1></body></html>";
        if (fault.contentType.isEmpty())
            answer.contentType = "text/html; charset=UTF-8";
    } else if (fault.hasBody) {
        answer.body = fault.body;
    } else {
        answer.body = toJsonText(ApiError(answer.status, u"test_fault"_s, u"תקלה מדומה לבדיקה."_s).body());
    }
    return answer;
}

QJsonObject HttpFrontend::describe(const QHttpServerRequest &request, const QString &method, const QString &path) const
{
    QJsonObject headers;
    QJsonObject authorization{{u"present"_s, false}, {u"scheme"_s, QString()}};
    for (const auto &[key, value] : request.headers()) {
        const QString name = QString::fromLatin1(key).toLower();
        if (name == u"authorization"_s) {
            // Only that the header came and its scheme: the credential itself is never kept.
            const QByteArray trimmed = value.trimmed();
            const qsizetype space = trimmed.indexOf(' ');
            authorization = {{u"present"_s, true},
                             {u"scheme"_s, QString::fromLatin1(space < 0 ? trimmed : trimmed.left(space))}};
            continue;
        }
        const QString text = QString::fromUtf8(value);
        headers.insert(name, headers.contains(name) ? headers.value(name).toString() + u", "_s + text : text);
    }
    QJsonObject query;
    for (const auto &[key, value] : request.query().queryItems(QUrl::FullyDecoded))
        query.insert(key, value);
    QJsonObject record{{u"method"_s, method},
                       {u"path"_s, path},
                       {u"query"_s, query},
                       {u"headers"_s, headers},
                       {u"authorization"_s, authorization}};
    const QByteArray body = request.body();
    if (!body.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        if (error.error == QJsonParseError::NoError)
            record.insert(u"body"_s, doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
        else
            record.insert(u"body"_s, QString::fromUtf8(body));
    }
    return record;
}

void HttpFrontend::send(QHttpServerResponder &responder, const Answer &answer, const QString &method,
                        const QString &path, qsizetype recordIndex)
{
    const auto status = QHttpServerResponder::StatusCode(answer.status);
    // Every answer is taken as the type it names, never as what its bytes look like.
    const QByteArray type = answer.contentType.isEmpty() ? QByteArray("application/x-empty") : answer.contentType;
    if (answer.noStore)
        responder.write(
            answer.body,
            {{"Content-Type", type}, {"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "private, no-store"}},
            status);
    else
        responder.write(answer.body, {{"Content-Type", type}, {"X-Content-Type-Options", "nosniff"}}, status);
    if (m_controls && recordIndex >= 0)
        m_controls->recordStatus(recordIndex, answer.status);
    logAccess(method, path, answer.status);
}

void HttpFrontend::sendTruncated(QTcpSocket *socket, const Answer &answer, const QString &method, const QString &path,
                                 qsizetype recordIndex)
{
    const QByteArray contentType =
        answer.contentType.isEmpty() ? QByteArray("application/x-empty") : answer.contentType;
    socket->write("HTTP/1.1 " + QByteArray::number(answer.status)
                  + " Truncated\r\n"
                    "Content-Type: "
                  + contentType
                  + "\r\nX-Content-Type-Options: nosniff\r\nContent-Length: " + QByteArray::number(answer.body.size())
                  + "\r\nConnection: close\r\n\r\n" + answer.body.left(answer.body.size() / 2));
    socket->flush();
    socket->disconnectFromHost();
    if (m_controls && recordIndex >= 0)
        m_controls->recordStatus(recordIndex, answer.status);
    logAccess(method, path, answer.status);
}

void HttpFrontend::logAccess(const QString &method, const QString &path, int status) const
{
    if (m_quiet)
        return;
    // The key in an address that needs no token (a pay page, a file to
    // fetch, a consent page, a share link) opens what it names: the log
    // keeps its place only.
    const QString shown = path.startsWith(kNamespace + u'/')
        ? kNamespace + m_backend.routes().maskedPath(path.mid(kNamespace.size()))
        : path;
    // Put together, not substituted: a path may hold "%1" or "%2A" itself.
    console::printError(u"[http] "_s + method + u' ' + shown + u" → "_s + QString::number(status));
}

bool HttpFrontend::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString method = methodText(request.method());
    const QString path = request.url().path(QUrl::FullyEncoded);

    if (m_controls && TestControls::isControlPath(path)) {
        QHttpServerResponder responder = makeResponder(request, socket);
        send(responder, jsonAnswer(m_controls->handle(method, path, request.query(), request.body())), method, path,
             -1);
        return true;
    }

    RouteRequest routed;
    routed.method = method;
    routed.query = request.query();
    routed.rawBody = request.body();
    routed.contentType = header(request, "content-type");
    routed.authorization = header(request, "authorization");
    routed.peer = request.remoteAddress().toString();
    const bool inNamespace = path == kNamespace || path.startsWith(kNamespace + u'/');
    routed.path = inNamespace ? path.mid(kNamespace.size()) : path;

    const qsizetype recordIndex = m_controls ? m_controls->record(describe(request, method, path)) : -1;
    const std::optional<Fault> fault = m_controls ? m_controls->takeFault(method, path) : std::nullopt;

    // Gives the answer to `deliver`: at once, or once the route's background
    // work is done (the server answers other requests meanwhile).
    const auto answerThen = [this, inNamespace, routed](std::function<void(const Answer &)> deliver) {
        // The association's public events list lies beside the namespace and needs no token.
        static const QRegularExpression kAssociationEvents(u"^/wp-json/quorvel/v1/events/(\\d{4})$"_s);
        const QRegularExpressionMatch association = kAssociationEvents.match(routed.path);
        if (!inNamespace && routed.method == u"GET"_s && association.hasMatch())
            return deliver(
                jsonAnswer({200, role_calendars::associationEvents(m_backend, association.captured(1).toInt())}));
        if (!inNamespace)
            return deliver(jsonAnswer(
                {404, ApiError(404, u"rest_no_route"_s, u"לא נמצא נתיב התואם לכתובת ולשיטת הבקשה."_s).body()}));
        RouteRequest request = routed;
        RouteReply reply = m_backend.handle(request);
        if (!reply.background)
            return deliver(jsonAnswer(reply));
        runInBackground(std::move(reply.background), std::move(request), std::move(deliver));
    };

    QPointer<QTcpSocket> connection(socket);
    if (!fault) {
        auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
        answerThen([this, responder, connection, method, path, recordIndex](const Answer &answer) {
            // The client may have gone while the answer was being made.
            if (connection && connection->state() == QAbstractSocket::ConnectedState)
                send(*responder, answer, method, path, recordIndex);
        });
        return true;
    }

    if (fault->closeConnection) {
        QTimer::singleShot(fault->delayMs, socket, [connection] {
            if (connection)
                connection->abort();
        });
        return true;
    }
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    const Fault chosen = *fault;
    QTimer::singleShot(chosen.delayMs, this,
                       [this, responder, connection, chosen, answerThen, method, path, recordIndex] {
                           // The client may have given up while the answer was held back.
                           if (!connection || connection->state() != QAbstractSocket::ConnectedState)
                               return;
                           const auto deliver = [this, responder, connection, chosen, method, path,
                                                 recordIndex](const Answer &answer) {
                               if (!connection || connection->state() != QAbstractSocket::ConnectedState)
                                   return;
                               if (chosen.truncated)
                                   sendTruncated(connection, answer, method, path, recordIndex);
                               else
                                   send(*responder, answer, method, path, recordIndex);
                           };
                           if (chosen.status || chosen.emptyBody || chosen.nonJson || chosen.hasBody)
                               deliver(faultAnswer(chosen));
                           else
                               answerThen(deliver);
                       });
    return true;
}

void HttpFrontend::runInBackground(std::function<RouteReply::Finish()> work, RouteRequest request,
                                   std::function<void(const Answer &)> deliver)
{
    std::shared_ptr<BackgroundGate> gate = m_controls ? m_controls->backgroundGate() : nullptr;
    QtConcurrent::run(m_workers.get(),
                      [work = std::move(work), gate = std::move(gate)] {
                          if (gate)
                              gate->pass();
                          return Backend::runBackground(work);
                      })
        .then(this,
              [this, request = std::move(request), deliver = std::move(deliver)](
                  const RouteReply::Finish &step) mutable { deliver(jsonAnswer(m_backend.finish(request, step))); });
}

void HttpFrontend::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace nuvela::backend
