#include "widgets/platform/qt_camera_source.h"

#include "utils/log_categories.h"

#include <QCamera>
#include <QCameraDevice>
#include <QElapsedTimer>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Pictures are handed on at most this often: every reader of them (the
// view, the QR reader, face detection) runs on the one GUI thread.
constexpr qint64 kFrameIntervalMs = 66;

// A medium resolution: the largest format up to 1280 by 720, else the smallest.
QCameraFormat mediumFormat(const QCameraDevice &device)
{
    QCameraFormat best;
    QCameraFormat smallest;
    auto area = [](const QCameraFormat &f) { return qint64(f.resolution().width()) * f.resolution().height(); };
    for (const QCameraFormat &format : device.videoFormats()) {
        if (smallest.isNull() || area(format) < area(smallest))
            smallest = format;
        const QSize size = format.resolution();
        if (size.width() <= 1280 && size.height() <= 720 && (best.isNull() || area(format) > area(best)))
            best = format;
    }
    return best.isNull() ? smallest : best;
}

class QtCameraSource final : public CameraSource {
public:
    explicit QtCameraSource(CameraFacing facing) : m_facing(facing) { }

    bool hasTorch() const override
    {
        return m_camera && m_camera->isActive() && m_camera->isTorchModeSupported(QCamera::TorchOn);
    }

protected:
    void startCamera() override
    {
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (inputs.isEmpty()) {
            setState(State::noCamera);
            return;
        }
        QCameraDevice device = QMediaDevices::defaultVideoInput();
        const QCameraDevice::Position wanted = m_facing == CameraFacing::front ? QCameraDevice::FrontFace
            : m_facing == CameraFacing::back                                   ? QCameraDevice::BackFace
                                                                               : QCameraDevice::UnspecifiedPosition;
        for (const QCameraDevice &input : inputs) {
            if (wanted != QCameraDevice::UnspecifiedPosition && input.position() == wanted) {
                device = input;
                break;
            }
        }
        if (device.isNull())
            device = inputs.first();

        closeCamera();
        m_camera = new QCamera(device, this);
        const QCameraFormat format = mediumFormat(device);
        if (!format.isNull())
            m_camera->setCameraFormat(format);
        m_sink = new QVideoSink(this);
        m_session = new QMediaCaptureSession(this);
        m_session->setCamera(m_camera);
        m_session->setVideoSink(m_sink);
        connect(m_camera, &QCamera::activeChanged, this, [this](bool active) {
            if (active && state() == State::starting)
                setState(State::running);
        });
        connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &text) {
            if (error == QCamera::NoError)
                return;
            qCWarning(lcCamera).noquote() << u"[camera/start] the camera failed - no pictures: "_s + text;
            closeCamera();
            setState(State::failed);
        });
        connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            if (!isRunning() || (m_sinceFrame.isValid() && m_sinceFrame.elapsed() < kFrameIntervalMs))
                return;
            m_sinceFrame.start();
            deliver(frameOfImage(frame.toImage()));
        });
        m_sinceFrame.invalidate();
        m_camera->start();
    }

    void stopCamera() override { closeCamera(); }

    bool applyTorch(bool on) override
    {
        if (!m_camera)
            return false;
        m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
        return m_camera->torchMode() == (on ? QCamera::TorchOn : QCamera::TorchOff);
    }

private:
    void closeCamera()
    {
        if (m_camera) {
            disconnect(m_camera, nullptr, this, nullptr);
            m_camera->stop();
            m_camera->deleteLater();
        }
        if (m_sink) {
            disconnect(m_sink, nullptr, this, nullptr);
            m_sink->deleteLater();
        }
        if (m_session)
            m_session->deleteLater();
        m_camera = nullptr;
        m_sink = nullptr;
        m_session = nullptr;
    }

    CameraFacing m_facing;
    QPointer<QCamera> m_camera;
    QPointer<QVideoSink> m_sink;
    QPointer<QMediaCaptureSession> m_session;
    QElapsedTimer m_sinceFrame;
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
    frame.pixels = QByteArray(reinterpret_cast<const char *>(pixels.constBits()), pixels.sizeInBytes());
    return frame;
}

} // namespace nuvela
