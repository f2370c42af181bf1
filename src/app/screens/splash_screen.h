#pragma once

// The first step at every start: the logo with a spinner while the start
// video plays. The video loads only once the splash has been painted, so
// the media library is not loaded before the first frame. Without a video
// to play (none bundled, no playback, a failed start) it ends once it has
// been painted and the start-up work queued behind that first frame has
// run, without a fixed wait (an unpainted splash ends after kVideoLimitMs).
// It runs its completion once.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace nuvela {

class ClockTimer;
class MediaPlayer;

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    // A video that plays still ends the splash after this long.
    static constexpr int kVideoLimitMs = 8000;
    static constexpr char kVideoAsset[] = ":/video/splash.mp4";

    // `preloaded` belongs to the root and is never released here.
    SplashScreen(std::function<void()> onComplete, MediaPlayer *preloaded = nullptr, QWidget *parent = nullptr);
    ~SplashScreen() override;

    bool isVideoReady() const { return m_videoReady; }
    bool isFinished() const { return m_finished; }
    // Ends the splash (the video ended, failed or ran too long); only the
    // first call runs the completion.
    void onVideoEnd();

protected:
    bool event(QEvent *event) override;

private:
    void attachAndPlay(MediaPlayer *player);
    void initVideo();
    void loadVideo();
    void failVideo(const QString &error);
    void endSoon();
    void startTimer(int ms);

    std::function<void()> m_onComplete;
    QPointer<MediaPlayer> m_controller;
    bool m_ownsController = false;
    bool m_videoReady = false;
    bool m_finished = false;
    bool m_painted = false;
    bool m_endAfterFrame = false;
    bool m_loadAfterFrame = false;
    ClockTimer *m_timer = nullptr;
};

} // namespace nuvela
