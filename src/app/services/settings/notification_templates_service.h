#pragma once

// The client of the daycare's notification templates: one instance for the
// program, with a backend client of its own. Failed exchanges never reach
// the caller: the list is empty, a save gives none and a test send a
// failed result with the reason.

#include "models/notification_template.h"
#include "services/api/notification_template_endpoints.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

class NotificationTemplatesService {
public:
    static NotificationTemplatesService &instance();

    // The reply's `templates` in reply order (entries that are no object
    // skipped); empty when the reply has no such list or the exchange fails.
    QCoro::Task<QList<NotificationTemplate>> getAll(QString token);
    // Sends only the fields given; the reply's `template`, or none.
    QCoro::Task<std::optional<NotificationTemplate>> save(QString token, QString key,
                                                          std::optional<bool> enabled = std::nullopt,
                                                          std::optional<QString> title = std::nullopt,
                                                          std::optional<QString> body = std::nullopt);
    QCoro::Task<TestSendResult> testSend(QString token, QString key);

private:
    NotificationTemplateEndpoints m_api;
};

} // namespace nuvela
