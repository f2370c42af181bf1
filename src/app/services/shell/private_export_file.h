#pragma once

// Files the program makes for the user to share (report exports): written
// to a folder only the user may enter, never to the shared temporary folder,
// where anyone on the machine could read or replace them.

#include <QByteArray>
#include <QString>

#include <variant>

namespace nuvela {

struct WrittenFile {
    QString path;
};

// The user's private export folder: "exports" under the program's cache
// folder, created with owner-only access (0700) when missing.
QString privateExportFolder();

// Writes `bytes` to `fileName` (a bare name; folder parts are dropped) in
// `folder`, replacing a file of that name, readable by the owner only. The
// error text on failure.
std::variant<WrittenFile, QString> writePrivateFile(const QString &folder, const QString &fileName,
                                                    const QByteArray &bytes);

} // namespace nuvela
