#include "widgets/frame/drawer_rows.h"

#include "theme/direction.h"
#include "theme/theme.h"
#include "widgets/base/icons/layout_icons.h"
#include "widgets/base/labels/wrapped_label.h"
#include "widgets/frame/drawer_branded_header.h"
#include "widgets/frame/first_screenful.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

DrawerRowButton::DrawerRowButton(const QString &label, const QIcon &icon, const QColor &textColor, QWidget *parent,
                                 const QString &subLine, bool bold)
    : QPushButton(label, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Reached by the keyboard; a click leaves no focus (and so no highlight)
    // behind on a row while the home goes on to another tab.
    setFocusPolicy(Qt::TabFocus);
    setMinimumHeight(44);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setAccessibleName(subLine.isEmpty() ? label : label + u", "_s + subLine);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(AppTheme::Space::l, 6, AppTheme::Space::l, 6);
    row->setSpacing(AppTheme::Space::m);
    if (!icon.isNull()) {
        // The icon's room, as a label of the picture would take it: the
        // picture's size, growing with the row but never below it. A room is
        // no widget, so the layout puts no spacing after it: it is given here.
        m_icon = icon.pixmap(22, 22);
        const QSize iconSize = m_icon.deviceIndependentSize().toSize();
        m_iconRoom = new QSpacerItem(iconSize.width(), iconSize.height(), QSizePolicy::Minimum, QSizePolicy::Minimum);
        row->addItem(m_iconRoom);
        row->addSpacing(row->spacing());
    }
    auto *lines = new QVBoxLayout;
    lines->setSpacing(AppTheme::Space::xxs);
    m_label = new WrappedLabel(label, this);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The application's sheet gives every label the text colour: a row in
    // it needs no sheet of its own to read, match and keep per label.
    if (bold || textColor != QColor::fromRgb(AppTheme::kText))
        AppTheme::setStyle(m_label,
                           u"color: %1;%2"_s.arg(textColor.name(), bold ? u" font-weight: bold;"_s : QString()));
    lines->addWidget(m_label);
    if (!subLine.isEmpty()) {
        auto *sub = new WrappedLabel(subLine, this);
        sub->setObjectName(u"DrawerRowSubLine"_s);
        sub->setProperty("textStyle", u"bodySmall"_s);
        sub->setAttribute(Qt::WA_TransparentForMouseEvents);
        AppTheme::setStyle(sub, u"color: @secondaryText;"_s);
        lines->addWidget(sub);
    }
    row->addLayout(lines, 1);
}

void DrawerRowButton::paintEvent(QPaintEvent *)
{
    // The labels draw the texts; the row itself shows hover and focus, and
    // its icon.
    const bool highlighted = underMouse() || hasFocus() || isDown();
    const bool withIcon = m_iconRoom && !m_icon.isNull();
    if (!highlighted && !withIcon)
        return;
    QPainter painter(this);
    if (highlighted)
        painter.fillRect(rect(), QColor::fromRgb(AppTheme::kDivider));
    if (!withIcon)
        return;
    // Its disabled look mixed from the text label's palette, not the button's.
    drawPictureAsLabel(painter, *this, m_iconRoom->geometry(), m_icon, *m_label);
}

QPushButton *drawerRowButton(const QString &label, const QIcon &icon, const QColor &textColor, QWidget *parent,
                             const QString &subLine, bool bold)
{
    return new DrawerRowButton(label, icon, textColor, parent, subLine, bold);
}

QFrame *drawerDivider(int height, QWidget *parent)
{
    auto *holder = new QFrame(parent);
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
    auto *label = new WrappedLabel(text, parent);
    label->setProperty("textStyle", u"bodySmall"_s);
    label->setContentsMargins(16, 4, 16, 4);
    return label;
}

void placeDrawerFooter(FirstScreenful *rows, QWidget *content)
{
    rows->place([content] {
        auto *hint = drawerCaption(u"לחיצה ארוכה לסידור מחדש"_s, content);
        hint->setAlignment(Qt::AlignCenter);
        return hint;
    });
    rows->place([content] { return new DrawerAppVersionLine(content); });
    rows->end();
}

QVBoxLayout *setUpDrawerList(QWidget *drawer, DrawerLongPress *longPress, const QString &contentName)
{
    setDirection(drawer, Direction::rightToLeft);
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
    scroll->setWidget(content);
    outer->addWidget(scroll);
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
    return std::exchange(m_fired, false);
}

bool DrawerLongPress::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        m_fired = false;
        m_timer->start();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_timer->stop();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nuvela

#include "moc_drawer_rows.cpp"
