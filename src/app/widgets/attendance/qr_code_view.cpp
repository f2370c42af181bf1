/*
 * Encodes a text into a QR image once, when the text is set, and paints that stored image on each
 * repaint. A text that cannot be encoded gives an error text in its place.
 */
#include "widgets/attendance/qr_code_view.h"
#include "services/platform/engines/qr_engine.h"
#include "theme/theme.h"

#include <QPainter>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QrCodeView::QrCodeView(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"QrCodeView"_s);
    setFixedSize(kSide, kSide);
}

void QrCodeView::setText(const QString &text)
{
    m_text = text;
    // A failed render stores a null image, which also removes the code of the previous text.
    m_image = render(text).value_or(QImage());
    setAccessibleName(isEncoded() ? u"קוד QR"_s : u"שגיאה ביצירת QR"_s);
    update();
}

std::optional<QImage> QrCodeView::render(const QString &text, int side, int margin)
{
    const QByteArray utf8 = text.toUtf8();
    // Refuses an empty text, and a margin that leaves no room: side 20 with margin 10 has no
    // pixels for modules.
    if (utf8.isEmpty() || side <= 2 * margin)
        return std::nullopt;
    const qr_engine::Engine *engine = qr_engine::engine();
    const std::optional<qr_engine::Symbol> code = engine ? engine->encode(utf8) : std::nullopt;
    if (!code || code->width <= 0)
        return std::nullopt;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const int modules = code->width;
    const int area = side - 2 * margin;
    // Module edges on whole pixels, spread over the area inside the margin.
    auto edge = [&](int index) { return margin + (index * area + modules / 2) / modules; };
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            if (!code->dark(x, y))
                continue;
            // The corner of a QRect is inclusive, hence the -1: neighbours meet without gap or
            // overlap. With side 100, margin 10 and 21 modules the edges run 10, 14, 18, 21 and
            // end at 90, so modules are 4 or 3 pixels wide.
            painter.drawRect(QRect(QPoint(edge(x), edge(y)), QPoint(edge(x + 1) - 1, edge(y + 1) - 1)));
        }
    }
    // Painting has to end before the image is handed out.
    painter.end();
    return image;
}

void QrCodeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isEncoded()) {
        painter.drawImage(QPoint(0, 0), m_image);
        return;
    }
    painter.setPen(QColor(AppTheme::kErrorStrong));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, u"שגיאה ביצירת QR"_s);
}

} // namespace nuvela
