#pragma once

// The media library: the Qt Multimedia code (sound and video playback, the
// camera) lives in a library of its own (libnuvela_media.so, next to the
// application file) that is loaded the first time something plays or a
// camera opens, so that a start of the program does not load Qt Multimedia
// before its first frame. What crosses between the two is only Qt and
// standard types, and no exception: what happens later comes back through
// the callbacks given, a failure as its message.

#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace nuvela::media_engine {

// Raised whenever what crosses below changes; a library of another version
// is not used.
inline constexpr int kVersion = 1;
// The one function the library exports: `Engine *nuvela_media_engine()`.
inline constexpr char kEntryPoint[] = "nuvela_media_engine";

enum class PlayerStatus {
    loaded, // the source is ready to play
    ended, // it played to its end
    invalid, // it cannot be played
};

// Called on the GUI thread; a callback may be empty.
struct PlayerEvents {
    std::function<void(PlayerStatus)> status;
    std::function<void(const QString &)> error;
};

// One player of sound (and the sound of videos). Its audio output exists
// only while it plays: it is made at play() and released at the end.
class Player {
public:
    virtual ~Player() = default;
    // Loads `source` (a bundled resource as "qrc:/…", a file or a network
    // address); the outcome comes as a status.
    virtual void setSource(const QUrl &source) = 0;
    // Plays the source from where it stands; false when it cannot start.
    virtual bool play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // From 0 to 1.
    virtual void setVolume(double volume) = 0;
};

enum class CameraFacing { any, front, back };

// Called on the GUI thread; a callback may be empty.
struct CameraEvents {
    std::function<void()> active; // pictures come
    // The camera stopped with an error (it is closed); a start may try again.
    std::function<void(const QString &)> failed;
    std::function<void(const QImage &)> frame;
};

// The machine's camera of one facing, opened at each start.
class Camera {
public:
    virtual ~Camera() = default;
    // Opens the camera the facing asks for (any one when that one is
    // missing) and starts it; false when the machine has no camera.
    virtual bool start() = 0;
    virtual void stop() = 0;
    // Whether the active camera has a torch.
    virtual bool hasTorch() const = 0;
    // True when the torch is now as asked.
    virtual bool setTorch(bool on) = 0;
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual int version() const = 0;
    // None when this machine can play nothing (no decoders).
    virtual std::unique_ptr<Player> player(PlayerEvents events) = 0;
    virtual bool hasCamera() const = 0;
    // A camera that hands on at most one picture each `frameIntervalMs`.
    virtual std::unique_ptr<Camera> camera(CameraFacing facing, int frameIntervalMs, CameraEvents events) = 0;
};

// The library's engine, loaded on the first call and kept for the run; null
// (the reason logged once) when no library of this version can be loaded.
Engine *engine();

} // namespace nuvela::media_engine
