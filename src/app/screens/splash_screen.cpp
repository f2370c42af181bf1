#include "screens/splash_screen.h"
#include "utils/log_categories.h"

#include "theme/theme.h"
#include "utils/clock.h"
#include "widgets/base/progress_ring.h"
#include "widgets/base/screen_a11y.h"
#include "widgets/shell/search_bar_visibility.h"

#include <QAudioOutput>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

SplashScreen::SplashScreen(std::function<void()> onComplete, QMediaPlayer *preloaded, QWidget *parent)
    : QWidget(parent),
      m_onComplete(std::move(onComplete))
{
    setObjectName(u"SplashScreen"_s);
    setAttribute(Qt::WA_StyledBackground);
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
    if (m_controller && m_ownsController) {
        m_controller->stop();
        delete m_controller;
    }
}

void SplashScreen::attachAndPlay(QMediaPlayer *player)
{
    m_controller = player;
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            onVideoEnd();
    });
    connect(player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) { failVideo(text); });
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
    auto *player = new QMediaPlayer;
    m_ownsController = true;
    auto *audio = new QAudioOutput(player);
    audio->setVolume(1.0f);
    player->setAudioOutput(audio);
    m_controller = player;
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia && !m_videoReady) {
            m_videoReady = true;
            m_controller->play();
            startTimer(kVideoLimitMs);
        } else if (status == QMediaPlayer::EndOfMedia) {
            onVideoEnd();
        } else if (status == QMediaPlayer::InvalidMedia) {
            failVideo(u"invalid media"_s);
        }
    });
    connect(player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) { failVideo(text); });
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
        QTimer::singleShot(0, this, &SplashScreen::onVideoEnd);
        return;
    }
    m_endAfterFrame = true;
    startTimer(kVideoLimitMs);
}

bool SplashScreen::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Paint && !std::exchange(m_painted, true) && m_endAfterFrame)
        QTimer::singleShot(0, this, &SplashScreen::onVideoEnd);
    return handled;
}

void SplashScreen::startTimer(int ms)
{
    if (!m_timer) {
        m_timer = Clock::instance().createTimer(this);
        connect(m_timer, &ClockTimer::timeout, this, &SplashScreen::onVideoEnd);
    }
    m_timer->stop();
    m_timer->start(std::chrono::milliseconds(ms), false);
}

void SplashScreen::onVideoEnd()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_timer)
        m_timer->stop();
    if (m_onComplete)
        m_onComplete();
}

} // namespace nuvela

#include "moc_splash_screen.cpp"
