/*
 * Lists the unpaid debts the API returns for the signed-in owner, on a stack of three pages:
 * spinner, error and list. load() needs a token, stores the reply in m_data and ends in render(),
 * which picks the page and rebuilds the summary, the filter chips and the cards. Choosing a chip
 * only changes m_filter and renders the stored reply again, without a request. loadEnded() is
 * emitted after the final render of a load, whether it brought data or an error, as long as the
 * screen still exists.
 */
#include "screens/owner/finance/reports/open_debts_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/owner/parts/report_screen_parts.h"
#include "services/api_service.h"
#include "services/finance/finance_rules.h"
#include "services/payments/payment_rules.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The accent is written out again as #8B6914 in the chip and retry button styles, so change them
// together. The other four colour a card by its debt source.
constexpr QRgb kDebtAccent = 0xFF8B6914;
constexpr QRgb kRequestAmber = 0xFFB26A00;
constexpr QRgb kInvoiceOrange = 0xFFE65100;
constexpr QRgb kFailedRed = 0xFFB71C1C;
constexpr QRgb kUnknownGrey = 0xFF757575;

// Compares the raw source_type text exactly; a missing or new type gets the grey. The same three
// keys appear in debtSourceIcon() and in the filter chips, so a new type has to be added there
// too.
QColor debtSourceColor(const QString &source)
{
    if (source == u"payment_request"_s)
        return QColor::fromRgba(kRequestAmber);
    if (source == u"invoice"_s)
        return QColor::fromRgba(kInvoiceOrange);
    if (source == u"failed_payment"_s)
        return QColor::fromRgba(kFailedRed);
    return QColor::fromRgba(kUnknownGrey);
}

// Follows the same keys as debtSourceColor(), with an information icon for the rest.
QString debtSourceIcon(const QString &source)
{
    if (source == u"payment_request"_s)
        return u"money"_s;
    if (source == u"invoice"_s)
        return u"document_text"_s;
    if (source == u"failed_payment"_s)
        return u"card"_s;
    return u"info_circle"_s;
}

// The styles hold @ names, so they go through AppTheme::setStyle. Without a name argument the
// label's object name stays empty.
QLabel *debtText(const QString &text, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    AppTheme::setStyle(label, style);
    return label;
}

// The text label takes the stretch and fills the row, so its alignment decides where the text
// starts. Qt swaps AlignRight to the left in a right-to-left layout unless AlignAbsolute is given
// with it.
QWidget *debtRow(const QString &icon, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    auto *glyph = new QLabel(row);
    glyph->setPixmap(appIcon(icon, QColor::fromRgba(AppTheme::kSecondaryText)).pixmap(16, 16));
    h->addWidget(glyph);
    QLabel *line = debtText(text, u"color: @text; font-size: @fs(14);"_s, row, u"DebtLine"_s);
    // A phone or a date starts from the right like the Hebrew lines.
    line->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    h->addWidget(line, 1);
    return row;
}

// The :checked rule marks the active filter, so the highlight depends on render() setting the
// checked state of the new chips.
const QString kDebtChipStyle =
    u"QPushButton { border: 1px solid @border; border-radius: 16px; padding: 6px 14px; background: @surface;"
    u" color: @text; font-size: @fs(14); }"
    u"QPushButton:checked { background: #FFF3D6; border-color: #8B6914; color: #8B6914; font-weight: 700; }"_s;

} // namespace

// The order in which pages join m_states matters: spinner 0, error 1, list 2, and render() selects
// the list by its number. Without an argument the auth provider comes from the current AppScope
// and may still be null, which load() treats as not signed in.
OpenDebtsScreen::OpenDebtsScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"OpenDebtsScreen"_s);
    if (!auth)
        if (AppScope *scope = AppScope::current())
            auth = scope->auth();
    m_auth = auth;

    QVBoxLayout *column = page_parts::pageColumn(this, u"חובות פתוחים"_s);
    auto *bar = new NuvelaAppBar(u"חובות פתוחים"_s, this);
    bar->setColors(QColor::fromRgba(kDebtAccent), Qt::white);
    bar->addRefreshAction(u"OpenDebtsRefresh"_s, u"רענון"_s, [this] { load(); });
    column->addWidget(bar);

    m_states = new QStackedWidget(this);
    ScreenA11y::body(m_states, u"מסך חובות פתוחים"_s);
    m_states->addWidget(list_parts::spinnerPage(m_states));

    auto *errorPage = new QWidget(m_states);
    auto *errorColumn = new QVBoxLayout(errorPage);
    errorColumn->setContentsMargins(24, 24, 24, 24);
    // One part of stretch above and two below place the message higher than the middle: of 300 px
    // to spare, 100 lie above it and 200 below.
    errorColumn->addStretch(1);
    auto *errorIcon = new QLabel(errorPage);
    errorIcon->setPixmap(appIcon(u"error"_s, QColor::fromRgba(AppTheme::kErrorStrong)).pixmap(56, 56));
    errorIcon->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorIcon);
    // Created empty and kept as a member, because render() hands it to the helper that shows the
    // error.
    m_errorText = debtText(QString(), u"color: @text; font-size: @fs(15);"_s, errorPage, u"OpenDebtsError"_s);
    m_errorText->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(m_errorText);
    auto *retry = new QPushButton(u"נסה שוב"_s, errorPage);
    retry->setObjectName(u"OpenDebtsRetry"_s);
    AppTheme::setStyle(retry,
                       u"QPushButton { background: #8B6914; color: white; border: none; border-radius: 10px;"
                       u" padding: 10px 24px; font-weight: 600; }"_s);
    connect(retry, &QPushButton::clicked, this, [this] { load(); });
    errorColumn->addWidget(retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(2);
    m_states->addWidget(errorPage);

    // Added third, so it becomes index 2. m_list is filled in by this call and must not be used
    // earlier.
    m_states->addWidget(page_parts::scrollingList(u"OpenDebtsList"_s, 760, &m_list));
    m_list->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, 48);
    m_list->setSpacing(AppTheme::Space::m);
    column->addWidget(m_states, 1);
    page_parts::onRefreshKey(this, [this] { load(); });
    // Comes after the three pages exist, since render() uses m_states, m_errorText and m_list
    // without null tests.
    render();
}

// Loading waits for the first show; m_started keeps track of whether it has begun.
void OpenDebtsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

// The flag is raised and the old error dropped before the first render, so a retry replaces the
// error page with the spinner. m_data is not cleared here, so it holds the previous reply until a
// new one arrives.
QCoro::Task<> OpenDebtsScreen::load()
{
    const QPointer<OpenDebtsScreen> self(this);
    m_loading = true;
    m_error.reset();
    render();
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    // Without a provider or a token no request is sent, yet loadEnded() is still emitted so that a
    // listener is not left waiting.
    if (!token) {
        m_error = u"לא מחובר"_s;
        m_loading = false;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    try {
        // The shared pointer lives in the coroutine, which keeps the service alive until the reply
        // is in.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->ownerGetUnpaidDebts(*token);
        // The screen may have been destroyed during the wait; then members must not be touched,
        // and no signal is sent.
        if (!self)
            co_return;
        m_data = reply;
    } catch (const std::exception &e) {
        // The same test is needed here, because a failed request also resumes after a wait.
        if (!self)
            co_return;
        m_error = friendlyErrorMessage(e);
    }
    m_loading = false;
    render();
    // Emitted after render(), so a listener finds the page already in its final state.
    Q_EMIT loadEnded();
}

// Takes one of the chip keys. A key that no chip has leaves all the chips unchecked.
void OpenDebtsScreen::setFilter(const QString &filter)
{
    m_filter = filter;
    render();
}

// While loading or on an error it stops after choosing the page, and the list keeps its old
// contents. Otherwise it rebuilds the list completely from m_data and m_filter.
void OpenDebtsScreen::render()
{
    if (list_parts::showLoadOrError(m_states, m_loading, m_error, m_errorText))
        return;
    m_states->setCurrentIndex(2);
    page_parts::clearLayout(m_list);
    // The chips in this list belonged to the contents just cleared, so the pointers must go before
    // filterChipRow() fills in new ones.
    m_chips.clear();
    QWidget *page = m_list->parentWidget();
    // Before any reply this is an empty object, so the helpers below need no case of their own for
    // missing data.
    const QJsonObject data = m_data.value_or(QJsonObject());

    QFrame *summary = report_parts::whiteCard(u"OpenDebtsSummary"_s, page);
    AppTheme::setStyle(summary,
                       u"QFrame#OpenDebtsSummary { background: #FFF8E1; border: 1px solid #FFE082;"
                       u" border-radius: 14px; }"_s);
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    auto *wallet = new QLabel(summary);
    wallet->setPixmap(appIcon(u"money"_s, QColor::fromRgba(kDebtAccent)).pixmap(32, 32));
    summaryRow->addWidget(wallet);
    auto *lines = new QVBoxLayout;
    lines->addWidget(debtText(payments::debtCountLine(data), u"color: @text; font-size: @fs(17); font-weight: 700;"_s,
                              summary, u"OpenDebtsCount"_s));
    lines->addWidget(
        debtText(payments::debtTotalLine(data), u"color: @text; font-size: @fs(15);"_s, summary, u"OpenDebtsTotal"_s));
    summaryRow->addLayout(lines, 1);
    m_list->addWidget(summary);

    // Counted over the whole reply and not the filtered items, so the numbers on the chips stay
    // the same whichever filter is on.
    const payments::DebtCounts counts = payments::debtCounts(data);
    // The first text of a pair is the key that goes to setFilter() and filteredDebts(), the second
    // is the caption: 3 invoices read "חשבוניות (3)".
    const QList<QPair<QString, QString>> chips{{u"all"_s, u"הכל (%1)"_s.arg(counts.all())},
                                               {u"payment_request"_s, u"דרישות תשלום (%1)"_s.arg(counts.requests)},
                                               {u"invoice"_s, u"חשבוניות (%1)"_s.arg(counts.invoices)},
                                               {u"failed_payment"_s, u"תשלומים נכשלים (%1)"_s.arg(counts.failed)}};
    QScrollArea *chipRow = list_parts::filterChipRow(
        page, chips, u"OpenDebtsChip"_s, kDebtChipStyle,
        [this](const QString &key) {
            // Deferred: the chip that was tapped goes with the rebuild.
            QMetaObject::invokeMethod(
                this, [this, key] { setFilter(key); }, Qt::QueuedConnection);
        },
        &m_chips);
    // The chips are new after each rebuild, so the one matching m_filter has to be checked again.
    for (QPushButton *chip : std::as_const(m_chips))
        chip->setChecked(chip->property("filterValue").toString() == m_filter);
    m_list->addWidget(chipRow);

    // An empty result can also come from the filter alone; the chips above stay, so another group
    // can be chosen.
    const QList<QJsonObject> items = payments::filteredDebts(data, m_filter);
    if (items.isEmpty()) {
        auto *none = new QWidget(page);
        none->setObjectName(u"OpenDebtsEmpty"_s);
        auto *noneColumn = new QVBoxLayout(none);
        noneColumn->setContentsMargins(0, 32, 0, 0);
        auto *check = new QLabel(none);
        check->setPixmap(appIcon(u"tick_circle"_s, QColor::fromRgba(AppTheme::kSuccessDark)).pixmap(56, 56));
        check->setAlignment(Qt::AlignCenter);
        noneColumn->addWidget(check);
        QLabel *text = debtText(u"אין חובות פתוחים"_s, u"color: @secondaryText; font-size: @fs(16);"_s, none,
                                u"OpenDebtsEmptyText"_s);
        text->setAlignment(Qt::AlignCenter);
        noneColumn->addWidget(text);
        m_list->addWidget(none);
    } else {
        for (const QJsonObject &item : items)
            m_list->addWidget(debtCard(item, page));
    }
    m_list->addStretch(1);
}

// Colour, icon and heading follow from source_type, while the remaining parts appear only if the
// item has a value for them.
QWidget *OpenDebtsScreen::debtCard(const QJsonObject &item, QWidget *parent)
{
    const QString source = item.value(u"source_type"_s).toString();
    const QColor color = debtSourceColor(source);
    auto *card = new QFrame(parent);
    card->setObjectName(u"DebtCard"_s);
    card->setProperty("sourceColor", color);
    AppTheme::setStyle(
        card,
        u"QFrame#DebtCard { background: @surface; border: 1px solid %1; border-radius: 12px; }"_s.arg(color.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    auto *glyph = new QLabel(card);
    glyph->setPixmap(appIcon(debtSourceIcon(source), color).pixmap(20, 20));
    header->addWidget(glyph);
    header->addWidget(debtText(payments::debtSourceLabel(source),
                               u"color: %1; font-size: @fs(15); font-weight: 700;"_s.arg(color.name()), card,
                               u"DebtSource"_s),
                      1);
    header->addWidget(debtText(finance::money(finance::num(item.value(u"amount"_s))),
                               u"color: @text; font-size: @fs(17); font-weight: 700;"_s, card, u"DebtAmount"_s));
    column->addLayout(header);

    // A missing or non-text value reads as an empty string and its row is left out, so no blank
    // lines appear. The prefix is added after that test: a due_date of "2025-03-01" becomes
    // "תאריך: 2025-03-01".
    const auto line = [&](const QString &icon, const QString &key, const QString &prefix = {}) {
        const QString text = item.value(key).toString();
        if (!text.isEmpty())
            column->addWidget(debtRow(icon, prefix + text, card));
    };
    line(u"child"_s, u"child_name"_s);
    line(u"person"_s, u"parent_name"_s);
    line(u"phone"_s, u"parent_phone"_s);
    line(u"note_add"_s, u"description"_s);
    line(u"calendar"_s, u"due_date"_s, u"תאריך: "_s);

    // A missing flag counts as not overdue. With days_overdue at 12 the label reads "באיחור 12
    // ימים"; a missing number reads as 0.
    if (item.value(u"is_overdue"_s).toBool()) {
        QLabel *late = debtText(u"באיחור %1 ימים"_s.arg(item.value(u"days_overdue"_s).toInt()),
                                u"color: #B71C1C; background: #FFEBEE; border-radius: 8px; padding: 3px 10px;"
                                u" font-size: @fs(13);"_s,
                                card, u"DebtOverdue"_s);
        // Turns off the wrapping debtText() sets, so the badge stays on one line and only as wide
        // as its text.
        late->setWordWrap(false);
        column->addWidget(late, 0, Qt::AlignLeading);
    }
    const QString address = item.value(u"action_url"_s).toString();
    if (!address.isEmpty()) {
        // Only an invoice gets the invoice caption; any other source, known or not, is offered as
        // a payment link.
        auto *open = new QPushButton(source == u"invoice"_s ? u"פתח חשבונית"_s : u"פתח קישור תשלום"_s, card);
        open->setObjectName(u"DebtOpen"_s);
        open->setIcon(appIcon(u"open_in_new"_s, color));
        // %1 stands twice in the text, and a single arg() call fills both the text colour and the
        // border.
        AppTheme::setStyle(open,
                           u"QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                           u" border-radius: 10px; padding: 6px 14px; }"_s.arg(color.name()));
        // The address is captured by value, since item is only a reference to an entry of a list
        // that ends with render().
        connect(open, &QPushButton::clicked, this, [address] { finance::openReplyAddress(address); });
        column->addWidget(open, 0, Qt::AlignLeading);
    }
    return card;
}

} // namespace nuvela

#include "moc_open_debts_screen.cpp"
