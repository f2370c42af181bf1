#include "screens/employee/self_service/employee_messages_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/common/messaging/compose_message_sheet.h"
#include "services/api_service.h"
#include "services/messaging/message_followup_rules.h"
#include "services/staff/staff_self_service_rules.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/elided_label.h"
#include "widgets/base/layout_icons.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace ss = staff_self_service;

namespace {

QColor staffMessageTokenColor(const QString &token)
{
    return QColor::fromRgb(AppTheme::color(token).value_or(AppTheme::kMuted));
}

QLabel *chip(const QString &text, const QColor &color, const QString &name, QWidget *parent)
{
    QColor tint = color;
    tint.setAlphaF(0.15);
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    AppTheme::setStyle(label,
                       u"color: "_s + color.name() + u"; background: "_s + tint.name(QColor::HexArgb)
                           + u"; border-radius: 8px; padding: 2px 8px; font-size: @fs(11);"_s);
    return label;
}

// The frame of a row: the badge at the start, then the texts' column.
QVBoxLayout *rowFrame(QWidget *row, QLabel *badge)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    layout->setSpacing(AppTheme::Space::m);
    layout->addWidget(badge, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xxs);
    layout->addLayout(texts, 1);
    return texts;
}

ElidedLabel *titleLine(const QString &text, QWidget *row)
{
    auto *title = new ElidedLabel(text, 1, row);
    title->setObjectName(u"RowTitle"_s);
    AppTheme::setStyle(title, u"color: @text; font-weight: 600; font-size: @fs(14);"_s);
    return title;
}

QLabel *smallGrey(const QString &text, const QString &name, QWidget *row)
{
    auto *label = new QLabel(text, row);
    label->setObjectName(name);
    AppTheme::setStyle(label, u"color: @muted; font-size: @fs(11);"_s);
    return label;
}

} // namespace

// A circle in a light tint of the channel's colour with its icon.
QLabel *commChannelIcon(const QString &channel, bool incoming, CommRowStyle style, QWidget *parent)
{
    namespace mf = message_followup;
    const ss::ChannelLook look = ss::channelLook(channel);
    const QColor color = style == CommRowStyle::centre ? QColor::fromRgba(mf::channelColor(channel))
                                                       : staffMessageTokenColor(look.colorToken);
    const QString icon = style == CommRowStyle::centre ? mf::channelIcon(channel, incoming)
                                                       : (incoming ? u"arrow_forward"_s : look.icon);
    QColor tint = color;
    tint.setAlphaF(0.15);
    auto *badge = new QLabel(parent);
    badge->setObjectName(u"ChannelBadge"_s);
    badge->setProperty("channel", channel);
    badge->setProperty("badgeColor", color);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(appIcon(icon, color).pixmap(20, 20));
    AppTheme::setStyle(badge, u"background: "_s + tint.name(QColor::HexArgb) + u"; border-radius: 20px;"_s);
    return badge;
}

QLabel *commStatusChip(const QString &status, CommRowStyle style, QWidget *parent)
{
    if (style == CommRowStyle::centre) {
        const message_followup::StatusLook look = message_followup::statusLook(status);
        QLabel *label = chip(look.label, QColor::fromRgba(look.color), u"StatusChip"_s, parent);
        label->setProperty("badgeColor", QColor::fromRgba(look.color));
        return label;
    }
    const ss::StatusLook look = ss::statusLook(status);
    return chip(look.label, staffMessageTokenColor(look.colorToken), u"StatusChip"_s, parent);
}

QLabel *commCodeChip(qint64 code, QWidget *parent)
{
    return chip(u"קוד "_s + QString::number(code), QColor::fromRgb(AppTheme::kSuccessGreen), u"ParsedCodeChip"_s,
                parent);
}

QWidget *commInboxRow(const InboxItem &item, CommRowStyle style)
{
    auto *row = new QWidget;
    row->setObjectName(u"CommInboxRow"_s);
    QVBoxLayout *texts = rowFrame(row, commChannelIcon(item.channel, true, style, row));
    auto *top = new QHBoxLayout;
    top->addWidget(titleLine(item.senderPhone, row), 1);
    if (item.parsedCode)
        top->addWidget(commCodeChip(*item.parsedCode, row));
    texts->addLayout(top);
    auto *body = new ElidedLabel(item.replyText, 2, row);
    body->setObjectName(u"RowBody"_s);
    texts->addWidget(body);
    const QString reply = ss::inboxReplyLine(item);
    const QString time = ss::rowTime(item.receivedAt);
    const bool processedMark = style == CommRowStyle::centre && item.processed;
    if (!reply.isEmpty() || !time.isEmpty() || processedMark) {
        auto *meta = new QHBoxLayout;
        if (!reply.isEmpty()) {
            auto *marker = new QLabel(row);
            marker->setPixmap(appIcon(u"message"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(12, 12));
            meta->addWidget(marker);
            auto *line = new ElidedLabel(reply, 1, row);
            line->setObjectName(u"ReplyLine"_s);
            AppTheme::setStyle(line, u"color: @muted; font-size: @fs(11);"_s);
            meta->addWidget(line, 1);
        } else {
            meta->addStretch();
        }
        if (!time.isEmpty())
            meta->addWidget(smallGrey(time, u"RowTime"_s, row));
        if (processedMark) {
            auto *done = new QLabel(row);
            done->setObjectName(u"ProcessedMark"_s);
            done->setToolTip(u"טופל"_s);
            done->setAccessibleName(u"טופל"_s);
            done->setPixmap(appIcon(u"tick_circle"_s, QColor::fromRgb(0x43A047)).pixmap(14, 14));
            meta->addWidget(done);
        }
        texts->addLayout(meta);
    }
    return row;
}

QWidget *commOutboxRow(const OutboxItem &item, CommRowStyle style)
{
    auto *row = new QWidget;
    row->setObjectName(u"CommOutboxRow"_s);
    QVBoxLayout *texts = rowFrame(row, commChannelIcon(item.channel, false, style, row));
    auto *top = new QHBoxLayout;
    top->addWidget(titleLine(ss::outboxTitle(item), row), 1);
    top->addWidget(commStatusChip(item.sendStatus, style, row));
    texts->addLayout(top);
    auto *body = new ElidedLabel(ss::outboxSubtitle(item), 2, row);
    body->setObjectName(u"RowBody"_s);
    texts->addWidget(body);
    if (style == CommRowStyle::centre) {
        // The sender, the time sent and how many replied.
        auto *meta = new QHBoxLayout;
        meta->setSpacing(AppTheme::Space::s);
        auto *person = new QLabel(row);
        person->setPixmap(appIcon(u"person"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(12, 12));
        meta->addWidget(person);
        meta->addWidget(smallGrey(message_followup::senderLine(item), u"RowSender"_s, row));
        if (const QString time = ss::rowTime(item.sentAt); !time.isEmpty())
            meta->addWidget(smallGrey(time, u"RowTime"_s, row));
        if (item.replyCount > 0) {
            auto *icon = new QLabel(row);
            icon->setPixmap(appIcon(u"message"_s, QColor::fromRgb(0x1976D2)).pixmap(12, 12));
            meta->addWidget(icon);
            auto *count = new QLabel(QString::number(item.replyCount) + u" תגובות"_s, row);
            count->setObjectName(u"RowReplyCount"_s);
            AppTheme::setStyle(count, u"color: #1976D2; font-weight: 600; font-size: @fs(11);"_s);
            meta->addWidget(count);
        }
        meta->addStretch();
        texts->addLayout(meta);
        return row;
    }
    if (const QString time = ss::rowTime(item.sentAt); !time.isEmpty()) {
        // Digits alone read left to right; the row keeps the time at the start.
        auto *start = new QHBoxLayout;
        start->addWidget(smallGrey(time, u"RowTime"_s, row));
        start->addStretch();
        texts->addLayout(start);
    }
    return row;
}

MessageListTab::MessageListTab(Box box, AuthProvider *auth, QWidget *parent) : QWidget(parent), m_box(box), m_auth(auth)
{
    setObjectName(box == Box::inbox ? u"EmployeeInboxTab"_s : u"EmployeeOutboxTab"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (box == Box::inbox) {
        auto *searchRow = new QWidget(this);
        auto *row = new QHBoxLayout(searchRow);
        row->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, 0);
        m_search = new QLineEdit(searchRow);
        m_search->setObjectName(u"InboxSearch"_s);
        m_search->setPlaceholderText(u"חיפוש לפי תוכן / שולח / תבנית"_s);
        m_search->setAccessibleName(u"חיפוש לפי תוכן / שולח / תבנית"_s);
        m_search->addAction(appIcon(u"search"_s, QColor::fromRgb(AppTheme::kMuted)), QLineEdit::LeadingPosition);
        AppTheme::setStyle(m_search,
                           u"QLineEdit { border: 1px solid @border; border-radius: 12px; padding: 8px; "
                           u"background: @surface; }"_s);
        m_clear = new QToolButton(searchRow);
        m_clear->setObjectName(u"InboxSearchClear"_s);
        m_clear->setToolTip(u"נקה חיפוש"_s);
        m_clear->setAccessibleName(u"נקה חיפוש"_s);
        m_clear->setIcon(appIcon(u"close"_s, QColor::fromRgb(AppTheme::kText)));
        m_clear->setAutoRaise(true);
        row->addWidget(m_search, 1);
        row->addWidget(m_clear);
        column->addWidget(searchRow);
        connect(m_search, &QLineEdit::textChanged, this, [this] { render(); });
        connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    }
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(page_parts::loadingView(u"טוען"_s));
    auto *state = new QWidget;
    auto *stateColumn = new QVBoxLayout(state);
    m_stateText = new QLabel(state);
    m_stateText->setObjectName(u"MessageListState"_s);
    m_stateText->setWordWrap(true);
    m_stateText->setAlignment(Qt::AlignCenter);
    stateColumn->addStretch();
    stateColumn->addWidget(m_stateText);
    stateColumn->addStretch();
    m_stack->addWidget(state);
    auto *scroll = page_parts::scrollingList(objectName() + u"List"_s, 900, &m_list);
    m_list->setSpacing(0);
    m_stack->addWidget(scroll);
    column->addWidget(m_stack, 1);
    page_parts::onRefreshKey(this, [this] { load(); });
    render();
}

void MessageListTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!std::exchange(m_started, true))
        load();
}

int MessageListTab::shownCount() const
{
    if (m_box == Box::outbox)
        return int(m_outbox.size());
    return int(ss::filterInbox(m_inbox, m_search->text()).size());
}

QCoro::Task<> MessageListTab::load()
{
    QPointer<MessageListTab> self(this);
    m_loading = true;
    m_error.clear();
    ++m_loads;
    render();
    try {
        if (!m_auth || !m_auth->token())
            throw std::runtime_error("no session");
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QString token = *m_auth->token();
        QJsonObject reply;
        if (m_box == Box::inbox)
            reply = co_await api->getMessagesInbox(token);
        else
            reply = co_await api->getMessagesOutbox(token);
        if (!self)
            co_return;
        const QList<QJsonObject> items = safeObjectList(reply.value(u"items"_s));
        if (m_box == Box::inbox) {
            m_inbox.clear();
            for (const QJsonObject &item : items)
                m_inbox.append(InboxItem::fromJson(item));
        } else {
            m_outbox.clear();
            for (const QJsonObject &item : items)
                m_outbox.append(OutboxItem::fromJson(item));
        }
    } catch (...) {
        if (!self)
            co_return;
        m_error = friendlyErrorMessage(std::current_exception());
    }
    m_loading = false;
    render();
}

void MessageListTab::render()
{
    if (m_clear)
        m_clear->setVisible(!m_search->text().isEmpty());
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (!m_error.isEmpty()) {
        m_stateText->setText(u"שגיאה: "_s + m_error);
        AppTheme::setStyle(m_stateText, u"color: @errorStrong; font-size: @fs(14);"_s);
        m_stack->setCurrentIndex(1);
        return;
    }
    page_parts::clearLayout(m_list);
    int shown = 0;
    const auto addRow = [this, &shown](QWidget *row) {
        if (shown++ > 0) {
            auto *divider = new QFrame;
            divider->setFixedHeight(1);
            AppTheme::setStyle(divider, u"background: @divider;"_s);
            m_list->addWidget(divider);
        }
        m_list->addWidget(row);
    };
    if (m_box == Box::inbox) {
        for (const InboxItem &item : ss::filterInbox(m_inbox, m_search->text()))
            addRow(commInboxRow(item));
    } else {
        for (const OutboxItem &item : std::as_const(m_outbox))
            addRow(commOutboxRow(item));
    }
    m_list->addStretch();
    if (shown > 0) {
        m_stack->setCurrentIndex(2);
        return;
    }
    QString empty = u"אין הודעות יוצאות"_s;
    if (m_box == Box::inbox)
        empty = m_search->text().trimmed().isEmpty() ? u"אין תגובות נכנסות"_s : u"לא נמצאו תגובות התואמות לחיפוש"_s;
    m_stateText->setText(empty);
    AppTheme::setStyle(m_stateText, u"color: @secondaryText; font-size: @fs(15);"_s);
    m_stack->setCurrentIndex(1);
}

EmployeeMessagesScreen::EmployeeMessagesScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"EmployeeMessagesScreen"_s);
    setDirection(this, Direction::rightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"#EmployeeMessagesScreen { background: @page; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new NuvelaAppBar(u"הודעות"_s, this);
    m_tabs = new QWidget(bar);
    m_tabs->setObjectName(u"EmployeeMessagesTabs"_s);
    auto *tabRow = new QHBoxLayout(m_tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(0);
    m_tabGroup = new QButtonGroup(m_tabs);
    const std::pair<QString, QString> tabs[] = {
        {u"שלח"_s, u"message_text"_s}, {u"נכנס"_s, u"arrow_forward"_s}, {u"יוצא"_s, u"arrow_back"_s}};
    for (const auto &[label, icon] : tabs) {
        auto *tab = new QToolButton(m_tabs);
        tab->setObjectName(u"EmployeeMessagesTab"_s);
        tab->setText(label);
        tab->setIcon(appIcon(icon, QColor::fromRgb(AppTheme::kMain)));
        tab->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tab->setCheckable(true);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tab->setMinimumHeight(44);
        AppTheme::setStyle(tab,
                           u"QToolButton { border: none; border-bottom: 2px solid transparent; "
                           u"color: @secondaryText; font-size: @fs(14); background: transparent; }"
                           u"QToolButton:checked { color: @main; border-bottom: 2px solid @main; "
                           u"font-weight: bold; }"_s);
        m_tabGroup->addButton(tab, m_tabGroup->buttons().size());
        tabRow->addWidget(tab);
    }
    m_tabGroup->button(0)->setChecked(true);
    bar->setBottom(m_tabs);
    column->addWidget(bar);

    m_pages = new QStackedWidget(this);
    m_compose = new ComposeMessageSheet(auth, true);
    m_pages->addWidget(m_compose);
    m_inbox = new MessageListTab(MessageListTab::Box::inbox, auth);
    m_outbox = new MessageListTab(MessageListTab::Box::outbox, auth);
    m_pages->addWidget(m_inbox);
    m_pages->addWidget(m_outbox);
    column->addWidget(m_pages, 1);
    connect(m_tabGroup, &QButtonGroup::idClicked, m_pages, &QStackedWidget::setCurrentIndex);
}

int EmployeeMessagesScreen::currentTab() const
{
    return m_pages->currentIndex();
}

void EmployeeMessagesScreen::selectTab(int index)
{
    if (QAbstractButton *tab = m_tabGroup->button(index))
        tab->click();
}

} // namespace nuvela
