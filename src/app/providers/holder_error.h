#pragma once

// The failure texts that the holders keep.

#include <QString>

#include <exception>

namespace nuvela {

// The message of one of our own errors, else the error's text form, with
// every "Exception: " taken out. (Cutting "Exception: " out of the text form
// of a NuvelaApiException would leave "NuvelaApi" glued to the message, so
// our own errors give their message.)
QString holderErrorText(const std::exception_ptr &error);

// "לא מחובר": what a holder's call made without a session fails with.
QString notSignedInText();

} // namespace nuvela
