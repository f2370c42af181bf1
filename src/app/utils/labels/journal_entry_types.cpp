/*
 * Gives the label and emoji of a journal entry type from one table, so both stay together in a
 * single row. The two public functions share the same search and differ only in what they return
 * for an unknown type.
 */
#include "utils/labels/journal_entry_types.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

struct JournalType {
    QStringView key;
    QStringView label;
    QStringView emoji;
};

// U+FE0F after a symbol asks for its coloured emoji form; without it some of these characters may
// be drawn as plain text symbols.
constexpr JournalType kTypes[] = {
    {u"general", u"כללי", u"\U0001F4DD"},
    {u"meal", u"ארוחה", u"\U0001F37D\uFE0F"},
    {u"sleep", u"שינה", u"\U0001F634"},
    {u"diaper", u"חיתול", u"\U0001F476"},
    {u"incident", u"אירוע חריג", u"\u26A0\uFE0F"},
    {u"safety", u"בטיחות", u"\U0001F6E1\uFE0F"},
    {u"health", u"בריאות", u"\u2764\uFE0F"},
    {u"illness", u"מחלה", u"\U0001F912"},
    {u"behavior", u"התנהגות", u"\U0001F9E0"},
    {u"milestone", u"אבן דרך", u"\U0001F31F"},
    {u"parent_communication", u"תקשורת הורים", u"\U0001F4AC"},
    {u"other", u"אחר", u"\U0001F4CB"},
};

// The result points into the constant table, so it needs no release; it is null for an unknown
// type, which callers must check. Keys are compared exactly: "Meal" isn't found.
const JournalType *find(const QString &entryType)
{
    for (const JournalType &type : kTypes) {
        if (type.key == entryType)
            return &type;
    }
    return nullptr;
}

} // namespace

QString journalEntryTypeLabel(const QString &entryType)
{
    const JournalType *type = find(entryType);
    return type ? type->label.toString() : entryType;
}

QString journalEntryTypeEmoji(const QString &entryType)
{
    const JournalType *type = find(entryType);
    return type ? type->emoji.toString() : u"\U0001F4CB"_s;
}

} // namespace nuvela
