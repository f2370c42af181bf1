/*
 * Puts a Qt object with signals in front of the media library's player, which is made by the first
 * load or play. Pausing, stopping and setting the volume never create it.
 */
#include "widgets/media/media_player.h"

#include "utils/log_categories.h"

#include <QPointer>
#include <QTimer>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

MediaPlayer::MediaPlayer(QObject *parent) : QObject(parent) { }

MediaPlayer::MediaPlayer(media_engine::Engine *engine, QObject *parent)
    : QObject(parent),
      m_engine(engine),
      m_engineKnown(true)
{
}

MediaPlayer::~MediaPlayer() = default;

media_engine::Player *MediaPlayer::player()
{
    if (m_player)
        return m_player.get();
    // Asks for the engine once; an engine given to the constructor, even a null one, counts as
    // known and is kept.
    if (!std::exchange(m_engineKnown, true))
        m_engine = media_engine::engine();
    if (!m_engine)
        return nullptr;
    // The callbacks hold a guarded pointer, so one that arrives after this object is gone does
    // nothing.
    const QPointer<MediaPlayer> self(this);
    media_engine::PlayerEvents events;
    events.status = [self](media_engine::PlayerStatus status) {
        if (self)
            Q_EMIT self->statusChanged(status);
    };
    events.error = [self](const QString &text) {
        if (self)
            Q_EMIT self->errorOccurred(text);
    };
    m_player = m_engine->player(std::move(events));
    if (m_player) {
        m_player->setVolume(m_volume);
    } else {
        // Forgetting the engine makes later calls return null at once instead of asking again. The
        // warning is shared by all players and logged once per run.
        m_engine = nullptr;
        static bool logged = false;
        if (!std::exchange(logged, true))
            qCWarning(lcPlatform) << "[media/player] this machine can decode no sound - nothing plays";
    }
    return m_player.get();
}

void MediaPlayer::setSource(const QUrl &source)
{
    if (media_engine::Player *p = player()) {
        p->setSource(source);
        return;
    }
    // As a player would: the outcome comes once the caller has returned.
    QTimer::singleShot(0, this, [this] {
        Q_EMIT errorOccurred(u"no sound can be played here"_s);
        Q_EMIT statusChanged(Status::invalid);
    });
}

bool MediaPlayer::play()
{
    media_engine::Player *p = player();
    return p && p->play();
}

void MediaPlayer::pause()
{
    if (m_player)
        m_player->pause();
}

void MediaPlayer::stop()
{
    if (m_player)
        m_player->stop();
}

void MediaPlayer::setVolume(double volume)
{
    // Kept even without a player; player() applies it on creation.
    m_volume = volume;
    if (m_player)
        m_player->setVolume(volume);
}

} // namespace nuvela

#include "moc_media_player.cpp"
