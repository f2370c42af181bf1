#pragma once

// A small audio player: play an address (a bundled resource as "qrc:/…" or
// a network address), stop, and a volume from 0 to 1. The program's player
// plays through the media library (widgets/media/media_player.h), loaded at
// the first sound; without it nothing plays. Tests install a factory that
// makes recording players instead.

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

namespace nuvela {

class AudioPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioPlayer() override = default;

    // Starts playing `source` from its start; false when it cannot start.
    virtual bool play(const QUrl &source) = 0;
    virtual void stop() = 0;
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;

    // A new player owned by `parent`.
    static AudioPlayer *create(QObject *parent);
    using Factory = std::function<AudioPlayer *(QObject *parent)>;
    // Replaces the factory (tests); an empty one restores the media library's.
    static void setFactory(Factory factory);
};

} // namespace nuvela
