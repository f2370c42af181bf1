/*
 * Collects log entries in memory and uploads them in batches. An entry goes through log(), which
 * adds the current screen and, for serious levels, the latest breadcrumbs, then stores it in the
 * ring and in the upload queue. flushPending() empties that queue, started by a timer, by
 * flushNow() or by a serious entry that completes a batch, and sends nothing until setAuthToken()
 * has supplied a token. initialize() gathers the device description that uploads carry and routes
 * Qt's critical messages and std::terminate into log(). The lists have no lock, so callers belong
 * on the service's own thread.
 */
#include "services/shell/app_log_service.h"
#include "utils/json_readers.h"
#include "utils/log_categories.h"

#include "services/api/api_core.h"
#include "services/platform/device_info.h"
#include "services/platform/preferences.h"
#include "services/shell/app_version.h"
#include "services/shell/local_error_log.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/local_timestamp.h"
#include "utils/ordered_json.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSysInfo>
#include <QThread>
#include <QTimeZone>
#include <QUrlQuery>
#include <QVersionNumber>

#include <exception>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace {

// restoreRing() reads this preference and clear() removes it, so both must keep using the same
// key.
const QString kRingKey = u"nuvela_app_log_ring_v1"_s;
// The source of entries made from Qt's own critical and fatal messages.
const QString kFrameworkSource = u"qt_message_handler"_s;
// Both limits go to setTransferTimeout(), which aborts when no bytes move for that long; a slow
// transfer that keeps moving may take longer in total.
constexpr int kUploadTimeoutMs = 8000;
constexpr int kQueryReceiveTimeoutMs = 12000;

// The match is exact and case-sensitive: "error" is serious, while "ERROR" or an unknown level is
// handled like "info". A serious entry gets breadcrumbs, a local copy and possibly an early
// upload.
bool isSerious(const QString &level)
{
    return level == u"warn" || level == u"error" || level == u"fatal";
}

// Returns a reference to the one stored function, so the static setter can assign to it before the
// service exists. It is empty until then, and gatherDeviceDetails() checks for that.
std::function<std::optional<AppLogService::ViewMetrics>()> &viewMetricsProvider()
{
    static std::function<std::optional<AppLogService::ViewMetrics>()> provider;
    return provider;
}

// The handlers that were in place before installErrorHooks(); both hooks pass control on to them
// after logging.
QtMessageHandler g_previousMessageHandler = nullptr;
std::terminate_handler g_previousTerminate = nullptr;
// Set while a hook is logging. A critical message raised by the logging itself then goes straight
// to the previous handler instead of recursing. It is per thread, so one thread's logging does not
// hide another thread's messages.
thread_local bool t_inHook = false;

// Turns critical and fatal Qt messages into "error" entries and passes every message on. The
// qCWarning calls in this code are below that threshold, so a failed upload does not create a new
// entry to upload.
void frameworkMessageHook(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if ((type == QtCriticalMsg || type == QtFatalMsg) && !t_inHook) {
        t_inHook = true;
        // Built here, before any hand-over to another thread, because the pointers in `context`
        // are only good during this call. The category may be null, hence the fallback.
        const QVariantMap entryContext{
            {u"library"_s, QString::fromUtf8(context.category ? context.category : "default")},
            {u"stack"_s, QString()},
        };
        AppLogService &service = AppLogService::instance();
        // log() changes unlocked lists, so a message from another thread is queued to the
        // service's thread, the one that first called instance(). The queued call runs once that
        // thread's event loop reaches it.
        if (QThread::currentThread() == service.thread()) {
            service.log(u"error"_s, kFrameworkSource, message, entryContext);
        } else {
            QMetaObject::invokeMethod(
                &service,
                [message, entryContext] {
                    AppLogService::instance().log(u"error"_s, kFrameworkSource, message, entryContext);
                },
                Qt::QueuedConnection);
        }
        t_inHook = false;
    }
    // Outside the guard and the type test, so debug and warning messages and nested ones still
    // reach the usual output.
    if (g_previousMessageHandler)
        g_previousMessageHandler(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// An exception that escaped everything ends the program; write it down first.
void terminateHook()
{
    // If logging itself ends in std::terminate, the second pass skips the log and goes on to the
    // previous handler.
    if (!t_inHook) {
        t_inHook = true;
        // Null when std::terminate was called with no exception being handled, so there is no
        // error text to take.
        const std::exception_ptr current = std::current_exception();
        const QString text = current ? errorText(current) : u"terminate called without an exception"_s;
        AppLogService::instance().log(u"error"_s, u"platform_dispatcher"_s, text, {{u"stack"_s, QString()}});
        t_inHook = false;
    }
    if (g_previousTerminate)
        g_previousTerminate();
    // A terminate handler must not return; this covers a missing previous handler and one that
    // comes back.
    std::abort();
}

} // namespace

AppLogService::AppLogService() = default;

// The object is created on first use and never deleted, so the hooks, the timer's callback and a
// suspended upload can still use it while the program shuts down.
AppLogService &AppLogService::instance()
{
    static AppLogService *service = new AppLogService;
    return *service;
}

void AppLogService::setViewMetricsProvider(std::function<std::optional<ViewMetrics>()> provider)
{
    viewMetricsProvider() = std::move(provider);
}

// Contains no co_await, and QCoro tasks start at once, so all of this has run by the time the call
// returns, even if the caller does not await it.
QCoro::Task<> AppLogService::initialize()
{
    // A second run would save the hooks as their own predecessors, and each would then call itself
    // without end.
    if (m_initialized)
        co_return;
    m_initialized = true;

    // Must come before gatherDeviceDetails(), which copies the version into the device
    // description.
    m_appVersion = AppVersion::versionWithBuild();
    gatherDeviceDetails();
    installErrorHooks();
    if (!m_flushTimer) {
        m_flushTimer = Clock::instance().createTimer(this);
        // The returned task can be dropped: a QCoro task runs on without an owner. Each tick sends
        // at most one batch, so 60 waiting entries need three ticks.
        connect(m_flushTimer, &ClockTimer::timeout, this, [this] { flushPending(); });
        m_flushTimer->start(std::chrono::milliseconds(kFlushIntervalMs), true);
    }
    restoreRing();
    log(u"info"_s, u"app_log_service"_s, u"AppLogService initialized"_s,
        {{u"app_version"_s, m_appVersion}, {u"device"_s, m_deviceModel}, {u"os"_s, m_osVersion}});
    co_return;
}

// Builds the description once. Uploads send this stored map, so a later change of locale, time
// zone or window size does not show up in it.
void AppLogService::gatherDeviceDetails()
{
    QVariantMap details;
    details.insert(u"build_mode"_s, u"release"_s);
    details.insert(u"locale"_s, QLocale::system().name());
    details.insert(u"timezone"_s, QString::fromUtf8(QTimeZone::systemTimeZoneId()));

    const auto &provider = viewMetricsProvider();
    // The provider may be missing or may return nothing; either way the three screen fields are
    // left out rather than sent as zeros.
    if (const std::optional<ViewMetrics> view = provider ? provider() : std::nullopt) {
        details.insert(u"screen_w_px"_s, view->widthPx);
        details.insert(u"screen_h_px"_s, view->heightPx);
        details.insert(u"pixel_ratio"_s, view->pixelRatio);
    } else {
        qCWarning(lcAppLog).noquote() << "[AppLog/init] view information failed — screen size left out: no window yet";
    }

    const DeviceInfo &info = DeviceInfo::instance();
    const DeviceDetails device = info.device();
    m_deviceType = DeviceInfo::backendDeviceType();
    m_deviceModel = device.productName;
    m_osVersion = device.osVersion;
    details.insert(u"device_id"_s, info.installId());
    details.insert(u"device_name"_s, device.deviceName);
    details.insert(u"product_name"_s, device.productName);
    details.insert(u"edition"_s, QSysInfo::productType());
    details.insert(u"display_version"_s, device.productVersion);
    details.insert(u"build_number"_s, QVersionNumber::fromString(device.kernelVersion).majorVersion());
    details.insert(u"cores"_s, device.processorCount);
    details.insert(u"memory_mb"_s, device.memoryMb);
    details.insert(u"platform"_s, m_deviceType);
    details.insert(u"device_type"_s, m_deviceType);
    details.insert(u"device_model"_s, m_deviceModel);
    details.insert(u"os_version"_s, m_osVersion);
    details.insert(u"app_version"_s, m_appVersion);
    m_deviceDetails = details;
}

void AppLogService::installErrorHooks()
{
    // Each install call returns the handler it replaces, which is kept for forwarding.
    g_previousMessageHandler = qInstallMessageHandler(frameworkMessageHook);
    g_previousTerminate = std::set_terminate(terminateHook);
}

// Loads the saved ring into memory. Missing or unreadable data is not an error for the caller; the
// ring just gets nothing from it.
void AppLogService::restoreRing()
{
    const QString stored = Preferences::instance().value(kRingKey).toString();
    if (stored.isEmpty())
        return;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8(), &parseError);
    // Also catches text that does not parse, since fromJson() then returns a null document, which
    // is no array.
    if (!doc.isArray()) {
        qCWarning(lcAppLog).noquote() << "[AppLog/init] ring restore failed — starting empty:"
                                      << parseError.errorString();
        return;
    }
    // Prepending reverses the order: a stored [a, b, c] becomes c, b, a, so the array is taken as
    // oldest first.
    for (const QJsonObject &item : safeObjectList(doc.array()))
        m_ring.prepend(item.toVariantMap());
    while (m_ring.size() > kRingCap)
        m_ring.removeLast();
}

// Adds the entry to the ring, the local error log and the upload queue in that order, all before
// returning; only the upload itself runs on later.
void AppLogService::log(const QString &level, const QString &source, const QString &message, const QVariantMap &context)
{
    QVariantMap entryContext = context;
    // Replaces a "screen" value the caller may have put into the context.
    if (m_currentScreen)
        entryContext.insert(u"screen"_s, *m_currentScreen);
    const bool serious = isSerious(level);
    if (serious) {
        // Takes the last 30 breadcrumbs, oldest first: with 50 held, indexes 20 to 49; with 12
        // held, 12 - 30 is negative and qMax starts at 0.
        const qsizetype from = qMax<qsizetype>(0, m_breadcrumbs.size() - kBreadcrumbsPerEntry);
        QVariantList crumbs;
        for (qsizetype i = from; i < m_breadcrumbs.size(); ++i)
            crumbs.append(breadcrumbMap(m_breadcrumbs.at(i)));
        entryContext.insert(u"breadcrumbs"_s, crumbs);
    }

    // The created_at time is fixed here, so an entry that waits long for upload still shows when
    // it happened.
    const QVariantMap entry{
        {u"level"_s, level},
        {u"source"_s, source},
        {u"message"_s, message},
        {u"context"_s, entryContext},
        {u"created_at"_s, localTimestamp(Clock::instance().now())},
    };
    m_ring.prepend(entry);
    while (m_ring.size() > kRingCap)
        m_ring.removeLast();

    if (serious) {
        const QString stack = context.value(u"stack"_s).toString();
        const QString localMessage = stack.isEmpty() ? message : message + u'\n' + stack;
        LocalErrorLog::record(source, localMessage, level);
    }

    appendPending(entry);
    // With 24 entries waiting, an error makes 25 and is sent at once, while an info entry would
    // wait for the timer.
    if (serious && m_pending.size() >= kBatchSize)
        flushPending();
}

void AppLogService::appendPending(const QVariantMap &entry)
{
    m_pending.append(entry);
    // Without a token nothing leaves the queue; keep it as bounded as the ring.
    while (m_pending.size() > kPendingCapWithoutUpload)
        m_pending.removeFirst();
}

void AppLogService::debug(const QString &source, const QString &message, const QVariantMap &context)
{
    log(u"debug"_s, source, message, context);
}

void AppLogService::info(const QString &source, const QString &message, const QVariantMap &context)
{
    log(u"info"_s, source, message, context);
}

void AppLogService::warn(const QString &source, const QString &message, const QVariantMap &context)
{
    log(u"warn"_s, source, message, context);
}

void AppLogService::error(const QString &source, const QString &message, const QVariantMap &context)
{
    log(u"error"_s, source, message, context);
}

void AppLogService::fatal(const QString &source, const QString &message, const QVariantMap &context)
{
    log(u"fatal"_s, source, message, context);
}

// Makes room before appending, so the list never exceeds 50. Time and screen are taken now, since
// the current screen may have changed when the breadcrumb is read.
void AppLogService::addBreadcrumb(const QString &type, const QVariantMap &data)
{
    while (m_breadcrumbs.size() >= kBreadcrumbCap)
        m_breadcrumbs.removeFirst();
    m_breadcrumbs.append(Breadcrumb{Clock::instance().nowMs(), type, m_currentScreen.value_or(QString()), data, {}});
}

// The function is kept until its breadcrumb drops out of the list, and runs again at each read: in
// breadcrumbs() and for each serious entry that includes it. What it captures must stay valid that
// long.
void AppLogService::addDeferredBreadcrumb(const QString &type, std::function<QVariantMap()> data)
{
    while (m_breadcrumbs.size() >= kBreadcrumbCap)
        m_breadcrumbs.removeFirst();
    m_breadcrumbs.append(
        Breadcrumb{Clock::instance().nowMs(), type, m_currentScreen.value_or(QString()), {}, std::move(data)});
}

QVariantMap AppLogService::breadcrumbMap(const Breadcrumb &crumb)
{
    return {
        {u"ts"_s, localTimestamp(QDateTime::fromMSecsSinceEpoch(crumb.atMs))},
        {u"type"_s, crumb.type},
        {u"screen"_s, crumb.screen},
        {u"data"_s, crumb.madeData ? crumb.madeData() : crumb.data},
    };
}

QList<QVariantMap> AppLogService::breadcrumbs() const
{
    QList<QVariantMap> out;
    out.reserve(m_breadcrumbs.size());
    for (const Breadcrumb &crumb : m_breadcrumbs)
        out.append(breadcrumbMap(crumb));
    return out;
}

// An empty token is stored as none, so the other methods need only test whether a token is
// present.
void AppLogService::setAuthToken(const std::optional<QString> &token)
{
    if (token && !token->isEmpty())
        m_token = token;
    else
        m_token.reset();
}

void AppLogService::setUserContext(const QString &screenName)
{
    m_currentScreen = screenName;
}

QCoro::Task<int> AppLogService::flushNow()
{
    return flushPending();
}

// Sends the oldest 25 entries at most and returns how many were accepted. A refused address, a
// network error and a non-2xx status end the same way: the batch goes back into the queue.
QCoro::Task<int> AppLogService::flushPending()
{
    if (m_pending.isEmpty() || !m_token)
        co_return 0;

    // The batch leaves the queue before it is sent, so overlapping flushes
    // send different entries.
    const QList<QVariantMap> batch = m_pending.mid(0, kBatchSize);
    m_pending.remove(0, batch.size());

    QJsonArray entries;
    for (const QVariantMap &entry : batch)
        entries.append(QJsonObject::fromVariantMap(entry));
    OrderedJson body;
    body.insert(u"entries"_s, entries);
    body.insert(u"app_version"_s, m_appVersion);
    body.insert(u"device_type"_s, m_deviceType);
    body.insert(u"device_model"_s, m_deviceModel);
    body.insert(u"os_version"_s, m_osVersion);
    body.insert(u"device_details"_s, QJsonObject::fromVariantMap(m_deviceDetails));

    bool sent = false;
    const QUrl url(ApiCore::baseUrl() + u"/app/logs"_s);
    // Checked before the request is built, so the bearer token is not sent to a refused address.
    if (!ApiCore::isAllowedAddress(url)) {
        qCWarning(lcAppLog).noquote() << "[AppLog/flush] upload refused — batch kept: the log address is not HTTPS";
    } else {
        // Declared before the reply so that it is destroyed after it; the reply is the manager's
        // child and must not be deleted twice.
        QNetworkAccessManager http;
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Authorization", "Bearer " + m_token->toUtf8());
        request.setTransferTimeout(kUploadTimeoutMs);
        std::unique_ptr<QNetworkReply> reply(http.post(request, body.toBytes()));
        co_await qCoro(reply.get()).waitForFinished();
        // Without an HTTP answer, as after a timeout, the attribute is invalid and reads as 0,
        // which counts as not sent.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        sent = status >= 200 && status <= 299;
        if (!sent) {
            qCWarning(lcAppLog).noquote()
                << "[AppLog/flush] upload failed — batch kept for later:" << status << reply->errorString();
        }
    }
    if (sent)
        co_return static_cast<int>(batch.size());

    // Back to the front, in order; after a failure keep at most the newest 100.
    m_pending = batch + m_pending;
    // If 90 entries arrived during a failed upload of 25, the queue holds 115 and the 15 oldest
    // go, all from the failed batch.
    while (m_pending.size() > kPendingCapAfterFailure)
        m_pending.removeFirst();
    co_return 0;
}

// The lists are emptied first, so they are gone even when removing the saved ring throws; that
// failure is only reported as a warning.
QCoro::Task<> AppLogService::clear()
{
    m_ring.clear();
    m_pending.clear();
    try {
        Preferences::instance().remove(kRingKey);
    } catch (const std::exception &e) {
        qCWarning(lcAppLog).noquote() << "[AppLog/clear] ring removal failed — saved ring may persist:" << e.what();
    }
    co_return;
}

// Returns an empty list for each kind of failure, so a caller cannot tell it from a reply without
// entries; the reason goes into the log.
QCoro::Task<QList<QVariantMap>> AppLogService::fetchServerLogs(std::optional<QString> level, std::optional<QString> q)
{
    QList<QVariantMap> logs;
    if (!m_token)
        co_return logs;

    QUrl url(ApiCore::baseUrl() + u"/app/logs"_s);
    QUrlQuery query;
    query.addQueryItem(u"limit"_s, u"200"_s);
    if (level && !level->isEmpty())
        query.addQueryItem(u"level"_s, *level);
    if (q && !q->isEmpty())
        query.addQueryItem(u"q"_s, *q);
    url.setQuery(query);

    QString failure;
    if (!ApiCore::isAllowedAddress(url)) {
        failure = u"the log address is not HTTPS"_s;
    } else {
        QNetworkAccessManager http;
        QNetworkRequest request(url);
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Authorization", "Bearer " + m_token->toUtf8());
        request.setTransferTimeout(kQueryReceiveTimeoutMs);
        std::unique_ptr<QNetworkReply> reply(http.get(request));
        co_await qCoro(reply.get()).waitForFinished();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
            failure = u"HTTP %1: %2"_s.arg(status).arg(reply->errorString());
        } else {
            const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
            // A body that is not an object, or has no `logs` array, gives an empty list and is not
            // counted as a failure.
            const QJsonValue list = doc.object().value(u"logs"_s);
            if (list.isArray()) {
                for (const QJsonValue &item : list.toArray()) {
                    // One malformed entry discards the whole result, so callers do not get a
                    // partial list.
                    if (!item.isObject()) {
                        failure = u"a log entry is not an object"_s;
                        logs.clear();
                        break;
                    }
                    logs.append(item.toObject().toVariantMap());
                }
            }
        }
    }
    // Logged as "error", so a failed fetch also takes breadcrumbs, reaches the local error log and
    // may start an upload.
    if (!failure.isEmpty())
        log(u"error"_s, u"app_log_fetch"_s, u"fetchServerLogs failed: "_s + failure);
    co_return logs;
}

// Leaves the initialized flag, timer, hooks and device description alone, so a later initialize()
// does not install the hooks twice.
void AppLogService::resetForTesting()
{
    m_ring.clear();
    m_pending.clear();
    m_breadcrumbs.clear();
    m_token.reset();
    m_currentScreen.reset();
}

} // namespace nuvela

#include "moc_app_log_service.cpp"
