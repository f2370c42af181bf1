/*
 * Builds the form for one income or expense and sends it through the owner provider. The kind is
 * fixed at construction and decides the title, the categories offered and the provider call used.
 * submit checks the amount and the session before it sends, and updateSave keeps the save button
 * off while a request runs. The outcome leaves through m_onError or m_onSaved; nothing here closes
 * the sheet.
 */
#include "screens/owner/finance/entries/finance_entry_sheet.h"

#include "providers/owner_provider.h"
#include "services/finance/finance_rules.h"
#include "theme/theme.h"
#include "widgets/base/labelled_field.h"
#include "widgets/page/page_parts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

FinanceEntrySheet::FinanceEntrySheet(bool income, QJsonArray categories, QDate period, OwnerProvider *owner,
                                     QWidget *parent)
    : BottomSheet(0.0, parent),
      m_income(income),
      m_period(period),
      m_owner(owner)
{
    setObjectName(u"FinanceEntrySheet"_s);
    QWidget *box = panel();
    auto *title = new QLabel(income ? u"הכנסה חדשה"_s : u"הוצאה חדשה"_s, box);
    title->setObjectName(u"FinanceEntryTitle"_s);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(18); font-weight: 700;"_s);
    content()->addWidget(title);

    m_amount = new QLineEdit(box);
    m_amount->setObjectName(u"FinanceEntryAmount"_s);
    // Only a hint to an on-screen keyboard: other text can still be typed, and typedAmount in
    // submit decides.
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setMaxLength(20);
    content()->addWidget(labelledField(u"סכום"_s, m_amount, box));

    m_description = new QPlainTextEdit(box);
    m_description->setObjectName(u"FinanceEntryDescription"_s);
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 2 + 20);
    content()->addWidget(labelledField(u"תיאור"_s, m_description, box));

    // Only the categories of this kind of entry: the backend refuses the others.
    const QList<finance::CategoryOption> options =
        finance::categoryOptions(categories, income ? finance::EntryKind::income : finance::EntryKind::expense);
    if (!options.isEmpty()) {
        m_category = new QComboBox(box);
        m_category->setObjectName(u"FinanceEntryCategory"_s);
        page_parts::styleDropDown(m_category);
        // This entry carries no data, and submit takes the invalid QVariant as no category.
        m_category->addItem(u"ללא"_s);
        for (const finance::CategoryOption &option : options)
            m_category->addItem(option.label, option.id);
        content()->addWidget(labelledField(u"קטגוריה"_s, m_category, box));
    }

    m_save = new QPushButton(u"שמור"_s, box);
    m_save->setObjectName(u"FinanceEntrySave"_s);
    m_save->setMinimumHeight(AppTheme::scaledPx(48));
    AppTheme::setStyle(m_save,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 10px;"
                       u" font-weight: 600; } QPushButton:disabled { background: @border;"
                       u" color: @secondaryText; }"_s);
    connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
    content()->addWidget(m_save);
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, &FinanceEntrySheet::updateSave);
    updateSave();
    m_amount->setFocus();
}

// Off while the sheet's own request is out or the provider is loading. It follows the provider's
// changed signal, but a change of m_sending needs an explicit call.
void FinanceEntrySheet::updateSave()
{
    m_save->setEnabled(!m_sending && !(m_owner && m_owner->isLoading()));
}

void FinanceEntrySheet::reportError(const QString &message)
{
    if (m_onError)
        m_onError(message);
}

// The checks come before m_sending is set, so their early returns leave the button as it was.
// After a failed reply the typed values stay for another try.
QCoro::Task<> FinanceEntrySheet::submit()
{
    const QPointer<FinanceEntrySheet> self(this);
    const std::optional<double> amount = finance::typedAmount(m_amount->text());
    if (!amount) {
        reportError(u"נא להזין סכום תקין"_s);
        co_return;
    }
    std::optional<qint64> categoryId;
    if (m_category && m_category->currentData().isValid())
        categoryId = m_category->currentData().toLongLong();
    const QJsonObject body = finance::entryBody(*amount, m_description->toPlainText(), m_period, categoryId);
    const QPointer<OwnerProvider> owner = m_owner;
    // Without a session nothing can be saved, whatever an earlier failure left.
    if (!owner || !owner->token()) {
        reportError(u"לא מחובר"_s);
        co_return;
    }
    // Set before the first suspension, so a second tap finds the button disabled and cannot send
    // the entry twice.
    m_sending = true;
    updateSave();
    OwnerProvider::Reply reply;
    if (m_income)
        reply = co_await owner->addIncome(body);
    else
        reply = co_await owner->addExpense(body);
    if (!self)
        co_return;
    m_sending = false;
    updateSave();
    if (!reply) {
        // The provider can go away during the request; the QPointer is then null and the fixed
        // text is used.
        reportError(owner && owner->error() ? *owner->error() : u"לא מחובר"_s);
        co_return;
    }
    // Kept last: the callback may close the sheet, so no member should be touched after it.
    if (m_onSaved)
        m_onSaved();
}

} // namespace nuvela

#include "moc_finance_entry_sheet.cpp"
