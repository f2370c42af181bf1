/*
 * Builds the parent's messages page: an app bar over tabs for writing, for received messages and
 * for the parent's own replies. The two list tabs work alike: load() is a coroutine that sets the
 * loading flag, fetches through ApiService, stores rows or an error and calls render(), which
 * shows the spinner, a text or the rows. Fetched rows stay in a member, so the inbox search can
 * filter them again on each change of text without a request. Each load() holds a QPointer to its
 * tab and checks it after its waits, as the tab may be gone by then.
 */
#include "screens/parent/services/parent_messages_screen.h"
#include "screens/parent/home/parent_pages.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/common/messaging/compose_message_sheet.h"
#include "services/api_service.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/network_image_cache.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Takes only red, green and blue from the packed colour; its own alpha byte is ignored in favour
// of the second argument. For example 0xFF4CAF50 with 0.15 gives "rgba(76, 175, 80, 0.15)".
QString messageRgba(quint32 argb, double alpha = 1.0)
{
    const QColor c = QColor::fromRgba(argb);
    return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// The border and background rules are appended to the given style, so that style has to end with a
// semicolon; without it the last declaration would run into "border" and be lost. Coming last,
// they also win over the same properties in the given style.
QLabel *unwrappedLabel(const QString &text, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    AppTheme::setStyle(l, style + u" border: none; background: transparent;"_s);
    return l;
}

// A radius of 18 on a square of 36 makes a full circle. The channel's colour is used at full
// strength for the icon and at 15 percent for the disc behind it.
QWidget *channelIcon(const parent_tabs::ChannelLook &look, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(appIcon(look.icon, QColor::fromRgba(look.colour)).pixmap(18, 18));
    AppTheme::setStyle(icon,
                       u"background: %1; border-radius: 18px; border: none;"_s.arg(messageRgba(look.colour, 0.15)));
    return icon;
}

// The fill is a packed colour, thinned to 15 percent here, while the text colour is a style
// string. A caller can therefore pass a theme token such as @codeBadgeInk as well as an rgba()
// text.
QLabel *badge(const QString &text, quint32 colour, const QString &textColour, QWidget *parent, const QString &name)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    AppTheme::setStyle(l,
                       u"background: %1; color: %2; border-radius: 8px; padding: 2px 8px; font-size: @fs(11); "
                       u"font-weight: 600; border: none;"_s.arg(messageRgba(colour, 0.15), textColour));
    return l;
}

// Converts to the local zone before formatting, so 14:05 UTC shows as 16:05 where local time is
// two hours ahead. The year isn't shown.
QString shownTime(const QDateTime &time)
{
    return time.toLocalTime().toString(u"dd/MM HH:mm"_s);
}

// The spinner, the error or empty text, and the list of one tab.
QStackedWidget *listStack(QWidget *owner, const QString &prefix, QLabel **message, QVBoxLayout **list)
{
    // The pages are added in the order spinner, message, list, and both render() methods pick them
    // as 0, 1 and 2. The label and the list layout go back through the pointer arguments, which
    // must not be null.
    auto *stack = new QStackedWidget(owner);
    stack->addWidget(parent_pages::spinnerPage(prefix + u"Spinner"_s));
    // Made without a parent, because the stack takes ownership when the page is added.
    auto *messageHost = new QWidget;
    auto *messageLayout = new QVBoxLayout(messageHost);
    *message =
        unwrappedLabel(QString(), u"font-size: @fs(16); color: @secondaryText;"_s, messageHost, prefix + u"Message"_s);
    (*message)->setAlignment(Qt::AlignCenter);
    (*message)->setWordWrap(true);
    messageLayout->addWidget(*message, 1);
    stack->addWidget(messageHost);
    stack->addWidget(parent_pages::scrollPage(prefix + u"Page"_s, u"@surface"_s, list));
    (*list)->setContentsMargins(0, 0, 0, AppTheme::Space::xl);
    (*list)->setSpacing(0);
    return stack;
}

// Empties the list before a new set of rows is built. takeAt() hands the layout item to the
// caller, so it is deleted here; deleting an item doesn't delete the widget in it, which is dealt
// with separately. The stretch at the end has no widget and needs only the item deleted.
void clearMessageList(QVBoxLayout *list)
{
    while (QLayoutItem *item = list->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // deleteLater() acts only once the event loop runs again. Without hide(), the old rows
            // would stay visible until then, on top of or below the new ones.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QFrame *messageDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    AppTheme::setStyle(line, u"background: @divider; border: none;"_s);
    return line;
}

// Reads a reply leniently. A missing "items", or one that isn't an array, gives an empty list, and
// entries that aren't objects are skipped: [{...}, 3, null] yields one item.
QList<QJsonObject> itemsOf(const QJsonObject &reply)
{
    QList<QJsonObject> items;
    for (const QJsonValue &value : reply.value(u"items"_s).toArray()) {
        if (value.isObject())
            items.append(value.toObject());
    }
    return items;
}

} // namespace

// ---- incoming ----

ParentInboxTab::ParentInboxTab(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"ParentInboxTab"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *searchRow = new QWidget(this);
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::s);
    m_search = new QLineEdit(searchRow);
    m_search->setObjectName(u"ParentInboxSearch"_s);
    m_search->setPlaceholderText(u"חיפוש בהודעות"_s);
    m_search->setAccessibleName(u"חיפוש בהודעות"_s);
    m_search->addAction(appIcon(u"search"_s, QColor::fromRgb(AppTheme::kMuted)), QLineEdit::LeadingPosition);
    AppTheme::setStyle(m_search,
                       u"QLineEdit { border: 1px solid @border; border-radius: 10px; padding: 6px; "
                       u"font-size: @fs(14); background: @surface; }"_s);
    searchLayout->addWidget(m_search, 1);
    m_clear = new QToolButton(searchRow);
    m_clear->setObjectName(u"ParentInboxClear"_s);
    m_clear->setToolTip(u"נקה חיפוש"_s);
    m_clear->setAccessibleName(u"נקה חיפוש"_s);
    m_clear->setIcon(appIcon(u"close"_s, QColor::fromRgb(AppTheme::kMuted)));
    m_clear->setAutoRaise(true);
    // Hidden at the start because the search field is empty; from then on the textChanged handler
    // shows or hides it.
    m_clear->hide();
    searchLayout->addWidget(m_clear);
    column->addWidget(searchRow);
    // Fills in m_message and m_list, which render() uses, so this has to come before the first
    // render() and before the search field can send a change.
    m_stack = listStack(this, u"ParentInbox"_s, &m_message, &m_list);
    column->addWidget(m_stack, 1);

    // The one place that reacts to the search text, whether typed or cleared. Text entered during
    // a load is stored too; render() then stays on the spinner, and the filter applies once the
    // load ends.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_searchText = text;
        m_clear->setVisible(!text.isEmpty());
        render();
    });
    // Only empties the field. The textChanged handler above then resets the stored text, hides
    // this button and redraws the rows.
    connect(m_clear, &QToolButton::clicked, this, [this] { m_search->clear(); });
    // The context limits the key to times when the focus is in this tab or one of its children.
    // The default would make it answer anywhere in the window.
    auto *refreshKey = new QShortcut(QKeySequence::Refresh, this);
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] { load(); });

    render();
    // After the first frame, as the tab's own first load.
    QTimer::singleShot(0, this, [this] { load(); });
}

// Filters afresh from m_rows at each call and leaves that list whole, so shortening the search
// text brings rows back.
QList<parent_tabs::InRow> ParentInboxTab::shownRows() const
{
    return parent_tabs::filteredRows(m_rows, m_searchText);
}

// Tells an empty inbox apart from a search that matched nothing, since both end on the same
// message page.
QString ParentInboxTab::emptyText() const
{
    return m_searchText.isEmpty() ? u"אין הודעות נכנסות"_s : u"לא נמצאו הודעות התואמות לחיפוש"_s;
}

// Keeps the old rows in m_rows while the request runs and replaces them only on success.
// loadEnded() follows success and failure alike, but isn't emitted when the tab has been destroyed
// in the meantime.
QCoro::Task<> ParentInboxTab::load()
{
    QPointer<ParentInboxTab> self(this);
    m_loading = true;
    m_error.reset();
    render();
    try {
        const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
        // Thrown inside the try, so a missing sign-in takes the same route to the error text as
        // other failures.
        if (!token)
            throw AppException(u"לא מחובר"_s);
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        // Both at once; a failure of either reads as nothing from it.
        const auto messagesOf = [](std::shared_ptr<ApiService> api, QString token) -> QCoro::Task<QList<Message>> {
            // These lambdas capture nothing and take their arguments by value. A coroutine keeps
            // copies of its parameters in its own frame, whereas captures would live in the lambda
            // object and could be gone when it resumes.
            try {
                co_return co_await api->getMessages(token);
            } catch (...) {
                co_return QList<Message>();
            }
        };
        const auto outboxOf = [](std::shared_ptr<ApiService> api, QString token) -> QCoro::Task<QJsonObject> {
            try {
                co_return co_await api->getMessagesOutbox(token);
            } catch (...) {
                co_return QJsonObject{{u"items"_s, QJsonArray()}};
            }
        };
        // Both tasks are created before either is awaited, and QCoro starts a coroutine at the
        // call. The wait is then about that of the slower request: with 300 ms and 500 ms, roughly
        // 500 rather than 800.
        QCoro::Task<QList<Message>> messagesTask = messagesOf(api, *token);
        QCoro::Task<QJsonObject> outboxTask = outboxOf(api, *token);
        const QList<Message> messages = co_await messagesTask;
        const QJsonObject outbox = co_await outboxTask;
        QList<OutboxItem> outgoing;
        for (const QJsonObject &item : itemsOf(outbox))
            outgoing.append(OutboxItem::fromJson(item));
        // The current time is read once and passed in, so all rows of this load are judged against
        // the same moment.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs());
        // First look at the tab since the waits began. Up to here only locals were used, and from
        // here on members are written.
        if (!self)
            co_return;
        m_rows = parent_tabs::incomingRows(messages, outgoing, now);
        m_loading = false;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_error = friendlyErrorMessage(e);
        m_loading = false;
    }
    render();
    Q_EMIT loadEnded();
}

// Checks loading, then the error, then an empty result, and builds rows only when none of these
// holds. Rows from an earlier pass stay on the hidden page in the other cases and are cleared the
// next time there is something to list.
void ParentInboxTab::render()
{
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_error) {
        m_message->setText(u"שגיאה: "_s + *m_error);
        // The same label serves errors and the empty text, so each branch sets the style along
        // with the words. Otherwise the error colour would remain on a later empty text.
        AppTheme::setStyle(m_message, u"color: @emergencyTab; font-size: @fs(16);"_s);
        m_stack->setCurrentIndex(1);
        return;
    }
    const QList<parent_tabs::InRow> shown = shownRows();
    if (shown.isEmpty()) {
        m_message->setText(emptyText());
        AppTheme::setStyle(m_message, u"font-size: @fs(16); color: @secondaryText;"_s);
        m_stack->setCurrentIndex(1);
        return;
    }
    m_stack->setCurrentIndex(2);
    clearMessageList(m_list);
    // The rows need the widget that carries the list layout as their parent.
    QWidget *page = m_list->parentWidget();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const parent_tabs::InRow &row = shown.at(i);
        // A line goes before each row but the first, so three rows get two lines and none hangs at
        // the end.
        if (i > 0)
            m_list->addWidget(messageDivider(page));
        const parent_tabs::ChannelLook look = parent_tabs::channelLook(row.channel);
        auto *item = new QWidget(page);
        item->setObjectName(u"ParentInboxRow"_s);
        auto *layout = new QHBoxLayout(item);
        layout->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
        layout->setSpacing(AppTheme::Space::m);
        layout->addWidget(channelIcon(look, item), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QHBoxLayout;
        auto *sender = new ElidedLabel(row.sender, 1, item);
        sender->setObjectName(u"ParentInboxSender"_s);
        AppTheme::setStyle(sender, u"font-weight: 600; color: @text; font-size: @fs(14); border: none;"_s);
        title->addWidget(sender, 1);
        title->addWidget(badge(look.label, look.colour, messageRgba(look.colour), item, u"ParentInboxBadge"_s));
        texts->addLayout(title);
        // The subject is optional and may also be empty; in both cases the row closes up instead
        // of keeping a blank line.
        if (row.subject && !row.subject->isEmpty())
            texts->addWidget(unwrappedLabel(*row.subject, u"font-size: @fs(13); font-weight: 500; color: @text;"_s,
                                            item, u"ParentInboxSubject"_s));
        auto *text = new ElidedLabel(row.text, 2, item);
        text->setObjectName(u"ParentInboxText"_s);
        AppTheme::setStyle(text, u"font-size: @fs(13); color: @counterAbsent; border: none;"_s);
        texts->addWidget(text);
        if (row.imageUrl && !row.imageUrl->isEmpty()) {
            auto *image = new QLabel(item);
            image->setObjectName(u"ParentInboxImage"_s);
            image->setFixedHeight(140);
            // Hidden until a picture has arrived. A failed or null picture leaves it hidden, so
            // the row shows no gap of 140 pixels.
            image->hide();
            // The picture may arrive after a new search or load has thrown this row away. The
            // guard is null once the label is deleted, and the callback then does nothing.
            QPointer<QLabel> guard(image);
            NetworkImageCache::fetch(*row.imageUrl, image, [guard](const QPixmap &picture) {
                if (!guard || picture.isNull())
                    return;
                guard->setPixmap(picture.scaled(QSize(guard->width(), 140), Qt::KeepAspectRatioByExpanding,
                                                Qt::SmoothTransformation));
                guard->show();
            });
            texts->addWidget(image);
        }
        texts->addWidget(unwrappedLabel(shownTime(row.time), u"font-size: @fs(11); color: @placeholderText;"_s, item,
                                        u"ParentInboxTime"_s));
        layout->addLayout(texts, 1);
        m_list->addWidget(item);
    }
    // Takes the spare height, so that a short list stays at the top. The next clearMessageList()
    // removes it together with the rows.
    m_list->addStretch(1);
}

// ---- outgoing ----

ParentOutboxTab::ParentOutboxTab(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    // Set up like the inbox tab but without a search field. listStack() has to run before
    // render(), which needs the stack and the label.
    setObjectName(u"ParentOutboxTab"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = listStack(this, u"ParentOutbox"_s, &m_message, &m_list);
    column->addWidget(m_stack, 1);
    auto *refreshKey = new QShortcut(QKeySequence::Refresh, this);
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] { load(); });
    render();
    QTimer::singleShot(0, this, [this] { load(); });
}

// Follows the same steps as the inbox load, with one request. A failed request isn't swallowed
// here: it reaches the handler below and is shown as an error.
QCoro::Task<> ParentOutboxTab::load()
{
    QPointer<ParentOutboxTab> self(this);
    m_loading = true;
    m_error.reset();
    render();
    try {
        const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
        if (!token)
            throw AppException(u"לא מחובר"_s);
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        // The names look crossed but fit the other side's view: what the parent has sent as a
        // reply is incoming mail to the service, so its inbox feeds this outgoing tab.
        const QJsonObject reply = co_await api->getMessagesInbox(*token);
        QList<InboxItem> items;
        for (const QJsonObject &item : itemsOf(reply))
            items.append(InboxItem::fromJson(item));
        if (!self)
            co_return;
        // Replaced in one step after the whole reply has been parsed, so a failure on the way
        // leaves the former items untouched.
        m_items = items;
        m_loading = false;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_error = friendlyErrorMessage(e);
        m_loading = false;
    }
    render();
    Q_EMIT loadEnded();
}

// Loading comes first, then an error or an empty list, which share the message page, then the
// rows. An error takes precedence even if items from an earlier load are still held.
void ParentOutboxTab::render()
{
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_error || m_items.isEmpty()) {
        m_message->setText(m_error ? u"שגיאה: "_s + *m_error : u"לא שלחת תגובות WhatsApp/SMS עדיין"_s);
        if (m_error)
            AppTheme::setStyle(m_message, u"color: @emergencyTab; font-size: @fs(16);"_s);
        else
            AppTheme::setStyle(m_message, u"font-size: @fs(16); color: @secondaryText;"_s);
        m_stack->setCurrentIndex(1);
        return;
    }
    m_stack->setCurrentIndex(2);
    clearMessageList(m_list);
    QWidget *page = m_list->parentWidget();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const InboxItem &reply = m_items.at(i);
        if (i > 0)
            m_list->addWidget(messageDivider(page));
        auto *item = new QWidget(page);
        item->setObjectName(u"ParentOutboxRow"_s);
        auto *layout = new QHBoxLayout(item);
        layout->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
        layout->setSpacing(AppTheme::Space::m);
        layout->addWidget(channelIcon(parent_tabs::channelLook(reply.channel), item), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QHBoxLayout;
        title->addWidget(unwrappedLabel(u"אני"_s, u"font-weight: 600; color: @text; font-size: @fs(14);"_s, item));
        // Tests whether a code is present, not its value, so a code of 0 gets a badge too. A code
        // of 3 reads "קוד 3".
        if (reply.parsedCode)
            title->addWidget(badge(u"קוד "_s + QString::number(*reply.parsedCode), 0xFF4CAF50u, u"@codeBadgeInk"_s,
                                   item, u"ParentOutboxCode"_s));
        title->addStretch(1);
        texts->addLayout(title);
        auto *text = new ElidedLabel(reply.replyText, 2, item);
        text->setObjectName(u"ParentOutboxText"_s);
        AppTheme::setStyle(text, u"font-size: @fs(13); color: @counterAbsent; border: none;"_s);
        texts->addWidget(text);
        auto *meta = new QHBoxLayout;
        // An empty line means there is nothing to name as the message replied to. A stretch then
        // takes its place, so the time keeps its position at the far end of the row.
        const QString replyTo = parent_tabs::replyToLine(reply);
        if (!replyTo.isEmpty()) {
            auto *icon = new QLabel(item);
            icon->setPixmap(appIcon(u"message"_s, QColor(AppTheme::kPlaceholderText)).pixmap(12, 12));
            meta->addWidget(icon);
            auto *line = new ElidedLabel(replyTo, 1, item);
            line->setObjectName(u"ParentOutboxReplyTo"_s);
            AppTheme::setStyle(line, u"font-size: @fs(11); color: @placeholderText; border: none;"_s);
            meta->addWidget(line, 1);
        } else {
            meta->addStretch(1);
        }
        // The time is optional; without it the line simply ends after the reply reference.
        if (reply.receivedAt)
            meta->addWidget(unwrappedLabel(shownTime(*reply.receivedAt),
                                           u"font-size: @fs(11); color: @placeholderText;"_s, item,
                                           u"ParentOutboxTime"_s));
        texts->addLayout(meta);
        layout->addLayout(texts, 1);
        m_list->addWidget(item);
    }
    m_list->addStretch(1);
}

// ---- the three tabs ----

ParentMessagesContent::ParentMessagesContent(AuthProvider *auth, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"ParentMessagesContent"_s);
    // Set here as well as on the screen around it, so the tabs read from right to left wherever
    // this widget is placed.
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"ParentMessagesTabs"_s);
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setExpanding(true);
    // The tabs are made without a parent, and addTab() hands them to the tab widget, which owns
    // them from then on.
    m_compose = new ComposeMessageSheet(auth, true);
    m_tabs->addTab(m_compose, u"שלח"_s);
    // Each list tab queues its first load in its constructor. Both lists are therefore requested
    // when the page is built, not when their tab is first chosen.
    m_inbox = new ParentInboxTab(auth);
    m_tabs->addTab(m_inbox, u"נכנס"_s);
    m_outbox = new ParentOutboxTab(auth);
    m_tabs->addTab(m_outbox, u"יוצא"_s);
    m_tabs->setCurrentIndex(0);
    column->addWidget(m_tabs, 1);
}

ParentMessagesScreen::ParentMessagesScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"ParentMessagesScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new NuvelaAppBar(u"הודעות"_s, this));
    // The tabs form a widget of their own, so they can be placed elsewhere without this app bar.
    // The stretch factor gives them the height the bar leaves.
    m_content = new ParentMessagesContent(auth, this);
    column->addWidget(m_content, 1);
}

} // namespace nuvela

#include "moc_parent_messages_screen.cpp"
