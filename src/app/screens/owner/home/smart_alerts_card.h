#pragma once

// The dashboard's "התראות חכמות": the alerts the backend computes for the
// daycare, one tile each, coloured and marked by alert type, each with a
// button that dismisses it on the backend. It loads once and takes no space
// while loading, after a failed load and while there is no alert.

#include "services/owner/owner_day_cards_rules.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QList>
#include <QPointer>

#include <memory>

class QVBoxLayout;

namespace nuvela {

class ApiService;
class AuthProvider;

class SmartAlertsCard : public QFrame {
    Q_OBJECT
public:
    explicit SmartAlertsCard(AuthProvider *auth, QWidget *parent = nullptr);
    ~SmartAlertsCard() override;

    bool isLoading() const { return m_loading; }
    bool hasError() const { return m_error; }
    const QList<smart_alerts::Alert> &alerts() const { return m_alerts; }

    QCoro::Task<> loadAlerts();
    // Dismisses on the backend; on success every alert of that id goes.
    QCoro::Task<> dismiss(QString id);

Q_SIGNALS:
    void loadFinished();
    // After a dismissal was answered (`ok` false: the alert stays).
    void dismissFinished(bool ok);

private:
    void rebuild();
    QWidget *buildAlertTile(const smart_alerts::Alert &alert, QWidget *parent);

    QPointer<AuthProvider> m_auth;
    std::shared_ptr<ApiService> m_api;
    QList<smart_alerts::Alert> m_alerts;
    bool m_loading = true;
    bool m_error = false;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace nuvela
