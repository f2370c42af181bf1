#include "services/platform/engines/plugin_library.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include <dlfcn.h>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::plugin_library {

namespace {

// The folder of the library this code is in (the application file).
QString ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&load), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace

void *load(const char *fileName, const char *entryPoint, const std::function<bool(void *)> &accept, QString *reasons)
{
    const QString name = QString::fromLatin1(fileName);
    // Next to the application file; in a build tree, also where the build
    // put the plug-ins (the test programs' layers are not next to them).
    QStringList candidates{QDir(ownFolder()).filePath(name)};
#ifdef NUVELA_PLUGINS_BUILT_DIR
    const QString built = QDir(QStringLiteral(NUVELA_PLUGINS_BUILT_DIR)).filePath(name);
    if (!candidates.contains(built))
        candidates.append(built);
#endif
    QStringList why;
    for (const QString &path : candidates) {
        if (!QFileInfo(path).isFile())
            continue;
        // Kept loaded for the rest of the run.
        auto *library = new QLibrary(path);
        using EntryPoint = void *(*)();
        if (auto entry = reinterpret_cast<EntryPoint>(library->resolve(entryPoint))) {
            void *found = entry();
            if (found && (!accept || accept(found)))
                return found;
            why.append(path + u": another version"_s);
        } else {
            why.append(library->errorString());
        }
        library->unload();
        delete library;
    }
    if (reasons)
        *reasons = why.isEmpty() ? candidates.join(u", "_s) + u" not found"_s : why.join(u"; "_s);
    return nullptr;
}

} // namespace nuvela::plugin_library
