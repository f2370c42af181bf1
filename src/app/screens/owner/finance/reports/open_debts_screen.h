#pragma once

// "חובות פתוחים": the money still owed to the daycare, as the backend
// gathers it from unpaid payment requests, unpaid invoices and failed card
// payments: their number and total, a filter by source with the summary's
// counts, and one card per debt with its child, parent, due date, overdue
// days and a link to pay or to open the invoice. Opened from the owner
// dashboard without arguments; loads when shown, on "רענון" and on F5.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class OpenDebtsScreen : public QWidget {
    Q_OBJECT
public:
    explicit OpenDebtsScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    QCoro::Task<> load();
    // Shows the debts of one source ("all", "payment_request", "invoice",
    // "failed_payment").
    void setFilter(const QString &filter);

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const std::optional<QJsonObject> &data() const { return m_data; }
    const QString &filter() const { return m_filter; }
    QList<QPushButton *> chips() const { return m_chips; }

Q_SIGNALS:
    void loadEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    QWidget *debtCard(const QJsonObject &item, QWidget *parent);

    QPointer<AuthProvider> m_auth;
    bool m_loading = true;
    bool m_started = false;
    std::optional<QString> m_error;
    std::optional<QJsonObject> m_data;
    QString m_filter = QStringLiteral("all");

    QStackedWidget *m_states = nullptr;
    QLabel *m_errorText = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<QPushButton *> m_chips;
};

} // namespace nuvela
