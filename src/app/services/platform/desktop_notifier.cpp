#include "services/platform/desktop_notifier.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#ifndef NUVELA_TOAST_APP_ID
#define NUVELA_TOAST_APP_ID "Nuvela"
#endif

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kNotificationsService = u"org.freedesktop.Notifications"_s;
const QString kNotificationsPath = u"/org/freedesktop/Notifications"_s;
// The action a server invokes when the notification itself is clicked.
const QString kDefaultAction = u"default"_s;
constexpr int kNotifyCallLimitMs = 5000;
constexpr int kCapabilitiesCallLimitMs = 2000;
// How many of the program's notification ids are remembered for their
// clicks; older ones are long gone from the screen.
constexpr qsizetype kRememberedIds = 200;

DesktopNotifier::ActivationHandler &activationHandler()
{
    static DesktopNotifier::ActivationHandler handler;
    return handler;
}

// Receives the server's signals about the notifications it shows.
class NotificationSignals final : public QObject {
    Q_OBJECT
public:
    std::function<void(uint, const QString &)> onAction;
    std::function<void(uint, const QString &)> onToken;
    std::function<void(uint)> onClosed;

public Q_SLOTS:
    void actionInvoked(uint id, const QString &actionKey)
    {
        if (onAction)
            onAction(id, actionKey);
    }
    void activationToken(uint id, const QString &token)
    {
        if (onToken)
            onToken(id, token);
    }
    void notificationClosed(uint id, uint /*reason*/)
    {
        if (onClosed)
            onClosed(id);
    }
};

// org.freedesktop.Notifications on the session bus. The server's id of each
// tag is kept so a newer notification of the same tag replaces the older
// one; what the server can show is asked once per server.
class FreedesktopNotifier final : public DesktopNotifier {
public:
    QCoro::Task<bool> show(DesktopNotification notification) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            co_return false;
        listen(bus);
        const bool markup = (co_await capabilities(bus)).contains(u"body-markup"_s);

        QDBusMessage call = QDBusMessage::createMethodCall(kNotificationsService, kNotificationsPath,
                                                           kNotificationsService, u"Notify"_s);
        const uint replaces = m_ids.value(notification.tag, 0);
        // The notification itself opens the program; its buttons follow.
        QStringList actions{kDefaultAction, u"פתיחה"_s};
        for (const auto &[key, label] : std::as_const(notification.actions)) {
            if (key != kDefaultAction)
                actions << key << label;
        }
        QVariantMap hints{{u"desktop-entry"_s, desktopEntry()}};
        if (notification.isMessage)
            hints.insert(u"category"_s, u"im.received"_s);
        const QString body = markup ? escapedBody(notification.body) : notification.body;
        call << applicationId() << replaces << desktopEntry() << notification.title << body << actions << hints << -1;
        const QDBusPendingCall pending = bus.asyncCall(call, kNotifyCallLimitMs);
        const QDBusMessage answer = co_await pending;
        if (answer.type() != QDBusMessage::ReplyMessage)
            co_return false;
        if (!answer.arguments().isEmpty()) {
            const uint id = answer.arguments().constFirst().toUInt();
            if (!notification.tag.isEmpty())
                m_ids.insert(notification.tag, id);
            remember(id);
        }
        co_return true;
    }

private:
    // Subscribes once per bus to the server's click and activation signals.
    void listen(QDBusConnection &bus)
    {
        if (m_listening == bus.name())
            return;
        m_listening = bus.name();
        m_signals.onAction = [this](uint id, const QString &key) {
            if (key != kDefaultAction || !m_ours.contains(id))
                return;
            const QString token = m_tokens.take(id);
            activate(token);
        };
        m_signals.onToken = [this](uint id, const QString &token) {
            if (m_ours.contains(id))
                m_tokens.insert(id, token);
        };
        m_signals.onClosed = [this](uint id) { m_tokens.remove(id); };
        bus.connect(kNotificationsService, kNotificationsPath, kNotificationsService, u"ActionInvoked"_s, &m_signals,
                    SLOT(actionInvoked(uint, QString)));
        bus.connect(kNotificationsService, kNotificationsPath, kNotificationsService, u"ActivationToken"_s, &m_signals,
                    SLOT(activationToken(uint, QString)));
        bus.connect(kNotificationsService, kNotificationsPath, kNotificationsService, u"NotificationClosed"_s,
                    &m_signals, SLOT(notificationClosed(uint, uint)));
    }

    // The server's capabilities, asked once for each server that owns the
    // name (a desktop may replace its server while the program runs).
    QCoro::Task<QStringList> capabilities(QDBusConnection &bus)
    {
        const QString owner =
            bus.interface() ? bus.interface()->serviceOwner(kNotificationsService).value() : QString();
        // A copy: QCoro's co_return moves from any value it is handed that
        // is not const, a member as well.
        if (!owner.isEmpty() && owner == m_capabilitiesOf)
            co_return QStringList(m_capabilities);
        const QDBusMessage call = QDBusMessage::createMethodCall(kNotificationsService, kNotificationsPath,
                                                                 kNotificationsService, u"GetCapabilities"_s);
        const QDBusPendingCall pending = bus.asyncCall(call, kCapabilitiesCallLimitMs);
        const QDBusMessage answer = co_await pending;
        QStringList found;
        if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty())
            found = answer.arguments().constFirst().toStringList();
        if (answer.type() == QDBusMessage::ReplyMessage && !owner.isEmpty()) {
            m_capabilitiesOf = owner;
            m_capabilities = found;
        }
        co_return found;
    }

    void remember(uint id)
    {
        if (m_ours.contains(id))
            return;
        m_ours.insert(id);
        m_order.append(id);
        while (m_order.size() > kRememberedIds) {
            const uint old = m_order.takeFirst();
            m_ours.remove(old);
            m_tokens.remove(old);
        }
    }

    QHash<QString, uint> m_ids;
    QSet<uint> m_ours;
    QList<uint> m_order;
    QHash<uint, QString> m_tokens;
    QString m_listening;
    QString m_capabilitiesOf;
    QStringList m_capabilities;
    NotificationSignals m_signals;
};

DesktopNotifier *g_notifierOverride = nullptr;

} // namespace

DesktopNotifier &DesktopNotifier::instance()
{
    static FreedesktopNotifier desktop;
    return g_notifierOverride ? *g_notifierOverride : desktop;
}

void DesktopNotifier::setInstance(DesktopNotifier *notifier)
{
    g_notifierOverride = notifier;
}

void DesktopNotifier::setActivationHandler(ActivationHandler handler)
{
    activationHandler() = std::move(handler);
}

void DesktopNotifier::activate(const QString &activationToken)
{
    if (activationHandler())
        activationHandler()(activationToken);
}

QString DesktopNotifier::applicationId()
{
    return QStringLiteral(NUVELA_TOAST_APP_ID);
}

QString DesktopNotifier::desktopEntry()
{
    return u"nuvela_attendance"_s;
}

QString DesktopNotifier::escapedBody(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace nuvela

#include "desktop_notifier.moc"
