/*
 * Shows the owner's connected email accounts, cloud links, accountant and email providers as a
 * column of cards, built from a single server reply. load() fetches that reply into m_reply and
 * render() turns the current state into a spinner, an error page or freshly built cards. Sync and
 * disconnect are coroutines started from an account's row; on success they call load() again, so
 * the cards follow the server's data and not a local edit. The requests are awaited, so the tab
 * can be destroyed in the meantime, and a QPointer to it is checked before members are touched
 * again.
 */
#include "screens/owner/finance/documents/finance_connections_tab.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/owner/finance/finance_tab.h"
#include "services/api_service.h"
#include "services/finance/finance_connections_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace links = finance_links;

namespace {

QLabel *linkLabel(const QString &text, const QString &style, QWidget *parent, const QString &name = {})
{
    // The name defaults to an empty string, so a label that nobody has to find can leave it out.
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    AppTheme::setStyle(label, style);
    return label;
}

QFrame *linkCard(const QString &name, const QString &emoji, const QString &heading, QWidget *parent,
                 QVBoxLayout **column)
{
    // card() hands its inner layout back through column. The heading goes in first, so whatever a
    // caller adds to column afterwards lands below it.
    QFrame *card = finance_parts::card(name, parent, column);
    (*column)->addWidget(
        linkLabel(emoji + u' ' + heading, u"color: @text; font-size: @fs(16); font-weight: 700;"_s, card));
    return card;
}

QLabel *linkGreyNote(const QString &text, QWidget *parent, const QString &name)
{
    return linkLabel(text, u"color: @secondaryText; font-size: @fs(13);"_s, parent, name);
}

QString replyCountText(const QJsonObject &reply, const QString &key)
{
    // A count that safeString cannot read becomes "0", so a reply without documents_found still
    // gives a complete sync message, ending in 0 documents.
    return safeString(reply.value(key)).value_or(u"0"_s);
}

} // namespace

FinanceConnectionsTab::FinanceConnectionsTab(AuthProvider *auth, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"FinanceConnectionsTab"_s);
    // A caller may pass no auth; the current app scope is tried then. Both can be absent, so
    // m_auth may stay null, which token() treats as signed out.
    if (!auth)
        if (AppScope *scope = AppScope::current())
            auth = scope->auth();
    m_auth = auth;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_views = new QStackedWidget(this);
    // The order of the pages matters: spinner is 0, error is 1 and the card list is 2, the index
    // render() switches to.
    m_views->addWidget(list_parts::spinnerPage(m_views));

    auto *errorPage = new QWidget(m_views);
    auto *errorColumn = new QVBoxLayout(errorPage);
    // With the stretch of 2 at the bottom, the content sits above the middle: of 300 spare pixels,
    // 100 go above it and 200 below.
    errorColumn->addStretch(1);
    auto *icon = new QLabel(errorPage);
    icon->setPixmap(appIcon(u"error"_s, QColor::fromRgba(AppTheme::kErrorStrong)).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(icon);
    m_errorText = linkLabel(QString(), u"color: @text; font-size: @fs(15);"_s, errorPage, u"FinanceConnectionsError"_s);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    errorColumn->addWidget(m_errorText);
    auto *retry =
        new QPushButton(appIcon(u"refresh"_s, QColor::fromRgba(AppTheme::kMainDeep)), u"נסה שוב"_s, errorPage);
    retry->setObjectName(u"FinanceConnectionsRetry"_s);
    retry->setProperty("buttonStyle", u"outlined"_s);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. load() catches request errors itself, so nothing is lost with the task.
    connect(retry, &QPushButton::clicked, this, [this] { load(); });
    errorColumn->addWidget(retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(2);
    m_views->addWidget(errorPage);

    // scrollingColumn() sets m_rows, the layout that render() empties and refills.
    m_views->addWidget(finance_parts::scrollingColumn(m_views, u"FinanceConnectionsList"_s, &m_rows));
    outer->addWidget(m_views);
    page_parts::onRefreshKey(this, [this] { load(); });
    // Comes last because render() uses m_views, m_errorText and m_rows, which are all set above.
    render();
}

void FinanceConnectionsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The constructor sends no request; the first load hangs on the tab being shown, with
    // m_started as the flag handed to the helper.
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

std::optional<QString> FinanceConnectionsTab::token() const
{
    // Gives nothing when there is no auth provider, so callers have one case to check for both a
    // null provider and a user without a session.
    return m_auth ? m_auth->token() : std::nullopt;
}

QString FinanceConnectionsTab::state() const
{
    // Loading wins over an error, in the same order in which render() hands the two to its helper.
    if (m_loading)
        return u"loading"_s;
    return m_error ? u"error"_s : u"list"_s;
}

// Fetches the connections and redraws twice: once to show the wait, once for the outcome. A call
// without a session makes no request and ends on the error page.
QCoro::Task<> FinanceConnectionsTab::load()
{
    const QPointer<FinanceConnectionsTab> self(this);
    // Both fields change before render(), so a retry replaces the old error with the spinner right
    // away.
    m_loading = true;
    m_error.reset();
    render();
    const std::optional<QString> session = token();
    if (!session) {
        m_error = u"לא מחובר"_s;
    } else {
        try {
            // The local shared pointer lives in the coroutine frame and keeps the service alive
            // while the request is pending. Being inside the try, a throw from apiFor() also ends
            // up as an error text.
            const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
            const QJsonObject reply = co_await api->ownerListConnections(*session);
            if (!self)
                co_return;
            // Replaced only on success. After a failure the previous reply stays in memory, but
            // m_error keeps the cards from being shown.
            m_reply = reply;
        } catch (...) {
            if (!self)
                co_return;
            m_error = friendlyErrorMessage(std::current_exception());
        }
    }
    m_loading = false;
    render();
    // Sent after success, failure and a call without a session alike, once the state is final and
    // drawn. It is not sent when the tab was destroyed during the request.
    Q_EMIT loadEnded();
}

// Syncs one account and reports the counts in a snack. The address is taken by value because the
// coroutine outlives the call: render() rebuilds the rows while the request runs, so a reference
// into the row's handler could dangle.
QCoro::Task<> FinanceConnectionsTab::syncEmailAccount(qint64 id, QString address)
{
    const QPointer<FinanceConnectionsTab> self(this);
    const std::optional<QString> session = token();
    if (!session)
        co_return;
    // Set before render(), which then draws a spinner in place of this account's sync button.
    m_syncingId = id;
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->ownerSyncEmailAccount(*session, id);
        if (!self)
            co_return;
        // One arg() call with three values fills the places in a single pass, so a "%2" inside an
        // address is shown as it is and not replaced by a count.
        UiBridge::snack(u"סנכרון %1 הסתיים — נסרקו %2 הודעות, %3 מסמכים"_s.arg(
            address, replyCountText(reply, u"messages_processed"_s), replyCountText(reply, u"documents_found"_s)));
        // Runs up to its first wait and then returns here, so m_syncingId is cleared below before
        // the new reply is drawn. A failed sync skips the reload and keeps the cards, with the
        // reason in the snack.
        load();
    } catch (...) {
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאת סנכרון: "_s + friendlyErrorMessage(std::current_exception()));
    }
    m_syncingId.reset();
    render();
}

QCoro::Task<> FinanceConnectionsTab::disconnectEmailAccount(qint64 id, QString address)
{
    const QPointer<FinanceConnectionsTab> self(this);
    auto *dialog =
        new ConfirmDialog(u"ניתוק חשבון"_s, u"לנתק את החשבון %1?\nההיסטוריה תישמר אך הסנכרון יפסיק."_s.arg(address),
                          u"ביטול"_s, u"ניתוק"_s, true);
    dialog->setObjectName(u"FinanceDisconnectDialog"_s);
    // The question comes before any request. An answer that does not convert to true, an empty
    // variant included, leaves the account connected.
    const QVariant answer = co_await openPopup(this, dialog, u"/owner/finance/connections/disconnect"_s);
    if (!self || !answer.toBool())
        co_return;
    // Read after the dialog closes, since the session may have ended while the question was open.
    const std::optional<QString> session = token();
    if (!session)
        co_return;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->ownerDisconnectEmailAccount(*session, id);
        if (!self)
            co_return;
        UiBridge::snack(u"החשבון %1 נותק"_s.arg(address));
        // The row is not removed here; the reloaded reply decides how the account appears.
        load();
    } catch (...) {
        if (self)
            UiBridge::snack(u"שגיאת ניתוק: "_s + friendlyErrorMessage(std::current_exception()));
    }
}

void FinanceConnectionsTab::render()
{
    // True means the spinner or error page is in front, so the cards are left alone. They are
    // rebuilt on the next render() that has neither a load nor an error.
    if (list_parts::showLoadOrError(m_views, m_loading, m_error, m_errorText))
        return;
    // The cards hold no state of their own, so they are thrown away and rebuilt from m_reply and
    // m_syncingId. Anything that must survive a redraw belongs in a member.
    page_parts::clearLayout(m_rows);
    QWidget *page = m_rows->parentWidget();
    m_rows->addWidget(summaryBar(page));
    m_rows->addWidget(emailAccountsCard(page));
    m_rows->addWidget(cloudCard(page));
    m_rows->addWidget(accountantCard(page));
    m_rows->addWidget(providersCard(page));
    m_rows->addStretch(1);
    m_views->setCurrentIndex(2);
}

QWidget *FinanceConnectionsTab::summaryBar(QWidget *parent)
{
    // Before the first reply an empty object stands in, so the lookups below find no values
    // instead of reading an empty optional.
    const QJsonObject reply = m_reply.value_or(QJsonObject());
    auto *bar = new QFrame(parent);
    bar->setObjectName(u"FinanceConnectionsSummary"_s);
    bar->setAttribute(Qt::WA_StyledBackground);
    // The object name in the selector limits the fill to the bar. QLabel derives from QFrame, so a
    // plain QFrame rule would paint the labels inside as well; the name must match the one set
    // above.
    AppTheme::setStyle(bar, u"QFrame#FinanceConnectionsSummary { background: #E3F2FD; border-radius: 12px; }"_s);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m);
    const struct {
        QString icon;
        QString value;
        QString label;
    } chips[] = {
        {u"mail"_s, QString::number(links::mapList(reply.value(u"email_accounts"_s)).size()), u"מיילים"_s},
        {u"cloud"_s, QString::number(links::mapList(reply.value(u"cloud_connections"_s)).size()), u"ענן"_s},
        {u"person"_s, links::accountantConfigured(reply.value(u"accountant"_s)) ? u"מוגדר"_s : u"—"_s, u"רו״ח"_s},
        {u"refresh"_s, links::formatDate(reply.value(u"last_sync"_s)), u"סנכרון"_s},
    };
    for (const auto &chip : chips) {
        auto *cell = new QWidget(bar);
        cell->setObjectName(u"FinanceConnectionsChip"_s);
        auto *column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto *icon = new QLabel(cell);
        icon->setPixmap(appIcon(chip.icon, QColor(0x19, 0x76, 0xD2)).pixmap(22, 22));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        QLabel *value = linkLabel(chip.value, u"color: @text; font-weight: 700; font-size: @fs(13);"_s, cell,
                                  u"FinanceConnectionsChipValue"_s);
        value->setAlignment(Qt::AlignCenter);
        // The text's width is ignored so a long value, such as a date, cannot push the four equal
        // cells out of proportion. What gets cut off can be read in the tooltip.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        value->setToolTip(chip.value);
        column->addWidget(value);
        QLabel *label = linkGreyNote(chip.label, cell, QString());
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        row->addWidget(cell, 1);
    }
    return bar;
}

QWidget *FinanceConnectionsTab::emailAccountsCard(QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QFrame *card = linkCard(u"FinanceEmailAccountsCard"_s, u"📧"_s, u"חשבונות מייל"_s, parent, &column);
    const QList<QJsonObject> accounts = links::mapList(m_reply.value_or(QJsonObject()).value(u"email_accounts"_s));
    if (accounts.isEmpty())
        column->addWidget(linkGreyNote(u"אין חשבונות מייל מחוברים"_s, card, u"FinanceEmailAccountsEmpty"_s));
    for (const QJsonObject &record : accounts) {
        const links::EmailAccount account = links::readEmailAccount(record);
        auto *rowWidget = new QWidget(card);
        rowWidget->setObjectName(u"FinanceEmailRow"_s);
        auto *row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        auto *dot = new QLabel(rowWidget);
        dot->setObjectName(u"FinanceEmailDot"_s);
        dot->setFixedSize(10, 10);
        dot->setProperty("enabledSync", account.syncEnabled);
        // The radius is half of the fixed 10 pixel size, which makes the square label a circle:
        // green while sync is enabled, grey otherwise.
        dot->setStyleSheet(
            u"background: %1; border-radius: 5px;"_s.arg(account.syncEnabled ? u"#43A047"_s : u"#9E9E9E"_s));
        row->addWidget(dot);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *address = linkLabel(account.address, u"color: @text; font-size: @fs(14); font-weight: 600;"_s,
                                    rowWidget, u"FinanceEmailAddress"_s);
        // A long address would otherwise force the row wider; now the texts take what the dot and
        // the buttons leave.
        address->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(address);
        // The characters U+2066 and U+2069 isolate the sync time as left-to-right text, so its
        // digits and separators keep their order inside the Hebrew line.
        QLabel *line =
            linkGreyNote(u"%1  •  סנכרון: %2"_s.arg(account.provider, QChar(0x2066) + account.lastSync + QChar(0x2069)),
                         rowWidget, u"FinanceEmailLine"_s);
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(line);
        row->addLayout(texts, 1);
        // Both requests address the account by id, so a record with an id below 1, such as 0, is
        // listed with its buttons disabled.
        const bool usable = account.id >= 1;
        // The optional is tested first, so no row matches while nothing is syncing. The spinner
        // replaces the sync button but the disconnect button stays.
        if (m_syncingId && *m_syncingId == account.id) {
            QWidget *spinner = list_parts::spinnerPage(rowWidget, u"מסנכרן"_s);
            spinner->setObjectName(u"FinanceEmailSyncing"_s);
            spinner->setFixedSize(32, 32);
            row->addWidget(spinner);
        } else {
            QToolButton *sync = finance_parts::cardAction(u"FinanceEmailSync"_s, u"סנכרון"_s, u"refresh"_s,
                                                          AppTheme::kMainDeep, rowWidget);
            sync->setEnabled(usable);
            const qint64 id = account.id;
            const QString shown = account.address;
            connect(sync, &QToolButton::clicked, this, [this, id, shown] { syncEmailAccount(id, shown); });
            row->addWidget(sync);
        }
        QToolButton *disconnect = finance_parts::cardAction(u"FinanceEmailDisconnect"_s, u"ניתוק"_s, u"close"_s,
                                                            AppTheme::kErrorStrong, rowWidget);
        disconnect->setEnabled(usable);
        // Copied for the handler, as account is gone when this pass of the loop ends, long before
        // a click.
        const qint64 id = account.id;
        const QString shown = account.address;
        connect(disconnect, &QToolButton::clicked, this, [this, id, shown] { disconnectEmailAccount(id, shown); });
        row->addWidget(disconnect);
        column->addWidget(rowWidget);
    }
    return card;
}

QWidget *FinanceConnectionsTab::cloudCard(QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QFrame *card = linkCard(u"FinanceCloudCard"_s, u"☁️"_s, u"חיבורי ענן"_s, parent, &column);
    const QList<QJsonObject> connections =
        links::mapList(m_reply.value_or(QJsonObject()).value(u"cloud_connections"_s));
    if (connections.isEmpty())
        column->addWidget(linkGreyNote(u"אין חיבורי ענן"_s, card, u"FinanceCloudEmpty"_s));
    for (const QJsonObject &record : connections) {
        const links::CloudConnection connection = links::readCloudConnection(record);
        // A bare layout has no widget of its own, so the labels take the card as their parent.
        // These rows are for display and carry no actions.
        auto *row = new QHBoxLayout;
        auto *icon = new QLabel(card);
        icon->setPixmap(appIcon(u"cloud"_s, QColor(0x19, 0x76, 0xD2)).pixmap(22, 22));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            linkLabel(connection.provider, u"color: @text; font-size: @fs(14);"_s, card, u"FinanceCloudProvider"_s));
        if (!connection.email.isEmpty())
            texts->addWidget(linkGreyNote(connection.email, card, u"FinanceCloudEmail"_s));
        row->addLayout(texts, 1);
        if (connection.primary)
            row->addWidget(
                list_parts::statusBadge(u"ראשי"_s, QColor(0x19, 0x76, 0xD2), u"FinanceCloudPrimary"_s, card));
        column->addLayout(row);
    }
    return card;
}

QWidget *FinanceConnectionsTab::accountantCard(QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QFrame *card = linkCard(u"FinanceAccountantCard"_s, u"👔"_s, u"רואה חשבון"_s, parent, &column);
    const QJsonValue accountant = m_reply.value_or(QJsonObject()).value(u"accountant"_s);
    // The same test feeds the summary chip, so the bar and this card agree on whether an
    // accountant is set.
    if (links::accountantConfigured(accountant)) {
        for (const links::AccountantRow &entry : links::accountantRows(accountant)) {
            auto *row = new QHBoxLayout;
            QLabel *label = linkGreyNote(entry.label, card, u"FinanceAccountantLabel"_s);
            // One fixed width for the labels lines the values up in a column.
            label->setFixedWidth(80);
            row->addWidget(label);
            QLabel *value =
                linkLabel(entry.value, u"color: @text; font-size: @fs(14);"_s, card, u"FinanceAccountantValue"_s);
            value->setWordWrap(true);
            row->addWidget(value, 1);
            column->addLayout(row);
        }
        return card;
    }
    column->addWidget(linkGreyNote(u"לא מוגדר רו״ח"_s, card, u"FinanceAccountantMissing"_s));
    auto *setup = new QPushButton(appIcon(u"setting_2"_s, QColor::fromRgba(AppTheme::kMainDeep)), u"הגדר"_s, card);
    setup->setObjectName(u"FinanceAccountantSetup"_s);
    setup->setProperty("buttonStyle", u"outlined"_s);
    // The button opens nothing; it shows a snack saying that this is done through the daycare
    // settings.
    connect(setup, &QPushButton::clicked, this, [] { UiBridge::snack(u"הגדרת רו״ח — מתבצעת דרך הגדרות המעון"_s); });
    column->addWidget(setup, 0, Qt::AlignLeading);
    return card;
}

QWidget *FinanceConnectionsTab::providersCard(QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QFrame *card = linkCard(u"FinanceProvidersCard"_s, u"📧"_s, u"חיבור חשבון מייל"_s, parent, &column);
    // Counted from the same list that fills the accounts card, so both change together on a
    // reload.
    const QMap<QString, int> counts =
        links::providerCounts(links::mapList(m_reply.value_or(QJsonObject()).value(u"email_accounts"_s)));
    // The loop follows the provider list, not the accounts. A provider without accounts still gets
    // a row, while an account whose provider is not in the list adds none here.
    for (const links::ProviderInfo &provider : links::providers()) {
        const bool connected = counts.contains(provider.key);
        auto *rowWidget = new QWidget(card);
        rowWidget->setObjectName(u"FinanceProviderRow"_s);
        rowWidget->setProperty("providerKey", provider.key);
        auto *row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(linkLabel(connected ? u"✅"_s : u"⏳"_s, u"font-size: @fs(15);"_s, rowWidget));
        auto *name = new QLabel(rowWidget);
        name->setTextFormat(Qt::RichText);
        // The label is rich text, so name and method are escaped; a "<" or "&" in them would
        // otherwise be read as markup.
        name->setText(u"<span>%1</span><span style=\"color:#718096; font-size:small;\">&nbsp;&nbsp;(%2)</span>"_s.arg(
            provider.name.toHtmlEscaped(), provider.method.toHtmlEscaped()));
        name->setObjectName(u"FinanceProviderName"_s);
        row->addWidget(name, 1);
        // With a count of 2 the text is "2 מחוברים" in green; a provider that is not in the map
        // gets the setup text in orange.
        row->addWidget(linkLabel(connected ? u"%1 מחוברים"_s.arg(counts.value(provider.key)) : u"להגדרה"_s,
                                 connected ? u"color: #2E7D32; font-weight: 600;"_s : u"color: #F57C00;"_s, rowWidget,
                                 u"FinanceProviderState"_s));
        column->addWidget(rowWidget);
    }
    return card;
}

} // namespace nuvela

#include "moc_finance_connections_tab.cpp"
