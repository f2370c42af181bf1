#include "services/platform/face_presence.h"

#include "utils/errors.h"
#include "utils/log_categories.h"

#include <QFileInfo>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Pictures are searched at most this wide (taller ones at most this high):
// plenty for a face that fills a tenth of the view, and quick on the GUI
// thread.
constexpr int kSearchSide = 480;
constexpr double kMinFaceShare = 0.1;

} // namespace

struct FacePresenceDetector::Impl {
    cv::CascadeClassifier cascade;
    bool loaded = false;
};

FacePresenceDetector::FacePresenceDetector() : FacePresenceDetector(defaultCascadePath()) { }

FacePresenceDetector::FacePresenceDetector(const QString &cascadePath) : d(std::make_unique<Impl>())
{
    if (!cascadePath.isEmpty() && QFileInfo(cascadePath).isFile()) {
        try {
            d->loaded = d->cascade.load(QFileInfo(cascadePath).absoluteFilePath().toStdString());
        } catch (const cv::Exception &error) {
            qCWarning(lcCamera).noquote()
                << u"[face/load] the face data could not be read: "_s + QString::fromStdString(error.msg);
        }
    }
    if (!d->loaded)
        qCInfo(lcCamera).noquote() << u"[face/load] no face data at %1 - face detection unavailable"_s.arg(cascadePath);
}

FacePresenceDetector::~FacePresenceDetector() = default;

QString FacePresenceDetector::defaultCascadePath()
{
    const QString fromEnvironment = qEnvironmentVariable("NUVELA_FACE_CASCADE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStringLiteral(NUVELA_FACE_CASCADE);
}

bool FacePresenceDetector::isAvailable() const
{
    return d->loaded;
}

int FacePresenceDetector::facesIn(const CameraFrame &frame) const
{
    if (!d->loaded)
        throw AppException(u"face detection unavailable"_s);
    if (!frame.isValid())
        throw AppException(u"unreadable camera frame"_s);
    try {
        const int type = frame.format == CameraFrame::Format::gray8 ? CV_8UC1 : CV_8UC4;
        // The frame's bytes are only read here.
        const cv::Mat view(frame.height, frame.width, type, const_cast<char *>(frame.pixels.constData()),
                           size_t(frame.bytesPerLine));
        cv::Mat grey;
        if (frame.format == CameraFrame::Format::gray8) {
            grey = view;
        } else {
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
        }
        const int longest = std::max(grey.cols, grey.rows);
        cv::Mat small;
        if (longest > kSearchSide) {
            const double scale = double(kSearchSide) / longest;
            cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
        } else {
            small = grey;
        }
        cv::Mat equalised;
        cv::equalizeHist(small, equalised);
        const int minSide = std::max(12, int(std::min(equalised.cols, equalised.rows) * kMinFaceShare));
        std::vector<cv::Rect> faces;
        d->cascade.detectMultiScale(equalised, faces, 1.2, 3, cv::CASCADE_SCALE_IMAGE, cv::Size(minSide, minSide));
        return int(faces.size());
    } catch (const cv::Exception &error) {
        throw AppException(QString::fromStdString(error.msg));
    }
}

QList<QRectF> FacePresenceDetector::faceBoxesIn(const CameraFrame &frame, double minFaceShare) const
{
    if (!d->loaded)
        throw AppException(u"face detection unavailable"_s);
    if (!frame.isValid() || frame.format != CameraFrame::Format::gray8)
        throw AppException(u"unreadable picture"_s);
    // A photo is searched at most this wide (or high): the smallest faces
    // asked for stay well above the detector's own window.
    constexpr int kPhotoSearchSide = 1280;
    try {
        const cv::Mat grey(frame.height, frame.width, CV_8UC1, const_cast<char *>(frame.pixels.constData()),
                           size_t(frame.bytesPerLine));
        const int longest = std::max(grey.cols, grey.rows);
        const double scale = longest > kPhotoSearchSide ? double(kPhotoSearchSide) / longest : 1.0;
        cv::Mat small;
        if (scale < 1.0)
            cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
        else
            small = grey;
        cv::Mat equalised;
        cv::equalizeHist(small, equalised);
        const int minSide = std::max(1, int(std::min(equalised.cols, equalised.rows) * minFaceShare));
        std::vector<cv::Rect> faces;
        d->cascade.detectMultiScale(equalised, faces, 1.1, 4, cv::CASCADE_SCALE_IMAGE, cv::Size(minSide, minSide));
        QList<QRectF> boxes;
        for (const cv::Rect &face : faces)
            boxes.append(QRectF(face.x / scale, face.y / scale, face.width / scale, face.height / scale));
        return boxes;
    } catch (const cv::Exception &error) {
        throw AppException(QString::fromStdString(error.msg));
    }
}

} // namespace nuvela
