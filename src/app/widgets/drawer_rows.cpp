/*
 * Supplies the parts of a side drawer: a scrolling column, rows that paint themselves, dividers,
 * captions and a long-press detector. setUpDrawerList() builds the column, has the detector watch
 * its background and returns the layout for the caller to fill. The detector works as an event
 * filter: a left press starts a timer, a release stops it, and a timeout sets a flag that
 * consumeLongPress() reads and clears.
 */
#include "widgets/drawer_rows.h"

#include "theme/theme.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

DrawerRowButton::DrawerRowButton(const QString &label, const QIcon &icon, const QColor &textColor, QWidget *parent)
    : QPushButton(icon, label, parent),
      m_textColor(textColor)
{
    setIconSize(QSize(22, 22));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    // Ignored lets the row become narrower than its label, so a long name does not widen the
    // drawer; paintEvent() shortens the text to the width left.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAccessibleName(label);
    // The font and the room of the row; the row paints itself.
    AppTheme::setStyle(
        this, u"QPushButton { font-weight: normal; padding: 6px 16px; border: none; background: transparent; }"_s);
}

void DrawerRowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (underMouse() || hasFocus() || isDown())
        painter.fillRect(rect(), QColor::fromRgb(AppTheme::kDivider));
    constexpr int kPadding = 16;
    constexpr int kGap = 12;
    const Qt::LayoutDirection direction = layoutDirection();
    const QSize side = iconSize();
    // Laid out from the start side, then mirrored for the direction.
    const QRect iconBox(kPadding, (height() - side.height()) / 2, side.width(), side.height());
    // The text starts at 16 + 22 + 12 = 50. In a row 280 wide its box is 280 - 50 - 16 = 214 wide;
    // mirrored for right to left, that box begins at 16 and the icon at 242.
    const int textStart = kPadding + side.width() + kGap;
    const QRect textBox(textStart, 0, std::max(0, width() - textStart - kPadding), height());
    icon().paint(&painter, QStyle::visualRect(direction, rect(), iconBox));
    QStringList lines;
    // Each line is shortened by itself, so a long first line does not swallow the second.
    for (const QString &line : text().split(u'\n'))
        lines.append(fontMetrics().elidedText(line, Qt::ElideRight, textBox.width()));
    painter.setPen(m_textColor);
    painter.setFont(font());
    painter.drawText(QStyle::visualRect(direction, rect(), textBox),
                     int(QStyle::visualAlignment(direction, Qt::AlignLeading | Qt::AlignVCenter)), lines.join(u'\n'));
}

QPushButton *drawerRowButton(const QString &label, const QIcon &icon, const QColor &textColor, QWidget *parent)
{
    return new DrawerRowButton(label, icon, textColor, parent);
}

QFrame *drawerDivider(int height, QWidget *parent)
{
    auto *holder = new QFrame(parent);
    // The height is that of the whole strip, the room around the line included.
    holder->setFixedHeight(height);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(16, 0, 16, 0);
    auto *line = new QFrame(holder);
    line->setFrameShape(QFrame::HLine);
    AppTheme::setStyle(line, u"color: @border;"_s);
    layout->addWidget(line);
    return holder;
}

QLabel *drawerCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("textStyle", u"bodySmall"_s);
    label->setContentsMargins(16, 4, 16, 4);
    label->setWordWrap(true);
    return label;
}

QVBoxLayout *setUpDrawerList(QWidget *drawer, DrawerLongPress *longPress, const QString &contentName)
{
    drawer->setLayoutDirection(Qt::RightToLeft);
    drawer->setAutoFillBackground(true);
    QPalette palette = drawer->palette();
    palette.setColor(QPalette::Window, Qt::white);
    drawer->setPalette(palette);
    auto *outer = new QVBoxLayout(drawer);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(drawer);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(contentName);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 12);
    list->setSpacing(0);
    // The scroll area takes ownership of the content, which was made without a parent. Its layout
    // is already in place, as QScrollArea expects.
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // Both are watched because a short list may leave part of the viewport uncovered. A press the
    // content ignores travels on to the viewport and merely restarts the timer.
    longPress->watch(content);
    longPress->watch(scroll->viewport());
    return list;
}

DrawerLongPress::DrawerLongPress(int ms, QObject *parent) : QObject(parent)
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(ms);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_fired = true;
        Q_EMIT longPressed();
    });
}

void DrawerLongPress::watch(QWidget *widget)
{
    widget->installEventFilter(this);
}

bool DrawerLongPress::consumeLongPress()
{
    // Reading clears the flag: after one long press the first call gives true and the next false.
    return std::exchange(m_fired, false);
}

bool DrawerLongPress::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // A new press forgets a long press nobody consumed, so it cannot be taken for part of this
        // one.
        m_fired = false;
        m_timer->start();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_timer->stop();
    }
    // The event is only observed and goes on to the widget, so an ordinary click still works.
    return QObject::eventFilter(watched, event);
}

} // namespace nuvela

#include "moc_drawer_rows.cpp"
