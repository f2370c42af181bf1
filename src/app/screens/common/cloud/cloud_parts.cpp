/*
 * Paints and styles the small shared widgets of the cloud screens. Both badges start from the same
 * rounded tile, painted at double density, draw a glyph or a letter over it and hand the finished
 * pixmap to a label of fixed size. The chip and the note are styled frames that hold an icon and a
 * text in a row. The connect button carries its spinner in a layout of its own, so going busy
 * swaps the word for the ring without changing the button's width.
 */
#include "screens/common/cloud/cloud_parts.h"

#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/progress_ring.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// Paints in logical pixels on a pixmap twice as dense: a side of 40 gives 80 by 80 real pixels
// with corners of radius 10. Fewer than two gradient colours fall back to the accent; with more
// than two, the first and the last count.
QPixmap roundedTile(int side, quint32 accent, const QList<quint32> &gradient)
{
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(side, side) * ratio);
    // Set before the painter opens, so that the drawing below can use plain `side` units.
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, which would show outside the rounded corners.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (gradient.size() >= 2) {
        QLinearGradient fill(0, 0, side, side);
        fill.setColorAt(0, QColor::fromRgba(gradient.first()));
        fill.setColorAt(1, QColor::fromRgba(gradient.last()));
        painter.setBrush(fill);
    } else {
        painter.setBrush(QColor::fromRgba(accent));
    }
    painter.drawRoundedRect(QRectF(0, 0, side, side), side / 4.0, side / 4.0);
    return pixmap;
}

} // namespace

namespace cloud_parts {

QLabel *providerBadge(const QString &icon, quint32 accent, int side, QWidget *parent)
{
    QPixmap pixmap = roundedTile(side, accent, {});
    QPainter painter(&pixmap);
    // Whole-number sizes: a side of 40 gives a glyph of 24 with an inset of 8, and a side of 32
    // gives 19 with an inset of 6.
    const int glyph = side * 3 / 5;
    const int inset = (side - glyph) / 2;
    // The icon is asked for at twice the glyph size to match the tile's density; at single size it
    // would be scaled up and look soft.
    painter.drawPixmap(QRect(inset, inset, glyph, glyph), appIcon(icon, Qt::white).pixmap(QSize(glyph, glyph) * 2));
    // Painting ends before the label takes its copy of the pixmap.
    painter.end();
    auto *label = new QLabel(parent);
    label->setObjectName(u"CloudProviderBadge"_s);
    label->setPixmap(pixmap);
    label->setFixedSize(side, side);
    return label;
}

QLabel *letterBadge(const QString &letter, quint32 accent, const QList<quint32> &gradient, int side, QWidget *parent)
{
    QPixmap pixmap = roundedTile(side, accent, gradient);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(side / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, letter);
    painter.end();
    auto *label = new QLabel(parent);
    label->setObjectName(u"IntegrationLetter"_s);
    label->setPixmap(pixmap);
    label->setFixedSize(side, side);
    // The letter is only pixels in the pixmap, so a screen reader needs it as a name.
    label->setAccessibleName(letter);
    return label;
}

QFrame *connectedChip(QWidget *parent)
{
    auto *chip = new QFrame(parent);
    chip->setObjectName(u"CloudConnectedChip"_s);
    chip->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(chip, u"#CloudConnectedChip { background: @successTint; border-radius: 14px; }"_s);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(4);
    auto *check = new QLabel(chip);
    check->setPixmap(appIcon(u"check"_s, QColor::fromRgb(AppTheme::kSuccessDark)).pixmap(16, 16));
    row->addWidget(check);
    auto *text = new QLabel(u"מחובר"_s, chip);
    text->setObjectName(u"CloudConnectedChipText"_s);
    AppTheme::setStyle(text, u"color: @successDark; font-weight: 600; font-size: @fs(13); background: transparent;"_s);
    row->addWidget(text);
    return chip;
}

QFrame *infoBox(const QString &text, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(u"CloudInfoNote"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    AppTheme::setStyle(box, u"#CloudInfoNote { background: @mainTint; border-radius: 12px; }"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto *icon = new QLabel(box);
    icon->setPixmap(appIcon(u"info"_s, QColor::fromRgb(AppTheme::kMainDeep)).pixmap(20, 20));
    row->addWidget(icon, 0, Qt::AlignTop);
    // The first strong letter decides a text's direction, so one that starts with a Latin word
    // gets a right-to-left mark in front and its lines keep to the right.
    auto *label = new QLabel(text.isRightToLeft() ? text : QString(QChar(0x200F) + text), box);
    label->setObjectName(u"CloudInfoNoteText"_s);
    label->setWordWrap(true);
    label->setProperty("textStyle", u"bodySmall"_s);
    row->addWidget(label, 1);
    return box;
}

} // namespace cloud_parts

CloudConnectButton::CloudConnectButton(quint32 accent, QWidget *parent) : QPushButton(u"חבר"_s, parent)
{
    setObjectName(u"CloudConnectButton"_s);
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(72);
    const QString colour = QColor::fromRgba(accent).name();
    // The disabled rule keeps the background and makes the word transparent, which leaves room for
    // the ring in the same place. Both %1 marks take the one colour.
    AppTheme::setStyle(this,
                       u"QPushButton { background: %1; color: white; border: none; border-radius: 16px;"
                       u" padding: 6px 18px; font-weight: 600; }"
                       u" QPushButton:disabled { background: %1; color: transparent; }"_s.arg(colour));
    m_ring = new ProgressRing(16, 2, this);
    m_ring->setColor(Qt::white);
    m_ring->setAccessibleName(u"מתחבר לענן"_s);
    m_ring->hide();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_ring, 0, Qt::AlignCenter);
}

// Disabling does two jobs: it blocks a second click and switches on the style rule that hides the
// word under the ring.
void CloudConnectButton::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    m_ring->setVisible(busy);
}

} // namespace nuvela

#include "moc_cloud_parts.cpp"
