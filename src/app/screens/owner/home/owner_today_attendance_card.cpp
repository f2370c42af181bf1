/*
 * Shows today's attendance on the dashboard: four tappable counters, a staffing block when there
 * is staffing to show, and on demand the full lists. What can change lives in the home's
 * OwnerPeopleState: the expand button flips a flag there and loadTodayStaffing stores its result
 * there. On that state's changed signal the card compares signature() with the one it was built
 * from and, if they differ, refresh() empties the column and builds everything anew. The counts
 * come from the owner's dashboard data, which the signature does not cover, so they are read again
 * whenever refresh() runs.
 */
#include "screens/owner/home/owner_today_attendance_card.h"

#include "providers/owner_provider.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/people/owner_attendance_view.h"
#include "screens/owner/people/owner_people_state.h"
#include "services/owner/owner_people_rules.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The height of the lists shown inside the card.
constexpr int kEmbeddedHeight = 560;

// Resolves a colour token of the theme to a colour; an unknown token gives the main colour instead
// of an invalid one.
QColor todayTokenColor(const QString &token)
{
    return QColor::fromRgba(AppTheme::color(token).value_or(AppTheme::kMain));
}

// One counter: the count in a tinted circle over its label, tappable as a whole.
class Counter : public QFrame {
public:
    Counter(const QString &filter, const QString &label, qint64 count, const QString &colorToken,
            std::function<void()> onTap, QWidget *parent)
        : QFrame(parent),
          m_onTap(std::move(onTap))
    {
        // The filter is part of the object name, for example AttendanceCounter_sick; counter()
        // finds the widget by it, so both must be changed together.
        setObjectName(u"AttendanceCounter_"_s + filter);
        setProperty("count", count);
        setAccessibleName(label + u' ' + QString::number(count));
        setCursor(Qt::PointingHandCursor);
        const QColor color = todayTokenColor(colorToken);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, AppTheme::Space::xs, 0, AppTheme::Space::xs);
        column->setSpacing(AppTheme::Space::xs);
        auto *circle = new LineLabel(QString::number(count), this);
        circle->setObjectName(u"AttendanceCounterValue"_s);
        circle->setAlignment(Qt::AlignCenter);
        // Width, height and radius come from one scaled value: a size of 52 gets a radius of 26,
        // which turns the square into a circle. A separate radius would lose the shape at another
        // scale.
        const int size = AppTheme::scaledPx(52);
        circle->setFixedSize(size, size);
        // The background is the text colour at 10 %. Its channels are written out singly because
        // rgba() takes them that way, so the token has to be resolved to a colour beforehand.
        AppTheme::setStyle(circle,
                           u"QLabel { background: rgba(%1, %2, %3, 0.10); color: %4; border-radius: %5px;"
                           " font-weight: bold; font-size: %6px; }"_s.arg(color.red())
                               .arg(color.green())
                               .arg(color.blue())
                               .arg(color.name())
                               .arg(size / 2)
                               .arg(AppTheme::scaledPx(20)));
        column->addWidget(circle, 0, Qt::AlignHCenter);
        auto *text = new LineLabel(label, this);
        text->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(text, u"color: @secondaryText; font-size: @fs(13);"_s);
        column->addWidget(text);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        // Counts as a tap just when the left button is released inside the counter, so sliding off
        // cancels it. An empty closure is allowed, and the call comes last because it may change
        // the page.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// Reads one of the additional counts. No dashboard and no additional stats both give 0, so the
// counter shows 0 before the data is there, the same as for a true zero.
qint64 statOf(const std::optional<DashboardData> &data, const QString &key)
{
    if (!data || !data->additionalStats)
        return 0;
    return owner_people::lenientInt(data->additionalStats->value(key));
}

} // namespace

OwnerTodayAttendanceCard::OwnerTodayAttendanceCard(OwnerHomeScreen *home, QWidget *parent)
    : QFrame(parent),
      m_home(home)
{
    setObjectName(u"DashboardTodayAttendance"_s);
    AppTheme::setStyle(this,
                       u"#DashboardTodayAttendance { background: @surface; border: 1px solid @border;"
                       " border-radius: 16px; }"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    m_column->setSpacing(AppTheme::Space::m);
    // The embedded lists follow the state themselves; the card is built
    // again only when what it shows itself changed.
    if (home)
        connect(home->people(), &OwnerPeopleState::changed, this, [this] {
            // The state also signals changes that the card does not show. Rebuilding on those
            // would throw away the embedded lists, along with what the user has typed or scrolled
            // there.
            if (signature() != m_builtSignature)
                refresh();
        });
    refresh();
}

// A text of everything the card takes from the people state, used to tell whether a rebuild is
// due. Expanded, with a class A that has 2 of 3 staff present, it reads "1|A:2/3"; without a home
// it is empty. Anything further that the card shows from this state has to be added here, or a
// change of it will not cause a rebuild.
QString OwnerTodayAttendanceCard::signature() const
{
    if (!m_home)
        return {};
    QString out = m_home->people()->attendanceDetailExpanded() ? u"1"_s : u"0"_s;
    for (const owner_people::StaffingEntry &entry : m_home->people()->todayStaffing())
        out += u'|' + entry.className + u':' + QString::number(entry.staffPresent) + u'/'
            + QString::number(entry.required);
    return out;
}

void OwnerTodayAttendanceCard::refresh()
{
    // Recorded before building, so that a changed signal arriving during the build is compared
    // with the state now being drawn and does not start a second refresh.
    m_builtSignature = signature();
    // Everything in the column is made again below, m_expand included, so pointers to the card's
    // former contents must not be used after this.
    page_parts::clearLayout(m_column);
    OwnerPeopleState *state = m_home ? m_home->people() : nullptr;
    const bool expanded = state && state->attendanceDetailExpanded();

    auto *header = new QHBoxLayout;
    auto *title = new LineLabel(u"נוכחות היום"_s, this);
    title->setObjectName(u"TodayAttendanceTitle"_s);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(17); font-weight: bold;"_s);
    header->addWidget(title, 1);
    m_expand = new QPushButton(expanded ? u"הסתר פירוט"_s : u"צפה בהכל"_s, this);
    m_expand->setObjectName(u"TodayAttendanceExpand"_s);
    m_expand->setFlat(true);
    m_expand->setCursor(Qt::PointingHandCursor);
    m_expand->setIcon(appIcon(expanded ? u"visibility_off"_s : u"expand_more"_s, QColor::fromRgba(AppTheme::kMain)));
    AppTheme::setStyle(
        m_expand,
        u"QPushButton { color: @main; background: transparent; border: none; font-size: @fs(14); padding: 4px; }"_s);
    // The handler flips the flag and leaves the widgets alone; the new label, icon and lists come
    // from the rebuild, as the flag is the first character of the signature.
    connect(m_expand, &QPushButton::clicked, this, [this] {
        if (m_home)
            m_home->people()->setAttendanceDetailExpanded(!m_home->people()->attendanceDetailExpanded());
    });
    header->addWidget(m_expand);
    m_column->addLayout(header);

    // Empty when the home or its provider is missing or no dashboard is loaded; the counters are
    // still built then, with zeros.
    const std::optional<DashboardData> data = m_home && m_home->owner() ? m_home->owner()->dashboard() : std::nullopt;
    struct Spec {
        QString filter, label, color;
        qint64 count;
    };
    // Present and absent are fields of the dashboard data, while sick and vacation are looked up
    // by key in its additional stats. The first text of each entry serves both as the counter's
    // name and as the filter of the attendance tab.
    const Spec counters[] = {
        {u"present"_s, u"הגיעו"_s, u"dashGreen"_s, data ? data->presentToday : 0},
        {u"absent"_s, u"חסרים"_s, u"dashRed"_s, data ? data->absentToday : 0},
        {u"sick"_s, u"חולים"_s, u"dashOrange"_s, statOf(data, u"sick"_s)},
        {u"vacation"_s, u"חופשה"_s, u"dashBlue"_s, statOf(data, u"vacation"_s)},
    };
    auto *row = new QHBoxLayout;
    row->setSpacing(AppTheme::Space::s);
    // The closures below hold this guarded pointer instead of the card, since opening a tab needs
    // nothing but the home.
    const QPointer<OwnerHomeScreen> home(m_home);
    for (const Spec &spec : counters) {
        const QString filter = spec.filter;
        // The equal stretch of 1 gives the four counters the same width, whatever the length of
        // their labels.
        row->addWidget(new Counter(
                           spec.filter, spec.label, spec.count, spec.color,
                           [home, filter] {
                               if (home)
                                   home->showAttendanceTab(0, filter);
                           },
                           this),
                       1);
    }
    m_column->addLayout(row);

    // Without entries the whole block is left out, so no bare heading shows before the staffing
    // has arrived. The test of `state` also covers the home, which buildStaffingBlock uses
    // unchecked.
    if (state && !state->todayStaffing().isEmpty())
        m_column->addWidget(buildStaffingBlock());

    // The lists exist just while the card is expanded. `expanded` can be true only with a home, so
    // m_home is not null in this branch.
    if (expanded) {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        AppTheme::setStyle(line, u"color: @divider;"_s);
        m_column->addWidget(line);
        auto *hint = new WrappedLabel(u"פירוט כמו בלשונית «נוכחות» — אותה רשימה וחיפוש"_s, this);
        hint->setObjectName(u"TodayAttendanceHint"_s);
        AppTheme::setStyle(hint, u"color: @secondaryText; font-size: @fs(12);"_s);
        m_column->addWidget(hint);
        auto *frame = new QFrame(this);
        frame->setObjectName(u"TodayAttendanceLists"_s);
        AppTheme::setStyle(frame, u"#TodayAttendanceLists { border: 1px solid @border; border-radius: 12px; }"_s);
        // A fixed height keeps the length of the card independent of how many people the lists
        // hold.
        frame->setFixedHeight(AppTheme::scaledPx(kEmbeddedHeight));
        auto *inner = new QVBoxLayout(frame);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(new OwnerAttendanceView(m_home, 8, 8, frame));
        m_column->addWidget(frame);
        auto *full = new QPushButton(u"פתיחה במסך מלא"_s, this);
        full->setObjectName(u"TodayAttendanceFullScreen"_s);
        full->setFlat(true);
        full->setCursor(Qt::PointingHandCursor);
        full->setIcon(appIcon(u"open_in_new"_s, QColor::fromRgba(AppTheme::kMain)));
        AppTheme::setStyle(
            full,
            u"QPushButton { color: @main; background: transparent; border: none; font-size: @fs(14); padding: 4px; }"_s);
        connect(full, &QPushButton::clicked, this, [home] {
            if (home)
                home->selectModuleTab(u"attendance_detail"_s);
        });
        // The alignment keeps the button at its own width on the start side, which is the right in
        // a right-to-left window; without it the button would stretch across the card.
        m_column->addWidget(full, 0, Qt::AlignLeading);
    }
}

// Builds one row per staffing entry: class name, staff present, staff required and a mark. It must
// be called with a live home, which refresh() makes sure of.
QWidget *OwnerTodayAttendanceCard::buildStaffingBlock()
{
    auto *box = new QFrame(this);
    box->setObjectName(u"SupervisionStaffBlock"_s);
    AppTheme::setStyle(box, u"#SupervisionStaffBlock { background: @dashPurpleSurface; border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    column->setSpacing(AppTheme::Space::xs);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(box);
    icon->setPixmap(appIcon(u"shield_tick"_s, QColor::fromRgba(AppTheme::kDashPurple)).pixmap(20, 20));
    head->addWidget(icon);
    auto *heading = new LineLabel(u"צוות פיקוח לפי חוק"_s, box);
    AppTheme::setStyle(heading, u"color: @dashPurple; font-size: @fs(14); font-weight: bold;"_s);
    head->addWidget(heading, 1);
    column->addLayout(head);
    for (const owner_people::StaffingEntry &entry : m_home->people()->todayStaffing()) {
        auto *line = new QWidget(box);
        line->setObjectName(u"StaffingRow"_s);
        // Keeps the outcome readable on the row itself, so that it need not be worked out from
        // colours or icons.
        line->setProperty("met", entry.met());
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, AppTheme::Space::xxs, 0, AppTheme::Space::xxs);
        row->setSpacing(AppTheme::Space::xs);
        auto *name = new LineLabel(entry.className, line);
        AppTheme::setStyle(name, u"color: @text; font-size: @fs(14);"_s);
        row->addWidget(name, 1);
        auto *now = new LineLabel(u"נוכחים עכשיו: "_s, line);
        AppTheme::setStyle(now, u"color: @secondaryText; font-size: @fs(12);"_s);
        row->addWidget(now);
        // One token colours both the number and the mark, so the two cannot disagree: green when
        // the requirement is met, red when it is not.
        const QString colour = entry.met() ? u"dashGreen"_s : u"dashRed"_s;
        auto *present = new LineLabel(QString::number(entry.staffPresent), line);
        present->setObjectName(u"StaffingPresent"_s);
        present->setProperty("colorToken", colour);
        AppTheme::setStyle(present, u"color: @%1; font-size: @fs(15); font-weight: bold;"_s.arg(colour));
        row->addWidget(present);
        // Continues the number before it, so 2 present of 3 reads "2 / 3" followed by the word for
        // required. It is a label of its own because just the first number carries the colour.
        auto *required = new LineLabel(u" / "_s + QString::number(entry.required) + u" נדרש"_s, line);
        required->setObjectName(u"StaffingRequired"_s);
        AppTheme::setStyle(required, u"color: @secondaryText; font-size: @fs(12);"_s);
        row->addWidget(required);
        auto *mark = new QLabel(line);
        mark->setPixmap((entry.met() ? appIcon(u"tick_circle"_s, todayTokenColor(colour))
                                     : uiLayoutIconFromKey(u"warning_2"_s, todayTokenColor(colour)))
                            .pixmap(16, 16));
        row->addWidget(mark);
        column->addWidget(line);
    }
    return box;
}

// Finds the counter of a filter, or null if there is none. isHidden() is used because it does not
// turn true when merely a parent is hidden, so a counter that was shown before is still found
// while the dashboard is out of sight.
QWidget *OwnerTodayAttendanceCard::counter(const QString &filter) const
{
    for (QWidget *widget : findChildren<QWidget *>(u"AttendanceCounter_"_s + filter))
        if (!widget->isHidden())
            return widget;
    return nullptr;
}

namespace owner_today_attendance {

// Fetches the staffing and stores it in the people state; it does not touch the card, which
// follows by the changed signal. The home is taken as a QPointer because it may be destroyed while
// the request runs.
QCoro::Task<> loadTodayStaffing(QPointer<OwnerHomeScreen> home)
{
    if (!home || !home->owner())
        co_return;
    QPointer<OwnerProvider> owner(home->owner());
    // Read once before the request and used again on the reply, so the entries picked belong to
    // the day that was asked for, even if midnight passes in between.
    const QDate today = Clock::instance().now().date();
    // The request goes by week and not by day: it sends the date from weekSunday as yyyy-MM-dd,
    // and today's entries are taken out of the reply afterwards.
    const QString week = owner_people::weekSunday(today).toString(u"yyyy-MM-dd"_s);
    const OwnerProvider::Reply reply = co_await owner->getStaffingStatus(week);
    // A failed request ends here without a message and leaves the staffing stored earlier in
    // place.
    if (!home || !reply)
        co_return;
    const std::optional<QList<owner_people::StaffingEntry>> staffing = owner_people::staffingFromReply(*reply, today);
    // No value leaves the stored staffing as it is, whereas an empty list replaces it, and the
    // next rebuild then drops the block from the card.
    if (staffing)
        home->people()->setTodayStaffing(*staffing);
}

} // namespace owner_today_attendance

} // namespace nuvela
