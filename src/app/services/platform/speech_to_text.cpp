/*
 * Keeps one process-wide pointer to the installed recogniser and falls back to a do-nothing one
 * while that pointer is null.
 */
#include "services/platform/speech_to_text.h"

namespace nuvela {

namespace {

// No recogniser on this platform: never available, never hears anything.
class UnavailableSpeechToText final : public SpeechToText {
public:
    QCoro::Task<bool> initialize(StatusCallback onStatus) override
    {
        Q_UNUSED(onStatus);
        co_return false;
    }
    void listen(ResultCallback onResult) override { Q_UNUSED(onResult); }
    void stop() override { }
};

SpeechToText *&installedSpeech()
{
    static SpeechToText *speech = nullptr;
    return speech;
}

} // namespace

SpeechToText &SpeechToText::instance()
{
    static UnavailableSpeechToText unavailable;
    SpeechToText *speech = installedSpeech();
    // Chosen afresh on every call, so a reference obtained earlier still names the previous
    // recogniser after setInstance().
    return speech ? *speech : unavailable;
}

void SpeechToText::setInstance(SpeechToText *speech)
{
    installedSpeech() = speech;
}

} // namespace nuvela
