#include "services/attendance/attendance_gps.h"

#include "utils/signal_wait.h"

#include <QGeoPositionInfoSource>
#include <QObject>
#include <QTimer>

#include <cmath>
#include <memory>

namespace nuvela {

namespace {

PositionSourceFactory &sourceFactory()
{
    static PositionSourceFactory factory;
    return factory;
}

// Turns the source's two outcomes into one signal.
class OneFix : public QObject {
    Q_OBJECT
public:
    explicit OneFix(QGeoPositionInfoSource *source)
    {
        connect(source, &QGeoPositionInfoSource::positionUpdated, this,
                [this](const QGeoPositionInfo &info) { finish(info); });
        connect(source, &QGeoPositionInfoSource::errorOccurred, this,
                [this](QGeoPositionInfoSource::Error) { finish(QGeoPositionInfo()); });
    }
    bool done() const { return m_done; }
    const QGeoPositionInfo &info() const { return m_info; }
    void finish(const QGeoPositionInfo &info)
    {
        if (m_done)
            return;
        m_done = true;
        m_info = info;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();

private:
    QGeoPositionInfo m_info;
    bool m_done = false;
};

} // namespace

void setAttendancePositionSourceFactory(PositionSourceFactory factory)
{
    sourceFactory() = std::move(factory);
}

namespace {

QCoro::Task<std::optional<AttendanceGpsFix>> onePosition(QGeoPositionInfoSource::PositioningMethods methods,
                                                         int limitMs)
{
    // Qt asks the platform for the location permission itself when the
    // source starts; a refusal comes back as an access error.
    std::unique_ptr<QGeoPositionInfoSource> source;
    try {
        const PositionSourceFactory &factory = sourceFactory();
        source.reset(factory ? factory(nullptr) : QGeoPositionInfoSource::createDefaultSource(nullptr));
    } catch (...) {
        co_return std::nullopt;
    }
    if (!source)
        co_return std::nullopt;
    // Without its location service (geoclue here) the source can position
    // by no method, and a request with no time limit never ends.
    if (source->supportedPositioningMethods() == QGeoPositionInfoSource::NoPositioningMethods)
        co_return std::nullopt;
    source->setPreferredPositioningMethods(methods);
    OneFix fix(source.get());
    source->requestUpdate(limitMs);
    // Also for a source that lets its own limit pass without a word.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &fix, [&fix] { fix.finish(QGeoPositionInfo()); });
    guard.start(limitMs + 500);
    if (!fix.done())
        co_await nextSignal(&fix, &OneFix::finished);
    const QGeoPositionInfo info = fix.info();
    if (!info.isValid() || !info.coordinate().isValid())
        co_return std::nullopt;
    AttendanceGpsFix out;
    out.lat = info.coordinate().latitude();
    out.lng = info.coordinate().longitude();
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)) {
        const double accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
        if (std::isfinite(accuracy))
            out.accuracy = accuracy;
    }
    co_return out;
}

} // namespace

QCoro::Task<std::optional<AttendanceGpsFix>> tryGetAttendanceGps(std::chrono::milliseconds limit)
{
    return onePosition(QGeoPositionInfoSource::AllPositioningMethods, int(limit.count()));
}

QCoro::Task<std::optional<AttendanceGpsFix>> tryGetDevicePosition(bool lowAccuracy, int limitMs)
{
    return onePosition(lowAccuracy ? QGeoPositionInfoSource::NonSatellitePositioningMethods
                                   : QGeoPositionInfoSource::AllPositioningMethods,
                       limitMs);
}

QCoro::Task<std::optional<AttendanceGpsFix>> tryGetAttendanceGpsRobust()
{
    const std::optional<AttendanceGpsFix> fix = co_await tryGetAttendanceGps();
    co_return fix;
}

} // namespace nuvela

#include "attendance_gps.moc"
