/*
 * Renders text blocks to PDF bytes in memory. One Pango layout is reused for all blocks: each sets
 * its font and text, is measured, and is then drawn at a running height that moves down the page
 * or restarts on a new one. Cairo hands its output to a callback that fills the result, which is
 * complete only once the surface is finished.
 */
#include "documents/pdf_document.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

namespace nuvela::backend::pdf {

namespace {

// A4 in points, with its margins.
constexpr double kPageWidth = 595.0;
constexpr double kPageHeight = 842.0;
constexpr double kMargin = 42.0;

// The closure is the QByteArray in render, which must outlive the surface, since Cairo may write
// until the surface is finished.
cairo_status_t appendTo(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<QByteArray *>(closure)->append(reinterpret_cast<const char *>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

struct Look {
    const char *font;
    double spaceBefore;
    double spaceAfter;
    double grey; // 0 black
};

Look lookOf(Block::Style style)
{
    switch (style) {
    case Block::Style::title:
        return {"Noto Sans Hebrew, Sans Bold 17", 0, 6, 0};
    case Block::Style::heading:
        return {"Noto Sans Hebrew, Sans Bold 13", 14, 4, 0.1};
    case Block::Style::strong:
        return {"Noto Sans Hebrew, Sans Bold 10.5", 6, 1, 0};
    case Block::Style::note:
        return {"Noto Sans Hebrew, Sans 9", 0, 2, 0.35};
    // Body leaves the switch, so the return below also serves a value outside the enum.
    case Block::Style::body:
        break;
    }
    return {"Noto Sans Hebrew, Sans 10", 0, 1.5, 0.1};
}

} // namespace

QByteArray render(const QString &title, const QList<Block> &blocks)
{
    QByteArray out;
    cairo_surface_t *surface = cairo_pdf_surface_create_for_stream(appendTo, &out, kPageWidth, kPageHeight);
    const QByteArray titleText = title.toUtf8();
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, titleText.constData());
    cairo_t *cr = cairo_create(surface);
    PangoLayout *layout = pango_cairo_create_layout(cr);
    // Every paragraph right to left and set against the right margin;
    // numbers and Latin inside keep their own order.
    pango_context_set_base_dir(pango_layout_get_context(layout), PANGO_DIRECTION_RTL);
    // With automatic direction on, Pango would judge each paragraph by its own text, and one that
    // starts with Latin would run left to right.
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
    pango_layout_set_width(layout, int((kPageWidth - 2 * kMargin) * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);

    double y = kMargin;
    bool pageHasText = false;
    for (const Block &block : blocks) {
        const Look look = lookOf(block.style);
        PangoFontDescription *font = pango_font_description_from_string(look.font);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        const QByteArray text = block.text.toUtf8();
        // The length is in UTF-8 bytes, not characters.
        pango_layout_set_text(layout, text.constData(), int(text.size()));
        pango_cairo_update_layout(cr, layout);
        int width = 0;
        int height = 0;
        pango_layout_get_size(layout, &width, &height);
        const double blockHeight = double(height) / PANGO_SCALE;
        double top = y + (pageHasText ? look.spaceBefore : 0);
        // A heading stays with at least a line of what follows it.
        const double keep = block.style == Block::Style::heading ? 30 : 0;
        // The lower limit is 842 - 42 = 800. A heading 20 high with y at 750 starts at 764 and
        // needs 764 + 20 + 30 = 814, so it moves to a new page, without its space before. The
        // first block never forces a break, which would leave a blank page.
        if (pageHasText && top + blockHeight + keep > kPageHeight - kMargin) {
            cairo_show_page(cr);
            top = kMargin;
        }
        cairo_set_source_rgb(cr, look.grey, look.grey, look.grey);
        cairo_move_to(cr, kMargin, top);
        pango_cairo_show_layout(cr, layout);
        y = top + blockHeight + look.spaceAfter;
        pageHasText = true;
    }

    g_object_unref(layout);
    cairo_destroy(cr);
    // Finishing writes out the last page and the file's end, so the status is read after it, and
    // before the surface is released.
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok ? out : QByteArray();
}

} // namespace nuvela::backend::pdf
