/*
 * Fills a read-only list of coming events from the backend. The constructor builds a stack of four
 * pages and queues the first load(). load() writes m_loading, m_error and m_events, and render()
 * turns those three into the page shown, so state is changed first and render() called after it.
 * loadEnded follows the last render() of a load. load() is a coroutine, and a guarded pointer
 * tells it whether the screen still exists when the reply arrives.
 */
#include "screens/parent/services/parent_events_screen.h"
#include "screens/parent/home/parent_pages.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/parent/parent_tabs_rules.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using parent_pages::plain;

// One row of a card: a 16 px icon, then the text, which takes the spare width. The row belongs to
// `parent`, but the caller still has to add it to a layout.
QWidget *iconLine(const QString &icon, const QString &text, QWidget *parent, const QString &name)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto *glyph = new QLabel(line);
    glyph->setPixmap(appIcon(icon, QColor(AppTheme::kCounterAbsent)).pixmap(16, 16));
    row->addWidget(glyph);
    row->addWidget(plain(text, u"color: @counterAbsent; font-size: @fs(14);"_s, line, name), 1);
    return line;
}

} // namespace

ParentEventsScreen::ParentEventsScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"ParentEventsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new NuvelaAppBar(u"אירועי המעון"_s, this);
    bar->setColors(QColor::fromRgb(AppTheme::kMain), Qt::white);
    column->addWidget(bar);

    m_stack = new QStackedWidget(this);
    ScreenA11y::body(m_stack, u"אירועי המעון"_s);
    // The order of the addWidget calls fixes the page numbers: 0 spinner, 1 error, 2 empty, 3
    // list. render() selects 3 by number, so a page inserted before the list would shift it.
    m_stack->addWidget(parent_pages::spinnerPage(u"EventsSpinner"_s, u"טוען אירועים"_s));
    auto *errorHost = new QWidget;
    auto *errorLayout = new QVBoxLayout(errorHost);
    errorLayout->setContentsMargins(24, 24, 24, 24);
    m_errorLabel = plain(QString(), u"color: @text; font-size: @fs(15);"_s, errorHost, u"EventsError"_s);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(m_errorLabel, 1);
    m_stack->addWidget(errorHost);
    m_stack->addWidget(parent_pages::emptyPage({u"calendar"_s,
                                                AppTheme::kMuted,
                                                64,
                                                u"אין אירועים קרובים"_s,
                                                u"color: @secondaryText; font-size: @fs(16);"_s,
                                                u"EventsEmpty"_s,
                                                {},
                                                {}}));
    m_stack->addWidget(parent_pages::scrollPage(u"EventsPage"_s, u"@page"_s, &m_list));
    m_list->setContentsMargins(16, 16, 16, 96);
    m_list->setSpacing(12);
    column->addWidget(m_stack, 1);

    // Pulling down loads again; the error state has no retry.
    auto *refreshKey = new QShortcut(QKeySequence::Refresh, this);
    // The key works while the focus is inside this screen. With the default window-wide context,
    // two visible screens with the same key would make it ambiguous.
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] {
        if (!m_error)
            load();
    });
    render();
    // Waits for the event loop, so the creator can connect to loadEnded first; without a token
    // load() would end inside the constructor. With `this` as context, the call is dropped if the
    // screen is deleted before it.
    QTimer::singleShot(0, this, [this] { load(); });
}

QCoro::Task<> ParentEventsScreen::load()
{
    QPointer<ParentEventsScreen> self(this);
    m_loading = true;
    m_error.reset();
    render();
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token) {
        m_loading = false;
        m_error = u"לא מחובר למערכת"_s;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    try {
        // The milliseconds are read as local time, so the list starts at the local calendar day,
        // not the UTC one.
        const QString from = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).date().toString(u"yyyy-MM-dd"_s);
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QList<Event> events = parent_tabs::sortedEvents(co_await api->getEvents(*token, from));
        // If the screen was deleted during the await, no member may be touched and loadEnded is
        // not emitted.
        if (!self)
            co_return;
        m_events = events;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_error = friendlyErrorMessage(e);
    }
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

void ParentEventsScreen::render()
{
    if (list_parts::showLoadState(m_stack, m_loading, m_error, m_errorLabel, m_events.isEmpty()))
        return;
    m_stack->setCurrentIndex(3);
    QWidget *page = m_list->parentWidget();
    // The old cards go first, or each reload would add another set below them.
    page_parts::clearLayout(m_list);
    for (const Event &event : std::as_const(m_events)) {
        auto *card = new QFrame(page);
        card->setObjectName(u"EventCard"_s);
        // QLabel is a QFrame too, so the rule names the card; a bare QFrame rule would draw the
        // border around each text as well.
        AppTheme::setStyle(card,
                           u"QFrame#EventCard { background: @surface; border: 1px solid @border; "
                           u"border-radius: 14px; }"_s);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(6);
        column->addWidget(
            plain(event.title, u"font-size: @fs(18); font-weight: bold; color: @text;"_s, card, u"EventTitle"_s));
        column->addWidget(iconLine(u"calendar"_s, parent_tabs::eventWhenText(event), card, u"EventWhen"_s));
        // A missing and an empty value both drop the row, so no icon is left without text.
        if (event.location && !event.location->isEmpty())
            column->addWidget(iconLine(u"location"_s, *event.location, card, u"EventLocation"_s));
        if (event.description && !event.description->isEmpty())
            column->addWidget(
                plain(*event.description, u"font-size: @fs(14); color: @text;"_s, card, u"EventDescription"_s));
        m_list->addWidget(card);
    }
    // Takes up the spare height, so a few cards stay together at the top.
    m_list->addStretch(1);
}

} // namespace nuvela

#include "moc_parent_events_screen.cpp"
