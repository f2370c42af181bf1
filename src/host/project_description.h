// Where the host finds the application file, and what it passes to it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace nuvela::host {

inline constexpr char kDataFolderName[] = "data";
inline constexpr char kApplicationFileName[] = "libapp.so";

struct ProjectDescription {
    QString applicationLibraryPath;
    QList<QByteArray> entryArguments;

    // data/libapp.so beside the executable.
    static ProjectDescription forExecutableFolder(const QString &folder, QList<QByteArray> arguments)
    {
        return {folder + u'/' + QLatin1StringView(kDataFolderName) + u'/' + QLatin1StringView(kApplicationFileName),
                std::move(arguments)};
    }
};

} // namespace nuvela::host
