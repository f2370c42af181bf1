/*
 * Shows the attendance of the parent's children for one day and lets the parent report an arrival
 * at the gate. The day comes from the header's arrows or the date picker; selectDate() stores it
 * and starts loadAttendance(), which requests the rows of all children and hands them to render().
 * render() draws one card per child from the provider's list and matches the loaded rows by child
 * id, so a child without a row still gets a card. markAtGate() sends the report, patches the
 * shared children list and loads the day again, because the cards take their status from the rows.
 * The coroutines check that the tab still exists before using it after a wait.
 */
#include "screens/parent/attendance/parent_attendance_tab.h"
#include "screens/parent/home/parent_pages.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "services/api_service.h"
#include "services/attendance/attendance_gps.h"
#include "services/parent/parent_tabs_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/attendance_status_palette.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/media/bell_sound_service.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/date_picker_dialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace {

// Writes a colour as style sheet text. The top byte of argb is ignored and the opacity comes from
// `alpha` alone: 0xFFA8D5BA with 0.15 becomes "rgba(168, 213, 186, 0.15)".
QString attendanceRgba(quint32 argb, double alpha = 1.0)
{
    const QColor c = QColor::fromRgba(argb);
    return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// Makes a wrapping label. `style` has to end with a semicolon, because further declarations are
// appended to it; they keep the label from painting a border or background over the card.
QLabel *label(const QString &text, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (!name.isEmpty())
        l->setObjectName(name);
    AppTheme::setStyle(l, style + u" border: none; background: transparent;"_s);
    return l;
}

// Draws one step of the gate chain: a round icon with a title and, if there is one, a subtitle.
// `index` counts from 1 and only goes into the object name, while step.done selects green or grey.
QWidget *chainStep(const parent_tabs::ChainStep &step, const QString &icon, int index, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(u"GateChainStep_"_s + QString::number(index));
    row->setProperty("done", step.done);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::Space::s);
    const quint32 green = 0xFFA8D5BAu;
    const quint32 grey = 0xFFBDBDBDu;
    auto *circle = new QLabel(row);
    circle->setFixedSize(28, 28);
    // A radius of 14 is half of the 28 pixel side, which turns the square label into a circle.
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(appIcon(icon, QColor::fromRgba(step.done ? green : grey)).pixmap(16, 16));
    AppTheme::setStyle(
        circle,
        u"border: 2px solid %1; border-radius: 14px; background: %2;"_s.arg(
            attendanceRgba(step.done ? green : grey), step.done ? attendanceRgba(green, 0.15) : u"white"_s));
    layout->addWidget(circle, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(
        label(step.title,
              u"font-size: @fs(13); font-weight: bold; color: %1;"_s.arg(step.done ? u"@inkDark"_s : u"@greyText"_s),
              row, u"GateChainTitle"_s));
    // An empty subtitle adds no label, so the step takes no extra line.
    if (!step.subtitle.isEmpty())
        texts->addWidget(
            label(step.subtitle, u"font-size: @fs(11); color: @secondaryText;"_s, row, u"GateChainSubtitle"_s));
    layout->addLayout(texts, 1);
    return row;
}

// The short line between two steps, in half-transparent green when active. The stretch after it
// keeps the line at its edge of the row.
QWidget *chainConnector(bool active, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(13, 0, 0, 0);
    auto *line = new QFrame(holder);
    line->setFixedSize(2, 12);
    AppTheme::setStyle(
        line,
        u"background: %1; border: none;"_s.arg(active ? attendanceRgba(0xFFA8D5BAu, 0.5) : u"@avatarBackground"_s));
    layout->addWidget(line);
    layout->addStretch(1);
    return holder;
}

// Draws the gate chain from what parent_tabs::gateChain() derives from the row and its status:
// four steps, the connectors between them and an optional alert line.
QWidget *gateChainBanner(const QJsonObject &row, const QString &status, QWidget *parent)
{
    const parent_tabs::GateChain chain = parent_tabs::gateChain(row, status);
    auto *box = new QFrame(parent);
    box->setObjectName(u"GateChainBanner"_s);
    box->setProperty("received", chain.received);
    // The rule names the frame by its id on purpose. QLabel is a QFrame too, so a plain QFrame
    // rule would put the border around the labels inside as well.
    AppTheme::setStyle(
        box,
        chain.received ? u"QFrame#GateChainBanner { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
            attendanceRgba(0xFFA8D5BAu, 0.08), attendanceRgba(0xFFA8D5BAu, 0.4))
                       : u"QFrame#GateChainBanner { background: @pendingTint; border: 1px solid @amberBorder; "
                         u"border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    column->setSpacing(2);
    // The icons are paired with chain.steps by position, so their order has to follow the order of
    // the steps.
    static const QString kIcons[4] = {u"notification"_s, u"tick_circle"_s, u"people"_s, u"child"_s};
    for (int i = 0; i < 4; ++i) {
        column->addWidget(chainStep(chain.steps[i], kIcons[i], i + 1, box));
        // Four steps have three gaps: connector 0 sits between steps 0 and 1, connector 2 between
        // steps 2 and 3, and nothing follows the last step.
        if (i < 3)
            column->addWidget(chainConnector(chain.connectors[i], box));
    }
    if (!chain.alertLine.isEmpty()) {
        auto *alert = new QWidget(box);
        auto *alertRow = new QHBoxLayout(alert);
        alertRow->setContentsMargins(0, AppTheme::Space::xs, 0, 0);
        auto *icon = new QLabel(alert);
        icon->setPixmap(appIcon(u"notification_important"_s, QColor(AppTheme::kEmergencyNotice)).pixmap(14, 14));
        alertRow->addWidget(icon);
        alertRow->addWidget(
            label(chain.alertLine, u"font-size: @fs(11); color: @emergencyNotice;"_s, alert, u"GateChainAlert"_s), 1);
        column->addWidget(alert);
    }
    return box;
}

// A tinted chip for one time of day. A single colour serves the icon and text at full strength and
// the background at one tenth.
QWidget *timeChip(const QString &icon, const QString &name, const QString &time, quint32 colour, QWidget *parent)
{
    auto *chip = new QFrame(parent);
    chip->setObjectName(u"AttendanceTimeChip"_s);
    AppTheme::setStyle(
        chip, u"QFrame#AttendanceTimeChip { background: %1; border-radius: 8px; }"_s.arg(attendanceRgba(colour, 0.1)));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(AppTheme::Space::s, AppTheme::Space::xs, AppTheme::Space::s, AppTheme::Space::xs);
    auto *glyph = new QLabel(chip);
    glyph->setPixmap(appIcon(icon, QColor::fromRgba(colour)).pixmap(16, 16));
    row->addWidget(glyph);
    row->addWidget(label(name + u": "_s + time, u"font-size: @fs(13); color: %1;"_s.arg(attendanceRgba(colour)), chip,
                         u"AttendanceTimeText"_s),
                   1);
    return chip;
}

} // namespace

// Starts on today's date as given by Clock, the same source that render() and buildCard() compare
// with. Header and page stack are built once; render() refills only the date text and the card
// list.
ParentAttendanceTab::ParentAttendanceTab(AuthProvider *auth, ChildrenProvider *children, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_children(children),
      m_date(QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).date())
{
    setObjectName(u"ParentAttendanceTab"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(u"AttendanceHeader"_s);
    AppTheme::setStyle(header, u"QWidget#AttendanceHeader { background: @surface; }"_s);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    headerColumn->addWidget(label(u"נוכחות"_s, u"font-size: @fs(20); font-weight: bold; color: @text;"_s, header));
    auto *dayRow = new QHBoxLayout;
    // Both arrows come from this helper; the tooltip doubles as the accessible name, since the
    // buttons have no text.
    const auto arrow = [header](const QString &name, const QString &icon, const QString &tip) {
        auto *button = new QToolButton(header);
        button->setObjectName(name);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setIcon(appIcon(icon, QColor::fromRgb(AppTheme::kMain)));
        button->setIconSize(QSize(22, 22));
        button->setAutoRaise(true);
        return button;
    };
    // From the start of the reading direction: the day before, the day, the day after.
    QToolButton *previous = arrow(u"AttendancePrevDay"_s, u"arrow_forward"_s, u"יום קודם"_s);
    QToolButton *next = arrow(u"AttendanceNextDay"_s, u"arrow_back"_s, u"יום הבא"_s);
    m_dateBox = new QPushButton(header);
    m_dateBox->setObjectName(u"AttendanceDateBox"_s);
    m_dateBox->setCursor(Qt::PointingHandCursor);
    m_dateBox->setIcon(appIcon(u"calendar"_s, QColor::fromRgb(AppTheme::kMain)));
    AppTheme::setStyle(m_dateBox,
                       u"QPushButton { background: @page; color: @text; border: 1px solid @border; "
                       u"border-radius: 10px; padding: 8px; font-size: @fs(15); font-weight: bold; }"_s);
    dayRow->addWidget(previous);
    dayRow->addWidget(m_dateBox, 1);
    dayRow->addWidget(next);
    headerColumn->addLayout(dayRow);
    column->addWidget(header);
    connect(previous, &QToolButton::clicked, this, [this] { selectDate(m_date.addDays(-1)); });
    connect(next, &QToolButton::clicked, this, [this] { selectDate(m_date.addDays(1)); });
    connect(m_dateBox, &QPushButton::clicked, this, [this] { pickDay(); });

    // The pages are used by number, so their order matters: 0 spinner, 1 error, 2 the scrolling
    // list that render() selects.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(parent_pages::spinnerPage(u"AttendanceSpinner"_s));

    auto *errorHost = new QWidget;
    errorHost->setObjectName(u"AttendanceError"_s);
    auto *errorLayout = new QVBoxLayout(errorHost);
    errorLayout->addStretch(1);
    auto *warning = new QLabel(errorHost);
    warning->setPixmap(appIcon(u"warning_2"_s, QColor::fromRgb(AppTheme::kChannelEmail)).pixmap(48, 48));
    errorLayout->addWidget(warning, 0, Qt::AlignHCenter);
    // Created empty; render() passes it to showLoadOrError() together with m_error.
    m_errorLabel = label(QString(), u"color: @text; font-size: @fs(15);"_s, errorHost, u"AttendanceErrorText"_s);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(m_errorLabel);
    auto *retry = new QPushButton(u"נסה שוב"_s, errorHost);
    retry->setObjectName(u"AttendanceRetry"_s);
    AppTheme::setStyle(retry,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 10px; "
                       u"padding: 8px 20px; font-weight: bold; }"_s);
    connect(retry, &QPushButton::clicked, this, [this] { loadAttendance(); });
    errorLayout->addWidget(retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);
    m_stack->addWidget(errorHost);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"AttendanceScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    page->setObjectName(u"AttendancePage"_s);
    AppTheme::setStyle(page, u"QWidget#AttendancePage { background: @page; }"_s);
    m_list = new QVBoxLayout(page);
    m_list->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::xl);
    m_list->setSpacing(AppTheme::Space::m);
    scroll->setWidget(page);
    m_stack->addWidget(scroll);
    column->addWidget(m_stack, 1);

    // The desktop's pull to refresh.
    auto *refreshKey = new QShortcut(QKeySequence::Refresh, this);
    // The refresh key works only while the focus is in this tab or one of its children, so it does
    // not take the key from other parts of the window.
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] { loadAttendance(); });
    // The cards follow the children holder; the rows only the loads.
    // The home opens this tab before the children have come: once they
    // do, the day is loaded for them.
    if (m_children) {
        connect(m_children, &ChildrenProvider::changed, this, [this] {
            // Only a load that found no children is made up for. The flag is cleared first, so
            // further changes of the provider just redraw the cards.
            if (m_loadedWithoutChildren && m_children && !m_children->children().isEmpty()) {
                m_loadedWithoutChildren = false;
                loadAttendance();
                // loadAttendance() draws the tab itself, so a second render() is not needed.
                return;
            }
            render();
        });
    }

    render();
    loadAttendance();
}

ParentAttendanceTab::~ParentAttendanceTab() = default;

// The single place where the shown day changes. An invalid date is ignored and leaves both the day
// and its rows alone.
void ParentAttendanceTab::selectDate(const QDate &day)
{
    if (!day.isValid())
        return;
    m_date = day;
    loadAttendance();
}

// Opens the date picker from 365 days back to 30 days ahead: on 10 March 2025 that is 10 March
// 2024 to 9 April 2025. These limits belong to the picker, while selectDate() checks only that a
// date is valid. A cancelled picker changes nothing.
QCoro::Task<> ParentAttendanceTab::pickDay()
{
    QPointer<ParentAttendanceTab> self(this);
    const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).date();
    const std::optional<QDate> chosen = co_await pickDate(this, m_date, today.addDays(-365), today.addDays(30));
    if (self && chosen)
        selectDate(*chosen);
}

// Loads the rows of the chosen day for all children. loadEnded() is emitted on each way out, also
// without a token or children, except when the tab has been destroyed.
QCoro::Task<> ParentAttendanceTab::loadAttendance()
{
    QPointer<ParentAttendanceTab> self(this);
    // Drawn before the first wait, so the spinner replaces the old cards or the old error at once.
    m_loading = true;
    m_error.reset();
    render();
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    // Without a token no request is made; the spinner is taken down without an error and the rows
    // stay as they were.
    if (!token) {
        m_loading = false;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    const QString date = m_date.toString(u"yyyy-MM-dd"_s);
    const QList<Child> children = m_children ? m_children->children() : QList<Child>();
    // Remembers that this load had nobody to ask for, which the handler of
    // ChildrenProvider::changed uses to load once the children arrive.
    m_loadedWithoutChildren = children.isEmpty();
    if (children.isEmpty()) {
        // Rows of an earlier load must not remain when the list has become empty.
        m_rows.clear();
        m_loading = false;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        // One request per child, all at once; a child whose request fails adds nothing.
        const auto rowsOf = [](std::shared_ptr<ApiService> api, QString token, QString date,
                               qint64 childId) -> QCoro::Task<QList<QJsonObject>> {
            try {
                const QJsonObject reply = co_await api->getAttendance(token, date, childId);
                co_return ApiService::parseAttendanceRows(reply);
            } catch (...) {
                // Catching here keeps one child's failure from ending the load of the others; that
                // child's card is then drawn without a row.
                co_return QList<QJsonObject>();
            }
        };
        // A QCoro task starts running when it is created, so filling this vector sends the
        // requests and the loop below only collects the answers. Requests of 1, 3 and 2 seconds
        // take about 3 seconds together, not 6. Awaiting each call inside the first loop would
        // make them run one after another.
        std::vector<QCoro::Task<QList<QJsonObject>>> pending;
        pending.reserve(children.size());
        for (const Child &child : children)
            pending.push_back(rowsOf(api, *token, date, child.id));
        QList<QJsonObject> rows;
        // Collected in the order of the children, whichever answer comes first.
        for (QCoro::Task<QList<QJsonObject>> &task : pending)
            rows.append(co_await task);
        // One check after the last wait is enough, since the loop touches only locals.
        if (!self)
            co_return;
        m_rows = rows;
        m_loading = false;
        m_error.reset();
    } catch (const std::exception &e) {
        // Logged before the check of `self`, because logging needs no member and the error is
        // worth recording even when the tab is gone.
        qCWarning(lcParentHome).noquote() << u"Error loading attendance: "_s + nuvela::errorText(e);
        if (!self)
            co_return;
        m_loading = false;
        m_error = u"שגיאה בטעינת הנוכחות: "_s + nuvela::friendlyErrorMessage(e);
    }
    render();
    Q_EMIT loadEnded();
}

// Reports one child as arriving at the gate. m_sending holds the ids being sent, so a second tap
// for the same child is ignored while a brother or sister can still be reported.
QCoro::Task<> ParentAttendanceTab::markAtGate(qint64 childId)
{
    if (m_sending.contains(childId))
        co_return;
    QPointer<ParentAttendanceTab> self(this);
    QPointer<ChildrenProvider> children(m_children);
    m_sending.insert(childId);
    // Redraws at once so that the child's button turns to its disabled sending state before the
    // request starts.
    render();
    // Read once before the waits, so that the request, the patch and the confirmation all follow
    // the same model even if the provider changes meanwhile.
    const QString model = children ? children->attendanceModel() : u"combined"_s;
    try {
        const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
        if (!token)
            throw AppException(u"לא מחובר"_s);
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        QString confirmation;
        SnackKind kind = SnackKind::success;
        // In the bell model the report only announces the child, so no location is taken and the
        // detailed status becomes "waiting_at_gate". In the other models the same tap is a real
        // check-in, with a location if one can be had, and both statuses become "arrived".
        if (model == u"bell"_s) {
            co_await api->parentMarkChildAtGate(*token, childId);
            // The provider is guarded separately from the tab, so other screens sharing it get the
            // new status even if this tab has closed.
            if (children)
                children->patchAttendance(childId, u"arrived"_s, u"waiting_at_gate"_s);
            confirmation = u"הצוות יודע שהילד/ה בשער. הצליל יישמע אצל המטפלים."_s;
        } else {
            const std::optional<AttendanceGpsFix> fix = co_await tryGetAttendanceGpsRobust();
            co_await api->markAttendance(
                *token, u"check_in"_s, childId, u"child"_s, fix ? std::optional(fix->lat) : std::nullopt,
                fix ? std::optional(fix->lng) : std::nullopt, fix ? fix->accuracy : std::nullopt, std::nullopt, model);
            if (children)
                children->patchAttendance(childId, u"arrived"_s, u"arrived"_s);
            confirmation = parent_tabs::gateReportedText(model);
        }
        if (!self)
            co_return;
        // The acknowledgement chime (not waited for); the desktop has no
        // haptic tap.
        BellSoundService::instance().playAcknowledgmentChime();
        if (model == u"bell"_s)
            UiBridge::snack(confirmation, kind, 4s);
        else
            UiBridge::snack(confirmation, kind);
        // Not awaited: the cards read their status from m_rows, which only a load replaces, and
        // the button need not stay locked until it is done. gateReportEnded() can therefore come
        // before loadEnded().
        loadAttendance();
    } catch (const std::exception &e) {
        if (self)
            UiBridge::snack(u"שגיאה: "_s + nuvela::friendlyErrorMessage(e), SnackKind::failure);
    }
    if (!self)
        co_return;
    // Reached after success and after a failure alike, so the button becomes usable again when a
    // report did not go through.
    m_sending.remove(childId);
    render();
    Q_EMIT gateReportEnded(childId);
}

// Brings the tab in line with the day, the load state, the rows and the children, and can be
// called at any time. The cards are rebuilt completely on each call that shows the list.
void ParentAttendanceTab::render()
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).date();
    // Set before the early return below, so the header already names the new day while its rows
    // are loading or when they failed.
    m_dateBox->setText(parent_tabs::dayTitle(m_date, today));
    if (list_parts::showLoadOrError(m_stack, m_loading, m_error, m_errorLabel))
        return;
    m_stack->setCurrentIndex(2);
    QWidget *page = m_list->parentWidget();
    // Empties the list including the stretch at its end, which is added again after the new cards.
    page_parts::clearLayout(m_list);
    const QList<Child> children = m_children ? m_children->children() : QList<Child>();
    for (const Child &child : children) {
        // Stays an empty object when no row matches. buildCard() accepts that: the status is
        // derived from the empty row and no times are shown.
        QJsonObject row;
        for (const QJsonObject &candidate : std::as_const(m_rows)) {
            // Going through a variant accepts an id sent as a number or as text, so 12 and "12"
            // both match child 12. The first matching row wins.
            if (candidate.value(u"child_id"_s).toVariant().toLongLong() == child.id) {
                row = candidate;
                break;
            }
        }
        m_list->addWidget(buildCard(child, row, page));
    }
    // Takes up the free height, so a few cards stay at the top instead of spreading over the page.
    m_list->addStretch(1);
}

// Builds a child's card: name and status badge, then the times, the gate button and the gate
// chain, each of these three only when it applies.
QWidget *ParentAttendanceTab::buildCard(const Child &child, const QJsonObject &row, QWidget *parent)
{
    const QString status = parent_tabs::rowStatus(row);
    auto *card = new QFrame(parent);
    card->setObjectName(u"AttendanceCard_"_s + QString::number(child.id));
    card->setProperty("status", status);
    // The selector holds the card's own object name, such as QFrame#AttendanceCard_7 for child 7,
    // so the border is not repeated on the labels inside.
    AppTheme::setStyle(card,
                       u"QFrame#%1 { background: @surface; border: 1px solid @border; border-radius: 16px; }"_s.arg(
                           card->objectName()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    column->setSpacing(AppTheme::Space::m);

    auto *top = new QHBoxLayout;
    auto *tile = new QLabel(card);
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(appIcon(u"child"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(26, 26));
    AppTheme::setStyle(
        tile, u"background: %1; border-radius: 12px; border: none;"_s.arg(attendanceRgba(AppTheme::kMain, 0.12)));
    top->addWidget(tile);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(label(child.fullName(), u"font-size: @fs(16); font-weight: bold; color: @text;"_s, card,
                           u"AttendanceChildName"_s));
    // The general word stands in only for an absent class name; one that is present but empty is
    // shown as it is.
    names->addWidget(label(child.className.value_or(u"כיתה"_s), u"font-size: @fs(12); color: @secondaryText;"_s, card));
    top->addLayout(names, 1);
    const AttendanceStatusInfo &info = AttendanceStatusPalette::forStatus(status);
    auto *badge = new QLabel(info.label, card);
    badge->setObjectName(u"AttendanceStatusBadge"_s);
    // HexArgb writes the alpha part too, so translucent palette colours keep their transparency in
    // the style sheet.
    AppTheme::setStyle(badge,
                       u"background: %1; color: %2; border-radius: 12px; padding: 4px 12px; font-weight: bold;"_s.arg(
                           info.background.name(QColor::HexArgb), info.foreground.name(QColor::HexArgb)));
    top->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(top);

    // A missing or null time becomes an empty string through the variant, and its chip is then
    // left out.
    const QString in = row.value(u"check_in_time"_s).toVariant().toString();
    const QString out = row.value(u"check_out_time"_s).toVariant().toString();
    // The row of times is added only if at least one exists, which avoids an empty gap in the
    // card. A single chip takes the full width.
    if (!in.isEmpty() || !out.isEmpty()) {
        auto *times = new QHBoxLayout;
        times->setSpacing(12);
        if (!in.isEmpty())
            times->addWidget(timeChip(u"login"_s, u"כניסה"_s, in, 0xFFA8D5BAu, card), 1);
        if (!out.isEmpty())
            times->addWidget(timeChip(u"logout"_s, u"יציאה"_s, out, 0xFFA8C5E8u, card), 1);
        column->addLayout(times);
    }

    const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).date();
    // The report always concerns the present moment, so the button appears only on today's page
    // and only for a child who is not in yet. On yesterday's page the same status shows no button.
    if (m_date == today && parent_tabs::isNotYetIn(status)) {
        const parent_tabs::GateButtonLook look =
            parent_tabs::gateButtonLook(m_children ? m_children->attendanceModel() : u"combined"_s);
        // The state is read from m_sending on each rebuild, so a redraw during a report, for
        // instance after a provider change, does not enable the button again.
        const bool sending = m_sending.contains(child.id);
        auto *button = new QPushButton(sending ? u"שולח..."_s : look.label, card);
        button->setObjectName(u"AttendanceGateButton"_s);
        button->setEnabled(!sending);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(44);
        if (!sending)
            button->setIcon(appIcon(u"notification"_s, Qt::white));
        // The same colour at 0.6 opacity marks the disabled button, so it stays recognisable while
        // sending.
        AppTheme::setStyle(button,
                           u"QPushButton { background: %1; color: white; border: none; border-radius: 12px; "
                           u"font-weight: bold; font-size: @fs(15); } QPushButton:disabled { background: %2; }"_s.arg(
                               attendanceRgba(look.colour), attendanceRgba(look.colour, 0.6)));
        // Copied by value, because the click comes long after the `child` reference has ended.
        const qint64 id = child.id;
        connect(button, &QPushButton::clicked, this, [this, id] { markAtGate(id); });
        column->addWidget(button);
        auto *note = label(look.note, u"font-size: @fs(12); color: @secondaryText;"_s, card, u"AttendanceGateNote"_s);
        note->setAlignment(Qt::AlignCenter);
        column->addWidget(note);
    }
    // Depends on the status alone and not on the day, so the chain of an earlier day can be looked
    // up as well.
    if (parent_tabs::isGateState(status))
        column->addWidget(gateChainBanner(row, status, card));
    return card;
}

} // namespace nuvela

#include "moc_parent_attendance_tab.cpp"
