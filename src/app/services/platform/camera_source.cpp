/*
 * Keeps the camera's state and leaves the device work to subclasses through startCamera,
 * stopCamera and applyTorch. A frame enters at deliver and leaves as frameArrived only in the
 * running state, so a subclass has to report running through setState before its first picture
 * gets through.
 */
#include "services/platform/camera_source.h"

#include "utils/log_categories.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The stand-in while no camera is installed.
class NoCameraSource final : public CameraSource {
protected:
    void startCamera() override { setState(State::noCamera); }
    void stopCamera() override { }
};

CameraSource::Factory &cameraFactory()
{
    static CameraSource::Factory installed;
    return installed;
}

} // namespace

bool CameraFrame::isValid() const
{
    // The last row may lack its padding: a gray8 picture 3 wide and 2 high with 4 bytes per line
    // needs 4 + 3 = 7 bytes, not 8.
    return width > 0 && height > 0 && bytesPerLine >= width * bytesPerPixel()
        && pixels.size() >= qsizetype(bytesPerLine) * (height - 1) + qsizetype(width) * bytesPerPixel();
}

CameraSource::~CameraSource() = default;

void CameraSource::start()
{
    if (m_state == State::starting || m_state == State::running)
        return;
    // Set before startCamera, which may report its outcome from inside the call; set afterwards,
    // starting would overwrite that outcome.
    setState(State::starting);
    startCamera();
}

void CameraSource::stop()
{
    if (m_state == State::stopped)
        return;
    // The torch has to go off before the state changes, since setTorch refuses to switch when the
    // camera is not running.
    if (m_torchOn)
        setTorch(false);
    const bool wasOpen = m_state == State::starting || m_state == State::running;
    setState(State::stopped);
    if (wasOpen)
        stopCamera();
}

bool CameraSource::setTorch(bool on)
{
    if (on == m_torchOn)
        return true;
    if (!isRunning() || !hasTorch() || !applyTorch(on))
        return false;
    m_torchOn = on;
    return true;
}

void CameraSource::setState(State state)
{
    if (state == m_state)
        return;
    if (state == State::noCamera || state == State::failed)
        qCInfo(lcCamera).noquote() << u"[camera/state] %1 - no pictures"_s.arg(
            state == State::noCamera ? u"no camera"_s : u"camera failed"_s);
    if (state != State::running)
        m_torchOn = false;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void CameraSource::deliver(const CameraFrame &frame)
{
    if (m_state == State::running && frame.isValid())
        Q_EMIT frameArrived(frame);
}

std::unique_ptr<CameraSource> CameraSource::create(CameraFacing facing)
{
    if (cameraFactory()) {
        if (std::unique_ptr<CameraSource> source = cameraFactory()(facing))
            return source;
    }
    return std::make_unique<NoCameraSource>();
}

void CameraSource::setFactory(Factory installed)
{
    cameraFactory() = std::move(installed);
}

} // namespace nuvela

#include "moc_camera_source.cpp"
