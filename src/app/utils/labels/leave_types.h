#pragma once

#include <QString>

namespace nuvela {

// The label of a leave request. A reason that begins with one of the
// standard phrases ("אירוע משפחתי", "נסיעה לחו"ל", "בדיקות רפואיות",
// "מחלה", "אחר") is labelled with that phrase; otherwise the leave type,
// trimmed and lower-cased: "personal", "vacation", "sick", "other" in
// Hebrew, any other type as it is, an empty one "—".
QString leaveTypeLabel(const QString &leaveType, const QString &reason = {});

} // namespace nuvela
