#pragma once

// One row of a choice sheet: a leading icon, a title with an optional small
// subtitle under it and an optional trailing text; the whole row is the
// button. A row without a tap action is drawn the same but cannot be
// pressed.

#include <QColor>
#include <QIcon>
#include <QPushButton>

class QLabel;

namespace nuvela {

class SheetListRow : public QPushButton {
    Q_OBJECT
public:
    struct Options {
        QIcon icon;
        QString title;
        QString subtitle; // empty: no subtitle line
        QString trailing; // empty: nothing at the end
        QColor titleColor; // invalid: the text colour
        bool boldTitle = false;
        QColor trailingColor;
    };

    explicit SheetListRow(Options options, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    QString trailing() const;
    bool hasSubtitle() const;

private:
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_trailing = nullptr;
};

} // namespace nuvela
