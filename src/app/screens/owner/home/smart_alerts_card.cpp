/*
 * Keeps the backend's smart alerts in m_alerts and draws them as tiles, hiding the whole card
 * whenever there is nothing to draw. The constructor queues the first loadAlerts(); it and
 * dismiss() are coroutines that wait for the backend, change the state and call rebuild(), which
 * makes the widgets anew from that state. A tile's close button starts dismiss() with the tile's
 * id, so the tile stays until the backend has accepted. After the wait both coroutines check that
 * the card still exists before they touch a member.
 */
#include "screens/owner/home/smart_alerts_card.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/line_label.h"
#include "widgets/base/labels/wrapped_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A token for which the theme has no colour falls back to the main one, so a tile is not left
// uncoloured.
QColor alertTokenColor(const QString &token)
{
    return QColor::fromRgba(AppTheme::color(token).value_or(AppTheme::kMain));
}

// The colour's own alpha is dropped for the given one: red 10, green 20, blue 30 at 0.06 becomes
// "rgba(10, 20, 30, 0.06)".
QString shade(const QColor &c, double alpha)
{
    return u"rgba(%1, %2, %3, %4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// Gives `card`, hidden in the column its parent lays out, the width that
// column gives its rows. A card that shows on its own lays itself out at its
// size first: at the width it will stand at, rather than at the size it kept
// while it took no space (and again once the column has placed it).
void takeColumnWidth(QWidget *card)
{
    const QWidget *holder = card->parentWidget();
    const QLayout *column = holder ? holder->layout() : nullptr;
    // A card that no layout holds has no column width to take and keeps its size.
    if (!column || column->indexOf(card) < 0)
        return;
    // A column not yet laid out can report a width of 0, which must not be passed on. The height
    // stays as it is.
    if (const int width = column->contentsRect().width(); width > 0)
        card->resize(width, card->height());
}

} // namespace

SmartAlertsCard::SmartAlertsCard(AuthProvider *auth, QWidget *parent)
    : QFrame(parent),
      m_auth(auth),
      m_api(AppScope::apiFor(this))
{
    setObjectName(u"SmartAlertsCard"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // m_loading starts true, so this first call builds nothing and only hides the card.
    rebuild();
    // The card takes no space until it has alerts, so it cannot wait to be
    // drawn: it starts on the first turn of the event loop after it is made.
    QTimer::singleShot(0, this, [this] { loadAlerts(); });
}

SmartAlertsCard::~SmartAlertsCard() = default;

QCoro::Task<> SmartAlertsCard::loadAlerts()
{
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    // Without a token nothing is asked, the state stays as it was and loadFinished is not emitted.
    if (!token)
        co_return;
    // The card can be destroyed during the wait; this pointer then turns null, while `this` would
    // dangle.
    const QPointer<SmartAlertsCard> self(this);
    QList<smart_alerts::Alert> alerts;
    bool failed = false;
    try {
        // The reply is read inside the try as well, so an exception thrown while reading it counts
        // as a failed load.
        alerts = smart_alerts::alertsFromReply(co_await m_api->ownerGetSmartAlerts(*token));
    } catch (...) {
        // Only a local is set here: members may be touched once `self` has been checked.
        failed = true;
    }
    if (!self)
        co_return;
    m_loading = false;
    m_error = failed;
    // A failed reload also drops the alerts of an earlier successful one.
    m_alerts = failed ? QList<smart_alerts::Alert>() : std::move(alerts);
    rebuild();
    Q_EMIT loadFinished();
}

// The id is taken by value because the coroutine still needs it after the wait, when a caller's
// string may be gone.
QCoro::Task<> SmartAlertsCard::dismiss(QString id)
{
    const std::optional<QString> token = m_auth ? m_auth->token() : std::nullopt;
    if (!token)
        co_return;
    const QPointer<SmartAlertsCard> self(this);
    bool ok = true;
    try {
        co_await m_api->ownerDismissSmartAlert(*token, id);
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    if (ok) {
        // This filters the list as it stands after the wait, so a reload that ended meanwhile is
        // not undone.
        m_alerts = smart_alerts::withoutId(m_alerts, id);
        rebuild();
    }
    Q_EMIT dismissFinished(ok);
}

void SmartAlertsCard::rebuild()
{
    // The old content vanishes at once but is deleted by the event loop, since a rebuild may start
    // from one of its own buttons.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    if (m_loading || m_error || m_alerts.isEmpty()) {
        hide();
        return;
    }
    m_content = new QWidget(this);
    // The tiles' texts look alike: one sheet for all of them.
    AppTheme::setStyle(m_content,
                       u"#SmartAlertTitle { color: @text; font-size: @fs(14); font-weight: bold; }"
                       " #SmartAlertMessage { color: @secondaryText; font-size: @fs(13); }"_s);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppTheme::Space::s);
    auto *header = new QHBoxLayout;
    header->setSpacing(AppTheme::Space::s);
    auto *bell = new QLabel(m_content);
    bell->setPixmap(appIcon(u"notification"_s, QColor::fromRgba(AppTheme::kMain)).pixmap(22, 22));
    header->addWidget(bell);
    auto *title = new LineLabel(u"התראות חכמות"_s, m_content);
    title->setObjectName(u"SmartAlertsTitle"_s);
    AppTheme::setStyle(title, u"color: @text; font-size: @fs(16); font-weight: bold;"_s);
    header->addWidget(title, 1);
    column->addLayout(header);
    for (const smart_alerts::Alert &alert : std::as_const(m_alerts))
        column->addWidget(buildAlertTile(alert, m_content));
    m_column->addWidget(m_content);
    m_content->show();
    // While it took no space its column left it at the size it was made with.
    if (isHidden())
        takeColumnWidth(this);
    // Shown last, with content and width in place.
    show();
}

QWidget *SmartAlertsCard::buildAlertTile(const smart_alerts::Alert &alert, QWidget *parent)
{
    const smart_alerts::Look look = smart_alerts::lookForType(alert.type);
    const QColor color = alertTokenColor(look.colorToken);
    auto *tile = new QFrame(parent);
    tile->setObjectName(u"SmartAlertTile"_s);
    tile->setProperty("alertId", alert.id);
    tile->setProperty("colorToken", look.colorToken);
    tile->setProperty("iconKey", look.iconKey);
    // The selector limits the border and background to the tile; without it the labels inside
    // would inherit the rule.
    AppTheme::setStyle(tile,
                       u"#SmartAlertTile { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
                           shade(color, 0.06), shade(color, 0.35)));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(AppTheme::Space::m, AppTheme::Space::s, AppTheme::Space::s, AppTheme::Space::s);
    row->setSpacing(AppTheme::Space::m);

    auto *badge = new QLabel(tile);
    badge->setObjectName(u"SmartAlertIcon"_s);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(appIcon(look.iconKey, color).pixmap(20, 20));
    AppTheme::setStyle(badge, u"background: %1; border-radius: 10px;"_s.arg(shade(color, 0.15)));
    row->addWidget(badge, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xxs);
    auto *title = new WrappedLabel(alert.title, tile);
    // The sheet set in rebuild() selects by this name and by SmartAlertMessage, so both must match
    // it.
    title->setObjectName(u"SmartAlertTitle"_s);
    texts->addWidget(title);
    auto *message = new WrappedLabel(alert.message, tile);
    message->setObjectName(u"SmartAlertMessage"_s);
    texts->addWidget(message);
    row->addLayout(texts, 1);

    auto *close = new QToolButton(tile);
    close->setObjectName(u"SmartAlertDismiss"_s);
    close->setAutoRaise(true);
    close->setToolTip(u"סגור התראה"_s);
    close->setAccessibleName(u"סגור התראה"_s);
    close->setIcon(appIcon(u"close"_s, QColor::fromRgba(AppTheme::kSecondaryText)));
    // A copy, because `alert` refers into m_alerts, which a load or dismissal replaces.
    const QString id = alert.id;
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(close, &QToolButton::clicked, this, [this, id] { dismiss(id); });
    row->addWidget(close, 0, Qt::AlignTop);
    return tile;
}

} // namespace nuvela
