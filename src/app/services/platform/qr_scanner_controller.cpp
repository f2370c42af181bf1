/*
 * Reads camera pictures at a limited pace and reports the codes found in them. Each frame lands in
 * a single waiting slot, readPending() empties it when the timer allows, and report() filters
 * repeats before emitting detected().
 */
#include "services/platform/qr_scanner_controller.h"

#include "services/platform/qr_code_reader.h"
#include "utils/clock.h"

#include <QTimer>

namespace nuvela {

QrScannerController::QrScannerController(DetectionMode mode, QObject *parent)
    : QObject(parent),
      m_mode(mode),
      m_camera(CameraSource::create(CameraFacing::back)),
      m_readTimer(new QTimer(this))
{
    m_readTimer->setSingleShot(true);
    m_readTimer->setInterval(kReadInterval);
    connect(m_readTimer, &QTimer::timeout, this, &QrScannerController::readPending);
    connect(m_camera.get(), &CameraSource::frameArrived, this, &QrScannerController::onFrame);
}

QrScannerController::~QrScannerController()
{
    // The camera goes first, so no picture reaches a half-destroyed controller.
    if (m_camera)
        disconnect(m_camera.get(), nullptr, this, nullptr);
    m_camera.reset();
}

void QrScannerController::start()
{
    m_camera->start();
}

void QrScannerController::stop()
{
    // The last reported text is kept, so in noDuplicates mode the same code stays unreported after
    // a restart.
    m_camera->stop();
    m_pending.reset();
    m_readTimer->stop();
}

bool QrScannerController::toggleTorch()
{
    return m_camera->setTorch(!m_camera->torchOn());
}

void QrScannerController::onFrame(const CameraFrame &frame)
{
    // While a read was made a moment ago, the newest picture waits for the next one.
    m_pending = frame;
    if (!m_readTimer->isActive())
        readPending();
}

void QrScannerController::readPending()
{
    if (!m_pending || !m_camera->isRunning())
        return;
    // Emptying the slot keeps a later timeout from reading the same picture again.
    const CameraFrame frame = *std::exchange(m_pending, std::nullopt);
    m_readTimer->start();
    if (const std::optional<QString> text = readQrCode(frame))
        report(*text);
}

void QrScannerController::report(const QString &text)
{
    const qint64 now = Clock::instance().nowMs();
    // In normal mode, a code read at 0, 120, 240 and 360 ms is reported at 0 and 360, since
    // suppressed reads do not move the time.
    if (m_lastText == text) {
        if (m_mode == DetectionMode::noDuplicates)
            return;
        if (now - m_lastReportMs < kRepeatInterval.count())
            return;
    }
    m_lastText = text;
    m_lastReportMs = now;
    Q_EMIT detected(PlatformQrCapture{text});
}

} // namespace nuvela

#include "moc_qr_scanner_controller.cpp"
