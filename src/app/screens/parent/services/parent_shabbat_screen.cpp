/*
 * Fetches the parent's ceremony entries and shows them as cards in a stack of four pages: 0 is the
 * spinner, 1 the error with its retry button, 2 the empty note and 3 the list. load() keeps its
 * outcome in m_loading, m_error and m_entries, and render() draws from these three alone, once
 * before the request and once after it. The list page is picked by its number, so the order in
 * which the constructor adds the pages must not change.
 */
#include "screens/parent/services/parent_shabbat_screen.h"
#include "screens/parent/home/parent_pages.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/parent/parent_tabs_rules.h"
#include "services/platform/url_launcher.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/friendly_error.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/list_parts.h"
#include "widgets/page/page_parts.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Writes a colour as style sheet text. The alpha inside argb is dropped and the parameter used in
// its place: 0xFF4CAF50 with 0.15 gives rgba(76, 175, 80, 0.15).
QString shabbatRgba(quint32 argb, double alpha = 1.0)
{
    const QColor c = QColor::fromRgba(argb);
    return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

using parent_pages::plain;

// One line of a card: the role, the name and a status chip. The name takes the spare width, which
// pushes the chip to the end of the row.
QWidget *roleRow(const QString &role, const QString &name, const QString &status, QWidget *parent,
                 const QString &objectName)
{
    auto *row = new QWidget(parent);
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plain(role + u": "_s, u"font-weight: 600; color: @text; font-size: @fs(14);"_s, row));
    layout->addWidget(plain(name, u"color: @text; font-size: @fs(14);"_s, row), 1);
    const parent_tabs::RotaStatusLook look = parent_tabs::rotaStatusLook(status);
    auto *chip = new QLabel(look.label, row);
    chip->setObjectName(u"ShabbatStatusChip"_s);
    // The chip uses one colour twice, at 15 percent for the background and in full for the text,
    // so a status needs just a single colour from rotaStatusLook().
    AppTheme::setStyle(chip,
                       u"background: %1; color: %2; border-radius: 8px; padding: 2px 8px; font-size: @fs(11); "
                       u"border: none;"_s.arg(shabbatRgba(look.colour, 0.15), shabbatRgba(look.colour)));
    layout->addWidget(chip);
    return row;
}

} // namespace

ParentShabbatScreen::ParentShabbatScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"ParentShabbatScreen"_s);
    setDirection(this, Direction::rightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new NuvelaAppBar(u"אבא ואמא של שבת"_s, this));

    m_stack = new QStackedWidget(this);
    ScreenA11y::body(m_stack, u"אבא ואמא של שבת"_s);
    // Page 0. The pages get their numbers from the order of these addWidget() calls.
    m_stack->addWidget(parent_pages::spinnerPage(u"ShabbatSpinner"_s, u"טוען לוח שבת"_s));

    auto *errorHost = new QWidget;
    auto *errorLayout = new QVBoxLayout(errorHost);
    errorLayout->addStretch(1);
    // Created empty and kept as a member, because render() passes it to showLoadState() together
    // with the error text.
    m_errorLabel = plain(QString(), u"color: @emergencyTab; font-size: @fs(15);"_s, errorHost, u"ShabbatError"_s);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(m_errorLabel);
    auto *retry = new QPushButton(u"נסה שוב"_s, errorHost);
    retry->setObjectName(u"ShabbatRetry"_s);
    AppTheme::setStyle(retry,
                       u"QPushButton { background: @main; color: white; border: none; border-radius: 10px; "
                       u"padding: 8px 20px; font-weight: bold; }"_s);
    connect(retry, &QPushButton::clicked, this, [this] { load(); });
    errorLayout->addWidget(retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);
    m_stack->addWidget(errorHost);

    m_stack->addWidget(parent_pages::emptyPage(
        {u"calendar"_s, AppTheme::kPlaceholderText, 64, u"אין טכסים מתוזמנים כרגע"_s,
         u"color: @placeholderText; font-size: @fs(16);"_s, u"ShabbatEmpty"_s, u"כשיגיע התור של ילדכם, תקבלו הודעה"_s,
         u"color: @placeholderText; font-size: @fs(13);"_s}));

    // Page 3. scrollPage() hands back the layout for the cards through m_list, which render()
    // empties and fills.
    m_stack->addWidget(parent_pages::scrollPage(u"ShabbatPage"_s, u"@page"_s, &m_list));
    m_list->setContentsMargins(16, 16, 16, 24);
    m_list->setSpacing(10);
    column->addWidget(m_stack, 1);

    // Pulling down the list loads again; the empty page cannot be pulled.
    auto *refreshKey = new QShortcut(QKeySequence::Refresh, this);
    // The key works while the focus is on this screen or something inside it, so other screens in
    // the same window do not trigger it.
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] {
        if (m_stack->currentIndex() == 3)
            load();
    });
    // m_loading starts as true, so this first call puts the screen into its loading state before
    // any request is made.
    render();
    // Waits for the event loop, which gives the creator time to connect to loadEnded.
    QTimer::singleShot(0, this, [this] { load(); });
}

// Callers drop the returned task, so the screen can be destroyed while the request is out. The
// guard is therefore checked after the wait on both paths before any member is written.
QCoro::Task<> ParentShabbatScreen::load()
{
    QPointer<ParentShabbatScreen> self(this);
    // A copy, so the request keeps its token even if the session changes while it runs.
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token)
        co_return;
    m_loading = true;
    // Clears the last error before drawing, so a retry does not leave the old message on screen.
    m_error.reset();
    render();
    try {
        const std::shared_ptr<ApiService> api = AppScope::apiFor(this);
        const QJsonObject reply = co_await api->parentGetShabbatSchedule(*token);
        // Collected in a local list first. If the request throws, m_entries keeps the rows of the
        // last successful load.
        QList<ShabbatSchedule> entries;
        for (const QJsonValue &value : reply.value(u"schedule"_s).toArray()) {
            // Items that are not JSON objects are passed over, so one odd item does not cost the
            // others. A missing or non-array schedule reads as an empty array and gives no
            // entries.
            if (value.isObject())
                entries.append(ShabbatSchedule::fromJson(value.toObject()));
        }
        if (!self)
            co_return;
        m_entries = entries;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_error = friendlyErrorMessage(e);
    }
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

// Rebuilds the list page from m_entries each time it gets that far. When showLoadState() returns
// true, the function stops and leaves the cards as they are.
void ParentShabbatScreen::render()
{
    if (list_parts::showLoadState(m_stack, m_loading, m_error, m_errorLabel, m_entries.isEmpty()))
        return;
    m_stack->setCurrentIndex(3);
    QWidget *page = m_list->parentWidget();
    // The old cards and the closing stretch have to go first, or every load would add its cards
    // below the previous ones.
    page_parts::clearLayout(m_list);
    for (const ShabbatSchedule &entry : std::as_const(m_entries)) {
        const bool completed = parent_tabs::isCompletedEntry(entry);
        auto *card = new QFrame(page);
        card->setObjectName(u"ShabbatCard"_s);
        // Puts the state on the widget itself, where it can be read back by name without going
        // through the entries.
        card->setProperty("completed", completed);
        AppTheme::setStyle(card,
                           u"QFrame#ShabbatCard { background: @surface; border: 1px solid @border; "
                           u"border-radius: 14px; }"_s);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(8);
        auto *top = new QHBoxLayout;
        auto *icon = new QLabel(card);
        icon->setObjectName(completed ? u"ShabbatDoneIcon"_s : u"ShabbatCalendarIcon"_s);
        icon->setPixmap(completed ? appIcon(u"tick_circle"_s, QColor::fromRgb(AppTheme::kSuccessGreen)).pixmap(20, 20)
                                  : appIcon(u"calendar"_s, QColor::fromRgb(AppTheme::kMain)).pixmap(20, 20));
        top->addWidget(icon);
        top->addWidget(plain(parent_tabs::ceremonyDateText(entry.ceremonyDate),
                             u"font-size: @fs(15); font-weight: bold; color: @text;"_s, card, u"ShabbatDate"_s),
                       1);
        // Both a missing and an empty class name leave the label out, so no blank item takes up
        // room in the top row.
        if (entry.className && !entry.className->isEmpty())
            top->addWidget(
                plain(*entry.className, u"font-size: @fs(12); color: @greyText;"_s, card, u"ShabbatClass"_s));
        column->addLayout(top);
        // Each role row depends on its own name, so an entry with just one child gets one row.
        if (entry.boyName)
            column->addWidget(roleRow(u"אבא של שבת"_s, *entry.boyName, entry.boyStatus, card, u"ShabbatBoyRow"_s));
        if (entry.girlName)
            column->addWidget(roleRow(u"אמא של שבת"_s, *entry.girlName, entry.girlStatus, card, u"ShabbatGirlRow"_s));
        if (completed) {
            auto *buttons = new QHBoxLayout;
            // Placed before the buttons, so they gather at the end of the row.
            buttons->addStretch(1);
            // Adds one certificate button, or nothing when the address is missing or empty. A
            // completed entry can thus have two buttons, one or none.
            const auto certificate = [this, card, buttons](const QString &text, const std::optional<QString> &address,
                                                           const QString &name) {
                if (!address || address->isEmpty())
                    return;
                auto *button = new QPushButton(appIcon(u"document"_s, QColor::fromRgb(AppTheme::kMain)), text, card);
                button->setObjectName(name);
                button->setCursor(Qt::PointingHandCursor);
                AppTheme::setStyle(button,
                                   u"QPushButton { background: transparent; color: @main; border: none; "
                                   u"font-weight: bold; padding: 4px 8px; }"_s);
                // The click comes long after this call, and address refers into m_entries, which
                // the next load replaces, so the handler keeps a copy.
                const std::optional<QString> text2 = address;
                connect(button, &QPushButton::clicked, this, [text2] {
                    // Only web addresses open; anything else does nothing, like an address that does not parse.
                    if (const std::optional<QUrl> url = parent_tabs::certificateAddress(text2))
                        UrlLauncher::instance().open(*url);
                });
                buttons->addWidget(button);
            };
            certificate(u"תעודה (בן)"_s, entry.certificateBoyUrl, u"ShabbatBoyCertificate"_s);
            certificate(u"תעודה (בת)"_s, entry.certificateGirlUrl, u"ShabbatGirlCertificate"_s);
            column->addLayout(buttons);
        }
        m_list->addWidget(card);
    }
    // Keeps a short list at the top of the page instead of spreading the cards over its height.
    m_list->addStretch(1);
}

} // namespace nuvela

#include "moc_parent_shabbat_screen.cpp"
