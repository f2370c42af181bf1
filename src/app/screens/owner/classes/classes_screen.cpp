/*
 * Shows the owner's classes as cards beside a second tab of registered children, and runs the
 * sheets and dialogs that change them. Data flows one way: load() asks the owner provider to
 * fetch, the provider's changed signal queues a rebuild, and rebuild() redraws from the provider's
 * list if the content differs from what was last drawn. The classes_ui functions turn one class
 * into colours and text lines without touching widgets. The actions are coroutines that may
 * outlive the screen, so they hold it through a QPointer and test it after waiting. A saved sheet
 * closes itself and triggers load() again.
 */
#include "screens/owner/classes/classes_screen.h"

#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/classes/assign_children_sheet.h"
#include "screens/owner/classes/class_form_sheet.h"
#include "screens/owner/classes/class_generator_sheet.h"
#include "screens/owner/classes/class_ui_callout.h"
#include "screens/owner/classes/staff_assignment_sheet.h"
#include "screens/owner/people/registered_children_tab.h"
#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "services/shell/web_dashboard_link.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/shell/floating_button_area.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using page_parts::clearLayout;

// accentColor picks an entry by position, so reordering the list recolours existing classes, and
// changing its length means changing the divisor 8 there too.
constexpr QRgb kPalette[] = {
    AppTheme::kSuccessGreen, 0xFF2196F3, AppTheme::kChannelEmail, 0xFF9C27B0, 0xFF00BCD4, 0xFFE91E63, 0xFF795548,
    AppTheme::kBlueGrey};

const QString kListCallout =
    u"שם הכיתה חופשי לתצוגה (למשל «פרפרים» או «טרום חובה»). התקנות והשיוך לרשומים מבוססים על סוג הגיל הטכני "
    u"והגילאים בעריכת הכיתה — ללא סוג כיתה נוסף במסד."_s;

// The button shows only an icon, so the tooltip also serves as its accessible name. The object
// name is what style sheets and child lookups can address.
QToolButton *iconButton(const QString &icon, QRgb color, const QString &tooltip, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(appIcon(icon, QColor::fromRgba(color)));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}

} // namespace

namespace classes_ui {

// The colour follows the sort order, not the id, so it changes when a class is reordered. Order 9
// gives entry 1, order -3 gives entry 3, and a class without an order takes entry 0. The absolute
// value is needed because a negative remainder would index before the array.
QRgb accentColor(const DaycareClass &daycareClass)
{
    const qint64 order = daycareClass.sortOrder.value_or(0);
    return kPalette[std::llabs(order) % 8];
}

// A capacity that is absent or 0 counts as not set, so such a class is never over it. With a
// capacity of 20, 20 children are still within and 21 are over.
bool isOverCapacity(const DaycareClass &daycareClass)
{
    const qint64 capacity = daycareClass.capacity.value_or(0);
    return capacity >= 1 && daycareClass.childrenCount.value_or(0) > capacity;
}

QString ageGroupLine(const DaycareClass &daycareClass)
{
    // The typed age group wins, and the older-style plain field is read only when the typed one is
    // absent. When neither holds text the result is empty and buildCard leaves the line out.
    const QString value = daycareClass.ageGroupType.value_or(daycareClass.ageGroup.value_or(QString()));
    if (value.isEmpty())
        return {};
    static const QHash<QString, QString> labels{
        {u"0_15"_s, u"תינוקות (לידה עד 15 חודשים)"_s},
        {u"15_24"_s, u"פעוטות (15 עד 24 חודשים)"_s},
        {u"24_plus"_s, u"בוגרים (מעל 24 חודשים)"_s},
        {u"mixed"_s, u"כיתה מעורבת גילאים"_s},
    };
    // A code the table lacks is shown as it came, so "mixed" gets its Hebrew label while an
    // unlisted value such as "3_4" appears unchanged.
    return u"סוג כיתה: "_s + labels.value(value, value);
}

// An absent type and one that matches neither special case both read as the standard regulation,
// so the line is never empty.
QString regulationLine(const DaycareClass &daycareClass)
{
    const QString type = daycareClass.regulationType.value_or(u"standard"_s);
    if (type == u"extended")
        return u"סוג תקינה: תקינה מורחבת"_s;
    if (type == u"custom")
        return u"סוג תקינה: תקינה עצמאית"_s;
    return u"סוג תקינה: תקינה רגילה"_s;
}

// Rows come out in the order the card shows them. Capacity and registered children are always
// listed, with 0 for absent values; the others appear only when their data is there. An empty
// label tells buildCard to draw the row as a small note across the grid.
QList<StatRow> statRows(const DaycareClass &c)
{
    QList<StatRow> rows;
    // Both ends of the range are required, so a class with only a minimum or only a maximum age
    // shows no age row.
    if (c.minAge && c.maxAge)
        rows.append({u"גילאים:"_s, u"%1-%2 חודשים"_s.arg(*c.minAge).arg(*c.maxAge), AppTheme::kAvatarInk});
    const qint64 capacity = c.capacity.value_or(0);
    const qint64 children = c.childrenCount.value_or(0);
    rows.append({u"קיבולת:"_s, u"%1 ילדים"_s.arg(capacity), AppTheme::kAvatarInk});
    // With 12 children and a capacity of 20 this reads "12 מתוך 20"; with no capacity it is just
    // "12". The colour comes from isOverCapacity, so the figure and its warning colour follow the
    // same rule.
    rows.append({u"רשומים:"_s, capacity >= 1 ? u"%1 מתוך %2"_s.arg(children).arg(capacity) : QString::number(children),
                 isOverCapacity(c) ? AppTheme::kOverCapacity : AppTheme::kWithinCapacity});
    if (c.licensedStaff)
        rows.append({u"תקן צוות:"_s, u"%1 עובדות"_s.arg(*c.licensedStaff), AppTheme::kAvatarInk});
    if (c.childrenPerStaff && *c.childrenPerStaff > 0)
        rows.append({QString(), u"יחס: 1:%1 (ילדים למטפלת)"_s.arg(*c.childrenPerStaff), AppTheme::kGreyText});
    // A value above 0 here means the optional is set, which is why it can be dereferenced in the
    // next line.
    if (c.staffCount.value_or(0) > 0)
        rows.append({QString(), u"צוות משויך במערכת: %1"_s.arg(*c.staffCount), AppTheme::kGreyText});
    // One decimal is always written, so a room of 32 shows as 32.0.
    if (c.roomSizeSqm && *c.roomSizeSqm > 0)
        rows.append({u"גודל כיתה:"_s, QString::number(*c.roomSizeSqm, 'f', 1) + u" מ״ר"_s, AppTheme::kAvatarInk});
    return rows;
}

} // namespace classes_ui

ClassesScreen::ClassesScreen(AuthProvider *auth, OwnerProvider *owner, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_owner(owner)
{
    setObjectName(u"ClassesScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new NuvelaAppBar(u"כיתות"_s, this);
    m_generatorAction = iconButton(u"flash"_s, AppTheme::kText, u"מחולל כיתות"_s, u"ClassGeneratorAction"_s, m_bar);
    m_addAction = iconButton(u"add_circle"_s, AppTheme::kText, u"הוספת כיתה"_s, u"ClassAddAction"_s, m_bar);
    m_bar->addAction(m_generatorAction);
    m_bar->addAction(m_addAction);
    m_tabs = new QTabBar(m_bar);
    m_tabs->setObjectName(u"ClassesTabBar"_s);
    m_tabs->addTab(u"כיתות"_s);
    m_tabs->addTab(u"רשומים"_s);
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    AppTheme::setStyle(m_tabs,
                       u"QTabBar::tab { padding: 10px 16px; color: @secondaryText; font-size: @fs(15);"
                       u" border: none; border-bottom: 2px solid transparent; background: transparent; }"
                       u" QTabBar::tab:selected { color: @main; border-bottom: 2px solid @main;"
                       u" font-weight: 600; }"_s);
    m_bar->setBottom(m_tabs);
    column->addWidget(m_bar);

    // The tab index is used directly as the page index, so the classes page must be added first
    // and the registered children second, in the same order as the tabs.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(u"ClassesPages"_s);
    column->addWidget(ScreenA11y::body(m_pages, u"כיתות"_s), 1);

    // The classes tab: its spinner, its empty state or its list.
    m_classesStates = new QStackedWidget(m_pages);
    m_classesStates->setObjectName(u"ClassesTab"_s);
    m_loadingView = list_parts::spinnerPage(m_classesStates);
    m_emptyView = list_parts::emptyPage(
        m_classesStates, u"ClassesEmpty"_s, u"category"_s,
        {{u"לא הוגדרו כיתות עדיין"_s, u"color: @text; font-size: @fs(18); font-weight: 600;"_s},
         {u"הוסיפו כיתות כדי לארגן את הילדים והעובדים במעון"_s, u"color: @secondaryText; font-size: @fs(14);"_s}});
    // Besides returning the scroll area, the helper fills m_list with the layout that rebuild()
    // empties and refills.
    m_listScroll = list_parts::centredRowsScroll(m_classesStates, u"ClassesList"_s, AppTheme::Space::m, &m_list);
    m_classesStates->addWidget(m_loadingView);
    m_classesStates->addWidget(m_emptyView);
    m_classesStates->addWidget(m_listScroll);
    m_pages->addWidget(m_classesStates);

    m_registered = new RegisteredChildrenTab(m_owner, m_pages);
    m_pages->addWidget(m_registered);

    m_fab = list_parts::addFab(this, u"ClassAddFab"_s, u"הוספת כיתה"_s,
                               u"QToolButton { background: @main; color: white; border: none; border-radius: 16px;"
                               u" font-size: @fs(30); font-weight: 500; padding-bottom: 4px; }"_s);

    // Connected only after the pages and the floating button exist, since the handler uses both.
    // The button adds a class, so it is shown on the classes tab alone, and it is placed again
    // each time the tab changes.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        m_fab->setVisible(index == 0);
        placeFab();
    });
    connect(m_generatorAction, &QToolButton::clicked, this, [this] { openClassGeneratorSheet(); });
    connect(m_addAction, &QToolButton::clicked, this, [this] { showClassSheet(); });
    connect(m_fab, &QToolButton::clicked, this, [this] { showClassSheet(); });

    // The desktop's pull to refresh; the spinner alone cannot be pulled.
    page_parts::onRefreshKey(this, [this] {
        // A refresh is ignored while the visible tab shows its spinner, so the key does not start
        // a second load on top of a first one. Each tab is asked in its own way, but both are
        // refreshed by the same load().
        const bool spinning = m_pages->currentIndex() == 1 ? m_registered->state() == u"loading"
                                                           : m_classesStates->currentWidget() == m_loadingView;
        if (!spinning)
            load();
    });

    // Without a provider nothing is connected and the rebuild below settles on the empty view.
    // With one, that first rebuild draws whatever it already holds, before any load has run.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] { scheduleRebuild(); });
    rebuild();
}

ClassesScreen::~ClassesScreen() = default;

QString ClassesScreen::classesTabState() const
{
    return list_parts::shownState(m_classesStates, m_loadingView, m_emptyView);
}

// Relies on the object name buildCard gives each card, "ClassCard_" and the class id, so the two
// must change together.
QWidget *ClassesScreen::classCard(qint64 id) const
{
    return list_parts::shownChild(m_listScroll->widget(), u"ClassCard_"_s + QString::number(id));
}

// The first load is tied to showing the screen rather than building it. m_started is the flag
// handed to the helper, so that later shows do not load again.
void ClassesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeFab();
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

void ClassesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFab();
}

void ClassesScreen::placeFab()
{
    list_parts::placeAtEnd(m_fab, this);
}

// The provider may signal several times in a row; m_rebuildQueued is the flag by which those
// signals share one queued rebuild.
void ClassesScreen::scheduleRebuild()
{
    list_parts::queueOnce(this, m_rebuildQueued, [this] { rebuild(); });
}

// Draws the classes tab from the provider's present state. It first builds a byte string of
// everything the cards depend on and stops if that equals the last one, which keeps the cards and
// the scroll position when nothing visible has changed.
void ClassesScreen::rebuild()
{
    const QList<DaycareClass> classes = m_owner ? m_owner->classes() : QList<DaycareClass>();
    const bool busy = m_owner && m_owner->isLoading();
    // The holder notifies for every list it keeps: the cards are built again
    // only when what they show has changed.
    QByteArray drawn = busy && classes.isEmpty() ? "loading" : "shown";
    for (const DaycareClass &c : classes) {
        drawn += c.toOrderedJson().toBytes();
        // The counts are added beside the JSON so that a change in a count alone also redraws. An
        // absent count is written as "-", which keeps it apart from 0: 12, absent and 3 give
        // "12,-,3,".
        for (const std::optional<qint64> &count : {c.childrenCount, c.registeredChildrenCount, c.staffCount})
            drawn += count ? QByteArray::number(*count) + ',' : QByteArray("-,");
    }
    // m_drawn starts unset, so the first call always gets past this test and picks a view, even
    // for an empty list.
    if (m_drawn && *m_drawn == drawn)
        return;
    m_drawn = drawn;
    clearLayout(m_list);
    if (classes.isEmpty()) {
        m_classesStates->setCurrentWidget(busy ? m_loadingView : m_emptyView);
        return;
    }
    QWidget *inner = m_list->parentWidget();
    m_list->addWidget(new ClassUiCallout(kListCallout, CalloutVariant::listTeal, inner));
    for (const DaycareClass &daycareClass : classes)
        m_list->addWidget(buildCard(daycareClass, inner));
    // An empty block after the last card, so that the list can be scrolled until the floating
    // button no longer covers that card's buttons.
    auto *room = new QWidget(inner);
    room->setFixedHeight(FloatingButtonArea::kListRoom);
    m_list->addWidget(room);
    m_list->addStretch();
    m_classesStates->setCurrentWidget(m_listScroll);
}

// Builds one card from top to bottom: title line, text lines, grid of figures, assignment buttons.
// The card keeps no link to the provider's list; a change in the data replaces the whole card
// through rebuild().
QWidget *ClassesScreen::buildCard(const DaycareClass &c, QWidget *parent)
{
    auto *card = new QFrame(parent);
    // The id makes the name unique, which serves both classCard() and the style selector below;
    // the rule then reaches this frame and not the labels inside it.
    const QString name = u"ClassCard_"_s + QString::number(c.id);
    card->setObjectName(name);
    QColor accent = QColor::fromRgba(classes_ui::accentColor(c));
    card->setProperty("accentColor", accent);
    QColor outline = accent;
    outline.setAlphaF(0.35f);
    // The outline is the accent at 35% opacity. It is written as #AARRGGBB because the default
    // form of name() drops the alpha and would give a solid border.
    AppTheme::setStyle(card,
                       u"#%1 { background: white; border: 1px solid %2; border-radius: 12px; }"_s.arg(
                           name, outline.name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::xs);

    auto *title = new QHBoxLayout;
    title->setSpacing(AppTheme::Space::s);
    auto *bar = new QFrame(card);
    bar->setObjectName(u"ClassAccentBar"_s);
    bar->setFixedSize(4, 40);
    AppTheme::setStyle(bar,
                       u"#ClassAccentBar { background: %1; border-radius: 2px; border: none; }"_s.arg(accent.name()));
    title->addWidget(bar);
    auto *nameLabel = new QLabel(c.name.isEmpty() ? u"ללא שם"_s : c.name, card);
    nameLabel->setObjectName(u"ClassCardName"_s);
    nameLabel->setWordWrap(true);
    AppTheme::setStyle(nameLabel, u"color: @heading; font-size: @fs(17); font-weight: bold; border: none;"_s);
    title->addWidget(nameLabel, 1);
    QToolButton *edit = iconButton(u"edit"_s, AppTheme::kMain, u"עריכת כיתה"_s, u"ClassEdit"_s, card);
    QToolButton *remove = iconButton(u"delete"_s, AppTheme::kDestructive, u"מחיקת כיתה"_s, u"ClassDelete"_s, card);
    title->addWidget(edit);
    title->addWidget(remove);
    column->addLayout(title);

    // Adds one wrapped text line at the end of the card's column, so the order of the calls below
    // is the order on the card.
    const auto line = [card, column](const QString &text, const QString &objectName) {
        auto *label = new QLabel(text, card);
        label->setObjectName(objectName);
        label->setWordWrap(true);
        AppTheme::setStyle(label, u"color: @text; font-size: @fs(14); border: none;"_s);
        column->addWidget(label);
    };
    const QString ageGroup = classes_ui::ageGroupLine(c);
    if (!ageGroup.isEmpty())
        line(ageGroup, u"ClassAgeGroupLine"_s);
    line(classes_ui::regulationLine(c), u"ClassRegulationLine"_s);
    line(u"רשומים בכיתה (טרם פעילים): %1"_s.arg(c.registeredChildrenCount.value_or(0)), u"ClassRegisteredLine"_s);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, AppTheme::Space::xs, 0, AppTheme::Space::xs);
    grid->setHorizontalSpacing(AppTheme::Space::s);
    grid->setVerticalSpacing(AppTheme::Space::xs);
    int row = 0;
    // A row without a label becomes one note spanning all three columns; a labelled row puts its
    // label in column 0 and its value in column 1. Either way the row counter moves on exactly
    // once, at the last widget added to the row.
    for (const classes_ui::StatRow &stat : classes_ui::statRows(c)) {
        if (stat.label.isEmpty()) {
            auto *small = new QLabel(stat.value, card);
            small->setObjectName(u"ClassStatNote"_s);
            AppTheme::setStyle(
                small, u"color: %1; font-size: @fs(12); border: none;"_s.arg(QColor::fromRgba(stat.color).name()));
            grid->addWidget(small, row++, 0, 1, 3);
            continue;
        }
        auto *label = new QLabel(stat.label, card);
        label->setObjectName(u"ClassStatLabel"_s);
        label->setFixedWidth(90);
        AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(13); border: none;"_s);
        auto *value = new QLabel(stat.value, card);
        value->setObjectName(u"ClassStatValue"_s);
        // The label and colour are also stored as properties, so a value can be identified and its
        // colour read without parsing the style sheet.
        value->setProperty("statLabel", stat.label);
        value->setProperty("valueColor", QColor::fromRgba(stat.color));
        AppTheme::setStyle(value,
                           u"color: %1; font-weight: 600; border: none;"_s.arg(QColor::fromRgba(stat.color).name()));
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row++, 1);
    }
    // The values keep to their labels; the rest of the line stays free.
    grid->setColumnStretch(2, 1);
    column->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(AppTheme::Space::s);
    auto *staff = new CustomButton(u"הוסף צוות"_s, card);
    staff->setObjectName(u"ClassAssignStaff"_s);
    staff->setOutlined(true);
    auto *children = new CustomButton(u"הוסף ילדים"_s, card);
    children->setObjectName(u"ClassAssignChildren"_s);
    children->setOutlined(true);
    buttons->addWidget(staff, 1);
    buttons->addWidget(children, 1);
    column->addLayout(buttons);

    // Each handler captures its own copy of the class. The reference passed in belongs to the list
    // in rebuild() and is gone by the time a button is clicked.
    connect(edit, &QToolButton::clicked, this, [this, c] { showClassSheet(c); });
    connect(remove, &QToolButton::clicked, this, [this, c] { deleteClass(c); });
    connect(staff, &QPushButton::clicked, this, [this, c] { showAssignStaffSheet(c); });
    connect(children, &QPushButton::clicked, this, [this, c] { showAssignChildrenSheet(c); });
    return card;
}

// Asks the provider for the classes and reports its error, if any. The cards are not drawn here:
// they follow from the provider's changed signal. loadEnded is emitted after a failure too, and
// also when there is no provider.
QCoro::Task<> ClassesScreen::load()
{
    const QPointer<ClassesScreen> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    if (owner) {
        co_await owner->loadClasses();
        // The screen may have been destroyed during the fetch, so nothing of it may be touched
        // before this test. The provider is tested separately below, as it can disappear while the
        // screen stays.
        if (!self)
            co_return;
        if (owner && owner->error())
            showSnack(*owner->error());
    }
    if (self)
        Q_EMIT self->loadEnded();
}

// Opens the class form, empty for a new class or filled from an existing one, and finishes when
// the sheet has closed. Saving is reported through the callbacks, not through the awaited result.
QCoro::Task<> ClassesScreen::showClassSheet(std::optional<DaycareClass> existing)
{
    const QPointer<ClassesScreen> self(this);
    // Read before existing is moved into the sheet; the saved message depends on it later.
    const bool isNew = !existing;
    // The callbacks are needed to construct the sheet, so they cannot capture it directly. They
    // share this holder, which is filled right after construction and turns null if the sheet is
    // deleted.
    auto sheetRef = std::make_shared<QPointer<ClassFormSheet>>();
    auto onSaved = [self, sheetRef, isNew] {
        if (ClassFormSheet *sheet = sheetRef->data())
            sheet->finish(true);
        if (!self)
            return;
        // The message waits for the reload, so it appears once the new data has been fetched. The
        // lambda captures nothing and takes its values as parameters, because a coroutine keeps
        // its parameters while it is suspended but not the captures of a temporary lambda.
        [](QPointer<ClassesScreen> screen, bool added) -> QCoro::Task<> {
            co_await screen->load();
            if (screen)
                screen->showSnack(added ? u"הכיתה נוספה"_s : u"הכיתה עודכנה"_s);
        }(self, isNew);
    };
    auto onError = [sheetRef](const QString &message) {
        if (sheetRef->data())
            UiBridge::snack(message, SnackKind::info);
    };
    auto *sheet = new ClassFormSheet(m_owner, std::move(existing), std::move(onSaved), std::move(onError));
    *sheetRef = sheet;
    // The task is kept instead of awaited at once, so that classSheetOpened can be emitted while
    // the sheet is up. The wait for closing follows, and then the signal goes out again with null.
    QCoro::Task<QVariant> closed = BottomSheet::open(this, sheet, u"/owner/classes/sheet"_s);
    if (*sheetRef)
        Q_EMIT classSheetOpened(sheet);
    co_await std::move(closed);
    if (self)
        Q_EMIT self->classSheetOpened(nullptr);
}

// Asks for confirmation, deletes through the provider and shows the outcome. The class is taken by
// value, since the card it came from may be rebuilt while the dialog is open.
QCoro::Task<> ClassesScreen::deleteClass(DaycareClass daycareClass)
{
    const QPointer<ClassesScreen> self(this);
    auto *dialog = new ConfirmDialog(u"מחיקת כיתה"_s, u"האם למחוק כיתה זו?"_s, u"ביטול"_s, u"מחק"_s, true);
    dialog->setObjectName(u"ClassDeleteDialog"_s);
    AppTheme::setStyle(
        dialog->confirmButton(),
        u"QPushButton { background: %1; color: white; border: none; border-radius: 18px; padding: 8px 20px; }"_s.arg(
            QColor::fromRgba(AppTheme::kDestructive).name()));
    const QVariant answer = co_await openPopup(this, dialog, u"/owner/classes/delete"_s);
    if (!self)
        co_return;
    QPointer<OwnerProvider> owner = m_owner;
    // Cancelling, or a provider that has gone, ends here without a message; deleteEnded is still
    // emitted so that a listener is not left waiting.
    if (!answer.toBool() || !owner) {
        Q_EMIT deleteEnded();
        co_return;
    }
    const bool deleted = co_await owner->deleteClass(daycareClass.id);
    if (!self)
        co_return;
    if (deleted) {
        showSnack(u"הכיתה נמחקה"_s);
    } else {
        // The provider's own error text is preferred, and the general deletion message covers an
        // absent or empty one. The provider is tested again because the request was a wait as
        // well.
        const std::optional<QString> error = owner ? owner->error() : std::nullopt;
        showSnack(error && !error->isEmpty() ? *error : u"שגיאה במחיקה"_s, true);
    }
    Q_EMIT deleteEnded();
}

void ClassesScreen::showSnack(const QString &message, bool error)
{
    UiBridge::snack(message, error ? SnackKind::destructive : SnackKind::info);
}

// Shared flow of the two assignment sheets, which differ in sheet type, route and saved text. The
// template is defined in this source file, so it can be used only by the functions below that
// instantiate it.
template <typename Sheet>
QCoro::Task<> ClassesScreen::showAssignmentSheet(DaycareClass daycareClass, QString routeName, QString savedText)
{
    const QPointer<ClassesScreen> self(this);
    auto sheetRef = std::make_shared<QPointer<Sheet>>();
    auto onSaved = [self, sheetRef, savedText] {
        if (Sheet *sheet = sheetRef->data())
            sheet->finish(true);
        if (!self)
            return;
        // As with the class form, the values are passed as parameters so that they live through
        // the wait for load(), and the screen is tested again before the message.
        [](QPointer<ClassesScreen> screen, QString text) -> QCoro::Task<> {
            co_await screen->load();
            if (screen)
                screen->showSnack(text);
        }(self, savedText);
    };
    // A late error is dropped when the sheet is already gone, as the text refers to what was being
    // edited in it.
    auto onError = [sheetRef](const QString &message) {
        if (sheetRef->data())
            UiBridge::snack(message, SnackKind::info);
    };
    auto *sheet = new Sheet(m_owner, std::move(daycareClass), std::move(onSaved), std::move(onError));
    *sheetRef = sheet;
    co_await BottomSheet::open(this, sheet, routeName);
}

// Not a coroutine itself: it passes on the task of the shared flow, so awaiting it waits until the
// sheet has closed.
QCoro::Task<> ClassesScreen::showAssignStaffSheet(DaycareClass daycareClass)
{
    return showAssignmentSheet<StaffAssignmentSheet>(std::move(daycareClass), u"/owner/classes/staff"_s,
                                                     u"הצוות עודכן"_s);
}

QCoro::Task<> ClassesScreen::showAssignChildrenSheet(DaycareClass daycareClass)
{
    return showAssignmentSheet<AssignChildrenSheet>(std::move(daycareClass), u"/owner/classes/children"_s,
                                                    u"הילדים עודכנו"_s);
}

// Opens the generator sheet, which can either create classes itself or send the owner to the web
// dashboard.
QCoro::Task<> ClassesScreen::openClassGeneratorSheet()
{
    const QPointer<ClassesScreen> self(this);
    auto sheetRef = std::make_shared<QPointer<ClassGeneratorSheet>>();
    auto onOpenWeb = [sheetRef] {
        const QUrl url = webDaycareDashboardTab(u"classes"_s);
        // open() is tried only if canOpen() agrees. Failure of either leads to the message below,
        // which is shown only while the sheet still exists.
        if (UrlLauncher::instance().canOpen(url) && UrlLauncher::instance().open(url))
            return;
        if (sheetRef->data())
            UiBridge::snack(u"לא ניתן לפתוח את הדפדפן"_s, SnackKind::info);
    };
    auto onSaved = [self, sheetRef] {
        if (ClassGeneratorSheet *sheet = sheetRef->data())
            sheet->finish(true);
        if (!self)
            return;
        // The reload is started but not awaited, so this confirmation does not wait for the new
        // classes to arrive, unlike the messages of the other sheets.
        self->load();
        self->showSnack(u"הכיתות נוצרו"_s);
    };
    auto *sheet = new ClassGeneratorSheet(m_owner, std::move(onOpenWeb), std::move(onSaved));
    *sheetRef = sheet;
    co_await BottomSheet::open(this, sheet, u"/owner/classes/generator"_s);
}

} // namespace nuvela

#include "moc_classes_screen.cpp"
