#pragma once

// "הכנסה חדשה" / "הוצאה חדשה": the sheet that records one cash-flow entry
// of the finance screen's month: the amount (commas allowed), a
// description and, when the month has categories, one of them. A save
// goes through the owner's holder; the sheet reports how it went through
// its two callbacks and stays open with its input after a failure.

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QPointer>

#include "widgets/frame/bottom_sheet.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace nuvela {

class OwnerProvider;

class FinanceEntrySheet : public BottomSheet {
    Q_OBJECT
public:
    FinanceEntrySheet(bool income, QJsonArray categories, QDate period, OwnerProvider *owner,
                      QWidget *parent = nullptr);

    void setOnSaved(std::function<void()> onSaved) { m_onSaved = std::move(onSaved); }
    void setOnError(std::function<void(const QString &)> onError) { m_onError = std::move(onError); }

    // Checks the amount and sends the entry.
    QCoro::Task<> submit();

    QLineEdit *amountField() const { return m_amount; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    // Null when the month has no categories.
    QComboBox *categoryBox() const { return m_category; }
    QPushButton *saveButton() const { return m_save; }

private:
    void updateSave();
    void reportError(const QString &message);

    bool m_income;
    QDate m_period;
    QPointer<OwnerProvider> m_owner;
    bool m_sending = false;
    std::function<void()> m_onSaved;
    std::function<void(const QString &)> m_onError;

    QLineEdit *m_amount = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QComboBox *m_category = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace nuvela
