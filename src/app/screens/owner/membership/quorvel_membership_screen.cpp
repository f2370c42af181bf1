/*
 * Builds a Hebrew owner screen that loads a daycare's membership documents for a date range and
 * lets the owner filter, sort, tick, open, share, print or mail them. load() fills m_rows and
 * m_recurring, and renderAfterLoad() and renderTable() redraw the widgets from those members, so
 * handlers change state first and then render. Which rows are shown is computed afresh by
 * visibleRows(), while ticks are kept apart in m_selected by row key. Server work runs in
 * coroutines that hold a QPointer to the screen and stop if it is gone after a wait.
 * m_documentBusy and m_sendingMail mark work in progress and drive the button states.
 */
#include "screens/owner/membership/quorvel_membership_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/parts/owner_list_parts.h"
#include "services/membership/association_document_readers.h"
#include "services/platform/pdf_printer.h"
#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "widgets/base/expandable_section.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/date_picker_dialog.h"
#include "widgets/pickers/share_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kQuorvelTitle = u"ניהול מנוי אישי בQuorvel"_s;

// Makes a wrapping label. The object name is optional, and labels without one are fixed captions
// that the screen doesn't update later.
QLabel *quorvelText(const QString &text, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // Several of these labels show error text or raw JSON, so markup characters such as "<" must
    // appear as typed and not be read as rich text.
    label->setTextFormat(Qt::PlainText);
    AppTheme::setStyle(label, style);
    return label;
}

QPushButton *quorvelButton(const QString &text, const QString &name, QWidget *parent, bool filled)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    if (filled)
        AppTheme::setStyle(button,
                           u"QPushButton { background: @main; color: white; border: none; border-radius: 18px;"
                           u" padding: 8px 18px; font-weight: 600; } QPushButton:disabled { background: @border;"
                           u" color: @secondaryText; }"_s);
    else
        button->setProperty("buttonStyle", u"outlined"_s);
    return button;
}

// The label text is both placeholder and accessible name, because the placeholder disappears once
// something is typed and the field has no separate caption.
QLineEdit *quorvelField(const QString &label, const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    field->setClearButtonEnabled(true);
    return field;
}

QString busyText(bool busy, const QString &text)
{
    return busy ? u"…"_s : text;
}

} // namespace

QuorvelMembershipScreen::QuorvelMembershipScreen(OwnerProvider *owner, AuthProvider *auth, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"QuorvelMembershipScreen"_s);
    // Providers passed in win, and the current scope only fills the ones left null. Either may
    // still be null afterwards, so daycareId() and every server call test for that.
    if (AppScope *scope = AppScope::current()) {
        if (!owner)
            owner = scope->owner();
        if (!auth)
            auth = scope->auth();
    }
    m_owner = owner;
    m_auth = auth;
    const QDate today = Clock::instance().now().date();
    m_range = membership::openingRange(today);

    QVBoxLayout *column = page_parts::pageColumn(this, kQuorvelTitle);
    auto *bar = new NuvelaAppBar(kQuorvelTitle, this);
    m_refresh = bar->addRefreshAction(u"QuorvelRefresh"_s, u"רענן"_s, [this] { load(); });
    column->addWidget(bar);

    m_body = new QStackedWidget(this);
    // The order of the two pages matters: renderAfterLoad() picks index 0 for the spinner and
    // index 1 for the scrolling content.
    m_body->addWidget(list_parts::spinnerPage(m_body));
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(u"QuorvelScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *page = new QWidget(scroll);
    page->setObjectName(u"QuorvelPage"_s);
    ScreenA11y::body(page, kQuorvelTitle);
    buildContent(page);
    scroll->setWidget(page);
    m_body->addWidget(scroll);
    column->addWidget(m_body, 1);
    page_parts::onRefreshKey(this, [this] { load(); });
    // Must follow buildContent(), since it writes to the labels, sections and table created there.
    // It gives the screen a consistent look before anything has been loaded.
    renderAfterLoad();
}

void QuorvelMembershipScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first show loads, unless a load was already asked for.
    list_parts::runOnceSoon(this, m_started, [this] {
        // load() raises m_loadSeq before its first check, so even an attempt that ended for want
        // of a daycare id counts as asked for and is not repeated here.
        if (m_loadSeq == 0)
            load();
    });
}

// Gives the id only when it is positive. A missing provider, a missing id, 0 and negative values
// all become nullopt, so callers have one case to test before they dereference.
std::optional<qint64> QuorvelMembershipScreen::daycareId() const
{
    if (!m_auth)
        return std::nullopt;
    const std::optional<qint64> id = m_auth->daycareId();
    if (!id || *id <= 0)
        return std::nullopt;
    return id;
}

void QuorvelMembershipScreen::buildContent(QWidget *page)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::xl);
    column->setSpacing(AppTheme::Space::m);
    m_errorBanner =
        quorvelText(QString(), u"color: #7A4100; background: #FFE0B2; border-radius: 8px; padding: 10px 12px;"_s, page,
                    u"QuorvelError"_s);
    column->addWidget(m_errorBanner);
    column->addWidget(quorvelText(u"החלפת אמצעי תשלום (אשראי) לחיובי חברות — בדף מאובטח של Cardcom. פרטי כרטיס לא "
                                  u"נשמרים באפליקציה."_s,
                                  u"color: @secondaryText; font-size: @fs(13);"_s, page, u"QuorvelCardNote"_s));
    column->addWidget(buildAccount(page));

    m_rawSection = new ExpandableSection(u"מידע הוראת קבע (גולמי)"_s, u"code"_s, page);
    m_rawSection->setObjectName(u"QuorvelRawSection"_s);
    m_rawText = quorvelText(QString(), u"font-family: monospace; font-size: @fs(12); color: @text;"_s, m_rawSection,
                            u"QuorvelRawText"_s);
    m_rawText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // JSON reads left to right even though the interface is Hebrew. AlignAbsolute on the next line
    // keeps Qt from mirroring AlignLeft under a right-to-left layout.
    m_rawText->setLayoutDirection(Qt::LeftToRight);
    m_rawText->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    m_rawSection->body()->addWidget(m_rawText);
    column->addWidget(m_rawSection);

    column->addWidget(buildDocumentsHead(page));

    m_emptyTable = quorvelText(u"אין מסמכים להצגה (ריק או סינון)."_s, u"color: @secondaryText; padding: 16px;"_s, page,
                               u"QuorvelEmptyTable"_s);
    m_emptyTable->setAlignment(Qt::AlignCenter);
    column->addWidget(m_emptyTable);
    m_table = new QTableWidget(0, 6, page);
    m_table->setObjectName(u"QuorvelTable"_s);
    m_table->setHorizontalHeaderLabels({QString(), u"מספר"_s, u"סוג"_s, u"סכום"_s, u"תאריך"_s, u"פעולות"_s});
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table never scrolls vertically by itself: renderTable() fixes its height to fit all rows
    // and the surrounding scroll area moves the page.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumWidth(0);
    // A click on the text cells of a row flips its tick. Column 0 holds the checkbox and column 5
    // the actions, so both are left out to keep one click from acting twice.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int columnIndex) {
        if (columnIndex == 0 || columnIndex == 5)
            return;
        // Table row i is element i of visibleRows(), because each change to the rows, filters or
        // sort order is followed by renderTable(). Code that changes one of these without
        // rendering would make a click hit the wrong document.
        const QList<QJsonObject> shown = visibleRows();
        if (row >= 0 && row < shown.size()) {
            const QString key = membership::rowKey(shown.at(row));
            setSelected(key, !m_selected.contains(key));
        }
    });
    column->addWidget(m_table);
    column->addStretch(1);
}

QWidget *QuorvelMembershipScreen::buildDocumentsHead(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::s);
    const QString heading = u"color: @text; font-size: @fs(16); font-weight: 700;"_s;
    column->addWidget(quorvelText(u"טווח תאריכים לטעינה מהשרת"_s, heading, box));
    auto *rangeRow = new QHBoxLayout;
    m_fromButton = quorvelButton(QString(), u"QuorvelFrom"_s, box, false);
    m_toButton = quorvelButton(QString(), u"QuorvelTo"_s, box, false);
    // Shared by both date buttons. The chosen day only updates m_range and the button text; the
    // documents are fetched again when the reload button or another refresh calls load().
    const auto pick = [this](bool from) -> QCoro::Task<> {
        const QPointer<QuorvelMembershipScreen> self(this);
        const QDate initial = from ? m_range.from : m_range.to;
        const std::optional<QDate> day = co_await pickDate(this, initial, QDate(2018, 1, 1), QDate(2040, 1, 1));
        // The dialog may outlive the screen, and a cancelled dialog yields no day. The screen is
        // tested first because the lines below write to its members.
        if (!self || !day)
            co_return;
        (from ? m_range.from : m_range.to) = *day;
        renderRange();
    };
    connect(m_fromButton, &QPushButton::clicked, this, [pick] { pick(true); });
    connect(m_toButton, &QPushButton::clicked, this, [pick] { pick(false); });
    rangeRow->addWidget(m_fromButton, 1);
    rangeRow->addWidget(m_toButton, 1);
    column->addLayout(rangeRow);

    auto *monthRow = new QHBoxLayout;
    monthRow->addWidget(quorvelText(u"חודש/שנה:"_s, u"color: @text;"_s, box));
    m_yearChoice = new QComboBox(box);
    m_yearChoice->setObjectName(u"QuorvelYear"_s);
    const QDate today = Clock::instance().now().date();
    for (int year : membership::pickableYears(today.year()))
        m_yearChoice->addItem(QString::number(year), year);
    m_yearChoice->setCurrentIndex(m_yearChoice->findData(today.year()));
    m_monthChoice = new QComboBox(box);
    m_monthChoice->setObjectName(u"QuorvelMonth"_s);
    for (int month = 1; month <= 12; ++month)
        m_monthChoice->addItem(QString::number(month).rightJustified(2, u'0'), month);
    // Items count from 0 and months from 1, so July (7) selects index 6.
    m_monthChoice->setCurrentIndex(today.month() - 1);
    auto *apply = quorvelButton(u"החל חודש"_s, u"QuorvelApplyMonth"_s, box, false);
    connect(apply, &QPushButton::clicked, this,
            [this] { applyMonthYear(m_yearChoice->currentData().toInt(), m_monthChoice->currentData().toInt()); });
    auto *reload = quorvelButton(u"עדכן רשימה"_s, u"QuorvelReload"_s, box, true);
    connect(reload, &QPushButton::clicked, this, [this] { load(); });
    monthRow->addWidget(m_yearChoice);
    monthRow->addWidget(m_monthChoice);
    monthRow->addWidget(apply);
    monthRow->addStretch(1);
    monthRow->addWidget(reload);
    column->addLayout(monthRow);

    column->addWidget(quorvelText(u"סינון בעמות (לפי הנתונים שנטענו)"_s, heading, box));
    auto *kind = new QComboBox(box);
    kind->setObjectName(u"QuorvelKind"_s);
    const QList<QPair<QString, QString>> kinds{{u"all"_s, u"סוג: הכל"_s},
                                               {u"receipt"_s, u"קבלות"_s},
                                               {u"invoice"_s, u"חשבוניות"_s},
                                               {u"credit"_s, u"זיכויים"_s},
                                               {u"other"_s, u"אחר"_s}};
    for (const auto &[value, label] : kinds)
        kind->addItem(label, value);
    // Connected only after the items are added. Adding the first item to an empty combo box
    // already changes its index, and renderTable() would then touch m_count and m_table, which
    // don't exist yet.
    connect(kind, &QComboBox::currentIndexChanged, this, [this, kind] {
        m_filters.kind = kind->currentData().toString();
        renderTable();
    });
    column->addWidget(kind);
    auto *filters = new QHBoxLayout;
    const QList<std::tuple<QString, QString, QString *>> fields{
        {u"מס׳"_s, u"QuorvelFilterNumber"_s, &m_filters.number},
        {u"חיפוש סוג/טקסט"_s, u"QuorvelFilterText"_s, &m_filters.text},
        {u"תאריך (תת-מחרוזת)"_s, u"QuorvelFilterDate"_s, &m_filters.date},
        {u"סכום (תת-מחרוזת)"_s, u"QuorvelFilterAmount"_s, &m_filters.amount}};
    // Each field writes straight into its own string in m_filters through the stored pointer,
    // which stays valid because m_filters is a member of the screen. Typing filters the rows
    // already loaded and sends no request.
    for (const auto &[label, name, target] : fields) {
        QLineEdit *field = quorvelField(label, name, box);
        connect(field, &QLineEdit::textChanged, this, [this, slot = target](const QString &text) {
            *slot = text;
            renderTable();
        });
        filters->addWidget(field, 1);
    }
    column->addLayout(filters);
    m_count = quorvelText(QString(), u"color: @secondaryText; font-size: @fs(13);"_s, box, u"QuorvelCount"_s);
    column->addWidget(m_count);

    auto *sortRow = new QHBoxLayout;
    sortRow->addWidget(quorvelText(u"מיון:"_s, u"color: @text;"_s, box));
    const QList<QPair<membership::SortKey, QString>> chips{{membership::SortKey::date, u"תאריך"_s},
                                                           {membership::SortKey::number, u"מספר"_s},
                                                           {membership::SortKey::type, u"סוג"_s},
                                                           {membership::SortKey::amount, u"סכום"_s}};
    for (const auto &[key, label] : chips) {
        auto *chip = new QPushButton(label, box);
        chip->setObjectName(u"QuorvelSortChip"_s);
        chip->setProperty("buttonStyle", u"light"_s);
        chip->setCheckable(true);
        chip->setProperty("sortKey", int(key));
        AppTheme::setStyle(chip,
                           u"QPushButton { border: 1px solid @border; border-radius: 14px; padding: 4px 12px;"
                           u" background: @surface; } QPushButton:checked { background: @chipSelected;"
                           u" border-color: @main; font-weight: 600; }"_s);
        // clicked fires for user clicks but not for setChecked(), so renderTable() can set the
        // chips without calling setSort() again. It also restores the check mark that a click on
        // the active chip has just removed.
        connect(chip, &QPushButton::clicked, this, [this, chosen = key] { setSort(chosen); });
        m_sortChips << chip;
        sortRow->addWidget(chip);
    }
    sortRow->addStretch(1);
    column->addLayout(sortRow);

    auto *mailRow = new QHBoxLayout;
    m_mailField = quorvelField(u"מייל לשליחת מסמכים"_s, u"QuorvelMailField"_s, box);
    m_mailField->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_mailButton = quorvelButton(u"שלח למייל"_s, u"QuorvelMailButton"_s, box, true);
    connect(m_mailButton, &QPushButton::clicked, this, [this] { sendEmailSelected(); });
    mailRow->addWidget(m_mailField, 1);
    mailRow->addWidget(m_mailButton);
    column->addLayout(mailRow);
    column->addWidget(quorvelText(u"המייל נשלח מהQuorvel (wp_mail) לכתובת שהזנת, עם מצורפים — כמו באתר."_s,
                                  u"color: @secondaryText; font-size: @fs(12);"_s, box));
    m_shareButton = quorvelButton(u"שיתוף / שמירה (המסומנים)"_s, u"QuorvelShareSelected"_s, box, false);
    connect(m_shareButton, &QPushButton::clicked, this, [this] { shareSelected(); });
    column->addWidget(m_shareButton, 0, Qt::AlignLeading);
    m_allVisible = new QCheckBox(u"סימון כל המסמכים המוצגים"_s, box);
    m_allVisible->setObjectName(u"QuorvelAllVisible"_s);
    m_allVisible->setTristate(true);
    // The box steps through its three states by itself on a click, so its own state is ignored.
    // The wish is worked out from the ticks: if every shown row is ticked they are all cleared,
    // otherwise all are ticked. With 2 of 5 ticked, a click ticks the other 3.
    connect(m_allVisible, &QCheckBox::clicked, this, [this] {
        const QList<QJsonObject> shown = visibleRows();
        bool all = !shown.isEmpty();
        for (const QJsonObject &row : shown)
            all = all && m_selected.contains(membership::rowKey(row));
        toggleAllVisible(!all);
    });
    column->addWidget(m_allVisible);
    return box;
}

// Fetches the documents and then the recurring-payment info, and replaces both together once both
// calls have ended. QCoro tasks start at once and run on when the returned task is dropped, so
// slots can call this without keeping the result.
QCoro::Task<> QuorvelMembershipScreen::load()
{
    const QPointer<QuorvelMembershipScreen> self(this);
    // Numbers this load so that its answers can be told from those of a later one. If load 1 is
    // waiting when a month is applied, load 2 makes m_loadSeq 2, and load 1 stops at its next
    // check because 1 != 2.
    const quint64 seq = ++m_loadSeq;
    const std::optional<qint64> daycare = daycareId();
    // The number was raised before this exit, so an older load still waiting can't overwrite the
    // message. Rows from an earlier load are left as they are.
    if (!daycare) {
        m_loading = false;
        m_error = u"חסר מזהה מעון או התחברות."_s;
        renderAfterLoad();
        Q_EMIT loadEnded();
        co_return;
    }
    m_loading = true;
    m_error.reset();
    // Shows the spinner and disables refresh before the first wait. m_loading has to be set by
    // then, as the rendering reads it.
    renderAfterLoad();
    // A local guarded pointer, since the provider could be destroyed during a wait. Without a
    // provider the reply stays empty and takes the same path as a failed request.
    const QPointer<OwnerProvider> owner = m_owner;
    OwnerProvider::Reply documents;
    if (owner)
        documents = co_await owner->quorvelAssociationDocuments(membership::toYmd(m_range.from), *daycare,
                                                                membership::toYmd(m_range.to));
    // A later load has started (a refresh, another range): its answer is the one to show.
    if (!self || seq != m_loadSeq)
        co_return;
    // A failed request keeps the earlier rows and ticks and only adds the banner. The
    // recurring-payment call is not made in that case.
    if (!documents) {
        m_loading = false;
        m_error = u"Exception: "_s + owner_list::errorOr(owner, u"שגיאה בטעינת מסמכים"_s);
        renderAfterLoad();
        Q_EMIT loadEnded();
        co_return;
    }
    QList<QJsonObject> list;
    // A missing or non-array "documents" value gives an empty list, not an error. Entries that
    // aren't objects are dropped, so [{..}, 5, null, {..}] yields two rows.
    const QJsonValue value = documents->value(u"documents"_s);
    if (value.isArray())
        for (const QJsonValue &item : value.toArray())
            if (item.isObject())
                list << item.toObject();
    OwnerProvider::Reply recurring;
    if (owner)
        recurring = co_await owner->quorvelAssociationRecurringInfo(*daycare);
    // Checked again because the second wait gives a newer load, or the closing of the screen,
    // another chance to overtake this one. A superseded load ends without loadEnded, which the
    // newer load emits for itself.
    if (!self || seq != m_loadSeq)
        co_return;
    // An empty recurring reply doesn't fail the load: the documents still appear and the raw
    // section says that nothing was loaded.
    m_rows = list;
    m_recurring = recurring;
    m_loading = false;
    // Ticks belong to the list they were made on. Clearing them with the new rows keeps old keys
    // from selecting documents in the new list.
    m_selected.clear();
    renderAfterLoad();
    Q_EMIT loadEnded();
}

void QuorvelMembershipScreen::applyMonthYear(int year, int month)
{
    m_range = membership::monthRange(year, month);
    renderRange();
    load();
}

// Choosing the active key again reverses the direction; a different key starts in the direction
// startsAscending() gives for it. The order itself is applied later, when renderTable() asks for
// visibleRows().
void QuorvelMembershipScreen::setSort(membership::SortKey key)
{
    if (key == m_sortKey) {
        m_sortAscending = !m_sortAscending;
    } else {
        m_sortKey = key;
        m_sortAscending = membership::startsAscending(key);
    }
    renderTable();
}

// Rendering anew is what updates the row tint, the tick and the state of the select-all box, so
// every change of a single tick goes through here.
void QuorvelMembershipScreen::setSelected(const QString &key, bool selected)
{
    if (selected)
        m_selected.insert(key);
    else
        m_selected.remove(key);
    renderTable();
}

// Touches only the rows that pass the filters. Ticks on filtered-out rows are kept and show again
// when the filter is lifted.
void QuorvelMembershipScreen::toggleAllVisible(bool select)
{
    for (const QJsonObject &row : visibleRows()) {
        if (select)
            m_selected.insert(membership::rowKey(row));
        else
            m_selected.remove(membership::rowKey(row));
    }
    renderTable();
}

// The one source of what is on screen. Rendering, cell clicks, select-all, sharing and mailing all
// go through it, so they agree on the rows and their order.
QList<QJsonObject> QuorvelMembershipScreen::visibleRows() const
{
    return membership::visibleRows(m_rows, m_filters, m_sortKey, m_sortAscending);
}

void QuorvelMembershipScreen::renderRange()
{
    m_fromButton->setText(u"מ־ "_s + membership::toYmd(m_range.from));
    m_toButton->setText(u"עד "_s + membership::toYmd(m_range.to));
}

void QuorvelMembershipScreen::renderAfterLoad()
{
    m_body->setCurrentIndex(m_loading ? 0 : 1);
    m_refresh->setEnabled(!m_loading);
    m_errorBanner->setVisible(m_error.has_value());
    m_errorBanner->setText(m_error.value_or(QString()));
    m_rawText->setText(m_recurring ? membership::indentedJson(*m_recurring) : u"לא נטען (או אין נתונים)."_s);
    renderRange();
    renderStatus();
    renderCancel();
    // load() renders at its start with m_loading set and again at its end. The sections are reset
    // only in the second call, while redraws by renderTable() leave them as the user set them.
    if (!m_loading) {
        // Built anew after every load: details and bank closed, the
        // cancellation open exactly when a request is recorded.
        m_detailsSection->setExpanded(false);
        m_bankSection->setExpanded(false);
        m_cancelSection->setExpanded(m_recurring && !membership::cancelRequestedAt(*m_recurring).isEmpty());
    }
    renderTable();
}

// Rebuilds the whole table and the controls around it from the members. The busy flags take effect
// on the buttons only here, so code that changes a flag must call this afterwards.
void QuorvelMembershipScreen::renderTable()
{
    const QList<QJsonObject> shown = visibleRows();
    m_count->setText(u"נמצאו %1 מסמכים (מסוננים) מתוך %2 שנטענו"_s.arg(shown.size()).arg(m_rows.size()));
    for (QPushButton *chip : std::as_const(m_sortChips))
        chip->setChecked(chip->property("sortKey").toInt() == int(m_sortKey));
    m_mailButton->setText(busyText(m_sendingMail, u"שלח למייל"_s));
    // Mailing and sharing lock each other out: either flag disables both buttons, but only the
    // button whose own work is running shows the ellipsis.
    m_mailButton->setEnabled(!m_sendingMail && !m_documentBusy);
    m_shareButton->setText(busyText(m_documentBusy, u"שיתוף / שמירה (המסומנים)"_s));
    m_shareButton->setEnabled(!m_documentBusy && !m_sendingMail);
    // Counts ticks among the shown rows only, as m_selected may also hold keys of rows the filters
    // hide.
    int ticked = 0;
    for (const QJsonObject &row : shown)
        ticked += m_selected.contains(membership::rowKey(row)) ? 1 : 0;
    {
        const QSignalBlocker quiet(m_allVisible);
        // With 3 rows shown, 0 ticks give unchecked, 2 give partial and 3 give checked. Zero is
        // tested first so that an empty list, where 0 also equals the size, doesn't read as fully
        // ticked.
        m_allVisible->setCheckState(ticked == 0                       ? Qt::Unchecked
                                        : ticked == int(shown.size()) ? Qt::Checked
                                                                      : Qt::PartiallyChecked);
    }
    m_allVisible->setVisible(!shown.isEmpty());
    m_emptyTable->setVisible(shown.isEmpty());
    m_table->setVisible(!shown.isEmpty());
    m_table->clearContents();
    m_table->setRowCount(int(shown.size()));
    for (int i = 0; i < shown.size(); ++i) {
        const QJsonObject &row = shown.at(i);
        const QString key = membership::rowKey(row);
        const bool selected = m_selected.contains(key);
        auto *tick = new QCheckBox(m_table);
        tick->setObjectName(u"QuorvelRowTick"_s);
        tick->setChecked(selected);
        tick->setAccessibleName(u"סימון מסמך "_s + membership::docNumStr(row));
        // The key is captured by value, not the row index, so the tick still names the right
        // document if the order changes.
        connect(tick, &QCheckBox::clicked, this, [this, key](bool on) { setSelected(key, on); });
        m_table->setCellWidget(i, 0, tick);
        const QStringList cells{membership::docNumStr(row), membership::rowTitle(row),
                                membership::formatAmountDisplay(row), membership::formatDocDateCell(row)};
        // The four text cells go to columns 1 to 4, between the tick in column 0 and the actions
        // in column 5.
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (selected)
                item->setBackground(QColor(0xE3, 0xF2, 0xFD));
            m_table->setItem(i, c + 1, item);
        }
        // Rows without a type or number for the request get a dash instead of buttons.
        // hasIdentity() is stricter, so a row numbered 0 can have buttons and still be turned down
        // with a message when one is pressed.
        if (membership::typeForUrl(row) && membership::numForUrl(row)) {
            auto *actions = new QWidget(m_table);
            auto *line = new QHBoxLayout(actions);
            line->setContentsMargins(2, 0, 2, 0);
            line->setSpacing(2);
            const QList<QPair<QString, QString>> buttons{
                {u"צפייה"_s, u"QuorvelView"_s}, {u"הורדה"_s, u"QuorvelDownload"_s}, {u"הדפס"_s, u"QuorvelPrint"_s}};
            for (const auto &[label, name] : buttons) {
                auto *button = new QPushButton(label, actions);
                button->setObjectName(name);
                button->setFlat(true);
                button->setEnabled(!m_documentBusy);
                button->setCursor(Qt::PointingHandCursor);
                // The lambda holds its own copy of the row, so the button keeps working on the
                // document it was drawn for even after m_rows is replaced.
                connect(button, &QPushButton::clicked, this, [this, row, name = name] {
                    if (name == u"QuorvelView"_s)
                        openDocument(row);
                    else if (name == u"QuorvelDownload"_s)
                        shareOne(row);
                    else
                        printOne(row);
                });
                line->addWidget(button);
            }
            m_table->setCellWidget(i, 5, actions);
        } else {
            m_table->setItem(i, 5, new QTableWidgetItem(u"—"_s));
        }
    }
    m_table->resizeRowsToContents();
    // Adds up the header, 4 extra pixels and each row. A 24-pixel header with three 30-pixel rows
    // gives 24 + 4 + 90 = 118. Row heights must be settled first, hence the resize just above.
    int height = m_table->horizontalHeader()->height() + 4;
    for (int i = 0; i < m_table->rowCount(); ++i)
        height += m_table->rowHeight(i);
    m_table->setFixedHeight(height);
}

// Downloads one document for shareOne() and printOne(). Callers must have checked hasIdentity()
// and daycareId(), because the optionals are dereferenced here untested. The failure pointer must
// stay valid across the wait; both callers point it at a local in their own suspended coroutine.
QCoro::Task<std::optional<QByteArray>> QuorvelMembershipScreen::fetchBytes(QJsonObject row, QString *failure)
{
    const QPointer<OwnerProvider> owner = m_owner;
    std::optional<QByteArray> bytes;
    if (owner)
        bytes = co_await owner->quorvelAssociationDocumentFile(*membership::numForUrl(row),
                                                               *membership::typeForUrl(row), *daycareId());
    // An empty file counts as a failure, so a returned value has at least one byte, and nullopt
    // comes after failure has been set. Nothing after the wait touches the screen's members, as it
    // may be gone by now.
    if (!bytes || bytes->isEmpty()) {
        *failure = owner_list::errorOr(owner, u"התקבל קובץ ריק"_s);
        co_return std::nullopt;
    }
    co_return bytes;
}

namespace {

// Tells whether a row can be requested from the server: it needs a non-empty type and a number
// above zero. The actions check this before they dereference the two optionals.
bool hasIdentity(const QJsonObject &row)
{
    const std::optional<QString> type = membership::typeForUrl(row);
    const std::optional<qint64> number = membership::numForUrl(row);
    return type && !type->isEmpty() && number && *number > 0;
}

} // namespace

// Asks the server for the document's link and hands it to the platform's launcher. The row is
// taken by value so that the coroutine owns it while waiting. No busy flag is set, so the other
// buttons stay usable.
QCoro::Task<> QuorvelMembershipScreen::openDocument(QJsonObject row)
{
    const QPointer<QuorvelMembershipScreen> self(this);
    const std::optional<qint64> daycare = daycareId();
    if (!daycare)
        co_return;
    if (!hasIdentity(row)) {
        UiBridge::snack(u"לא ניתן לפתוח — חסרים סוג או מספר מסמך."_s);
        co_return;
    }
    const QPointer<OwnerProvider> owner = m_owner;
    OwnerProvider::Reply reply;
    if (owner)
        reply = co_await owner->quorvelAssociationDocumentUrl(*membership::numForUrl(row), *membership::typeForUrl(row),
                                                              *daycare);
    if (!self)
        co_return;
    QString failure;
    // Two failures are told apart: no reply at all, and a reply without a usable link. toString()
    // gives an empty string for a missing or non-string "url", so both of those land in the second
    // case.
    if (!reply)
        failure = owner_list::errorOr(owner, u"שגיאה"_s);
    else if (reply->value(u"url"_s).toString().isEmpty())
        failure = u"לא התקבל קישור מהשרת"_s;
    if (!failure.isEmpty()) {
        UiBridge::snack(friendlyErrorMessage(failure));
    } else {
        const QUrl url(reply->value(u"url"_s).toString());
        if (url.isValid() && UrlLauncher::instance().canOpen(url))
            UrlLauncher::instance().open(url);
    }
    Q_EMIT actionEnded();
}

// Downloads one document, writes it to a temporary file and opens the share dialog on it. Once
// m_documentBusy is set, each path that still finds the screen alive clears it and emits
// actionEnded at the end.
QCoro::Task<> QuorvelMembershipScreen::shareOne(QJsonObject row)
{
    const QPointer<QuorvelMembershipScreen> self(this);
    if (!daycareId())
        co_return;
    if (!hasIdentity(row)) {
        UiBridge::snack(u"לא ניתן להוריד — חסרים סוג או מספר."_s);
        co_return;
    }
    m_documentBusy = true;
    renderTable();
    QString failure;
    const std::optional<QByteArray> bytes = co_await fetchBytes(row, &failure);
    if (!self)
        co_return;
    if (bytes) {
        const QString number = QString::number(*membership::numForUrl(row));
        // The folder is the owner's only and goes with the share.
        QTemporaryDir folder(QDir::tempPath() + u"/quorvel_mdocXXXXXX"_s);
        // Document 512 becomes "cardcom-512.pdf", the same name the share payload carries.
        const QString path = folder.path() + u"/cardcom-"_s + number + u".pdf"_s;
        QFile file(path);
        // The order matters: the folder is tested before a file is opened in it, and the file is
        // opened before it is written. A short write counts as failure too, so a cut-off PDF is
        // not shared.
        if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size()) {
            failure = u"שמירת הקובץ נכשלה"_s;
        } else {
            // Closing flushes buffered bytes, so whoever receives the path reads the complete
            // file.
            file.close();
            SharePayload payload;
            payload.filePath = path;
            payload.fileName = u"cardcom-"_s + number + u".pdf"_s;
            payload.mimeType = u"application/pdf"_s;
            payload.subject = u"מסמך Cardcom "_s + number;
            payload.text = u"מסמך מנוי Quorvel (Cardcom) · מס׳ "_s + number;
            // Waiting here keeps the temporary folder alive, since it is removed when this block
            // ends. Without the wait the file could vanish while the dialog still needs it.
            co_await shareFile(this, payload);
        }
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        UiBridge::snack(friendlyErrorMessage(failure));
    m_documentBusy = false;
    renderTable();
    Q_EMIT actionEnded();
}

// Follows the same steps as shareOne(), but passes the bytes to the printer directly, without a
// temporary file. They live in this coroutine until the print call has ended.
QCoro::Task<> QuorvelMembershipScreen::printOne(QJsonObject row)
{
    const QPointer<QuorvelMembershipScreen> self(this);
    if (!daycareId())
        co_return;
    if (!hasIdentity(row)) {
        UiBridge::snack(u"לא ניתן להדפיס — חסרים סוג או מספר."_s);
        co_return;
    }
    m_documentBusy = true;
    renderTable();
    QString failure;
    const std::optional<QByteArray> bytes = co_await fetchBytes(row, &failure);
    if (!self)
        co_return;
    if (bytes)
        co_await PdfPrinter::instance().printPdf(this, *bytes,
                                                 u"cardcom-"_s + QString::number(*membership::numForUrl(row)));
    if (!self)
        co_return;
    if (!failure.isEmpty())
        UiBridge::snack(friendlyErrorMessage(failure));
    m_documentBusy = false;
    renderTable();
    Q_EMIT actionEnded();
}

QCoro::Task<> QuorvelMembershipScreen::shareSelected()
{
    const QPointer<QuorvelMembershipScreen> self(this);
    QList<QJsonObject> chosen;
    // Only rows that are both ticked and shown are taken, in display order. The copies in chosen
    // keep the run steady if a filter changes or a reload finishes meanwhile.
    for (const QJsonObject &row : visibleRows())
        if (m_selected.contains(membership::rowKey(row)))
            chosen << row;
    if (chosen.isEmpty()) {
        UiBridge::snack(u"סמנו שורות ברשימה."_s);
        Q_EMIT actionEnded();
        co_return;
    }
    // Documents are shared one after another, each with its own download and dialog, and a failed
    // one doesn't stop the rest. Each completed shareOne() emits actionEnded itself, so three such
    // documents give four signals, counting the last one below.
    for (const QJsonObject &row : chosen) {
        co_await shareOne(row);
        if (!self)
            co_return;
    }
    Q_EMIT actionEnded();
}

QCoro::Task<> QuorvelMembershipScreen::sendEmailSelected()
{
    const QPointer<QuorvelMembershipScreen> self(this);
    const std::optional<qint64> daycare = daycareId();
    if (!daycare)
        co_return;
    const std::optional<QString> address = membership::singleMailAddress(m_mailField->text());
    if (!address) {
        UiBridge::snack(u"הקלידו כתובת מייל לשליחה."_s);
        Q_EMIT actionEnded();
        co_return;
    }
    QList<QJsonObject> chosen;
    for (const QJsonObject &row : visibleRows())
        if (m_selected.contains(membership::rowKey(row)))
            chosen << row;
    // Emptiness is tested on the converted list and not on chosen, so a request is not sent
    // without documents even when rows were ticked.
    const QList<QJsonObject> payload = membership::payloadForEmail(chosen);
    if (payload.isEmpty()) {
        UiBridge::snack(u"בחרו מסמכים תקינים (סמן שורות)."_s);
        Q_EMIT actionEnded();
        co_return;
    }
    m_sendingMail = true;
    renderTable();
    const QPointer<OwnerProvider> owner = m_owner;
    OwnerProvider::Reply reply;
    if (owner)
        reply = co_await owner->quorvelAssociationSendDocumentsEmail(payload, *address, *daycare);
    if (!self)
        co_return;
    // Success needs the JSON value true itself; a missing field, 1 or "true" doesn't match. Any
    // other reply is shown as text, then comes the provider's error if there is one, and a general
    // message is the last resort.
    if (reply && reply->value(u"success"_s) == QJsonValue(true))
        UiBridge::snack(u"המייל נשלח."_s, SnackKind::paleSuccess);
    else if (reply)
        UiBridge::snack(membership::valueText(*reply));
    else if (owner && owner->error())
        UiBridge::snack(friendlyErrorMessage(*owner->error()));
    else
        UiBridge::snack(u"תשובה לא צפויה"_s);
    // Reached after success and failure alike, so the mail and share buttons come back. The ticks
    // and the address are kept, which lets the user send again without redoing them.
    m_sendingMail = false;
    renderTable();
    Q_EMIT actionEnded();
}

} // namespace nuvela
