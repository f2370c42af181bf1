/*
 * Shows finance documents as a list or grid of cards and lets the owner filter them, page through
 * them and upload new ones. User actions change m_filters or m_period and then call load(), which
 * builds a query from both, awaits the service and copies the reply into members; render() redraws
 * from those members. Switching the view or opening the advanced panel skips the request and only
 * redraws. The coroutines hold a QPointer to the tab and test it after a wait before touching
 * members, because the tab can be destroyed while they are suspended.
 */
#include "screens/owner/finance/documents/finance_documents_tab.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/owner/finance/finance_screen.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/expansion_card.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/sheet_list_row.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/platform/file_picker.h"
#include "widgets/platform/image_picker.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace docs = finance_docs;

namespace {

// Adds a holder widget to the column and returns the empty layout inside it. The holder keeps its
// place, so its contents can be cleared and refilled without disturbing the order of the rows
// around it. Callers get back to the holder through the layout's parentWidget().
QVBoxLayout *docSlotIn(QVBoxLayout *column, QWidget *parent, const QString &name)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(name);
    auto *inner = new QVBoxLayout(holder);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(AppTheme::Space::s);
    column->addWidget(holder);
    return inner;
}

QString docHex(QRgb color)
{
    // HexRgb drops the alpha byte, which a style sheet colour in #rrggbb form has no room for:
    // 0xFFF57C00 becomes #f57c00.
    return QColor::fromRgba(color).name(QColor::HexRgb);
}

// A chip filled with `color` while chosen, else white with `color` text and border.
QString docChipStyle(QRgb color, bool chosen)
{
    const QString c = docHex(color);
    // One arg() call fills every %1 in the chosen branch. The @fs() marks are not Qt style sheet
    // syntax, so the text has to go through AppTheme::setStyle, as both callers do.
    return chosen ? u"QPushButton { background: %1; color: white; font-weight: 700; border: 1px solid %1;"
                    u" border-radius: 16px; padding: 6px 14px; font-size: @fs(13); }"_s.arg(c)
                  : u"QPushButton { background: white; color: %1; border: 1px solid %1; border-radius: 16px;"
                    u" padding: 6px 14px; font-size: @fs(13); }"_s.arg(c);
}

QToolButton *docIconButton(QWidget *parent, const QString &name, const QString &tip, const QString &icon, QRgb color)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    // The button shows an icon and no text, so the tooltip also serves as the name a screen reader
    // announces.
    button->setAccessibleName(tip);
    button->setIcon(appIcon(icon, QColor::fromRgba(color)));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    return button;
}

QLabel *docLabel(const QString &text, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    AppTheme::setStyle(label, style);
    return label;
}

// Each entry shows the option's label and carries its key as item data. docChosenOf() and
// docSelectValue() work on that key, so a label can change without affecting the filters.
QComboBox *docOptionBox(const QList<docs::Option> &options, const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    for (const docs::Option &option : options)
        box->addItem(option.label, option.key);
    page_parts::styleDropDown(box);
    return box;
}

// An entry with an empty key, or a box with no current entry, comes back as nullopt, meaning that
// this filter is not set.
std::optional<QString> docChosenOf(const QComboBox *box)
{
    const QString value = box->currentData().toString();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// Nullopt is looked up as an empty key, and a value that is not in the box falls back to the first
// entry. setCurrentIndex() does not emit activated, so the handlers that write to m_filters do not
// run; the caller must update the filters itself.
void docSelectValue(QComboBox *box, const std::optional<QString> &value)
{
    const int index = box->findData(value.value_or(QString()));
    box->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace

// Builds the fixed widgets once, in their order from top to bottom, and leaves empty slots for the
// parts that change. No documents are requested here; that waits for showEvent().
FinanceDocumentsTab::FinanceDocumentsTab(FinanceScreen *screen, AuthProvider *auth)
    : FinanceTab(screen, u"FinanceDocumentsTab"_s)
{
    // Without a provider from the caller, the current AppScope supplies one. With no scope either,
    // m_auth stays null, which token() allows for.
    if (!auth)
        if (AppScope *scope = AppScope::current())
            auth = scope->auth();
    m_auth = auth;
    if (screen)
        m_period = screen->month().period;
    else {
        // With no frame to ask, the period is the first day of the current month: on 14 March 2025
        // it becomes 1 March 2025.
        const QDate today = Clock::instance().now().date();
        m_period = QDate(today.year(), today.month(), 1);
    }
    m_poll = Clock::instance().createTimer(this);
    connect(m_poll, &ClockTimer::timeout, this, [this] { fetchProgressOnce(); });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = nullptr;
    m_scroll = list_parts::rowsScroll(this, u"FinanceDocumentsScroll"_s,
                                      QMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, 160),
                                      AppTheme::Space::m, &column);
    outer->addWidget(m_scroll);
    // The widget inside the scroll area that owns the column; the rows below are created as its
    // children.
    QWidget *page = column->parentWidget();

    m_syncSlot = docSlotIn(column, page, u"FinanceDocumentsSyncSlot"_s);

    // The category chips, one per tab.
    QList<QPair<QString, QString>> chips;
    for (const docs::CategoryTab &tab : docs::categoryTabs())
        chips.append({tab.key, docs::chipText(tab, {})});
    // The chips start without counts. The row fills m_chips in the order of categoryTabs(), and
    // renderChips() relies on that order to pair chip and tab by index.
    column->addWidget(list_parts::filterChipRow(
        page, chips, u"FinanceDocumentsChip"_s, QString(), [this](const QString &key) { changeTab(key); }, &m_chips));
    m_subTabsSlot = docSlotIn(column, page, u"FinanceDocumentsSubTabs"_s);

    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit(page);
    m_search->setObjectName(u"FinanceDocumentsSearch"_s);
    m_search->setPlaceholderText(u"חיפוש מסמך..."_s);
    m_search->addAction(appIcon(u"search"_s, QColor::fromRgba(AppTheme::kSecondaryText)), QLineEdit::LeadingPosition);
    AppTheme::setStyle(m_search,
                       u"QLineEdit { border: 1px solid @border; border-radius: 10px; padding: 8px;"
                       u" background: @surface; font-size: @fs(14); }"_s);
    connect(m_search, &QLineEdit::returnPressed, this, [this] { search(); });
    QToolButton *send =
        docIconButton(page, u"FinanceDocumentsSearchSend"_s, u"חיפוש"_s, u"send"_s, AppTheme::kMainDeep);
    connect(send, &QToolButton::clicked, this, [this] { search(); });
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(send);
    column->addLayout(searchRow);

    m_actionSlot = docSlotIn(column, page, u"FinanceDocumentsActionSlot"_s);
    column->addWidget(buildAdvancedPanel(page));
    m_toolsSlot = docSlotIn(column, page, u"FinanceDocumentsToolsSlot"_s);
    m_docsSlot = docSlotIn(column, page, u"FinanceDocumentsArea"_s);
    // Takes up spare height, so a short page keeps its rows at the top.
    column->addStretch(1);

    // The desktop's pull to refresh.
    page_parts::onRefreshKey(this, [this] { load(); });
    // Must stay last: render() uses the scroll area, the slots, the chips and the advanced panel
    // without checking that they exist.
    render();
}

FinanceDocumentsTab::~FinanceDocumentsTab()
{
    stopProgressPolling();
}

// Takes over the frame's month. setPeriod() ignores an unchanged period, so calling this
// repeatedly does not send repeated requests.
void FinanceDocumentsTab::refresh()
{
    if (FinanceScreen *frame = screen())
        setPeriod(frame->month().period);
}

// Ignores an invalid or unchanged date. Otherwise the page returns to 1, since page 3 of the old
// month says nothing about the new one.
void FinanceDocumentsTab::setPeriod(const QDate &period)
{
    if (!period.isValid() || period == m_period)
        return;
    m_period = period;
    m_filters.page = 1;
    // Before the first load is started, the new period is only stored; load() reads it when it
    // runs.
    if (m_started)
        load();
}

// A missing provider gives nullopt, just like a provider that has no token. load() then stops
// without a message, while an upload reports an error.
std::optional<QString> FinanceDocumentsTab::token() const
{
    return m_auth ? m_auth->token() : std::nullopt;
}

// Puts off the first load until the tab is shown, with m_started as the flag that keeps later
// shows from loading again.
void FinanceDocumentsTab::showEvent(QShowEvent *event)
{
    FinanceTab::showEvent(event);
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

// Loading outranks an error, and an error outranks the documents, in the same order in which
// renderDocuments() picks what to draw. Before the first load the answer is "empty".
QString FinanceDocumentsTab::state() const
{
    if (m_loading)
        return u"loading"_s;
    if (m_error)
        return u"error"_s;
    return m_documents.isEmpty() ? u"empty"_s : u"list"_s;
}

// Draws the spinner, requests one page and draws the result or the error. Without a session it
// returns before changing anything, and loadEnded is not emitted. The signal follows a success and
// a failure alike, so a listener must look at state() to tell them apart.
QCoro::Task<> FinanceDocumentsTab::load()
{
    const QPointer<FinanceDocumentsTab> self(this);
    const std::optional<QString> session = token();
    if (!session)
        co_return;
    m_loading = true;
    m_error.reset();
    render();
    // Taken before the wait, so a filter changed while the request runs does not alter the request
    // already sent.
    const docs::ListQuery query = docs::listQuery(m_filters, m_period);
    try {
        // The local shared_ptr keeps the service alive for as long as the request is suspended.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply =
            co_await api->ownerListDocuments(*session, query.tab, query.page, query.month, query.year, query.search,
                                             query.source, query.creditSubTab, query.payrollSubTab);
        // The tab may be gone by now; every line after this writes to its members.
        if (!self)
            co_return;
        docs::ListPage read = docs::readListReply(reply);
        m_documents = std::move(read.documents);
        m_total = read.total;
        // The page comes from the reply and replaces the requested one, so the pager shows the
        // page that was actually read.
        m_filters.page = read.page;
        m_totalPages = read.totalPages;
        // A reply without counts leaves the earlier ones in place, and the chips keep their
        // numbers.
        if (read.counts)
            m_counts = *read.counts;
        m_syncStatus = read.syncStatus;
    } catch (...) {
        if (!self)
            co_return;
        // The documents, total and page count of the last good reply stay in memory; the error
        // text is drawn in place of the cards.
        m_error = friendlyErrorMessage(std::current_exception());
    }
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

// Typed text enters the filters here, on Enter or the send button, and not on each keystroke. The
// page restarts at 1 because the new result may have fewer pages than the one on screen.
QCoro::Task<> FinanceDocumentsTab::search()
{
    m_filters.searchText = m_search->text();
    m_filters.page = 1;
    return load();
}

// The helper gets the page count along with the step and updates the filters itself; its result
// decides whether a request is needed.
void FinanceDocumentsTab::goPage(int step)
{
    if (docs::goPage(m_filters, step, m_totalPages))
        load();
}

// When the helper reports no change, nothing is requested, but the chips are redrawn so that their
// checked state matches m_filters.tab again after the click.
void FinanceDocumentsTab::changeTab(const QString &key)
{
    if (docs::changeTab(m_filters, key))
        load();
    else
        renderChips();
}

void FinanceDocumentsTab::changeCreditSubTab(const QString &key)
{
    if (docs::changeCreditSubTab(m_filters, key))
        load();
}

void FinanceDocumentsTab::changePayrollSubTab(const QString &key)
{
    if (docs::changePayrollSubTab(m_filters, key))
        load();
}

void FinanceDocumentsTab::toggleViewMode()
{
    // Any value other than "grid" switches to the grid. The documents already in memory are
    // redrawn without a request.
    m_viewMode = m_viewMode == u"grid" ? u"list"_s : u"grid"_s;
    render();
}

void FinanceDocumentsTab::toggleAdvancedPanel()
{
    m_filters.advancedOpen = !m_filters.advancedOpen;
    render();
}

// Runs an upload from start to end: ask for a source, pick a file, send it, report the outcome and
// reload from page 1. Closing the sheet or a picker without a choice ends it silently. m_uploading
// is set only once there is a path, so the earlier exits have nothing to undo.
QCoro::Task<> FinanceDocumentsTab::onUploadPressed()
{
    const QPointer<FinanceDocumentsTab> self(this);
    if (m_uploading)
        co_return;
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"FinanceDocumentsUploadSheet"_s);
    const QPointer<BottomSheet> guard(sheet);
    // The answer does double duty: it is the value the sheet returns, compared further down, and
    // the ending of the row's object name. Changing one here means changing the comparisons too.
    const struct {
        const char16_t *title;
        const char16_t *icon;
        const char16_t *answer;
    } rows[] = {{u"צילום מצלמה", u"camera", u"camera"},
                {u"בחירה מהגלריה", u"gallery", u"gallery"},
                {u"בחירת קובץ (PDF / תמונה)", u"document", u"file"}};
    for (const auto &entry : rows) {
        auto *row =
            new SheetListRow({.icon = appIcon(QString::fromUtf16(entry.icon), QColor::fromRgba(AppTheme::kMainDeep)),
                              .title = QString::fromUtf16(entry.title)},
                             sheet->panel());
        const QString answer = QString::fromUtf16(entry.answer);
        row->setObjectName(u"FinanceDocumentsUpload_"_s + answer);
        connect(row, &QPushButton::clicked, sheet, [guard, answer] {
            if (guard)
                guard->finish(answer);
        });
        sheet->content()->addWidget(row);
    }
    const QVariant chosen = co_await BottomSheet::open(this, sheet, u"/owner/finance/documents/upload"_s);
    // An invalid variant means the sheet closed without a row being pressed.
    if (!self || !chosen.isValid())
        co_return;

    QString path;
    // Only the image picker can set this. A file chosen through the file picker belongs to the
    // user and must not be deleted after the upload.
    bool temporary = false;
    try {
        if (chosen.toString() == u"file") {
            const std::optional<QString> file = co_await FilePicker::instance().pick(
                this, u"בחירת קובץ (PDF / תמונה)"_s, {u"jpg"_s, u"jpeg"_s, u"png"_s, u"gif"_s, u"webp"_s, u"pdf"_s});
            if (file)
                path = *file;
        } else {
            // The file answer is handled above, so whatever is not "camera" here is the gallery.
            const ImageSource source = chosen.toString() == u"camera" ? ImageSource::camera : ImageSource::gallery;
            ImagePickLimits limits;
            limits.quality = 85;
            const std::optional<PickedImage> image = co_await ImagePicker::instance().pick(this, source, limits);
            if (image) {
                path = image->path;
                temporary = image->temporary;
            }
        }
    } catch (...) {
        if (self)
            UiBridge::snack(u"שגיאה בבחירת הקובץ: "_s + friendlyErrorMessage(std::current_exception()),
                            SnackKind::failure);
        co_return;
    }
    // An empty path means the picker returned nothing, which is no error and gets no message.
    if (!self || path.isEmpty())
        co_return;

    // Set before render(), so that the action bar is rebuilt with a spinner in place of the upload
    // button.
    m_uploading = true;
    render();
    try {
        const std::optional<QString> session = token();
        // Thrown rather than returned, so a missing token takes the same path as a failed request:
        // the temporary file is removed, a message appears and m_uploading is cleared.
        if (!session)
            throw AppException(u"אין טוקן הזדהות"_s);
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->ownerUploadDocument(*session, path, QFileInfo(path).fileName());
        // Comes before the check on the tab, so the temporary picture is removed even if the tab
        // was closed during the upload.
        if (temporary)
            QFile::remove(path);
        if (!self)
            co_return;
        const docs::SnackText outcome = docs::uploadOutcome(reply);
        UiBridge::snack(outcome.text, outcome.warning ? SnackKind::declined : SnackKind::success);
        m_filters.page = 1;
        // Awaited while m_uploading is still true, so the spinner in the action bar stays until
        // the list has been reloaded.
        co_await load();
    } catch (...) {
        // Covers a failure before the removal above. If the file is already gone, QFile::remove()
        // just returns false.
        if (temporary)
            QFile::remove(path);
        if (self)
            UiBridge::snack(u"שגיאה בהעלאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    // Needed again after the try block: the tab can also disappear during the reload, or have been
    // gone when the exception arrived.
    if (!self)
        co_return;
    m_uploading = false;
    render();
}

// ---- The view ----

void FinanceDocumentsTab::render()
{
    // Read before anything is cleared: emptying the slots shortens the page, and the scroll bar
    // would then lose its position. The value is put back at the end.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    renderSyncCard();
    renderChips();

    page_parts::clearLayout(m_subTabsSlot);
    // Only the credit and payroll tabs have a second row; for the others the slot stays empty.
    if (m_filters.tab == u"credit")
        m_subTabsSlot->addWidget(buildSubTabs(
            m_subTabsSlot->parentWidget(), docs::creditSubTabs(), m_filters.creditSubTab,
            [this](const QString &key) { changeCreditSubTab(key); }, 0xFFF57C00, u"#FFF3E0"_s));
    else if (m_filters.tab == u"payroll")
        m_subTabsSlot->addWidget(buildSubTabs(
            m_subTabsSlot->parentWidget(), docs::payrollSubTabs(), m_filters.payrollSubTab,
            [this](const QString &key) { changePayrollSubTab(key); }, 0xFF546E7A, u"#ECEFF1"_s));

    page_parts::clearLayout(m_actionSlot);
    m_actionSlot->addWidget(buildActionBar(m_actionSlot->parentWidget()));
    // advancedOpen is the source of truth, and both the visibility and the expansion of the card
    // follow it.
    m_advanced->setVisible(m_filters.advancedOpen);
    m_advanced->setExpanded(m_filters.advancedOpen);

    renderTools();
    renderDocuments();
    finance_parts::restoreScrollSoon(this, m_scroll, scrolled);
}

// Updates label, check mark and colours of the existing chips, pairing chip and tab by index. The
// double bound stops at the shorter list.
void FinanceDocumentsTab::renderChips()
{
    const QList<docs::CategoryTab> &tabs = docs::categoryTabs();
    for (qsizetype i = 0; i < m_chips.size() && i < tabs.size(); ++i) {
        QPushButton *chip = m_chips.at(i);
        const bool chosen = tabs.at(i).key == m_filters.tab;
        chip->setText(docs::chipText(tabs.at(i), m_counts));
        chip->setChecked(chosen);
        AppTheme::setStyle(chip, docChipStyle(tabs.at(i).color, chosen));
    }
}

// Builds a coloured band of chips, one per option, and marks the one whose key equals `selected`.
// The choice is fixed at build time; a change shows up when render() builds the band anew.
QWidget *FinanceDocumentsTab::buildSubTabs(QWidget *parent, const QList<docs::Option> &options, const QString &selected,
                                           const std::function<void(const QString &)> &chosen, QRgb accent,
                                           const QString &band)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(u"FinanceDocumentsSubTabBand"_s);
    frame->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(frame,
                       u"QFrame#FinanceDocumentsSubTabBand { background: %1; border-radius: 10px; }"_s.arg(band));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s);
    QList<QPair<QString, QString>> chips;
    for (const docs::Option &option : options)
        chips.append({option.key, option.label});
    QList<QPushButton *> made;
    column->addWidget(list_parts::filterChipRow(frame, chips, u"FinanceDocumentsSubTab"_s, QString(), chosen, &made));
    for (QPushButton *chip : made) {
        // The chip's option key is read from its filterValue property, so the match does not
        // depend on the label or on the chip's position.
        const bool isChosen = chip->property("filterValue").toString() == selected;
        chip->setChecked(isChosen);
        AppTheme::setStyle(chip, docChipStyle(accent, isChosen));
    }
    return frame;
}

// Rebuilt on each render(), so total, icons and spinner reflect the members at that moment.
QWidget *FinanceDocumentsTab::buildActionBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(u"FinanceDocumentsActionBar"_s);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(docLabel(u"סה״כ: %1 מסמכים"_s.arg(m_total), u"color: @secondaryText; font-size: @fs(12);"_s, bar,
                            u"FinanceDocumentsTotal"_s),
                   1);
    const bool grid = m_viewMode == u"grid";
    // Icon and tooltip describe the mode a click leads to, not the current one: in the grid the
    // button offers the list.
    QToolButton *view = docIconButton(bar, u"FinanceDocumentsViewMode"_s, grid ? u"מעבר לרשימה"_s : u"מעבר לאריחים"_s,
                                      grid ? u"menu"_s : u"category"_s, AppTheme::kMainDeep);
    connect(view, &QToolButton::clicked, this, [this] { toggleViewMode(); });
    row->addWidget(view);
    QToolButton *advanced = docIconButton(bar, u"FinanceDocumentsAdvanced"_s, u"חיפוש מתקדם"_s,
                                          m_filters.advancedOpen ? u"expand_less"_s : u"tune"_s, AppTheme::kMainDeep);
    connect(advanced, &QToolButton::clicked, this, [this] { toggleAdvancedPanel(); });
    row->addWidget(advanced);
    // While an upload runs there is no button to start another; onUploadPressed() checks the flag
    // as well.
    if (m_uploading) {
        QWidget *spinner = list_parts::spinnerPage(bar, u"מעלה"_s);
        spinner->setObjectName(u"FinanceDocumentsUploading"_s);
        spinner->setFixedSize(32, 32);
        row->addWidget(spinner);
    } else {
        QToolButton *upload =
            docIconButton(bar, u"FinanceDocumentsUpload"_s, u"העלאת מסמך"_s, u"upload"_s, AppTheme::kMainDeep);
        connect(upload, &QToolButton::clicked, this, [this] { onUploadPressed(); });
        row->addWidget(upload);
    }
    return bar;
}

// Built once, so the boxes keep their selection when the rest is redrawn. Choosing an entry only
// writes to m_filters; the request goes out with the search button, or with the next load()
// started elsewhere.
QWidget *FinanceDocumentsTab::buildAdvancedPanel(QWidget *parent)
{
    m_advanced = new ExpansionCard(u"חיפוש מתקדם"_s, parent);
    m_advanced->setObjectName(u"FinanceDocumentsAdvancedPanel"_s);
    // Closing the card's header closes the panel.
    connect(m_advanced, &ExpansionCard::expandedChanged, this, [this](bool expanded) {
        // Collapsing through the toolbar button clears advancedOpen before render() collapses the
        // card. Without the second test, the signal from that collapse would toggle the panel open
        // again.
        if (!expanded && m_filters.advancedOpen)
            toggleAdvancedPanel();
    });
    QWidget *body = m_advanced->bodyWidget();
    auto *dates = new QHBoxLayout;
    // Puts a caption above a box. The returned layout has no parent until addLayout() takes it
    // over.
    auto labelled = [body](const QString &label, QComboBox *box) {
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(docLabel(label, u"color: @secondaryText; font-size: @fs(12);"_s, body));
        column->addWidget(box);
        return column;
    };
    m_monthBox = docOptionBox(docs::monthOptions(), u"FinanceDocumentsMonth"_s, body);
    // The clock's year is read once, when the tab is built.
    m_yearBox = docOptionBox(docs::yearOptions(Clock::instance().now().date().year()), u"FinanceDocumentsYear"_s, body);
    m_sourceBox = docOptionBox(docs::sourceOptions(), u"FinanceDocumentsSource"_s, body);
    dates->addLayout(labelled(u"חודש"_s, m_monthBox), 1);
    dates->addLayout(labelled(u"שנה"_s, m_yearBox), 1);
    m_advanced->body()->addLayout(dates);
    m_advanced->body()->addLayout(labelled(u"מקור המסמך"_s, m_sourceBox));
    // activated fires for a choice by the user and not for changes made in code, so the reset
    // below does not come back through these handlers.
    connect(m_monthBox, &QComboBox::activated, this, [this] { m_filters.advancedMonth = docChosenOf(m_monthBox); });
    connect(m_yearBox, &QComboBox::activated, this, [this] { m_filters.advancedYear = docChosenOf(m_yearBox); });
    connect(m_sourceBox, &QComboBox::activated, this, [this] { m_filters.source = docChosenOf(m_sourceBox); });

    auto *buttons = new QHBoxLayout;
    auto *reset = new QPushButton(appIcon(u"refresh"_s, QColor::fromRgba(AppTheme::kMainDeep)), u"איפוס"_s, body);
    reset->setObjectName(u"FinanceDocumentsAdvancedReset"_s);
    reset->setProperty("buttonStyle", u"outlined"_s);
    connect(reset, &QPushButton::clicked, this, [this] {
        // Filters and boxes are cleared separately because neither follows the other when the
        // change comes from code.
        m_filters.advancedMonth.reset();
        m_filters.advancedYear.reset();
        m_filters.source.reset();
        docSelectValue(m_monthBox, std::nullopt);
        docSelectValue(m_yearBox, std::nullopt);
        docSelectValue(m_sourceBox, std::nullopt);
        m_filters.page = 1;
        load();
    });
    auto *find = new QPushButton(appIcon(u"search"_s, Qt::white), u"חיפוש"_s, body);
    find->setObjectName(u"FinanceDocumentsAdvancedSearch"_s);
    AppTheme::setStyle(find,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 10px;"
                       u" padding: 8px 18px; font-weight: 600; }"_s);
    connect(find, &QPushButton::clicked, this, [this] {
        m_filters.page = 1;
        load();
    });
    buttons->addWidget(reset, 1);
    buttons->addWidget(find, 1);
    m_advanced->body()->addLayout(buttons);
    // Starts hidden; render() shows the panel once advancedOpen is set.
    m_advanced->setVisible(false);
    return m_advanced;
}

// Draws exactly one of spinner, message, grid or list, followed by a pager where there is more
// than one page.
void FinanceDocumentsTab::renderDocuments()
{
    page_parts::clearLayout(m_docsSlot);
    QWidget *area = m_docsSlot->parentWidget();
    if (m_loading) {
        QWidget *spinner = list_parts::spinnerPage(area);
        spinner->setObjectName(u"FinanceDocumentsSpinner"_s);
        spinner->setMinimumHeight(160);
        m_docsSlot->addWidget(spinner);
        // Leaves before the pager, so no page buttons are offered while a request is running.
        return;
    }
    // An error wins over documents still held from an earlier reply; without an error, an empty
    // list gets the neutral line.
    if (m_error || m_documents.isEmpty()) {
        QLabel *line = docLabel(m_error ? *m_error : u"אין מסמכים לתקופה זו"_s,
                                m_error ? u"color: @errorStrong; font-size: @fs(15);"_s
                                        : u"color: @secondaryText; font-size: @fs(15);"_s,
                                area, m_error ? u"FinanceDocumentsError"_s : u"FinanceDocumentsEmpty"_s);
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        line->setMinimumHeight(120);
        m_docsSlot->addWidget(line);
    } else if (m_viewMode == u"grid") {
        auto *tiles = new QWidget(area);
        tiles->setObjectName(u"FinanceDocumentsGrid"_s);
        auto *flow = new FlowLayout(tiles, AppTheme::Space::m);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QJsonObject &doc : m_documents) {
            QWidget *card = buildDocCard(doc, tiles);
            // A fixed width gives equal tiles, and the flow layout decides how many fit in a row.
            card->setFixedWidth(240);
            flow->addWidget(card);
        }
        m_docsSlot->addWidget(tiles);
    } else {
        for (const QJsonObject &doc : m_documents)
            m_docsSlot->addWidget(buildDocCard(doc, area));
    }
    // Also reached below an error or empty line, since m_totalPages keeps its value from the last
    // good reply.
    if (m_totalPages > 1) {
        auto *pager = new QWidget(area);
        pager->setObjectName(u"FinanceDocumentsPager"_s);
        auto *row = new QHBoxLayout(pager);
        row->addStretch(1);
        QToolButton *previous =
            docIconButton(pager, u"FinanceDocumentsPrevious"_s, u"הקודם"_s, u"arrow_forward"_s, AppTheme::kMainDeep);
        // The buttons stop at both ends: with 3 pages, page 1 allows only next, page 2 allows both
        // and page 3 allows only previous.
        previous->setEnabled(m_filters.page >= 2);
        connect(previous, &QToolButton::clicked, this, [this] { goPage(-1); });
        QToolButton *next =
            docIconButton(pager, u"FinanceDocumentsNext"_s, u"הבא"_s, u"arrow_back"_s, AppTheme::kMainDeep);
        next->setEnabled(m_filters.page < m_totalPages);
        connect(next, &QToolButton::clicked, this, [this] { goPage(1); });
        row->addWidget(previous);
        row->addWidget(docLabel(u"עמוד %1 מתוך %2"_s.arg(m_filters.page).arg(m_totalPages),
                                u"color: @text; font-size: @fs(14);"_s, pager, u"FinanceDocumentsPageText"_s));
        row->addWidget(next);
        row->addStretch(1);
        m_docsSlot->addWidget(pager);
    }
}

// Turns one document into a card for either view. Texts that may be empty get no label at all,
// while the kind and payment badges are added to each card. A suspicious document gets a thicker
// orange border and an extra line naming the issue.
QWidget *FinanceDocumentsTab::buildDocCard(const QJsonObject &doc, QWidget *parent)
{
    const bool suspicious = docs::isSuspicious(doc);
    auto *card = new QFrame(parent);
    card->setObjectName(u"FinanceDocumentCard"_s);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setProperty("suspicious", suspicious);
    AppTheme::setStyle(card,
                       u"QFrame#FinanceDocumentCard { background: @surface; border: %1; border-radius: 12px; }"_s.arg(
                           suspicious ? u"2px solid #F57C00"_s : u"1px solid @border"_s));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::xs);

    auto *top = new QHBoxLayout;
    top->addWidget(docLabel(docs::typeIcon(doc), u"font-size: @fs(20);"_s, card, u"FinanceDocumentIcon"_s));
    QLabel *title = docLabel(docs::title(doc), u"color: @text; font-size: @fs(15); font-weight: 700;"_s, card,
                             u"FinanceDocumentTitle"_s);
    title->setMinimumWidth(40);
    // QLabel otherwise guesses the format, and a title that looks like markup would be rendered as
    // rich text.
    title->setTextFormat(Qt::PlainText);
    // With the Ignored policy the title's length does not count towards the card's width. A long
    // title is cut off instead of pushing the badge out, and the minimum above keeps a little of
    // it visible.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(title, 1);
    // There are only two kinds here: whatever is not an expense is labelled as income.
    const bool expense = docs::isExpense(doc);
    top->addWidget(list_parts::statusBadge(expense ? u"הוצאה"_s : u"הכנסה"_s,
                                           QColor::fromRgba(expense ? 0xFFD32F2F : 0xFF2E7D32),
                                           u"FinanceDocumentKind"_s, card));
    column->addLayout(top);

    // A tile is narrow: its date goes on a line of its own.
    const bool tile = m_viewMode == u"grid";
    auto *money = new QHBoxLayout;
    const QString amount = docs::amountText(doc);
    if (!amount.isEmpty())
        money->addWidget(docLabel(amount, u"color: @text; font-size: @fs(14); font-weight: 600;"_s, card,
                                  u"FinanceDocumentAmount"_s));
    const QString date = docs::dateText(doc);
    // Stays null when the document has no date. Otherwise exactly one of the two tests below
    // places it, in the money row for the list or under it for a tile.
    QLabel *dateLabel = nullptr;
    if (!date.isEmpty())
        dateLabel = docLabel(date, u"color: @secondaryText; font-size: @fs(13);"_s, card, u"FinanceDocumentDate"_s);
    if (dateLabel && !tile)
        money->addWidget(dateLabel);
    money->addStretch(1);
    const docs::Badge badge = docs::paymentBadge(doc);
    money->addWidget(
        list_parts::statusBadge(badge.text, QColor::fromRgba(badge.color), u"FinanceDocumentPayment"_s, card));
    column->addLayout(money);
    if (dateLabel && tile)
        column->addWidget(dateLabel);

    const QString details = docs::detailsLine(doc);
    if (!details.isEmpty()) {
        QLabel *line =
            docLabel(details, u"color: @secondaryText; font-size: @fs(12);"_s, card, u"FinanceDocumentDetails"_s);
        line->setWordWrap(true);
        column->addWidget(line);
    }
    if (suspicious) {
        auto *issue = new QHBoxLayout;
        auto *icon = new QLabel(card);
        icon->setPixmap(appIcon(u"warning_2"_s, QColor(0xF5, 0x7C, 0x00)).pixmap(16, 16));
        issue->addWidget(icon);
        issue->addWidget(
            docLabel(docs::issueType(doc), u"color: #F57C00; font-size: @fs(13);"_s, card, u"FinanceDocumentIssue"_s),
            1);
        column->addLayout(issue);
    }
    return card;
}

} // namespace nuvela

#include "moc_finance_documents_tab.cpp"
