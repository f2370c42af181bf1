// The application file (data/libapp.so) and its entry point.
#pragma once

#include "host_api/host_context.h"

#include <QLibrary>
#include <QString>

namespace nuvela::host {

class ApplicationFile {
public:
    // Loads the file and resolves its entry point; on failure the reason is
    // in errorString(). The file stays loaded for the rest of the process.
    bool load(const QString &path);
    EntryPoint entryPoint() const { return m_entry; }
    QString errorString() const { return m_error; }

private:
    QLibrary m_library;
    EntryPoint m_entry = nullptr;
    QString m_error;
};

} // namespace nuvela::host
