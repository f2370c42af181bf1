#pragma once

// The pictures library: the Qt Svg code that reads and draws the bundled
// outline icons lives in a library of its own (libnuvela_svg.so, next to the
// application file) that is loaded the first time an icon is drawn, so that
// a start of the program does not load Qt Svg before its first frame. What
// crosses is Qt's painting types only; no exception crosses.

#include <QByteArray>

#include <memory>

class QPainter;
class QRectF;

namespace nuvela::svg_engine {

// Raised whenever what crosses below changes; a library of another version
// is not used.
inline constexpr int kVersion = 1;
// The one function the library exports: `Engine *nuvela_svg_engine()`.
inline constexpr char kEntryPoint[] = "nuvela_svg_engine";

// One SVG document, read once and drawn at any size.
class Picture {
public:
    virtual ~Picture() = default;
    // Draws the document scaled into `bounds`.
    virtual void render(QPainter *painter, const QRectF &bounds) = 0;
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual int version() const = 0;
    // The document read from `source`; one that cannot be read draws nothing.
    virtual std::unique_ptr<Picture> picture(const QByteArray &source) = 0;
};

} // namespace nuvela::svg_engine
