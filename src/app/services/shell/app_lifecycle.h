#pragma once

// The program's return to the foreground, as one process-wide signal: the
// application fires it when its window becomes active again after being
// in the background; screens that refresh on return listen to it. Tests
// fire it themselves.

#include <QObject>

namespace nuvela {

class AppLifecycle : public QObject {
    Q_OBJECT
public:
    static AppLifecycle &instance();

    // Says that the program came back to the foreground.
    void notifyResumed() { Q_EMIT resumed(); }

Q_SIGNALS:
    void resumed();

private:
    AppLifecycle() = default;
};

} // namespace nuvela
