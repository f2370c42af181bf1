/*
 * Puts the work journal and the child journal behind one tab bar and supplies the session objects
 * and counter chip they use. The screen resolves its holders once and hands the same set to both
 * tabs. The tab bar drives the stacked views by index, so both must keep the same order. Nothing
 * is loaded in the constructor: the first show event starts both loads, and switching tabs here
 * only changes the visible page.
 */
#include "screens/owner/journal/journal_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "providers/owner_provider.h"
#include "screens/owner/journal/journal_parts.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// Takes the set by value and fills only the null members, so a holder passed by the caller wins
// over the one of the scope. With no current scope the gaps stay null, which is why users of the
// result still test each pointer.
JournalHolders JournalHolders::resolved(JournalHolders given)
{
    if (AppScope *scope = AppScope::current()) {
        if (!given.owner)
            given.owner = scope->owner();
        if (!given.auth)
            given.auth = scope->auth();
        if (!given.children)
            given.children = scope->children();
    }
    return given;
}

// Without an auth holder this is false, the same as for a session of another user type.
bool JournalHolders::staffSession() const
{
    return auth && auth->userType() == UserType::employee;
}

// Folds three cases into nullopt: no auth holder, no token and an empty token. Callers therefore
// need one test before a request.
std::optional<QString> JournalHolders::token() const
{
    if (!auth || !auth->token() || auth->token()->isEmpty())
        return std::nullopt;
    return auth->token();
}

// Two forms come out of one constructor. Without a tap action the chip is a plain counter with no
// margins, add mark or keyboard focus, and addMark() stays null. The body tests m_onTap because
// the parameter has already been moved from.
SummaryChip::SummaryChip(const QString &emoji, const QString &label, int count, bool alert, std::function<void()> onTap,
                         QWidget *parent)
    : QWidget(parent),
      m_alert(alert),
      m_onTap(std::move(onTap))
{
    setObjectName(u"JournalSummaryChip"_s);
    setAttribute(Qt::WA_StyledBackground, true);
    const QString red = u"#F44336"_s;
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(m_onTap ? 8 : 0, m_onTap ? 4 : 0, m_onTap ? 8 : 0, m_onTap ? 4 : 0);
    auto *icon = new QLabel(emoji, this);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(u"font-size: 20pt; background: transparent;"_s);
    column->addWidget(icon);
    m_count = new QLabel(QString::number(count), this);
    m_count->setObjectName(u"JournalSummaryCount"_s);
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setStyleSheet(u"font-size: 16pt; font-weight: bold; background: transparent;%1"_s.arg(
        alert ? u" color: "_s + red + u";"_s : QString()));
    column->addWidget(m_count);
    m_label = new QLabel(label, this);
    m_label->setObjectName(u"JournalSummaryLabel"_s);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(u"font-size: 10pt; background: transparent; color: %1;"_s.arg(alert ? red : u"#757575"_s));
    column->addWidget(m_label);
    if (m_onTap) {
        column->addSpacing(2);
        m_add = new QLabel(this);
        m_add->setObjectName(u"JournalSummaryAdd"_s);
        m_add->setAlignment(Qt::AlignCenter);
        m_add->setPixmap(
            appIcon(u"add_circle"_s, QColor(alert ? QColor(red) : QColor::fromRgba(0xFF9E9E9E))).pixmap(12, 12));
        m_add->setStyleSheet(u"background: transparent;"_s);
        column->addWidget(m_add);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The chip takes focus as one control, so its name joins the label and the count, as in
        // "label 3".
        setAccessibleName(label + u" "_s + QString::number(count));
        setStyleSheet(u"#JournalSummaryChip { border-radius: 8px; } #JournalSummaryChip:hover { background: "
                      u"rgba(124, 158, 178, 40); }"_s);
    }
}

// Acts on release and only inside the chip, so pressing and then dragging off it cancels the tap.
void SummaryChip::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
}

// Gives keyboard users the same action as a tap. A handled key returns early and other keys go to
// the base class, which lets them pass to the parent.
void SummaryChip::keyPressEvent(QKeyEvent *event)
{
    if (m_onTap && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

JournalScreen::JournalScreen(std::optional<Child> child, bool embedded, JournalHolders holders, QWidget *parent)
    : QWidget(parent),
      m_embedded(embedded)
{
    // Must come before the tabs are built, since both receive this resolved set.
    holders = JournalHolders::resolved(holders);
    setObjectName(u"JournalScreen"_s);
    setDirection(this, Direction::rightToLeft);
    setAttribute(Qt::WA_StyledBackground, true);
    AppTheme::setStyle(this, u"#JournalScreen { background: @page; }"_s);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(u"JournalTabs"_s);
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->addTab(u"📔 יומן עבודה"_s);
    m_tabs->addTab(u"👶 יומן ילד"_s);
    m_tabs->setStyleSheet(
        u"QTabBar::tab { padding: 12px 16px; color: #757575; font-size: 14pt; border: none;"
        u" border-bottom: 3px solid transparent; background: white; min-height: 24px; }"
        u" QTabBar::tab:selected { color: #7C9EB2; font-weight: bold; border-bottom-color: #7C9EB2; }"_s);
    auto *strip = new QWidget(this);
    strip->setObjectName(u"JournalTabStrip"_s);
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(u"#JournalTabStrip { background: white; }"_s);
    strip->setFixedHeight(48);
    auto *stripRow = new QVBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->addWidget(m_tabs);

    // The same strip sits under the bar on a full page or directly at the top when embedded. In
    // the embedded case m_bar stays null.
    if (!m_embedded) {
        m_bar = new NuvelaAppBar(u"יומן"_s, this);
        m_bar->setColors(QColor::fromRgba(journal_ui::kAccent), Qt::white);
        m_bar->setBottom(strip);
        column->addWidget(m_bar);
    } else {
        column->addWidget(strip);
    }

    auto *body = new QWidget(this);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    auto *note = new QLabel(u"«יומן עבודה» כאן = יומן מנהל (משימות והערות פנימיות). בפרטי Nuvela באתר, טאב «יומן "
                            u"עבודה» = רשומות צוות — כולל דיווחים מ«דיווחי חירום ובטיחות» באפליקציה. מעקב שגרתי לילד "
                            u"— בטאב «יומן ילד»."_s,
                            body);
    note->setObjectName(u"JournalExplanation"_s);
    note->setWordWrap(true);
    // An explicit minimum of 1 replaces the label's own minimum width, so the long text wraps
    // instead of forcing the page wider.
    note->setMinimumWidth(1);
    note->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    note->setStyleSheet(u"color: #424242; font-size: 11.5pt; padding: 8px 16px;"_s);
    bodyColumn->addWidget(note);

    m_views = new QStackedWidget(body);
    m_work = new WorkJournalTab(holders, m_views);
    m_child = new ChildJournalTab(std::move(child), embedded, holders, m_views);
    // Same order as the addTab calls: 0 is the work journal and 1 the child journal. The
    // connection below passes the index on unchanged, so a new tab needs its page at the same
    // position.
    m_views->addWidget(m_work);
    m_views->addWidget(m_child);
    bodyColumn->addWidget(m_views, 1);
    column->addWidget(m_embedded ? body : ScreenA11y::body(body, u"יומן"_s), 1);

    connect(m_tabs, &QTabBar::currentChanged, m_views, &QStackedWidget::setCurrentIndex);
}

JournalScreen::~JournalScreen() = default;

// Goes through the tab bar, whose signal then switches the view, so the strip and the page stay in
// step. QTabBar ignores an index it does not have.
void JournalScreen::selectTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
}

void JournalScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each tab loads once when the screen first shows, then only on its own reloads.
    list_parts::runOnceSoon(this, m_started, [this] {
        // The returned tasks are not awaited: the child tab's load starts without waiting for the
        // reply to the first one.
        m_work->loadEntries();
        m_child->loadData();
    });
}

} // namespace nuvela

#include "moc_journal_screen.cpp"
