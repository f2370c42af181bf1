/*
 * Shows today's attendance of children and employees on two pages and sends the marks tapped on
 * their cards. Searches, filter, chosen page and the pending mark live in OwnerPeopleState: the
 * widgets write there, its changed signal leads to scheduleRebuild(), and rebuild() draws both
 * lists again from that state and the provider's data. A tap on a tile starts one of the update
 * coroutines, which sets the pending key, applies a preview, sends the mark, reloads the list and
 * then clears the key. The pending key ties this together as prefix, id and state, such as
 * "child_12_" plus the state, and both the cards and the tiles parse or compare exactly that form.
 */
#include "screens/owner/people/owner_attendance_view.h"

#include "providers/owner_provider.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/people/owner_people_state.h"
#include "services/owner/owner_people_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/attendance_status_palette.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "widgets/base/deferred_rebuild.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/on_demand_rows.h"
#include "widgets/base/person_avatar.h"
#include "widgets/base/progress_ring.h"
#include "widgets/page/page_parts.h"
#include "widgets/shell/floating_button_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace owner_people_ui {

// A token the theme does not know falls back to the main colour, so a button with an unknown token
// is still drawn.
QColor tokenColor(const QString &token)
{
    return QColor::fromRgba(AppTheme::color(token).value_or(AppTheme::kMain));
}

QString rgba(const QColor &color, double alpha)
{
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

// AlignLeading follows the layout direction, so the text starts on the right in a right-to-left
// window without a setting of its own.
QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(u"AttendanceNote"_s);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(12);"_s);
    return label;
}

// Carries no behaviour beyond the field itself; the pages connect textChanged. The clear button
// empties the field and so emits that signal as well, which resets the search.
QLineEdit *searchField(const QString &name, const QString &hint, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setClearButtonEnabled(true);
    field->addAction(appIcon(u"search"_s, QColor::fromRgba(AppTheme::kMuted)), QLineEdit::LeadingPosition);
    AppTheme::setStyle(field,
                       u"QLineEdit { background: @page; border: none; border-radius: 12px;"
                       " padding: 8px 10px; font-size: @fs(14); }"_s);
    return field;
}

// The centred text of an empty list, a fifth of the window high.
QWidget *emptyText(const QString &text, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(u"AttendanceEmpty"_s);
    // Measured on the window, since the list holding the text may have no useful height yet: a
    // window of 900 gives 180 pixels. Without a parent there is no window to ask and 160 is used.
    const QWidget *window = parent ? parent->window() : nullptr;
    box->setMinimumHeight(window ? window->height() / 5 : 160);
    auto *layout = new QVBoxLayout(box);
    auto *label = new QLabel(text, box);
    label->setObjectName(u"AttendanceEmptyText"_s);
    label->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(15);"_s);
    layout->addWidget(label);
    return box;
}

// Checkable so that the :checked rule can mark the active page. The click handler only reports the
// page to the shared state, and rebuild() sets the checked state of both buttons from there.
QPushButton *segmentButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(button,
                       u"QPushButton { border: none; border-radius: 10px; padding: 8px;"
                       " color: @muted; font-size: @fs(14); background: transparent; }"
                       " QPushButton:checked { background: @main; color: white; font-weight: 600; }"_s);
    return button;
}

// Returns the bar with an empty row layout; the caller adds its buttons through bar->layout(). The
// rule selects by object name, which keeps the background off the buttons inside.
QFrame *segmentBar(QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(u"AttendanceTabBar"_s);
    AppTheme::setStyle(bar, u"#AttendanceTabBar { background: @page; border-radius: 12px; }"_s);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    return bar;
}

// Has no layout yet; the caller installs one. The name selector matters because the labels on the
// card are QFrames too and would get a border of their own from a plain QFrame rule.
QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(u"AttendanceCard"_s);
    AppTheme::setStyle(frame,
                       u"#AttendanceCard { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s);
    return frame;
}

// One colour serves twice, solid for the text and at 12% opacity for the background, so the chip
// needs no second palette value.
QLabel *chip(const QString &text, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(u"AttendanceChip"_s);
    AppTheme::setStyle(label,
                       u"QLabel { background: %1; color: %2; border-radius: 10px; padding: 3px 10px; }"_s.arg(
                           rgba(color, 0.12), color.name()));
    return label;
}

} // namespace owner_people_ui

namespace {

using namespace owner_people_ui;

// A state button: its icon (or a progress circle while its mark is sent)
// and its label; the selected one in its colour, the others grey.
class MarkTile : public QPushButton {
public:
    // The look is settled once, here: selected and busy are not updated later. A changed state
    // therefore needs a new tile, which comes with the next rebuild of the card.
    MarkTile(const owner_people::MarkButton &button, bool selected, bool busy, QWidget *parent) : QPushButton(parent)
    {
        setObjectName(u"MarkTile_"_s + button.key);
        setProperty("markKey", button.key);
        setProperty("selected", selected);
        setProperty("busy", busy);
        // The button has no text of its own, because the label is a child widget, so its name for
        // screen readers has to be set.
        setAccessibleName(button.label);
        setCursor(Qt::PointingHandCursor);
        const QColor color = tokenColor(button.colorToken);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(6);
        // The ring takes the place of the icon in the same row, so the label stays readable while
        // the mark is being sent.
        if (busy) {
            auto *ring = new ProgressRing(16, 2, this);
            ring->setObjectName(u"MarkTileBusy"_s);
            row->addWidget(ring);
        } else {
            auto *icon = new QLabel(this);
            icon->setPixmap(appIcon(button.iconKey, selected ? color : QColor::fromRgba(AppTheme::kMuted))
                                .pixmap(selected ? 19 : 18, selected ? 19 : 18));
            // The mouse passes through the icon to the button under it, so a press on the icon
            // counts as a press on the tile; the text label is treated alike.
            icon->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(icon);
        }
        auto *text = new QLabel(button.label, this);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text);
        // A selected tile differs by more than colour: the border is 2 pixels instead of 1, the
        // icon 19 instead of 18, and the text larger and bolder.
        if (selected) {
            AppTheme::setStyle(this,
                               u"QPushButton { background: %1; border: 2px solid %2; border-radius: 10px; }"_s.arg(
                                   rgba(color, 0.14), color.name()));
            AppTheme::setStyle(text, u"color: %1; font-size: @fs(14); font-weight: 600;"_s.arg(color.name()));
        } else {
            AppTheme::setStyle(this,
                               u"QPushButton { background: @page; border: 1px solid @divider;"
                               " border-radius: 10px; }"_s);
            AppTheme::setStyle(text, u"color: @muted; font-size: @fs(13);"_s);
        }
        setMinimumHeight(AppTheme::scaledPx(34));
    }
};

} // namespace

namespace owner_attendance {

// Builds the row of tiles for one person. `effectiveKey` is the state to show as selected and
// `onTap` receives the key of a tapped tile. With `markable` false the tiles are drawn the same
// but do not answer. A null `home` is allowed and means that no mark is pending.
QWidget *markButtons(OwnerHomeScreen *home, const QString &prefix, qint64 id, const QString &effectiveKey,
                     bool markable, std::function<void(const QString &)> onTap, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(u"MarkButtons"_s);
    auto *flow = new FlowLayout(box, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    const std::optional<QString> pending = home ? home->people()->pendingAttendanceKey() : std::nullopt;
    // The closing underscore separates ids that begin alike: "child_1_" is not the start of
    // "child_12_" plus a state, so the pending mark of child 12 does not block child 1.
    const QString own = prefix + QString::number(id) + u'_';
    // The prefix also selects the set of states; whatever is not "child_" gets the employee
    // buttons.
    const QList<owner_people::MarkButton> &buttons =
        prefix == u"child_" ? owner_people::childMarkButtons() : owner_people::employeeMarkButtons();
    const QPointer<OwnerHomeScreen> guard(home);
    for (const owner_people::MarkButton &button : buttons) {
        // Comparing an empty optional with a string gives false, so without a pending mark no tile
        // is busy. With one, the tile whose full key matches shows the ring.
        auto *tile = new MarkTile(button, button.key == effectiveKey, pending == own + button.key, box);
        const QString key = button.key;
        // The key is copied into the callback, as the callback runs long after the loop. `box` as
        // context ends the connection when the row of tiles is deleted.
        QObject::connect(tile, &QPushButton::clicked, box, [markable, guard, own, onTap, key] {
            // A child the owner may not mark, and a person whose mark is on
            // its way, take no taps. The mark in flight is read at the tap:
            // the row may still be the one drawn while it was sent.
            const std::optional<QString> inFlight = guard ? guard->people()->pendingAttendanceKey() : std::nullopt;
            if (markable && !(inFlight && inFlight->startsWith(own)) && onTap)
                onTap(key);
        });
        flow->addWidget(tile);
    }
    return box;
}

// The arguments are taken by value on purpose of lifetime: setting the pending key leads to a
// rebuild that deletes the tapped card, and the coroutine must not depend on anything that card
// owned. Home and owner are tested again after the waits, since either can be destroyed meanwhile.
QCoro::Task<> updateChildAttendance(QPointer<OwnerHomeScreen> home, Child child, QString status)
{
    // Asked here as well as at the tile, so a caller that does not go through markButtons() cannot
    // send a mark for such a child.
    if (!home || !child.canMarkAttendance)
        co_return;
    QPointer<OwnerProvider> owner(home->owner());
    if (!owner)
        co_return;
    // The form has to match what markButtons() and childCardFor() build: prefix, id, underscore,
    // state. From here until the key is cleared the card shows this state and takes no further
    // taps.
    home->people()->setPendingAttendanceKey(u"child_"_s + QString::number(child.id) + u'_' + status);
    // Puts the new state into the provider's data before the server has answered; the reloads
    // below replace it with the stored one, whether the mark was accepted or not.
    owner->applyChildAttendancePreview(child.id, child.withDayAttendance(status));
    // The date is the local day of the app's clock in the form yyyy-MM-dd, so the mark applies to
    // today.
    const QJsonObject body{{u"status"_s, status},
                           {u"date"_s, Clock::instance().now().date().toString(u"yyyy-MM-dd"_s)}};
    std::optional<QString> failure;
    // C++ does not allow co_await inside a catch handler. The handler just keeps the message in
    // `failure`, and the reload that follows an exception is awaited after the try block.
    try {
        const OwnerProvider::Reply reply = co_await owner->ownerUpdateChildAttendance(child.id, body);
        if (!home || !owner)
            co_return;
        // Just a JSON true under "success" counts; a missing key, another type or an empty reply
        // goes to the refusal branch.
        if (reply && reply->value(u"success"_s) == QJsonValue(true)) {
            // QCoro tasks start when they are created, so both requests are under way before the
            // first co_await. Awaiting each call directly would run them one after the other.
            QCoro::Task<> children = owner->loadChildren(std::nullopt, false);
            QCoro::Task<> dashboard = owner->loadDashboard();
            co_await children;
            co_await dashboard;
            if (!home)
                co_return;
            UiBridge::snack(u"נוכחות עודכנה בהצלחה"_s, SnackKind::info, std::chrono::seconds(2));
        } else {
            // The reload comes before the message, so the card is back at the stored state when
            // the user reads that the mark failed.
            co_await owner->loadChildren(std::nullopt, false);
            if (!home || !owner)
                co_return;
            UiBridge::snack(owner->error().value_or(u"שגיאה בעדכון נוכחות"_s));
        }
    } catch (...) {
        failure = friendlyErrorMessage(std::current_exception());
    }
    // Same order after an exception: first the stored data, then the text. The home is tested
    // again because the reload is one more wait.
    if (failure && home && owner) {
        co_await owner->loadChildren(std::nullopt, false);
        if (home)
            UiBridge::snack(u"שגיאה בעדכון נוכחות: "_s + *failure);
    }
    // Cleared after the reload. Until then the card takes its state from the key, so it goes from
    // the tapped state straight to the loaded one without showing the old state in between.
    if (home)
        home->people()->setPendingAttendanceKey(std::nullopt);
}

// Follows the same steps as the update of a child, with two differences: no permission is asked of
// the employee, and the body depends on the state, because a mark can carry a clock time.
QCoro::Task<> updateEmployeeAttendance(QPointer<OwnerHomeScreen> home, Employee employee, QString key)
{
    if (!home)
        co_return;
    QPointer<OwnerProvider> owner(home->owner());
    // The clock is read once and the same time goes into the body and the preview, so the card
    // cannot show another second than the one sent.
    const QDateTime now = Clock::instance().now();
    const QString time = now.time().toString(u"HH:mm:ss"_s);
    // An empty optional means that there is nothing to send for this key. The function then
    // returns before the pending key is set, so no tile is left busy.
    const std::optional<QJsonObject> body =
        owner_people::employeeMarkBody(key, now.date().toString(u"yyyy-MM-dd"_s), time);
    if (!owner || !body)
        co_return;
    home->people()->setPendingAttendanceKey(u"employee_"_s + QString::number(employee.id) + u'_' + key);
    owner->applyEmployeeAttendancePreview(employee.id, owner_people::patchEmployee(employee, key, time));
    std::optional<QString> failure;
    try {
        const OwnerProvider::Reply reply = co_await owner->updateEmployeeAttendance(employee.id, *body);
        if (!home || !owner)
            co_return;
        if (reply && reply->value(u"success"_s) == QJsonValue(true)) {
            // Both reloads run at the same time, as for children; the success text waits for both,
            // so the list and the dashboard agree with it.
            QCoro::Task<> staff = owner->loadEmployees(std::nullopt, false);
            QCoro::Task<> dashboard = owner->loadDashboard();
            co_await staff;
            co_await dashboard;
            if (!home)
                co_return;
            UiBridge::snack(u"נוכחות עובד עודכנה בהצלחה"_s, SnackKind::info, std::chrono::seconds(2));
        } else {
            // The reload drops the preview; a text of its own is its own failure.
            co_await owner->loadEmployees(std::nullopt, false);
            if (!home || !owner)
                co_return;
            // The provider's error text is shown if there is one. Otherwise the server answered
            // without confirming, and a general text says so for 4 seconds instead of the 2 of a
            // success.
            if (owner->error())
                UiBridge::snack(*owner->error());
            else
                UiBridge::snack(u"עדכון נוכחות לא אושר מהשרת"_s, SnackKind::info, std::chrono::seconds(4));
        }
    } catch (...) {
        failure = friendlyErrorMessage(std::current_exception());
    }
    if (failure && home && owner) {
        co_await owner->loadEmployees(std::nullopt, false);
        if (home)
            UiBridge::snack(u"שגיאה בעדכון נוכחות: "_s + *failure);
    }
    // Ends the pending state after the list is loaded, which also lets the tiles of this employee
    // take taps again.
    if (home)
        home->people()->setPendingAttendanceKey(std::nullopt);
}

} // namespace owner_attendance

// Builds the tab bar and both pages, connects the two sources of change and draws once. A null
// home gives a view that stays empty: nothing is connected and rebuild() returns early.
OwnerAttendanceView::OwnerAttendanceView(OwnerHomeScreen *home, int horizontalMargin, int verticalMargin,
                                         QWidget *parent)
    : QWidget(parent),
      m_home(home)
{
    setObjectName(u"OwnerAttendanceView"_s);
    // Created before anything else because rebuild() uses it. The second function tells whether
    // the owner is in the middle of loading everything, when a run of changes would otherwise
    // redraw the lists again and again.
    m_rebuilds = new DeferredRebuild(
        this, [this] { rebuild(); }, [this] { return m_home && m_home->owner() && m_home->owner()->isLoadingAll(); });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::s);

    QFrame *bar = owner_people_ui::segmentBar(this);
    // Index 0 is children and 1 is staff throughout: in these labels, in m_tabs, in the order of
    // the stacked pages and in the page number of the shared state.
    const QString labels[2] = {u"ילדים"_s, u"עובדים"_s};
    for (int i = 0; i < 2; ++i) {
        m_tabs[i] = owner_people_ui::segmentButton(labels[i],
                                                   i == 0 ? u"AttendanceTabChildren"_s : u"AttendanceTabStaff"_s, bar);
        bar->layout()->addWidget(m_tabs[i]);
        // The click does not switch the page itself. It changes the state, and the signal from
        // there brings rebuild(), so another view of the same state follows too.
        connect(m_tabs[i], &QPushButton::clicked, this, [this, i] {
            if (m_home)
                m_home->people()->setAttendancePage(i);
        });
    }
    auto *barHolder = new QWidget(this);
    auto *holderRow = new QVBoxLayout(barHolder);
    holderRow->setContentsMargins(horizontalMargin, verticalMargin, horizontalMargin, 0);
    holderRow->addWidget(bar);
    column->addWidget(barHolder);

    // The stack has to exist before the two build functions run, since they take it as the parent
    // of their pages.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(u"AttendancePages"_s);
    m_pages->addWidget(buildChildrenPage());
    m_pages->addWidget(buildStaffPage());
    column->addWidget(m_pages, 1);

    if (home) {
        // Using `this` as context ends both connections with the view, so a change that comes
        // later does not reach a deleted object.
        connect(home->people(), &OwnerPeopleState::changed, this, [this] { scheduleRebuild(); });
        if (home->owner())
            connect(home->owner(), &OwnerProvider::changed, this, [this] { scheduleRebuild(); });
    }
    rebuild();
}

// Creates the fixed parts of the page: note, filter chip, search field and an empty list. The rows
// come from rebuildChildren(), so the widgets kept in members here are what it fills and shows or
// hides.
QWidget *OwnerAttendanceView::buildChildrenPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(u"AttendanceChildrenPage"_s);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, 0);
    column->setSpacing(AppTheme::Space::s);
    column->addWidget(owner_people_ui::note(
        u"נוכחות ילדים — אריחים כמו באתר: בחרו מצב לכל ילד. הרשימה נפרדת מנוכחות העובדים."_s, page));

    // The row is a widget rather than a bare layout so that rebuildChildren() can hide chip and
    // stretch together when no filter is set.
    m_filterRow = new QWidget(page);
    auto *filterLine = new QHBoxLayout(m_filterRow);
    filterLine->setContentsMargins(0, 0, 0, 0);
    m_filterChip = new QPushButton(m_filterRow);
    m_filterChip->setObjectName(u"AttendanceFilterChip"_s);
    m_filterChip->setIcon(appIcon(u"close"_s, QColor::fromRgba(AppTheme::kMain)));
    setDirection(m_filterChip, Direction::digits);
    m_filterChip->setCursor(Qt::PointingHandCursor);
    m_filterChip->setToolTip(u"הסרת סינון"_s);
    AppTheme::setStyle(m_filterChip,
                       u"QPushButton { background: @offlineTint; color: @text; border: 1px solid @main;"
                       " border-radius: 14px; padding: 4px 12px; font-size: @fs(13); }"_s);
    // A tap on the chip removes the filter; the change of state then hides the row and lists the
    // children without it.
    connect(m_filterChip, &QPushButton::clicked, this, [this] {
        if (m_home)
            m_home->people()->setAttendanceFilter(std::nullopt);
    });
    filterLine->addWidget(m_filterChip);
    filterLine->addStretch();
    column->addWidget(m_filterRow);

    m_childSearch = owner_people_ui::searchField(u"ChildrenAttendanceSearch"_s, u"חיפוש בנוכחות ילדים..."_s, page);
    // Typing goes to the shared state, and the list follows through its changed signal. When
    // rebuild() comes back to this field, the texts are equal and it leaves the field alone.
    connect(m_childSearch, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_home)
            m_home->people()->setChildrenAttendanceSearch(text);
    });
    column->addWidget(m_childSearch);

    // scrollingList() hands the layout for the rows back through m_childList, so it has to run
    // before OnDemandRows is given that layout.
    QScrollArea *scroll = page_parts::scrollingList(u"ChildrenAttendanceList"_s, 900, &m_childList);
    scroll->setParent(page);
    m_childRows = new OnDemandRows(scroll, m_childList);
    // The page's own margins hold the list too; its end scrolls clear of the
    // window's floating buttons.
    scroll->widget()->layout()->setContentsMargins(0, AppTheme::Space::xs, 0, FloatingButtonArea::kListRoom);
    column->addWidget(scroll, 1);
    page_parts::onRefreshKey(page, [this] {
        if (m_home && m_home->owner())
            m_home->owner()->loadChildren();
    });
    return page;
}

// The counterpart of the children's page without a filter row, since the attendance filter applies
// to children; search text and refresh go to the employees' side of state and provider.
QWidget *OwnerAttendanceView::buildStaffPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(u"AttendanceStaffPage"_s);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, 0);
    column->setSpacing(AppTheme::Space::s);
    column->addWidget(
        owner_people_ui::note(u"נוכחות עובדים — מצב נפרד מהילדים. סימון «בעבודה» מזין שעת כניסה להיום."_s, page));
    m_staffSearch = owner_people_ui::searchField(u"EmployeesAttendanceSearch"_s, u"חיפוש בנוכחות עובדים..."_s, page);
    connect(m_staffSearch, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_home)
            m_home->people()->setEmployeesAttendanceSearch(text);
    });
    column->addWidget(m_staffSearch);
    QScrollArea *scroll = page_parts::scrollingList(u"EmployeesAttendanceList"_s, 900, &m_staffList);
    scroll->setParent(page);
    m_staffRows = new OnDemandRows(scroll, m_staffList);
    // The page's own margins hold the list too; its end scrolls clear of the
    // window's floating buttons.
    scroll->widget()->layout()->setContentsMargins(0, AppTheme::Space::xs, 0, FloatingButtonArea::kListRoom);
    column->addWidget(scroll, 1);
    page_parts::onRefreshKey(page, [this] {
        if (m_home && m_home->owner())
            m_home->owner()->loadEmployees();
    });
    return page;
}

// A number other than 0 or 1 gives null instead of reading past the two-element array.
QPushButton *OwnerAttendanceView::tabButton(int page) const
{
    return page == 0 || page == 1 ? m_tabs[page] : nullptr;
}

// Signals come here and not to rebuild() itself, so that DeferredRebuild decides when the redraw
// takes place.
void OwnerAttendanceView::scheduleRebuild()
{
    m_rebuilds->request();
}

// Redraws both pages, also the hidden one, so switching tabs shows current rows. It reads the
// state and the provider and writes to neither, which keeps it from setting off another rebuild.
void OwnerAttendanceView::rebuild()
{
    // Reported first, before the early return, so the request counts as served even when the home
    // is gone.
    m_rebuilds->done();
    if (!m_home)
        return;
    ++m_rebuildCount;
    const OwnerPeopleState *state = m_home->people();
    // Whatever is not 1 counts as the children's page, so the index handed to the stack is 0 or 1.
    const int page = state->attendancePage() == 1 ? 1 : 0;
    m_pages->setCurrentIndex(page);
    m_tabs[0]->setChecked(page == 0);
    m_tabs[1]->setChecked(page == 1);
    // The other view of the same state may have typed; follow it quietly.
    if (m_childSearch->text() != state->childrenAttendanceSearch()) {
        // Without the blocker setText() would emit textChanged and write the text back to the
        // state. The comparison before it matters too: setText() moves the cursor to the end,
        // which would disturb someone typing in the middle.
        const QSignalBlocker blocker(m_childSearch);
        m_childSearch->setText(state->childrenAttendanceSearch());
    }
    if (m_staffSearch->text() != state->employeesAttendanceSearch()) {
        const QSignalBlocker blocker(m_staffSearch);
        m_staffSearch->setText(state->employeesAttendanceSearch());
    }
    rebuildChildren();
    rebuildStaff();
}

// Filters by search text and attendance filter together, then clears the list and fills it again.
// The provider may be null, which counts as having no children.
void OwnerAttendanceView::rebuildChildren()
{
    const OwnerPeopleState *state = m_home->people();
    const QList<Child> all = m_home->owner() ? m_home->owner()->children() : QList<Child>();
    const QList<Child> listed =
        owner_people::listedChildren(all, state->childrenAttendanceSearch(), state->attendanceFilter());
    m_filterRow->setVisible(state->attendanceFilter().has_value());
    // The number in brackets is the count after both search and filter, so it equals the rows
    // below: three matches show "(3)".
    if (state->attendanceFilter())
        m_filterChip->setText(u"סינון: "_s + owner_people::attendanceFilterLabel(*state->attendanceFilter()) + u" ("_s
                              + QString::number(listed.size()) + u')');
    page_parts::clearLayout(m_childList);
    QWidget *host = m_childList->parentWidget();
    // Tells an empty daycare from a search without result. With rows to show, the function leaves
    // through fill(), so the stretch at the end serves just the two texts. The callback holds its
    // own copy of the list, because cards may be built after this function has returned.
    if (all.isEmpty())
        m_childList->addWidget(owner_people_ui::emptyText(u"אין ילדים"_s, host));
    else if (listed.isEmpty())
        m_childList->addWidget(owner_people_ui::emptyText(u"אין תוצאות לחיפוש"_s, host));
    else
        return m_childRows->fill(int(listed.size()), [this, listed](int index, QWidget *parent) {
            return childCardFor(listed.at(index), parent);
        });
    m_childList->addStretch();
}

// Filters the employees by search text alone; otherwise it works as for children, including the
// return through fill() when there are rows.
void OwnerAttendanceView::rebuildStaff()
{
    const OwnerPeopleState *state = m_home->people();
    const QList<Employee> all = m_home->owner() ? m_home->owner()->employees() : QList<Employee>();
    const QList<Employee> listed = owner_people::filterEmployees(all, state->employeesAttendanceSearch());
    page_parts::clearLayout(m_staffList);
    QWidget *host = m_staffList->parentWidget();
    if (all.isEmpty())
        m_staffList->addWidget(owner_people_ui::emptyText(u"אין עובדים"_s, host));
    else if (listed.isEmpty())
        m_staffList->addWidget(owner_people_ui::emptyText(u"אין תוצאות לחיפוש"_s, host));
    else
        return m_staffRows->fill(int(listed.size()), [this, listed](int index, QWidget *parent) {
            return employeeCardFor(listed.at(index), parent);
        });
    m_staffList->addStretch();
}

// Builds the card for one child from the state in effect: a pending mark of this child wins over
// the stored status. The avatar, the chip and the selected tile take that one key, so they change
// together.
QWidget *OwnerAttendanceView::childCardFor(const Child &child, QWidget *parent)
{
    const std::optional<QString> pending = m_home->people()->pendingAttendanceKey();
    const QString own = u"child_"_s + QString::number(child.id) + u'_';
    // For child 12 `own` is "child_12_", 9 characters long, and mid(9) leaves the state. A pending
    // mark of someone else does not start with it, so the stored status is used.
    const QString key = pending && pending->startsWith(own) ? pending->mid(own.size())
                                                            : owner_people::childUiKey(child.attendanceStatus);
    const AttendanceStatusInfo &palette = AttendanceStatusPalette::forStatus(key);
    auto *card = owner_people_ui::card(parent);
    // childCard() finds the card again by this property.
    card->setProperty("childId", child.id);
    card->setProperty("effectiveKey", key);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);
    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::Space::m);
    row->addWidget(new PersonAvatar(child.fullName(), child.profilePhotoUrl.value_or(QString()), 22, card,
                                    palette.background, palette.foreground));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *name = new QLabel(child.fullName(), card);
    name->setObjectName(u"AttendanceName"_s);
    AppTheme::setStyle(name, u"color: @text; font-size: @fs(15); font-weight: bold;"_s);
    auto *cls = new QLabel(child.className.value_or(QString()), card);
    cls->setObjectName(u"AttendanceSubtitle"_s);
    AppTheme::setStyle(cls, u"color: @secondaryText; font-size: @fs(12);"_s);
    texts->addWidget(name);
    texts->addWidget(cls);
    row->addLayout(texts, 1);
    row->addWidget(owner_people_ui::chip(owner_people::statusLabel(key), palette.foreground, card));
    column->addLayout(row);
    // The callback holds the home by QPointer and the child by value, as both the reference
    // `child` and this view may be gone when a tile is tapped or the update is still running.
    const QPointer<OwnerHomeScreen> home(m_home);
    column->addWidget(owner_attendance::markButtons(
        m_home, u"child_"_s, child.id, key, child.canMarkAttendance,
        [home, child](const QString &status) { owner_attendance::updateChildAttendance(home, child, status); }, card));
    return card;
}

// Built like the card of a child, with a line for clock times in place of the class and tiles that
// take taps for any employee.
QWidget *OwnerAttendanceView::employeeCardFor(const Employee &employee, QWidget *parent)
{
    const std::optional<QString> pending = m_home->people()->pendingAttendanceKey();
    const QString own = u"employee_"_s + QString::number(employee.id) + u'_';
    const QString key = pending && pending->startsWith(own) ? pending->mid(own.size())
                                                            : owner_people::employeeButtonKey(employee.todayStatus);
    // An employee without a state has an empty key; the palette is not asked for it, and the
    // avatar and the chip get neutral colours.
    const QColor color = key.isEmpty() ? QColor::fromRgba(AppTheme::kPlaceholderText)
                                       : AttendanceStatusPalette::forStatus(key).foreground;
    const QColor tint = key.isEmpty() ? QColor::fromRgba(AppTheme::kPageBackground)
                                      : AttendanceStatusPalette::forStatus(key).background;
    auto *card = owner_people_ui::card(parent);
    card->setProperty("employeeId", employee.id);
    card->setProperty("effectiveKey", key);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::s);
    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::Space::m);
    row->addWidget(
        new PersonAvatar(employee.fullName(), employee.profilePhotoUrl.value_or(QString()), 22, card, tint, color));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *name = new QLabel(employee.fullName(), card);
    name->setObjectName(u"AttendanceName"_s);
    AppTheme::setStyle(name, u"color: @text; font-size: @fs(15); font-weight: bold;"_s);
    texts->addWidget(name);
    // The line depends on the entry time. An exit time is added to it when there is one, but an
    // exit without an entry shows no line at all.
    const QString in = employee.clockIn.value_or(QString());
    if (!in.isEmpty()) {
        QString line = u"כניסה: "_s + in;
        const QString out = employee.clockOut.value_or(QString());
        if (!out.isEmpty())
            line += u" | יציאה: "_s + out;
        auto *clock = new QLabel(line, card);
        clock->setObjectName(u"AttendanceClockLine"_s);
        AppTheme::setStyle(clock, u"color: @secondaryText; font-size: @fs(12);"_s);
        texts->addWidget(clock);
    }
    row->addLayout(texts, 1);
    row->addWidget(owner_people_ui::chip(owner_people::todayAttendanceLabel(employee.todayStatus), color, card));
    column->addLayout(row);
    const QPointer<OwnerHomeScreen> home(m_home);
    // The prefix must be the one used in `own` above and in updateEmployeeAttendance(), or the
    // busy ring and the tap lock would miss the pending mark.
    column->addWidget(owner_attendance::markButtons(
        m_home, u"employee_"_s, employee.id, key, true,
        [home, employee](const QString &state) { owner_attendance::updateEmployeeAttendance(home, employee, state); },
        card));
    return card;
}

QWidget *OwnerAttendanceView::childCard(qint64 id) const
{
    // The cards of the list as built last (those of an earlier build are on their way out).
    for (int i = 0; i < m_childList->count(); ++i)
        if (QWidget *card = m_childList->itemAt(i)->widget(); card && card->property("childId").toLongLong() == id)
            return card;
    // Reached when the id is not in the current list, for example because the search hides that
    // child. A stretch in the layout has no widget and is passed over.
    return nullptr;
}

// Searches the widgets that stand in the staff layout now, by the employeeId that
// employeeCardFor() sets; callers have to expect null.
QWidget *OwnerAttendanceView::employeeCard(qint64 id) const
{
    for (int i = 0; i < m_staffList->count(); ++i)
        if (QWidget *card = m_staffList->itemAt(i)->widget(); card && card->property("employeeId").toLongLong() == id)
            return card;
    return nullptr;
}

} // namespace nuvela
