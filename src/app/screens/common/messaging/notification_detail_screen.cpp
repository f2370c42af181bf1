/*
 * Shows one sent message with the replies it already has and lets the user answer it with a
 * numbered quick reply. The constructor lays out a stack of spinner, state text and content; the
 * first show starts load(), which fills either the conversation or the error and has render()
 * choose the page. A press on a quick reply runs respond(), which posts the code and closes the
 * page with true, or reopens the buttons when the call fails. The sending flag and the selected
 * code are the state that respond() and restyleButtons() share, so both must be set before the
 * buttons are restyled.
 */
#include "screens/common/messaging/notification_detail_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/messaging/message_followup_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace mf = message_followup;

namespace {

// Gives an empty string for a missing or invalid time, which callers test to leave the label out.
// The time is turned to local first, so 05/03 22:30 UTC reads "06/03 00:30" on a device two hours
// ahead.
QString detailShortTime(const std::optional<QDateTime> &time)
{
    return time && time->isValid() ? time->toLocalTime().toString(u"dd/MM HH:mm"_s) : QString();
}

// AlignAbsolute matters here: without it Qt mirrors AlignRight in a right-to-left layout and the
// text would land on the left.
QLabel *detailText(const QString &text, const QString &style, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // Digits alone would read from the left; the cards keep every line at their start.
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    AppTheme::setStyle(label, style);
    return label;
}

} // namespace

NotificationDetailScreen::NotificationDetailScreen(qint64 outboxId, QList<int> actionCodes, AuthProvider *auth,
                                                   QWidget *parent)
    : QWidget(parent),
      m_outboxId(outboxId),
      m_actionCodes(std::move(actionCodes)),
      m_auth(auth)
{
    // A caller may pass no provider; the current scope's one then stands in. If there is none
    // either, m_auth stays null, and load() and respond() report that as not being signed in.
    if (!m_auth)
        if (AppScope *scope = AppScope::current())
            m_auth = scope->auth();
    setObjectName(u"NotificationDetailScreen"_s);
    setDirection(this, Direction::rightToLeft);
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"#NotificationDetailScreen { background: @page; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new NuvelaAppBar(u"הודעה"_s, this);
    column->addWidget(m_bar);
    // The order in which pages are added is what render() relies on: 0 is the spinner, 1 the state
    // text, 2 the content.
    m_views = new QStackedWidget(this);
    auto *spinner = new QWidget(m_views);
    auto *spinnerBox = new QVBoxLayout(spinner);
    auto *ring = new ProgressRing(36, 3, spinner);
    ring->setColor(QColor::fromRgba(AppTheme::kMain));
    spinnerBox->addWidget(ring, 0, Qt::AlignCenter);
    m_views->addWidget(spinner);
    auto *statePage = new QWidget(m_views);
    auto *stateBox = new QVBoxLayout(statePage);
    m_state = detailText(QString(), QString(), u"NotificationDetailState"_s, statePage);
    // Replaces the right alignment that detailText() sets, since this text stands alone in the
    // middle of the page.
    m_state->setAlignment(Qt::AlignCenter);
    stateBox->addStretch();
    stateBox->addWidget(m_state);
    stateBox->addStretch();
    m_views->addWidget(statePage);

    // The content page holds the scrolling cards and, below them, the quick reply bar, which stays
    // in view because it lies outside the scroll area.
    auto *content = new QWidget(m_views);
    auto *contentBox = new QVBoxLayout(content);
    contentBox->setContentsMargins(0, 0, 0, 0);
    contentBox->setSpacing(0);
    auto *scroll = new QScrollArea(content);
    scroll->setObjectName(u"NotificationDetailScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it. render() finds it again as the parent widget of m_column.
    auto *inner = new QWidget;
    m_column = new QVBoxLayout(inner);
    m_column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l);
    m_column->setSpacing(AppTheme::Space::m);
    scroll->setWidget(inner);
    contentBox->addWidget(scroll, 1);
    m_actionsBar = new QFrame(content);
    m_actionsBar->setObjectName(u"QuickReplyBar"_s);
    AppTheme::setStyle(m_actionsBar, u"#QuickReplyBar { background: #F5F5F5; border-top: 1px solid @divider; }"_s);
    contentBox->addWidget(m_actionsBar);
    m_views->addWidget(content);
    column->addWidget(m_views, 1);
    render();
}

void NotificationDetailScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the page again, for instance on coming back to it, must not load again: render()
    // would add a second set of cards under the first.
    if (std::exchange(m_started, true))
        return;
    // Waits for the event loop, so the show event is finished before loading begins. With `this`
    // as its context the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { load(); });
}

// No failure of the request leaves this coroutine as an exception; it comes back as the text in
// `error`, with `conversation` left empty. `context` is used only before the wait, so it need not
// outlive the request.
QCoro::Task<ConversationLoad> loadMessageConversation(const QObject *context, AuthProvider *auth, qint64 outboxId)
{
    const QPointer<AuthProvider> session(auth);
    ConversationLoad loaded;
    try {
        // Thrown inside the try on purpose: a missing session takes the same way to the user as a
        // failed request.
        if (!session || !session->token())
            throw AppException(u"לא מחובר"_s);
        // The shared pointer lives in the coroutine's frame and so keeps the service alive until
        // the reply is in.
        const std::shared_ptr<ApiService> api = AppScope::apiFor(context);
        const QJsonObject reply = co_await api->getMessageConversation(*session->token(), outboxId);
        loaded.conversation = Conversation::fromJson(reply);
    } catch (...) {
        loaded.error = friendlyErrorMessage(std::current_exception());
    }
    co_return loaded;
}

QCoro::Task<> NotificationDetailScreen::load()
{
    QPointer<NotificationDetailScreen> self(this);
    ConversationLoad loaded = co_await loadMessageConversation(this, m_auth, m_outboxId);
    // The page may have been closed while the request ran; nothing of `this` may be touched before
    // this test.
    if (!self)
        co_return;
    if (loaded.conversation)
        m_conversation = std::move(loaded.conversation);
    else
        m_error = std::move(loaded.error);
    // Must be cleared before render(), which otherwise stops at the spinner. The signal comes
    // last, so listeners find the page already built.
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

// The label is taken by value because the coroutine still needs it after the wait, when the button
// that supplied it may be gone. A call made while another is under way returns at once and emits
// nothing.
QCoro::Task<> NotificationDetailScreen::respond(int code, QString label)
{
    if (m_sending)
        co_return;
    QPointer<NotificationDetailScreen> self(this);
    // Set before the first wait, so a second press cannot post another answer. After a success it
    // is not cleared, which keeps the buttons disabled while the page closes.
    m_sending = true;
    m_selectedCode = code;
    restyleButtons();
    try {
        if (!m_auth || !m_auth->token())
            throw AppException(u"לא מחובר"_s);
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        co_await api->respondToMessage(*m_auth->token(), m_outboxId, code, label);
        if (!self)
            co_return;
        UiBridge::snack(u"תגובה נשלחה: "_s + label, SnackKind::success);
        // Emitted before the pop, while the page is still up. The co_return below keeps the
        // success path from reaching the emit at the end, which belongs to failures.
        Q_EMIT respondEnded();
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this, true);
        co_return;
    } catch (...) {
        // The request can also fail after the page has closed; then there are no buttons to
        // restore and no message is shown.
        if (!self)
            co_return;
        // Back to the state before the press: no code chosen and the buttons enabled, so the user
        // can try again.
        m_sending = false;
        m_selectedCode.reset();
        restyleButtons();
        UiBridge::snack(u"שליחת התגובה נכשלה: "_s + friendlyErrorMessage(std::current_exception()), SnackKind::failure);
    }
    Q_EMIT respondEnded();
}

// Picks the page from m_loading, then m_error, then the conversation. The content part adds to
// m_column and m_actionsBar without emptying them, so it counts on being reached once.
void NotificationDetailScreen::render()
{
    if (m_loading) {
        m_views->setCurrentIndex(0);
        return;
    }
    // An error wins over a conversation. With neither, the page says in a quieter colour that the
    // message was not found.
    if (m_error || !m_conversation) {
        m_state->setText(m_error ? u"שגיאה: "_s + *m_error : u"הודעה לא נמצאה"_s);
        AppTheme::setStyle(m_state,
                           m_error ? u"color: #F44336; font-size: @fs(14);"_s
                                   : u"color: @secondaryText; font-size: @fs(15);"_s);
        m_views->setCurrentIndex(1);
        return;
    }
    QWidget *page = m_column->parentWidget();
    const OutboxItem &message = m_conversation->outbox;

    // Who sent it and when, with its topic.
    auto *head = new QFrame(page);
    head->setObjectName(u"NotificationHeadCard"_s);
    AppTheme::setStyle(head, u"#NotificationHeadCard { background: #147C9EB2; border-radius: 12px; }"_s);
    auto *headBox = new QVBoxLayout(head);
    headBox->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    auto *headRow = new QHBoxLayout;
    auto *icon = new QLabel(head);
    icon->setPixmap(appIcon(u"notification"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(22, 22));
    headRow->addWidget(icon);
    headRow->addWidget(detailText(message.senderName.value_or(u"מעון"_s),
                                  u"font-size: @fs(16); font-weight: bold; color: @text;"_s, u"NotificationSender"_s,
                                  head),
                       1);
    if (const QString sent = detailShortTime(message.sentAt); !sent.isEmpty())
        headRow->addWidget(
            detailText(sent, u"font-size: @fs(12); color: @secondaryText;"_s, u"NotificationSentAt"_s, head));
    headBox->addLayout(headRow);
    if (message.topicSummary && !message.topicSummary->isEmpty())
        headBox->addWidget(detailText(*message.topicSummary, u"font-size: @fs(14); font-weight: 600; color: @text;"_s,
                                      u"NotificationTopic"_s, head));
    m_column->addWidget(head);

    auto *bodyCard = new QFrame(page);
    bodyCard->setObjectName(u"NotificationBodyCard"_s);
    AppTheme::setStyle(bodyCard, u"#NotificationBodyCard { background: @surface; border-radius: 12px; }"_s);
    auto *bodyBox = new QVBoxLayout(bodyCard);
    bodyBox->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    QLabel *body = detailText(mf::renderTemplateBody(message), u"font-size: @fs(15); color: @text;"_s,
                              u"NotificationBody"_s, bodyCard);
    // Shows the body literally; by default QLabel guesses the format and would render text that
    // looks like markup.
    body->setTextFormat(Qt::PlainText);
    bodyBox->addWidget(body);
    m_column->addWidget(bodyCard);

    const QList<InboxItem> &replies = m_conversation->replies;
    if (!replies.isEmpty()) {
        m_column->addWidget(detailText(u"תגובות קודמות"_s,
                                       u"color: @secondaryText; font-size: @fs(14); font-weight: bold;"_s,
                                       u"NotificationRepliesTitle"_s, page));
        for (const InboxItem &reply : replies) {
            auto *card = new QFrame(page);
            card->setObjectName(u"NotificationReplyCard"_s);
            AppTheme::setStyle(card, u"#NotificationReplyCard { background: #E8F5E9; border-radius: 12px; }"_s);
            auto *row = new QHBoxLayout(card);
            row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
            auto *lead = new QLabel(card);
            lead->setFixedSize(28, 28);
            lead->setAlignment(Qt::AlignCenter);
            // A reply that was read as a code shows its number in a disc, the radius of 14 being
            // half of the 28 pixel side; other replies get a message icon.
            if (reply.parsedCode) {
                lead->setText(QString::number(*reply.parsedCode));
                AppTheme::setStyle(lead,
                                   u"background: #4CAF50; color: white; font-weight: bold; border-radius: 14px;"_s);
            } else {
                lead->setPixmap(appIcon(u"message"_s, QColor::fromRgb(0x4CAF50)).pixmap(18, 18));
            }
            row->addWidget(lead, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->addWidget(
                detailText(reply.replyText, u"font-size: @fs(14); color: @text;"_s, u"NotificationReplyText"_s, card));
            if (const QString received = detailShortTime(reply.receivedAt); !received.isEmpty())
                texts->addWidget(detailText(received, u"font-size: @fs(11); color: @muted;"_s, QString(), card));
            row->addLayout(texts, 1);
            m_column->addWidget(card);
        }
    }
    // Takes up the spare height, so a short conversation stays at the top instead of being spread
    // over the page.
    m_column->addStretch();

    // The quick replies, while nothing has been answered yet.
    m_buttons.clear();
    // Codes 1 and 2 with no replies show the bar with two buttons; a single earlier reply, with or
    // without a code, hides it.
    const bool offers = !m_actionCodes.isEmpty() && replies.isEmpty();
    m_actionsBar->setVisible(offers);
    if (offers) {
        auto *flow = new FlowLayout(m_actionsBar, AppTheme::Space::s);
        flow->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
        for (const int code : std::as_const(m_actionCodes)) {
            const QString label = mf::actionLabel(message.templateKey, code);
            auto *button = new QPushButton(m_actionsBar);
            button->setObjectName(u"QuickReplyButton"_s);
            // restyleButtons() reads this back to tell which button was chosen.
            button->setProperty("code", code);
            button->setProperty("label", label);
            button->setCursor(Qt::PointingHandCursor);
            // The button has no text of its own, since child labels draw it, so a screen reader
            // needs the name set here.
            button->setAccessibleName(label);
            auto *inside = new QHBoxLayout(button);
            inside->setContentsMargins(AppTheme::Space::s, AppTheme::Space::xs, AppTheme::Space::m,
                                       AppTheme::Space::xs);
            inside->setSpacing(AppTheme::Space::s);
            auto *circle = new QLabel(QString::number(code), button);
            circle->setObjectName(u"QuickReplyCode"_s);
            circle->setFixedSize(22, 22);
            circle->setAlignment(Qt::AlignCenter);
            // Lets presses on the label fall through to the button beneath; the same goes for the
            // text label.
            circle->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto *text = new QLabel(label, button);
            text->setObjectName(u"QuickReplyLabel"_s);
            text->setAttribute(Qt::WA_TransparentForMouseEvents);
            inside->addWidget(circle);
            inside->addWidget(text);
            // QPushButton works out its size from its own text and icon, both empty here, so the
            // size has to come from the inner layout.
            button->setMinimumSize(inside->sizeHint());
            connect(button, &QPushButton::clicked, this, [this, code, label] { respond(code, label); });
            flow->addWidget(button);
            m_buttons.append(button);
        }
        // Gives the new buttons their first look; until now neither they nor their labels have a
        // style.
        restyleButtons();
    }
    m_views->setCurrentIndex(2);
}

// Brings the buttons in line with m_sending and m_selectedCode. With code 2 being sent out of 1, 2
// and 3, all three are disabled and only 2 is filled, its circle and text colours swapped; once
// the code is reset all are outlined again.
void NotificationDetailScreen::restyleButtons()
{
    for (QPushButton *button : std::as_const(m_buttons)) {
        // The optional is tested first, as it must not be dereferenced while no code is chosen.
        const bool chosen = m_selectedCode && button->property("code").toInt() == *m_selectedCode;
        button->setEnabled(!m_sending);
        button->setProperty("selected", chosen);
        AppTheme::setStyle(button,
                           chosen
                               ? u"QPushButton { background: @main; border: 1px solid @main; border-radius: 18px; }"_s
                               : u"QPushButton { background: white; border: 1px solid @main; border-radius: 18px; }"_s);
        if (auto *circle = button->findChild<QLabel *>(u"QuickReplyCode"_s))
            AppTheme::setStyle(
                circle,
                chosen
                    ? u"background: white; color: @main; border-radius: 11px; font-size: @fs(12); font-weight: bold;"_s
                    : u"background: @main; color: white; border-radius: 11px; font-size: @fs(12); font-weight: bold;"_s);
        if (auto *text = button->findChild<QLabel *>(u"QuickReplyLabel"_s))
            AppTheme::setStyle(text,
                               chosen ? u"color: white; font-weight: 600;"_s : u"color: @main; font-weight: 600;"_s);
    }
}

} // namespace nuvela
