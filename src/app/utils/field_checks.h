#pragma once

// What a form field's text must be to be saved, and the Hebrew line shown
// under a field whose text cannot be read that way. An empty field is no
// problem here: whether a field may be empty is the form's own rule.

#include <QString>

#include <optional>

namespace nuvela::field_checks {

enum class Format {
    text, // anything
    number, // digits with one decimal point or comma: "36.8", "1250,5"
    amount, // a sum of money, as a number that is not negative
    wholeNumber, // digits only, as a count ("30")
    digits, // a code of digits (an identity number, a floor)
    phone, // 9 to 15 digits, with the blanks, dashes, dots, brackets and leading + people type
    email, // name@domain.tld
};

inline constexpr QStringView kNotANumber = u"נא להזין מספר תקין";
inline constexpr QStringView kNotAnAmount = u"נא להזין סכום תקין";
inline constexpr QStringView kNotAWholeNumber = u"נא להזין מספר שלם";
inline constexpr QStringView kNotDigits = u"נא להזין ספרות בלבד";
inline constexpr QStringView kNotAPhone = u"מספר טלפון לא תקין";
inline constexpr QStringView kNotAnEmail = u"כתובת מייל לא תקינה";

// The line for a text (blanks around it ignored) that is not of `format`;
// none when it is, or when it is empty.
std::optional<QString> problem(Format format, const QString &text);

// A number as people type it (blanks around it ignored, a decimal comma
// read as a point); none for anything else, letters after the digits too.
std::optional<double> readNumber(const QString &text);
// A whole number of decimal digits; none for anything else ("7.5", "7a").
std::optional<qint64> readWholeNumber(const QString &text);

} // namespace nuvela::field_checks
