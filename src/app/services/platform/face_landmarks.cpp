/*
 * Turns the face plug-in's landmark model into a detector that throws AppException where the
 * plug-in returns false with a message. instance() gives an installed replacement first, and
 * otherwise one detector built over the default model path. A missing engine or model does not
 * fail construction; it shows in isAvailable() and in detect().
 */
#include "services/platform/face_landmarks.h"

#include "services/platform/engines/face_engine.h"
#include "services/platform/face_pose.h"
#include "utils/errors.h"
#include "utils/log_categories.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

FaceLandmarkDetector *g_landmarkDetectorOverride = nullptr;

// Over the face library's landmark model; unavailable without the library,
// the model or a build of it with the detector.
class EngineLandmarkDetector final : public FaceLandmarkDetector {
public:
    explicit EngineLandmarkDetector(const QString &modelPath)
    {
        // Stands as the reason only when there is no engine; otherwise landmarks() gets it to fill
        // in.
        QString why = u"no face library"_s;
        if (face_engine::Engine *engine = face_engine::engine())
            m_model = engine->landmarks(modelPath, SmileDetector::instance().engineCascade(), &why);
        if (!m_model)
            qCInfo(lcCamera).noquote()
                << u"[face/landmarks] no shape model at %1 - face enrolment unavailable (%2)"_s.arg(modelPath, why);
    }

    bool isAvailable() const override { return m_model != nullptr; }

    QList<DetectedFace> detect(const QString &imagePath) override
    {
        if (!m_model)
            throw AppException(u"face detection unavailable"_s);
        QList<DetectedFace> faces;
        QString error;
        if (!m_model->detect(imagePath, &faces, &error))
            throw AppException(error);
        return faces;
    }

private:
    // Holds a bare pointer to the smile detector's cascade, so that detector must outlive this
    // one.
    std::unique_ptr<face_engine::LandmarkModel> m_model;
};

} // namespace

FaceLandmarkDetector &FaceLandmarkDetector::instance()
{
    if (g_landmarkDetectorOverride)
        return *g_landmarkDetectorOverride;
    // The smile detector's static is completed while this one is being built, so it is destroyed
    // after it and the borrowed cascade stays valid.
    static const std::unique_ptr<FaceLandmarkDetector> machine = create(defaultModelPath());
    return *machine;
}

void FaceLandmarkDetector::setInstance(FaceLandmarkDetector *detector)
{
    g_landmarkDetectorOverride = detector;
}

QString FaceLandmarkDetector::defaultModelPath()
{
    // A variable that is set but empty counts as unset.
    const QString fromEnvironment = qEnvironmentVariable("NUVELA_FACE_SHAPE_MODEL");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
#ifdef NUVELA_FACE_SHAPE_MODEL
    return QStringLiteral(NUVELA_FACE_SHAPE_MODEL);
#else
    return QString();
#endif
}

std::unique_ptr<FaceLandmarkDetector> FaceLandmarkDetector::create(const QString &modelPath)
{
    return std::make_unique<EngineLandmarkDetector>(modelPath);
}

} // namespace nuvela
