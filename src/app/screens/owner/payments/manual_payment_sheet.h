#pragma once

// "רישום תשלום ידני": a payment that reached the daycare outside card
// clearing (cash, a check, post-dated checks, a transfer or a wallet)
// recorded against one child, optionally with an accounting document
// through a document provider. Post-dated checks take their count and the
// first check's date, with the dates previewed. Recording is a sensitive
// action: the app lock confirms it first. The sheet reports to its two
// callbacks and stays open with its input after a failure.

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>

#include "widgets/frame/bottom_sheet.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace nuvela {

class OwnerProvider;
class ProgressRing;

namespace payment_sheets {
class BusyButton;
class DateTile;
} // namespace payment_sheets

class ManualPaymentSheet : public BottomSheet {
    Q_OBJECT
public:
    using SensitiveCheck = std::function<QCoro::Task<bool>(QWidget *context, QString action)>;

    explicit ManualPaymentSheet(OwnerProvider *owner, QWidget *parent = nullptr);

    void setOnSuccess(std::function<void()> onSuccess) { m_onSuccess = std::move(onSuccess); }
    void setOnError(std::function<void(const QString &)> onError) { m_onError = std::move(onError); }
    // In place of the app lock's own check (tests).
    void setSensitiveCheck(SensitiveCheck check) { m_sensitiveCheck = std::move(check); }

    QCoro::Task<> submit();
    QCoro::Task<> pickFirstCheckDate();
    QCoro::Task<> loadProviders();

    QComboBox *childBox() const { return m_child; }
    QLineEdit *amountField() const { return m_amount; }
    QComboBox *methodBox() const { return m_method; }
    QLineEdit *checkCountField() const { return m_checkCount; }
    payment_sheets::DateTile *firstCheckTile() const { return m_firstCheckTile; }
    QLabel *checkPreview() const { return m_preview; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QCheckBox *documentSwitch() const { return m_document; }
    QComboBox *docTypeBox() const { return m_docType; }
    QComboBox *providerBox() const { return m_provider; }
    payment_sheets::BusyButton *recordButton() const { return m_record; }
    const QList<QJsonObject> &providers() const { return m_providers; }
    bool providersLoading() const { return m_providersLoading; }

private:
    void refresh();
    void reportError(const QString &message);
    QString method() const;

    QPointer<OwnerProvider> m_owner;
    SensitiveCheck m_sensitiveCheck;
    std::optional<QDate> m_firstCheck;
    QList<QJsonObject> m_providers;
    bool m_providersLoading = false;
    std::function<void()> m_onSuccess;
    std::function<void(const QString &)> m_onError;

    QComboBox *m_child = nullptr;
    QLineEdit *m_amount = nullptr;
    QComboBox *m_method = nullptr;
    QWidget *m_checks = nullptr;
    QLineEdit *m_checkCount = nullptr;
    payment_sheets::DateTile *m_firstCheckTile = nullptr;
    QLabel *m_preview = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QCheckBox *m_document = nullptr;
    QWidget *m_documentPart = nullptr;
    QComboBox *m_docType = nullptr;
    ProgressRing *m_providersRing = nullptr;
    QWidget *m_providerField = nullptr;
    QComboBox *m_provider = nullptr;
    payment_sheets::BusyButton *m_record = nullptr;
};

} // namespace nuvela
