/*
 * Shows one editable shopping list to an owner or an employee and moves it between the server, the
 * device's preferences, the clipboard and the share dialog. m_lines is the working copy: load()
 * fills it, the cards edit it in place, and save() sends it and then loads it back. The selection,
 * the cards and the display order all refer to positions in m_lines, so code that adds or removes
 * rows must keep m_selected in step and have the groups rebuilt. Coroutines that use the screen
 * after a wait hold a QPointer to it and test that first.
 */
#include "screens/owner/shopping/shopping_list_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/parts/owner_list_parts.h"
#include "screens/owner/shopping/shopping_category_dialog.h"
#include "services/api_service.h"
#include "services/platform/preferences.h"
#include "services/shell/private_export_file.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "widgets/base/expansion_card.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/page_drop_down.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/pickers/share_dialog.h"
#include "widgets/platform/image_picker.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QString kShoppingTitle = u"רשימת קניות"_s;
const QString kShoppingCustomTitle = u"מותאם אישית"_s;

// With no icon name the button keeps its text alone. The load-favourites button uses that to set
// an amber star itself, since an icon made here gets the main colour.
QPushButton *shopButton(const QString &text, const QString &name, const QString &kind, QWidget *parent,
                        const QString &icon = {})
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("buttonStyle", kind);
    if (!icon.isEmpty())
        button->setIcon(appIcon(icon, QColor(AppTheme::kMain)));
    return button;
}

// The label serves three times because a placeholder disappears once text is typed; the tooltip
// and the accessible name still tell the fields apart on a filled card.
QLineEdit *shopField(const QString &label, const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    field->setToolTip(label);
    field->setClearButtonEnabled(false);
    return field;
}

// The keys a category drop-down offers: the backend's, then "custom" when it
// is not one of them.
QList<QPair<QString, QString>> shoppingCategoryChoices(const shopping::Labels &labels)
{
    // Three keys from categoryKeys() without a custom label give four choices, the custom one
    // last; when the labels already hold it, nothing is added and it never appears twice. The
    // filter box and the row cards share this list, so both offer the same keys.
    QList<QPair<QString, QString>> choices;
    for (const QString &key : shopping::categoryKeys(labels))
        choices.append({key, shopping::categoryTitle(labels, key)});
    if (!labels.contains(shopping::kCustomCategory))
        choices.append({shopping::kCustomCategory, kShoppingCustomTitle});
    return choices;
}

} // namespace

// Builds the fixed widgets once and requests no data. The closing refresh() reads the three pages,
// the search field and the tool buttons, so it has to stay after buildBody().
ShoppingListScreen::ShoppingListScreen(bool employeeMode, OwnerProvider *owner, AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_employeeMode(employeeMode),
      m_owner(owner),
      m_auth(auth)
{
    setObjectName(u"ShoppingListScreen"_s);
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_appBar = new NuvelaAppBar(kShoppingTitle, this);
    m_appBar->setObjectName(u"ShoppingListAppBar"_s);
    column->addWidget(m_appBar);

    m_menuButton = new QToolButton(m_appBar);
    m_menuButton->setObjectName(u"ShoppingListMenuButton"_s);
    m_menuButton->setText(u"⋮"_s);
    m_menuButton->setAccessibleName(u"תפריט"_s);
    m_menuButton->setToolTip(u"תפריט"_s);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setAutoRaise(true);
    AppTheme::setStyle(m_menuButton,
                       u"QToolButton { color: @text; font-size: @fs(20); padding: 4px 10px; }"
                       " QToolButton::menu-indicator { image: none; }"_s);
    // Creates m_menu, which the next line hands to the button, so the two calls cannot change
    // places.
    buildMenu();
    m_menuButton->setMenu(m_menu);
    m_appBar->addAction(m_menuButton);

    // The save button and the ring share one box: updateControls() swaps them inside it during a
    // save, while refresh() hides the whole box during a load without disturbing that choice.
    auto *saveBox = new QWidget(m_appBar);
    auto *saveRow = new QHBoxLayout(saveBox);
    saveRow->setContentsMargins(0, 0, 0, 0);
    m_saveButton = new QToolButton(saveBox);
    m_saveButton->setObjectName(u"ShoppingListSave"_s);
    m_saveButton->setIcon(appIcon(u"save"_s));
    m_saveButton->setIconSize(QSize(24, 24));
    m_saveButton->setToolTip(u"שמור"_s);
    m_saveButton->setAccessibleName(u"שמור"_s);
    m_saveButton->setAutoRaise(true);
    m_savingRing = new ProgressRing(20, 2, saveBox);
    m_savingRing->setObjectName(u"ShoppingListSavingRing"_s);
    ScreenA11y::loading(m_savingRing, u"שומר"_s);
    saveRow->addWidget(m_saveButton);
    saveRow->addWidget(m_savingRing);
    m_appBar->addAction(saveBox);
    connect(m_saveButton, &QToolButton::clicked, this, [this] { save(); });

    m_views = new QStackedWidget(this);
    m_views->setObjectName(u"ShoppingListViews"_s);
    column->addWidget(m_views, 1);
    m_loadingPage = list_parts::spinnerPage(m_views, u"טוען רשימת קניות"_s);
    m_views->addWidget(m_loadingPage);

    m_failedPage = new QWidget(m_views);
    m_failedPage->setObjectName(u"ShoppingListFailed"_s);
    auto *failedColumn = new QVBoxLayout(m_failedPage);
    failedColumn->addStretch();
    m_failedText = new QLabel(m_failedPage);
    m_failedText->setObjectName(u"ShoppingListFailedText"_s);
    m_failedText->setWordWrap(true);
    m_failedText->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(m_failedText, u"QLabel { color: @destructive; font-size: @fs(15); }"_s);
    failedColumn->addWidget(m_failedText);
    auto *hint = new QLabel(u"השמירה מושבתת עד שהרשימה תיטען מהשרת."_s, m_failedPage);
    hint->setObjectName(u"ShoppingListFailedHint"_s);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(hint, u"QLabel { color: @secondaryText; font-size: @fs(13); }"_s);
    failedColumn->addWidget(hint);
    auto *retry = shopButton(u"נסה שוב"_s, u"ShoppingListRetry"_s, u"outlined"_s, m_failedPage, u"refresh"_s);
    // Runs the same load() as the first showing. The failed page gives way to the spinner at once,
    // and the list page comes back only if the document arrives.
    connect(retry, &QPushButton::clicked, this, [this] { load(); });
    failedColumn->addWidget(retry, 0, Qt::AlignHCenter);
    failedColumn->addStretch();
    m_views->addWidget(m_failedPage);

    QVBoxLayout *rows = nullptr;
    QScrollArea *scroll = list_parts::centredRowsScroll(m_views, u"ShoppingListScroll"_s, 10, &rows);
    m_listPage = scroll;
    ScreenA11y::body(scroll, kShoppingTitle);
    m_views->addWidget(scroll);
    buildBody(rows);
    refresh();
}

ShoppingListScreen::~ShoppingListScreen() = default;

void ShoppingListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first request waits for the screen to be shown. m_started is the flag that keeps later
    // showings, such as a return from another page, from loading again over unsaved edits.
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

void ShoppingListScreen::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(u"ShoppingListMenu"_s);
    m_menu->setLayoutDirection(Qt::RightToLeft);
    // Gives each action its key as object name and as data, and runs the handler with this screen
    // as context, so Qt drops the connection when the screen is destroyed.
    const auto entry = [this](const QString &value, const QString &text, std::function<void()> run) {
        QAction *action = m_menu->addAction(text);
        action->setObjectName(value);
        action->setData(value);
        connect(action, &QAction::triggered, this, std::move(run));
    };
    entry(u"copy_txt"_s, u"📋 העתק כטקסט"_s, [this] { copyExport(false); });
    // This entry and the mail entry below run the same plain text export; neither passes a target
    // on, so the choice falls to the share dialog.
    entry(u"share_txt"_s, u"📤 שתף ב-WhatsApp"_s, [this] { shareExport(false); });
    entry(u"share_email"_s, u"📧 שלח במייל"_s, [this] { shareExport(false); });
    entry(u"export_csv"_s, u"📊 ייצוא CSV"_s, [this] { shareExport(true); });
    m_menu->addSeparator();
    entry(u"save_fav"_s, u"⭐ שמור כמועדפים"_s, [this] { saveFavorites(); });
    entry(u"load_fav"_s, u"⭐ טען מועדפים"_s, [this] { loadFavorites(); });
    m_menu->addSeparator();
    entry(u"camera"_s, u"📷 ייבוא מצילום"_s, [this] { importFromCamera(); });
}

void ShoppingListScreen::buildBody(QVBoxLayout *rows)
{
    // Creates the parts that live as long as the screen. Only the container behind m_dynamic is
    // emptied and refilled later; the rest is shown, hidden or enabled by updateControls(), which
    // is why those widgets are kept in members.
    QWidget *page = rows->parentWidget();
    const auto add = [rows](QWidget *widget) { rows->addWidget(widget); };

    auto *intro = new QLabel(u"הרשימה נשמרת בשרת בלחיצה על «שמור». לאחר שמירה נשמרות גם גרסאות בהיסטוריה מקומית "
                             u"במכשיר (למטה)."_s,
                             page);
    intro->setObjectName(u"ShoppingListIntro"_s);
    intro->setWordWrap(true);
    AppTheme::setStyle(intro, u"QLabel { color: @secondaryText; font-size: @fs(12); }"_s);
    add(intro);

    m_versionName =
        shopField(u"שם לגרסה בהיסטוריה מקומית (אופציונלי; אחרי «שמור»)"_s, u"ShoppingListVersionName"_s, page);
    add(m_versionName);

    m_emptyCard = new QFrame(page);
    m_emptyCard->setObjectName(u"ShoppingListEmpty"_s);
    AppTheme::setStyle(m_emptyCard, u"QFrame#ShoppingListEmpty { background: @offlineTint; border-radius: 10px; }"_s);
    auto *emptyRow = new QHBoxLayout(m_emptyCard);
    emptyRow->setContentsMargins(12, 10, 12, 10);
    auto *emptyIcon = new QLabel(m_emptyCard);
    emptyIcon->setPixmap(appIcon(u"info"_s, QColor(AppTheme::kOfflineBlue)).pixmap(22, 22));
    auto *emptyText =
        new QLabel(u"רשימה ריקה — הוסיפו שורות בלחיצה על «הוסף פריט» או השתמשו בתבניות למטה."_s, m_emptyCard);
    emptyText->setWordWrap(true);
    emptyRow->addWidget(emptyIcon, 0, Qt::AlignTop);
    emptyRow->addWidget(emptyText, 1);
    add(m_emptyCard);

    auto *cleaning = shopButton(u"הוספת מהירה: חומרי ניקוי ואביזרים נפוצים"_s, u"ShoppingListCleaning"_s, u"outlined"_s,
                                page, u"shopping_cart"_s);
    connect(cleaning, &QPushButton::clicked, this, [this] { appendCleaningPreset(); });
    add(cleaning);
    auto *healthy =
        shopButton(u"🥦 רשימת בריאות מומלצת"_s, u"ShoppingListHealthy"_s, u"outlined"_s, page);
    connect(healthy, &QPushButton::clicked, this, [this] { appendHealthTemplate(); });
    add(healthy);

    auto *quick = new QWidget(page);
    auto *quickFlow = new FlowLayout(quick, 8);
    quickFlow->setContentsMargins(0, 0, 0, 0);
    auto *saveFav =
        shopButton(u"שמור כמועדפים"_s, u"ShoppingListSaveFavorites"_s, u"outlined"_s, quick, u"star_outline"_s);
    connect(saveFav, &QPushButton::clicked, this, [this] { saveFavorites(); });
    auto *loadFav = shopButton(u"טען מועדפים"_s, u"ShoppingListLoadFavorites"_s, u"outlined"_s, quick);
    loadFav->setIcon(appIcon(u"star"_s, QColor(AppTheme::kAmber)));
    connect(loadFav, &QPushButton::clicked, this, [this] { loadFavorites(); });
    auto *camera = shopButton(u"ייבוא מצילום"_s, u"ShoppingListCamera"_s, u"outlined"_s, quick, u"camera"_s);
    connect(camera, &QPushButton::clicked, this, [this] { importFromCamera(); });
    for (QWidget *button :
         {static_cast<QWidget *>(saveFav), static_cast<QWidget *>(loadFav), static_cast<QWidget *>(camera)})
        quickFlow->addWidget(button);
    add(quick);

    // The tools of a list that has rows.
    m_listTools = new QWidget(page);
    m_listTools->setObjectName(u"ShoppingListTools"_s);
    auto *tools = new QVBoxLayout(m_listTools);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(8);
    m_search = shopField(u"חיפוש בפריטים (מקומי)"_s, u"ShoppingListSearch"_s, m_listTools);
    m_search->addAction(appIcon(u"search"_s, QColor(AppTheme::kMuted)), QLineEdit::LeadingPosition);
    // Overrides shopField(), which turns the clear button off. Clearing also raises textChanged,
    // so the hidden rows return without further code.
    m_search->setClearButtonEnabled(true);
    // textChanged covers typing, clearing and text set by code. The search only alters which rows
    // are displayed; m_lines and the selection stay as they are.
    connect(m_search, &QLineEdit::textChanged, this, [this] { queueRebuild(); });
    tools->addWidget(m_search);

    auto *bulk = new QWidget(m_listTools);
    auto *bulkFlow = new FlowLayout(bulk, 4);
    bulkFlow->setContentsMargins(0, 0, 0, 0);
    m_selectAll = shopButton(u"בחר הכל במסך"_s, u"ShoppingListSelectAll"_s, u"text"_s, bulk);
    m_clearSelection = shopButton(u"בטל בחירה"_s, u"ShoppingListClearSelection"_s, u"text"_s, bulk);
    m_deleteSelected = shopButton(u"מחק נבחרים (0)"_s, u"ShoppingListDeleteSelected"_s, u"text"_s, bulk);
    m_categorySelected = shopButton(u"קטגוריה לנבחרים"_s, u"ShoppingListCategorySelected"_s, u"text"_s, bulk);
    connect(m_selectAll, &QPushButton::clicked, this, [this] { selectAllVisible(); });
    connect(m_clearSelection, &QPushButton::clicked, this, [this] { clearRowSelection(); });
    connect(m_deleteSelected, &QPushButton::clicked, this, [this] { deleteSelectedLines(); });
    connect(m_categorySelected, &QPushButton::clicked, this, [this] { setCategoryForSelected(); });
    for (QPushButton *button : {m_selectAll, m_clearSelection, m_deleteSelected, m_categorySelected})
        bulkFlow->addWidget(button);
    tools->addWidget(bulk);

    auto *shareRow = new QHBoxLayout;
    m_shareText = shopButton(u"שיתוף טקסט"_s, u"ShoppingListShareText"_s, u"outlined"_s, m_listTools, u"send"_s);
    m_shareCsv = shopButton(u"שיתוף CSV"_s, u"ShoppingListShareCsv"_s, u"outlined"_s, m_listTools, u"document"_s);
    connect(m_shareText, &QPushButton::clicked, this, [this] { shareExport(false); });
    connect(m_shareCsv, &QPushButton::clicked, this, [this] { shareExport(true); });
    auto *copyButton = new QToolButton(m_listTools);
    copyButton->setObjectName(u"ShoppingListCopyMenuButton"_s);
    copyButton->setIcon(appIcon(u"clipboard_text"_s, QColor(AppTheme::kMain)));
    copyButton->setToolTip(u"העתקה"_s);
    copyButton->setAccessibleName(u"העתקה"_s);
    copyButton->setPopupMode(QToolButton::InstantPopup);
    copyButton->setAutoRaise(true);
    AppTheme::setStyle(copyButton, u"QToolButton::menu-indicator { image: none; }"_s);
    auto *copyMenu = new QMenu(copyButton);
    copyMenu->setObjectName(u"ShoppingListCopyMenu"_s);
    QAction *copyText = copyMenu->addAction(u"העתק טקסט"_s);
    copyText->setObjectName(u"copy_txt"_s);
    QAction *copyCsv = copyMenu->addAction(u"העתק CSV"_s);
    copyCsv->setObjectName(u"copy_csv"_s);
    connect(copyText, &QAction::triggered, this, [this] { copyExport(false); });
    connect(copyCsv, &QAction::triggered, this, [this] { copyExport(true); });
    copyButton->setMenu(copyMenu);
    shareRow->addWidget(m_shareText, 1);
    shareRow->addWidget(m_shareCsv, 1);
    shareRow->addWidget(copyButton);
    tools->addLayout(shareRow);

    auto *pickRow = new QHBoxLayout;
    // Wraps a box with a caption above it. Adding the box to the holder's layout gives it the
    // holder as parent, and the caption doubles as its accessible name.
    const auto labelled = [this](const QString &label, QComboBox *box) {
        auto *holder = new QWidget(m_listTools);
        auto *col = new QVBoxLayout(holder);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(2);
        auto *caption = new QLabel(label, holder);
        AppTheme::setStyle(caption, u"QLabel { color: @secondaryText; font-size: @fs(12); }"_s);
        col->addWidget(caption);
        col->addWidget(box);
        box->setAccessibleName(label);
        return holder;
    };
    m_filterBox = new PageDropDown(m_listTools);
    m_filterBox->setObjectName(u"ShoppingListFilter"_s);
    // Row 0 means all categories and becomes nullopt; its stored key is an empty string, which
    // would otherwise be passed on as a category of its own. activated comes from the user's
    // choice only, so the setCurrentIndex calls in this class do not loop back here.
    connect(m_filterBox, &QComboBox::activated, this, [this](int row) {
        const QString key = m_filterBox->itemData(row).toString();
        setCategoryFilter(row == 0 ? std::nullopt : std::optional<QString>(key));
    });
    m_sortBox = new PageDropDown(m_listTools);
    m_sortBox->setObjectName(u"ShoppingListSort"_s);
    // Each entry carries its enum value as data. The handler and setSort() go by that value and
    // not by the row number, so the entries can be reordered freely.
    m_sortBox->addItem(u"סדר שמירה"_s, int(shopping::Sort::savedOrder));
    m_sortBox->addItem(u"לפי שם פריט"_s, int(shopping::Sort::byLabel));
    m_sortBox->addItem(u"לפי קטגוריה"_s, int(shopping::Sort::byCategory));
    connect(m_sortBox, &QComboBox::activated, this,
            [this](int row) { setSort(shopping::Sort(m_sortBox->itemData(row).toInt())); });
    pickRow->addWidget(labelled(u"סינון קטגוריה"_s, m_filterBox), 1);
    pickRow->addWidget(labelled(u"מיון"_s, m_sortBox), 1);
    tools->addLayout(pickRow);
    add(m_listTools);

    // The history card, the note of a search that hides everything, the
    // groups and the add button: made again on every change.
    auto *dynamic = new QWidget(page);
    dynamic->setObjectName(u"ShoppingListGroups"_s);
    // The search field and the drop-downs stay outside this layout on purpose: rebuildList()
    // replaces everything in it, and a field replaced while someone types would lose focus and
    // cursor.
    m_dynamic = new QVBoxLayout(dynamic);
    m_dynamic->setContentsMargins(0, 0, 0, 0);
    m_dynamic->setSpacing(8);
    add(dynamic);
    rows->addStretch();
}

QString ShoppingListScreen::shownState() const
{
    // Derived from the stacked widget itself, so it cannot disagree with what is on display. A
    // page that is neither the spinner nor the failure counts as the list.
    if (m_views->currentWidget() == m_loadingPage)
        return u"loading"_s;
    return m_views->currentWidget() == m_failedPage ? u"failed"_s : u"list"_s;
}

ExpansionCard *ShoppingListScreen::groupCard(const QString &category) const
{
    // Depends on the name rebuildList() gives each group card. A category with no displayed row
    // has no card, so the result is null then.
    return findChild<ExpansionCard *>(u"shop_cat_"_s + category);
}

std::optional<qint64> ShoppingListScreen::effectiveDaycareId() const
{
    // An employee's id comes from the login, an owner's from the loaded settings. When that source
    // has nothing, the id read with the last list document serves, and before any load there may
    // be none at all.
    if (m_employeeMode) {
        if (m_auth && m_auth->daycareId())
            return m_auth->daycareId();
    } else if (m_owner && m_owner->settings()) {
        return m_owner->settings()->daycareId;
    }
    return m_listDaycareId;
}

std::optional<QString> ShoppingListScreen::historyKey() const
{
    // The key is made from the daycare id, so without an id there is no place to read or write the
    // history, and the callers stop quietly.
    const std::optional<qint64> id = effectiveDaycareId();
    return id ? std::optional<QString>(shopping::historyPrefsKey(*id)) : std::nullopt;
}

std::optional<QString> ShoppingListScreen::favoritesKey() const
{
    const std::optional<qint64> id = effectiveDaycareId();
    return id ? std::optional<QString>(shopping::favoritesPrefsKey(*id)) : std::nullopt;
}

QList<int> ShoppingListScreen::displayIndices() const
{
    // Returns positions in m_lines, not copies of lines, so cards and exports can be traced back
    // to the row they came from. Reads the search field directly, which must therefore exist by
    // the first call.
    return shopping::displayIndices(m_lines, m_labels, m_search->text(), m_categoryFilter, m_sort);
}

void ShoppingListScreen::snack(const QString &text, bool failure)
{
    UiBridge::snack(text, failure ? SnackKind::failure : SnackKind::info);
}

// ---- Load and save ----

QCoro::Task<> ShoppingListScreen::load()
{
    // Fetches the list again and ends with loadEnded on each path where the screen still exists.
    // The calls from buttons drop the returned task, so the coroutine may resume after the screen
    // is gone; this pointer tells.
    const QPointer<ShoppingListScreen> self(this);
    // Set before refresh(), which picks the spinner page by this flag and hides the menu and the
    // save box while the request runs.
    m_loading = true;
    refresh();
    std::optional<QJsonObject> document;
    QString failure;
    if (m_employeeMode) {
        const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
        if (!token) {
            // Nothing to load with: the list stays as it was, and unsaved.
            m_loading = false;
            // m_loaded is left alone here. After an earlier successful load refresh() therefore
            // returns to the list with its edits; on a first load it shows this text on the failed
            // page.
            m_loadError = u"שגיאה: ההתחברות הסתיימה. יש להתחבר מחדש."_s;
            refresh();
            Q_EMIT loadEnded();
            co_return;
        }
        // The shared pointer is held in the coroutine, so the service lives until the reply is in,
        // even if the screen closes first.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        try {
            document = co_await api->getEmployeeShoppingList(*token);
        } catch (...) {
            failure = friendlyErrorMessage(std::current_exception());
        }
    } else {
        // A local copy, because the error text below is read after the wait and before the check
        // of self; reading m_owner at that point could touch a destroyed screen.
        const QPointer<OwnerProvider> owner = m_owner;
        if (owner)
            document = co_await owner->getShoppingList();
        if (!document)
            failure = owner_list::errorOr(owner, u"הרשימה לא נטענה"_s);
    }
    if (!self)
        co_return;
    // The old rows are dropped only after the reply, and on a failure as well: the failed page
    // then has no half-valid list behind it.
    clearLines();
    if (document) {
        const shopping::Document read = shopping::readDocument(*document);
        // A document without labels keeps the labels of the previous load, so category titles do
        // not vanish.
        if (read.labels)
            m_labels = *read.labels;
        // Has to be set before loadLocalHistory() below, because effectiveDaycareId() may fall
        // back to it when it forms the preferences key.
        m_listDaycareId = read.daycareId;
        m_lines = read.lines;
        m_loaded = true;
        m_loadError.clear();
    } else {
        qCWarning(lcShopping).noquote() << "[shopping/load] the list did not load - saving stays off:" << failure;
        // Switches saving off. Without this an empty m_lines could be sent after a failed load and
        // replace the list on the server.
        m_loaded = false;
        m_loadError = u"שגיאה: "_s + failure;
    }
    m_loading = false;
    // Follows the new labels, since the box offers their keys. The chosen filter is kept over the
    // reload.
    fillFilterBox();
    co_await loadLocalHistory();
    if (!self)
        co_return;
    refresh();
    Q_EMIT loadEnded();
}

QCoro::Task<> ShoppingListScreen::save()
{
    // Sends the whole list and, on success, records a history version and loads the list back.
    // saveEnded follows on each path where the screen still exists, a refused start included.
    const QPointer<ShoppingListScreen> self(this);
    // Stops a second save while one runs, a save during a load, and a save of a list that never
    // arrived. The last matters most, since the body replaces the items as a whole.
    if (m_saving || m_loading || !m_loaded) {
        Q_EMIT saveEnded();
        co_return;
    }
    m_saving = true;
    updateControls();
    // Taken once, before the wait. The history version further down is made from this same array,
    // so it records what was sent even if a row was edited in the meantime.
    const QJsonArray items = shopping::itemsPayload(m_lines);
    const QJsonObject body{{u"items"_s, items}};
    bool saved = false;
    if (m_employeeMode) {
        const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
        if (token) {
            const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
            try {
                const QJsonObject reply = co_await api->putEmployeeShoppingList(*token, body);
                // A reply without a boolean success value counts as not saved, because toBool()
                // then gives false.
                saved = reply.value(u"success"_s).toBool();
            } catch (...) {
                qCWarning(lcShopping).noquote() << "[shopping/save] the list was not saved - the edits stay:"
                                                << friendlyErrorMessage(std::current_exception());
            }
        }
    } else if (const QPointer<OwnerProvider> owner = m_owner) {
        // A missing answer from the provider is treated like a refusal, so both lead to the same
        // error message.
        saved = (co_await owner->putShoppingList(body)).value_or(false);
    }
    if (!self)
        co_return;
    m_saving = false;
    updateControls();
    // On a failure m_lines stays untouched and the save button is back, so the user can simply try
    // again.
    if (!saved) {
        snack(u"שגיאה בשמירה"_s, true);
        Q_EMIT saveEnded();
        co_return;
    }
    UiBridge::snack(u"נשמר"_s, SnackKind::success);
    // Must come before load(), which reads the history back from the preferences: the new version
    // is stored by then and shows up in the rebuilt history card.
    appendHistorySnapshot(items, m_versionName->text());
    co_await load();
    if (self)
        Q_EMIT saveEnded();
}

// ---- What the page shows ----

void ShoppingListScreen::refresh()
{
    // Loading wins over everything. The failed page needs both no loaded list and an error text;
    // an error on top of a loaded list leaves the list in view.
    QWidget *page = m_loading ? m_loadingPage : (!m_loaded && !m_loadError.isEmpty() ? m_failedPage : m_listPage);
    if (m_views->currentWidget() != page)
        m_views->setCurrentWidget(page);
    m_failedText->setText(m_loadError);
    m_menuButton->setVisible(!m_loading);
    // Hides the box around the button rather than the button, whose own visibility belongs to
    // updateControls().
    m_saveButton->parentWidget()->setVisible(!m_loading);
    // The groups are rebuilt only for the page that shows them; the buttons are brought up to date
    // in any case.
    if (page == m_listPage)
        rebuildList();
    updateControls();
}

void ShoppingListScreen::updateControls()
{
    // Sets visibility and enabled state from m_saving, m_loaded, m_lines and m_selected, and
    // changes none of them, so it can be called after any edit. It creates no cards; callers that
    // changed rows need rebuildList() too.
    m_saveButton->setVisible(!m_saving);
    m_savingRing->setVisible(m_saving);
    m_saveButton->setEnabled(!m_saving && m_loaded);
    const bool hasRows = !m_lines.isEmpty();
    // With five rows and a search that matches none, hasRows is true and anyShown false: the tools
    // stay visible so that the search can be cleared, while select-all and sharing are disabled.
    const bool anyShown = hasRows && !displayIndices().isEmpty();
    // Counts selected rows that the search or filter hides as well, because m_selected holds
    // positions in the full list. The delete button's number therefore can be higher than the
    // ticks in view.
    const bool anySelected = !m_selected.isEmpty();
    m_emptyCard->setVisible(!hasRows);
    m_listTools->setVisible(hasRows);
    m_selectAll->setEnabled(anyShown);
    m_clearSelection->setEnabled(anySelected);
    m_deleteSelected->setEnabled(anySelected);
    m_deleteSelected->setText(u"מחק נבחרים ("_s + QString::number(m_selected.size()) + u")"_s);
    m_categorySelected->setEnabled(anySelected);
    m_shareText->setEnabled(anyShown);
    m_shareCsv->setEnabled(anyShown);
}

void ShoppingListScreen::fillFilterBox()
{
    // Fills the box anew from the current labels. Clearing and adding entries does not raise
    // activated, so m_categoryFilter is not altered while this runs.
    m_filterBox->clear();
    m_filterBox->addItem(u"כל הקטגוריות"_s, QString());
    for (const auto &[key, title] : shoppingCategoryChoices(m_labels))
        m_filterBox->addItem(title, key);
    int shown = 0;
    if (m_categoryFilter) {
        // findData() gives -1 for a key the new labels no longer have. The key itself is then
        // added as the last entry, so the box still tells which filter is in force.
        shown = m_filterBox->findData(*m_categoryFilter);
        if (shown < 0) {
            // A key that went away keeps filtering.
            m_filterBox->addItem(*m_categoryFilter, *m_categoryFilter);
            shown = m_filterBox->count() - 1;
        }
    }
    m_filterBox->setCurrentIndex(shown);
}

void ShoppingListScreen::queueRebuild()
{
    // Used by handlers of widgets that sit inside the cards, and by the search field. The rebuild
    // removes the very card whose signal is being handled, so it is put off; m_rebuildQueued marks
    // one as waiting.
    list_parts::queueOnce(this, m_rebuildQueued, [this] {
        rebuildList();
        updateControls();
    });
}

void ShoppingListScreen::rebuildList()
{
    // Throws away the history card, the groups and the add button and makes them again from the
    // present state. Open or closed cards are remembered in m_historyExpanded and m_groupExpanded,
    // ticks in m_selected, so a rebuild loses none of them.
    QWidget *holder = m_dynamic->parentWidget();
    // Painting is held back until the last line, so the user does not see the emptied page between
    // the old cards and the new.
    holder->setUpdatesEnabled(false);
    while (QLayoutItem *item = m_dynamic->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Gone at the next turn of the event loop; no lookup finds it meanwhile.
            widget->hide();
            widget->setObjectName(QString());
            for (QWidget *inner : widget->findChildren<QWidget *>())
                inner->setObjectName(QString());
            // Deferred because some callers run inside a signal of a widget being removed: the add
            // button's click goes through addRow() and appendLines() straight to here, and a plain
            // delete would destroy the button during its own click.
            widget->deleteLater();
        }
        // takeAt() hands the layout item over to the caller; deleting it frees the item only, not
        // the widget it pointed to.
        delete item;
    }
    // The old card is about to be deleted and a new one is made only when there is history, so the
    // pointer must not keep its former value.
    m_historyCard = nullptr;

    if (!m_history.isEmpty()) {
        m_historyCard = new ExpansionCard(u"היסטוריה מקומית (אחרי שמירות)"_s, holder);
        m_historyCard->setObjectName(u"ShoppingListHistory"_s);
        m_historyCard->setSubtitle(QString::number(m_history.size()) + u" גרסאות — נשמר במכשיר בלבד"_s);
        // Set before the connection below, so restoring the state is not reported back as a change
        // by the user.
        m_historyCard->setExpanded(m_historyExpanded);
        connect(m_historyCard, &ExpansionCard::expandedChanged, this, [this](bool on) { m_historyExpanded = on; });
        for (const QJsonObject &snapshot : std::as_const(m_history)) {
            auto *row = new QWidget(m_historyCard->bodyWidget());
            row->setObjectName(u"ShoppingHistoryRow"_s);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto *title = new QLabel(shopping::historyTitle(snapshot), row);
            title->setObjectName(u"ShoppingHistoryTitle"_s);
            title->setWordWrap(true);
            auto *restore = shopButton(u"שחזור"_s, u"ShoppingHistoryRestore"_s, u"text"_s, row);
            // The handler keeps its own copy of the snapshot, so it does not depend on m_history,
            // which a later save replaces.
            connect(restore, &QPushButton::clicked, this, [this, snapshot] { confirmRestore(snapshot); });
            line->addWidget(title, 1);
            line->addWidget(restore);
            m_historyCard->body()->addWidget(row);
        }
        m_dynamic->addWidget(m_historyCard);
    }

    const QList<int> shown = displayIndices();
    // Distinguishes a list hidden by search or filter from one without rows; for the latter
    // updateControls() shows the empty card instead.
    if (!m_lines.isEmpty() && shown.isEmpty()) {
        auto *none = new QLabel(u"אין שורות שמתאימות לחיפוש/סינון — נקו חיפוש או בחרו «כל הקטגוריות»."_s, holder);
        none->setObjectName(u"ShoppingListNoMatch"_s);
        none->setWordWrap(true);
        AppTheme::setStyle(none, u"QLabel { color: @secondaryText; }"_s);
        m_dynamic->addWidget(none);
    }

    // Grouping works on the displayed positions, so the search, the filter and the sort are
    // already applied and a group gets only rows that are shown. The number in a card's title
    // counts those rows, not the whole category.
    for (const shopping::Group &group : shopping::groupsOf(m_lines, m_labels, shown)) {
        auto *card = new ExpansionCard(shopping::categoryTitle(m_labels, group.category) + u" ("_s
                                           + QString::number(group.indices.size()) + u")"_s,
                                       holder);
        card->setObjectName(u"shop_cat_"_s + group.category);
        card->setLayoutDirection(Qt::RightToLeft);
        // A category not seen before starts closed. The state is stored by category key, so it
        // outlives the card, which is replaced on the next rebuild.
        card->setExpanded(m_groupExpanded.value(group.category, false));
        connect(card, &ExpansionCard::expandedChanged, this,
                [this, key = group.category](bool on) { m_groupExpanded.insert(key, on); });
        for (int index : group.indices)
            card->body()->addWidget(lineCard(index, card->bodyWidget()));
        m_dynamic->addWidget(card);
    }

    auto *addButton = shopButton(u"שורה"_s, u"ShoppingListAddRow"_s, u"text"_s, holder, u"add_circle"_s);
    connect(addButton, &QPushButton::clicked, this, [this] { addRow(); });
    m_dynamic->addWidget(addButton, 0, Qt::AlignLeading);
    holder->setUpdatesEnabled(true);
}

QWidget *ShoppingListScreen::lineCard(int index, QWidget *parent)
{
    // Valid only while the card is being built. The handlers below capture the index instead,
    // because appending or removing rows can move the lines in memory and leave such a reference
    // dangling.
    const shopping::Line &line = m_lines.at(index);
    auto *card = new QFrame(parent);
    card->setObjectName(u"ShoppingLineCard"_s);
    card->setProperty("lineIndex", index);
    AppTheme::setStyle(card,
                       u"QFrame#ShoppingLineCard { background: @surface; border: 1px solid @border;"
                       " border-radius: 10px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(8, 6, 8, 8);
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    auto *tick = new QCheckBox(card);
    tick->setObjectName(u"ShoppingLineSelect"_s);
    tick->setAccessibleName(u"בחירה"_s);
    // Ticked before the connection is made, so building a card does not run setRowSelected().
    tick->setChecked(m_selected.contains(index));
    connect(tick, &QCheckBox::toggled, this, [this, index](bool on) { setRowSelected(index, on); });
    auto *category = new PageDropDown(card);
    category->setObjectName(u"ShoppingLineCategory"_s);
    category->setAccessibleName(u"קטגוריה"_s);
    category->setToolTip(u"קטגוריה"_s);
    for (const auto &[key, title] : shoppingCategoryChoices(m_labels))
        category->addItem(title, key);
    // A category without a label is displayed as the custom entry, but the line keeps its own key:
    // only a choice by the user writes to it. An untouched row therefore goes to the server with
    // the category it came with.
    const int at = category->findData(m_labels.contains(line.category) ? line.category : shopping::kCustomCategory);
    category->setCurrentIndex(at);
    connect(category, &QComboBox::activated, this, [this, index, category](int row) {
        // A card can outlive its row until the queued rebuild runs. With five lines, the card of
        // index 4 has no line left once one is removed, and the check keeps it from reaching past
        // the end.
        if (index >= m_lines.size())
            return;
        m_lines[index].category = category->itemData(row).toString();
        // The row may belong to another group now, and its group's count changes too, so one card
        // cannot be fixed in place.
        queueRebuild();
    });
    auto *remove = new QToolButton(card);
    remove->setObjectName(u"ShoppingLineDelete"_s);
    remove->setIcon(appIcon(u"delete"_s, QColor(AppTheme::kErrorStrong)));
    remove->setToolTip(u"מחיקה"_s);
    remove->setAccessibleName(u"מחיקה"_s);
    remove->setAutoRaise(true);
    connect(remove, &QToolButton::clicked, this, [this, index] { removeAt(index); });
    top->addWidget(tick);
    top->addWidget(category, 1);
    top->addWidget(remove);
    column->addLayout(top);

    // Makes one text field bound to one member of the line. The pointer to member lets the same
    // code serve all five fields, each writing to its own part of the row.
    const auto field = [this, card, index](const QString &label, const QString &name, QString shopping::Line::*member,
                                           bool numeric) {
        QLineEdit *edit = shopField(label, name, card);
        edit->setText(m_lines.at(index).*member);
        // Only a hint for on-screen keyboards. Nothing checks the text, so quantity and price
        // reach the line just as typed and later code must cope with any string.
        if (numeric)
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // textEdited is raised by the user's typing and not by setText(). No rebuild follows, so
        // the field keeps its focus and cursor; the row moves to its new sorted place only at the
        // next rebuild.
        connect(edit, &QLineEdit::textEdited, this, [this, index, member](const QString &text) {
            if (index < m_lines.size())
                m_lines[index].*member = text;
        });
        return edit;
    };
    column->addWidget(field(u"פריט"_s, u"ShoppingLineLabel"_s, &shopping::Line::label, false));
    auto *amounts = new QHBoxLayout;
    amounts->addWidget(field(u"כמות"_s, u"ShoppingLineQty"_s, &shopping::Line::qty, true), 1);
    amounts->addWidget(field(u"מחיר"_s, u"ShoppingLinePrice"_s, &shopping::Line::price, true), 1);
    column->addLayout(amounts);
    auto *notes = new QHBoxLayout;
    notes->addWidget(field(u"משקל / הערה"_s, u"ShoppingLineWeight"_s, &shopping::Line::weight, false), 3);
    notes->addWidget(field(u"ספק"_s, u"ShoppingLineVendor"_s, &shopping::Line::vendor, false), 2);
    column->addLayout(notes);
    return card;
}

// ---- Rows and selection ----

void ShoppingListScreen::clearLines()
{
    // Empties rows and selection together, because positions left in m_selected would tick
    // unrelated rows of the next list. The page is not redrawn here: load() does that with
    // refresh(), confirmRestore() through appendLines().
    m_lines.clear();
    m_selected.clear();
}

void ShoppingListScreen::appendLines(const QList<shopping::Line> &lines)
{
    // New rows go to the end, so the positions of existing rows, and with them m_selected, stay
    // valid.
    m_lines.append(lines);
    rebuildList();
    updateControls();
}

void ShoppingListScreen::addRow()
{
    // The new row shows at once: its group opens.
    m_groupExpanded.insert(shopping::kAddedRowCategory, true);
    appendLines({shopping::Line{shopping::kAddedRowCategory, {}, {}, {}, {}, {}}});
}

void ShoppingListScreen::removeAt(int index)
{
    // The call can come from a card whose row is already gone, for instance on a second click
    // before the queued rebuild; the range check makes that a no-op at the end of the list.
    if (index < 0 || index >= m_lines.size())
        return;
    m_lines.removeAt(index);
    // Rows after the removed one move up by one, so the selection has to be recomputed: when row 1
    // goes, a tick on row 3 belongs on row 2.
    m_selected = shopping::selectionAfterRemoval(m_selected, index);
    queueRebuild();
}

void ShoppingListScreen::setRowSelected(int index, bool on)
{
    // The checkbox already displays its new state, so only the buttons and the count are updated
    // and the cards stay as they are.
    if (on)
        m_selected.insert(index);
    else
        m_selected.remove(index);
    updateControls();
}

void ShoppingListScreen::selectAllVisible()
{
    // Adds the rows that pass the search and filter to those already selected. Changing the filter
    // and selecting again thus collects rows from several views.
    for (int index : displayIndices())
        m_selected.insert(index);
    rebuildList();
    updateControls();
}

void ShoppingListScreen::clearRowSelection()
{
    // Checkboxes take their state from m_selected only when a card is built, so the rebuild is
    // what removes the ticks from view.
    m_selected.clear();
    rebuildList();
    updateControls();
}

QCoro::Task<> ShoppingListScreen::deleteSelectedLines()
{
    // Asks first and removes the selected rows from m_lines only; the server keeps them until the
    // next save. actionEnded follows whether the answer is yes or no.
    const QPointer<ShoppingListScreen> self(this);
    if (m_selected.isEmpty()) {
        Q_EMIT actionEnded();
        co_return;
    }
    const bool yes = co_await ask(u"מחיקת פריטים"_s,
                                  u"למחוק "_s + QString::number(m_selected.size()) + u" פריטים מהרשימה?"_s, u"מחק"_s);
    if (!self)
        co_return;
    if (yes) {
        QList<int> doomed = m_selected.values();
        // Highest position first, so a removal never shifts one still to come. With 1 and 3
        // selected, 3 goes and 1 is still right; the other way round, old row 3 would sit at 2 and
        // row 4 would be deleted.
        std::sort(doomed.begin(), doomed.end(), std::greater<>());
        for (int index : std::as_const(doomed))
            if (index >= 0 && index < m_lines.size())
                m_lines.removeAt(index);
        m_selected.clear();
        rebuildList();
        updateControls();
    }
    Q_EMIT actionEnded();
}

QCoro::Task<> ShoppingListScreen::setCategoryForSelected()
{
    const QPointer<ShoppingListScreen> self(this);
    // The dialog lists exactly these keys; unlike in shoppingCategoryChoices(), the custom key is
    // not added when the labels lack it.
    const QStringList keys = shopping::categoryKeys(m_labels);
    Navigator *navigator = Navigator::of(this);
    // Without a selection, a category to offer or a navigator to show the dialog on, the action
    // ends before the dialog is created.
    if (m_selected.isEmpty() || keys.isEmpty() || !navigator) {
        Q_EMIT actionEnded();
        co_return;
    }
    QList<QPair<QString, QString>> choices;
    for (const QString &key : keys)
        choices.append({key, shopping::categoryTitle(m_labels, key)});
    const QVariant chosen =
        co_await navigator->push(new ShoppingCategoryDialog(choices), RouteSettings::popup(u"/shopping/category"_s));
    if (!self)
        co_return;
    // Closing the dialog without a choice gives no value, and then no line is changed.
    if (chosen.isValid() && !chosen.toString().isEmpty()) {
        // Changes categories only, so positions hold and the selection is kept for a further
        // action on the same rows. Selected rows hidden by the filter are changed too.
        for (int index : std::as_const(m_selected))
            if (index >= 0 && index < m_lines.size())
                m_lines[index].category = chosen.toString();
        rebuildList();
        updateControls();
    }
    Q_EMIT actionEnded();
}

void ShoppingListScreen::appendCleaningPreset()
{
    // Adds the preset labels as new rows with the other fields empty. Existing rows are not
    // compared, so a second click adds the same labels once more.
    QList<shopping::Line> rows;
    for (const QString &label : shopping::cleaningPreset())
        rows.append(shopping::Line{u"cleaning"_s, label, {}, {}, {}, {}});
    appendLines(rows);
}

void ShoppingListScreen::appendHealthTemplate()
{
    QList<shopping::Line> rows;
    // The template brings its own category keys. One that the current labels do not know is
    // replaced by the custom key, so the row lands in a group that has a title.
    for (const auto &[key, label] : shopping::healthTemplate())
        rows.append(shopping::Line{m_labels.contains(key) ? key : shopping::kCustomCategory, label, {}, {}, {}, {}});
    appendLines(rows);
}

QCoro::Task<> ShoppingListScreen::importFromCamera()
{
    const QPointer<ShoppingListScreen> self(this);
    ImagePickLimits limits;
    limits.maxWidth = 1600;
    limits.quality = 85;
    try {
        const std::optional<PickedImage> photo =
            co_await ImagePicker::instance().pick(this, ImageSource::camera, limits);
        // No photo means there is nothing to add, and no message is shown. The signal is sent only
        // if the screen outlived the wait.
        if (!photo || !self) {
            if (self)
                Q_EMIT actionEnded();
            co_return;
        }
        // The picture is not kept: a capture the picker made goes at once.
        if (photo->temporary)
            QFile::remove(photo->path);
        snack(u"מעבד..."_s);
        appendLines({shopping::Line{shopping::kCustomCategory, u"פריט מצולם — ממתין לעיבוד AI"_s, {}, {}, {}, {}}});
        snack(u"הצילום התקבל — עיבוד AI יתווסף בעתיד"_s);
    } catch (...) {
        // The text is made before the check of self, as it needs only the exception in flight and
        // no member of the screen.
        const QString text = friendlyErrorMessage(std::current_exception());
        if (!self)
            co_return;
        snack(u"שגיאה בצילום: "_s + text, true);
    }
    Q_EMIT actionEnded();
}

void ShoppingListScreen::setCategoryFilter(const std::optional<QString> &key)
{
    m_categoryFilter = key;
    // A key missing from the box gives -1, and the box is then left alone while the filter still
    // takes effect. No key selects row 0, the entry for all categories.
    const int row = key ? m_filterBox->findData(*key) : 0;
    if (row >= 0)
        m_filterBox->setCurrentIndex(row);
    rebuildList();
    updateControls();
}

void ShoppingListScreen::setSort(shopping::Sort sort)
{
    m_sort = sort;
    // Brings the box in line when the order is set from code; after a choice by the user it
    // selects the same entry again. The order of m_lines is not touched, only that of the display.
    m_sortBox->setCurrentIndex(m_sortBox->findData(int(sort)));
    rebuildList();
    updateControls();
}

QCoro::Task<bool> ShoppingListScreen::ask(QString title, QString text, QString confirmLabel)
{
    // Counts as a no when there is no navigator, so nothing is deleted or replaced unasked.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return false;
    auto *dialog = new ConfirmDialog(title, text, u"ביטול"_s, confirmLabel, false);
    dialog->setLayoutDirection(Qt::RightToLeft);
    const QVariant answer = co_await navigator->push(dialog, RouteSettings::popup(u"/shopping/confirm"_s));
    // A dialog closed without an answer gives an invalid QVariant, which converts to false. No
    // member is used after the wait, so the check for a destroyed screen is left to the callers.
    co_return answer.toBool();
}

// ---- History, favourites and export ----

QCoro::Task<> ShoppingListScreen::loadLocalHistory()
{
    // Replaces m_history only when a stored text exists and can be read. In the other cases the
    // history in memory stays, so a damaged entry does not wipe what is on display.
    const std::optional<QString> key = historyKey();
    if (!key)
        co_return;
    const QString stored = Preferences::instance().string(*key);
    if (stored.isEmpty())
        co_return;
    const std::optional<QList<QJsonObject>> read = shopping::readHistory(stored);
    if (!read) {
        qCWarning(lcShopping) << "[shopping/loadLocalHistory] the stored history is not a list - the history stays"
                                 " as it was";
        co_return;
    }
    m_history = *read;
}

void ShoppingListScreen::appendHistorySnapshot(const QJsonArray &items, const QString &versionName)
{
    // An empty list makes no version, since confirmRestore() refuses a snapshot without items.
    // Without a key the version could not be stored, so none is made.
    if (items.isEmpty() || !historyKey())
        return;
    m_history =
        shopping::withSnapshot(m_history, shopping::historySnapshot(items, versionName, Clock::instance().now()));
    // Writes the whole history again, not just the new version, as the preferences hold it as one
    // text under one key.
    persistHistory();
}

void ShoppingListScreen::persistHistory()
{
    const std::optional<QString> key = historyKey();
    if (!key)
        return;
    Preferences::instance().setValue(*key, shopping::historyText(m_history));
}

QCoro::Task<> ShoppingListScreen::confirmRestore(QJsonObject snapshot)
{
    // Replaces the current rows with those of a saved version after the user's yes. The snapshot
    // is a parameter by value, because the button whose handler passed it is removed by a rebuild
    // while this coroutine may still be waiting.
    const QPointer<ShoppingListScreen> self(this);
    const QJsonValue items = snapshot.value(u"items"_s);
    // Checked before asking: a version without items would otherwise empty the list after a yes.
    if (!items.isArray() || items.toArray().isEmpty()) {
        Q_EMIT actionEnded();
        co_return;
    }
    const QString savedAt = shopping::valueText(snapshot.value(u"saved_at"_s));
    const bool yes = co_await ask(
        u"שחזור גרסה"_s, u"לטעון את הרשימה כפי שנשמרה ב־"_s + savedAt + u"?\nהשינויים שלא נשמרו יידרסו."_s, u"שחזור"_s);
    if (!self)
        co_return;
    if (yes) {
        // Cleared first, because appendLines() only adds; loadFavorites() leaves this step out and
        // extends the list instead.
        clearLines();
        appendLines(shopping::linesFromItems(items));
        snack(u"הרשימה שוחזרה — לשמור כדי לעדכן בשרת"_s);
    }
    Q_EMIT actionEnded();
}

void ShoppingListScreen::saveFavorites()
{
    const std::optional<QString> key = favoritesKey();
    if (!key)
        return;
    // Takes all rows, not just the displayed ones, in the same form that save() sends, so
    // linesFromItems() can read the favourites back like a history version.
    const QJsonArray items = shopping::itemsPayload(m_lines);
    if (items.isEmpty()) {
        snack(u"אין פריטים לשמירה כמועדפים"_s);
        return;
    }
    // There is one set of favourites for a daycare id; storing replaces the earlier set without a
    // question.
    Preferences::instance().setValue(*key, QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact)));
    snack(u"נשמרו "_s + QString::number(items.size()) + u" פריטים כמועדפים"_s);
}

QCoro::Task<> ShoppingListScreen::loadFavorites()
{
    const QPointer<ShoppingListScreen> self(this);
    const std::optional<QString> key = favoritesKey();
    if (!key) {
        Q_EMIT actionEnded();
        co_return;
    }
    const QString stored = Preferences::instance().string(*key);
    if (stored.isEmpty()) {
        snack(u"אין מועדפים שמורים"_s);
        Q_EMIT actionEnded();
        co_return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
    // An empty array ends without a message, while a text that is not a JSON array is logged too.
    // Either way the list and the stored favourites stay as they are.
    if (!doc.isArray() || doc.array().isEmpty()) {
        if (!doc.isArray())
            qCWarning(lcShopping) << "[shopping/loadFavorites] the stored favourites are not a list - favourites not"
                                     " loaded";
        Q_EMIT actionEnded();
        co_return;
    }
    const QJsonArray items = doc.array();
    const QString count = QString::number(items.size());
    const bool yes = co_await ask(
        u"טעינת מועדפים"_s, u"לטעון "_s + count + u" פריטים מהמועדפים?\nהפריטים יתווספו לרשימה הנוכחית."_s, u"טען"_s);
    if (!self)
        co_return;
    if (yes) {
        // The rows join the current list, so loading the same favourites twice doubles them. They
        // reach the server only with the next save.
        appendLines(shopping::linesFromItems(items));
        snack(u"נטענו "_s + count + u" פריטים מהמועדפים"_s);
    }
    Q_EMIT actionEnded();
}

QCoro::Task<> ShoppingListScreen::shareExport(bool csv)
{
    const QPointer<ShoppingListScreen> self(this);
    // Exports the displayed rows in their displayed order, so a search or filter narrows the
    // export and the sort arranges it.
    const QList<int> shown = displayIndices();
    // Stops before a file is written or the share dialog opens when the displayed rows have
    // nothing to export, for example when the filter hides them all.
    if (!shopping::hasRowLines(m_lines, shown)) {
        snack(u"אין פריטים לייצוא (או הסינון ריק)"_s);
        Q_EMIT actionEnded();
        co_return;
    }
    // Read once, so the text export and the file name of a CSV cannot fall on different minutes.
    const QDateTime now = Clock::instance().now();
    const QString text =
        csv ? shopping::exportCsv(m_lines, m_labels, shown) : shopping::exportText(m_lines, m_labels, shown, now);
    SharePayload payload;
    payload.subject = csv ? u"רשימת קניות (CSV)"_s : u"רשימת קניות"_s;
    if (csv) {
        // The sheet offers a file to save or attach; the text goes with it.
        const QString name = u"shopping_list_"_s + now.toString(u"yyyyMMdd_HHmm"_s) + u".csv"_s;
        const auto written = writePrivateFile(privateExportFolder(), name, text.toUtf8());
        if (const auto *file = std::get_if<WrittenFile>(&written)) {
            payload.filePath = file->path;
            payload.fileName = name;
            payload.mimeType = u"text/csv"_s;
        } else {
            qCWarning(lcShopping).noquote() << "[shopping/shareExport] the CSV file was not written - the text is"
                                               " shared alone:"
                                            << std::get<QString>(written);
            payload.text = text;
        }
    } else {
        payload.text = text;
    }
    co_await shareFile(this, payload);
    if (self)
        Q_EMIT actionEnded();
}

void ShoppingListScreen::copyExport(bool csv)
{
    // Follows the search, filter and sort as shareExport() does, so copied and shared contents
    // agree for the same view.
    const QList<int> shown = displayIndices();
    const QString text = csv ? shopping::exportCsv(m_lines, m_labels, shown)
                             : shopping::exportText(m_lines, m_labels, shown, Clock::instance().now());
    QApplication::clipboard()->setText(text);
    snack(csv ? u"הועתק CSV"_s : u"הועתק טקסט"_s);
}

} // namespace nuvela

#include "moc_shopping_list_screen.cpp"
