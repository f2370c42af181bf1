/*
 * Passes pictures from the machine's camera on as the program's own frames. The installed factory
 * makes a source that opens the library's camera at its first start and keeps it for later ones.
 * From then on the library drives it: the active and failed events move the state, and each frame
 * event is converted and delivered. The events hold the source through a QPointer, so one that
 * arrives after the source is gone changes nothing.
 */
#include "widgets/platform/qt_camera_source.h"

#include "utils/log_categories.h"
#include "widgets/media/media_engine.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Pictures are handed on at most this often: every reader of them (the
// view, the QR reader, face detection) runs on the one GUI thread.
constexpr int kFrameIntervalMs = 66;

// The machine's camera through the media library, loaded at the first start.
class QtCameraSource final : public CameraSource {
public:
    explicit QtCameraSource(CameraFacing facing) : m_facing(facing) { }

    bool hasTorch() const override { return m_camera && m_camera->hasTorch(); }

protected:
    void startCamera() override
    {
        // A camera that was opened is kept through a stop and started again. If opening failed the
        // pointer is still null, so the next start tries again.
        if (!m_camera)
            m_camera = openCamera();
        if (!m_camera) {
            setState(State::failed);
            return;
        }
        // A refused start means noCamera, while a library or camera that could not be opened means
        // failed. Success sets nothing here: running waits for the active event.
        if (!m_camera->start())
            setState(State::noCamera);
    }

    void stopCamera() override
    {
        if (m_camera)
            m_camera->stop();
    }

    bool applyTorch(bool on) override { return m_camera && m_camera->setTorch(on); }

private:
    std::unique_ptr<media_engine::Camera> openCamera()
    {
        media_engine::Engine *engine = media_engine::engine();
        if (!engine)
            return nullptr;
        const QPointer<QtCameraSource> self(this);
        media_engine::CameraEvents events;
        events.active = [self] {
            // Only a source still starting moves to running; a late event leaves any other state
            // alone.
            if (self && self->state() == State::starting)
                self->setState(State::running);
        };
        events.failed = [self](const QString &text) {
            qCWarning(lcCamera).noquote() << u"[camera/start] the camera failed - no pictures: "_s + text;
            if (self)
                self->setState(State::failed);
        };
        events.frame = [self](const QImage &picture) {
            if (self && self->isRunning())
                self->deliver(frameOfImage(picture));
        };
        const media_engine::CameraFacing facing = m_facing == CameraFacing::front ? media_engine::CameraFacing::front
            : m_facing == CameraFacing::back                                      ? media_engine::CameraFacing::back
                                                                                  : media_engine::CameraFacing::any;
        return engine->camera(facing, kFrameIntervalMs, std::move(events));
    }

    CameraFacing m_facing;
    std::unique_ptr<media_engine::Camera> m_camera;
};

} // namespace

void installQtCameraSource()
{
    CameraSource::setFactory([](CameraFacing facing) { return std::make_unique<QtCameraSource>(facing); });
}

QImage imageOfFrame(const CameraFrame &frame)
{
    if (!frame.isValid())
        return {};
    // This image only borrows the frame's bytes, so the copy below is what lets the picture
    // outlive the frame.
    const QImage view(reinterpret_cast<const uchar *>(frame.pixels.constData()), frame.width, frame.height,
                      frame.bytesPerLine,
                      frame.format == CameraFrame::Format::gray8 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    return view.copy();
}

CameraFrame frameOfImage(const QImage &image)
{
    if (image.isNull())
        return {};
    const bool grey = image.format() == QImage::Format_Grayscale8;
    const QImage pixels = grey ? image : image.convertToFormat(QImage::Format_RGB32);
    CameraFrame frame;
    frame.width = pixels.width();
    frame.height = pixels.height();
    frame.bytesPerLine = int(pixels.bytesPerLine());
    frame.format = grey ? CameraFrame::Format::gray8 : CameraFrame::Format::rgb32;
    // Copies whole rows with their padding, which is why bytesPerLine travels with the frame: a
    // grey picture 638 pixels wide normally takes 640 bytes a row.
    frame.pixels = QByteArray(reinterpret_cast<const char *>(pixels.constBits()), pixels.sizeInBytes());
    return frame;
}

} // namespace nuvela
