/*
 * Fills three cards of the parent's home: the day's log, the attendance and the routine. In each
 * card fetch() asks for one daily report per child, one after another, collects the results in a
 * local list, and stores that list in a member before render() rebuilds the body from it. The
 * cards share no data with each other, so each makes its own requests. A failed request is treated
 * as a child without a report and does not stop the loop. render() also decides whether the card
 * is shown, so the loading flag has to be set before it runs.
 */
#include "screens/parent/home/parent_day_cards.h"

#include "providers/app_scope.h"
#include "providers/children_provider.h"
#include "services/api_service.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/labels/wrapped_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Returns the colour as #AARRGGBB, the order in which Qt style sheets read eight hex digits. The
// alpha given here replaces the one the colour came with.
QString dayCardRgba(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour.name(QColor::HexArgb);
}

// A rounded square with the icon in `colour` on the same colour at 12 %.
QLabel *iconTile(const QString &icon, const QColor &colour, int side, QWidget *parent)
{
    auto *tile = new QLabel(parent);
    tile->setFixedSize(side, side);
    tile->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(tile, u"background: %1; border-radius: 7px; border: none;"_s.arg(dayCardRgba(colour, 0.12)));
    // The icon takes three fifths of the tile in whole pixels: 18 in a tile of 30, and 15 in a
    // tile of 26, where 15.6 is cut down.
    tile->setPixmap(appIcon(icon, colour).pixmap(side * 3 / 5, side * 3 / 5));
    return tile;
}

QLabel *childHeading(const QString &name, QWidget *parent)
{
    auto *label = new LineLabel(name, parent);
    label->setObjectName(u"ParentCardChildHeading"_s);
    AppTheme::setStyle(label, u"color: @secondaryText; font-size: @fs(12); font-weight: bold; border: none;"_s);
    return label;
}

} // namespace

// ---- What happened today ----

ParentDailyLogWidget::ParentDailyLogWidget(AuthProvider *auth, ChildrenProvider *children, OpenAction open,
                                           QWidget *parent)
    : ParentHomeCard(u"ParentDailyLogWidget"_s, u"book_1"_s, u"מה היה היום"_s, auth, children, std::move(open), parent)
{
    load();
}

// Works on copies of the token and the child list, so a sign-out or a changed list during an await
// does not disturb the loop.
QCoro::Task<> ParentDailyLogWidget::fetch(bool silent)
{
    QPointer<ParentDailyLogWidget> self(this);
    const std::optional<QString> tok = token();
    const QList<Child> children = m_children ? m_children->children() : QList<Child>();
    if (!tok || children.isEmpty()) {
        // Waiting for children makes sense just for a signed-in parent; without a token there is
        // nothing to load them with.
        if (tok)
            waitForChildren();
        setLoading(false);
        // With the flag off and loading ended, render() hides the card unless an error is set.
        m_logOn = false;
        render();
        co_return;
    }
    // A silent refresh skips the loading state, so the card keeps its present content until the
    // new reports are in.
    if (!silent) {
        setLoading(true);
        m_error.reset();
        render();
    }
    // Holding the shared pointer in the coroutine frame keeps the service alive across the awaits
    // below.
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    bool logOn = false;
    QList<PerChildLog> logs;
    for (const Child &child : children) {
        std::optional<QJsonObject> reply;
        try {
            reply = co_await api->parentGetDailyReport(*tok, child.id);
        } catch (...) {
            reply.reset();
        }
        // The card may have been deleted during the await; no member may be touched before this
        // check.
        if (!self)
            co_return;
        // One child's report with the log switched on is enough to show the card. If all requests
        // fail the flag stays false.
        if (reply && parent_cards::caregiverLogOn(*reply))
            logOn = true;
        // A child without a report is still added, with no entries, because render() counts the
        // children in m_logs to decide on headings.
        logs.append({child.firstName, reply ? parent_cards::mirroredEntries(*reply) : QList<QJsonObject>()});
    }
    setLoading(false);
    m_logOn = logOn;
    m_logs = logs;
    render();
}

// Returns null when the entry yields no details to show; the caller then adds no row. The time and
// the details line are left out when empty, so a row may be just an icon and a title.
QWidget *ParentDailyLogWidget::entryRow(const QJsonObject &entry, QWidget *parent) const
{
    const std::optional<parent_cards::TypeDetails> details = parent_cards::entryDetails(entry);
    if (!details)
        return nullptr;
    auto *row = new QWidget(parent);
    row->setObjectName(u"ParentDailyLogEntry"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::Space::s);
    layout->addWidget(iconTile(details->icon, QColor::fromRgba(details->colour), 30, row), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *top = new QHBoxLayout;
    top->setSpacing(AppTheme::Space::s);
    auto *title = new LineLabel(details->title, row);
    AppTheme::setStyle(title, u"color: @text; font-weight: bold; font-size: @fs(13); border: none;"_s);
    top->addWidget(title);
    const QString time = parent_cards::entryText(entry, u"time"_s);
    if (!time.isEmpty()) {
        auto *timeLabel = new LineLabel(time, row);
        AppTheme::setStyle(timeLabel, u"color: @muted; font-size: @fs(11); border: none;"_s);
        top->addWidget(timeLabel);
    }
    top->addStretch(1);
    texts->addLayout(top);
    if (!details->details.isEmpty()) {
        auto *line = new WrappedLabel(details->details, row);
        line->setObjectName(u"ParentDailyLogDetails"_s);
        AppTheme::setStyle(line, u"color: @text; font-size: @fs(12); border: none;"_s);
        texts->addWidget(line);
    }
    layout->addLayout(texts, 1);
    return row;
}

// The cases are tried in order: first load, error, no entries, then the list. The body is cleared
// first because every call builds it anew.
void ParentDailyLogWidget::render()
{
    clearBody();
    setCardShown(m_logOn || isLoading() || m_error);
    // The placeholder bars are for a load with nothing to show yet; on a later reload the earlier
    // logs stay visible.
    if (isLoading() && m_logs.isEmpty()) {
        addPlaceholderBars();
        return;
    }
    if (m_error) {
        addErrorRow(u"לא הצלחנו לטעון את היומן"_s);
        return;
    }
    // Counts entries over all children, so the "nothing reported yet" text appears once for the
    // card and not once per child.
    qsizetype total = 0;
    for (const PerChildLog &log : std::as_const(m_logs))
        total += log.entries.size();
    if (total == 0) {
        addText(u"עדיין לא דווחו רשומות יומיות. כשהמטפלת תעדכן, יופיע כאן."_s,
                u"color: @secondaryText; font-size: @fs(13); border: none;"_s);
        return;
    }
    QWidget *host = body()->parentWidget();
    for (const PerChildLog &log : std::as_const(m_logs)) {
        if (log.entries.isEmpty())
            continue;
        // The count includes children without entries. With two children and entries for one of
        // them, that one still gets a heading, so it is clear whose log it is.
        if (m_logs.size() > 1)
            body()->addWidget(childHeading(log.firstName, host));
        for (const QJsonObject &entry : log.entries) {
            if (QWidget *row = entryRow(entry, host))
                body()->addWidget(row);
        }
    }
}

// ---- Today's attendance ----

ParentTodayAttendanceWidget::ParentTodayAttendanceWidget(AuthProvider *auth, ChildrenProvider *children,
                                                         OpenAction open, QWidget *parent)
    : ParentHomeCard(u"ParentTodayAttendanceWidget"_s, u"calendar_tick"_s, u"נוכחות היום"_s, auth, children,
                     std::move(open), parent)
{
    load();
}

// Unlike the other two cards, this one shows a line for a child whose report could not be loaded,
// since the absence of times is itself something to display.
QCoro::Task<> ParentTodayAttendanceWidget::fetch(bool silent)
{
    QPointer<ParentTodayAttendanceWidget> self(this);
    const std::optional<QString> tok = token();
    const QList<Child> children = m_children ? m_children->children() : QList<Child>();
    if (!tok || children.isEmpty()) {
        if (tok)
            waitForChildren();
        setLoading(false);
        render();
        co_return;
    }
    if (!silent) {
        setLoading(true);
        render();
    }
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    QList<parent_cards::DayTimes> lines;
    for (const Child &child : children) {
        std::optional<QJsonObject> reply;
        try {
            reply = co_await api->parentGetDailyReport(*tok, child.id);
        } catch (...) {
            reply.reset();
        }
        if (!self)
            co_return;
        // The fallback carries the first name and leaves the other fields empty, so
        // attendanceLook() and attendanceDetails() handle it like any other line.
        lines.append(reply ? parent_cards::dayTimes(child.firstName, *reply)
                           : parent_cards::DayTimes{child.firstName, {}, {}});
    }
    // Replaced in one step after the loop, so a render in the meantime never sees a half-filled
    // list.
    m_lines = lines;
    setLoading(false);
    render();
}

void ParentTodayAttendanceWidget::render()
{
    clearBody();
    // Lines from an earlier load keep the card visible and are drawn again during a reload.
    setCardShown(isLoading() || !m_lines.isEmpty());
    QWidget *host = body()->parentWidget();
    for (const parent_cards::DayTimes &times : std::as_const(m_lines)) {
        const parent_cards::AttendanceLook look = parent_cards::attendanceLook(times);
        const QColor colour = QColor::fromRgba(look.colour);
        auto *line = new QWidget(host);
        line->setObjectName(u"ParentAttendanceLine"_s);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(AppTheme::Space::s);
        auto *icon = new QLabel(line);
        icon->setPixmap(appIcon(look.icon, colour).pixmap(18, 18));
        row->addWidget(icon);
        auto *name = new ElidedLabel(times.firstName, 1, line);
        // Keeps the full first name on the widget, independent of how much of it the label draws.
        name->setProperty("cardText", times.firstName);
        AppTheme::setStyle(name, u"color: @text; font-size: @fs(14); font-weight: 600; border: none;"_s);
        row->addWidget(name, 1);
        const QString details = parent_cards::attendanceDetails(times);
        if (!details.isEmpty()) {
            auto *detailLabel = new LineLabel(details, line);
            detailLabel->setObjectName(u"ParentAttendanceDetails"_s);
            AppTheme::setStyle(detailLabel, u"color: @muted; font-size: @fs(11); border: none;"_s);
            row->addWidget(detailLabel);
        }
        auto *chip = new LineLabel(look.label, line);
        chip->setObjectName(u"ParentAttendanceChip"_s);
        // The departed state is recognised by its visible label, so a change of that wording in
        // attendanceLook() must be made here too. Just the chip's text gets the other colour; its
        // background and the icon keep the one from the look.
        const QColor text = look.label == u"יצא/ה"_s ? QColor::fromRgb(AppTheme::kCounterAbsent) : colour;
        // The two-argument arg() fills %1 and %2 in one pass, and the following arg() puts the
        // scaled pixel size into %3, the lowest place marker left.
        AppTheme::setStyle(chip,
                           u"color: %1; background: %2; border-radius: 9px; padding: 2px 8px; font-weight: bold; "
                           u"font-size: %3px; border: none;"_s.arg(text.name(), dayCardRgba(colour, 0.12))
                               .arg(AppTheme::scaledPx(11)));
        row->addWidget(chip);
        body()->addWidget(line);
    }
}

// ---- Today's routine ----

ParentRoutineWidget::ParentRoutineWidget(AuthProvider *auth, ChildrenProvider *children, OpenAction open,
                                         QWidget *parent)
    : ParentHomeCard(u"ParentRoutineWidget"_s, u"sun"_s, u"שגרת היום"_s, auth, children, std::move(open), parent)
{
    load();
}

// Picks the meals and activities out of each child's report; the lists stay empty when the request
// fails.
QCoro::Task<> ParentRoutineWidget::fetch(bool silent)
{
    QPointer<ParentRoutineWidget> self(this);
    const std::optional<QString> tok = token();
    const QList<Child> children = m_children ? m_children->children() : QList<Child>();
    if (!tok || children.isEmpty()) {
        if (tok)
            waitForChildren();
        setLoading(false);
        render();
        co_return;
    }
    if (!silent) {
        setLoading(true);
        render();
    }
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    QList<ChildRoutine> routines;
    for (const Child &child : children) {
        std::optional<QJsonObject> reply;
        try {
            reply = co_await api->parentGetDailyReport(*tok, child.id);
        } catch (...) {
            reply.reset();
        }
        if (!self)
            co_return;
        ChildRoutine routine{child.firstName, {}, {}};
        if (reply) {
            const QJsonObject data = parent_cards::reportData(*reply);
            routine.meals = parent_cards::routineItems(data.value(u"meals"_s));
            routine.activities = parent_cards::routineItems(data.value(u"activities"_s));
        }
        // Added even when empty: render() skips such a child but counts it when it decides on
        // headings.
        routines.append(routine);
    }
    m_routines = routines;
    setLoading(false);
    render();
}

void ParentRoutineWidget::render()
{
    clearBody();
    // all_of is true for an empty list, so before the first result, or with no children, the card
    // is visible just while loading.
    const bool allEmpty = std::all_of(m_routines.cbegin(), m_routines.cend(),
                                      [](const ChildRoutine &routine) { return routine.isEmpty(); });
    setCardShown(isLoading() || !allEmpty);
    QWidget *host = body()->parentWidget();
    // Adds a titled block to the body: a head with the icon tile, then the items as bulleted
    // lines. It captures by reference, which is fine because it is called just within this
    // render().
    const auto section = [&](const QString &title, const QString &icon, QRgb colour, const QStringList &items) {
        auto *head = new QWidget(host);
        auto *row = new QHBoxLayout(head);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(AppTheme::Space::s);
        row->addWidget(iconTile(icon, QColor::fromRgb(colour), 26, head));
        auto *label = new LineLabel(title, head);
        AppTheme::setStyle(label, u"color: @text; font-size: @fs(13); font-weight: bold; border: none;"_s);
        row->addWidget(label, 1);
        body()->addWidget(head);
        // At most four items are shown per section: of seven meals the first four appear, while
        // mid() returns a shorter list whole.
        for (const QString &item : items.mid(0, 4)) {
            auto *line = new WrappedLabel(u"• "_s + item, host);
            line->setObjectName(u"ParentRoutineItem"_s);
            AppTheme::setStyle(line, u"color: @text; font-size: @fs(13); border: none;"_s);
            body()->addWidget(line);
        }
    };
    for (const ChildRoutine &routine : std::as_const(m_routines)) {
        if (routine.isEmpty())
            continue;
        // Decided by the number of children loaded, not by how many have something to show.
        if (m_routines.size() >= 2)
            body()->addWidget(childHeading(routine.firstName, host));
        // Empty sections are left out, so no title stands without items beneath it.
        if (!routine.meals.isEmpty())
            section(u"ארוחות"_s, u"restaurant"_s, AppTheme::kDashOrange, routine.meals);
        if (!routine.activities.isEmpty())
            section(u"פעילויות"_s, u"activity"_s, AppTheme::kActivities, routine.activities);
    }
}

} // namespace nuvela

#include "moc_parent_day_cards.cpp"
