#pragma once

// "הפקת מסמך": an accounting document (a receipt, an invoice, an
// invoice-receipt or another type the provider names) issued for a client
// through one of the daycare's document providers, which may also mail it.
// Only providers that issue documents are offered; choosing another one
// clears the chosen type. The sheet reports to its two callbacks and stays
// open with its input after a failure.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>

#include "widgets/frame/bottom_sheet.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace nuvela {

class OwnerProvider;
class ProgressRing;

namespace payment_sheets {
class BusyButton;
} // namespace payment_sheets

class DocumentCreationSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit DocumentCreationSheet(OwnerProvider *owner, QWidget *parent = nullptr);

    void setOnSuccess(std::function<void()> onSuccess) { m_onSuccess = std::move(onSuccess); }
    void setOnError(std::function<void(const QString &)> onError) { m_onError = std::move(onError); }

    QCoro::Task<> loadProviders();
    QCoro::Task<> submit();

    QComboBox *providerBox() const { return m_provider; }
    QComboBox *docTypeBox() const { return m_docType; }
    QLineEdit *amountField() const { return m_amount; }
    QLineEdit *clientNameField() const { return m_clientName; }
    QLineEdit *clientEmailField() const { return m_clientEmail; }
    QComboBox *methodBox() const { return m_method; }
    QCheckBox *sendEmailSwitch() const { return m_sendEmail; }
    payment_sheets::BusyButton *issueButton() const { return m_issue; }
    const QList<QJsonObject> &providers() const { return m_providers; }
    bool isLoadingProviders() const { return m_loading; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void fillDocTypes();
    void reportError(const QString &message);

    QPointer<OwnerProvider> m_owner;
    QList<QJsonObject> m_providers;
    bool m_loading = false;
    bool m_started = false;
    std::function<void()> m_onSuccess;
    std::function<void(const QString &)> m_onError;

    ProgressRing *m_ring = nullptr;
    QWidget *m_providerField = nullptr;
    QComboBox *m_provider = nullptr;
    QWidget *m_docTypeField = nullptr;
    QComboBox *m_docType = nullptr;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_clientName = nullptr;
    QLineEdit *m_clientEmail = nullptr;
    QComboBox *m_method = nullptr;
    QCheckBox *m_sendEmail = nullptr;
    payment_sheets::BusyButton *m_issue = nullptr;
};

} // namespace nuvela
