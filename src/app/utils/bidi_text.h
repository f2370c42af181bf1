#pragma once

// Numbers that belong together inside right-to-left text. Two times or dates
// joined by a dash, an arrow or a blank ("07:00–16:30", "2026-12-17
// 19:35:20") are laid out from the right in a right-to-left line, so they
// read last value first ("16:30–07:00") and an arrow points backwards. Kept
// whole, they read left to right as written. The marks added are invisible.

#include <QString>
#include <QStringView>

namespace nuvela::bidi {

// The right-to-left mark, the left-to-right mark.
inline constexpr QChar kRightToLeftMark = QChar(0x200F);
inline constexpr QChar kLeftToRightMark = QChar(0x200E);

// Whether `text` holds a Hebrew or Arabic letter (or a mark that opens
// right-to-left text).
bool hasRightToLeftLetters(QStringView text);

// `text` for a right-to-left line: every chain of numbers joined by dashes,
// arrows, tildes or single blanks (times, dates, date-times, ranges of them)
// kept whole between left-to-right marks. A lone number, and numbers joined
// by words, stay as they are.
QString withRunsAsWritten(const QString &text);

// `text` without the marks above.
QString withoutMarks(QString text);

} // namespace nuvela::bidi
