#pragma once

// Speech to text: the recogniser the assistant's prompt field dictates
// with. One shared instance; this desktop build has no recogniser behind
// it, so initialisation answers "not available" and nothing is heard. A
// platform that has one installs it with setInstance.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace nuvela {

class SpeechToText {
public:
    // The status of the recogniser: "listening" while it hears, "notListening"
    // and "done" when it has stopped, and the platform's other words.
    using StatusCallback = std::function<void(const QString &status)>;
    // The words heard so far in one listening.
    using ResultCallback = std::function<void(const QString &words)>;

    static constexpr char16_t kListening[] = u"listening";

    virtual ~SpeechToText() = default;

    // Prepares the recogniser; true when recognition is available. The
    // status callback replaces any earlier one. May throw.
    virtual QCoro::Task<bool> initialize(StatusCallback onStatus) = 0;
    // Starts listening; every result goes to `onResult`.
    virtual void listen(ResultCallback onResult) = 0;
    virtual void stop() = 0;

    static SpeechToText &instance();
    // Installs a replacement (a platform's recogniser, tests); nullptr
    // restores the unavailable default. The caller keeps ownership.
    static void setInstance(SpeechToText *speech);
};

} // namespace nuvela
