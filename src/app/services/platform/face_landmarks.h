#pragma once

// Faces in a photo file with their geometry, for the face template of an
// enrolment: each face's box in image pixels, the head's rotation about the
// X, Y and Z axes in degrees, the smile and eye-open probabilities, and ten
// landmarks (left and right as the person in the photo has them). Anything
// the detector cannot tell is absent.
//
//   FaceLandmarkDetector &detector = FaceLandmarkDetector::instance();
//   const QList<DetectedFace> faces = detector.detect(path);   // throws AppException
//
// The detector of this machine is dlib's frontal-face finder with its
// 68-point shape model (Debian's libdlib-data), in its accurate form: the
// photo is searched enlarged once, and faces narrower than 0.15 of the
// photo's shorter side are left out. The landmarks are read off the 68
// points, the head's rotation about the three axes is fitted to a generic
// head and the smile is told by OpenCV's smile cascade over the mouth
// (face_pose.h), and the eye-open probabilities come from the eyes'
// opening. Without
// dlib in the build, or without the model file, the detector is
// unavailable and every detection throws.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace nuvela {

enum class FaceLandmark {
    mouthBottom,
    leftCheek,
    leftEar,
    leftEye,
    mouthLeft,
    noseBase,
    rightCheek,
    rightEar,
    rightEye,
    mouthRight,
};
inline constexpr int kFaceLandmarkCount = 10;

struct DetectedFace {
    QRectF box; // image pixels
    std::optional<double> angleX;
    std::optional<double> angleY;
    std::optional<double> angleZ;
    std::optional<double> smiling;
    std::optional<double> leftEyeOpen;
    std::optional<double> rightEyeOpen;
    std::array<std::optional<QPointF>, kFaceLandmarkCount> landmarks;

    std::optional<QPointF> &at(FaceLandmark which) { return landmarks[static_cast<size_t>(which)]; }
    const std::optional<QPointF> &at(FaceLandmark which) const { return landmarks[static_cast<size_t>(which)]; }
};

class FaceLandmarkDetector {
public:
    virtual ~FaceLandmarkDetector() = default;

    virtual bool isAvailable() const = 0;
    // The faces in the image file; an empty list when there is none.
    // Throws AppException when the detector is unavailable or the file
    // cannot be read.
    virtual QList<DetectedFace> detect(const QString &imagePath) = 0;

    // The machine's detector, made on first use and kept for the run,
    // unless a replacement is installed.
    static FaceLandmarkDetector &instance();
    // Installs a replacement (tests); nullptr restores the machine's. The
    // caller keeps ownership.
    static void setInstance(FaceLandmarkDetector *detector);

    // The model file the build names (NUVELA_FACE_SHAPE_MODEL), unless the
    // environment's NUVELA_FACE_SHAPE_MODEL names another.
    static QString defaultModelPath();
    // A detector over the model at `modelPath`.
    static std::unique_ptr<FaceLandmarkDetector> create(const QString &modelPath);
};

} // namespace nuvela
