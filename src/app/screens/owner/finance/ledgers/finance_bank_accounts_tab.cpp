/*
 * Adds bank accounts to the shared account list: their requests, their cards, the add and edit
 * form, and the import of a statement file. The form only collects input and closes with a request
 * body; the tab then sends that body through save(), which reports the result and reloads. The
 * import does not use save(), because it has its own size checks and messages, but it also ends in
 * load(). Waits for a popup, a file choice or an upload are followed by a check that the tab still
 * exists.
 */
#include "screens/owner/finance/ledgers/finance_bank_accounts_tab.h"

#include "screens/owner/finance/finance_tab.h"
#include "services/api_service.h"
#include "services/finance/ledger_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/platform/file_picker.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The first text of each pair is the section's code, which makeCard() also compares against; the
// second is the label for the user. Translating the first would break that comparison.
const QList<QPair<QString, QString>> &bankSectionChoices()
{
    static const QList<QPair<QString, QString>> choices{{u"business"_s, u"עסקי"_s}, {u"home"_s, u"ביתי"_s}};
    return choices;
}

} // namespace

FinanceBankAccountsTab::FinanceBankAccountsTab(FinanceScreen *screen)
    : FinanceAccountTab(screen, u"FinanceBankAccountsTab"_s, u"FinanceBankList"_s,
                        {.addButton = u"הוסף חשבון בנק"_s,
                         .emptyText = u"אין חשבונות בנק מוגדרים"_s,
                         .emptyIcon = u"briefcase"_s,
                         .deleteTitle = u"מחיקת חשבון בנק"_s,
                         .deleteQuestion = u"למחוק את החשבון"_s,
                         .deleteSecondLine = u"שים לב: לא ניתן למחוק חשבון עם תנועות מיובאות."_s,
                         .deletedWord = u"החשבון"_s,
                         .createdSnack = u"חשבון הבנק נוסף בהצלחה"_s,
                         .updatedSnack = u"החשבון עודכן"_s})
{
}

QCoro::Task<QJsonObject> FinanceBankAccountsTab::fetch(std::shared_ptr<ApiService> api, QString token)
{
    co_return co_await api->ownerListBankAccounts(token);
}

QList<QJsonObject> FinanceBankAccountsTab::recordsOf(const QJsonObject &reply) const
{
    return ledger::accountList(reply, {u"accounts", u"data", u"items"});
}

QCoro::Task<> FinanceBankAccountsTab::remove(std::shared_ptr<ApiService> api, QString token, qint64 id)
{
    co_await api->ownerDeleteBankAccount(token, id);
}

QWidget *FinanceBankAccountsTab::makeCard(const QJsonObject &account, QWidget *parent)
{
    // card() fills in this pointer with the layout of the new frame, so it has to run before
    // anything is added to the column.
    QVBoxLayout *column = nullptr;
    QFrame *frame = finance_parts::card(u"FinanceAccountCard"_s, parent, &column);
    const qint64 id = ledger::intOf(account.value(u"id"_s));
    const QString name = ledger::bankName(account);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(frame);
    icon->setPixmap(appIcon(u"briefcase"_s, QColor::fromRgba(AppTheme::kMainDeep)).pixmap(24, 24));
    top->addWidget(icon);
    QLabel *title = finance_parts::coloured(name, u"@text"_s, true, frame, 16);
    title->setObjectName(u"FinanceAccountTitle"_s);
    top->addWidget(title, 1);
    const QString section = ledger::textForm(account.value(u"section"_s));
    // An account without a section gets no badge. "business" is drawn in blue, and any other
    // section in green.
    if (!section.isEmpty())
        top->addWidget(ledger_parts::badge(ledger::sectionLabel(section),
                                           section == u"business"_s ? 0xFF1976D2 : 0xFF388E3C,
                                           u"FinanceAccountSection"_s, frame));
    column->addLayout(top);
    column->addWidget(finance_parts::note(ledger::bankDetailLine(account), frame, u"FinanceAccountLine"_s));
    const QString balance = ledger::bankBalanceLine(account);
    if (!balance.isEmpty())
        column->addWidget(finance_parts::coloured(balance, u"@text"_s, false, frame, 14));
    const QString imported = ledger::textForm(account.value(u"last_import_date"_s));
    if (!imported.isEmpty())
        column->addWidget(finance_parts::note(u"ייבוא אחרון: "_s + imported, frame, u"FinanceAccountImported"_s));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // No import without an account to import into.
    if (id >= 1) {
        QPushButton *import = ledger_parts::outlinedButton(u"ייבוא תנועות"_s, u"FinanceBankImport"_s, frame);
        connect(import, &QPushButton::clicked, this, [this, id, name] { importTransactions(id, name); });
        buttons->addWidget(import);
    }
    QPushButton *edit = ledger_parts::outlinedButton(u"עריכה"_s, u"FinanceAccountEdit"_s, frame);
    // The whole record is captured by value, so the form opens with the account as this card shows
    // it, even if m_records has been replaced since.
    connect(edit, &QPushButton::clicked, this, [this, account] { showEditDialog(account); });
    QPushButton *remove = ledger_parts::outlinedButton(u"מחיקה"_s, u"FinanceAccountDelete"_s, frame, true);
    connect(remove, &QPushButton::clicked, this, [this, id, name] {
        // The button is present on every card, so an id of 0 is stopped here, before the question
        // is asked.
        if (id != 0)
            confirmDelete(id, name);
    });
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    column->addLayout(buttons);
    return frame;
}

QCoro::Task<> FinanceBankAccountsTab::showAddDialog()
{
    const QPointer<FinanceBankAccountsTab> self(this);
    const QVariant body =
        co_await openPopup(this, new FinanceBankAccountDialog(std::nullopt), u"/owner/finance/bank-account"_s);
    // An invalid value means the form closed without a body, so nothing is sent and the list is
    // not reloaded.
    if (!self || !body.isValid())
        co_return;
    const QJsonObject sent = body.toJsonObject();
    co_await save(true, [sent](std::shared_ptr<ApiService> api, QString token) -> QCoro::Task<> {
        co_await api->ownerCreateBankAccount(token, sent);
    });
}

// The account is a copy because the card whose button started this may be gone before the popup
// closes.
QCoro::Task<> FinanceBankAccountsTab::showEditDialog(QJsonObject account)
{
    const QPointer<FinanceBankAccountsTab> self(this);
    const qint64 id = ledger::intOf(account.value(u"id"_s));
    const QVariant body =
        co_await openPopup(this, new FinanceBankAccountDialog(account), u"/owner/finance/bank-account"_s);
    if (!self || !body.isValid() || id == 0)
        co_return;
    const QJsonObject sent = body.toJsonObject();
    // The body and the id are captured by value: save() runs this lambda after the form has
    // closed, and keeps it alive for the length of the request.
    co_await save(false, [sent, id](std::shared_ptr<ApiService> api, QString token) -> QCoro::Task<> {
        co_await api->ownerUpdateBankAccount(token, id, sent);
    });
}

QCoro::Task<> FinanceBankAccountsTab::importTransactions(qint64 id, QString name)
{
    // Repeats the rule of the card's import button, since this method is public and can be called
    // without that button.
    if (id < 1)
        co_return;
    const QPointer<FinanceBankAccountsTab> self(this);
    const std::optional<QString> path =
        co_await FilePicker::instance().pick(this, u"בחירת קובץ תנועות"_s, {u"csv"_s, u"xlsx"_s, u"xls"_s});
    // No path or an empty one means that no file was chosen, which ends the import without a
    // message.
    if (!self || !path || path->isEmpty())
        co_return;
    // The size is checked before the file is read: a statement larger than
    // the backend takes is refused here, not after it was loaded and sent.
    const QFileInfo info(*path);
    // A file of exactly the limit is accepted. A file that does not exist has size 0, so it passes
    // here and is reported as unreadable below.
    if (info.size() > ledger::kMaxStatementBytes) {
        UiBridge::snack(ledger::statementTooLargeText(), SnackKind::failure);
        co_return;
    }
    QFile file(*path);
    QByteArray contents;
    // Reading one byte past the limit reveals a file that grew after the check above without
    // loading all of it. With a limit of 1000 bytes, a file that has become 5000 yields 1001,
    // which the later size check refuses.
    if (file.open(QIODevice::ReadOnly))
        contents = file.read(ledger::kMaxStatementBytes + 1);
    // Covers a file that could not be opened, one that could not be read and one that is really
    // empty; all three leave contents empty.
    if (contents.isEmpty()) {
        UiBridge::snack(u"לא ניתן לקרוא את הקובץ"_s, SnackKind::failure);
        co_return;
    }
    if (contents.size() > ledger::kMaxStatementBytes) {
        UiBridge::snack(ledger::statementTooLargeText(), SnackKind::failure);
        co_return;
    }
    const std::shared_ptr<ApiService> client = api();
    QJsonObject reply;
    try {
        // Base64 text is plain ASCII, so the Latin-1 conversion loses nothing. It is a third
        // larger than the file: 3000 bytes become 4000 characters. The limit above therefore
        // applies to the file, not to the text sent.
        reply = co_await client->ownerImportBankTransactions(tokenText(), id, QString::fromLatin1(contents.toBase64()),
                                                             info.fileName());
    } catch (...) {
        if (self)
            UiBridge::snack(u"שגיאת ייבוא: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        co_return;
    }
    if (!self)
        co_return;
    // A statement cut short says so, for longer than a plain snack bar stays.
    if (ledger::importLeftRowsOut(reply))
        UiBridge::snack(ledger::importedText(reply, name), SnackKind::warning, std::chrono::seconds(10));
    else
        UiBridge::snack(ledger::importedText(reply, name));
    co_await load();
}

FinanceBankAccountDialog::FinanceBankAccountDialog(std::optional<QJsonObject> existing, QWidget *parent)
    : FinanceFormDialog(existing ? u"עריכת חשבון בנק"_s : u"הוסף חשבון בנק"_s, existing ? u"שמור"_s : u"הוסף"_s,
                        u"FinanceBankAccountDialog"_s, parent),
      m_edit(existing.has_value())
{
    // A new account goes through the same draft function with an empty object, so both forms are
    // filled by one path.
    const ledger::BankDraft draft = ledger::bankDraft(existing.value_or(QJsonObject()));
    m_bank = addLine(u"שם הבנק"_s, u"FinanceBankName"_s, draft.bankName);
    m_branch = addLine(u"סניף"_s, u"FinanceBankBranch"_s, draft.branch, QString(), true);
    m_number = addLine(u"מספר חשבון"_s, u"FinanceBankNumber"_s, draft.accountNumber, QString(), true);
    m_section = addChoice(u"מגזר"_s, u"FinanceBankSection"_s, bankSectionChoices(), draft.section);
    setOnConfirm([this] {
        ledger::BankDraft typed;
        typed.bankName = m_bank->text();
        typed.branch = m_branch->text();
        typed.accountNumber = m_number->text();
        typed.section = ledger_parts::choiceOf(m_section);
        // The required fields are checked only for a new account. An edit passes on whatever the
        // fields hold, blank ones included, and leaves the handling to bankUpdateBody().
        if (m_edit) {
            finish(ledger::bankUpdateBody(typed));
            return;
        }
        // Spaces alone count as blank here. Returning without finish() keeps the form open with
        // what was typed.
        if (typed.bankName.trimmed().isEmpty() || typed.accountNumber.trimmed().isEmpty()) {
            UiBridge::snack(u"יש למלא שם בנק ומספר חשבון"_s, SnackKind::failure);
            return;
        }
        finish(ledger::bankCreateBody(typed));
    });
}

} // namespace nuvela

#include "moc_finance_bank_accounts_tab.cpp"
