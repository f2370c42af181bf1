/*
 * Builds a form sheet that records a payment against one child and sends it through the owner
 * provider. The input widgets hold most of the state; the picked first check date and the loaded
 * provider list are kept beside them, and refresh() derives from all of it what is shown and
 * whether the button is busy. submit() checks the input step by step, builds the request body,
 * waits for the sensitive check, then sends. The coroutines hold a guarded pointer to the sheet
 * across each wait, because the sheet can be destroyed meanwhile.
 */
#include "screens/owner/payments/manual_payment_sheet.h"

#include "providers/owner_provider.h"
#include "screens/owner/payments/payment_sheet_parts.h"
#include "services/finance/finance_rules.h"
#include "services/payments/payment_rules.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/labelled_field.h"
#include "widgets/base/progress_ring.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/shell/sensitive_auth.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Each pair is the value sent and the label shown. The first entry is what the box starts on,
// since an empty combo box selects the first item added. The value "advance_checks" is also
// compared by text in refresh() and submit(), so it must change in all three places together.
const QList<QPair<QString, QString>> kManualMethods{{u"cash"_s, u"מזומן"_s},
                                                    {u"check"_s, u"צ'ק"_s},
                                                    {u"advance_checks"_s, u"צ'קים מראש"_s},
                                                    {u"bank_transfer"_s, u"העברה בנקאית"_s},
                                                    {u"bit"_s, u"ביט"_s},
                                                    {u"paybox"_s, u"פייבוקס"_s}};
const QList<QPair<QString, QString>> kManualDocTypes{
    {u"receipt"_s, u"קבלה"_s}, {u"invoice"_s, u"חשבונית"_s}, {u"invoice_receipt"_s, u"חשבונית/קבלה"_s}};

} // namespace

// Builds the rows from top to bottom and ends with one refresh() that sets the first visibility of
// the parts. The default sensitive check is the app lock's; setSensitiveCheck() replaces it.
ManualPaymentSheet::ManualPaymentSheet(OwnerProvider *owner, QWidget *parent)
    : BottomSheet(0.0, parent),
      m_owner(owner),
      m_sensitiveCheck([](QWidget *context, QString action) { return requireSensitiveAuth(context, action); })
{
    setObjectName(u"ManualPaymentSheet"_s);
    QWidget *box = panel();
    content()->addWidget(payment_sheets::sheetTitle(u"רישום תשלום ידני"_s, u"ManualPaymentTitle"_s, box));

    m_child = payment_sheets::choiceBox(u"ManualPaymentChild"_s, box);
    m_child->setPlaceholderText(u"בחר ילד"_s);
    // The children are read once, here, so a child added while the sheet is open doesn't appear in
    // it. The id is kept as text, the form submit() reads back.
    if (m_owner)
        for (const Child &child : m_owner->children())
            m_child->addItem(child.fullName(), QString::number(child.id));
    // Adding the first item selected it, so the choice is cleared again. Otherwise submit() could
    // not tell a chosen child from an untouched box.
    m_child->setCurrentIndex(-1);
    content()->addWidget(labelledField(u"ילד"_s, m_child, box));

    m_amount = payment_sheets::amountField(u"ManualPaymentAmount"_s, box);
    content()->addWidget(labelledField(u"סכום"_s, payment_sheets::withSuffix(m_amount, u"₪"_s, box), box));

    m_method = payment_sheets::choiceBox(u"ManualPaymentMethod"_s, box);
    for (const auto &[value, label] : kManualMethods)
        m_method->addItem(label, value);
    // Connected after the box is filled: the first addItem() changes the index, and refresh()
    // would then reach widgets that are still null.
    connect(m_method, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    content()->addWidget(labelledField(u"אמצעי תשלום"_s, m_method, box));

    m_checks = new QWidget(box);
    auto *checks = new QVBoxLayout(m_checks);
    checks->setContentsMargins(0, 0, 0, 0);
    m_checkCount = new QLineEdit(u"2"_s, m_checks);
    m_checkCount->setObjectName(u"ManualPaymentCheckCount"_s);
    // The hint guides on-screen keyboards and doesn't block other characters. Text that isn't a
    // number is caught in submit().
    m_checkCount->setInputMethodHints(Qt::ImhDigitsOnly);
    m_checkCount->setMaxLength(4);
    connect(m_checkCount, &QLineEdit::textChanged, this, [this] { refresh(); });
    checks->addWidget(labelledField(u"מספר צ'קים"_s, m_checkCount, m_checks));
    m_firstCheckTile = new payment_sheets::DateTile(u"תאריך צ'ק ראשון"_s, u"ManualPaymentFirstCheck"_s, m_checks);
    connect(m_firstCheckTile, &QPushButton::clicked, this, [this] { pickFirstCheckDate(); });
    checks->addWidget(m_firstCheckTile);
    m_preview = new QLabel(m_checks);
    m_preview->setObjectName(u"ManualPaymentPreview"_s);
    m_preview->setWordWrap(true);
    AppTheme::setStyle(m_preview, u"color: @secondaryText; font-size: @fs(12);"_s);
    checks->addWidget(m_preview);
    content()->addWidget(m_checks);

    m_description = payment_sheets::descriptionField(u"ManualPaymentDescription"_s, box);
    content()->addWidget(labelledField(u"תיאור"_s, m_description, box));

    m_document = new QCheckBox(u"הפק מסמך — חשבונית או קבלה"_s, box);
    m_document->setObjectName(u"ManualPaymentDocument"_s);
    // The part is shown first, then the providers are requested, so the ring is in view during the
    // wait. Switching off leaves the chosen type and provider in place for the next time.
    connect(m_document, &QCheckBox::toggled, this, [this](bool on) {
        refresh();
        if (on)
            loadProviders();
    });
    content()->addWidget(m_document);

    m_documentPart = new QWidget(box);
    auto *document = new QVBoxLayout(m_documentPart);
    document->setContentsMargins(0, 0, 0, 0);
    m_docType = payment_sheets::choiceBox(u"ManualPaymentDocType"_s, m_documentPart);
    m_docType->setPlaceholderText(u"בחר סוג מסמך"_s);
    for (const auto &[value, label] : kManualDocTypes)
        m_docType->addItem(label, value);
    m_docType->setCurrentIndex(-1);
    document->addWidget(labelledField(u"סוג מסמך"_s, m_docType, m_documentPart));
    m_providersRing = new ProgressRing(24, 2, m_documentPart);
    document->addWidget(m_providersRing, 0, Qt::AlignCenter);
    m_provider = payment_sheets::choiceBox(u"ManualPaymentProvider"_s, m_documentPart);
    m_provider->setPlaceholderText(u"בחר ספק"_s);
    m_providerField = labelledField(u"ספק חשבוניות"_s, m_provider, m_documentPart);
    document->addWidget(m_providerField);
    content()->addWidget(m_documentPart);

    m_record = new payment_sheets::BusyButton(u"רשום תשלום"_s, u"ManualPaymentRecord"_s, box);
    connect(m_record, &QPushButton::clicked, this, [this] { submit(); });
    content()->addWidget(m_record);
    // The owner provider announces its state through this signal, which is how the button turns
    // busy and back without submit() setting it.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, &ManualPaymentSheet::refresh);
    refresh();
}

// Falls back to cash when nothing is selected, so callers always get a method value.
QString ManualPaymentSheet::method() const
{
    return m_method->currentIndex() < 0 ? u"cash"_s : m_method->currentData().toString();
}

void ManualPaymentSheet::refresh()
{
    m_checks->setVisible(method() == u"advance_checks"_s);
    // The preview needs a first date. Both a new date and each edit of the count come through
    // here, so the text follows either one. It sits inside the checks part and stays out of sight
    // while another method is chosen.
    m_preview->setVisible(m_firstCheck.has_value());
    if (m_firstCheck)
        m_preview->setText(payments::checkDatesPreview(*m_firstCheck, m_checkCount->text()));
    m_documentPart->setVisible(m_document->isChecked());
    // The ring and the provider box take turns in the same place, so a half-filled list can't be
    // chosen from.
    m_providersRing->setVisible(m_providersLoading);
    m_providerField->setVisible(!m_providersLoading);
    // Busy follows the owner provider's loading state, which may come from work started elsewhere.
    // With no owner the button stays enabled, and submit() then reports the missing connection.
    const bool busy = m_owner && m_owner->isLoading();
    m_record->setEnabled(!busy);
    m_record->setBusy(busy);
    refit();
    // Once the shown parts are laid out, the panel takes their height.
    QMetaObject::invokeMethod(
        this, [this] { refit(); }, Qt::QueuedConnection);
}

// Without an error callback the message is dropped; the sheet has no display of its own for it.
void ManualPaymentSheet::reportError(const QString &message)
{
    if (m_onError)
        m_onError(message);
}

// Opens the date picker on the date chosen before, or today. The range starts 30 days back, so on
// the 31st of a month it starts on the 1st, and it ends with the first day of 2100.
QCoro::Task<> ManualPaymentSheet::pickFirstCheckDate()
{
    const QPointer<ManualPaymentSheet> self(this);
    const QDateTime now = Clock::instance().now();
    const QDate initial = m_firstCheck.value_or(now.date());
    const std::optional<QDate> chosen =
        co_await pickDate(this, initial, now.addSecs(-30 * 24 * 3600).date(), QDate(2100, 1, 1));
    // The sheet is tested before any member is touched, as it may be gone by the time the dialog
    // ends. A cancelled dialog leaves the earlier date as it was.
    if (!self || !chosen)
        co_return;
    m_firstCheck = chosen;
    m_firstCheckTile->setDay(m_firstCheck);
    refresh();
}

// Fetches the providers at most once with a result: a filled list or a request under way ends the
// call at once. If the list came back empty, switching the document option on again asks anew.
QCoro::Task<> ManualPaymentSheet::loadProviders()
{
    if (!m_providers.isEmpty() || m_providersLoading || !m_owner)
        co_return;
    const QPointer<ManualPaymentSheet> self(this);
    // Set before the wait, so a second toggle during it doesn't start another request.
    m_providersLoading = true;
    refresh();
    const OwnerProvider::Reply reply = co_await m_owner->listPaymentProviders();
    if (!self)
        co_return;
    m_providers = payments::allProviders(reply);
    m_provider->clear();
    for (const QJsonObject &provider : std::as_const(m_providers))
        m_provider->addItem(payments::lenientText(provider.value(u"name"_s)),
                            payments::lenientText(provider.value(u"id"_s)));
    // No provider is preselected, so the user has to pick one before submit() accepts a document.
    m_provider->setCurrentIndex(-1);
    // The flag has to drop before refresh(), which would otherwise keep the ring up and the box
    // hidden.
    m_providersLoading = false;
    refresh();
}

// Each check that fails reports one message and ends the call, with the input left as typed. The
// fields are read before the first wait, so edits made during the confirmation don't alter what is
// sent.
QCoro::Task<> ManualPaymentSheet::submit()
{
    const QPointer<ManualPaymentSheet> self(this);
    if (m_child->currentIndex() < 0) {
        reportError(u"נא לבחור ילד"_s);
        co_return;
    }
    const std::optional<double> amount = finance::typedAmount(m_amount->text());
    if (!amount) {
        reportError(u"נא להזין סכום תקין"_s);
        co_return;
    }
    payments::ManualPayment payment;
    payment.childId = m_child->currentData().toString();
    payment.amount = *amount;
    payment.method = method();
    payment.description = m_description->toPlainText();
    // Count and first date are copied for this method alone; values left in the hidden fields
    // don't reach a cash payment, for example.
    if (payment.method == u"advance_checks"_s) {
        // toInt() gives 0 for empty or non-numeric text, so "", "abc" and "1" are all refused
        // below, while " 2 " is trimmed and passes.
        payment.checkCount = m_checkCount->text().trimmed().toInt();
        if (payment.checkCount < 2) {
            reportError(u"נא להזין מספר צ'קים (לפחות 2)"_s);
            co_return;
        }
        if (!m_firstCheck) {
            reportError(u"נא לבחור תאריך לצ'ק הראשון"_s);
            co_return;
        }
        payment.firstCheck = m_firstCheck;
    }
    if (m_document->isChecked()) {
        // Also refuses while the providers are still loading, since nothing is selected then. The
        // document type is optional here and is set only when one was chosen.
        if (m_provider->currentIndex() < 0) {
            reportError(u"נא לבחור ספק מסמכים"_s);
            co_return;
        }
        payment.createDocument = true;
        payment.providerId = m_provider->currentData().toString();
        if (m_docType->currentIndex() >= 0)
            payment.docType = m_docType->currentData().toString();
    }
    const QJsonObject body = payments::manualBody(payment);
    // A refused confirmation ends quietly, with no error message, and the sheet stays as it was.
    const bool allowed = co_await m_sensitiveCheck(this, u"רישום תשלום ידני"_s);
    if (!self || !allowed)
        co_return;
    // The session is tested after the confirmation, because it may have ended while the prompt was
    // open. The local guarded pointer turns null if the owner provider is destroyed during the
    // request.
    const QPointer<OwnerProvider> owner = m_owner;
    if (!owner || !owner->token()) {
        reportError(u"לא מחובר"_s);
        co_return;
    }
    const OwnerProvider::Reply reply = co_await owner->recordManualPayment(body);
    if (!self)
        co_return;
    if (!reply) {
        // The provider's own message is preferred; the fixed text covers a provider that is gone
        // or has set none.
        reportError(owner && owner->error() ? *owner->error() : u"לא מחובר"_s);
        co_return;
    }
    // Nothing here closes the sheet or clears its fields; what follows a success is up to the
    // callback.
    if (m_onSuccess)
        m_onSuccess();
}

} // namespace nuvela

#include "moc_manual_payment_sheet.cpp"
