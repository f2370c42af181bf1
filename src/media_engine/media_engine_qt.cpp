// The media library over Qt Multimedia (widgets/media/media_engine.h).

#include "widgets/media/media_engine.h"

#include <QAudioOutput>
#include <QCamera>
#include <QCameraDevice>
#include <QElapsedTimer>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

#include <utility>

namespace nuvela::media_engine {

namespace {

// Callbacks run on a copy: the one they reach may drop what called them.
template <typename Callback, typename... Args>
void notify(const Callback &callback, Args &&...args)
{
    // The condition makes the copy and tests it at once, so a callback that was not set is
    // skipped.
    if (const Callback copy = callback)
        copy(std::forward<Args>(args)...);
}

// Keeps one QMediaPlayer for its whole life but an audio output only from play() until the media
// ends or proves invalid; the next play() makes a new output with the remembered volume.
class QtPlayer final : public Player {
public:
    explicit QtPlayer(PlayerEvents events) : m_events(std::move(events)), m_player(new QMediaPlayer)
    {
        QObject::connect(m_player, &QMediaPlayer::mediaStatusChanged, m_player,
                         [this](QMediaPlayer::MediaStatus status) {
                             switch (status) {
                             case QMediaPlayer::LoadedMedia:
                                 notify(m_events.status, PlayerStatus::loaded);
                                 break;
                             case QMediaPlayer::EndOfMedia:
                                 // The output goes before the callback runs: a callback that calls
                                 // play() at once gets a new output, which a release() after it
                                 // would take away again.
                                 release();
                                 notify(m_events.status, PlayerStatus::ended);
                                 break;
                             case QMediaPlayer::InvalidMedia:
                                 release();
                                 notify(m_events.status, PlayerStatus::invalid);
                                 break;
                             default:
                                 break;
                             }
                         });
        QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_player,
                         [this](QMediaPlayer::Error error, const QString &text) {
                             // The signal can also carry NoError, which is not a failure to
                             // report.
                             if (error != QMediaPlayer::NoError)
                                 notify(m_events.error, text);
                         });
    }
    ~QtPlayer() override
    {
        // Disconnecting comes first, so nothing that stop() or the deletion signals reaches the
        // callbacks of an object being destroyed. The player is deleted before the output it may
        // still use.
        QObject::disconnect(m_player, nullptr, nullptr, nullptr);
        m_player->stop();
        delete m_player;
        delete m_output;
    }
    QtPlayer(const QtPlayer &) = delete;
    QtPlayer &operator=(const QtPlayer &) = delete;

    void setSource(const QUrl &source) override { m_player->setSource(source); }
    // The result covers only an error already known when the call returns; a later one arrives
    // through the error callback.
    bool play() override
    {
        if (!m_output) {
            m_output = new QAudioOutput;
            // Applies a volume set while there was no output, before the player can sound through
            // it.
            m_output->setVolume(float(m_volume));
            m_player->setAudioOutput(m_output);
        }
        m_player->play();
        return m_player->error() == QMediaPlayer::NoError;
    }
    void pause() override { m_player->pause(); }
    void stop() override { m_player->stop(); }
    void setVolume(double volume) override
    {
        m_volume = volume;
        if (m_output)
            m_output->setVolume(float(volume));
    }

private:
    void release()
    {
        // Nothing to do when play() has not run since the last release. Otherwise the player lets
        // go of the output first, and the deletion waits for the event loop because this runs
        // inside one of the player's signals. The null pointer makes the next play() build a new
        // output.
        if (!m_output)
            return;
        m_player->setAudioOutput(nullptr);
        m_output->deleteLater();
        m_output = nullptr;
    }

    PlayerEvents m_events;
    QMediaPlayer *m_player;
    QAudioOutput *m_output = nullptr;
    double m_volume = 1.0;
};

// A medium resolution: the largest format up to 1280 by 720, else the smallest.
QCameraFormat mediumFormat(const QCameraDevice &device)
{
    QCameraFormat best;
    QCameraFormat smallest;
    // The product is taken in 64 bits, so a large resolution cannot overflow an int.
    auto area = [](const QCameraFormat &f) { return qint64(f.resolution().width()) * f.resolution().height(); };
    for (const QCameraFormat &format : device.videoFormats()) {
        // Both comparisons are strict, so of several formats with the same area the first listed
        // stays; pixel format and frame rate play no part.
        if (smallest.isNull() || area(format) < area(smallest))
            smallest = format;
        const QSize size = format.resolution();
        // Width and height are checked separately, not by area. From 640x480, 1280x720 and
        // 1920x1080 this picks 1280x720; with only 1920x1080 and 2560x1440 best stays null and
        // 1920x1080 is returned.
        if (size.width() <= 1280 && size.height() <= 720 && (best.isNull() || area(format) > area(best)))
            best = format;
    }
    return best.isNull() ? smallest : best;
}

// start() builds a camera, a sink and the session that joins them, and close() drops all three
// together; a later start() builds new ones.
class QtCamera final : public Camera {
public:
    QtCamera(CameraFacing facing, int frameIntervalMs, CameraEvents events)
        : m_facing(facing),
          m_frameIntervalMs(frameIntervalMs),
          m_events(std::move(events))
    {
    }
    ~QtCamera() override { close(); }
    QtCamera(const QtCamera &) = delete;
    QtCamera &operator=(const QtCamera &) = delete;

    // False means only that there is no video input. True means the camera was asked to start:
    // whether it did comes later, through the active or the failed callback.
    bool start() override
    {
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (inputs.isEmpty())
            return false;
        QCameraDevice device = QMediaDevices::defaultVideoInput();
        const QCameraDevice::Position wanted = m_facing == CameraFacing::front ? QCameraDevice::FrontFace
            : m_facing == CameraFacing::back                                   ? QCameraDevice::BackFace
                                                                               : QCameraDevice::UnspecifiedPosition;
        // The first input facing the wanted way wins. If none does, or no side was asked for, the
        // default device stays.
        for (const QCameraDevice &input : inputs) {
            if (wanted != QCameraDevice::UnspecifiedPosition && input.position() == wanted) {
                device = input;
                break;
            }
        }
        if (device.isNull())
            device = inputs.first();

        // Replaces a camera that is already running. The early return above comes before this, so
        // a start that finds no input leaves the running camera alone.
        close();
        m_camera = new QCamera(device);
        const QCameraFormat format = mediumFormat(device);
        // A device that lists no formats gives a null one, and the camera then keeps its own
        // choice.
        if (!format.isNull())
            m_camera->setCameraFormat(format);
        m_sink = new QVideoSink;
        m_session = new QMediaCaptureSession;
        m_session->setCamera(m_camera);
        m_session->setVideoSink(m_sink);
        QObject::connect(m_camera, &QCamera::activeChanged, m_camera, [this](bool active) {
            if (active)
                notify(m_events.active);
        });
        QObject::connect(m_camera, &QCamera::errorOccurred, m_camera,
                         [this](QCamera::Error error, const QString &text) {
                             if (error == QCamera::NoError)
                                 return;
                             // Closed before the callback, so that a callback which calls start()
                             // again does not have its new camera closed here.
                             close();
                             notify(m_events.failed, text);
                         });
        // Frames may come from another thread: they are read on the camera's.
        QObject::connect(m_sink, &QVideoSink::videoFrameChanged, m_camera, [this](const QVideoFrame &frame) {
            // The interval is a minimum gap, not a fixed beat: with 200 ms and a frame each 33 ms,
            // the frame at 0 passes, those from 33 to 198 are dropped and the one at 231 passes.
            // The timer is invalid until the first frame, which therefore passes at once.
            if (!m_camera || !m_camera->isActive()
                || (m_sinceFrame.isValid() && m_sinceFrame.elapsed() < m_frameIntervalMs))
                return;
            // Restarted before the conversion, so the time spent on the image and in the callback
            // counts toward the interval. Only frames that passed the check are converted.
            m_sinceFrame.start();
            notify(m_events.frame, frame.toImage());
        });
        // Forgets the last frame of an earlier run, which could otherwise hold back the first
        // frame of this one.
        m_sinceFrame.invalidate();
        m_camera->start();
        return true;
    }

    void stop() override { close(); }

    bool hasTorch() const override
    {
        return m_camera && m_camera->isActive() && m_camera->isTorchModeSupported(QCamera::TorchOn);
    }

    // Reads the mode back instead of trusting the request, as a camera may not support it. Without
    // a camera the result is false even for switching off.
    bool setTorch(bool on) override
    {
        if (!m_camera)
            return false;
        m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
        return m_camera->torchMode() == (on ? QCamera::TorchOn : QCamera::TorchOff);
    }

private:
    // Later, as this may run inside one of the camera's own signals.
    void close()
    {
        if (m_camera) {
            // Disconnected before stop(), so a deliberate stop reports nothing to the callbacks.
            QObject::disconnect(m_camera, nullptr, nullptr, nullptr);
            m_camera->stop();
            m_camera->deleteLater();
        }
        if (m_sink) {
            QObject::disconnect(m_sink, nullptr, nullptr, nullptr);
            m_sink->deleteLater();
        }
        if (m_session)
            m_session->deleteLater();
        // The objects live on until the event loop deletes them, so the QPointers would not be
        // null yet; clearing them here makes hasTorch() and setTorch() see no camera at once.
        m_camera = nullptr;
        m_sink = nullptr;
        m_session = nullptr;
    }

    CameraFacing m_facing;
    int m_frameIntervalMs;
    CameraEvents m_events;
    QPointer<QCamera> m_camera;
    QPointer<QVideoSink> m_sink;
    QPointer<QMediaCaptureSession> m_session;
    QElapsedTimer m_sinceFrame;
};

class LibraryEngine final : public Engine {
public:
    int version() const override { return kVersion; }

    // Returns null when nothing can be decoded, so callers must check. The codecs are asked for
    // once, at the first call, and that answer holds for the rest of the process.
    std::unique_ptr<Player> player(PlayerEvents events) override
    {
        // A backend that decodes nothing (GStreamer without its base
        // plug-ins) breaks down when a player is made over it.
        static const bool decodes = !QMediaFormat().supportedAudioCodecs(QMediaFormat::Decode).isEmpty();
        if (!decodes)
            return nullptr;
        return std::make_unique<QtPlayer>(std::move(events));
    }

    bool hasCamera() const override { return !QMediaDevices::videoInputs().isEmpty(); }

    // Only stores the settings; the device is looked for and opened in start().
    std::unique_ptr<Camera> camera(CameraFacing facing, int frameIntervalMs, CameraEvents events) override
    {
        return std::make_unique<QtCamera>(facing, frameIntervalMs, std::move(events));
    }
};

} // namespace

} // namespace nuvela::media_engine

// C linkage keeps the symbol's name unmangled, and the default visibility exports it even from a
// build that hides its symbols. The engine is a static made at the first call, so the caller must
// not delete it.
extern "C" __attribute__((visibility("default"))) nuvela::media_engine::Engine *nuvela_media_engine()
{
    static nuvela::media_engine::LibraryEngine engine;
    return &engine;
}
