#include "services/platform/face_engine.h"

#include "utils/log_categories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::face_engine {

namespace {

constexpr char kFileName[] = "libnuvela_face_engine.so";

// The folder of the library this code is in (the application file).
QString ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&engine), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

Engine *load()
{
    // Next to the application file; in a build tree, also where the build
    // put it.
    QStringList candidates{QDir(ownFolder()).filePath(QString::fromLatin1(kFileName))};
#ifdef NUVELA_FACE_ENGINE_BUILT
    candidates.append(QStringLiteral(NUVELA_FACE_ENGINE_BUILT));
#endif
    QStringList reasons;
    for (const QString &path : candidates) {
        if (!QFileInfo(path).isFile())
            continue;
        // Kept loaded for the rest of the run.
        auto *library = new QLibrary(path);
        using EntryPoint = Engine *(*)();
        if (auto entry = reinterpret_cast<EntryPoint>(library->resolve(kEntryPoint))) {
            Engine *found = entry();
            if (found && found->version() == kVersion)
                return found;
            reasons.append(path + u": another version"_s);
        } else {
            reasons.append(library->errorString());
        }
        library->unload();
        delete library;
    }
    qCWarning(lcCamera).noquote() << u"[face/engine] the face library could not be loaded - face detection "
                                     u"unavailable: "_s
            + (reasons.isEmpty() ? candidates.join(u", "_s) + u" not found"_s : reasons.join(u"; "_s));
    return nullptr;
}

} // namespace

Engine *engine()
{
    static Engine *const loaded = load();
    return loaded;
}

} // namespace nuvela::face_engine
