/*
 * Decides which player a caller gets: create() asks the installed factory first and otherwise
 * builds one that forwards to its own MediaPlayer child. The factory lives in one function-local
 * static shared by create() and setFactory(), so replacing it affects players made afterwards, not
 * those already handed out.
 */
#include "widgets/media/audio_player.h"

#include "widgets/media/media_player.h"

namespace nuvela {

namespace {

// Plays through the media library, loaded at the first sound; its output is
// released when a sound ends.
class MediaAudioPlayer final : public AudioPlayer {
public:
    explicit MediaAudioPlayer(QObject *parent) : AudioPlayer(parent), m_player(new MediaPlayer(this)) { }

    bool play(const QUrl &source) override
    {
        // An invalid address is refused before setSource(), so the source set earlier stays in
        // place.
        if (!source.isValid())
            return false;
        m_player->setSource(source);
        return m_player->play();
    }
    void stop() override { m_player->stop(); }
    void setVolume(double volume) override { m_player->setVolume(volume); }
    double volume() const override { return m_player->volume(); }

private:
    MediaPlayer *m_player;
};

AudioPlayer::Factory &audioPlayerFactory()
{
    static AudioPlayer::Factory installed;
    return installed;
}

} // namespace

AudioPlayer *AudioPlayer::create(QObject *parent)
{
    if (audioPlayerFactory())
        return audioPlayerFactory()(parent);
    return new MediaAudioPlayer(parent);
}

void AudioPlayer::setFactory(Factory made)
{
    audioPlayerFactory() = std::move(made);
}

} // namespace nuvela

#include "moc_audio_player.cpp"
