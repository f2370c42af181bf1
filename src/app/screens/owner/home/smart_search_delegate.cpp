/*
 * Runs the quick search from the tap that opens it to the screen it leads to. openGlobalSearch()
 * gathers the people and menu entries and pushes the page. On a change of the text or of
 * m_showAll, rebuild() has planResults() work out what to show and lays out rows from that plan. A
 * clicked row goes through choose(), which pops the page and then calls the callback, and this
 * ends in handleGlobalSearchNavigate(). The row's id is all that passes between the two halves, so
 * it alone decides what opens.
 */
#include "screens/owner/home/smart_search_delegate.h"

#include "models/user_type.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/owner_provider.h"
#include "screens/common/search/home_search_modules.h"
#include "screens/owner/owner_screens.h"
#include "services/shell/ui_bridge.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/log_categories.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace nuvela::smart_search;

namespace nuvela {

namespace {

constexpr auto kHomeOnlyDuration = std::chrono::milliseconds(2000);

// The heading's object name differs from that of a row, which is how shownIds() passes it over.
QLabel *categoryHeader(const QString &category, QWidget *parent)
{
    auto *label = new QLabel(category, parent);
    label->setObjectName(u"SmartSearchCategory"_s);
    AppTheme::setStyle(label,
                       u"color: @muted; font-size: @fs(12); font-weight: bold; letter-spacing: 1px;"
                       u" padding: 10px 16px 4px 16px;"_s);
    return label;
}

// One result row: the icon on a light tint of the row's colour, the title,
// the subtitle and a small arrow onwards.
QPushButton *resultTile(const QString &id, const QString &icon, const QString &title, const QString &subtitle,
                        QRgb accent, QWidget *parent)
{
    auto *row = new QPushButton(parent);
    // shownIds() recognises a row by this name and reads its id from the property below; both must
    // stay in step with it.
    row->setObjectName(u"SmartSearchRow"_s);
    row->setProperty("resultId", id);
    // The button has no text of its own, as labels draw it, so assistive tools need the title
    // given here.
    row->setAccessibleName(title);
    row->setCursor(Qt::PointingHandCursor);
    // A push button works out its size hint from its own text and icon, not from a layout inside
    // it, so the height is set by hand. The 40 pixel icon with margins of 6 above and below takes
    // 52 of the 60.
    row->setMinimumHeight(60);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    AppTheme::setStyle(row,
                       u"QPushButton#SmartSearchRow { background: white; border: none; text-align: @leading; }"
                       u" QPushButton#SmartSearchRow:hover { background: @hoverTint; }"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(AppTheme::Space::m, 6, AppTheme::Space::m, 6);
    line->setSpacing(12);
    QColor tint = QColor::fromRgb(accent);
    tint.setAlphaF(0.15f);
    auto *glyph = new QLabel(row);
    glyph->setFixedSize(40, 40);
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setPixmap(appIcon(icon, QColor::fromRgb(accent)).pixmap(22, 22));
    // HexArgb puts the alpha first, as Qt style sheets read it: an accent of #112233 at 0.15
    // becomes "#26112233".
    AppTheme::setStyle(glyph, u"background: "_s + tint.name(QColor::HexArgb) + u"; border-radius: 10px;"_s);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *titleLabel = new QLabel(title, row);
    titleLabel->setObjectName(u"SmartSearchRowTitle"_s);
    AppTheme::setStyle(titleLabel, u"color: @heading; font-size: @fs(15); font-weight: 600;"_s);
    auto *subtitleLabel = new QLabel(subtitle, row);
    AppTheme::setStyle(subtitleLabel, u"color: @secondaryText; font-size: @fs(12);"_s);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    // A menu entry has no subtitle; its title stands alone.
    subtitleLabel->setVisible(!subtitle.isEmpty());
    auto *onwards = new QLabel(row);
    // Onwards in right to left points to the left.
    onwards->setPixmap(appIcon(u"arrow_back"_s, QColor::fromRgb(AppTheme::kMuted)).pixmap(16, 16));
    line->addWidget(glyph);
    line->addLayout(texts, 1);
    line->addWidget(onwards);
    // Presses over the icon or the texts must land on the button beneath them, so that the whole
    // row is one target.
    for (QLabel *part : {glyph, titleLabel, subtitleLabel, onwards})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

} // namespace

// Both lists are fixed here: later queries filter them and do not go back to the providers. The
// role is only stored for userRole() and has no part in the results, since openGlobalSearch() has
// already picked the people by it.
SmartSearchDelegate::SmartSearchDelegate(OnSelected onSelected, QString userRole,
                                         QList<DynamicSearchEntry> dynamicEntries, QList<SearchItem> menuModules,
                                         QWidget *parent)
    : QWidget(parent),
      m_onSelected(std::move(onSelected)),
      m_userRole(std::move(userRole)),
      m_people(std::move(dynamicEntries)),
      m_menu(std::move(menuModules))
{
    setObjectName(u"SmartSearchDelegate"_s);
    // A plain QWidget subclass paints the background of its style sheet only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(this, u"QWidget#SmartSearchDelegate { background: @page; }"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QFrame(this);
    bar->setObjectName(u"SmartSearchBar"_s);
    bar->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(bar, u"QFrame#SmartSearchBar { background: white; border-bottom: 1px solid @border; }"_s);
    bar->setFixedHeight(56);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(AppTheme::Space::s, 0, AppTheme::Space::s, 0);
    m_back = new QToolButton(bar);
    m_back->setObjectName(u"SmartSearchBack"_s);
    m_back->setToolTip(u"חזרה"_s);
    m_back->setAccessibleName(u"חזרה"_s);
    // Back in right to left points to the right.
    m_back->setIcon(appIcon(u"arrow_forward"_s));
    m_back->setAutoRaise(true);
    m_field = new QLineEdit(bar);
    m_field->setObjectName(u"SmartSearchField"_s);
    m_field->setPlaceholderText(u"חיפוש מהיר..."_s);
    m_field->setFrame(false);
    AppTheme::setStyle(m_field, u"QLineEdit { border: none; background: transparent; font-size: @fs(16); }"_s);
    m_clear = new QToolButton(bar);
    m_clear->setObjectName(u"SmartSearchClear"_s);
    m_clear->setToolTip(u"נקה חיפוש"_s);
    m_clear->setAccessibleName(u"נקה חיפוש"_s);
    m_clear->setIcon(appIcon(u"close"_s));
    m_clear->setAutoRaise(true);
    // An empty field emits no textChanged at the start, so the button has to be hidden by hand.
    m_clear->hide();
    barRow->addWidget(m_back);
    barRow->addWidget(m_field, 1);
    barRow->addWidget(m_clear);
    column->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"SmartSearchScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_results = ScreenA11y::body(new QWidget, u"חיפוש מהיר"_s);
    m_results->setObjectName(u"SmartSearchResults"_s);
    m_list = new QVBoxLayout(m_results);
    m_list->setContentsMargins(0, 0, 0, AppTheme::Space::m);
    m_list->setSpacing(0);
    // The results widget was made without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(m_results);
    column->addWidget(scroll, 1);

    connect(m_back, &QToolButton::clicked, this, [this] {
        // Going back pops the page with an empty id and does not call m_onSelected.
        if (Navigator *navigator = Navigator::of(this))
            navigator->popPage(this, QString());
    });
    // Clearing the field emits textChanged, so the connection below hides the button and renews
    // the results.
    connect(m_clear, &QToolButton::clicked, m_field, &QLineEdit::clear);
    // m_showAll is not reset here: once the user has asked for all, the next queries show all too.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        rebuild();
    });
    // The first results, those for the empty query, are built directly because no text change has
    // been signalled yet. The field and m_list must exist by now.
    rebuild();
    m_field->setFocus();
}

QStringList SmartSearchDelegate::shownIds() const
{
    // The rows laid out now (those of an earlier query may still wait to go).
    QStringList ids;
    for (int i = 0; i < m_list->count(); ++i) {
        // Stretches are items without a widget, hence the null check below.
        QWidget *row = m_list->itemAt(i)->widget();
        if (row && row->objectName() == u"SmartSearchRow"_s)
            ids.append(row->property("resultId").toString());
    }
    return ids;
}

void SmartSearchDelegate::choose(const QString &id)
{
    // The page goes with the pop; the callback is kept first.
    const OnSelected onSelected = m_onSelected;
    // The page closes first, so that a screen pushed by the callback lands on the page beneath and
    // not on the search. Without a navigator nothing closes, but the callback still runs.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popPage(this, id);
    if (onSelected)
        onSelected(id);
}

// The header above the results works both ways, unfolding and folding; the button below them only
// unfolds.
void SmartSearchDelegate::toggleShowAll()
{
    m_showAll = !m_showAll;
    rebuild();
}

void SmartSearchDelegate::rebuild()
{
    // Taking an item out of the layout does not delete it, so each is deleted here. Its widget
    // waits for the event loop, because the click that led to this rebuild may come from a button
    // in this very list.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const QString query = m_field->text();
    const ResultPlan plan = planResults(query, m_people, m_showAll, m_menu);
    // The two stretches share the free height 1 to 2, so the icon and text stand above the middle:
    // of 300 spare pixels, 100 go above them and 200 below.
    if (plan.empty) {
        m_list->addStretch(1);
        auto *icon = new QLabel(m_results);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(appIcon(u"search"_s, QColor::fromRgb(AppTheme::kPlaceholderIcon)).pixmap(64, 64));
        m_list->addWidget(icon);
        auto *text = new WrappedLabel(plan.emptyText, m_results);
        text->setObjectName(u"SmartSearchEmpty"_s);
        text->setAlignment(Qt::AlignCenter);
        AppTheme::setStyle(text, u"color: @muted; font-size: @fs(15); padding: 12px;"_s);
        m_list->addWidget(text);
        m_list->addStretch(2);
        return;
    }
    // The plan decides whether there is a header and what it says; only the arrow is chosen here,
    // from m_showAll.
    if (plan.header) {
        auto *header = new QPushButton(*plan.header, m_results);
        header->setObjectName(u"SmartSearchShowAll"_s);
        header->setIcon(appIcon(m_showAll ? u"expand_less"_s : u"expand_more"_s, QColor::fromRgb(AppTheme::kMain)));
        header->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(header,
                           u"QPushButton { background: @searchHeaderTint; color: @main; border: none;"
                           u" padding: 10px 16px; font-weight: 600; text-align: @leading; }"_s);
        connect(header, &QPushButton::clicked, this, &SmartSearchDelegate::toggleShowAll);
        m_list->addWidget(header);
    }
    // People come before modules and carry the second colour, modules the main one. A person's
    // route serves as the row's id.
    for (const ResultPlan::PeopleGroup &group : plan.people) {
        m_list->addWidget(categoryHeader(group.category, m_results));
        for (const DynamicSearchEntry &person : group.rows) {
            QPushButton *row =
                resultTile(person.route, person.icon, person.title, person.subtitle, AppTheme::kSecond, m_results);
            // Copied for the click, which comes long after `plan`, a local of this call, has gone.
            const QString route = person.route;
            connect(row, &QPushButton::clicked, this, [this, route] { choose(route); });
            m_list->addWidget(row);
        }
    }
    for (const ResultPlan::ModuleGroup &group : plan.modules) {
        m_list->addWidget(categoryHeader(group.category, m_results));
        for (const SearchItem &item : group.rows) {
            QPushButton *row = resultTile(item.id, item.icon, item.title, item.subtitle, AppTheme::kMain, m_results);
            const QString id = item.id;
            connect(row, &QPushButton::clicked, this, [this, id] { choose(id); });
            m_list->addWidget(row);
        }
    }
    // This button sets m_showAll to true rather than flipping it, so it cannot fold the list
    // again.
    if (plan.moreButton) {
        auto *more = new QPushButton(*plan.moreButton, m_results);
        more->setObjectName(u"SmartSearchMore"_s);
        more->setIcon(appIcon(u"expand_more"_s, QColor::fromRgb(AppTheme::kMain)));
        more->setProperty("buttonStyle", u"text"_s);
        more->setCursor(Qt::PointingHandCursor);
        connect(more, &QPushButton::clicked, this, [this] {
            m_showAll = true;
            rebuild();
        });
        auto *centre = new QHBoxLayout;
        centre->addStretch();
        centre->addWidget(more);
        centre->addStretch();
        // The clearing loop at the top deletes only widgets that sit directly in the list. In a
        // bare nested layout the button would survive the next rebuild, so a holder widget carries
        // it and takes it along.
        auto *holder = new QWidget(m_results);
        holder->setLayout(centre);
        m_list->addWidget(holder);
    }
    // Takes up the height left over, so that a short list stays at the top instead of spreading
    // out.
    m_list->addStretch(1);
}

void openGlobalSearch(Navigator *navigator, AppScope *scope)
{
    if (!navigator)
        return;
    AuthProvider *auth = scope ? scope->auth() : nullptr;
    // A missing scope, provider or user type all end as no type, and the role then stays "parent",
    // which brings no people.
    const std::optional<UserType> type = auth ? auth->userType() : std::nullopt;
    // The name of the user type as the search knows it.
    QString role = u"parent"_s;
    // supportAdmin is named here; the other types take the text of userTypeText().
    if (type)
        role = *type == UserType::supportAdmin ? u"supportAdmin"_s : userTypeText(*type);
    QList<DynamicSearchEntry> people;
    // The entries are made once, from the lists as they are at this moment; a child or employee
    // added while the page is open does not appear.
    if (role == u"owner"_s && scope && scope->owner())
        people = peopleEntries(scope->owner()->children(), scope->owner()->employees());
    // The callback runs later, when the navigator may be gone. The guard is then null, and
    // handleGlobalSearchNavigate() returns at once.
    QPointer<Navigator> guard(navigator);
    auto *page = new SmartSearchDelegate([guard](const QString &id) { handleGlobalSearchNavigate(guard, id); }, role,
                                         std::move(people), homeModuleItems(home_search::modules()));
    navigator->push(page, RouteSettings(u"/smart-search"_s));
}

void handleGlobalSearchNavigate(Navigator *navigator, const QString &id)
{
    // This comes before all else, so without a navigator even a menu entry or a plain message does
    // nothing, although neither uses it.
    if (!navigator)
        return;
    // Menu entries are told by their prefix before targetFor() is asked. The prefix is cut off,
    // since home_search::open() takes the rest.
    if (id.startsWith(kMenuPrefix)) {
        home_search::open(id.mid(kMenuPrefix.size()));
        return;
    }
    const SearchTarget target = targetFor(id);
    switch (target.kind) {
    case SearchTarget::Kind::none:
        return;
    case SearchTarget::Kind::child:
    case SearchTarget::Kind::employee: {
        // The same arguments go to the screen and to its route settings, so that both name the
        // same person.
        const QVariantMap arguments{{u"id"_s, target.id}};
        navigator->push(owner_screens::create(target.screen, target.title, arguments),
                        RouteSettings(target.screen, arguments));
        return;
    }
    // These screens concern no single person, so they are made and pushed without arguments.
    case SearchTarget::Kind::dailySchedule:
    case SearchTarget::Kind::widgetPreferences:
        navigator->push(owner_screens::create(target.screen, target.title), RouteSettings(target.screen));
        return;
    // Nothing is pushed here: the page beneath stays and only the message shows.
    case SearchTarget::Kind::homeOnly:
        UiBridge::snack(target.message, SnackKind::info, kHomeOnlyDuration);
        return;
    }
}

} // namespace nuvela

#include "moc_smart_search_delegate.cpp"
