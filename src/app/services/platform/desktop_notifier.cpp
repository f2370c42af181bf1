#include "services/platform/desktop_notifier.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QHash>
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
constexpr int kNotifyCallLimitMs = 5000;

// org.freedesktop.Notifications.Notify on the session bus. The server's id
// of each tag is kept so a newer notification of the same tag replaces the
// older one.
class FreedesktopNotifier final : public DesktopNotifier {
public:
    QCoro::Task<bool> show(DesktopNotification notification) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            co_return false;
        QDBusMessage call = QDBusMessage::createMethodCall(kNotificationsService, kNotificationsPath,
                                                           kNotificationsService, u"Notify"_s);
        const uint replaces = m_ids.value(notification.tag, 0);
        QStringList actions;
        for (const auto &[key, label] : std::as_const(notification.actions))
            actions << key << label;
        call << applicationId() << replaces << QString() << notification.title << escapedBody(notification.body)
             << actions << QVariantMap{{u"category"_s, u"im.received"_s}} << -1;
        const QDBusPendingCall pending = bus.asyncCall(call, kNotifyCallLimitMs);
        const QDBusMessage answer = co_await pending;
        if (answer.type() != QDBusMessage::ReplyMessage)
            co_return false;
        if (!notification.tag.isEmpty() && !answer.arguments().isEmpty())
            m_ids.insert(notification.tag, answer.arguments().constFirst().toUInt());
        co_return true;
    }

private:
    QHash<QString, uint> m_ids;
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

QString DesktopNotifier::applicationId()
{
    return QStringLiteral(NUVELA_TOAST_APP_ID);
}

QString DesktopNotifier::escapedBody(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace nuvela
