#pragma once

// The selfie camera of the verified attendance route: the front camera in
// a square viewfinder under a darkened frame, face detection on the live
// pictures (at most one every 250 ms, never two at once, none during a
// capture), and a shutter that takes the picture only while a face is in
// view. The picture is written as "nuvela_selfie_<ms>.jpg" into the folder
// the caller gives, and the screen closes with its path; closed without a
// picture, it gives no value. No camera, or one that fails to start, shows
// the error view with its "סגור".

#include "services/platform/camera_source.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;

namespace nuvela {

class FacePresenceDetector;
class SelfieViewfinder;
class ShutterButton;

class InAppSelfieCameraScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kDetectionGapMs = 250;

    InAppSelfieCameraScreen(QString title, QString folder, QWidget *parent = nullptr);
    ~InAppSelfieCameraScreen() override;

    bool faceDetected() const { return m_faceDetected; }
    bool isCapturing() const { return m_capturing; }
    bool flashOn() const { return m_flashOn; }
    const std::optional<QString> &errorText() const { return m_error; }
    // Whether the viewfinder shows (the camera runs, no error).
    bool showsViewfinder() const;
    // Detections started so far, and when the last one started.
    int detectionsRun() const { return m_detections; }
    qint64 lastDetectionMs() const { return m_lastDetectionMs; }
    CameraSource *camera() const { return m_camera.get(); }

    QLabel *titleLabel() const { return m_title; }
    QLabel *statusLabel() const { return m_status; }
    QAbstractButton *shutterButton() const;
    QAbstractButton *flashButton() const { return m_flash; }
    QAbstractButton *closeButton() const { return m_close; }
    QWidget *errorView() const { return m_errorView; }
    QLabel *errorLabel() const { return m_errorLabel; }
    QAbstractButton *errorCloseButton() const { return m_errorClose; }
    QWidget *spinner() const { return m_spinner; }

    // One picture of the camera's stream.
    void onCameraImage(const CameraFrame &frame);
    // The shutter: takes the picture when a face is in view.
    void capture();
    void toggleFlash();

private:
    void initCamera();
    void releaseCamera();
    void onCameraState(CameraSource::State state);
    void onApplicationState(Qt::ApplicationState state);
    void runDetection(const CameraFrame &frame);
    void refresh();
    void close(const QVariant &result);

    QString m_folder;
    std::unique_ptr<CameraSource> m_camera;
    std::unique_ptr<FacePresenceDetector> m_faceDetector;
    QImage m_latest;
    bool m_streaming = false;
    bool m_faceDetected = false;
    bool m_capturing = false;
    bool m_flashOn = false;
    bool m_detecting = false;
    bool m_pausedByApplication = false;
    std::optional<QString> m_error;
    qint64 m_lastDetectionMs = 0;
    int m_detections = 0;

    QWidget *m_cameraLayer = nullptr;
    SelfieViewfinder *m_viewfinder = nullptr;
    QWidget *m_controls = nullptr;
    QLabel *m_title = nullptr;
    QAbstractButton *m_close = nullptr;
    QAbstractButton *m_flash = nullptr;
    QLabel *m_statusIcon = nullptr;
    QLabel *m_status = nullptr;
    ShutterButton *m_shutter = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_errorView = nullptr;
    QLabel *m_errorLabel = nullptr;
    QAbstractButton *m_errorClose = nullptr;
};

} // namespace nuvela
