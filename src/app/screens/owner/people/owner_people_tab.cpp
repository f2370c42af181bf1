/*
 * Supplies the common frame of the owner's people tabs: a loading view, two segments, a searchable
 * list with an add button, and a journal page. A subclass calls buildFrame() once from its
 * constructor, then fills the list in rebuild() and calls showFrame() there to bring the widgets
 * in line with the stored state. User input is not applied to the frame directly; it goes through
 * setSegment() and setSearch(), and change signals from the people state and the provider schedule
 * the next rebuild. Pages opened from a tab cause a reload only when they return true.
 */
#include "screens/owner/people/owner_people_tab.h"

#include "providers/owner_provider.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/owner_screens.h"
#include "screens/owner/people/owner_attendance_view.h"
#include "screens/owner/people/owner_people_state.h"
#include "theme/theme.h"
#include "widgets/base/deferred_rebuild.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/on_demand_rows.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/navigator.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A framed card that calls a function when tapped. Its object name serves both the style selector
// and cards(), so the three must change together.
class PeopleTapCard : public QFrame {
public:
    PeopleTapCard(std::function<void()> onTap, QWidget *parent) : QFrame(parent), m_onTap(std::move(onTap))
    {
        setObjectName(u"AttendanceCard"_s);
        setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(
            this, u"#AttendanceCard { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        // Releasing outside the card cancels the tap, as with a button, and an empty callback is
        // ignored.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// Only sets up the rebuild helper; the frame does not exist until buildFrame(). rebuild() is pure
// subclass work, so it is reached through a lambda later and not called here. The second function
// tells the helper whether the provider is in the middle of loading everything.
OwnerPeopleTab::OwnerPeopleTab(OwnerHomeScreen *home, QWidget *parent)
    : QWidget(parent),
      m_home(home),
      m_rebuilds(new DeferredRebuild(
          this, [this] { rebuild(); }, [this] { return m_home && m_home->owner() && m_home->owner()->isLoadingAll(); }))
{
}

// The order of insertion matters: showFrame() selects the loading view as page 0 and the content
// as page 1, and inside the content the list is segment 0 and the journal segment 1.
void OwnerPeopleTab::buildFrame(const Frame &frame, QWidget *journal)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new QStackedWidget(this);
    outer->addWidget(m_body);

    auto *loading = new QWidget(m_body);
    loading->setObjectName(frame.prefix + u"TabLoading"_s);
    auto *center = new QVBoxLayout(loading);
    center->addStretch();
    center->addWidget(new ProgressRing(36, 3, loading), 0, Qt::AlignCenter);
    center->addStretch();
    m_body->addWidget(loading);

    auto *content = new QWidget(m_body);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(AppTheme::Space::l, AppTheme::Space::l, AppTheme::Space::l, 0);
    column->setSpacing(AppTheme::Space::s);
    QFrame *bar = owner_people_ui::segmentBar(content);
    for (int i = 0; i < 2; ++i) {
        m_segmentButtons[i] = owner_people_ui::segmentButton(frame.segmentLabels[i],
                                                             frame.prefix + u"Segment_"_s + QString::number(i), bar);
        if (!frame.segmentIcons[i].isEmpty())
            m_segmentButtons[i]->setIcon(appIcon(frame.segmentIcons[i], QColor::fromRgba(AppTheme::kMuted)));
        bar->layout()->addWidget(m_segmentButtons[i]);
        // The click only passes the choice on; the page and the check marks follow when
        // showFrame() runs in the next rebuild.
        connect(m_segmentButtons[i], &QPushButton::clicked, this, [this, i] {
            if (m_home)
                setSegment(i);
        });
    }
    column->addWidget(bar);

    m_segments = new QStackedWidget(content);
    auto *page = new QWidget(m_segments);
    m_listColumn = new QVBoxLayout(page);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(AppTheme::Space::s);
    auto *searchRow = new QHBoxLayout;
    m_search = owner_people_ui::searchField(frame.prefix + u"Search"_s, frame.searchPlaceholder, page);
    // textChanged also fires for text set by code, which is why showFrame() blocks signals when it
    // writes to the field.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_home)
            setSearch(text);
    });
    searchRow->addWidget(m_search, 1);
    m_add = new QPushButton(appIcon(u"add_circle"_s, QColor(Qt::white)), u"חדש"_s, page);
    m_add->setObjectName(frame.prefix + u"Add"_s);
    m_add->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_add,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 12px;"
                       " padding: 8px 14px; font-size: @fs(14); }"_s);
    m_addScreen = frame.addScreen;
    m_addTitle = frame.addTitle;
    connect(m_add, &QPushButton::clicked, this, [this] { showAddDialog(); });
    searchRow->addWidget(m_add);
    m_listColumn->addLayout(searchRow);

    // Fills in m_list through the pointer, so it must run before the row helper is created with
    // that layout.
    QScrollArea *scroll = page_parts::scrollingList(frame.prefix + u"List"_s, 900, &m_list);
    scroll->setParent(page);
    scroll->widget()->layout()->setContentsMargins(0, AppTheme::Space::xs, 0, AppTheme::Space::l);
    m_rows = new OnDemandRows(scroll, m_list);
    m_listColumn->addWidget(scroll, 1);
    page_parts::onRefreshKey(page, [this] {
        if (m_home && m_home->owner())
            reload();
    });
    m_segments->addWidget(page);
    // Reparenting hands the journal to the stack, which then deletes it with the tab. The pointer
    // must not be null.
    journal->setParent(m_segments);
    m_segments->addWidget(journal);
    column->addWidget(m_segments, 1);
    m_body->addWidget(content);

    // Without a home the tab stays a static frame, as nothing is connected to trigger a rebuild.
    if (m_home) {
        connect(m_home->people(), &OwnerPeopleState::changed, this, [this] { scheduleRebuild(); });
        if (m_home->owner())
            connect(m_home->owner(), &OwnerProvider::changed, this, [this] { scheduleRebuild(); });
    }
}

QWidget *OwnerPeopleTab::listPage() const
{
    return m_segments ? m_segments->widget(0) : nullptr;
}

QPushButton *OwnerPeopleTab::segmentButton(int segment) const
{
    // The range test protects the two-element array; other values give nullptr.
    return segment == 0 || segment == 1 ? m_segmentButtons[segment] : nullptr;
}

void OwnerPeopleTab::showFrame(bool loading, int segment, const QString &search)
{
    m_body->setCurrentIndex(loading ? 0 : 1);
    m_segments->setCurrentIndex(segment);
    for (int i = 0; i < 2; ++i)
        m_segmentButtons[i]->setChecked(i == segment);
    // Writing the text only when it differs keeps the cursor in place while the user types. The
    // blocker stops the new text from being sent back to setSearch() as if typed.
    if (m_search->text() != search) {
        const QSignalBlocker blocker(m_search);
        m_search->setText(search);
    }
}

void OwnerPeopleTab::scheduleRebuild()
{
    m_rebuilds->request();
}

QWidget *OwnerPeopleTab::tapCard(std::function<void()> onTap, QWidget *parent) const
{
    return new PeopleTapCard(std::move(onTap), parent);
}

// Builds a button whose menu reports the chosen item's value. The menu belongs to the button and
// the button to the card, so clearing the list removes all three.
QToolButton *OwnerPeopleTab::menuButton(const QString &name, const QList<MenuItem> &items, QWidget *card,
                                        std::function<void(QString)> onAction)
{
    auto *button = new QToolButton(card);
    button->setObjectName(name + u"MenuButton"_s);
    button->setIcon(appIcon(u"menu"_s, QColor::fromRgba(AppTheme::kMuted)));
    button->setAutoRaise(true);
    button->setToolTip(u"פעולות"_s);
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    menu->setObjectName(name + u"Menu"_s);
    for (const MenuItem &item : items) {
        QAction *action = menu->addAction(item.label);
        action->setData(item.value);
        if (item.danger)
            action->setIcon(appIcon(u"delete"_s, QColor::fromRgba(AppTheme::kError)));
        const QString value = item.value;
        // Each action gets its own copies of the callback and value, as the loop's item does not
        // last until the click.
        connect(action, &QAction::triggered, this, [onAction, value] { onAction(value); });
    }
    button->setMenu(menu);
    return button;
}

QList<QWidget *> OwnerPeopleTab::cards() const
{
    QList<QWidget *> out;
    // Takes only direct entries of the list layout; stretches have no widget, and the empty
    // messages carry no card name.
    for (int i = 0; i < m_list->count(); ++i)
        if (QWidget *widget = m_list->itemAt(i)->widget(); widget && widget->objectName() == u"AttendanceCard")
            out.append(widget);
    return out;
}

QCoro::Task<> OwnerPeopleTab::showAddDialog()
{
    co_await openAndReload(m_addScreen, m_addTitle, QVariant());
}

// Opens a screen, waits for it to close and reloads the list if it returned true. The strings and
// arguments are copies, so they remain valid across the wait.
QCoro::Task<> OwnerPeopleTab::openAndReload(QString screen, QString title, QVariant arguments)
{
    const QPointer<OwnerPeopleTab> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant result =
        co_await navigator->push(owner_screens::create(screen, title, arguments), RouteSettings(screen, arguments));
    // self comes first because the tab may be gone by the time the page closes. A page closed
    // without a result converts to false and leaves the list as it is.
    if (self && result.toBool() && m_home && m_home->owner())
        co_await reload();
}

} // namespace nuvela
