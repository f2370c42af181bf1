#pragma once

// A position source that answers one request, a little later, with the
// scripted position or error, and keeps the time limit it was asked for.
//
//   setAttendancePositionSourceFactory([](QObject *) -> QGeoPositionInfoSource * {
//       return new ScriptedPositionSource(fixAt(32.08, 34.78), QGeoPositionInfoSource::NoError);
//   });

#include <QGeoPositionInfoSource>
#include <QTimer>

#include <optional>

namespace nuvela::test {

class ScriptedPositionSource final : public QGeoPositionInfoSource {
public:
    ScriptedPositionSource(std::optional<QGeoPositionInfo> answer, Error error)
        : QGeoPositionInfoSource(nullptr),
          m_answer(std::move(answer)),
          m_error(error)
    {
    }
    void setUpdateInterval(int) override { }
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return m_error; }
    void startUpdates() override { }
    void stopUpdates() override { }
    void requestUpdate(int timeout) override
    {
        s_lastTimeout = timeout;
        s_lastMethods = preferredPositioningMethods();
        QTimer::singleShot(5, this, [this] {
            if (m_answer)
                Q_EMIT positionUpdated(*m_answer);
            else
                Q_EMIT errorOccurred(m_error);
        });
    }

    // What the last request asked for.
    static inline int s_lastTimeout = -1;
    static inline PositioningMethods s_lastMethods = NoPositioningMethods;

private:
    std::optional<QGeoPositionInfo> m_answer;
    Error m_error;
};

// A position at the coordinates, with the accuracy when given.
inline QGeoPositionInfo fixAt(double lat, double lng, std::optional<double> accuracy = std::nullopt)
{
    QGeoPositionInfo info(QGeoCoordinate(lat, lng), QDateTime::currentDateTime());
    if (accuracy)
        info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, *accuracy);
    return info;
}

} // namespace nuvela::test
