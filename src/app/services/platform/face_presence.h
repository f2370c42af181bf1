#pragma once

// Whether a camera picture shows a face, on the device itself (OpenCV's
// cascade detector with the frontal-face data Debian ships). Only the
// presence of a face is asked, so the detector runs in its fast form: a
// reduced copy of the picture, faces of at least a tenth of its shorter
// side, no landmarks or tracking.
//
//   FacePresenceDetector detector;
//   if (detector.isAvailable() && detector.facesIn(frame) > 0) ...
//
// Without the cascade data (a machine without the data package, or a
// setting that names a missing file) the detector is unavailable and
// finds nothing.

#include "services/platform/camera_source.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

namespace nuvela {

class FacePresenceDetector {
public:
    // The cascade file the build names (NUVELA_FACE_CASCADE), unless the
    // environment's NUVELA_FACE_CASCADE names another.
    FacePresenceDetector();
    explicit FacePresenceDetector(const QString &cascadePath);
    ~FacePresenceDetector();
    FacePresenceDetector(const FacePresenceDetector &) = delete;
    FacePresenceDetector &operator=(const FacePresenceDetector &) = delete;

    bool isAvailable() const;
    // The number of faces found in the frame. Throws AppException when the
    // detector is unavailable or the frame cannot be read.
    int facesIn(const CameraFrame &frame) const;
    // The faces found in a grey (gray8) frame, in the detector's order, as
    // boxes in the frame's pixels; faces narrower than `minFaceShare` of the
    // frame's shorter side are not looked for. Large frames are searched on
    // a reduced copy and the boxes scaled back. Throws AppException when the
    // detector is unavailable or the frame is not a valid grey frame.
    QList<QRectF> faceBoxesIn(const CameraFrame &frame, double minFaceShare) const;

    static QString defaultCascadePath();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace nuvela
