/*
 * Draws today's routine as a card whose whole content is rebuilt when what it would show changes.
 * load fetches the entries and the closure for the class resolveClassId picks, state reduces the
 * members to one of five cases, and render builds the frame for that case. The session, the
 * children, the timer, the toggle and the end of a load all lead to render, which compares a Look
 * snapshot with the last one and stops when they are equal. The card may be destroyed while a
 * coroutine waits, so load and openEditScreen check a QPointer before they touch a member again.
 */
#include "screens/common/schedule/today_schedule_card.h"

#include "models/user_type.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "screens/common/schedule/daily_schedule_screen.h"
#include "services/api_service.h"
#include "services/calendars/association_pages.h"
#include "services/calendars/daily_schedule_rules.h"
#include "services/platform/url_launcher.h"
#include "services/schedule/daily_schedule_share.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/frame/navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace ds = daily_schedule;

namespace {

// Opaque, as the top byte is the alpha; it colours the spinner, the schedule icon and the toggle
// text.
constexpr QRgb kScheduleAccent = 0xFF7C9EB2;

// Style sheet text for a colour at the given alpha, 0 to 1. The colour's own alpha is ignored, and
// the product is cut rather than rounded: 0.18 * 255 = 45.9 gives 45.
QString scheduleRgba(QRgb color, double alpha)
{
    const QColor c = QColor::fromRgba(color);
    return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(int(alpha * 255));
}

// A filled button marks the main choice, an outlined one the others. The @ tokens are not plain
// style sheet syntax, so the text has to go through AppTheme::setStyle and not setStyleSheet.
QPushButton *smallButton(const QString &text, const QString &name, bool filled, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(button,
                       filled ? u"QPushButton { background: @main; color: white; border: none; border-radius: 8px;"
                                u" padding: 6px 12px; font-size: @fs(13); font-weight: 600; }"_s
                              : u"QPushButton { background: transparent; color: @main; border: 1px solid @main;"
                                u" border-radius: 8px; padding: 6px 12px; font-size: @fs(13); }"_s);
    return button;
}

// Shared by the empty state and the header of the showing state, so both carry the same title and
// object name.
QLabel *heading(QWidget *parent)
{
    auto *title = new LineLabel(u"סדר היום"_s, parent);
    title->setObjectName(u"TodayScheduleTitle"_s);
    AppTheme::setStyle(title, u"color: @heading; font-weight: bold; font-size: @fs(16);"_s);
    return title;
}

} // namespace

TodayScheduleCard::TodayScheduleCard(bool hideOwnerActions, AuthProvider *auth, ChildrenProvider *children,
                                     QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_children(children),
      m_hideOwnerActions(hideOwnerActions)
{
    // The scope fills in only what the caller left null. Either pointer can still be null
    // afterwards, hence the checks before each use below.
    AppScope *scope = AppScope::current();
    if (!m_auth && scope)
        m_auth = scope->auth();
    if (!m_children && scope)
        m_children = scope->children();
    setObjectName(u"TodayScheduleCard"_s);
    setDirection(this, Direction::rightToLeft);
    setAttribute(Qt::WA_StyledBackground, true);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, [this] { dependencyChanged(); });
    if (m_children)
        connect(m_children, &ChildrenProvider::changed, this, [this] { dependencyChanged(); });

    // A parent's class comes from the children, so until there is at least one child there is no
    // class to ask for. Loading at once would send the request without a class, which stands for
    // all classes.
    const bool parentWaiting =
        m_auth && m_auth->userType() == UserType::parent && (!m_children || m_children->children().isEmpty());
    if (parentWaiting) {
        // Also lets dependencyChanged start the first load once a child with a class arrives, as
        // it does nothing but render while m_loading is set.
        m_loading = false; // the empty state until a child's class is known
    } else {
        m_classId = resolveClassId();
        // Queued, so the load starts from the event loop after the constructor has returned;
        // m_loading starts as true, so the render below shows the spinner until then. With the
        // card as context, the call is dropped if the card is destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { load(); }, Qt::QueuedConnection);
    }
    // The marks follow the clock; the timer never reloads.
    m_timer = Clock::instance().createTimer(this);
    // A hidden card skips the tick, and a visible one is drawn again only when a mark has moved.
    connect(m_timer, &ClockTimer::timeout, this, [this] {
        if (isVisible() && clockMovedTheMarks())
            render();
    });
    m_timer->start(30s, true);
    render();
}

// None has two sources: roles that see all classes, and users whose class isn't known. Callers
// can't tell them apart.
std::optional<qint64> TodayScheduleCard::resolveClassId() const
{
    if (!m_auth)
        return std::nullopt;
    const std::optional<UserType> type = m_auth->userType();
    // Comes before the employee case, so a manager whose type is employee gets all classes and not
    // the one in the employee record.
    if (type == UserType::owner || m_auth->isManager())
        return std::nullopt;
    if (type == UserType::employee) {
        if (m_auth->user())
            return ds::classIdOf(m_auth->user()->value(u"employee"_s).toObject().value(u"class_id"_s));
        return std::nullopt;
    }
    if (type == UserType::parent && m_children) {
        // The first child with a positive class id decides. With class ids none, 0 and 7 in that
        // order, the result is 7; later children are not looked at.
        for (const Child &child : m_children->children())
            if (child.classId && *child.classId > 0)
                return child.classId;
    }
    return std::nullopt;
}

bool TodayScheduleCard::clockMovedTheMarks() const
{
    // Only the marks of the day's entries follow the clock.
    if (state() != State::showing)
        return false;
    // Minutes since midnight, as in render: 09:30 becomes 9 * 60 + 30 = 570. Both places must
    // count alike, or the comparison with the shown marks means nothing.
    const QTime now = Clock::instance().now().time();
    return ds::bracketNow(m_entries, now.hour() * 60 + now.minute()) != m_shownBracket;
}

// Runs on every change of the session or the children, many of which don't concern the card. A
// different class needs new entries; anything else can at most change the look, for instance the
// owner's buttons, and render settles that.
void TodayScheduleCard::dependencyChanged()
{
    const std::optional<qint64> resolved = resolveClassId();
    // While a load is running no second one starts from here.
    if (resolved != m_classId && !m_loading) {
        m_classId = resolved;
        load();
        return;
    }
    render();
}

// The caller's flag wins over the role, and without a session there are no actions. render keeps
// the answer in its Look, so a change of role redraws the card.
bool TodayScheduleCard::showsOwnerActions() const
{
    if (m_hideOwnerActions || !m_auth)
        return false;
    return m_auth->userType() == UserType::owner || m_auth->isManager();
}

// The order of the checks is the precedence. A failed reload leaves the entries of the last good
// one in place, so the error has to be tested before them; likewise a closed day hides entries
// that came in the same reply.
TodayScheduleCard::State TodayScheduleCard::state() const
{
    if (m_loading)
        return State::loading;
    if (m_error)
        return State::error;
    if (m_closed)
        return State::closed;
    if (m_entries.isEmpty())
        return State::empty;
    return State::showing;
}

// Every way out clears m_loading, renders and emits loadEnded, except when the card was destroyed
// during the wait. The entries and the closure change only after a successful reply.
QCoro::Task<> TodayScheduleCard::load()
{
    // Taken before the wait, since afterwards even reading a member through this would be invalid
    // if the card is gone.
    const QPointer<TodayScheduleCard> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    // Without a token nothing is requested and m_loads doesn't count up, but loadEnded still fires
    // for those who wait on it.
    if (!token) {
        m_loading = false;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    m_loading = true;
    // Cleared before the render so that an old error doesn't survive a later success; state tests
    // m_error before the entries.
    m_error.reset();
    ++m_loads;
    render();
    // Resolved again here because a queued load or a retry can run after the session or the
    // children have changed. Storing it keeps dependencyChanged from seeing a difference and
    // loading once more.
    const std::optional<qint64> classId = resolveClassId();
    m_classId = classId;
    const QString today = Clock::instance().now().date().toString(u"yyyy-MM-dd"_s);
    // A client of its own for every load; the reply serves the home tiles'
    // sync when that waits for today's schedule too.
    const auto api = AppScope::apiFor(this);
    try {
        const QJsonObject reply = co_await DailyScheduleShare::instance().fetch(api, *token, today, classId);
        // Must come before the first member is written. The reply is a local of the coroutine and
        // outlives the card.
        if (!self)
            co_return;
        m_entries = ds::sortedByStartText(reply.value(u"entries"_s));
        // Only a JSON true closes the day; a missing field, null or the text "true" counts as
        // open.
        m_closed = reply.value(u"closed_today"_s) == QJsonValue(true);
        m_closedReason = ds::textOf(reply.value(u"closed_reason"_s));
        m_closedReasonType = ds::textOf(reply.value(u"closed_reason_type"_s));
    } catch (...) {
        // The wait can end in an exception after the card is gone too, so the same check is needed
        // on this path.
        if (!self)
            co_return;
        // current_exception gives the error only inside the handler, so the text is made here and
        // not after it.
        m_error = friendlyErrorMessage(std::current_exception());
    }
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

// Needs no request: the entries are already held, and the flag is part of Look, so render sees a
// difference and rebuilds.
void TodayScheduleCard::toggleExpanded()
{
    m_expanded = !m_expanded;
    render();
}

QCoro::Task<> TodayScheduleCard::openEditScreen()
{
    const QPointer<TodayScheduleCard> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The wait lasts until the pushed screen closes. The home with this card may be torn down in
    // the meantime, hence the check before loading again.
    co_await navigator->push(new DailyScheduleScreen(m_auth), {u"daily_schedule"_s});
    if (self)
        co_await load();
}

void TodayScheduleCard::openSamplesPdf()
{
    if (!UrlLauncher::instance().open(association_pages::dailyScheduleSamples()))
        UiBridge::snack(u"לא ניתן לפתוח את הקובץ"_s);
}

// One entry as a row: an arrow for a sub-entry, the chip, emoji, title and times. An empty label
// leaves out the chip, as the expanded list does. When both flags are set, dimmed decides the
// frame and the colours. The returned holder is not yet in a layout; the caller adds it.
QWidget *TodayScheduleCard::activityRow(const QJsonObject &entry, const QString &label, bool highlight, bool dimmed,
                                        QWidget *parent)
{
    const ds::ActivityLook look = ds::activityLook(ds::textOf(entry.value(u"activity_type"_s)));
    // An entry with a parent id is a sub-entry: its row is 18 pixels narrower, starts with an
    // arrow and has a smaller title.
    const bool sub = ds::parentIdOf(entry).has_value();
    auto *holder = new QWidget(parent);
    auto *inset = new QHBoxLayout(holder);
    inset->setContentsMargins(0, 0, 0, 0);
    auto *row = new QFrame(holder);
    row->setObjectName(u"TodayScheduleRow"_s);
    row->setProperty("rowLabel", label);
    row->setProperty("entryTitle", ds::textOf(entry.value(u"title"_s)));
    inset->addWidget(row, 1);
    if (sub)
        inset->addSpacing(18);
    QString frame;
    // Grey for what has ended, otherwise the activity's colour: a highlighted row has the stronger
    // fill and a 2 pixel border, a plain one an alpha of 0.08 * 255 = 20 for the fill and 76 for
    // the border.
    if (dimmed)
        frame = u"background: #F2F2F2; border: 1px solid #BDBDBD;"_s;
    else if (highlight)
        frame = u"background: %1; border: 2px solid %2;"_s.arg(scheduleRgba(look.color, 0.18),
                                                               scheduleRgba(look.color, 0.60));
    else
        frame = u"background: %1; border: 1px solid %2;"_s.arg(scheduleRgba(look.color, 0.08),
                                                               scheduleRgba(look.color, 0.30));
    // The id selector keeps the border on the frame alone. A bare rule would reach the labels
    // inside as well, and each would get a border of its own.
    row->setStyleSheet(u"#TodayScheduleRow { %1 border-radius: 10px; }"_s.arg(frame));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(10, 6, 10, 6);
    line->setSpacing(8);
    if (sub) {
        auto *arrow = new LineLabel(u"↳"_s, row);
        arrow->setStyleSheet(u"color: grey;"_s);
        line->addWidget(arrow);
    }
    if (!label.isEmpty()) {
        auto *chip = new LineLabel(label, row);
        chip->setObjectName(u"TodayScheduleRowLabel"_s);
        const QColor chipColor = dimmed ? QColor(Qt::gray) : QColor::fromRgba(look.color);
        chip->setStyleSheet(
            u"background: %1; color: white; font-weight: bold; border-radius: 6px; padding: 1px 6px;"_s.arg(
                chipColor.name()));
        line->addWidget(chip);
    }
    auto *emoji = new LineLabel(look.emoji, row);
    emoji->setStyleSheet(dimmed ? u"color: grey; font-size: 18px;"_s : u"font-size: 18px;"_s);
    line->addWidget(emoji);
    auto *title = new WrappedLabel(ds::textOf(entry.value(u"title"_s)), row);
    title->setObjectName(u"TodayScheduleRowTitle"_s);
    // Room for two lines plus 4 pixels, so a long title can't stretch the card: a line spacing of
    // 20 gives 44.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 4);
    QFont font = title->font();
    if (highlight)
        font.setWeight(QFont::ExtraBold);
    // Replaces the weight set just above: a running sub-entry is bold rather than extra bold, and
    // one that isn't running is light. Both are one point smaller than a main entry.
    if (sub) {
        font.setWeight(highlight ? QFont::Bold : QFont::Light);
        font.setPointSizeF(font.pointSizeF() - 1);
    }
    font.setStrikeOut(dimmed);
    title->setFont(font);
    if (dimmed)
        title->setStyleSheet(u"color: grey;"_s);
    line->addWidget(title, 1);
    auto *times = new LineLabel(ds::paddedRange(entry), row);
    times->setObjectName(u"TodayScheduleRowTimes"_s);
    // The bundled face's digits are all one width, so the times line up.
    times->setStyleSheet(dimmed ? u"color: grey;"_s : QString());
    line->addWidget(times);
    return holder;
}

// The first three buttons differ only in text and object name; all of them open the same screen,
// and the card loads again when it closes.
QWidget *TodayScheduleCard::ownerActions(QWidget *parent)
{
    // The buttons wrap on a narrow window rather than widen the home.
    auto *host = new QWidget(parent);
    auto *row = new FlowLayout(host, 6);
    row->setContentsMargins(0, 0, 0, 0);
    const QList<std::pair<QString, QString>> screens{{u"ערוך סדר יום"_s, u"TodayScheduleEdit"_s},
                                                     {u"בחר תבנית מוכנה"_s, u"TodayScheduleTemplates"_s},
                                                     {u"חילוץ מקובץ AI"_s, u"TodayScheduleExtract"_s}};
    for (const auto &[text, name] : screens) {
        auto *button = smallButton(text, name, false, host);
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle. The same holds for load when it is called from a handler.
        connect(button, &QPushButton::clicked, this, [this] { openEditScreen(); });
        row->addWidget(button);
    }
    auto *samples = smallButton(u"דוגמאות נוספות (PDF)"_s, u"TodaySchedulePdf"_s, false, host);
    connect(samples, &QPushButton::clicked, this, [this] { openSamplesPdf(); });
    row->addWidget(samples);
    return host;
}

// Works in three steps: take a snapshot of what would be shown, stop if it equals the last one,
// otherwise replace the content widget with a new one. Any new member that affects the drawing has
// to go into Look too, or a change of it alone won't show.
void TodayScheduleCard::render()
{
    const State shown = state();
    // Filled by position, so the values must follow the order of Look's fields. Entries and marks
    // stay empty outside the showing state, where they don't affect the drawing.
    Look look{shown, m_error, m_closedReason, m_closedReasonType, {}, {}, m_expanded, showsOwnerActions()};
    if (shown == State::showing) {
        const QTime now = Clock::instance().now().time();
        look.entries = m_entries;
        look.bracket = ds::bracketNow(m_entries, now.hour() * 60 + now.minute());
    }
    // A change of the session or the children that leaves the card as it
    // is (a load still running, the same day) rebuilds nothing.
    if (m_content && m_shownLook == look)
        return;
    // Stored before the build, as the showing branch reads the marks back from it; look is moved
    // from after this line.
    m_shownLook = std::move(look);
    if (m_content) {
        // Hidden at once because the deletion waits for the event loop; otherwise the old and the
        // new content would both take up room until then. Deleting directly would be wrong, as
        // render can run inside a click of a button in the old content, such as the header or the
        // retry button.
        m_content->hide();
        m_content->deleteLater();
    }
    auto *card = new QFrame(this);
    m_content = card;
    card->setObjectName(u"TodayScheduleFrame"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    // The frame's look is set before anything is put in it: set afterwards,
    // it would be handed down again to every widget of the card.
    card->setStyleSheet(
        u"#TodayScheduleFrame { background: white; border: 1px solid #E2E8F0; border-radius: 14px; }"_s);
    card->setProperty("state", int(shown));
    if (shown == State::loading) {
        auto *spinner = new QLabel(u"⏳"_s, card);
        spinner->setObjectName(u"TodayScheduleLoading"_s);
        spinner->setAccessibleName(u"טוען"_s);
        spinner->setAlignment(Qt::AlignCenter);
        spinner->setStyleSheet(
            u"color: %1; font-size: 18px; padding: 8px;"_s.arg(QColor::fromRgba(kScheduleAccent).name()));
        column->addWidget(spinner);
    } else if (shown == State::error) {
        auto *row = new QHBoxLayout;
        auto *icon = new QLabel(card);
        icon->setPixmap(appIcon(u"warning_2"_s, QColor(0xFB, 0x8C, 0x00)).pixmap(22, 22));
        row->addWidget(icon, 0, Qt::AlignTop);
        // The error state implies that m_error holds a value, so it is read without a check.
        auto *text = new WrappedLabel(u"סדר היום לא נטען: "_s + *m_error, card);
        text->setObjectName(u"TodayScheduleError"_s);
        row->addWidget(text, 1);
        auto *retry = new QPushButton(u"נסה שוב"_s, card);
        retry->setObjectName(u"TodayScheduleRetry"_s);
        retry->setFlat(true);
        AppTheme::setStyle(retry, u"QPushButton { color: @main; border: none; font-weight: 600; }"_s);
        connect(retry, &QPushButton::clicked, this, [this] { load(); });
        row->addWidget(retry);
        column->addLayout(row);
    } else if (shown == State::closed) {
        // The look for any reason type other than the two below, an empty one included.
        QRgb color = 0xFF546E7A;
        QString icon = u"event_busy"_s;
        if (m_closedReasonType == u"holiday") {
            color = 0xFFAB47BC;
            icon = u"star"_s;
        } else if (m_closedReasonType == u"vacation") {
            color = 0xFFFB8C00;
            icon = u"sun"_s;
        }
        // Replaces the white frame set above, again before any child is added. The fill gets an
        // alpha of 20 and the border 0.35 * 255 = 89.
        card->setStyleSheet(u"#TodayScheduleFrame { background: %1; border: 1px solid %2; border-radius: 14px; }"_s.arg(
            scheduleRgba(color, 0.08), scheduleRgba(color, 0.35)));
        auto *row = new QHBoxLayout;
        auto *tile = new QLabel(card);
        tile->setFixedSize(40, 40);
        tile->setAlignment(Qt::AlignCenter);
        tile->setPixmap(appIcon(icon, QColor::fromRgba(color)).pixmap(24, 24));
        tile->setStyleSheet(u"background: %1; border-radius: 10px;"_s.arg(scheduleRgba(color, 0.18)));
        row->addWidget(tile, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        auto *title = new LineLabel(u"המעון סגור היום"_s, card);
        title->setObjectName(u"TodayScheduleClosedTitle"_s);
        title->setStyleSheet(u"color: %1; font-weight: bold; font-size: 16px;"_s.arg(QColor::fromRgba(color).name()));
        texts->addWidget(title);
        // Without a reason from the backend the title's text is repeated, so the line is never
        // blank.
        auto *reason = new WrappedLabel(m_closedReason.isEmpty() ? u"המעון סגור היום"_s : m_closedReason, card);
        reason->setObjectName(u"TodayScheduleClosedReason"_s);
        texts->addWidget(reason);
        row->addLayout(texts, 1);
        column->addLayout(row);
    } else if (shown == State::empty) {
        auto *head = new QHBoxLayout;
        auto *icon = new QLabel(card);
        icon->setPixmap(appIcon(u"schedule"_s, QColor::fromRgba(kScheduleAccent)).pixmap(22, 22));
        head->addWidget(icon);
        head->addWidget(heading(card), 1);
        column->addLayout(head);
        // Only those who can set up the schedule get buttons; everyone else, and an owner whose
        // actions are hidden, gets a note that it isn't set up yet.
        if (showsOwnerActions()) {
            auto *text = new WrappedLabel(u"לא הוגדר עדיין סדר יום למעון. בחר תבנית מוכנה או צור משלך."_s, card);
            text->setObjectName(u"TodayScheduleEmptyText"_s);
            column->addWidget(text);
            auto *buttons = new QHBoxLayout;
            auto *choose = smallButton(u"בחר תבנית מוכנה"_s, u"TodayScheduleEmptyTemplates"_s, true, card);
            connect(choose, &QPushButton::clicked, this, [this] { openEditScreen(); });
            auto *samples = smallButton(u"דוגמאות (PDF)"_s, u"TodayScheduleEmptyPdf"_s, false, card);
            connect(samples, &QPushButton::clicked, this, [this] { openSamplesPdf(); });
            buttons->addWidget(choose);
            buttons->addWidget(samples);
            buttons->addStretch();
            column->addLayout(buttons);
        } else {
            auto *text = new WrappedLabel(u"המנהלת עדיין לא הגדירה סדר יום למעון."_s, card);
            text->setObjectName(u"TodayScheduleEmptyText"_s);
            column->addWidget(text);
        }
    } else {
        // The whole header is one button with the icon and texts laid out inside it, so a tap
        // anywhere on it toggles the list.
        auto *head = new QPushButton(card);
        head->setObjectName(u"TodayScheduleHeader"_s);
        head->setFlat(true);
        head->setCursor(Qt::PointingHandCursor);
        head->setStyleSheet(u"QPushButton { border: none; background: transparent; }"_s);
        auto *headRow = new QHBoxLayout(head);
        headRow->setContentsMargins(0, 0, 0, 0);
        auto *icon = new QLabel(head);
        icon->setPixmap(appIcon(u"schedule"_s, QColor::fromRgba(kScheduleAccent)).pixmap(22, 22));
        // Lets the press through to the button underneath; the title and the toggle text need the
        // same, or taps on them could miss the button.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        headRow->addWidget(icon);
        QLabel *title = heading(head);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        headRow->addWidget(title, 1);
        auto *toggle = new LineLabel(m_expanded ? u"סגור ▲"_s : u"פרוס ▼"_s, head);
        toggle->setObjectName(u"TodayScheduleToggle"_s);
        toggle->setAttribute(Qt::WA_TransparentForMouseEvents);
        toggle->setStyleSheet(u"color: %1; font-weight: 600;"_s.arg(QColor::fromRgba(kScheduleAccent).name()));
        headRow->addWidget(toggle);
        // A push button takes its size hint from its own text, which is empty here, and not from
        // the layout inside it. The minimum keeps room for the 22 pixel icon and the title.
        head->setMinimumHeight(30);
        connect(head, &QPushButton::clicked, this, [this] { toggleExpanded(); });
        column->addWidget(head);

        // The marks are indexes into m_entries, taken from the snapshot so that what is drawn and
        // what was compared come from the same moment.
        const ds::Bracket bracket = m_shownLook->bracket;
        // What clockMovedTheMarks compares against at the next tick.
        m_shownBracket = bracket;
        // At most three marked rows, each only if its mark is set: marks 0, 1 and 2 draw entries
        // 0, 1 and 2 as ended, running and next.
        if (bracket.lastEnded)
            column->addWidget(activityRow(m_entries.at(*bracket.lastEnded), u"הסתיים"_s, false, true, card));
        if (bracket.current) {
            column->addWidget(activityRow(m_entries.at(*bracket.current), u"עכשיו"_s, true, false, card));
        } else {
            // Stands in for the running row, for instance in a gap between two entries, so the
            // middle of the card is never empty.
            auto *idle = new LineLabel(u"אין פעילות מתוזמנת כרגע"_s, card);
            idle->setObjectName(u"TodayScheduleIdle"_s);
            idle->setAlignment(Qt::AlignCenter);
            idle->setStyleSheet(u"background: #F2F2F2; color: #757575; border-radius: 10px; padding: 8px;"_s);
            column->addWidget(idle);
        }
        if (bracket.next)
            column->addWidget(activityRow(m_entries.at(*bracket.next), u"הבא"_s, false, false, card));
        // The full day comes below the marked rows and repeats them without chip, highlight or
        // dimming: three entries that are all marked make six rows.
        if (m_expanded) {
            auto *line = new QFrame(card);
            line->setFixedHeight(1);
            line->setStyleSheet(u"background: #EDF2F7;"_s);
            column->addWidget(line);
            for (const QJsonObject &entry : m_entries)
                column->addWidget(activityRow(entry, QString(), false, false, card));
        }
        if (showsOwnerActions()) {
            auto *line = new QFrame(card);
            line->setFixedHeight(1);
            line->setStyleSheet(u"background: #EDF2F7;"_s);
            column->addWidget(line);
            column->addWidget(ownerActions(card));
        }
    }
    m_column->addWidget(card);
}

} // namespace nuvela
