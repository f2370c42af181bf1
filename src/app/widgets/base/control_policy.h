#pragma once

// How the program's controls behave, whichever screen made them: the rules
// Qt leaves to each widget, kept in one filter over the whole application
// that the root installs before it makes its first widget.
//
// - The wheel. Over a drop-down, a number, date or time field, a slider or
//   a calendar that does not hold the focus, the wheel scrolls the page
//   around the control and leaves its value alone; a click or the keyboard
//   gives such a control the focus, and only then does the wheel change it.
//   A month grid marked with setWheelScrollsPage never turns its month by
//   the wheel: its arrows do.
// - Right to left. A multi-line field open for typing writes in its own direction,
//   from the right edge in a right-to-left window, whatever its first
//   letter; a label keeps to its widget's leading edge, not its text's (a
//   phone number or a Latin word in a right-to-left card stays at the
//   right). Both follow a later change of direction.
// - A one-line field that the program fills shows its text's beginning, not
//   its end (an e-mail address shows its name, not "@nuvela.example").
// - A switch (a check box with the theme's "switch" look) has its knob on
//   the side its direction reads as on.
// - A calendar draws the days it refuses (before its first or after its
//   last day) in light grey.
// - A pop-up list or menu stays within the window that opened it.

#include <QObject>

class QApplication;
class QWidget;

namespace nuvela {

class ControlPolicy : public QObject {
    Q_OBJECT
public:
    // Installs the one filter on `app`; a second call does nothing.
    static void install(QApplication *app);
    static bool isInstalled();

    // The wheel over `control` always scrolls the page, focused or not.
    static void setWheelScrollsPage(QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace nuvela
