#pragma once

// Checks of the contact fields people type into their profiles and forms.

#include <QStringView>

namespace nuvela::backend {

// Whether a text is one e-mail address: a name, "@", a domain with a dot,
// and no blanks ("dana@nuvela.example").
bool isEmailAddress(QStringView text);

// The Hebrew message of the 400 that refuses a malformed address.
inline constexpr QStringView kNotAnEmailAddress = u"כתובת מייל לא תקינה.";

} // namespace nuvela::backend
