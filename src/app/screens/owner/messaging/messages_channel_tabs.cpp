/*
 * Fills the two channel lists and the conversation view that a tapped row pushes. Both screens
 * work alike: a stack holds three pages (0 spinner, 1 state text, 2 rows), a coroutine fills the
 * members, and render picks the page from those members alone. The first show event queues the
 * first load; in the lists a chip or F5 starts further ones. A load ends by rendering and then
 * emitting loadEnded, unless its widget is gone or, in the lists, a newer load has started. The
 * tasks are not kept by their callers, so a load has to test its guard pointer after an await
 * before it touches a member.
 */
#include "screens/owner/messaging/messages_channel_tabs.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/common/messaging/notification_detail_screen.h"
#include "services/api_service.h"
#include "services/messaging/message_followup_rules.h"
#include "services/staff/staff_self_service_rules.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/messaging/message_rows.h"
#include "widgets/page/list_parts.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace mf = message_followup;

namespace {

// Qt reads an eight-digit colour with the alpha first: #337C9EB2 is the colour 7C9EB2 at 0x33,
// that is 51 of 255 or 20 percent, so the chip's background shows through.
const QString kCentreChipStyle =
    u"QPushButton { border: 1px solid @border; border-radius: 16px; padding: 6px 14px; background: @surface;"
    u" color: @text; font-size: @fs(13); }"
    u"QPushButton:checked { background: #337C9EB2; border-color: @main; font-weight: 600; }"_s;

// The shortcut is a child of the page, and the page is also the connection's context, so `reload`
// cannot run once the page is destroyed.
void centreOnF5(QWidget *page, std::function<void()> reload)
{
    auto *key = new QShortcut(QKeySequence::Refresh, page);
    // The key works only while focus is in the page or one of its children; Qt's default, the
    // window context, would let it fire from focus elsewhere in the window.
    key->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(key, &QShortcut::activated, page, std::move(reload));
}

// Empties a list before it is built anew. Only widgets placed directly in the layout are removed,
// so a row has to go in as one widget and not as a nested layout.
void centreClearRows(QVBoxLayout *list)
{
    while (QLayoutItem *item = list->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // deleteLater waits for the event loop, so the old row is hidden at once; otherwise it
            // could still be painted beside the new ones. An immediate delete could destroy a row
            // whose own event is still being handled.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the item over to the caller. A stretch has no widget and ends here too.
        delete item;
    }
}

QLabel *centreStateLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A label of "<b>label:</b> value" lines of the conversation card.
QLabel *centreKv(const QString &label, const QString &value, bool isError, const QString &name, QWidget *parent)
{
    auto *line = new QLabel(parent);
    line->setObjectName(name);
    line->setTextFormat(Qt::RichText);
    line->setWordWrap(true);
    // The line is rich text, so label and value are escaped; a "<" in an error text would
    // otherwise be read as a tag.
    line->setText(u"<b>"_s + label.toHtmlEscaped() + u": </b><span style=\"color:"_s
                  + (isError ? u"#F44336"_s : u"#212121"_s) + u"\">"_s + value.toHtmlEscaped() + u"</span>"_s);
    // Keeps the unescaped value readable on the widget without taking the markup apart.
    line->setProperty("kvValue", value);
    AppTheme::setStyle(line, u"font-size: @fs(13);"_s);
    return line;
}

// Digits alone would read from the left; the card keeps them at its start.
void centreAtStart(QLabel *label)
{
    // In a right-to-left layout Qt swaps AlignLeft and AlignRight. AlignAbsolute turns that off,
    // so AlignRight really is the right edge.
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
}

// Gives an empty string for a missing or invalid time, which the callers take as "leave the line
// out". The time is turned into local time first: 22:30 UTC reads 00:30 of the next day at UTC+2.
QString centreFullTime(const std::optional<QDateTime> &time)
{
    return time && time->isValid() ? time->toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s) : QString();
}

} // namespace

// ---- the filter bar ----

ChannelFilterBar::ChannelFilterBar(const QString &selected, bool incomingOnly,
                                   std::function<void(const QString &)> changed, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"ChannelFilterBar"_s);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(list_parts::filterChipRow(this, mf::channelChips(incomingOnly), u"ChannelChip"_s, kCentreChipStyle,
                                             changed, &m_chips));
    // Has to follow filterChipRow, which fills m_chips; before that there is no chip to check.
    setSelected(selected);
}

// Sets the state of every chip and not just the chosen one, by comparing the key with the chip's
// "filterValue" property. It does not call `changed` itself.
void ChannelFilterBar::setSelected(const QString &key)
{
    for (QPushButton *chip : std::as_const(m_chips))
        chip->setChecked(chip->property("filterValue").toString() == key);
}

// ---- the two lists ----

ChannelMessagesTab::ChannelMessagesTab(Kind kind, AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_kind(kind),
      m_auth(auth)
{
    // Set first because the list's name is built from it further down: "OutboxTab" gives
    // "OutboxTabList".
    setObjectName(kind == Kind::outbox ? u"OutboxTab"_s : u"ExternalRepliesTab"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_filter = new ChannelFilterBar(
        m_channel, kind == Kind::replies, [this](const QString &key) { chooseChannel(key); }, this);
    column->addWidget(m_filter);
    m_views = new QStackedWidget(this);
    // The order of the addWidget calls fixes the indices that render uses as bare numbers: spinner
    // 0, state text 1, rows 2. A page put in between would shift them.
    m_views->addWidget(list_parts::spinnerPage(m_views));
    auto *statePage = new QWidget(m_views);
    auto *stateBox = new QVBoxLayout(statePage);
    stateBox->setContentsMargins(AppTheme::Space::l, AppTheme::Space::xl, AppTheme::Space::l, AppTheme::Space::l);
    m_state = centreStateLabel(statePage, u"ChannelListState"_s);
    stateBox->addWidget(m_state);
    stateBox->addStretch();
    m_views->addWidget(statePage);
    m_views->addWidget(list_parts::rowsScroll(m_views, objectName() + u"List"_s, {}, 0, &m_list));
    column->addWidget(m_views, 1);
    // The returned task is dropped on purpose; a QCoro coroutine starts at once and runs on
    // without it.
    centreOnF5(this, [this] { load(); });
    // m_loading starts as true, so this first call shows the spinner even though nothing is being
    // fetched yet.
    render();
}

void ChannelMessagesTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // exchange returns the old value: false at the first show, which goes on, and true at every
    // later one, which stops here. Coming back to the tab therefore does not load again.
    if (std::exchange(m_started, true))
        return;
    // Queued so that the show event is finished before the load starts. With `this` as context the
    // call is dropped if the tab is destroyed in between.
    QTimer::singleShot(0, this, [this] { load(); });
}

// Does not compare the key with the present one, so a tap on the chosen chip serves as a reload.
// The channel must be stored before load, which reads it for its query.
void ChannelMessagesTab::chooseChannel(const QString &key)
{
    m_channel = key;
    m_filter->setSelected(key);
    load();
}

QCoro::Task<> ChannelMessagesTab::load()
{
    // Taken before the first await; afterwards `this` may be destroyed, and only this pointer can
    // tell.
    QPointer<ChannelMessagesTab> self(this);
    // Loads are not cancelled; only the latest one's reply is shown.
    const quint64 ticket = ++m_latestLoad;
    m_loading = true;
    m_error.reset();
    render();
    const std::optional<QString> channel = mf::channelQuery(m_channel);
    try {
        // A missing sign-in is thrown so that it ends in the same catch as a failed request. No
        // await has happened by then, so loadEnded is emitted before load even returns to its
        // caller.
        if (!m_auth || !m_auth->token())
            throw AppException(u"לא מחובר"_s);
        // The shared pointer and the token are locals of the coroutine, so both last while the
        // request is under way.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QString token = *m_auth->token();
        const QJsonObject reply = m_kind == Kind::outbox ? co_await api->getMessagesOutbox(token, channel)
                                                         : co_await api->getMessagesInbox(token, channel);
        // If a second chip is tapped while the first request runs, m_latestLoad goes from 1 to 2;
        // the reply to ticket 1 then stops here without rendering or emitting loadEnded. `self` is
        // tested first because reading m_latestLoad needs a living tab.
        if (!self || ticket != m_latestLoad)
            co_return;
        const QList<QJsonObject> items = safeObjectList(reply.value(u"items"_s));
        if (m_kind == Kind::outbox) {
            m_outbox.clear();
            for (const QJsonObject &item : items)
                m_outbox.append(OutboxItem::fromJson(item));
        } else {
            m_replies.clear();
            for (const QJsonObject &item : items)
                m_replies.append(InboxItem::fromJson(item));
        }
    } catch (...) {
        // A late failure is dropped in the same way, or it would replace the newer load's list
        // with an error.
        if (!self || ticket != m_latestLoad)
            co_return;
        m_error = friendlyErrorMessage(std::current_exception());
    }
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

// The order of the tests matters: loading hides an earlier error, and an error hides the items of
// an earlier load, which a failed load leaves in the member. The early returns do not touch the
// row widgets; they stay on page 2 until the next list that has items.
void ChannelMessagesTab::render()
{
    if (m_loading) {
        m_views->setCurrentIndex(0);
        return;
    }
    if (m_error) {
        m_state->setText(u"שגיאה: "_s + *m_error);
        AppTheme::setStyle(m_state, u"color: #F44336; font-size: @fs(14);"_s);
        m_views->setCurrentIndex(1);
        return;
    }
    const bool empty = m_kind == Kind::outbox ? m_outbox.isEmpty() : m_replies.isEmpty();
    if (empty) {
        m_state->setText(m_kind == Kind::outbox ? u"אין הודעות יוצאות"_s : u"אין תגובות נכנסות"_s);
        AppTheme::setStyle(m_state, u"color: @secondaryText; font-size: @fs(15);"_s);
        m_views->setCurrentIndex(1);
        return;
    }
    // Also removes the stretch of the last build, which is added again after the rows.
    centreClearRows(m_list);
    m_rows.clear();
    QWidget *page = m_list->parentWidget();
    // Adds one row, with a line above it unless it is the first: three rows make two dividers.
    // Only rows are put in m_rows.
    const auto addRow = [this, page](QWidget *content, std::optional<qint64> opens) {
        if (!m_rows.isEmpty()) {
            auto *divider = new QFrame(page);
            divider->setFixedHeight(1);
            AppTheme::setStyle(divider, u"background: @divider;"_s);
            m_list->addWidget(divider);
        }
        QFrame *row = nullptr;
        if (opens) {
            // Copied so that the tap handler owns the number; `opens` is a parameter and ends with
            // this call, while the row lives on.
            const qint64 id = *opens;
            row = new TapFrame([this, id] { open(id); }, page);
        } else {
            row = new QFrame(page); // a reply that answers no known message opens nothing
        }
        row->setObjectName(m_kind == Kind::outbox ? u"OutboxRow"_s : u"InboxRow"_s);
        row->setProperty("opensConversation", opens.has_value());
        auto *box = new QVBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        content->setParent(row);
        box->addWidget(content);
        m_list->addWidget(row);
        m_rows.append(row);
    };
    if (m_kind == Kind::outbox) {
        for (const OutboxItem &item : std::as_const(m_outbox))
            addRow(commOutboxRow(item, CommRowStyle::centre), item.id);
    } else {
        // A reply opens the message it answers, not itself, so two replies to the same message
        // lead to the same conversation.
        for (const InboxItem &item : std::as_const(m_replies))
            addRow(commInboxRow(item, CommRowStyle::centre), item.matchedOutboxId);
    }
    m_list->addStretch();
    m_views->setCurrentIndex(2);
}

// Without a navigator above the tab nothing is created, as the new page has no parent that would
// delete it.
void ChannelMessagesTab::open(qint64 outboxId)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto *page = new ConversationScreen(outboxId, m_auth);
    // Emitted before the push, so a listener connected directly can attach to the page before the
    // push shows it.
    Q_EMIT conversationOpened(page);
    navigator->push(page, RouteSettings(u"/messages/conversation"_s, QVariantMap{{u"outbox_id"_s, outboxId}}));
}

// ---- the conversation ----

ConversationScreen::ConversationScreen(qint64 outboxId, AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_outboxId(outboxId),
      m_auth(auth)
{
    setObjectName(u"ConversationScreen"_s);
    setDirection(this, Direction::rightToLeft);
    // A QWidget subclass does not paint a style sheet background without this attribute. The id
    // selector below keeps the colour from being inherited by the children.
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"#ConversationScreen { background: @page; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(u"פרטי הודעה"_s, this);
    column->addWidget(m_bar);
    m_views = new QStackedWidget(this);
    m_views->addWidget(list_parts::spinnerPage(m_views));
    auto *statePage = new QWidget(m_views);
    auto *stateBox = new QVBoxLayout(statePage);
    m_state = centreStateLabel(statePage, u"ConversationState"_s);
    stateBox->addStretch();
    stateBox->addWidget(m_state);
    stateBox->addStretch();
    m_views->addWidget(statePage);
    m_views->addWidget(list_parts::centredRowsScroll(m_views, u"ConversationScroll"_s, AppTheme::Space::m, &m_column));
    column->addWidget(m_views, 1);
    render();
}

void ConversationScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (std::exchange(m_started, true))
        return;
    QTimer::singleShot(0, this, [this] { load(); });
}

// Has no ticket like the lists, because the screen itself starts it only once, from the first show
// event. A failure is expected as a value in `loaded`, not caught as an exception.
QCoro::Task<> ConversationScreen::load()
{
    QPointer<ConversationScreen> self(this);
    ConversationLoad loaded = co_await loadMessageConversation(this, m_auth, m_outboxId);
    if (!self)
        co_return;
    if (loaded.conversation)
        m_conversation = std::move(loaded.conversation);
    else
        m_error = std::move(loaded.error);
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

void ConversationScreen::render()
{
    if (m_loading) {
        m_views->setCurrentIndex(0);
        return;
    }
    // With neither an error nor a conversation the "not found" text is shown in the quiet colour.
    // The test also protects the dereference of m_conversation below.
    if (m_error || !m_conversation) {
        m_state->setText(m_error ? u"שגיאה: "_s + *m_error : u"לא נמצאה שיחה"_s);
        AppTheme::setStyle(m_state,
                           m_error ? u"color: #F44336; font-size: @fs(14);"_s
                                   : u"color: @secondaryText; font-size: @fs(15);"_s);
        m_views->setCurrentIndex(1);
        return;
    }
    centreClearRows(m_column);
    QWidget *page = m_column->parentWidget();
    m_column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    const OutboxItem &out = m_conversation->outbox;

    auto *card = new QFrame(page);
    card->setObjectName(u"ConversationOutboxCard"_s);
    AppTheme::setStyle(card, u"#ConversationOutboxCard { background: #E3F2FD; border-radius: 12px; }"_s);
    auto *cardBox = new QVBoxLayout(card);
    cardBox->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    cardBox->setSpacing(AppTheme::Space::xs);
    auto *header = new QHBoxLayout;
    header->addWidget(commChannelIcon(out.channel, false, CommRowStyle::centre, card));
    auto *heading = new QLabel(u"יוצאת — "_s + out.channel.toUpper(), card);
    heading->setObjectName(u"ConversationHeading"_s);
    AppTheme::setStyle(heading, u"font-weight: bold; font-size: @fs(14); color: @text;"_s);
    header->addWidget(heading, 1);
    header->addWidget(commStatusChip(out.sendStatus, CommRowStyle::centre, card), 0, Qt::AlignVCenter);
    cardBox->addLayout(header);
    cardBox->addWidget(centreKv(u"שולח"_s, out.senderName.value_or(u"מערכת"_s), false, u"KvSender"_s, card));
    cardBox->addWidget(centreKv(u"נמען"_s, mf::conversationRecipient(out), false, u"KvRecipient"_s, card));
    cardBox->addWidget(centreKv(u"טלפון"_s, out.recipientPhone.value_or(u"—"_s), false, u"KvPhone"_s, card));
    cardBox->addWidget(centreKv(u"תבנית"_s, out.templateKey, false, u"KvTemplate"_s, card));
    // The topic line is left out only when the value is missing; an empty topic would still get
    // its label. The error line further down is left out for an empty text as well.
    if (out.topicSummary)
        cardBox->addWidget(centreKv(u"נושא"_s, *out.topicSummary, false, u"KvTopic"_s, card));
    if (const QString sent = centreFullTime(out.sentAt); !sent.isEmpty())
        cardBox->addWidget(centreKv(u"נשלח ב"_s, sent, false, u"KvSentAt"_s, card));
    if (out.sendError && !out.sendError->isEmpty())
        cardBox->addWidget(centreKv(u"שגיאה"_s, *out.sendError, true, u"KvError"_s, card));
    m_column->addWidget(card);

    const QList<InboxItem> &replies = m_conversation->replies;
    if (replies.isEmpty()) {
        auto *none = new QLabel(u"אין תגובות"_s, page);
        none->setObjectName(u"ConversationNoReplies"_s);
        none->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(none, u"color: @secondaryText; font-size: @fs(14); padding: 16px;"_s);
        m_column->addWidget(none);
    } else {
        auto *title = new QLabel(u"תגובות ("_s + QString::number(replies.size()) + u")"_s, page);
        title->setObjectName(u"ConversationRepliesTitle"_s);
        AppTheme::setStyle(title, u"font-weight: bold; font-size: @fs(16); color: @text;"_s);
        m_column->addWidget(title);
        for (const InboxItem &reply : replies) {
            auto *replyCard = new QFrame(page);
            replyCard->setObjectName(u"ConversationReplyCard"_s);
            AppTheme::setStyle(replyCard, u"#ConversationReplyCard { background: #E8F5E9; border-radius: 12px; }"_s);
            auto *box = new QVBoxLayout(replyCard);
            box->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
            box->setSpacing(AppTheme::Space::xs);
            auto *top = new QHBoxLayout;
            top->addWidget(commChannelIcon(reply.channel, true, CommRowStyle::centre, replyCard));
            auto *phone = new QLabel(reply.senderPhone, replyCard);
            centreAtStart(phone);
            AppTheme::setStyle(phone, u"font-weight: 600; color: @text;"_s);
            top->addWidget(phone, 1);
            if (reply.parsedCode)
                top->addWidget(commCodeChip(*reply.parsedCode, replyCard), 0, Qt::AlignVCenter);
            box->addLayout(top);
            auto *text = new QLabel(reply.replyText, replyCard);
            text->setObjectName(u"ConversationReplyText"_s);
            text->setWordWrap(true);
            centreAtStart(text);
            AppTheme::setStyle(text, u"font-size: @fs(14); color: @text;"_s);
            box->addWidget(text);
            if (const QString received = centreFullTime(reply.receivedAt); !received.isEmpty()) {
                auto *when = new QLabel(received, replyCard);
                centreAtStart(when);
                AppTheme::setStyle(when, u"font-size: @fs(11); color: @muted;"_s);
                box->addWidget(when);
            }
            if (reply.actionTaken) {
                auto *action = new QLabel(u"פעולה שבוצעה: "_s + *reply.actionTaken, replyCard);
                action->setObjectName(u"ConversationReplyAction"_s);
                AppTheme::setStyle(action, u"font-size: @fs(12); color: @secondaryText;"_s);
                box->addWidget(action);
            }
            m_column->addWidget(replyCard);
        }
    }
    // Takes up the spare height, so the cards stay at the top when there are few.
    m_column->addStretch();
    m_views->setCurrentIndex(2);
}

} // namespace nuvela
