#pragma once

// The positioning library: the Qt Positioning code that asks the platform
// for the device's position lives in a library of its own
// (libnuvela_position.so, next to the application file) that is loaded the
// first time a position is asked for, so that a start of the program does
// not load Qt Positioning. What crosses between the two is only Qt and
// standard types, and no exception.

#include <functional>
#include <optional>

class QGeoPositionInfoSource;
class QObject;

namespace nuvela::position_engine {

// Raised whenever what crosses below changes; a library of another version
// is not used.
inline constexpr int kVersion = 1;
// The one function the library exports: `Engine *nuvela_position_engine()`.
inline constexpr char kEntryPoint[] = "nuvela_position_engine";

struct Fix {
    double lat = 0;
    double lng = 0;
    std::optional<double> accuracy; // none when the platform's value is not finite
};

// Makes the position source; an empty one stands for the platform's default.
using SourceFactory = std::function<QGeoPositionInfoSource *(QObject *parent)>;

class Engine {
public:
    virtual ~Engine() = default;
    virtual int version() const = 0;
    using Answered = std::function<void(std::optional<Fix> fix)>;
    // One position, by every method or, with `lowAccuracy`, by those other
    // than satellites, within `limitMs`: `answered` runs once, at once or
    // from the event loop, with the fix, or with none on any failure (no
    // source, no method to position by, a refusal, no answer in time).
    virtual void position(const SourceFactory &factory, bool lowAccuracy, int limitMs, Answered answered) = 0;
};

// The library's engine, loaded on the first call and kept for the run; null
// (the reason logged once) when no library of this version can be loaded.
Engine *engine();

} // namespace nuvela::position_engine
