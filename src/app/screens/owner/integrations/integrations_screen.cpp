/*
 * Lists outside services as cards in titled sections, with a connected mark or a button on the
 * card. A change in the cloud or owner provider makes rebuild() drop all the cards and lay them
 * out again from the present state. loadStatuses() fetches the Gmail status behind a spinner and
 * stores it for the next rebuild. connectGmail() signs in at Google, passes the code to the
 * backend and, if that succeeds, loads the statuses again. Both are coroutines that may outlive
 * the screen, so they test for it after their waits.
 */
#include "screens/owner/integrations/integrations_screen.h"

#include "models/user_type.h"
#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "providers/cloud_provider.h"
#include "providers/owner_provider.h"
#include "screens/common/cloud/cloud_parts.h"
#include "screens/common/cloud/cloud_settings_screen.h"
#include "screens/owner/owner_screens.h"
#include "services/api_service.h"
#include "services/integrations/google_oauth_service.h"
#include "services/platform/url_launcher.h"
#include "services/shell/ui_bridge.h"
#include "services/shell/web_dashboard_link.h"
#include "theme/direction.h"
#include "theme/theme.h"
#include "utils/errors.h"
#include "utils/friendly_error.h"
#include "utils/reply_members.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

// Empty holders leave all three to be filled from the current scope by the other constructor.
IntegrationsScreen::IntegrationsScreen(QWidget *parent) : IntegrationsScreen(Holders{}, parent) { }

IntegrationsScreen::IntegrationsScreen(Holders holders, QWidget *parent) : QWidget(parent)
{
    // Only the gaps are filled, so a holder passed in wins over the scope's. Without a scope a
    // missing one stays null, which is why the three are tested before anything is called on them.
    if (AppScope *scope = AppScope::current()) {
        if (!holders.auth)
            holders.auth = scope->auth();
        if (!holders.owner)
            holders.owner = scope->owner();
        if (!holders.cloud)
            holders.cloud = scope->cloud();
    }
    m_auth = holders.auth;
    m_owner = holders.owner;
    m_cloud = holders.cloud;
    setObjectName(u"IntegrationsScreen"_s);
    setDirection(this, Direction::rightToLeft);
    ScreenA11y::body(this, u"חיבורים ואינטגרציות"_s);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_bar = new NuvelaAppBar(u"🔗 חיבורים ואינטגרציות"_s, this);
    m_bar->addRefreshAction(u"IntegrationsRefresh"_s, u"רענון"_s, [this] { loadStatuses(); });
    page->addWidget(m_bar);

    auto *ring = new ProgressRing(32, 3, this);
    ring->setColor(QColor::fromRgb(AppTheme::kMain));
    m_spinner = new QWidget(this);
    m_spinner->setObjectName(u"IntegrationsLoading"_s);
    auto *spinColumn = new QVBoxLayout(m_spinner);
    spinColumn->addWidget(ScreenA11y::loading(ring, u"טוען חיבורים"_s), 0, Qt::AlignCenter);
    page->addWidget(m_spinner, 1);

    // The spinner and the list both lie in the page's layout with the same stretch; rebuild()
    // shows one and hides the other.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"IntegrationsList"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAccessibleName(u"חיבורים ואינטגרציות"_s);
    m_list = scroll;
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(holder);
    // Past this width the content stops growing, and the layout around it keeps it in the middle
    // of a wide window.
    m_content->setMaximumWidth(760);
    centre->addWidget(m_content);
    m_column = new QVBoxLayout(m_content);
    // The cards keep their height; the list scrolls instead.
    m_column->setSizeConstraint(QLayout::SetMinimumSize);
    m_column->setContentsMargins(16, 12, 16, 24);
    m_column->setSpacing(10);
    scroll->setWidget(holder);
    page->addWidget(scroll, 1);

    // These signals may arrive while loadStatuses() is still waiting. The rebuild then keeps the
    // spinner up, because it goes by m_loading.
    if (m_cloud)
        connect(m_cloud, &CloudProvider::changed, this, &IntegrationsScreen::rebuild);
    if (m_owner)
        connect(m_owner, &OwnerProvider::changed, this, &IntegrationsScreen::rebuild);
    // Both calls use m_spinner, m_list, m_content and m_column, so they have to stay behind the
    // lines that create them.
    rebuild();
    loadStatuses();
}

// Returns null for a name that has no card. The pointer is good only until the next rebuild(),
// which deletes the cards, so it should be looked up afresh and not kept.
QFrame *IntegrationsScreen::card(const QString &name) const
{
    return m_cards.value(name, nullptr);
}

QStringList IntegrationsScreen::sectionTitles() const
{
    return m_sections;
}

// Without an owner holder nothing is fetched, and the status is made from an empty reply.
// statusesLoaded() comes in that case too, after the cards are rebuilt.
QCoro::Task<> IntegrationsScreen::loadStatuses()
{
    const QPointer<IntegrationsScreen> self(this);
    m_loading = true;
    rebuild();
    std::optional<QJsonObject> reply;
    if (m_owner) {
        const QPointer<OwnerProvider> owner(m_owner);
        reply = co_await owner->fetchGmailStatus();
    }
    // The screen may have been closed during the fetch, so no member may be touched before this
    // test.
    if (!self)
        co_return;
    m_loading = false;
    // The status is replaced as a whole, even when there is no reply, so nothing of the former one
    // lingers on the card.
    m_gmail = GmailStatus::fromReply(reply);
    rebuild();
    Q_EMIT statusesLoaded();
}

// Without a token it ends at once and gmailConnectFinished() isn't emitted. Cancelling, a missing
// code, a refusal by the backend, an error and a success all lead to that signal, as long as the
// screen still exists.
QCoro::Task<> IntegrationsScreen::connectGmail()
{
    const QPointer<IntegrationsScreen> self(this);
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token)
        co_return;
    // The client is fetched before the sign-in, while this is sure to be valid. The shared pointer
    // then keeps it alive through the waits below.
    const std::shared_ptr<ApiService> client = AppScope::apiFor(this);
    ApiService &api = *client;
    QString accountEmail;
    QString code;
    try {
        const std::optional<GoogleOAuthResult> account = co_await GoogleOAuthService::instance().signIn();
        if (!self)
            co_return;
        if (account) {
            accountEmail = account->email;
            code = account->serverAuthCode.value_or(QString());
        }
        if (!account) {
            // Cancelled: nothing is sent, nothing said.
        } else if (code.isEmpty()) {
            UiBridge::snack(u"לא התקבל קוד הרשאה מגוגל"_s, SnackKind::failure);
        } else {
            const QJsonObject reply = co_await api.ownerGmailExchangeAppCode(*token, code);
            if (!self)
                co_return;
            if (reply.value(u"success"_s).toBool()) {
                // The address in the reply comes first; that of the signed-in account stands in
                // when the reply has none.
                QString email = replyText(reply, u"email"_s).value_or(QString());
                if (email.isEmpty())
                    email = accountEmail;
                UiBridge::snack(u"Gmail חובר בהצלחה: "_s + email, SnackKind::success);
                // The card isn't marked as connected here: the status is read back from the
                // backend, and that load rebuilds the cards. Waiting for it holds
                // gmailConnectFinished() back until the new status is in.
                co_await loadStatuses();
            } else {
                const QString message = replyText(reply, u"message"_s).value_or(QString());
                UiBridge::snack(message.isEmpty() ? u"שגיאה בחיבור Gmail"_s : message, SnackKind::failure);
            }
        }
    } catch (const std::exception &error) {
        // The failure may come in after the screen was closed, and then no message is shown.
        if (!self)
            co_return;
        UiBridge::snack(u"שגיאה בחיבור Gmail: "_s + friendlyErrorMessage(error), SnackKind::failure);
    }
    // Tested once more, because the screen may also have gone while loadStatuses() was waiting.
    if (self)
        Q_EMIT gmailConnectFinished();
}

// Also records the title, which gives sectionTitles() its order. rebuild() empties that list
// first, or the titles would double with each pass.
QWidget *IntegrationsScreen::sectionHeader(const QString &title, QWidget *parent)
{
    auto *label = new QLabel(title, parent);
    label->setObjectName(u"IntegrationsSection"_s);
    AppTheme::setStyle(label, u"color: @text; font-size: @fs(16); font-weight: bold; padding-top: 10px;"_s);
    m_sections.append(title);
    return label;
}

// A connected card gets the chip, and an unconnected one gets a button unless it is read-only. The
// card is stored under its name, so names must differ: a second card with the same name would take
// the first one's place in card().
QFrame *IntegrationsScreen::buildIntegrationCard(const CardSpec &spec, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(u"IntegrationCard"_s);
    card->setProperty("integration", spec.name);
    card->setProperty("connected", spec.connected);
    card->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(card,
                       spec.connected ? u"#IntegrationCard { background: @successTint;"
                                        u" border: 1px solid @successDeep; border-radius: 12px; }"_s
                                      : u"#IntegrationCard { background: @surface;"
                                        u" border: 1px solid @border; border-radius: 12px; }"_s);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    row->addWidget(cloud_parts::letterBadge(spec.letter, spec.colour, spec.gradient, 40, card), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Latin names still stand at the right of the card.
    auto *name = new QLabel(QChar(0x200F) + spec.name, card);
    name->setObjectName(u"IntegrationName"_s);
    name->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    AppTheme::setStyle(name, u"font-weight: 600; font-size: @fs(15); background: transparent;"_s);
    texts->addWidget(name);
    if (!spec.subtitle.isEmpty()) {
        // 0x200F is the right-to-left mark, put before the name above as well. Without it a text
        // that opens with Latin letters or a number, such as "15GB", would be laid out from the
        // left.
        auto *subtitle = new QLabel(QChar(0x200F) + spec.subtitle, card);
        subtitle->setObjectName(u"IntegrationSubtitle"_s);
        subtitle->setWordWrap(true);
        subtitle->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        AppTheme::setStyle(subtitle, u"color: @secondaryText; font-size: @fs(13); background: transparent;"_s);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    if (spec.connected) {
        row->addWidget(cloud_parts::connectedChip(card), 0, Qt::AlignVCenter);
    } else if (!spec.readOnly) {
        auto *button = new CloudConnectButton(spec.colour, card);
        button->setObjectName(u"IntegrationConnect"_s);
        button->setAccessibleName(u"חבר "_s + spec.name);
        // A spec may come without a handler; its button is then drawn but does nothing.
        if (spec.onConnect)
            connect(button, &QPushButton::clicked, this, spec.onConnect);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    m_cards.insert(spec.name, card);
    return card;
}

// Cloud cards don't connect on the spot: the button of each one opens the cloud settings, where
// the link is made.
QFrame *IntegrationsScreen::buildCloudCard(quint32 colour, const QString &letter, const QString &name, bool connected,
                                           const QString &subtitle, QWidget *parent)
{
    CardSpec spec;
    spec.colour = colour;
    spec.letter = letter;
    spec.name = name;
    spec.connected = connected;
    spec.subtitle = subtitle;
    spec.onConnect = [this] { openCloudSettings(); };
    return buildIntegrationCard(spec, parent);
}

void IntegrationsScreen::rebuild()
{
    m_spinner->setVisible(m_loading);
    m_list->setVisible(!m_loading);
    // takeAt() hands the item over, so it must be deleted here. The widget goes by deleteLater(),
    // which waits for the event loop, so that a button isn't destroyed while its own click is
    // being handled. The stretch at the end has no widget, hence the test.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Both still describe the cards just removed, so they are emptied before the new ones are
    // entered.
    m_cards.clear();
    m_sections.clear();
    QWidget *parent = m_content;
    const auto linked = [this](const QString &key) { return m_cloud && m_cloud->isProviderConnected(key); };

    m_column->addWidget(sectionHeader(u"☁️ אחסון ענן"_s, parent));
    for (const CloudProviderInfo &provider : cloud_providers::table()) {
        static const QHash<QString, QPair<QString, QString>> kFree{
            {u"google_drive"_s, {u"G"_s, u"15GB חינם"_s}},
            {u"dropbox"_s, {u"D"_s, u"2GB חינם"_s}},
            {u"onedrive"_s, {u"O"_s, u"5GB חינם"_s}},
        };
        // A provider that isn't in the table gets a pair of empty strings, so its card has no
        // letter and no subtitle line.
        const auto entry = kFree.value(provider.key);
        m_column->addWidget(
            buildCloudCard(provider.accent, entry.first, provider.name, linked(provider.key), entry.second, parent));
    }
    auto *manage = new QPushButton(u"ניהול חיבורי ענן"_s, parent);
    manage->setObjectName(u"IntegrationsManageCloud"_s);
    manage->setIcon(appIcon(u"cloud"_s, QColor::fromRgb(AppTheme::kMainDeep)));
    manage->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyle(manage,
                       u"QPushButton { background: transparent; color: @mainDeep; border: 1px solid @main;"
                       u" border-radius: 12px; padding: 10px; font-weight: 600; }"_s);
    connect(manage, &QPushButton::clicked, this, &IntegrationsScreen::openCloudSettings);
    m_column->addWidget(manage);

    m_column->addWidget(sectionHeader(u"📧 מייל והודעות"_s, parent));
    {
        CardSpec gmail;
        gmail.colour = 0xFFEA4335;
        gmail.letter = u"G"_s;
        gmail.name = u"Gmail"_s;
        gmail.gradient = {0xFFEA4335, 0xFFFBBC05};
        gmail.connected = m_gmail.connected;
        // The address is shown only when Gmail is connected and the address is known; otherwise
        // the general text stands, also on a connected card without an address.
        gmail.subtitle = m_gmail.connected && m_gmail.email ? *m_gmail.email : u"סנכרון מסמכים וחשבוניות"_s;
        gmail.onConnect = [this] { connectGmail(); };
        m_column->addWidget(buildIntegrationCard(gmail, parent));
    }
    // The braces follow the order of CardSpec: colour, letter, name, connected, subtitle,
    // gradient, read-only, handler. This card and the next have their state written in, so no
    // status is asked for.
    m_column->addWidget(buildIntegrationCard(
        {0xFF25D366, u"W"_s, u"WhatsApp"_s, true, u"Inforu — הודעות להורים ולצוות"_s, {}, true, {}}, parent));
    m_column->addWidget(
        buildIntegrationCard({0xFF5C6BC0, u"S"_s, u"SMS"_s, true, u"Inforu — OTP ותזכורות"_s, {}, true, {}}, parent));

    m_column->addWidget(sectionHeader(u"🔔 התראות ולוח שנה"_s, parent));
    m_column->addWidget(buildIntegrationCard(
        {0xFFFFA000, u"F"_s, u"Firebase Push"_s, true, u"התראות בזמן אמת"_s, {0xFFFFCA28, 0xFFF57C00}, true, {}},
        parent));
    m_column->addWidget(buildIntegrationCard({0xFF4285F4,
                                              u"C"_s,
                                              u"Google Calendar"_s,
                                              false,
                                              u"סנכרון אירועי מעון"_s,
                                              {0xFF4285F4, 0xFF34A853},
                                              false,
                                              [this] { openPage(u"/he/events/"_s); }},
                                             parent));

    m_column->addWidget(sectionHeader(u"💳 תשלומים וסליקה"_s, parent));
    const std::optional<QString> provider =
        m_owner && m_owner->settings() ? m_owner->settings()->defaultPaymentProvider : std::nullopt;
    // A missing holder, missing settings, an unset provider and an empty name all count as not
    // connected, and the card then offers its button.
    const bool clearing = provider && !provider->isEmpty();
    m_column->addWidget(
        buildIntegrationCard({0xFF6A1B9A,
                              u"C"_s,
                              u"CardCom"_s,
                              clearing,
                              clearing ? u"סליקת אשראי — מחובר"_s : u"סליקת אשראי"_s,
                              {},
                              false,
                              [this] {
                                  // The provider is chosen in the settings' payment section.
                                  if (Navigator *navigator = Navigator::of(this))
                                      navigator->push(owner_screens::create(u"OwnerSettingsScreen"_s, u"הגדרות מעון"_s),
                                                      RouteSettings(u"OwnerSettingsScreen"_s));
                              }},
                             parent));

    // The role is read at each rebuild, but a change in m_auth doesn't start one by itself.
    if (m_auth && m_auth->userType() == UserType::supportAdmin) {
        m_column->addWidget(sectionHeader(u"🎥 וידאו"_s, parent));
        m_column->addWidget(buildIntegrationCard({0xFF2D8CFF,
                                                  u"Z"_s,
                                                  u"Zoom"_s,
                                                  false,
                                                  u"אירועים והדרכות"_s,
                                                  {},
                                                  false,
                                                  [this] { openPage(u"/he/wpcal/"_s); }},
                                                 parent));
    }
    m_column->addStretch(1);
}

// The settings get this screen's cloud holder, so a link made there reaches the cards through its
// changed() signal. Without a navigator the click has no effect.
void IntegrationsScreen::openCloudSettings()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new CloudSettingsScreen(m_cloud), RouteSettings(u"CloudSettingsScreen"_s));
}

// open() is tried only if canOpen() agrees, and a refusal by either one brings the same message.
void IntegrationsScreen::openPage(const QString &path)
{
    const QUrl url = webSitePage(path);
    UrlLauncher &launcher = UrlLauncher::instance();
    if (!(launcher.canOpen(url) && launcher.open(url)))
        UiBridge::snack(u"לא ניתן לפתוח את הקישור"_s, SnackKind::info);
}

} // namespace nuvela

#include "moc_integrations_screen.cpp"
