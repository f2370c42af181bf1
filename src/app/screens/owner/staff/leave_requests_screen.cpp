/*
 * Shows leave requests as cards under a row of status filter chips and lets the owner approve or
 * reject the pending ones. The requests stay in the owner provider; rebuild reads them anew,
 * narrows them with the chosen filter and makes a card for each one left. Loading, a filter choice
 * and the provider's change signal all lead to rebuild. A card's button starts confirmAndUpdate,
 * which asks in a dialog, sends the decision, reports the outcome in a snack and rebuilds. Both
 * coroutines can outlive the screen, so they check a guarded pointer to it before touching its
 * widgets.
 */
#include "screens/owner/staff/leave_requests_screen.h"

#include "providers/app_scope.h"
#include "providers/owner_provider.h"
#include "screens/owner/parts/owner_list_parts.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/labels/leave_types.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/frame/dismissible_modal_card.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using layouts::wrappedLabel;
using owner_list::errorOr;
using page_parts::clearLayout;

// An absent status becomes an empty string, which equals none of the chips' status values, so such
// a request passes only the "all" filter.
QString lowered(const std::optional<QString> &status)
{
    return status.value_or(QString()).toLower();
}

QString doneText(bool approve)
{
    return approve ? u"הבקשה אושרה"_s : u"הבקשה נדחתה"_s;
}

// "לאשר בקשה?" / "לדחות בקשה?": closes with true on the filled button.
class DecisionDialog : public DismissibleModalCard {
public:
    explicit DecisionDialog(bool approve)
        : DismissibleModalCard(approve ? u"לאשר בקשה?"_s : u"לדחות בקשה?"_s, QString())
    {
        setObjectName(u"LeaveDecisionDialog"_s);
        auto *cancel = new QPushButton(u"ביטול"_s, box());
        cancel->setObjectName(u"LeaveDecisionCancel"_s);
        cancel->setProperty("buttonStyle", u"text"_s);
        connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
        auto *yes = new QPushButton(approve ? u"אישור בקשה"_s : u"דחייה"_s, box());
        yes->setObjectName(u"LeaveDecisionConfirm"_s);
        const QColor fill = QColor::fromRgba(approve ? AppTheme::kStatusGreen : AppTheme::kStatusRed);
        AppTheme::setStyle(yes,
                           u"QPushButton { background: %1; color: white; border: none; border-radius: 18px;"
                           u" padding: 8px 18px; }"_s.arg(fill.name()));
        connect(yes, &QPushButton::clicked, this, [this] { finish(true); });
        actions()->addWidget(cancel);
        actions()->addWidget(yes);
    }
};

} // namespace

namespace leave_requests_ui {

// The first of each pair is the value compared with a lower-cased status, so it must itself be
// lower case; "all" is the exception that filtered handles apart. The list is static, so the
// returned reference stays valid.
const QList<QPair<QString, QString>> &filterChips()
{
    static const QList<QPair<QString, QString>> chips{
        {u"all"_s, u"הכל"_s}, {u"pending"_s, u"ממתין"_s}, {u"approved"_s, u"אושר"_s}, {u"rejected"_s, u"נדחה"_s}};
    return chips;
}

// Matching ignores case, so "Pending" and "pending" get the same label. An unknown status comes
// back in its original spelling instead of being hidden.
QString statusLabel(const QString &status)
{
    const QString key = status.toLower();
    if (key == u"pending")
        return u"ממתין"_s;
    if (key == u"approved")
        return u"אושר"_s;
    if (key == u"rejected")
        return u"נדחה"_s;
    return status;
}

// Knows the same three statuses as statusLabel and must be extended together with it; anything
// else gets the neutral secondary text colour.
QRgb statusColor(const QString &status)
{
    const QString key = status.toLower();
    if (key == u"pending")
        return AppTheme::kStatusAmber;
    if (key == u"approved")
        return AppTheme::kStatusGreen;
    if (key == u"rejected")
        return AppTheme::kStatusRed;
    return AppTheme::kSecondaryText;
}

// Keeps the order of the input. Only the request's status is lower-cased, not the filter:
// "Approved" passes "approved", but a filter given as "Approved" would match nothing.
QList<LeaveRequest> filtered(const QList<LeaveRequest> &requests, const QString &filter)
{
    if (filter == u"all")
        return requests;
    QList<LeaveRequest> out;
    for (const LeaveRequest &request : requests)
        if (lowered(request.status) == filter)
            out.append(request);
    return out;
}

// Gives day/month/year, so "2024-03-05" becomes "05/03/2024". An absent value gives an empty
// string, and text that no attempt can parse is returned unchanged so the card still shows
// something.
QString formatDate(const std::optional<QString> &value)
{
    if (!value)
        return QString();
    const QString raw = *value;
    QDate day = QDate::fromString(raw, Qt::ISODate);
    if (!day.isValid()) {
        QDateTime moment = QDateTime::fromString(raw, Qt::ISODate);
        if (!moment.isValid())
            moment = QDateTime::fromString(raw, Qt::ISODateWithMs);
        if (!moment.isValid())
            return raw;
        // Takes the calendar day as written in the moment's own offset, with no conversion to
        // local time, so a late evening hour doesn't move the leave to the next day.
        day = moment.date();
    }
    return QLocale(QLocale::Hebrew).toString(day, u"dd/MM/yyyy"_s);
}

} // namespace leave_requests_ui

LeaveRequestsScreen::LeaveRequestsScreen(OwnerProvider *owner, QWidget *parent) : QWidget(parent), m_owner(owner)
{
    // Without an explicit owner the current app scope supplies one. It may still be null, in which
    // case the screen works but shows the empty note.
    if (!m_owner) {
        if (AppScope *scope = AppScope::current())
            m_owner = scope->owner();
    }
    setObjectName(u"LeaveRequestsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(u"בקשות חופשה"_s, this);
    column->addWidget(m_bar);

    auto *body = new QWidget(this);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    column->addWidget(ScreenA11y::body(body, u"בקשות חופשה"_s), 1);

    // The row fills m_chips, which rebuild later walks to set the checked state.
    bodyColumn->addWidget(list_parts::filterChipRow(
        body, leave_requests_ui::filterChips(), u"LeaveFilterChip"_s,
        u"QPushButton { padding: 6px 14px; border: 1px solid @border; border-radius: 16px;"
        u" background: @surface; color: @text; }"
        u" QPushButton:checked { background: @chipSelected; border-color: @chipSelected;"
        u" color: @mainDeep; }"_s,
        [this](const QString &value) { setFilter(value); }, &m_chips));

    m_states = new QStackedWidget(body);
    bodyColumn->addWidget(m_states, 1);
    m_loadingView = list_parts::spinnerPage(m_states, u"טוען בקשות חופשה"_s);
    m_states->addWidget(m_loadingView);
    m_scroll =
        list_parts::rowsScroll(m_states, u"LeaveRequestsList"_s,
                               QMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::l),
                               AppTheme::Space::s, &m_list);
    m_states->addWidget(m_scroll);

    page_parts::onRefreshKey(this, [this] { load(); });
    // The screen is the connection's context object, so the connection ends when the screen is
    // destroyed.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, [this] { scheduleRebuild(); });
    // Must come last, since rebuild uses the chips, the page stack, the list layout and the scroll
    // area made above.
    rebuild();
}

// The first load is tied to showing the screen, not to constructing it; until then rebuild shows
// what the provider already holds.
void LeaveRequestsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    list_parts::runOnceSoon(this, m_started, [this] { load(); });
}

// Derived from the widgets, not from a stored value: the current page tells loading, and the empty
// note is found by its object name. That name must stay the same here and in rebuild.
QString LeaveRequestsScreen::state() const
{
    if (m_states->currentWidget() == m_loadingView)
        return u"loading"_s;
    return m_list->parentWidget()->findChild<QWidget *>(u"LeaveRequestsEmpty"_s) ? u"empty"_s : u"list"_s;
}

// Filters what the provider already holds; no new request is sent.
void LeaveRequestsScreen::setFilter(const QString &value)
{
    m_filter = value;
    rebuild();
}

// Serves the provider's change signal and shares m_rebuildQueued with the helper, while setFilter
// and the coroutines call rebuild directly.
void LeaveRequestsScreen::scheduleRebuild()
{
    list_parts::queueOnce(this, m_rebuildQueued, [this] { rebuild(); });
}

void LeaveRequestsScreen::rebuild()
{
    // The checked state is set from m_filter, not left to the click, so exactly the chips matching
    // the filter are checked. It runs before the early return below, so it also holds while
    // loading.
    for (QPushButton *chip : m_chips)
        chip->setChecked(chip->property("filterValue").toString() == m_filter);
    const QList<LeaveRequest> all = m_owner ? m_owner->leaveRequests() : QList<LeaveRequest>();
    // The spinner appears only when there is nothing to show yet. A reload with requests already
    // held keeps the cards visible. The test uses the unfiltered list, so a filter without matches
    // doesn't look like loading.
    if (m_owner && m_owner->isLoading() && all.isEmpty()) {
        m_states->setCurrentWidget(m_loadingView);
        return;
    }
    clearLayout(m_list);
    QWidget *page = m_scroll->widget();
    const QList<LeaveRequest> shown = leave_requests_ui::filtered(all, m_filter);
    // The same note serves for no requests at all and for none under the chosen filter.
    if (shown.isEmpty()) {
        QWidget *empty = list_parts::emptyNote(page, u"calendar"_s, 48, 60, u"אין בקשות חופשה"_s,
                                               u"color: @secondaryText; font-size: @fs(16);"_s);
        empty->setObjectName(u"LeaveRequestsEmpty"_s);
        m_list->addWidget(empty);
    }
    for (const LeaveRequest &request : shown)
        m_list->addWidget(card(request, page));
    // Takes up the spare height, so a few cards stay at the top instead of spreading out.
    m_list->addStretch();
    m_states->setCurrentWidget(m_scroll);
}

QWidget *LeaveRequestsScreen::card(const LeaveRequest &request, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(u"LeaveRequestCard"_s);
    card->setProperty("requestId", request.id);
    AppTheme::setStyle(
        card, u"#LeaveRequestCard { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::xs);
    // An absent status counts as pending here, so the card gets the pending badge and the decision
    // buttons.
    const QString status = request.status.value_or(u"pending"_s);
    auto *heading = new QHBoxLayout;
    QLabel *who = wrappedLabel(u"עובד #"_s + QString::number(request.employeeId),
                               u"color: @heading; font-size: @fs(16); font-weight: bold; border: none;"_s, card);
    who->setObjectName(u"LeaveRequestTitle"_s);
    heading->addWidget(who, 1);
    heading->addWidget(list_parts::statusBadge(leave_requests_ui::statusLabel(status),
                                               QColor::fromRgba(leave_requests_ui::statusColor(status)),
                                               u"LeaveRequestStatus"_s, card),
                       0, Qt::AlignTop);
    column->addLayout(heading);
    QLabel *type = wrappedLabel(u"סוג: "_s + leaveTypeLabel(request.leaveType, request.reason.value_or(QString())),
                                u"color: @text; font-size: @fs(14); border: none;"_s, card);
    type->setObjectName(u"LeaveRequestType"_s);
    column->addWidget(type);
    QLabel *dates = wrappedLabel(u"תאריכים: "_s + leave_requests_ui::formatDate(request.startDate) + u" – "_s
                                     + leave_requests_ui::formatDate(request.endDate),
                                 u"color: @text; font-size: @fs(14); border: none;"_s, card);
    dates->setObjectName(u"LeaveRequestDates"_s);
    column->addWidget(dates);
    // An absent reason and an empty one are treated alike: no row is added, rather than a bare
    // caption.
    if (!request.reason.value_or(QString()).isEmpty()) {
        QLabel *reason = wrappedLabel(u"סיבה: "_s + *request.reason,
                                      u"color: @secondaryText; font-size: @fs(13); border: none;"_s, card);
        reason->setObjectName(u"LeaveRequestReason"_s);
        column->addWidget(reason);
    }
    if (status.toLower() == u"pending") {
        auto *buttons = new QHBoxLayout;
        // Captures by reference because it runs only within this method. The click handler inside
        // it runs later and therefore holds its own copies.
        const auto add = [&](const QString &label, const QString &name, const QString &icon, QRgb rgb,
                             const QString &decision) {
            const QColor ink = QColor::fromRgba(rgb);
            auto *button = new QPushButton(appIcon(icon, ink), label, card);
            button->setObjectName(name);
            // An id of 0 leaves the buttons visible but disabled, so no decision can be sent for
            // such a request.
            button->setEnabled(request.id != 0);
            // One arg call replaces both %1 places, giving the text and the border the same
            // colour.
            AppTheme::setStyle(button,
                               u"QPushButton { color: %1; border: 1px solid %1; border-radius: 16px; padding: 6px;"
                               u" background: transparent; } QPushButton:disabled { color: @disabledText;"
                               u" border-color: @handle; }"_s.arg(ink.name()));
            // Copied because the request belongs to a list local to rebuild, which is gone by the
            // time of a click.
            const qint64 id = request.id;
            connect(button, &QPushButton::clicked, this, [this, id, decision] { confirmAndUpdate(id, decision); });
            buttons->addWidget(button, 1);
        };
        add(u"אשר"_s, u"LeaveApprove"_s, u"tick_circle"_s, AppTheme::kStatusGreen, u"approved"_s);
        add(u"דחה"_s, u"LeaveReject"_s, u"close"_s, AppTheme::kStatusRed, u"rejected"_s);
        column->addLayout(buttons);
    }
    return card;
}

// Without an owner nothing is awaited, yet the list is still rebuilt and loadEnded emitted.
QCoro::Task<> LeaveRequestsScreen::load()
{
    const QPointer<LeaveRequestsScreen> self(this);
    QPointer<OwnerProvider> owner = m_owner;
    if (owner)
        co_await owner->loadLeaveRequests();
    // The screen may have been destroyed during the wait; then neither its widgets nor its signals
    // may be used.
    if (!self)
        co_return;
    rebuild();
    Q_EMIT loadEnded();
}

// The parameters are taken by value because the coroutine goes on after its caller has returned,
// when references could dangle.
QCoro::Task<> LeaveRequestsScreen::confirmAndUpdate(qint64 requestId, QString status)
{
    const QPointer<LeaveRequestsScreen> self(this);
    const bool approve = status == u"approved";
    auto *dialog = new DecisionDialog(approve);
    QCoro::Task<QVariant> closed = openPopup(this, dialog, u"/owner/leave-requests/decision"_s);
    // Emitted before the wait, while the dialog is still open, so listeners can reach it.
    Q_EMIT confirmationOpened(dialog);
    const QVariant answer = co_await std::move(closed);
    QPointer<OwnerProvider> owner = m_owner;
    if (!self || !answer.toBool() || !owner) {
        if (self)
            Q_EMIT self->updateEnded();
        co_return;
    }
    // The body holds only the new status, for example {"status": "approved"}; the request is named
    // by the id argument.
    QJsonObject decision;
    decision.insert(u"status"_s, status);
    const OwnerProvider::Reply reply = co_await owner->updateLeaveRequest(requestId, decision);
    if (!self)
        co_return;
    // The reply decides: an older error text of the holder's stays after a
    // call that went through.
    if (reply)
        UiBridge::snack(doneText(approve));
    else
        UiBridge::snack(errorOr(owner, u"עדכון הבקשה נכשל"_s), SnackKind::failure);
    // Runs after a failed update too, so the cards again follow what the provider holds.
    rebuild();
    Q_EMIT updateEnded();
}

} // namespace nuvela

#include "moc_leave_requests_screen.cpp"
