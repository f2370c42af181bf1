#pragma once

// A player of sound and video sound over the media library
// (widgets/media/media_engine.h), loaded on the first load or play: while
// nothing plays, Qt Multimedia is not loaded. Without the library, or on a
// machine that can decode nothing, every load reports the source invalid
// and play() is false.

#include "widgets/media/media_engine.h"

#include <QObject>
#include <QUrl>

#include <memory>

namespace nuvela {

class MediaPlayer : public QObject {
    Q_OBJECT
public:
    using Status = media_engine::PlayerStatus;

    // Over the media library, loaded when first needed.
    explicit MediaPlayer(QObject *parent = nullptr);
    // Over `engine`; a null one stands for a library that could not be loaded.
    MediaPlayer(media_engine::Engine *engine, QObject *parent);
    ~MediaPlayer() override;

    // Loads `source`; the outcome comes as statusChanged (loaded or invalid).
    void setSource(const QUrl &source);
    // Plays the source from where it stands; false when it cannot start.
    bool play();
    void pause();
    void stop();
    // From 0 to 1; kept until the player exists.
    void setVolume(double volume);
    double volume() const { return m_volume; }

Q_SIGNALS:
    void statusChanged(nuvela::MediaPlayer::Status status);
    void errorOccurred(const QString &text);

private:
    // The library's player, made on first use; null without the library.
    media_engine::Player *player();

    media_engine::Engine *m_engine = nullptr;
    bool m_engineKnown = false;
    std::unique_ptr<media_engine::Player> m_player;
    double m_volume = 1.0;
};

} // namespace nuvela
