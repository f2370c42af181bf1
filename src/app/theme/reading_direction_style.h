#pragma once

// The application's style: Fusion, with every plain text a control draws
// (labels, buttons, boxes, tabs) laid out in its widget's reading direction.
// Qt lays such a text out in the application's direction (or its first
// letter's, or, inside a fading or a rendered picture, whatever it finds),
// not the widget's. Here a right-to-left widget's text that holds Hebrew
// reads right to left even when it begins with Latin letters or digits
// ("PIN שגוי", "Firebase — התראות"), the times, dates and ranges of them
// inside it read as written ("07:00–16:30", "2026-12-17 19:35:20") instead
// of last value first, and a left-to-right widget's text (a field of
// digits) reads left to right.

#include <QProxyStyle>

namespace nuvela {

class ReadingDirectionStyle : public QProxyStyle {
    Q_OBJECT
public:
    ReadingDirectionStyle();

    // `text` and its drawing `flags` as laid out for a widget of
    // `direction`: the paragraph's direction added to the flags, and the
    // text with its runs of numbers kept whole.
    static QString shownText(const QString &text, Qt::LayoutDirection direction, int *flags);

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

#ifndef QT_NO_DEBUG
    // A debug build checks that a widget given a text style ("textStyle")
    // is of a kind the application's sheet styles by one: a label or a
    // check box.
    using QProxyStyle::polish;
    void polish(QWidget *widget) override;
#endif
};

} // namespace nuvela
