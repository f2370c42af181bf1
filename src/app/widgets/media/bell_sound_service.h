#pragma once

// The daycare's gate bell: a preview of a sound on the owner's settings, and
// a short chime at half volume on the parent's home after a child was marked
// at the gate. The bell's address comes from the owner's settings; once any
// preview has played in this run, the chime stays silent. Nothing here ever
// fails towards its caller.

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace nuvela {

class AudioPlayer;

class BellSoundService {
public:
    static constexpr std::chrono::milliseconds kChimeQuietFor{2000};

    static BellSoundService &instance();

    // The address trimmed; a blank one stores none.
    void setBellUrl(const QString &url);
    std::optional<QString> bellUrl() const { return m_bellUrl; }
    bool previewMode() const { return m_previewMode; }

    QCoro::Task<> playPreview(QString url);
    QCoro::Task<> playAcknowledgmentChime();

    // A fresh state with a new player (tests).
    void resetForTests();

private:
    BellSoundService() = default;
    AudioPlayer *player();

    AudioPlayer *m_player = nullptr;
    std::optional<QString> m_bellUrl;
    bool m_previewMode = false;
};

} // namespace nuvela
