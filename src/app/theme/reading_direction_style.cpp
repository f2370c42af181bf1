#include "theme/reading_direction_style.h"

#include "utils/bidi_text.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QStyleFactory>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The direction of what `painter` draws on: its widget's; for a picture
// (a fading widget, a rendered copy) the painter's own, else the
// application's.
Qt::LayoutDirection directionOf(const QPainter *painter)
{
    const QPaintDevice *device = painter->device();
    if (device && device->devType() == QInternal::Widget)
        return static_cast<const QWidget *>(device)->layoutDirection();
    if (painter->layoutDirection() != Qt::LayoutDirectionAuto)
        return painter->layoutDirection();
    return QGuiApplication::layoutDirection();
}

} // namespace

ReadingDirectionStyle::ReadingDirectionStyle() : QProxyStyle(QStyleFactory::create(u"Fusion"_s))
{
    setObjectName(u"NuvelaStyle"_s);
}

QString ReadingDirectionStyle::shownText(const QString &text, Qt::LayoutDirection direction, int *flags)
{
    if (text.isEmpty() || direction == Qt::LayoutDirectionAuto)
        return text;
    const bool rightToLeft = direction == Qt::RightToLeft;
    if (!(*flags & (Qt::TextForceLeftToRight | Qt::TextForceRightToLeft)))
        *flags |= rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    // A label takes the direction of its text's first letter: a Hebrew text
    // that begins in Latin or digits would read left to right.
    if (rightToLeft && (*flags & Qt::TextForceLeftToRight) && bidi::hasRightToLeftLetters(text))
        *flags = (*flags & ~Qt::TextForceLeftToRight) | Qt::TextForceRightToLeft;
    if (!(*flags & Qt::TextForceRightToLeft))
        return text;
    return bidi::withRunsAsWritten(text);
}

void ReadingDirectionStyle::drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
                                         bool enabled, const QString &text, QPalette::ColorRole textRole) const
{
    const QString shown = painter ? shownText(text, directionOf(painter), &flags) : text;
    QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, shown, textRole);
}

#ifndef QT_NO_DEBUG
void ReadingDirectionStyle::polish(QWidget *widget)
{
    Q_ASSERT_X(!widget->property("textStyle").isValid() || qobject_cast<QLabel *>(widget)
                   || qobject_cast<QCheckBox *>(widget),
               "ReadingDirectionStyle::polish", "a text style on a widget that is neither a label nor a check box");
    QProxyStyle::polish(widget);
}
#endif

} // namespace nuvela

#include "moc_reading_direction_style.cpp"
