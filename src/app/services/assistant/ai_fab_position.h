#pragma once

// Where the assistant's floating button stands: its centre as fractions of
// the window's width and height, how that becomes pixels, how a drag moves
// it, and its stored forms (the preference `ai_fab_position` and the body
// of PUT /ai/user-settings).

#include <QJsonObject>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace nuvela::ai_fab {

inline constexpr char kPositionKey[] = "ai_fab_position";
// At first the button rests in the lower right corner, in the band across
// the bottom that the pages leave free for the floating buttons.
inline constexpr double kInitialX = 0.92;
inline constexpr double kInitialY = 0.95;
inline constexpr double kMinFraction = 0.05;
inline constexpr double kMaxFraction = 0.95;
inline constexpr int kButtonSide = 56;

inline QPointF initialPosition()
{
    return {kInitialX, kInitialY};
}

// The button's centre in pixels for the fractions in a window of `window`
// with the given top and bottom insets: x held between 8 and W − 64, y
// between the top inset + 8 and H − the bottom inset − 64. Where the
// window is too small for the bounds, the lower bound wins.
QPointF centreFor(QPointF fraction, QSizeF window, double topInset = 0, double bottomInset = 0);

// The fractions after one move of a drag by `delta` from `centre` (the
// centre placed last), each held between 0.05 and 0.95.
QPointF dragged(QPointF centre, QPointF delta, QSizeF window);

struct Restored {
    // The stored fractions, each held between 0.05 and 0.95; none when
    // nothing usable is stored.
    std::optional<QPointF> position;
    // Set when the stored text could not be decoded as JSON: the parser's
    // message, for the developer diagnostic.
    std::optional<QString> decodeError;
};
// Reads the stored text: an object whose `x` and `y` are both numbers.
Restored restored(const QString &stored);

// {"x": …, "y": …}
QJsonObject positionObject(QPointF fraction);
// The preference's text: the compact JSON of positionObject.
QString storedText(QPointF fraction);
// {"fab_position": {"x": …, "y": …}}
QJsonObject userSettingsBody(QPointF fraction);

} // namespace nuvela::ai_fab
