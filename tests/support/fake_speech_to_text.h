#pragma once

// A recogniser that hears what the test says: it answers initialisation
// with `available` (or throws), and hands statuses and words to the page's
// callbacks when the test calls emitStatus and emitWords. Installs itself
// for its lifetime.

#include "services/platform/speech_to_text.h"

#include <stdexcept>

namespace nuvela::test {

class FakeSpeechToText final : public SpeechToText {
public:
    explicit FakeSpeechToText(bool available = true) : available(available) { SpeechToText::setInstance(this); }
    ~FakeSpeechToText() override { SpeechToText::setInstance(nullptr); }
    FakeSpeechToText(const FakeSpeechToText &) = delete;
    FakeSpeechToText &operator=(const FakeSpeechToText &) = delete;

    QCoro::Task<bool> initialize(StatusCallback onStatus) override
    {
        m_status = std::move(onStatus);
        if (failInitialize)
            throw std::runtime_error("no recogniser");
        co_return available;
    }
    void listen(ResultCallback onResult) override
    {
        ++listens;
        m_result = std::move(onResult);
    }
    void stop() override { ++stops; }

    void emitStatus(const QString &status)
    {
        if (m_status)
            m_status(status);
    }
    void emitWords(const QString &words)
    {
        if (m_result)
            m_result(words);
    }

    bool available = true;
    bool failInitialize = false;
    int listens = 0;
    int stops = 0;

private:
    StatusCallback m_status;
    ResultCallback m_result;
};

} // namespace nuvela::test
