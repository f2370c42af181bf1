/*
 * Stands in for the camera by installing a factory whose sources all point back to one FakeCamera.
 * That object holds the picture and the switches, and a source reads them when it starts and at
 * each timer tick. The caller owns the sources, so the camera tracks them weakly and cuts their
 * back pointers when it is destroyed.
 */
#include "support/fake_camera.h"

#include <QTimer>

namespace nuvela::test {

FakeCamera::FakeCamera()
{
    CameraSource::setFactory([this](CameraFacing facing) -> std::unique_ptr<CameraSource> {
        m_lastFacing = facing;
        auto source = std::make_unique<FakeCameraSource>(this);
        m_sources.append(source.get());
        return source;
    });
}

FakeCamera::~FakeCamera()
{
    CameraSource::setFactory({});
    // Sources that outlive the camera see it no more.
    for (const QPointer<FakeCameraSource> &source : std::as_const(m_sources)) {
        if (source) {
            source->stop();
            // A source started after this finds no camera and reports noCamera.
            source->m_camera = nullptr;
        }
    }
}

void FakeCamera::show(CameraFrame frame)
{
    m_picture = std::move(frame);
    for (FakeCameraSource *source : sources())
        source->deliverPicture();
}

void FakeCamera::clear()
{
    m_picture.reset();
}

QList<FakeCameraSource *> FakeCamera::sources() const
{
    QList<FakeCameraSource *> alive;
    for (const QPointer<FakeCameraSource> &source : m_sources) {
        if (source)
            alive.append(source.data());
    }
    return alive;
}

int FakeCamera::runningCount() const
{
    int running = 0;
    for (FakeCameraSource *source : sources())
        running += source->isRunning();
    return running;
}

FakeCameraSource::FakeCameraSource(FakeCamera *camera) : m_camera(camera), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &FakeCameraSource::deliverPicture);
}

void FakeCameraSource::deliverPicture()
{
    if (!isRunning() || !m_camera || !m_camera->m_picture)
        return;
    // Counted before the hand-over, so code run by it already sees this frame in
    // framesDelivered().
    ++m_camera->m_delivered;
    deliver(*m_camera->m_picture);
}

void FakeCameraSource::startCamera()
{
    ++m_starts;
    if (!m_camera || !m_camera->present) {
        setState(State::noCamera);
        return;
    }
    if (m_camera->failing) {
        setState(State::failed);
        return;
    }
    // The state comes first, because deliverPicture() does nothing unless the source is running.
    setState(State::running);
    m_timer->start(m_camera->interval);
    deliverPicture();
}

void FakeCameraSource::stopCamera()
{
    m_timer->stop();
}

bool FakeCameraSource::applyTorch(bool)
{
    return hasTorch();
}

} // namespace nuvela::test

#include "moc_fake_camera.cpp"
