/*
 * Plays the preview and the chime through one player made on first use, so each stops what the
 * other was playing. A preview sets m_previewMode, which only resetForTests() clears, and the
 * chime then returns before touching the player.
 */
#include "widgets/media/bell_sound_service.h"

#include "utils/clock.h"
#include "widgets/media/audio_player.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>

namespace nuvela {

BellSoundService &BellSoundService::instance()
{
    static BellSoundService *service = new BellSoundService; // lives for the process
    return *service;
}

AudioPlayer *BellSoundService::player()
{
    if (!m_player)
        m_player = AudioPlayer::create(QCoreApplication::instance());
    return m_player;
}

void BellSoundService::resetForTests()
{
    delete m_player;
    m_player = nullptr;
    m_bellUrl.reset();
    m_previewMode = false;
}

void BellSoundService::setBellUrl(const QString &url)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        m_bellUrl.reset();
    else
        m_bellUrl = trimmed;
}

QCoro::Task<> BellSoundService::playPreview(QString url)
{
    if (url.trimmed().isEmpty())
        co_return;
    m_previewMode = true;
    AudioPlayer *p = player();
    p->stop();
    p->play(QUrl(url));
}

QCoro::Task<> BellSoundService::playAcknowledgmentChime()
{
    if (m_previewMode || !m_bellUrl)
        co_return;
    // The player can be deleted during the wait below, by resetForTests() for one, so a QPointer
    // is checked before the volume goes back to full.
    const QPointer<AudioPlayer> p = player();
    p->stop();
    p->setVolume(0.5);
    p->play(QUrl(*m_bellUrl));
    co_await Clock::instance().sleep(kChimeQuietFor);
    if (p)
        p->setVolume(1.0);
}

} // namespace nuvela
