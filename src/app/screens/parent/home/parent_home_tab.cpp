/*
 * Builds the scrolling home page of a parent and keeps it in step with the session and the
 * children list. The constructor makes the upper part, down to the cards in the parent's order;
 * makeRest() adds the lower blocks once, at once or after the first paint with data. Changes of
 * ChildrenProvider go to rebuildChildren(), which refills the tiles, the call to action and the
 * status cards. checkStartLoads() announces once that the first loads are over, and a clock timer
 * turns a slow load into a notice with a retry.
 */
#include "screens/parent/home/parent_home_tab.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "screens/common/pending_invitations_screen.h"
#include "screens/common/schedule/today_schedule_card.h"
#include "screens/homes/home_ready_mark.h"
#include "screens/linked_role_components.h"
#include "screens/parent/attendance/parent_attendance_sheet.h"
#include "screens/parent/home/parent_day_cards.h"
#include "screens/parent/home/parent_gallery_card.h"
#include "screens/parent/home/parent_home_customize_sheet.h"
#include "screens/parent/home/parent_menu_card.h"
#include "screens/parent/home/parent_missing_items_card.h"
#include "screens/parent/home/parent_notice_cards.h"
#include "screens/parent/home/parent_report_sheets.h"
#include "services/api_service.h"
#include "services/parent/parent_day_state.h"
#include "services/parent/parent_home_layout.h"
#include "services/shell/app_lifecycle.h"
#include "services/shell/ui_bridge.h"
#include "theme/attendance_status_palette.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/base/person_avatar.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/first_screenful.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace {

constexpr auto kFirstWatch = 20s;
constexpr auto kRetryWatch = 15s;

// Takes every item out and frees it, going down into nested layouts. Widgets go by deleteLater()
// and not by delete, since a rebuild can start from the click of a button standing in this very
// layout: the retry button calls retryLoad(), which reaches rebuildChildren() before its first
// wait.
void clearHomeLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        else if (QLayout *inner = item->layout())
            clearHomeLayout(inner);
        delete item;
    }
}

QLabel *homeSectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new LineLabel(text, parent);
    label->setObjectName(u"ParentHomeSectionTitle"_s);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(18); font-weight: bold;"_s);
    return label;
}

QString homeTabRgba(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color.name(QColor::HexArgb);
}

// A coloured tile: a white icon in a translucent square, the white label below.
QPushButton *quickActionCard(const QString &icon, const QString &label, QRgb colour, QWidget *parent)
{
    auto *tile = new QPushButton(parent);
    tile->setObjectName(u"ParentQuickAction"_s);
    // The caption is a child label and not the button's own text, so the button carries it as its
    // accessible name, and as a property by which quickAction() finds the tile.
    tile->setAccessibleName(label);
    tile->setProperty("label", label);
    tile->setCursor(Qt::PointingHandCursor);
    // Qt sizes a push button by its own text and icon, both empty here, and not by the layout
    // inside it, so the height has to be set.
    tile->setMinimumHeight(96);
    AppTheme::setStyle(
        tile,
        u"QPushButton { background: %1; border: none; border-radius: 16px; }"_s.arg(QColor::fromRgb(colour).name()));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);
    auto *square = new QLabel(tile);
    square->setFixedSize(40, 40);
    square->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(square, u"background: %1; border-radius: 10px;"_s.arg(homeTabRgba(QColor(Qt::white), 0.25)));
    square->setPixmap(appIcon(icon, QColor(Qt::white)).pixmap(24, 24));
    column->addWidget(square, 0, Qt::AlignHCenter);
    QLabel *text = new WrappedLabel(label, tile);
    text->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(text, u"color: @surface; font-weight: bold; font-size: @fs(13); background: transparent;"_s);
    column->addWidget(text);
    for (QLabel *part : {square, text})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    return tile;
}

// A missing photo address and an empty one are treated alike and give the child icon at half the
// side: 26 pixels in the 52-pixel square of a live tile, 28 in the 56-pixel one of a status card.
QWidget *childPhoto(const Child &child, int side, QWidget *parent)
{
    const QString photo = child.profilePhotoUrl.value_or(QString());
    if (!photo.isEmpty()) {
        auto *avatar = new PersonAvatar(child.fullName(), photo, side / 2.0, parent);
        avatar->setFixedSize(side, side);
        return avatar;
    }
    auto *icon = new QLabel(parent);
    icon->setFixedSize(side, side);
    icon->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(icon, u"background: %1; border-radius: 12px;"_s.arg(homeTabRgba(QColor(Qt::white), 0.45)));
    icon->setPixmap(appIcon(u"child"_s, QColor::fromRgb(AppTheme::kText)).pixmap(side / 2, side / 2));
    return icon;
}

// A child's live tile: the status colour fading to 60 %, photo, name, the
// status in large type and a tick or the absence icon.
QWidget *liveTile(const Child &child, QWidget *parent)
{
    const AttendanceStatusInfo &info = AttendanceStatusPalette::forStatus(child.attendanceStatus);
    auto *tile = new QFrame(parent);
    tile->setObjectName(u"ParentChildLiveTile"_s);
    // The selector names the object because QLabel is a QFrame too: a bare QFrame rule would draw
    // the gradient again behind the labels inside the tile.
    AppTheme::setStyle(
        tile,
        u"QFrame#ParentChildLiveTile { border-radius: 16px; background: qlineargradient(x1:0, y1:0, "
        u"x2:1, y2:1, stop:0 %1, stop:1 %2); }"_s.arg(info.background.name(), homeTabRgba(info.background, 0.6)));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    row->setSpacing(AppTheme::Space::m);
    row->addWidget(childPhoto(child, 52, tile));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new LineLabel(child.fullName(), tile);
    AppTheme::setStyle(name, u"color: %1; background: transparent;"_s.arg(info.foreground.name()));
    name->setProperty("textStyle", u"bodyMedium"_s);
    auto *status = new LineLabel(info.label, tile);
    status->setObjectName(u"ParentChildLiveStatus"_s);
    AppTheme::setStyle(status, u"color: %1; background: transparent; font-weight: bold;"_s.arg(info.foreground.name()));
    status->setProperty("textStyle", u"headlineSmall"_s);
    texts->addWidget(name);
    texts->addWidget(status);
    row->addLayout(texts, 1);
    auto *mark = new QLabel(tile);
    mark->setPixmap(
        appIcon(child.attendanceStatus == u"arrived"_s ? u"tick_circle"_s : u"person_off"_s, info.foreground)
            .pixmap(30, 30));
    row->addWidget(mark);
    return tile;
}

} // namespace

// The order of the steps matters. The providers are connected first, the saved layout is read
// before the cards are built from it, and the load checks are connected last and then run once by
// hand. `holdBelow` keeps whatever still waits below the first screenful back until
// releaseBelowFirstScreenful(). `openScreen` must hold a function, while an empty `onSwitchTab` is
// allowed.
ParentHomeTab::ParentHomeTab(AuthProvider *auth, ChildrenProvider *children, SwitchTab onSwitchTab,
                             OpenScreen openScreen, QWidget *parent, int frameHeight, bool holdBelow)
    : QWidget(parent),
      m_auth(auth),
      m_children(children),
      m_switchTab(std::move(onSwitchTab)),
      m_openScreen(std::move(openScreen)),
      m_frameHeight(frameHeight),
      m_holdBelow(holdBelow)
{
    setObjectName(u"ParentHomeTab"_s);
    setDirection(this, Direction::rightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"ParentHomeTabScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the bar there from the start, the page keeps one width while rows are added below, so
    // wrapped texts do not break anew when the page outgrows the view.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto *page = new QWidget;
    page->setObjectName(u"ParentHomeTabPage"_s);
    AppTheme::setStyle(page, u"QWidget#ParentHomeTabPage { background: @page; }"_s);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::xxl);
    column->setSpacing(AppTheme::Space::l);
    scroll->setWidget(page);

    // Greeting.
    auto *greeting = new QHBoxLayout;
    auto *hello = new QVBoxLayout;
    hello->setSpacing(2);
    auto *title = new LineLabel(u"שלום!"_s, page);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(24); font-weight: bold;"_s);
    m_daycareName = new LineLabel(page);
    m_daycareName->setObjectName(u"ParentHomeDaycareName"_s);
    AppTheme::setStyle(m_daycareName, u"color: @secondaryText; font-size: @fs(14);"_s);
    hello->addWidget(title);
    hello->addWidget(m_daycareName);
    greeting->addLayout(hello, 1);
    auto *bellTile = new QLabel(page);
    bellTile->setFixedSize(48, 48);
    bellTile->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(bellTile, u"background: @main; border-radius: 14px;"_s);
    bellTile->setPixmap(appIcon(u"notification"_s, QColor(Qt::white)).pixmap(26, 26));
    greeting->addWidget(bellTile);
    column->addLayout(greeting);

    // Invitations waiting for this parent (hidden while there are none).
    m_invitations = new PendingInvitationsBanner(m_auth, page);
    column->addWidget(m_invitations);
    column->addWidget(new LinkedRolesDashboardCard(page));
    m_schedule = new TodayScheduleCard(false, m_auth, m_children, page);
    column->addWidget(m_schedule);

    // The home cards in the parent's order; below them the rest of the
    // page (see makeRest()).
    auto *cardsHost = new QWidget(page);
    cardsHost->setObjectName(u"ParentHomeCards"_s);
    m_cards = new QVBoxLayout(cardsHost);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(AppTheme::Space::m);
    column->addWidget(cardsHost);
    m_cardRows = new FirstScreenful(m_cards, this);
    // Has to stay the last item of the column: makeRest() counts back from it to find where its
    // widgets go.
    column->addStretch(1);
    m_column = column;

    // The desktop's pull to refresh.
    auto *refreshKey = new QShortcut(QKeySequence::Refresh, this);
    // The returned task is dropped; a QCoro task starts at once and runs to its end without being
    // held. The click handlers of this page rely on the same.
    connect(refreshKey, &QShortcut::activated, this, [this] { refresh(); });

    m_watchdog = Clock::instance().createTimer(this);
    connect(m_watchdog, &ClockTimer::timeout, this, &ParentHomeTab::checkIfStuck);
    // Timers may not have run while the application was in the background, so the check is made
    // again on return; it measures by the clock and not by the timeout.
    connect(&AppLifecycle::instance(), &AppLifecycle::resumed, this, &ParentHomeTab::checkIfStuck);
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &ParentHomeTab::onProvidersChanged);
    if (m_children) {
        connect(m_children, &ChildrenProvider::changed, this, &ParentHomeTab::onProvidersChanged);
        connect(m_children, &ChildrenProvider::changed, this, &ParentHomeTab::rebuildChildren);
    }
    armWatchdog(kFirstWatch);
    onProvidersChanged();
    m_layout = ParentHomeLayoutStore::load(layoutScope());
    // Made in a window on screen, the cards below the first screenful wait
    // until the page has been painted with the first data (a strip of the
    // page is painted then, so that the frame reaches it), and so does the
    // rest of the page below them.
    connect(this, &ParentHomeTab::startLoadsEnded, this, [this] {
        if (!m_holdBelow)
            makeBelowAfterPaint();
    });
    // Cards are deferred just when the window is already on screen. When none is left waiting, the
    // rest of the page follows in the same turn instead of after a paint.
    rebuildCards(parent && parent->window()->isVisible());
    if (!m_cardRows->hasWaitingRows())
        makeRest();

    // After the cards' own answers to the same signals.
    connect(m_schedule, &TodayScheduleCard::loadEnded, this, &ParentHomeTab::checkStartLoads);
    connect(m_invitations, &PendingInvitationsBanner::loadEnded, this, &ParentHomeTab::checkStartLoads);
    if (m_children)
        connect(m_children, &ChildrenProvider::changed, this, &ParentHomeTab::checkStartLoads);
    // Covers the case in which nothing is loading at this point: no further signal might come to
    // start the check.
    checkStartLoads();
}

// The release and the end of the first loads may come in either order. If the loads have ended,
// the lower part is made here; if not, the handler of startLoadsEnded does it later, as it then
// finds m_holdBelow cleared. A second call does nothing.
void ParentHomeTab::releaseBelowFirstScreenful()
{
    if (!m_holdBelow)
        return;
    m_holdBelow = false;
    if (m_startLoadsDone)
        makeBelowAfterPaint();
}

// Returns when nothing is left to make. Otherwise it hooks the page's next paint and then asks for
// one; without that request a page with nothing to redraw would not paint, and the lower part
// would go on waiting.
void ParentHomeTab::makeBelowAfterPaint()
{
    if (!m_cardRows->hasWaitingRows() && m_rest)
        return;
    QWidget *page = m_column->parentWidget();
    // The page, opaque, is painted before the rest of its frame (the
    // home's own paint among it): what lies below waits one turn more,
    // until the whole frame is out.
    afterFirstPaint(page, [this] {
        QTimer::singleShot(0, this, [this] {
            makeRest();
            m_cardRows->finish();
        });
    });
    page->update(0, 0, page->width(), 1);
}

// Makes the lower blocks once, whoever asks first: the constructor, the turn after the first
// paint, a stuck load or a getter. Until then the lower layouts and the menu card do not exist,
// which is what rebuildChildren() and checkStartLoads() test for.
void ParentHomeTab::makeRest()
{
    if (m_rest)
        return;
    // Marked before the work, so that a call coming back here during the build returns at the test
    // above.
    m_rest = true;
    QWidget *page = m_column->parentWidget();
    // Put in above the column's closing stretch, laid out once.
    int at = m_column->count() - 1;
    QList<QWidget *> made;
    // Each widget goes in at `at`, which then moves on. The constructor leaves six items with the
    // stretch at index 5, so the first widget lands at 5, the next at 6, and after all nine the
    // stretch stands at 14.
    const auto add = [&](QWidget *widget, Qt::Alignment alignment = {}) {
        m_column->insertWidget(at++, widget, 0, alignment);
        made.append(widget);
    };
    const bool enabled = m_column->isEnabled();
    // A disabled layout does not answer to changes of its widgets, so the insertions and the fill
    // by rebuildChildren() below do not each cause a layout pass.
    m_column->setEnabled(false);

    m_customize =
        new QPushButton(appIcon(u"tune"_s, QColor::fromRgb(AppTheme::kMain)), u"התאמה אישית של עמוד הבית"_s, page);
    m_customize->setObjectName(u"ParentHomeCustomize"_s);
    m_customize->setCursor(Qt::PointingHandCursor);
    m_customize->setFlat(true);
    AppTheme::setStyle(
        m_customize,
        u"QPushButton { background: transparent; color: @main; border: none; font-size: @fs(13); padding: 2px 4px; }"_s);
    connect(m_customize, &QPushButton::clicked, this, [this] { openCustomizeSheet(); });
    add(m_customize, Qt::AlignTrailing);

    auto *childrenHost = new QWidget(page);
    m_childrenBlock = new QVBoxLayout(childrenHost);
    m_childrenBlock->setContentsMargins(0, 0, 0, 0);
    m_childrenBlock->setSpacing(AppTheme::Space::s);
    add(childrenHost);

    auto *ctaHost = new QWidget(page);
    m_cta = new QVBoxLayout(ctaHost);
    m_cta->setContentsMargins(0, 0, 0, 0);
    add(ctaHost);

    add(homeSectionTitle(u"פעולות מהירות"_s, page));
    QWidget *quickActions = buildQuickActions();
    quickActions->setParent(page);
    add(quickActions);

    add(homeSectionTitle(u"סטטוס היום"_s, page));
    auto *statusHost = new QWidget(page);
    m_status = new QVBoxLayout(statusHost);
    m_status->setContentsMargins(0, 0, 0, 0);
    m_status->setSpacing(AppTheme::Space::s);
    add(statusHost);

    add(homeSectionTitle(u"תפריט היום"_s, page));
    m_menu = new ParentMenuCard(m_auth, page);
    add(m_menu);
    connect(m_menu, &ParentMenuCard::loadEnded, this, &ParentHomeTab::checkStartLoads);

    // The three layouts this fills exist only now. Changes of the children before this point were
    // passed over, so the present state is read in here.
    rebuildChildren();
    m_column->setEnabled(enabled);
    // Widgets added to a page already on screen would be shown only at a later turn of the event
    // loop. Showing them here and activating the layout puts the whole lower part in place at
    // once.
    if (page->isVisible()) {
        for (QWidget *widget : std::as_const(made))
            widget->show();
        m_column->activate();
    }
}

// Runs after the load signals and emits startLoadsEnded a single time, on the first run that finds
// nothing pending. The menu card counts only once it is made, and cards not yet built are not in
// m_cardWidgets, so the first screenful alone can settle it.
void ParentHomeTab::checkStartLoads()
{
    if (m_startLoadsDone)
        return;
    const bool childrenHeld = m_children && !m_children->children().isEmpty();
    if ((m_children && m_children->isLoading()) || m_schedule->isLoading() || (m_menu && m_menu->isLoading())
        || m_invitations->isLoading())
        return;
    // A card that still waits for the children counts as pending only when there are children;
    // with an empty list it could otherwise keep the signal back for good.
    for (QWidget *card : std::as_const(m_cardWidgets)) {
        auto *homeCard = qobject_cast<ParentHomeCard *>(card);
        if (homeCard && (homeCard->isLoading() || (homeCard->waitsForChildren() && childrenHeld)))
            return;
    }
    m_startLoadsDone = true;
    Q_EMIT startLoadsEnded();
}

ParentHomeTab::~ParentHomeTab() = default;

// Gives this tab with its lower part made, so that the getters return the real widgets even while
// the page is holding them back. A getter may therefore build widgets, although it is const.
ParentHomeTab &ParentHomeTab::rest() const
{
    // Asked for by hand, what waits for the first paint is made now.
    auto *self = const_cast<ParentHomeTab *>(this);
    self->makeRest();
    return *self;
}

ParentMenuCard *ParentHomeTab::menuCard() const
{
    return rest().m_menu;
}

QPushButton *ParentHomeTab::customizeButton() const
{
    return rest().m_customize;
}

// Makes the grid without a parent; makeRest() places it. It appends to m_quickActions without
// clearing the list, so it may run only once, which the m_rest test in makeRest() ensures.
QWidget *ParentHomeTab::buildQuickActions()
{
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::Space::m);
    struct Action {
        int row, col;
        QString icon, label;
        QRgb colour;
        std::function<void()> tap;
    };
    const QList<Action> actions{
        {0, 0, u"person_off"_s, u"דיווח היעדרות"_s, AppTheme::kError, [this] { showAbsenceDialog(); }},
        {0, 1, u"health"_s, u"הצהרת בריאות"_s, AppTheme::kSuccessGreen, [this] { showHealthDeclarationDialog(); }},
        {0, 2, u"people"_s, u"מורשי איסוף"_s, AppTheme::kMain, [this] { m_openScreen(u"ParentPickupScreen"_s, {}); }},
        {1, 0, u"gallery"_s, u"גלריה"_s, AppTheme::kSecond, [this] { m_openScreen(u"ParentGalleryScreen"_s, {}); }},
        {1, 1, u"message"_s, u"הודעה"_s, AppTheme::kChipSelected,
         [this] { m_openScreen(u"ParentMessagesScreen"_s, {}); }},
        {2, 0, u"calendar"_s, u"אירועים"_s, AppTheme::kDashPurple,
         [this] { m_openScreen(u"ParentEventsScreen"_s, {}); }},
        {2, 1, u"book_1"_s, u"יומן יומי"_s, AppTheme::kDashOrange,
         [this] { m_openScreen(u"ParentJournalScreen"_s, {}); }},
    };
    for (const Action &action : actions) {
        QPushButton *tile = quickActionCard(action.icon, action.label, action.colour, grid);
        // The connection keeps its own copy of the function, so the local list may go when this
        // method returns.
        connect(tile, &QPushButton::clicked, this, action.tap);
        layout->addWidget(tile, action.row, action.col);
        m_quickActions.append(tile);
    }
    // Every tile keeps a third of the width, the empty slots too.
    for (int col = 0; col < 3; ++col)
        layout->setColumnStretch(col, 1);
    return grid;
}

QString ParentHomeTab::layoutScope() const
{
    return parentHomeLayoutScope(m_auth ? m_auth->token() : std::nullopt);
}

// Turns a card id of the layout into its widget; an unknown id gives null, which rebuildCards()
// does not store. Cards that lead to another tab get a callback from switchTo(), which does
// nothing when no tab switcher was given.
QWidget *ParentHomeTab::makeCard(const QString &id, QWidget *parent)
{
    const auto switchTo = [this](int tab) {
        return [this, tab] {
            if (m_switchTab)
                m_switchTab(tab);
        };
    };
    if (id == u"missing_items"_s)
        return new ParentMissingItemsWidget(m_auth, parent);
    if (id == u"recent_messages"_s)
        return new ParentRecentMessagesWidget(m_auth, switchTo(parent_home::messagesTab), parent);
    if (id == u"attendance"_s)
        return new ParentTodayAttendanceWidget(m_auth, m_children, switchTo(parent_home::attendanceTab), parent);
    if (id == u"payment"_s)
        return new ParentPaymentWidget(
            m_auth, [this] { m_openScreen(u"ParentPaymentScreen"_s, {}); }, parent);
    if (id == u"reminders"_s)
        return new ParentRemindersWidget(m_auth, switchTo(parent_home::attendanceTab), parent);
    if (id == u"routine"_s)
        return new ParentRoutineWidget(m_auth, m_children, switchTo(parent_home::journalTab), parent);
    if (id == u"daily_log"_s)
        return new ParentDailyLogWidget(m_auth, m_children, switchTo(parent_home::journalTab), parent);
    if (id == u"gallery"_s)
        return new ParentGalleryWidget(m_auth, switchTo(parent_home::galleryTab), parent);
    return nullptr;
}

// Brings the cards in line with m_layout without reloading those that stay. With A and B held and
// B, C wanted, A is removed, B is placed again as it is, and C is made by makeCard().
void ParentHomeTab::rebuildCards(bool deferBelowFirstScreenful)
{
    const QStringList wanted = m_layout.visibleOrdered();
    // Frees only the layout items; the card widgets stay children of the host and can be placed
    // again below.
    while (QLayoutItem *item = m_cards->takeAt(0))
        delete item;
    // A card that stays keeps what it loaded; a card switched off goes.
    for (auto it = m_cardWidgets.begin(); it != m_cardWidgets.end();) {
        if (!wanted.contains(it.key()) || !it.value()) {
            if (it.value()) {
                // The card has already left the layout, so it is hidden now; it would otherwise
                // stay painted at its old place until the deferred deletion.
                it.value()->hide();
                it.value()->deleteLater();
            }
            it = m_cardWidgets.erase(it);
        } else {
            ++it;
        }
    }
    m_cardRows->begin(deferBelowFirstScreenful, deferBelowFirstScreenful ? m_frameHeight + heightAboveCards() : 0);
    for (const QString &id : wanted) {
        // The first function finds or makes the card and may run after this loop has ended, so it
        // keeps its own copy of the id. The second joins the card to the start checks.
        m_cardRows->place(
            [this, id]() -> QWidget * {
                QWidget *card = m_cardWidgets.value(id);
                if (!card) {
                    card = makeCard(id, m_cards->parentWidget());
                    if (card)
                        m_cardWidgets.insert(id, card);
                }
                return card;
            },
            [this](QWidget *card) {
                // A card kept through a rebuild passes here again; the unique connection keeps one
                // end of a load from running the check twice.
                if (auto *homeCard = qobject_cast<ParentHomeCard *>(card))
                    connect(homeCard, &ParentHomeCard::loadEnded, this, &ParentHomeTab::checkStartLoads,
                            Qt::UniqueConnection);
            });
    }
}

// Hands FirstScreenful the index of the cards' host, which is also the number of rows above it:
// four as the constructor builds the column (greeting, invitations, linked roles, schedule).
// Without a vertical box layout around the host the answer is 0.
int ParentHomeTab::heightAboveCards() const
{
    QWidget *host = m_cards->parentWidget();
    const auto *column = qobject_cast<QVBoxLayout *>(host->parentWidget()->layout());
    return column ? FirstScreenful::heightOfRows(column, column->indexOf(host)) : 0;
}

// Makes the waiting cards first, then reads the ids in the order in which the cards stand, not in
// that of the map. The layout knows only widgets, so each one is looked up by value.
QStringList ParentHomeTab::placedCardIds() const
{
    m_cardRows->finish();
    QStringList ids;
    for (int i = 0; i < m_cards->count(); ++i) {
        QWidget *w = m_cards->itemAt(i)->widget();
        for (auto it = m_cardWidgets.cbegin(); it != m_cardWidgets.cend(); ++it) {
            if (it.value() == w)
                ids.append(it.key());
        }
    }
    return ids;
}

QWidget *ParentHomeTab::card(const QString &id) const
{
    m_cardRows->finish();
    return m_cardWidgets.value(id);
}

// Opens the sheet on the present layout and rebuilds the cards only when one was chosen. The
// signal comes in both cases, but not when the tab was destroyed while the sheet was open: after
// the wait `this` is used only behind the test of `self`.
QCoro::Task<> ParentHomeTab::openCustomizeSheet()
{
    QPointer<ParentHomeTab> self(this);
    const std::optional<ParentHomeLayout> chosen =
        co_await ParentHomeCustomizeSheet::show(this, m_layout, layoutScope());
    if (!self)
        co_return;
    if (chosen) {
        m_layout = *chosen;
        rebuildCards();
    }
    Q_EMIT customizeEnded();
}

QList<QPushButton *> ParentHomeTab::quickActions() const
{
    rest();
    return m_quickActions;
}

QPushButton *ParentHomeTab::quickAction(const QString &label) const
{
    for (QPushButton *tile : rest().m_quickActions) {
        if (tile->property("label").toString() == label)
            return tile;
    }
    return nullptr;
}

// rebuildChildren() puts a button here or, when the day is over, a plain strip, so null can also
// mean that there is text but nothing to press. callToActionText() reads the text of both from the
// property "ctaText".
QPushButton *ParentHomeTab::callToAction() const
{
    rest();
    for (int i = 0; i < m_cta->count(); ++i) {
        if (auto *button = qobject_cast<QPushButton *>(m_cta->itemAt(i)->widget()))
            return button;
    }
    return nullptr;
}

QString ParentHomeTab::callToActionText() const
{
    rest();
    for (int i = 0; i < m_cta->count(); ++i) {
        if (QWidget *w = m_cta->itemAt(i)->widget())
            return w->property("ctaText").toString();
    }
    return {};
}

QPushButton *ParentHomeTab::retryButton() const
{
    return rest().findChild<QPushButton *>(u"ParentHomeRetry"_s);
}

QString ParentHomeTab::childrenNoticeText() const
{
    auto *label = rest().findChild<QLabel *>(u"ParentHomeChildrenNotice"_s);
    return label ? label->text() : QString();
}

// Restarts the wait: the start time and the timer are set together, so a timeout finds about the
// whole limit elapsed. A resume in between finds less, for example 3000 ms after three seconds.
void ParentHomeTab::armWatchdog(std::chrono::milliseconds limit)
{
    m_watchStart = Clock::instance().now();
    m_watchdog->stop();
    m_watchdog->start(limit, false);
}

// Sets the daycare's name on every change of either provider, but only a changed token gets past
// the comparison. A children change 12 seconds into the wait thus leaves the 20-second timer
// alone. Signing out just stores the empty token, so the next sign-in counts as new and starts a
// fresh wait.
void ParentHomeTab::onProvidersChanged()
{
    const std::optional<QString> daycare = m_auth ? m_auth->daycareName() : std::nullopt;
    m_daycareName->setText(daycare && !daycare->isEmpty() ? *daycare : u"מעון"_s);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (token == m_lastToken)
        return;
    m_lastToken = token;
    if (!token)
        return;
    armWatchdog(kFirstWatch);
    if (m_slowNotice) {
        m_slowNotice = false;
        rebuildChildren();
    }
}

void ParentHomeTab::checkIfStuck()
{
    if (!m_watchStart)
        return;
    // Measured anew on each call, since a resume can come at any moment of the wait. Without a
    // provider the judgement below is made with no load, no children and no error.
    const qint64 elapsed = m_watchStart->msecsTo(Clock::instance().now());
    const bool loading = m_children && m_children->isLoading();
    const bool hasChildren = m_children && !m_children->children().isEmpty();
    const bool hasError = m_children && m_children->error().has_value();
    if (!parent_day::isLoadStuck(elapsed, loading, hasChildren, hasError))
        return;
    m_slowNotice = true;
    // The notice stands where the tiles do, made now if they wait.
    makeRest();
    rebuildChildren();
}

// Clears the notice and the old error and redraws before the load starts, so the box with the
// button goes away first. Without a token or a provider nothing happens, and retryEnded is not
// sent either.
QCoro::Task<> ParentHomeTab::retryLoad()
{
    QPointer<ParentHomeTab> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token || !m_children)
        co_return;
    m_slowNotice = false;
    // Only the start time is set here; the retry's timer starts after the load. A retry that takes
    // 6 seconds is therefore checked 15 seconds later with 21 seconds elapsed.
    m_watchStart = Clock::instance().now();
    QPointer<ChildrenProvider> children(m_children);
    children->clearError();
    rebuildChildren();
    // m_auth can be dereferenced because the token above came from it. The tab may be destroyed
    // during the wait, so `self` is tested before a member is used again.
    co_await children->loadChildren(*token, ChildrenCacheOwner::of(*m_auth), true);
    if (!self)
        co_return;
    m_watchdog->stop();
    m_watchdog->start(kRetryWatch, false);
    Q_EMIT retryEnded();
}

// Uses no member after the wait, so it needs no guard for a tab that is gone; the page follows
// through the provider's changed signal.
QCoro::Task<> ParentHomeTab::refresh()
{
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token || !m_children)
        co_return;
    co_await m_children->loadChildren(*token, ChildrenCacheOwner::of(*m_auth), true);
}

// Empties the three lower layouts and fills them from one reading of the provider. In the first
// block an error or the slow notice goes before the loading box, and that before the tiles; the
// other two look only at loading and the children. With an error, two children held and no load
// running, the box replaces the tiles while the call to action and two status cards still show.
void ParentHomeTab::rebuildChildren()
{
    if (!m_childrenBlock)
        return;
    clearHomeLayout(m_childrenBlock);
    clearHomeLayout(m_cta);
    clearHomeLayout(m_status);
    QWidget *blockHost = m_childrenBlock->parentWidget();
    const bool loading = m_children && m_children->isLoading();
    // A local copy, so the references and pointers into it below hold until the method ends.
    const QList<Child> children = m_children ? m_children->children() : QList<Child>();
    const std::optional<QString> error = m_children ? m_children->error() : std::nullopt;

    // The children block.
    if (error || m_slowNotice) {
        auto *box = new QFrame(blockHost);
        box->setObjectName(u"ParentHomeChildrenError"_s);
        const QColor rose = QColor::fromRgb(AppTheme::kError);
        AppTheme::setStyle(box,
                           u"QFrame#ParentHomeChildrenError { background: %1; border: 1px solid %2; "
                           u"border-radius: 16px; }"_s.arg(homeTabRgba(rose, 0.1), homeTabRgba(rose, 0.3)));
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
        boxColumn->setSpacing(AppTheme::Space::s);
        auto *icon = new QLabel(box);
        icon->setPixmap(appIcon(u"warning_2"_s, rose).pixmap(32, 32));
        boxColumn->addWidget(icon, 0, Qt::AlignHCenter);
        // A real error goes before the slow notice when both are set.
        const QString text = m_slowNotice && !error ? u"הטעינה נמשכת מעבר לרגיל. ייתכן שהחיבור לאינטרנט איטי."_s
                                                    : friendlyErrorMessage(error.value_or(u"שגיאה"_s));
        auto *label = new WrappedLabel(text, box);
        label->setObjectName(u"ParentHomeChildrenNotice"_s);
        label->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(label, u"color: @text; font-size: @fs(14); background: transparent; border: none;"_s);
        boxColumn->addWidget(label);
        auto *retry = new QPushButton(u"נסה שוב"_s, box);
        retry->setObjectName(u"ParentHomeRetry"_s);
        retry->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(retry,
                           u"QPushButton { background: @main; color: @surface; border: none; border-radius: 10px; "
                           u"padding: 8px 20px; font-weight: bold; }"_s);
        connect(retry, &QPushButton::clicked, this, [this] { retryLoad(); });
        boxColumn->addWidget(retry, 0, Qt::AlignHCenter);
        m_childrenBlock->addWidget(box);
    } else if (loading) {
        auto *box = new QFrame(blockHost);
        box->setObjectName(u"ParentHomeChildrenLoading"_s);
        box->setMinimumHeight(96);
        AppTheme::setStyle(
            box,
            u"QFrame#ParentHomeChildrenLoading { border-radius: 16px; background: qlineargradient("
            u"x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }"_s.arg(QColor::fromRgb(AppTheme::kMain).name(),
                                                                      QColor::fromRgb(AppTheme::kChipSelected).name()));
        auto *boxColumn = new QVBoxLayout(box);
        auto *spinner = new QProgressBar(box);
        // A range from 0 to 0 makes the bar run as a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setMaximumSize(140, 6);
        boxColumn->addWidget(spinner, 0, Qt::AlignCenter);
        m_childrenBlock->addWidget(box);
    } else {
        for (const Child &child : children)
            m_childrenBlock->addWidget(liveTile(child, blockHost));
    }

    // The call to action.
    if (!loading && !children.isEmpty()) {
        QWidget *ctaHost = m_cta->parentWidget();
        const parent_day::CallToAction cta =
            parent_day::callToAction(children, m_children ? m_children->attendanceModel() : u"combined"_s);
        if (cta.kind == parent_day::CtaKind::dayOver) {
            auto *strip = new QFrame(ctaHost);
            strip->setObjectName(u"ParentHomeDayOver"_s);
            strip->setProperty("ctaText", cta.label);
            AppTheme::setStyle(strip,
                               u"QFrame#ParentHomeDayOver { background: %1; border-radius: 14px; }"_s.arg(
                                   homeTabRgba(QColor::fromRgb(AppTheme::kSuccess), 0.25)));
            auto *row = new QHBoxLayout(strip);
            row->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
            auto *icon = new QLabel(strip);
            icon->setPixmap(appIcon(u"tick_circle"_s, QColor::fromRgb(AppTheme::kSuccessGreen)).pixmap(24, 24));
            row->addWidget(icon);
            auto *text = new WrappedLabel(cta.label, strip);
            AppTheme::setStyle(text,
                               u"color: @text; font-size: @fs(15); font-weight: bold; background: transparent;"_s);
            row->addWidget(text, 1);
            m_cta->addWidget(strip);
        } else {
            // The look for checking in stands as the default; the bell at the gate and checking
            // out replace it.
            QString icon = u"login"_s;
            QRgb colour = AppTheme::kSuccess;
            if (cta.kind == parent_day::CtaKind::gateBell) {
                icon = u"notification"_s;
                colour = AppTheme::kMain;
            } else if (cta.kind == parent_day::CtaKind::checkOut) {
                icon = u"logout"_s;
                colour = AppTheme::kError;
            }
            auto *button = new QPushButton(ctaHost);
            button->setObjectName(u"ParentHomeCallToAction"_s);
            button->setProperty("ctaText", cta.label);
            button->setAccessibleName(cta.label);
            button->setCursor(Qt::PointingHandCursor);
            button->setMinimumHeight(64);
            AppTheme::setStyle(button,
                               u"QPushButton { background: %1; border: none; border-radius: 16px; }"_s.arg(
                                   QColor::fromRgb(colour).name()));
            auto *row = new QHBoxLayout(button);
            row->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::s);
            row->setSpacing(AppTheme::Space::m);
            row->addStretch();
            auto *iconLabel = new QLabel(button);
            iconLabel->setPixmap(appIcon(icon, QColor(Qt::white)).pixmap(28, 28));
            row->addWidget(iconLabel);
            QLabel *text = new WrappedLabel(cta.label, button);
            text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 4);
            AppTheme::setStyle(text,
                               u"color: @surface; font-size: @fs(18); font-weight: bold; background: transparent;"_s);
            row->addWidget(text);
            row->addStretch();
            for (QLabel *part : {iconLabel, text})
                part->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The handler outlives `cta`, so it keeps its own copies. Only the gate bell uses the
            // waiting children; the attendance sheet gets just the action and the providers.
            const parent_day::CtaKind kind = cta.kind;
            const QList<Child> waiting = cta.waiting;
            connect(button, &QPushButton::clicked, this, [this, kind, waiting] {
                if (kind == parent_day::CtaKind::gateBell)
                    showGateBellDialog(waiting);
                else
                    showAttendanceDialog(kind == parent_day::CtaKind::checkOut ? u"check_out"_s : u"check_in"_s);
            });
            m_cta->addWidget(button);
        }
    }

    // The status cards.
    QWidget *statusHost = m_status->parentWidget();
    // While loading, the spinner stands in for all status cards and the method ends here, so a
    // step that must run in every state belongs above.
    if (loading) {
        auto *spinner = new QProgressBar(statusHost);
        spinner->setObjectName(u"ParentHomeStatusSpinner"_s);
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setMaximumHeight(6);
        m_status->addWidget(spinner);
        return;
    }
    // Makes one card. With a child it is a button that opens the milestones; with null it is a
    // plain frame showing an icon, without arrow or click. `child` is read only during the call.
    const auto statusCard = [&](const QString &name, const QString &label, const QColor &colour, const Child *child) {
        QWidget *card = child ? static_cast<QWidget *>(new QPushButton(statusHost)) : new QFrame(statusHost);
        card->setObjectName(u"ParentStatusCard"_s);
        card->setProperty("childName", name);
        card->setProperty("statusLabel", label);
        // The rule names only the object and no class, so it fits both the button and the frame.
        AppTheme::setStyle(card,
                           u"#ParentStatusCard { background: @surface; border: 1px solid @border; "
                           u"border-radius: 16px; }"_s);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
        row->setSpacing(AppTheme::Space::m);
        if (child) {
            row->addWidget(childPhoto(*child, 56, card), 0, Qt::AlignTop);
        } else {
            auto *icon = new QLabel(card);
            icon->setFixedSize(56, 56);
            icon->setAlignment(Qt::AlignCenter);
            icon->setPixmap(appIcon(u"child"_s, colour).pixmap(28, 28));
            row->addWidget(icon, 0, Qt::AlignTop);
        }
        auto *texts = new QVBoxLayout;
        texts->setSpacing(AppTheme::Space::xs);
        auto *nameLabel = new LineLabel(name, card);
        AppTheme::setStyle(nameLabel, u"color: @text; font-weight: bold; font-size: @fs(15); border: none;"_s);
        texts->addWidget(nameLabel);
        auto *statusRow = new QHBoxLayout;
        statusRow->setSpacing(AppTheme::Space::xs);
        auto *dot = new QLabel(card);
        dot->setFixedSize(8, 8);
        AppTheme::setStyle(dot, u"background: %1; border-radius: 4px;"_s.arg(colour.name()));
        statusRow->addWidget(dot);
        auto *statusLabel = new LineLabel(label, card);
        AppTheme::setStyle(statusLabel, u"color: %1; border: none;"_s.arg(colour.name()));
        statusRow->addWidget(statusLabel);
        statusRow->addStretch();
        texts->addLayout(statusRow);
        const std::optional<QString> allergy = child ? child->allergiesNoticeForCaregivers() : std::nullopt;
        if (allergy && !allergy->isEmpty()) {
            auto *box = new QFrame(card);
            box->setObjectName(u"ParentStatusAllergy"_s);
            AppTheme::setStyle(box,
                               u"QFrame#ParentStatusAllergy { background: @dashOrangeSurface; "
                               u"border: 1px solid @dashDeepOrange; border-radius: 8px; }"_s);
            auto *boxRow = new QHBoxLayout(box);
            boxRow->setContentsMargins(AppTheme::Space::s, AppTheme::Space::xs, AppTheme::Space::s,
                                       AppTheme::Space::xs);
            auto *warn = new QLabel(box);
            warn->setPixmap(appIcon(u"warning_2"_s, QColor::fromRgb(AppTheme::kDashDeepOrange)).pixmap(16, 16));
            boxRow->addWidget(warn, 0, Qt::AlignTop);
            auto *text = new WrappedLabel(u"אלרגיה: "_s + *allergy, box);
            text->setObjectName(u"ParentStatusAllergyText"_s);
            AppTheme::setStyle(text, u"color: @dashDeepOrange; font-size: @fs(13); font-weight: bold; border: none;"_s);
            boxRow->addWidget(text, 1);
            texts->addWidget(box);
        }
        row->addLayout(texts, 1);
        if (child) {
            auto *arrow = new QLabel(card);
            arrow->setPixmap(appIcon(u"arrow_back"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(18, 18));
            row->addWidget(arrow);
            // Runs after all the labels are in place, the allergy text among them, so that presses
            // on them reach the button.
            for (QLabel *part : card->findChildren<QLabel *>())
                part->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto *button = static_cast<QPushButton *>(card);
            button->setCursor(Qt::PointingHandCursor);
            // Taken from the finished row, as the button does not size itself by the layout inside
            // it; a card with the allergy box thus gets the height it asks for.
            button->setMinimumHeight(row->sizeHint().height());
            // The child belongs to the local list, which is gone by the time of a click, so the
            // handler keeps copies of the id and the name.
            const qint64 id = child->id;
            const QString fullName = child->fullName();
            connect(button, &QPushButton::clicked, this, [this, id, fullName] {
                m_openScreen(u"MilestonesScreen"_s,
                             {{u"child_id"_s, id}, {u"child_name"_s, fullName}, {u"editing"_s, false}});
            });
        }
        m_status->addWidget(card);
    };
    if (children.isEmpty()) {
        statusCard(u"אין ילדים רשומים"_s, u"-"_s, QColor::fromRgb(AppTheme::kMuted), nullptr);
        return;
    }
    for (const Child &child : children) {
        const AttendanceStatusInfo &info = AttendanceStatusPalette::forStatus(child.attendanceStatus);
        statusCard(child.fullName(), info.label, info.foreground, &child);
    }
}

// The action comes by value because a coroutine keeps such parameters in its own frame, where they
// outlive the caller's.
QCoro::Task<> ParentHomeTab::showAttendanceDialog(QString action)
{
    co_await ParentAttendanceSheet::show(this, m_auth, m_children, std::move(action));
}

QCoro::Task<> ParentHomeTab::showAbsenceDialog()
{
    co_await ParentAbsenceSheet::show(this, m_auth, m_children);
}

QCoro::Task<> ParentHomeTab::showHealthDeclarationDialog()
{
    co_await ParentHealthDeclarationSheet::show(this, m_auth, m_children);
}

// Rings for a single waiting child straight away and asks which one when there are several. The
// list is taken by value: a rebuild while the sheet is open can delete the button whose handler
// held it. gateBellEnded comes from triggerGateBell(), so an empty list or a sheet closed without
// a choice brings no signal.
QCoro::Task<> ParentHomeTab::showGateBellDialog(QList<Child> children)
{
    QPointer<ParentHomeTab> self(this);
    if (children.isEmpty())
        co_return;
    if (children.size() == 1) {
        co_await triggerGateBell(children.constFirst().id);
        co_return;
    }
    auto *sheet = new BottomSheet(0.0);
    sheet->setObjectName(u"ParentGateBellChooser"_s);
    parent_sheets::styleParentSheet(sheet, u"בחר ילד לסימון בשער"_s);
    for (const Child &child : std::as_const(children)) {
        QPushButton *row = parent_sheets::childSelectItem(child, sheet->panel());
        const qint64 id = child.id;
        connect(row, &QPushButton::clicked, sheet, [sheet, id] { sheet->finish(id); });
        sheet->content()->addWidget(row);
    }
    const QVariant chosen = co_await BottomSheet::open(this, sheet, u"/parent/gate-bell-chooser"_s);
    // An invalid answer means that no child was chosen, and a tab destroyed while the sheet was
    // open must not go on to use its members.
    if (!self || !chosen.isValid())
        co_return;
    co_await triggerGateBell(chosen.toLongLong());
}

// Tells the service that the child is at the gate, then patches the held record to match:
// "arrived" with "waiting_at_gate". A missing token is thrown inside the try block, so it ends in
// the same kind of message as a failed call.
QCoro::Task<> ParentHomeTab::triggerGateBell(qint64 childId)
{
    QPointer<ParentHomeTab> self(this);
    QPointer<AuthProvider> auth(m_auth);
    QPointer<ChildrenProvider> children(m_children);
    try {
        const std::optional<QString> token = auth ? auth->token() : std::nullopt;
        if (!token)
            throw AppException(u"לא מחובר"_s);
        // The local shared pointer keeps the service alive through the wait below.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->parentMarkChildAtGate(*token, childId);
        // Patched only after the call has succeeded; a failure jumps past this and leaves the
        // record as it was. The provider may have gone during the wait, hence the test.
        if (children)
            children->patchAttendance(childId, u"arrived"_s, u"waiting_at_gate"_s);
        UiBridge::snack(u"הצוות יודע שהילד/ה בשער. הצליל יישמע אצל המטפלים."_s, SnackKind::success, 4s);
    } catch (...) {
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    // Sent after success and failure alike; the message above is shown even when the tab is gone.
    if (self)
        Q_EMIT gateBellEnded();
}

} // namespace nuvela

#include "moc_parent_home_tab.cpp"
