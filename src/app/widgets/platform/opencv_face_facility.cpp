/*
 * Finds faces in a picture file by decoding it, turning it grey and passing it as a camera frame
 * to FacePresenceDetector. The install function registers a factory, so each facility it makes has
 * its own detector and its own copy of the settings.
 */
#include "widgets/platform/opencv_face_facility.h"

#include "services/platform/face_presence.h"
#include "services/platform/on_device_face_detector.h"
#include "utils/errors.h"
#include "widgets/platform/qt_camera_source.h"

#include <QImage>
#include <QImageReader>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

class OpenCvFaceFacility final : public FaceDetectionFacility {
public:
    explicit OpenCvFaceFacility(const FaceDetectorSettings &settings) : m_settings(settings) { }

    QList<DetectedFaceBox> process(const QString &imagePath) override
    {
        QImageReader reader(imagePath);
        // Must be set before read(): the boxes are measured on the decoded picture, so they fit
        // the upright photo only if the stored orientation was applied first.
        reader.setAutoTransform(true);
        const QImage picture = reader.read();
        // A missing, damaged or unsupported file ends here as an exception, so an empty list means
        // that no face was found.
        if (picture.isNull())
            throw AppException(u"the picture could not be read: "_s + reader.errorString());
        const CameraFrame frame = frameOfImage(picture.convertToFormat(QImage::Format_Grayscale8));
        QList<DetectedFaceBox> faces;
        for (const QRectF &box : m_detector.faceBoxesIn(frame, m_settings.minFaceSize))
            faces.append(DetectedFaceBox{box.left(), box.top(), box.right(), box.bottom(), std::nullopt});
        return faces;
    }

private:
    FaceDetectorSettings m_settings;
    FacePresenceDetector m_detector;
};

} // namespace

void installOpenCvFaceDetection()
{
    FaceDetectionFacility::setFactory(
        [](const FaceDetectorSettings &settings) { return std::make_unique<OpenCvFaceFacility>(settings); });
}

} // namespace nuvela
