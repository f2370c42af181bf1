/*
 * Shows the logo and drives the start video towards a single end point, onVideoEnd. A preloaded
 * player starts in the constructor; otherwise the first paint event queues loadVideo, which
 * creates a player of its own. Failures go through endSoon, which also waits for that first paint.
 * One shared limit timer backs up each of these waits and is restarted as the video moves on.
 */
#include "screens/splash_screen.h"
#include "utils/log_categories.h"

#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/media/media_player.h"
#include "widgets/shell/search_bar_visibility.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

SplashScreen::SplashScreen(std::function<void()> onComplete, MediaPlayer *preloaded, QWidget *parent)
    : QWidget(parent),
      m_onComplete(std::move(onComplete))
{
    setObjectName(u"SplashScreen"_s);
    setAttribute(Qt::WA_StyledBackground);
    // Qt style sheets write the :: of a namespaced class name as two hyphens.
    AppTheme::setStyle(this, u"nuvela--SplashScreen { background: white; }"_s);
    ScreenA11y::body(this, u"פתיחת אפליקציה Nuvela"_s);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *logo = new QLabel;
    logo->setPixmap(nuvelaLogo(120));
    logo->setFixedSize(120, 120);
    logo->setAccessibleName(u"לוגו Nuvela"_s);
    layout->addWidget(logo, 0, Qt::AlignCenter);
    layout->addSpacing(24);
    layout->addWidget(ScreenA11y::loading(new ProgressRing(32, 2)), 0, Qt::AlignCenter);
    layout->addStretch();

    ensureBundledAssets();
    SearchBarVisibility::instance().setVisible(false);
    if (preloaded)
        attachAndPlay(preloaded);
    else
        initVideo();
}

SplashScreen::~SplashScreen()
{
    // An owned player is a child and is deleted only after this body, so it is stopped here first;
    // a preloaded one is left alone.
    if (m_controller && m_ownsController)
        m_controller->stop();
}

void SplashScreen::attachAndPlay(MediaPlayer *player)
{
    m_controller = player;
    connect(player, &MediaPlayer::statusChanged, this, [this](MediaPlayer::Status status) {
        if (status == MediaPlayer::Status::ended)
            onVideoEnd();
    });
    connect(player, &MediaPlayer::errorOccurred, this, &SplashScreen::failVideo);
    m_videoReady = true;
    player->play();
    startTimer(kVideoLimitMs);
}

void SplashScreen::initVideo()
{
    if (!QFile::exists(QLatin1String(kVideoAsset))) {
        failVideo(u"the start video is not bundled"_s);
        return;
    }
    // Loaded once the first frame is up; one never painted ends at the limit.
    m_loadAfterFrame = true;
    startTimer(kVideoLimitMs);
}

void SplashScreen::loadVideo()
{
    // This runs from a queued call, so the splash may have ended in the meantime; the second test
    // prevents a second player.
    if (m_finished || m_controller)
        return;
    auto *player = new MediaPlayer(this);
    m_ownsController = true;
    player->setVolume(1.0);
    m_controller = player;
    connect(player, &MediaPlayer::statusChanged, this, [this](MediaPlayer::Status status) {
        // Only the first loaded status starts playback. It also restarts the limit: a video loaded
        // after 3000 ms may run until 11000 ms, not 8000.
        if (status == MediaPlayer::Status::loaded && !m_videoReady) {
            m_videoReady = true;
            m_controller->play();
            startTimer(kVideoLimitMs);
        } else if (status == MediaPlayer::Status::ended) {
            onVideoEnd();
        } else if (status == MediaPlayer::Status::invalid) {
            failVideo(u"invalid media"_s);
        }
    });
    connect(player, &MediaPlayer::errorOccurred, this, &SplashScreen::failVideo);
    // The source is set after the connections, so a status or error raised during this call is not
    // missed.
    player->setSource(QUrl(u"qrc"_s + QLatin1String(kVideoAsset)));
    // A backend that never answers must not hold the splash either.
    startTimer(kVideoLimitMs);
}

void SplashScreen::failVideo(const QString &error)
{
    qCWarning(lcSplash).noquote() << "Splash video failed:" << error;
    endSoon();
}

void SplashScreen::endSoon()
{
    if (m_painted) {
        // Queued rather than called directly, so the completion does not run inside the player's
        // own signal.
        QTimer::singleShot(0, this, &SplashScreen::onVideoEnd);
        return;
    }
    m_endAfterFrame = true;
    startTimer(kVideoLimitMs);
}

bool SplashScreen::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // The base class has handled the paint by now, and the exchange lets only the first one
    // through. A failure already known wins over loading.
    if (event->type() == QEvent::Paint && !std::exchange(m_painted, true)) {
        if (m_endAfterFrame)
            QTimer::singleShot(0, this, &SplashScreen::onVideoEnd);
        else if (m_loadAfterFrame)
            QTimer::singleShot(0, this, &SplashScreen::loadVideo);
    }
    return handled;
}

void SplashScreen::startTimer(int ms)
{
    if (!m_timer) {
        m_timer = Clock::instance().createTimer(this);
        connect(m_timer, &ClockTimer::timeout, this, &SplashScreen::onVideoEnd);
    }
    // Each call replaces the running limit, so only the latest one counts.
    m_timer->stop();
    m_timer->start(std::chrono::milliseconds(ms), false);
}

void SplashScreen::onVideoEnd()
{
    if (m_finished)
        return;
    // Set before the completion runs, so a further end signal raised from within it returns at
    // once.
    m_finished = true;
    if (m_timer)
        m_timer->stop();
    if (m_onComplete)
        m_onComplete();
}

} // namespace nuvela

#include "moc_splash_screen.cpp"
