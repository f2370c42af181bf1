#pragma once

#include <QString>
#include <QStringList>

namespace nuvela {

// Registers the fonts bundled with the program (Noto Sans Hebrew) and
// returns the family name to use for all text. Safe to call again.
QString registerBundledFonts();

// The families of all text, in order: the bundled Hebrew one, the one that
// draws Latin letters, digits and punctuation, and the one of the emoji the
// screens show. Naming them keeps each such character in one known font,
// instead of a walk through the system's fonts for each size and weight in
// use (the emoji font comes last: it has digits of its own).
QStringList appFontFamilies();

} // namespace nuvela
