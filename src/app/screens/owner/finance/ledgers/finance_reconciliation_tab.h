#pragma once

// "🔄 התאמות": the month's cash-flow transactions against the documents
// received, income and expenses with their gaps, the count of entries
// without a category, the backend's automatic matching and the sheet of
// unmatched bank and card transactions, each matched to a document by hand.

#include "screens/owner/finance/ledgers/finance_ledger_parts.h"
#include "services/finance/ledger_rules.h"
#include "widgets/frame/bottom_sheet.h"

#include <QDate>
#include <QJsonObject>

namespace nuvela {

class FinanceReconciliationTab : public FinanceOwnListTab {
    Q_OBJECT
public:
    explicit FinanceReconciliationTab(FinanceScreen *screen);

    QCoro::Task<> load() override;
    QCoro::Task<> runAutoReconcile();
    QCoro::Task<> showUnreconciled();

    QDate loadedMonth() const { return m_month; }
    // The shown figures: per row its transactions, documents and gap texts.
    QStringList rowTexts(const QString &label) const;
    QLabel *uncategorizedLabel() const { return m_uncategorized; }

private:
    void followMonth();
    void render();
    QWidget *reconciliationRow(const QString &label, const ledger::ReconciliationRowFigures &figures, QWidget *parent);

    QDate m_month;
    QJsonObject m_summary;
    QLabel *m_uncategorized = nullptr;
    quint64 m_serial = 0;
};

// "תנועות לא מותאמות": the transactions of one type ("bank" or "credit")
// that have no document, each matched by hand to an open document.
class FinanceUnreconciledSheet : public BottomSheet {
    Q_OBJECT
public:
    FinanceUnreconciledSheet(std::function<void()> onMatched, std::shared_ptr<ApiService> api, QString token,
                             QWidget *parent = nullptr);

    QCoro::Task<> load();
    void setType(const QString &type);
    QCoro::Task<> matchDialog(ledger::UnreconciledItem transaction);

    QString type() const { return m_type; }
    const QList<ledger::UnreconciledItem> &transactions() const { return m_transactions; }
    const QList<ledger::UnreconciledItem> &documents() const { return m_documents; }
    QList<QWidget *> cards() const;
    QPushButton *segment(const QString &type) const;
    QLabel *bodyNote() const { return m_note; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();

    std::function<void()> m_onMatched;
    std::shared_ptr<ApiService> m_api;
    QString m_token;
    QString m_type = QStringLiteral("bank");
    bool m_loading = true;
    bool m_started = false;
    std::optional<QString> m_error;
    QList<ledger::UnreconciledItem> m_transactions;
    QList<ledger::UnreconciledItem> m_documents;
    quint64 m_serial = 0;
    QPushButton *m_bank = nullptr;
    QPushButton *m_credit = nullptr;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_note = nullptr;
};

// "בחר מסמך להתאמה": the open documents, a star by each of the
// transaction's amount; closes with the chosen document's index.
class FinanceMatchDialog : public DismissibleModalCard {
    Q_OBJECT
public:
    FinanceMatchDialog(const QList<ledger::UnreconciledItem> &documents, double amount, QWidget *parent = nullptr);
};

} // namespace nuvela
