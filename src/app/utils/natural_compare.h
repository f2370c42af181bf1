#pragma once

#include <QString>

namespace nuvela {

// Natural order of two texts: both are split into runs of the digits 0-9
// and runs of other characters; runs that both read as 64-bit integers are
// compared as numbers ("2" before "10", "07" equal to "7"), other runs code
// unit by code unit (case-sensitive, a proper prefix first). When all
// compared runs are equal, the text with fewer runs comes first.
// Negative, zero or positive, like QString::compare.
int naturalCompareStrings(const QString &left, const QString &right);

} // namespace nuvela
