/*
 * Lets staff mark the attendance of a class for a chosen day. loadClasses fetches the classes,
 * selects the first and goes on to loadChildren, which fetches the children and that day's
 * statuses; render then picks one of four pages from the loading flag, the error and the children,
 * in that order. A tap on a card's tile runs markAttendance, and a saved mark changes m_statuses
 * and swaps that one card. AttendanceMarkedTick links the tab with other views: marks made
 * elsewhere lead to refreshStatuses, while m_marking keeps the tab from answering its own signal.
 */
#include "screens/employee/attendance/employee_attendance_tab.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/employee/children/staff_children_views.h"
#include "screens/employee/home/staff_home_tiles.h"
#include "services/api_service.h"
#include "services/attendance/attendance_gps.h"
#include "services/attendance/attendance_marked_tick.h"
#include "services/shell/ui_bridge.h"
#include "services/staff/staff_children_rules.h"
#include "theme/attendance_status_palette.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "widgets/attendance/gps_failure_recovery_sheet.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/photo_tile.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/date_picker_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

constexpr int kAttendanceListWidth = 760;

// These are indexes into m_body, so their order has to match the order in which the constructor
// adds the pages.
enum AttendanceTabPage { kAttendanceLoadingPage, kAttendanceErrorPage, kAttendanceEmptyPage, kAttendanceListPage };

constexpr std::chrono::milliseconds kMarkSnack{1000};
// Counted back from today and including both ends: on the 31st of a month the earliest day offered
// is the 1st.
constexpr int kAttendanceDaysBack = 30;

// The kind is what a tap asks for, the status is what the child then has, and the two can differ:
// the "in" button is drawn as selected when the status is "present".
struct MarkButton {
    QString kind;
    QString label;
    QString icon;
    QString status; // the status that shows it selected, and its colours
};

const MarkButton kLarge[] = {
    {u"in"_s, u"הגיע"_s, u"tick_circle"_s, u"present"_s},
    {u"out"_s, u"יצא"_s, u"logout"_s, u"left"_s},
};
const MarkButton kSmall[] = {
    {u"late"_s, u"מאחר"_s, u"clock"_s, u"late"_s},
    {u"vacation"_s, u"חופשה"_s, u"sun"_s, u"vacation"_s},
    {u"absent"_s, u"לא מגיע"_s, u"person_off"_s, u"absent"_s},
    {u"sick"_s, u"חולה"_s, u"health"_s, u"sick"_s},
};

// The locale is fixed, so the text is Hebrew whatever the system language. The letter ב is no
// format code and passes through as the prefix of the month, as in "5 במאי".
QString attendanceDayText(const QDate &day)
{
    return QLocale(QLocale::Hebrew, QLocale::Israel).toString(day, u"dddd, d בMMMM"_s);
}

} // namespace

// Without a provider of its own the tab relies on auth() to find the one in the surrounding
// AppScope.
EmployeeAttendanceTab::EmployeeAttendanceTab(QWidget *parent) : EmployeeAttendanceTab(nullptr, parent) { }

EmployeeAttendanceTab::EmployeeAttendanceTab(AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_selectedDate(Clock::instance().now())
{
    setObjectName(u"AttendanceTab"_s);
    ScreenA11y::body(this, u"מסך ראשי עובד — נוכחות"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    QVBoxLayout *headerColumn = page_parts::tabHeader(outer, this, u"AttendanceTabHeader"_s, u"סימון נוכחות"_s);
    QWidget *header = headerColumn->parentWidget();
    m_classPicker = new QComboBox(header);
    m_classPicker->setObjectName(u"AttendanceClassPicker"_s);
    m_classPicker->setAccessibleName(u"כיתה"_s);
    page_parts::styleDropDown(m_classPicker);
    // Stays hidden until renderHeader has classes to offer.
    m_classPicker->hide();
    // activated fires for a choice made by the user and not for setCurrentIndex, so refilling the
    // picker in renderHeader does not start another load.
    connect(m_classPicker, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_classPicker->itemData(index);
        if (!id.isValid())
            return;
        m_selectedClass = id.toLongLong();
        loadChildren();
    });
    headerColumn->addWidget(m_classPicker);
    m_dateButton = new QPushButton(header);
    m_dateButton->setObjectName(u"AttendanceDateButton"_s);
    m_dateButton->setCursor(Qt::PointingHandCursor);
    // A push button works out its size from its own text and icon and ignores a layout placed
    // inside it, so the height has to be given.
    m_dateButton->setMinimumHeight(40);
    AppTheme::setStyle(m_dateButton,
                       u"QPushButton { background: @page; border: 1px solid @border; border-radius: 10px; }"_s);
    auto *dateRow = new QHBoxLayout(m_dateButton);
    dateRow->setContentsMargins(AppTheme::Space::m, 0, AppTheme::Space::m, 0);
    auto *calendarIcon = new QLabel(m_dateButton);
    calendarIcon->setPixmap(appIcon(u"calendar"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(20, 20));
    m_dateText = new QLabel(m_dateButton);
    m_dateText->setObjectName(u"AttendanceDateText"_s);
    AppTheme::setStyle(m_dateText, u"color: @text; font-size: @fs(15); font-weight: 500;"_s);
    auto *arrow = new QLabel(m_dateButton);
    arrow->setPixmap(appIcon(u"arrow_drop_down"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(20, 20));
    // Without this the labels would take the mouse events, and a click on the date or an icon
    // would miss the button beneath.
    for (QLabel *label : {calendarIcon, m_dateText, arrow})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    dateRow->addWidget(calendarIcon);
    dateRow->addWidget(m_dateText, 1);
    dateRow->addWidget(arrow);
    connect(m_dateButton, &QPushButton::clicked, this, [this] { selectDate(); });
    headerColumn->addWidget(m_dateButton);

    // The pages go in as loading, error, empty and list, which is the order of AttendanceTabPage.
    m_body = new QStackedWidget(this);
    m_body->addWidget(page_parts::loadingView(u"טוען נוכחות"_s));
    auto *errorPage = new QWidget;
    auto *errorColumn = new QVBoxLayout(errorPage);
    errorColumn->setContentsMargins(AppTheme::Space::xxl, 0, AppTheme::Space::xxl, 0);
    auto *warning = new QLabel(errorPage);
    warning->setPixmap(appIcon(u"warning_2"_s, QColor(AppTheme::kRatingAmber)).pixmap(56, 56));
    warning->setAlignment(Qt::AlignCenter);
    m_errorText = new QLabel(errorPage);
    m_errorText->setObjectName(u"AttendanceErrorText"_s);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    auto *retry = new QPushButton(appIcon(u"refresh"_s, Qt::white), u"נסה שוב"_s, errorPage);
    retry->setObjectName(u"AttendanceRetry"_s);
    // The error may come from the classes or from the children, so the retry starts from the
    // classes, which also selects the first class again. The error is cleared and loading set
    // before render(), so the spinner replaces the error page at once.
    connect(retry, &QPushButton::clicked, this, [this] {
        m_error.reset();
        m_loading = true;
        render();
        loadClasses();
    });
    errorColumn->addStretch();
    errorColumn->addWidget(warning);
    errorColumn->addWidget(m_errorText);
    errorColumn->addWidget(retry, 0, Qt::AlignCenter);
    errorColumn->addStretch();
    m_body->addWidget(errorPage);
    m_body->addWidget(page_parts::emptyView(u"people"_s, u"אין ילדים בכיתה זו"_s));
    // Fills m_list with the layout of the cards, so it must run before the first render(), which
    // clears that layout.
    m_body->addWidget(page_parts::scrollingList(u"AttendanceList"_s, kAttendanceListWidth, &m_list));
    outer->addWidget(m_body, 1);

    // Reloads the children and statuses of the chosen class and day; the list of classes stays as
    // it is.
    page_parts::onRefreshKey(this, [this] { loadChildren(); });
    // Any mark in the program fires this. While m_marking is set the signal is the tab's own and
    // its card is already up to date.
    connect(&AttendanceMarkedTick::instance(), &AttendanceMarkedTick::changed, this, [this] {
        if (!m_marking)
            refreshStatuses();
    });

    renderHeader();
    render();
    // Put off to the event loop so that the creator can first place the tab in its window, where
    // auth() can find an AppScope. With this as context the call is dropped if the tab is
    // destroyed before then.
    QTimer::singleShot(0, this, [this] { loadClasses(); });
}

EmployeeAttendanceTab::~EmployeeAttendanceTab() = default;

// A provider given to the constructor wins; otherwise the scope is asked anew on every call. The
// result can be null, so callers check it along with the token.
AuthProvider *EmployeeAttendanceTab::auth() const
{
    if (m_auth)
        return m_auth;
    AppScope *scope = AppScope::of(this);
    return scope ? scope->auth() : nullptr;
}

// A child without an entry counts as "unmarked", so a missing record needs no special case
// elsewhere.
QString EmployeeAttendanceTab::statusOf(qint64 childId) const
{
    return m_statuses.value(childId, u"unmarked"_s);
}

QWidget *EmployeeAttendanceTab::cardOf(qint64 childId) const
{
    // Replaced cards stay in the widget tree until their deferred deletion, and skipping hidden
    // ones keeps them from being found. isHidden() is used rather than isVisible() because cards
    // must also be found while the tab itself is off screen.
    for (QWidget *card : m_body->findChildren<QWidget *>(u"AttendanceChildCard"_s)) {
        if (!card->isHidden() && card->property("childId").toLongLong() == childId)
            return card;
    }
    return nullptr;
}

QCoro::Task<> EmployeeAttendanceTab::loadClasses()
{
    QPointer<EmployeeAttendanceTab> self(this);
    AuthProvider *a = auth();
    if (!a || !a->token()) {
        m_loading = false;
        render();
        co_return;
    }
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        // The reply goes into a local first, since the tab may be destroyed during the wait.
        // Members are touched after the check of self.
        QList<DaycareClass> classes = co_await api->getClasses(*a->token());
        if (!self)
            co_return;
        m_classes = std::move(classes);
    } catch (...) {
        const QString text = staff_children::errorTextWithoutKind(errorText(std::current_exception()));
        if (!self)
            co_return;
        m_loading = false;
        m_error = u"שגיאה בטעינת כיתות: "_s + text;
        render();
        co_return;
    }
    // Fills the picker, or hides it when there are no classes. The selection follows in a second
    // call, once m_selectedClass is set.
    renderHeader();
    if (m_classes.isEmpty()) {
        m_loading = false;
        m_error.reset();
        render();
        co_return;
    }
    // Runs after every successful load of a non-empty list, so a class chosen earlier gives way to
    // the first one.
    m_selectedClass = m_classes.constFirst().id;
    renderHeader();
    // m_loading is left to loadChildren, which sets it at its start and clears it at its end, so
    // the spinner stays from one step to the next.
    co_await loadChildren();
}

QCoro::Task<> EmployeeAttendanceTab::loadChildren()
{
    QPointer<EmployeeAttendanceTab> self(this);
    AuthProvider *a = auth();
    if (!m_selectedClass || !a || !a->token()) {
        m_loading = false;
        render();
        co_return;
    }
    m_loading = true;
    render();
    // Token, class and day are copied before the first wait, so both requests use the same values.
    // The second request starts without reading the tab, which may be gone by then.
    const QString token = *a->token();
    const qint64 classId = *m_selectedClass;
    const QString day = m_selectedDate.date().toString(u"yyyy-MM-dd"_s);
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QList<QJsonObject> rows = co_await api->getChildren(token, classId);
        const QJsonObject attendance = co_await api->getAttendance(token, day);
        if (!self)
            co_return;
        // Built in full before any member changes. An exception while parsing is caught like a
        // failed request, so children and statuses are replaced together or not at all.
        QList<Child> children;
        children.reserve(rows.size());
        for (const QJsonObject &row : rows)
            children.append(Child::fromJson(row));
        m_children = std::move(children);
        m_statuses = staff_children::childStatuses(attendance);
        m_error.reset();
    } catch (...) {
        const QString text = staff_children::errorTextWithoutKind(errorText(std::current_exception()));
        if (!self)
            co_return;
        // The earlier children stay in memory, but render() looks at the error first and shows the
        // error page instead of the list.
        m_error = u"שגיאה בטעינת ילדים: "_s + text;
    }
    m_loading = false;
    render();
}

QCoro::Task<> EmployeeAttendanceTab::refreshStatuses()
{
    QPointer<EmployeeAttendanceTab> self(this);
    AuthProvider *a = auth();
    // With a load running, an error on screen or no class chosen there is no list to bring up to
    // date, and a full load fetches the statuses anyway.
    if (m_loading || m_error || !m_selectedClass || !a || !a->token())
        co_return;
    const QString day = m_selectedDate.date().toString(u"yyyy-MM-dd"_s);
    QHash<qint64, QString> statuses;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        statuses = staff_children::childStatuses(co_await api->getAttendance(*a->token(), day));
    } catch (...) {
        co_return; // the list keeps what it shows; a reload tries again
    }
    // The user may have picked another day or started a load during the request. The reply would
    // then belong to a different list, so it is thrown away.
    if (!self || m_loading || day != m_selectedDate.date().toString(u"yyyy-MM-dd"_s))
        co_return;
    // Just the cards whose status changed are rebuilt. A child shown as "present" whose record is
    // missing from the reply compares as "unmarked" and gets a new card; the rest keep their
    // widgets.
    for (const Child &child : std::as_const(m_children)) {
        if (statuses.value(child.id, u"unmarked"_s) == statusOf(child.id))
            continue;
        // Stored before the card is replaced, because childCard reads the status back through
        // statusOf.
        m_statuses.insert(child.id, statuses.value(child.id, u"unmarked"_s));
        replaceCard(child.id);
    }
}

QCoro::Task<> EmployeeAttendanceTab::selectDate()
{
    QPointer<EmployeeAttendanceTab> self(this);
    const QDate today = Clock::instance().now().date();
    const std::optional<QDate> day =
        co_await pickDate(this, m_selectedDate.date(), today.addDays(-kAttendanceDaysBack), today);
    // An empty result means that the picker was closed without a choice, and the current day then
    // stays without a reload.
    if (!self || !day)
        co_return;
    setSelectedDate(*day);
}

// Replaces the day and keeps the time of day from when the tab was made; requests use the date
// part. The header shows the new day at once, before the children have loaded.
void EmployeeAttendanceTab::setSelectedDate(QDate day)
{
    m_selectedDate = QDateTime(day, m_selectedDate.time());
    renderHeader();
    loadChildren();
}

// The kind is taken by value because the coroutine outlives the call, and a reference to the
// tile's string could dangle once its card is replaced.
QCoro::Task<> EmployeeAttendanceTab::markAttendance(qint64 childId, QString kind)
{
    QPointer<EmployeeAttendanceTab> self(this);
    // Needed again after the request for the recovery sheet, and the provider may be destroyed by
    // then, hence the QPointer.
    QPointer<AuthProvider> a(auth());
    if (!a || !a->token())
        co_return;
    const QString token = *a->token();
    const QString day = m_selectedDate.date().toString(u"yyyy-MM-dd"_s);
    const staff_children::MarkPlan plan = staff_children::planMark(kind);
    // co_await is not allowed inside a catch block, and the recovery sheet below has to be
    // awaited. The exception is therefore kept here and examined after the handler.
    std::exception_ptr failure;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        // Kinds that planMark treats as an absence are reported without a position, so those marks
        // do not wait for one.
        if (plan.absenceReport) {
            co_await api->reportAbsence(token, childId, plan.reportStatus, day);
        } else {
            // The position is optional: without a fix the mark is still sent, with latitude,
            // longitude and accuracy left empty.
            const std::optional<AttendanceGpsFix> fix = co_await tryGetAttendanceGpsRobust();
            co_await api->markAttendance(
                token, plan.action, childId, u"child"_s, fix ? std::optional(fix->lat) : std::nullopt,
                fix ? std::optional(fix->lng) : std::nullopt, fix ? fix->accuracy : std::nullopt, day);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The mark is saved on the server even if the tab has been closed meanwhile, so the signal
    // goes out in either case and just the tab's own update depends on self.
    if (!failure) {
        if (self)
            markSaved(childId, kind);
        signalOwnMark(self);
        co_return;
    }
    if (!self)
        co_return;
    std::optional<GpsRecoveryRequest> recovery;
    // Rethrown merely to sort it by type. An API error with a GPS code prepares a recovery
    // request; anything else leaves recovery empty and ends as a plain error message.
    try {
        std::rethrow_exception(failure);
    } catch (const NuvelaApiException &e) {
        if (staff_children::isGpsFailureCode(e.code))
            recovery = staff_views::childMarkRecovery(a, kind == u"in"_s ? u"check_in"_s : u"check_out"_s, e.message(),
                                                      e.code, childId);
    } catch (...) {
    }
    if (!recovery) {
        UiBridge::snack(friendlyErrorMessage(failure), SnackKind::failure);
        co_return;
    }
    // True means that the mark was recorded through the sheet, so the tab then updates itself just
    // as after a direct success.
    const bool recorded = co_await showGpsFailureRecoverySheet(this, std::move(*recovery));
    if (!recorded || !self)
        co_return;
    markSaved(childId, kind);
    signalOwnMark(self);
}

// Takes the tab as a QPointer because markAttendance may call it after the tab is destroyed. The
// flag is set just while the signal is being sent, which works because the tab's slot runs
// directly inside that call. The pointer is checked again afterwards since a listener might have
// closed the tab.
void EmployeeAttendanceTab::signalOwnMark(const QPointer<EmployeeAttendanceTab> &tab)
{
    // The tab shows its own mark already: the others hear of it.
    if (tab)
        tab->m_marking = true;
    AttendanceMarkedTick::signalAttendanceMarked();
    if (tab)
        tab->m_marking = false;
}

void EmployeeAttendanceTab::markSaved(qint64 childId, const QString &kind)
{
    // The new status comes from the same plan that chose the request, so no further request is
    // needed to show it. It must be stored before replaceCard builds the card.
    m_statuses.insert(childId, staff_children::planMark(kind).statusAfter);
    replaceCard(childId);
    UiBridge::snack(staff_children::actionMessage(kind), SnackKind::success, kMarkSnack);
}

void EmployeeAttendanceTab::replaceCard(qint64 childId)
{
    // In place, so that the list keeps its scroll position.
    QWidget *old = cardOf(childId);
    const int index = old ? m_list->indexOf(old) : -1;
    const auto child =
        std::find_if(m_children.cbegin(), m_children.cend(), [childId](const Child &c) { return c.id == childId; });
    // The swap needs the old card in the layout, the child in m_children and the list on screen.
    // If one of these is missing, for example during a reload, a full render() puts the right page
    // up instead.
    if (index < 0 || child == m_children.cend() || m_body->currentIndex() != kAttendanceListPage) {
        render();
        return;
    }
    QWidget *card = childCard(*child);
    // The new card takes the old one's index and pushes it one place down, so the order of the
    // children stays the same.
    m_list->insertWidget(index, card);
    card->show();
    m_list->removeWidget(old);
    // Hidden at once, since deleteLater leaves it alive until control returns to the event loop
    // and cardOf would otherwise still find it. It is not deleted directly because a tile of this
    // very card may have started the mark.
    old->hide();
    old->deleteLater();
}

void EmployeeAttendanceTab::renderHeader()
{
    m_classPicker->clear();
    for (const DaycareClass &cls : std::as_const(m_classes))
        m_classPicker->addItem(cls.name, cls.id);
    m_classPicker->setVisible(!m_classes.isEmpty());
    // The index is looked up by class id, since clearing and refilling the picker loses the
    // earlier selection. An id that is no longer in the list gives -1, which leaves nothing
    // selected.
    if (m_selectedClass)
        m_classPicker->setCurrentIndex(m_classPicker->findData(*m_selectedClass));
    m_dateText->setText(attendanceDayText(m_selectedDate.date()));
    // The button has no text of its own, as the date sits in a label inside it, so a screen reader
    // needs the name set here.
    m_dateButton->setAccessibleName(m_dateText->text());
}

// Rebuilds the list from the members and chooses the page. Loading comes before an error and an
// error before the empty page, so children left from an earlier load can't cover either. Clearing
// the cards loses the scroll position, which is why single changes go through replaceCard.
void EmployeeAttendanceTab::render()
{
    page_parts::clearLayout(m_list);
    if (m_loading) {
        m_body->setCurrentIndex(kAttendanceLoadingPage);
        return;
    }
    if (m_error) {
        m_errorText->setText(*m_error);
        m_body->setCurrentIndex(kAttendanceErrorPage);
        return;
    }
    if (m_children.isEmpty()) {
        m_body->setCurrentIndex(kAttendanceEmptyPage);
        return;
    }
    for (const Child &child : std::as_const(m_children)) {
        QWidget *card = childCard(child);
        m_list->addWidget(card);
        // A new widget counts as hidden until it is shown, and cardOf skips hidden cards. Showing
        // it here makes it findable at once.
        card->show();
    }
    m_list->addStretch();
    m_body->setCurrentIndex(kAttendanceListPage);
}

QWidget *EmployeeAttendanceTab::childCard(const Child &child)
{
    const QString status = statusOf(child.id);
    const AttendanceStatusInfo &info = AttendanceStatusPalette::forStatus(status);
    auto *card = new QFrame;
    card->setObjectName(u"AttendanceChildCard"_s);
    // cardOf finds the card by this property together with the object name, so both have to stay
    // in step with it.
    card->setProperty("childId", child.id);
    card->setAccessibleName(child.fullName() + u", "_s + info.label);
    // The border colour is written with its alpha part, as a plain name() would drop it and draw
    // the tint at full strength. The selector names the card so that the labels inside don't
    // inherit the border.
    AppTheme::setStyle(
        card,
        u"#AttendanceChildCard { background: %1; border: 1px solid %2; border-radius: 16px; }"_s.arg(
            QColor::fromRgb(AppTheme::kSurface).name(), tileTint(info.background, 0.3).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);

    auto *header = new QHBoxLayout;
    header->setSpacing(AppTheme::Space::m);
    auto *avatar = new PhotoTile(child.profilePhotoUrl.value_or(QString()),
                                 staff_children::initials(child.firstName, child.lastName), card);
    avatar->setFixedSize(50, 50);
    avatar->setColors(tileTint(info.background, 0.2), info.foreground);
    avatar->setFallbackPixelSize(18);
    header->addWidget(avatar);
    auto *name = new QLabel(child.fullName(), card);
    name->setObjectName(u"AttendanceChildName"_s);
    name->setWordWrap(true);
    AppTheme::setStyle(name, u"color: @text; font-weight: bold; font-size: @fs(16);"_s);
    header->addWidget(name, 1);
    auto *badge = new QLabel(info.label, card);
    badge->setObjectName(u"AttendanceStatusBadge"_s);
    AppTheme::setStyle(badge,
                       u"background: %1; color: %2; border-radius: 10px; padding: 3px 10px; font-weight: bold;"_s.arg(
                           tileTint(info.background, 0.1).name(QColor::HexArgb), info.foreground.name()));
    header->addWidget(badge);
    column->addLayout(header);

    // Copied because the tile callbacks outlive this call, while child refers to an element of
    // m_children that a reload replaces.
    const qint64 id = child.id;
    // status is captured by reference because this lambda is used only within childCard. The
    // callback inside it runs later, so it holds its own copies of the id and the kind.
    const auto tile = [this, id, &status](AttendanceChoiceTile::Size size, const MarkButton &button) {
        const AttendanceStatusInfo &colors = AttendanceStatusPalette::forStatus(button.status);
        auto *choice = new AttendanceChoiceTile(size, appIcon(button.icon, colors.foreground), button.label,
                                                colors.background, colors.foreground, status == button.status,
                                                [this, id, kind = button.kind] { markAttendance(id, kind); });
        choice->setProperty("markKind", button.kind);
        return choice;
    };
    auto *large = new QHBoxLayout;
    large->setSpacing(AppTheme::Space::s);
    for (const MarkButton &button : kLarge)
        large->addWidget(tile(AttendanceChoiceTile::Size::large, button), 1);
    column->addLayout(large);
    auto *small = new QGridLayout;
    small->setSpacing(AppTheme::Space::s);
    // Two tiles to a row: i = 0 to 3 gives the cells (0,0), (0,1), (1,0) and (1,1), so "late" and
    // "vacation" stand above "absent" and "sick".
    for (int i = 0; i < int(std::size(kSmall)); ++i)
        small->addWidget(tile(AttendanceChoiceTile::Size::small, kSmall[i]), i / 2, i % 2);
    column->addLayout(small);
    return card;
}

} // namespace nuvela
