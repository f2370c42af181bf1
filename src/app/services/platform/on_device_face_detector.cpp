/*
 * Turns the faces a platform facility finds in an image file into JSON face boxes. detectAsJson()
 * awaits detect(), which takes the single detector, maps its faces through faceBox() and leaves
 * the text to encode(). The factory and the detector are function-local statics shared by all
 * calls, so a factory has to be installed before the first detection to have an effect on it.
 */
#include "services/platform/on_device_face_detector.h"

#include "utils/errors.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

FaceDetectionFacility::Factory &facilityFactory()
{
    static FaceDetectionFacility::Factory made;
    return made;
}

std::unique_ptr<FaceDetectionFacility> &single()
{
    static std::unique_ptr<FaceDetectionFacility> detector;
    return detector;
}

// Stands in when no factory is set or the factory returns null, so _getDetector() can hand out a
// reference in every case.
class NoFacility final : public FaceDetectionFacility {
public:
    QList<DetectedFaceBox> process(const QString &) override
    {
        throw AppException(u"on-device face detection is not available on this machine"_s);
    }
};

qint64 boxCoordinate(double value)
{
    // The range is checked before the cast because converting a double that does not fit, or NaN,
    // to an integer is undefined.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<qint32>::max()))
        throw AppException(u"face box out of range"_s);
    return qint64(std::trunc(value));
}

} // namespace

void FaceDetectionFacility::setFactory(Factory made)
{
    facilityFactory() = std::move(made);
}

FaceDetectorSettings OnDeviceFaceDetector::settings()
{
    return FaceDetectorSettings{};
}

void OnDeviceFaceDetector::resetForTests()
{
    single().reset();
}

FaceDetectionFacility &OnDeviceFaceDetector::_getDetector()
{
    std::unique_ptr<FaceDetectionFacility> &detector = single();
    if (!detector) {
        if (facilityFactory())
            detector = facilityFactory()(settings());
        if (!detector)
            detector = std::make_unique<NoFacility>();
    }
    return *detector;
}

QJsonObject OnDeviceFaceDetector::faceBox(const DetectedFaceBox &face)
{
    // Sizes are truncated after subtracting: left 10.6 and right 20.5 give x 10 and w 9, not 20 -
    // 10 = 10.
    return {{u"x"_s, boxCoordinate(face.left)},
            {u"y"_s, boxCoordinate(face.top)},
            {u"w"_s, boxCoordinate(face.right - face.left)},
            {u"h"_s, boxCoordinate(face.bottom - face.top)},
            {u"confidence"_s, face.trackingId ? 0.95 : 0.85}};
}

QString OnDeviceFaceDetector::encode(const QList<QJsonObject> &boxes)
{
    // Written by hand so the keys keep their order.
    QStringList items;
    for (const QJsonObject &box : boxes) {
        // The shortest form that reads back as the same double keeps 0.95 as 0.95, without
        // trailing digits.
        items.append(u"{\"x\":%1,\"y\":%2,\"w\":%3,\"h\":%4,\"confidence\":%5}"_s.arg(
            QString::number(box.value(u"x"_s).toInteger()), QString::number(box.value(u"y"_s).toInteger()),
            QString::number(box.value(u"w"_s).toInteger()), QString::number(box.value(u"h"_s).toInteger()),
            QString::number(box.value(u"confidence"_s).toDouble(), 'g', QLocale::FloatingPointShortest)));
    }
    return u'[' + items.join(u',') + u']';
}

QCoro::Task<QList<QJsonObject>> OnDeviceFaceDetector::detect(QString imagePath)
{
    QList<QJsonObject> boxes;
    try {
        const QList<DetectedFaceBox> faces = _getDetector().process(imagePath);
        for (const DetectedFaceBox &face : faces)
            boxes.append(faceBox(face));
    } catch (const std::exception &error) {
        qDebug().noquote() << u"[OnDeviceFaceDetector] failed: "_s + QString::fromUtf8(error.what());
        // A failure at a later face drops the boxes already made, so the result is complete or
        // empty.
        boxes.clear();
    }
    co_return boxes;
}

QCoro::Task<std::optional<QString>> OnDeviceFaceDetector::detectAsJson(QString imagePath)
{
    const QList<QJsonObject> boxes = co_await detect(std::move(imagePath));
    if (boxes.isEmpty())
        co_return std::nullopt;
    co_return encode(boxes);
}

} // namespace nuvela
