#pragma once

// The daycare's cloud-storage connections: loading them, connecting a
// provider (its sign-in page and the code it hands back), disconnecting and
// choosing the primary connection.

#include "models/cloud_connection.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace nuvela {

class ApiService;

class CloudProvider : public QObject {
    Q_OBJECT
public:
    explicit CloudProvider(QObject *parent = nullptr);
    ~CloudProvider() override;

    // The session token every call uses; the role router sets it after
    // sign-in. Without one no request is made.
    void setToken(std::optional<QString> token);
    bool hasToken() const { return m_token.has_value(); }

    const QList<CloudConnection> &connections() const { return m_connections; }
    bool isLoading() const { return m_isLoading; }
    // The text of the last failure; cleared when an operation starts.
    const std::optional<QString> &error() const { return m_error; }

    // At least one connection, whatever its provider or state.
    bool hasCloud() const { return !m_connections.isEmpty(); }
    // The last load of the connections was refused (HTTP 403): the signed-in
    // user may not see the daycare's storage at all.
    bool loadRefused() const { return m_loadRefused; }
    // Some connection's provider is exactly `provider` (case counts).
    bool isProviderConnected(const QString &provider) const;

    // Reloads the connections; a reply without `connections` empties the
    // list. A failure sets error() and keeps the list. Never fails.
    QCoro::Task<> loadConnections();
    // The provider's sign-in page, only when it is an https address; none
    // when the reply names none or on failure (error() then says why).
    QCoro::Task<std::optional<QString>> initiateConnect(QString provider);
    // Hands the provider's code and state to the backend; on success the
    // connections are reloaded and the result is true (even when the reload
    // fails: error() then holds its failure).
    QCoro::Task<bool> completeCallback(QString provider, QString code, QString state);
    // On success removes the connection from the list, without a reload.
    QCoro::Task<bool> disconnect(qint64 connectionId);
    // On success reloads the connections (the backend marks the primary).
    QCoro::Task<bool> setPrimary(qint64 connectionId);

    // Forgets the token, the connections and the failure text and notifies
    // (a change of the signed-in identity, sign-out). Replies of calls
    // started before are dropped.
    void resetForRoleSwap();

Q_SIGNALS:
    void changed();

private:
    // Marks an operation as started: busy, no error, notified.
    void begin();
    // The failure of an operation: error() and the diagnostic line.
    void fail(const char *operation, const std::exception_ptr &failure);
    void end();
    // The frame of the calls that reload the connections once the backend
    // accepted: true when it did (whatever the reload gives).
    QCoro::Task<bool> acceptThenReload(const char *operation, QCoro::Task<QJsonObject> call);

    std::unique_ptr<ApiService> m_api;
    std::optional<QString> m_token;
    QList<CloudConnection> m_connections;
    bool m_isLoading = false;
    bool m_loadRefused = false;
    std::optional<QString> m_error;
    quint64 m_generation = 0;
};

} // namespace nuvela
