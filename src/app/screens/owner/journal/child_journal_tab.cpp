/*
 * Shows one child's recent journal entries with a row of summary chips, and opens the page that
 * adds an entry. loadData() reads the child list from the staff or owner holder, settles on a
 * child, fetches the entries and stores them; rebuild() then redraws the child box, chips and page
 * from those members. Choosing a child or returning from a saved entry goes through loadData()
 * again. A serial number marks the newest request, so slow replies for earlier ones cannot replace
 * its result. Adding an entry needs a selected child, which the callers of openAddPage() check.
 */
#include "providers/app_scope.h"
#include "screens/owner/journal/add_journal_entry_screen.h"
#include "screens/owner/journal/journal_parts.h"
#include "screens/owner/journal/journal_screen.h"

#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "providers/owner_provider.h"
#include "services/api_service.h"
#include "services/journal/journal_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/navigator.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Builds the card for one entry from top to bottom: icon, type with severity, text, then time and
// recorder. Optional parts that are absent or empty get no widget, so they leave no gap. The
// caller owns the placing; the card itself belongs to the given parent.
QWidget *childEntryCard(const JournalEntry &entry, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(u"ChildJournalCard"_s);
    // Published as a property next to the style, so the urgent state can be read without parsing
    // the border.
    card->setProperty("urgent", entry.isUrgent());
    card->setStyleSheet(u"#ChildJournalCard { background: white; border-radius: 10px; border: %1; }"_s.arg(
        entry.isUrgent() ? u"2px solid #F44336"_s : u"1px solid #ECEFF1"_s));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *icon = new QLabel(entry.entryTypeIcon(), card);
    icon->setStyleSheet(u"font-size: 28pt; border: none;"_s);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto *title = new QLabel(entry.entryTypeLabel(), card);
    title->setObjectName(u"ChildJournalTitle"_s);
    title->setStyleSheet(u"font-weight: bold; font-size: 14pt; color: #263238; border: none;"_s);
    titleRow->addWidget(title);
    // A severity for which the rules give no pill leaves the title standing alone.
    if (const std::optional<journal::Pill> pill = journal::severityPill(entry.severity))
        titleRow->addWidget(
            journal_ui::solidPill(pill->text, journal_ui::toneColor(pill->tone), u"ChildJournalSeverity"_s, card));
    titleRow->addStretch();
    texts->addLayout(titleRow);
    const QString content = entry.content.value_or(QString());
    if (!content.isEmpty()) {
        auto *body = new QLabel(content, card);
        body->setObjectName(u"ChildJournalContent"_s);
        // The text was typed by a person. A QLabel left on automatic detection would treat
        // something like "<b>" as formatting instead of showing it.
        body->setTextFormat(Qt::PlainText);
        body->setWordWrap(true);
        // Lets the wrapped label shrink with the card instead of holding the card at the width its
        // text would like.
        body->setMinimumWidth(1);
        body->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        // Cuts long texts to about two lines: a line spacing of 20 gives 20 * 2 + 4 = 44 pixels.
        body->setMaximumHeight(body->fontMetrics().lineSpacing() * 2 + 4);
        body->setStyleSheet(u"font-size: 13pt; color: #37474F; border: none;"_s);
        texts->addWidget(body);
    }
    const QString time = entry.entryTime.value_or(QString());
    const QString by = entry.recordedByName.value_or(QString());
    // The row exists when at least one of the two is known, and each half is added on its own.
    if (!time.isEmpty() || !by.isEmpty()) {
        auto *meta = new QHBoxLayout;
        meta->setSpacing(4);
        const QString style = u"font-size: 11pt; color: #9E9E9E; border: none;"_s;
        if (!time.isEmpty()) {
            auto *clock = new QLabel(card);
            clock->setPixmap(appIcon(u"clock"_s, QColor::fromRgba(0xFF9E9E9E)).pixmap(12, 12));
            clock->setStyleSheet(u"border: none;"_s);
            meta->addWidget(clock);
            // Keeps hours and minutes: "08:30:00" becomes "08:30", and a shorter text is left as
            // it is.
            auto *when = new QLabel(time.left(5), card);
            when->setObjectName(u"ChildJournalTime"_s);
            when->setStyleSheet(style);
            meta->addWidget(when);
        }
        if (!by.isEmpty()) {
            auto *who = new QLabel(u"ע\"י "_s + by, card);
            who->setObjectName(u"ChildJournalBy"_s);
            who->setStyleSheet(style);
            meta->addSpacing(8);
            meta->addWidget(who);
        }
        meta->addStretch();
        texts->addLayout(meta);
    }
    row->addLayout(texts, 1);
    // The flags are optional numbers, and a missing one counts as 0. The mark appears just for
    // entries that need a follow-up; green then means completed and orange still open.
    if (entry.followUpRequired.value_or(0) == 1) {
        const bool done = entry.followUpCompleted.value_or(0) == 1;
        auto *follow = new QLabel(card);
        follow->setObjectName(u"ChildJournalFollowUp"_s);
        follow->setProperty("completed", done);
        follow->setToolTip(done ? u"המעקב הושלם"_s : u"נדרש מעקב"_s);
        follow->setPixmap(appIcon(u"flag"_s, QColor::fromRgba(done ? 0xFF4CAF50 : 0xFFFF9800)).pixmap(20, 20));
        follow->setStyleSheet(u"border: none;"_s);
        row->addWidget(follow, 0, Qt::AlignTop);
    }
    return card;
}

} // namespace

// Builds the widgets and draws the current state once, but starts no request. Children and entries
// arrive with loadData(), which has to be called for the tab to fill.
ChildJournalTab::ChildJournalTab(std::optional<Child> initialChild, bool embedded, JournalHolders holders,
                                 QWidget *parent)
    : QWidget(parent),
      m_holders(JournalHolders::resolved(std::move(holders))),
      m_embedded(embedded),
      m_api(AppScope::apiFor(this)),
      m_selected(std::move(initialChild))
{
    setObjectName(u"ChildJournalTab"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *top = new QWidget(this);
    auto *topRow = new QVBoxLayout(top);
    topRow->setContentsMargins(16, 8, 16, 8);
    m_childBox = new journal_ui::JournalDropDown(u"ChildJournalChild"_s, top);
    m_childBox->setAccessibleName(u"בחר ילד"_s);
    m_childBox->setPlaceholderText(u"בחר ילד"_s);
    topRow->addWidget(m_childBox);
    column->addWidget(top);
    // activated is emitted when the user picks an item, even the same one again, but not when code
    // sets the index. This matters because selectChild() leads to rebuild(), which sets the index;
    // a signal fired by that would start loading over and over.
    connect(m_childBox, &QComboBox::activated, this,
            [this](int index) { selectChild(m_childBox->itemData(index).toLongLong()); });

    m_summary = new QWidget(this);
    m_summary->setObjectName(u"ChildJournalSummary"_s);
    m_summary->setAttribute(Qt::WA_StyledBackground, true);
    m_summary->setStyleSheet(u"#ChildJournalSummary { background: #E3F2FD; }"_s);
    auto *summaryRow = new QHBoxLayout(m_summary);
    summaryRow->setContentsMargins(12, 8, 12, 8);
    column->addWidget(m_summary);

    // The four pages share one stack, and rebuild() decides which is in front. The list page keeps
    // its layout in m_list, so its rows can be exchanged without making the page anew.
    m_states = new QStackedWidget(this);
    m_spinner = list_parts::spinnerPage(m_states);
    m_noChild = list_parts::emptyPage(m_states, u"ChildJournalNoChild"_s, u"child"_s,
                                      {{u"בחר ילד כדי לצפות ביומן"_s, u"font-size: 15pt; color: #757575;"_s}});
    m_empty = list_parts::emptyPage(m_states, u"ChildJournalEmpty"_s, u"book_1"_s,
                                    {{u"אין רשומות ב-7 הימים האחרונים"_s, u"font-size: 15pt; color: #757575;"_s}});
    QVBoxLayout *rows = nullptr;
    QScrollArea *scroll = list_parts::rowsScroll(m_states, u"ChildJournalList"_s, QMargins(16, 12, 16, 16), 10, &rows);
    m_listPage = scroll;
    m_list = rows;
    m_states->addWidget(m_spinner);
    m_states->addWidget(m_noChild);
    m_states->addWidget(m_empty);
    m_states->addWidget(m_listPage);
    column->addWidget(m_states, 1);

    // The add button is built just for the embedded form of the tab. The summary chips offer
    // adding in both forms.
    if (m_embedded) {
        m_add = new QPushButton(appIcon(u"add_circle"_s, Qt::white), u"הוסף רשומה ליומן"_s, this);
        m_add->setObjectName(u"ChildJournalAdd"_s);
        m_add->setCursor(Qt::PointingHandCursor);
        m_add->setMinimumHeight(46);
        m_add->setStyleSheet(u"QPushButton { background: #7C9EB2; color: white; border: none; border-radius: 10px;"
                             u" padding: 10px; font-size: 15pt; font-weight: bold; margin: 8px 16px; }"_s);
        connect(m_add, &QPushButton::clicked, this, [this] { showAddEntryDialog(); });
        column->addWidget(m_add);
    }
    page_parts::onRefreshKey(this, [this] { loadData(); });
    rebuild();
}

ChildJournalTab::~ChildJournalTab() = default;

QList<SummaryChip *> ChildJournalTab::summaryChips() const
{
    return m_summary->findChildren<SummaryChip *>(Qt::FindDirectChildrenOnly);
}

// Walks the layout rather than the widget tree. Cards that rebuild() has taken out but Qt has not
// yet deleted are therefore left out, and the closing stretch is skipped because it has no widget.
QList<QWidget *> ChildJournalTab::entryCards() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_list->count(); ++i)
        if (QWidget *card = m_list->itemAt(i)->widget())
            out.append(card);
    return out;
}

// Names the page in front. Whatever is not one of the three compared pages is reported as the
// list.
QString ChildJournalTab::shownState() const
{
    QWidget *shown = m_states->currentWidget();
    if (shown == m_spinner)
        return u"loading"_s;
    if (shown == m_noChild)
        return u"no_child"_s;
    if (shown == m_empty)
        return u"empty"_s;
    return u"list"_s;
}

// Redraws the tab from m_children, m_selected, m_entries and m_loading. It throws away the former
// chips and rows first, so it can be called repeatedly without piling them up. The order of the
// state checks counts: loading wins over a missing child, and a missing child over an empty list.
void ChildJournalTab::rebuild()
{
    {
        // Clearing and refilling moves the current index several times; the blocker keeps those
        // changes silent and is released at the end of this block.
        const QSignalBlocker quiet(m_childBox);
        m_childBox->clear();
        for (const Child &child : std::as_const(m_children))
            m_childBox->addItem(child.fullName(), child.id);
        // Looks the child up by id, as its position may have changed. No selection, or a child
        // that is not in the list, gives -1, and the box shows its placeholder.
        m_childBox->setCurrentIndex(m_selected ? m_childBox->findData(m_selected->id) : -1);
    }

    // Deleted at once and not later, because summaryChips() searches the direct children and would
    // still find chips that wait for deletion.
    for (SummaryChip *chip : summaryChips())
        delete chip;
    m_summary->setVisible(m_selected.has_value());
    if (m_selected) {
        const journal::DailySummary counts = journal::dailySummary(m_entries, Clock::instance().now().date());
        const struct {
            QString emoji, label, type;
            int count;
            bool alert;
        } chips[] = {
            {u"🍽️"_s, u"ארוחות"_s, u"meal"_s, counts.meals, false},
            {u"😴"_s, u"שינה"_s, u"sleep"_s, counts.sleeps, false},
            {u"👶"_s, u"חיתולים"_s, u"diaper"_s, counts.diapers, false},
            {u"⚠️"_s, u"אירועים"_s, u"incident"_s, counts.incidents, counts.incidents > 0},
        };
        auto *row = static_cast<QHBoxLayout *>(m_summary->layout());
        for (const auto &chip : chips) {
            const QString type = chip.type;
            auto *made = new SummaryChip(
                chip.emoji, chip.label, chip.count, chip.alert, [this, type] { quickAdd(type); }, m_summary);
            made->setProperty("entryType", type);
            // Equal stretch gives the four chips equal shares of the extra width.
            row->addWidget(made, 1);
        }
    }

    // A layout item does not own its widget, so the two are released separately. The stretch at
    // the end has no widget, and just its item is deleted.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (m_loading) {
        m_states->setCurrentWidget(m_spinner);
    } else if (!m_selected) {
        m_states->setCurrentWidget(m_noChild);
    } else if (m_entries.isEmpty()) {
        m_states->setCurrentWidget(m_empty);
    } else {
        // Cards go in the order in which the entries were received; the stretch after them keeps a
        // short list at the top.
        for (const JournalEntry &entry : std::as_const(m_entries))
            m_list->addWidget(childEntryCard(entry, m_list->parentWidget()));
        m_list->addStretch();
        m_states->setCurrentWidget(m_listPage);
    }
}

// Refreshes the children and then the selected child's entries. Staff and owner sessions use
// different sources but meet again at the serial check. loadEnded is emitted by the load whose
// result is shown, or when there is no child to load for; a superseded load ends without it, so a
// listener is not told of a finish while a newer request is running.
QCoro::Task<> ChildJournalTab::loadData()
{
    const QPointer<ChildJournalTab> self(this);
    const bool staff = m_holders.staffSession();
    // A staff member's session lists the staff home's children (read once
    // here when the home has not read them yet); the owner's its holder's.
    if (staff) {
        // A QPointer, because the provider may go away during the wait below; the list is then
        // taken as empty.
        const QPointer<ChildrenProvider> holder = m_holders.children;
        const std::optional<QString> token = m_holders.token();
        if (holder && holder->children().isEmpty() && token && m_holders.auth) {
            co_await holder->loadChildren(*token, ChildrenCacheOwner::of(*m_holders.auth));
            // The wait may have outlived the tab, so this comes before the first use of a member.
            if (!self)
                co_return;
        }
        m_children = holder ? holder->children() : QList<Child>();
    } else
        m_children = m_holders.owner ? m_holders.owner->children() : QList<Child>();
    m_loading = true;
    // Falls back to the first child when none is chosen. An existing choice is kept, even if the
    // refreshed list no longer has that child.
    if (!m_selected && !m_children.isEmpty())
        m_selected = m_children.constFirst();
    // No children at all: the loading flag is taken back before drawing, otherwise the spinner
    // would cover the "choose a child" page.
    if (!m_selected) {
        m_loading = false;
        rebuild();
        Q_EMIT loadEnded();
        co_return;
    }
    // Brings up the spinner before the request starts.
    rebuild();
    // A reply for a child chosen before the last one is dropped.
    const quint64 serial = ++m_loadSerial;
    // Copied out, since m_selected may change while the request is under way.
    const qint64 childId = m_selected->id;
    const QString from = journal::childJournalFrom(Clock::instance().now());
    QList<JournalEntry> entries;
    if (staff) {
        const std::optional<QString> token = m_holders.token();
        if (token) {
            // A copy in the coroutine's frame keeps the service alive until the reply, even if the
            // tab is destroyed first.
            const std::shared_ptr<ApiService> api = m_api;
            try {
                entries = co_await api->getChildJournal(*token, childId, from);
            } catch (...) {
                // For staff, a failed request ends as an empty list, so the tab shows the empty
                // page and not an error.
                entries.clear();
            }
        }
    } else if (m_holders.owner) {
        entries = co_await m_holders.owner->getJournalEntries(childId, from);
    }
    // If the first load took serial 1 and another child is then picked, the second takes 2. When
    // the first reply arrives, 1 differs from 2 and it is dropped, whichever reply comes first.
    // The existence check must stand on the left, as m_loadSerial belongs to the tab.
    if (!self || serial != m_loadSerial)
        co_return;
    m_entries = std::move(entries);
    m_loading = false;
    rebuild();
    Q_EMIT loadEnded();
}

void ChildJournalTab::selectChild(qint64 childId)
{
    // Cleared first, so an unknown id does not leave the former child in place. With children 4
    // and 7, asking for 9 matches nothing, and loadData() then settles on the first child, 4.
    m_selected.reset();
    for (const Child &child : std::as_const(m_children))
        if (child.id == childId) {
            m_selected = child;
            break;
        }
    loadData();
}

// Unlike a chip, the add button can be pressed while no child is selected, so this path answers
// with a message.
void ChildJournalTab::showAddEntryDialog()
{
    if (!m_selected) {
        UiBridge::snack(u"בחר ילד קודם"_s, SnackKind::declined);
        return;
    }
    openAddPage(std::nullopt);
}

// Opens the page with the chip's type already given. Chips exist just while a child is selected,
// so the check needs no message of its own.
void ChildJournalTab::quickAdd(const QString &type)
{
    if (m_selected)
        openAddPage(type);
}

// Reads m_selected without checking it, so callers must make sure that a child is selected.
void ChildJournalTab::openAddPage(std::optional<QString> type)
{
    Navigator *navigator = Navigator::of(this);
    // Returns before the page is created, so a missing navigator leaves no page without an owner.
    if (!navigator)
        return;
    const QPointer<ChildJournalTab> self(this);
    auto *page = new AddJournalEntryScreen(
        *m_selected,
        [self] {
            if (self)
                self->loadData();
        },
        std::move(type), m_holders);
    // The page was made without a parent and is handed over to the navigator here.
    navigator->push(page, RouteSettings(u"AddJournalEntryScreen"_s));
}

} // namespace nuvela
