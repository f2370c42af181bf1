#pragma once

// "🔗 חיבורים": where the daycare's finance documents come from: the mail
// accounts the backend scans (each can be synced now or disconnected), the
// cloud storage connections, the accountant's office and the mail
// providers the backend supports. It does not follow the finance month.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class FinanceConnectionsTab : public QWidget {
    Q_OBJECT
public:
    // Without a holder given, the window's is used.
    explicit FinanceConnectionsTab(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> syncEmailAccount(qint64 id, QString address);
    QCoro::Task<> disconnectEmailAccount(qint64 id, QString address);

    // "loading", "error" or "list".
    QString state() const;
    QString errorText() const { return m_error.value_or(QString()); }
    std::optional<qint64> syncingId() const { return m_syncingId; }

Q_SIGNALS:
    void loadEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<QString> token() const;
    void render();
    QWidget *summaryBar(QWidget *parent);
    QWidget *emailAccountsCard(QWidget *parent);
    QWidget *cloudCard(QWidget *parent);
    QWidget *accountantCard(QWidget *parent);
    QWidget *providersCard(QWidget *parent);

    QPointer<AuthProvider> m_auth;
    std::optional<QJsonObject> m_reply;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<qint64> m_syncingId;
    bool m_started = false;

    QStackedWidget *m_views = nullptr;
    QLabel *m_errorText = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace nuvela
