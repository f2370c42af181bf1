#pragma once

// The frame both QR attendance screens are built on: the app bar, the
// camera (a QrScannerController and its surface) with the viewfinder, the
// processing veil, the error banner and, once a scan's mark is saved, the
// success view, whose "סיום" closes the page with true. It hands each
// detection that comes while no scan is handled (and no result is shown,
// and the pause after a failure is over) to the screen's scan(); this
// frame keeps the layers in step with the state.

#include "services/attendance/qr_attendance_payload.h"
#include "services/platform/qr_scanner_controller.h"
#include "widgets/attendance/qr_viewfinder_overlay.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QGridLayout;
class QToolButton;

namespace nuvela {

class AttendanceProvider;
class AuthProvider;
class ClockTimer;
class NuvelaAppBar;
class PlatformQrScanner;
class QrMarkSuccessView;
class QrScanErrorBanner;

class QrScanPage : public QWidget {
    Q_OBJECT
public:
    // A failed scan lets scanning go on this long after it.
    static constexpr std::chrono::milliseconds kRestartDelay{1500};

    struct Look {
        QString title;
        bool accentBar = false; // the accent-coloured app bar with white text
        bool torch = false; // a torch button in the app bar
        QrScannerController::DetectionMode mode = QrScannerController::DetectionMode::normal;
        QString hint;
        QrViewfinderOverlay::HintPlacement hintPlacement = QrViewfinderOverlay::HintPlacement::top;
        QString processingText;
        bool bannerIcon = false;
        int bannerGap = 32; // the error banner's distance from the bottom
        qr_attendance::Reader reader = qr_attendance::Reader::staff;
    };

    // The holders of the session (token, daycare) and of the marks.
    QrScanPage(Look look, AuthProvider *auth, AttendanceProvider *attendance, QWidget *parent = nullptr);
    ~QrScanPage() override;

    bool isProcessing() const { return m_processing; }
    const std::optional<QString> &errorText() const { return m_error; }
    const std::optional<QJsonObject> &result() const { return m_result; }

    NuvelaAppBar *appBar() const { return m_bar; }
    QToolButton *torchButton() const { return m_torch; } // null without a torch
    QrScannerController *scanner() const { return m_scanner; }
    PlatformQrScanner *scannerSurface() const { return m_surface; } // null once there is a result
    QrViewfinderOverlay *viewfinder() const { return m_viewfinder; } // null once there is a result
    QWidget *processingLayer() const { return m_processingLayer; }
    QrScanErrorBanner *errorBanner() const { return m_banner; }
    QrMarkSuccessView *successView() const { return m_success; }

    // One detection of the scanner.
    void handleCapture(const PlatformQrCapture &capture);

protected:
    void showEvent(QShowEvent *event) override;

    // Handles the text of one detection.
    virtual void scan(QString text) = 0;
    AuthProvider *auth() const;
    AttendanceProvider *attendance() const;

    // A scan is being handled: the veil covers the camera and the banner goes.
    void beginProcessing();
    // The scan failed: the banner shows `text`, and kRestartDelay later the
    // camera is asked to start again (unless a result came meanwhile).
    void failScan(const QString &text);
    // The scan ended without a mark and without an error.
    void endProcessing();
    // The mark is saved: the success view replaces the camera for good.
    void showResult(const QJsonObject &reply);
    // Whether the pause after a failure is still running.
    bool isPausedAfterFailure() const;

private:
    void refresh();

    Look m_look;
    QPointer<AuthProvider> m_auth;
    QPointer<AttendanceProvider> m_attendance;
    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_torch = nullptr;
    QrScannerController *m_scanner = nullptr;
    QWidget *m_body = nullptr;
    QGridLayout *m_layers = nullptr;
    PlatformQrScanner *m_surface = nullptr;
    QrViewfinderOverlay *m_viewfinder = nullptr;
    QWidget *m_processingLayer = nullptr;
    QrScanErrorBanner *m_banner = nullptr;
    QrMarkSuccessView *m_success = nullptr;
    ClockTimer *m_restart = nullptr;
    bool m_started = false;
    bool m_processing = false;
    std::optional<QString> m_error;
    std::optional<QJsonObject> m_result;
};

} // namespace nuvela
