/*
 * Takes PIN digits straight from key events and paints the entry as a row of boxes. The typed text
 * is the single state: key presses change it, painting derives the filled and current boxes from
 * it, and signals report it to the owner.
 */
#include "widgets/pickers/pin_boxes.h"

#include "theme/theme.h"
#include "widgets/frame/navigator.h"

#include <QKeyEvent>
#include <QPainter>

namespace nuvela {

namespace {
constexpr int kBox = 44;
constexpr int kGap = 10;
} // namespace

PinBoxes::PinBoxes(int length, QWidget *parent) : QWidget(parent), m_length(length)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // A dialog that shows the boxes gives them the keyboard at once.
    setProperty(Navigator::kTakesTypingProperty, true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("PIN"));
}

// Changing the length empties the entry and reports that through edited(); the same length again
// leaves the entry alone.
void PinBoxes::setLength(int length)
{
    if (length == m_length)
        return;
    m_length = length;
    m_text.clear();
    updateGeometry();
    update();
    Q_EMIT edited(m_text);
}

// Unlike setLength, this emits nothing, so an owner can clear the entry from its own handler
// without being called back.
void PinBoxes::clear()
{
    if (m_text.isEmpty())
        return;
    m_text.clear();
    update();
}

// Six boxes need 6 × 44 + 5 × 10 = 314 pixels across, and 44 + 8 = 52 down.
QSize PinBoxes::sizeHint() const
{
    return QSize(m_length * kBox + (m_length - 1) * kGap, kBox + 8);
}

void PinBoxes::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    if (event->key() == Qt::Key_Backspace) {
        if (!m_text.isEmpty()) {
            m_text.chop(1);
            update();
            Q_EMIT edited(m_text);
        }
        return;
    }
    // isDigit also accepts digits of other scripts, so the second test keeps only 0 to 9.
    if (typed.size() == 1 && typed.at(0).isDigit() && typed.at(0).unicode() < 128) {
        if (m_text.size() >= m_length)
            return;
        m_text += typed;
        update();
        Q_EMIT edited(m_text);
        // Sent after edited(); the length is read again, so completed() does not fire if a
        // directly connected handler has just cleared the entry.
        if (m_text.size() == m_length)
            Q_EMIT completed(m_text);
        return;
    }
    // Other keys go to the base class, so that parents can still handle keys such as Escape.
    QWidget::keyPressEvent(event);
}

void PinBoxes::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void PinBoxes::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int total = m_length * kBox + (m_length - 1) * kGap;
    const int x0 = (width() - total) / 2;
    const int y = (height() - kBox) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < m_length; ++i) {
        // The first digit sits at the leading edge.
        const int slot = rtl ? m_length - 1 - i : i;
        const QRectF box(x0 + slot * (kBox + kGap) + 0.5, y + 0.5, kBox - 1, kBox - 1);
        const bool filled = i < m_text.size();
        // The box awaiting the next digit; once the entry is full no index matches and none is
        // highlighted.
        const bool current = hasFocus() && i == m_text.size();
        painter.setPen(QPen(QColor::fromRgb(current ? AppTheme::kMain : AppTheme::kChipSelected), current ? 2.0 : 1.5));
        painter.setBrush(filled ? QColor::fromRgb(AppTheme::kChipSelected).lighter(125)
                                : QColor::fromRgb(AppTheme::kSurface));
        painter.drawRoundedRect(box, 10, 10);
        if (filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgb(AppTheme::kText));
            painter.drawEllipse(box.center(), 6, 6);
        }
    }
}

} // namespace nuvela

#include "moc_pin_boxes.cpp"
