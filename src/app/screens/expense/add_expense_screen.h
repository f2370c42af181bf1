#pragma once

// "הוצאה חדשה" / "עריכת הוצאה": the form of one quick expense. A receipt
// photo can be taken first (add mode only); the backend reads it and the
// form fills from what it recognised. Saving sends the expense through the
// shared expense holder, with the photo when there is one, and closes the
// page. An edited expense starts from all its values, so an edit of one
// field leaves the others as they were.

#include "models/expense.h"
#include "models/expense_category.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTime>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;
class ExpenseProvider;
class ProgressRing;

class AddExpenseScreen : public QWidget {
    Q_OBJECT
public:
    explicit AddExpenseScreen(std::optional<Expense> expense, QWidget *parent = nullptr);

    bool isEditing() const { return m_editing.has_value(); }

    QCoro::Task<> openCamera();
    QCoro::Task<> processOcr(QString imagePath);
    QCoro::Task<> submitForm();
    QCoro::Task<> selectDate();
    QCoro::Task<> selectTime();

    void selectDocumentType(DocumentType type);
    void selectPaymentSource(PaymentSource source);
    // Chooses the category, or clears it when it is the chosen one.
    void toggleCategory(qint64 categoryId);
    void selectWallet(std::optional<qint64> walletId);
    // Removes the receipt photo; the fields read from it stay.
    void removeReceipt();

    // The expense the form would save now (status pending, created now).
    Expense builtExpense() const;

    QLineEdit *amountField() const { return m_amount; }
    QLabel *amountError() const { return m_amountError; }
    QLineEdit *vendorNameField() const { return m_vendorName; }
    QLineEdit *vendorIdField() const { return m_vendorId; }
    QLineEdit *documentNumberField() const { return m_documentNumber; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QPlainTextEdit *notesField() const { return m_notes; }
    QCheckBox *vatSwitch() const { return m_vat; }
    QCheckBox *creditSwitch() const { return m_credit; }
    QComboBox *documentTypeBox() const { return m_documentType; }
    // Shown only for the wallet sources while the holder has wallets.
    QComboBox *walletBox() const { return m_wallet; }
    QPushButton *saveButton() const { return m_save; }

    const QDateTime &date() const { return m_date; }
    std::optional<QTime> time() const { return m_time; }
    std::optional<qint64> categoryId() const { return m_categoryId; }
    DocumentType documentType() const { return m_type; }
    PaymentSource paymentSource() const { return m_source; }
    std::optional<qint64> walletId() const { return m_walletId; }
    const std::optional<QString> &receiptImage() const { return m_receipt; }
    bool isReadingReceipt() const { return m_reading; }
    bool isSubmitting() const { return m_submitting; }

private:
    void populateForm(const Expense &expense);
    void render();
    void rebuildCategories();
    void rebuildWallets();
    void renderSources();
    QWidget *switchRow(QCheckBox **box, const QString &name, const QString &title, const QString &subtitle,
                       QLabel **glyph);

    QPointer<AuthProvider> m_auth;
    QPointer<ExpenseProvider> m_expenses;
    std::optional<Expense> m_editing;

    QDateTime m_date;
    // A date the backend gave that does not read as one, sent back as it came
    // until another date is picked.
    std::optional<QString> m_dateText;
    std::optional<QTime> m_time;
    // A stored time that does not read as one, kept the same way.
    std::optional<QString> m_timeText;
    std::optional<qint64> m_categoryId;
    DocumentType m_type = DocumentType::receipt;
    PaymentSource m_source = PaymentSource::cash;
    std::optional<qint64> m_walletId;
    std::optional<QString> m_receipt;
    bool m_submitting = false;
    bool m_reading = false;
    bool m_rebuildQueued = false;

    QWidget *m_preview = nullptr;
    QLabel *m_previewImage = nullptr;
    QWidget *m_ocrBanner = nullptr;
    QLineEdit *m_amount = nullptr;
    QLabel *m_amountError = nullptr;
    QWidget *m_categoryChips = nullptr;
    QComboBox *m_documentType = nullptr;
    QPushButton *m_dateButton = nullptr;
    QPushButton *m_timeButton = nullptr;
    QLineEdit *m_vendorName = nullptr;
    QLineEdit *m_vendorId = nullptr;
    QLineEdit *m_documentNumber = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QList<QPushButton *> m_sourceChips;
    QLabel *m_walletLabel = nullptr;
    QComboBox *m_wallet = nullptr;
    QCheckBox *m_vat = nullptr;
    QCheckBox *m_credit = nullptr;
    QLabel *m_creditGlyph = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPushButton *m_save = nullptr;
    ProgressRing *m_saveRing = nullptr;
};

} // namespace nuvela
