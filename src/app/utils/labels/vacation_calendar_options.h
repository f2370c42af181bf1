#pragma once

// The daycare types and the calendar audiences a vacation calendar is made
// for, in the order they are offered.

#include "utils/labels/label_table.h"

#include <QSet>
#include <QString>

#include <span>

namespace nuvela {

// The eight daycare types, key and label.
std::span<const LabelRow> vacationCalendarSectorOptions();
// The six audiences, key and label.
std::span<const LabelRow> vacationCalendarAudiences();

// Their keys.
const QSet<QString> &vacationCalendarSectorKeys();
const QSet<QString> &vacationCalendarAudienceKeys();

} // namespace nuvela
