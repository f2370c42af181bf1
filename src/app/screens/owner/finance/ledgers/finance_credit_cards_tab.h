#pragma once

// "💳 כרטיסי אשראי": the daycare's credit cards (only their last four
// digits), their add and edit forms and deletion. It does not follow the
// screen's month.

#include "screens/owner/finance/ledgers/finance_account_tab.h"

namespace nuvela {

class FinanceCreditCardsTab : public FinanceAccountTab {
    Q_OBJECT
public:
    explicit FinanceCreditCardsTab(FinanceScreen *screen);

    QCoro::Task<> showAddDialog();
    QCoro::Task<> showEditDialog(QJsonObject card);

protected:
    QCoro::Task<QJsonObject> fetch(std::shared_ptr<ApiService> api, QString token) override;
    QList<QJsonObject> recordsOf(const QJsonObject &reply) const override;
    QWidget *makeCard(const QJsonObject &record, QWidget *parent) override;
    QCoro::Task<> remove(std::shared_ptr<ApiService> api, QString token, qint64 id) override;
    void openAdd() override { showAddDialog(); }
};

// The add ("הוסף כרטיס אשראי") or edit ("עריכת כרטיס אשראי") form; closes
// with the body to send.
class FinanceCreditCardDialog : public FinanceFormDialog {
    Q_OBJECT
public:
    explicit FinanceCreditCardDialog(std::optional<QJsonObject> existing, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *last4Field() const { return m_last4; }
    QComboBox *typeBox() const { return m_type; }

private:
    QLineEdit *m_name = nullptr;
    QLineEdit *m_last4 = nullptr;
    QComboBox *m_type = nullptr;
    QComboBox *m_section = nullptr;
};

} // namespace nuvela
