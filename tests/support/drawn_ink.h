#pragma once

// What a widget draws, seen on white paper: how many of its pixels inside
// its edge (6 px in, past a border and its rounded corners) are dark enough
// to be text (a disabled grey counts), and the colour near the middle of its
// left edge (its background).

#include <QColor>
#include <QImage>
#include <QWidget>

#include <algorithm>

namespace nuvela::test {

inline QImage drawnOnWhite(QWidget *widget)
{
    QImage drawn(widget->size(), QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    widget->render(&drawn);
    return drawn;
}

inline int inkPixels(QWidget *widget)
{
    const QImage drawn = drawnOnWhite(widget);
    int count = 0;
    for (int y = 6; y < drawn.height() - 6; ++y) {
        for (int x = 6; x < drawn.width() - 6; ++x) {
            if (qGray(drawn.pixel(x, y)) < 200)
                ++count;
        }
    }
    return count;
}

inline QColor backgroundOf(QWidget *widget)
{
    const QImage drawn = drawnOnWhite(widget);
    return drawn.pixelColor(std::min(6, drawn.width() - 1), drawn.height() / 2);
}

} // namespace nuvela::test
