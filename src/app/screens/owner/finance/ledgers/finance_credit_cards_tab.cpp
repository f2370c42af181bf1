/*
 * Adds credit cards to the shared account list: their requests, a compact card with icon buttons,
 * and the form for adding or editing. The form turns its fields into a request body and closes
 * with it, and the tab passes that body to save(), which sends it, reports the result and reloads
 * the list. Adding and editing use the same body function, and differ in the request made and in
 * whether a name is required.
 */
#include "screens/owner/finance/ledgers/finance_credit_cards_tab.h"

#include "screens/owner/finance/finance_tab.h"
#include "services/api_service.h"
#include "services/finance/ledger_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/bottom_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// deleteSecondLine is left out and so stays empty, which makes the deletion question a single
// line.
FinanceCreditCardsTab::FinanceCreditCardsTab(FinanceScreen *screen)
    : FinanceAccountTab(screen, u"FinanceCreditCardsTab"_s, u"FinanceCardList"_s,
                        {.addButton = u"הוסף כרטיס אשראי"_s,
                         .emptyText = u"אין כרטיסי אשראי מוגדרים"_s,
                         .emptyIcon = u"card"_s,
                         .deleteTitle = u"מחיקת כרטיס אשראי"_s,
                         .deleteQuestion = u"למחוק את הכרטיס"_s,
                         .deletedWord = u"הכרטיס"_s,
                         .createdSnack = u"כרטיס האשראי נוסף בהצלחה"_s,
                         .updatedSnack = u"הכרטיס עודכן"_s})
{
}

QCoro::Task<QJsonObject> FinanceCreditCardsTab::fetch(std::shared_ptr<ApiService> api, QString token)
{
    co_return co_await api->ownerListCreditCards(token);
}

QList<QJsonObject> FinanceCreditCardsTab::recordsOf(const QJsonObject &reply) const
{
    return ledger::accountList(reply, {u"cards", u"data", u"items"});
}

QCoro::Task<> FinanceCreditCardsTab::remove(std::shared_ptr<ApiService> api, QString token, qint64 id)
{
    co_await api->ownerDeleteCreditCard(token, id);
}

QWidget *FinanceCreditCardsTab::makeCard(const QJsonObject &record, QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = finance_parts::card(u"FinanceAccountCard"_s, parent, &column);
    const qint64 id = ledger::intOf(record.value(u"id"_s));
    const QString name = ledger::cardName(record);
    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::Space::m);
    auto *icon = new QLabel(frame);
    const QString type = ledger::firstText(record, {u"card_type", u"type"});
    // The object name changes together with the picture, so the chosen icon can be recognised from
    // the widget without comparing pixels. Both choices must keep using the same test.
    icon->setObjectName(ledger::cardUsesOutlinedIcon(type) ? u"FinanceCardIconOutlined"_s : u"FinanceCardIcon"_s);
    icon->setPixmap(
        appIcon(ledger::cardUsesOutlinedIcon(type) ? u"card"_s : u"money"_s, QColor::fromRgba(AppTheme::kMain))
            .pixmap(28, 28));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = finance_parts::coloured(name, u"@text"_s, true, frame, 15);
    title->setObjectName(u"FinanceAccountTitle"_s);
    texts->addWidget(title);
    texts->addWidget(finance_parts::note(ledger::cardSubtitle(record), frame, u"FinanceAccountLine"_s));
    // The stretch factor gives the texts all the spare width, which keeps the buttons at the far
    // end of the row.
    row->addLayout(texts, 1);
    // Editing and deleting both address the card by its id, so a record with id 0 is shown without
    // either button.
    if (id != 0) {
        QToolButton *edit =
            finance_parts::cardAction(u"FinanceAccountEdit"_s, u"עריכה"_s, u"edit"_s, AppTheme::kMainDeep, frame);
        // The record is captured by value; the loop variable it refers to in render() is gone by
        // the time the button is clicked.
        connect(edit, &QToolButton::clicked, this, [this, record] { showEditDialog(record); });
        QToolButton *remove = finance_parts::cardAction(u"FinanceAccountDelete"_s, u"מחיקה"_s, u"delete"_s,
                                                        AppTheme::kErrorStrong, frame);
        connect(remove, &QToolButton::clicked, this, [this, id, name] { confirmDelete(id, name); });
        row->addWidget(edit, 0, Qt::AlignVCenter);
        row->addWidget(remove, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
    return frame;
}

QCoro::Task<> FinanceCreditCardsTab::showAddDialog()
{
    const QPointer<FinanceCreditCardsTab> self(this);
    const QVariant body =
        co_await openPopup(this, new FinanceCreditCardDialog(std::nullopt), u"/owner/finance/credit-card"_s);
    // The tab may have been destroyed while the popup was open, and an invalid value means that no
    // body came back. In both cases nothing is sent.
    if (!self || !body.isValid())
        co_return;
    const QJsonObject sent = body.toJsonObject();
    co_await save(true, [sent](std::shared_ptr<ApiService> api, QString token) -> QCoro::Task<> {
        co_await api->ownerCreateCreditCard(token, sent);
    });
}

QCoro::Task<> FinanceCreditCardsTab::showEditDialog(QJsonObject card)
{
    const qint64 id = ledger::intOf(card.value(u"id"_s));
    // Checked before the form opens, so nobody fills in an edit that has no card to be sent to.
    if (id == 0)
        co_return;
    const QPointer<FinanceCreditCardsTab> self(this);
    const QVariant body = co_await openPopup(this, new FinanceCreditCardDialog(card), u"/owner/finance/credit-card"_s);
    if (!self || !body.isValid())
        co_return;
    const QJsonObject sent = body.toJsonObject();
    // The id was read before the popup opened, so the update goes to the card that was clicked
    // even if the list has been reloaded meanwhile.
    co_await save(false, [sent, id](std::shared_ptr<ApiService> api, QString token) -> QCoro::Task<> {
        co_await api->ownerUpdateCreditCard(token, id, sent);
    });
}

FinanceCreditCardDialog::FinanceCreditCardDialog(std::optional<QJsonObject> existing, QWidget *parent)
    : FinanceFormDialog(existing ? u"עריכת כרטיס אשראי"_s : u"הוסף כרטיס אשראי"_s, existing ? u"שמור"_s : u"הוסף"_s,
                        u"FinanceCreditCardDialog"_s, parent)
{
    // Kept as a local and copied into the confirm handler below, because existing is a constructor
    // parameter and no longer exists when the button is pressed.
    const bool edit = existing.has_value();
    const ledger::CardDraft draft = ledger::cardDraft(existing.value_or(QJsonObject()));
    m_name = addLine(u"שם הכרטיס"_s, u"FinanceCardName"_s, draft.name);
    m_last4 = addLine(u"4 ספרות אחרונות"_s, u"FinanceCardLast4"_s, draft.last4, u"0/4"_s, true);
    // Sets an upper bound only: a longer text is cut to four characters, while a shorter one such
    // as "12" is accepted and goes into the body as typed.
    m_last4->setMaxLength(4);
    // The first text of each pair is the code that choiceOf() is meant to give back on confirming,
    // the second the label. draft.type selects the initial entry.
    m_type = addChoice(u"סוג כרטיס"_s, u"FinanceCardType"_s,
                       {{u"visa"_s, u"Visa"_s},
                        {u"mastercard"_s, u"Mastercard"_s},
                        {u"amex"_s, u"American Express"_s},
                        {u"isracard"_s, u"ישראכרט"_s},
                        {u"diners"_s, u"Diners"_s},
                        {u"other"_s, u"אחר"_s}},
                       draft.type);
    m_section = addChoice(u"מגזר"_s, u"FinanceCardSection"_s, {{u"business"_s, u"עסקי"_s}, {u"home"_s, u"ביתי"_s}},
                          draft.section);
    setOnConfirm([this, edit] {
        ledger::CardDraft typed;
        typed.name = m_name->text();
        typed.last4 = m_last4->text();
        typed.type = ledger_parts::choiceOf(m_type);
        typed.section = ledger_parts::choiceOf(m_section);
        // Only a new card must have a name, and spaces do not count as one. The early return
        // leaves the form open for correction; an edit goes straight on to cardBody().
        if (!edit && typed.name.trimmed().isEmpty()) {
            UiBridge::snack(u"יש למלא שם כרטיס"_s, SnackKind::failure);
            return;
        }
        finish(ledger::cardBody(typed));
    });
}

} // namespace nuvela

#include "moc_finance_credit_cards_tab.cpp"
