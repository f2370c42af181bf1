/*
 * Turns the faces found in a picture into a fixed-length list of numbers describing the geometry
 * of the largest one. Landmarks are taken relative to the face box, so the face's place and size
 * in the picture drop out. Each slot has a fixed meaning, which lets descriptors be averaged slot
 * by slot; moving one would make new descriptors incompatible with stored ones. Slots that get no
 * value stay 0.
 */
#include "services/attendance/face_capture.h"

#include "services/shell/app_log_service.h"
#include "utils/errors.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

using L = FaceLandmark;

double angleSlot(const std::optional<double> &degrees)
{
    // 45 degrees gives 0.5 and 120 is capped at 1. A missing angle gives 0, the same as an angle
    // of zero.
    return degrees ? std::clamp(*degrees / 90.0, -1.0, 1.0) : 0.0;
}

} // namespace

QList<double> FaceCaptureResult::averageEmbedding() const
{
    QList<double> mean(kFaceDescriptorLength, 0.0);
    if (descriptors.isEmpty())
        return mean;
    // A single descriptor is returned as it is, with its own length.
    if (descriptors.size() == 1)
        return descriptors.first();
    for (const QList<double> &descriptor : descriptors) {
        // A shorter descriptor adds nothing to the slots it lacks but still counts in the divisor
        // below.
        for (int i = 0; i < kFaceDescriptorLength && i < descriptor.size(); ++i)
            mean[i] += descriptor.at(i);
    }
    for (double &slot : mean)
        slot /= double(descriptors.size());
    return mean;
}

std::optional<QList<double>> faceDescriptorOf(const QList<DetectedFace> &faces, int *landmarkCount)
{
    // -1 means that landmarks were not counted. It stays for an empty list or a box without area,
    // which lets the caller tell these from too few landmarks.
    if (landmarkCount)
        *landmarkCount = -1;
    if (faces.isEmpty())
        return std::nullopt;
    const auto area = [](const DetectedFace &f) { return f.box.width() * f.box.height(); };
    // The check for an empty list above makes this dereference valid. Of faces with equal area,
    // the first is taken.
    const DetectedFace &face = *std::max_element(
        faces.begin(), faces.end(), [&](const DetectedFace &a, const DetectedFace &b) { return area(a) < area(b); });
    const double width = face.box.width();
    const double height = face.box.height();
    // Both sides are divisors below.
    if (width <= 0 || height <= 0)
        return std::nullopt;

    QList<double> d(kFaceDescriptorLength, 0.0);
    d[0] = angleSlot(face.angleX);
    d[1] = angleSlot(face.angleY);
    d[2] = angleSlot(face.angleZ);
    // 0.5 stands in for a missing reading, as 0 would look like a reading of its own.
    d[3] = face.smiling.value_or(0.5);
    d[4] = face.leftEyeOpen.value_or(0.5);
    d[5] = face.rightEyeOpen.value_or(0.5);

    std::array<std::optional<QPointF>, kFaceLandmarkCount> points;
    int present = 0;
    for (int i = 0; i < kFaceLandmarkCount; ++i) {
        const std::optional<QPointF> &at = face.landmarks[size_t(i)];
        if (!at)
            continue;
        // With the box's left edge at 100 and a width of 200, x = 150 becomes 0.25. A point
        // outside the box falls below 0 or above 1 and is not clamped.
        const QPointF normal((at->x() - face.box.left()) / width, (at->y() - face.box.top()) / height);
        points[size_t(i)] = normal;
        d[6 + 2 * i] = normal.x();
        d[7 + 2 * i] = normal.y();
        ++present;
    }
    // Written before the minimum is checked, so that the caller can log the count of a rejected
    // face.
    if (landmarkCount)
        *landmarkCount = present;
    if (present < kMinFaceLandmarks)
        return std::nullopt;

    const auto dist = [&](int a, int b) {
        const std::optional<QPointF> &p = points[size_t(a)];
        const std::optional<QPointF> &q = points[size_t(b)];
        // A missing landmark makes the distance 0, so slots built on it stay defined.
        if (!p || !q)
            return 0.0;
        return std::hypot(p->x() - q->x(), p->y() - q->y());
    };
    for (int j = 0; j < kFaceLandmarkCount; ++j) {
        // Starting at j + 1 visits each pair once and skips a point's distance to itself.
        for (int k = j + 1; k < kFaceLandmarkCount; ++k)
            d[facePairSlot(j, k)] = dist(j, k);
    }
    const auto n = [](L which) { return int(which); };
    // Slots 71 to 79 repeat chosen distances that the pair slots already hold.
    d[71] = dist(n(L::leftEye), n(L::rightEye));
    d[72] = dist(n(L::mouthLeft), n(L::mouthRight));
    d[73] = dist(n(L::leftEar), n(L::rightEar));
    d[74] = dist(n(L::noseBase), n(L::mouthBottom));
    d[75] = dist(n(L::leftEye), n(L::noseBase));
    d[76] = dist(n(L::rightEye), n(L::noseBase));
    d[77] = dist(n(L::leftEye), n(L::mouthLeft));
    d[78] = dist(n(L::rightEye), n(L::mouthRight));
    d[79] = dist(n(L::leftCheek), n(L::rightCheek));
    // Needs slots 75 and 76 filled first. Eye-to-nose distances of 0.30 and 0.26 give 0.04; equal
    // sides give 0.
    d[80] = std::abs(d[75] - d[76]);
    d[81] = std::abs(dist(n(L::mouthLeft), n(L::noseBase)) - dist(n(L::mouthRight), n(L::noseBase)));
    // Scaling x and y separately removed the box's proportions; this keeps them, with 180 by 240
    // giving 0.75.
    d[82] = width / height;
    return d;
}

std::optional<QList<double>> computeEmbeddingFromFile(const QString &path)
{
    QList<DetectedFace> faces;
    try {
        faces = FaceLandmarkDetector::instance().detect(path);
    } catch (const NuvelaError &error) {
        // A detector failure is logged and becomes none, so the caller gets the same result as for
        // a picture without a face.
        AppLogService::instance().log(u"error"_s, u"face_detector"_s, u"process_failed: "_s + error.message());
        return std::nullopt;
    } catch (const std::exception &error) {
        AppLogService::instance().log(u"error"_s, u"face_detector"_s,
                                      u"process_failed: "_s + QString::fromLocal8Bit(error.what()));
        return std::nullopt;
    }
    if (faces.isEmpty()) {
        AppLogService::instance().log(u"warn"_s, u"face_detector"_s, u"no_face_detected"_s, {{u"path"_s, path}});
        return std::nullopt;
    }
    int landmarks = -1;
    std::optional<QList<double>> descriptor = faceDescriptorOf(faces, &landmarks);
    // A face whose box has no area leaves the count at -1 and returns none without a log entry.
    if (!descriptor && landmarks >= 0)
        AppLogService::instance().log(u"warn"_s, u"face_detector"_s, u"too_few_landmarks"_s, {{u"count"_s, landmarks}});
    return descriptor;
}

} // namespace nuvela
