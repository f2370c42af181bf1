/*
 * Lists, saves and test-sends notification templates, each through a single call(). Listing and
 * saving pass an empty object to quietTo() as the fallback, while the test send uses rethrow() and
 * its own reader, objectIfAny, to turn the reply into an optional.
 */
#include "services/api/notification_template_endpoints.h"

namespace nuvela {

using namespace Qt::Literals::StringLiterals;

namespace {

// An array, a JSON null or a missing body gives none, while {} gives an empty object, so the
// caller can tell the two apart.
std::optional<QJsonObject> objectIfAny(const ApiReply &reply)
{
    if (!reply.body.isObject())
        return std::nullopt;
    return reply.body.toObject();
}

} // namespace

QCoro::Task<QJsonObject> NotificationTemplateEndpoints::ownerListNotificationTemplates(QString token)
{
    return call(token, ApiRequest::get(u"/owner/notifications/templates"_s), shape::object, quietTo(QJsonObject()));
}

QCoro::Task<QJsonObject> NotificationTemplateEndpoints::ownerSaveNotificationTemplate(QString token, QString key,
                                                                                      std::optional<bool> enabled,
                                                                                      std::optional<QString> title,
                                                                                      std::optional<QString> body)
{
    // An `enabled` of false is still a given value, distinct from none, which is why the parameter
    // is optional.
    OrderedJson fields;
    fields.insertIfPresent(u"enabled"_s, enabled);
    fields.insertIfPresent(u"title"_s, title);
    fields.insertIfPresent(u"body"_s, body);
    return call(token, ApiRequest::post(ApiPath(u"/owner/notifications/templates") / key).withBody(fields),
                shape::object, quietTo(QJsonObject()));
}

QCoro::Task<std::optional<QJsonObject>> NotificationTemplateEndpoints::ownerTestSendNotificationTemplate(QString token,
                                                                                                         QString key)
{
    return call(token, ApiRequest::post(ApiPath(u"/owner/notifications/templates") / key / u"test-send"), objectIfAny,
                rethrow());
}

} // namespace nuvela
