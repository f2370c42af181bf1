#pragma once

// "ניהול התראות": the daycare's automatic notifications, one card each: on
// or off, the preview of the message as the backend renders it, editing
// the wording with variables, restoring the default and a test sent to the
// owner herself. Nothing is kept on the device.

#include "models/notification_template.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class OwnerNotificationTemplatesScreen : public QWidget {
    Q_OBJECT
public:
    // Without a holder the window's is used.
    explicit OwnerNotificationTemplatesScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    const QList<NotificationTemplate> &templates() const { return m_templates; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &busyKey() const { return m_busyKey; }

    QCoro::Task<> load();
    QCoro::Task<> toggleEnabled(NotificationTemplate tmpl, bool value);
    QCoro::Task<> editTemplate(NotificationTemplate tmpl);
    QCoro::Task<> resetToDefault(NotificationTemplate tmpl);
    QCoro::Task<> testSend(NotificationTemplate tmpl);

Q_SIGNALS:
    void loadEnded();
    void operationEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<QString> token() const;
    void replace(const NotificationTemplate &saved, std::optional<bool> enabled);
    void rebuild();
    QWidget *card(const NotificationTemplate &tmpl, QWidget *parent);

    QPointer<AuthProvider> m_auth;
    QList<NotificationTemplate> m_templates;
    bool m_loading = true;
    bool m_started = false;
    std::optional<QString> m_busyKey;
    QStackedWidget *m_views = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace nuvela
