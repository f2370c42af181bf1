/*
 * Takes each HTTP request, turns it into a RouteRequest, and writes the backend's RouteReply back
 * through one Answer form. With test controls on, a request is first recorded and may draw a
 * fault, which can delay, replace or drop the answer. Control paths are answered before that step,
 * so they are neither recorded nor faulted. The record's index travels with the request to send(),
 * which adds the final status to it.
 */
#include "http_frontend.h"

#include "api_error.h"
#include "backend.h"
#include "console.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Routing below cuts this prefix off and main appends it to the API base, so both follow a change
// made here.
const QString HttpFrontend::kNamespace = u"/wp-json/nuvela/v1"_s;

namespace {

QString methodText(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return u"GET"_s;
    case QHttpServerRequest::Method::Put: return u"PUT"_s;
    case QHttpServerRequest::Method::Delete: return u"DELETE"_s;
    case QHttpServerRequest::Method::Post: return u"POST"_s;
    case QHttpServerRequest::Method::Head: return u"HEAD"_s;
    case QHttpServerRequest::Method::Options: return u"OPTIONS"_s;
    case QHttpServerRequest::Method::Patch: return u"PATCH"_s;
    default: return u"OTHER"_s;
    }
}

// HTTP header names ignore case, so the comparison does too. The first match wins, and an absent
// header gives an empty value.
QByteArray header(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray toJsonText(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // QJsonDocument holds just objects and arrays, so a plain value is wrapped in an array and the
    // brackets are cut off again: true becomes [true], then true.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

HttpFrontend::HttpFrontend(Backend &backend, bool testControls, bool quiet, QObject *parent)
    : QAbstractHttpServer(parent),
      m_backend(backend),
      m_controls(testControls ? std::make_unique<TestControls>(backend) : nullptr),
      m_quiet(quiet)
{
}

HttpFrontend::~HttpFrontend() = default;

HttpFrontend::Answer HttpFrontend::jsonAnswer(const RouteReply &reply)
{
    Answer answer;
    answer.status = reply.status;
    // A file takes precedence over a JSON body. With neither, contentType stays empty, which
    // send() takes as a reply without a body.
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
    // A status of 0 means the fault sets none, and 200 is used.
    answer.status = fault.status ? fault.status : 200;
    answer.contentType = fault.contentType.isEmpty() ? QByteArray("application/json; charset=UTF-8") : fault.contentType;
    // The order settles which kind wins when several are set: empty, then non-JSON, then a given
    // body, then a standard error. An empty body keeps its content type, so a client can be shown
    // JSON that has nothing to parse.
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
        // A header sent more than once is joined into one text: values 1 and 2 are recorded as "1,
        // 2".
        headers.insert(name, headers.contains(name) ? headers.value(name).toString() + u", "_s + text : text);
    }
    QJsonObject query;
    for (const auto &[key, value] : request.query().queryItems(QUrl::FullyDecoded))
        query.insert(key, value);
    QJsonObject record{{u"method"_s, method}, {u"path"_s, path}, {u"query"_s, query},
                       {u"headers"_s, headers}, {u"authorization"_s, authorization}};
    const QByteArray body = request.body();
    if (!body.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        // A body that does not parse is recorded as plain text, so a test can still see what was
        // sent.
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
    if (answer.contentType.isEmpty())
        responder.write(QByteArray(), "application/x-empty", status);
    else if (answer.noStore)
        responder.write(answer.body, {{"Content-Type", answer.contentType}, {"Cache-Control", "private, no-store"}},
                        status);
    else
        responder.write(answer.body, answer.contentType, status);
    // The index is -1 for control calls and when no controls exist, and there is then no record to
    // complete.
    if (m_controls && recordIndex >= 0)
        m_controls->recordStatus(recordIndex, answer.status);
    if (!m_quiet)
        console::printError(u"[http] %1 %2 → %3"_s.arg(method, path).arg(answer.status));
}

bool HttpFrontend::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString method = methodText(request.method());
    // The path stays percent-encoded, so an escaped slash (%2F) is not mistaken for a separator.
    const QString path = request.url().path(QUrl::FullyEncoded);

    if (m_controls && TestControls::isControlPath(path)) {
        QHttpServerResponder responder = makeResponder(request, socket);
        send(responder, jsonAnswer(m_controls->handle(method, path, request.body())), method, path, -1);
        return true;
    }

    RouteRequest routed;
    routed.method = method;
    routed.query = request.query();
    routed.rawBody = request.body();
    routed.contentType = header(request, "content-type");
    routed.authorization = header(request, "authorization");
    // The added slash keeps a longer name such as /wp-json/nuvela/v10 out. Inside the namespace
    // /wp-json/nuvela/v1/panic becomes /panic, and the bare namespace becomes an empty path.
    const bool inNamespace = path == kNamespace || path.startsWith(kNamespace + u'/');
    routed.path = inNamespace ? path.mid(kNamespace.size()) : path;

    // The request is recorded before a fault is taken, so one whose connection gets dropped still
    // shows up, though without a status from send().
    const qsizetype recordIndex = m_controls ? m_controls->record(describe(request, method, path)) : -1;
    const std::optional<Fault> fault = m_controls ? m_controls->takeFault(method, path) : std::nullopt;

    // The request is captured by copy because a delayed answer runs after handleRequest has
    // returned. The second copy inside gives the backend an object it may change, as the captured
    // one is const.
    const auto answerNow = [this, inNamespace, routed] {
        if (!inNamespace)
            return jsonAnswer({404, ApiError(404, u"rest_no_route"_s, u"לא נמצא נתיב התואם לכתובת ולשיטת הבקשה."_s).body()});
        RouteRequest request = routed;
        return jsonAnswer(m_backend.handle(request));
    };

    if (!fault) {
        QHttpServerResponder responder = makeResponder(request, socket);
        send(responder, answerNow(), method, path, recordIndex);
        return true;
    }

    // QPointer turns null when the socket is deleted, so the timers below can tell that the
    // connection is gone.
    QPointer<QTcpSocket> connection(socket);
    if (fault->closeConnection) {
        // With the socket as context, the timer is dropped if the socket goes first. Returning
        // true marks the request as handled although no answer is written.
        QTimer::singleShot(fault->delayMs, socket, [connection] {
            if (connection)
                connection->abort();
        });
        return true;
    }
    // A responder can be moved but not copied; the shared pointer keeps it alive until the timer
    // fires.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    const Fault chosen = *fault;
    QTimer::singleShot(chosen.delayMs, this, [this, responder, connection, chosen, answerNow, method, path,
                                              recordIndex] {
        // The client may have given up while the answer was held back.
        if (!connection || connection->state() != QAbstractSocket::ConnectedState)
            return;
        // A fault that sets only a delay falls through to the real answer. The backend is called
        // at this point, after the wait, so a request abandoned during the delay has no effect on
        // the store.
        send(*responder, chosen.status || chosen.emptyBody || chosen.nonJson || chosen.hasBody
                 ? faultAnswer(chosen)
                 : answerNow(),
             method, path, recordIndex);
    });
    return true;
}

void HttpFrontend::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // The base class requires this override; it answers with a bare 404 and no JSON body.
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace nuvela::backend
