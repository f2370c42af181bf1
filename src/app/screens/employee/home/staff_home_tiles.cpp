/*
 * Draws the staff home's tiles. A subclass constructor turns its colours and selected state into a
 * Look and hands it to StaffTile, which stores it with the label, the icon and the tap action.
 * sizeHint() and paintEvent() both read that Look, so a gap or padding changed in one must be
 * changed in the other or labels get elided. Nothing here alters a Look afterwards, so another
 * selected state means building another tile. LeaveTypeMiniCard stands apart: it is a plain widget
 * that paints its own card and bar.
 */
#include "screens/employee/home/staff_home_tiles.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

const QColor kTileAccent = QColor::fromRgb(AppTheme::kMain);
// QColor drops the alpha byte of a QRgb, so these six-digit values come out opaque.
const QColor kBorderGrey(0xE2E8F0);
const QColor kDarkGrey(0x4A5568);
const QColor kGreyContent(0x8896A6);

} // namespace

// Replaces the colour's alpha instead of multiplying it: a colour already at 0.5 given 0.10 ends
// at 0.10. The clamp keeps the value in the range setAlphaF() accepts.
QColor tileTint(const QColor &color, qreal alpha)
{
    QColor tint = color;
    tint.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    return tint;
}

// The body tests m_onTap and not onTap, because the parameter has been moved from by then and its
// content can no longer be relied on. The label is kept as the button's own text, which label(),
// sizeHint() and the painter read back.
StaffTile::StaffTile(const QString &label, const QIcon &icon, const Look &look, TapAction onTap, QWidget *parent)
    : QAbstractButton(parent),
      m_look(look),
      m_onTap(std::move(onTap)),
      m_icon(icon)
{
    setText(label);
    setAccessibleName(label);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setEnabled(bool(m_onTap));
    setMinimumHeight(m_look.minHeight);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Needed although a tile without an action starts out disabled: a subclass may enable it
        // again, as ActivityItem does, and calling an empty std::function throws.
        if (m_onTap)
            m_onTap();
    });
}

// Adds up the widths that paintEvent() takes away again. For a link tile whose text needs 101
// pixels: 101 + 40 for icon, circle and gap + 32 for the sides + 20 for the chevron = 193. The
// painter then has 192 - 28 - 32 - 8 - 20 = 104 left for the text, so it fits.
QSize StaffTile::sizeHint() const
{
    // Measured in the font the label is drawn in, so no label is cut short.
    QFont labelFont = font();
    labelFont.setBold(m_look.boldLabel);
    const QFontMetrics metrics(labelFont);
    const QFontMetricsF exact(labelFont);
    // The wider of title and subtitle decides, both measured in the label's font. Rounding up and
    // adding one covers the fractions: 57.3 becomes 59.
    const int textWidth = int(std::ceil(std::max(exact.horizontalAdvance(text()), exact.horizontalAdvance(m_subtitle))))
        + 1 + (m_trailing.isEmpty() ? 0 : metrics.horizontalAdvance(m_trailing) + 12);
    const int iconPart = m_icon.isNull() ? 0 : m_look.iconSize + 8 + (m_iconTint.isValid() ? 12 : 0);
    // Text height matters as well as the minimum: with a 17 pixel line a small attendance tile
    // wants 20 + 17 + 24 = 61, more than its minimum of 56, while a large one wants 69 and stays
    // at 72.
    if (m_look.stacked)
        return {std::max(textWidth, m_look.iconSize) + 24,
                std::max(m_look.minHeight, m_look.iconSize + metrics.height() + 24)};
    const int lines = m_subtitle.isEmpty() ? 1 : 2;
    return {textWidth + iconPart + 32 + (m_look.chevron ? 20 : 0),
            std::max(m_look.minHeight, lines * metrics.height() + 20)};
}

void StaffTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side puts the one-pixel border on whole pixels and keeps it from
    // being clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height makes the ends full semicircles: a tile 36 high has a box of 35 and a radius
    // of 17.5.
    const qreal radius = m_look.pill ? box.height() / 2 : 12;
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, m_look.fill);
    if (m_look.border.isValid()) {
        painter.setPen(QPen(m_look.border, 1));
        painter.drawPath(path);
    }
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    QFont labelFont = font();
    labelFont.setBold(m_look.boldLabel);
    const QFontMetrics metrics(labelFont);
    const int iconSize = m_icon.isNull() ? 0 : m_look.iconSize;

    if (m_look.stacked) {
        // Icon, gap and label are centred as one block. In a tile 56 high with a 20 pixel icon and
        // a 17 pixel line the block is 43, so it starts at 28 - 21 = 7 and the label at 33. The
        // gap disappears with the icon, which leaves a lone label centred.
        const int total = iconSize + (iconSize ? 6 : 0) + metrics.height();
        const int top = int(box.center().y()) - total / 2;
        if (iconSize)
            m_icon.paint(&painter, QRect(int(box.center().x()) - iconSize / 2, top, iconSize, iconSize));
        painter.setFont(labelFont);
        painter.setPen(m_look.content);
        const QRect textRect(int(box.left()) + 4, top + iconSize + (iconSize ? 6 : 0), int(box.width()) - 8,
                             metrics.height());
        painter.drawText(textRect, Qt::AlignCenter, metrics.elidedText(text(), Qt::ElideRight, textRect.width()));
        // A stacked tile ends here, so a subtitle, trailing text, icon circle or chevron appears
        // only in the side-by-side form.
        return;
    }

    // Side by side, from the start edge (or centred as one group).
    const int padding = 14;
    const int circle = m_iconTint.isValid() ? iconSize + 12 : iconSize;
    const int trailingWidth = m_trailing.isEmpty() ? 0 : metrics.horizontalAdvance(m_trailing) + 12;
    const int chevronWidth = m_look.chevron ? 20 : 0;
    // What is left for the label once the fixed parts have their room; longer text is elided to
    // this width.
    const int available = int(box.width()) - 2 * padding - circle - (circle ? 8 : 0) - trailingWidth - chevronWidth;
    // Whole pixels round the label's width down: a pixel more keeps it uncut.
    const int labelWidth = int(std::ceil(QFontMetricsF(labelFont).horizontalAdvance(text()))) + 1;
    // A centred tile takes only the width its label needs, so that icon and label stay together in
    // the middle. In a tile 120 wide, a 20 pixel icon and a 41 pixel label form a group of 69 that
    // starts at 25. Otherwise the text takes all the free width.
    const int textWidth = m_look.centred ? std::min(available, labelWidth) : available;
    const int group = circle + (circle ? 8 : 0) + textWidth;
    int start = m_look.centred ? (width() - group) / 2 : padding;
    // Offsets below count from the start edge, and this turns them into x positions. In a tile 300
    // wide, offset 14 and width 32 give x = 14 left to right and 300 - 14 - 32 = 254 right to
    // left. Anything placed without it would not mirror.
    const auto place = [&](int offset, int w) { return rightToLeft ? width() - offset - w : offset; };
    if (circle) {
        const QRect circleRect(place(start, circle), int(box.center().y()) - circle / 2, circle, circle);
        if (m_iconTint.isValid()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_iconTint);
            painter.drawEllipse(circleRect);
        }
        m_icon.paint(&painter,
                     circleRect.adjusted((circle - iconSize) / 2, (circle - iconSize) / 2, -(circle - iconSize) / 2,
                                         -(circle - iconSize) / 2));
        start += circle + 8;
    }
    const Qt::Alignment textAlign = Qt::AlignVCenter | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    painter.setPen(m_look.content);
    painter.setFont(labelFont);
    if (m_subtitle.isEmpty()) {
        painter.drawText(QRect(place(start, textWidth), 0, textWidth, height()), textAlign,
                         metrics.elidedText(text(), Qt::ElideRight, textWidth));
    } else {
        // The two lines meet at the middle of the tile: the title's box ends there and the
        // subtitle's begins there.
        const int top = height() / 2 - metrics.height();
        painter.drawText(QRect(place(start, textWidth), top, textWidth, metrics.height()), textAlign,
                         metrics.elidedText(text(), Qt::ElideRight, textWidth));
        QFont small = font();
        // pixelSize() is -1 for a font sized in points, and 11 is used then. Otherwise the
        // subtitle is two pixels smaller but not below 10: 14 gives 12, 11 gives 10.
        small.setPixelSize(std::max(10, font().pixelSize() > 0 ? font().pixelSize() - 2 : 11));
        painter.setFont(small);
        painter.setPen(kGreyContent);
        painter.drawText(QRect(place(start, textWidth), height() / 2, textWidth, metrics.height()), textAlign,
                         QFontMetrics(small).elidedText(m_subtitle, Qt::ElideRight, textWidth));
    }
    if (!m_trailing.isEmpty()) {
        QFont small = font();
        painter.setFont(small);
        painter.setPen(kGreyContent);
        painter.drawText(QRect(place(width() - padding - trailingWidth, trailingWidth), 0, trailingWidth, height()),
                         Qt::AlignVCenter | (rightToLeft ? Qt::AlignLeft : Qt::AlignRight), m_trailing);
    }
    if (m_look.chevron) {
        // The icon takes 16 of the 20 pixels kept for it, which leaves 4 between it and the text.
        const QIcon chevron = appIcon(u"chevron"_s, kGreyContent);
        chevron.paint(&painter, QRect(place(width() - padding - 16, 16), height() / 2 - 8, 16, 16));
    }
}

namespace {

// The border keeps the full colour in both states; only the fill and the content colour change
// with the selection.
StaffTile::Look chipLook(const QColor &color, bool selected)
{
    StaffTile::Look look;
    look.fill = selected ? color : tileTint(color, 0.10);
    look.border = color;
    look.content = selected ? QColor(Qt::white) : color;
    return look;
}

StaffTile::Look filterLook(bool selected)
{
    StaffTile::Look look;
    look.fill = selected ? kTileAccent : QColor(Qt::white);
    // An invalid colour tells the painter to draw no border, so a selected chip is a plain filled
    // shape.
    look.border = selected ? QColor() : kBorderGrey;
    look.content = selected ? QColor(Qt::white) : kDarkGrey;
    look.pill = true;
    return look;
}

// Starts from filterLook(), so a change to the fill or border there shows in the toggles too.
StaffTile::Look toggleLook(bool selected)
{
    StaffTile::Look look = filterLook(selected);
    look.pill = false;
    look.content = selected ? QColor(Qt::white) : kGreyContent;
    look.minHeight = 48;
    return look;
}

// The foreground is used in both states, so the caller has to pass one that reads well on the full
// colour when selected and on the light tint when not. The border is left invalid and none is
// drawn.
StaffTile::Look attendanceLook(AttendanceChoiceTile::Size size, const QColor &color, const QColor &foreground,
                               bool selected)
{
    StaffTile::Look look;
    const bool large = size == AttendanceChoiceTile::Size::large;
    look.fill = selected ? color : tileTint(color, large ? 0.12 : 0.10);
    look.content = foreground;
    look.stacked = true;
    look.boldLabel = large;
    look.iconSize = large ? 28 : 20;
    look.minHeight = large ? 72 : 56;
    return look;
}

StaffTile::Look whiteCard(bool centred)
{
    StaffTile::Look look;
    look.fill = Qt::white;
    look.border = kBorderGrey;
    look.content = kDarkGrey;
    look.centred = centred;
    return look;
}

} // namespace

IncidentTypeChip::IncidentTypeChip(const QString &label, const QIcon &icon, const QColor &color, bool selected,
                                   TapAction onTap, QWidget *parent)
    : StaffTile(label, icon, chipLook(color, selected), std::move(onTap), parent)
{
    setObjectName(u"IncidentTypeChip"_s);
}

// Passes on a null icon, for which the size hint and the painter leave no room.
FilterChip::FilterChip(const QString &label, bool selected, TapAction onTap, QWidget *parent)
    : FilterChip(label, QIcon(), selected, std::move(onTap), parent)
{
}

FilterChip::FilterChip(const QString &label, const QIcon &icon, bool selected, TapAction onTap, QWidget *parent)
    : StaffTile(label, icon, filterLook(selected), std::move(onTap), parent)
{
    setObjectName(u"FilterChip"_s);
}

ActionToggle::ActionToggle(const QString &label, const QIcon &icon, bool selected, TapAction onTap, QWidget *parent)
    : StaffTile(label, icon, toggleLook(selected), std::move(onTap), parent)
{
    setObjectName(u"ActionToggle"_s);
    // Toggles next to each other share the row's width, while the height stays at the size hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

AttendanceChoiceTile::AttendanceChoiceTile(Size size, const QIcon &icon, const QString &label, const QColor &color,
                                           const QColor &foreground, bool selected, TapAction onTap, QWidget *parent)
    : StaffTile(label, icon, attendanceLook(size, color, foreground, selected), std::move(onTap), parent)
{
    setObjectName(size == Size::large ? u"LargeAttendanceAction"_s : u"AttendanceButton"_s);
}

ActionChip::ActionChip(const QIcon &icon, const QString &label, TapAction onTap, QWidget *parent)
    : StaffTile(label, icon, whiteCard(true), std::move(onTap), parent)
{
    setObjectName(u"ActionChip"_s);
}

LateralLinkTile::LateralLinkTile(const QIcon &icon, const QString &title, const QString &subtitle, TapAction onTap,
                                 QWidget *parent)
    : StaffTile(
        title, icon,
        [] {
            // The Look has to be complete before the base class is constructed, hence a lambda
            // called on the spot. Subtitle and circle follow in the body, because their setters
            // belong to the base; they only store the value and ask for no repaint or new layout.
            Look look = whiteCard(false);
            look.boldLabel = true;
            look.chevron = true;
            look.minHeight = 60;
            return look;
        }(),
        std::move(onTap), parent)
{
    setObjectName(u"LateralLinkTile"_s);
    setSubtitle(subtitle);
    setIconTint(tileTint(kTileAccent, 0.15));
}

ActivityItem::ActivityItem(const QIcon &icon, const QColor &color, const QString &title, const QString &time,
                           QWidget *parent)
    : StaffTile(
        title, icon,
        [] {
            Look look;
            look.fill = Qt::transparent;
            look.content = kDarkGrey;
            look.centred = false;
            return look;
        }(),
        {}, parent)
{
    setObjectName(u"ActivityItem"_s);
    setIconTint(tileTint(color, 0.20));
    setTrailingText(time);
    // Not a control: shown as enabled text.
    setEnabled(true);
    // The base constructor disabled this tile for want of an action. Now that it is enabled again,
    // these two lines keep it from taking clicks or keyboard focus; the mouse goes to the widget
    // behind it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

LeaveTypeMiniCard::LeaveTypeMiniCard(const QString &label, int used, int total, const QColor &color, QWidget *parent)
    : QWidget(parent),
      m_label(label),
      m_used(used),
      m_total(total),
      m_color(color)
{
    setObjectName(u"LeaveTypeMiniCard"_s);
    setAccessibleName(label + u' ' + countsText(used, total));
}

// Dividing as qreal keeps the fraction that integers would lose: 3 of 12 gives 0.25. 15 of 12 is
// held at 1 and a negative count at 0, so the bar stays within its track. A total below 1 returns
// early and avoids dividing by zero.
qreal LeaveTypeMiniCard::fillFraction(int used, int total)
{
    if (total < 1)
        return 0;
    return std::clamp(qreal(used) / qreal(total), 0.0, 1.0);
}

// Shows the numbers as given, without the bar's limits: 15 used of 12 reads "15 / 12" beside a
// full bar. The accessible name uses the same text, so it matches what is painted.
QString LeaveTypeMiniCard::countsText(int used, int total)
{
    return QString::number(used) + u" / "_s + QString::number(total);
}

QSize LeaveTypeMiniCard::sizeHint() const
{
    return {100, 84};
}

void LeaveTypeMiniCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    painter.fillPath(path, tileTint(m_color, 0.08));
    painter.setPen(QPen(tileTint(m_color, 0.25), 1));
    painter.drawPath(path);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(m_color.darker(140));
    // The bold font's line height spaces both lines, so the counts start 4 pixels below the label
    // whatever the font size.
    const int line = QFontMetrics(bold).height();
    painter.drawText(QRect(4, 10, width() - 8, line), Qt::AlignCenter, m_label);
    painter.setFont(font());
    painter.setPen(QColor(AppTheme::kText));
    painter.drawText(QRect(4, 14 + line, width() - 8, line), Qt::AlignCenter, countsText(m_used, m_total));
    const QRectF bar(12, height() - 18, width() - 24, 6);
    QPainterPath track;
    track.addRoundedRect(bar, 3, 3);
    painter.fillPath(track, tileTint(m_color, 0.25));
    const qreal fraction = fillFraction(m_used, m_total);
    if (fraction > 0) {
        QRectF filled = bar;
        // At the hinted width of 100 the track is 76 wide, so a fraction of 0.25 fills 19 pixels.
        // Right to left, the filled part is moved to the track's right end and grows from there.
        filled.setWidth(bar.width() * fraction);
        if (layoutDirection() == Qt::RightToLeft)
            filled.moveRight(bar.right());
        QPainterPath fill;
        fill.addRoundedRect(filled, 3, 3);
        painter.fillPath(fill, m_color);
    }
}

} // namespace nuvela

#include "moc_staff_home_tiles.cpp"
