#pragma once

#include "services/api/api_core.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvela {

// The daycare's notification templates: the list, the owner's changes and
// a test send. Every method takes the session token first; the key travels
// as one percent-encoded path segment. A failed exchange is the mapped
// error.
class NotificationTemplateEndpoints : public virtual ApiCore {
public:
    // The reply object; a reply of another kind gives {}.
    QCoro::Task<QJsonObject> ownerListNotificationTemplates(QString token);
    // Sends only the fields given, in the order `enabled`, `title`, `body`;
    // the reply object, a reply of another kind giving {}.
    QCoro::Task<QJsonObject> ownerSaveNotificationTemplate(QString token, QString key, std::optional<bool> enabled,
                                                           std::optional<QString> title, std::optional<QString> body);
    // POST without a body; none when the reply is not an object.
    QCoro::Task<std::optional<QJsonObject>> ownerTestSendNotificationTemplate(QString token, QString key);
};

} // namespace nuvela
