/*
 * Loads, saves and test-sends notification templates through coroutines that await the backend
 * client and turn its JSON replies into plain results. Each call receives the token from its
 * caller, and the shared instance holds just the endpoint client. Loading and saving log a failed
 * exchange and return an empty value, whereas a test send passes the reason back for display.
 */
#include "services/settings/notification_templates_service.h"

#include "utils/errors.h"

#include <QJsonArray>
#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcNotificationTemplates, "nuvela.settings.notificationTemplates")

namespace nuvela {

namespace {

// The text the request machinery gives when no reply said why.
const QString kNoReplyReason = u"שגיאה בתקשורת עם השרת"_s;

} // namespace

NotificationTemplatesService &NotificationTemplatesService::instance()
{
    // Created on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static NotificationTemplatesService service;
    return service;
}

QCoro::Task<QList<NotificationTemplate>> NotificationTemplatesService::getAll(QString token)
{
    QJsonObject reply;
    try {
        // The coroutine may be suspended here after the caller's own variables are gone; token is
        // a by-value parameter, so the coroutine keeps its own copy. The other two calls rely on
        // the same.
        reply = co_await m_api.ownerListNotificationTemplates(token);
    } catch (const std::exception &error) {
        qCWarning(lcNotificationTemplates).noquote()
            << u"[notificationTemplates/list] the templates could not be loaded — returning empty list: "_s
                + errorText(error);
        // The caller cannot tell this from a daycare without templates; the difference shows in
        // the log alone.
        co_return {};
    }
    QList<NotificationTemplate> out;
    const QJsonValue list = reply.value(u"templates"_s);
    if (!list.isArray())
        co_return out;
    for (const QJsonValue &entry : list.toArray())
        if (entry.isObject())
            out.append(NotificationTemplate::fromJson(entry.toObject()));
    co_return out;
}

QCoro::Task<std::optional<NotificationTemplate>> NotificationTemplatesService::save(QString token, QString key,
                                                                                    std::optional<bool> enabled,
                                                                                    std::optional<QString> title,
                                                                                    std::optional<QString> body)
{
    QJsonObject reply;
    try {
        reply = co_await m_api.ownerSaveNotificationTemplate(token, key, enabled, title, body);
    } catch (const std::exception &error) {
        qCWarning(lcNotificationTemplates).noquote()
            << u"[notificationTemplates/update] the template could not be saved — returning null: "_s
                + errorText(error);
        co_return std::nullopt;
    }
    const QJsonValue saved = reply.value(u"template"_s);
    // A reply without a template object ends like a failed exchange, with none, but without a log
    // entry.
    if (!saved.isObject())
        co_return std::nullopt;
    co_return NotificationTemplate::fromJson(saved.toObject());
}

QCoro::Task<TestSendResult> NotificationTemplatesService::testSend(QString token, QString key)
{
    std::optional<QJsonObject> reply;
    try {
        reply = co_await m_api.ownerTestSendNotificationTemplate(token, key);
    } catch (const NuvelaError &error) {
        // A refusal says why in its message; without a reply there is no reason.
        const QString reason = error.message();
        // The missing reply is recognised by comparing message texts, so kNoReplyReason has to
        // match the request code's wording character for character; otherwise that wording is
        // passed on as the reason.
        co_return TestSendResult{false, reason == kNoReplyReason ? u"שגיאת תקשורת"_s : reason};
    }
    if (!reply)
        co_return TestSendResult{false, u"שגיאה בלתי-צפויה"_s};
    const QJsonValue message = reply->value(u"message"_s);
    // Success requires the JSON boolean true: 1 or "true" count as failure. An absent or null
    // message becomes an empty string.
    co_return TestSendResult{reply->value(u"success"_s) == QJsonValue(true),
                             message.isUndefined() || message.isNull() ? QString() : message.toVariant().toString()};
}

} // namespace nuvela
