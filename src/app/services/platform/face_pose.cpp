#include "services/platform/face_pose.h"

#include "utils/log_categories.h"

#include <QFileInfo>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The mouth picture is brought to this width before the cascade looks at it.
constexpr int kMouthWidth = 120;
// A smile the cascade finds with this many overlapping hits counts as certain.
constexpr double kCertainSmileHits = 20;

double toDegrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

} // namespace

std::array<HeadPoint, 6> genericHeadPoints()
{
    return {HeadPoint{0, 0, 0},        HeadPoint{0, 330, 65},     HeadPoint{-225, -170, 135},
            HeadPoint{225, -170, 135}, HeadPoint{-150, 150, 125}, HeadPoint{150, 150, 125}};
}

std::optional<HeadPose> headPoseOf(const PosePoints &points, QSize imageSize)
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

struct SmileDetector::Cascade {
    cv::CascadeClassifier classifier;
};

SmileDetector::SmileDetector(const QString &cascadePath)
{
    if (cascadePath.isEmpty() || !QFileInfo(cascadePath).isFile()) {
        qCInfo(lcCamera).noquote() << u"[face/smile] no smile cascade at %1 - the smile is not told"_s.arg(cascadePath);
        return;
    }
    auto cascade = std::make_unique<Cascade>();
    try {
        if (cascade->classifier.load(QFileInfo(cascadePath).absoluteFilePath().toStdString()))
            m_cascade = std::move(cascade);
    } catch (const cv::Exception &) {
    }
    if (!m_cascade)
        qCWarning(lcCamera).noquote() << u"[face/smile] the smile cascade could not be read: %1"_s.arg(cascadePath);
}

SmileDetector::~SmileDetector() = default;

bool SmileDetector::isAvailable() const
{
    return m_cascade != nullptr;
}

std::optional<double> SmileDetector::smileProbability(const GreyPicture &mouth) const
{
    if (!m_cascade || !mouth.isValid() || mouth.width < 4 || mouth.height < 2)
        return std::nullopt;
    const int height = std::max(1, int(std::lround(double(mouth.height) * kMouthWidth / mouth.width)));
    const cv::Mat original(mouth.height, mouth.width, CV_8UC1, const_cast<char *>(mouth.pixels.constData()));
    cv::Mat picture;
    cv::resize(original, picture, cv::Size(kMouthWidth, height), 0, 0, cv::INTER_AREA);
    cv::Mat equalised;
    cv::equalizeHist(picture, equalised);
    std::vector<cv::Rect> found;
    std::vector<int> hits;
    try {
        m_cascade->classifier.detectMultiScale(equalised, found, hits, 1.05, 3, 0,
                                               cv::Size(kMouthWidth / 4, std::max(1, height / 4)));
    } catch (const cv::Exception &) {
        return std::nullopt;
    }
    int best = 0;
    for (const int n : hits)
        best = std::max(best, n);
    return std::clamp(best / kCertainSmileHits, 0.0, 1.0);
}

SmileDetector &SmileDetector::instance()
{
    static SmileDetector detector(defaultCascadePath());
    return detector;
}

QString SmileDetector::defaultCascadePath()
{
    const QString fromEnvironment = qEnvironmentVariable("NUVELA_SMILE_CASCADE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
#ifdef NUVELA_SMILE_CASCADE
    return QStringLiteral(NUVELA_SMILE_CASCADE);
#else
    return QString();
#endif
}

} // namespace nuvela
