#include "widgets/media/audio_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>

namespace nuvela {

namespace {

// Qt Multimedia's player; its output is released when a sound ends.
class MultimediaAudioPlayer final : public AudioPlayer {
public:
    explicit MultimediaAudioPlayer(QObject *parent) : AudioPlayer(parent), m_player(new QMediaPlayer(this))
    {
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                release();
        });
    }

    bool play(const QUrl &source) override
    {
        if (!source.isValid())
            return false;
        if (!m_output) {
            m_output = new QAudioOutput(this);
            m_output->setVolume(float(m_volume));
            m_player->setAudioOutput(m_output);
        }
        m_player->setSource(source);
        m_player->play();
        return m_player->error() == QMediaPlayer::NoError;
    }
    void stop() override { m_player->stop(); }
    void setVolume(double volume) override
    {
        m_volume = volume;
        if (m_output)
            m_output->setVolume(float(volume));
    }
    double volume() const override { return m_volume; }

private:
    void release()
    {
        if (!m_output)
            return;
        m_player->setAudioOutput(nullptr);
        m_output->deleteLater();
        m_output = nullptr;
    }

    QMediaPlayer *m_player;
    QAudioOutput *m_output = nullptr;
    double m_volume = 1.0;
};

AudioPlayer::Factory &factory()
{
    static AudioPlayer::Factory installed;
    return installed;
}

} // namespace

AudioPlayer *AudioPlayer::create(QObject *parent)
{
    if (factory())
        return factory()(parent);
    return new MultimediaAudioPlayer(parent);
}

void AudioPlayer::setFactory(Factory made)
{
    factory() = std::move(made);
}

} // namespace nuvela

#include "moc_audio_player.cpp"
