/*
 * Loads a shared library and resolves its entry point, keeping the error text of whichever step
 * fails.
 */
#include "host/application_file.h"

namespace nuvela::host {

bool ApplicationFile::load(const QString &path)
{
    // Cleared first, so a failed load leaves no earlier entry point behind.
    m_entry = nullptr;
    m_library.setFileName(path);
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return false;
    }
    m_entry = reinterpret_cast<EntryPoint>(m_library.resolve(kEntryPointSymbol));
    if (!m_entry) {
        m_error = m_library.errorString();
        return false;
    }
    m_error.clear();
    return true;
}

} // namespace nuvela::host
