#include "services/api/api_core.h"
#include "utils/log_categories.h"

#include "services/api/secure_reply_address.h"
#include "services/shell/app_log_service.h"
#include "services/shell/local_error_log.h"
#include "utils/application_end.h"
#include "utils/clock.h"
#include "utils/json_readers.h"
#include "utils/signal_wait.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <coroutine>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace {

constexpr std::chrono::milliseconds kDefaultLimit = 15s;
constexpr qint64 kProactiveRefreshWindowMs = 90'000;
constexpr std::chrono::milliseconds kRetryWaits[] = {600ms, 1500ms, 3500ms};
constexpr int kMaxRetries = 3;

const QString kNamespace = u"/wp-json/nuvela/v1"_s;
const QString kRetryAttempts = u"_retryAttempts"_s;
// Set on a request that follows its own redirects (a report download).
const QString kReturnRedirects = u"_returnRedirects"_s;
// Marks a request resent after a refresh: a second refusal is reported as
// it is, so one refused request never starts a chain of refreshes.
const QString kResentAfterRefresh = u"_resentAfterRefresh"_s;

// Header names and values every request carries, shared instead of copied.
const QByteArray kContentTypeHeader = QByteArrayLiteral("Content-Type");
const QByteArray kAcceptHeader = QByteArrayLiteral("Accept");
const QByteArray kAuthorizationHeader = QByteArrayLiteral("Authorization");
const QByteArray kJsonType = QByteArrayLiteral("application/json");

const QString kSessionExpiredText = u"תוקף ההתחברות פג. אנא התחבר/י מחדש."_s;
const QString kNoPermissionText = u"אין הרשאה. נסה/י להתחבר מחדש."_s;
const QString kCommunicationText = u"שגיאה בתקשורת עם השרת"_s;
const QString kGenericText = u"שגיאה"_s;

// The base address, made once for each site address set rather than at
// every request.
QString baseFor(QString site)
{
    while (site.endsWith(u'/'))
        site.chop(1);
    return site + kNamespace;
}

QString &baseUrlSetting()
{
    static QString base = baseFor(QStringLiteral(NUVELA_SITE_URL));
    return base;
}

// ---- headers -------------------------------------------------------------

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasHeader(const ApiRequest &request, const QByteArray &name)
{
    for (const auto &h : request.headers)
        if (sameName(h.first, name))
            return true;
    return false;
}

void removeHeader(ApiRequest &request, const QByteArray &name)
{
    request.headers.removeIf([&](const auto &h) { return sameName(h.first, name); });
}

void setHeader(ApiRequest &request, const QByteArray &name, const QByteArray &value)
{
    removeHeader(request, name);
    request.headers.append(qMakePair(name, value));
}

// ---- JSON text forms for breadcrumbs -------------------------------------

const QStringList &sensitiveKeyParts()
{
    static const QStringList parts = {
        u"password"_s, u"token"_s, u"secret"_s, u"pin"_s, u"otp"_s, u"device_key"_s, u"id_number"_s, u"personal_id"_s,
    };
    return parts;
}

bool isSensitiveKey(const QString &key)
{
    const QString lower = key.toLower();
    for (const QString &part : sensitiveKeyParts())
        if (lower.contains(part))
            return true;
    return false;
}

// The first `n` characters followed by "…" when longer (never splitting a
// surrogate pair).
QString cut(const QString &text, qsizetype n)
{
    if (text.size() <= n)
        return text;
    qsizetype end = n;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + u'…';
}

QString numberText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 9.0e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString redactedText(const QJsonObject &object);

// The text form of a value; objects (at any depth) in their redacted form.
QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return u"null"_s;
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double:
        return numberText(value.toDouble());
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QStringList items;
        for (const QJsonValue &item : value.toArray())
            items.append(textForm(item));
        return u'[' + items.join(u", "_s) + u']';
    }
    case QJsonValue::Object:
        return redactedText(value.toObject());
    }
    return {};
}

// "{key: value, …}" with secret-looking keys replaced by "[REDACTED]" and
// long values cut to 100 characters.
QString redactedText(const QJsonObject &object)
{
    QStringList entries;
    for (auto it = object.begin(); it != object.end(); ++it) {
        QString shown;
        if (isSensitiveKey(it.key())) {
            shown = u"[REDACTED]"_s;
        } else {
            const QJsonValue value = it.value();
            const QString text = (value.isNull() || value.isUndefined()) ? QString() : textForm(value);
            shown = text.size() > 100 ? cut(text, 100) : textForm(value);
        }
        entries.append(it.key() + u": "_s + shown);
    }
    return u'{' + entries.join(u", "_s) + u'}';
}

// A reply body for a failure breadcrumb: objects redacted, and a plain text
// that names a secret-looking key kept out altogether.
QString replyBodyText(const QJsonValue &body, const QByteArray &raw)
{
    if (body.isString() || body.isUndefined()) {
        const QString text = body.isString() ? body.toString() : QString::fromUtf8(raw);
        const QString lower = text.toLower();
        for (const QString &part : sensitiveKeyParts())
            if (lower.contains(part))
                return u"[REDACTED]"_s;
        return cut(text, 200);
    }
    return cut(textForm(body), 200);
}

QString requestBodyText(const ApiRequest &request)
{
    if (request.form) {
        return u"[FormData fields="_s + QString::number(request.form->textCount()) + u" files="_s
            + QString::number(request.form->fileCount()) + u']';
    }
    if (request.json->isObject())
        return cut(redactedText(request.json->toObject()), 300);
    return cut(textForm(*request.json), 200);
}

QByteArray jsonBytes(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// The reply body decoded: JSON when it parses (scalars included), else the
// text itself; Undefined when there is no body.
QJsonValue decodeBody(const QByteArray &raw)
{
    if (raw.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    QJsonParseError error{};
    // An object or an array (nearly every reply) is read where it lies; only
    // a bare scalar, which the document reader does not take, is wrapped.
    const qsizetype first = std::find_if_not(raw.cbegin(), raw.cend(),
                                             [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; })
        - raw.cbegin();
    if (first < raw.size() && (raw.at(first) == '{' || raw.at(first) == '[')) {
        const QJsonDocument doc = QJsonDocument::fromJson(raw, &error);
        if (error.error == QJsonParseError::NoError)
            return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        return QJsonValue(QString::fromUtf8(raw));
    }
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[" + raw + "]"), &error);
    if (error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1)
        return doc.array().at(0);
    return QJsonValue(QString::fromUtf8(raw));
}

// The path or address as the method gave it, without any query (which may
// carry a signature or a token), for breadcrumbs and the local log.
QString shownPath(const QString &path)
{
    const qsizetype query = path.indexOf(u'?');
    return query < 0 ? path : path.left(query);
}

bool isAbsoluteAddress(const QString &path)
{
    return path.startsWith(u"https://"_s, Qt::CaseInsensitive) || path.startsWith(u"http://"_s, Qt::CaseInsensitive);
}

QUrl requestUrl(const ApiRequest &request)
{
    const bool absolute = request.absoluteUrl || isAbsoluteAddress(request.path);
    QUrl url(absolute ? request.path : ApiCore::baseUrl() + request.path, QUrl::TolerantMode);
    if (!request.query.isEmpty()) {
        QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
        for (const auto &item : request.query) {
            if (!query.isEmpty())
                query += '&';
            query += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
        }
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    }
    return url;
}

TransportFailureKind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return TransportFailureKind::badCertificate;
    case QNetworkReply::OperationCanceledError:
        return TransportFailureKind::cancel;
    case QNetworkReply::TimeoutError:
        return TransportFailureKind::connectionTimeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return TransportFailureKind::connectionError;
    default:
        return TransportFailureKind::unknown;
    }
}

bool isRetried(const TransportFailure &failure)
{
    switch (failure.kind) {
    case TransportFailureKind::connectionTimeout:
    case TransportFailureKind::sendTimeout:
    case TransportFailureKind::receiveTimeout:
    case TransportFailureKind::connectionError:
        return true;
    case TransportFailureKind::badResponse: {
        const int status = failure.replyStatus.value_or(0);
        return status == 502 || status == 503 || status == 504;
    }
    default:
        return false;
    }
}

TransportFailure abandonedFailure(const ApiRequest &request)
{
    TransportFailure failure(TransportFailureKind::cancel, request,
                             u"The request was cancelled: its client was closed"_s);
    failure.abandoned = true;
    return failure;
}

QString demangledName(const std::type_info &type)
{
    int status = 0;
    char *name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString text = QString::fromUtf8(status == 0 && name ? name : type.name());
    std::free(name);
    return text;
}

// ---- the local error log entry --------------------------------------------

QCoro::Task<> writeLocalApiErrorLog(std::exception_ptr error, TransportFailure failure)
{
    if (failure.replyStatus == 403)
        co_return;
    const QString head = QString::fromUtf8(failure.verb) + u' ' + shownPath(failure.path) + u" → "_s
        + (failure.replyStatus ? QString::number(*failure.replyStatus) : transportFailureKindName(failure.kind));

    QString message;
    std::optional<QString> code;
    try {
        std::rethrow_exception(error);
    } catch (const NuvelaApiException &e) {
        QString detail = e.message();
        if (failure.replyBody.isObject()) {
            const std::optional<QString> server = safeString(failure.replyBody.toObject().value(u"message"_s));
            if (server && !server->isEmpty() && *server != e.message())
                detail = e.message() + u" [server: "_s + *server + u']';
        }
        message = head + u" — "_s + detail;
        code = e.code;
    } catch (...) {
        message = head + u" — "_s + errorText(std::current_exception()).remove(u"Exception: "_s);
    }

    try {
        co_await LocalErrorLog::record(u"api"_s, message, code);
    } catch (const std::exception &e) {
        qCWarning(lcApi).noquote()
            << u"[api/errorInterceptor] LocalErrorLog.record itself failed — error not added to device log: "_s
                + errorText(e);
    } catch (...) {
        qCWarning(lcApi).noquote()
            << u"[api/errorInterceptor] LocalErrorLog.record itself failed — error not added to device log: unknown error"_s;
    }
}

void scheduleLocalApiErrorLog(std::exception_ptr error, const TransportFailure &failure)
{
    QObject *context = QCoreApplication::instance();
    if (!context)
        return;
    QMetaObject::invokeMethod(
        context, [error, failure] { writeLocalApiErrorLog(error, failure); }, Qt::QueuedConnection);
}

// ---- one HTTP exchange ------------------------------------------------------

// Watches one reply through its three phases (connect, send, receive), each
// with its own limit, on the Clock's timers.
class Exchange : public QObject {
    Q_OBJECT
public:
    Exchange(QNetworkReply *reply, ApiCore::TimeLimits limits, bool hasBody, bool followsRedirects)
        : m_reply(reply),
          m_limits(limits),
          m_hasBody(hasBody)
    {
        m_watchdog = Clock::instance().createTimer(this);
        connect(m_watchdog, &ClockTimer::timeout, this, &Exchange::onWatchdog);
        connect(reply, &QNetworkReply::requestSent, this, &Exchange::connected);
        // Upload progress moves only a request that sends a body on.
        if (hasBody)
            connect(reply, &QNetworkReply::uploadProgress, this, &Exchange::onUploadProgress);
        connect(reply, &QNetworkReply::metaDataChanged, this, &Exchange::onDownloadActivity);
        connect(reply, &QNetworkReply::readyRead, this, &Exchange::onDownloadActivity);
        connect(reply, &QNetworkReply::downloadProgress, this, &Exchange::onDownloadActivity);
        // A certificate is met only over https, at the first address or at
        // one a followed redirect leads to; a reply that is not told to
        // follow its redirects is never redirected.
        if (followsRedirects || reply->url().scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0)
            connect(reply, &QNetworkReply::sslErrors, this, [this] { m_sslFailed = true; });
        if (followsRedirects) {
            connect(reply, &QNetworkReply::redirected, this, [this](const QUrl &url) {
                if (ApiCore::isAllowedAddress(url)) {
                    Q_EMIT m_reply->redirectAllowed();
                } else {
                    m_redirectRefused = true;
                    abortReply();
                }
            });
        }
        connect(reply, &QNetworkReply::finished, this, &Exchange::onFinished);
        m_watchdog->start(m_limits.connect, false);
        if (reply->isFinished())
            onFinished();
    }

    // Aborts on the next event-loop pass: the client was destroyed.
    void abandon()
    {
        m_abandoned = true;
        QMetaObject::invokeMethod(
            this, [this] { abortReply(); }, Qt::QueuedConnection);
    }

    // co_await: resumes once the reply has finished (at once if it has).
    auto operator co_await()
    {
        struct Awaiter {
            Exchange *exchange;
            bool await_ready() const noexcept { return exchange->m_done; }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { exchange->m_waiter = waiter; }
            void await_resume() const noexcept { }
        };
        return Awaiter{this};
    }

    QNetworkReply *reply() const { return m_reply; }
    bool isDone() const { return m_done; }
    bool abandoned() const { return m_abandoned; }
    bool sslFailed() const { return m_sslFailed; }
    bool redirectRefused() const { return m_redirectRefused; }
    std::optional<TransportFailureKind> timedOut() const { return m_timedOut; }

private:
    enum class Phase { connecting, sending, receiving, finished };

    std::chrono::milliseconds limitOf(Phase phase) const
    {
        return phase == Phase::sending ? m_limits.send : m_limits.receive;
    }
    // Progress in the send or receive phase starts its limit again: the
    // phase's time counts from the last progress. The watchdog is moved only
    // when the phase changes; within a phase the time of the progress is
    // noted, and a watchdog that falls due before the limit has passed since
    // then waits out the rest (a reply's signals come in bursts, and each
    // would otherwise set the timer again).
    void enter(Phase phase)
    {
        m_activeSinceMs = Clock::instance().steadyMs();
        if (phase == m_phase)
            return;
        m_phase = phase;
        m_watchdog->start(limitOf(phase), false);
    }
    void connected()
    {
        if (m_phase == Phase::connecting)
            enter(m_hasBody ? Phase::sending : Phase::receiving);
    }
    void onUploadProgress(qint64 sent, qint64 total)
    {
        if (m_phase == Phase::connecting && sent > 0)
            connected();
        if (m_phase != Phase::sending)
            return;
        if (total > 0 && sent >= total)
            enter(Phase::receiving);
        else if (sent > 0)
            enter(Phase::sending); // progress: the send limit starts again
    }
    void onDownloadActivity()
    {
        if (m_phase == Phase::finished)
            return;
        // Reply bytes mean the connection and the upload are behind us.
        enter(Phase::receiving);
    }
    void onWatchdog()
    {
        if (m_phase == Phase::finished)
            return;
        if (m_phase != Phase::connecting) {
            const qint64 limit = limitOf(m_phase).count();
            const qint64 left = std::min(limit, m_activeSinceMs + limit - Clock::instance().steadyMs());
            if (left > 0) {
                m_watchdog->start(std::chrono::milliseconds(left), false);
                return;
            }
        }
        switch (m_phase) {
        case Phase::connecting:
            m_timedOut = TransportFailureKind::connectionTimeout;
            break;
        case Phase::sending:
            m_timedOut = TransportFailureKind::sendTimeout;
            break;
        default:
            m_timedOut = TransportFailureKind::receiveTimeout;
            break;
        }
        abortReply();
    }
    void onFinished()
    {
        if (m_done)
            return;
        m_phase = Phase::finished;
        m_watchdog->stop();
        m_done = true;
        const std::coroutine_handle<> waiter = std::exchange(m_waiter, {});
        if (!waiter)
            return;
        // A reply this watcher ended itself resumes the request on the next
        // event-loop pass, out of the timer or the abort that ended it.
        if (m_aborted) {
            QMetaObject::invokeMethod(
                this, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
            return;
        }
        // Otherwise the request goes on at once, within the reply's end, as a
        // wait on the reply itself would; it may delete this watcher, so
        // nothing of it is touched after.
        waiter.resume();
    }
    void abortReply()
    {
        m_aborted = true;
        m_reply->abort();
    }

    QNetworkReply *m_reply;
    ApiCore::TimeLimits m_limits;
    bool m_hasBody;
    ClockTimer *m_watchdog = nullptr;
    Phase m_phase = Phase::connecting;
    qint64 m_activeSinceMs = 0; // the last progress in the send or receive phase
    std::optional<TransportFailureKind> m_timedOut;
    bool m_sslFailed = false;
    bool m_redirectRefused = false;
    bool m_abandoned = false;
    bool m_done = false;
    bool m_aborted = false; // the reply was aborted here
    std::coroutine_handle<> m_waiter; // the request waiting for the reply's end
};

// The shared token refresh: one runs at a time per client.
class PendingRefresh : public QObject {
    Q_OBJECT
public:
    bool done = false;
    std::optional<QString> token;
Q_SIGNALS:
    void finished();
};

} // namespace

// ---- the shared state ---------------------------------------------------------

struct ApiCore::Private {
    ApiCore *owner = nullptr; // null once the instance is destroyed
    // The cookies the backend gave this client, sent back with its own
    // requests only (made at the first cookie).
    std::unique_ptr<QNetworkCookieJar> cookies;
    std::optional<QString> token;
    std::optional<QDateTime> expiresAt;
    bool authFailureReported = false;
    std::shared_ptr<PendingRefresh> refreshInFlight;
    QList<QPointer<Exchange>> inFlight;

    void setToken(const QString &value, std::optional<QDateTime> expiry)
    {
        token = value;
        expiresAt = std::move(expiry);
        authFailureReported = false;
    }

    // The Authorization value for the token, made again only when the
    // token changes (a call names its token each time).
    QByteArray bearer()
    {
        if (!bearerToken || *bearerToken != *token) {
            bearerToken = token;
            bearerValue = "Bearer " + token->toUtf8();
        }
        return bearerValue;
    }
    std::optional<QString> bearerToken;
    QByteArray bearerValue;

    bool needsProactiveRefresh() const
    {
        return token && expiresAt
            && expiresAt->toMSecsSinceEpoch() - Clock::instance().nowMs() < kProactiveRefreshWindowMs;
    }

    static QCoro::Task<ApiReply> sendRequest(std::shared_ptr<Private> self, ApiRequest request);
    static QCoro::Task<ApiReply> pass(std::shared_ptr<Private> self, std::shared_ptr<ApiRequest> request);
    static QCoro::Task<ApiReply> exchange(std::shared_ptr<Private> self, std::shared_ptr<ApiRequest> request);
    static QCoro::Task<std::optional<QString>> sharedRefresh(std::shared_ptr<Private> self);
    static QCoro::Task<> reportAuthFailure(std::shared_ptr<Private> self);
};

namespace {

void breadcrumb(QVariantMap data)
{
    AppLogService::instance().addBreadcrumb(u"api"_s, data);
}

// The verb as text; the usual ones are shared, not converted each time.
QString verbText(const QByteArray &verb)
{
    static const std::pair<QByteArrayView, QString> kVerbs[] = {
        {"GET", u"GET"_s}, {"POST", u"POST"_s}, {"PUT", u"PUT"_s}, {"PATCH", u"PATCH"_s}, {"DELETE", u"DELETE"_s}};
    for (const auto &[bytes, text] : kVerbs)
        if (verb == bytes)
            return text;
    return QString::fromUtf8(verb);
}

QVariantMap breadcrumbBase(const ApiRequest &request, const QString &phase)
{
    return {{u"phase"_s, phase}, {u"method"_s, verbText(request.verb)}, {u"url"_s, shownPath(request.path)}};
}

// The breadcrumbs every request leaves, their data made only if they are read.
void requestBreadcrumb(const ApiRequest &request)
{
    AppLogService::instance().addDeferredBreadcrumb(u"api"_s,
                                                    [method = verbText(request.verb), url = shownPath(request.path),
                                                     hasBody = request.json.has_value() || request.form.has_value()] {
                                                        return QVariantMap{{u"phase"_s, u"request"_s},
                                                                           {u"method"_s, method},
                                                                           {u"url"_s, url},
                                                                           {u"has_body"_s, hasBody}};
                                                    });
}

void responseBreadcrumb(const ApiRequest &request, int status, qint64 startedAtMs)
{
    AppLogService::instance().addDeferredBreadcrumb(u"api"_s,
                                                    [method = verbText(request.verb), url = shownPath(request.path),
                                                     status, duration = Clock::instance().nowMs() - startedAtMs] {
                                                        return QVariantMap{{u"phase"_s, u"response"_s},
                                                                           {u"method"_s, method},
                                                                           {u"url"_s, url},
                                                                           {u"status"_s, status},
                                                                           {u"duration_ms"_s, duration}};
                                                    });
}

// The time since the pass began, `startedAtMs` on the Clock.
void addDuration(QVariantMap &data, qint64 startedAtMs)
{
    data.insert(u"duration_ms"_s, Clock::instance().nowMs() - startedAtMs);
}

void failureBreadcrumb(const TransportFailure &failure, const ApiRequest &request, qint64 startedAtMs)
{
    QVariantMap data = breadcrumbBase(request, u"error"_s);
    data.insert(u"status"_s, failure.replyStatus.value_or(0));
    data.insert(u"type"_s, QString(u"TransportFailureKind."_s + transportFailureKindName(failure.kind)));
    addDuration(data, startedAtMs);
    if (failure.hasReply() && !failure.replyRaw.isEmpty()) {
        try {
            data.insert(u"response_body"_s, replyBodyText(failure.replyBody, failure.replyRaw));
        } catch (const std::exception &e) {
            qCDebug(lcApi).noquote() << u"[api/errorInterceptor] could not stringify response body for breadcrumb: "_s
                    + errorText(e);
        }
    }
    if (request.json || request.form) {
        try {
            data.insert(u"request_body"_s, requestBodyText(request));
        } catch (const std::exception &e) {
            qCDebug(lcApi).noquote() << u"[api/errorInterceptor] could not sanitize request body for breadcrumb: "_s
                    + errorText(e);
        }
    }
    breadcrumb(data);
}

} // namespace

QCoro::Task<ApiReply> ApiCore::Private::sendRequest(std::shared_ptr<Private> self, ApiRequest request)
{
    if (request.form)
        request.form->readFiles();
    if (!hasHeader(request, kContentTypeHeader))
        request.headers.append(qMakePair(kContentTypeHeader, kJsonType));
    if (!hasHeader(request, kAcceptHeader))
        request.headers.append(qMakePair(kAcceptHeader, kJsonType));

    auto shared = std::make_shared<ApiRequest>(std::move(request));
    ApiReply reply = co_await pass(self, shared);
    if (shared->typedObject && !shared->rawBytes && !reply.body.isUndefined() && !reply.body.isNull()
        && !reply.body.isObject()) {
        throw TransportFailure(TransportFailureKind::unknown, *shared, u"The reply is not a JSON object"_s);
    }
    co_return reply;
}

QCoro::Task<ApiReply> ApiCore::Private::pass(std::shared_ptr<Private> self, std::shared_ptr<ApiRequest> request)
{
    // Stage 1, request side. A resend or a retry is a pass of its own, timed from its own start.
    const qint64 startedAtMs = Clock::instance().nowMs();
    requestBreadcrumb(*request);

    // Stage 2, authorisation.
    if (request->form)
        removeHeader(*request, "Content-Type");
    if (!request->path.contains(u"/auth/refresh"_s) && self->needsProactiveRefresh()) {
        const std::optional<QString> fresh = co_await sharedRefresh(self);
        if (!self->owner)
            throw abandonedFailure(*request);
        if (fresh)
            self->setToken(*fresh, self->expiresAt);
    }
    if (!request->withoutAuthorization && self->token && !hasHeader(*request, kAuthorizationHeader))
        request->headers.append(qMakePair(kAuthorizationHeader, self->bearer()));

    std::optional<TransportFailure> failure;
    try {
        ApiReply reply = co_await exchange(self, request);
        responseBreadcrumb(*request, reply.status, startedAtMs);
        co_return reply;
    } catch (const TransportFailure &f) {
        failure = f;
    }

    // Stage 1, failure side.
    failureBreadcrumb(*failure, *request, startedAtMs);
    if (failure->abandoned || !self->owner)
        throw abandonedFailure(*request);

    // Stage 3, refused request (a request that carries no token has none to refresh).
    if (failure->replyStatus == 401 && !request->withoutAuthorization) {
        if (request->extras.contains(kResentAfterRefresh))
            throw *failure;
        if (request->path.contains(u"/auth/refresh"_s)) {
            co_await reportAuthFailure(self);
            throw *failure;
        }
        const std::optional<QString> fresh = co_await sharedRefresh(self);
        if (!self->owner)
            throw abandonedFailure(*request);
        if (!fresh) {
            co_await reportAuthFailure(self);
            throw *failure;
        }
        self->setToken(*fresh, std::nullopt);
        setHeader(*request, "Authorization", QByteArray("Bearer " + fresh->toUtf8()));
        request->extras.insert(kResentAfterRefresh, true);
        std::optional<TransportFailure> resendFailure;
        try {
            ApiReply reply = co_await pass(self, request);
            co_return reply;
        } catch (const TransportFailure &g) {
            resendFailure = g;
        } catch (...) {
        }
        if (resendFailure)
            throw *resendFailure;
        throw *failure;
    }

    // Stage 4, retry.
    const int attempts = request->extras.value(kRetryAttempts, 0).toInt();
    if (attempts < kMaxRetries && isRetried(*failure)) {
        request->extras.insert(kRetryAttempts, attempts + 1);
        co_await Clock::instance().sleep(kRetryWaits[attempts]);
        if (!self->owner)
            throw abandonedFailure(*request);
        try {
            ApiReply reply = co_await pass(self, request);
            co_return reply;
        } catch (...) {
        }
        if (!self->owner)
            throw abandonedFailure(*request);
    }
    throw *failure;
}

QCoro::Task<ApiReply> ApiCore::Private::exchange(std::shared_ptr<Private> self, std::shared_ptr<ApiRequest> request)
{
    const ApiRequest &req = *request;
    const QUrl url = requestUrl(req);
    if (!url.isValid() || !isAllowedAddress(url)) {
        qCWarning(lcApi).noquote() << u"Refused to send a request to a non-https address"_s;
        throw TransportFailure(TransportFailureKind::unknown, req,
                               u"Requests are sent over https only (or to this machine)"_s);
    }

    QNetworkRequest netRequest(url);
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            req.followRedirects ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                : QNetworkRequest::ManualRedirectPolicy);
    netRequest.setTransferTimeout(0);
    // HTTP/1.1 only: the connect, send and receive phases are read from the
    // exchange's signals, which HTTP/1.1 gives in a known order.
    netRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto &h : req.headers)
        netRequest.setRawHeader(h.first, h.second);
    // The manager is shared; this client's cookies are sent and kept here.
    netRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    netRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (self->cookies) {
        const QList<QNetworkCookie> cookies = self->cookies->cookiesForUrl(url);
        if (!cookies.isEmpty())
            netRequest.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(cookies));
    }

    QNetworkAccessManager *network = ApiCore::threadNetwork();
    QNetworkReply *reply = nullptr;
    bool hasBody = false;
    if (req.form) {
        auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const MultipartForm::Part &part : req.form->parts()) {
            QHttpPart httpPart;
            QByteArray disposition = "form-data; name=\"" + part.name.toUtf8().replace('"', "%22") + '"';
            if (part.isFile) {
                disposition += "; filename=\"" + part.fileName.toUtf8().replace('"', "%22") + '"';
                httpPart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
                httpPart.setBody(part.fileData);
            } else {
                httpPart.setBody(part.text.toUtf8());
            }
            httpPart.setRawHeader("Content-Disposition", disposition);
            multiPart->append(httpPart);
        }
        reply = network->sendCustomRequest(netRequest, req.verb, multiPart);
        multiPart->setParent(reply);
        hasBody = true;
    } else if (req.json) {
        const QByteArray body = req.jsonText.isEmpty() ? jsonBytes(*req.json) : req.jsonText;
        hasBody = !body.isEmpty();
        reply = network->sendCustomRequest(netRequest, req.verb, body);
    } else if (req.verb == "GET") {
        reply = network->get(netRequest);
    } else {
        reply = network->sendCustomRequest(netRequest, req.verb, QByteArray());
    }

    // The watcher resumes the request within the reply's end, after its own
    // note of it; it is not needed after that and is deleted here.
    std::unique_ptr<Exchange> watch(new Exchange(reply, timeLimits(req), hasBody, req.followRedirects));
    self->inFlight.append(watch.get());
    co_await *watch;
    self->inFlight.removeAll(watch.get());
    self->inFlight.removeAll(QPointer<Exchange>());

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.toInt();
    const QByteArray raw = reply->isOpen() ? reply->readAll() : QByteArray();
    const auto given = reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
    if (!given.isEmpty()) {
        if (!self->cookies)
            self->cookies = std::make_unique<QNetworkCookieJar>();
        self->cookies->setCookiesFromUrl(given, reply->url());
    }
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorString = reply->errorString();
    reply->deleteLater();

    if (watch->abandoned() || !self->owner)
        throw abandonedFailure(req);
    if (const auto timedOut = watch->timedOut())
        throw TransportFailure(*timedOut, req,
                               u"The request timed out ("_s + transportFailureKindName(*timedOut) + u')');
    if (watch->redirectRefused())
        throw TransportFailure(TransportFailureKind::unknown, req, u"Redirect to a non-https address refused"_s);
    // A request that follows its redirects itself gets the redirect as a
    // reply: the status and, as the body, the full address it points to.
    if (req.extras.value(kReturnRedirects).toBool() && statusAttribute.isValid() && status >= 300 && status <= 399) {
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (target.isValid() && !target.isEmpty()) {
            ApiReply redirect;
            redirect.status = status;
            redirect.body = url.resolved(target).toString(QUrl::FullyEncoded);
            co_return redirect;
        }
    }
    if (statusAttribute.isValid() && (status < 200 || status > 299))
        throw TransportFailure(TransportFailureKind::badResponse, req,
                               u"The server answered with status "_s + QString::number(status), status, raw,
                               decodeBody(raw));
    if (error != QNetworkReply::NoError) {
        const TransportFailureKind kind = watch->sslFailed() ? TransportFailureKind::badCertificate : kindOf(error);
        throw TransportFailure(kind, req, errorString);
    }
    if (!statusAttribute.isValid())
        throw TransportFailure(TransportFailureKind::unknown, req, u"No HTTP status in the reply"_s);

    ApiReply result;
    result.status = status;
    result.raw = raw;
    result.body = req.rawBytes ? QJsonValue(QJsonValue::Undefined) : decodeBody(raw);
    co_return result;
}

QCoro::Task<std::optional<QString>> ApiCore::Private::sharedRefresh(std::shared_ptr<Private> self)
{
    if (std::shared_ptr<PendingRefresh> pending = self->refreshInFlight) {
        if (!pending->done)
            co_await nextSignal(pending.get(), &PendingRefresh::finished);
        // A copy: returning the shared member itself would move it away
        // from the callers still waiting.
        const std::optional<QString> token = pending->token;
        co_return token;
    }
    auto pending = std::make_shared<PendingRefresh>();
    self->refreshInFlight = pending;
    std::optional<QString> token;
    const auto hook = self->owner ? self->owner->onTokenRefresh : nullptr;
    if (hook) {
        try {
            token = co_await hook();
        } catch (...) {
            token.reset(); // a failing refresh counts as none
        }
    }
    if (token && token->isEmpty())
        token.reset();
    pending->token = token;
    pending->done = true;
    if (self->refreshInFlight == pending)
        self->refreshInFlight.reset();
    Q_EMIT pending->finished();
    co_return token;
}

QCoro::Task<> ApiCore::Private::reportAuthFailure(std::shared_ptr<Private> self)
{
    if (self->authFailureReported)
        co_return;
    self->authFailureReported = true;
    const auto hook = self->owner ? self->owner->onAuthFailure : nullptr;
    if (!hook)
        co_return;
    try {
        co_await hook();
    } catch (const std::exception &e) {
        qCWarning(lcApi).noquote() << u"Auth failure hook failed: "_s + errorText(e);
    } catch (...) {
        qCWarning(lcApi).noquote() << u"Auth failure hook failed"_s;
    }
}

// ---- ApiCore -----------------------------------------------------------------

ApiCore::ApiCore() : d(std::make_shared<Private>())
{
    d->owner = this;
}

ApiCore::~ApiCore()
{
    d->owner = nullptr;
    for (const QPointer<Exchange> &exchange : std::as_const(d->inFlight))
        if (exchange)
            exchange->abandon();
}

QString ApiCore::baseUrl()
{
    return baseUrlSetting();
}

void ApiCore::setSiteUrl(const QString &siteUrl)
{
    baseUrlSetting() = baseFor(siteUrl);
}

bool ApiCore::isAllowedAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https"_s)
        return !url.host().isEmpty();
    return scheme == u"http"_s && isLoopbackHost(url.host());
}

// The network manager every client on this thread sends through. A manager
// is costly to make and to warm up (its worker thread, a connection of its
// own to the backend, proxy look-up and TLS set-up), and a screen may make
// a client for a single call, so there is one per thread, made at the first
// request and kept: the application's thread keeps it until the
// application starts to end (its thread must be gone before the
// application is), any other thread until it finishes. What belongs to a
// caller stays the caller's: the token and headers go with each request,
// and cookies are kept by each client (the manager keeps none).
QNetworkAccessManager *ApiCore::threadNetwork()
{
    thread_local QPointer<QNetworkAccessManager> network;
    if (network)
        return network;
    network = new QNetworkAccessManager;
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QThread *thread = QThread::currentThread();
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == thread)
        deleteAsTheApplicationEnds(network);
    else
        QObject::connect(thread, &QThread::finished, network, &QObject::deleteLater);
    return network;
}

namespace {

// Whether the address has the scheme, host and port of the backend's.
bool isBackendOrigin(const QUrl &url)
{
    const QUrl backend(ApiCore::baseUrl());
    const auto port = [](const QUrl &u) { return u.port(u.scheme().toLower() == u"https"_s ? 443 : 80); };
    return url.scheme().compare(backend.scheme(), Qt::CaseInsensitive) == 0
        && url.host().compare(backend.host(), Qt::CaseInsensitive) == 0 && port(url) == port(backend);
}

} // namespace

ApiCore::TimeLimits ApiCore::timeLimits(const ApiRequest &request)
{
    const std::chrono::milliseconds sendReceive = request.sendReceiveTimeout.value_or(kDefaultLimit);
    return {kDefaultLimit, sendReceive, sendReceive};
}

void ApiCore::setAuthToken(const QString &token, std::optional<QDateTime> expiresAt)
{
    d->setToken(token, std::move(expiresAt));
}

void ApiCore::clearAuthToken()
{
    d->token.reset();
    d->expiresAt.reset();
    d->authFailureReported = false;
}

std::optional<QString> ApiCore::authToken() const
{
    return d->token;
}

bool ApiCore::tokenNeedsProactiveRefresh() const
{
    return d->needsProactiveRefresh();
}

QCoro::Task<ApiReply> ApiCore::send(ApiRequest request)
{
    return Private::sendRequest(d, std::move(request));
}

// Redirects are followed here, hop by hop: each address must be allowed
// (else "שגיאה בהורדת הדוח"), and the bearer token goes only to the
// backend's own origin, never to another host that the reply's address or
// a redirect names.
QCoro::Task<QByteArray> ApiCore::downloadPdfBytes(QString token, QString path)
{
    // Enough for a storage service's hand-over; a longer chain is refused.
    constexpr int kMaxRedirects = 5;
    setAuthToken(token);
    const QString downloadFailed = u"שגיאה בהורדת הדוח"_s;

    std::optional<TransportFailure> transportFailure;
    std::exception_ptr other;
    try {
        QUrl address = requestUrl(ApiRequest::get(path));
        for (int hop = 0; hop <= kMaxRedirects; ++hop) {
            if (!address.isValid() || !isAllowedAddress(address)) {
                qCWarning(lcApi).noquote() << u"Refused to download a report from a non-https address"_s;
                throw AppException(downloadFailed);
            }
            ApiRequest request = ApiRequest::get(hop == 0 ? path : address.toString(QUrl::FullyEncoded))
                                     .withHeader("Accept", "application/pdf")
                                     .asBytes();
            request.absoluteUrl = hop > 0 || isAbsoluteAddress(path);
            request.extras.insert(kReturnRedirects, true);
            // The session's token is for the backend alone.
            request.withoutAuthorization = !isBackendOrigin(address);
            // Only the shared state is used once the request is under way.
            ApiReply reply = co_await Private::sendRequest(d, std::move(request));
            if (reply.status < 300 || reply.status > 399)
                co_return reply.raw;
            address = QUrl(reply.body.toString(), QUrl::StrictMode);
        }
        qCWarning(lcApi).noquote() << u"A report download was redirected too many times"_s;
        throw AppException(downloadFailed);
    } catch (const TransportFailure &f) {
        transportFailure = f;
    } catch (...) {
        other = std::current_exception();
    }
    if (transportFailure)
        std::rethrow_exception(handleError(*transportFailure));
    logParseFailure(other);
    throw AppException(downloadFailed);
}

std::exception_ptr ApiCore::handleError(const TransportFailure &failure)
{
    static const QSet<QString> sessionExpired = {
        u"invalid_token"_s, u"no_token"_s, u"expired_token"_s, u"token_expired"_s, u"jwt_expired"_s, u"jwt_invalid"_s,
    };
    static const QSet<QString> noPermission = {
        u"forbidden"_s,
        u"rest_forbidden"_s,
        u"unauthorized"_s,
        u"rest_cookie_invalid_nonce"_s,
    };
    static const QSet<QString> expectedBusiness = {
        u"gps_required"_s,    u"gps_out_of_range"_s, u"gps_disabled"_s,   u"gps_timeout"_s,
        u"not_on_schedule"_s, u"consent_required"_s, u"missing_email"_s,  u"conflict"_s,
        u"duplicate"_s,       u"already_marked"_s,   u"already_exists"_s,
    };

    std::exception_ptr error;
    bool log = true;
    if (failure.hasReply() && failure.replyBody.isObject()) {
        const QJsonObject body = failure.replyBody.toObject();
        const std::optional<QString> serverMessage = safeString(body.value(u"message"_s));
        const std::optional<QString> code = safeString(body.value(u"code"_s));
        const int status = *failure.replyStatus;
        const QJsonValue dataValue = body.value(u"data"_s);
        const std::optional<QJsonObject> data =
            dataValue.isObject() ? std::optional<QJsonObject>(dataValue.toObject()) : std::nullopt;

        QString message;
        if (code && sessionExpired.contains(*code))
            message = kSessionExpiredText;
        else if (code && noPermission.contains(*code) && (status == 401 || status == 403))
            message = kNoPermissionText;
        else
            message = serverMessage.value_or(kGenericText);

        if (code && !code->isEmpty()) {
            error = std::make_exception_ptr(NuvelaApiException(message, status, *code, data));
            log = !expectedBusiness.contains(*code);
        } else if (status == 409) {
            error = std::make_exception_ptr(NuvelaApiException(message, 409, u"conflict"_s, data));
        } else if (body.contains(u"message"_s)) {
            error = std::make_exception_ptr(AppException(message));
        }
    }
    if (!error)
        error = std::make_exception_ptr(AppException(kCommunicationText));
    if (log && !failure.abandoned)
        scheduleLocalApiErrorLog(error, failure);
    return error;
}

void ApiCore::logParseFailure(const std::exception_ptr &error)
{
    QString trace = u"(no stack trace)"_s;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            trace = u"    thrown as "_s + demangledName(typeid(e));
        } catch (...) {
        }
    }
    qCDebug(lcApi).noquote() << u"Nuvela API parsing error: "_s + errorText(error) + u'\n' + trace;
}

// ---- reply shapes ------------------------------------------------------------

namespace shape {

QJsonObject object(const ApiReply &reply)
{
    if (!reply.body.isObject())
        throw ReplyShapeError(u"Expected a JSON object in the reply"_s);
    return reply.body.toObject();
}

QJsonObject objectOrEmpty(const ApiReply &reply)
{
    if (reply.body.isUndefined() || reply.body.isNull())
        return {};
    return object(reply);
}

void nothing(const ApiReply &) { }

QByteArray bytes(const ApiReply &reply)
{
    return reply.raw;
}

QList<QJsonObject> listUnder(const ApiReply &reply, const QString &key)
{
    const QJsonObject body = object(reply);
    const QJsonValue member = body.value(key);
    QList<QJsonObject> out;
    if (member.isUndefined() || member.isNull())
        return out;
    if (!member.isArray())
        throw ReplyShapeError(u"Expected a list under \""_s + key + u"\" in the reply"_s);
    const QJsonArray items = member.toArray();
    out.reserve(items.size());
    for (const QJsonValue &item : items) {
        if (!item.isObject())
            throw ReplyShapeError(u"Expected objects in the list under \""_s + key + u'"');
        out.append(item.toObject());
    }
    return out;
}

} // namespace shape

} // namespace nuvela

#include "api_core.moc"
