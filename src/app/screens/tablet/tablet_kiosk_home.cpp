/*
 * Shows the tablet's arrival page, where a tap on a person's card marks that person's arrival. The
 * constructor builds the bar, tabs and pages once from what the providers hold, and the first show
 * queues loadData(), which fetches children, attendance and staff one after another. That load and
 * the children provider's changed signal both lead to buildEntryList(), which replaces the cards
 * from the provider's children and m_staff. A tap runs quickClockIn(), which marks the person,
 * reloads today's attendance and reports the result. Both coroutines test after their waits that
 * the page still exists, since it may close meanwhile.
 */
#include "screens/tablet/tablet_kiosk_home.h"

#include "providers/app_scope.h"
#include "providers/attendance_provider.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "screens/common/schedule/today_schedule_card.h"
#include "screens/tablet/emergency_kiosk_screen.h"
#include "screens/tablet/tablet_router.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/person_avatar.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"
#include "widgets/shell/search_bar_visibility.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The button's fixed size, its position and the free room under the list all follow this value.
// The button's style has its own corner radius of 32px, half of 64, which turns the square into a
// circle, so the two must change together.
constexpr int kEmergencySide = 64;

// A staff entry's id when it is a whole JSON number; anything else marks nothing.
std::optional<qint64> entryId(const QJsonValue &value)
{
    // JSON numbers are read as doubles here: 7 gives 7, 7.5 is refused because trunc() makes it 7,
    // and the text "7" is refused by this first test. Without an id, buildEntryList() still lists
    // the person but gives the card no action.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::trunc(number) != number)
        return std::nullopt;
    return static_cast<qint64>(number);
}

// A card that runs its action on a tap.
class KioskTapCard : public QFrame {
public:
    // An empty function is allowed and makes a card that ignores taps; personTile() passes one for
    // a person who cannot be marked.
    KioskTapCard(std::function<void()> onTap, QWidget *parent) : QFrame(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the widget that took the press, even when the finger has moved
        // away, so this test lets someone slide off a card to cancel.
        if (rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

QLabel *centredText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(15);"_s);
    return label;
}

} // namespace

TabletKioskHome::TabletKioskHome(std::optional<qint64> classId, QWidget *parent) : QWidget(parent), m_classId(classId)
{
    setObjectName(u"TabletKioskHome"_s);
    setDirection(this, Direction::rightToLeft);
    // Without a current scope the three pointers stay null. The page is still built, with the
    // fallback title, and loadData() then finds no token and fetches nothing.
    if (AppScope *scope = AppScope::current()) {
        m_auth = scope->auth();
        m_children = scope->children();
        m_attendance = scope->attendance();
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The title: the daycare's avatar, its name and the class below it.
    auto *titleBox = new QWidget;
    auto *titleRow = new QHBoxLayout(titleBox);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(AppTheme::Space::s);
    const QString daycare = m_auth ? m_auth->daycareName().value_or(QString()) : QString();
    titleRow->addWidget(
        new PersonAvatar(daycare, m_auth ? m_auth->daycareLogoUrl().value_or(QString()) : QString(), 18, titleBox));
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    auto *name = new QLabel(title(), titleBox);
    name->setObjectName(u"KioskTitle"_s);
    AppTheme::setStyle(name, u"color: white; font-weight: bold; font-size: @fs(17);"_s);
    names->addWidget(name);
    // An empty label means a kiosk for all classes; the title then stands alone, without a blank
    // second line.
    if (!classLabel().isEmpty()) {
        auto *cls = new QLabel(classLabel(), titleBox);
        cls->setObjectName(u"KioskClassLabel"_s);
        AppTheme::setStyle(cls, u"color: rgba(255,255,255,0.8); font-size: @fs(13);"_s);
        names->addWidget(cls);
    }
    titleRow->addLayout(names);
    m_bar = new NuvelaAppBar(titleBox, this);
    m_bar->setAutomaticallyImplyLeading(false);
    m_bar->setColors(QColor::fromRgba(AppTheme::kMain), Qt::white);
    m_switch = new QToolButton(m_bar);
    m_switch->setObjectName(u"KioskSwitchButton"_s);
    m_switch->setIcon(appIcon(u"swap_roles"_s, Qt::white));
    m_switch->setIconSize(QSize(24, 24));
    m_switch->setToolTip(u"חזרה למנהל"_s);
    m_switch->setAccessibleName(u"חזרה למנהל"_s);
    m_switch->setAutoRaise(true);
    // The returned task is dropped on purpose of nothing here waiting for it: a QCoro task starts
    // at the call and runs on by itself, and the prompt shows its own result.
    connect(m_switch, &QToolButton::clicked, this, [this] { TabletModeSwitcher::promptAndSwitch(this); });
    m_bar->addAction(m_switch);
    m_tabs = new QTabBar(m_bar);
    m_tabs->setObjectName(u"KioskTabs"_s);
    // The tab order must match the order in which pages are added to m_pages, because the tab's
    // index is passed straight on as the page's index: 0 entry, 1 exit, 2 schedule.
    m_tabs->addTab(u"כניסה"_s);
    m_tabs->addTab(u"יציאה"_s);
    m_tabs->addTab(u"סדר יום"_s);
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    AppTheme::setStyle(m_tabs,
                       u"QTabBar::tab { padding: 10px 16px; color: rgba(255,255,255,0.75);"
                       " font-size: @fs(15); border: none; border-bottom: 2px solid transparent;"
                       " background: transparent; }"
                       " QTabBar::tab:selected { color: white; border-bottom: 2px solid white;"
                       " font-weight: 600; }"_s);
    m_bar->setBottom(m_tabs);
    column->addWidget(m_bar);

    m_body = new QStackedWidget(this);
    auto *loading = new QWidget(m_body);
    {
        auto *box = new QVBoxLayout(loading);
        auto *ring = new ProgressRing(36, 3, loading);
        ring->setColor(QColor::fromRgba(AppTheme::kMain));
        box->addWidget(ScreenA11y::loading(ring), 0, Qt::AlignCenter);
    }
    // Added first, so the loading page is index 0 of m_body and m_pages becomes index 1;
    // loadData() switches between them by number.
    m_body->addWidget(loading);

    m_pages = new QStackedWidget(m_body);
    m_pages->setObjectName(u"KioskPages"_s);
    m_entryStates = new QStackedWidget(m_pages);
    m_entryStates->setObjectName(u"KioskEntryTab"_s);
    auto *empty = new QWidget(m_entryStates);
    auto *emptyColumn = new QVBoxLayout(empty);
    auto *emptyText = centredText(u"אין נתונים להצגה"_s, empty);
    emptyText->setObjectName(u"KioskEmpty"_s);
    emptyColumn->addWidget(emptyText, 0, Qt::AlignCenter);
    // The empty notice must be index 0 and the list index 1, as buildEntryList() picks them by
    // number.
    m_entryStates->addWidget(empty);
    // This call also fills in m_entryList, so it has to come before the first buildEntryList().
    m_entryStates->addWidget(page_parts::scrollingList(u"KioskEntryList"_s, 720, &m_entryList));
    m_pages->addWidget(m_entryStates);
    m_pages->addWidget(buildExitTab());
    m_pages->addWidget(buildScheduleTab());
    m_body->addWidget(m_pages);
    QString a11y = title();
    if (!classLabel().isEmpty())
        a11y += u" · "_s + classLabel();
    column->addWidget(ScreenA11y::body(m_body, a11y), 1);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    // The button is a child of the page but sits in no layout, so it floats over the list and
    // placeEmergency() has to position it.
    m_emergency = new QToolButton(this);
    m_emergency->setObjectName(u"KioskEmergencyButton"_s);
    m_emergency->setIcon(appIcon(u"emergency"_s, Qt::white));
    m_emergency->setIconSize(QSize(30, 30));
    m_emergency->setToolTip(u"חירום — דיווח מיידי"_s);
    m_emergency->setAccessibleName(u"חירום — דיווח מיידי"_s);
    m_emergency->setFixedSize(kEmergencySide, kEmergencySide);
    m_emergency->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_emergency, u"QToolButton { background: @errorStrong; border: none; border-radius: 32px; }"_s);
    connect(m_emergency, &QToolButton::clicked, this, [this] { openEmergency(); });

    // A change may arrive during a load too. It then alters only the hidden tabs, since
    // buildEntryList() leaves m_body alone and the loading page stays in front.
    if (m_children)
        connect(m_children, &ChildrenProvider::changed, this, [this] { buildEntryList(); });
    m_body->setCurrentIndex(0);
    // Children the provider already holds get their cards now, behind the loading page.
    buildEntryList();
}

// Callers read an empty label as "no class", so without a class id even a held class name is left
// out. With id 3 and a missing or empty held name, the result is the generic word followed by 3.
QString TabletKioskHome::classLabel() const
{
    if (!m_classId)
        return {};
    const std::optional<QString> held = m_auth ? m_auth->tabletClassName() : std::nullopt;
    if (held && !held->isEmpty())
        return *held;
    return u"כיתה "_s + QString::number(*m_classId);
}

// A missing name and an empty one are treated alike, so the result is never an empty string.
QString TabletKioskHome::title() const
{
    const std::optional<QString> name = m_auth ? m_auth->daycareName() : std::nullopt;
    return name && !name->isEmpty() ? *name : u"קיוסק"_s;
}

// Placing the button and hiding the search bar are repeated at every show, so they stand before
// the m_started test; the load is started by the first show only.
void TabletKioskHome::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeEmergency();
    // A kiosk keeps to its own screens: the quick search (which a home
    // shown before may have left on) leads to the whole program's.
    SearchBarVisibility::instance().setVisible(false);
    if (m_started)
        return;
    m_started = true;
    // Queued so that the show event finishes first. The timer is bound to this object, so it does
    // not fire once the page is gone.
    QTimer::singleShot(0, this, [this] { loadData(); });
}

void TabletKioskHome::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEmergency();
}

void TabletKioskHome::placeEmergency()
{
    // The lower corner on the end side, clear of the list's cards.
    const int margin = AppTheme::Space::l;
    // Right-to-left text ends at the left, so x is just the margin; otherwise it is measured back
    // from the right edge. With a margin of 16 in a page of 1000 by 800, y is 720 and x is 16, or
    // 920 when left-to-right.
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - kEmergencySide - margin;
    m_emergency->move(x, height() - kEmergencySide - margin);
    m_emergency->raise();
}

// The three loads run in a fixed order and a failure skips those after it: if attendance throws,
// the loaded children stay in their provider and m_staff keeps its former value. Without a token
// nothing is fetched. In all these cases the list is rebuilt and loadEnded() is sent; only a page
// destroyed during a wait ends without them.
QCoro::Task<> TabletKioskHome::loadData()
{
    const QPointer<TabletKioskHome> self(this);
    m_loading = true;
    m_body->setCurrentIndex(0);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (token) {
        try {
            if (m_children)
                co_await m_children->loadChildren(*token, ChildrenCacheOwner::of(*m_auth));
            // The wait may outlast the page, so no member may be touched before self has been
            // tested.
            if (!self)
                co_return;
            if (m_attendance)
                co_await m_attendance->loadTodayAttendance(*token);
            if (!self)
                co_return;
            // Holding the service in a local keeps it alive until the reply is in, whatever
            // becomes of the page.
            const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
            // The reply goes into a local first, because m_staff may be gone with the page by the
            // time it arrives.
            const QList<QJsonObject> staff = co_await api->getTabletEmployees(*token);
            if (!self)
                co_return;
            m_staff = staff;
        } catch (...) {
            // What was loaded stays; the tab shows what there is.
        }
        // An exception jumps past the tests above, so the page is tested again before its members
        // are used.
        if (!self)
            co_return;
    }
    // The flag, the cards and the visible page are all set before the signal, so a listener of
    // loadEnded() finds isLoading() false and the list in place.
    m_loading = false;
    buildEntryList();
    m_body->setCurrentIndex(1);
    Q_EMIT loadEnded();
}

QWidget *TabletKioskHome::sectionHeader(const QString &title, int count, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(u"KioskSection"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(AppTheme::Space::xs, AppTheme::Space::s, AppTheme::Space::xs, 0);
    auto *label = new QLabel(title, row);
    AppTheme::setStyle(label, u"color: @heading; font-weight: bold; font-size: @fs(17);"_s);
    layout->addWidget(label);
    auto *pill = new QLabel(QString::number(count), row);
    pill->setObjectName(u"KioskSectionCount"_s);
    AppTheme::setStyle(pill,
                       u"QLabel { background: @mainTint; color: @main; border-radius: 10px;"
                       " padding: 2px 10px; font-size: @fs(13); }"_s);
    layout->addWidget(pill);
    layout->addStretch();
    return row;
}

// The kind decides which argument of quickClockIn() receives the id, and anything but "child" goes
// in as staff. When the person is not markable the action stays empty, so a filler id is never
// sent.
QWidget *TabletKioskHome::personTile(const QString &kind, qint64 id, bool markable, const QString &name,
                                     const QString &photo, QWidget *parent)
{
    std::function<void()> onTap;
    if (markable) {
        if (kind == u"child")
            onTap = [this, id] { quickClockIn(id, std::nullopt); };
        else
            onTap = [this, id] { quickClockIn(std::nullopt, id); };
    }
    auto *card = new KioskTapCard(onTap, parent);
    // The style below selects by this name, and personTiles() searches by it together with the
    // personKind property, so a rename must cover all of them.
    card->setObjectName(u"KioskPersonTile"_s);
    card->setProperty("personKind", kind);
    card->setProperty("personId", id);
    card->setAccessibleName(name);
    AppTheme::setStyle(card,
                       u"#KioskPersonTile { background: white; border: 1px solid @border;"
                       " border-radius: 12px; }"_s);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    row->addWidget(new PersonAvatar(name, photo, 24, card));
    auto *label = new QLabel(name, card);
    label->setObjectName(u"KioskPersonName"_s);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(16);"_s);
    row->addWidget(label, 1);
    auto *mark = new QLabel(card);
    mark->setPixmap(appIcon(u"login"_s, QColor::fromRgba(AppTheme::kSuccessGreen)).pixmap(26, 26));
    row->addWidget(mark);
    return card;
}

void TabletKioskHome::buildEntryList()
{
    QList<Child> children;
    // With class id 3 a child of class 4 is left out; without a class id every child is taken.
    if (m_children)
        for (const Child &child : m_children->children())
            if (!m_classId || child.classId == m_classId)
                children.append(child);
    // The notice appears only when both groups are empty. With no children and two staff members
    // the list is shown, and the children's header counts 0.
    if (children.isEmpty() && m_staff.isEmpty()) {
        page_parts::clearLayout(m_entryList);
        m_entryStates->setCurrentIndex(0);
        return;
    }
    // The previous cards must go first, or each rebuild would add a second set below them.
    page_parts::clearLayout(m_entryList);
    QWidget *host = m_entryList->parentWidget();
    m_entryList->addWidget(sectionHeader(u"ילדים"_s, int(children.size()), host));
    for (const Child &child : std::as_const(children))
        m_entryList->addWidget(personTile(u"child"_s, child.id, true, child.firstName + u' ' + child.lastName,
                                          child.profilePhotoUrl.value_or(QString()), host));
    m_entryList->addSpacing(AppTheme::Space::l);
    m_entryList->addWidget(sectionHeader(u"צוות"_s, int(m_staff.size()), host));
    for (const QJsonObject &entry : std::as_const(m_staff)) {
        // The 0 only fills the card's personId property; has_value() is what decides whether a tap
        // does anything.
        const std::optional<qint64> id = entryId(entry.value(u"id"_s));
        m_entryList->addWidget(personTile(u"employee"_s, id.value_or(0), id.has_value(),
                                          entry.value(u"name"_s).toString(), entry.value(u"photo"_s).toString(), host));
    }
    // Room under the last card for the emergency button.
    m_entryList->addSpacing(kEmergencySide + AppTheme::Space::l);
    // The stretch takes the spare height, so a short list stays at the top.
    m_entryList->addStretch();
    m_entryStates->setCurrentIndex(1);
}

// Returns only cards that would be seen if this page were shown. While the loading page or another
// tab is in front the result is empty, because a stacked widget hides its other pages.
QList<QWidget *> TabletKioskHome::personTiles(const QString &kind) const
{
    QList<QWidget *> out;
    for (QWidget *tile : findChildren<QWidget *>(u"KioskPersonTile"_s))
        if (tile->property("personKind").toString() == kind && tile->isVisibleTo(this))
            out.append(tile);
    // The search follows the object tree, not the screen, hence the sort. The cards share one
    // parent, so their y values compare directly, as of the last layout pass.
    std::sort(out.begin(), out.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return out;
}

QWidget *TabletKioskHome::buildExitTab()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(u"KioskExitTab"_s);
    auto *column = new QVBoxLayout(page);
    column->addStretch();
    column->addWidget(centredText(u"רשימת מי שנמצא עכשיו במעון. ייטען מ-attendanceProvider."_s, page));
    column->addStretch();
    return page;
}

QWidget *TabletKioskHome::buildScheduleTab()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(u"KioskScheduleTab"_s);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    auto *card = new QFrame(page);
    card->setObjectName(u"KioskScheduleCard"_s);
    AppTheme::setStyle(card,
                       u"#KioskScheduleCard { background: white; border: 1px solid @border;"
                       " border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(card);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(appIcon(u"calendar"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(24, 24));
    head->addWidget(icon);
    // The heading falls back in steps, from class label to daycare name to a generic word, so
    // there is text after the dash.
    QString subject = classLabel();
    if (subject.isEmpty()) {
        const std::optional<QString> name = m_auth ? m_auth->daycareName() : std::nullopt;
        subject = name && !name->isEmpty() ? *name : u"המעון"_s;
    }
    auto *heading = new QLabel(u"סדר יום — "_s + subject, card);
    heading->setObjectName(u"KioskScheduleTitle"_s);
    AppTheme::setStyle(heading, u"color: @heading; font-weight: bold; font-size: @fs(17);"_s);
    head->addWidget(heading, 1);
    column->addLayout(head);
    auto *note = new QLabel(u"תצוגה בלבד. ניתן לערוך מהמסך \"סדר יום\" באפליקציה במצב מנהל."_s, card);
    note->setWordWrap(true);
    AppTheme::setStyle(note, u"color: @secondaryText; font-size: @fs(13);"_s);
    column->addWidget(note);
    // Today's schedule, read-only whoever holds the tablet.
    column->addWidget(new TodayScheduleCard(true, m_auth, nullptr, card));
    outer->addWidget(card);
    outer->addStretch();
    return page;
}

// Expects one of the two ids; a child id wins if both are given. The arguments are copies held by
// the coroutine, so they do not depend on the tapped card. markEnded() reports an answered attempt
// only: a missing token, a missing provider or a closed page ends without it.
QCoro::Task<> TabletKioskHome::quickClockIn(std::optional<qint64> childId, std::optional<qint64> employeeId)
{
    const QPointer<TabletKioskHome> self(this);
    // A guarded copy of its own, since the provider is used after a wait, when the page and its
    // m_attendance may be gone.
    const QPointer<AttendanceProvider> attendance(m_attendance);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token) {
        UiBridge::snack(u"אינך מחובר/ת — נסו להתחבר מחדש"_s, SnackKind::failure);
        co_return;
    }
    if (!attendance)
        co_return;
    const bool child = childId.has_value();
    const qint64 personId = child ? *childId : employeeId.value_or(0);
    const bool saved = co_await attendance->markAttendance(*token, personId, child ? u"child"_s : u"employee"_s);
    if (!self || !attendance)
        co_return;
    if (saved) {
        // Today's attendance is read again before the success message and the signal, so both come
        // after the reload has ended.
        co_await attendance->loadTodayAttendance(*token);
        if (!self)
            co_return;
        UiBridge::snack(child ? u"כניסת ילד נרשמה"_s : u"כניסת עובד נרשמה"_s, SnackKind::success);
    } else {
        // The provider's own error text is preferred; a missing or empty one gives the general
        // message.
        const std::optional<QString> error = attendance->error();
        UiBridge::snack(error && !error->isEmpty() ? *error : u"שגיאה ברישום הכניסה"_s, SnackKind::failure);
    }
    Q_EMIT markEnded(saved);
}

void TabletKioskHome::openEmergency()
{
    // The page is created only once a navigator is found, so none is left behind without an owner.
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new EmergencyKioskScreen, RouteSettings(u"EmergencyKioskScreen"_s));
}

} // namespace nuvela
