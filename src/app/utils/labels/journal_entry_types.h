#pragma once

#include <QString>

namespace nuvela {

// Hebrew label of a daily-journal entry type ("general", "meal", "sleep",
// "diaper", "incident", "safety", "health", "illness", "behavior",
// "milestone", "parent_communication", "other"); any other type is shown
// as it is.
QString journalEntryTypeLabel(const QString &entryType);

// The emoji of an entry type; any other type has the clipboard of "other".
QString journalEntryTypeEmoji(const QString &entryType);

} // namespace nuvela
