/*
 * Turns bundled SVG glyphs into icons of a chosen colour. appIcon() gets the source from the cache
 * in svgSource() and wraps it in a TintedSvgEngine, which recolours and renders it at paint time,
 * so one cached source serves different sizes and colours. The menu glyph stands in twice: for an
 * unknown layout key, and for a glyph whose source is empty.
 */
#include "widgets/layout_icons.h"

#include "theme/theme.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QString svgPath(const QString &name)
{
    return u":/icons/"_s + name + u".svg"_s;
}

// Draws the outline glyph in one colour at any size.
class TintedSvgEngine final : public QIconEngine {
public:
    TintedSvgEngine(QByteArray svg, QColor color) : m_svg(std::move(svg)), m_color(std::move(color)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QByteArray tinted = m_svg;
        QColor color = m_color;
        // Replaces the colour's own alpha rather than multiplying it.
        if (mode == QIcon::Disabled)
            color.setAlphaF(0.45f);
        // A plain text match: only parts of the glyph written with exactly this colour are tinted.
        tinted.replace("#4A5568", color.name(QColor::HexRgb).toLatin1());
        QSvgRenderer renderer(tinted);
        painter->save();
        // HexRgb carries no alpha, so it is applied through the painter: an opacity of 0.5 with an
        // alpha of 0.45 draws at 0.225.
        painter->setOpacity(painter->opacity() * color.alphaF());
        renderer.render(painter, QRectF(rect));
        painter->restore();
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new pixmap's contents are undefined until filled.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine *clone() const override { return new TintedSvgEngine(m_svg, m_color); }

private:
    QByteArray m_svg;
    QColor m_color;
};

QByteArray svgSource(const QString &name)
{
    static QHash<QString, QByteArray> cache;
    if (const auto it = cache.constFind(name); it != cache.cend())
        return *it;
    ensureBundledAssets();
    QFile file(svgPath(name));
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    // A failed read is stored too, as empty data, so that name is not tried again while the
    // program runs.
    cache.insert(name, data);
    return data;
}

} // namespace

const QStringList &uiLayoutIconKeys()
{
    static const QStringList keys{
        u"home"_s,          u"timer_1"_s,  u"notification"_s,   u"profile_2user"_s, u"people"_s,
        u"category"_s,      u"document_upload"_s, u"calendar_1"_s, u"chart_2"_s,     u"message"_s,
        u"coffee"_s,        u"shopping_cart"_s,   u"calendar"_s,   u"calendar_tick"_s, u"gallery"_s,
        u"book_1"_s,        u"money"_s,    u"document"_s,       u"chart"_s,         u"setting_2"_s,
        u"clipboard_text"_s, u"card"_s,    u"calculator"_s,     u"chart_square"_s,  u"sms"_s,
        u"warning_2"_s,     u"cake"_s,     u"document_text"_s,
    };
    return keys;
}

QString uiLayoutIconName(const QString &key)
{
    return uiLayoutIconKeys().contains(key) ? key : u"menu"_s;
}

QIcon uiLayoutIconFromKey(const QString &key, const QColor &color)
{
    return appIcon(uiLayoutIconName(key), color);
}

QIcon appIcon(const QString &name, const QColor &color)
{
    QByteArray svg = svgSource(name);
    if (svg.isEmpty())
        svg = svgSource(u"menu"_s);
    return QIcon(new TintedSvgEngine(svg, color));
}

} // namespace nuvela
