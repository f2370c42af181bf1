// The positioning library: one position from the platform's source (Qt
// Positioning) at a time, and the library's entry point.

#include "services/platform/engines/position_engine.h"

#include <QGeoPositionInfoSource>
#include <QTimer>

#include <cmath>
#include <memory>
#include <utility>

namespace nuvela::position_engine {

namespace {

std::optional<Fix> fixOf(const QGeoPositionInfo &info)
{
    if (!info.isValid() || !info.coordinate().isValid())
        return std::nullopt;
    Fix fix;
    fix.lat = info.coordinate().latitude();
    fix.lng = info.coordinate().longitude();
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)) {
        const double accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
        if (std::isfinite(accuracy))
            fix.accuracy = accuracy;
    }
    return fix;
}

class LibraryEngine final : public Engine {
public:
    int version() const override { return kVersion; }

    void position(const SourceFactory &factory, bool lowAccuracy, int limitMs, Answered answered) override
    {
        // Qt asks the platform for the location permission itself when the
        // source starts; a refusal comes back as an access error.
        std::unique_ptr<QGeoPositionInfoSource> made;
        try {
            made.reset(factory ? factory(nullptr) : QGeoPositionInfoSource::createDefaultSource(nullptr));
        } catch (...) {
            return answered(std::nullopt);
        }
        if (!made)
            return answered(std::nullopt);
        // Without its location service (geoclue here) the source can position
        // by no method, and a request with no time limit never ends.
        if (made->supportedPositioningMethods() == QGeoPositionInfoSource::NoPositioningMethods)
            return answered(std::nullopt);
        QGeoPositionInfoSource *source = made.release();
        source->setPreferredPositioningMethods(lowAccuracy ? QGeoPositionInfoSource::NonSatellitePositioningMethods
                                                           : QGeoPositionInfoSource::AllPositioningMethods);
        // The first of the source's two outcomes, or of the guard below,
        // answers; the source goes with it.
        auto over = std::make_shared<bool>(false);
        auto finish = [source, over, answered](const QGeoPositionInfo &info) {
            if (std::exchange(*over, true))
                return;
            source->deleteLater();
            answered(fixOf(info));
        };
        QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, source, finish);
        QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, source,
                         [finish](QGeoPositionInfoSource::Error) { finish(QGeoPositionInfo()); });
        source->requestUpdate(limitMs);
        // Also for a source that lets its own limit pass without a word.
        QTimer::singleShot(limitMs + 500, source, [finish] { finish(QGeoPositionInfo()); });
    }
};

} // namespace

} // namespace nuvela::position_engine

extern "C" __attribute__((visibility("default"))) nuvela::position_engine::Engine *nuvela_position_engine()
{
    static nuvela::position_engine::LibraryEngine engine;
    return &engine;
}
