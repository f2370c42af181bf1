#pragma once

// "בקשת תשלום חדשה": the owner asks a parent for a payment through card
// clearing; the backend makes the request and sends the parent a payment
// link. The parent is typed freely, the amount may carry thousands commas,
// the due date is optional (none is sent until one is picked). The sheet
// shows no messages: it reports to its two callbacks and stays open with
// its input after a failure. "שלח בקשה" stays off until the reply, so one
// tap sends one link.

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>

#include "widgets/frame/bottom_sheet.h"

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace nuvela {

class OwnerProvider;

namespace payment_sheets {
class BusyButton;
class DateTile;
} // namespace payment_sheets

class PaymentRequestSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit PaymentRequestSheet(OwnerProvider *owner, QWidget *parent = nullptr);

    void setOnSuccess(std::function<void()> onSuccess) { m_onSuccess = std::move(onSuccess); }
    void setOnError(std::function<void(const QString &)> onError) { m_onError = std::move(onError); }

    QCoro::Task<> submit();
    QCoro::Task<> pickDue();

    QLineEdit *parentField() const { return m_parent; }
    QLineEdit *amountField() const { return m_amount; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    payment_sheets::DateTile *dueTile() const { return m_dueTile; }
    payment_sheets::BusyButton *sendButton() const { return m_send; }
    const std::optional<QDate> &due() const { return m_due; }

private:
    void updateSend();
    void reportError(const QString &message);

    QPointer<OwnerProvider> m_owner;
    bool m_sending = false;
    std::optional<QDate> m_due;
    std::function<void()> m_onSuccess;
    std::function<void(const QString &)> m_onError;

    QLineEdit *m_parent = nullptr;
    QLineEdit *m_amount = nullptr;
    QPlainTextEdit *m_description = nullptr;
    payment_sheets::DateTile *m_dueTile = nullptr;
    payment_sheets::BusyButton *m_send = nullptr;
};

} // namespace nuvela
