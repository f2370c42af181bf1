/*
 * Builds the owner's dashboard as one scrolling column and swaps in a whole new column when its
 * data or mode changes. Most changes go through scheduleRebuild, which gathers them into one
 * rebuild; that picks a progress ring, the normal column or the edit column from the owner
 * provider's loading state and m_editMode. New key figures can skip this and refill their own row
 * in place. Taps are turned into a Target or a page name and handed to the home screen. A long
 * press, caught by an application-wide event filter while the tab is shown, opens edit mode, which
 * works on copies of the orders until they are saved or dropped.
 */
#include "screens/owner/home/owner_dashboard_tab.h"

#include "providers/app_lock_provider.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/common/schedule/today_schedule_card.h"
#include "screens/linked_role_components.h"
#include "screens/owner/home/morning_board.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/home/owner_report_export.h"
#include "screens/owner/home/owner_reports_tab.h"
#include "screens/owner/home/owner_today_attendance_card.h"
#include "screens/owner/home/smart_alerts_card.h"
#include "services/api_service.h"
#include "services/platform/preferences.h"
#include "services/settings/owner_settings_completion.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/deferred_rebuild.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/kpi_cards.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/first_screenful.h"
#include "widgets/media/daycare_allergies_summary_card.h"
#include "widgets/page/page_parts.h"
#include "widgets/settings/owner_settings_progress_meter.h"
#include "widgets/shell/floating_button_area.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using owner_dashboard::Target;

namespace {

// The @text and @fs(16) marks are filled in by AppTheme::setStyle, so a heading has to be styled
// through it; a plain setStyleSheet would not understand them.
QLabel *dashboardHeading(const QString &text, QWidget *parent)
{
    auto *label = new LineLabel(text, parent);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(16); font-weight: bold;"_s);
    return label;
}

// A key that matches none of the default sections gets the general "category" icon, so a row in
// the edit list has an icon whatever its key is.
QString sectionIcon(const QString &key)
{
    for (const owner_dashboard::Section &section : owner_dashboard::defaultSections())
        if (section.key == key)
            return section.iconKey;
    return u"category"_s;
}

// An unknown key is returned as its own label. The row then shows a technical name, but it stays
// visible and can still be dragged.
QString sectionLabel(const QString &key)
{
    for (const owner_dashboard::Section &section : owner_dashboard::defaultSections())
        if (section.key == key)
            return section.label;
    return key;
}

// The dashboard's column of rows. While its rows ask for more height than
// the column has (the scroll area gives it that height right after), they
// are laid out at the height they ask for, where they will stand, rather
// than squeezed into the column's old height first and laid out again once
// it has grown.
class DashboardColumn final : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;

    // The height used is the larger of what is given and what the rows need at this width. With
    // 900 px given and rows asking for 1400, they are laid out over 1400; with 1600 given, the
    // 1600 stands. The width is left as it is, since the needed height is worked out from it.
    void setGeometry(const QRect &rect) override
    {
        QRect room = rect;
        if (hasHeightForWidth())
            room.setHeight(std::max(rect.height(), heightForWidth(rect.width())));
        QVBoxLayout::setGeometry(room);
    }
};

// The keys in their default order. Edit mode starts from this list, and buildEdit falls back on it
// when the working copy is empty.
QStringList defaultSectionKeys()
{
    QStringList keys;
    for (const owner_dashboard::Section &section : owner_dashboard::defaultSections())
        keys.append(section.key);
    return keys;
}

} // namespace

// The order matters here: m_rebuilds and m_scroll have to exist before the signals are connected
// and before the closing rebuild, because scheduleRebuild uses the first and rebuild uses both.
// That last call gives the tab its first content, be it the ring or a column.
OwnerDashboardTab::OwnerDashboardTab(OwnerHomeScreen *home, QWidget *parent) : QWidget(parent), m_home(home)
{
    setObjectName(u"OwnerDashboardTab"_s);
    // The second function tells the holder when the provider's first loads are still running, so
    // that requests made meanwhile wait and end in one rebuild rather than one for each reply.
    m_rebuilds = new DeferredRebuild(
        this, [this] { rebuild(); }, [this] { return m_home && m_home->owner() && m_home->owner()->isLoadingAll(); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"OwnerDashboardScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll);

    // Single shot, so one press opens edit mode at most once. The event filter starts it on a
    // press and stops it on a release or on too much movement; running out undisturbed is what
    // counts as a long press.
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    connect(m_longPress, &QTimer::timeout, this, [this] { enterEditMode(); });

    // The desktop's pull-to-refresh.
    auto *refreshKey = new QShortcut(QKeySequence::Refresh, this);
    // The key works while the focus is in this tab or one of its children. The default context is
    // the whole window, where the shortcut would also answer when the focus is in another part of
    // it.
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] { refresh(); });

    if (home && home->owner())
        connect(home->owner(), &OwnerProvider::changed, this, [this] { scheduleRebuild(); });
    // The column itself reads nothing of the signed-in person: the cards in it
    // that do (the day's cards, the other roles) follow the session by
    // themselves, so a change there does not make the column again.
    if (AppScope *scope = AppScope::of(home ? static_cast<QObject *>(home) : this); scope && scope->appLock())
        connect(scope->appLock(), &AppLockProvider::changed, this, [this] { scheduleRebuild(); });
    rebuild();
}

// The tab can be destroyed while it is still shown, with no hideEvent of its own to take the
// filter off the application. Removing a filter that is not installed does nothing, so the call
// also fits a tab that was hidden or never shown.
OwnerDashboardTab::~OwnerDashboardTab()
{
    qApp->removeEventFilter(this);
}

// For changes that can wait and be merged with others. Code that needs the new column at once,
// such as entering edit mode or starting a save, calls rebuild directly.
void OwnerDashboardTab::scheduleRebuild()
{
    m_rebuilds->request();
}

// Makes the new content first, then takes the old out and puts the new in. It reads all its state
// afresh from the provider and the members, so callers set those before they call and pass nothing
// along.
void OwnerDashboardTab::rebuild()
{
    // Rebuild is also called directly, not just by the holder. Reporting it here lets requests
    // made so far count as answered by this build, and loadKpis relies on pending() being right.
    m_rebuilds->done();
    // Read before the swap, since the bar belongs to the scroll area and its range follows the
    // widget inside. The value is put back at the end, so a rebuild in the middle of reading does
    // not throw the owner to the top.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    OwnerProvider *owner = m_home ? m_home->owner() : nullptr;
    QWidget *content = nullptr;
    // Until the first column of sections is made, the first loads that
    // still run show as the ring too: their replies are built into the
    // column together once they are all in.
    const bool firstLoads = owner && owner->isLoadingAll() && !m_builtNormal && !m_editMode;
    // Two cases show the ring: a load is running and there is no dashboard data at all, or the
    // first loads still run and no normal column was ever made. A later reload with data at hand
    // keeps the column on screen while it runs.
    if (owner && ((owner->isLoading() && !owner->dashboard()) || firstLoads)) {
        content = new QWidget(m_scroll->viewport());
        content->setObjectName(u"OwnerDashboardLoading"_s);
        auto *center = new QVBoxLayout(content);
        center->addStretch();
        center->addWidget(new ProgressRing(36, 3, content), 0, Qt::AlignCenter);
        center->addStretch();
    } else {
        content = m_editMode ? buildEdit() : buildNormal();
    }
    // The old column may hold the button whose tap led here.
    if (QWidget *old = m_scroll->takeWidget()) {
        // QScrollArea::setWidget deletes a widget it still holds on the spot. Taking the old
        // column out first and using deleteLater keeps it alive until control is back in the event
        // loop, after the tap's handler has returned. It is hidden now because it would otherwise
        // remain a visible child until then.
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(content);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// The home calls this when the column was built before its first data had been shown; buildNormal
// then leaves the waiting rows without a frame to wait for. Before the first normal column there
// are no rows, and the call does nothing.
void OwnerDashboardTab::finishRowsWhenReachedAfterPaintOf(QWidget *widget)
{
    if (m_rows)
        m_rows->finishWhenReachedAfterPaintOf(widget);
}

// Does nothing in edit mode or during a save. Otherwise it asks the provider to load, and the
// column is not touched here: it follows through the provider's changed signal, which the
// constructor connects to scheduleRebuild.
QCoro::Task<> OwnerDashboardTab::refresh()
{
    if (m_editMode || m_saving || !m_home || !m_home->owner())
        co_return;
    co_await m_home->owner()->loadDashboard();
}

// ---- The cards of the day ----

// The morning board and the smart alerts load their own data, so one of
// each lives as long as the tab and moves into every new column.
SmartAlertsCard *OwnerDashboardTab::smartAlertsCard()
{
    // Made on first use with the tab as its parent. Adding it to a column's layout later gives it
    // that column as parent, so the same card, with the data it has loaded, moves from the old
    // column into the new one.
    if (!m_smartAlerts)
        m_smartAlerts = new SmartAlertsCard(m_home ? m_home->auth() : nullptr, this);
    return m_smartAlerts;
}

MorningBoard *OwnerDashboardTab::morningBoard()
{
    // The board loads once when it is first shown. A new board for each rebuild would load again
    // each time the provider reports a change.
    if (!m_morningBoard)
        m_morningBoard = new MorningBoard(m_home ? m_home->auth() : nullptr, this);
    return m_morningBoard;
}

TodayScheduleCard *OwnerDashboardTab::todayScheduleCard()
{
    // Kept for reuse in the same way as the two cards above; it is placed in the normal column and
    // not in the edit column.
    if (!m_todaySchedule)
        m_todaySchedule = new TodayScheduleCard(false, m_home ? m_home->auth() : nullptr, nullptr, this);
    return m_todaySchedule;
}

// ---- Normal mode ----

QWidget *OwnerDashboardTab::buildNormal()
{
    // Made in its place, so that it is styled once.
    auto *page = new QWidget(m_scroll->viewport());
    // Rows are handed over as functions rather than widgets, so that a row below the first
    // screenful costs nothing until it is made. The order of the place calls is the order on
    // screen, and they have to stand between begin and end.
    page->setObjectName(u"OwnerDashboardPage"_s);
    auto *column = new DashboardColumn(page);
    // The last row scrolls clear of the floating buttons in the lower corners.
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l,
                               FloatingButtonArea::kListRoom);
    column->setSpacing(AppTheme::Space::l);
    OwnerProvider *owner = m_home ? m_home->owner() : nullptr;
    // The figures' row of this column, once it is made.
    m_kpiSlot = nullptr;

    // The first column with data shown on screen is made down to the
    // scroll area's height before it is painted, and the rest right after; a
    // later one at once, so that it keeps its scroll place. Until the home
    // has shown its first data (its last first loads still coming in), and
    // while the rows of the column before still wait for that frame, a
    // column at the top counts as a first one.
    const bool homeShown = !m_home || m_home->firstDataShown();
    // m_rows still means the previous column's rows here; it is replaced further down, after the
    // new rows have been placed.
    const bool stillWaiting = !homeShown || (m_rows && m_rows->hasWaitingRows());
    // For example, the very first column counts as first whatever the scroll position. A rebuild
    // while the old rows still wait counts as first at scroll position 0 but not at 300, where
    // rows missing above or around that place would make the view jump. Once the home has shown
    // its data and nothing waits, each rebuild is made in full.
    const bool first = !m_builtNormal || (stillWaiting && m_scroll->verticalScrollBar()->value() == 0);
    auto *rows = new FirstScreenful(column, page);
    // What the window shows around the scroll area (the bars, the banners)
    // counts as standing above the column. Until the scroll area has been
    // laid out, the column is made down to the window's height.
    const bool defer = first && m_scroll->isVisible();
    const QWidget *viewport = m_scroll->viewport();
    // The viewport's height means something only after a layout has set it, hence the WA_Resized
    // test. With a window of 900 and a viewport of 780, 120 is passed on as already taken; before
    // the layout, or without deferring, it is 0. The max keeps a viewport taller than its window
    // from giving a negative figure.
    const int around = defer && viewport->testAttribute(Qt::WA_Resized) && viewport->height() > 0
        ? std::max(0, window()->height() - viewport->height())
        : 0;
    rows->begin(defer, around);
    m_builtNormal = true;
    rows->place([this] { return smartAlertsCard(); });
    rows->place([this, page] { return buildSettingsCard(page); });
    rows->place([this] { return todayScheduleCard(); });
    rows->place([this, page] { return buildGreeting(page); });
    rows->place([page] { return new LinkedRolesDashboardCard(page); });
    // The card keeps the function below and calls it on a later tap. The guarded pointer turns
    // null if the home is gone by then, and the tap does nothing.
    const QPointer<OwnerHomeScreen> home(m_home);
    rows->place([owner, home, page] {
        return new DaycareAllergiesSummaryCard(
            owner ? owner->children() : QList<Child>(),
            [home](const Child &child) {
                // The child's id travels inside the module name: a child with id 42 opens the
                // module "child:42".
                if (home)
                    home->handleOwnerModuleTap(u"child:"_s + QString::number(child.id));
            },
            page);
    });
    rows->place([this] { return morningBoard(); });
    rows->place([this, page] { return buildKpiHeader(page); });
    rows->place([this, page] { return buildKpiSlot(page); });
    rows->place([this, page] { return buildQuickStats(page); });
    rows->place([this, page] { return buildQuickActions(page); });
    rows->place([this, page] { return owner_reports::buildDashboardInsightLinks(m_home, page); });
    rows->place([this, page] { return new OwnerTodayAttendanceCard(m_home, page); });
    rows->place([this, page] { return buildPendingItems(page); });
    rows->end();
    m_rows = rows;
    // Before that, the rest waits for the home's frame with its data (the
    // home says when), not for a frame of the column.
    if (homeShown)
        rows->finishWhenReachedAfterPaintOf(page);
    return page;
}

// The slot is an empty frame for the figures that stays in the column. Thanks to it loadKpis can
// swap the figures without making the rest of the column again.
QWidget *OwnerDashboardTab::buildKpiSlot(QWidget *parent)
{
    auto *slot = new QWidget(parent);
    slot->setObjectName(u"OwnerDashboardKpiSlot"_s);
    auto *inner = new QVBoxLayout(slot);
    inner->setContentsMargins(0, 0, 0, 0);
    // Set before the filling, because fillKpiSlot finds the slot through this member and returns
    // at once when it is null.
    m_kpiSlot = slot;
    fillKpiSlot();
    return slot;
}

// Can be called again and again on the same slot: it empties the layout and then builds the row
// from m_kpis, m_kpiPeriod and m_kpiVisible. Figures that are hidden by choice and figures not yet
// received look the same, an empty hidden slot.
void OwnerDashboardTab::fillKpiSlot()
{
    QWidget *slot = m_kpiSlot;
    if (!slot)
        return;
    QLayout *inner = slot->layout();
    page_parts::clearLayout(inner);
    // The row shows nothing until figures arrived; it takes no space then.
    const bool shown = m_kpiVisible && m_kpis;
    if (shown) {
        inner->addWidget(new KpiCardsRow(
            m_kpis, m_kpiPeriod, [this] { cycleKpiPeriod(); }, [this](Target target) { openTarget(target); }, slot));
    }
    // A slot not yet in its column is shown with it, unless it is empty.
    if (!shown || slot->testAttribute(Qt::WA_WState_ExplicitShowHide))
        slot->setVisible(shown);
}

// Returns null when there is no owner provider or when the completion rules say that the card is
// not needed. Callers have to allow for that; buildEdit adds the row only for a card that is
// there.
QWidget *OwnerDashboardTab::buildSettingsCard(QWidget *parent)
{
    OwnerProvider *owner = m_home ? m_home->owner() : nullptr;
    if (!owner)
        return nullptr;
    AppScope *scope = AppScope::of(this);
    const AppLockProvider *lock = scope ? scope->appLock() : nullptr;
    // The app lock is not part of the owner's settings but counts towards their completion, which
    // is why the constructor also rebuilds on the lock's changes. Without a scope or a lock
    // provider it counts as not set.
    const bool lockSet = lock && lock->settings().method() != AppLockMethod::none;
    const OwnerSettingsCompletionResult result =
        OwnerSettingsCompletion::compute(owner->settings(), owner->settingsRaw(), lockSet);
    if (!OwnerSettingsCompletion::dashboardShowsCard(owner->settings(), result))
        return nullptr;
    const QPointer<OwnerHomeScreen> home(m_home);
    return OwnerSettingsProgressMeter::fromCompletion(
        result,
        [home] {
            if (home)
                home->openPage(u"OwnerSettingsScreen"_s, u"הגדרות מעון"_s);
        },
        false, parent);
}

QWidget *OwnerDashboardTab::buildGreeting(QWidget *parent)
{
    // One reading serves the greeting, the date and the time, so they agree even when the build
    // falls on the turn of an hour or of midnight. Nothing here ticks: the time shown is that of
    // the last build.
    const QDateTime now = Clock::instance().now();
    auto *box = new QWidget(parent);
    box->setObjectName(u"DashboardGreeting"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::xxs);
    auto *hello = new LineLabel(owner_dashboard::greetingForHour(now.time().hour()) + u'!', box);
    hello->setObjectName(u"DashboardGreetingText"_s);
    AppTheme::setStyle(hello, u"color: @text; font-size: @fs(24); font-weight: bold;"_s);
    auto *date = new LineLabel(owner_dashboard::greetingDateLine(now.date()), box);
    date->setObjectName(u"DashboardGreetingDate"_s);
    AppTheme::setStyle(date, u"color: @secondaryText; font-size: @fs(14);"_s);
    // A right-to-left mark keeps the digits on the reading side.
    auto *time = new LineLabel(QChar(0x200F) + now.toString(u"HH:mm"_s), box);
    time->setObjectName(u"DashboardGreetingTime"_s);
    AppTheme::setStyle(time, u"color: @muted; font-size: @fs(13);"_s);
    column->addWidget(hello);
    column->addWidget(date);
    column->addWidget(time);
    return box;
}

// Offers the same switch twice, as a text link and as an icon button. The button's icon and tip
// are chosen from m_kpiVisible at build time, so a change of visibility needs a new header and not
// just a refilled slot.
QWidget *OwnerDashboardTab::buildKpiHeader(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(u"KpiHeaderRow"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *link = new QLabel(row);
    link->setObjectName(u"KpiToggleLink"_s);
    link->setTextFormat(Qt::RichText);
    // The address is a placeholder that makes the text a link. QLabel does not open links itself
    // by default but emits linkActivated. The label is escaped because it is put into rich text.
    link->setText(u"<a href=\"#kpi\" style=\"color: %1;\">%2</a>"_s.arg(
        QColor::fromRgba(AppTheme::kMain).name(), u"למדדי ביצוע הגן — לחץ כאן"_s.toHtmlEscaped()));
    link->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(link, u"font-size: @fs(14); padding: 4px 0;"_s);
    connect(link, &QLabel::linkActivated, this, [this] { toggleKpiVisibility(); });
    layout->addWidget(link, 1);
    auto *button = new QToolButton(row);
    button->setObjectName(u"KpiToggleButton"_s);
    button->setAutoRaise(true);
    const QString tip = m_kpiVisible ? u"הסתר מדדים"_s : u"הצג מדדים"_s;
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIcon(appIcon(m_kpiVisible ? u"visibility_off"_s : u"chart_2"_s, QColor::fromRgba(AppTheme::kMain)));
    connect(button, &QToolButton::clicked, this, [this] { toggleKpiVisibility(); });
    layout->addWidget(button);
    return row;
}

QWidget *OwnerDashboardTab::buildQuickStats(QWidget *parent)
{
    OwnerProvider *owner = m_home ? m_home->owner() : nullptr;
    const std::optional<DashboardData> data = owner ? owner->dashboard() : std::nullopt;
    auto *grid = new QWidget(parent);
    grid->setObjectName(u"DashboardTiles"_s);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::Space::m);
    // Uses the saved layout in force when there is one. The same call fills the edit copy in
    // enterEditMode, so editing starts from the order shown here.
    const QStringList order =
        owner_dashboard::dashGridOrderFromLayout(owner ? owner->ownerUiLayoutEffective() : std::nullopt);
    for (int i = 0; i < order.size(); ++i) {
        const owner_dashboard::TileView tile = owner_dashboard::tileView(order.at(i), data);
        // Copied out of the loop's tile, since the tap function outlives this pass through the
        // loop.
        const Target target = tile.target;
        auto *card = new TapFrame([this, target] { openTarget(target); }, grid);
        card->setObjectName(u"DashTile"_s);
        card->setProperty("tileId", tile.id);
        // The frame has no text of its own, so the label and the value are joined into one name
        // for screen readers.
        card->setAccessibleName(tile.label + u' ' + tile.value);
        AppTheme::setStyle(card, u"#DashTile { background: @%1; border-radius: 12px; }"_s.arg(tile.surfaceToken));
        card->setMinimumHeight(AppTheme::scaledPx(96));
        // A colour token the theme does not know falls back to the main colour, so the icon can
        // still be drawn.
        const QColor color = QColor::fromRgba(AppTheme::color(tile.colorToken).value_or(AppTheme::kMain));
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
        column->setSpacing(AppTheme::Space::xxs);
        auto *icon = new QLabel(card);
        icon->setPixmap(appIcon(tile.iconKey, color).pixmap(24, 24));
        column->addWidget(icon);
        auto *value = new LineLabel(tile.value, card);
        value->setObjectName(u"DashTileValue"_s);
        AppTheme::setStyle(value, u"color: @%1; font-size: @fs(24); font-weight: bold;"_s.arg(tile.colorToken));
        column->addWidget(value);
        auto *label = new LineLabel(tile.label, card);
        label->setObjectName(u"DashTileLabel"_s);
        AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(12);"_s);
        column->addWidget(label);
        // Fills two columns row by row: tile 0 goes to row 0, column 0, tile 1 beside it, and tile
        // 4 to row 2, column 0. With an odd number of tiles the last one stands alone, still at
        // half width because both columns have the same stretch.
        layout->addWidget(card, i / 2, i % 2);
    }
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    return grid;
}

// All the actions stand in one local table and are turned into buttons by one loop, so a new
// action is one more entry. Each name becomes part of the button's object name and should
// therefore be unique.
QWidget *OwnerDashboardTab::buildQuickActions(QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(u"DashboardQuickActions"_s);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::s);
    column->addWidget(dashboardHeading(u"פעולות מהירות"_s, block));
    auto *buttons = new QWidget(block);
    auto *flow = new FlowLayout(buttons, AppTheme::Space::m);
    const QPointer<OwnerHomeScreen> h(m_home);
    // Makes tap functions: calling page(...) opens nothing but returns a function that will. The
    // screen and title are captured by value, since the strings passed in are temporaries that are
    // gone before the first tap.
    const auto page = [h](const QString &screen, const QString &title) {
        return [h, screen, title] {
            if (h)
                h->openPage(screen, title);
        };
    };
    const struct Action {
        QString name;
        QString icon;
        QString label;
        std::function<void()> run;
    } actions[] = {
        {u"class_attendance"_s, u"people"_s, u"נוכחות כיתה"_s, [this] { openTarget(Target::attendanceChildren); }},
        {u"send_message"_s, u"notification"_s, u"שלח הודעה"_s, page(u"ComposeMessageSheet"_s, u"שליחת הודעה"_s)},
        {u"attendance_report"_s, u"timer_1"_s, u"דוח נוכחות"_s,
         [h] {
             if (h)
                 owner_reports::showAttendanceReportScreen(h);
         }},
        {u"pending_attendance"_s, u"warning_2"_s, u"ממתינים לאישור"_s,
         page(u"PendingAttendanceScreen"_s, u"ממתינים לאישור"_s)},
        {u"add_employee"_s, u"person"_s, u"הוסף עובד"_s,
         [h] {
             if (h)
                 h->showAddEmployeeDialog();
         }},
        {u"add_child"_s, u"child"_s, u"הוסף ילד"_s,
         [h] {
             if (h)
                 h->showAddChildDialog();
         }},
        {u"export_report"_s, u"document_upload"_s, u"ייצוא דוח"_s,
         [h] {
             if (h)
                 owner_report_export::showExportDialog(h);
         }},
        {u"work_journal"_s, u"book_1"_s, u"יומן עבודה"_s,
         [h] {
             if (h)
                 h->handleOwnerModuleTap(u"work_journal"_s);
         }},
        {u"child_journal"_s, u"note_add"_s, u"יומן ילד"_s,
         [h] {
             if (h)
                 h->showChildJournal();
         }},
    };
    for (const Action &action : actions) {
        auto *button = new QToolButton(buttons);
        button->setObjectName(u"QuickAction_"_s + action.name);
        button->setText(action.label);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(appIcon(action.icon, QColor::fromRgba(AppTheme::kMain)));
        button->setIconSize(QSize(26, 26));
        button->setFixedWidth(AppTheme::scaledPx(92));
        button->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(button,
                           u"QToolButton { color: @text; background: @surface; border: 1px solid @divider;"
                           " border-radius: 12px; padding: 8px 2px; font-size: @fs(12); }"
                           " QToolButton:hover { background: @pageBackground; }"_s);
        // The connection keeps its own copy of the function, so the table may go out of scope.
        // With the tab as context the connection ends with the tab, which the entries that capture
        // this depend on.
        connect(button, &QToolButton::clicked, this, action.run);
        flow->addWidget(button);
    }
    column->addWidget(buttons);
    return block;
}

// Returns null when nothing is pending, which includes having no dashboard data yet, so that no
// empty amber box stands in the column. Each item becomes a row that can be tapped and leads to
// its own target.
QWidget *OwnerDashboardTab::buildPendingItems(QWidget *parent)
{
    const std::optional<DashboardData> data = m_home && m_home->owner() ? m_home->owner()->dashboard() : std::nullopt;
    const QList<owner_dashboard::PendingItem> items = owner_dashboard::pendingItems(data);
    if (items.isEmpty())
        return nullptr;
    auto *box = new QFrame(parent);
    box->setObjectName(u"DashboardPendingItems"_s);
    AppTheme::setStyle(box,
                       u"#DashboardPendingItems { background: @dashAmberSurface; border: 1px solid @pendingBox;"
                       " border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel(box);
    icon->setPixmap(appIcon(u"warning_2"_s, QColor::fromRgba(AppTheme::kDashAmber)).pixmap(22, 22));
    titleRow->addWidget(icon);
    titleRow->addWidget(dashboardHeading(u"דורש טיפול"_s, box), 1);
    column->addLayout(titleRow);
    for (const owner_dashboard::PendingItem &item : items) {
        const Target target = item.target;
        auto *row = new TapFrame([this, target] { openTarget(target); }, box);
        row->setObjectName(u"DashboardPendingRow"_s);
        row->setAccessibleName(item.text);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, AppTheme::Space::xs, 0, AppTheme::Space::xs);
        auto *mark = new QLabel(row);
        mark->setPixmap(appIcon(u"info_circle"_s, QColor::fromRgba(AppTheme::kDashAmber)).pixmap(16, 16));
        line->addWidget(mark);
        auto *text = new LineLabel(item.text, row);
        text->setObjectName(u"DashboardPendingText"_s);
        AppTheme::setStyle(text, u"color: @text; font-size: @fs(14);"_s);
        line->addWidget(text, 1);
        column->addWidget(row);
    }
    return box;
}

// The one place that maps targets to screens, shared by the tiles, the pending rows, the key
// figures and a quick action. Sick children are not a tab of their own: they open tab 0, the
// children's, with the "sick" filter, while staff is tab 1. There is no default case, so a
// compiler that checks switches over enums can point out a target left unhandled.
void OwnerDashboardTab::openTarget(Target target)
{
    if (!m_home)
        return;
    switch (target) {
    case Target::attendanceChildren:
        m_home->showAttendanceTab(0);
        return;
    case Target::attendanceStaff:
        m_home->showAttendanceTab(1);
        return;
    case Target::attendanceSick:
        m_home->showAttendanceTab(0, u"sick"_s);
        return;
    case Target::classes:
        m_home->handleOwnerModuleTap(u"classes"_s);
        return;
    case Target::messages:
        m_home->handleOwnerModuleTap(u"messages"_s);
        return;
    case Target::openDebts:
        m_home->openPage(u"OpenDebtsScreen"_s, u"חובות פתוחים"_s);
        return;
    case Target::leaveRequests:
        m_home->openPage(u"LeaveRequestsScreen"_s, u"בקשות חופשה"_s);
        return;
    case Target::certificates:
        m_home->openPage(u"CertificatesScreen"_s, u"תעודות"_s);
        return;
    }
}

// ---- Key figures ----

QCoro::Task<> OwnerDashboardTab::loadKpis(QString token)
{
    // The tab may be destroyed while the reply is awaited, and a coroutine goes on regardless.
    // After the wait this pointer has to be tested before any member is touched.
    const QPointer<OwnerDashboardTab> self(this);
    // Remembered for comparison after the wait. If the owner has moved on to the next period
    // meanwhile, the two differ and the reply is dropped, so a slow old reply cannot overwrite the
    // figures of the newer period.
    const QString period = m_kpiPeriod;
    QJsonObject reply;
    try {
        // Holding the shared pointer in the coroutine keeps the service alive until the reply is
        // in, even if its other holders let go of it.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        reply = co_await api->ownerGetKpis(token, period);
    } catch (...) {
        // A failed request is silent and leaves the figures as they were.
        co_return;
    }
    // A reply for a period the owner has moved away from is stale.
    if (!self || period != m_kpiPeriod)
        co_return;
    // Three outcomes: an absent or null "kpis" clears the figures and so empties the row, an
    // object replaces them, and a value of any other type is ignored and leaves the old figures
    // standing.
    const QJsonValue kpis = reply.value(u"kpis"_s);
    if (kpis.isUndefined() || kpis.isNull())
        m_kpis.reset();
    else if (kpis.isObject())
        m_kpis = kpis.toObject();
    else
        co_return;
    // A column on show with nothing else to take in has its figures' row
    // filled in place, or made with them when it still waits below the
    // first screenful; otherwise they are gathered with the holder's
    // notifications into one rebuild, after the first loads when they
    // still run.
    if (!m_editMode && !m_rebuilds->pending()) {
        if (m_kpiSlot) {
            fillKpiSlot();
            co_return;
        }
        // The parent test makes sure that these rows belong to the column on show and not to one
        // already replaced. Nothing has to be done then, because buildKpiSlot reads the new m_kpis
        // when the waiting row is made.
        if (m_rows && m_rows->parent() == m_scroll->widget() && m_rows->hasWaitingRows())
            co_return;
    }
    scheduleRebuild();
}

// Without a token the period stays as it is, since no figures could be fetched for it. Otherwise
// the period changes before the load starts, because loadKpis takes it from the member. Until the
// reply arrives, the row shows the new period with the figures at hand.
void OwnerDashboardTab::cycleKpiPeriod()
{
    const std::optional<QString> token = m_home && m_home->auth() ? m_home->auth()->token() : std::nullopt;
    if (!token)
        return;
    m_kpiPeriod = owner_dashboard::nextKpiPeriod(m_kpiPeriod);
    scheduleRebuild();
    loadKpis(*token);
}

// The choice is stored under the key that loadKpiVisibility reads, so it outlasts the tab. The
// figures themselves are kept while hidden, and showing them again needs no new request.
void OwnerDashboardTab::toggleKpiVisibility()
{
    m_kpiVisible = !m_kpiVisible;
    scheduleRebuild();
    Preferences::instance().setValue(owner_dashboard::kKpiVisibleKey, m_kpiVisible);
}

// With nothing stored the figures count as visible. A rebuild is asked for only when the stored
// choice differs from the one in use, so the usual start costs no extra build.
void OwnerDashboardTab::loadKpiVisibility()
{
    const bool stored = Preferences::instance().flag(owner_dashboard::kKpiVisibleKey, true);
    if (stored != m_kpiVisible) {
        m_kpiVisible = stored;
        scheduleRebuild();
    }
}

// ---- Edit mode ----

void OwnerDashboardTab::enterEditMode()
{
    m_longPress->stop();
    if (m_editMode || !m_home)
        return;
    // Haptic feedback has no counterpart on the desktop.
    OwnerProvider *owner = m_home->owner();
    m_editMode = true;
    // From here on changes go to these copies and not to the provider or the home, which is what
    // lets a cancel simply clear them.
    m_editGridOrder = owner_dashboard::dashGridOrderFromLayout(owner ? owner->ownerUiLayoutEffective() : std::nullopt);
    m_editTabOrder = m_home->navModuleIds();
    m_editSectionOrder = defaultSectionKeys();
    rebuild();
}

// Ignored while a save is running, so a save that has begun cannot be cancelled or started twice.
// With discard false the mode is not left here: saveEditMode does that once the server has
// answered.
void OwnerDashboardTab::exitEditMode(bool discard)
{
    if (!m_editMode || m_saving)
        return;
    if (!discard) {
        saveEditMode();
        return;
    }
    m_editMode = false;
    m_saving = false;
    m_editGridOrder.clear();
    m_editTabOrder.clear();
    m_editSectionOrder.clear();
    scheduleRebuild();
}

// Saves the orders and then leaves edit mode, whether the save succeeded or not; the message at
// the end tells which. Two waits lie on the way, and the tab is tested after each before its
// members are used.
QCoro::Task<> OwnerDashboardTab::saveEditMode()
{
    const QPointer<OwnerDashboardTab> self(this);
    const QPointer<OwnerProvider> owner(m_home ? m_home->owner() : nullptr);
    if (!owner || !owner->token()) {
        // Without a provider or a token nothing can be saved, so the edit is dropped. This has to
        // come before m_saving is set, since exitEditMode returns at once while a save is running.
        exitEditMode(true);
        co_return;
    }
    m_saving = true;
    // Direct, so that the banner shows its ring in place of the cancel and done buttons before the
    // request goes out.
    rebuild();
    // Put together before the wait from the layout in force and the working copies, so nothing
    // that changes during the request can alter what is sent.
    const QJsonObject document =
        owner_dashboard::layoutSaveDocument(owner->ownerUiLayoutEffective(), m_editTabOrder, m_editGridOrder);
    const std::optional<QString> failure = co_await owner->saveOwnerUiLayout(document);
    if (!self)
        co_return;
    if (!failure && owner) {
        // After a successful save the layout is fetched again, so the column built below uses the
        // order as the server holds it. After a failure this step is left out and the earlier
        // layout stays in force.
        co_await owner->loadOwnerUiLayout();
        if (!self)
            co_return;
    }
    m_editMode = false;
    m_saving = false;
    m_editGridOrder.clear();
    m_editTabOrder.clear();
    m_editSectionOrder.clear();
    // The mode, the saving flag and the copies are settled above, before this build: rebuild picks
    // the column by m_editMode, and it is the normal one that should stand behind the message.
    rebuild();
    if (failure)
        UiBridge::snack(u"שגיאה בשמירה: "_s + *failure, SnackKind::failure);
    else
        UiBridge::snack(u"הסדר נשמר בהצלחה"_s, SnackKind::success);
}

// Changes the copy and asks for a rebuild, because the list on screen does not know of the move. A
// drag is the other way round: there the list has moved already and the copy follows it.
void OwnerDashboardTab::moveEditTab(int from, int to)
{
    owner_dashboard::moveItem(m_editTabOrder, from, to);
    scheduleRebuild();
}

void OwnerDashboardTab::moveEditSection(int from, int to)
{
    owner_dashboard::moveItem(m_editSectionOrder, from, to);
    scheduleRebuild();
}

// This column is made in full at once, without the deferred rows of the normal one. It shares the
// alerts card and the morning board with that column, and adding them here moves them over from
// it.
QWidget *OwnerDashboardTab::buildEdit()
{
    auto *page = new QWidget(m_scroll->viewport());
    page->setObjectName(u"OwnerDashboardEditPage"_s);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l,
                               FloatingButtonArea::kListRoom);
    column->setSpacing(AppTheme::Space::l);
    column->addWidget(buildEditBanner(page));
    column->addWidget(smartAlertsCard());
    if (QWidget *settings = buildSettingsCard(page))
        column->addWidget(settings);
    column->addWidget(buildGreeting(page));
    column->addWidget(morningBoard());
    column->addWidget(dashboardHeading(u"סדר סעיפי דשבורד:"_s, page));
    column->addWidget(
        buildReorderList(m_editSectionOrder.isEmpty() ? defaultSectionKeys() : m_editSectionOrder, false, page));
    column->addWidget(dashboardHeading(u"סדר טאבים תחתונים:"_s, page));
    // An empty working copy falls back on the home's current tabs. Without a home the empty copy
    // is used as it is and gives a list without rows.
    column->addWidget(
        buildReorderList(m_editTabOrder.isEmpty() && m_home ? m_home->navModuleIds() : m_editTabOrder, true, page));
    column->addStretch();
    return page;
}

// The banner has two forms, chosen by m_saving at build time: a ring while a save runs, or the
// cancel and done buttons. Leaving the buttons out during a save means there is nothing to press
// that exitEditMode would ignore.
QWidget *OwnerDashboardTab::buildEditBanner(QWidget *parent)
{
    auto *banner = new QFrame(parent);
    banner->setObjectName(u"DashboardEditBanner"_s);
    AppTheme::setStyle(banner,
                       u"#DashboardEditBanner { background: @offlineTint; border: 1px solid @chipSelected;"
                       " border-radius: 12px; }"_s);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    auto *icon = new QLabel(banner);
    icon->setPixmap(appIcon(u"drag_handle"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(22, 22));
    row->addWidget(icon);
    auto *text = new WrappedLabel(u"מצב עריכה — גרור לשינוי סדר"_s, banner);
    AppTheme::setStyle(text, u"color: @text; font-size: @fs(14); font-weight: 600;"_s);
    row->addWidget(text, 1);
    if (m_saving) {
        auto *ring = new ProgressRing(22, 2, banner);
        ring->setObjectName(u"DashboardEditSaving"_s);
        row->addWidget(ring);
        return banner;
    }
    auto *cancel = new QPushButton(u"ביטול"_s, banner);
    cancel->setObjectName(u"DashboardEditCancel"_s);
    cancel->setProperty("buttonStyle", u"text"_s);
    connect(cancel, &QPushButton::clicked, this, [this] { exitEditMode(true); });
    row->addWidget(cancel);
    auto *done = new QPushButton(u"סיום"_s, banner);
    done->setObjectName(u"DashboardEditDone"_s);
    AppTheme::setStyle(done,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
                       " padding: 6px 16px; font-size: @fs(14); }"_s);
    connect(done, &QPushButton::clicked, this, [this] { exitEditMode(false); });
    row->addWidget(done);
    return banner;
}

// Makes one list for either order; the tabs flag picks the object name, the labels and icons, and
// the copy a drop writes to. Each item carries its key as user data, since the visible label is
// only for reading and cannot be turned back into a key.
QListWidget *OwnerDashboardTab::buildReorderList(const QStringList &keys, bool tabs, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(tabs ? u"DashboardTabOrderList"_s : u"DashboardSectionList"_s);
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setDefaultDropAction(Qt::MoveAction);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSpacing(AppTheme::Space::xxs);
    AppTheme::setStyle(list,
                       u"QListWidget { background: transparent; border: none; font-size: @fs(14); }"
                       " QListWidget::item { background: @surface; border: 1px solid @border;"
                       " border-radius: 8px; padding: 8px; color: @text; }"
                       " QListWidget::item:selected { background: @offlineTint; color: @text; }"_s);
    const std::optional<QJsonObject> catalog =
        m_home && m_home->owner() ? m_home->owner()->ownerUiModuleCatalog() : std::nullopt;
    for (const QString &key : keys) {
        auto *item = new QListWidgetItem(list);
        item->setData(Qt::UserRole, key);
        if (tabs) {
            item->setText(owner_dashboard::editTabLabel(key, catalog));
            item->setIcon(appIcon(u"drag_handle"_s, QColor::fromRgba(AppTheme::kMuted)));
        } else {
            item->setText(sectionLabel(key));
            item->setIcon(appIcon(sectionIcon(key), QColor::fromRgba(AppTheme::kMain)));
        }
        // Dropping onto an item is deliberately not among the flags. Drops then land between rows
        // and move the dragged one there, where a drop onto a row could replace that row's
        // content.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    // As high as its rows: the page scrolls, not the list.
    int height = 2 * list->frameWidth();
    // Each row takes its own height plus the spacing above and below it. Three rows of 36 with a
    // spacing of 2 and no frame give 3 * (36 + 4) = 120. Both scroll bars are off, so a height too
    // small would leave the last rows out of reach.
    for (int i = 0; i < list->count(); ++i)
        height += list->sizeHintForRow(i) + 2 * list->spacing();
    list->setFixedHeight(height);
    // A drop reorders the items; the edit copy follows them.
    connect(list->model(), &QAbstractItemModel::rowsMoved, this, [this, list, tabs] {
        // The whole order is read again from the items rather than worked out from the move. No
        // rebuild is asked for: the list already shows the result, and a new column would replace
        // the very list being dragged in. The plain list pointer holds because the model that
        // sends the signal belongs to the list.
        QStringList order;
        for (int i = 0; i < list->count(); ++i)
            order.append(list->item(i)->data(Qt::UserRole).toString());
        (tabs ? m_editTabOrder : m_editSectionOrder) = order;
    });
    return list;
}

// ---- Long press ----

void OwnerDashboardTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    qApp->installEventFilter(this);
}

// The timer is stopped as well: with the filter gone, the release that would have stopped it is no
// longer seen, and edit mode would open behind another screen.
void OwnerDashboardTab::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_longPress->stop();
    qApp->removeEventFilter(this);
}

// Watches and does not consume: it returns false on each path, so buttons and scrolling work as
// usual during a press. Events of the whole application pass through here, hence the cheap test of
// the type comes first, followed by the test that the widget is the tab or lies inside it.
bool OwnerDashboardTab::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (type == QEvent::MouseButtonPress) {
        if (mouse->button() == Qt::LeftButton && !m_editMode && !m_saving) {
            // Kept in global coordinates, because the press and the moves after it may be reported
            // to different child widgets, each with an origin of its own.
            m_pressAt = mouse->globalPosition().toPoint();
            m_longPress->start();
        }
    } else if (type == QEvent::MouseButtonRelease) {
        m_longPress->stop();
    } else if ((mouse->globalPosition().toPoint() - m_pressAt).manhattanLength() > 12) {
        // A small tremble of the hand is allowed. The distance is the sum of both directions: a
        // move of 7 across and 5 down gives 12 and the press goes on, while 8 and 5 give 13 and
        // end it. A move without a press stops a timer that is not running, which has no effect.
        m_longPress->stop();
    }
    return false;
}

} // namespace nuvela
