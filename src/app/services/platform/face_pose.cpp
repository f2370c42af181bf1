/*
 * Passes pose fitting and smile telling on to the face plug-in, and answers with no value when the
 * plug-in or its cascade is absent. SmileDetector owns the cascade it loads and lends it to the
 * landmark detector.
 */
#include "services/platform/face_pose.h"

#include "services/platform/engines/face_engine.h"
#include "utils/log_categories.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

std::optional<HeadPose> headPoseOf(const PosePoints &points, QSize imageSize)
{
    face_engine::Engine *engine = face_engine::engine();
    return engine ? engine->headPose(points, imageSize) : std::nullopt;
}

// Complete only here, which keeps the plug-in's header out of face_pose.h.
struct SmileDetector::Cascade {
    std::unique_ptr<face_engine::SmileCascade> cascade;
};

SmileDetector::SmileDetector(const QString &cascadePath)
{
    QString why;
    face_engine::Engine *engine = face_engine::engine();
    auto cascade = engine ? engine->smile(cascadePath, &why) : nullptr;
    // The wrapper is made only around a cascade that loaded, so a non-null m_cascade means the
    // inner pointer can be used without another check.
    if (cascade)
        m_cascade = std::make_unique<Cascade>(Cascade{std::move(cascade)});
    else
        qCInfo(lcCamera).noquote() << u"[face/smile] no smile cascade at %1 - the smile is not told (%2)"_s.arg(
            cascadePath, engine ? why : u"no face library"_s);
}

// Defined here because deleting m_cascade needs the complete Cascade type.
SmileDetector::~SmileDetector() = default;

bool SmileDetector::isAvailable() const
{
    return m_cascade != nullptr;
}

const face_engine::SmileCascade *SmileDetector::engineCascade() const
{
    return m_cascade ? m_cascade->cascade.get() : nullptr;
}

std::optional<double> SmileDetector::smileProbability(const GreyPicture &mouth) const
{
    if (!m_cascade)
        return std::nullopt;
    return m_cascade->cascade->probability(mouth);
}

SmileDetector &SmileDetector::instance()
{
    // The path is read on the first call only; a later change of the environment has no effect.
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
