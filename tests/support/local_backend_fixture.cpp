/*
 * Runs a backend program as a child process and talks to it over blocking HTTP. start() launches
 * it and reads its console until a line names the port; after that send() and sendRaw() open one
 * connection per request and readReply() parses the answer. Console lines gather in one list
 * shared by start(), consoleOutput() and otpFor(), with a cursor marking how far the sign-in codes
 * are used up. A failed start leaves the port at 0 and the reason in m_error instead of throwing,
 * so isRunning() should be checked first.
 */
#include "local_backend_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QHostAddress>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <sys/prctl.h>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::test {

namespace {

// Only arrays and objects keep their content: any other value, null included, turns into an empty
// object and is sent as {}.
QByteArray jsonText(const QJsonValue &value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// Reads one HTTP answer: the status line, the headers and Content-Length bytes
// (or everything up to the close when there is no length).
BackendReply readReply(QTcpSocket &socket, QDeadlineTimer deadline)
{
    BackendReply reply;
    QByteArray data;
    // Both stay at -1 until known: headerEnd until the blank line has arrived, length for as long
    // as no Content-Length is found.
    qsizetype headerEnd = -1;
    qint64 length = -1;
    for (;;) {
        data += socket.readAll();
        if (headerEnd < 0 && (headerEnd = data.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = data.left(headerEnd).split('\n');
            const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
            // The second word of the status line: "HTTP/1.1 200 OK" gives 200, a line of one word
            // gives 0.
            reply.status = statusLine.size() > 1 ? statusLine.at(1).toInt() : 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines.at(i).indexOf(':');
                if (colon > 0)
                    reply.headers.append({lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed()});
            }
            const QByteArray lengthText = reply.header("content-length");
            length = lengthText.isEmpty() ? -1 : lengthText.toLongLong();
        }
        // The 4 is the blank line's own bytes: with headerEnd at 100 and a length of 20, the
        // answer is complete at 124 bytes.
        if (headerEnd >= 0 && length >= 0 && data.size() - headerEnd - 4 >= length)
            break;
        // After a close, bytes may still sit in the socket's buffer, so the loop ends only once
        // those are read too. This is also the normal end of an answer without a length.
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
            break;
        // Checked after the two normal endings, so an answer that is complete at the last moment
        // still counts. When the headers did arrive, the reply carries their status and the
        // partial body along with this error.
        if (deadline.hasExpired()) {
            reply.error = u"no complete answer in time"_s;
            break;
        }
        socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    if (headerEnd < 0) {
        reply.status = 0;
        if (reply.error.isEmpty())
            reply.error = u"the connection closed without an answer"_s;
        return reply;
    }
    // A length of -1 makes mid() take everything to the end; otherwise bytes beyond the announced
    // length are dropped.
    reply.body = data.mid(headerEnd + 4, length >= 0 ? length : -1);
    return reply;
}

} // namespace

// The first header of that name wins, in any letter case; a missing header gives the same empty
// result as an empty one.
QByteArray BackendReply::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Gives an empty object for a body that is not JSON, and also for a JSON array; isJson() tells
// whether the body parsed.
QJsonObject BackendReply::json() const
{
    return QJsonDocument::fromJson(body).object();
}

bool BackendReply::isJson() const
{
    QJsonParseError error;
    QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError;
}

LocalBackend::LocalBackend() : LocalBackend(Options{}) { }

LocalBackend::LocalBackend(Options options)
{
    start(options);
}

LocalBackend::~LocalBackend()
{
    // Asks the process to end and kills it after three seconds. This runs before the members are
    // destroyed, so the process is stopped before its temporary directory is removed.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }
}

void LocalBackend::start(const Options &options)
{
    const QString program = qEnvironmentVariable("NUVELA_LOCAL_BACKEND");
    if (program.isEmpty()) {
        m_error = u"NUVELA_LOCAL_BACKEND is not set"_s;
        return;
    }
    m_dir = std::make_unique<QTemporaryDir>();
    m_dataFile = options.dataFile.isEmpty() ? m_dir->filePath(u"backend.sqlite"_s) : options.dataFile;
    QStringList arguments{u"--port"_s, u"0"_s, u"--data"_s, m_dataFile, u"--quiet"_s, u"--demo-otp"_s, options.demoOtp};
    if (options.testControls)
        arguments << u"--test-controls"_s;
    if (!options.seedDir.isEmpty())
        arguments << u"--seed-dir"_s << options.seedDir;
    arguments << options.extraArguments;

    m_process = std::make_unique<QProcess>();
    // Errors go straight to the test's own error output; standard output stays with QProcess, for
    // readConsole() to pick up.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The backend ends with the test even when the test dies, so a crashed
    // test leaves no server holding the test runner's output open.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(10000)) {
        m_error = u"cannot start "_s + program + u": "_s + m_process->errorString();
        return;
    }
    static const QRegularExpression listening(u"^listening on port (\\d+)$"_s);
    const QDeadlineTimer deadline(20000);
    // Each pass scans all lines so far, then waits for more. Port 0 was passed on the command
    // line, so the real port is known only from this output. A process that exits early ends the
    // wait at once instead of using up the 20 seconds.
    while (m_port == 0) {
        for (const QString &line : std::as_const(m_lines)) {
            const auto match = listening.match(line);
            if (match.hasMatch())
                m_port = quint16(match.captured(1).toUInt());
        }
        if (m_port)
            break;
        if (m_process->state() == QProcess::NotRunning || deadline.hasExpired()) {
            m_error = u"the backend did not start (exit code %1)"_s.arg(m_process->exitCode());
            return;
        }
        readConsole(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

bool LocalBackend::isRunning() const
{
    return m_port != 0 && m_process && m_process->state() == QProcess::Running;
}

QString LocalBackend::siteUrl() const
{
    return u"http://127.0.0.1:%1"_s.arg(m_port);
}

QString LocalBackend::apiUrl() const
{
    return siteUrl() + u"/wp-json/nuvela/v1"_s;
}

// Moves finished console lines into m_lines, and waits up to waitMs only when nothing is there
// yet. A line that arrives in pieces stays in m_pending until its newline comes, so the patterns
// never see half a line.
void LocalBackend::readConsole(int waitMs)
{
    if (!m_process)
        return;
    QByteArray data = m_process->readAllStandardOutput();
    if (data.isEmpty() && m_process->waitForReadyRead(waitMs))
        data = m_process->readAllStandardOutput();
    m_pending += data;
    qsizetype newline;
    while ((newline = m_pending.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_pending.left(newline)).trimmed());
        m_pending.remove(0, newline + 1);
    }
}

QString LocalBackend::consoleOutput()
{
    readConsole(0);
    return m_lines.join(u'\n');
}

// Waits for a code printed for this phone, which must match the console's text exactly. A line
// "[otp] 0500 owner: 123456" gives 123456 for the phone 0500. When several lines match, the newest
// wins. The result is empty on timeout or when the backend has stopped.
QString LocalBackend::otpFor(const QString &phone, int timeoutMs)
{
    static const QRegularExpression otpLine(u"^\\[otp\\] (\\S+) (\\S+): (\\d{6})$"_s);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        readConsole(0);
        QString code;
        for (qsizetype i = m_otpCursor; i < m_lines.size(); ++i) {
            const auto match = otpLine.match(m_lines.at(i));
            if (match.hasMatch() && match.captured(1) == phone)
                code = match.captured(3);
        }
        if (!code.isEmpty()) {
            // Passes every line read so far, other phones' codes included, so a later call returns
            // only a code printed after this one.
            m_otpCursor = m_lines.size();
            return code;
        }
        if (deadline.hasExpired() || !isRunning())
            return {};
        readConsole(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

// Requests a code, reads it from the console and verifies it, returning the verification's JSON. A
// failure at any of the steps gives an empty object.
QJsonObject LocalBackend::signIn(const QString &phone, const QString &userType)
{
    const BackendReply requested =
        send("POST", u"/auth/request-otp"_s, QJsonObject{{u"phone"_s, phone}, {u"user_type"_s, userType}});
    if (requested.status != 200)
        return {};
    const QString code = otpFor(phone);
    if (code.isEmpty())
        return {};
    const BackendReply verified =
        send("POST", u"/auth/verify-otp"_s,
             QJsonObject{
                 {u"phone"_s, phone}, {u"user_type"_s, userType}, {u"otp"_s, code}, {u"device_type"_s, u"windows"_s}});
    return verified.status == 200 ? verified.json() : QJsonObject();
}

// An undefined body sends no content and no Content-Type, while a null one is sent as {}.
BackendReply LocalBackend::send(const QByteArray &method, const QString &path, const QJsonValue &body,
                                const QString &token, int timeoutMs) const
{
    QList<QPair<QByteArray, QByteArray>> headers{{"Accept", "application/json"}};
    if (!body.isUndefined())
        headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    if (!token.isEmpty())
        headers.append({QByteArray("Authorization"), "Bearer " + token.toUtf8()});
    return sendRaw(method, path, body.isUndefined() ? QByteArray() : jsonText(body), headers, timeoutMs);
}

BackendReply LocalBackend::sendRaw(const QByteArray &method, const QString &path, const QByteArray &body,
                                   const QList<QPair<QByteArray, QByteArray>> &headers, int timeoutMs) const
{
    // One deadline covers connecting, writing and reading together, so a slow connection leaves
    // less time for the answer.
    const QDeadlineTimer deadline(timeoutMs);
    // A path such as /auth/request-otp gets the API prefix; those already under /wp-json/ or
    // /__test/ go out unchanged.
    const QString target =
        path.startsWith(u"/wp-json/"_s) || path.startsWith(u"/__test/"_s) ? path : u"/wp-json/nuvela/v1"_s + path;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
        BackendReply failed;
        failed.error = socket.errorString();
        return failed;
    }
    QByteArray request = method + ' ' + target.toUtf8() + " HTTP/1.1\r\n";
    request += "Host: 127.0.0.1:" + QByteArray::number(m_port) + "\r\n";
    // Asks the server to close after answering, which is how readReply() finds the end of a body
    // without a length.
    request += "Connection: close\r\n";
    for (const auto &[name, value] : headers)
        request += name + ": " + value + "\r\n";
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket.write(request);
    socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())));
    BackendReply reply = readReply(socket, deadline);
    socket.abort();
    return reply;
}

bool LocalBackend::setFault(const BackendFault &fault)
{
    QJsonObject spec{{u"path_prefix"_s, fault.pathPrefix},
                     {u"method"_s, fault.method},
                     {u"status"_s, fault.status},
                     {u"delay_ms"_s, fault.delayMs},
                     {u"empty_body"_s, fault.emptyBody},
                     {u"non_json"_s, fault.nonJson},
                     {u"close_connection"_s, fault.closeConnection},
                     {u"truncated"_s, fault.truncated},
                     {u"times"_s, fault.times}};
    // The body is left out of the request unless the fault sets one, so "no body given" stays
    // distinct from an empty object or text.
    if (!fault.body.isUndefined() && !fault.body.isNull())
        spec.insert(u"body"_s, fault.body);
    return send("POST", u"/__test/fault"_s, spec).status == 200;
}

// A failed request also gives an empty array, the same as an empty record.
QJsonArray LocalBackend::requests() const
{
    return send("GET", u"/__test/requests"_s).json().value(u"requests"_s).toArray();
}

QList<QJsonObject> LocalBackend::requestsTo(const QString &method, const QString &path) const
{
    // The backend picks them out: the whole record runs to thousands of
    // requests, and tests ask for it while they wait.
    const QString query = u"?method="_s + QString::fromLatin1(QUrl::toPercentEncoding(method)) + u"&path="_s
        + QString::fromLatin1(QUrl::toPercentEncoding(u"/wp-json/nuvela/v1"_s + path));
    QList<QJsonObject> out;
    for (const QJsonValue &request : send("GET", u"/__test/requests"_s + query).json().value(u"requests"_s).toArray()) {
        const QJsonObject o = request.toObject();
        // Compared again here, so the result holds exact matches only, whatever the backend's own
        // filter lets through.
        if (o.value(u"method"_s).toString() == method
            && o.value(u"path"_s).toString() == u"/wp-json/nuvela/v1"_s + path)
            out.append(o);
    }
    return out;
}

bool LocalBackend::reset(bool keepData)
{
    // Takes in what the console has already printed and moves the cursor past it, so otpFor() does
    // not return a code from before the reset.
    readConsole(0);
    m_otpCursor = m_lines.size();
    return send("POST", u"/__test/reset"_s, QJsonObject{{u"keep_data"_s, keepData}}).status == 200;
}

bool LocalBackend::advanceClock(qint64 seconds)
{
    return send("POST", u"/__test/clock"_s, QJsonObject{{u"advance_seconds"_s, seconds}}).status == 200;
}

} // namespace nuvela::test
