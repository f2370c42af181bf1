#pragma once

// Strict reading of a number typed or stored as text (the lenient JSON
// readers of json_readers.h build on it).

#include <QString>

#include <optional>

namespace nuvela {

// A whole number written in decimal digits with an optional sign (blanks
// around allowed); anything else, "7.5" included, gives none.
std::optional<qint64> strictWholeNumber(const QString &text);

} // namespace nuvela
