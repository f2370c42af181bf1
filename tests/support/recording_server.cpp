/*
 * Answers HTTP requests on the loopback address with canned replies and records what was asked.
 * Each accepted socket gets a buffer in m_buffers; onReadyRead cuts whole requests out of it,
 * decodes and records them, picks a reply and hands it to answer, at once or after a delay. An
 * entry in m_buffers also marks a socket as still in use, so queued and delayed work looks there
 * before touching one. Everything runs on signals and timers, so the thread's event loop has to
 * run for requests to be served.
 */
#include "support/recording_server.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::test {

namespace {

QJsonValue decodeJson(const QByteArray &raw)
{
    // A blank or unparsable body becomes Undefined, which keeps it distinct from a body that is
    // the JSON value null.
    if (raw.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    // Wrapping in an array also accepts top-level scalars.
    QJsonParseError error{};
    // The body 5 is parsed as [5] and yields 5, while 1,2 becomes [1,2] and is turned down by the
    // size check.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[" + raw + "]"), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().at(0);
}

QByteArray headerParam(const QByteArray &header, const QByteArray &param)
{
    // name="value" inside a header such as Content-Disposition.
    const QList<QByteArray> pieces = header.split(';');
    for (const QByteArray &piece : pieces) {
        const QByteArray p = piece.trimmed();
        const int eq = p.indexOf('=');
        // Only the name found in the header is lower-cased, so callers must pass param in lower
        // case.
        if (eq < 0 || p.left(eq).trimmed().toLower() != param)
            continue;
        QByteArray value = p.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

// Tells filename="" from no filename at all, since headerParam returns an empty value for both.
bool hasHeaderParam(const QByteArray &header, const QByteArray &param)
{
    const QList<QByteArray> pieces = header.split(';');
    for (const QByteArray &piece : pieces) {
        const QByteArray p = piece.trimmed();
        const int eq = p.indexOf('=');
        if (eq >= 0 && p.left(eq).trimmed().toLower() == param)
            return true;
    }
    return false;
}

// Walks from delimiter to delimiter; at the top of each round pos is at the start of a
// "--boundary". A part with no delimiter after it is dropped, and without a boundary parameter
// there are no parts.
QList<RecordedPart> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    QList<RecordedPart> parts;
    const QByteArray boundary = headerParam(contentType, "boundary");
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = QByteArray("--" + boundary);
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the end of the whole body.
        if (body.mid(pos, 2) == "--")
            break;
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        // The line break before a delimiter belongs to the delimiter, so the part's data ends
        // ahead of it and keeps any line breaks of its own.
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), pos);
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(pos, next - pos);
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        RecordedPart part;
        const QByteArray head = split >= 0 ? chunk.left(split) : QByteArray();
        // The 4 skips the empty line between headers and data; a chunk without one counts as data
        // only.
        part.data = split >= 0 ? chunk.mid(split + 4) : chunk;
        for (const QByteArray &line : head.split('\n')) {
            const QByteArray l = line.trimmed();
            const int colon = l.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = l.left(colon).trimmed().toLower();
            const QByteArray value = l.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = QString::fromUtf8(headerParam(value, "name"));
                if (hasHeaderParam(value, "filename"))
                    part.fileName = QString::fromUtf8(headerParam(value, "filename"));
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        parts.append(part);
        // Skips just the line break, which puts pos back on the delimiter as the next round
        // expects.
        pos = next + 2;
    }
    return parts;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        // Any other status still gets a phrase, so 422 is sent as "HTTP/1.1 422 Status".
        return "Status";
    }
}

} // namespace

QString RecordedRequest::apiPath() const
{
    static const QString prefix = u"/wp-json/nuvela/v1"_s;
    // "/wp-json/nuvela/v1/owner/classes" gives "/owner/classes"; a path outside the namespace
    // comes back unchanged.
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // onReadyRead stores the names in lower case, so this lookup works for any spelling of the
    // name.
    return headers.value(name.toLower());
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    return headers.contains(name.toLower());
}

bool RecordedRequest::hasQuery(const QString &key) const
{
    for (const auto &item : query)
        if (item.first == key)
            return true;
    return false;
}

// The first value when a key is repeated. Empty can mean a missing key or one without a value;
// hasQuery tells them apart.
QString RecordedRequest::queryValue(const QString &key) const
{
    for (const auto &item : query)
        if (item.first == key)
            return item.second;
    return {};
}

QStringList RecordedRequest::queryKeys() const
{
    QStringList keys;
    for (const auto &item : query)
        keys.append(item.first);
    return keys;
}

// The pointer refers to an element of this request's own parts, so it must not outlive the
// request. Null when no part has the name.
const RecordedPart *RecordedRequest::part(const QString &name) const
{
    for (const RecordedPart &p : parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

CannedReply CannedReply::json(int status, const QJsonValue &body)
{
    CannedReply r;
    r.status = status;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=UTF-8")));
    if (body.isObject())
        r.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        r.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else if (!body.isUndefined()) {
        // QJsonDocument holds only an object or an array, so a scalar is written inside an array
        // and the brackets are cut off: true becomes [true], then true. An undefined value leaves
        // the body empty.
        const QByteArray wrapped = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
        r.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return r;
}

CannedReply CannedReply::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    CannedReply r;
    r.status = status;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray(contentType)));
    r.body = body;
    return r;
}

// Without headers or a body, answer sends a Content-Length of 0 and no Content-Type.
CannedReply CannedReply::empty(int status)
{
    CannedReply r;
    r.status = status;
    return r;
}

CannedReply CannedReply::neverAnswer()
{
    CannedReply r;
    r.action = Action::neverAnswer;
    return r;
}

CannedReply CannedReply::closeConnection()
{
    CannedReply r;
    r.action = Action::closeConnection;
    return r;
}

RecordingServer::RecordingServer(QObject *parent)
    : QObject(parent),
      m_server(new QTcpServer(this)),
      m_default(CannedReply::json(200, QJsonObject{}))
{
    connect(m_server, &QTcpServer::newConnection, this, &RecordingServer::onNewConnection);
    // Port 0 lets the system choose a free port, which port() and siteUrl() then report; several
    // servers can therefore run side by side. A failure here only warns, and port() stays 0.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qWarning("RecordingServer: could not listen on 127.0.0.1");
}

RecordingServer::~RecordingServer()
{
    stop();
}

QString RecordingServer::siteUrl() const
{
    return u"http://127.0.0.1:%1"_s.arg(port());
}

quint16 RecordingServer::port() const
{
    return m_server->serverPort();
}

void RecordingServer::enqueue(CannedReply reply)
{
    m_queue.append(std::move(reply));
}

// A count of zero or less adds nothing.
void RecordingServer::enqueue(const CannedReply &reply, int times)
{
    for (int i = 0; i < times; ++i)
        m_queue.append(reply);
}

void RecordingServer::setDefaultReply(CannedReply reply)
{
    m_default = std::move(reply);
}

void RecordingServer::stop()
{
    m_server->close();
    // The keys are copied and the map emptied first because abort() can emit disconnected at once,
    // and that handler removes from m_buffers too. Delayed replies then find no entry and are
    // dropped.
    const auto sockets = m_buffers.keys();
    m_buffers.clear();
    for (QTcpSocket *socket : sockets) {
        socket->abort();
        // The disconnected handler may already have asked for the deletion; a repeated
        // deleteLater() still deletes the object once.
        socket->deleteLater();
    }
}

void RecordingServer::setReadingPaused(bool paused)
{
    m_readingPaused = paused;
    const auto sockets = m_buffers.keys();
    for (QTcpSocket *socket : sockets) {
        // With room for a single byte Qt stops draining the connection, so a large upload backs up
        // to the sender. 0 removes the limit.
        socket->setReadBufferSize(paused ? 1 : 0);
        // Data that came in during the pause may not raise readyRead again, so each socket is read
        // once more from the event loop. The captured pointer is looked up in m_buffers before it
        // is used.
        if (!paused)
            QMetaObject::invokeMethod(
                this, [this, socket] { onReadyRead(socket); }, Qt::QueuedConnection);
    }
}

void RecordingServer::onNewConnection()
{
    // One newConnection signal can stand for several waiting connections, so all of them are
    // taken.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        ++m_connections;
        m_buffers.insert(socket, {});
        // A connection accepted during a pause gets the same limit as the older ones.
        if (m_readingPaused)
            socket->setReadBufferSize(1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The entry goes before the object does, so pending work sees at once that the socket
            // is finished.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void RecordingServer::onReadyRead(QTcpSocket *socket)
{
    if (!m_buffers.contains(socket) || m_readingPaused)
        return;
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();

    // The buffer may hold part of a request or several in a row. An incomplete one is left
    // untouched and parsed again from its start when more bytes arrive; each complete one is cut
    // off before the next round.
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = buffer.left(headEnd);
        const QList<QByteArray> lines = head.split('\n');
        // value() yields an empty item where at() would assert, so a short request line gives an
        // empty verb or target.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');

        RecordedRequest request;
        request.verb = requestLine.value(0);
        const QByteArray target = requestLine.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }

        // The body: Content-Length or chunked.
        qsizetype bodyStart = headEnd + 4;
        qsizetype consumed = 0;
        // Chunked encoding is checked first because it overrides a Content-Length in HTTP.
        if (request.headers.value("transfer-encoding").toLower().contains("chunked")) {
            qsizetype pos = bodyStart;
            QByteArray body;
            bool complete = false;
            for (;;) {
                const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
                if (lineEnd < 0)
                    break;
                bool ok = false;
                // The size is hexadecimal, and anything after a semicolon is an extension to
                // ignore: "1a;x=1" means 26 bytes.
                const qsizetype size = buffer.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok)
                    break;
                // The chunk's data and its closing line break must both be there. For "5", a line
                // break, "hello" and a line break, lineEnd is 1 past the start and 1 + 2 + 5 + 2 =
                // 10 bytes are needed.
                if (buffer.size() < lineEnd + 2 + size + 2)
                    break;
                if (size == 0) {
                    // Skip trailers up to the empty line.
                    const qsizetype end = buffer.indexOf("\r\n", lineEnd + 2);
                    if (end < 0)
                        break;
                    consumed = end + 2;
                    complete = true;
                    break;
                }
                body += buffer.mid(lineEnd + 2, size);
                pos = lineEnd + 2 + size + 2;
            }
            if (!complete)
                return;
            request.body = body;
        } else {
            // A missing Content-Length reads as 0, so a plain GET is complete as soon as its head
            // is.
            const qsizetype length = request.headers.value("content-length").toLongLong();
            if (buffer.size() < bodyStart + length)
                return;
            request.body = buffer.mid(bodyStart, length);
            consumed = bodyStart + length;
        }
        // Leaves the buffer starting at the next request, which is where the next round looks for
        // a head.
        buffer.remove(0, consumed);

        const qsizetype q = target.indexOf('?');
        request.rawPath = q >= 0 ? target.left(q) : target;
        request.rawQuery = q >= 0 ? target.mid(q + 1) : QByteArray();
        request.path = QUrl::fromPercentEncoding(request.rawPath);
        if (!request.rawQuery.isEmpty()) {
            for (const QByteArray &pair : request.rawQuery.split('&')) {
                const int eq = pair.indexOf('=');
                QByteArray key = eq >= 0 ? pair.left(eq) : pair;
                QByteArray value = eq >= 0 ? pair.mid(eq + 1) : QByteArray();
                // Plus signs must turn into spaces before percent decoding, or an encoded plus
                // would be lost: "a+b%2Bc" becomes "a b+c".
                key.replace('+', ' ');
                value.replace('+', ' ');
                request.query.append({QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value)});
            }
        }
        request.json = decodeJson(request.body);
        const QByteArray contentType = request.headers.value("content-type");
        if (contentType.toLower().startsWith("multipart/"))
            request.parts = parseMultipart(contentType, request.body);

        // Paths set apart get their fixed reply here, without being recorded, announced or using
        // up a queued reply, so they don't disturb the counts and queues of a test.
        if (const auto apart = m_apart.constFind(request.apiPath()); apart != m_apart.cend()) {
            answer(socket, *apart);
            continue;
        }
        // Recorded before the signal, so a slot can already look the request up by its index.
        m_requests.append(request);
        const int index = int(m_requests.size()) - 1;
        QList<CannedReply> &forPath = m_pathQueues[request.apiPath()];
        // The path's own queue comes first, then the shared queue, then the default. The reply is
        // copied out before the signal is emitted, so whatever a slot enqueues serves later
        // requests.
        const CannedReply reply = !forPath.isEmpty() ? forPath.takeFirst()
            : m_queue.isEmpty()                      ? m_default
                                                     : m_queue.takeFirst();
        Q_EMIT requestReceived(index);

        // The request has been recorded and its reply used up, but the connection stays open and
        // silent.
        if (reply.action == CannedReply::Action::neverAnswer)
            continue;
        if (reply.delayMs > 0) {
            // The guard turns null when the socket is deleted, and the m_buffers check covers one
            // that is disconnected but not deleted yet. With the server as context, the timer's
            // call is dropped if the server goes first.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(reply.delayMs, this, [this, guard, reply] {
                if (guard && m_buffers.contains(guard.data()))
                    answer(guard.data(), reply);
            });
        } else {
            answer(socket, reply);
        }
    }
}

void RecordingServer::answer(QTcpSocket *socket, const CannedReply &reply)
{
    if (reply.action == CannedReply::Action::closeConnection) {
        // A reply that promises more than it sends, then the connection
        // ends: the client sees the remote side close mid-reply (and does
        // not quietly resend, as it may for a connection dropped before
        // any byte of the reply).
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{");
        socket->flush();
        // Unlike abort(), this lets bytes still waiting go out before the connection closes, so
        // the client gets the head and 1 of the 100 promised bytes.
        socket->disconnectFromHost();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    bool hasType = false;
    for (const auto &h : reply.headers) {
        out += h.first + ": " + h.second + "\r\n";
        if (h.first.toLower() == "content-type")
            hasType = true;
    }
    if (!hasType && !reply.body.isEmpty())
        out += "Content-Type: application/octet-stream\r\n";
    // The connection stays open after the reply, so the client relies on this length to find its
    // end. It is computed here from the body; a canned reply should not list the header itself, or
    // it would be sent twice.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    out += reply.body;
    socket->write(out);
}

} // namespace nuvela::test

#include "moc_recording_server.cpp"
