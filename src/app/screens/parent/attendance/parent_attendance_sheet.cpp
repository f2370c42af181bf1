/*
 * Reports a child's arrival or departure from a bottom sheet and provides the child row and sheet
 * styling as shared helpers. The sheet lists the children as rows, or shows a progress line when
 * exactly one child exists and the report starts by itself. Both ways lead to reportAttendance(),
 * which takes a location, sends the mark and updates the children list. If the server refuses the
 * location, the recovery sheet is offered before an error is shown. The sheet can close during any
 * wait, so the coroutine works on local copies and guarded pointers, and m_sending lets one report
 * run at a time.
 */
#include "screens/parent/attendance/parent_attendance_sheet.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "services/api_service.h"
#include "services/attendance/attendance_gps.h"
#include "services/shell/ui_bridge.h"
#include "services/staff/staff_children_rules.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/attendance/gps_failure_recovery_sheet.h"
#include "widgets/base/icons/layout_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace parent_sheets {

// Builds the row as a push button with its own layout inside, so the whole tile is one click
// target with normal keyboard and accessibility behaviour. The caller connects clicked; the
// child's id is also kept as a property.
QPushButton *childSelectItem(const Child &child, QWidget *parent)
{
    auto *row = new QPushButton(parent);
    row->setObjectName(u"ParentChildSelectItem"_s);
    row->setProperty("childId", child.id);
    row->setAccessibleName(child.fullName());
    row->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(row, u"QPushButton { background: @page; border: none; border-radius: 12px; }"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    layout->setSpacing(AppTheme::Space::m);
    auto *icon = new QLabel(row);
    icon->setFixedSize(48, 48);
    icon->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(icon, u"background: @surface; border-radius: 10px;"_s);
    icon->setPixmap(appIcon(u"child"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(26, 26));
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(child.fullName(), row);
    AppTheme::setStyle(name, u"color: @text; font-weight: bold; font-size: @fs(15); background: transparent;"_s);
    auto *cls = new QLabel(child.className.value_or(QString()), row);
    AppTheme::setStyle(cls, u"color: @secondaryText; font-size: @fs(12); background: transparent;"_s);
    // An empty label could collapse, so one line of text height is reserved and rows with and
    // without a class name stay equally tall.
    cls->setMinimumHeight(cls->fontMetrics().height());
    texts->addWidget(name);
    texts->addWidget(cls);
    layout->addLayout(texts, 1);
    auto *arrow = new QLabel(row);
    arrow->setPixmap(appIcon(u"arrow_back"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(18, 18));
    layout->addWidget(arrow);
    // Labels lying on the button must let mouse events through, so that a press on the icon or the
    // name reaches the button.
    for (QLabel *part : {icon, name, cls, arrow})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button takes its size hint from its own text and icon, not from a layout placed in
    // it, so the height is set by hand. A layout hint of 58 gives 64, and a hint of 80 gives 80.
    row->setMinimumHeight(std::max(64, layout->sizeHint().height()));
    return row;
}

// Sets the reading direction, margins and spacing, and adds the title as the next item of the
// content layout. Call it before adding other content, or the title ends up below it.
void styleParentSheet(BottomSheet *sheet, const QString &title)
{
    setDirection(sheet, Direction::rightToLeft);
    sheet->content()->setContentsMargins(AppTheme::Space::xxl, 0, AppTheme::Space::xxl, AppTheme::Space::xxl);
    sheet->content()->setSpacing(AppTheme::Space::m);
    auto *label = new QLabel(title, sheet->panel());
    label->setObjectName(u"ParentSheetTitle"_s);
    label->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(20); font-weight: bold;"_s);
    sheet->content()->addWidget(label);
}

} // namespace parent_sheets

// The title is fixed here, while everything that depends on the children lives in a separate body
// widget. render() can therefore empty m_body without touching the title.
ParentAttendanceSheet::ParentAttendanceSheet(AuthProvider *auth, ChildrenProvider *children, QString action,
                                             QWidget *parent)
    : BottomSheet(0.0, parent),
      m_auth(auth),
      m_children(children),
      m_action(std::move(action))
{
    setObjectName(u"ParentAttendanceSheet"_s);
    const bool out = m_action == u"check_out"_s;
    parent_sheets::styleParentSheet(this, out ? u"דיווח יציאה"_s : u"דיווח כניסה"_s);
    auto *body = new QWidget(panel());
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(AppTheme::Space::s);
    content()->addWidget(body);
    // The children may arrive or change while the sheet is open, and each change rebuilds the
    // rows.
    if (m_children)
        connect(m_children, &ChildrenProvider::changed, this, &ParentAttendanceSheet::render);
    render();
    // After the first frame: a family of one is reported without a tap.
    QTimer::singleShot(0, this, &ParentAttendanceSheet::startAutomatic);
}

QCoro::Task<> ParentAttendanceSheet::show(QWidget *context, AuthProvider *auth, ChildrenProvider *children,
                                          QString action)
{
    co_await BottomSheet::open(context, new ParentAttendanceSheet(auth, children, std::move(action)),
                               u"/parent/attendance-report"_s);
}

// Finds the rows by the object name that childSelectItem() gives them, so renaming it there breaks
// this lookup.
QList<QPushButton *> ParentAttendanceSheet::childRows() const
{
    return panel()->findChildren<QPushButton *>(u"ParentChildSelectItem"_s);
}

// Runs once from the timer set in the constructor. With no children, or with two or more, the list
// stays and the parent chooses.
void ParentAttendanceSheet::startAutomatic()
{
    if (!m_children || m_children->children().size() != 1)
        return;
    // Set before render(), which reads the flag to show progress in place of the rows.
    m_automatic = true;
    render();
    reportAttendance(m_children->children().constFirst().id);
}

// Rebuilds the body from scratch: a progress line for the automatic report, otherwise a prompt and
// one row per child.
void ParentAttendanceSheet::render()
{
    while (QLayoutItem *item = m_body->takeAt(0)) {
        // deleteLater() postpones the destruction until control is back in the event loop, so no
        // widget dies inside the call that led to this rebuild. The layout item is not a QObject
        // and is deleted directly.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const bool out = m_action == u"check_out"_s;
    QWidget *host = m_body->parentWidget();
    if (m_automatic) {
        auto *spinner = new QProgressBar(host);
        spinner->setObjectName(u"ParentAttendanceProgress"_s);
        // A range of 0 to 0 makes Qt draw a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setMaximumHeight(6);
        m_body->addWidget(spinner);
        auto *line = new QLabel(out ? u"מדווח יציאה..."_s : u"מדווח כניסה..."_s, host);
        line->setObjectName(u"ParentAttendanceProgressText"_s);
        line->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(line, u"color: @secondaryText; font-size: @fs(14);"_s);
        m_body->addWidget(line);
    } else {
        auto *prompt = new QLabel(out ? u"בחר ילד לדיווח יציאה"_s : u"בחר ילד לדיווח כניסה"_s, host);
        prompt->setObjectName(u"ParentAttendancePrompt"_s);
        AppTheme::setStyle(prompt, u"color: @secondaryText; font-size: @fs(14);"_s);
        m_body->addWidget(prompt);
        const QList<Child> children = m_children ? m_children->children() : QList<Child>();
        for (const Child &child : children) {
            QPushButton *row = parent_sheets::childSelectItem(child, host);
            // The id is copied into the handler, because the loop's child does not outlive this
            // function.
            const qint64 id = child.id;
            connect(row, &QPushButton::clicked, this, [this, id] { reportAttendance(id); });
            m_body->addWidget(row);
        }
    }
    // The body's height changes with the number of rows, so the sheet is fitted again after each
    // rebuild.
    refit();
}

// Sends one mark and handles its three endings: saved, recorded through the recovery sheet, or
// failed. While the sheet exists, each of them clears m_sending and emits reportEnded().
QCoro::Task<> ParentAttendanceSheet::reportAttendance(qint64 childId)
{
    if (m_sending)
        co_return;
    m_sending = true;
    // Sheet, login and children list can each disappear during a wait, so each gets its own guard.
    // The action is copied for the same reason.
    QPointer<ParentAttendanceSheet> self(this);
    QPointer<AuthProvider> auth(m_auth);
    QPointer<ChildrenProvider> children(m_children);
    const QString action = m_action;
    const std::optional<QString> token = auth ? auth->token() : std::nullopt;
    // An arrival carries the daycare's attendance model, or "combined" when the children provider
    // is missing; any other action is sent as "direct".
    const QString flowSource =
        action == u"check_in"_s ? (children ? children->attendanceModel() : u"combined"_s) : u"direct"_s;
    // C++ forbids co_await inside a catch block, and the recovery sheet has to be awaited. The
    // exception is therefore stored here and examined after the try block.
    std::exception_ptr failure;
    try {
        if (!token)
            throw AppException(u"לא מחובר"_s);
        // Looked up before the first wait, while `this` is certain to exist.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        std::optional<AttendanceGpsFix> fix;
        if (action == u"check_in"_s || action == u"check_out"_s)
            fix = co_await tryGetAttendanceGpsRobust();
        // A missing fix does not stop the report: latitude, longitude and accuracy are then sent
        // as absent, and the server decides.
        co_await api->markAttendance(*token, action, childId, u"child"_s, fix ? std::optional(fix->lat) : std::nullopt,
                                     fix ? std::optional(fix->lng) : std::nullopt, fix ? fix->accuracy : std::nullopt,
                                     std::nullopt, flowSource);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        const QString status = action == u"check_out"_s ? u"left"_s : u"arrived"_s;
        // Patching does not depend on the sheet, so the shared list is updated even if the parent
        // has closed it already.
        if (children)
            children->patchAttendance(childId, status, status);
        if (self)
            finish();
        UiBridge::snack(u"הדיווח נשמר בהצלחה"_s, SnackKind::success, 4s);
        // Checked again after finish() instead of assuming that the sheet survived it.
        if (self) {
            m_sending = false;
            Q_EMIT reportEnded();
        }
        co_return;
    }

    std::optional<GpsRecoveryRequest> recovery;
    try {
        // Rethrowing is the way to find out the type of a stored exception. Only an API error with
        // a location failure code fills `recovery`; everything else falls through to the error
        // message at the end.
        std::rethrow_exception(failure);
    } catch (const NuvelaApiException &e) {
        if (staff_children::isGpsFailureCode(e.code) && (action == u"check_in"_s || action == u"check_out"_s)) {
            if (!self)
                co_return; // the sheet is gone: nothing more to offer
            GpsRecoveryRequest request;
            request.action = action;
            request.personName = u"הורה"_s;
            const std::optional<QString> daycare = auth ? auth->daycareName() : std::nullopt;
            // A daycare name that is absent or empty is replaced by a general word, so the
            // recovery sheet has something to show.
            request.daycareName = daycare && !daycare->isEmpty() ? *daycare : u"מעון"_s;
            request.message = e.message();
            request.code = e.code;
            request.personType = u"child"_s;
            request.personId = childId;
            request.forParent = true;
            recovery = std::move(request);
        }
    } catch (...) {
    }
    // m_sending stays set while the recovery sheet is open, which blocks a second report. A false
    // result continues to the snack bar with the original failure.
    if (recovery && co_await showGpsFailureRecoverySheet(this, std::move(*recovery))) {
        // The mark was made by another route here, so the children are loaded again instead of
        // being patched with a guessed status.
        if (children && auth && auth->token())
            co_await children->loadChildren(*auth->token(), ChildrenCacheOwner::of(*auth), true);
        if (self)
            finish();
        UiBridge::snack(u"הדיווח נרשם דרך QR"_s, SnackKind::success, 4s);
        if (self) {
            m_sending = false;
            Q_EMIT reportEnded();
        }
        co_return;
    }
    UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(failure), SnackKind::failure);
    if (self) {
        m_sending = false;
        Q_EMIT reportEnded();
    }
}

} // namespace nuvela

#include "moc_parent_attendance_sheet.cpp"
