/*
 * Shows a message centre of three stacked pages, a composer and two lists, switched by a row of
 * tab buttons. Button ids equal the page indexes, so a click on a tab picks its page directly. A
 * list tab starts load() when it is first shown; load() writes the loading flag, the error and the
 * items, and render() turns that state into one of the tab's own three pages. Inbox searches run
 * over the items already held, without a new request.
 */
#include "screens/employee/self_service/employee_messages_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "screens/common/messaging/compose_message_sheet.h"
#include "services/api_service.h"
#include "services/staff/staff_self_service_rules.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/messaging/message_rows.h"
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

// The search row exists for the inbox alone, so m_search and m_clear stay null in an outbox tab,
// and code that uses them must check the box or the pointer first. The pages go into m_stack in a
// fixed order that render() relies on: 0 loading, 1 a centred text, 2 the rows.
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
        // Typing filters the held items again. The clear button needs no render of its own, since
        // clearing a filled field also emits textChanged.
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
    // std::exchange returns the old flag while setting it, so the first show loads and later tab
    // switches find true and keep the list.
    if (!std::exchange(m_started, true))
        load();
}

int MessageListTab::shownCount() const
{
    // Must come before the filter below, because an outbox has no search field to read.
    if (m_box == Box::outbox)
        return int(m_outbox.size());
    return int(ss::filterInbox(m_inbox, m_search->text()).size());
}

QCoro::Task<> MessageListTab::load()
{
    // The tab may be destroyed while the request is under way. After each co_await this pointer
    // has to be tested before a member is touched.
    QPointer<MessageListTab> self(this);
    m_loading = true;
    m_error.clear();
    // Counts loads as they start, including those that fail or find no session.
    ++m_loads;
    render();
    try {
        // Thrown inside the try so that a missing session ends in the same catch as a failed
        // request and is shown as an error text.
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
        // The held list is replaced once a reply is in. A failed reload leaves the former items in
        // m_inbox or m_outbox, though render() shows the error instead of them.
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
        // A failure can also arrive after the tab is gone, so the catch needs its own test before
        // it writes m_error.
        if (!self)
            co_return;
        m_error = friendlyErrorMessage(std::current_exception());
    }
    // Cleared before render(), which would otherwise stay on the loading page whatever the
    // outcome.
    m_loading = false;
    render();
}

void MessageListTab::render()
{
    if (m_clear)
        m_clear->setVisible(!m_search->text().isEmpty());
    // Loading outranks the error, and the error outranks the rows. Both early returns leave the
    // old row widgets in place behind the page shown.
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
    // Rows, dividers and the closing stretch are rebuilt together; without this each keystroke
    // would append a second set.
    page_parts::clearLayout(m_list);
    int shown = 0;
    // A divider goes before each row but the first, so three rows get two dividers and one row
    // gets none. The counter also tells below whether anything was listed.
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
    // Blanks alone do not count as a search here: an empty result for "  " gives the text for no
    // replies, while "abc" gives the one for no match.
    if (m_box == Box::inbox)
        empty = m_search->text().trimmed().isEmpty() ? u"אין תגובות נכנסות"_s : u"לא נמצאו תגובות התואמות לחיפוש"_s;
    m_stateText->setText(empty);
    // The label is shared with the error branch, so its colour and size are set again each time.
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
        // The id is the number of buttons already in the group, giving 0, 1 and 2 in the order of
        // the array. The pages below must be added in that same order.
        m_tabGroup->addButton(tab, m_tabGroup->buttons().size());
        tabRow->addWidget(tab);
    }
    // Matches the page a QStackedWidget starts on, the first one added.
    m_tabGroup->button(0)->setChecked(true);
    bar->setBottom(m_tabs);
    column->addWidget(bar);

    m_pages = new QStackedWidget(this);
    m_compose = new ComposeMessageSheet(auth, true);
    m_pages->addWidget(m_compose);
    // Built without a parent, as the stack takes ownership on addWidget. A page not yet chosen
    // stays hidden and gets no show event, which is what delays its first load.
    m_inbox = new MessageListTab(MessageListTab::Box::inbox, auth);
    m_outbox = new MessageListTab(MessageListTab::Box::outbox, auth);
    m_pages->addWidget(m_inbox);
    m_pages->addWidget(m_outbox);
    column->addWidget(m_pages, 1);
    // idClicked comes from clicks, not from setChecked(), so checking a button in code would leave
    // the page unchanged.
    connect(m_tabGroup, &QButtonGroup::idClicked, m_pages, &QStackedWidget::setCurrentIndex);
}

int EmployeeMessagesScreen::currentTab() const
{
    return m_pages->currentIndex();
}

void EmployeeMessagesScreen::selectTab(int index)
{
    // A simulated click moves the checked mark and the page together. An index without a button,
    // such as 3, gives null and changes nothing.
    if (QAbstractButton *tab = m_tabGroup->button(index))
        tab->click();
}

} // namespace nuvela
