// The face library's OpenCV half: the face and smile cascades and the
// head's pose, and the library's entry point.

#include "face_engine/face_engine_parts.h"

#include <QFileInfo>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcFaceEngine, "nuvela.platform.camera")

namespace nuvela::face_engine {

namespace {

// The mouth picture is brought to this width before the cascade looks at it.
constexpr int kMouthWidth = 120;
// A smile the cascade finds with this many overlapping hits counts as certain.
constexpr double kCertainSmileHits = 20;

double toDegrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

// The frame as one grey picture (the frame's own bytes when it is grey).
cv::Mat greyOf(const FrameView &frame)
{
    const cv::Mat view(frame.height, frame.width, frame.grey ? CV_8UC1 : CV_8UC4, const_cast<char *>(frame.pixels),
                       size_t(frame.bytesPerLine));
    if (frame.grey)
        return view;
    cv::Mat grey;
    // 0xffRRGGBB words lie in memory as B, G, R, A on a little-endian
    // machine and as A, R, G, B on a big-endian one.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    cv::cvtColor(view, grey, cv::COLOR_BGRA2GRAY);
#else
    cv::Mat bgr;
    const int fromTo[] = {1, 2, 2, 1, 3, 0};
    bgr.create(view.rows, view.cols, CV_8UC3);
    cv::mixChannels(&view, 1, &bgr, 1, fromTo, 3);
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
#endif
    return grey;
}

bool loadCascade(cv::CascadeClassifier &cascade, const QString &path, QString *error)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        *error = u"no file at "_s + path;
        return false;
    }
    try {
        if (cascade.load(QFileInfo(path).absoluteFilePath().toStdString()))
            return true;
        *error = u"unreadable "_s + path;
    } catch (const cv::Exception &failure) {
        *error = QString::fromStdString(failure.msg);
    }
    return false;
}

class OpenCvPresence final : public PresenceCascade {
public:
    // Searching changes the classifier's own buffers, not what it finds.
    mutable cv::CascadeClassifier cascade;

    // The faces of `frame` searched at most `searchSide` wide (or high), as
    // boxes in the frame's pixels.
    std::vector<cv::Rect> search(const FrameView &frame, double minFaceShare, int searchSide, int minNeighbours,
                                 double step, int smallestSide, double *scale) const
    {
        const cv::Mat grey = greyOf(frame);
        const int longest = std::max(grey.cols, grey.rows);
        *scale = longest > searchSide ? double(searchSide) / longest : 1.0;
        cv::Mat small;
        if (*scale < 1.0)
            cv::resize(grey, small, cv::Size(), *scale, *scale, cv::INTER_AREA);
        else
            small = grey;
        cv::Mat equalised;
        cv::equalizeHist(small, equalised);
        const int minSide = std::max(smallestSide, int(std::min(equalised.cols, equalised.rows) * minFaceShare));
        std::vector<cv::Rect> faces;
        cascade.detectMultiScale(equalised, faces, step, minNeighbours, cv::CASCADE_SCALE_IMAGE,
                                 cv::Size(minSide, minSide));
        return faces;
    }

    int count(const FrameView &frame, double minFaceShare, int searchSide, QString *error) const override
    {
        try {
            double scale = 1;
            return int(search(frame, minFaceShare, searchSide, 3, 1.2, 12, &scale).size());
        } catch (const cv::Exception &failure) {
            *error = QString::fromStdString(failure.msg);
            return -1;
        }
    }

    bool boxes(const FrameView &frame, double minFaceShare, int searchSide, QList<QRectF> *out,
               QString *error) const override
    {
        try {
            double scale = 1;
            for (const cv::Rect &face : search(frame, minFaceShare, searchSide, 4, 1.1, 1, &scale))
                out->append(QRectF(face.x / scale, face.y / scale, face.width / scale, face.height / scale));
            return true;
        } catch (const cv::Exception &failure) {
            *error = QString::fromStdString(failure.msg);
            return false;
        }
    }
};

class OpenCvSmile final : public SmileCascade {
public:
    // Searching changes the classifier's own buffers, not what it finds.
    mutable cv::CascadeClassifier cascade;

    std::optional<double> probability(const GreyPicture &mouth) const override
    {
        if (!mouth.isValid() || mouth.width < 4 || mouth.height < 2)
            return std::nullopt;
        const int height = std::max(1, int(std::lround(double(mouth.height) * kMouthWidth / mouth.width)));
        const cv::Mat original(mouth.height, mouth.width, CV_8UC1, const_cast<char *>(mouth.pixels.constData()));
        std::vector<cv::Rect> found;
        std::vector<int> hits;
        try {
            cv::Mat picture;
            cv::resize(original, picture, cv::Size(kMouthWidth, height), 0, 0, cv::INTER_AREA);
            cv::Mat equalised;
            cv::equalizeHist(picture, equalised);
            cascade.detectMultiScale(equalised, found, hits, 1.05, 3, 0,
                                     cv::Size(kMouthWidth / 4, std::max(1, height / 4)));
        } catch (const cv::Exception &) {
            return std::nullopt;
        }
        int best = 0;
        for (const int n : hits)
            best = std::max(best, n);
        return std::clamp(best / kCertainSmileHits, 0.0, 1.0);
    }
};

class LibraryEngine final : public Engine {
public:
    int version() const override { return kVersion; }

    std::unique_ptr<PresenceCascade> presence(const QString &cascadePath, QString *error) override
    {
        auto out = std::make_unique<OpenCvPresence>();
        if (!loadCascade(out->cascade, cascadePath, error))
            return nullptr;
        return out;
    }

    std::unique_ptr<SmileCascade> smile(const QString &cascadePath, QString *error) override
    {
        auto out = std::make_unique<OpenCvSmile>();
        if (!loadCascade(out->cascade, cascadePath, error))
            return nullptr;
        return out;
    }

    std::optional<HeadPose> headPose(const PosePoints &points, QSize imageSize) override
    {
        return fitHeadPose(points, imageSize);
    }

    bool hasLandmarks() const override { return landmarksBuiltIn(); }

    std::unique_ptr<LandmarkModel> landmarks(const QString &modelPath, const SmileCascade *smile,
                                             QString *error) override
    {
        return loadLandmarks(modelPath, smile, error);
    }
};

} // namespace

std::optional<HeadPose> fitHeadPose(const PosePoints &points, QSize imageSize)
{
    if (imageSize.isEmpty())
        return std::nullopt;
    std::vector<cv::Point3d> model;
    for (const HeadPoint &p : genericHeadPoints())
        model.emplace_back(p.x, p.y, p.z);
    std::vector<cv::Point2d> image;
    for (const QPointF &p : {points.noseTip, points.chin, points.photoLeftEye, points.photoRightEye,
                             points.photoLeftMouth, points.photoRightMouth})
        image.emplace_back(p.x(), p.y());
    const double eyes = std::hypot(points.photoRightEye.x() - points.photoLeftEye.x(),
                                   points.photoRightEye.y() - points.photoLeftEye.y());
    if (!(eyes > 0))
        return std::nullopt;

    const double focal = imageSize.width();
    const cv::Matx33d camera(focal, 0, imageSize.width() / 2.0, 0, focal, imageSize.height() / 2.0, 0, 0, 1);
    // Start from a head facing the camera at the distance its eyes' width gives.
    cv::Mat rotation = cv::Mat::zeros(3, 1, CV_64F);
    cv::Mat translation = (cv::Mat_<double>(3, 1) << points.noseTip.x() - imageSize.width() / 2.0,
                           points.noseTip.y() - imageSize.height() / 2.0, focal * 450.0 / eyes);
    translation.at<double>(0) *= translation.at<double>(2) / focal;
    translation.at<double>(1) *= translation.at<double>(2) / focal;
    try {
        if (!cv::solvePnP(model, image, camera, cv::noArray(), rotation, translation, true, cv::SOLVEPNP_ITERATIVE))
            return std::nullopt;
    } catch (const cv::Exception &) {
        return std::nullopt;
    }
    cv::Matx33d r;
    cv::Rodrigues(rotation, r);
    // r = Rz · Ry · Rx in the camera's axes (x right, y down, z ahead).
    const double alpha = std::atan2(r(2, 1), r(2, 2));
    const double beta = std::atan2(-r(2, 0), std::hypot(r(2, 1), r(2, 2)));
    const double gamma = std::atan2(r(1, 0), r(0, 0));
    if (!std::isfinite(alpha) || !std::isfinite(beta) || !std::isfinite(gamma))
        return std::nullopt;
    // Raising the head turns it about x so that the chin comes towards the
    // camera; turning it to the photo's right brings the nose to +x.
    return HeadPose{-toDegrees(alpha), -toDegrees(beta), -toDegrees(gamma)};
}

} // namespace nuvela::face_engine

extern "C" __attribute__((visibility("default"))) nuvela::face_engine::Engine *nuvela_face_engine()
{
    static nuvela::face_engine::LibraryEngine engine;
    return &engine;
}
