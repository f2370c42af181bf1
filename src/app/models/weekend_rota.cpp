/*
 * Fills the two rota records from JSON, one key per field. Fields are not checked against each
 * other, and dates stay the text they arrive as.
 */
#include "models/weekend_rota.h"

#include "models/reading/record_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

using namespace fields;

ShabbatSchedule ShabbatSchedule::fromJson(const QJsonObject &json)
{
    ShabbatSchedule s;
    s.id = integer(json, u"id"_s);
    s.className = optText(json, u"class_name"_s);
    s.ceremonyDate = text(json, u"ceremony_date"_s);
    s.boyName = optText(json, u"boy_name"_s);
    s.girlName = optText(json, u"girl_name"_s);
    // The fallback repeats the member's default in the header; change both together, for the
    // girl's status too.
    s.boyStatus = text(json, u"boy_status"_s, u"scheduled"_s);
    s.girlStatus = text(json, u"girl_status"_s, u"scheduled"_s);
    // A replacement stands beside the planned name and does not overwrite it, so both remain
    // readable.
    s.boyReplacementName = optText(json, u"boy_replacement_name"_s);
    s.girlReplacementName = optText(json, u"girl_replacement_name"_s);
    s.certificateBoyUrl = optText(json, u"certificate_boy_url"_s);
    s.certificateGirlUrl = optText(json, u"certificate_girl_url"_s);
    s.notes = optText(json, u"notes"_s);
    return s;
}

ShabbatRotationEntry ShabbatRotationEntry::fromJson(const QJsonObject &json)
{
    ShabbatRotationEntry e;
    e.id = integer(json, u"id"_s);
    e.name = text(json, u"name"_s);
    e.sortOrder = integer(json, u"sort_order"_s);
    e.lastCeremonyDate = optText(json, u"last_ceremony_date"_s);
    e.timesServed = integer(json, u"times_served"_s);
    e.timesSkipped = integer(json, u"times_skipped"_s);
    // Taken from the record as it stands, not worked out from the sort order or the counts.
    e.isNextInLine = flag(json, u"is_next_in_line"_s);
    return e;
}

} // namespace nuvela
