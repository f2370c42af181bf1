/*
 * Shows a staff member's messages in a bottom sheet and carries out the actions on them. load()
 * fetches the internal messages and, for a manager, the parents' messages, turns them into m_rows
 * and calls render(), which picks one of three stack pages and builds a widget for each row. The
 * coroutines that act on a message send their request and then call load() again, so the rows show
 * what the server returns instead of being changed in place. A coroutine can outlive the sheet
 * while it waits, so each one holds a QPointer to it and tests that before touching members again.
 */
#include "screens/employee/self_service/staff_messages_sheet.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/common/messaging/compose_message_sheet.h"
#include "screens/employee/self_service/staff_message_dialogs.h"
#include "services/api_service.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "utils/log_categories.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/page/page_parts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

using staff_self_service::SheetRow;

namespace {

constexpr auto kLongPress = 500ms;

// A framed row that runs `onTap` when pressed; the buttons inside it take their own taps.
class MessageRowFrame final : public QFrame {
public:
    // An empty onTap is allowed: the row then keeps the normal cursor and ignores clicks. Read
    // rows are built that way, and so are unread internal rows that have no id to send.
    MessageRowFrame(std::function<void()> onTap, QWidget *parent = nullptr) : QFrame(parent), m_onTap(std::move(onTap))
    {
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The tap counts on release and only inside the frame, so a press that is dragged off the
        // row does nothing.
        if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The style strings hold tokens such as @text and @fs(14), which are not Qt style sheet syntax, so
// they have to go through AppTheme::setStyle and not through setStyleSheet.
QLabel *rowLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::setStyle(label, style);
    return label;
}

} // namespace

// A null auth is accepted: the sheet is built all the same and load() leaves it on the loading
// page. The button, the stack and m_list must exist before the first render(), which is why the
// data is requested last.
StaffMessagesSheet::StaffMessagesSheet(AuthProvider *auth, QWidget *parent) : BottomSheet(0.85, parent), m_auth(auth)
{
    setObjectName(u"MessagesSheet"_s);
    setContentFills(true);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(panel(), u"הודעות"_s);

    m_newMessage = new QToolButton(panel());
    m_newMessage->setObjectName(u"MessagesSheetNewMessage"_s);
    m_newMessage->setToolTip(u"הודעה חדשה"_s);
    m_newMessage->setAccessibleName(u"הודעה חדשה"_s);
    m_newMessage->setIcon(appIcon(u"message_text"_s, QColor::fromRgb(AppTheme::kMain)));
    m_newMessage->setAutoRaise(true);
    // The button has no long-press signal of its own, so eventFilter() watches its mouse events.
    m_newMessage->installEventFilter(this);
    connect(m_newMessage, &QToolButton::clicked, this, [this] {
        // A long press ends in a release that also emits clicked. Reading and clearing the flag in
        // one step swallows that click, so the composer does not open on top of the note dialog,
        // and the next tap works again.
        if (!std::exchange(m_longPressed, false))
            openComposer();
    });
    page_parts::addSheetTitle(this, u"הודעות"_s, QString(), u"MessagesSheetClose"_s, {m_newMessage});

    m_stack = new QStackedWidget(panel());
    // render() addresses the pages by index, so the order of these addWidget calls matters: 0 is
    // loading, 1 is empty, 2 is the list.
    m_stack->addWidget(page_parts::loadingView(u"טוען הודעות"_s));
    m_stack->addWidget(page_parts::emptyView(u"message"_s, u"אין הודעות"_s));
    // The call also hands back the layout inside the scroll area through m_list; render() puts the
    // rows there.
    QScrollArea *scroll = page_parts::scrollingList(u"MessagesSheetList"_s, 900, &m_list);
    m_stack->addWidget(scroll);
    content()->addWidget(m_stack, 1);
    page_parts::onRefreshKey(this, [this] { load(); });
    render();
    load();
}

// Tells a tap from a long press on the new-message button. Held for 700 ms, the button is still
// down when the 500 ms timer fires, so the note dialog opens and the later click is swallowed.
// Released after 200 ms, the timer finds it up and does nothing, and the click opens the composer.
bool StaffMessagesSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_newMessage) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A long press whose click never arrived would leave the flag set, so each press
            // starts by clearing it; otherwise this tap would be ignored.
            m_longPressed = false;
            // The button is the timer's context object, so the callback is dropped if the button
            // is destroyed before the time is up.
            QTimer::singleShot(kLongPress, m_newMessage, [this] {
                if (m_newMessage->isDown()) {
                    m_longPressed = true;
                    showReply();
                }
            });
        } else if (event->type() == QEvent::ContextMenu) {
            // A right click or the keyboard's menu key reaches the same note dialog without
            // waiting. Returning true ends the event here, so no other handler sees it.
            showReply();
            return true;
        }
    }
    return BottomSheet::eventFilter(watched, event);
}

// Reloads all rows. The internal messages are required: if that request fails, the old m_rows are
// shown again, or the empty page when there were none. The parents' messages are optional, and a
// failure there only leaves them out.
QCoro::Task<> StaffMessagesSheet::load()
{
    QPointer<StaffMessagesSheet> self(this);
    m_loading = true;
    render();
    if (!m_auth || !m_auth->token())
        co_return; // the spinner stays
    // Token, role and service are taken into locals before the first wait, so the second request
    // needs nothing from the sheet, which may be gone by then. The shared_ptr also keeps the
    // service alive across both waits.
    const QString token = *m_auth->token();
    const bool manager = m_auth->isManager();
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    QJsonArray internal;
    try {
        const QJsonObject reply = co_await api->getInternalMessages(token);
        internal = reply.value(u"messages"_s).toArray();
    } catch (...) {
        if (self) {
            m_loading = false;
            render();
        }
        co_return;
    }
    // Stays empty both for a non-manager and after a failed request; sheetRows() then receives a
    // null pointer, which is distinct from an inbox that was read and held nothing.
    std::optional<QList<Message>> parents;
    if (manager) {
        try {
            parents = co_await api->getMessages(token);
        } catch (...) {
            qCWarning(lcStaffHome).noquote()
                << u"[employee/messages] getMessages (manager inbox) failed — parent inbox skipped: "_s
                    + friendlyErrorMessage(std::current_exception());
        }
    }
    if (!self)
        co_return;
    m_rows = staff_self_service::sheetRows(internal, parents ? &*parents : nullptr);
    m_loading = false;
    render();
}

// Brings the stack in line with m_loading and m_rows. Loading wins over the rows, so a reload
// hides the current list behind the spinner until the answer is in.
void StaffMessagesSheet::render()
{
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_rows.isEmpty()) {
        m_stack->setCurrentIndex(1);
        return;
    }
    // Rows are built anew each time instead of being updated, because the read state decides their
    // object name, style and tap handler.
    page_parts::clearLayout(m_list);
    for (const SheetRow &row : std::as_const(m_rows))
        m_list->addWidget(row.kind == SheetRow::Kind::internal ? internalRow(row.internal) : parentRow(row.parent));
    m_list->addStretch();
    m_stack->setCurrentIndex(2);
}

// Builds one internal message. Only an unread message with an id gets a tap handler, since
// markInternalRead() needs the id for its request.
QWidget *StaffMessagesSheet::internalRow(const QJsonObject &message)
{
    const bool read = staff_self_service::internalIsRead(message);
    const std::optional<qint64> id = staff_self_service::internalId(message);
    // The default title stands in when the subject is missing or is not a string; an empty string
    // is kept as it is.
    const QString title = message.value(u"subject"_s).toString(u"הודעה"_s);
    std::function<void()> onTap;
    if (!read && id)
        onTap = [this, id] { markInternalRead(*id); };
    auto *row = new MessageRowFrame(onTap);
    row->setObjectName(read ? u"InternalMessageRow"_s : u"UnreadInternalMessageRow"_s);
    row->setAccessibleName(read ? QString(u"הודעה: "_s + title)
                                : QString(u"הודעה שלא נקראה: "_s + title + u", הקש לסימון כנקרא"_s));
    // The chip colour at a tenth of its opacity. HexArgb is needed below because QColor::name()
    // leaves the alpha out by default, which would paint the row in the full colour.
    QColor tint = QColor::fromRgb(AppTheme::kChipSelected);
    tint.setAlphaF(0.1);
    // The selectors repeat the object name set above and must change with it. They are tied to the
    // name because QLabel derives from QFrame, so a plain QFrame rule would draw the border around
    // the labels in the row too.
    AppTheme::setStyle(row,
                       read ? u"QFrame#InternalMessageRow { background: @surface; border: 1px solid @border; "
                              u"border-radius: 12px; }"_s
                            : QString(u"QFrame#UnreadInternalMessageRow { background: "_s + tint.name(QColor::HexArgb)
                                      + u"; border: 1px solid @chipSelected; border-radius: 12px; }"_s));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    auto *icon = new QLabel(row);
    icon->setPixmap(appIcon(u"message"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(24, 24));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    top->addWidget(rowLabel(title,
                            read ? u"color: @text; font-size: @fs(14);"_s
                                 : u"color: @text; font-size: @fs(14); font-weight: bold;"_s,
                            row),
                   1);
    top->addWidget(rowLabel(staff_self_service::internalDate(message), u"color: @muted; font-size: @fs(11);"_s, row));
    texts->addLayout(top);
    auto *body = new ElidedLabel(message.value(u"content"_s).toString(), 3, row);
    body->setObjectName(u"MessageContent"_s);
    texts->addWidget(body);
    layout->addLayout(texts, 1);
    return row;
}

// Builds one parent's message, with the two decision buttons when it carries an event request
// still pending. The buttons do not depend on the read state, so a request that was marked as read
// can still be answered.
QWidget *StaffMessagesSheet::parentRow(const Message &message)
{
    // A missing read time and an empty one both count as unread.
    const bool unread = message.managerReadAt.value_or(QString()).isEmpty();
    const QString title = message.subject.value_or(u"הודעה מהורה"_s);
    const QString sender = message.senderName.value_or(u"הורה"_s);
    const qint64 id = message.id;
    std::function<void()> onTap;
    if (unread)
        onTap = [this, id] { markParentRead(id); };
    auto *row = new MessageRowFrame(onTap);
    row->setObjectName(unread ? u"UnreadParentMessageRow"_s : u"ParentMessageRow"_s);
    row->setAccessibleName(
        unread ? QString(u"הודעה מהורה שלא נקראה: "_s + title + u", מ:"_s + sender + u", הקש לסימון כנקרא"_s)
               : QString(u"הודעה מהורה: "_s + title + u", מ:"_s + sender));
    AppTheme::setStyle(row,
                       unread ? u"QFrame#UnreadParentMessageRow { background: @parentMessageTint; border: 1px "
                                u"solid @parentMessageBorder; border-radius: 12px; }"_s
                              : u"QFrame#ParentMessageRow { background: @surface; border: 1px solid @border; "
                                u"border-radius: 12px; }"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    auto *icon = new QLabel(row);
    icon->setPixmap(appIcon(u"family"_s, QColor::fromRgb(AppTheme::kParentMessage)).pixmap(24, 24));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    top->addWidget(rowLabel(title,
                            unread ? u"color: @text; font-size: @fs(14); font-weight: bold;"_s
                                   : u"color: @text; font-size: @fs(14); font-weight: 600;"_s,
                            row),
                   1);
    // Day and month only, so the fifth of March reads 05/03; a message without a creation time
    // gets an empty label.
    top->addWidget(rowLabel(message.createdAt ? message.createdAt->toString(u"dd/MM"_s) : QString(),
                            u"color: @muted; font-size: @fs(11);"_s, row));
    texts->addLayout(top);
    texts->addWidget(rowLabel(sender, u"color: @muted; font-size: @fs(12);"_s, row));
    auto *body = new ElidedLabel(message.body.value_or(QString()), 4, row);
    body->setObjectName(u"MessageContent"_s);
    texts->addWidget(body);
    if (message.isPendingParentEventRequest()) {
        auto *buttons = new QHBoxLayout;
        auto *approve = new QPushButton(u"אשר ביומן"_s, row);
        approve->setObjectName(u"ApproveEventRequest"_s);
        approve->setAccessibleName(u"אשר ביומן בקשת אירוע מהורה: "_s + title);
        AppTheme::setStyle(approve,
                           u"QPushButton { background: @success; color: white; border: none; "
                           u"border-radius: 8px; padding: 6px 12px; font-weight: bold; }"_s);
        auto *decline = new QPushButton(u"דחה"_s, row);
        decline->setObjectName(u"DeclineEventRequest"_s);
        decline->setAccessibleName(u"דחיית בקשת אירוע מהורה: "_s + title);
        AppTheme::setStyle(decline,
                           u"QPushButton { background: @surface; color: @text; border: 1px solid @border; "
                           u"border-radius: 8px; padding: 6px 12px; }"_s);
        // The handlers capture a copy of the whole message, not a reference, because the row list
        // can be rebuilt before a click and the approval dialog needs more than the id.
        connect(approve, &QPushButton::clicked, this, [this, message] { approveParentEvent(message); });
        connect(decline, &QPushButton::clicked, this, [this, message] { declineParentEvent(message); });
        buttons->addWidget(approve, 1);
        buttons->addWidget(decline, 1);
        texts->addLayout(buttons);
    }
    layout->addLayout(texts, 1);
    return row;
}

// Marks the message on the server and reloads. On failure nothing is changed or shown to the user:
// the row stays unread and can be tapped again, and the reason goes to the log.
QCoro::Task<> StaffMessagesSheet::markInternalRead(qint64 id)
{
    QPointer<StaffMessagesSheet> self(this);
    if (!m_auth || !m_auth->token())
        co_return;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->markMessageRead(*m_auth->token(), id);
    } catch (...) {
        qCWarning(lcStaffHome).noquote() << u"[employee/messages] markMessageRead id="_s + QString::number(id)
                + u" failed — UI stays as-is: "_s + friendlyErrorMessage(std::current_exception());
        co_return;
    }
    if (self)
        co_await load();
}

// Works as markInternalRead() does, but through the request for the manager's read mark on a
// parent's message.
QCoro::Task<> StaffMessagesSheet::markParentRead(qint64 id)
{
    QPointer<StaffMessagesSheet> self(this);
    if (!m_auth || !m_auth->token())
        co_return;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->markNuvelaMessageManagerRead(*m_auth->token(), id);
    } catch (...) {
        qCWarning(lcStaffHome).noquote() << u"[employee/messages] markNuvelaMessageManagerRead id="_s
                + QString::number(id) + u" failed: "_s + friendlyErrorMessage(std::current_exception());
        co_return;
    }
    if (self)
        co_await load();
}

// Asks the manager to confirm or correct the event's details, then sends the approval. The message
// is taken by value because the coroutine uses its id after the dialog, when the row that supplied
// it may be gone.
QCoro::Task<> StaffMessagesSheet::approveParentEvent(Message message)
{
    QPointer<StaffMessagesSheet> self(this);
    if (!m_auth || !m_auth->token())
        co_return;
    const staff_self_service::EventPrefill prefill = staff_self_service::eventPrefill(message);
    // Unreadable request data does not stop the approval; it is logged and the dialog still opens
    // for the manager to fill in.
    if (!prefill.decodeError.isEmpty())
        qCWarning(lcStaffHome).noquote()
            << u"[employee/parentEvent] jsonDecode of parentEventRequestDataJson failed — payload stays null: "_s
                + prefill.decodeError;
    // The order of the fields fixes the indexes used below: 0 title, 1 date, 2 time, 3 the
    // manager's note.
    QList<staff_dialogs::TextField> fields;
    fields.append({u"כותרת"_s, prefill.title, 1});
    fields.append({u"תאריך YYYY-MM-DD"_s, prefill.date, 1});
    fields.append({u"שעה HH:MM (אופציונלי)"_s, QString(), 1});
    fields.append({u"הערת מנהל/ת"_s, QString(), 2});
    const std::optional<QStringList> answer = co_await staff_dialogs::askTexts(
        this, u"EventApprovalDialog"_s, u"אישור אירוע ביומן"_s, std::move(fields), u"אשר"_s);
    // The dialog can stay open for long, so the session is checked again: the sheet may have
    // closed or the user signed out meanwhile.
    if (!answer || !self || !m_auth || !m_auth->token())
        co_return;
    // Blank input becomes "no value" instead of an empty string. With "Trip" in field 0 and two
    // spaces in field 2, given(0) is "Trip" and given(2) is nullopt.
    const auto given = [&answer](int i) -> std::optional<QString> {
        const QString text = answer->value(i).trimmed();
        return text.isEmpty() ? std::nullopt : std::optional(text);
    };
    QJsonObject reply;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        // The request takes its values in another order than the dialog shows them: date, note,
        // time, title.
        reply = co_await api->approveParentEventRequest(*m_auth->token(), message.id, given(1), given(3), given(2),
                                                        given(0));
    } catch (...) {
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        co_return;
    }
    // The notice goes out before the sheet is tested, so the manager learns of the approval even
    // if the sheet was closed; only the reload needs it.
    UiBridge::snack(staff_self_service::approvalMessage(reply), SnackKind::success);
    if (self)
        co_await load();
}

// Follows the same steps as approveParentEvent(), with a single optional reason; a blank one is
// sent as no value.
QCoro::Task<> StaffMessagesSheet::declineParentEvent(Message message)
{
    QPointer<StaffMessagesSheet> self(this);
    if (!m_auth || !m_auth->token())
        co_return;
    QList<staff_dialogs::TextField> fields;
    fields.append({u"סיבה (אופציונלי)"_s, QString(), 3});
    const std::optional<QStringList> answer =
        co_await staff_dialogs::askTexts(this, u"EventDeclineDialog"_s, u"דחיית בקשה"_s, std::move(fields), u"דחה"_s);
    if (!answer || !self || !m_auth || !m_auth->token())
        co_return;
    const QString reason = answer->value(0).trimmed();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->declineParentEventRequest(*m_auth->token(), message.id,
                                                reason.isEmpty() ? std::nullopt : std::optional(reason));
    } catch (...) {
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
        co_return;
    }
    UiBridge::snack(u"הבקשה סומנה כדחויה"_s, SnackKind::success, 4s);
    if (self)
        co_await load();
}

// Lets the dialog collect the text and send it through the callback; the list is reloaded only
// when the dialog reports that the note was sent.
QCoro::Task<> StaffMessagesSheet::showReply()
{
    QPointer<StaffMessagesSheet> self(this);
    // The callback captures this pointer and not the sheet, so sending depends on the session
    // alone.
    QPointer<AuthProvider> auth(m_auth);
    const bool sent = co_await staff_dialogs::sendNoteToManager(this, [auth](QString text) -> QCoro::Task<> {
        // Throwing makes a lost session leave the callback as a failed request does; a plain
        // return would look like a sent note.
        if (!auth || !auth->token())
            throw std::runtime_error("no session");
        const std::shared_ptr<ApiService> api = AppScope::apiFor(auth.data());
        co_await api->sendInternalMessage(*auth->token(), text);
    });
    if (!sent || !self)
        co_return;
    QApplication::beep(); // the alert sound; the desktop has no haptic tap
    UiBridge::snack(u"ההודעה נשלחה למנהלת המעון"_s, SnackKind::success, 2s);
    co_await load();
}

// Pushes the composer as a page and waits for its result. Closing it without a true result leaves
// the list as it is, with no reload.
QCoro::Task<> StaffMessagesSheet::openComposer()
{
    QPointer<StaffMessagesSheet> self(this);
    Navigator *navigator = Navigator::of(this);
    // Looked up before the page is created, so that without a navigator no parentless page is left
    // over.
    if (!navigator)
        co_return;
    auto *page = new ComposeMessageSheet(m_auth);
    const QVariant answer = co_await navigator->push(page, RouteSettings(u"/compose-message"_s));
    if (answer.toBool() && self)
        co_await load();
}

} // namespace nuvela
