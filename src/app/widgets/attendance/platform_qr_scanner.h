#pragma once

// The QR camera scanner surface that the QR attendance screens embed: the
// camera's picture, filling the area and cropped to cover it, driven by a
// QrScannerController. Every detection is handed to the callback. When
// there is no camera, or it cannot start, the surface shows its own error
// view and no detection ever arrives.

#include "services/platform/qr_scanner_controller.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace nuvela {

class PlatformQrScanner : public QWidget {
    Q_OBJECT
public:
    using DetectCallback = std::function<void(const PlatformQrCapture &capture)>;

    PlatformQrScanner(QrScannerController *controller, DetectCallback onDetect, QWidget *parent = nullptr);

    // Whether the error view shows (no camera, or it failed).
    bool showsError() const;
    QWidget *errorView() const { return m_errorView; }
    QLabel *errorTitle() const { return m_errorTitle; }

Q_SIGNALS:
    void errorShownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onState(CameraSource::State state);

    QPointer<QrScannerController> m_controller;
    DetectCallback m_onDetect;
    QImage m_picture;
    QWidget *m_errorView = nullptr;
    QLabel *m_errorTitle = nullptr;
    QLabel *m_errorText = nullptr;
};

} // namespace nuvela
