#include "widgets/base/icons/layout_icons.h"

#include "services/platform/engines/plugin_library.h"
#include "theme/theme.h"
#include "utils/log_categories.h"
#include "widgets/base/icons/kept_icon_pictures.h"
#include "widgets/platform/svg_engine.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

QString svgPath(const QString &name)
{
    return u":/icons/"_s + name + u".svg"_s;
}

// The pictures library's engine, loaded when the first icon is drawn and
// kept for the run; null (the reason logged once) when it cannot be loaded.
svg_engine::Engine *pictureEngine()
{
    static svg_engine::Engine *const loaded = plugin_library::loadEngine<svg_engine::Engine>(
        "libnuvela_svg.so", svg_engine::kEntryPoint, svg_engine::kVersion, lcPlatform,
        u"[icons/engine] the pictures library could not be loaded - icons are not drawn: "_s);
    return loaded;
}

// A parsed glyph in one colour, shared by every icon that draws it; null
// when the pictures library is not there.
svg_engine::Picture *tintedRenderer(const QString &name, const QByteArray &svg, QRgb rgb)
{
    static QHash<QString, std::shared_ptr<svg_engine::Picture>> renderers;
    const QString key = name + u'#' + QString::number(rgb, 16);
    if (const auto it = renderers.constFind(key); it != renderers.cend())
        return it->get();
    svg_engine::Engine *engine = pictureEngine();
    if (!engine)
        return nullptr;
    QByteArray tinted = svg;
    tinted.replace("#4A5568", QColor(rgb).name(QColor::HexRgb).toLatin1());
    std::shared_ptr<svg_engine::Picture> renderer = engine->picture(tinted);
    svg_engine::Picture *out = renderer.get();
    renderers.insert(key, std::move(renderer));
    return out;
}

// What identifies the glyph's source in a kept picture's key: a glyph
// changed by a new build is drawn anew.
QByteArray sourceDigest(const QString &name, const QByteArray &svg)
{
    static QHash<QString, QByteArray> digests;
    if (const auto it = digests.constFind(name); it != digests.cend())
        return *it;
    const QByteArray digest = QCryptographicHash::hash(svg, QCryptographicHash::Sha256).toHex().left(16);
    digests.insert(name, digest);
    return digest;
}

QByteArray keptKeyOf(const QString &name, const QByteArray &svg)
{
    return name.toUtf8() + ':' + sourceDigest(name, svg);
}

// Draws the outline glyph in one colour at any size; pixmaps are kept per
// size and colour, in memory and, across runs, in the kept pictures.
class TintedSvgEngine final : public QIconEngine {
public:
    TintedSvgEngine(QString name, QByteArray svg, QColor color)
        : m_name(std::move(name)),
          m_svg(std::move(svg)),
          m_color(std::move(color))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // As Qt's own SVG icons do, the glyph is drawn once at the size it
        // is shown and kept; a painter that scales, turns or stands between
        // pixels draws it itself.
        const QTransform transform = painter->combinedTransform();
        if (transform.type() <= QTransform::TxTranslate && transform.dx() == std::round(transform.dx())
            && transform.dy() == std::round(transform.dy()) && !rect.isEmpty()) {
            painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
            return;
        }
        draw(painter, QRectF(rect), mode);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        // A button with no room for its icon asks for nothing.
        if (size.isEmpty())
            return {};
        const QColor color = colorFor(mode);
        const QString key = u"nuvela-icon:"_s + m_name + u':' + QString::number(color.rgba(), 16) + u':'
            + QString::number(size.width()) + u'x' + QString::number(size.height());
        QPixmap pm;
        if (QPixmapCache::find(key, &pm))
            return pm;
        const QByteArray keptKey = keptKeyOf(m_name, m_svg) + ':' + QByteArray::number(color.rgba(), 16) + ':'
            + QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
        if (std::optional<QImage> kept = kept_icon_pictures::find(keptKey); kept && kept->size() == size) {
            pm = QPixmap::fromImage(*kept);
        } else {
            pm = QPixmap(size);
            pm.fill(Qt::transparent);
            bool drawn = false;
            {
                QPainter p(&pm);
                drawn = draw(&p, QRectF(QPoint(0, 0), size), mode);
            }
            // An empty picture (the pictures library missing) is not kept
            // for the runs that have it.
            if (drawn)
                kept_icon_pictures::keep(keptKey, pm.toImage());
        }
        QPixmapCache::insert(key, pm);
        return pm;
    }
    QIconEngine *clone() const override { return new TintedSvgEngine(m_name, m_svg, m_color); }

private:
    // False when there was nothing to draw with.
    bool draw(QPainter *painter, const QRectF &rect, QIcon::Mode mode) const
    {
        const QColor color = colorFor(mode);
        svg_engine::Picture *picture = tintedRenderer(m_name, m_svg, color.rgb());
        if (!picture)
            return false;
        painter->save();
        painter->setOpacity(painter->opacity() * color.alphaF());
        picture->render(painter, rect);
        painter->restore();
        return true;
    }
    QColor colorFor(QIcon::Mode mode) const
    {
        QColor color = m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(0.45f);
        return color;
    }

    QString m_name;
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
    cache.insert(name, data);
    return data;
}

struct Glyph {
    QString name;
    QByteArray svg;
};

// The glyph drawn for `name`: an unknown name is the menu glyph.
Glyph glyphFor(const QString &name)
{
    if (QByteArray svg = svgSource(name); !svg.isEmpty())
        return {name, std::move(svg)};
    return {u"menu"_s, svgSource(u"menu"_s)};
}

} // namespace

const QStringList &uiLayoutIconKeys()
{
    static const QStringList keys{
        u"home"_s,
        u"timer_1"_s,
        u"notification"_s,
        u"profile_2user"_s,
        u"people"_s,
        u"category"_s,
        u"document_upload"_s,
        u"calendar_1"_s,
        u"chart_2"_s,
        u"message"_s,
        u"coffee"_s,
        u"shopping_cart"_s,
        u"calendar"_s,
        u"calendar_tick"_s,
        u"gallery"_s,
        u"book_1"_s,
        u"money"_s,
        u"document"_s,
        u"chart"_s,
        u"setting_2"_s,
        u"clipboard_text"_s,
        u"card"_s,
        u"calculator"_s,
        u"chart_square"_s,
        u"sms"_s,
        u"warning_2"_s,
        u"cake"_s,
        u"document_text"_s,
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
    Glyph glyph = glyphFor(name);
    return QIcon(new TintedSvgEngine(std::move(glyph.name), std::move(glyph.svg), color));
}

QByteArray appIconKeptKey(const QString &name)
{
    const Glyph glyph = glyphFor(name);
    return keptKeyOf(glyph.name, glyph.svg);
}

bool appIconsDrawable()
{
    return pictureEngine() != nullptr;
}

void drawPictureAsLabel(QPainter &painter, const QWidget &host, const QRect &room, const QPixmap &pixmap,
                        const QWidget &look)
{
    QPixmap shown = pixmap;
    if (!host.isEnabled()) {
        QStyleOption option;
        option.initFrom(&look);
        shown = look.style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
    }
    host.style()->drawItemPixmap(
        &painter, room, QStyle::visualAlignment(host.layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter), shown);
}

} // namespace nuvela
