/*
 * Shows how the month's transactions compare with its documents, and lets the owner link the two
 * automatically or by hand. The tab fetches one summary per month and render() builds the whole
 * page from it, with two action buttons. The automatic action asks first, sends one request and
 * reloads the summary. The manual one opens a sheet of unmatched transactions, where picking one
 * opens a dialog of open documents and the chosen pair is sent to the server. A saved match then
 * refreshes both the tab, through a callback, and the sheet. Both loaders number their requests,
 * so only the newest reply is drawn.
 */
#include "screens/owner/finance/ledgers/finance_reconciliation_tab.h"

#include "screens/owner/finance/finance_screen.h"
#include "screens/owner/finance/finance_tab.h"
#include "services/api_service.h"
#include "services/finance/finance_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMargins>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// An empty colour falls back to the theme's text colour, which the transaction and document
// figures use; the gap passes its row's tone. Only the figure is named FinanceReconValue, because
// rowTexts() collects labels by that name and must not pick up the title.
QWidget *reconMiniStat(const QString &label, const QString &value, const QString &color, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(u"FinanceReconStat"_s);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel *title = finance_parts::note(label, block);
    title->setAlignment(Qt::AlignCenter);
    QLabel *figure = finance_parts::coloured(value, color.isEmpty() ? u"@text"_s : color, false, block, 14);
    figure->setObjectName(u"FinanceReconValue"_s);
    figure->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(figure,
                       u"color: %1; font-size: @fs(14); font-weight: 600;"_s.arg(color.isEmpty() ? u"@text"_s : color));
    column->addWidget(title);
    column->addWidget(figure);
    return block;
}

} // namespace

FinanceReconciliationTab::FinanceReconciliationTab(FinanceScreen *screen)
    : FinanceOwnListTab(screen, u"FinanceReconciliationTab"_s, u"FinanceReconList"_s)
{
    if (screen)
        connect(screen, &FinanceScreen::monthChanged, this, &FinanceReconciliationTab::followMonth);
}

// m_month is set when a load starts, not when it succeeds. A month whose request failed or is
// still running therefore counts as current, and a repeated signal for it sends nothing.
void FinanceReconciliationTab::followMonth()
{
    // Only another month loads again; the first load waits for the tab to show.
    if (!m_month.isValid() || !screen() || screen()->month().period == m_month)
        return;
    load();
}

// Finds the row by its rowLabel property and returns its figures in the order reconciliationRow()
// creates them: transactions, documents, gap. A label with no shown row gives an empty list.
QStringList FinanceReconciliationTab::rowTexts(const QString &label) const
{
    QStringList out;
    for (QWidget *row : shownInList(u"FinanceReconRow"_s)) {
        if (row->property("rowLabel").toString() != label)
            continue;
        for (const QLabel *value : row->findChildren<QLabel *>(u"FinanceReconValue"_s))
            out.append(value->text());
    }
    return out;
}

// Fetches the summary for the screen's current month and draws it. The tab can be destroyed or
// start another load while the request is out, so every path after the await checks both before
// touching members.
QCoro::Task<> FinanceReconciliationTab::load()
{
    const QPointer<FinanceReconciliationTab> self(this);
    if (!screen())
        co_return;
    m_month = screen()->month().period;
    const QDate month = m_month;
    // Each load takes the next number and keeps its own copy. If load 4 is waiting when the month
    // changes and load 5 starts, reply 4 finds m_serial at 5 and is dropped, so an old month's
    // figures never appear under the new title.
    const quint64 serial = ++m_serial;
    showLoading();
    // The local shared pointer keeps the client alive until the request ends, even if the tab is
    // gone by then.
    const std::shared_ptr<ApiService> client = api();
    try {
        const QJsonObject reply =
            co_await client->ownerGetReconciliation(token().value_or(QString()), month.month(), month.year());
        if (!self || serial != m_serial)
            co_return;
        m_summary = reply;
    } catch (...) {
        // A superseded request must not put its error over the newer load's page. The return below
        // also skips render(), which would replace the error with the previous summary.
        if (self && serial == m_serial)
            showError(friendlyErrorMessage(std::current_exception()));
        co_return;
    }
    render();
}

// One flag, figures.balanced(), drives the border tone, background, icon and gap colour, so they
// cannot disagree. The row also exposes its label and the flag as properties, and rowTexts()
// depends on the first.
QWidget *FinanceReconciliationTab::reconciliationRow(const QString &label,
                                                     const ledger::ReconciliationRowFigures &figures, QWidget *parent)
{
    const bool balanced = figures.balanced();
    const QString tone = balanced ? u"#2E7D32"_s : u"#C62828"_s;
    auto *frame = new QFrame(parent);
    frame->setObjectName(u"FinanceReconRow"_s);
    frame->setProperty("rowLabel", label);
    frame->setProperty("balanced", balanced);
    frame->setAttribute(Qt::WA_StyledBackground);
    // The selector names the frame itself, so the border and background do not spread to the
    // labels and stat blocks inside it.
    AppTheme::setStyle(frame,
                       u"QFrame#FinanceReconRow { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
                           balanced ? u"#E8F5E9"_s : u"#FFEBEE"_s, tone));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(frame);
    icon->setPixmap(appIcon(balanced ? u"tick_circle"_s : u"error"_s, QColor(tone)).pixmap(22, 22));
    head->addWidget(icon);
    head->addWidget(finance_parts::coloured(label, u"@text"_s, true, frame, 16), 1);
    column->addLayout(head);
    auto *stats = new QHBoxLayout;
    stats->addWidget(
        reconMiniStat(u"תנועות"_s, finance::money(figures.transactions, finance::MoneyPlaces::exact), QString(), frame),
        1);
    stats->addWidget(
        reconMiniStat(u"מסמכים"_s, finance::money(figures.documents, finance::MoneyPlaces::exact), QString(), frame),
        1);
    stats->addWidget(reconMiniStat(u"פער"_s, finance::money(figures.gap, finance::MoneyPlaces::exact), tone, frame), 1);
    column->addLayout(stats);
    return frame;
}

// Rebuilds the page from m_summary and m_month alone, so load() must have stored both before
// calling it.
void FinanceReconciliationTab::render()
{
    QVBoxLayout *rows = showList();
    QWidget *body = listBody();
    const ledger::ReconciliationFigures figures = ledger::reconciliationFigures(m_summary);
    auto *icon = new QLabel(body);
    icon->setPixmap(appIcon(u"swap_roles"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(56, 56));
    icon->setAlignment(Qt::AlignCenter);
    rows->addWidget(icon);
    // The locale is fixed to Hebrew so that the month name matches the rest of the title whatever
    // the system language is.
    QLabel *title = finance_parts::heading(
        u"התאמות — "_s + QLocale(QLocale::Hebrew, QLocale::Israel).toString(m_month, u"MMMM yyyy"_s), body, 18);
    title->setObjectName(u"FinanceReconTitle"_s);
    title->setAlignment(Qt::AlignCenter);
    rows->addWidget(title);
    rows->addWidget(reconciliationRow(u"הכנסות"_s, figures.income, body));
    rows->addWidget(reconciliationRow(u"הוצאות"_s, figures.expense, body));

    // Only an exact zero gives the green look with the tick. With 3 uncategorized transactions the
    // strip turns orange, shows the warning icon and has its warning property set to true.
    const bool clean = figures.uncategorized == 0;
    auto *uncategorized = new QFrame(body);
    uncategorized->setObjectName(u"FinanceReconUncategorized"_s);
    uncategorized->setProperty("warning", !clean);
    uncategorized->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(uncategorized,
                       u"QFrame#FinanceReconUncategorized { background: %1; border-radius: 12px; }"_s.arg(
                           clean ? u"#E8F5E9"_s : u"#FFF3E0"_s));
    auto *line = new QHBoxLayout(uncategorized);
    line->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    auto *mark = new QLabel(uncategorized);
    mark->setPixmap(
        appIcon(clean ? u"tick_circle"_s : u"warning_2"_s, QColor(clean ? u"#2E7D32"_s : u"#EF6C00"_s)).pixmap(22, 22));
    line->addWidget(mark);
    // The label belongs to the page just built, so the member has to be pointed at the new one on
    // every render.
    m_uncategorized = finance_parts::coloured(u"תנועות ללא קטגוריה: %1"_s.arg(figures.uncategorized), u"@text"_s, true,
                                              uncategorized, 14);
    m_uncategorized->setObjectName(u"FinanceReconUncategorizedText"_s);
    line->addWidget(m_uncategorized, 1);
    rows->addWidget(uncategorized);

    QVBoxLayout *actions = nullptr;
    QFrame *actionsCard = finance_parts::card(u"FinanceReconActions"_s, body, &actions);
    actions->addWidget(finance_parts::heading(u"פעולות התאמה"_s, actionsCard, 15));
    actions->addWidget(
        finance_parts::note(u"התאמה אוטומטית מנסה לזהות התאמות לפי סכום ותאריך קרוב. התאמה ידנית מאפשרת לבחור תנועה"
                            u" ולקשר אותה למסמך."_s,
                            actionsCard));
    auto *buttons = new QHBoxLayout;
    QPushButton *automatic = ledger_parts::filledButton(u"התאמה אוטומטית"_s, u"FinanceReconAuto"_s, actionsCard);
    QPushButton *manual = ledger_parts::outlinedButton(u"תנועות לא מותאמות"_s, u"FinanceReconManual"_s, actionsCard);
    // The returned task is dropped on purpose: a QCoro task runs on without an awaiter. That is
    // why these coroutines handle their own errors and guard against the tab's deletion.
    connect(automatic, &QPushButton::clicked, this, [this] { runAutoReconcile(); });
    connect(manual, &QPushButton::clicked, this, [this] { showUnreconciled(); });
    buttons->addWidget(automatic, 1);
    buttons->addWidget(manual, 1);
    actions->addLayout(buttons);
    rows->addWidget(actionsCard);

    QLabel *explain =
        finance_parts::note(u"התאמות משוות בין תנועות שהוזנו בתזרים לבין מסמכים שהתקבלו (חשבוניות, קבלות). פער 0 מצביע"
                            u" על התאמה מלאה. פער חיובי — יש תנועות בלי מסמך מתאים."_s,
                            body);
    explain->setAlignment(Qt::AlignCenter);
    rows->addWidget(explain);
    rows->addStretch(1);
}

// Asks for confirmation, runs the automatic match on the server and reloads the summary. A
// declined or dismissed dialog ends it before any request is sent.
QCoro::Task<> FinanceReconciliationTab::runAutoReconcile()
{
    const QPointer<FinanceReconciliationTab> self(this);
    auto *dialog = new ConfirmDialog(u"התאמה אוטומטית"_s,
                                     u"תופעל התאמה אוטומטית בין תנועות לבין מסמכים פתוחים לפי סכום זהה ותאריכים"
                                     u" קרובים. ניתן לבטל ידנית כל התאמה."_s,
                                     u"ביטול"_s, u"הפעל"_s, false);
    dialog->setObjectName(u"FinanceReconAutoDialog"_s);
    const QVariant answer = co_await openPopup(this, dialog, u"/owner/finance/reconcile-auto"_s);
    if (!self || !answer.isValid() || !answer.toBool())
        co_return;
    const std::shared_ptr<ApiService> client = api();
    QJsonObject reply;
    try {
        // The token is read here, after the dialog closes, rather than when it opened. Unlike the
        // summary request, this call carries no month.
        reply = co_await client->ownerAutoReconcile(token().value_or(QString()));
    } catch (...) {
        if (self)
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        co_return;
    }
    if (!self)
        co_return;
    // Two reply keys are accepted for the count. If neither yields text, the message reports 0
    // rather than leaving a gap in the sentence.
    QString count = ledger::firstText(reply, {u"matched_count", u"matched"});
    if (count.isEmpty())
        count = u"0"_s;
    UiBridge::snack(u"הותאמו %1 תנועות"_s.arg(count));
    // The result is announced before the reload, so a failing reload shows its own error in the
    // list without hiding that the matching itself went through.
    co_await load();
}

// Opens the manual matching sheet, which gets the client and the token as they are at this moment
// and uses that token for all its requests.
QCoro::Task<> FinanceReconciliationTab::showUnreconciled()
{
    const QPointer<FinanceReconciliationTab> self(this);
    // The callback holds a guarded pointer instead of this, because a match may finish after the
    // tab has been destroyed.
    auto *sheet = new FinanceUnreconciledSheet(
        [self] {
            if (self)
                self->load();
        },
        api(), token().value_or(QString()));
    co_await BottomSheet::open(this, sheet, u"/owner/finance/unreconciled"_s);
}

// The buttons and the list layout must exist before the closing render(), which uses them without
// null checks. No request is sent from here.
FinanceUnreconciledSheet::FinanceUnreconciledSheet(std::function<void()> onMatched, std::shared_ptr<ApiService> api,
                                                   QString token, QWidget *parent)
    : BottomSheet(0.7, parent),
      m_onMatched(std::move(onMatched)),
      m_api(std::move(api)),
      m_token(std::move(token))
{
    setObjectName(u"FinanceUnreconciledSheet"_s);
    setLayoutDirection(Qt::RightToLeft);
    setContentFills(true);
    page_parts::addSheetTitle(this, u"תנועות לא מותאמות"_s, QString(), u"FinanceUnreconciledClose"_s);
    QWidget *box = panel();
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    const QString segmentStyle = u"QPushButton { background: @surface; color: @text; border: 1px solid @main;"
                                 u" padding: 6px 18px; } QPushButton:checked { background: @chipSelected;"
                                 u" font-weight: 700; }"_s;
    m_bank = new QPushButton(u"בנק"_s, box);
    m_credit = new QPushButton(u"אשראי"_s, box);
    // The buttons form no exclusive group, and a click flips the checked state by itself, even on
    // the segment already chosen. The click handler ends in render(), which sets both states again
    // from m_type.
    for (QPushButton *segment : {m_bank, m_credit}) {
        segment->setObjectName(u"FinanceUnreconciledSegment"_s);
        segment->setCheckable(true);
        segment->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(segment, segmentStyle);
        segments->addWidget(segment);
    }
    segments->addStretch(1);
    connect(m_bank, &QPushButton::clicked, this, [this] { setType(u"bank"_s); });
    connect(m_credit, &QPushButton::clicked, this, [this] { setType(u"credit"_s); });
    content()->addLayout(segments);
    QVBoxLayout *list = nullptr;
    QScrollArea *scroll =
        list_parts::rowsScroll(box, u"FinanceUnreconciledList"_s, QMargins(0, 8, 0, 8), AppTheme::Space::s, &list);
    m_list = list;
    content()->addWidget(scroll, 1);
    render();
}

// Loading starts from the show event, so a sheet that is built but never shown sends no request.
void FinanceUnreconciledSheet::showEvent(QShowEvent *event)
{
    BottomSheet::showEvent(event);
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

// Any type other than credit gives the bank button.
QPushButton *FinanceUnreconciledSheet::segment(const QString &type) const
{
    return type == u"credit"_s ? m_credit : m_bank;
}

QList<QWidget *> FinanceUnreconciledSheet::cards() const
{
    return list_parts::shownChildren(this, u"FinanceUnreconciledCard"_s);
}

// There is no check for an unchanged type, so clicking the current segment reloads its list.
void FinanceUnreconciledSheet::setType(const QString &type)
{
    m_type = type;
    load();
}

// Loads the unmatched transactions and open documents for the current type. The spinner is drawn
// before the request goes out, and an earlier error is cleared so that it cannot outlive a
// successful retry.
QCoro::Task<> FinanceUnreconciledSheet::load()
{
    const QPointer<FinanceUnreconciledSheet> self(this);
    // Guards against switching types mid-request: if bank is request 1 and credit is request 2, a
    // late bank reply sees 2 and returns, so bank rows never show under the credit segment.
    const quint64 serial = ++m_serial;
    m_loading = true;
    m_error.reset();
    render();
    const std::shared_ptr<ApiService> client = m_api;
    try {
        const QJsonObject reply = co_await client->ownerGetUnreconciled(m_token, m_type);
        if (!self || serial != m_serial)
            co_return;
        // Both lists are replaced from the same reply, so the documents offered for matching
        // belong to the same load as the transactions on screen.
        m_transactions = ledger::unreconciledTransactions(reply);
        m_documents = ledger::openDocuments(reply);
    } catch (...) {
        if (!self || serial != m_serial)
            co_return;
        // The lists from the previous load stay in place on failure; render() looks at the error
        // before the rows, so they are not shown.
        m_error = friendlyErrorMessage(std::current_exception());
    }
    // Success and failure meet here, but only for the newest load. A superseded one has already
    // returned and cannot remove the spinner of the load that replaced it.
    m_loading = false;
    render();
}

// Draws exactly one state, tested in this order: loading, then error or no transactions, then the
// cards. The order matters because old rows are still in m_transactions while loading and after a
// failure.
void FinanceUnreconciledSheet::render()
{
    m_bank->setChecked(m_type == u"bank"_s);
    m_credit->setChecked(m_type == u"credit"_s);
    finance_parts::clear(m_list);
    QWidget *body = m_list->parentWidget();
    // The earlier note was among the rows just cleared, so the pointer is reset before any early
    // return.
    m_note = nullptr;
    if (m_loading) {
        m_list->addWidget(list_parts::spinnerPage(body));
        return;
    }
    if (m_error || m_transactions.isEmpty()) {
        m_note = m_error ? finance_parts::coloured(*m_error, u"@errorStrong"_s, false, body, 14)
                         : finance_parts::note(u"אין תנועות לא מותאמות"_s, body);
        m_note->setObjectName(u"FinanceUnreconciledNote"_s);
        m_note->setWordWrap(true);
        m_note->setAlignment(Qt::AlignCenter);
        m_list->addWidget(m_note);
        m_list->addStretch(1);
        return;
    }
    for (const ledger::UnreconciledItem &transaction : m_transactions) {
        QVBoxLayout *column = nullptr;
        QFrame *frame = finance_parts::card(u"FinanceUnreconciledCard"_s, body, &column);
        auto *row = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->addWidget(finance_parts::coloured(transaction.title, u"@text"_s, true, frame, 14));
        texts->addWidget(finance_parts::note(ledger::itemLine(transaction), frame, u"FinanceUnreconciledLine"_s));
        row->addLayout(texts, 1);
        auto *match = new QPushButton(appIcon(u"copy"_s, QColor::fromRgba(AppTheme::kMainDeep)), u"התאם"_s, frame);
        match->setObjectName(u"FinanceUnreconciledMatch"_s);
        match->setProperty("buttonStyle", u"text"_s);
        // The transaction is captured by value, since the loop reference ends here and a later
        // load replaces m_transactions.
        connect(match, &QPushButton::clicked, this, [this, transaction] { matchDialog(transaction); });
        row->addWidget(match, 0, Qt::AlignVCenter);
        column->addLayout(row);
        m_list->addWidget(frame);
    }
    m_list->addStretch(1);
}

// Lets the user pick a document for one transaction and saves the pair. The parameter is taken by
// value so it lives in the coroutine: a render during the wait can remove the button whose handler
// held the original.
QCoro::Task<> FinanceUnreconciledSheet::matchDialog(ledger::UnreconciledItem transaction)
{
    if (m_documents.isEmpty()) {
        UiBridge::snack(u"אין מסמכים פתוחים להתאמה"_s);
        co_return;
    }
    const QPointer<FinanceUnreconciledSheet> self(this);
    // The dialog answers with an index, which only has meaning for the list it displayed. This
    // copy keeps that list fixed even if m_documents is replaced while the dialog is open.
    const QList<ledger::UnreconciledItem> documents = m_documents;
    const QVariant chosen =
        co_await openPopup(this, new FinanceMatchDialog(documents, transaction.amount), u"/owner/finance/match"_s);
    if (!self || !chosen.isValid())
        co_return;
    const int index = chosen.toInt();
    // With 3 documents only 0 to 2 are accepted; anything else ends without a request.
    if (index < 0 || index >= documents.size())
        co_return;
    const std::shared_ptr<ApiService> client = m_api;
    try {
        co_await client->ownerMatchReconciliation(m_token, documents.at(index).id, transaction.id, m_type);
    } catch (...) {
        if (self)
            UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        // A failed match leaves the rows as they were, so the user can try again.
        co_return;
    }
    if (!self)
        co_return;
    UiBridge::snack(u"ההתאמה נשמרה"_s);
    // Refreshes the tab's summary, whose gaps may have changed. The sheet then reloads its own
    // lists so the server decides what is still unmatched.
    if (m_onMatched)
        m_onMatched();
    load();
}

// Offers every document in the given order and closes with the chosen one's index. The amount is
// that of the transaction being matched and serves only as a hint: documents that agree with it
// get a star, but the others can be picked too.
FinanceMatchDialog::FinanceMatchDialog(const QList<ledger::UnreconciledItem> &documents, double amount, QWidget *parent)
    : DismissibleModalCard(u"בחר מסמך להתאמה"_s, QString(), parent)
{
    setObjectName(u"FinanceMatchDialog"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *scroll = new QScrollArea(box());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Limits the list's height so that many documents scroll instead of pushing the cancel button
    // off the card.
    scroll->setMaximumHeight(380);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < documents.size(); ++i) {
        const ledger::UnreconciledItem &document = documents.at(i);
        const bool same = ledger::amountsMatch(document.amount, amount);
        auto *row = new QPushButton(list);
        row->setObjectName(u"FinanceMatchChoice"_s);
        row->setProperty("starred", same);
        row->setProperty("buttonStyle", u"text"_s);
        row->setCursor(Qt::PointingHandCursor);
        row->setIcon(same ? appIcon(u"star"_s, QColor::fromRgba(AppTheme::kAmber))
                          : appIcon(u"document"_s, QColor::fromRgba(AppTheme::kMuted)));
        row->setText(document.title + u"\n"_s + ledger::itemLine(document));
        AppTheme::setStyle(row, u"QPushButton { text-align: @leading; padding: 8px; }"_s);
        // The index is captured by value and must equal the position in the caller's list, so
        // sorting or filtering rows here would link the wrong document.
        connect(row, &QPushButton::clicked, this, [this, i] { finish(i); });
        rows->addWidget(row);
    }
    scroll->setWidget(list);
    body()->addWidget(scroll);
    auto *cancel = new QPushButton(u"ביטול"_s, box());
    cancel->setObjectName(u"FinanceMatchCancel"_s);
    cancel->setProperty("buttonStyle", u"text"_s);
    // Closing without an index is how cancelling differs from choosing the first document, whose
    // index is 0.
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    actions()->addWidget(cancel);
}

} // namespace nuvela

#include "moc_finance_reconciliation_tab.cpp"
