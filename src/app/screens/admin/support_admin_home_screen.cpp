/*
 * Builds a right-to-left, tabbed home for support administrators: help requests, daycares and an
 * audit log drawn here, next to embedded screens for logs, statistics and user search. The tab bar
 * and the page stack share one index, so both must be filled in the same order. The three lists
 * follow one cycle: a load coroutine raises a serial, sets the loading flag, redraws, awaits the
 * provider, stores a list or an error in members and redraws from them. Two modal dialogs, for
 * entering a daycare and for a broadcast, are awaited too, and their answer decides whether the
 * server is called. After an await, the coroutines check a QPointer to the screen before touching
 * it.
 */
#include "screens/admin/support_admin_home_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/admin/system_stats_tab.h"
#include "screens/admin/user_search_tab.h"
#include "screens/common/app_logs_screen.h"
#include "screens/common/local_error_log_screen.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/modal_card.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"
#include "widgets/support/support_help_request_button.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using layouts::wrappedLabel;

// The catch blocks of the loads and actions below turn their exception into user text through
// here, so wording stays the same in lists and snacks. It uses no member, so a coroutine may call
// it before it knows whether the screen still exists.
QString adminErrorText(const std::exception &error)
{
    return support_help::shownError(error);
}

// The button shows an icon without text, so the tooltip doubles as the accessible name; without it
// a screen reader would have nothing to announce.
QToolButton *adminBarButton(const QString &icon, const QString &tooltip, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(appIcon(icon, QColor::fromRgba(AppTheme::kText)));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    return button;
}

// Returns the scroll area and hands back, through `column`, the layout inside it. The rebuild
// methods fill that layout and get the page from its parentWidget(), so the layout has to stay
// installed on the page.
QScrollArea *adminScroll(QVBoxLayout **column, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With no sideways scrolling the page is held to the viewport's width, which is what makes
    // long labels wrap.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    *column = new QVBoxLayout(page);
    (*column)->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    (*column)->setSpacing(AppTheme::Space::s);
    // The scroll area takes ownership of the page, which is why the page was created without a
    // parent.
    scroll->setWidget(page);
    return scroll;
}

// The disabled colour matters for the daycare search button, which is switched off during a load.
QPushButton *supportFilledButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(button,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
                       u" padding: 8px 16px; font-size: @fs(14); } QPushButton:disabled { background: @muted; }"_s);
    return button;
}

// The list's state: a ring while loading with nothing, the error with "נסה שוב" when it failed with nothing.
bool showListState(QVBoxLayout *column, bool loading, const std::optional<QString> &error, bool empty,
                   const QString &errorName, std::function<void()> retry)
{
    // Expects a column that was just cleared. True means the column now holds the ring or the
    // error and the caller must stop; false means it is untouched and the caller draws its list.
    // With loading or an error over a list that has items, neither branch is taken and the result
    // is false.
    QWidget *page = column->parentWidget();
    if (loading && empty) {
        auto *ring = new ProgressRing(32, 3, page);
        ring->setColor(QColor::fromRgba(AppTheme::kMain));
        column->addStretch(1);
        // The stretches above and below centre the ring vertically; the alignment does so
        // horizontally.
        column->addWidget(ScreenA11y::loading(ring), 0, Qt::AlignCenter);
        column->addStretch(1);
        return true;
    }
    if (error && empty) {
        column->addStretch(1);
        QLabel *text = wrappedLabel(*error, u"color: @text; font-size: @fs(15);"_s, page);
        text->setObjectName(errorName);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        // The button's object name derives from the label's: "SupportAuditError" gives
        // "SupportAuditErrorRetry".
        QPushButton *again = supportFilledButton(u"נסה שוב"_s, errorName + u"Retry"_s, page);
        // With the page as context, the connection ends with the page, so a retry that captured
        // the screen cannot outlive the page.
        QObject::connect(again, &QPushButton::clicked, page, std::move(retry));
        column->addWidget(again, 0, Qt::AlignCenter);
        column->addStretch(1);
        return true;
    }
    return false;
}

} // namespace

namespace support_admin {

// A missing key or a value that is not an array gives an empty list, and array items that are not
// objects are dropped. Callers therefore cannot tell a malformed reply from an empty one.
QList<QJsonObject> listOf(const QJsonObject &reply, const QString &key)
{
    QList<QJsonObject> out;
    for (const QJsonValue &item : reply.value(key).toArray())
        if (item.isObject())
            out.append(item.toObject());
    return out;
}

// Gives a field as display text whichever JSON type it came in; missing and null become an empty
// string, which callers take as "no value". A nested object or array also comes out empty, as its
// variant has no string form.
QString fieldText(const QJsonObject &record, const QString &key)
{
    const QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers go through qint64 because QString::number(double) keeps six significant
        // digits: 1234567 would read "1.23457e+06" instead of "1234567". A fraction such as 2.5
        // fails the comparison and stays "2.5".
        return number == double(qint64(number)) ? QString::number(qint64(number)) : QString::number(number);
    }
    return value.toVariant().toString();
}

// Accepts the id as a number or as text: 42 and " 42 " both give 42. Text such as "42a", or a
// missing id, gives 0, and callers treat ids below 1 as not usable.
qint64 daycareId(const QJsonObject &daycare)
{
    const QJsonValue value = daycare.value(u"id"_s);
    if (value.isDouble())
        return qint64(value.toDouble());
    bool ok = false;
    const qint64 id = value.toString().trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

// Falls back to the id when there is no name, so a tile has something to show: id 42 without a
// name reads "מעון #42".
QString daycareTitle(const QJsonObject &daycare)
{
    const QString name = fieldText(daycare, u"name"_s);
    return name.isEmpty() ? u"מעון #"_s + fieldText(daycare, u"id"_s) : name;
}

// The id comes first whether or not it has a value; the other fields are left out when empty, so
// no two separators follow each other. With id 7 and just a city, the result is the id part, " · "
// and the city.
QString daycareSubtitle(const QJsonObject &daycare)
{
    QStringList parts{u"מזהה: "_s + fieldText(daycare, u"id"_s)};
    for (const QString &key : {u"city"_s, u"address"_s, u"email"_s, u"phone"_s}) {
        const QString text = fieldText(daycare, key);
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(u" · "_s);
}

// Action, entity and acting user get a line even when their fields are empty; daycare, phone and
// details get one when they have text. An entity type "request" with id 7 reads "ישות: request
// #7".
QString auditText(const QJsonObject &entry)
{
    QStringList lines{u"פעולה: "_s + fieldText(entry, u"action"_s),
                      u"ישות: "_s + fieldText(entry, u"entity_type"_s) + u" #"_s + fieldText(entry, u"entity_id"_s)};
    if (!fieldText(entry, u"daycare_id"_s).isEmpty())
        lines.append(u"מעון: "_s + fieldText(entry, u"daycare_id"_s));
    lines.append(u"אדמין (מזהה אפליקציה): "_s + fieldText(entry, u"actor_user_id"_s));
    if (!fieldText(entry, u"actor_phone"_s).isEmpty())
        lines.append(u"טלפון: "_s + fieldText(entry, u"actor_phone"_s));
    if (!fieldText(entry, u"details_json"_s).isEmpty())
        lines.append(u"פרטים: "_s + fieldText(entry, u"details_json"_s));
    return lines.join(u'\n');
}

// Joins daycare, user type and user id without checking for empties, so a missing field leaves a
// gap in the title. Daycare 3 with "parent" and 12 reads "מעון 3 · parent #12".
QString requestTitle(const QJsonObject &request)
{
    return u"מעון "_s + fieldText(request, u"daycare_id"_s) + u" · "_s + fieldText(request, u"requester_user_type"_s)
        + u" #"_s + fieldText(request, u"requester_user_id"_s);
}

// The creation time is shown as received, with no parsing or time zone change; the request's id
// takes its place when it is missing.
QString requestSubtitle(const QJsonObject &request)
{
    const QString created = fieldText(request, u"created_at"_s);
    return created.isEmpty() ? u"קריאה "_s + fieldText(request, u"id"_s) : created;
}

// Phone and status appear when present, while the message block is there in either case, with a
// fixed text when empty. The result is therefore not empty, and an opened card has something to
// show.
QString requestDetails(const QJsonObject &request)
{
    QStringList parts;
    if (!fieldText(request, u"requester_phone"_s).isEmpty())
        parts.append(u"טלפון: "_s + fieldText(request, u"requester_phone"_s));
    if (!fieldText(request, u"status"_s).isEmpty())
        parts.append(u"סטטוס: "_s + support_help::adminStatusLabel(fieldText(request, u"status"_s)));
    const QString message = fieldText(request, u"message"_s);
    parts.append(message.isEmpty() ? u"ללא הודעה נוספת"_s : u"הודעה:\n"_s + message);
    return parts.join(u"\n\n"_s);
}

} // namespace support_admin

SupportAdminHomeScreen::SupportAdminHomeScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"SupportAdminHomeScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new NuvelaAppBar(u"אדמין מערכת"_s, this);
    QToolButton *signOut = adminBarButton(u"logout"_s, u"יציאה"_s, u"SupportAdminSignOut"_s, m_bar);
    connect(signOut, &QToolButton::clicked, this, [this] {
        // `this->` is needed: inside the constructor a bare `auth` names the parameter, not the
        // method. The method looks the provider up at the click, so one that came through the
        // scope is found as well.
        if (AuthProvider *a = this->auth())
            a->logout();
    });
    m_bar->setLeading(signOut);
    QToolButton *errors =
        adminBarButton(u"document_text"_s, u"יומן שגיאות (מכשיר זה)"_s, u"SupportAdminErrorLog"_s, m_bar);
    connect(errors, &QToolButton::clicked, this, [this] {
        // The same screen also sits in a tab below; here a separate instance is pushed over this
        // one as its own route.
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(new LocalErrorLogScreen, RouteSettings(u"/local-error-log"_s));
    });
    m_bar->addAction(errors);
    QToolButton *broadcast =
        adminBarButton(u"notification_important"_s, u"שידור פוש ארגוני"_s, u"SupportAdminBroadcast"_s, m_bar);
    connect(broadcast, &QToolButton::clicked, this, [this] { showOrgBroadcastDialog(); });
    m_bar->addAction(broadcast);

    m_tabs = new QTabBar(m_bar);
    m_tabs->setObjectName(u"SupportAdminTabs"_s);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    // The order must match both the m_pages->addWidget() calls below and the tab constants such as
    // requestsTab, since the index alone ties a label to its page. Insert a new tab in the same
    // place in all of them.
    for (const QString &label : {u"בקשות עזרה"_s, u"מעונות"_s, u"יומן ביקורת"_s, u"לוגי שרת"_s, u"שגיאות מכשיר"_s,
                                 u"סטטיסטיקות"_s, u"חיפוש משתמש"_s})
        m_tabs->addTab(label);
    m_bar->setBottom(m_tabs);
    column->addWidget(m_bar);

    m_pages = new QStackedWidget(this);
    // adminScroll() sets m_requestsColumn here; the daycare and audit columns are set the same way
    // further down. They must exist before the first rebuild, which writes into them.
    m_pages->addWidget(adminScroll(&m_requestsColumn, m_pages));

    auto *daycaresPage = new QWidget(m_pages);
    auto *daycaresBox = new QVBoxLayout(daycaresPage);
    daycaresBox->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, 0);
    daycaresBox->addWidget(
        wrappedLabel(u"מעונות עם Nuvela פעיל (שורת הגדרות במערכת). חיפוש לפי שם או אימייל / עיר / כתובת / טלפון."_s,
                     u"color: @secondaryText; font-size: @fs(12);"_s, daycaresPage));
    auto *searchRow = new QHBoxLayout;
    m_daycareSearch = new QLineEdit(daycaresPage);
    m_daycareSearch->setObjectName(u"SupportDaycareSearch"_s);
    m_daycareSearch->setPlaceholderText(u"חיפוש…"_s);
    AppTheme::setStyle(
        m_daycareSearch,
        u"QLineEdit { border: 1px solid @border; border-radius: 6px; padding: 6px; background: @surface; }"_s);
    // Enter starts a search even while the button is disabled by a running load; the serial in
    // loadDaycares() then discards the older reply.
    connect(m_daycareSearch, &QLineEdit::returnPressed, this, [this] { loadDaycares(); });
    searchRow->addWidget(m_daycareSearch, 1);
    m_daycareSearchButton = supportFilledButton(QString(), u"SupportDaycareSearchButton"_s, daycaresPage);
    m_daycareSearchButton->setIcon(appIcon(u"search"_s, Qt::white));
    m_daycareSearchButton->setToolTip(u"חיפוש"_s);
    connect(m_daycareSearchButton, &QPushButton::clicked, this, [this] { loadDaycares(); });
    searchRow->addWidget(m_daycareSearchButton);
    daycaresBox->addLayout(searchRow);
    daycaresBox->addWidget(adminScroll(&m_daycaresColumn, daycaresPage), 1);
    // Replaces the margins from adminScroll(), because the surrounding box already has the side
    // margins and would indent the tiles twice.
    m_daycaresColumn->setContentsMargins(0, AppTheme::Space::s, 0, AppTheme::Space::l);
    m_daycaresColumn->setSpacing(0);
    m_pages->addWidget(daycaresPage);

    m_pages->addWidget(adminScroll(&m_auditColumn, m_pages));

    auto *logs = new AppLogsScreen(m_pages);
    // Here the log screens are tab pages, not pushed routes, so their bars must not add a leading
    // button by themselves.
    logs->appBar()->setAutomaticallyImplyLeading(false);
    m_pages->addWidget(logs);
    auto *deviceErrors = new LocalErrorLogScreen(m_pages);
    deviceErrors->appBar()->setAutomaticallyImplyLeading(false);
    m_pages->addWidget(deviceErrors);
    // These tabs receive m_auth as it was given, null included, and not the result of auth() with
    // its fallback to the scope.
    m_pages->addWidget(new SystemStatsTab(m_auth, m_pages));
    m_pages->addWidget(new UserSearchTab(m_auth, m_pages));
    column->addWidget(ScreenA11y::body(m_pages, u"אדמין מערכת"_s), 1);

    // Connected after the tabs and pages are in place: QTabBar already emits currentChanged when
    // its first tab is added, and onTabChanged() would then run with no page stack.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { onTabChanged(index); });
    // The desktop's pull-to-refresh: F5 reloads the list on show.
    auto *refreshKey = new QShortcut(QKeySequence::Refresh, this);
    // The key works while focus is in this screen or one of its children, so a window elsewhere
    // does not trigger a reload. Tabs not named in the handler ignore it here.
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] {
        if (m_tabs->currentIndex() == requestsTab)
            loadRequests();
        else if (m_tabs->currentIndex() == daycaresTab)
            loadDaycares();
        else if (m_tabs->currentIndex() == auditTab)
            loadAudit();
    });

    // Draws the columns from the members' initial values before anything is loaded. This has to
    // follow the creation of the columns and of the search button, which rebuildDaycares() uses.
    rebuildRequests();
    rebuildDaycares();
    rebuildAudit();
    const QPointer<SupportAdminHomeScreen> self(this);
    // The first load waits for the event loop, so the constructor has returned, the caller can
    // connect to requestsLoaded and the widget can be placed in its tree before auth() searches
    // from it.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->loadRequests();
    });
}

// Looks in order at the provider given to the constructor, the scope found from this widget and
// the current scope. The result may be null, so callers test it, and they ask again for each
// action instead of storing it.
AuthProvider *SupportAdminHomeScreen::auth() const
{
    if (m_auth)
        return m_auth;
    AppScope *scope = AppScope::of(this);
    if (!scope)
        scope = AppScope::current();
    return scope ? scope->auth() : nullptr;
}

// Works through the tab bar's signal, so the page switch and first load happen in onTabChanged().
// If the index is already current, no signal comes and nothing reloads.
void SupportAdminHomeScreen::showTab(int index)
{
    m_tabs->setCurrentIndex(index);
}

// Daycares and audit load when first shown; requests are loaded by the constructor. The flags are
// set when a load starts, not when it succeeds, so coming back to a tab after a failure does not
// try again: the retry button or F5 does.
void SupportAdminHomeScreen::onTabChanged(int index)
{
    m_pages->setCurrentIndex(index);
    if (index == daycaresTab && !m_daycaresLoadedOnce)
        loadDaycares();
    else if (index == auditTab && !m_auditLoadedOnce)
        loadAudit();
}

// Runs synchronously up to the await, so the ring is drawn before control returns to the caller,
// who may drop the task. A failure is kept as text and handled after the try block, so success and
// failure pass the same checks and end with the same redraw and signal.
QCoro::Task<> SupportAdminHomeScreen::loadRequests()
{
    const QPointer<SupportAdminHomeScreen> self(this);
    // Each start takes a new number. If load 4 is still waiting when load 5 starts, the reply to 4
    // finds 5 in the member and leaves without touching the flag, the list or the signal, which
    // belong to load 5.
    const quint64 serial = ++m_requestsSerial;
    m_requestsLoading = true;
    m_requestsError.reset();
    rebuildRequests();
    QList<QJsonObject> loaded;
    std::optional<QString> failure;
    try {
        AuthProvider *a = auth();
        if (!a)
            throw AppException(u"לא מחובר"_s);
        loaded = support_help::requestList(co_await a->adminListSupportHelpRequests());
    } catch (const std::exception &error) {
        failure = adminErrorText(error);
    }
    // Only the reply of the latest load is applied.
    if (!self || serial != m_requestsSerial)
        co_return;
    m_requestsLoading = false;
    // After a failure m_requests keeps its former contents; the error is cleared by the next load.
    if (failure)
        m_requestsError = failure;
    else
        m_requests = loaded;
    rebuildRequests();
    Q_EMIT requestsLoaded();
}

// Same course as loadRequests(), with the search text added. The text is read before the await, so
// typing during the load does not alter the running request.
QCoro::Task<> SupportAdminHomeScreen::loadDaycares()
{
    const QPointer<SupportAdminHomeScreen> self(this);
    const quint64 serial = ++m_daycaresSerial;
    m_daycaresLoading = true;
    m_daycaresError.reset();
    // Set at the start, so switching away and back during the load does not begin a second one.
    m_daycaresLoadedOnce = true;
    rebuildDaycares();
    const QString search = m_daycareSearch->text().trimmed();
    QList<QJsonObject> loaded;
    std::optional<QString> failure;
    try {
        AuthProvider *a = auth();
        if (!a)
            throw AppException(u"לא מחובר"_s);
        // Blank input is sent as "no search" rather than as an empty string. A reply without a
        // "daycares" array counts as an empty list, not as an error.
        loaded = support_admin::listOf(
            co_await a->adminListSupportDaycares(search.isEmpty() ? std::nullopt : std::optional<QString>(search)),
            u"daycares"_s);
    } catch (const std::exception &error) {
        failure = adminErrorText(error);
    }
    if (!self || serial != m_daycaresSerial)
        co_return;
    m_daycaresLoading = false;
    if (failure)
        m_daycaresError = failure;
    else
        m_daycares = loaded;
    rebuildDaycares();
    Q_EMIT daycaresLoaded();
}

// Besides the tab's first showing and F5, changeStatus() calls this, once the log has been loaded
// before.
QCoro::Task<> SupportAdminHomeScreen::loadAudit()
{
    const QPointer<SupportAdminHomeScreen> self(this);
    const quint64 serial = ++m_auditSerial;
    m_auditLoading = true;
    m_auditError.reset();
    m_auditLoadedOnce = true;
    rebuildAudit();
    QList<QJsonObject> loaded;
    std::optional<QString> failure;
    try {
        AuthProvider *a = auth();
        if (!a)
            throw AppException(u"לא מחובר"_s);
        loaded = support_admin::listOf(co_await a->adminListSupportAuditLog(), u"entries"_s);
    } catch (const std::exception &error) {
        failure = adminErrorText(error);
    }
    if (!self || serial != m_auditSerial)
        co_return;
    m_auditLoading = false;
    if (failure)
        m_auditError = failure;
    else
        m_audit = loaded;
    rebuildAudit();
    Q_EMIT auditLoaded();
}

// The status is taken by value so that it lives in the coroutine's frame; a reference could dangle
// once the caller's lambda has returned. As long as the screen exists, actionEnded follows on
// success and on failure.
QCoro::Task<> SupportAdminHomeScreen::changeStatus(qint64 requestId, QString status)
{
    const QPointer<SupportAdminHomeScreen> self(this);
    try {
        AuthProvider *a = auth();
        if (!a)
            throw AppException(u"לא מחובר"_s);
        co_await a->adminUpdateSupportHelpRequestStatus(requestId, status);
    } catch (const std::exception &error) {
        if (self) {
            // A failed update leaves the request list as it is: nothing was changed in advance, so
            // there is nothing to undo.
            UiBridge::snack(adminErrorText(error));
            Q_EMIT actionEnded();
        }
        co_return;
    }
    if (!self)
        co_return;
    UiBridge::snack(u"הסטטוס עודכן"_s);
    // The new status is fetched from the server instead of being written into m_requests. The
    // audit log is reloaded after that, and skipped if it was not opened yet, because its first
    // showing loads it anyway.
    co_await loadRequests();
    if (self && m_auditLoadedOnce)
        co_await loadAudit();
    if (self)
        Q_EMIT actionEnded();
}

// Asks for confirmation and then has the provider enter the daycare. Leaving early, by refusal or
// by error, still emits actionEnded while the screen exists, so a listener waiting for the end is
// not left hanging.
QCoro::Task<> SupportAdminHomeScreen::promptAssumeDaycare(qint64 daycareId, QString name)
{
    const QPointer<SupportAdminHomeScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    // The tiles offer no button for ids below 1; the check here covers other callers.
    if (!navigator || daycareId < 1) {
        Q_EMIT actionEnded();
        co_return;
    }
    auto *card = new ModalCard(u"כניסה לנתוני מעון (תמיכה)"_s, QString());
    card->setObjectName(u"SupportAssumeDialog"_s);
    setDirection(card, Direction::rightToLeft);
    card->body()->addWidget(wrappedLabel(u"פעולה זו נועדה לטיפול בתקלות ומאפשרת גישה לניהול המעון בהרשאת בעלים. "
                                         u"השימוש בנתונים כפוף למדיניות הארגון והוראות הפרטיות. לאשר?"_s,
                                         u"color: @text; font-size: @fs(14);"_s, card->box()));
    auto *no = new QPushButton(u"ביטול"_s, card->box());
    no->setObjectName(u"SupportAssumeCancel"_s);
    no->setProperty("buttonStyle", u"text"_s);
    QPushButton *yes = supportFilledButton(u"אני מאשר/ת"_s, u"SupportAssumeConfirm"_s, card->box());
    card->actions()->addWidget(no);
    card->actions()->addWidget(yes);
    // The card is both context and captured pointer, so the handler cannot run after the card is
    // gone. The navigator is looked up at the click, when the card is on show.
    connect(no, &QPushButton::clicked, card, [card] {
        if (Navigator *nav = Navigator::of(card))
            nav->popPage(card, false);
    });
    connect(yes, &QPushButton::clicked, card, [card] {
        if (Navigator *nav = Navigator::of(card))
            nav->popPage(card, true);
    });
    // Suspends until the card is popped; the value given to popPage() arrives as the answer.
    const QVariant answer = co_await navigator->push(card, RouteSettings::popup(u"/support/assume-daycare"_s));
    // The answer must be exactly true. False from the cancel button, or an empty value from
    // another way of closing, counts as a refusal. `self` is tested first, as the screen may have
    // gone while the dialog was open.
    if (!self || answer != QVariant(true)) {
        if (self)
            Q_EMIT actionEnded();
        co_return;
    }
    const QPointer<AuthProvider> a(auth());
    try {
        if (!a)
            throw AppException(u"לא מחובר"_s);
        co_await a->supportAssumeDaycare(daycareId);
    } catch (const std::exception &error) {
        if (self) {
            UiBridge::snack(adminErrorText(error));
            Q_EMIT actionEnded();
        }
        co_return;
    }
    if (self) {
        UiBridge::snack(u"נכנסת למעון: "_s + name);
        Q_EMIT actionEnded();
    }
}

// Collects title, text and audience in a dialog, then sends them. Leaving without sending ends
// quietly; actionEnded follows an attempted send, whether it succeeded or failed, if the screen
// still exists.
QCoro::Task<> SupportAdminHomeScreen::showOrgBroadcastDialog()
{
    const QPointer<SupportAdminHomeScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto *card = new ModalCard(u"שידור פוש ארגוני"_s, QString());
    card->setObjectName(u"OrgBroadcastDialog"_s);
    setDirection(card, Direction::rightToLeft);
    card->body()->addWidget(wrappedLabel(
        u"פוש לכל המכשירים הרשומים (או רק הורים / רק עובדים) בכל המעונות. הרשאה: משתמש תמיכה שממופה ב־WordPress "
        u"למשתמש עם manage_options. לא כולל SMS או וואטסאפ גלובליים."_s,
        u"color: @text; font-size: 13pt;"_s, card->box()));
    card->body()->addWidget(new QLabel(u"כותרת"_s, card->box()));
    auto *title = new QLineEdit(card->box());
    title->setObjectName(u"OrgBroadcastTitle"_s);
    title->setAccessibleName(u"כותרת"_s);
    card->body()->addWidget(title);
    card->body()->addWidget(new QLabel(u"תוכן"_s, card->box()));
    auto *message = new QPlainTextEdit(card->box());
    message->setObjectName(u"OrgBroadcastMessage"_s);
    message->setAccessibleName(u"תוכן"_s);
    // Between three and eight text lines plus 16 pixels: with a line spacing of 20 the field may
    // be 76 to 176 pixels high, and longer text scrolls inside it.
    message->setMinimumHeight(message->fontMetrics().lineSpacing() * 3 + 16);
    message->setMaximumHeight(message->fontMetrics().lineSpacing() * 8 + 16);
    card->body()->addWidget(message);
    card->body()->addWidget(new QLabel(u"קהל"_s, card->box()));
    auto *audience = new QComboBox(card->box());
    audience->setObjectName(u"OrgBroadcastAudience"_s);
    audience->setAccessibleName(u"קהל"_s);
    // The first string is what the user sees, the second the value sent to the server. The send
    // handler reads currentData(), so labels can be reworded without changing the request.
    audience->addItem(u"כל מכשירי האפליקציה"_s, u"all_devices"_s);
    audience->addItem(u"כל ההורים (כל המעונות)"_s, u"parents_all"_s);
    audience->addItem(u"כל העובדים (כל המעונות)"_s, u"employees_all"_s);
    card->body()->addWidget(audience);
    auto *cancel = new QPushButton(u"ביטול"_s, card->box());
    cancel->setObjectName(u"OrgBroadcastCancel"_s);
    cancel->setProperty("buttonStyle", u"text"_s);
    QPushButton *send = supportFilledButton(u"שלח"_s, u"OrgBroadcastSend"_s, card->box());
    card->actions()->addWidget(cancel);
    card->actions()->addWidget(send);
    connect(cancel, &QPushButton::clicked, card, [card] {
        if (Navigator *nav = Navigator::of(card))
            nav->popPage(card);
    });
    connect(send, &QPushButton::clicked, card, [card, title, message, audience] {
        const QString t = title->text().trimmed();
        const QString m = message->toPlainText().trimmed();
        // Both are needed; the dialog stays open without a word.
        if (t.isEmpty() || m.isEmpty())
            return;
        if (Navigator *nav = Navigator::of(card))
            nav->popPage(card,
                         QVariantMap{{u"title"_s, t}, {u"message"_s, m}, {u"audience"_s, audience->currentData()}});
    });
    const QVariant answer = co_await navigator->push(card, RouteSettings::popup(u"/support/org-broadcast"_s));
    // The type of the answer tells sending from cancelling: the send button alone returns a map.
    if (!self || answer.typeId() != QMetaType::QVariantMap)
        co_return;
    const QVariantMap chosen = answer.toMap();
    QJsonObject reply;
    try {
        AuthProvider *a = auth();
        if (!a)
            throw AppException(u"לא מחובר"_s);
        // The provider takes audience, message and title in this order, unlike the dialog's
        // fields. They are strings alike, so a mix-up would compile.
        reply =
            co_await a->adminOrgBroadcast(chosen.value(u"audience"_s).toString(), chosen.value(u"message"_s).toString(),
                                          chosen.value(u"title"_s).toString());
    } catch (const std::exception &error) {
        if (self) {
            UiBridge::snack(adminErrorText(error));
            Q_EMIT actionEnded();
        }
        co_return;
    }
    if (!self)
        co_return;
    // fieldText() lets the count be a number or text; if the reply has none, the sentence appears
    // without a number.
    UiBridge::snack(u"נשלח פוש ל־"_s + support_admin::fieldText(reply, u"sent_count"_s) + u" מכשירים"_s);
    Q_EMIT actionEnded();
}

// Redraws the tab from the loading flag, the error and the list, in that order of precedence. The
// cards are made anew, so a card the user had opened is closed again after a reload.
void SupportAdminHomeScreen::rebuildRequests()
{
    page_parts::clearLayout(m_requestsColumn);
    QWidget *page = m_requestsColumn->parentWidget();
    if (m_requestsLoading) {
        // Passes `empty` as true whatever m_requests holds, so a reload shows the ring in place of
        // the old cards. The daycare and audit tabs pass the real state and keep their items
        // meanwhile.
        showListState(m_requestsColumn, true, std::nullopt, true, QString(), {});
        return;
    }
    // A failed load replaces the tab, even over an older list.
    if (m_requestsError) {
        showListState(m_requestsColumn, false, m_requestsError, true, u"SupportRequestsError"_s,
                      [this] { loadRequests(); });
        return;
    }
    auto *header = new QFrame(page);
    header->setObjectName(u"SupportRequestsHeader"_s);
    // The selector names this one frame; a bare border rule would be inherited by the labels
    // inside it.
    AppTheme::setStyle(
        header, u"#SupportRequestsHeader { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s);
    auto *headerRow = new QHBoxLayout(header);
    auto *icon = new QLabel(header);
    icon->setPixmap(appIcon(u"verified_user"_s, QColor::fromRgba(AppTheme::kMainDeep)).pixmap(32, 32));
    headerRow->addWidget(icon, 0, Qt::AlignTop);
    auto *headerTexts = new QVBoxLayout;
    QString name;
    // A missing "support_admin" object or name passes through the chain as an empty string, so the
    // general text below is shown without separate checks.
    if (AuthProvider *a = auth(); a && a->user())
        name = a->user()->value(u"support_admin"_s).toObject().value(u"display_name"_s).toString().trimmed();
    QLabel *nameLabel =
        wrappedLabel(name.isEmpty() ? u"מחובר/ת כאדמין תמיכה"_s : name,
                     u"color: @heading; font-size: @fs(16); font-weight: bold; border: none;"_s, header);
    nameLabel->setObjectName(u"SupportAdminName"_s);
    headerTexts->addWidget(nameLabel);
    headerTexts->addWidget(wrappedLabel(u"בקשות עזרה שנשלחו ממשתמשי האפליקציה (הורה / עובד / בעל מעון)."_s,
                                        u"color: @secondaryText; font-size: @fs(13); border: none;"_s, header));
    headerRow->addLayout(headerTexts, 1);
    m_requestsColumn->addWidget(header);
    if (m_requests.isEmpty()) {
        m_requestsColumn->addSpacing(48);
        auto *empty = new QLabel(u"אין בקשות עזרה להצגה."_s, page);
        empty->setObjectName(u"SupportRequestsEmpty"_s);
        empty->setAlignment(Qt::AlignCenter);
        m_requestsColumn->addWidget(empty);
    }
    for (const QJsonObject &request : std::as_const(m_requests)) {
        // A missing or unreadable id becomes 0; the card is still shown, but without the status
        // menu, since there would be no request to update.
        const qint64 id = support_admin::fieldText(request, u"id"_s).toLongLong();
        auto *card = new QFrame(page);
        card->setObjectName(u"SupportRequestCard"_s);
        card->setProperty("requestId", id);
        AppTheme::setStyle(
            card, u"#SupportRequestCard { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s);
        auto *cardColumn = new QVBoxLayout(card);
        // Created ahead of the head because the tap handler needs its pointer, yet added to the
        // layout after it, so it opens underneath. Both belong to the card, so the captured
        // pointer lives as long as the handler.
        auto *details = wrappedLabel(support_admin::requestDetails(request),
                                     u"color: @text; font-size: @fs(14); border: none;"_s, card);
        details->setObjectName(u"SupportRequestDetails"_s);
        details->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // An explicit hide() keeps the details closed when the card itself is shown.
        details->hide();
        auto *head = new TapFrame([details] { details->setVisible(!details->isVisible()); }, card);
        auto *headRow = new QHBoxLayout(head);
        headRow->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        QLabel *title = wrappedLabel(support_admin::requestTitle(request),
                                     u"color: @heading; font-size: @fs(15); font-weight: 600; border: none;"_s, head);
        title->setObjectName(u"SupportRequestTitle"_s);
        texts->addWidget(title);
        texts->addWidget(
            wrappedLabel(support_admin::requestSubtitle(request) + u" · "_s
                             + support_help::adminStatusLabel(support_admin::fieldText(request, u"status"_s)),
                         u"color: @secondaryText; font-size: @fs(13); border: none;"_s, head));
        headRow->addLayout(texts, 1);
        if (id >= 1) {
            QToolButton *menuButton =
                adminBarButton(u"more_vert"_s, u"עדכון סטטוס"_s, u"SupportRequestStatusMenu"_s, head);
            menuButton->setPopupMode(QToolButton::InstantPopup);
            // QToolButton::setMenu() does not take ownership, so the button is made the menu's
            // parent and the menu goes when the card is rebuilt.
            auto *menu = new QMenu(menuButton);
            for (const auto &[label, value] :
                 {std::pair{u"טופל טלפונית"_s, u"phone_resolved"_s}, std::pair{u"סגור"_s, u"closed"_s},
                  std::pair{u"פתח מחדש"_s, u"open"_s}}) {
                QAction *action = menu->addAction(label);
                action->setData(value);
                // The handler needs its own string: `value` refers into the loop's temporary list,
                // which is gone by the time an action is chosen.
                const QString chosen = value;
                connect(action, &QAction::triggered, this, [this, id, chosen] { changeStatus(id, chosen); });
            }
            menuButton->setMenu(menu);
            headRow->addWidget(menuButton, 0, Qt::AlignTop);
        }
        cardColumn->addWidget(head);
        cardColumn->addWidget(details);
        m_requestsColumn->addWidget(card);
    }
    // The stretch takes up the spare height, so a few cards stay at the top instead of spreading
    // over the page.
    m_requestsColumn->addStretch(1);
}

// Called at the start and at the end of a load, which also switches the search button off and on.
// During a reload over an earlier list the tiles remain, and the disabled button is the visible
// sign of it.
void SupportAdminHomeScreen::rebuildDaycares()
{
    m_daycareSearchButton->setEnabled(!m_daycaresLoading);
    page_parts::clearLayout(m_daycaresColumn);
    if (showListState(m_daycaresColumn, m_daycaresLoading, m_daycaresError, m_daycares.isEmpty(),
                      u"SupportDaycaresError"_s, [this] { loadDaycares(); }))
        return;
    QWidget *page = m_daycaresColumn->parentWidget();
    if (m_daycares.isEmpty()) {
        m_daycaresColumn->addSpacing(48);
        auto *empty = new QLabel(u"לא נמצאו מעונות."_s, page);
        empty->setObjectName(u"SupportDaycaresEmpty"_s);
        empty->setAlignment(Qt::AlignCenter);
        m_daycaresColumn->addWidget(empty);
    }
    for (const QJsonObject &daycare : std::as_const(m_daycares)) {
        const qint64 id = support_admin::daycareId(daycare);
        auto *tile = new QFrame(page);
        tile->setObjectName(u"SupportDaycareTile"_s);
        tile->setProperty("daycareId", id);
        AppTheme::setStyle(tile, u"#SupportDaycareTile { border: none; border-bottom: 1px solid @divider; }"_s);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(0, AppTheme::Space::s, 0, AppTheme::Space::s);
        auto *texts = new QVBoxLayout;
        const QString title = support_admin::daycareTitle(daycare);
        QLabel *titleLabel = wrappedLabel(title, u"color: @heading; font-size: @fs(15); font-weight: 600;"_s, tile);
        titleLabel->setObjectName(u"SupportDaycareTitle"_s);
        texts->addWidget(titleLabel);
        QLabel *sub = wrappedLabel(support_admin::daycareSubtitle(daycare),
                                   u"color: @secondaryText; font-size: @fs(13);"_s, tile);
        // Caps the subtitle at four lines plus 4 pixels, for example 76 pixels at a line spacing
        // of 18, so a long address cannot stretch the tile.
        sub->setMaximumHeight(sub->fontMetrics().lineSpacing() * 4 + 4);
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        // The same limit as in promptAssumeDaycare(): a daycare without a usable id is listed but
        // cannot be entered.
        if (id >= 1) {
            auto *enter = new QPushButton(u"כניסה"_s, tile);
            enter->setObjectName(u"SupportDaycareEnter"_s);
            enter->setCursor(Qt::PointingHandCursor);
            AppTheme::setStyle(
                enter,
                u"QPushButton { background: @chipSelected; color: @heading; border: none; border-radius: 8px; padding: 6px 14px; }"_s);
            // Id and title are copied into the handler, so it does not depend on m_daycares, which
            // a later load replaces. The title is what the closing message shows.
            connect(enter, &QPushButton::clicked, this, [this, id, title] { promptAssumeDaycare(id, title); });
            row->addWidget(enter, 0, Qt::AlignVCenter);
        }
        m_daycaresColumn->addWidget(tile);
    }
    m_daycaresColumn->addStretch(1);
}

// The introductory text comes after the state check, so it does not appear with the ring or the
// error, but it does stand above an empty log.
void SupportAdminHomeScreen::rebuildAudit()
{
    page_parts::clearLayout(m_auditColumn);
    if (showListState(m_auditColumn, m_auditLoading, m_auditError, m_audit.isEmpty(), u"SupportAuditError"_s,
                      [this] { loadAudit(); }))
        return;
    QWidget *page = m_auditColumn->parentWidget();
    m_auditColumn->addWidget(wrappedLabel(u"פעולות אדמין תמיכה (שינוי סטטוס קריאות וכו׳). רשומות ישנות בלוג זה נמחקות "
                                          u"אוטומטית (קרון שבועי; שמירה לפי הגדרת השרת)."_s,
                                          u"color: @secondaryText; font-size: @fs(12);"_s, page));
    if (m_audit.isEmpty()) {
        m_auditColumn->addSpacing(48);
        auto *empty = new QLabel(u"אין רשומות בלוג."_s, page);
        empty->setObjectName(u"SupportAuditEmpty"_s);
        empty->setAlignment(Qt::AlignCenter);
        m_auditColumn->addWidget(empty);
    }
    for (const QJsonObject &entry : std::as_const(m_audit)) {
        auto *card = new QFrame(page);
        card->setObjectName(u"SupportAuditCard"_s);
        AppTheme::setStyle(
            card, u"#SupportAuditCard { background: @surface; border: 1px solid @border; border-radius: 10px; }"_s);
        auto *box = new QVBoxLayout(card);
        const QString created = support_admin::fieldText(entry, u"created_at"_s);
        // An entry without a time gets a dash, so the card keeps its heading line.
        auto *when = new QLabel(created.isEmpty() ? u"—"_s : created, card);
        when->setObjectName(u"SupportAuditWhen"_s);
        AppTheme::setStyle(when, u"color: @heading; font-weight: 600; border: none;"_s);
        box->addWidget(when);
        QLabel *text =
            wrappedLabel(support_admin::auditText(entry), u"color: @text; font-size: @fs(13); border: none;"_s, card);
        // Makes the text selectable, so ids and details can be copied from the card.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        box->addWidget(text);
        m_auditColumn->addWidget(card);
    }
    m_auditColumn->addStretch(1);
}

} // namespace nuvela

#include "moc_support_admin_home_screen.cpp"
