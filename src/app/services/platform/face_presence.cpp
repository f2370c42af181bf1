#include "services/platform/face_presence.h"

#include "services/platform/engines/face_engine.h"
#include "utils/errors.h"
#include "utils/log_categories.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Pictures are searched at most this wide (taller ones at most this high):
// plenty for a face that fills a tenth of the view, and quick on the GUI
// thread.
constexpr int kSearchSide = 480;
constexpr double kMinFaceShare = 0.1;
// A photo is searched at most this wide (or high): the smallest faces asked
// for stay well above the detector's own window.
constexpr int kPhotoSearchSide = 1280;

face_engine::FrameView viewOf(const CameraFrame &frame)
{
    return {frame.width, frame.height, frame.bytesPerLine, frame.format == CameraFrame::Format::gray8,
            frame.pixels.constData()};
}

} // namespace

struct FacePresenceDetector::Impl {
    std::unique_ptr<face_engine::PresenceCascade> cascade;
};

FacePresenceDetector::FacePresenceDetector() : FacePresenceDetector(defaultCascadePath()) { }

FacePresenceDetector::FacePresenceDetector(const QString &cascadePath) : d(std::make_unique<Impl>())
{
    QString why;
    if (face_engine::Engine *engine = face_engine::engine())
        d->cascade = engine->presence(cascadePath, &why);
    else
        why = u"no face library"_s;
    if (!d->cascade)
        qCInfo(lcCamera).noquote() << u"[face/load] no face data at %1 - face detection unavailable (%2)"_s.arg(
            cascadePath, why);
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
    return d->cascade != nullptr;
}

int FacePresenceDetector::facesIn(const CameraFrame &frame) const
{
    if (!d->cascade)
        throw AppException(u"face detection unavailable"_s);
    if (!frame.isValid())
        throw AppException(u"unreadable camera frame"_s);
    QString error;
    const int found = d->cascade->count(viewOf(frame), kMinFaceShare, kSearchSide, &error);
    if (found < 0)
        throw AppException(error);
    return found;
}

QList<QRectF> FacePresenceDetector::faceBoxesIn(const CameraFrame &frame, double minFaceShare) const
{
    if (!d->cascade)
        throw AppException(u"face detection unavailable"_s);
    if (!frame.isValid() || frame.format != CameraFrame::Format::gray8)
        throw AppException(u"unreadable picture"_s);
    QList<QRectF> boxes;
    QString error;
    if (!d->cascade->boxes(viewOf(frame), minFaceShare, kPhotoSearchSide, &boxes, &error))
        throw AppException(error);
    return boxes;
}

} // namespace nuvela
