#pragma once

// The QR camera scanner's controller: it owns a camera source, reads the
// QR codes in its pictures and reports each detection. The scanner surface
// (widgets/attendance/platform_qr_scanner.h) shows the same camera and is driven by it.
//
// Two detection modes:
//   normal        a code that stays in view is reported again, at most
//                 every 250 ms;
//   noDuplicates  the same code is not reported twice in a row (another
//                 code must be reported in between).

#include "services/platform/camera_source.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QTimer;

namespace nuvela {

// One detection: the text of the first code in it (none when it held no
// code).
struct PlatformQrCapture {
    std::optional<QString> text;
};

class QrScannerController : public QObject {
    Q_OBJECT
public:
    enum class DetectionMode { normal, noDuplicates };

    static constexpr std::chrono::milliseconds kRepeatInterval{250};
    // Pictures are read at most this often; the newest one waiting is read next.
    static constexpr std::chrono::milliseconds kReadInterval{120};

    explicit QrScannerController(DetectionMode mode, QObject *parent = nullptr);
    ~QrScannerController() override;

    DetectionMode mode() const { return m_mode; }
    CameraSource *camera() const { return m_camera.get(); }

    void start();
    // Stops the camera; no detection is reported after this returns.
    void stop();
    // Switches the torch while the camera runs and has one; false otherwise.
    bool toggleTorch();

Q_SIGNALS:
    void detected(const nuvela::PlatformQrCapture &capture);

private:
    void onFrame(const CameraFrame &frame);
    void readPending();
    void report(const QString &text);

    DetectionMode m_mode;
    std::unique_ptr<CameraSource> m_camera;
    QTimer *m_readTimer = nullptr;
    std::optional<CameraFrame> m_pending;
    std::optional<QString> m_lastText;
    qint64 m_lastReportMs = 0;
};

} // namespace nuvela

Q_DECLARE_METATYPE(nuvela::PlatformQrCapture)
