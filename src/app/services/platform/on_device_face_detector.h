#pragma once

// Faces in a photo file, found on this machine, written as the gallery's
// face boxes: {"x","y","w","h","confidence"} in the picture's pixels from
// its top left, the edges truncated toward zero (the width and height after
// the subtraction), the confidence 0.95 for a face with a tracking id and
// 0.85 otherwise. The owner's upload sends them with a photo when the
// daycare's face engine is "on_device".
//
//   const std::optional<QString> faces = co_await OnDeviceFaceDetector::detectAsJson(path);
//
// The detection itself is a facility of the platform (FaceDetectionFacility),
// made once at the first use with fixed settings and kept for the run. The
// application installs the real one at start; without one every call fails
// and gives no boxes. No failure reaches the caller: it is written as one
// debug line and the result is empty.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace nuvela {

// One face as the facility reports it.
struct DetectedFaceBox {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    std::optional<qint64> trackingId;
};

// The settings the single detector is made with.
struct FaceDetectorSettings {
    bool fastMode = true;
    double minFaceSize = 0.05; // relative to the picture
    bool classification = false;
    bool landmarks = false;
    bool contours = false;
    bool tracking = false;
};

class FaceDetectionFacility {
public:
    virtual ~FaceDetectionFacility() = default;
    // The faces in the image file, in the facility's order; throws when the
    // file cannot be read or the facility fails.
    virtual QList<DetectedFaceBox> process(const QString &imagePath) = 0;

    using Factory = std::function<std::unique_ptr<FaceDetectionFacility>(const FaceDetectorSettings &)>;
    // Makes the detectors from now on (the application at start, tests); an
    // empty factory leaves the machine without one.
    static void setFactory(Factory factory);
};

class OnDeviceFaceDetector {
public:
    OnDeviceFaceDetector() = delete;

    static QCoro::Task<QList<QJsonObject>> detect(QString imagePath);
    // The boxes as compact JSON, or nothing when there are none.
    static QCoro::Task<std::optional<QString>> detectAsJson(QString imagePath);

    static QJsonObject faceBox(const DetectedFaceBox &face);
    static QString encode(const QList<QJsonObject> &boxes);
    static FaceDetectorSettings settings();
    // Forgets the single detector, so the next call makes one with the
    // factory then installed (tests).
    static void resetForTests();

private:
    static FaceDetectionFacility &_getDetector();
};

} // namespace nuvela
