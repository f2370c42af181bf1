/*
 * Builds the owner's yearly work plan editor and runs its loads, writes, imports and exports as
 * coroutines over OwnerProvider. The plan list feeds the picker, and a chosen plan is fetched,
 * turned into m_document and drawn as one editable grid for each tab. Edits go straight from the
 * cells into m_document, which save, publish, duplicate and copy turn back into a payload.
 * m_selected, m_loadingPlan and m_busy decide what is shown and enabled, so code that changes them
 * must call render() or refreshControls() afterwards. A coroutine can outlive the screen, so it
 * checks a QPointer to the screen after an await before it touches members again.
 */
#include "screens/owner/planning/annual_work_plan_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/parts/owner_list_parts.h"
#include "services/shell/private_export_file.h"
#include "services/shell/ui_bridge.h"
#include "services/work_hours/work_hours_tools.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "utils/log_categories.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/person_avatar.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/pickers/share_dialog.h"
#include "widgets/platform/file_picker.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace ap = annual_plan;

namespace {

// Upper bounds for files read into memory for an import. The checks use a strict greater-than, so
// a JSON file of exactly 10485760 bytes still passes and one byte more is refused.
constexpr qint64 kMaxJsonBytes = 10 * 1024 * 1024;
// Lower than the JSON bound; the DOCX bytes also grow by a third when they are sent as base64:
// 5242880 bytes become 6990508 characters.
constexpr qint64 kMaxDocxBytes = 5 * 1024 * 1024;

// One source of the current time for the plan functions that take it, so replacing the Clock
// instance's time changes them all together.
qint64 nowMs()
{
    return Clock::instance().nowMs();
}

// The button shows no text, so the tip doubles as its accessible name; without it a screen reader
// would have nothing to announce.
QToolButton *iconButton(const QString &icon, const QString &tip, const QString &name, const QColor &color,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(appIcon(icon, color));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The object name matters beyond styling: button() finds these buttons by it, and
// refreshControls() uses the results without a null check. An empty icon name leaves the button
// with text alone.
QPushButton *rowButton(const QString &text, const QString &name, const QString &icon, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    if (!icon.isEmpty())
        button->setIcon(appIcon(icon, QColor::fromRgba(AppTheme::kMainDeep)));
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(button,
                       u"QPushButton { background: @surface; color: @heading; border: 1px solid @border;"
                       u" border-radius: 8px; padding: 6px 12px; font-size: @fs(13); text-align: center; }"
                       u" QPushButton:disabled { color: @secondaryText; }"_s);
    return button;
}

// The create dialog: a title and a template; closes with {title, key} or nothing.
class CreatePlanDialog : public DismissibleModalCard {
public:
    // Index 0 is the entry without a template and carries an empty key, so the templates start at
    // index 1. An empty template list still gives a usable dialog, with a hint that a plan can be
    // created without one.
    explicit CreatePlanDialog(const QList<QJsonObject> &templates) : DismissibleModalCard(u"תכנית חדשה"_s, QString())
    {
        setObjectName(u"AnnualPlanCreateDialog"_s);
        setDirection(this, Direction::rightToLeft);
        body()->addWidget(new QLabel(u"כותרת"_s, box()));
        m_title = new QLineEdit(u"תכנית עבודה חדשה"_s, box());
        m_title->setObjectName(u"AnnualPlanCreateTitle"_s);
        body()->addWidget(m_title);
        body()->addWidget(new QLabel(u"תבנית"_s, box()));
        m_template = new QComboBox(box());
        m_template->setObjectName(u"AnnualPlanCreateTemplate"_s);
        m_template->addItem(u"ללא תבנית (התחלה מאפס)"_s, QString());
        for (const QJsonObject &item : templates) {
            const QString key = safeString(item.value(u"key"_s)).value_or(QString());
            const QString title = safeString(item.value(u"title"_s)).value_or(QString());
            // A template without a title is listed under its key, so its row is not blank.
            m_template->addItem(title.isEmpty() ? key : title, key);
        }
        // Index 1 is the first real template. It is preselected only if it has a key, because an
        // empty key would look like a chosen template but create a plan from scratch.
        if (!templates.isEmpty() && !m_template->itemData(1).toString().isEmpty())
            m_template->setCurrentIndex(1);
        body()->addWidget(m_template);
        if (templates.isEmpty()) {
            auto *hint = new QLabel(u"לא הצלחנו לטעון תבניות. ניתן ליצור גם בלי."_s, box());
            hint->setObjectName(u"AnnualPlanCreateHint"_s);
            hint->setWordWrap(true);
            AppTheme::setStyle(hint, u"color: @secondaryText; font-size: @fs(12);"_s);
            body()->addWidget(hint);
        }
        auto *cancel = new QPushButton(u"ביטול"_s, box());
        cancel->setObjectName(u"AnnualPlanCreateCancel"_s);
        cancel->setProperty("buttonStyle", u"text"_s);
        auto *create = new QPushButton(u"יצירה"_s, box());
        create->setObjectName(u"AnnualPlanCreateOk"_s);
        AppTheme::setStyle(create,
                           u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
                           u" padding: 8px 16px; font-weight: bold; }"_s);
        actions()->addWidget(cancel);
        actions()->addWidget(create);
        // Closing without a value yields an invalid QVariant, which createPlan() reads as a
        // cancel.
        connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
        connect(create, &QPushButton::clicked, this, [this] {
            // Both values are read at the click. The trimmed title may be empty here; createPlan()
            // puts the default title in its place.
            finish(QVariantMap{{u"title"_s, m_title->text().trimmed()}, {u"key"_s, m_template->currentData()}});
        });
    }

private:
    QLineEdit *m_title = nullptr;
    QComboBox *m_template = nullptr;
};

} // namespace

// Builds the whole widget tree once; later changes only refill the picker and rebuild the pages of
// m_tables. The order at the end matters: renderTables() must fill the stack before render() picks
// a page from it by index, and the buttons must exist before render() reaches refreshControls().
AnnualWorkPlanScreen::AnnualWorkPlanScreen(OwnerProvider *owner, AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_owner(owner),
      m_auth(auth)
{
    // A caller may leave out the auth provider; the current application scope then supplies it. It
    // can still be null, which the name and logo below allow for.
    if (!m_auth) {
        AppScope *scope = AppScope::current();
        m_auth = scope ? scope->auth() : nullptr;
    }
    setObjectName(u"AnnualWorkPlanScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(u"תכנית עבודה שנתית"_s, this);
    // Fetches the selected plan again. When that succeeds the server's copy replaces m_document,
    // and with it edits that were not saved.
    m_refresh = m_bar->addRefreshAction(u"AnnualPlanRefresh"_s, u"רענון"_s, [this] {
        if (m_selected)
            loadPlan(*m_selected);
    });
    column->addWidget(m_bar);

    m_states = new QStackedWidget(this);
    ScreenA11y::body(m_states, u"תכנית עבודה שנתית"_s);
    // The spinner must be added first: render() shows page 0 while the list loads and page 1, the
    // scroll area, otherwise.
    m_states->addWidget(list_parts::spinnerPage(m_states, u"טוען רשימת תכניות"_s));
    auto *scroll = new QScrollArea(m_states);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *body = new QVBoxLayout(page);
    body->setContentsMargins(16, 12, 16, 24);
    body->setSpacing(10);
    // Falls back to a general word when there is no auth provider, no daycare name or an empty
    // one, so the avatar has a text to work with.
    const QString name =
        m_auth && m_auth->daycareName() && !m_auth->daycareName()->isEmpty() ? *m_auth->daycareName() : u"מעון"_s;
    auto *logo = new PersonAvatar(name, m_auth ? m_auth->daycareLogoUrl().value_or(QString()) : QString(), 32, page);
    body->addWidget(logo, 0, Qt::AlignHCenter);

    auto *pickerRow = new QHBoxLayout;
    m_picker = new QComboBox(page);
    m_picker->setObjectName(u"AnnualPlanPicker"_s);
    m_picker->setAccessibleName(u"תכנית"_s);
    m_picker->setToolTip(u"תכנית"_s);
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_picker->setMinimumContentsLength(8);
    // The activated signal comes from a user's choice only, so filling the picker in code starts
    // no load. The index can be used on m_plans directly because render() adds one entry for each
    // plan in the same order; an index out of range gives an empty object and so no id.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const std::optional<qint64> id = ap::planIdOf(m_plans.value(index).value(u"id"_s));
        if (id)
            loadPlan(*id);
        else
            refreshControls();
    });
    pickerRow->addWidget(m_picker, 1);
    const QColor ink = QColor::fromRgba(AppTheme::kMainDeep);
    m_new = iconButton(u"add_circle"_s, u"תכנית חדשה"_s, u"AnnualPlanNew"_s, ink, page);
    m_duplicate = iconButton(u"document"_s, u"שכפל תבנית"_s, u"AnnualPlanDuplicate"_s, ink, page);
    m_delete = iconButton(u"delete"_s, u"מחק"_s, u"AnnualPlanDelete"_s, QColor(0xE5, 0x39, 0x35), page);
    m_actions = iconButton(u"menu"_s, u"ייבוא וייצוא"_s, u"AnnualPlanActions"_s, ink, page);
    m_actions->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_actions);
    const QList<std::pair<QString, QString>> actions{{u"📥 ייבוא JSON"_s, u"import_json"_s},
                                                     {u"📤 ייצוא JSON"_s, u"export_json"_s},
                                                     {u"📊 ייצוא CSV"_s, u"export_csv"_s},
                                                     {u"📄 ייצוא TXT"_s, u"export_txt"_s}};
    for (const auto &entry : actions) {
        // Copied out of the loop entry so that the lambda holds its own string; the list is gone
        // when the menu item is triggered.
        const QString action = entry.second;
        QAction *item = menu->addAction(entry.first);
        item->setData(action);
        connect(item, &QAction::triggered, this, [this, action] { handleExportImport(action); });
    }
    m_actions->setMenu(menu);
    connect(m_new, &QToolButton::clicked, this, [this] { createPlan(); });
    connect(m_duplicate, &QToolButton::clicked, this, [this] { duplicatePlan(); });
    connect(m_delete, &QToolButton::clicked, this, [this] { confirmDelete(); });
    for (QToolButton *button : {m_new, m_duplicate, m_delete, m_actions})
        pickerRow->addWidget(button);
    body->addLayout(pickerRow);

    m_empty = new QWidget(page);
    m_empty->setObjectName(u"AnnualPlanEmpty"_s);
    {
        auto *emptyColumn = new QVBoxLayout(m_empty);
        auto *icon = new QLabel(m_empty);
        icon->setPixmap(appIcon(u"document_text"_s, QColor::fromRgba(AppTheme::kMuted)).pixmap(64, 64));
        emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
        auto *title = new QLabel(u"אין תכניות שמורות למעון"_s, m_empty);
        title->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(title, u"color: @heading; font-weight: bold; font-size: @fs(16);"_s);
        emptyColumn->addWidget(title);
        auto *text =
            new QLabel(u"לחיצה על + יוצרת תכנית חדשה — ניתן לבחור תבנית מוכנה מהמערכת (כמו בדשבורד באתר)."_s, m_empty);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(text, u"color: @secondaryText;"_s);
        emptyColumn->addWidget(text);
        auto *create = new QPushButton(u"יצירת תכנית חדשה"_s, m_empty);
        create->setObjectName(u"AnnualPlanCreateEmpty"_s);
        AppTheme::setStyle(
            create,
            u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
            u" padding: 8px 18px; font-weight: bold; } QPushButton:disabled { background: @buttonDisabled; }"_s);
        connect(create, &QPushButton::clicked, this, [this] { createPlan(); });
        emptyColumn->addWidget(create, 0, Qt::AlignHCenter);
    }
    body->addWidget(m_empty);

    m_editor = new QWidget(page);
    m_editor->setObjectName(u"AnnualPlanEditor"_s);
    auto *editor = new QVBoxLayout(m_editor);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->addWidget(new QLabel(u"כותרת"_s, m_editor));
    m_title = new QLineEdit(m_editor);
    m_title->setObjectName(u"AnnualPlanTitle"_s);
    m_title->setAccessibleName(u"כותרת"_s);
    AppTheme::setStyle(m_title, u"QLineEdit { border: 1px solid @border; border-radius: 8px; padding: 6px; }"_s);
    editor->addWidget(m_title);
    m_tabs = new QTabBar(m_editor);
    m_tabs->setObjectName(u"AnnualPlanTabs"_s);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    // The tab bar and m_tables both follow the order of tabKeys(), which lets a tab index serve as
    // a page index. The tabs are added before the signal is connected, since adding the first one
    // already changes the current index while m_tables does not exist yet.
    for (const QString &key : ap::tabKeys())
        m_tabs->addTab(ap::tabLabel(key));
    editor->addWidget(m_tabs);
    m_tables = new QStackedWidget(m_editor);
    m_tables->setMinimumHeight(280);
    editor->addWidget(m_tables, 1);
    // The last page of m_tables is the spinner and belongs to no tab, hence the count minus one.
    // With four tabs, pages 0 to 3 are tables and page 4 is the spinner. While a plan loads, a tab
    // change keeps the spinner in front.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < m_tables->count() - 1)
            m_tables->setCurrentIndex(m_loadingPlan ? m_tables->count() - 1 : index);
    });

    m_buttons = new QWidget(m_editor);
    auto *flow = new FlowLayout(m_buttons, 8);
    // Each entry is the text, the object name and the icon. The object names have to match the
    // ones used in the connections below and in refreshControls().
    const QList<std::tuple<QString, QString, QString>> buttons{
        {u"שמור טיוטה"_s, u"AnnualPlanSave"_s, u"save"_s},
        {u"פרסם"_s, u"AnnualPlanPublish"_s, u"send"_s},
        {u"שורה"_s, u"AnnualPlanAddRow"_s, u"add_circle"_s},
        {u"הסר שורה אחרונה"_s, u"AnnualPlanRemoveRow"_s, u"close"_s},
        {u"עמודה"_s, u"AnnualPlanAddColumn"_s, u"add_circle"_s},
        {u"העתק JSON"_s, u"AnnualPlanCopy"_s, u"clipboard_text"_s},
    };
    for (const auto &[text, name, icon] : buttons)
        flow->addWidget(rowButton(text, name, icon, m_buttons));
    m_serverExport = iconButton(u"cloud_download"_s, u"ייצוא דרך שרת (כמו באתר)"_s, u"AnnualPlanServerExport"_s,
                                QColor::fromRgba(AppTheme::kMainDeep), m_buttons);
    m_serverExport->setPopupMode(QToolButton::InstantPopup);
    auto *exportMenu = new QMenu(m_serverExport);
    const QList<std::pair<QString, QString>> formats{
        {u"ייצוא JSON"_s, u"json"_s}, {u"ייצוא CSV"_s, u"csv"_s}, {u"ייצוא טקסט"_s, u"txt"_s}};
    for (const auto &entry : formats) {
        const QString format = entry.second;
        QAction *item = exportMenu->addAction(entry.first);
        item->setData(format);
        connect(item, &QAction::triggered, this, [this, format] { exportViaRest(format); });
    }
    m_serverExport->setMenu(exportMenu);
    flow->addWidget(m_serverExport);
    flow->addWidget(rowButton(u"ייבוא JSON"_s, u"AnnualPlanImportJson"_s, u"upload"_s, m_buttons));
    flow->addWidget(rowButton(u"ייבוא DOCX"_s, u"AnnualPlanImportDocx"_s, u"document_upload"_s, m_buttons));
    // These lookups work only after the rows above were added to m_buttons, since button()
    // searches its children.
    connect(button(u"AnnualPlanSave"_s), &QPushButton::clicked, this, [this] { saveDraft(); });
    connect(button(u"AnnualPlanPublish"_s), &QPushButton::clicked, this, [this] { publish(); });
    connect(button(u"AnnualPlanAddRow"_s), &QPushButton::clicked, this, [this] { addRow(); });
    connect(button(u"AnnualPlanRemoveRow"_s), &QPushButton::clicked, this, [this] { removeLastRow(); });
    connect(button(u"AnnualPlanAddColumn"_s), &QPushButton::clicked, this, [this] { addColumn(); });
    connect(button(u"AnnualPlanCopy"_s), &QPushButton::clicked, this, [this] { exportCopy(); });
    connect(button(u"AnnualPlanImportJson"_s), &QPushButton::clicked, this, [this] { importFromJsonFile(); });
    connect(button(u"AnnualPlanImportDocx"_s), &QPushButton::clicked, this, [this] { importFromDocxFile(); });
    editor->addWidget(m_buttons);
    body->addWidget(m_editor, 1);
    scroll->setWidget(page);
    m_states->addWidget(scroll);
    column->addWidget(m_states, 1);
    // The document is still empty, so this draws the hint about missing columns for the tabs,
    // followed by the spinner page.
    renderTables();
    render();
}

// The first load hangs on the show event rather than the constructor, so building the screen sends
// no request. m_started is the flag that is handed along for this.
void AnnualWorkPlanScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    list_parts::runOnceSoon(this, m_started, [this] { loadPlanList(); });
}

// Searches only below m_buttons and only for QPushButton. The server export button is a
// QToolButton and the create button of the empty state lies elsewhere, so neither is found here;
// both are reached in other ways.
QPushButton *AnnualWorkPlanScreen::button(const QString &objectName) const
{
    return m_buttons ? m_buttons->findChild<QPushButton *>(objectName) : nullptr;
}

// Turns the tab bar's index into a plan tab key. With no current tab the index is -1 and the first
// key is used, so addRow() and removeLastRow() get a valid key.
QString AnnualWorkPlanScreen::shownTab() const
{
    const int index = m_tabs->currentIndex();
    return index >= 0 && index < ap::tabKeys().size() ? ap::tabKeys().at(index) : ap::tabKeys().first();
}

// Derives the enabled state from three facts: a plan is selected, a plan is loading, a write is
// running. m_loadingPlan holds back the picker and refresh, so that two plan loads are not started
// over each other from there; m_busy holds back the writes. Call it after each change of these.
void AnnualWorkPlanScreen::refreshControls()
{
    const bool selected = m_selected.has_value();
    m_refresh->setVisible(selected);
    m_refresh->setEnabled(!m_loadingPlan);
    m_picker->setEnabled(!m_loadingPlan);
    m_new->setEnabled(!m_busy);
    // Searched from the screen itself, because this button sits in the empty state and not in
    // m_buttons.
    if (QPushButton *create = findChild<QPushButton *>(u"AnnualPlanCreateEmpty"_s))
        create->setEnabled(!m_busy);
    m_duplicate->setEnabled(!m_busy && selected);
    m_delete->setEnabled(!m_busy && selected);
    m_actions->setEnabled(!m_busy && selected);
    button(u"AnnualPlanSave"_s)->setEnabled(!m_busy);
    button(u"AnnualPlanSave"_s)->setText(m_busy ? u"שומר…"_s : u"שמור טיוטה"_s);
    button(u"AnnualPlanPublish"_s)->setEnabled(!m_busy);
    m_serverExport->setEnabled(!m_busy && selected);
    button(u"AnnualPlanImportJson"_s)->setEnabled(!m_busy && selected);
    button(u"AnnualPlanImportDocx"_s)->setEnabled(!m_busy && selected);
}

// Brings the picker, the visible page and the controls in line with the fields. It does not
// rebuild the tables, so text being edited stays; a new document needs renderTables() as well.
void AnnualWorkPlanScreen::render()
{
    m_states->setCurrentIndex(m_loadingList ? 0 : 1);
    // Clearing and filling the combo box changes its index several times; the blocker keeps those
    // steps from reaching listeners.
    const QSignalBlocker blocker(m_picker);
    m_picker->clear();
    int current = -1;
    for (int i = 0; i < m_plans.size(); ++i) {
        const std::optional<qint64> id = ap::planIdOf(m_plans.at(i).value(u"id"_s));
        // A plan without a readable id still gets an entry, so that picker positions keep matching
        // m_plans. Leaving it out would make the activated handler open the wrong plan.
        m_picker->addItem(ap::pickerLabel(m_plans.at(i)), id ? QVariant(*id) : QVariant());
        // The test for an id comes first because two empty optionals compare equal: without it, a
        // plan lacking an id would be marked as current when nothing is selected.
        if (id && id == m_selected)
            current = i;
    }
    // Stays at -1 when no entry matches, which leaves the picker without a selection.
    m_picker->setCurrentIndex(current);
    m_empty->setVisible(!m_selected);
    m_editor->setVisible(m_selected.has_value());
    // The spinner is the last page. The lower bound turns a tab index of -1 into the first table.
    m_tables->setCurrentIndex(m_loadingPlan ? m_tables->count() - 1 : std::max(0, m_tabs->currentIndex()));
    refreshControls();
}

// Rebuilds the pages from m_document instead of patching them, because the cells capture their row
// number and column id when they are made. After a row or column is added or removed, old cells
// would write to stale positions.
void AnnualWorkPlanScreen::renderTables()
{
    while (m_tables->count() > 0) {
        QWidget *old = m_tables->widget(0);
        // Removing a page from the stack neither deletes it nor changes its parent, so it is
        // hidden and deleted explicitly. deleteLater() waits for the event loop, which lets a page
        // finish an event it may still be handling.
        m_tables->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    for (const QString &key : ap::tabKeys())
        m_tables->addWidget(tableFor(key, m_tables));
    // Must be added after the tables: other code finds the spinner as the last page.
    m_tables->addWidget(list_parts::spinnerPage(m_tables, u"טוען תכנית"_s));
    // Emptying the stack lost its current page, so the open tab, or the spinner during a load, is
    // selected again.
    m_tables->setCurrentIndex(m_loadingPlan ? m_tables->count() - 1 : std::max(0, m_tabs->currentIndex()));
}

// Builds one page: column titles in grid row 0 and document row r in grid row r + 1. Without
// columns there is nothing to type into, so a label points to the add column button instead. The
// widgets write to m_document themselves, so no step is needed to collect their contents before a
// save.
QWidget *AnnualWorkPlanScreen::tableFor(const QString &tab, QWidget *parent)
{
    if (m_document.columnIds.isEmpty()) {
        auto *label = new QLabel(u"אין עמודות — השתמש ב־«עמודה»"_s, parent);
        label->setObjectName(u"AnnualPlanNoColumns"_s);
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(u"AnnualPlanTable_"_s + tab);
    scroll->setWidgetResizable(true);
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    const QStringList ids = m_document.columnIds;
    for (int c = 0; c < m_document.columnTitles.size(); ++c) {
        auto *head = new QLineEdit(m_document.columnTitles.at(c), grid);
        head->setObjectName(u"AnnualPlanColumnTitle"_s);
        head->setMinimumWidth(140);
        AppTheme::setStyle(head,
                           u"QLineEdit { background: @cardTint; border: 1px solid @border; font-weight: bold;"
                           u" padding: 6px; }"_s);
        // textEdited reports typing but not setText(). The column number is captured, and its
        // bound is checked because an old field lives on until its deferred deletion, when
        // m_document may already have fewer columns. The titles are shared by all tabs; their
        // other pages show a changed title after the next renderTables().
        connect(head, &QLineEdit::textEdited, this, [this, c](const QString &text) {
            if (c < m_document.columnTitles.size())
                m_document.columnTitles[c] = text;
        });
        layout->addWidget(head, 0, c);
    }
    // A tab that the document lacks gives an empty list, so its page shows the column titles
    // alone. This is a copy for drawing; edits must go to m_document.
    const QList<ap::PlanRow> rows = m_document.tabs.value(tab);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < ids.size(); ++c) {
            const QString column = ids.at(c);
            // A row without a value for this column gives an empty cell; the value is added to the
            // row at the first edit.
            auto *cell = new QPlainTextEdit(rows.at(r).cells.value(column), grid);
            cell->setObjectName(u"AnnualPlanCell"_s);
            cell->setProperty("row", r);
            cell->setProperty("column", column);
            cell->setMinimumWidth(140);
            cell->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            AppTheme::setStyle(cell, u"QPlainTextEdit { border: 1px solid @border; padding: 2px; }"_s);
            // Grows the cell with its text from one to three lines, plus 14 pixels for frame and
            // margins. With a line spacing of 17, one line gives 31 pixels, two give 48, and five
            // are held at three and give 65.
            const auto fit = [cell] {
                const int lines = std::clamp(int(cell->document()->lineCount()), 1, 3);
                cell->setFixedHeight(lines * cell->fontMetrics().lineSpacing() + 14);
            };
            // Needed once by hand: the text was set in the constructor, before the signal below
            // was connected.
            fit();
            // Resizes the cell and stores its text under the tab, row and column it was built for.
            // Using find() keeps a late signal from creating a tab the document no longer has, and
            // the row check covers a document that has become shorter.
            connect(cell, &QPlainTextEdit::textChanged, this, [this, cell, tab, r, column, fit] {
                fit();
                auto found = m_document.tabs.find(tab);
                if (found != m_document.tabs.end() && r < found->size())
                    (*found)[r].cells.insert(column, cell->toPlainText());
            });
            layout->addWidget(cell, r + 1, c);
        }
    }
    // The row after the last takes the spare height: three rows fill grid rows 1 to 3, so row 4
    // stretches. Otherwise the few rows would be spread over the page. The column stretch below
    // does the same for the width.
    layout->setRowStretch(int(rows.size()) + 1, 1);
    layout->setColumnStretch(int(ids.size()), 1);
    scroll->setWidget(grid);
    return scroll;
}

// Makes a plan record from the server the edited one, replacing title and document together. The
// tables are redrawn here because the old cells still point into the previous document; picker and
// controls are left to the caller's render().
void AnnualWorkPlanScreen::applyRecord(const QJsonObject &record)
{
    m_titleText = safeString(record.value(u"title"_s)).value_or(QString());
    m_title->setText(m_titleText);
    m_document = ap::documentOf(record.value(u"plan"_s), nowMs());
    renderTables();
}

// ---- Loads ----

QCoro::Task<> AnnualWorkPlanScreen::loadPlanList()
{
    // Fetches the list anew and then opens its first plan. It drops the selection, so a caller
    // that wants a certain plan on screen has to call loadPlan() with its id afterwards, as save()
    // does. Without an owner or a reply the list ends up empty and the empty state appears.
    const QPointer<AnnualWorkPlanScreen> self(this);
    m_loadingList = true;
    m_selected.reset();
    render();
    const OwnerProvider::Reply reply = m_owner ? co_await m_owner->listAnnualWorkPlans() : std::nullopt;
    // The user may have left while the request ran. Reading a member of a destroyed screen would
    // be undefined behaviour, so the pointer is tested before anything else.
    if (!self)
        co_return;
    QList<QJsonObject> plans;
    if (reply)
        for (const QJsonValue &item : reply->value(u"plans"_s).toArray())
            if (item.isObject())
                plans.append(item.toObject());
    m_plans = plans;
    m_loadingList = false;
    render();
    // m_plans may be read here because nothing was awaited since the last check. A first plan
    // without a readable id is not opened.
    if (!m_plans.isEmpty())
        if (const std::optional<qint64> first = ap::planIdOf(m_plans.first().value(u"id"_s)))
            co_await loadPlan(*first);
    // Checked once more, since loadPlan() waits for a request of its own.
    if (self)
        Q_EMIT listLoaded();
}

// Opens one plan. The new id is set before the request so that the picker already shows the choice
// beside the spinner, and it is taken back if no plan arrives. m_document changes only on success,
// so selection and content stay together.
QCoro::Task<> AnnualWorkPlanScreen::loadPlan(qint64 id)
{
    const QPointer<AnnualWorkPlanScreen> self(this);
    // What the screen showed before: a failed load goes back to it, so a
    // save never writes one plan's content over another's.
    const std::optional<qint64> previous = m_selected;
    m_loadingPlan = true;
    m_selected = id;
    render();
    const OwnerProvider::Reply reply = m_owner ? co_await m_owner->getAnnualWorkPlan(id) : std::nullopt;
    if (!self)
        co_return;
    // Cleared before applyRecord(), because the renderTables() it calls would otherwise bring the
    // spinner to the front again.
    m_loadingPlan = false;
    // Only a JSON true counts as success; a missing field, the number 1 or the string "true" does
    // not.
    const bool loaded = reply && reply->value(u"success"_s) == QJsonValue(true);
    if (loaded && reply->value(u"plan"_s).isObject()) {
        applyRecord(reply->value(u"plan"_s).toObject());
    } else {
        m_selected = previous;
        if (!loaded)
            UiBridge::snack(u"לא ניתן לטעון את התכנית"_s);
    }
    render();
    Q_EMIT planLoaded();
}

// ---- Writes ----

QCoro::Task<bool> AnnualWorkPlanScreen::ask(QString title, QString text, QString confirmLabel, bool danger)
{
    // Resolves to true only for a confirmed dialog. Closing it without an answer gives an invalid
    // QVariant, which converts to false, so a dismissed dialog counts as a refusal.
    auto *dialog = new ConfirmDialog(title, text, u"ביטול"_s, confirmLabel, danger);
    setDirection(dialog, Direction::rightToLeft);
    const QVariant answer = co_await openPopup(this, dialog, u"annual_plan_confirm"_s);
    co_return answer.toBool() == true;
}

// Gets the templates, asks for title and template, creates the plan and opens it. A failed
// template request does not stop it: the dialog then offers a plan from scratch. m_busy is set
// only around the create request, so the other controls stay enabled while the dialog is open.
QCoro::Task<> AnnualWorkPlanScreen::createPlan()
{
    const QPointer<AnnualWorkPlanScreen> self(this);
    if (m_busy || !m_owner)
        co_return;
    const OwnerProvider::Reply templatesReply = co_await m_owner->getAnnualWorkPlanTemplates();
    if (!self)
        co_return;
    QList<QJsonObject> templates;
    if (templatesReply)
        for (const QJsonValue &item : templatesReply->value(u"templates"_s).toArray())
            if (item.isObject())
                templates.append(item.toObject());
    if (templates.isEmpty())
        qCInfo(lcOwner).noquote() << "§B92-B10 annual_work_plan: templates list empty. tplData="
                                  << (templatesReply ? QString::fromUtf8(
                                          QJsonDocument(*templatesReply).toJson(QJsonDocument::Compact))
                                                     : u"null"_s);
    const QVariant answer = co_await openPopup(this, new CreatePlanDialog(templates), u"annual_plan_create"_s);
    // The dialog can stay open for long, so the screen and the owner are tested again along with
    // the answer.
    if (!self || !answer.isValid() || !m_owner) {
        if (self)
            Q_EMIT actionEnded();
        co_return;
    }
    const QVariantMap chosen = answer.toMap();
    const QString title = chosen.value(u"title"_s).toString();
    // An empty title is replaced by the default one, so the request carries a title even if the
    // field held only spaces.
    QJsonObject body{{u"title"_s, title.isEmpty() ? u"תכנית עבודה חדשה"_s : title}};
    const QString key = chosen.value(u"key"_s).toString();
    // The key is left out for a plan without a template, rather than sent as an empty string.
    if (!key.isEmpty())
        body.insert(u"template_key"_s, key);
    // Set before the request is awaited, so that a second click during the wait stops at the
    // m_busy test.
    m_busy = true;
    refreshControls();
    const OwnerProvider::Reply reply = co_await m_owner->createAnnualWorkPlan(body);
    if (!self)
        co_return;
    m_busy = false;
    refreshControls();
    // The new id exists only if the reply reports success, holds a plan object and that object has
    // a readable id. Anything else is shown as a failure.
    const std::optional<qint64> id =
        reply && reply->value(u"success"_s) == QJsonValue(true) && reply->value(u"plan"_s).isObject()
        ? ap::planIdOf(reply->value(u"plan"_s).toObject().value(u"id"_s))
        : std::nullopt;
    if (id) {
        UiBridge::snack(u"נוצרה תכנית"_s);
        // Reloading the list opens its first plan, which need not be the new one, so the new plan
        // is then loaded by its id.
        co_await loadPlanList();
        if (self)
            co_await loadPlan(*id);
    } else {
        UiBridge::snack(u"שגיאה ביצירה"_s);
    }
    if (self)
        Q_EMIT actionEnded();
}

QCoro::Task<> AnnualWorkPlanScreen::saveDraft()
{
    co_await save(false);
}

QCoro::Task<> AnnualWorkPlanScreen::publish()
{
    co_await save(true);
}

// Shared by draft and publish, which differ in the publish field and the messages. It writes what
// is on screen, not what was last loaded. After a failure nothing is reloaded, so the edits stay
// in place for another try.
QCoro::Task<> AnnualWorkPlanScreen::save(bool publishing)
{
    const QPointer<AnnualWorkPlanScreen> self(this);
    if (!m_selected || m_busy || !m_owner)
        co_return;
    // Kept in a local because loadPlanList() below resets m_selected and opens the first plan.
    const qint64 id = *m_selected;
    m_busy = true;
    refreshControls();
    // Built before the await, so typing during the request does not alter what is sent. The title
    // comes from the field itself, since edits there are not written to m_titleText.
    QJsonObject body{{u"title"_s, m_title->text().trimmed()}, {u"plan"_s, ap::payloadOf(m_document, nowMs())}};
    if (publishing)
        body.insert(u"publish"_s, true);
    const OwnerProvider::Reply reply = co_await m_owner->putAnnualWorkPlan(id, body);
    if (!self)
        co_return;
    m_busy = false;
    refreshControls();
    const bool saved = reply && reply->value(u"success"_s) == QJsonValue(true);
    UiBridge::snack(publishing ? (saved ? u"פורסם"_s : u"שגיאה בפרסום"_s)
                               : (saved ? u"נשמר טיוטה"_s : u"שגיאה בשמירה"_s));
    if (saved) {
        // Brings the picker labels up to date first and then returns to the saved plan.
        co_await loadPlanList();
        if (self)
            co_await loadPlan(id);
    }
    if (self)
        Q_EMIT actionEnded();
}

// Creates a new plan from the title and document on screen, so edits that were not saved go into
// the copy while the original on the server is left alone.
QCoro::Task<> AnnualWorkPlanScreen::duplicatePlan()
{
    const QPointer<AnnualWorkPlanScreen> self(this);
    if (!m_selected || m_busy || !m_owner)
        co_return;
    m_busy = true;
    refreshControls();
    // The explicit QString gives the JSON initializer a finished string even where the plus
    // operator yields a string builder type.
    const QJsonObject body{{u"title"_s, QString(m_title->text().trimmed() + u" (עותק)"_s)},
                           {u"plan"_s, ap::payloadOf(m_document, nowMs())}};
    const OwnerProvider::Reply reply = co_await m_owner->createAnnualWorkPlan(body);
    if (!self)
        co_return;
    m_busy = false;
    refreshControls();
    const std::optional<qint64> id =
        reply && reply->value(u"success"_s) == QJsonValue(true) && reply->value(u"plan"_s).isObject()
        ? ap::planIdOf(reply->value(u"plan"_s).toObject().value(u"id"_s))
        : std::nullopt;
    if (id) {
        UiBridge::snack(u"התכנית שוכפלה"_s);
        co_await loadPlanList();
        if (self)
            co_await loadPlan(*id);
    } else {
        UiBridge::snack(u"שגיאה בשכפול"_s);
    }
    if (self)
        Q_EMIT actionEnded();
}

// Deletes the selected plan after a confirmation. m_busy is not yet set during the question, so
// the selection and the owner are tested again once the answer is in.
QCoro::Task<> AnnualWorkPlanScreen::confirmDelete()
{
    const QPointer<AnnualWorkPlanScreen> self(this);
    if (!m_selected || m_busy || !m_owner)
        co_return;
    const bool yes = co_await ask(u"מחיקת תכנית"_s, u"למחוק את התכנית הנבחרת? פעולה בלתי הפיכה."_s, u"מחק"_s, true);
    if (!self || !yes || !m_selected || !m_owner) {
        if (self)
            Q_EMIT actionEnded();
        co_return;
    }
    m_busy = true;
    refreshControls();
    const std::optional<bool> deleted = co_await m_owner->deleteAnnualWorkPlan(*m_selected);
    if (!self)
        co_return;
    m_busy = false;
    refreshControls();
    // No reply and a reply of false both count as a failure, which leaves the plan selected and
    // its content in place.
    if (deleted.value_or(false)) {
        UiBridge::snack(u"נמחק"_s);
        // Empties the editor before the list is fetched, so that nothing of the deleted plan
        // remains in m_document if no other plan can be opened.
        m_selected.reset();
        m_title->clear();
        m_document = ap::PlanDocument();
        renderTables();
        co_await loadPlanList();
    } else {
        UiBridge::snack(u"שגיאה במחיקה"_s);
    }
    if (self)
        Q_EMIT actionEnded();
}

// Changes the document in memory only; the server learns of it with the next save. The new column
// appears in the grid of each tab, since the tabs share the column list.
void AnnualWorkPlanScreen::addColumn()
{
    ap::addColumn(m_document, nowMs());
    renderTables();
}

// Acts on the open tab. The tables are rebuilt only if the document reports a change, which spares
// the focus and scroll position otherwise.
void AnnualWorkPlanScreen::addRow()
{
    if (ap::addRow(m_document, shownTab(), nowMs()))
        renderTables();
}

void AnnualWorkPlanScreen::removeLastRow()
{
    if (ap::removeLastRow(m_document, shownTab()))
        renderTables();
}

// ---- Imports and exports ----

QCoro::Task<std::optional<QByteArray>> AnnualWorkPlanScreen::pickFile(QString extension, bool *unreadable)
{
    // Returns the bytes of a chosen file. The two empty results differ by the flag: a cancelled
    // choice leaves it false and needs no message, while a file that cannot be opened or is too
    // large sets it. The flag may live in the caller's coroutine, because the caller waits here
    // until this one ends.
    const QPointer<AnnualWorkPlanScreen> self(this);
    *unreadable = false;
    const std::optional<QString> path = co_await FilePicker::instance().pick(
        this, extension == u"json" ? u"ייבוא JSON"_s : u"ייבוא DOCX"_s, {extension});
    if (!self || !path || path->isEmpty())
        co_return std::nullopt;
    QFile file(*path);
    const qint64 limit = extension == u"json" ? kMaxJsonBytes : kMaxDocxBytes;
    // The size is tested before reading, so an oversized file is never loaded into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit) {
        *unreadable = true;
        co_return std::nullopt;
    }
    co_return file.readAll();
}

// Confirms, picks a file, checks it locally and lets the server replace the plan. The record in
// the reply, not the file, is what gets shown, so the screen matches what the server stored. A
// file that fails a check causes no request.
QCoro::Task<> AnnualWorkPlanScreen::importFromJsonFile()
{
    const QPointer<AnnualWorkPlanScreen> self(this);
    if (!m_selected || m_busy || !m_owner)
        co_return;
    const bool yes = co_await ask(
        u"ייבוא JSON"_s,
        u"המסמך מהקובץ יחליף את תוכן התכנית בשרת (כמו באתר). נדרש קובץ JSON של מסמך התכנית (עמודות וטאבים)."_s,
        u"המשך"_s, false);
    if (!self || !yes) {
        if (self)
            Q_EMIT actionEnded();
        co_return;
    }
    bool unreadable = false;
    const std::optional<QByteArray> bytes = co_await pickFile(u"json"_s, &unreadable);
    if (!self)
        co_return;
    if (!bytes) {
        if (unreadable)
            UiBridge::snack(u"לא ניתן לקרוא את הקובץ"_s);
        Q_EMIT actionEnded();
        co_return;
    }
    // Checked before parsing, so badly encoded bytes are turned down instead of reaching the
    // parser.
    const std::optional<QString> text = ap::strictUtf8(*bytes);
    QJsonParseError error{};
    const QJsonDocument parsed = text ? QJsonDocument::fromJson(text->toUtf8(), &error) : QJsonDocument();
    // The text has to be tested as well: when decoding fails the parser never runs and the error
    // stays at NoError.
    if (!text || error.error != QJsonParseError::NoError) {
        UiBridge::snack(u"JSON לא תקין: "_s + friendlyErrorMessage(u"FormatException: "_s + error.errorString()));
        Q_EMIT actionEnded();
        co_return;
    }
    // A top-level array is valid JSON but is turned down here, whereas the menu import in
    // handleExportImport() wraps it in an object.
    if (!parsed.isObject()) {
        UiBridge::snack(u"מבנה קובץ לא תקין"_s);
        Q_EMIT actionEnded();
        co_return;
    }
    if (!m_selected || !m_owner)
        co_return;
    m_busy = true;
    refreshControls();
    const OwnerProvider::Reply reply = co_await m_owner->importAnnualWorkPlan(*m_selected, parsed.object());
    if (!self)
        co_return;
    m_busy = false;
    refreshControls();
    if (reply && reply->value(u"success"_s) == QJsonValue(true) && reply->value(u"plan"_s).isObject()) {
        applyRecord(reply->value(u"plan"_s).toObject());
        render();
        co_await loadPlanList();
        if (!self)
            co_return;
        UiBridge::snack(u"יובא מהשרת בהצלחה"_s);
    } else {
        UiBridge::snack(owner_list::errorOr(m_owner, u"ייבוא נכשל"_s), SnackKind::failure);
    }
    // The screen still exists here: the success branch tested it after its last await, and the
    // failure branch awaits nothing.
    Q_EMIT actionEnded();
}

// Follows the JSON import, but the file is not examined here: its bytes go to the server, which
// returns the resulting plan record.
QCoro::Task<> AnnualWorkPlanScreen::importFromDocxFile()
{
    const QPointer<AnnualWorkPlanScreen> self(this);
    if (!m_selected || m_busy || !m_owner)
        co_return;
    const bool yes = co_await ask(
        u"ייבוא מ־Word (DOCX)"_s,
        u"בחרו קובץ עם טבלה: השורה הראשונה תשמש ככותרות עמודות, השורות הבאות — תוכן. הייבוא מתעדכן בטאב «שנתי» (כמו באתר)."_s,
        u"המשך"_s, false);
    if (!self || !yes) {
        if (self)
            Q_EMIT actionEnded();
        co_return;
    }
    bool unreadable = false;
    const std::optional<QByteArray> bytes = co_await pickFile(u"docx"_s, &unreadable);
    if (!self)
        co_return;
    // One exit for a cancelled choice, an unreadable file and a selection or owner that is gone;
    // only the unreadable file gets a message.
    if (!bytes || !m_selected || !m_owner) {
        if (unreadable)
            UiBridge::snack(u"לא ניתן לקרוא את הקובץ"_s);
        Q_EMIT actionEnded();
        co_return;
    }
    m_busy = true;
    refreshControls();
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing. Three bytes become four
    // characters.
    const OwnerProvider::Reply reply =
        co_await m_owner->importAnnualWorkPlanDocx(*m_selected, QString::fromLatin1(bytes->toBase64()));
    if (!self)
        co_return;
    m_busy = false;
    refreshControls();
    if (reply && reply->value(u"success"_s) == QJsonValue(true) && reply->value(u"plan"_s).isObject()) {
        applyRecord(reply->value(u"plan"_s).toObject());
        render();
        co_await loadPlanList();
        if (!self)
            co_return;
        UiBridge::snack(u"יובא DOCX מהשרת בהצלחה"_s);
    } else {
        UiBridge::snack(owner_list::errorOr(m_owner, u"ייבוא DOCX נכשל"_s), SnackKind::failure);
    }
    Q_EMIT actionEnded();
}

// Asks the server for the export and shares the result as text, which is why the content must
// decode from base64 and then be valid UTF-8. The menu exports in handleExportImport() share a
// file instead and skip the second test.
QCoro::Task<> AnnualWorkPlanScreen::exportViaRest(QString format)
{
    const QPointer<AnnualWorkPlanScreen> self(this);
    if (!m_selected || m_busy || !m_owner)
        co_return;
    m_busy = true;
    refreshControls();
    const OwnerProvider::Reply reply = co_await m_owner->exportAnnualWorkPlan(*m_selected, format);
    if (!self)
        co_return;
    // Each exit after the request has to run this while the screen exists; an exit without it
    // would leave m_busy set and the write controls disabled. It is called only after the pointer
    // test, because it uses members.
    const auto done = [this] {
        m_busy = false;
        refreshControls();
        Q_EMIT actionEnded();
    };
    if (!reply || reply->value(u"success"_s) != QJsonValue(true)) {
        UiBridge::snack(owner_list::errorOr(m_owner, u"ייצוא נכשל"_s), SnackKind::failure);
        done();
        co_return;
    }
    const QString content = safeString(reply->value(u"content_base64"_s)).value_or(QString());
    const std::optional<QString> named = safeString(reply->value(u"filename"_s));
    // Without a name from the server, a csv export is called "export.csv".
    const QString name = named ? *named : u"export."_s + format;
    if (content.isEmpty()) {
        UiBridge::snack(u"תשובת שרת בלי תוכן"_s);
        done();
        co_return;
    }
    // Two stages, each of which can fail: base64 to bytes, then bytes to text. An empty result
    // from either ends in the same message.
    const std::optional<QByteArray> bytes = ap::strictBase64(content);
    const std::optional<QString> text = bytes ? ap::strictUtf8(*bytes) : std::nullopt;
    if (!text) {
        UiBridge::snack(u"שגיאה בפענוח הקובץ: "_s + friendlyErrorMessage(u"FormatException: invalid encoding"_s));
        done();
        co_return;
    }
    // m_busy stays set until sharing has ended, since done() runs only after this await.
    const bool shared = co_await shareFile(this, SharePayload{.subject = name, .text = *text});
    if (!self)
        co_return;
    if (!shared)
        UiBridge::snack(u"שגיאה בפענוח הקובץ: "_s + friendlyErrorMessage(u"השיתוף לא נפתח"_s));
    done();
}

// Copies the document as it stands on screen, with unsaved edits, and needs no request.
void AnnualWorkPlanScreen::exportCopy()
{
    QApplication::clipboard()->setText(QString::fromUtf8(ap::payloadText(m_document, nowMs())));
    UiBridge::snack(u"הועתק JSON ללוח"_s);
}

// Serves the four entries of the actions menu: the export entries write the server's result to a
// file and share it, and the import entry sends a file's JSON to the server. The action is taken
// by value so that the coroutine keeps its own copy across the awaits.
QCoro::Task<> AnnualWorkPlanScreen::handleExportImport(QString action)
{
    const QPointer<AnnualWorkPlanScreen> self(this);
    if (!m_selected || !m_owner)
        co_return;
    // Fixed at the start, so the plan acted on stays the same even if the selection changes while
    // the file picker is open.
    const qint64 id = *m_selected;
    if (action.startsWith(u"export_")) {
        // The prefix has seven characters, so "export_csv" leaves "csv", which serves as both the
        // requested format and the fallback file extension.
        const QString format = action.mid(7);
        const OwnerProvider::Reply reply = co_await m_owner->exportAnnualWorkPlan(id, format);
        if (!self)
            co_return;
        if (!reply) {
            UiBridge::snack(owner_list::errorOr(m_owner, u"שגיאה בייצוא"_s));
            Q_EMIT actionEnded();
            co_return;
        }
        const QString content = safeString(reply->value(u"content_base64"_s)).value_or(QString());
        // Empty content is kept apart from content that fails to decode, because the two get
        // different messages below.
        const std::optional<QByteArray> bytes = content.isEmpty() ? std::nullopt : ap::strictBase64(content);
        if (!bytes) {
            UiBridge::snack(content.isEmpty() ? u"תשובת שרת בלי תוכן"_s
                                              : u"שגיאה בפענוח הקובץ: "_s
                                    + friendlyErrorMessage(u"FormatException: invalid base64"_s));
            Q_EMIT actionEnded();
            co_return;
        }
        // The server's name is cut to a bare, safe name before it names a file.
        const std::optional<QString> named = safeString(reply->value(u"filename"_s));
        const QString fallback = u"plan."_s + format;
        const QString name = work_hours_tools::cleanFileName(named.value_or(fallback), fallback);
        const auto written = writePrivateFile(privateExportFolder(), name, *bytes);
        // The write returns either a failure text or the written file. Testing for the text first
        // is what makes the std::get further down valid; on a failure it would throw.
        if (const QString *failure = std::get_if<QString>(&written)) {
            UiBridge::snack(u"שגיאה בייצוא: "_s + *failure, SnackKind::failure);
            Q_EMIT actionEnded();
            co_return;
        }
        // Shares the file by its path, so content that is not valid UTF-8 arrives unchanged.
        co_await shareFile(this,
                           SharePayload{.filePath = std::get<WrittenFile>(written).path,
                                        .fileName = name,
                                        .mimeType = u"application/octet-stream"_s,
                                        .subject = name});
        if (self)
            Q_EMIT actionEnded();
        co_return;
    }
    if (action != u"import_json")
        co_return;
    const std::optional<QString> path = co_await FilePicker::instance().pick(this, u"ייבוא JSON"_s, {u"json"_s});
    if (!self || !path || path->isEmpty()) {
        if (self)
            Q_EMIT actionEnded();
        co_return;
    }
    QFile file(*path);
    // The size bound is applied before readAll(), as in pickFile().
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxJsonBytes) {
        UiBridge::snack(u"לא ניתן לקרוא את הקובץ"_s);
        Q_EMIT actionEnded();
        co_return;
    }
    QJsonParseError error{};
    const QJsonDocument parsed = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        UiBridge::snack(u"שגיאה בפרסור: "_s + friendlyErrorMessage(u"FormatException: "_s + error.errorString()));
        Q_EMIT actionEnded();
        co_return;
    }
    // An object is sent as it is, while a bare array is wrapped: [1, 2] becomes {"plan": [1, 2]}.
    // This way the request body is an object in both cases.
    QJsonObject body;
    if (parsed.isObject())
        body = parsed.object();
    else
        body.insert(u"plan"_s, parsed.isArray() ? QJsonValue(parsed.array()) : QJsonValue());
    const OwnerProvider::Reply reply = co_await m_owner->importAnnualWorkPlan(id, body);
    if (!self)
        co_return;
    if (reply && reply->value(u"success"_s) == QJsonValue(true)) {
        UiBridge::snack(u"ייבוא הצליח"_s, SnackKind::success);
        // Started but not awaited, so actionEnded is emitted without waiting for the plan;
        // planLoaded tells when the load has ended. Unlike the other JSON import, this one takes
        // the content from a new fetch and not from the reply.
        loadPlan(id);
    } else {
        UiBridge::snack(owner_list::errorOr(m_owner, u"ייבוא נכשל"_s), SnackKind::failure);
    }
    Q_EMIT actionEnded();
}

} // namespace nuvela
