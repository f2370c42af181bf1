#pragma once

// The one place that gives a widget its text direction. The application
// runs right to left unless the chosen language reads left to right; a
// screen whose layout is fixed right to left says so here, once, at its
// root, and its children inherit it. Fields of digits and codes (phone
// numbers, one-time codes, activation codes) read left to right in any
// language.

class QWidget;

namespace nuvela {

enum class Direction {
    language, // follow the application (the chosen language)
    rightToLeft, // a screen laid out right to left whatever the language
    digits, // a field of digits or codes: left to right
};

void setDirection(QWidget *widget, Direction direction);

} // namespace nuvela
