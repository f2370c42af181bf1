#pragma once

// The allergies that forms offer as check boxes and that records store as a
// JSON list of codes, and the one line that caregivers see.

#include "utils/labels/label_table.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace nuvela {

// The sentence the child forms store as the allergies text when the parent
// or the owner answers that no allergy is known; it reads as no allergy.
inline constexpr char16_t kNoKnownAllergiesSentence[] = u"לא ידוע לי על אלרגיות";

// The 18 codes with their Hebrew labels, in the order forms list them.
std::span<const LabelRow> allergyCatalog();

// The codes of a JSON text of a list, each element in its text form, empty
// texts dropped, duplicates kept. Absent, blank, unreadable or not a list:
// an empty list.
QStringList nuvelaParseAllergyCodes(const std::optional<QString> &codesJson);

// The trimmed free text, then the label of each code (the code itself when
// it is not in the catalogue) that the free text does not already mention,
// joined by " · ". Absent when there is nothing to say.
std::optional<QString> nuvelaFormatAllergiesLine(const std::optional<QString> &freeText,
                                                 const std::optional<QString> &codesJson);

// The allergy codes of a record as it keeps them: a text unchanged, a list
// encoded to JSON text, anything else absent.
std::optional<QString> allergyCodesFromJson(const QJsonValue &codes);

// Whether a record's raw codes name at least one allergy: a non-empty list,
// or text that decodes to one. Undecodable text counts as none, after a
// diagnostic line that begins with `context`.
bool allergyCodesListAny(const QJsonValue &codes, QStringView context);

} // namespace nuvela
