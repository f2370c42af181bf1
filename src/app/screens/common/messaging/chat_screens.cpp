/*
 * Builds the chat list, a bottom sheet that picks a person to write to, and a thread with an input
 * bar. A tapped card or a choice in the sheet pushes the thread with a conversation id and a name,
 * and the list loads again when the thread closes. Server data is kept as JSON objects, from which
 * render() rebuilds the rows and picks the spinner, empty or list page. Both screens poll on a
 * timer started at their first show. Requests are coroutines, so a QPointer is tested after an
 * await before members are touched.
 */
#include "screens/common/messaging/chat_screens.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/common/messaging/compose_message_sheet.h"
#include "services/api_service.h"
#include "services/messaging/message_followup_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/person_avatar.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace mf = message_followup;

namespace {

Q_LOGGING_CATEGORY(lcChatThread, "nuvela.messaging.chat")

constexpr std::chrono::seconds kListEvery{15};
// An open thread asks for news more often than the list does, every 10 seconds against 15.
constexpr std::chrono::seconds kThreadEvery{10};

QLabel *chatText(const QString &text, const QString &style, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    AppTheme::setStyle(label, style);
    return label;
}

// Empties a row layout before it is filled again. takeAt() hands over the layout item, so it is
// deleted here; the trailing stretch is an item without a widget. The widgets go through
// deleteLater(), since a rebuild may start from an event of a row, and they are hidden first so
// that old rows don't show beside the new ones until the event loop deletes them.
void chatClearRows(QVBoxLayout *list)
{
    while (QLayoutItem *item = list->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QLabel *chatAvatarIcon(QWidget *parent)
{
    auto *avatar = new QLabel(parent);
    avatar->setObjectName(u"ChatAvatar"_s);
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(appIcon(u"person"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(22, 22));
    AppTheme::setStyle(avatar, u"background: #267C9EB2; border-radius: 22px;"_s);
    return avatar;
}

QWidget *chatSpinner(QWidget *parent, const QString &label)
{
    auto *page = new QWidget(parent);
    auto *box = new QVBoxLayout(page);
    auto *ring = new ProgressRing(32, 3, page);
    ring->setColor(QColor::fromRgba(AppTheme::kMain));
    box->addWidget(ScreenA11y::loading(ring, label), 0, Qt::AlignCenter);
    return page;
}

// Makes a vertical scroll area and hands back, through `rows`, the layout that callers clear and
// refill. The inner page is created without a parent because setWidget() takes ownership of it;
// render() reaches it later as the layout's parentWidget().
QScrollArea *chatScroll(QWidget *parent, const QString &name, QVBoxLayout **rows)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    *rows = new QVBoxLayout(inner);
    (*rows)->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    (*rows)->setSpacing(AppTheme::Space::s);
    scroll->setWidget(inner);
    return scroll;
}

// Joins type and id into one key: type "manager" with id 7 gives "manager_7". A missing id would
// give 0, but selectContact() turns such contacts away before it asks for a key.
QString participantKey(const QJsonObject &contact)
{
    return contact.value(u"type"_s).toString() + u'_' + QString::number(safeInt(contact.value(u"id"_s)).value_or(0));
}

} // namespace

// ---- the list ----

ChatConversationsScreen::ChatConversationsScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    // Without an AuthProvider from the caller, the current scope's is taken. It can still be null
    // after this, which is why load() and startNewConversation() test it.
    if (!m_auth)
        if (AppScope *scope = AppScope::current())
            m_auth = scope->auth();
    setObjectName(u"ChatConversationsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"#ChatConversationsScreen { background: @page; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(u"צ'אט"_s, this);
    column->addWidget(m_bar);
    m_views = new QStackedWidget(this);
    // The order in which pages are added matters: render() selects them by index, 0 for the
    // spinner, 1 for the empty page and 2 for the list.
    m_views->addWidget(chatSpinner(m_views, u"טוען שיחות"_s));
    auto *empty = new QWidget(m_views);
    empty->setObjectName(u"ChatEmpty"_s);
    auto *emptyBox = new QVBoxLayout(empty);
    emptyBox->addStretch();
    auto *icon = new QLabel(empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(appIcon(u"message_text"_s, QColor::fromRgba(AppTheme::kPlaceholderText)).pixmap(64, 64));
    emptyBox->addWidget(icon);
    auto *none =
        chatText(u"אין שיחות"_s, u"font-size: @fs(17); font-weight: 600; color: @text;"_s, u"ChatEmptyTitle"_s, empty);
    none->setAlignment(Qt::AlignCenter);
    emptyBox->addWidget(none);
    auto *hint = chatText(u"לחצו + כדי להתחיל שיחה"_s, u"font-size: @fs(14); color: @secondaryText;"_s,
                          u"ChatEmptyHint"_s, empty);
    hint->setAlignment(Qt::AlignCenter);
    emptyBox->addWidget(hint);
    emptyBox->addStretch();
    m_views->addWidget(empty);
    m_views->addWidget(chatScroll(m_views, u"ChatConversationList"_s, &m_list));
    column->addWidget(ScreenA11y::body(m_views, u"צ׳אט"_s), 1);

    m_fab = list_parts::addFab(this, u"ChatNewConversation"_s, u"שיחה חדשה"_s,
                               u"QToolButton { background: @main; color: white; border-radius: 28px;"
                               u" font-size: @fs(24); font-weight: bold; border: none; }"_s);
    connect(m_fab, &QToolButton::clicked, this, [this] { startNewConversation(); });
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    // The refresh key works while the focus is on this screen or on a child of it, so other
    // screens in the same window don't trigger this load.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { load(); });

    m_timer = Clock::instance().createTimer(this);
    connect(m_timer, &ClockTimer::timeout, this, [this] { load(); });
    render();
}

// The button floats over the content outside the column layout, so it is placed by hand here and
// on each resize. std::exchange() returns the old flag: the first show starts the timer and the
// first load, and later shows stop after placing the button.
void ChatConversationsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    list_parts::placeAtEnd(m_fab, this);
    if (std::exchange(m_started, true))
        return;
    m_timer->start(kListEvery, true);
    // Put off to the next turn of the event loop, so that the request does not start inside the
    // show event.
    QTimer::singleShot(0, this, [this] { load(); });
}

void ChatConversationsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    list_parts::placeAtEnd(m_fab, this);
}

// Fetches the whole list and draws it again. The timer, the refresh key, the first show, a closed
// thread and a sent message all lead here. Without a token it returns at once: no request is made,
// m_loads is not raised and loadEnded is not emitted.
QCoro::Task<> ChatConversationsScreen::load()
{
    if (!m_auth || !m_auth->token())
        co_return;
    // The screen can be destroyed while the request is under way. `this` must not be used after
    // the await until this pointer has been tested, on the failure path as well.
    QPointer<ChatConversationsScreen> self(this);
    ++m_loads;
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        QList<QJsonObject> conversations = co_await api->getChatConversations(*m_auth->token());
        if (!self)
            co_return;
        m_conversations = std::move(conversations);
    } catch (...) {
        // A failed refresh is silent: the last list stays.
        if (!self)
            co_return;
    }
    // Reached after a failure too. If no list was ever loaded, render() then moves from the
    // spinner to the empty page.
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

// The spinner shows only while there is nothing to draw, so a reload in the background leaves the
// cards in view. The cards are built anew each time; pointers to old ones must not be kept, and
// m_cards is emptied along with the layout.
void ChatConversationsScreen::render()
{
    if (m_loading && m_conversations.isEmpty()) {
        m_views->setCurrentIndex(0);
        return;
    }
    if (m_conversations.isEmpty()) {
        m_views->setCurrentIndex(1);
        return;
    }
    chatClearRows(m_list);
    m_cards.clear();
    QWidget *page = m_list->parentWidget();
    for (const QJsonObject &conversation : std::as_const(m_conversations)) {
        const QString id = conversation.value(u"conversation_id"_s).toString();
        const QString name = conversation.value(u"other_name"_s).toString();
        const qint64 unread = safeInt(conversation.value(u"unread_count"_s)).value_or(0);
        // The id and name are captured by value, because the next load replaces m_conversations
        // and a reference into it would dangle.
        auto *card = new TapFrame(
            [this, id, name] {
                if (!id.isEmpty()) // a conversation without an id cannot be opened
                    openConversation(id, name);
            },
            page);
        card->setObjectName(u"ChatConversationCard"_s);
        card->setProperty("conversationId", id);
        card->setProperty("unread", unread);
        AppTheme::setStyle(card,
                           unread > 0 ? u"#ChatConversationCard { background: #0F7C9EB2; border: 1.5px solid @main;"
                                        u" border-radius: 12px; }"_s
                                      : u"#ChatConversationCard { background: @surface; border: none;"
                                        u" border-radius: 12px; }"_s);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
        row->setSpacing(AppTheme::Space::m);
        auto *avatarBox = new QWidget(card);
        // The 44-pixel avatar sits 3 pixels in from each edge of the 50-pixel box (3 + 44 + 3),
        // which leaves the badge room to overhang its corner. Both are placed by hand without a
        // layout, and the badge is created later, so it is drawn on top.
        avatarBox->setFixedSize(50, 50);
        QLabel *avatar = chatAvatarIcon(avatarBox);
        avatar->move(3, 3);
        if (unread > 0) {
            auto *badge = new QLabel(QString::number(unread), avatarBox);
            badge->setObjectName(u"ChatUnreadBadge"_s);
            badge->setAlignment(Qt::AlignCenter);
            badge->setFixedSize(20, 20);
            badge->move(0, 0);
            AppTheme::setStyle(badge,
                               u"background: #F44336; color: white; border-radius: 10px; font-size: @fs(11);"
                               u" font-weight: bold;"_s);
        }
        row->addWidget(avatarBox, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(AppTheme::Space::xxs);
        auto *title = new ElidedLabel(name.isEmpty() ? u"שיחה"_s : name, 1, card);
        title->setObjectName(u"ChatConversationName"_s);
        AppTheme::setStyle(title,
                           unread > 0 ? u"font-size: @fs(15); font-weight: bold; color: @text;"_s
                                      : u"font-size: @fs(15); font-weight: 600; color: @text;"_s);
        texts->addWidget(title);
        const QString last = conversation.value(u"last_message"_s).toString();
        if (!last.isEmpty()) {
            auto *line = new ElidedLabel(mf::lastMessagePreview(last), 1, card);
            line->setObjectName(u"ChatLastMessage"_s);
            line->setProperty("fullText", mf::lastMessagePreview(last));
            AppTheme::setStyle(line, u"font-size: @fs(13); color: @secondaryText;"_s);
            texts->addWidget(line);
        }
        // A conversation without a text time gets no time line at all.
        if (const QJsonValue at = conversation.value(u"last_at"_s); at.isString())
            texts->addWidget(chatText(mf::chatListTime(at.toString(), Clock::instance().now()),
                                      u"font-size: @fs(11); color: @muted;"_s, u"ChatLastAt"_s, card));
        row->addLayout(texts, 1);
        m_list->addWidget(card);
        m_cards.append(card);
    }
    // Takes up the spare height so that a few cards stay at the top. chatClearRows() removes it
    // together with the cards, so it must be added again after each fill.
    m_list->addStretch();
    m_views->setCurrentIndex(2);
}

// The strings are taken by value so that they live in the coroutine's frame. They come from a
// card's lambda, and a timed load can delete that card while the thread is still open.
QCoro::Task<> ChatConversationsScreen::openConversation(QString conversationId, QString name)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QPointer<ChatConversationsScreen> self(this);
    co_await navigator->push(new ChatMessagesScreen(conversationId, name, m_auth),
                             RouteSettings(u"/chat/messages"_s, QVariantMap{{u"conversation_id"_s, conversationId}}));
    // Reading or writing in the thread may have changed the unread count and last message, so the
    // list is fetched again without waiting for the next tick.
    if (self)
        load();
}

// A parent picks a contact in a sheet and goes on to the thread. Any other user type, or a missing
// AuthProvider, gets the compose page, and the list loads again only if that page returns true.
QCoro::Task<> ChatConversationsScreen::startNewConversation()
{
    QPointer<ChatConversationsScreen> self(this);
    if (m_auth && m_auth->userType() == UserType::parent) {
        auto *sheet = new NewConversationSheet(m_auth);
        Q_EMIT sheetOpened(sheet);
        const QVariant chosen = co_await BottomSheet::open(this, sheet, u"/chat/new-conversation"_s);
        // An invalid value means that the sheet closed without a choice.
        if (!self || !chosen.isValid())
            co_return;
        const QVariantMap picked = chosen.toMap();
        // No load() is needed on this path, because openConversation() does it once the thread
        // closes.
        co_await openConversation(picked.value(u"conversation_id"_s).toString(), picked.value(u"name"_s).toString());
        co_return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant sent =
        co_await navigator->push(new ComposeMessageSheet(m_auth, false), RouteSettings(u"/compose-message"_s));
    if (self && sent.toBool())
        load();
}

// ---- the new-conversation sheet ----

NewConversationSheet::NewConversationSheet(AuthProvider *auth, QWidget *parent) : BottomSheet(0.6, parent), m_auth(auth)
{
    // The sheet's answer is a map with "conversation_id" and "name", handed over by
    // selectContact(). Choosing a contact sends nothing to the server; the id is worked out here
    // and the thread opens with it.
    setObjectName(u"NewConversationSheet"_s);
    setDirection(this, Direction::rightToLeft);
    setContentFills(true);
    QVBoxLayout *box = content();
    auto *title = chatText(u"שיחה חדשה"_s, u"font-size: @fs(18); font-weight: bold; color: @text;"_s,
                           u"NewConversationTitle"_s, panel());
    box->addWidget(title);
    m_lead = chatText(u"ההודעה תישלח למנהל/ת המעון"_s, u"font-size: @fs(14); color: @secondaryText;"_s,
                      u"NewConversationLead"_s, panel());
    box->addWidget(m_lead);
    m_views = new QStackedWidget(panel());
    m_views->addWidget(chatSpinner(m_views, u"טוען אנשי קשר"_s));
    m_none = chatText(u"לא נמצאו אנשי קשר"_s, u"font-size: @fs(14); color: @secondaryText;"_s, u"NewConversationNone"_s,
                      m_views);
    m_none->setAlignment(Qt::AlignCenter);
    m_views->addWidget(m_none);
    m_views->addWidget(chatScroll(m_views, u"NewConversationList"_s, &m_list));
    box->addWidget(m_views, 1);
    render();
    // Started after the constructor has returned, which gives the creator time to open the sheet
    // and connect to loadEnded before the request begins.
    QTimer::singleShot(0, this, [this] { loadContacts(); });
}

// Fetches the managers a parent may write to. On failure the error is shown in a snack and the
// contacts stay empty, so render() ends the spinner and shows the "none found" page.
QCoro::Task<> NewConversationSheet::loadContacts()
{
    if (!m_auth || !m_auth->token())
        co_return;
    QPointer<NewConversationSheet> self(this);
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        QList<QJsonObject> contacts = co_await api->getParentMessagingManagers(*m_auth->token());
        if (!self)
            co_return;
        m_contacts = std::move(contacts);
    } catch (...) {
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

void NewConversationSheet::render()
{
    // Set ahead of the early returns so that the line is right on each page. Two or more contacts
    // ask for a choice; with none or one, the text just says where the message will go.
    m_lead->setText(m_contacts.size() >= 2 ? u"בחר/י את המנהל/ת לשליחת ההודעה:"_s : u"ההודעה תישלח למנהל/ת המעון"_s);
    if (m_loading) {
        m_views->setCurrentIndex(0);
        return;
    }
    if (m_contacts.isEmpty()) {
        m_views->setCurrentIndex(1);
        return;
    }
    chatClearRows(m_list);
    m_rows.clear();
    QWidget *page = m_list->parentWidget();
    for (const QJsonObject &contact : std::as_const(m_contacts)) {
        // The contact is copied into the lambda, so the row does not depend on m_contacts staying
        // as it is.
        auto *row = new TapFrame([this, contact] { selectContact(contact); }, page);
        row->setObjectName(u"NewConversationContact"_s);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s);
        const QString name = contact.value(u"name"_s).toString();
        const QString photo = contact.value(u"profile_photo_url"_s).toString();
        if (!photo.isEmpty())
            line->addWidget(new PersonAvatar(name, photo, 22, row));
        else
            line->addWidget(chatAvatarIcon(row));
        auto *texts = new QVBoxLayout;
        texts->addWidget(
            chatText(name, u"font-size: @fs(15); font-weight: 600; color: @text;"_s, u"NewConversationName"_s, row));
        // Every type other than "parent" is labelled as a manager, including a missing one.
        texts->addWidget(chatText(contact.value(u"type"_s).toString() == u"parent"_s ? u"הורה"_s : u"מנהל/ת המעון"_s,
                                  u"font-size: @fs(12); color: @secondaryText;"_s, u"NewConversationRole"_s, row));
        line->addLayout(texts, 1);
        m_list->addWidget(row);
        m_rows.append(row);
    }
    m_list->addStretch();
    m_views->setCurrentIndex(2);
}

// Turns a contact into a conversation id and closes the sheet with it. For user 12 and a contact
// of type "manager" with id 7, the keys "parent_12" and "manager_7" go to chatConversationId()
// with the daycare id. The own key can start with "parent_" because startNewConversation() opens
// this sheet for parents only. A missing daycare or user id counts as 0.
void NewConversationSheet::selectContact(const QJsonObject &contact)
{
    // A contact without a text type and an integer id cannot be written to.
    if (!contact.value(u"type"_s).isString() || !safeInt(contact.value(u"id"_s)))
        return;
    const qint64 daycare = m_auth ? m_auth->daycareId().value_or(0) : 0;
    const QString own = u"parent_"_s + QString::number(m_auth ? m_auth->userId().value_or(0) : 0);
    const QString id = mf::chatConversationId(daycare, own, participantKey(contact));
    finish(QVariantMap{{u"conversation_id"_s, id}, {u"name"_s, contact.value(u"name"_s).toString()}});
}

// ---- the thread ----

ChatMessagesScreen::ChatMessagesScreen(QString conversationId, QString otherName, AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_conversationId(std::move(conversationId)),
      m_otherName(std::move(otherName)),
      m_auth(auth)
{
    if (!m_auth)
        if (AppScope *scope = AppScope::current())
            m_auth = scope->auth();
    setObjectName(u"ChatMessagesScreen"_s);
    setDirection(this, Direction::rightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"#ChatMessagesScreen { background: @page; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(m_otherName.isEmpty() ? u"שיחה"_s : m_otherName, this);
    column->addWidget(m_bar);
    m_views = new QStackedWidget(this);
    // As in the list screen, render() relies on this order: 0 spinner, 1 empty, 2 messages.
    m_views->addWidget(chatSpinner(m_views, u"טוען הודעות"_s));
    auto *none =
        chatText(u"אין הודעות עדיין"_s, u"font-size: @fs(15); color: @secondaryText;"_s, u"ChatThreadEmpty"_s, m_views);
    none->setAlignment(Qt::AlignCenter);
    m_views->addWidget(none);
    m_scroll = chatScroll(m_views, u"ChatThread"_s, &m_list);
    m_views->addWidget(m_scroll);
    column->addWidget(ScreenA11y::body(m_views, m_otherName.isEmpty() ? u"שיחה"_s : u"שיחה עם "_s + m_otherName), 1);

    auto *bar = new QFrame(this);
    bar->setObjectName(u"ChatInputBar"_s);
    AppTheme::setStyle(bar, u"#ChatInputBar { background: @surface; border-top: 1px solid @divider; }"_s);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::m);
    barRow->setSpacing(AppTheme::Space::s);
    m_input = new QPlainTextEdit(bar);
    m_input->setObjectName(u"ChatInput"_s);
    m_input->setPlaceholderText(u"הקלד/י הודעה..."_s);
    m_input->setAccessibleName(u"הקלד/י הודעה..."_s);
    m_input->setLayoutDirection(Qt::RightToLeft);
    const int line = m_input->fontMetrics().lineSpacing();
    m_input->setFixedHeight(line * 2 + 16);
    m_input->setMaximumHeight(line * 4 + 16);
    // The filter sees key presses before the text box does, so Enter can send without first adding
    // a line break.
    m_input->installEventFilter(this);
    AppTheme::setStyle(m_input,
                       u"QPlainTextEdit { background: @page; border: none; border-radius: 20px;"
                       u" padding: 6px 12px; font-size: @fs(14); }"_s);
    connect(m_input, &QPlainTextEdit::textChanged, this, [this, line] {
        // For a QPlainTextEdit the document's height is counted in lines, not pixels. With a line
        // of 20 pixels, one or two lines give 56, three give 76 and four or more give 96, after
        // which the box scrolls.
        const int lines = std::clamp(int(m_input->document()->size().height()), 1, 4);
        m_input->setFixedHeight(std::max(2, lines) * line + 16);
    });
    barRow->addWidget(m_input, 1);
    m_send = new QToolButton(bar);
    m_send->setObjectName(u"ChatSend"_s);
    m_send->setToolTip(u"שלח"_s);
    m_send->setAccessibleName(u"שלח"_s);
    m_send->setFixedSize(44, 44);
    m_send->setIcon(appIcon(u"send"_s, QColor(Qt::white)));
    m_send->setIconSize(QSize(20, 20));
    m_send->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_send, u"QToolButton { background: @main; border-radius: 22px; border: none; }"_s);
    connect(m_send, &QToolButton::clicked, this, [this] { send(); });
    barRow->addWidget(m_send, 0, Qt::AlignBottom);
    // The ring takes the send button's place during a request; send() shows one and hides the
    // other.
    m_sendingRing = new ProgressRing(18, 2, bar);
    m_sendingRing->setColor(QColor::fromRgba(AppTheme::kMain));
    m_sendingRing->setAccessibleName(u"שולח הודעה"_s);
    m_sendingRing->hide();
    barRow->addWidget(m_sendingRing, 0, Qt::AlignCenter);
    column->addWidget(bar);

    m_timer = Clock::instance().createTimer(this);
    connect(m_timer, &ClockTimer::timeout, this, [this] { pollNew(); });
    render();
}

// Handles both the main Enter key and the one on the number pad. The key press is swallowed even
// while a message is on its way, so it neither sends twice nor adds a line.
bool ChatMessagesScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Enter sends; Shift+Enter starts a new line.
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            if (!m_sending)
                send();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Only the first show starts polling and fetches the thread; coming back to the screen later
// leaves that to the running timer.
void ChatMessagesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (std::exchange(m_started, true))
        return;
    m_timer->start(kThreadEvery, true);
    QTimer::singleShot(0, this, [this] { loadMessages(); });
}

void ChatMessagesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitBubbles();
}

// Fetches the thread from its start, with no time limit in the request, and replaces what is held.
// pollNew() later adds to this list. A failure leaves m_messages as it was, ends the spinner and
// tells the user.
QCoro::Task<> ChatMessagesScreen::loadMessages()
{
    if (!m_auth || !m_auth->token())
        co_return;
    QPointer<ChatMessagesScreen> self(this);
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        QList<QJsonObject> messages = co_await api->getChatMessages(*m_auth->token(), m_conversationId, std::nullopt);
        if (!self)
            co_return;
        m_messages = std::move(messages);
        m_loading = false;
        render();
        scrollToBottom();
    } catch (...) {
        if (!self)
            co_return;
        m_loading = false;
        render();
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    Q_EMIT loadEnded();
}

// Asks for messages since the last one held and appends those whose id is not there yet. With ids
// 1, 2 and 3 on screen and a reply of 3 and 4, only 4 is added. If the last message has no text
// time, the request goes out without a limit, and the id check drops the repeats.
QCoro::Task<> ChatMessagesScreen::pollNew()
{
    // An empty thread is never polled.
    if (!m_auth || !m_auth->token() || m_messages.isEmpty())
        co_return;
    QPointer<ChatMessagesScreen> self(this);
    ++m_polls;
    const QJsonValue since = m_messages.constLast().value(u"created_at"_s);
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QList<QJsonObject> fetched =
            co_await api->getChatMessages(*m_auth->token(), m_conversationId,
                                          since.isString() ? std::optional<QString>(since.toString()) : std::nullopt);
        if (!self)
            co_return;
        bool added = false;
        for (const QJsonObject &message : fetched) {
            const QJsonValue id = message.value(u"id"_s);
            // Compared with the list as it is after the await, since send() may have appended to
            // it meanwhile. Messages just added are in it too, so an id that comes twice in one
            // reply is added once.
            const bool known = std::any_of(m_messages.cbegin(), m_messages.cend(),
                                           [&id](const QJsonObject &shown) { return shown.value(u"id"_s) == id; });
            if (!known) {
                m_messages.append(message);
                added = true;
            }
        }
        // With nothing new the rows are left alone, which keeps the reader's scroll position and
        // selected text.
        if (added) {
            render();
            scrollToBottom();
        }
    } catch (...) {
        // A failed poll is logged without a snack, and the next tick tries again.
        qCInfo(lcChatThread).noquote() << QString(
            u"[chat/loadMessages] message dedup/merge failed — chat may show stale list: "_s
            + errorText(std::current_exception()));
    }
    // The catch block above does not return when the screen has gone, so the pointer needs this
    // test before the signal.
    if (self)
        Q_EMIT pollEnded();
}

// Sends the trimmed text and adds it to the thread without fetching again. Blank input or a
// missing token ends it before anything changes. m_sending stays true until the reply or the
// failure, and eventFilter() uses it to hold back Enter while the hidden button cannot be clicked.
QCoro::Task<> ChatMessagesScreen::send()
{
    const QString text = m_input->toPlainText().trimmed();
    if (text.isEmpty() || !m_auth || !m_auth->token())
        co_return;
    QPointer<ChatMessagesScreen> self(this);
    m_sending = true;
    m_send->hide();
    m_sendingRing->show();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->sendChatMessage(*m_auth->token(), m_conversationId, text);
        if (!self)
            co_return;
        // Cleared only once the server has answered, so a failed send leaves the text in the box
        // for another try.
        m_input->clear();
        const QJsonValue created = reply.value(u"created_at"_s);
        // Built with the field names that render() and pollNew() read. The id comes from the
        // reply, so a poll that returns this message under the same id does not show it twice. If
        // the reply has no text time, the local clock fills in, and the next poll may use that
        // time as its starting point.
        m_messages.append(QJsonObject{
            {u"id"_s, reply.value(u"message_id"_s)},
            {u"body"_s, text},
            {u"is_mine"_s, true},
            {u"created_at"_s, created.isString() ? created : QJsonValue(mf::localIsoTime(Clock::instance().now()))},
            {u"is_read"_s, 0}});
        render();
        scrollToBottom();
    } catch (...) {
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::destructive);
    }
    // Runs after success and failure alike; without it Enter would stay blocked and the button
    // hidden.
    m_sending = false;
    m_sendingRing->hide();
    m_send->show();
    Q_EMIT sendEnded();
}

// Rebuilds every bubble from m_messages, in the order held. The spinner depends on m_loading alone
// here, so messages stay out of sight until the first fetch has ended.
void ChatMessagesScreen::render()
{
    if (m_loading) {
        m_views->setCurrentIndex(0);
        return;
    }
    if (m_messages.isEmpty()) {
        m_views->setCurrentIndex(1);
        return;
    }
    chatClearRows(m_list);
    QWidget *page = m_list->parentWidget();
    const QDateTime now = Clock::instance().now();
    for (const QJsonObject &message : std::as_const(m_messages)) {
        // Only a JSON true counts: a missing field or the number 1 puts the message on the other
        // side.
        const bool mine = message.value(u"is_mine"_s) == QJsonValue(true);
        auto *line = new QWidget(page);
        line->setObjectName(u"ChatBubbleLine"_s);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto *bubble = new QFrame(line);
        bubble->setObjectName(mine ? u"ChatBubbleMine"_s : u"ChatBubbleOther"_s);
        // Right to left: the start is the right edge; the user's own sit at the end (left).
        AppTheme::setStyle(bubble,
                           mine ? u"QFrame { background: #D9FDD3; border-radius: 14px;"
                                  u" border-bottom-right-radius: 2px; }"_s
                                : u"QFrame { background: white; border-radius: 14px;"
                                  u" border-bottom-left-radius: 2px; }"_s);
        auto *box = new QVBoxLayout(bubble);
        box->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::xs);
        box->setSpacing(AppTheme::Space::xxs);
        const QString sender = message.value(u"sender_name"_s).toString();
        // The name is left out of the user's own bubbles and when the sender has none.
        if (!mine && !sender.isEmpty())
            box->addWidget(chatText(sender, u"font-size: @fs(12); font-weight: 600; color: @main;"_s,
                                    u"ChatBubbleSender"_s, bubble));
        QLabel *body = chatText(message.value(u"body"_s).toString(), u"font-size: @fs(14); color: @text;"_s,
                                u"ChatBubbleBody"_s, bubble);
        // A QLabel otherwise guesses the format and would render text that looks like HTML; this
        // way a message appears just as it was typed.
        body->setTextFormat(Qt::PlainText);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        box->addWidget(body);
        auto *time = chatText(mf::bubbleTime(message.value(u"created_at"_s), now),
                              u"font-size: @fs(10); color: @muted;"_s, u"ChatBubbleTime"_s, bubble);
        box->addWidget(time, 0, Qt::AlignTrailing);
        if (mine) {
            // The stretch takes the free width, so its place before or after the bubble decides
            // which edge the bubble keeps to.
            row->addStretch(1);
            row->addWidget(bubble);
        } else {
            row->addWidget(bubble);
            row->addStretch(1);
        }
        m_list->addWidget(line);
    }
    m_list->addStretch();
    // The bubbles are new and have no width limit yet; otherwise one would be set only at the next
    // resize.
    fitBubbles();
    m_views->setCurrentIndex(2);
}

// Limits bubbles to three quarters of the screen's width, but to no less than 120 pixels: a width
// of 400 gives 300, while 150 would give 112 and so gets 120. Runs after each rebuild and each
// resize.
void ChatMessagesScreen::fitBubbles()
{
    const int widest = std::max(120, int(width() * 0.75));
    for (QFrame *bubble : m_list->parentWidget()->findChildren<QFrame *>()) {
        // QLabel is a QFrame as well, so the search also returns the texts inside the bubbles; the
        // names keep the limit off them.
        if (bubble->objectName() == u"ChatBubbleMine"_s || bubble->objectName() == u"ChatBubbleOther"_s)
            bubble->setMaximumWidth(widest);
    }
}

// Waits one turn of the event loop, because the scroll bar's maximum does not yet count rows that
// were just added. If another page is showing by then, nothing moves.
void ChatMessagesScreen::scrollToBottom()
{
    QPointer<ChatMessagesScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_scroll->isVisible())
            return;
        QScrollBar *bar = self->m_scroll->verticalScrollBar();
        // No start value is set, so the slide begins wherever the reader is. The animation deletes
        // itself when it stops, and as a child of the screen it goes with it if the screen closes
        // earlier.
        auto *slide = new QPropertyAnimation(bar, "value", self);
        slide->setDuration(300);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        slide->setEndValue(bar->maximum());
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

} // namespace nuvela
