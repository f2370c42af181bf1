/*
 * Shows the users who are locked out and releases one on request. load() asks the backend for the
 * list, and render() turns m_loading, m_error and m_lockouts into one of four stack pages,
 * building a card per lock. A card's button starts unlock(), which asks for confirmation, sends
 * the release and then runs load() again. Both are coroutines that can outlive the widget, so they
 * hold a QPointer to it and test it after a wait before touching members.
 */
#include "screens/owner/security/owner_lockouts_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/attendance/biometric_admin_rules.h"
#include "services/shell/ui_bridge.h"
#include "theme/theme.h"
#include "utils/clock.h"
#include "utils/json_readers.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/confirm_dialog.h"
#include "widgets/frame/navigator.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/biometric_views.h"
#include "widgets/page/page_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Must follow the order of the addWidget() calls in the constructor, because render() picks a page
// by these indexes.
enum LockoutsPage { kLockoutsLoadingPage, kLockoutsErrorPage, kLockoutsEmptyPage, kLockoutsListPage };
const QString kLockoutsTitle = u"משתמשים נעולים"_s;
constexpr int kLockoutsListWidth = 720;

} // namespace

OwnerLockoutsScreen::OwnerLockoutsScreen(AuthProvider *auth, QWidget *parent)
    : QWidget(parent),
      m_auth(auth),
      m_api(AppScope::apiFor(this))
{
    setObjectName(u"OwnerLockoutsScreen"_s);
    QVBoxLayout *outer = page_parts::pageColumn(this, kLockoutsTitle);
    outer->addWidget(new NuvelaAppBar(kLockoutsTitle, this));

    m_body = new QStackedWidget(this);
    m_body->addWidget(page_parts::loadingView(kLockoutsTitle));

    QVBoxLayout *errorColumn = nullptr;
    QWidget *errorPage = biometric_views::markedState(u"LockoutsError"_s, u"error"_s, QColor::fromRgb(AppTheme::kMuted),
                                                      QString(), QString(), &errorColumn);
    m_errorText = new QLabel(errorPage);
    m_errorText->setObjectName(u"LockoutsErrorText"_s);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    AppTheme::setStyle(m_errorText, u"color: @secondaryText; font-size: @fs(15);"_s);
    errorColumn->addWidget(m_errorText);
    auto *retry = new QPushButton(u"נסו שוב"_s, errorPage);
    retry->setObjectName(u"LockoutsRetry"_s);
    retry->setProperty("buttonStyle", u"text"_s);
    // The returned task is dropped and the coroutine runs on by itself, which is why load() deals
    // with a failed request on its own.
    connect(retry, &QPushButton::clicked, this, [this] { load(); });
    errorColumn->addWidget(retry, 0, Qt::AlignCenter);
    errorColumn->addStretch();
    m_body->addWidget(errorPage);

    m_body->addWidget(biometric_views::markedState(u"LockoutsEmpty"_s, u"tick_circle"_s,
                                                   QColor::fromRgb(AppTheme::kSuccessGreen), u"אין משתמשים נעולים"_s,
                                                   u"כל המשתמשים יכולים להתחבר"_s));
    // Fills m_list, which render() clears on entry, so it has to be done before the render() call
    // below.
    m_body->addWidget(page_parts::scrollingList(u"LockoutsList"_s, kLockoutsListWidth, &m_list));
    m_list->setSpacing(8);
    outer->addWidget(m_body, 1);

    page_parts::onRefreshKey(this, [this] { load(); });
    render();
    // Started from the event loop rather than here: without a token load() ends without waiting,
    // and loadEnded would be emitted before a caller could connect to it.
    QTimer::singleShot(0, this, [this] { load(); });
}

OwnerLockoutsScreen::~OwnerLockoutsScreen() = default;

AuthProvider *OwnerLockoutsScreen::auth() const
{
    // m_auth is a QPointer and turns null when its provider is destroyed; the lookup then falls
    // back to the scope. The result can still be null, which load() and unlock() check.
    if (m_auth)
        return m_auth;
    AppScope *scope = AppScope::of(this);
    return scope ? scope->auth() : nullptr;
}

QList<QWidget *> OwnerLockoutsScreen::rows() const
{
    QList<QWidget *> out;
    // isHidden() looks at the card's own flag, not at whether it is on screen, so a card counts
    // even while the screen itself is not shown.
    for (QWidget *row : m_body->findChildren<QWidget *>(u"LockoutRow"_s))
        if (!row->isHidden())
            out.append(row);
    return out;
}

QCoro::Task<> OwnerLockoutsScreen::load()
{
    const QPointer<OwnerLockoutsScreen> self(this);
    const AuthProvider *a = auth();
    if (!a || !a->token() || a->token()->isEmpty()) {
        m_loading = false;
        m_error = u"לא מחובר"_s;
        render();
        Q_EMIT loadEnded();
        co_return;
    }
    const QString token = *a->token();
    m_loading = true;
    m_error.reset();
    render();
    // Stays empty when the request throws, and that is what selects the error text after the wait.
    // The former m_lockouts is kept then, but render() tests m_error first.
    std::optional<QList<QJsonObject>> lockouts;
    try {
        lockouts = co_await m_api->ownerLockoutsList(token);
    } catch (...) {
    }
    if (!self)
        co_return;
    if (lockouts)
        m_lockouts = std::move(*lockouts);
    else
        m_error = u"שגיאה בטעינת הרשימה"_s;
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

// Takes the lock by value, since the list it came from can be replaced during the waits. Leaving
// before the request, for want of a token, a navigator or a yes, emits no unlockEnded.
QCoro::Task<> OwnerLockoutsScreen::unlock(QJsonObject lockout)
{
    const QPointer<OwnerLockoutsScreen> self(this);
    const AuthProvider *a = auth();
    if (!a || !a->token() || a->token()->isEmpty())
        co_return;
    const QString token = *a->token();
    const QString name = biometric_admin::lockoutName(lockout);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant answer = co_await navigator->push(
        new ConfirmDialog(u"שחרור משתמש"_s, u"לשחרר את "_s + name + u"? המשתמש יוכל להתחבר מיד."_s, u"ביטול"_s,
                          u"שחרר"_s, false),
        RouteSettings::popup(u"/owner/lockouts/unlock_confirm"_s));
    // A dialog closed without an answer gives an invalid QVariant, which toBool() reads as false.
    if (!self || !answer.toBool())
        co_return;
    bool released = false;
    try {
        const std::optional<qint64> id = safeInt(lockout.value(u"id"_s));
        // The id must be a JSON number: 12 is sent, while the string "12" throws and ends in the
        // failure message, whatever safeInt() makes of it.
        if (!id || !lockout.value(u"id"_s).isDouble())
            throw AppException(u"מזהה הנעילה אינו תקין"_s);
        co_await m_api->ownerLockoutUnlock(token, *id);
        if (!self)
            co_return;
        // Set before the reload, so the message reports the release and not how the reload went.
        released = true;
        // The list as it is now; a failed reload shows its own error.
        co_await load();
    } catch (...) {
    }
    if (!self)
        co_return;
    if (released)
        UiBridge::snack(name + u" שוחרר/ה"_s, SnackKind::success);
    else
        UiBridge::snack(u"השחרור נכשל, נסו שוב"_s, SnackKind::failure);
    Q_EMIT unlockEnded();
}

void OwnerLockoutsScreen::render()
{
    page_parts::clearLayout(m_list);
    if (m_loading) {
        m_body->setCurrentIndex(kLockoutsLoadingPage);
        return;
    }
    if (m_error) {
        m_errorText->setText(*m_error);
        m_body->setCurrentIndex(kLockoutsErrorPage);
        return;
    }
    if (m_lockouts.isEmpty()) {
        m_body->setCurrentIndex(kLockoutsEmptyPage);
        return;
    }
    for (const QJsonObject &lockout : std::as_const(m_lockouts)) {
        QWidget *shown = row(lockout);
        m_list->addWidget(shown);
        // A new widget counts as hidden until it is shown; showing it at once lets rows() find it
        // without waiting for the layout.
        shown->show();
    }
    m_list->addStretch();
    m_body->setCurrentIndex(kLockoutsListPage);
}

QWidget *OwnerLockoutsScreen::row(const QJsonObject &lockout)
{
    // The kind of lock decides the icon, the colour of mark and state line, and whether failed
    // attempts are counted below.
    const bool manual = biometric_admin::isManualBlock(lockout);
    const QColor color = QColor::fromRgb(manual ? AppTheme::kErrorStrong : AppTheme::kCounterLate);
    auto *card = new QFrame;
    card->setObjectName(u"LockoutRow"_s);
    AppTheme::setStyle(card,
                       u"#LockoutRow { background: @surface; border: 1px solid @border; border-radius: 12px; }"_s);
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    line->setSpacing(AppTheme::Space::m);

    auto *mark = new QLabel(card);
    mark->setObjectName(u"LockoutMark"_s);
    mark->setProperty("markColor", color.name());
    mark->setPixmap(appIcon(manual ? u"lock"_s : u"timer_1"_s, color).pixmap(28, 28));
    line->addWidget(mark, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xxs);
    auto *title = new QLabel(biometric_admin::lockoutName(lockout), card);
    title->setObjectName(u"LockoutName"_s);
    AppTheme::setStyle(title, u"color: @text; font-weight: bold; font-size: @fs(15);"_s);
    biometric_views::alignToStart(title);
    texts->addWidget(title);
    // Worked out once from the present time. It does not count down, and changes when render()
    // builds the cards again.
    const QString until = biometric_admin::untilLabel(lockout, Clock::instance().now());
    auto *state = new QLabel(biometric_admin::userTypeLabel(lockout.value(u"user_type"_s)) + u" · "_s + until, card);
    state->setObjectName(u"LockoutState"_s);
    AppTheme::setStyle(state, u"color: %1;"_s.arg(color.name()));
    biometric_views::alignToStart(state);
    texts->addWidget(state);
    const QString reason = safeString(lockout.value(u"lock_reason"_s)).value_or(QString());
    if (!reason.isEmpty()) {
        auto *why = new QLabel(reason, card);
        why->setObjectName(u"LockoutReason"_s);
        why->setWordWrap(true);
        AppTheme::setStyle(why, u"color: @secondaryText; font-size: @fs(13);"_s);
        texts->addWidget(why);
    }
    if (!manual) {
        if (const std::optional<qint64> count = biometric_admin::failedCountShown(lockout)) {
            auto *failed = new QLabel(QString::number(*count) + u" ניסיונות כושלים"_s, card);
            failed->setObjectName(u"LockoutFailedCount"_s);
            AppTheme::setStyle(failed, u"color: @secondaryText; font-size: @fs(12);"_s);
            texts->addWidget(failed);
        }
    }
    line->addLayout(texts, 1);

    auto *release = new QPushButton(u"שחרר"_s, card);
    release->setObjectName(u"LockoutRelease"_s);
    release->setProperty("buttonStyle", u"text"_s);
    release->setCursor(Qt::PointingHandCursor);
    // The button holds its own copy of the lock, because load() replaces m_lockouts.
    connect(release, &QPushButton::clicked, this, [this, lockout] { unlock(lockout); });
    line->addWidget(release, 0, Qt::AlignVCenter);
    return card;
}

} // namespace nuvela

#include "moc_owner_lockouts_screen.cpp"
