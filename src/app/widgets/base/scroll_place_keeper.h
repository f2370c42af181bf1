#pragma once

// Scroll areas keep their place when the widget that holds the focus inside
// them goes away.
//
// A list that is built again after a mark or a save hides the rows it
// drops, and a button is turned off while its save runs. When the widget
// that has the focus is hidden or turned off, Qt hands the focus to the next
// widget of the focus chain, and a scroll area scrolls to show that one: the
// list jumps to a row nobody chose (the next card, the last one, the first
// of a list built later). The keeper watches the whole application and holds
// every scroll area around such a widget where it was while the focus moves
// on; the focus moved by the keyboard (Tab, Shift+Tab) still brings the
// newly focused widget into view.
//
// A list built again also keeps its height (keepHeightWhileRebuilt), so the
// scroll area is not cut back to the top while the new rows wait to show.
//
// It is installed once with the application (at the construction of
// QCoreApplication), for the program and for every test alike.

#include <QObject>

class QCoreApplication;
class QWidget;

namespace nuvela {

class ScrollPlaceKeeper final : public QObject {
public:
    // Watches `app`; a second call does nothing.
    static void install(QCoreApplication *app);

    // `column` (a list inside a scroll area) is emptied to be filled again
    // at once: it keeps its height until the new rows have shown. Qt shows
    // a row added to a shown list only at a later turn, and a layout made in
    // between, of a list with no rows showing, cuts the scroll area short
    // and sends it back to its top.
    static void keepHeightWhileRebuilt(QWidget *column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    // Holds the scroll areas that contain `leaving` until the focus has moved.
    static void holdAround(const QWidget *leaving);
};

} // namespace nuvela
