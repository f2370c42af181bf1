// The documents tab's mail-sync card: whether the collection from the
// connected mail accounts runs, how many are connected and when it last
// ran, the start and stop control, and the progress panel, which asks for
// the run's progress every 5 seconds while it is open.

#include "screens/owner/finance/documents/finance_documents_tab.h"

#include "providers/app_scope.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/page/page_parts.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace docs = finance_docs;

namespace {

// The value goes above its caption, and both labels are children of the tile, so they go away with
// the panel when the card is rebuilt.
QWidget *syncStatTile(const QString &label, const QString &value, QWidget *parent)
{
    auto *tile = new QWidget(parent);
    tile->setObjectName(u"FinanceSyncStat"_s);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *number = new QLabel(value, tile);
    number->setObjectName(u"FinanceSyncStatValue"_s);
    number->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(number, u"color: #0D47A1; font-weight: 700; font-size: @fs(16);"_s);
    auto *caption = new QLabel(label, tile);
    caption->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(caption, u"color: @secondaryText; font-size: @fs(11);"_s);
    column->addWidget(number);
    column->addWidget(caption);
    return tile;
}

// Passes the style through AppTheme::setStyle, so callers may use @ marks such as @text and
// @fs(14).
QLabel *syncText(const QString &text, const QString &style, QWidget *parent, const QString &name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    AppTheme::setStyle(label, style);
    return label;
}

} // namespace

// Tells whether the timer runs, which is not the same as the panel being open: a stopped sync ends
// the polling and leaves the panel in view.
bool FinanceDocumentsTab::isPolling() const
{
    return m_poll && m_poll->isActive();
}

// Asks once right away, so the panel needn't wait 5 seconds for its first numbers. The timer is
// stopped first and started after the request, so a repeated call begins a new interval instead of
// adding a second one. m_poll must exist here, while the functions on either side accept null.
void FinanceDocumentsTab::startProgressPolling()
{
    m_poll->stop();
    fetchProgressOnce();
    m_poll->start(5s, true);
}

// Ends the ticks only. A request already under way still stores its reply and redraws the card.
void FinanceDocumentsTab::stopProgressPolling()
{
    if (m_poll)
        m_poll->stop();
}

// Without a session it does nothing and shows no message, as it runs on a timer and would repeat
// it at each tick.
QCoro::Task<> FinanceDocumentsTab::fetchProgressOnce()
{
    const QPointer<FinanceDocumentsTab> self(this);
    const std::optional<QString> session = token();
    if (!session)
        co_return;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->ownerGetSyncProgress(*session);
        // The tab can be destroyed during the request, so members are off limits until this test.
        if (!self)
            co_return;
        m_syncProgress = reply;
        renderSyncCard();
    } catch (...) {
        // The next tick asks again; the last progress stays.
    }
}

void FinanceDocumentsTab::toggleProgressPanel()
{
    // The flag changes before the redraw because renderSyncCard() reads it to decide whether to
    // build the panel. A reopened panel first shows the progress kept from last time, until the
    // new reply comes.
    m_panelOpen = !m_panelOpen;
    renderSyncCard();
    if (m_panelOpen)
        startProgressPolling();
    else
        stopProgressPolling();
}

// One backend call serves for both start and stop, and only the reply tells which of them
// happened. The outcome then decides about polling, the panel and the message.
QCoro::Task<> FinanceDocumentsTab::onToggleSyncPressed()
{
    const QPointer<FinanceDocumentsTab> self(this);
    const std::optional<QString> session = token();
    // A second press during the request would flip the sync back, so it is dropped. The flag stays
    // set through the reload as well.
    if (!session || m_toggling)
        co_return;
    m_toggling = true;
    // Swaps the control for the hourglass at once, before the request goes out.
    renderSyncCard();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->ownerToggleSync(*session);
        if (!self)
            co_return;
        const docs::ToggleOutcome outcome = docs::toggleOutcome(reply);
        if (outcome.success) {
            // The reload is awaited, so the polling and the message follow it and don't run ahead
            // of the tab's new data.
            co_await load();
            if (!self)
                co_return;
            if (outcome.state == u"running") {
                // A start while the panel is closed opens it; an open panel
                // whose poll a stop ended polls again.
                if (!m_panelOpen) {
                    // No redraw is needed at this point: the one at the end of the function draws
                    // the open panel.
                    m_panelOpen = true;
                    startProgressPolling();
                } else if (!isPolling()) {
                    startProgressPolling();
                }
            } else if (outcome.state == u"stopped") {
                // The panel stays open with the last progress, so the owner can still read how far
                // the run got.
                stopProgressPolling();
            }
            // A state other than running or stopped leaves the polling as it was and gets the same
            // kind of message as a stop.
            UiBridge::snack(outcome.text, outcome.state == u"running" ? SnackKind::success : SnackKind::declined, 3s);
        } else {
            UiBridge::snack(outcome.text, SnackKind::failure);
        }
    } catch (...) {
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    if (!self)
        co_return;
    // Success, refusal and an exception all arrive here, so the control comes back in each case
    // while the tab exists.
    m_toggling = false;
    renderSyncCard();
}

// Builds the whole card anew from m_syncStatus, m_syncProgress, m_toggling and m_panelOpen. A
// change to one of these shows only after a call to this function, so set the member first.
// Nothing is kept in the card's widgets, since the next poll replaces them.
void FinanceDocumentsTab::renderSyncCard()
{
    page_parts::clearLayout(m_syncSlot);
    // Until a status has been stored the slot stays empty, with the old card already removed.
    if (!m_syncStatus)
        return;
    const docs::SyncStatus status = docs::readSyncStatus(*m_syncStatus);
    const bool active = status.active();
    QWidget *area = m_syncSlot->parentWidget();
    auto *card = new QFrame(area);
    card->setObjectName(u"FinanceSyncCard"_s);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setProperty("active", active);
    // The selector names the card because QLabel is a QFrame too: a bare QFrame rule would put the
    // background and border on each label inside.
    AppTheme::setStyle(card,
                       active ? u"QFrame#FinanceSyncCard { background: #E8F5E9; border: 1px solid #A5D6A7;"
                                u" border-radius: 12px; }"_s
                              : u"QFrame#FinanceSyncCard { background: #E3F2FD; border: 1px solid #90CAF9;"
                                u" border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(
        appIcon(active ? u"refresh"_s : u"cloud"_s, active ? QColor(0x2E, 0x7D, 0x32) : QColor(0x0D, 0x47, 0xA1))
            .pixmap(28, 28));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = syncText(docs::syncTitle(status), u"color: @text; font-weight: 700; font-size: @fs(15);"_s, card,
                             u"FinanceSyncTitle"_s);
    title->setWordWrap(true);
    texts->addWidget(title);
    // The date and the time keep their order inside the Hebrew line.
    QString subtitle = docs::syncSubtitle(status);
    const qsizetype colon = subtitle.indexOf(u": "_s);
    // U+2066 and U+2069 wrap what follows the first colon and space as one left-to-right unit. For
    // "abc: 14:20" the colon is at 3, so left(5) keeps "abc: " outside and "14:20" goes inside;
    // the colon in the time has no space after it and isn't matched. A text without ": " gives -1
    // and stays as it is.
    if (colon > 0)
        subtitle = subtitle.left(colon + 2) + QChar(0x2066) + subtitle.mid(colon + 2) + QChar(0x2069);
    texts->addWidget(
        syncText(subtitle, u"color: @secondaryText; font-size: @fs(12);"_s, card, u"FinanceSyncSubtitle"_s));
    row->addLayout(texts, 1);
    // With no connected account there is nothing to start, so neither the control nor the
    // hourglass appears; the panel button below is kept but disabled.
    if (status.connectedAccounts >= 1) {
        if (m_toggling) {
            QLabel *wait = syncText(u"⏳"_s, u"font-size: @fs(18);"_s, card, u"FinanceSyncToggling"_s);
            row->addWidget(wait);
        } else {
            auto *toggle = new QToolButton(card);
            toggle->setObjectName(u"FinanceSyncToggle"_s);
            const QString tip = active ? u"עצור סנכרון"_s : u"התחל סנכרון"_s;
            toggle->setToolTip(tip);
            toggle->setAccessibleName(tip);
            toggle->setText(active ? u"■"_s : u"▶"_s);
            toggle->setAutoRaise(true);
            AppTheme::setStyle(toggle,
                               u"QToolButton { color: %1; font-size: @fs(22); padding: 2px 8px; }"_s.arg(
                                   active ? u"#D32F2F"_s : u"#2E7D32"_s));
            connect(toggle, &QToolButton::clicked, this, [this] { onToggleSyncPressed(); });
            row->addWidget(toggle);
        }
    }
    auto *panel = new QToolButton(card);
    panel->setObjectName(u"FinanceSyncPanelButton"_s);
    const QString tip = m_panelOpen ? u"הסתר פאנל פרוגרס"_s : u"הצג פאנל פרוגרס"_s;
    panel->setToolTip(tip);
    panel->setAccessibleName(tip);
    panel->setIcon(appIcon(m_panelOpen ? u"expand_less"_s : u"expand_more"_s, QColor(0x0D, 0x47, 0xA1)));
    panel->setIconSize(QSize(24, 24));
    panel->setAutoRaise(true);
    panel->setEnabled(status.connectedAccounts >= 1);
    connect(panel, &QToolButton::clicked, this, [this] { toggleProgressPanel(); });
    row->addWidget(panel);
    column->addLayout(row);
    if (m_panelOpen)
        column->addWidget(buildSyncPanel(card, status));
    m_syncSlot->addWidget(card);
}

QWidget *FinanceDocumentsTab::buildSyncPanel(QWidget *parent, const docs::SyncStatus &status)
{
    const docs::SyncPanel shown = docs::syncPanel(m_syncProgress, status);
    // Before the first reply the tiles show the values of a default SyncProgress.
    const docs::SyncProgress progress = m_syncProgress ? docs::readSyncProgress(*m_syncProgress) : docs::SyncProgress();
    auto *panel = new QFrame(parent);
    panel->setObjectName(u"FinanceSyncPanel"_s);
    panel->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(panel, u"QFrame#FinanceSyncPanel { background: white; border-radius: 10px; }"_s);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);

    auto *top = new QHBoxLayout;
    QLabel *emoji = syncText(shown.emoji, u"font-size: @fs(26);"_s, panel, u"FinanceSyncEmoji"_s);
    top->addWidget(emoji);
    // A new stage fades in.
    if (shown.emoji != property("shownSyncEmoji").toString()) {
        // The last emoji is remembered on the tab, as the label itself is new at each redraw;
        // otherwise the fade would replay with each poll. A stage that keeps the same emoji
        // doesn't fade.
        setProperty("shownSyncEmoji", shown.emoji);
        auto *fade = new QGraphicsOpacityEffect(emoji);
        emoji->setGraphicsEffect(fade);
        // The animation belongs to the label, so a redraw within the 350 ms takes both away
        // together, and the new label appears at full strength.
        auto *animation = new QPropertyAnimation(fade, "opacity", emoji);
        animation->setDuration(350);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    QLabel *stage =
        syncText(shown.stage, u"color: @text; font-weight: 700; font-size: @fs(14);"_s, panel, u"FinanceSyncStage"_s);
    stage->setWordWrap(true);
    top->addWidget(stage, 1);
    top->addWidget(
        syncText(u"%1%"_s.arg(shown.percent), u"color: #1976D2; font-weight: 700;"_s, panel, u"FinanceSyncPercent"_s));
    column->addLayout(top);

    auto *bar = new QProgressBar(panel);
    bar->setObjectName(u"FinanceSyncBar"_s);
    bar->setRange(0, 100);
    // The bar empties and turns grey when no run is active, while the number above keeps the given
    // percent: at 60 with the run stopped, the text says 60% over an empty bar.
    bar->setValue(shown.running ? shown.percent : 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    AppTheme::setStyle(bar,
                       u"QProgressBar { background: #EEEEEE; border: none; border-radius: 4px; }"
                       u" QProgressBar::chunk { background: %1; border-radius: 4px; }"_s.arg(
                           shown.running ? u"#43A047"_s : u"#9E9E9E"_s));
    column->addWidget(bar);

    auto *stats = new QHBoxLayout;
    stats->addWidget(syncStatTile(u"📧 מיילים"_s, QString::number(progress.messagesProcessed), panel), 1);
    stats->addWidget(syncStatTile(u"📄 חדשים"_s, QString::number(progress.documentsCreated), panel), 1);
    stats->addWidget(syncStatTile(u"🗂️ סה״כ"_s, QString::number(progress.totalDocuments), panel), 1);
    column->addLayout(stats);

    if (!progress.accounts.isEmpty()) {
        auto *line = new QFrame(panel);
        line->setFrameShape(QFrame::HLine);
        AppTheme::setStyle(line, u"color: @border;"_s);
        column->addWidget(line);
        for (const docs::SyncAccount &account : progress.accounts) {
            auto *row = new QHBoxLayout;
            // The hollow circle in grey stands for a status not listed below. A started or running
            // account changes only the glyph and keeps the grey.
            QString glyph = u"○"_s;
            QString color = u"#9E9E9E"_s;
            if (account.status == u"started" || account.status == u"running")
                glyph = u"⟳"_s;
            else if (account.status == u"paused") {
                glyph = u"⏸"_s;
                color = u"#F57C00"_s;
            } else if (account.status == u"completed") {
                glyph = u"✓"_s;
                color = u"#2E7D32"_s;
            }
            row->addWidget(syncText(glyph, u"color: %1; font-size: @fs(15); font-weight: 700;"_s.arg(color), panel,
                                    u"FinanceSyncAccountStatus"_s));
            QLabel *mail =
                syncText(account.email, u"color: @text; font-size: @fs(13);"_s, panel, u"FinanceSyncAccountEmail"_s);
            // Ignoring the label's width hint keeps a long address from widening the panel; it
            // gets the space the glyph and percent leave and is cut off beyond that.
            mail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(mail, 1);
            row->addWidget(syncText(u"%1%"_s.arg(account.percent), u"color: @secondaryText;"_s, panel,
                                    u"FinanceSyncAccountPercent"_s));
            column->addLayout(row);
        }
    }
    return panel;
}

} // namespace nuvela
