// The pictures library: reads and draws an SVG document with Qt Svg, and
// the library's entry point.

#include "widgets/platform/svg_engine.h"

#include <QSvgRenderer>

#include <exception>

namespace nuvela::svg_engine {

namespace {

class SvgPicture final : public Picture {
public:
    explicit SvgPicture(const QByteArray &source) : m_renderer(source) { }

    void render(QPainter *painter, const QRectF &bounds) override { m_renderer.render(painter, bounds); }

private:
    QSvgRenderer m_renderer;
};

class LibraryEngine final : public Engine {
public:
    int version() const override { return kVersion; }
    std::unique_ptr<Picture> picture(const QByteArray &source) override
    {
        try {
            return std::make_unique<SvgPicture>(source);
        } catch (const std::exception &) {
            return nullptr;
        }
    }
};

} // namespace

} // namespace nuvela::svg_engine

extern "C" __attribute__((visibility("default"))) nuvela::svg_engine::Engine *nuvela_svg_engine()
{
    static nuvela::svg_engine::LibraryEngine engine;
    return &engine;
}
