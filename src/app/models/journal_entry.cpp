/*
 * Reads one journal record from the backend's JSON and answers what the journal views ask about
 * it. fromJson fills the fields and checks nothing: the type and severity stay plain text, and an
 * absent one stays unset. The label and icon getters settle the missing type only when called,
 * then pass through the static lookups, which also serve callers holding just a type.
 */
#include "models/journal_entry.h"

#include "models/reading/record_fields.h"
#include "utils/labels/journal_entry_types.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using namespace fields;

JournalEntry JournalEntry::fromJson(const QJsonObject &json)
{
    JournalEntry e;
    e.id = integer(json, u"id"_s);
    e.entryType = optText(json, u"entry_type"_s);
    e.entryDate = optText(json, u"entry_date"_s);
    e.entryTime = optText(json, u"entry_time"_s);
    e.severity = optText(json, u"severity"_s);
    e.content = optText(json, u"content"_s);
    e.followUpRequired = optInt(json, u"follow_up_required"_s);
    e.followUpCompleted = optInt(json, u"follow_up_completed"_s);
    e.recordedByName = optText(json, u"recorded_by_name"_s);
    return e;
}

QString JournalEntry::entryTypeLabel() const
{
    return entryTypeToLabel(entryType.value_or(u"general"_s));
}

QString JournalEntry::entryTypeIcon() const
{
    return entryTypeToIcon(entryType.value_or(u"general"_s));
}

bool JournalEntry::isUrgent() const
{
    // An unset severity equals neither text, so an entry without one is not urgent.
    return severity == u"urgent"_s || severity == u"warning"_s;
}

QString JournalEntry::entryTypeToLabel(const QString &entryType)
{
    return journalEntryTypeLabel(entryType);
}

QString JournalEntry::entryTypeToIcon(const QString &entryType)
{
    return journalEntryTypeEmoji(entryType);
}

} // namespace nuvela
