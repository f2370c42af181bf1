#pragma once

// The daycare's week as its settings document keeps it: for each weekday
// ("sunday" … "saturday") a closed flag `closed_<day>` (true or 1) and the
// hours `open_time_<day>` and `close_time_<day>` ("HH:MM"); Saturday
// without a closed flag of its own follows `is_open_saturday`.

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace nuvela::backend {

// The weekday keys from Sunday to Saturday.
const QStringList &weekdayKeys();

// Whether the daycare does not open on `day` (a weekday key).
bool closedOnWeekday(const QJsonObject &daycare, const QString &day);

// The opening hours in one line, the days that share their hours together
// ("א׳–ה׳ 07:30–16:30, ו׳ 07:30–12:30"); closed days and days without both
// times are left out. Empty when no day has its hours.
QString openingHoursSummary(const QJsonObject &daycare);

} // namespace nuvela::backend
