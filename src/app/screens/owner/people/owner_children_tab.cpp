/*
 * Builds the owner's children tab: a list of child cards with search, sorting and grouping by
 * class in one segment, and the journal in the other. The search text, sort key, grouping flag and
 * segment live in the home's people state, not here. The controls write to that state, and
 * rebuild() reads it back together with the provider's children to draw the list. A tap on a card
 * and a choice in its menu both end in handleChildAction(), which opens pages, deletes the child
 * or goes on to the parent invitation. Those coroutines can outlast the tab, so they test a
 * guarded pointer after a wait before they touch members again.
 */
#include "screens/owner/people/owner_children_tab.h"
#include "screens/owner/journal/journal_screen.h"

#include "providers/owner_provider.h"
#include "screens/owner/home/owner_home_screen.h"
#include "screens/owner/owner_screens.h"
#include "screens/owner/people/owner_attendance_view.h"
#include "screens/owner/people/owner_people_dialogs.h"
#include "screens/owner/people/owner_people_state.h"
#include "services/owner/owner_people_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/attendance_status_palette.h"
#include "theme/theme.h"
#include "widgets/base/deferred_rebuild.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/on_demand_rows.h"
#include "widgets/base/person_avatar.h"
#include "widgets/base/progress_ring.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The first string of each entry is the key that handleChildAction() compares. A key added here
// without a branch there would give a menu line that does nothing.
const QList<OwnerPeopleTab::MenuItem> &childMenu()
{
    static const QList<OwnerPeopleTab::MenuItem> items{
        {u"edit"_s, u"עריכה"_s},
        {u"view"_s, u"צפייה בפרטים"_s},
        {u"invite_parent"_s, u"הזמנת הורה לאפליקציה"_s},
        {u"health"_s, u"הצהרות בריאות"_s},
        {u"development"_s, u"מעקב התפתחות"_s},
        {u"documents"_s, u"מסמכים"_s},
        {u"delete"_s, u"מחיקה"_s, true},
    };
    return items;
}

} // namespace

OwnerChildrenTab::OwnerChildrenTab(OwnerHomeScreen *home, QWidget *parent) : OwnerPeopleTab(home, parent)
{
    setObjectName(u"OwnerChildrenTab"_s);
    // The second segment holds the journal itself, without its own bar.
    buildFrame({u"Children"_s,
                {u"רשימת ילדים"_s, u"יומן ילד"_s},
                {u"profile_2user"_s, u"book_1"_s},
                u"חיפוש ילדים..."_s,
                u"ChildFormScreen"_s,
                u"הוספת ילד"_s},
               new JournalScreen(std::nullopt, true));
    // Taken only after buildFrame(), which is given the texts and journal that make up the frame
    // this row is placed in.
    QWidget *listPage = this->listPage();

    auto *sortRow = new QHBoxLayout;
    auto *sortLabel = new QLabel(u"מיון:"_s, listPage);
    AppTheme::setStyle(sortLabel, u"color: @secondaryText; font-size: @fs(13);"_s);
    sortRow->addWidget(sortLabel);
    QFrame *sortBar = owner_people_ui::segmentBar(listPage);
    // These keys are stored in the shared state and handed to sortChildren() as they are, so a
    // changed key has to change there too.
    const std::pair<QString, QString> sorts[] = {
        {u"first_name"_s, u"שם פרטי"_s}, {u"last_name"_s, u"שם משפחה"_s}, {u"class"_s, u"כיתה"_s}};
    for (const auto &[key, label] : sorts) {
        QPushButton *button = owner_people_ui::segmentButton(label, u"ChildrenSort_"_s + key, sortBar);
        // The key travels with the button, so sortButton() and rebuild() can match it against the
        // state without relying on the order of the buttons.
        button->setProperty("sortKey", key);
        sortBar->layout()->addWidget(button);
        // The loop's key refers to an array that ends with the constructor, so the click handler
        // captures a copy of its own.
        const QString sortKey = key;
        connect(button, &QPushButton::clicked, this, [this, sortKey] {
            if (m_home)
                m_home->people()->setChildrenSortBy(sortKey);
        });
        m_sortButtons.append(button);
    }
    sortRow->addWidget(sortBar, 1);
    m_group = new QToolButton(listPage);
    m_group->setObjectName(u"ChildrenGroupByClass"_s);
    m_group->setToolTip(u"תצוגה לפי כיתות"_s);
    m_group->setAccessibleName(u"תצוגה לפי כיתות"_s);
    m_group->setCheckable(true);
    m_group->setAutoRaise(true);
    m_group->setIconSize(QSize(24, 24));
    // The new value is the opposite of the shared state, not the button's own checked flag. The
    // button flips itself on a click, and rebuild() then sets it from the state again.
    connect(m_group, &QToolButton::clicked, this, [this] {
        if (m_home)
            m_home->people()->setGroupChildrenByClass(!m_home->people()->groupChildrenByClass());
    });
    sortRow->addWidget(m_group);
    // Index 1 makes the sort row the second item of the column.
    listColumn()->insertLayout(1, sortRow);
    // Has to stay last: rebuild() uses m_group and the sort buttons, which exist only from here
    // on.
    rebuild();
}

void OwnerChildrenTab::setSegment(int segment)
{
    m_home->people()->setChildrenTabSegment(segment);
}

void OwnerChildrenTab::setSearch(const QString &text)
{
    m_home->people()->setChildrenSearch(text);
}

// Finishes at once, with nothing loaded, when the home or its provider is gone.
QCoro::Task<> OwnerChildrenTab::reload()
{
    if (m_home && m_home->owner())
        co_await m_home->owner()->loadChildren();
}
// Returns null for a key that no button carries.
QPushButton *OwnerChildrenTab::sortButton(const QString &sortBy) const
{
    for (QPushButton *button : m_sortButtons)
        if (button->property("sortKey").toString() == sortBy)
            return button;
    return nullptr;
}

// Draws the list anew from the provider and the shared state: first the frame and the buttons,
// then one of four bodies, which are no children, no match, grouped rows or plain rows.
void OwnerChildrenTab::rebuild()
{
    // Comes before the check of the home, so it also runs when the rebuild ends early. The counter
    // below goes up only for rebuilds that go on.
    m_rebuilds->done();
    if (!m_home)
        return;
    ++m_rebuildCount;
    OwnerProvider *owner = m_home->owner();
    const OwnerPeopleState *state = m_home->people();
    const QList<Child> all = owner ? owner->children() : QList<Child>();
    // The first argument is true only while loading with nothing to show yet, so a reload over 12
    // known children passes false. A segment other than 1 counts as 0.
    showFrame(owner && owner->isLoading() && all.isEmpty(), state->childrenTabSegment() == 1 ? 1 : 0,
              state->childrenSearch());
    for (QPushButton *button : m_sortButtons)
        button->setChecked(button->property("sortKey").toString() == state->childrenSortBy());
    const bool grouped = state->groupChildrenByClass();
    m_group->setChecked(grouped);
    m_group->setIcon(
        appIcon(grouped ? u"category"_s : u"people"_s, QColor::fromRgba(grouped ? AppTheme::kMain : AppTheme::kMuted)));

    page_parts::clearLayout(m_list);
    m_groupTitles.clear();
    QWidget *host = m_list->parentWidget();
    // Filters first, so only the matches are sorted. With 10 children and a search that fits none,
    // this list is empty while the full one is not, which picks the "no results" text below.
    const QList<Child> shown =
        owner_people::sortChildren(owner_people::filterChildren(all, state->childrenSearch()), state->childrenSortBy());
    if (all.isEmpty()) {
        QLabel *text = nullptr;
        QWidget *empty = page_parts::emptyView(u"profile_2user"_s, u"אין ילדים"_s, &text);
        empty->setParent(host);
        m_list->addWidget(empty);
    } else if (shown.isEmpty()) {
        m_list->addWidget(owner_people_ui::emptyText(u"אין תוצאות לחיפוש"_s, host));
    } else if (grouped) {
        // Each group is its header followed by its children's cards.
        struct Entry {
            QString title;
            qsizetype groupSize = 0;
            const Child *child = nullptr;
        };
        // The entries below point into these lists, so the groups must stay unchanged and alive as
        // long as the rows can be built. That is why they are held by a shared pointer.
        auto groups = std::make_shared<QList<std::pair<QString, QList<Child>>>>();
        for (auto &group : owner_people::groupChildrenByClass(shown))
            groups->append({group.first, group.second});
        auto entries = std::make_shared<QList<Entry>>();
        // Flattens the groups into one run of rows. Groups of 3 and 2 children give 7 entries: a
        // header at 0, cards at 1 to 3, a header at 4 and cards at 5 and 6.
        for (const auto &[title, children] : *groups) {
            m_groupTitles.append(title + u" ("_s + QString::number(children.size()) + u')');
            entries->append({title, children.size(), nullptr});
            for (const Child &child : children)
                entries->append({QString(), 0, &child});
        }
        // The groups are captured although the body never names them: the capture keeps the
        // children behind the entries' pointers alive.
        m_rows->fill(int(entries->size()), [this, groups, entries](int index, QWidget *parent) -> QWidget * {
            const Entry &entry = entries->at(index);
            // A null child marks a header entry; only those carry a title and a size.
            if (entry.child)
                return cardFor(*entry.child, parent);
            const QString &title = entry.title;
            auto *header = new QWidget(parent);
            header->setObjectName(u"ChildrenGroupHeader"_s);
            header->setProperty("groupTitle", title);
            auto *row = new QHBoxLayout(header);
            row->setContentsMargins(0, AppTheme::Space::s, 0, 0);
            auto *icon = new QLabel(header);
            icon->setPixmap(appIcon(u"category"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(18, 18));
            row->addWidget(icon);
            auto *label = new QLabel(title + u" ("_s + QString::number(entry.groupSize) + u')', header);
            label->setObjectName(u"ChildrenGroupTitle"_s);
            AppTheme::setStyle(label, u"color: @main; font-size: @fs(15); font-weight: bold;"_s);
            row->addWidget(label, 1);
            return header;
        });
        return;
    } else {
        // The list is captured by value, so the rows do not depend on this function's local
        // variable.
        m_rows->fill(int(shown.size()),
                     [this, shown](int index, QWidget *parent) { return cardFor(shown.at(index), parent); });
        return;
    }
    // Reached only by the two empty cases, since both branches that fill rows return before it.
    m_list->addStretch();
}

// Builds one child's card. The handlers hold their own copy of the child, so they act on the data
// the card was built from, even after the provider's list has changed.
QWidget *OwnerChildrenTab::cardFor(const Child &child, QWidget *parent)
{
    const QPointer<OwnerChildrenTab> self(this);
    QWidget *card = tapCard(
        [self, child] {
            if (self)
                self->handleChildAction(u"view"_s, child);
        },
        parent);
    card->setProperty("childId", child.id);
    // One palette entry, chosen by today's status, colours both the avatar and the status chip.
    const AttendanceStatusInfo &palette = AttendanceStatusPalette::forStatus(child.attendanceStatus);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m);
    row->setSpacing(AppTheme::Space::m);
    row->addWidget(new PersonAvatar(child.fullName(), child.profilePhotoUrl.value_or(QString()), 22, card,
                                    palette.background, palette.foreground),
                   0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xxs);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(AppTheme::Space::s);
    auto *name = new QLabel(child.fullName(), card);
    name->setObjectName(u"ChildName"_s);
    AppTheme::setStyle(name, u"color: @text; font-size: @fs(15); font-weight: bold;"_s);
    titleRow->addWidget(name);
    if (child.isAllergic) {
        auto *allergic = new QLabel(u"אלרגי"_s, card);
        allergic->setObjectName(u"ChildAllergicChip"_s);
        AppTheme::setStyle(allergic,
                           u"QLabel { color: @emergencyTitle; background: @errorTint; border: 1px solid"
                           " @error; border-radius: 8px; padding: 1px 8px; font-size: @fs(11); }"_s);
        titleRow->addWidget(allergic);
    }
    QLabel *status = owner_people_ui::chip(owner_people::statusLabel(child.attendanceStatus), palette.foreground, card);
    status->setObjectName(u"ChildStatusChip"_s);
    titleRow->addWidget(status);
    titleRow->addStretch();
    texts->addLayout(titleRow);
    // A missing class name and an empty one are treated alike: both show the "no class" title.
    const QString className = child.className.value_or(QString());
    auto *cls =
        new QLabel(className.isEmpty() ? owner_people::kNoClassTitle.toString() : u"כיתה: "_s + className, card);
    cls->setObjectName(u"ChildClassLine"_s);
    AppTheme::setStyle(cls, u"color: @secondaryText; font-size: @fs(13);"_s);
    texts->addWidget(cls);
    // Tested apart from the allergy chip above, so the chip and this line do not depend on each
    // other here.
    if (const std::optional<QString> notice = child.allergiesNoticeForCaregivers()) {
        auto *allergy = new QLabel(u"אלרגיה: "_s + *notice, card);
        allergy->setObjectName(u"ChildAllergyLine"_s);
        allergy->setWordWrap(true);
        // Caps the wrapped text at about two lines; with a line spacing of 18 that is 2 * 18 + 4 =
        // 40 pixels.
        allergy->setMaximumHeight(2 * allergy->fontMetrics().lineSpacing() + 4);
        AppTheme::setStyle(allergy, u"color: @dashDeepOrange; font-size: @fs(13);"_s);
        texts->addWidget(allergy);
    }
    row->addLayout(texts, 1);

    row->addWidget(menuButton(u"Child"_s, childMenu(), card,
                              [self, child](const QString &value) {
                                  if (self)
                                      self->handleChildAction(value, child);
                              }),
                   0, Qt::AlignTop);
    return card;
}

// The titles with their counts from the last rebuild, whether or not the header widgets have been
// built. Empty when the list was not grouped or had nothing to show.
QStringList OwnerChildrenTab::groupTitles() const
{
    return m_groupTitles;
}

// The action and the child are taken by value because the card's handlers do not wait for the
// task. A rebuild may remove the card and its captures while this is still suspended.
QCoro::Task<> OwnerChildrenTab::handleChildAction(QString action, Child child)
{
    const QPointer<OwnerChildrenTab> self(this);
    const QVariantMap id{{u"id"_s, child.id}};
    if (action == u"edit") {
        co_await openAndReload(u"ChildFormScreen"_s, u"עריכת ילד"_s, id);
    } else if (action == u"view") {
        co_await openAndReload(u"ChildDetailScreen"_s, u"פרטי ילד"_s, id);
    } else if (action == u"invite_parent") {
        co_await inviteParentForChild(child);
    } else if (action == u"health" || action == u"development" || action == u"documents") {
        // These three pages differ only in name and title, so they share one branch, which waits
        // for nothing after opening the page.
        const QString screen = action == u"health" ? u"ChildHealthScreen"_s
            : action == u"development"             ? u"ChildDevelopmentScreen"_s
                                                   : u"ChildDocumentsScreen"_s;
        const QString title = action == u"health" ? u"הצהרות בריאות"_s
            : action == u"development"            ? u"מעקב התפתחות"_s
                                                  : u"מסמכים"_s;
        if (m_home)
            m_home->openPage(screen, title, id);
    } else if (action == u"delete") {
        const bool confirmed = co_await owner_people_dialogs::confirmDeletion(this, u"ילד"_s);
        // The tab may have gone while the dialog was open, so self has to be tested first: m_home
        // is a member and must not be read without it.
        if (!self || !confirmed || !m_home || !m_home->owner())
            co_return;
        co_await m_home->owner()->deleteChild(child.id);
    }
}

// Asks before sending: without a phone number it shows a notice and stops, without a navigator it
// ends silently, and only a confirmed dialog leads to the request.
QCoro::Task<> OwnerChildrenTab::inviteParentForChild(Child child)
{
    const QPointer<OwnerChildrenTab> self(this);
    const owner_people::InviteTarget target = owner_people::inviteTarget(child);
    if (target.phone.isEmpty()) {
        UiBridge::snack(u"אין מספר טלפון להורה — עדכנו את פרטי הילד"_s, SnackKind::info, std::chrono::seconds(4));
        co_return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant answer = co_await navigator->push(
        new ConfirmDialog(u"הזמנת הורה"_s,
                          u"לשלוח הזמנה ל-"_s + target.name + u" ("_s + target.phone + u") להורדת Nuvela?"_s,
                          u"ביטול"_s, u"שלח"_s, false),
        RouteSettings::popup(u"/owner/invite_parent"_s));
    // An answer that holds no value converts to false, so a dialog closed without a choice counts
    // as a refusal.
    if (!self || !answer.toBool() || !m_home || !m_home->owner())
        co_return;
    // The provider has a guard of its own, since it may go away during the request while the tab
    // stays. The failure text then falls back to the general one, as it does when no error is set.
    const QPointer<OwnerProvider> owner(m_home->owner());
    const OwnerProvider::Reply reply = co_await owner->sendInvitation(owner_people::invitationBody(child, target));
    if (!self)
        co_return;
    if (reply)
        UiBridge::snack(u"ההזמנה נשלחה!"_s, SnackKind::success);
    else
        UiBridge::snack(owner && owner->error() ? *owner->error() : u"שגיאה"_s, SnackKind::failure);
}

} // namespace nuvela
