#pragma once

// "תשלומים" of the parent: the payment requests the daycare sent, each
// with "שלם עכשיו" that opens the provider's payment page in the browser;
// the payment history; and the invoices, with the PDF where there is one.
// The three tabs load side by side when the screen opens; F5 loads the
// shown tab again. The payment itself happens on the provider's page: a
// paid request shows as paid after a later load.

#include "models/payment_request.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class ParentPaymentScreen : public QWidget {
    Q_OBJECT
public:
    explicit ParentPaymentScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    void loadAll();
    QCoro::Task<> loadRequests();
    QCoro::Task<> loadHistory();
    QCoro::Task<> loadInvoices();
    QCoro::Task<> pay(qint64 requestId);
    QCoro::Task<> openInvoicePdf(QJsonValue invoiceId);

    QTabBar *tabBar() const { return m_tabBar; }
    const QList<PaymentRequest> &requests() const { return m_requests; }
    const QList<QJsonObject> &history() const { return m_history; }
    const QList<QJsonObject> &invoices() const { return m_invoices; }
    bool requestsLoading() const { return m_requestsLoading; }
    bool historyLoading() const { return m_historyLoading; }
    bool invoicesLoading() const { return m_invoicesLoading; }
    const std::optional<QString> &payingId() const { return m_payingId; }
    // The badge of the first tab (hidden while there are no requests).
    QLabel *badge() const { return m_badge; }

Q_SIGNALS:
    void requestsLoaded();
    void historyLoaded();
    void invoicesLoaded();

private:
    void renderRequests();
    void renderHistory();
    void renderInvoices();

    QPointer<AuthProvider> m_auth;
    QList<PaymentRequest> m_requests;
    QList<QJsonObject> m_history;
    QList<QJsonObject> m_invoices;
    bool m_requestsLoading = true;
    bool m_historyLoading = true;
    bool m_invoicesLoading = true;
    std::optional<QString> m_payingId;

    QTabBar *m_tabBar = nullptr;
    QLabel *m_badge = nullptr;
    QStackedWidget *m_pages = nullptr;
    QStackedWidget *m_requestStates = nullptr;
    QStackedWidget *m_historyStates = nullptr;
    QStackedWidget *m_invoiceStates = nullptr;
    QVBoxLayout *m_requestList = nullptr;
    QVBoxLayout *m_historyList = nullptr;
    QVBoxLayout *m_invoiceList = nullptr;
};

} // namespace nuvela
