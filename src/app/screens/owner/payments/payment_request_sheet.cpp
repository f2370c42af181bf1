/*
 * Builds a short form that asks a parent for a payment and sends it through the owner provider.
 * submit() validates the fields, builds the body and waits for the reply, while pickDue() stores
 * an optional due date for it. The sending flag and the provider's loading state together decide
 * in updateSend() whether the button is enabled. Both coroutines check that the sheet still exists
 * after their wait before they touch it.
 */
#include "screens/owner/payments/payment_request_sheet.h"

#include "providers/owner_provider.h"
#include "screens/owner/payments/payment_sheet_parts.h"
#include "services/finance/finance_rules.h"
#include "services/payments/payment_rules.h"
#include "utils/clock.h"
#include "widgets/base/labelled_field.h"
#include "widgets/pickers/date_picker_dialog.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// Lays out the fields, connects the tile and the button to their coroutines, and sets the button's
// first state once it exists.
PaymentRequestSheet::PaymentRequestSheet(OwnerProvider *owner, QWidget *parent)
    : BottomSheet(0.0, parent),
      m_owner(owner)
{
    setObjectName(u"PaymentRequestSheet"_s);
    QWidget *box = panel();
    content()->addWidget(payment_sheets::sheetTitle(u"בקשת תשלום חדשה"_s, u"PaymentRequestTitle"_s, box));
    m_parent = new QLineEdit(box);
    m_parent->setObjectName(u"PaymentRequestParent"_s);
    m_parent->setMaxLength(120);
    content()->addWidget(labelledField(u"הורה"_s, m_parent, box));
    m_amount = payment_sheets::amountField(u"PaymentRequestAmount"_s, box);
    content()->addWidget(labelledField(u"סכום"_s, m_amount, box));
    m_description = payment_sheets::descriptionField(u"PaymentRequestDescription"_s, box);
    content()->addWidget(labelledField(u"תיאור"_s, m_description, box));
    m_dueTile = new payment_sheets::DateTile(u"תאריך יעד"_s, u"PaymentRequestDue"_s, box);
    connect(m_dueTile, &QPushButton::clicked, this, [this] { pickDue(); });
    content()->addWidget(m_dueTile);
    m_send = new payment_sheets::BusyButton(u"שלח בקשה"_s, u"PaymentRequestSend"_s, box);
    connect(m_send, &QPushButton::clicked, this, [this] { submit(); });
    content()->addWidget(m_send);
    // Work the owner provider does for other screens also switches the button, so its state is
    // recomputed on each change signal.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, &PaymentRequestSheet::updateSend);
    updateSend();
    m_parent->setFocus();
}

// Either reason alone keeps the button off. It must be called after each change of m_sending,
// which has no signal of its own.
void PaymentRequestSheet::updateSend()
{
    m_send->setEnabled(!m_sending && !(m_owner && m_owner->isLoading()));
}

void PaymentRequestSheet::reportError(const QString &message)
{
    if (m_onError)
        m_onError(message);
}

// Proposes the date chosen before, or one a week ahead: opened on the 10th, it starts on the 17th.
// Today is the earliest day passed to the picker. Cancelling keeps the earlier choice, and there
// is no step that clears a picked date.
QCoro::Task<> PaymentRequestSheet::pickDue()
{
    const QPointer<PaymentRequestSheet> self(this);
    const QDateTime now = Clock::instance().now();
    const QDate initial = m_due.value_or(now.addSecs(7 * 24 * 3600).date());
    const std::optional<QDate> chosen = co_await pickDate(this, initial, now.date(), QDate(2100, 1, 1));
    if (!self || !chosen)
        co_return;
    m_due = chosen;
    m_dueTile->setDay(m_due);
}

QCoro::Task<> PaymentRequestSheet::submit()
{
    // submit() is public and can be called without the button, so the disabled button alone would
    // not stop a second request.
    if (m_sending)
        co_return;
    const QPointer<PaymentRequestSheet> self(this);
    // Trimmed first, so a name made of spaces counts as empty.
    const QString parentText = m_parent->text().trimmed();
    if (parentText.isEmpty()) {
        reportError(u"נא לבחור או להזין הורה"_s);
        co_return;
    }
    const std::optional<double> amount = finance::typedAmount(m_amount->text());
    if (!amount) {
        reportError(u"נא להזין סכום תקין"_s);
        co_return;
    }
    // The body is complete before the wait, so later edits to the fields don't reach this request.
    const QJsonObject body = payments::requestBody(parentText, *amount, m_description->toPlainText(), m_due);
    const QPointer<OwnerProvider> owner = m_owner;
    // Without a session nothing is sent, whatever an earlier failure left.
    if (!owner || !owner->token()) {
        reportError(u"לא מחובר"_s);
        co_return;
    }
    // Set after the last check that can refuse the input; set earlier, an early return would leave
    // the button off for good.
    m_sending = true;
    m_send->setBusy(true);
    updateSend();
    const OwnerProvider::Reply reply = co_await owner->requestPayment(body);
    if (!self)
        co_return;
    // Reset before the reply is examined, so both outcomes free the button and a failed request
    // can be tried again.
    m_sending = false;
    m_send->setBusy(false);
    updateSend();
    if (!reply) {
        // The provider may have been destroyed during the wait, so it is tested again before its
        // message is read.
        reportError(owner && owner->error() ? *owner->error() : u"לא מחובר"_s);
        co_return;
    }
    if (m_onSuccess)
        m_onSuccess();
}

} // namespace nuvela

#include "moc_payment_request_sheet.cpp"
