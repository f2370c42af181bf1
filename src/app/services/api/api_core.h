#pragma once

// The request machinery of the backend client. Every endpoint method is a
// few declarative lines over `ApiCore::call`: it names the request, the
// shape of the reply and how failures are caught; this class owns the
// token, time limits, refresh, retries, breadcrumbs and error mapping.

#include "services/api/api_request.h"
#include "utils/errors.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <chrono>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QNetworkAccessManager;

namespace nuvela {

// The decoded reply of one successful exchange.
struct ApiReply {
    int status = 0;
    QByteArray raw; // the body as received
    // Decoded JSON (scalars too); a body that is not JSON is kept as its
    // text (a string value); Undefined when there was no body or the
    // request asked for raw bytes.
    QJsonValue body;
    bool hasBody() const { return !raw.isEmpty(); }
};

// How an endpoint method reacts to failures (the catch styles):
//   parse()        transport → mapped error; other → "שגיאה בפענוח הנתונים מהשרת"
//   rethrow()      transport → mapped error; other → unchanged
//   swallowTo(F)   anything → F; nothing mapped or logged (swallow() for void)
//   parseTo(F)     transport → mapped error; other → diagnostic line and F
//   textError(T)   transport → mapped error; other → AppException(T)
//   quietTo(F)     transport → mapped error; other → F silently
namespace catching {
struct Parse { };
struct Rethrow { };
template <typename T>
struct Swallow {
    T fallback;
};
template <typename T>
struct ParseTo {
    T fallback;
};
template <typename T>
struct QuietTo {
    T fallback;
};
struct Text {
    QString text;
};
struct SwallowVoid { };
} // namespace catching

inline catching::Parse parse()
{
    return {};
}
inline catching::Rethrow rethrow()
{
    return {};
}
template <typename T>
catching::Swallow<T> swallowTo(T fallback)
{
    return {std::move(fallback)};
}
inline catching::SwallowVoid swallow()
{
    return {};
}
template <typename T>
catching::ParseTo<T> parseTo(T fallback)
{
    return {std::move(fallback)};
}
template <typename T>
catching::QuietTo<T> quietTo(T fallback)
{
    return {std::move(fallback)};
}
inline catching::Text textError(QString text)
{
    return {std::move(text)};
}

// Reply shapes: functions from the reply to the method's result.
namespace shape {
QJsonObject object(const ApiReply &reply); // must be an object
QJsonObject objectOrEmpty(const ApiReply &reply); // null / no body → {}; else must be an object
void nothing(const ApiReply &reply);
QByteArray bytes(const ApiReply &reply); // the raw body (pair with ApiRequest::asBytes)
// The array under `key` (absent or null → empty); every element an object.
QList<QJsonObject> listUnder(const ApiReply &reply, const QString &key);
// Same, each element built with Record::fromJson.
template <typename Record>
QList<Record> recordsUnder(const ApiReply &reply, const QString &key)
{
    QList<Record> out;
    const QList<QJsonObject> items = listUnder(reply, key);
    out.reserve(items.size());
    for (const QJsonObject &item : items)
        out.append(Record::fromJson(item));
    return out;
}
// Factories for rows that name a key: call(token, req, shape::list(u"documents"_s), parse())
inline auto list(QString key)
{
    return [key = std::move(key)](const ApiReply &reply) { return listUnder(reply, key); };
}
template <typename Record>
auto records(QString key)
{
    return [key = std::move(key)](const ApiReply &reply) { return recordsUnder<Record>(reply, key); };
}
} // namespace shape

// Lifetime. An instance may be destroyed while requests are in flight (a
// screen closes mid-load). The per-request state lives in a shared private
// part that every in-flight request holds, so nothing is freed under a
// suspended request; the network manager is not the instance's at all: one
// per thread serves every instance, so a client made for one call costs
// what a kept one does (its token, headers and cookies stay its own). On destruction the instance
// detaches from that part and aborts its in-flight replies on the next
// event-loop pass (never inside the destructor); each such request then
// ends with a `cancel` TransportFailure marked `abandoned` (no retry, no
// refresh, no hook, no local log entry), which `call` maps as usual. A
// request that was waiting for a retry or a refresh ends the same way when
// the wait is over. After its first suspension a request never touches the
// destroyed instance.
class ApiCore {
public:
    ApiCore();
    virtual ~ApiCore();
    ApiCore(const ApiCore &) = delete;
    ApiCore &operator=(const ApiCore &) = delete;

    // The association's site address followed by /wp-json/nuvela/v1.
    static QString baseUrl();
    // Overrides the build setting for this process (tests, local backend).
    static void setSiteUrl(const QString &siteUrl);
    // Whether requests may go to this address: https, or plain http to a
    // loopback host (127.0.0.0/8, ::1, localhost). Requests to any other
    // address fail (kind `unknown`) without leaving the machine.
    static bool isAllowedAddress(const QUrl &url);
    // The network manager the calling thread sends through, made at its
    // first request and kept (see api_core.cpp). The other small clients of
    // the backend send through it too, so that a start makes one manager,
    // with one worker thread and one set of connections.
    static QNetworkAccessManager *threadNetwork();

    // The connect limit is always 15 s; send and receive are 15 s unless the
    // request names its own (withTimeout).
    struct TimeLimits {
        std::chrono::milliseconds connect;
        std::chrono::milliseconds send;
        std::chrono::milliseconds receive;
    };
    static TimeLimits timeLimits(const ApiRequest &request);

    void setAuthToken(const QString &token, std::optional<QDateTime> expiresAt = std::nullopt);
    void clearAuthToken();
    std::optional<QString> authToken() const;
    bool tokenNeedsProactiveRefresh() const;

    // Session hooks; only AuthProvider's instance installs them.
    std::function<QCoro::Task<std::optional<QString>>()> onTokenRefresh;
    std::function<QCoro::Task<>()> onAuthFailure;

    // Sends one request through the four stages; throws TransportFailure
    // (or FileReadError when a form's file cannot be read, before anything
    // is sent). A typed request whose reply decodes to something other
    // than an object, null or nothing fails with kind `unknown`, no reply.
    QCoro::Task<ApiReply> send(ApiRequest request);

    // GET a PDF (relative path or full address) as raw bytes.
    QCoro::Task<QByteArray> downloadPdfBytes(QString token, QString path);

    // Maps a transport failure to the error the caller sees and schedules
    // the local error log entry (a queued task that never changes the
    // outcome). Static: it reads nothing of the instance.
    static std::exception_ptr handleError(const TransportFailure &failure);

    // The common call pattern: set the token (when given), send, shape the
    // reply, catch as the style says.
    template <typename Shape, typename Style>
    auto call(std::optional<QString> token, ApiRequest request, Shape shapeFn, Style style)
        -> QCoro::Task<std::invoke_result_t<Shape, const ApiReply &>>;

    // The "lenient reply" rows: a typed request whose empty reply gives {}
    // and whose non-transport failures reach the caller unchanged.
    QCoro::Task<QJsonObject> lenient(std::optional<QString> token, ApiRequest request)
    {
        return call(std::move(token), std::move(request).typed(), shape::objectOrEmpty, rethrow());
    }

    // Prints the developer line for a reply that could not be read:
    // "Nuvela API parsing error: <error text>", a line break and the trace.
    static void logParseFailure(const std::exception_ptr &error);

private:
    struct Private;
    std::shared_ptr<Private> d;
};

// Tag for `call` without a token ("no token" rows).
inline std::optional<QString> noToken()
{
    return std::nullopt;
}

} // namespace nuvela

#include "services/api/api_core_call.h"
