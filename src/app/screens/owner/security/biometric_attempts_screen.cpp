/*
 * Shows the owner one card for each reported verification attempt, and reads the list again from
 * the app bar or the refresh key. load() marks the screen as loading, asks BiometricService with
 * the session token, stores the answer and emits loadEnded. render() picks one of three stacked
 * pages from m_loading and m_attempts, and rebuilds the cards through row(). The screen can be
 * destroyed while load() waits, so after the wait members are touched only once the guard pointer
 * has been checked.
 */
#include "screens/owner/security/biometric_attempts_screen.h"

#include "providers/app_scope.h"
#include "providers/auth_provider.h"
#include "services/attendance/biometric_admin_rules.h"
#include "services/attendance/biometric_service.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/frame/nuvela_app_bar.h"
#include "widgets/page/biometric_views.h"
#include "widgets/page/page_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

Q_LOGGING_CATEGORY(lcAttempts, "nuvela.biometric.attempts")

enum AttemptsPage { kAttemptsLoadingPage, kAttemptsEmptyPage, kAttemptsListPage };
const QString kAttemptsTitle = u"ניסיונות זיהוי חשודים"_s;
constexpr int kAttemptsListWidth = 720;

} // namespace

BiometricAttemptsScreen::BiometricAttemptsScreen(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(u"BiometricAttemptsScreen"_s);
    QVBoxLayout *outer = page_parts::pageColumn(this, kAttemptsTitle);
    auto *bar = new NuvelaAppBar(kAttemptsTitle, this);
    m_refresh = bar->addRefreshAction(u"BiometricAttemptsRefresh"_s, u"רענן"_s, [this] { load(); });
    outer->addWidget(bar);

    // Pages are added in the order of AttemptsPage, because render() selects them by that index; a
    // page inserted here needs its enum value at the same position.
    m_body = new QStackedWidget(this);
    m_body->addWidget(page_parts::loadingView(kAttemptsTitle));
    m_body->addWidget(biometric_views::markedState(
        u"BiometricAttemptsEmpty"_s, u"tick_circle"_s, QColor::fromRgb(AppTheme::kSuccessGreen),
        u"אין ניסיונות חשודים כרגע"_s, u"כל ניסיון אימות שייכשל בעתיד יופיע כאן."_s));
    m_body->addWidget(page_parts::scrollingList(u"BiometricAttemptsList"_s, kAttemptsListWidth, &m_list));
    m_list->setSpacing(8);
    outer->addWidget(m_body, 1);

    // The desktop's pull to refresh.
    page_parts::onRefreshKey(this, [this] { load(); });
    // m_loading starts as true, so this pass shows the spinner. The read waits for the event loop,
    // when the constructor has returned and the screen can sit under the AppScope that auth() may
    // need.
    render();
    QTimer::singleShot(0, this, [this] { load(); });
}

// Falls back to the AppScope when no provider was given or the given one has been destroyed, which
// clears the QPointer. Null is possible and counts as no session in load().
AuthProvider *BiometricAttemptsScreen::auth() const
{
    if (m_auth)
        return m_auth;
    AppScope *scope = AppScope::of(this);
    return scope ? scope->auth() : nullptr;
}

// Finds the cards by the object name set in row(). isHidden() reads a card's own flag, not its
// ancestors', so cards count even while the screen itself is not on display.
QList<QWidget *> BiometricAttemptsScreen::rows() const
{
    QList<QWidget *> out;
    for (QWidget *row : m_body->findChildren<QWidget *>(u"BiometricAttemptRow"_s))
        if (!row->isHidden())
            out.append(row);
    return out;
}

// loadEnded follows a read that succeeded and one that threw, but not the return without a
// session.
QCoro::Task<> BiometricAttemptsScreen::load()
{
    const QPointer<BiometricAttemptsScreen> self(this);
    m_loading = true;
    render();
    const AuthProvider *a = auth();
    // Without a session the spinner stays.
    if (!a || !a->token() || a->token()->isEmpty())
        co_return;
    const QString token = *a->token();
    QList<QJsonObject> attempts;
    try {
        attempts = co_await BiometricService::instance().getOwnerAttempts(token);
    } catch (const std::exception &e) {
        // A list the screen cannot read shows as empty.
        qCWarning(lcAttempts).noquote() << u"Attempts unreadable: "_s + QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // After a failed read this stores an empty list, so earlier attempts are dropped. The signal
    // comes last, so listeners find the new cards in place.
    m_attempts = std::move(attempts);
    m_loading = false;
    render();
    Q_EMIT loadEnded();
}

void BiometricAttemptsScreen::render()
{
    m_refresh->setEnabled(!m_loading);
    // Cleared before the early returns, so cards of the previous read do not linger behind the
    // spinner or the empty page.
    page_parts::clearLayout(m_list);
    if (m_loading) {
        m_body->setCurrentIndex(kAttemptsLoadingPage);
        return;
    }
    if (m_attempts.isEmpty()) {
        m_body->setCurrentIndex(kAttemptsEmptyPage);
        return;
    }
    for (const QJsonObject &attempt : std::as_const(m_attempts)) {
        QWidget *shown = row(attempt);
        m_list->addWidget(shown);
        // Shown only after addWidget() has given the card a parent; before that it would open as a
        // window of its own. Showing it here also clears the hidden flag at once, which rows()
        // checks.
        shown->show();
    }
    m_list->addStretch();
    m_body->setCurrentIndex(kAttemptsListPage);
}

// The outcome's colour marks the card at three strengths: 0.3 opacity for the border, 0.15 for the
// disc behind the icon, and full for the icon and outcome text. The card is returned without a
// parent, so the caller has to place it.
QWidget *BiometricAttemptsScreen::row(const QJsonObject &attempt)
{
    const QString outcome = attempt.value(u"outcome"_s).toString();
    const QColor color = QColor::fromRgba(biometric_admin::outcomeColor(outcome));
    auto *card = new QFrame;
    card->setObjectName(u"BiometricAttemptRow"_s);
    card->setProperty("outcomeColor", color.name());
    AppTheme::setStyle(
        card,
        u"#BiometricAttemptRow { background: @surface; border: 1px solid %1; border-radius: 12px; }"_s.arg(
            biometric_views::rgba(color, 0.3)));
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(AppTheme::Space::l, AppTheme::Space::m, AppTheme::Space::l, AppTheme::Space::m);
    line->setSpacing(AppTheme::Space::m);

    auto *mark = new QLabel(card);
    mark->setObjectName(u"BiometricAttemptMark"_s);
    mark->setFixedSize(40, 40);
    mark->setAlignment(Qt::AlignCenter);
    mark->setPixmap(appIcon(u"warning_2"_s, color).pixmap(22, 22));
    AppTheme::setStyle(mark, u"background: %1; border-radius: 20px;"_s.arg(biometric_views::rgba(color, 0.15)));
    line->addWidget(mark, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppTheme::Space::xxs);
    auto *title = new QLabel(biometric_admin::attemptTitle(attempt), card);
    title->setObjectName(u"BiometricAttemptTitle"_s);
    AppTheme::setStyle(title, u"color: @text; font-weight: bold; font-size: @fs(15);"_s);
    biometric_views::alignToStart(title);
    texts->addWidget(title);
    auto *label = new QLabel(biometric_admin::outcomeLabel(outcome), card);
    label->setObjectName(u"BiometricAttemptOutcome"_s);
    AppTheme::setStyle(label, u"color: %1;"_s.arg(color.name()));
    biometric_views::alignToStart(label);
    texts->addWidget(label);
    auto *time = new QLabel(biometric_admin::attemptTime(attempt.value(u"attempted_at"_s)), card);
    time->setObjectName(u"BiometricAttemptTime"_s);
    AppTheme::setStyle(time, u"color: @secondaryText; font-size: @fs(13);"_s);
    biometric_views::alignToStart(time);
    texts->addWidget(time);
    line->addLayout(texts, 1);

    // No value means no score label at all, rather than an empty one.
    if (const std::optional<QString> score = biometric_admin::similarityText(attempt.value(u"similarity_score"_s))) {
        auto *trailing = new QLabel(*score, card);
        trailing->setObjectName(u"BiometricAttemptScore"_s);
        AppTheme::setStyle(trailing, u"color: @secondaryText; font-size: @fs(13);"_s);
        line->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return card;
}

} // namespace nuvela

#include "moc_biometric_attempts_screen.cpp"
