/*
 * Puts a strip of tab buttons above a stack of slots, one slot for each tab spec. A click runs
 * from the button group through selectTab to showTab, which fills an empty slot from its spec and
 * drops the body left behind if its spec keeps no state. One index serves specs, button ids, slots
 * and page pointers, so tabSpecs must follow the order of the Tab enum. Messages are fetched by
 * load, reached from the first show, the compose sheet's callback and the inbox's reload function.
 */
#include "screens/owner/messaging/messages_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/common/messaging/compose_message_sheet.h"
#include "screens/owner/messaging/messages_channel_tabs.h"
#include "screens/owner/messaging/messages_inbox_tab.h"
#include "screens/owner/messaging/messages_side_tabs.h"
#include "screens/owner/staff/invitations_screen.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The same grey as the #757575 label text in the tab style below; icons are tinted in code, so a
// change here needs one there.
constexpr QRgb kUnselected = 0xFF757575;

// The centre's reload, for a tab that may outlive a reload it started.
QCoro::Task<> reloadCentre(QPointer<MessagesScreen> screen)
{
    // The pointer is a by-value parameter and so lives in the coroutine's own frame, not in the
    // lambda that called it. With the screen gone the task simply finishes.
    if (screen)
        co_await screen->load();
}

} // namespace

MessagesScreen::MessagesScreen(OwnerProvider *owner, AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_owner(owner),
      m_auth(auth)
{
    // Pointers passed in win; the scope only fills those left null. The owner may still be null
    // afterwards, which load allows for.
    if (AppScope *scope = AppScope::current()) {
        if (!m_owner)
            m_owner = scope->owner();
        if (!m_auth)
            m_auth = scope->auth();
    }
    setObjectName(u"MessagesScreen"_s);
    setDirection(this, Direction::rightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"#MessagesScreen { background: @page; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new NuvelaAppBar(u"מרכז תקשורת"_s, this);
    // Its back arrow ("חזרה") closes the page.

    // The tab bar scrolls sideways from the start edge; each tab an icon over its label.
    auto *tabScroll = new QScrollArea(m_bar);
    tabScroll->setObjectName(u"MessagesTabs"_s);
    tabScroll->setFrameShape(QFrame::NoFrame);
    tabScroll->setWidgetResizable(true);
    tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *strip = new QWidget(tabScroll);
    strip->setObjectName(u"MessagesTabStrip"_s);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_tabGroup = new QButtonGroup(strip);
    m_specs = tabSpecs();
    for (const TabSpec &spec : std::as_const(m_specs)) {
        auto *tab = new QToolButton(strip);
        tab->setObjectName(u"MessagesTab"_s);
        tab->setText(spec.label);
        tab->setIcon(appIcon(spec.icon, QColor::fromRgba(kUnselected)));
        tab->setIconSize(QSize(20, 20));
        tab->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tab->setCheckable(true);
        tab->setMinimumHeight(60);
        tab->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(
            tab,
            u"QToolButton { border: none; border-bottom: 3px solid transparent; padding: 4px 12px;"
            u" color: #757575; font-size: @fs(13); background: transparent; }"
            u"QToolButton:checked { color: @main; border-bottom: 3px solid @main; font-weight: 600; }"_s);
        // The id is the number of buttons already in the group, so the first tab gets 0 and the
        // seventh 6, matching the spec index.
        m_tabGroup->addButton(tab, int(m_tabGroup->buttons().size()));
        row->addWidget(tab);
    }
    row->addStretch(1);
    tabScroll->setWidget(strip);
    tabScroll->setFixedHeight(strip->sizeHint().height() + 8);
    m_bar->setBottom(tabScroll);
    column->addWidget(m_bar);

    m_stack = new QStackedWidget(this);
    for (qsizetype i = 0; i < m_specs.size(); ++i) {
        auto *slot = new QWidget(m_stack);
        auto *box = new QVBoxLayout(slot);
        box->setContentsMargins(0, 0, 0, 0);
        m_stack->addWidget(slot);
        m_pages.append(nullptr);
    }
    column->addWidget(ScreenA11y::body(m_stack, u"מרכז תקשורת"_s), 1);
    connect(m_tabGroup, &QButtonGroup::idClicked, this, &MessagesScreen::selectTab);
    // Comes last because showTab needs the specs, buttons, slots and page list in place. m_current
    // is still -1, so the guard in selectTab lets index 0 through.
    selectTab(compose);
}

QList<MessagesScreen::TabSpec> MessagesScreen::tabSpecs()
{
    const QPointer<MessagesScreen> self(this);
    const auto reload = [self] { return reloadCentre(self); };
    // One line a tab: its label, icon, whether it keeps its state, and its body.
    return {
        {u"שלח הודעה"_s, u"message_text"_s, true,
         [this, self] {
             // The sheet's callback may fire after the screen is gone, hence the guarded pointer
             // beside this. The returned task is dropped; the reload runs on without it.
             return new ComposeMessageSheet(m_auth, true, [self] {
                 if (self)
                     self->load();
             });
         }},
        {u"הודעות פנים"_s, u"mail"_s, false, [this, reload] { return new MessagesInboxTab(m_owner, reload); }},
        {u"יוצאות"_s, u"arrow_back"_s, true,
         [this] { return new ChannelMessagesTab(ChannelMessagesTab::Kind::outbox, m_auth); }},
        {u"תגובות נכנסות"_s, u"arrow_forward"_s, true,
         [this] { return new ChannelMessagesTab(ChannelMessagesTab::Kind::replies, m_auth); }},
        {u"דברים/חוסרים"_s, u"clipboard_text"_s, true, [] { return new MissingThingsTab; }},
        {u"הזמנות"_s, u"profile_2user"_s, true, [this] { return new InvitationsScreen(true, m_owner); }},
        {u"הרשאות"_s, u"shield_tick"_s, true, [] { return new PermissionsTab; }},
    };
}

void MessagesScreen::selectTab(int index)
{
    // A click on the open tab ends here, so the inbox is not rebuilt by it.
    if (index < 0 || index >= m_specs.size() || index == m_current)
        return;
    // A click has checked the button already; a call from code has not. setChecked does not emit
    // idClicked, so this does not come back here.
    if (QAbstractButton *button = m_tabGroup->button(index))
        button->setChecked(true);
    showTab(index);
}

void MessagesScreen::showTab(int index)
{
    const int previous = m_current;
    m_current = index;
    QWidget *slot = m_stack->widget(index);
    if (!m_pages.at(index)) {
        QWidget *page = m_specs.at(index).build();
        page->setParent(slot);
        slot->layout()->addWidget(page);
        m_pages[index] = page;
    }
    for (int i = 0; i < m_specs.size(); ++i) {
        if (QAbstractButton *button = m_tabGroup->button(i)) {
            const bool chosen = i == index;
            static_cast<QToolButton *>(button)->setIcon(appIcon(
                m_specs.at(i).icon, chosen ? QColor::fromRgba(AppTheme::kMain) : QColor::fromRgba(kUnselected)));
        }
    }
    m_stack->setCurrentIndex(index);
    // A tab that does not keep its state is built anew when it comes back.
    if (previous >= 0 && previous != index && !m_specs.at(previous).keepsState) {
        if (QWidget *gone = m_pages.at(previous)) {
            gone->hide();
            gone->deleteLater();
        }
        // The old page exists until the event loop deletes it, so the guarded pointer would still
        // find it. Cleared here, going from inbox (1) to compose (0) and straight back builds a
        // new inbox.
        m_pages[previous] = nullptr;
    }
    Q_EMIT tabChanged(index);
}

QWidget *MessagesScreen::tabPage(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index).data() : nullptr;
}

ComposeMessageSheet *MessagesScreen::composeSheet() const
{
    return qobject_cast<ComposeMessageSheet *>(tabPage(compose));
}

QToolButton *MessagesScreen::tabButton(int index) const
{
    return static_cast<QToolButton *>(m_tabGroup->button(index));
}

void MessagesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // exchange returns the old value: false on the first show, which goes on, and true on later
    // ones, which stop here.
    if (std::exchange(m_started, true))
        return;
    // The internal messages, once after the first frame, whichever tab is open.
    QTimer::singleShot(0, this, [this] { load(); });
}

QCoro::Task<> MessagesScreen::load()
{
    QPointer<MessagesScreen> self(this);
    QPointer<OwnerProvider> owner(m_owner);
    ++m_loads;
    if (owner)
        co_await owner->loadMessages();
    // Either object may have been destroyed during the await, so no member is touched before this
    // test, and the owner is tested anew below.
    if (!self)
        co_return;
    if (owner && owner->error())
        UiBridge::snack(*owner->error());
    // Sent after a failed load too, and when there is no owner.
    Q_EMIT loadEnded();
}

} // namespace nuvela
