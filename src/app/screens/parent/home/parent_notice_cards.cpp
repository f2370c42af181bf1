/*
 * Draws three cards of the parent's home: the newest messages, the week's reminders and the next
 * payment. They share one course: the constructor starts a load, fetch() takes the token, awaits
 * one request, stores the result in members, and render() rebuilds the whole body from those
 * members. Because render() reads the loading flag, fetch() sets it before drawing. The cards
 * differ in how they treat failure: messages and reminders have an error state, while the payment
 * card keeps its last figures and can hide itself.
 */
#include "screens/parent/home/parent_notice_cards.h"

#include "providers/app_scope.h"
#include "services/api_service.h"
#include "services/parent/parent_home_cards.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/json_readers.h"
#include "widgets/base/flow_layout.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/elided_label.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/labels/wrapped_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QString noticeRgba(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour.name(QColor::HexArgb);
}

// An icon beside a text, for the cards' empty and failure states.
QWidget *noticeRow(const QString &icon, QRgb colour, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppTheme::Space::s);
    auto *iconLabel = new QLabel(row);
    iconLabel->setPixmap(appIcon(icon, QColor::fromRgb(colour)).pixmap(18, 18));
    layout->addWidget(iconLabel);
    auto *label = new WrappedLabel(text, row);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(13); border: none;"_s);
    // The stretch lets the text wrap in all the width left; a button added to this layout
    // afterwards, as the messages card does, lands after it.
    layout->addWidget(label, 1);
    return row;
}

} // namespace

// ---- Recent messages ----

ParentRecentMessagesWidget::ParentRecentMessagesWidget(AuthProvider *auth, OpenAction open, QWidget *parent)
    : ParentHomeCard(u"ParentRecentMessagesWidget"_s, u"message"_s, u"ההודעות האחרונות"_s, auth, nullptr,
                     std::move(open), parent)
{
    // Called here and not from the base, whose constructor runs before the overrides of fetch()
    // and render() in this class are in effect.
    load();
}

// A silent load draws nothing until it has ended, so the rows or the error already on the card
// stay meanwhile. A missing token counts as an error here, and no request is made.
QCoro::Task<> ParentRecentMessagesWidget::fetch(bool silent)
{
    QPointer<ParentRecentMessagesWidget> self(this);
    const std::optional<QString> tok = token();
    if (!tok) {
        setLoading(false);
        m_error = true;
        render();
        co_return;
    }
    if (!silent) {
        setLoading(true);
        m_error = false;
        render();
    }
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    // Empty means the request failed; a reply with no messages is a list of length zero. The two
    // lead to different states in render().
    std::optional<QList<Message>> messages;
    try {
        messages = co_await api->getMessages(*tok);
    } catch (...) {
        messages.reset();
    }
    // Destroying the card does not stop the coroutine, so it leaves here before using a member.
    if (!self)
        co_return;
    setLoading(false);
    // Set from the outcome on both paths, so a good reply also clears an earlier error. On failure
    // m_messages keeps the previous list, though render() shows the error in its place.
    m_error = !messages;
    if (messages)
        m_messages = parent_cards::newestMessages(*messages);
    render();
}

// The order of the tests decides the state: loading with nothing held, then error, then empty,
// then rows. A reload with messages in hand falls through to the rows and keeps them visible.
void ParentRecentMessagesWidget::render()
{
    clearBody();
    QWidget *host = body()->parentWidget();
    if (isLoading() && m_messages.isEmpty()) {
        addPlaceholderBars();
        return;
    }
    if (m_error) {
        auto *row = noticeRow(u"warning_2"_s, AppTheme::kChannelEmail, u"לא הצלחנו לטעון הודעות"_s, host);
        auto *retry = new QPushButton(u"נסה שוב"_s, row);
        retry->setObjectName(u"ParentHomeCardRetry"_s);
        retry->setFlat(true);
        retry->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(
            retry,
            u"QPushButton { background: transparent; color: @main; font-weight: bold; border: none; padding: 4px 8px; }"_s);
        connect(retry, &QPushButton::clicked, this, [this] { load(false); });
        // Put into the notice's own row, so clearing the body removes the button along with the
        // text.
        row->layout()->addWidget(retry);
        body()->addWidget(row);
        return;
    }
    if (m_messages.isEmpty()) {
        body()->addWidget(noticeRow(u"message_text"_s, AppTheme::kMuted, u"אין הודעות חדשות"_s, host));
        return;
    }
    // Read once, so the ages of all rows are measured from the same moment.
    const QDateTime now = Clock::instance().now();
    const QColor accent = QColor::fromRgb(AppTheme::kMain);
    // as_const keeps the loop from detaching the implicitly shared list, which would copy it.
    for (const Message &message : std::as_const(m_messages)) {
        const QString sender = parent_cards::senderLabel(message);
        auto *row = new QWidget(host);
        row->setObjectName(u"ParentRecentMessageRow"_s);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, AppTheme::Space::xs, 0, AppTheme::Space::xs);
        layout->setSpacing(AppTheme::Space::s);
        auto *circle = new LineLabel(parent_cards::firstGrapheme(sender), row);
        circle->setObjectName(u"ParentRecentMessageInitial"_s);
        // 36 pixels a side with the 18 pixel radius below makes a full circle; changing one means
        // changing the other.
        circle->setFixedSize(36, 36);
        circle->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(circle,
                           u"color: %1; background: %2; border-radius: 18px; font-weight: bold; border: none;"_s.arg(
                               accent.name(), noticeRgba(accent, 0.15)));
        layout->addWidget(circle, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *top = new QHBoxLayout;
        top->setSpacing(AppTheme::Space::xs);
        auto *name = new ElidedLabel(sender, 1, row);
        name->setObjectName(u"ParentRecentMessageSender"_s);
        // The sender may be shortened to fit one line; the property keeps the full string.
        name->setProperty("cardText", sender);
        AppTheme::setStyle(name, u"color: @text; font-size: @fs(13); font-weight: bold; border: none;"_s);
        top->addWidget(name, 1);
        if (!message.isRead) {
            auto *chip = new LineLabel(u"חדש"_s, row);
            chip->setObjectName(u"ParentRecentMessageNew"_s);
            AppTheme::setStyle(chip,
                               u"color: white; background: @counterSick; border-radius: 8px; padding: 1px 6px; "
                               u"font-weight: bold; font-size: %1px; border: none;"_s.arg(AppTheme::scaledPx(10)));
            top->addWidget(chip);
        }
        // A message without a creation time gets an empty age, and the label is then left out
        // altogether.
        const QString age = message.createdAt ? parent_cards::relativeAge(*message.createdAt, now) : QString();
        if (!age.isEmpty()) {
            auto *ageLabel = new LineLabel(age, row);
            ageLabel->setObjectName(u"ParentRecentMessageAge"_s);
            AppTheme::setStyle(ageLabel, u"color: @muted; font-size: @fs(11); border: none;"_s);
            top->addWidget(ageLabel);
        }
        texts->addLayout(top);
        const QString line = parent_cards::messageLine(message);
        auto *text = new ElidedLabel(line, 2, row);
        text->setObjectName(u"ParentRecentMessageText"_s);
        text->setProperty("cardText", line);
        // Read and unread messages differ in text colour as well as in the chip above; both follow
        // isRead as it was in the last reply.
        AppTheme::setStyle(
            text,
            u"color: %1; font-size: %2px; border: none;"_s.arg(message.isRead ? u"@counterAbsent"_s : u"@unreadText"_s,
                                                               QString::number(AppTheme::scaledPx(13))));
        texts->addWidget(text);
        layout->addLayout(texts, 1);
        body()->addWidget(row);
    }
    // Left out while a reload runs over old rows, and put back by the render() that ends it. The
    // loading, error and empty states have returned earlier, so the link stands only below
    // messages.
    if (!isLoading())
        addEndButton(u"ראה הכל"_s, u"arrow_back"_s, [this] { runOpenAction(); });
}

// ---- Reminders of the week ----

ParentRemindersWidget::ParentRemindersWidget(AuthProvider *auth, OpenAction open, QWidget *parent)
    : ParentHomeCard(u"ParentRemindersWidget"_s, u"notification"_s, u"תזכורות השבוע"_s, auth, nullptr, std::move(open),
                     parent)
{
    load();
}

// Stores the reply's "items" as raw objects; their fields are read in dateLabels() and render(),
// where a missing one becomes an empty string.
QCoro::Task<> ParentRemindersWidget::fetch(bool silent)
{
    QPointer<ParentRemindersWidget> self(this);
    const std::optional<QString> tok = token();
    if (!tok) {
        setLoading(false);
        render();
        co_return;
    }
    if (!silent) {
        setLoading(true);
        m_error = false;
        render();
    }
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    std::optional<QJsonObject> reply;
    try {
        reply = co_await api->parentUpcoming(*tok);
    } catch (...) {
        reply.reset();
    }
    // The await may outlast the card, so `self` is tested before the loading flag is touched.
    if (!self)
        co_return;
    setLoading(false);
    if (reply)
        m_items = safeObjectList(reply->value(u"items"_s));
    else
        m_error = true;
    render();
}

// Gives one label per item in the order of m_items, empty ones included. render() pairs the two
// lists by index, so skipping an item here would put dates on the wrong chips.
QStringList ParentRemindersWidget::dateLabels() const
{
    QStringList labels;
    const QDate today = Clock::instance().now().date();
    for (const QJsonObject &item : m_items)
        labels.append(parent_cards::reminderDateLabel(safeString(item.value(u"date"_s)).value_or(QString()), today));
    return labels;
}

void ParentRemindersWidget::render()
{
    clearBody();
    QWidget *host = body()->parentWidget();
    // A first load shows a blank band 14 pixels high, so the body is not empty while waiting.
    if (isLoading() && m_items.isEmpty()) {
        auto *band = new QWidget(host);
        band->setFixedHeight(14);
        body()->addWidget(band);
        return;
    }
    if (m_error) {
        addErrorRow(u"לא הצלחנו לטעון תזכורות"_s);
        return;
    }
    if (m_items.isEmpty()) {
        addText(u"אין אירועים חשובים לשבוע הקרוב"_s, u"color: @secondaryText; font-size: @fs(13); border: none;"_s);
        return;
    }
    auto *chips = new QWidget(host);
    chips->setObjectName(u"ParentReminderChips"_s);
    // The chips are laid out by a flow layout because their widths vary with the title and the
    // date.
    auto *flow = new FlowLayout(chips, AppTheme::Space::s);
    flow->setContentsMargins(0, 0, 0, 0);
    const QStringList dates = dateLabels();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const QJsonObject &item = m_items.at(i);
        // One colour per type serves the whole chip: at 0.1 alpha for the background, 0.3 for the
        // border, and as returned for the icon.
        const QColor colour =
            QColor::fromRgba(parent_cards::reminderColour(safeString(item.value(u"type"_s)).value_or(QString())));
        auto *chip = new QFrame(chips);
        chip->setObjectName(u"ParentReminderChip"_s);
        // The selector names the chip itself, so its border and background are not inherited by
        // the labels inside.
        AppTheme::setStyle(
            chip,
            u"QFrame#ParentReminderChip { background: %1; border: 1px solid %2; border-radius: 14px; }"_s.arg(
                noticeRgba(colour, 0.1), noticeRgba(colour, 0.3)));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(AppTheme::Space::s, AppTheme::Space::xs, AppTheme::Space::s, AppTheme::Space::xs);
        row->setSpacing(AppTheme::Space::xs);
        auto *icon = new QLabel(chip);
        icon->setPixmap(
            appIcon(parent_cards::reminderIcon(safeString(item.value(u"icon"_s)).value_or(QString())), colour)
                .pixmap(14, 14));
        AppTheme::setStyle(icon, u"border: none; background: transparent;"_s);
        row->addWidget(icon);
        // An item whose date gives no label keeps its icon and title, and the title moves up
        // beside the icon.
        if (!dates.at(i).isEmpty()) {
            auto *date = new LineLabel(dates.at(i), chip);
            date->setObjectName(u"ParentReminderDate"_s);
            AppTheme::setStyle(
                date,
                u"color: %1; font-weight: bold; font-size: %2px; border: none; background: transparent;"_s
                    .arg(colour.name())
                    .arg(AppTheme::scaledPx(11)));
            row->addWidget(date);
        }
        const QString titleText = safeString(item.value(u"title"_s)).value_or(QString());
        auto *title = new LineLabel(chip);
        title->setObjectName(u"ParentReminderTitle"_s);
        AppTheme::setStyle(title,
                           u"color: @avatarInk; font-size: %1px; border: none; background: transparent;"_s.arg(
                               AppTheme::scaledPx(13)));
        // Cut to the same 180 pixels that cap the label, with the whole title kept in "fullText".
        title->setText(title->fontMetrics().elidedText(titleText, Qt::ElideRight, 180));
        title->setProperty("fullText", titleText);
        title->setMaximumWidth(180);
        row->addWidget(title);
        flow->addWidget(chip);
    }
    body()->addWidget(chips);
}

// ---- The next payment ----

ParentPaymentWidget::ParentPaymentWidget(AuthProvider *auth, OpenAction open, QWidget *parent)
    : ParentHomeCard(u"ParentPaymentWidget"_s, u"money"_s, u"תשלום הבא"_s, auth, nullptr, std::move(open), parent)
{
    load();
}

// Has no error flag: when the request fails, the three members keep the values of the last good
// reply and render() draws those again.
QCoro::Task<> ParentPaymentWidget::fetch(bool silent)
{
    QPointer<ParentPaymentWidget> self(this);
    const std::optional<QString> tok = token();
    if (!tok) {
        setLoading(false);
        render();
        co_return;
    }
    if (!silent) {
        setLoading(true);
        render();
    }
    // The shared pointer lives in the coroutine's frame, so the service stays alive until the
    // reply is in.
    const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
    std::optional<QJsonObject> reply;
    try {
        reply = co_await api->parentPaymentsSummary(*tok);
    } catch (...) {
        reply.reset();
    }
    if (!self)
        co_return;
    setLoading(false);
    if (reply) {
        // A missing "next" reads as undefined and a null one as null; neither is an object, so
        // both clear m_next and an old payment does not linger.
        const QJsonValue next = reply->value(u"next"_s);
        m_next = next.isObject() ? std::optional<QJsonObject>(next.toObject()) : std::nullopt;
        // JSON numbers are read as doubles, so the count is cut to a whole number: 2.9 becomes 2.
        // A count that cannot be read becomes 0, which counts as nothing open in render().
        m_openCount = qint64(std::trunc(safeDouble(reply->value(u"open_count"_s)).value_or(0.0)));
        m_openTotal = safeDouble(reply->value(u"open_total"_s)).value_or(0.0);
    }
    render();
}

void ParentPaymentWidget::render()
{
    clearBody();
    // The card shows while loading, with a next payment, or with a count other than zero. A reply
    // with a null "next" and a count of 0 hides it; a null "next" with a count of 2 shows it with
    // the button alone.
    setCardShown(isLoading() || m_next || m_openCount != 0);
    QWidget *host = body()->parentWidget();
    if (m_next) {
        auto *row = new QWidget(host);
        row->setObjectName(u"ParentPaymentNext"_s);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(AppTheme::Space::m);
        auto *amount =
            new LineLabel(parent_cards::moneyText(safeDouble(m_next->value(u"amount"_s)).value_or(0.0)), row);
        amount->setObjectName(u"ParentPaymentAmount"_s);
        AppTheme::setStyle(amount, u"color: @text; font-size: @fs(26); font-weight: 800; border: none;"_s);
        layout->addWidget(amount);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        // Both an absent and a null description give the general word for a payment, as does a
        // value that safeString() cannot read.
        const QJsonValue descriptionValue = m_next->value(u"description"_s);
        const QString description = descriptionValue.isUndefined() || descriptionValue.isNull()
            ? u"תשלום"_s
            : safeString(descriptionValue).value_or(u"תשלום"_s);
        auto *descriptionLabel = new ElidedLabel(description, 1, row);
        descriptionLabel->setProperty("cardText", description);
        AppTheme::setStyle(descriptionLabel, u"color: @text; font-size: @fs(13); border: none;"_s);
        texts->addWidget(descriptionLabel);
        const QString due = parent_cards::dueDateText(safeString(m_next->value(u"due_date"_s)).value_or(QString()));
        // Without a due text the line is dropped, prefix included, so "לתשלום עד" does not stand
        // alone.
        if (!due.isEmpty()) {
            auto *dueLabel = new LineLabel(u"לתשלום עד "_s + due, row);
            dueLabel->setObjectName(u"ParentPaymentDue"_s);
            AppTheme::setStyle(dueLabel, u"color: @secondaryText; font-size: @fs(12); border: none;"_s);
            texts->addWidget(dueLabel);
        }
        layout->addLayout(texts, 1);
        body()->addWidget(row);
        // Placed inside the m_next branch, as it adds to the payment above it; the helper decides
        // from the count and the total whether there is a line.
        if (const std::optional<QString> more = parent_cards::moreOpenLine(m_openCount, m_openTotal)) {
            QLabel *line = addText(*more, u"color: @secondaryText; font-size: @fs(13); border: none;"_s);
            line->setObjectName(u"ParentPaymentMore"_s);
        }
    }
    // Added whatever the state, also during the first load, so the way to the payments does not
    // wait for the reply.
    addEndButton(u"כל התשלומים"_s, u"card"_s, [this] { runOpenAction(); });
}

} // namespace nuvela

#include "moc_parent_notice_cards.cpp"
