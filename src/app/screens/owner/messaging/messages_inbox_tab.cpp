/*
 * Shows the owner provider's messages as cards that can be filtered and searched, and opens a
 * tapped one in a bottom sheet. The tab keeps no messages of its own, just the filter key and the
 * search text; render asks shown() for the matches and builds the cards anew each time. A chip and
 * the search field render directly, while the provider's changed signal goes through queueOnce. F5
 * merely awaits the callback given to the constructor, and new messages reach the list through the
 * provider's signal.
 */
#include "screens/owner/messaging/messages_inbox_tab.h"

#include "providers/owner_provider.h"
#include "services/messaging/inbox_rules.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/layout_helpers.h"
#include "widgets/base/tap_frame.h"
#include "widgets/frame/bottom_sheet.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using layouts::wrappedLabel;

const QColor kUnreadDot = QColor::fromRgba(0xFF1E4A7B);
const QColor kSenderInk = QColor::fromRgba(0xFF5B7A8C);

// Writes a colour for a style sheet with `alpha` from 0 to 1 turned into a whole number of 255:
// 0.15 gives 38.25 and so 38, 0.5 gives 127.5 and so 128.
QString inboxTint(const QColor &color, double alpha)
{
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(qRound(alpha * 255));
}

const QString kInboxChipStyle =
    u"QPushButton { border: 1px solid @border; border-radius: 16px; padding: 6px 14px; background: @surface;"
    u" color: @text; font-size: @fs(14); }"
    u"QPushButton:checked { background: @chipSelected; border-color: @main; font-weight: 600; }"_s;

// The round avatar with the unread dot over its top-left corner.
QWidget *avatar(bool unread, QWidget *parent)
{
    const QColor accent = QColor::fromRgba(AppTheme::kMain);
    auto *holder = new QWidget(parent);
    // The 44 pixel circle sits 2 pixels in from each edge of the holder, and its radius of 22 is
    // half its side, which makes it round. The dot works the same way with 12 and 6.
    holder->setFixedSize(48, 48);
    auto *circle = new QLabel(holder);
    circle->setGeometry(2, 2, 44, 44);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(appIcon(u"person"_s, accent).pixmap(22, 22));
    AppTheme::setStyle(circle, u"background: %1; border-radius: 22px;"_s.arg(inboxTint(accent, 0.15)));
    if (unread) {
        // Made after the circle, so it is stacked above it. Both are placed by setGeometry, which
        // Qt does not mirror, so the dot stays at the left in this right-to-left tab.
        auto *dot = new QLabel(holder);
        dot->setObjectName(u"InboxUnreadDot"_s);
        dot->setGeometry(0, 0, 12, 12);
        AppTheme::setStyle(dot, u"background: %1; border-radius: 6px;"_s.arg(kUnreadDot.name()));
    }
    return holder;
}

} // namespace

MessagesInboxTab::MessagesInboxTab(OwnerProvider *owner, std::function<QCoro::Task<>()> onRefresh, QWidget *parent)
    : QWidget(parent),
      m_owner(owner),
      m_onRefresh(std::move(onRefresh))
{
    setObjectName(u"MessagesInboxTab"_s);
    setDirection(this, Direction::rightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_states = new QStackedWidget(this);
    // Page 0 is the spinner and page 1 the search field, chips and list; render switches between
    // them by number.
    m_states->addWidget(list_parts::spinnerPage(m_states, u"טוען הודעות"_s));

    auto *page = new QWidget(m_states);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, AppTheme::Space::m, 0, 0);
    column->setSpacing(AppTheme::Space::xs);
    m_search = new QLineEdit(page);
    m_search->setObjectName(u"InboxSearch"_s);
    m_search->setPlaceholderText(u"חיפוש לפי תוכן / שולח"_s);
    m_search->setAccessibleName(u"חיפוש לפי תוכן / שולח"_s);
    m_search->setMinimumHeight(44);
    m_search->addAction(appIcon(u"search"_s, QColor(AppTheme::kSecondaryText)), QLineEdit::LeadingPosition);
    QAction *clear =
        m_search->addAction(appIcon(u"close"_s, QColor(AppTheme::kSecondaryText)), QLineEdit::TrailingPosition);
    clear->setObjectName(u"InboxSearchClear"_s);
    clear->setToolTip(u"נקה חיפוש"_s);
    clear->setVisible(false);
    // clear changes the text and so emits textChanged; the handler below then resets the query,
    // hides this button and renders.
    connect(clear, &QAction::triggered, m_search, &QLineEdit::clear);
    AppTheme::setStyle(m_search,
                       u"QLineEdit { background: @surface; border: 1px solid @border; border-radius: 12px;"
                       u" padding: 0 8px; font-size: @fs(14); }"_s);
    // textChanged also reports changes made by code, unlike textEdited, so m_query follows the
    // field in both cases. There is no delay: every typed character rebuilds the list.
    connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString &text) {
        m_query = text;
        clear->setVisible(!text.isEmpty());
        render();
    });
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(AppTheme::Space::l, 0, AppTheme::Space::l, 0);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    column->addWidget(list_parts::filterChipRow(
        page, inbox::filters(), u"InboxFilterChip"_s, kInboxChipStyle, [this](const QString &key) { setFilter(key); },
        &m_chips));

    m_scroll = list_parts::rowsScroll(page, u"InboxList"_s,
                                      QMargins(AppTheme::Space::l, AppTheme::Space::xs, AppTheme::Space::l, 88),
                                      AppTheme::Space::s, &m_list);
    column->addWidget(m_scroll, 1);
    m_states->addWidget(page);
    outer->addWidget(m_states);

    // Pulling the list down is F5 on the desktop.
    auto *refreshKey = new QShortcut(QKeySequence::Refresh, this);
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] { refresh(); });
    // Without a provider nothing is connected, and render shows the empty state. The signal is not
    // rendered in place, as each render replaces all the cards.
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this,
                [this] { list_parts::queueOnce(this, m_queued, [this] { render(); }); });
    // Has to come last, since render uses the chips, the scroll area and the list made above.
    render();
}

// The chips are not set here; render checks the one whose "filterValue" equals m_filter.
void MessagesInboxTab::setFilter(const QString &key)
{
    m_filter = key;
    render();
}

// Worked out anew at each call from the provider's present messages, so the result never lags
// behind a change that has not been rendered yet.
QList<Message> MessagesInboxTab::shown() const
{
    if (!m_owner)
        return {};
    return inbox::filtered(m_owner->messages(), m_filter, m_query);
}

// True only while a load runs and there is nothing to show. A reload over existing messages keeps
// them on screen instead of switching to the spinner.
bool MessagesInboxTab::isWaiting() const
{
    return m_owner && m_owner->isLoading() && m_owner->messages().isEmpty();
}

QCoro::Task<> MessagesInboxTab::refresh()
{
    // Calling an empty std::function throws, so a tab made without a callback does nothing here.
    // Code added after the await must first check that the tab still exists.
    if (m_onRefresh)
        co_await m_onRefresh();
}

void MessagesInboxTab::render()
{
    for (QPushButton *chip : std::as_const(m_chips))
        chip->setChecked(chip->property("filterValue").toString() == m_filter);
    if (isWaiting()) {
        m_states->setCurrentIndex(0);
        return;
    }
    m_states->setCurrentIndex(1);
    // Read before the cards are removed, to be set again after the rebuild. QScrollBar clamps a
    // value to the range it has when setValue is called.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    page_parts::clearLayout(m_list);
    QWidget *rows = m_list->parentWidget();
    const QList<Message> messages = shown();
    // The empty state is put into the list and is not a page of its own, so the search field and
    // the chips stay in reach to undo a filter that matches nothing.
    if (messages.isEmpty()) {
        auto *empty = new QWidget(rows);
        empty->setObjectName(u"InboxEmpty"_s);
        // At least 200 pixels, else 45 percent of the tab's height: 800 gives 360, while 400 would
        // give 180 and so becomes 200.
        empty->setMinimumHeight(qMax(200, int(height() * 0.45)));
        auto *box = new QVBoxLayout(empty);
        box->addStretch(1);
        auto *icon = new QLabel(empty);
        icon->setPixmap(appIcon(u"mail"_s, QColor(AppTheme::kPlaceholderText)).pixmap(64, 64));
        box->addWidget(icon, 0, Qt::AlignHCenter);
        auto *none = new QLabel(u"אין הודעות"_s, empty);
        AppTheme::setStyle(none, u"font-size: @fs(16); color: @secondaryText;"_s);
        box->addWidget(none, 0, Qt::AlignHCenter);
        box->addStretch(1);
        m_list->addWidget(empty);
    }
    for (const Message &message : messages)
        m_list->addWidget(card(message, rows));
    m_list->addStretch(1);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget *MessagesInboxTab::card(const Message &message, QWidget *parent)
{
    // Decides the frame, the avatar's dot, the title's weight and the badge together, so a card
    // cannot look half read.
    const bool unread = !message.isRead;
    const QColor accent = QColor::fromRgba(AppTheme::kMain);
    // The handler holds its own copy of the message, so the card can still open it after the
    // provider has replaced its list.
    auto *card = new TapFrame([this, message] { showMessageDetail(message); }, parent);
    card->setObjectName(u"InboxCard"_s);
    card->setProperty("messageId", message.id);
    card->setProperty("unread", unread);
    card->setAttribute(Qt::WA_StyledBackground);
    if (unread) {
        AppTheme::setStyle(card,
                           u"#InboxCard { background: %1; border: 1.5px solid %2; border-radius: 16px; }"_s.arg(
                               inboxTint(accent, 0.04), inboxTint(accent, 0.5)));
    } else {
        AppTheme::setStyle(card, u"#InboxCard { background: @surface; border: none; border-radius: 16px; }"_s);
    }
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    row->setSpacing(AppTheme::Space::m);
    row->addWidget(avatar(unread, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(AppTheme::Space::s);
    auto *title = new ElidedLabel(inbox::subjectOrDefault(message), 1, card);
    title->setObjectName(u"InboxCardTitle"_s);
    AppTheme::setStyle(title,
                       u"font-size: @fs(15); color: @text; font-weight: %1; border: none;"_s.arg(unread ? 700 : 600));
    titleRow->addWidget(title);
    if (unread) {
        auto *badge = new QLabel(u"חדש"_s, card);
        badge->setObjectName(u"InboxNewBadge"_s);
        AppTheme::setStyle(badge,
                           u"color: white; background: @main; font-size: @fs(10); border-radius: 8px;"
                           u" padding: 1px 8px;"_s);
        titleRow->addWidget(badge, 0, Qt::AlignVCenter);
    }
    // The badge follows the subject; the rest of the row stays empty.
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    auto *sender = new QLabel(inbox::sender(message), card);
    sender->setObjectName(u"InboxCardSender"_s);
    // QLabel would otherwise guess the format and could read a name with tags in it as markup.
    sender->setTextFormat(Qt::PlainText);
    AppTheme::setStyle(sender, u"font-size: @fs(13); color: %1; border: none;"_s.arg(kSenderInk.name()));
    texts->addWidget(sender);
    const QString preview = inbox::preview(message);
    // No label is added for an empty preview, as an empty one would still take up room and spacing
    // in the card. The date below is handled likewise.
    if (!preview.isEmpty()) {
        auto *body = new ElidedLabel(preview, 2, card);
        body->setObjectName(u"InboxCardPreview"_s);
        AppTheme::setStyle(body, u"font-size: @fs(13); color: @secondaryText; border: none;"_s);
        texts->addWidget(body);
    }
    const QString date = inbox::dateText(message);
    if (!date.isEmpty()) {
        auto *when = new QLabel(date, card);
        when->setObjectName(u"InboxCardDate"_s);
        // Digits keep to the right edge under the Hebrew lines.
        when->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
        AppTheme::setStyle(when, u"font-size: @fs(11); color: @muted; border: none;"_s);
        texts->addWidget(when);
    }
    row->addLayout(texts, 1);
    return card;
}

// The message is taken by value, so it lives in the coroutine's own frame; the copy in the tapped
// card can go with the next render. Nothing here marks the message as read.
QCoro::Task<> MessagesInboxTab::showMessageDetail(Message message)
{
    auto *sheet = new BottomSheet(0.6);
    sheet->setObjectName(u"InboxMessageSheet"_s);
    sheet->setContentFills(true);
    setDirection(sheet, Direction::rightToLeft);
    auto *scroll = new QScrollArea(sheet->panel());
    scroll->setObjectName(u"InboxMessageScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content take the width of the view, which the wrapped texts need to break their
    // lines there instead of widening the content.
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(AppTheme::Space::xl, AppTheme::Space::s, AppTheme::Space::xl, AppTheme::Space::xl);
    column->setSpacing(AppTheme::Space::s);
    QLabel *subject = wrappedLabel(inbox::subjectOrDefault(message),
                                   u"font-size: @fs(20); font-weight: bold; color: @text;"_s, content);
    subject->setObjectName(u"InboxSheetSubject"_s);
    subject->setTextFormat(Qt::PlainText);
    // Texts written in Latin letters keep to the right edge too.
    subject->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignTop);
    column->addWidget(subject);
    QLabel *from =
        wrappedLabel(u"מאת: "_s + inbox::sender(message), u"font-size: @fs(14); color: @secondaryText;"_s, content);
    from->setObjectName(u"InboxSheetSender"_s);
    from->setTextFormat(Qt::PlainText);
    column->addWidget(from);
    const QString date = inbox::dateText(message);
    if (!date.isEmpty()) {
        auto *when = new QLabel(date, content);
        when->setObjectName(u"InboxSheetDate"_s);
        when->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
        AppTheme::setStyle(when, u"font-size: @fs(12); color: @muted;"_s);
        column->addWidget(when);
    }
    auto *divider = new QFrame(content);
    divider->setFixedHeight(1);
    AppTheme::setStyle(divider, u"background: @divider;"_s);
    column->addWidget(divider);
    // A message without a body gives an empty label, so the sheet still opens with its subject and
    // sender.
    auto *body = new QLabel(message.body.value_or(QString()), content);
    body->setObjectName(u"InboxSheetBody"_s);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignTop);
    // Lets the reader mark and copy the text with the mouse; a plain QLabel does not allow that.
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AppTheme::setStyle(body, u"font-size: @fs(15); color: @text;"_s);
    column->addWidget(body);
    column->addStretch(1);
    scroll->setWidget(content);
    sheet->content()->addWidget(scroll);
    // Emitted with the sheet fully built but not yet opened. After the await it would come only
    // once the task of open has finished.
    Q_EMIT detailOpened(sheet);
    co_await BottomSheet::open(this, sheet, u"/message-detail"_s);
}

} // namespace nuvela
