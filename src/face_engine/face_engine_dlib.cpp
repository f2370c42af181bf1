// The face library's dlib half: the 68-point shape model over dlib's
// frontal-face finder.

#include "face_engine/face_engine_parts.h"

#include <QFileInfo>
#include <QRect>

#include <algorithm>
#include <cmath>

#ifdef NUVELA_HAVE_DLIB
#include <dlib/image_io.h>
#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_transforms.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace nuvela::face_engine {

#ifdef NUVELA_HAVE_DLIB

namespace {

// Faces narrower than this share of the photo's shorter side are left out.
constexpr double kMinFaceShare = 0.15;
// The frontal-face finder sees faces from about 80 pixels on; a photo is
// searched enlarged once when its smallest wanted face would be smaller.
constexpr double kFinderMinFace = 80.0;

QPointF pointOf(const dlib::full_object_detection &shape, unsigned long index)
{
    const dlib::point p = shape.part(index);
    return QPointF(double(p.x()), double(p.y()));
}

QPointF centreOf(const dlib::full_object_detection &shape, unsigned long first, unsigned long last)
{
    QPointF sum;
    for (unsigned long i = first; i <= last; ++i)
        sum += pointOf(shape, i);
    return sum / double(last - first + 1);
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// How open an eye of six points (corner, two upper, corner, two lower)
// is: its height against its width, from about 0.15 when shut to 0.3 and
// more when open.
double eyeOpenness(const dlib::full_object_detection &shape, unsigned long first)
{
    const QPointF p1 = pointOf(shape, first), p2 = pointOf(shape, first + 1), p3 = pointOf(shape, first + 2);
    const QPointF p4 = pointOf(shape, first + 3), p5 = pointOf(shape, first + 4), p6 = pointOf(shape, first + 5);
    const double width = distance(p1, p4);
    if (width <= 0)
        return 0;
    const double ratio = (distance(p2, p6) + distance(p3, p5)) / (2 * width);
    return std::clamp((ratio - 0.15) / 0.15, 0.0, 1.0);
}

// The mouth (points 48 to 67) with a margin of half its height above and
// below and a quarter of its width at each side, as a grey picture.
GreyPicture mouthOf(const dlib::full_object_detection &shape, const dlib::array2d<unsigned char> &image)
{
    QRectF mouth(pointOf(shape, 48), QSizeF(1, 1));
    for (unsigned long i = 49; i <= 67; ++i)
        mouth = mouth.united(QRectF(pointOf(shape, i), QSizeF(1, 1)));
    const QRect wanted = mouth.adjusted(-mouth.width() / 4, -mouth.height() / 2, mouth.width() / 4, mouth.height() / 2)
                             .toAlignedRect()
                             .intersected(QRect(0, 0, int(image.nc()), int(image.nr())));
    GreyPicture out;
    if (wanted.width() < 4 || wanted.height() < 2)
        return out;
    out.width = wanted.width();
    out.height = wanted.height();
    out.pixels.resize(qsizetype(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels[qsizetype(y) * out.width + x] = char(image[wanted.top() + y][wanted.left() + x]);
    return out;
}

// The 68 points of the shape model: 0-16 the jaw from the photo's left,
// 30 and 33 the nose tip and base, 36-41 and 42-47 the eyes on the photo's
// left and right, 48 and 54 the mouth corners, 57 the bottom of the lower
// lip. The person's left is the photo's right.
DetectedFace faceOf(const dlib::full_object_detection &shape, const dlib::rectangle &box,
                    const dlib::array2d<unsigned char> &image, const SmileCascade *smile)
{
    DetectedFace face;
    face.box = QRectF(QPointF(double(box.left()), double(box.top())),
                      QPointF(double(box.right() + 1), double(box.bottom() + 1)));
    if (shape.num_parts() != 68)
        return face;
    const auto mid = [&](unsigned long a, unsigned long b) { return (pointOf(shape, a) + pointOf(shape, b)) / 2.0; };
    face.at(FaceLandmark::mouthBottom) = pointOf(shape, 57);
    face.at(FaceLandmark::leftCheek) = mid(14, 35);
    face.at(FaceLandmark::leftEar) = pointOf(shape, 16);
    face.at(FaceLandmark::leftEye) = centreOf(shape, 42, 47);
    face.at(FaceLandmark::mouthLeft) = pointOf(shape, 54);
    face.at(FaceLandmark::noseBase) = pointOf(shape, 33);
    face.at(FaceLandmark::rightCheek) = mid(2, 31);
    face.at(FaceLandmark::rightEar) = pointOf(shape, 0);
    face.at(FaceLandmark::rightEye) = centreOf(shape, 36, 41);
    face.at(FaceLandmark::mouthRight) = pointOf(shape, 48);

    // The head's rotation, fitted to a generic head; the smile, told by
    // the smile cascade over the mouth.
    if (const std::optional<HeadPose> pose =
            fitHeadPose(PosePoints{pointOf(shape, 30), pointOf(shape, 8), pointOf(shape, 36), pointOf(shape, 45),
                                   pointOf(shape, 48), pointOf(shape, 54)},
                        QSize(int(image.nc()), int(image.nr())))) {
        face.angleX = pose->aboutX;
        face.angleY = pose->aboutY;
        face.angleZ = pose->aboutZ;
    }
    if (smile)
        face.smiling = smile->probability(mouthOf(shape, image));
    face.leftEyeOpen = eyeOpenness(shape, 42);
    face.rightEyeOpen = eyeOpenness(shape, 36);
    return face;
}

DetectedFace scaled(DetectedFace face, double factor)
{
    face.box = QRectF(face.box.topLeft() * factor, face.box.bottomRight() * factor);
    for (std::optional<QPointF> &point : face.landmarks) {
        if (point)
            *point *= factor;
    }
    return face;
}

class DlibLandmarks final : public LandmarkModel {
public:
    dlib::frontal_face_detector finder;
    dlib::shape_predictor shapes;
    const SmileCascade *smile = nullptr;

    bool detect(const QString &imagePath, QList<DetectedFace> *out, QString *error) override
    {
        try {
            dlib::array2d<unsigned char> image;
            dlib::load_image(image, imagePath.toStdString());
            const double shorter = double(std::min(image.nr(), image.nc()));
            if (shorter <= 0)
                return true;
            double scale = 1;
            if (shorter * kMinFaceShare < kFinderMinFace) {
                dlib::pyramid_up(image);
                scale = 2;
            }
            for (const dlib::rectangle &found : finder(image)) {
                if (double(found.width()) / scale < shorter * kMinFaceShare)
                    continue;
                DetectedFace face = faceOf(shapes(image, found), found, image, smile);
                if (scale != 1)
                    face = scaled(face, 1 / scale);
                out->append(face);
            }
            return true;
        } catch (const std::exception &failure) {
            *error = QString::fromLocal8Bit(failure.what());
            return false;
        }
    }
};

} // namespace

bool landmarksBuiltIn()
{
    return true;
}

std::unique_ptr<LandmarkModel> loadLandmarks(const QString &modelPath, const SmileCascade *smile, QString *error)
{
    if (modelPath.isEmpty() || !QFileInfo(modelPath).isFile()) {
        *error = u"no shape model at "_s + modelPath;
        return nullptr;
    }
    auto out = std::make_unique<DlibLandmarks>();
    try {
        dlib::deserialize(QFileInfo(modelPath).absoluteFilePath().toStdString()) >> out->shapes;
        out->finder = dlib::get_frontal_face_detector();
    } catch (const std::exception &failure) {
        *error = QString::fromLocal8Bit(failure.what());
        return nullptr;
    }
    out->smile = smile;
    return out;
}

#else

bool landmarksBuiltIn()
{
    return false;
}

std::unique_ptr<LandmarkModel> loadLandmarks(const QString &modelPath, const SmileCascade *, QString *error)
{
    *error = u"built without a landmark detector ("_s + modelPath + u" not used)"_s;
    return nullptr;
}

#endif

} // namespace nuvela::face_engine
