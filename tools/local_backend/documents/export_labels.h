#pragma once

// The Hebrew labels that the program's screens show for the keys the
// backend stores, as the exported reports write them; a key without a
// label is written as it is.

#include <QString>

namespace nuvela::backend::labels {

// A day's attendance mark ("arrived", "sick", "left", …).
QString attendanceStatus(const QString &key);
// A child's enrolment ("active", "registered", …).
QString childStatus(const QString &key);
// A staff member's kind of pay ("hourly", "monthly").
QString salaryType(const QString &key);

} // namespace nuvela::backend::labels
