#pragma once

// Audio players that play nothing and record what they were asked, made by
// the factory this installs for its lifetime.
//
//   RecordingAudio audio;
//   ... a screen plays a sound ...
//   QCOMPARE(audio.played, QList<QUrl>{QUrl(u"qrc:/sounds/bell.mp3"_s)});

#include "widgets/media/audio_player.h"

#include <QList>
#include <QUrl>

namespace nuvela::test {

struct RecordingAudio {
    QList<QUrl> played; // every play(), oldest first, of every player
    QList<double> volumes; // every setVolume(), oldest first
    int stops = 0;

    class Player final : public AudioPlayer {
    public:
        Player(RecordingAudio *log, QObject *parent) : AudioPlayer(parent), m_log(log) { }
        bool play(const QUrl &source) override
        {
            m_log->played.append(source);
            return true;
        }
        void stop() override { ++m_log->stops; }
        void setVolume(double volume) override
        {
            m_volume = volume;
            m_log->volumes.append(volume);
        }
        double volume() const override { return m_volume; }

    private:
        RecordingAudio *m_log;
        double m_volume = 1.0;
    };

    RecordingAudio()
    {
        AudioPlayer::setFactory([this](QObject *parent) { return new Player(this, parent); });
    }
    ~RecordingAudio() { AudioPlayer::setFactory({}); }
    RecordingAudio(const RecordingAudio &) = delete;
    RecordingAudio &operator=(const RecordingAudio &) = delete;
};

} // namespace nuvela::test
