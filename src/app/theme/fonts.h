#pragma once

#include <QString>

namespace nuvela {

// Registers the fonts bundled with the program (Noto Sans Hebrew) and
// returns the family name to use for all text. Safe to call again.
QString registerBundledFonts();

} // namespace nuvela
