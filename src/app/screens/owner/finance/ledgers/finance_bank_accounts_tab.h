#pragma once

// "🏦 חשבונות בנק": the daycare's bank accounts, their add and edit forms,
// deletion and the import of a statement file into an account. It does not
// follow the screen's month.

#include "screens/owner/finance/ledgers/finance_account_tab.h"

namespace nuvela {

class FinanceBankAccountsTab : public FinanceAccountTab {
    Q_OBJECT
public:
    explicit FinanceBankAccountsTab(FinanceScreen *screen);

    QCoro::Task<> showAddDialog();
    QCoro::Task<> showEditDialog(QJsonObject account);
    QCoro::Task<> importTransactions(qint64 id, QString name);

protected:
    QCoro::Task<QJsonObject> fetch(std::shared_ptr<ApiService> api, QString token) override;
    QList<QJsonObject> recordsOf(const QJsonObject &reply) const override;
    QWidget *makeCard(const QJsonObject &record, QWidget *parent) override;
    QCoro::Task<> remove(std::shared_ptr<ApiService> api, QString token, qint64 id) override;
    void openAdd() override { showAddDialog(); }
};

// The add ("הוסף חשבון בנק") or edit ("עריכת חשבון בנק") form; closes with
// the body to send.
class FinanceBankAccountDialog : public FinanceFormDialog {
    Q_OBJECT
public:
    explicit FinanceBankAccountDialog(std::optional<QJsonObject> existing, QWidget *parent = nullptr);

    QLineEdit *bankNameField() const { return m_bank; }
    QLineEdit *branchField() const { return m_branch; }
    QLineEdit *accountNumberField() const { return m_number; }

private:
    bool m_edit = false;
    QLineEdit *m_bank = nullptr;
    QLineEdit *m_branch = nullptr;
    QLineEdit *m_number = nullptr;
    QComboBox *m_section = nullptr;
};

} // namespace nuvela
