/*
 * Builds a bottom sheet that marks several children in or out in one run. The constructor lays out
 * fixed widgets once, then starts the child fetch. Every change of direction, selection, loading
 * or saving state is stored in a member first and then shown by one redraw, so the widgets hold no
 * state of their own. Submitting is a coroutine that can outlive the sheet: it checks a guarded
 * pointer after its waits, sends the marks one by one and stops at the first failure. What follows
 * a failure is either a message or the location recovery sheet.
 */
#include "screens/employee/attendance/mark_attendance_sheet.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/employee/children/staff_children_views.h"
#include "screens/employee/home/staff_home_tiles.h"
#include "services/api_service.h"
#include "services/attendance/attendance_gps.h"
#include "services/attendance/attendance_marked_tick.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "widgets/attendance/gps_failure_recovery_sheet.h"
#include "widgets/base/custom_button.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QPixmap boxIcon(bool ticked)
{
    return appIcon(ticked ? u"checkbox_checked"_s : u"checkbox"_s,
                   QColor::fromRgb(ticked ? AppTheme::kMain : AppTheme::kMuted))
        .pixmap(24, 24);
}

// A row of the list or the select-all row: the box icon, then the text.
QPushButton *tickRow(const QString &name, bool ticked, const QString &text, QLabel **iconOut = nullptr,
                     QLabel **trailingOut = nullptr)
{
    // The button gets a layout of labels instead of its own text, because it needs an icon, a
    // stretching name and a trailing text. Its own text stays empty, so screen readers depend on
    // the accessible name that render() sets.
    auto *row = new QPushButton;
    row->setObjectName(name);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(48);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(AppTheme::Space::m, 0, AppTheme::Space::m, 0);
    layout->setSpacing(AppTheme::Space::m);
    auto *icon = new QLabel(row);
    icon->setPixmap(boxIcon(ticked));
    auto *label = new QLabel(text, row);
    AppTheme::setStyle(label, u"color: @text; font-weight: 500; font-size: @fs(15); background: transparent;"_s);
    layout->addWidget(icon);
    layout->addWidget(label, 1);
    auto *trailing = new QLabel(row);
    AppTheme::setStyle(trailing, u"color: @secondaryText; font-size: @fs(13); background: transparent;"_s);
    layout->addWidget(trailing);
    // The labels cover most of the button. Letting the mouse pass through them makes a tap on the
    // icon or the name reach the button.
    for (QLabel *part : {icon, label, trailing})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (iconOut)
        *iconOut = icon;
    if (trailingOut)
        *trailingOut = trailing;
    return row;
}

} // namespace

MarkAttendanceSheet::MarkAttendanceSheet(AuthProvider *auth, QWidget *parent) : BottomSheet(0.85, parent), m_auth(auth)
{
    setObjectName(u"MarkAttendanceSheet"_s);
    setContentFills(true);
    nuvela::setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(panel(), u"סימון נוכחות מהיר"_s);
    QWidget *host = panel();

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(u"סימון נוכחות מהיר"_s, host);
    title->setProperty("textStyle", u"titleLarge"_s);
    AppTheme::setStyle(title, u"font-weight: bold;"_s);
    titleRow->addWidget(title, 1);
    QToolButton *close = page_parts::closeButton(host, u"MarkAttendanceClose"_s);
    connect(close, &QToolButton::clicked, this, [this] { finish(); });
    titleRow->addWidget(close);
    content()->addLayout(titleRow);

    // Stays empty here and keeps the place of the direction toggles above the select-all row;
    // render() fills it.
    m_toggles = new QVBoxLayout;
    content()->addLayout(m_toggles);

    auto *selectAll = tickRow(u"MarkSelectAll"_s, false, u"בחר הכל"_s, &m_selectAllIcon, &m_counter);
    AppTheme::setStyle(selectAll, u"QPushButton { background: @page; border: none; border-radius: 10px; }"_s);
    m_counter->setObjectName(u"MarkSelectedCounter"_s);
    connect(selectAll, &QPushButton::clicked, this, &MarkAttendanceSheet::toggleAll);
    m_selectAll = selectAll;
    content()->addWidget(selectAll);

    m_listStack = new QStackedWidget(host);
    m_listStack->addWidget(page_parts::loadingView(u"טוען רשימת ילדים"_s));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"MarkAttendanceList"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *rowsHost = new QWidget;
    m_rows = new QVBoxLayout(rowsHost);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(AppTheme::Space::xs);
    scroll->setWidget(rowsHost);
    m_listStack->addWidget(scroll);
    content()->addWidget(m_listStack, 1);

    m_markButton = new CustomButton(u"רשום נוכחות"_s, host);
    m_markButton->setObjectName(u"MarkAttendanceSubmit"_s);
    connect(m_markButton, &QPushButton::clicked, this, [this] { markSelected(); });
    content()->addWidget(m_markButton);
    // The first redraw needs every widget above to exist, as it uses them without null checks. It
    // shows the loading page, since m_loading starts as true. The task of loadChildren() is not
    // kept, and the coroutine runs on without it.
    render();
    loadChildren();
}

QCoro::Task<> MarkAttendanceSheet::show(QWidget *context, AuthProvider *auth)
{
    co_await BottomSheet::open(context, new MarkAttendanceSheet(auth), u"/employee/mark-attendance"_s);
}

void MarkAttendanceSheet::setDirection(const QString &direction)
{
    m_direction = direction;
    render();
}

void MarkAttendanceSheet::toggleChild(qint64 id)
{
    m_selection.toggle(id);
    render();
}

void MarkAttendanceSheet::toggleAll()
{
    QList<qint64> listed;
    for (const Child &child : std::as_const(m_children))
        listed.append(child.id);
    m_selection.toggleAll(listed);
    render();
}

QCoro::Task<> MarkAttendanceSheet::loadChildren()
{
    // The sheet may be closed during the fetch, so no member is touched until this pointer has
    // been checked. An empty list still ends the loading state and leaves a list without rows,
    // unlike a missing one.
    QPointer<MarkAttendanceSheet> self(this);
    const std::optional<QList<Child>> children = co_await staff_views::fetchAllChildren(m_auth);
    if (!self || !children)
        co_return; // without a session the spinner stays
    m_children = *children;
    m_loading = false;
    render();
}

QCoro::Task<> MarkAttendanceSheet::markSelected()
{
    QPointer<MarkAttendanceSheet> self(this);
    QPointer<AuthProvider> auth(m_auth);
    if (m_selection.isEmpty() || m_saving || !auth || !auth->token())
        co_return;
    const QString token = *auth->token();
    // Set before the first wait, so that a second tap during the run leaves at the check above.
    m_saving = true;
    render();
    // Fetched while the sheet surely exists and held as a shared pointer, so the loop can go on
    // sending after the sheet is closed.
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    // Taken once before the waits: a run that passes midnight gives each mark the same date.
    const QString today = Clock::instance().now().date().toString(u"yyyy-MM-dd"_s);
    // The fix is optional. Without one the marks are still sent, with empty coordinates and
    // accuracy, and the backend decides whether to refuse them.
    const std::optional<AttendanceGpsFix> fix = co_await tryGetAttendanceGpsRobust();
    // Any direction other than "in" is sent as a check-out.
    const QString action = m_direction == u"in"_s ? u"check_in"_s : u"check_out"_s;
    // The marks go one after the other, in the order the children were chosen.
    const QList<qint64> ids = self ? m_selection.ids() : QList<qint64>();
    // Holds the ids whose call returned without an exception. With 4, 9 and 7 chosen and a refusal
    // at 9, it ends as just 4, and 7 is not sent.
    QList<qint64> marked;
    // C++ forbids co_await inside a catch block, so the exception is stored and dealt with after
    // the loop.
    std::exception_ptr failure;
    for (qint64 id : ids) {
        try {
            co_await api->markAttendance(token, action, id, u"child"_s, fix ? std::optional(fix->lat) : std::nullopt,
                                         fix ? std::optional(fix->lng) : std::nullopt,
                                         fix ? fix->accuracy : std::nullopt, today);
            marked.append(id);
        } catch (...) {
            failure = std::current_exception();
            break;
        }
    }
    if (!failure) {
        if (self)
            finish();
        // Needs no sheet: closing it during the loop does not undo the marks, so the message and
        // the signal still go out.
        UiBridge::snack(staff_children::markedCountMessage(int(ids.size())), SnackKind::success);
        AttendanceMarkedTick::signalAttendanceMarked();
        co_return;
    }
    // The children marked before the failure are saved: they leave the
    // selection, so that a second tap does not mark them again, and the
    // dashboard hears of them.
    if (!marked.isEmpty())
        AttendanceMarkedTick::signalAttendanceMarked();
    if (!self)
        co_return;
    m_selection.remove(marked);
    // Filled inside the catch block and used after it, again because the recovery sheet must be
    // awaited outside.
    std::optional<GpsRecoveryRequest> recovery;
    try {
        std::rethrow_exception(failure);
    } catch (const NuvelaApiException &e) {
        // The emptiness check protects constFirst(), as rows can still be toggled while the marks
        // are being sent. In the example above 9 and 7 are left, so 9 is the child handed over.
        // Other errors leave the request empty and end in a plain message.
        if (staff_children::isGpsFailureCode(e.code) && !m_selection.isEmpty())
            recovery = staff_views::childMarkRecovery(auth, action, e.message() + u"\n\n"_s + kOneChildNotice, e.code,
                                                      m_selection.ids().constFirst());
    } catch (...) {
    }
    if (!recovery) {
        UiBridge::snack(friendlyErrorMessage(failure), SnackKind::failure);
    } else if (co_await showGpsFailureRecoverySheet(this, std::move(*recovery))) {
        // A true result ends the whole run, even with children left in the selection. The notice
        // added to the message has told the user that the recovery takes one child.
        AttendanceMarkedTick::signalAttendanceMarked();
        if (self)
            finish();
        co_return;
    }
    if (!self)
        co_return;
    // Reached after a plain message or a recovery that returned false. The sheet stays open with
    // the unmarked children still chosen, ready for another try.
    m_saving = false;
    render();
}

void MarkAttendanceSheet::render()
{
    // The toggles take their selected state in the constructor, so they are made anew on each
    // redraw.
    page_parts::clearLayout(m_toggles);
    auto *toggles = new QWidget;
    auto *toggleRow = new QHBoxLayout(toggles);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->setSpacing(AppTheme::Space::m);
    auto *in =
        new ActionToggle(u"כניסה"_s, appIcon(u"login"_s), m_direction == u"in"_s, [this] { setDirection(u"in"_s); });
    in->setObjectName(u"MarkDirectionIn"_s);
    auto *out =
        new ActionToggle(u"יציאה"_s, appIcon(u"logout"_s), m_direction == u"out"_s, [this] { setDirection(u"out"_s); });
    out->setObjectName(u"MarkDirectionOut"_s);
    toggleRow->addWidget(in, 1);
    toggleRow->addWidget(out, 1);
    m_toggles->addWidget(toggles);

    QList<qint64> listed;
    for (const Child &child : std::as_const(m_children))
        listed.append(child.id);
    const bool all = m_selection.coversAll(listed);
    m_selectAllIcon->setPixmap(boxIcon(all));
    m_selectAll->setAccessibleName(all ? u"נקה בחירת כל הילדים"_s : u"בחר את כל הילדים"_s);
    m_counter->setText(QString::number(m_selection.size()) + u" נבחרו"_s);

    // The pages follow the order in which the constructor added them: 0 is the loading view, 1 the
    // list.
    m_listStack->setCurrentIndex(m_loading ? 0 : 1);
    // The rows are made once and restyled, so that the list keeps its
    // scroll position.
    if (m_rows->count() == 0) {
        for (const Child &child : std::as_const(m_children)) {
            QLabel *icon = nullptr;
            QPushButton *row = tickRow(u"MarkChildRow"_s, false, child.fullName(), &icon);
            row->setProperty("childId", child.id);
            icon->setObjectName(u"MarkChildRowIcon"_s);
            // Copied so that the click handler holds the id itself and no reference into the list.
            const qint64 id = child.id;
            connect(row, &QPushButton::clicked, this, [this, id] { toggleChild(id); });
            m_rows->addWidget(row);
        }
        // The stretch must wait for real rows. Added while the list is still empty, it would make
        // the count 1, and the rows would not be built once the children arrive.
        if (!m_children.isEmpty())
            m_rows->addStretch();
    }
    QColor tint = QColor::fromRgb(AppTheme::kChipSelected);
    tint.setAlphaF(0.2);
    // Row i belongs to child i, because both follow the order of m_children. With three children
    // the layout has four items; the last is the stretch, which has no widget and is skipped.
    for (int i = 0; i < m_rows->count(); ++i) {
        auto *row = qobject_cast<QPushButton *>(m_rows->itemAt(i)->widget());
        if (!row)
            continue;
        const bool chosen = m_selection.contains(row->property("childId").toLongLong());
        const QString name = m_children.value(i).fullName();
        row->setAccessibleName(name + u", "_s + (chosen ? u"נבחר"_s : u"לא נבחר"_s) + u", הקש לשינוי בחירה"_s);
        // The chosen colour needs the form with alpha, since the plain name() would drop the 0.2
        // and paint the row in full colour.
        AppTheme::setStyle(row,
                           u"QPushButton { background: %1; border: none; border-radius: 10px; }"_s.arg(
                               chosen ? tint.name(QColor::HexArgb) : QColor::fromRgb(AppTheme::kSurface).name()));
        row->findChild<QLabel *>(u"MarkChildRowIcon"_s)->setPixmap(boxIcon(chosen));
    }

    m_markButton->setLabel(m_saving ? u"שומר..."_s : u"רשום נוכחות"_s);
    m_markButton->setLoading(m_saving);
    // Follows the selection alone; a repeated tap during saving is stopped by the m_saving check
    // in markSelected().
    m_markButton->setDisabledFlag(m_selection.isEmpty());
}

} // namespace nuvela

#include "moc_mark_attendance_sheet.cpp"
