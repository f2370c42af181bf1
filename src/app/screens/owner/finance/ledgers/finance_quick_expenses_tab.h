#pragma once

// "⚡ הוצאות מהירות": the month's cash-flow entries marked quick, summed by
// status and filtered by status and payment method, with the sheet that
// adds one (typed in or from a receipt photo) or edits one, and deletion.
// The tab loads nothing itself: it follows the screen's month, and every
// change ends with the screen's reload.

#include "screens/owner/finance/finance_tab.h"
#include "services/finance/ledger_rules.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace nuvela {

class ApiService;
class OwnerProvider;

class FinanceQuickExpensesTab : public FinanceListTab {
    Q_OBJECT
public:
    explicit FinanceQuickExpensesTab(FinanceScreen *screen);

    // "loading", "empty" or "list".
    QString state() const;
    QList<QWidget *> cards() const;
    // The four sums as shown: pending, approved, synced, the month's total.
    QStringList sumTexts() const;
    const ledger::QuickFilter &filter() const { return m_filter; }
    void setStatusFilter(const QString &status);
    void setPaymentFilter(const QString &payment);

    QCoro::Task<> openManualEntry(std::optional<QJsonObject> existing = std::nullopt);
    QCoro::Task<> openCamera();
    QCoro::Task<> deleteQuickExpense(QJsonObject entry);

protected:
    bool fill(const FinanceMonth &month, FinanceScreen *frame, QWidget *body) override;

private:
    QCoro::Task<> openSheet(std::optional<QJsonObject> existing, std::optional<QString> receiptBase64,
                            std::optional<QString> receiptName, QByteArray receiptBytes);

    ledger::QuickFilter m_filter;
    QList<QPointer<QLabel>> m_sums;
};

// "הוצאה מהירה" / "עריכת הוצאה": closes with true after a save.
class FinanceQuickExpenseSheet : public BottomSheet {
    Q_OBJECT
public:
    struct Setup {
        QJsonArray categories;
        QDate period;
        std::optional<QJsonObject> existing;
        std::optional<QString> receiptBase64;
        std::optional<QString> receiptName;
        QByteArray receiptBytes; // the photo, to show it
        OwnerProvider *owner = nullptr;
        std::shared_ptr<ApiService> api;
    };
    explicit FinanceQuickExpenseSheet(Setup setup, QWidget *parent = nullptr);

    bool isEdit() const { return m_setup.existing.has_value(); }
    QCoro::Task<> submit();

    QLineEdit *amountField() const { return m_amount; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    // Null when there are no categories.
    QComboBox *categoryBox() const { return m_category; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *receiptView() const { return m_receipt; }

private:
    void setSubmitting(bool submitting);

    Setup m_setup;
    QPointer<OwnerProvider> m_owner;
    bool m_submitting = false;
    QLineEdit *m_amount = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QComboBox *m_category = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_receipt = nullptr;
};

} // namespace nuvela
