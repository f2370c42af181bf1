#pragma once

// The program's own plug-in libraries: code over a heavy library (OpenCV and
// dlib for faces, Qt Multimedia, Qt Charts, Qt PDF, Qt Svg) lives in a small
// library of its own next to the application file, loaded the first time it
// is needed, so that a start of the program does not load those libraries
// before its first frame. Each plug-in exports one C function that returns
// its engine, an object of abstract classes over Qt and standard types only.

#include <QLoggingCategory>
#include <QString>

#include <functional>

namespace nuvela::plugin_library {

// Loads the library `fileName` (next to the application file, or where the
// build put it), calls its entry point `entryPoint` (`void *entry()`) and
// returns what it gave once `accept` takes it (a version check); the library
// stays loaded for the rest of the run. Null when no candidate is found,
// loads or is accepted; the reasons then go to `reasons`.
void *load(const char *fileName, const char *entryPoint, const std::function<bool(void *)> &accept, QString *reasons);

// The engine of a plug-in whose engine class tells its `version()`: loaded
// as above and accepted when it is `version`; null when none is, with
// `failure` and the reasons logged once in `category`.
template <class Engine>
Engine *loadEngine(const char *fileName, const char *entryPoint, int version, const QLoggingCategory &(*category)(),
                   const QString &failure)
{
    QString reasons;
    void *found = load(
        fileName, entryPoint, [version](void *engine) { return static_cast<Engine *>(engine)->version() == version; },
        &reasons);
    if (!found)
        qCWarning(category).noquote() << failure + reasons;
    return static_cast<Engine *>(found);
}

} // namespace nuvela::plugin_library
