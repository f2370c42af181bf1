#pragma once

// The camera as the program sees it: a source of pictures that starts and
// stops, may have a torch, and reports when there is no camera or it could
// not start. Frames come in the program's own GUI-free form, so the rules
// that read them (QR codes, faces) build and test without a window.
//
// The real source, through the media library, lives with the widgets
// (installQtCameraSource()); without it, as in GUI-free programs and tests
// that install nothing, every source reports that there is no camera.
//
//   std::unique_ptr<CameraSource> camera = CameraSource::create(CameraFacing::back);
//   connect(camera.get(), &CameraSource::frameArrived, this, &X::onFrame);
//   camera->start();

#include <QByteArray>
#include <QMetaType>
#include <QObject>

#include <functional>
#include <memory>

namespace nuvela {

// One picture of the stream.
struct CameraFrame {
    enum class Format {
        gray8, // one byte of luminance per pixel
        rgb32, // 32-bit words 0xffRRGGBB in the machine's byte order (as QImage::Format_RGB32)
    };

    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    Format format = Format::gray8;
    QByteArray pixels;

    int bytesPerPixel() const { return format == Format::gray8 ? 1 : 4; }
    // Sizes that agree with each other and with the pixel data.
    bool isValid() const;
};

// Which camera a screen would rather have; any camera serves when that
// one is missing.
enum class CameraFacing { any, front, back };

class CameraSource : public QObject {
    Q_OBJECT
public:
    enum class State {
        stopped,
        starting,
        running, // frames arrive
        noCamera, // the machine has no camera
        failed, // there is a camera, but it could not start or stopped with an error
    };
    Q_ENUM(State)

    using Factory = std::function<std::unique_ptr<CameraSource>(CameraFacing)>;

    ~CameraSource() override;

    State state() const { return m_state; }
    bool isRunning() const { return m_state == State::running; }

    // Starts the camera (again after a stop or a failure); nothing while
    // it is starting or running.
    void start();
    // Stops it; frames stop at once.
    void stop();

    // Whether the running camera has a torch.
    virtual bool hasTorch() const { return false; }
    bool torchOn() const { return m_torchOn; }
    // Switches the torch; only while the camera runs and has one. True when
    // the torch is now as asked.
    bool setTorch(bool on);

    // A new source through the installed factory; a source without a
    // camera when none is installed.
    static std::unique_ptr<CameraSource> create(CameraFacing facing = CameraFacing::any);
    // Installs the factory of the real camera (the application at start,
    // fakes in tests); an empty one restores "no camera".
    static void setFactory(Factory factory);

Q_SIGNALS:
    void frameArrived(const nuvela::CameraFrame &frame);
    void stateChanged(nuvela::CameraSource::State state);

protected:
    CameraSource() = default;

    // Opens the camera; reports the outcome through setState (running,
    // noCamera or failed), now or later.
    virtual void startCamera() = 0;
    virtual void stopCamera() = 0;
    // Switches the torch of the running camera; true when it did.
    virtual bool applyTorch(bool on)
    {
        Q_UNUSED(on);
        return false;
    }

    void setState(State state);
    // Hands a frame to the listeners, only while running and only valid ones.
    void deliver(const CameraFrame &frame);

private:
    State m_state = State::stopped;
    bool m_torchOn = false;
};

} // namespace nuvela

Q_DECLARE_METATYPE(nuvela::CameraFrame)
