#pragma once

// A text of at most a few lines that ends in an ellipsis when it does not
// fit: names on cards, notes in small boxes. Style it like a QLabel (colour
// and font through the style sheet or the palette).

#include "widgets/base/labels/last_widths.h"

#include <QFont>
#include <QFrame>
#include <QStringList>

namespace nuvela {

// The lines `text` takes at `width` in `font`, as one paragraph (line breaks
// read as blanks), at most `maxLines`; the last line takes the rest, cut
// with an ellipsis.
QStringList elidedLines(const QString &text, const QFont &font, int width, int maxLines);

class ElidedLabel : public QFrame {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text, int maxLines = 1, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setAlignment(Qt::Alignment alignment);
    // What is drawn at `width`, one entry per line (the last one elided).
    QStringList linesFor(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Layouts ask for the same few widths again and again: the lines of
    // the last widths asked for, kept until the text or the font changes.
    void forgetLines();

    QString m_text;
    int m_maxLines;
    Qt::Alignment m_alignment = Qt::AlignLeading | Qt::AlignTop;
    mutable LastWidths<QStringList> m_lines;
    mutable int m_textAdvance = -1;
};

} // namespace nuvela
