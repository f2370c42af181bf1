/*
 * Polls the backend for notifications while a token is held and turns each one into a banner. A
 * non-empty token creates the timer; the start itself and each tick run pollOnce, which hands the
 * objects of the reply to ingest. That stores an item and launches its banner without waiting for
 * it, and only after the whole list does the last seen id move on. Because pollOnce suspends
 * during the request, m_polling keeps a second poll from running in between.
 */
#include "services/push/windows_push_service.h"

#include "services/platform/desktop_notifier.h"
#include "services/platform/preferences.h"
#include "services/push/notification_snack.h"
#include "services/push/push_http_client.h"
#include "services/shell/notification_payload.h"
#include "services/shell/ui_bridge.h"
#include "utils/clock.h"
#include "utils/json_readers.h"
#include "utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrlQuery>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A number truncated to an integer; nothing for any other value (a text
// id is not a notification id).
std::optional<qint64> polledNumber(const QJsonValue &value)
{
    // Tests for a finite number before the cast, since converting infinity or NaN to an integer is
    // undefined. 12.9 gives 12 and -3.7 gives -3.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return static_cast<qint64>(std::trunc(value.toDouble()));
}

} // namespace

WindowsPushService::WindowsPushService() = default;
WindowsPushService::~WindowsPushService() = default;

WindowsPushService &WindowsPushService::instance()
{
    static WindowsPushService *service = new WindowsPushService; // lives for the process
    return *service;
}

QCoro::Task<> WindowsPushService::initialize()
{
    if (m_initialized)
        co_return;
    m_initialized = true;
    const QVariant stored = Preferences::instance().value(kLastIdKey);
    // A missing or unreadable stored value counts as 0, so the first request then asks with
    // since_id=0.
    m_lastSeenId = safeInt(QJsonValue::fromVariant(stored)).value_or(0);
}

void WindowsPushService::setAuthToken(const QString &token)
{
    // The token has to be stored before start(), which polls at once and would return early
    // without one.
    m_token = token;
    if (token.isEmpty())
        stop();
    else
        start();
}

void WindowsPushService::shutdown()
{
    stop();
    m_token.clear();
}

void WindowsPushService::start()
{
    if (m_timer)
        return;
    m_timer = Clock::instance().createTimer(this);
    connect(m_timer, &ClockTimer::timeout, this, [this] { pollOnce(); });
    m_timer->start(kPollInterval, true);
    pollOnce();
}

void WindowsPushService::stop()
{
    if (!m_timer)
        return;
    m_timer->stop();
    // Deferred deletion leaves the object alive if stop() is reached during the timer's own
    // signal. The pointer is cleared because start() and isPolling() read non-null as running.
    m_timer->deleteLater();
    m_timer = nullptr;
}

void WindowsPushService::resetForTests()
{
    stop();
    m_token.clear();
    m_lastSeenId = 0;
    m_initialized = false;
    m_polling = false;
    m_recent.clear();
    m_unreadCount = 0;
    m_client.reset();
}

QCoro::Task<> WindowsPushService::pollOnce()
{
    // Nothing suspends between this check and setting the flag, so two overlapping calls cannot
    // both pass.
    if (m_polling || m_token.isEmpty())
        co_return;
    m_polling = true;
    // Must come before the query is built, or the request would start from id 0 instead of the
    // stored one.
    if (!m_initialized)
        co_await initialize();
    if (!m_client)
        m_client = std::make_unique<PushHttpClient>(kConnectLimit, kReceiveLimit);
    // A copy in the coroutine frame, since m_token can change or be cleared while the request is
    // suspended.
    const QString token = m_token;
    try {
        QUrlQuery query;
        query.addQueryItem(u"since_id"_s, QString::number(m_lastSeenId));
        const PushHttpReply reply = co_await m_client->get(u"/push/poll-windows"_s, query, token);
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
        if (reply.status >= 200 && reply.status < 300 && doc.isObject()) {
            const QJsonObject object = doc.object();
            const QJsonValue list = object.value(u"notifications"_s);
            const QJsonValue lastValue = object.value(u"last_id"_s);
            // Either field may be absent or null, but a wrong type in one discards the whole reply
            // before an item is taken in: a last_id sent as text drops the list with it.
            if ((list.isUndefined() || list.isNull() || list.isArray())
                && (lastValue.isUndefined() || lastValue.isNull() || polledNumber(lastValue))) {
                const QJsonArray items = list.toArray();
                const qint64 lastId = polledNumber(lastValue).value_or(m_lastSeenId);
                for (const QJsonValue &item : items) {
                    if (!item.isObject())
                        continue;
                    if (!ingest(item.toObject().toVariantMap()))
                        qCInfo(lcPush) << "Skipped an unreadable polled notification";
                }
                // The id only moves forward: at 120, a reply of 118 is ignored, while 125 is kept
                // and written to the preferences.
                if (lastId > m_lastSeenId) {
                    m_lastSeenId = lastId;
                    Preferences::instance().setValue(kLastIdKey, lastId);
                }
                if (!items.isEmpty())
                    Q_EMIT changed();
            }
        }
    } catch (...) {
        // A failed poll is tried again at the next tick.
    }
    // Reached after a caught exception too; left set, the flag would block later polls.
    m_polling = false;
}

bool WindowsPushService::ingest(const QVariantMap &item)
{
    const QJsonObject object = QJsonObject::fromVariantMap(item);
    WindowsPushNotification notification;
    const QJsonValue id = object.value(u"id"_s);
    // An absent or null id keeps the default 0; any other value that is not a number refuses the
    // item.
    if (!id.isUndefined() && !id.isNull()) {
        const std::optional<qint64> number = polledNumber(id);
        if (!number)
            return false;
        notification.id = *number;
    }
    const QJsonValue title = object.value(u"title"_s);
    const QJsonValue body = object.value(u"body"_s);
    // Checked before anything is stored, so a refused item leaves the list and the unread count
    // untouched.
    if ((!title.isUndefined() && !title.isNull() && !title.isString())
        || (!body.isUndefined() && !body.isNull() && !body.isString()))
        return false;
    if (title.isString())
        notification.title = title.toString();
    notification.body = body.toString();
    if (object.value(u"data"_s).isObject())
        notification.data = object.value(u"data"_s).toObject().toVariantMap();

    // Prepending makes the last item of a reply the first in the list, and trimming drops the
    // oldest from the end.
    m_recent.prepend(notification);
    while (m_recent.size() > kRecentLimit)
        m_recent.removeLast();
    ++m_unreadCount;
    // Not awaited: the banner runs on by itself while the next item is read, which is why it takes
    // its notification by value.
    showTransientBanner(notification);
    return true;
}

QCoro::Task<> WindowsPushService::showTransientBanner(WindowsPushNotification notification)
{
    const QString title = notification.title.isEmpty() ? u"Nuvela"_s : notification.title;
    bool shown = false;
    try {
        DesktopNotification desktop{u"nuvela-push-"_s + QString::number(notification.id), title, notification.body, {}};
        desktop.isMessage = isMessageNotificationType(notification.data.value(u"type"_s).toString());
        shown = co_await DesktopNotifier::instance().show(std::move(desktop));
    } catch (...) {
        // An exception counts as not shown, so the snack bar below still gets its turn.
        shown = false;
    }
    if (shown)
        co_return;
    UiBridge *bridge = UiBridge::instance();
    if (!bridge || !bridge->hasNavigator())
        co_return;
    NotificationSnack::show(title, notification.body, kSnackDuration);
}

} // namespace nuvela
