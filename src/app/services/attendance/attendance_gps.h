#pragma once

// One attempt at the device's position for an attendance mark (Qt
// Positioning, in the positioning library): a fix or nothing, never an error. Denied permission, switched-off location
// services, no position source at all and platform failures all answer
// nothing, silently; the caller then sends the mark without a location.

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QGeoPositionInfoSource;
class QObject;

namespace nuvela {

struct AttendanceGpsFix {
    double lat = 0;
    double lng = 0;
    std::optional<double> accuracy; // none when the platform's value is not finite
};

// A platform that has no way to position (its location service is not
// running) answers nothing at once; one that does not answer within
// `limit` answers nothing then, so a mark never waits for ever.
inline constexpr std::chrono::milliseconds kAttendanceFixLimit{30000};
QCoro::Task<std::optional<AttendanceGpsFix>> tryGetAttendanceGps(std::chrono::milliseconds limit = kAttendanceFixLimit);
// The one every caller uses; it only waits for tryGetAttendanceGps.
QCoro::Task<std::optional<AttendanceGpsFix>> tryGetAttendanceGpsRobust();

// One position for other purposes than a mark: low accuracy asks only the
// network-based sources; the fix must come within `limitMs`. Nothing on any
// failure, as above.
QCoro::Task<std::optional<AttendanceGpsFix>> tryGetDevicePosition(bool lowAccuracy, int limitMs);

// Where the position source comes from: the platform's default source by
// default. Tests install their own; an empty function restores the default.
using PositionSourceFactory = std::function<QGeoPositionInfoSource *(QObject *parent)>;
void setAttendancePositionSourceFactory(PositionSourceFactory factory);

} // namespace nuvela
