/*
 * Shows one day of journal entries as cards under a heading for each child, with a row to change
 * the day and chips to choose a child. m_day and m_child hold the choice: showDay() and
 * chooseChild() set them and then call loadJournal(), which reads both for its request, stores the
 * reply in m_entries and calls render(). The chips are drawn apart from the entries, by
 * renderChips(), whenever the choice or the children provider changes. At start bootstrap() makes
 * sure the children are there before it loads the journal. The coroutines hold a guarded pointer,
 * as the screen may be deleted while they wait.
 */
#include "screens/parent/services/parent_journal_screen.h"
#include "screens/parent/home/parent_pages.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/children_provider.h"
#include "services/api_service.h"
#include "services/parent/parent_tabs_rules.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/errors.h"
#include "utils/log_categories.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/calendars/vacation_day_banner.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/page_parts.h"
#include "widgets/pickers/date_picker_dialog.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Today as a local date, taken from the app's Clock. The first day shown, the title and the
// picker's range all use it, so they agree on what today is.
QDate journalToday()
{
    return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).date();
}

// Expects the kind that journalIconKind() derives from an entry's type, not the raw type. A kind
// not listed here gets the note icon, so a new one still shows a picture.
QString journalIconFor(const QString &kind)
{
    if (kind == u"meal"_s)
        return u"restaurant"_s;
    if (kind == u"sleep"_s)
        return u"moon"_s;
    if (kind == u"diaper"_s)
        return u"diaper"_s;
    if (kind == u"health"_s)
        return u"health"_s;
    if (kind == u"activity"_s)
        return u"activity"_s;
    return u"note_add"_s;
}

using parent_pages::plain;

// Builds the card of one entry, owned by `parent`: icon, label and time on top, then the content
// and the child's name. Time and content get no label when they are empty.
QWidget *entryCard(const QJsonObject &entry, QWidget *parent)
{
    const QString type = parent_tabs::journalType(entry);
    auto *card = new QFrame(parent);
    card->setObjectName(u"JournalEntryCard"_s);
    AppTheme::setStyle(card,
                       u"QFrame#JournalEntryCard { background: @surface; border: 1px solid @border; "
                       u"border-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m, AppTheme::Space::m);
    column->setSpacing(AppTheme::Space::xs);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setFixedSize(32, 32);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(
        appIcon(journalIconFor(parent_tabs::journalIconKind(type)), QColor::fromRgb(AppTheme::kMain)).pixmap(18, 18));
    AppTheme::setStyle(icon, u"background: rgba(124, 158, 178, 0.15); border-radius: 8px; border: none;"_s);
    top->addWidget(icon);
    top->addWidget(plain(parent_tabs::journalLabel(type), u"font-weight: bold; color: @text; font-size: @fs(14);"_s,
                         card, u"JournalEntryLabel"_s),
                   1);
    const QString time = parent_tabs::journalTime(entry);
    if (!time.isEmpty())
        top->addWidget(plain(time, u"color: @secondaryText; font-size: @fs(12);"_s, card, u"JournalEntryTime"_s));
    column->addLayout(top);
    // Going through QVariant keeps content that is not a JSON string: a number 3 shows as "3",
    // while QJsonValue::toString() would give "". Missing or null content becomes an empty string
    // and is left out below.
    const QString content = entry.value(u"content"_s).toVariant().toString();
    if (!content.isEmpty())
        column->addWidget(plain(content, u"color: @text; font-size: @fs(14);"_s, card, u"JournalEntryContent"_s));
    column->addWidget(plain(parent_tabs::journalChildName(entry), u"color: @muted; font-size: @fs(11);"_s, card));
    return card;
}

} // namespace

// m_day is set in the initializer list because the body already needs it, for the banner and for
// the first render(). The widgets that renderChips() and render() use must all exist before those
// two are called at the end.
ParentJournalScreen::ParentJournalScreen(AuthProvider *auth, ChildrenProvider *children, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_children(children),
      m_day(journalToday())
{
    setObjectName(u"ParentJournalScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new NuvelaAppBar(u"יומן יומי"_s, this));
    auto *body = new QWidget(this);
    body->setObjectName(u"ParentJournalBody"_s);
    AppTheme::setStyle(body, u"QWidget#ParentJournalBody { background: @hoverGrey; }"_s);
    ScreenA11y::body(body, u"יומן יומי"_s);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    column->addWidget(body, 1);

    auto *dayRow = new QHBoxLayout;
    dayRow->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::s);
    const auto arrow = [body](const QString &name, const QString &icon, const QString &tip) {
        auto *button = new QToolButton(body);
        button->setObjectName(name);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setIcon(appIcon(icon, QColor::fromRgb(AppTheme::kMain)));
        button->setIconSize(QSize(22, 22));
        button->setAutoRaise(true);
        return button;
    };
    // In a right-to-left row the first widget sits at the right edge. So the previous day, added
    // first, carries the forward arrow and the next day the back arrow.
    QToolButton *previous = arrow(u"JournalPrevDay"_s, u"arrow_forward"_s, u"יום קודם"_s);
    QToolButton *next = arrow(u"JournalNextDay"_s, u"arrow_back"_s, u"יום הבא"_s);
    m_dayBox = new QPushButton(body);
    m_dayBox->setObjectName(u"JournalDayBox"_s);
    m_dayBox->setIcon(appIcon(u"calendar"_s, QColor::fromRgb(AppTheme::kMain)));
    m_dayBox->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(m_dayBox,
                       u"QPushButton { background: @surface; color: @text; border: 1px solid @border; "
                       u"border-radius: 12px; padding: 8px; font-size: @fs(15); font-weight: bold; }"_s);
    dayRow->addWidget(previous);
    dayRow->addWidget(m_dayBox, 1);
    dayRow->addWidget(next);
    bodyColumn->addLayout(dayRow);
    // The shown day's warning when the vacation calendar closes or marks it.
    m_dayBanner = new VacationDayBanner(m_auth, CalendarRole::parent, m_day, u"בדקו עם המעון לפני תכנון פגישות."_s,
                                        QMargins(AppTheme::Space::l, 0, AppTheme::Space::l, AppTheme::Space::s), body);
    bodyColumn->addWidget(m_dayBanner);
    connect(previous, &QToolButton::clicked, this, [this] { showDay(m_day.addDays(-1)); });
    connect(next, &QToolButton::clicked, this, [this] { showDay(m_day.addDays(1)); });
    connect(m_dayBox, &QPushButton::clicked, this, [this] { pickDay(); });

    m_chips = new QWidget(body);
    m_chips->setObjectName(u"JournalChildChips"_s);
    // The layout installs itself on m_chips, which then owns it. renderChips() fetches it from
    // there and casts it to QHBoxLayout, so the type must stay the same.
    new QHBoxLayout(m_chips);
    bodyColumn->addWidget(m_chips);

    m_stack = new QStackedWidget(body);
    // Page numbers follow the order of adding: 0 spinner, 1 empty, 2 list. render() selects them
    // by these numbers.
    m_stack->addWidget(parent_pages::spinnerPage(u"JournalSpinner"_s, u"טוען יומן"_s));
    m_stack->addWidget(parent_pages::emptyPage({u"book_1"_s,
                                                AppTheme::kMuted,
                                                48,
                                                u"אין רשומות ליום זה"_s,
                                                u"color: @secondaryText; font-size: @fs(16);"_s,
                                                u"JournalEmpty"_s,
                                                {},
                                                {}}));
    m_stack->addWidget(parent_pages::scrollPage(u"JournalPage"_s, u"@hoverGrey"_s, &m_list));
    m_list->setContentsMargins(AppTheme::Space::l, AppTheme::Space::s, AppTheme::Space::l, AppTheme::Space::xl);
    m_list->setSpacing(AppTheme::Space::s);
    bodyColumn->addWidget(m_stack, 1);

    auto *refreshKey = new QShortcut(QKeySequence::Refresh, this);
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] { loadJournal(); });
    // Children that arrive or change later redraw the chips only; the entries are not loaded again
    // for that.
    if (m_children)
        connect(m_children, &ChildrenProvider::changed, this, &ParentJournalScreen::renderChips);

    renderChips();
    render();
    // Deferred to the event loop, so whoever creates the screen can connect to loadEnded before
    // the first load can end.
    QTimer::singleShot(0, this, [this] { bootstrap(); });
}

// Loads the children first if the provider has none yet, which needs a token. Without a provider
// or a token that step is skipped, and loadJournal() still runs, so the spinner from the first
// render() is taken down.
QCoro::Task<> ParentJournalScreen::bootstrap()
{
    QPointer<ParentJournalScreen> self(this);
    if (m_auth && m_auth->token() && m_children && m_children->children().isEmpty())
        co_await m_children->loadChildren(*m_auth->token(), ChildrenCacheOwner::of(*m_auth));
    if (self)
        co_await loadJournal();
}

// An invalid date changes nothing. m_day must be set before loadJournal(), which reads it for the
// request and, through render(), for the title; the banner holds its own date and has to be told
// separately.
void ParentJournalScreen::showDay(const QDate &day)
{
    if (!day.isValid())
        return;
    m_day = day;
    m_dayBanner->setDate(day);
    loadJournal();
}

// An empty `childId` stands for all children. m_child is set first, since renderChips() takes the
// checked chip from it and loadJournal() the filter.
void ParentJournalScreen::chooseChild(std::optional<qint64> childId)
{
    m_child = childId;
    renderChips();
    loadJournal();
}

// Offers 730 days back and 30 ahead, counted from today and not from the shown day, so 761 days in
// all. The dialog runs while this coroutine waits; with no date chosen, or the screen gone, the
// shown day stays.
QCoro::Task<> ParentJournalScreen::pickDay()
{
    QPointer<ParentJournalScreen> self(this);
    const QDate now = journalToday();
    const std::optional<QDate> chosen = co_await pickDate(this, m_day, now.addDays(-730), now.addDays(30));
    if (self && chosen)
        showDay(*chosen);
}

// The callers drop the returned task, yet the coroutine runs on to its end, so it cannot rely on
// the screen being alive after the await. It runs without a break up to that await, which means
// the spinner and the new title appear before the caller goes on. loadEnded is emitted on each way
// out except when the screen is gone.
QCoro::Task<> ParentJournalScreen::loadJournal()
{
    QPointer<ParentJournalScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    // A missing provider counts as signed out. m_loading starts as true, so it has to be cleared
    // here too, or the spinner would stay.
    if (!token) {
        m_loading = false;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    m_loading = true;
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QList<QJsonObject> entries = co_await api->getJournal(*token, m_child, m_day.toString(u"yyyy-MM-dd"_s));
        if (!self)
            co_return;
        m_entries = entries;
    } catch (const std::exception &e) {
        qCInfo(lcParentHome).noquote() << u"ParentJournalScreen load error: "_s + errorText(e);
        if (!self)
            co_return;
    }
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

void ParentJournalScreen::renderChips()
{
    auto *row = static_cast<QHBoxLayout *>(m_chips->layout());
    // takeAt() hands over the item but not its widget, so both are disposed of here. The closing
    // stretch is an item without a widget.
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // This can run inside the click of one of these chips, through chooseChild(), so the
            // button must outlive its own signal and is deleted later. Hiding it keeps it from
            // showing next to the new chips until then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<Child> children = m_children ? m_children->children() : QList<Child>();
    m_chips->setVisible(children.size() > 1);
    // With no child or just one there is nothing to choose between, and the row stays empty and
    // hidden. Two children give three chips, the first for all of them.
    if (children.size() <= 1)
        return;
    row->setContentsMargins(AppTheme::Space::l, 0, AppTheme::Space::l, AppTheme::Space::s);
    const auto chip = [this, row](const QString &text, std::optional<qint64> id) {
        auto *button = new QPushButton(text, m_chips);
        button->setObjectName(id ? u"JournalChip_"_s + QString::number(*id) : u"JournalChip_all"_s);
        button->setCheckable(true);
        // Two empty optionals compare equal, so the chip for all children is checked while m_child
        // is unset. A click toggles the button by itself, but the rebuild in chooseChild() sets
        // the marks from m_child again.
        button->setChecked(m_child == id);
        button->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyle(button,
                           u"QPushButton { background: @surface; color: @text; border: 1px solid @border; "
                           u"border-radius: 16px; padding: 6px 14px; } "
                           u"QPushButton:checked { background: @chipSelected; font-weight: bold; }"_s);
        connect(button, &QPushButton::clicked, this, [this, id] { chooseChild(id); });
        row->addWidget(button);
    };
    chip(u"כל הילדים"_s, std::nullopt);
    for (const Child &child : children)
        chip(child.firstName, child.id);
    row->addStretch(1);
}

void ParentJournalScreen::render()
{
    // Set before the early returns, so the title already names the new day while its entries are
    // loading.
    m_dayBox->setText(parent_tabs::dayTitle(m_day, journalToday()));
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_entries.isEmpty()) {
        m_stack->setCurrentIndex(1);
        return;
    }
    m_stack->setCurrentIndex(2);
    // The widget that carries the list layout; headings and cards are created as its children.
    QWidget *page = m_list->parentWidget();
    // Without this, each render would append its groups below those of the last one.
    page_parts::clearLayout(m_list);
    for (const parent_tabs::JournalGroup &group : parent_tabs::groupByChild(m_entries)) {
        auto *heading = new QWidget(page);
        heading->setObjectName(u"JournalGroupHeading"_s);
        auto *headingRow = new QHBoxLayout(heading);
        headingRow->setContentsMargins(0, AppTheme::Space::s, 0, 0);
        auto *icon = new QLabel(heading);
        icon->setPixmap(appIcon(u"person"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(18, 18));
        headingRow->addWidget(icon);
        headingRow->addWidget(plain(group.childName, u"font-weight: bold; color: @text; font-size: @fs(15);"_s, heading,
                                    u"JournalGroupName"_s),
                              1);
        m_list->addWidget(heading);
        for (const QJsonObject &entry : group.entries)
            m_list->addWidget(entryCard(entry, page));
    }
    // Keeps a short day's cards at the top instead of spreading them over the page.
    m_list->addStretch(1);
}

} // namespace nuvela

#include "moc_parent_journal_screen.cpp"
