/*
 * Shows an owner's agreements with status chips and ready templates, and lets the owner add,
 * import, open and send them for signature. Data lives in OwnerProvider: actions await it, its
 * change signal schedules a redraw, and rebuild() draws the list from what it then holds. Opening,
 * sending and adding each end in a fresh load, so cards show the provider's state rather than a
 * local guess. Every action is a coroutine, and the widget may be destroyed while one waits, so
 * code resuming after a co_await checks a QPointer before it touches members. The add sheet knows
 * nothing of the screen and reports back through two callbacks.
 */
#include "screens/owner/staff/contracts_screen.h"

#include "providers/owner_provider.h"
#include "screens/owner/parts/owner_list_parts.h"
#include "screens/owner/staff/contract_edit_screen.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/platform/file_picker.h"
#include "widgets/shell/floating_button_area.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using layouts::wrappedLabel;
using owner_list::errorOr;
using page_parts::clearLayout;

// "בחר ילד לשליחת ההסכם": closes with the chosen child's id, or nothing.
class ChildChoiceDialog : public DismissibleModalCard {
public:
    // Builds one button per child, and a click finishes the card with that child's id. Cancel
    // finishes without a value, which sendForSignature() tells apart by checking that the answer
    // is valid.
    explicit ChildChoiceDialog(const QList<Child> &children)
        : DismissibleModalCard(u"בחר ילד לשליחת ההסכם"_s, QString())
    {
        setObjectName(u"ContractChildDialog"_s);
        auto *scroll = new QScrollArea(box());
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // Room for 44 pixels a child plus 8, capped at 360 so that a long list scrolls: 3 children
        // give 140, while 9 would need 404 and get 360.
        scroll->setMinimumHeight(std::min<int>(int(children.size()) * 44 + 8, 360));
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        for (const Child &child : children) {
            const QString name = child.fullName().trimmed();
            // A child whose name is blank after trimming is still selectable, shown by id, for
            // instance number 12 for id 12.
            auto *row = new QPushButton(name.isEmpty() ? u"ילד #"_s + QString::number(child.id) : name, page);
            row->setObjectName(u"ContractChildChoice"_s);
            row->setProperty("childId", child.id);
            row->setProperty("buttonStyle", u"light"_s);
            AppTheme::setStyle(
                row,
                u"QPushButton { text-align: @leading; padding: 10px; border: none; background: transparent; }"
                u" QPushButton:hover { background: @hoverGrey; }"_s);
            // The id is copied because the click comes long after the loop, when the reference to
            // the child may no longer be valid.
            const qint64 id = child.id;
            connect(row, &QPushButton::clicked, this, [this, id] { finish(id); });
            column->addWidget(row);
        }
        column->addStretch();
        scroll->setWidget(page);
        body()->addWidget(scroll);
        auto *cancel = new QPushButton(u"ביטול"_s, box());
        cancel->setObjectName(u"ContractChildCancel"_s);
        cancel->setProperty("buttonStyle", u"text"_s);
        connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
        actions()->addWidget(cancel);
    }
};

// The kinds of file an agreement is imported from.
QStringList importableKinds()
{
    return {u"docx"_s, u"doc"_s, u"pdf"_s, u"xlsx"_s, u"xls"_s, u"jpg"_s, u"jpeg"_s, u"png"_s, u"gif"_s, u"webp"_s};
}

} // namespace

namespace contracts_ui {

// Looks the status up in a fixed table. A status the table lacks, such as "pending", comes back as
// its raw text, and a missing status gives an empty string.
QString statusLabel(const std::optional<QString> &status)
{
    static const QHash<QString, QString> labels{{u"draft"_s, u"טיוטה"_s},     {u"sent"_s, u"נשלח"_s},
                                                {u"viewed"_s, u"נצפה"_s},     {u"signed"_s, u"נחתם"_s},
                                                {u"expired"_s, u"פג תוקף"_s}, {u"cancelled"_s, u"בוטל"_s}};
    return labels.value(status.value_or(QString()), status.value_or(QString()));
}

// Same keys as statusLabel(), but an unknown or missing status falls back to the secondary text
// colour. Add a new status to both tables and to filterChips(), or it shows up untranslated, in
// grey text or without a chip.
QRgb statusColor(const std::optional<QString> &status)
{
    static const QHash<QString, QRgb> colors{
        {u"draft"_s, AppTheme::kPlaceholderText}, {u"sent"_s, AppTheme::kStatusBlue},
        {u"viewed"_s, AppTheme::kStatusAmber},    {u"signed"_s, AppTheme::kStatusGreen},
        {u"expired"_s, AppTheme::kDestructive},   {u"cancelled"_s, AppTheme::kPlaceholderText}};
    return colors.value(status.value_or(QString()), AppTheme::kSecondaryText);
}

// Translates the stored type code. An unlisted code is returned unchanged, so a new kind of
// agreement remains readable on its card before it gets a label here.
QString typeLabel(const std::optional<QString> &type)
{
    static const QHash<QString, QString> labels{
        {u"enrollment"_s, u"הרשמה"_s},           {u"parent_agreement"_s, u"הסכם הורים"_s},
        {u"photo_consent"_s, u"הסכמה לצילום"_s}, {u"emergency"_s, u"טופס חירום"_s},
        {u"liability"_s, u"כתב ויתור"_s},        {u"health"_s, u"הצהרת בריאות"_s},
        {u"custom"_s, u"מותאם אישית"_s}};
    return labels.value(type.value_or(QString()), type.value_or(QString()));
}

// Picks the first name available: the trimmed title, then the type code as stored, then the
// contract number, then a general word. A title of only spaces counts as none, so a contract
// titled "  " with type "custom" is called "custom".
QString title(const Contract &contract)
{
    const QString trimmed = contract.title.value_or(QString()).trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    if (contract.contractType)
        return *contract.contractType;
    if (contract.contractNumber)
        return *contract.contractNumber;
    return u"חוזה"_s;
}

// Pairs of filter value and label, in display order. The empty value of the first pair means no
// filter; the chip callback turns it into nullopt and rebuild() checks that chip when m_filter is
// unset.
const QList<QPair<QString, QString>> &filterChips()
{
    static const QList<QPair<QString, QString>> chips{
        {QString(), u"הכל"_s},    {u"draft"_s, u"טיוטה"_s},     {u"sent"_s, u"נשלח"_s},     {u"viewed"_s, u"נצפה"_s},
        {u"signed"_s, u"נחתם"_s}, {u"expired"_s, u"פג תוקף"_s}, {u"cancelled"_s, u"בוטל"_s}};
    return chips;
}

} // namespace contracts_ui

// ---- the add sheet ----

AddContractSheet::AddContractSheet(OwnerProvider *owner, std::function<void()> onAdded,
                                   std::function<void(QString)> onError, QWidget *parent)
    : BottomSheet(0.0, parent),
      m_owner(owner),
      m_onAdded(std::move(onAdded)),
      m_onError(std::move(onError))
{
    // The title, template and parent name typed here become the request body in submit(); an
    // import only fills these same fields, so nothing is stored until the user presses save.
    setObjectName(u"AddContractSheet"_s);
    setDirection(this, Direction::rightToLeft);
    QWidget *host = panel();
    auto *column = new QVBoxLayout;
    column->setContentsMargins(AppTheme::Space::l, 0, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::s);
    content()->addLayout(column);
    column->addWidget(wrappedLabel(u"חוזה חדש"_s, u"color: @heading; font-size: @fs(19); font-weight: bold;"_s, host));
    m_title = new QLineEdit(host);
    m_title->setObjectName(u"AddContractTitle"_s);
    m_title->setPlaceholderText(u"כותרת"_s);
    m_title->setAccessibleName(u"כותרת"_s);
    column->addWidget(m_title);
    m_smart = new QCheckBox(u"זיהוי חכם (AI) ל־PDF / תמונה"_s, host);
    m_smart->setObjectName(u"AddContractSmart"_s);
    column->addWidget(m_smart);
    column->addWidget(
        wrappedLabel(u"Word ו־Excel — המרה ל־HTML לעריכה. PDF ותמונות — חילוץ טקסט בעברית (Gemini) כשהמתג דלוק."_s,
                     u"color: @secondaryText; font-size: @fs(12);"_s, host));
    m_import = new QPushButton(u"ייבא מקובץ (Word / PDF / Excel / תמונה — כמו באתר)"_s, host);
    m_import->setObjectName(u"AddContractImport"_s);
    column->addWidget(m_import);
    m_template = new QPlainTextEdit(host);
    m_template->setObjectName(u"AddContractTemplate"_s);
    m_template->setAccessibleName(u"תבנית HTML"_s);
    m_template->setPlaceholderText(u"טקסט ותגיות HTML, או תוצאת ייבוא מהקובץ"_s);
    // Sizes the field by its font: between 8 and 16 text lines plus 16 pixels. With a line spacing
    // of 20 that is 176 to 336 pixels.
    const int line = m_template->fontMetrics().lineSpacing();
    m_template->setMinimumHeight(line * 8 + 16);
    m_template->setMaximumHeight(line * 16 + 16);
    column->addWidget(wrappedLabel(u"תבנית HTML"_s, u"color: @secondaryText; font-size: @fs(13);"_s, host));
    column->addWidget(m_template);
    m_parent = new QLineEdit(host);
    m_parent->setObjectName(u"AddContractParent"_s);
    m_parent->setPlaceholderText(u"שם הורה"_s);
    m_parent->setAccessibleName(u"שם הורה"_s);
    column->addWidget(m_parent);
    m_save = new QPushButton(u"שמור"_s, host);
    m_save->setObjectName(u"AddContractSave"_s);
    AppTheme::setStyle(
        m_save,
        u"QPushButton { background: @main; color: white; border: none; border-radius: 20px;"
        u" padding: 10px; font-size: @fs(16); } QPushButton:disabled { background: @buttonDisabled; }"_s);
    column->addWidget(m_save);
    connect(m_import, &QPushButton::clicked, this, [this] { pickAndImport(); });
    connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
    // The provider can also be busy with work begun elsewhere, so its change signal drives the
    // buttons too. With this as context object, the connection ends together with the sheet.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] { refreshEnabled(); });
    // The provider may already be loading when the sheet is built, and no change signal would then
    // have reached this sheet yet.
    refreshEnabled();
}

// Derives the button states from two sources: the provider's loading state and this sheet's own
// m_importing. Call it after every change of m_importing. The smart switch is locked only during
// an import, since saving doesn't read it.
void AddContractSheet::refreshEnabled()
{
    const bool busy = (m_owner && m_owner->isLoading()) || m_importing;
    m_import->setEnabled(!busy);
    m_save->setEnabled(!busy);
    m_smart->setEnabled(!m_importing);
    m_import->setText(m_importing ? u"מייבא…"_s : u"ייבא מקובץ (Word / PDF / Excel / תמונה — כמו באתר)"_s);
}

// Checks the title, sends the fields, then reports through one of the two callbacks. The sheet
// stays open with its text after a failure, so the user can try again. submitEnded is emitted on
// each path where the sheet still exists.
QCoro::Task<> AddContractSheet::submit()
{
    const QPointer<AddContractSheet> self(this);
    const QString title = m_title->text().trimmed();
    if (title.isEmpty()) {
        if (m_onError)
            m_onError(u"נא להזין כותרת"_s);
        Q_EMIT submitEnded();
        co_return;
    }
    // A local guarded pointer lives in the coroutine's frame, so it can be read after the wait and
    // turns null if the provider is destroyed meanwhile.
    QPointer<OwnerProvider> owner = m_owner;
    QJsonObject body;
    body.insert(u"title"_s, title);
    body.insert(u"template"_s, m_template->toPlainText().trimmed());
    body.insert(u"parent_name"_s, m_parent->text().trimmed());
    // Starts out empty, so a provider that is already gone ends in the same failure branch as a
    // refused request.
    OwnerProvider::Reply reply;
    if (owner)
        reply = co_await owner->addContract(body);
    if (!self)
        co_return;
    // No reply is a failure, with or without a text of the holder's.
    if (!reply) {
        if (m_onError)
            m_onError(errorOr(owner, u"שמירה נכשלה"_s));
        Q_EMIT submitEnded();
        co_return;
    }
    // The signal comes before the callback because the callback passed by showAddSheet() closes
    // this sheet; nothing here touches a member after it.
    Q_EMIT submitEnded();
    if (m_onAdded)
        m_onAdded();
}

// Lets the user pick a file, has the provider convert it and puts the result into the form.
// m_importing is raised only once a usable path is known, so cancelling the picker never disables
// the buttons.
QCoro::Task<> AddContractSheet::pickAndImport()
{
    const QPointer<AddContractSheet> self(this);
    const std::optional<QString> path =
        co_await FilePicker::instance().pick(this, u"ייבוא חוזה מקובץ"_s, importableKinds());
    // Either the sheet is gone, and nothing may be emitted, or no file was chosen, which ends
    // quietly without an error message.
    if (!self || !path) {
        if (self)
            Q_EMIT importEnded();
        co_return;
    }
    // The picker's answer may be an empty path, a folder or a file that no longer exists; all of
    // these stop here, before the provider is asked.
    if (path->isEmpty() || !QFileInfo(*path).isFile()) {
        if (m_onError)
            m_onError(u"נתיב קובץ לא זמין"_s);
        Q_EMIT importEnded();
        co_return;
    }
    QPointer<OwnerProvider> owner = m_owner;
    // Set before the request so that a second import or a save can't be started from this sheet
    // while it waits. Each path that resumes with the sheet alive must clear it again, or the
    // buttons stay disabled.
    m_importing = true;
    refreshEnabled();
    OwnerProvider::Reply reply;
    if (owner)
        reply = co_await owner->importContractFromFile(*path, m_smart->isChecked());
    if (!self)
        co_return;
    // Cleared before the reply is examined, so success and failure both unlock the form.
    m_importing = false;
    refreshEnabled();
    if (!reply) {
        if (m_onError)
            m_onError(errorOr(owner, u"שגיאה בייבוא"_s));
    } else {
        // The text is taken from "template_html", and from "html" only when the first key is
        // absent. A key that is present but null is not undefined, so it doesn't lead to the
        // second one.
        QJsonValue html = reply->value(u"template_html");
        if (html.isUndefined())
            html = reply->value(u"html");
        // A blank or non-string result leaves what is already in the template field, instead of
        // wiping it.
        if (html.isString() && !html.toString().trimmed().isEmpty())
            m_template->setPlainText(html.toString());
        // The file name serves as title only while the title field is blank; a title the user has
        // typed is kept.
        const QJsonValue name = reply->value(u"file_name");
        if (name.isString() && !name.toString().isEmpty() && m_title->text().trimmed().isEmpty())
            m_title->setText(name.toString());
        UiBridge::snack(u"הקובץ יובא — ערוך את התבנית ולחץ שמור"_s, SnackKind::success);
    }
    Q_EMIT importEnded();
}

// ---- the list ----

ContractsScreen::ContractsScreen(OwnerProvider *owner, QWidget *parent) : QWidget(parent), m_owner(owner)
{
    // Builds the fixed frame once: bar, chips, a stack of spinner and list, and the floating
    // button. Only the contents of m_list are replaced later, by rebuild().
    setObjectName(u"ContractsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(u"חוזים"_s, this);
    if (m_bar->backButton())
        m_bar->backButton()->setToolTip(u"חזרה"_s);
    m_addAction = list_parts::addBarAction(m_bar, u"ContractAddAction"_s, u"הוסף חוזה"_s);
    column->addWidget(m_bar);

    // Fills m_chips, which rebuild() later walks to set the checked state from m_filter. The
    // callback converts the empty chip value to nullopt, so m_filter never holds an empty string
    // from here.
    column->addWidget(list_parts::filterChipRow(
        this, contracts_ui::filterChips(), u"ContractFilterChip"_s,
        u"QPushButton { padding: 6px 14px; border: 1px solid @handle; border-radius: 16px;"
        u" background: white; color: @text; }"
        u" QPushButton:checked { background: @chipSelected; border-color: @chipSelected; color: @heading; }"_s,
        [this](const QString &value) { setFilter(value.isEmpty() ? std::nullopt : std::optional<QString>(value)); },
        &m_chips));

    m_states = new QStackedWidget(this);
    column->addWidget(ScreenA11y::body(m_states, u"חוזים"_s), 1);
    m_loadingView = list_parts::spinnerPage(m_states, u"טוען חוזים"_s);
    m_scroll = list_parts::rowsScroll(m_states, u"ContractsList"_s,
                                      QMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, 0),
                                      AppTheme::Space::s, &m_list);
    m_listPage = m_scroll->widget();
    m_states->addWidget(m_loadingView);
    m_states->addWidget(m_scroll);

    m_fab = list_parts::addFab(this, u"ContractAddFab"_s, u"הוסף חוזה"_s,
                               u"QToolButton { background: @main; color: white; border: none; border-radius: 16px;"
                               u" font-size: @fs(30); padding-bottom: 4px; }"_s);
    connect(m_addAction, &QToolButton::clicked, this, [this] { showAddSheet(); });
    connect(m_fab, &QToolButton::clicked, this, [this] { showAddSheet(); });

    page_parts::onRefreshKey(this, [this] { load(); });
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] { scheduleRebuild(); });
    // Draws what the provider already holds, before the first load has been started by
    // showEvent().
    rebuild();
}

ContractsScreen::~ContractsScreen() = default;

// Names the page on view. A list without contracts still counts as "list", because its message is
// drawn on that page.
QString ContractsScreen::state() const
{
    return m_states->currentWidget() == m_loadingView ? u"loading"_s : u"list"_s;
}

// The first load waits until the screen is shown; m_started is what keeps later show events from
// loading again.
void ContractsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeFab();
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

void ContractsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFab();
    // The height of the empty message depends on the screen's height, which is not part of the
    // drawn fingerprint. Without this reset, rebuild() would find nothing changed and keep the old
    // height.
    m_drawn.reset();
    scheduleRebuild();
}

void ContractsScreen::placeFab()
{
    list_parts::placeAtEnd(m_fab, this);
}

void ContractsScreen::scheduleRebuild()
{
    list_parts::queueOnce(this, m_rebuildQueued, [this] { rebuild(); });
}

// Redraws the list from the provider's data, but only if the fingerprint in m_drawn differs. Chips
// are updated before that comparison, so a click that toggles a chip without changing the filter
// is still put right.
void ContractsScreen::rebuild()
{
    for (QPushButton *chip : m_chips) {
        const QString value = chip->property("filterValue").toString();
        chip->setChecked(value.isEmpty() ? !m_filter : m_filter == value);
    }
    const QList<Contract> contracts = m_owner ? m_owner->contracts() : QList<Contract>();
    const QList<Contract> templates = m_owner ? m_owner->libraryContractTemplates() : QList<Contract>();
    // Templates have no place under a status filter, so they appear only when all contracts are
    // shown.
    const bool showTemplates = !m_filter && !templates.isEmpty();
    const bool busy = m_owner && m_owner->isLoading();
    // Fingerprint of everything the list shows: page, filter, then the data of the rows. An idle,
    // unfiltered and empty list gives "list*"; the draft filter during a first load gives
    // "loadingdraft". Anything newly drawn on a card that comes from other data must be added
    // here, or its changes won't appear.
    QByteArray drawn = busy && contracts.isEmpty() && !showTemplates ? "loading" : "list";
    drawn += m_filter.value_or(u"*"_s).toUtf8();
    for (const Contract &c : contracts)
        drawn += c.toOrderedJson().toBytes() + c.createdAt.value_or(QDateTime()).toString().toUtf8();
    if (showTemplates)
        for (const Contract &t : templates)
            drawn += t.toOrderedJson().toBytes();
    // Provider signals often change nothing visible here; returning keeps the existing cards
    // instead of destroying and recreating them.
    if (m_drawn && *m_drawn == drawn)
        return;
    m_drawn = drawn;
    // The spinner is used only when there is nothing to show. During a reload with contracts or
    // templates at hand, the rows stay on view.
    if (busy && contracts.isEmpty() && !showTemplates) {
        m_states->setCurrentWidget(m_loadingView);
        return;
    }
    clearLayout(m_list);
    if (showTemplates) {
        m_list->addWidget(wrappedLabel(u"תבניות מוכנות (מהמערכת — כמו באתר)"_s,
                                       u"color: @heading; font-size: @fs(16); font-weight: bold;"_s, m_listPage));
        for (const Contract &t : templates)
            m_list->addWidget(templateTile(t, m_listPage));
        // The dividing line is drawn only between two groups; with templates alone, the hint below
        // them follows directly.
        if (!contracts.isEmpty()) {
            auto *line = new QFrame(m_listPage);
            line->setFrameShape(QFrame::HLine);
            AppTheme::setStyle(line, u"color: @border;"_s);
            m_list->addWidget(line);
        }
    }
    // Three endings: cards, a hint that points up to the templates, or the plain empty message
    // when there are neither contracts nor templates on view.
    if (!contracts.isEmpty()) {
        for (const Contract &c : contracts)
            m_list->addWidget(contractCard(c, m_listPage));
    } else if (showTemplates) {
        QLabel *line = wrappedLabel(u"אין עדיין חוזים או טיוטות ברשימה — בחרו תבנית למעלה ליצירת טיוטה."_s,
                                    u"color: @secondaryText; font-size: @fs(14);"_s, m_listPage);
        line->setObjectName(u"ContractsPointToTemplates"_s);
        line->setAlignment(Qt::AlignCenter);
        m_list->addWidget(line);
    } else {
        QLabel *empty = wrappedLabel(u"אין חוזים"_s, u"color: @secondaryText; font-size: @fs(17);"_s, m_listPage);
        empty->setObjectName(u"ContractsEmpty"_s);
        empty->setAlignment(Qt::AlignCenter);
        // About a third of the screen, but at least 120 pixels: a height of 800 gives 280, while
        // 300 would give 105 and gets 120.
        empty->setFixedHeight(std::max(120, int(height() * 0.35)));
        m_list->addWidget(empty);
    }
    // Blank space after the last row, so that it can be scrolled clear of the floating button.
    auto *room = new QWidget(m_listPage);
    room->setFixedHeight(FloatingButtonArea::kListRoom);
    m_list->addWidget(room);
    m_list->addStretch();
    m_states->setCurrentWidget(m_scroll);
}

// Draws a template as a tile whose tap creates a draft from it; the template itself is not opened.
// The id is captured by value because the list that holds t ends with rebuild().
QWidget *ContractsScreen::templateTile(const Contract &t, QWidget *parent)
{
    const qint64 id = t.id;
    auto *tile = new TapFrame([this, id] { openLibraryTemplate(id); }, parent);
    tile->setObjectName(u"ContractTemplateTile"_s);
    tile->setProperty("templateId", id);
    AppTheme::setStyle(
        tile,
        u"#ContractTemplateTile { background: @templateTile; border: 1px solid @templateTileBorder; border-radius: 10px; }"_s);
    auto *row = new QHBoxLayout(tile);
    auto *icon = new QLabel(tile);
    icon->setPixmap(appIcon(u"document_text"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(24, 24));
    AppTheme::setStyle(icon, u"border: none;"_s);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    QLabel *title = wrappedLabel(contracts_ui::title(t), u"color: @heading; font-weight: 600; border: none;"_s, tile);
    title->setObjectName(u"ContractTemplateTitle"_s);
    texts->addWidget(title);
    // A daycareId of 0 marks a template shared by all daycares; any other value marks one of a
    // daycare's own.
    texts->addWidget(wrappedLabel(t.daycareId != 0 ? u"תבנית מעון — יוצרים טיוטה לעריכה"_s
                                                   : u"תבנית גלובלית — יוצרים טיוטה לעריכה"_s,
                                  u"color: @secondaryText; font-size: @fs(12); border: none;"_s, tile));
    row->addLayout(texts, 1);
    return tile;
}

// Draws one contract; a tap opens it in the editor. The type and date lines are left out when
// their values are missing, so cards differ in height.
QWidget *ContractsScreen::contractCard(const Contract &c, QWidget *parent)
{
    const qint64 id = c.id;
    auto *card = new TapFrame([this, id] { openContract(id); }, parent);
    card->setObjectName(u"ContractCard"_s);
    card->setProperty("contractId", id);
    AppTheme::setStyle(card, u"#ContractCard { background: white; border: 1px solid @border; border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::xs);
    auto *first = new QHBoxLayout;
    QLabel *title = wrappedLabel(contracts_ui::title(c),
                                 u"color: @heading; font-size: @fs(16); font-weight: bold; border: none;"_s, card);
    title->setObjectName(u"ContractCardTitle"_s);
    first->addWidget(title, 1);
    // Aligned to the top so that the badge stays beside the first line when a long title wraps.
    first->addWidget(list_parts::statusBadge(contracts_ui::statusLabel(c.status),
                                             QColor::fromRgba(contracts_ui::statusColor(c.status)),
                                             u"ContractStatusBadge"_s, card),
                     0, Qt::AlignTop);
    column->addLayout(first);
    if (c.contractType && !c.contractType->isEmpty()) {
        QLabel *type = wrappedLabel(contracts_ui::typeLabel(c.contractType),
                                    u"color: @secondaryText; font-size: @fs(13); border: none;"_s, card);
        type->setObjectName(u"ContractTypeLine"_s);
        column->addWidget(type);
    }
    if (c.createdAt) {
        auto *row = new QHBoxLayout;
        auto *icon = new QLabel(card);
        icon->setPixmap(appIcon(u"calendar"_s, QColor(AppTheme::kSecondaryText)).pixmap(16, 16));
        AppTheme::setStyle(icon, u"border: none;"_s);
        row->addWidget(icon);
        QLabel *created =
            wrappedLabel(u"נוצר: "_s + QLocale(QLocale::Hebrew).toString(c.createdAt->date(), u"dd/MM/yyyy"_s),
                         u"color: @secondaryText; font-size: @fs(12); border: none;"_s, card);
        created->setObjectName(u"ContractCreatedLine"_s);
        row->addWidget(created, 1);
        column->addLayout(row);
    }
    // Only an agreement not yet sent gets the button. A missing status equals neither text, so
    // such a card has none.
    if (c.status == u"draft"_s || c.status == u"pending"_s) {
        auto *send = new CustomButton(u"שלח לחתימה"_s, card);
        send->setObjectName(u"ContractSendButton"_s);
        connect(send, &QPushButton::clicked, this, [this, id] { sendForSignature(id); });
        column->addWidget(send);
    }
    return card;
}

// Fetches the contracts for the current filter, shows the provider's error if it has one, and
// redraws at once rather than waiting for the queued rebuild. Listeners to loadEnded therefore
// find the new list in place. Without a provider the signal is still emitted.
QCoro::Task<> ContractsScreen::load()
{
    const QPointer<ContractsScreen> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    if (owner) {
        co_await owner->loadContracts(m_filter);
        if (!self)
            co_return;
        // The provider is checked again because it, too, may have been destroyed during the wait.
        if (owner && owner->error())
            UiBridge::snack(*owner->error(), SnackKind::failure);
        rebuild();
    }
    if (self)
        Q_EMIT self->loadEnded();
}

// Redraws first, so the chip and the templates follow the click at once; the rows are still those
// the provider holds until load() brings the filtered ones.
void ContractsScreen::setFilter(std::optional<QString> status)
{
    m_filter = std::move(status);
    rebuild();
    load();
}

// Pushes the editor and reloads once the push has ended, so that a changed title or status reaches
// the card. Outside a navigator it does nothing.
QCoro::Task<> ContractsScreen::openContract(qint64 id)
{
    const QPointer<ContractsScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QVariantMap arguments;
    arguments.insert(u"id"_s, id);
    co_await navigator->push(new ContractEditScreen(id, m_owner), RouteSettings(u"ContractEditScreen"_s, arguments));
    if (self)
        co_await self->load();
}

// Has the provider create a draft from the template and opens that draft by its new id. The list
// gets the draft through the reload at the end of openContract(). A failure without an error text
// is passed over silently.
QCoro::Task<> ContractsScreen::openLibraryTemplate(qint64 templateId)
{
    const QPointer<ContractsScreen> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    if (!owner)
        co_return;
    const std::optional<qint64> id = co_await owner->createContractDraftFromLibraryTemplate(templateId);
    if (!self)
        co_return;
    if (!id) {
        if (owner && owner->error() && !owner->error()->isEmpty())
            UiBridge::snack(*owner->error(), SnackKind::failure);
        co_return;
    }
    co_await openContract(*id);
}

// Refreshes the children, settles on one, sends the contract for that child and reloads. No
// children means an error message, one child is taken without asking, and two or more open the
// dialog.
QCoro::Task<> ContractsScreen::sendForSignature(qint64 contractId)
{
    const QPointer<ContractsScreen> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    if (!owner)
        co_return;
    co_await owner->loadChildren();
    if (!self || !owner)
        co_return;
    // A copy, so that a change in the provider's list can't disturb the choice in progress.
    const QList<Child> children = owner->children();
    std::optional<qint64> chosen;
    if (children.isEmpty()) {
        UiBridge::snack(u"אין ילדים במעון — לא ניתן לשלוח הסכם לחתימה"_s, SnackKind::failure);
        Q_EMIT sendEnded();
        co_return;
    }
    if (children.size() == 1) {
        chosen = children.constFirst().id;
    } else {
        auto *dialog = new ChildChoiceDialog(children);
        // The task is kept rather than awaited at once: the popup is started here, the signal can
        // then announce the dialog while it is open, and only afterwards does the code wait for
        // the answer.
        QCoro::Task<QVariant> closed = openPopup(this, dialog, u"/owner/contracts/child"_s);
        Q_EMIT childDialogOpened(dialog);
        const QVariant answer = co_await std::move(closed);
        if (!self)
            co_return;
        // Closing without a choice gives an invalid value, which leaves chosen empty, and the
        // branch below ends without sending anything.
        if (answer.isValid())
            chosen = answer.toLongLong();
    }
    if (!chosen || !owner) {
        Q_EMIT sendEnded();
        co_return;
    }
    // The request takes a list even for one child: choosing id 17 sends {"child_ids": [17]}.
    QJsonArray childIds;
    childIds.append(*chosen);
    QJsonObject body;
    body.insert(u"child_ids"_s, childIds);
    const OwnerProvider::Reply reply = co_await owner->sendContract(contractId, body);
    if (!self)
        co_return;
    if (!reply) {
        UiBridge::snack(errorOr(owner, u"שגיאה בשליחה"_s), SnackKind::failure);
    } else {
        // The reload comes before the success message, so the card already shows its new status
        // when the message appears.
        co_await load();
        if (!self)
            co_return;
        UiBridge::snack(u"נשלח לחתימה"_s, SnackKind::success);
    }
    Q_EMIT sendEnded();
}

QCoro::Task<> ContractsScreen::showAddSheet()
{
    const QPointer<ContractsScreen> self(this);
    // The sheet's constructor needs the callbacks, and the callbacks need the sheet. A shared
    // holder breaks the circle: it is captured empty and filled right after construction. The
    // QPointer inside turns null once the sheet is destroyed.
    auto sheetRef = std::make_shared<QPointer<AddContractSheet>>();
    auto onAdded = [self, sheetRef] {
        if (*sheetRef)
            (*sheetRef)->finish(true);
        // Saving can outlive the screen; the sheet is then closed, but there is no list left to
        // reload.
        if (!self)
            return;
        // The screen is passed as a parameter, not captured: parameters are copied into the
        // coroutine's frame, whereas captures would belong to a temporary lambda that is gone by
        // the time the load resumes.
        [](QPointer<ContractsScreen> screen) -> QCoro::Task<> {
            co_await screen->load();
            if (screen)
                UiBridge::snack(u"החוזה נוסף"_s, SnackKind::success);
        }(self);
    };
    // An error is shown only while the sheet exists, since it concerns a form the user can still
    // correct.
    auto onError = [sheetRef](const QString &message) {
        if (*sheetRef)
            UiBridge::snack(message, SnackKind::failure);
    };
    auto *sheet = new AddContractSheet(m_owner, onAdded, onError);
    *sheetRef = sheet;
    // Opened first and awaited last, so that addSheetOpened can be emitted while the sheet is on
    // view. The result isn't read, because onAdded already handles a successful save.
    QCoro::Task<QVariant> closed = BottomSheet::open(this, sheet, u"/owner/contracts/add"_s);
    if (*sheetRef)
        Q_EMIT addSheetOpened(sheet);
    co_await std::move(closed);
}

} // namespace nuvela

#include "moc_contracts_screen.cpp"
