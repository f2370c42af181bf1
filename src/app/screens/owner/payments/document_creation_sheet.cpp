/*
 * A bottom sheet that issues a payment document through one of the daycare's invoice providers.
 * When shown it loads the providers; choosing one fills the document types, and submit() checks
 * the fields, sends the request and reports through the success or error callback. refresh()
 * derives what is visible and enabled from the loading flag, the chosen provider and the owner
 * provider's state, so it is called after a change to any of them. Both coroutines outlast the
 * calls that start them and must check that the sheet still exists when they resume.
 */
#include "screens/owner/payments/document_creation_sheet.h"

#include "providers/owner_provider.h"
#include "screens/owner/payments/payment_sheet_parts.h"
#include "services/finance/finance_rules.h"
#include "services/payments/payment_rules.h"
#include "widgets/base/labelled_field.h"
#include "widgets/base/progress_ring.h"
#include "widgets/page/list_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Each pair is the value sent in the request and the label shown for it, in display order.
const QList<QPair<QString, QString>> kDocumentMethods{
    {u"cash"_s, u"מזומן"_s},        {u"check"_s, u"צ'ק"_s},
    {u"credit_card"_s, u"אשראי"_s}, {u"bank_transfer"_s, u"העברה בנקאית"_s},
    {u"bit"_s, u"ביט"_s},           {u"paybox"_s, u"פייבוקס"_s}};

} // namespace

DocumentCreationSheet::DocumentCreationSheet(OwnerProvider *owner, QWidget *parent)
    : BottomSheet(0.0, parent),
      m_owner(owner)
{
    setObjectName(u"DocumentCreationSheet"_s);
    QWidget *box = panel();
    content()->addWidget(payment_sheets::sheetTitle(u"הפקת מסמך"_s, u"DocumentCreationTitle"_s, box));

    m_ring = new ProgressRing(24, 2, box);
    content()->addWidget(m_ring, 0, Qt::AlignCenter);
    m_provider = payment_sheets::choiceBox(u"DocumentProvider"_s, box);
    m_provider->setPlaceholderText(u"בחר ספק"_s);
    // The activated signal comes only from the user's choice, not from setCurrentIndex(), so
    // loadProviders() has to call fillDocTypes() itself.
    connect(m_provider, &QComboBox::activated, this, [this] {
        // Another provider: its types differ, so the type is chosen again.
        fillDocTypes();
        refresh();
    });
    // The labelled wrapper is kept, as hiding the box alone would leave its label behind.
    m_providerField = labelledField(u"ספק חשבוניות"_s, m_provider, box);
    content()->addWidget(m_providerField);
    m_docType = payment_sheets::choiceBox(u"DocumentType"_s, box);
    m_docType->setPlaceholderText(u"בחר סוג מסמך"_s);
    m_docTypeField = labelledField(u"סוג מסמך"_s, m_docType, box);
    content()->addWidget(m_docTypeField);

    m_amount = payment_sheets::amountField(u"DocumentAmount"_s, box);
    content()->addWidget(labelledField(u"סכום"_s, payment_sheets::withSuffix(m_amount, u"₪"_s, box), box));
    m_clientName = new QLineEdit(box);
    m_clientName->setObjectName(u"DocumentClientName"_s);
    m_clientName->setMaxLength(120);
    content()->addWidget(labelledField(u"שם לקוח"_s, m_clientName, box));
    m_clientEmail = new QLineEdit(box);
    m_clientEmail->setObjectName(u"DocumentClientEmail"_s);
    m_clientEmail->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_clientEmail->setMaxLength(200);
    content()->addWidget(labelledField(u"אימייל לקוח"_s, m_clientEmail, box));
    m_method = payment_sheets::choiceBox(u"DocumentMethod"_s, box);
    for (const auto &[value, label] : kDocumentMethods)
        m_method->addItem(label, value);
    content()->addWidget(labelledField(u"אמצעי תשלום"_s, m_method, box));
    m_sendEmail = new QCheckBox(u"שלח באימייל"_s, box);
    m_sendEmail->setObjectName(u"DocumentSendEmail"_s);
    m_sendEmail->setChecked(true);
    content()->addWidget(m_sendEmail);

    m_issue = new payment_sheets::BusyButton(u"הפק מסמך"_s, u"DocumentIssue"_s, box);
    connect(m_issue, &QPushButton::clicked, this, [this] { submit(); });
    content()->addWidget(m_issue);
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, &DocumentCreationSheet::refresh);
    // Has to follow the creation of the ring, both wrappers and the issue button, which it uses
    // without null checks.
    refresh();
}

void DocumentCreationSheet::showEvent(QShowEvent *event)
{
    BottomSheet::showEvent(event);
    // A widget may be shown more than once; m_started is the flag that limits the loading to one
    // run.
    list_parts::runOnceSoon(this, m_started, [this] { loadProviders(); });
}

void DocumentCreationSheet::refresh()
{
    m_ring->setVisible(m_loading);
    m_providerField->setVisible(!m_loading);
    // The types depend on the provider, so their field stays hidden until one is chosen.
    m_docTypeField->setVisible(m_provider->currentIndex() >= 0);
    // This is the owner provider's general loading state, so a call made elsewhere through it also
    // blocks the button. During this sheet's own request it prevents a second submission.
    const bool busy = m_owner && m_owner->isLoading();
    m_issue->setEnabled(!busy);
    m_issue->setBusy(busy);
    refit();
    // Once the shown parts are laid out, the panel takes their height.
    QMetaObject::invokeMethod(
        this, [this] { refit(); }, Qt::QueuedConnection);
}

void DocumentCreationSheet::fillDocTypes()
{
    m_docType->clear();
    // An index of -1 means no provider is chosen, which is passed on as nullopt and not as an
    // empty id.
    const std::optional<QString> chosen =
        m_provider->currentIndex() < 0 ? std::nullopt : std::optional<QString>(m_provider->currentData().toString());
    for (const payments::DocTypeItem &item : payments::docTypeItems(m_providers, chosen))
        m_docType->addItem(item.label, item.value);
    // Filling an empty box can select its first row; clearing the choice makes the user pick a
    // type, which submit() insists on.
    m_docType->setCurrentIndex(-1);
}

void DocumentCreationSheet::reportError(const QString &message)
{
    if (m_onError)
        m_onError(message);
}

QCoro::Task<> DocumentCreationSheet::loadProviders()
{
    if (!m_owner)
        co_return;
    // The sheet may be closed while the reply is awaited. After resuming, no member may be touched
    // before this pointer is tested.
    const QPointer<DocumentCreationSheet> self(this);
    m_loading = true;
    refresh();
    const OwnerProvider::Reply reply = co_await m_owner->listPaymentProviders();
    if (!self)
        co_return;
    // The reply is handed over without a test, so documentProviders() receives a failed one too.
    m_providers = payments::documentProviders(reply);
    m_provider->clear();
    for (const QJsonObject &provider : std::as_const(m_providers))
        m_provider->addItem(payments::lenientText(provider.value(u"name"_s)),
                            payments::lenientText(provider.value(u"id"_s)));
    // Back to the placeholder, since addItem() may have selected the first provider. This also
    // keeps the type field hidden in the refresh() below.
    m_provider->setCurrentIndex(-1);
    fillDocTypes();
    // Cleared before refresh(), which would otherwise go on showing the ring and hiding the
    // provider field.
    m_loading = false;
    refresh();
}

// The checks follow the order of the fields and stop at the first that fails, so one message is
// reported at a time. The fields keep their content after an error, and the user can correct them
// and try again.
QCoro::Task<> DocumentCreationSheet::submit()
{
    const QPointer<DocumentCreationSheet> self(this);
    if (m_provider->currentIndex() < 0) {
        reportError(u"נא לבחור ספק"_s);
        co_return;
    }
    if (m_docType->currentIndex() < 0) {
        reportError(u"נא לבחור סוג מסמך"_s);
        co_return;
    }
    const std::optional<double> amount = finance::typedAmount(m_amount->text());
    if (!amount) {
        reportError(u"נא להזין סכום תקין"_s);
        co_return;
    }
    if (m_clientName->text().trimmed().isEmpty()) {
        reportError(u"נא להזין שם לקוח"_s);
        co_return;
    }
    payments::DocumentRequest request;
    // The row's data holds the provider's id; its text is only the name on display.
    request.providerId = m_provider->currentData().toString();
    request.docType = m_docType->currentData().toString();
    request.amount = *amount;
    request.clientName = m_clientName->text();
    request.clientEmail = m_clientEmail->text();
    request.method = m_method->currentData().toString();
    request.sendEmail = m_sendEmail->isChecked();
    // A separate guard, because the owner provider can disappear during the wait independently of
    // the sheet. It is tested again before its error is read.
    const QPointer<OwnerProvider> owner = m_owner;
    if (!owner || !owner->token()) {
        reportError(u"לא מחובר"_s);
        co_return;
    }
    // The request is complete before the wait, so edits made meanwhile do not affect it.
    const OwnerProvider::Reply reply = co_await owner->createDocument(payments::documentBody(request));
    if (!self)
        co_return;
    if (!reply) {
        reportError(owner && owner->error() ? *owner->error() : u"לא מחובר"_s);
        co_return;
    }
    // The sheet does not close itself here; what follows a success is up to the callback.
    if (m_onSuccess)
        m_onSuccess();
}

} // namespace nuvela

#include "moc_document_creation_sheet.cpp"
