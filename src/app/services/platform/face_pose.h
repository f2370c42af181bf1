#pragma once

// The head's pose and the smile of a face that the landmark detector found
// (face_landmarks.h), told with OpenCV: the rotation is fitted (solvePnP)
// from six of dlib's 68 points to a generic 3-D head, seen by a camera whose
// focal length is the photo's width; the smile is told by OpenCV's smile
// cascade (Debian's opencv-data) over a picture of the mouth.
//
//   const std::optional<HeadPose> pose = headPoseOf(points, photo.size());
//   const std::optional<double> smile = SmileDetector::instance().smileProbability(mouth);

#include <QByteArray>
#include <QPointF>
#include <QSize>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace nuvela {

// A grey picture, one byte a pixel, row after row.
struct GreyPicture {
    int width = 0;
    int height = 0;
    QByteArray pixels; // width × height bytes

    bool isValid() const { return width > 0 && height > 0 && pixels.size() == qsizetype(width) * height; }
};

// Degrees. X: positive when the head is raised (the chin comes up); Y:
// positive when the face turns towards the photo's right; Z: positive when
// the head leans so that the eye on the photo's left is the lower one.
struct HeadPose {
    double aboutX = 0;
    double aboutY = 0;
    double aboutZ = 0;
};

// Six of the 68 points, in image pixels: the nose tip (30), the chin (8),
// the outer corners of the eyes on the photo's left (36) and right (45),
// and the mouth's corners on the photo's left (48) and right (54).
struct PosePoints {
    QPointF noseTip;
    QPointF chin;
    QPointF photoLeftEye;
    QPointF photoRightEye;
    QPointF photoLeftMouth;
    QPointF photoRightMouth;
};

// The generic head the points are fitted to, in millimetres and in the
// order of PosePoints: x to the photo's right, y down, z away from the
// camera, the nose tip at the origin.
struct HeadPoint {
    double x = 0;
    double y = 0;
    double z = 0;
};
inline std::array<HeadPoint, 6> genericHeadPoints()
{
    return {HeadPoint{0, 0, 0},        HeadPoint{0, 330, 65},     HeadPoint{-225, -170, 135},
            HeadPoint{225, -170, 135}, HeadPoint{-150, 150, 125}, HeadPoint{150, 150, 125}};
}

// The head's rotation; none when the points give no fit.
std::optional<HeadPose> headPoseOf(const PosePoints &points, QSize imageSize);

namespace face_engine {
class SmileCascade;
}

class SmileDetector {
public:
    // Over the cascade at `cascadePath`; unavailable when it cannot be read.
    explicit SmileDetector(const QString &cascadePath);
    ~SmileDetector();
    SmileDetector(const SmileDetector &) = delete;
    SmileDetector &operator=(const SmileDetector &) = delete;

    bool isAvailable() const;
    // The probability that the mouth in `mouth` smiles: a picture of the
    // mouth with a margin of about half its height above and below and a
    // quarter of its width at each side. None when the detector is
    // unavailable or the picture is too small.
    std::optional<double> smileProbability(const GreyPicture &mouth) const;
    // The face library's cascade behind it, for the landmark detector (null
    // when unavailable).
    const face_engine::SmileCascade *engineCascade() const;

    // The one for the run, over defaultCascadePath().
    static SmileDetector &instance();
    // The cascade file the build names (NUVELA_SMILE_CASCADE), unless the
    // environment's NUVELA_SMILE_CASCADE names another.
    static QString defaultCascadePath();

private:
    struct Cascade;
    std::unique_ptr<Cascade> m_cascade;
};

} // namespace nuvela
