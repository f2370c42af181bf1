#pragma once

// "🏪 ספקים": the vendor rules the backend recognises payees by, with the
// backend's counts, a search, type and source chips, and the editor and
// deletion of a rule. It does not follow the screen's month.

#include "screens/owner/finance/ledgers/finance_ledger_parts.h"
#include "services/finance/ledger_rules.h"

#include <QJsonObject>

class QLineEdit;
class QPlainTextEdit;

namespace nuvela {

class FinanceVendorsTab : public FinanceOwnListTab {
    Q_OBJECT
public:
    explicit FinanceVendorsTab(FinanceScreen *screen);

    QCoro::Task<> load() override;
    void applyFilters();
    // The editor for `existing`, or for a new rule without one.
    QCoro::Task<> openVendorEditor(std::optional<QJsonObject> existing = std::nullopt);
    QCoro::Task<> confirmDeleteVendor(QJsonObject vendor);

    QLineEdit *searchField() const { return m_search; }
    const ledger::VendorCounts &counts() const { return m_counts; }
    const QList<QJsonObject> &filtered() const { return m_filtered; }
    const ledger::VendorFilter &filter() const { return m_filter; }
    // The chip named by its label, e.g. "🏢 עסקי".
    QPushButton *chip(const QString &label) const;
    QList<QWidget *> cards() const;
    QLabel *footer() const { return m_footer; }
    // The four figures as shown: total, business, home, learned.
    QStringList figureTexts() const;
    QPushButton *addButton() const { return m_add; }

private:
    void buildColumn();
    void renderCards();
    void renderCounts();
    void pressChip(const QString &group, const QString &value);

    QList<QJsonObject> m_all;
    QList<QJsonObject> m_filtered;
    ledger::VendorCounts m_counts;
    ledger::VendorFilter m_filter;

    QLineEdit *m_search = nullptr;
    QList<QPushButton *> m_chips;
    QList<QLabel *> m_figures;
    QVBoxLayout *m_cards = nullptr;
    QLabel *m_footer = nullptr;
    QPushButton *m_add = nullptr;
};

// The editor of one vendor rule: it saves itself and closes with true once
// the backend took the rule; a failure keeps it open with what was typed.
class FinanceVendorEditor : public FinanceFormDialog {
    Q_OBJECT
public:
    FinanceVendorEditor(std::optional<QJsonObject> existing, std::shared_ptr<ApiService> api,
                        std::optional<QString> token, QWidget *parent = nullptr);

    QCoro::Task<> save();

    QLineEdit *displayNameField() const { return m_name; }
    QLineEdit *patternField() const { return m_pattern; }
    QComboBox *matchTypeBox() const { return m_match; }
    QPlainTextEdit *notesField() const { return m_notes; }

private:
    std::optional<QJsonObject> m_existing;
    std::shared_ptr<ApiService> m_api;
    std::optional<QString> m_token;
    bool m_saving = false;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_pattern = nullptr;
    QComboBox *m_match = nullptr;
    QComboBox *m_section = nullptr;
    QComboBox *m_document = nullptr;
    QPlainTextEdit *m_notes = nullptr;
};

} // namespace nuvela
