#pragma once

// "📱 ארנקים ניידים": the daycare's payment-app wallets with each one's net
// movement in the screen's month (from the month's entries, without a
// reload when the month changes), and the editor and deletion of a wallet.

#include "screens/owner/finance/ledgers/finance_account_tab.h"
#include "services/finance/ledger_rules.h"

class QCheckBox;

namespace nuvela {

class FinanceMobileWalletsTab : public FinanceAccountTab {
    Q_OBJECT
public:
    explicit FinanceMobileWalletsTab(FinanceScreen *screen);

    QCoro::Task<> openEditor(std::optional<QJsonObject> existing = std::nullopt);
    QCoro::Task<> deleteWallet(QJsonObject wallet);
    // The wallet's sum over the entries the screen holds now.
    double walletSum(qint64 walletId) const;

protected:
    QCoro::Task<QJsonObject> fetch(std::shared_ptr<ApiService> api, QString token) override;
    QList<QJsonObject> recordsOf(const QJsonObject &reply) const override;
    QWidget *makeCard(const QJsonObject &record, QWidget *parent) override;
    QCoro::Task<> remove(std::shared_ptr<ApiService> api, QString token, qint64 id) override;
    void openAdd() override { openEditor(); }
};

// "ארנק חדש" / "עריכת ארנק": saves itself and closes with true once the
// backend took the wallet; a failure keeps it open with its values.
class FinanceWalletEditor : public FinanceFormDialog {
    Q_OBJECT
public:
    FinanceWalletEditor(std::optional<QJsonObject> existing, std::shared_ptr<ApiService> api, QString token,
                        QWidget *parent = nullptr);

    QCoro::Task<> save();
    void chooseColor(const QString &color);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *identifierField() const { return m_identifier; }
    QCheckBox *businessSwitch() const { return m_business; }
    QString currentColor() const { return m_color; }

private:
    void paintSwatches();

    std::optional<QJsonObject> m_existing;
    std::shared_ptr<ApiService> m_api;
    QString m_token;
    QString m_color;
    bool m_saving = false;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_identifier = nullptr;
    QComboBox *m_type = nullptr;
    QCheckBox *m_business = nullptr;
    QList<QPushButton *> m_swatches;
};

} // namespace nuvela
