#pragma once

// A camera for tests. While it lives, every camera source the program
// creates (CameraSource::create) is one of its own, and each running source
// shows the picture set here: at once when it is set or the source starts,
// and again every `interval`, as a camera pointed at something would. No
// picture: no frames. `present` false: the sources report that there is no
// camera; `failing` true: they fail to start.
//
//   FakeCamera camera;
//   camera.show(qrFrame(u"{\"v\":1, ...}"_s));   // the door code in view
//   ... the screen's scanner reads it ...
//   camera.clear();                              // nothing in front of the lens

#include "services/platform/camera_source.h"

#include <QList>
#include <QPointer>

#include <chrono>
#include <optional>

class QTimer;

namespace nuvela::test {

class FakeCameraSource;

class FakeCamera {
public:
    FakeCamera();
    ~FakeCamera();
    FakeCamera(const FakeCamera &) = delete;
    FakeCamera &operator=(const FakeCamera &) = delete;

    bool present = true;
    bool failing = false;
    bool torch = true;
    std::chrono::milliseconds interval{100};

    void show(CameraFrame frame);
    void clear();

    // The sources made so far that still exist, oldest first.
    QList<FakeCameraSource *> sources() const;
    // How many of them are running now.
    int runningCount() const;
    // Frames handed to running sources so far.
    int framesDelivered() const { return m_delivered; }
    // The facing the last source was asked for.
    std::optional<CameraFacing> lastFacing() const { return m_lastFacing; }

private:
    friend class FakeCameraSource;

    std::optional<CameraFrame> m_picture;
    QList<QPointer<FakeCameraSource>> m_sources;
    int m_delivered = 0;
    std::optional<CameraFacing> m_lastFacing;
};

class FakeCameraSource final : public CameraSource {
    Q_OBJECT
public:
    explicit FakeCameraSource(FakeCamera *camera);

    bool hasTorch() const override { return m_camera && m_camera->torch; }
    int starts() const { return m_starts; }
    // Hands the camera's picture on now (when running and there is one).
    void deliverPicture();

protected:
    void startCamera() override;
    void stopCamera() override;
    bool applyTorch(bool on) override;

private:
    FakeCamera *m_camera;
    friend class FakeCamera;

    QTimer *m_timer = nullptr;
    int m_starts = 0;
};

} // namespace nuvela::test
