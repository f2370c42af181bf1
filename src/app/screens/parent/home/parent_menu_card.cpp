/*
 * Fetches the menu of the current day for the signed-in parent and draws it as a column of rows in
 * a rounded frame. The constructor builds a two-page stack, spinner and list, then starts load(),
 * which stores the reply in m_menus and passes on to render(). A timer runs beside the request and
 * may end the spinner first; render() then runs a second time when the reply arrives. What is
 * shown depends on m_loading and m_menus alone, so render() can be repeated freely.
 */
#include "screens/parent/home/parent_menu_card.h"
#include "screens/parent/home/parent_pages.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/labels/wrapped_label.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/icons/layout_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace nuvela {

namespace {

// Row keys are not all icon names: "lamp" becomes the "restaurant" icon, and a key outside the
// three tested here gets the moon.
QString iconFor(const QString &key)
{
    if (key == u"coffee"_s)
        return u"coffee"_s;
    if (key == u"sun"_s)
        return u"sun"_s;
    if (key == u"lamp"_s)
        return u"restaurant"_s;
    return u"moon"_s;
}

QWidget *menuRow(const parent_day::MenuRow &row, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(u"ParentMenuRow"_s);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::m, AppTheme::Space::s);
    layout->setSpacing(AppTheme::Space::m);
    auto *tile = new QLabel(line);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    AppTheme::setStyle(tile, u"background: @pendingTint; border-radius: 10px;"_s);
    tile->setPixmap(appIcon(iconFor(row.iconKey), QColor::fromRgb(AppTheme::kPendingAmber)).pixmap(22, 22));
    layout->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *label = new LineLabel(row.label, line);
    label->setObjectName(u"ParentMenuRowLabel"_s);
    AppTheme::setStyle(label, u"color: @text; font-weight: bold; font-size: @fs(14);"_s);
    auto *description = new WrappedLabel(row.description, line);
    description->setObjectName(u"ParentMenuRowDescription"_s);
    AppTheme::setStyle(description, u"color: @secondaryText; font-size: @fs(13);"_s);
    texts->addWidget(label);
    texts->addWidget(description);
    // The stretch of 1 gives the texts the spare width, so the tile and the time keep to the row's
    // two ends.
    layout->addLayout(texts, 1);
    auto *time = new LineLabel(row.time, line);
    time->setObjectName(u"ParentMenuRowTime"_s);
    AppTheme::setStyle(time, u"color: @muted; font-size: @fs(13);"_s);
    layout->addWidget(time);
    return line;
}

} // namespace

ParentMenuCard::ParentMenuCard(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"ParentMenuCard"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame(this);
    card->setObjectName(u"ParentMenuCardFrame"_s);
    AppTheme::setStyle(card, u"QFrame#ParentMenuCardFrame { background: @surface; border-radius: 16px; }"_s);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, AppTheme::Space::xs, 0, AppTheme::Space::xs);
    m_stack = new QStackedWidget(card);
    // Added first, so it is page 0, and the list host below is page 1. render() picks the page by
    // these numbers.
    m_stack->addWidget(parent_pages::spinnerPage(u"ParentMenuSpinner"_s));
    auto *listHost = new QWidget;
    m_list = new QVBoxLayout(listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    m_stack->addWidget(listHost);
    cardLayout->addWidget(m_stack);
    outer->addWidget(card);
    m_spinnerTimer = Clock::instance().createTimer(this);
    // Ends the spinner without cancelling the request: the rows are drawn from m_menus as it
    // stands, still empty, and load() draws them again once the reply is in.
    connect(m_spinnerTimer, &ClockTimer::timeout, this, [this] {
        if (!m_loading)
            return;
        m_loading = false;
        render();
    });
    // Both calls need the stack, the list and the timer made above. Without a token load() runs to
    // its end right here, before the card's maker can connect to loadEnded(), so isLoading() is
    // what tells it then.
    render();
    load();
}

QCoro::Task<> ParentMenuCard::load()
{
    // The card can be destroyed while the reply is awaited; after the co_await this pointer is
    // tested before a member is touched.
    QPointer<ParentMenuCard> self(this);
    m_spinnerTimer->stop();
    m_spinnerTimer->start(20s, false);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token || token->isEmpty()) {
        m_loading = false;
        m_spinnerTimer->stop();
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    const QString today = Clock::instance().now().date().toString(u"yyyy-MM-dd"_s);
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        QList<QJsonObject> menus = co_await api->getMenus(*token, today);
        if (!self)
            co_return;
        m_menus = std::move(menus);
    } catch (...) {
        // A failed request leaves m_menus unchanged and takes the same ending as a reply,
        // loadEnded() included.
        if (!self)
            co_return;
    }
    m_loading = false;
    m_spinnerTimer->stop();
    render();
    Q_EMIT loadEnded();
}

void ParentMenuCard::render()
{
    m_stack->setCurrentIndex(m_loading ? 0 : 1);
    if (m_loading)
        return;
    // takeAt() hands the item over to the caller, so the item and its widget are both disposed of
    // here.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_rows = parent_day::menuRows(m_menus);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        // Dividers go between rows, not around them: four rows take three dividers, seven widgets
        // in all.
        if (i > 0) {
            auto *divider = new QFrame(m_list->parentWidget());
            divider->setFixedHeight(1);
            AppTheme::setStyle(divider, u"background: @divider; border: none;"_s);
            m_list->addWidget(divider);
        }
        m_list->addWidget(menuRow(m_rows.at(i), m_list->parentWidget()));
    }
}

} // namespace nuvela

#include "moc_parent_menu_card.cpp"
