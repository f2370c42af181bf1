/*
 * Shows the work journal records of one month as cards, with filters, entry buttons and separate
 * pages for loading, error and empty. The filter members hold the truth: a choice in a drop-down
 * is written to its member first, and the boxes are refilled from the members. loadEntries reads
 * those members, asks the server and stores either records or an error, and rebuildList turns that
 * state into the visible page. Changes reported by the owner provider refresh the filters and the
 * insurance buttons but do not reload the records.
 */
#include "providers/app_scope.h"
#include "screens/owner/journal/add_work_journal_entry.h"
#include "screens/owner/journal/journal_parts.h"
#include "screens/owner/journal/journal_screen.h"

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/safety/emergency_report_screen.h"
#include "services/api_service.h"
#include "services/journal/journal_rules.h"
#include "services/safety/dorvan_insurance_urls.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/navigator.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/safety/insurance_form_buttons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A row of two equal halves.
QHBoxLayout *halves(QWidget *left, QWidget *right)
{
    // Created without a parent; the caller's addLayout takes ownership and gives the two widgets
    // their parent.
    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::Space::s);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    return row;
}

QLabel *workCardLabel(const QString &text, const QString &name, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(style);
    // Records hold typed text. Without this QLabel would guess the format, and a text containing
    // something like <b> would be drawn as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A text cut to `lines` lines of the label's width, with an ellipsis.
void elideToLines(QLabel *label, int lines)
{
    label->setWordWrap(true);
    // Caps the height instead of shortening the text: three lines with a spacing of 18 give 18 * 3
    // + 4 = 58 pixels.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 4);
}

// All wording and flags come from workEntryView, so this function only decides layout and which
// optional rows appear. Urgent and pinned are also kept as properties, so they can be read from
// the finished widget.
QWidget *workEntryCard(const QJsonObject &entry, QWidget *parent)
{
    const journal::WorkEntryView view = journal::workEntryView(entry);
    auto *card = new QFrame(parent);
    card->setObjectName(u"WorkJournalCard"_s);
    card->setProperty("urgent", view.urgent);
    card->setProperty("pinned", view.pinned);
    card->setStyleSheet(u"#WorkJournalCard { background: white; border-radius: 10px; border: %1; }"_s.arg(
        view.urgent ? u"2px solid #F44336"_s : u"1px solid #ECEFF1"_s));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    first->addWidget(workCardLabel(view.icon, u"WorkJournalIcon"_s, u"font-size: 24pt;"_s, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *headingRow = new QHBoxLayout;
    headingRow->setSpacing(4);
    if (view.pinned) {
        auto *pin = new QLabel(card);
        pin->setObjectName(u"WorkJournalPin"_s);
        pin->setPixmap(appIcon(u"bookmark"_s, QColor::fromRgba(0xFFFFC107)).pixmap(14, 14));
        headingRow->addWidget(pin);
    }
    QLabel *heading = workCardLabel(view.heading, u"WorkJournalTitle"_s,
                                    u"font-size: 14pt; font-weight: bold; color: #263238;"_s, card);
    // Lets a long heading be squeezed below its natural width, so the two pills beside it keep
    // their place.
    heading->setMinimumWidth(1);
    headingRow->addWidget(heading, 1);
    texts->addLayout(headingRow);
    texts->addWidget(workCardLabel(view.typeLabel, u"WorkJournalType"_s, u"font-size: 11pt; color: #757575;"_s, card));
    first->addLayout(texts, 1);
    first->addWidget(journal_ui::tintedPill(journal::workPriorityLabel(view.priority),
                                            journal_ui::toneColor(journal::workPriorityTone(view.priority)),
                                            u"WorkJournalPriority"_s, card),
                     0, Qt::AlignTop);
    first->addSpacing(4);
    first->addWidget(journal_ui::tintedPill(journal::workStatusLabel(view.status),
                                            journal_ui::toneColor(journal::workStatusTone(view.status)),
                                            u"WorkJournalStatus"_s, card),
                     0, Qt::AlignTop);
    column->addLayout(first);

    if (!view.content.isEmpty()) {
        QLabel *content =
            workCardLabel(view.content, u"WorkJournalContent"_s, u"font-size: 13pt; color: #37474F;"_s, card);
        content->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        elideToLines(content, 3);
        column->addWidget(content);
    }
    // The row exists when either part does, and each part is tested again inside. A record with
    // tags but no date starts with the 12 pixel gap.
    if (!view.date.isEmpty() || !view.tags.isEmpty()) {
        auto *last = new QHBoxLayout;
        last->setSpacing(4);
        if (!view.date.isEmpty()) {
            auto *icon = new QLabel(card);
            icon->setPixmap(appIcon(u"calendar"_s, QColor::fromRgba(0xFF9E9E9E)).pixmap(12, 12));
            last->addWidget(icon);
            last->addWidget(
                workCardLabel(view.date, u"WorkJournalDate"_s, u"font-size: 11pt; color: #757575;"_s, card));
        }
        if (!view.tags.isEmpty()) {
            last->addSpacing(12);
            auto *icon = new QLabel(card);
            icon->setPixmap(appIcon(u"bookmark"_s, QColor::fromRgba(0xFF9E9E9E)).pixmap(12, 12));
            last->addWidget(icon);
            QLabel *tags = workCardLabel(view.tags, u"WorkJournalTags"_s, u"font-size: 11pt; color: #757575;"_s, card);
            tags->setMinimumWidth(1);
            last->addWidget(tags, 1);
        }
        // Without tags this takes the spare width and keeps the date at the leading edge. With
        // tags their label has stretch 1 and takes the width instead.
        last->addStretch();
        column->addLayout(last);
    }
    return card;
}

} // namespace

// Builds the widgets once; later changes only refill or switch them. No request is sent here, so
// the tab stays on the spinner until loadEntries is called.
WorkJournalTab::WorkJournalTab(JournalHolders holders, QWidget *parent)
    : QWidget(parent),
      m_holders(JournalHolders::resolved(std::move(holders)))
{
    setObjectName(u"WorkJournalTab"_s);
    // Replaces the placeholder month and year of the header before the boxes are filled from them.
    const QDate today = Clock::instance().now().date();
    m_month = today.month();
    m_year = today.year();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *rows = nullptr;
    QScrollArea *scroll = list_parts::rowsScroll(this, u"WorkJournalScroll"_s, QMargins(16, 12, 16, 16), 10, &rows);
    outer->addWidget(scroll);
    QWidget *body = scroll->widget();

    // The filters, two rows of two.
    m_monthBox = new journal_ui::JournalDropDown(u"WorkJournalMonth"_s, body);
    m_monthBox->setAccessibleName(u"חודש"_s);
    m_yearBox = new journal_ui::JournalDropDown(u"WorkJournalYear"_s, body);
    m_yearBox->setAccessibleName(u"שנה"_s);
    m_typeBox = new journal_ui::JournalDropDown(u"WorkJournalType"_s, body);
    m_typeBox->setAccessibleName(u"סוג"_s);
    m_employeeBox = new journal_ui::JournalDropDown(u"WorkJournalEmployee"_s, body);
    m_employeeBox->setAccessibleName(u"עובד/ת"_s);
    // Adding the field to the column also moves it from the body into the small box, so caption
    // and field are laid out as one.
    const auto labelled = [body](const QString &label, QWidget *field) {
        auto *box = new QWidget(body);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto *caption = new QLabel(label, box);
        caption->setStyleSheet(u"color: #757575; font-size: 11pt;"_s);
        column->addWidget(caption);
        column->addWidget(field);
        return box;
    };
    rows->addLayout(halves(labelled(u"חודש"_s, m_monthBox), labelled(u"שנה"_s, m_yearBox)));
    rows->addLayout(halves(labelled(u"סוג"_s, m_typeBox), labelled(u"עובד/ת"_s, m_employeeBox)));
    // activated fires only when the user picks a row. The setCurrentIndex calls in rebuildFilters
    // therefore cannot come back here and start another load.
    connect(m_monthBox, &QComboBox::activated, this, [this](int index) {
        m_month = m_monthBox->itemData(index).toInt();
        rebuildFilters();
        loadEntries();
    });
    connect(m_yearBox, &QComboBox::activated, this, [this](int index) {
        // Must be read before rebuildFilters clears the box, as the index refers to the old rows.
        m_year = m_yearBox->itemData(index).toInt();
        rebuildFilters();
        loadEntries();
    });
    connect(m_typeBox, &QComboBox::activated, this, [this](int index) {
        m_typeFilter = m_typeBox->itemData(index).toString();
        loadEntries();
    });
    connect(m_employeeBox, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_employeeBox->itemData(index);
        // The row for all employees was added without data, so its QVariant is invalid and turns
        // the filter off.
        m_employeeFilter = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        loadEntries();
    });

    // The buttons.
    m_add = new QPushButton(appIcon(u"add_circle"_s, Qt::white), u"הוסף רשומה"_s, body);
    m_add->setObjectName(u"WorkJournalAdd"_s);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setMinimumHeight(44);
    m_add->setStyleSheet(u"QPushButton { background: #7C9EB2; color: white; border: none; border-radius: 10px;"
                         u" padding: 8px; font-size: 14pt; font-weight: bold; }"_s);
    connect(m_add, &QPushButton::clicked, this, [this] { showAddEntryDialog(); });
    m_incident = new QPushButton(appIcon(u"warning_2"_s, QColor::fromRgba(0xFFF44336)), u"דיווח אירוע חריג"_s, body);
    m_incident->setObjectName(u"WorkJournalIncident"_s);
    m_incident->setCursor(Qt::PointingHandCursor);
    m_incident->setMinimumHeight(44);
    m_incident->setStyleSheet(u"QPushButton { background: white; color: #F44336; border: 1px solid #F44336;"
                              u" border-radius: 10px; padding: 8px; font-size: 14pt; }"_s);
    connect(m_incident, &QPushButton::clicked, this, [this] {
        // With no navigator above the tab the press does nothing.
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(new EmergencyReportScreen(m_holders.owner, m_holders.auth),
                            RouteSettings(u"EmergencyReportScreen"_s));
    });
    rows->addLayout(halves(m_add, m_incident));
    m_insurance = insuranceFormButtonColumn(body);
    rows->addWidget(m_insurance);

    // The list area.
    m_states = new QStackedWidget(body);
    m_states->setObjectName(u"WorkJournalStates"_s);
    m_spinner = list_parts::spinnerPage(m_states);
    m_spinner->setFixedHeight(240);
    m_errorPage = new QWidget(m_states);
    m_errorPage->setFixedHeight(240);
    auto *errorColumn = new QVBoxLayout(m_errorPage);
    m_errorText = new QLabel(m_errorPage);
    m_errorText->setObjectName(u"WorkJournalError"_s);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setStyleSheet(u"color: #F44336; font-size: 14pt;"_s);
    errorColumn->addWidget(m_errorText);
    m_empty = list_parts::emptyPage(m_states, u"WorkJournalEmpty"_s, u"book_1"_s,
                                    {{u"אין רשומות ביומן"_s, u"font-size: 16pt; color: #757575;"_s}});
    m_empty->setFixedHeight(280);
    m_listPage = new QWidget(m_states);
    m_list = new QVBoxLayout(m_listPage);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(10);
    // The first page added becomes the current one. Later switches use the page pointers, so the
    // order here carries no other meaning.
    m_states->addWidget(m_spinner);
    m_states->addWidget(m_errorPage);
    m_states->addWidget(m_empty);
    m_states->addWidget(m_listPage);
    rows->addWidget(m_states);
    rows->addStretch();

    // The employee names and the insurance setting both come from the owner provider and may
    // arrive after the tab is built.
    if (m_holders.owner)
        connect(m_holders.owner, &OwnerProvider::changed, this, [this] {
            rebuildFilters();
            refreshInsurance();
        });
    page_parts::onRefreshKey(this, [this] { loadEntries(); });
    // These need the boxes, the insurance block and the pages created above. m_loading is still
    // true, so rebuildList picks the spinner.
    rebuildFilters();
    refreshInsurance();
    rebuildList();
}

WorkJournalTab::~WorkJournalTab() = default;

// Refills all four boxes from the members and the provider's employee list. It changes no filter
// member and starts no load, so it can run whenever the provider reports a change.
void WorkJournalTab::rebuildFilters()
{
    const QLocale hebrew(QLocale::Hebrew, QLocale::Israel);
    QList<journal::Choice> months;
    for (int month = 1; month <= 12; ++month)
        months.append({QString::number(month), hebrew.standaloneMonthName(month, QLocale::LongFormat), {}});
    journal_ui::fillDropDown(m_monthBox, months, QString::number(m_month));
    // The rows were filled with text values; this gives each one its month as a number. Row 2 is
    // March and holds 3, which the month handler reads back.
    for (int i = 0; i < m_monthBox->count(); ++i)
        m_monthBox->setItemData(i, i + 1);
    m_monthBox->setCurrentIndex(m_month - 1);

    {
        // The block limits the blocker to the year box. clear and addItem both move the current
        // index.
        const QSignalBlocker quiet(m_yearBox);
        m_yearBox->clear();
        // The range follows the chosen year. With 2024 the box holds 2023 to 2025; picking 2025
        // refills it with 2024 to 2026, so further years are reached step by step. The chosen year
        // is at index 1 each time.
        for (int year = m_year - 1; year <= m_year + 1; ++year)
            m_yearBox->addItem(QString::number(year), year);
        m_yearBox->setCurrentIndex(1);
    }
    journal_ui::fillDropDown(m_typeBox, journal::workTypeFilterRows(), m_typeFilter);

    const QSignalBlocker quiet(m_employeeBox);
    m_employeeBox->clear();
    // Left without data on purpose of the handler above, which reads a missing id as no filter. It
    // must stay row 0, the fallback index below.
    m_employeeBox->addItem(u"כל העובדים"_s);
    if (m_holders.owner)
        for (const Employee &employee : m_holders.owner->employees())
            m_employeeBox->addItem(employee.fullName(), employee.id);
    // Without a filter this is row 0. An id that is not among the employees gives -1, which the
    // next line raises to 0.
    const int chosen = m_employeeFilter ? m_employeeBox->findData(*m_employeeFilter) : 0;
    m_employeeBox->setCurrentIndex(std::max(0, chosen));
}

// Without an owner provider there are no settings to ask, and the block is hidden.
void WorkJournalTab::refreshInsurance()
{
    m_insurance->setVisible(m_holders.owner && dorvanInsuranceFormsShown(m_holders.owner->settings()));
}

QList<QPushButton *> WorkJournalTab::insuranceButtons() const
{
    return insuranceFormButtonsOf(m_insurance);
}

// Returns the cards in display order. rebuildList clears them only when it has a new list to draw,
// so during loading, an error or an empty result the earlier cards are still returned; read
// shownState with it.
QList<QWidget *> WorkJournalTab::entryCards() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_list->count(); ++i)
        if (QWidget *card = m_list->itemAt(i)->widget())
            out.append(card);
    return out;
}

QString WorkJournalTab::shownState() const
{
    QWidget *shown = m_states->currentWidget();
    if (shown == m_spinner)
        return u"loading"_s;
    if (shown == m_errorPage)
        return u"error"_s;
    if (shown == m_empty)
        return u"empty"_s;
    return u"list"_s;
}

// The order of the tests sets the priority: loading hides an error, and an error hides any records
// kept from before. Each of the first three cases returns without touching the cards.
void WorkJournalTab::rebuildList()
{
    if (m_loading) {
        m_states->setCurrentWidget(m_spinner);
        return;
    }
    if (m_error) {
        m_errorText->setText(u"שגיאה: "_s + *m_error);
        m_states->setCurrentWidget(m_errorPage);
        return;
    }
    if (m_entries.isEmpty()) {
        m_states->setCurrentWidget(m_empty);
        return;
    }
    // takeAt hands over the layout item but not its widget, so both need deleting. The widget goes
    // through deleteLater, which waits for the event loop in case one of its events is still being
    // handled.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (const QJsonObject &entry : std::as_const(m_entries))
        m_list->addWidget(workEntryCard(entry, m_listPage));
    m_states->setCurrentWidget(m_listPage);
}

// Runs up to the request at once and continues when the reply arrives. The filters are read at the
// start, so a choice made while waiting needs its own load, which the handlers start.
QCoro::Task<> WorkJournalTab::loadEntries()
{
    // The tab can be destroyed while the request is pending; this pointer turns null then.
    const QPointer<WorkJournalTab> self(this);
    const std::optional<QString> token = m_holders.token();
    if (!token) {
        // No request is possible without a token, but the signal still tells listeners that this
        // call has ended.
        Q_EMIT loadEnded();
        co_return;
    }
    // Only the last load started counts: a reply for filters chosen before is dropped.
    const quint64 serial = ++m_loadSerial;
    m_loading = true;
    // Clears the old message first, so that a successful reply is not covered by an earlier error
    // in rebuildList.
    m_error.reset();
    rebuildList();
    // The value "all" exists only for the drop-down; the request expresses it as no type at all.
    const std::optional<QString> type = m_typeFilter == u"all" ? std::nullopt : std::optional<QString>(m_typeFilter);
    const auto api = AppScope::apiFor(this);
    QJsonObject reply;
    std::optional<QString> failure;
    try {
        reply = co_await api->ownerListWorkJournal(*token, m_employeeFilter, type, m_month, m_year);
    } catch (...) {
        // The error's own text form, as it is.
        failure = friendlyErrorMessage(std::current_exception());
    }
    // self is tested first because m_loadSerial belongs to the tab. If load 1 is for March and
    // load 2 for April, the reply to 1 finds the serial at 2 and leaves quietly; load 2 then ends
    // the loading state and emits the signal.
    if (!self || serial != m_loadSerial)
        co_return;
    m_loading = false;
    if (failure) {
        // The records of the last good load stay in m_entries, while rebuildList shows the error
        // page.
        m_error = failure;
    } else {
        m_entries.clear();
        const QJsonValue entries = reply.value(u"entries"_s);
        // A reply without an array here leaves the list empty and leads to the empty page. An
        // element that is not an object becomes an empty object and still gets a card.
        if (entries.isArray())
            for (const QJsonValue &entry : entries.toArray())
                m_entries.append(entry.toObject());
    }
    rebuildList();
    // Comes last, so a listener sees the new records, flags and page.
    Q_EMIT loadEnded();
}

QCoro::Task<> WorkJournalTab::showAddEntryDialog()
{
    const QPointer<WorkJournalTab> self(this);
    // The sheet gets the employees known when it opens, or an empty list without an owner
    // provider.
    QList<Employee> employees;
    if (m_holders.owner)
        employees = m_holders.owner->employees();
    // The callback holds the guarded pointer rather than this, because the tab may be gone by the
    // time a save is reported. The reload uses the filters current at that moment, so a new record
    // outside them does not have to appear.
    co_await AddWorkJournalEntry::open(this, employees, m_holders.auth, [self] {
        if (self)
            self->loadEntries();
    });
}

} // namespace nuvela
