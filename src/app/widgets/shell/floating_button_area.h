#pragma once

// Where the window's floating buttons (the emergency button, the assistant
// button) may lie over the page shown. They rest in a band across the
// bottom of what the page leaves free, one in each lower corner, and every
// list leaves the same room under its last row (kListRoom), so that its end
// scrolls clear of them. A page with a bottom strip, a drawer or a floating
// button of its own names what they keep clear of: the strip's height, a
// drawer docked at a side, its own button, or a slide-in drawer that is open
// (the buttons hide then). Pages inside pages (a home's tab) add what they
// name to what their home names. A page that names nothing has the buttons
// in its lower corners.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

namespace nuvela {

class FloatingButtonArea : public QObject {
    Q_OBJECT
public:
    // Pixels, counted inwards from the page's edges.
    struct Clearance {
        int start = 0; // the start side (the right in right-to-left)
        int end = 0;
        int bottom = 0;
        bool hidden = false;
        // More room above one lower corner only: the page's own floating
        // button stands there.
        int bottomLeft = 0;
        int bottomRight = 0;
    };
    using Source = std::function<Clearance()>;

    // The height of the band the buttons rest in, and so what lists leave
    // free under their last row: it scrolls clear of the buttons.
    static constexpr int kListRoom = 88;

    static FloatingButtonArea &instance();

    // `page` names its clearance through `source`, asked at every layout of
    // the buttons, for as long as the page lives.
    void follow(QWidget *page, Source source);
    // `page` keeps the button of the same lower corner above `ownButton` (a
    // floating button of its own at its lower edge) while that shows.
    void keepAbove(QWidget *page, QWidget *ownButton);
    // The clearance of a followed page changed (a drawer opened, the window
    // was resized); the buttons are laid out again.
    void notifyChanged() { Q_EMIT changed(); }

    struct Found {
        QWidget *page = nullptr;
        Clearance clearance;
    };
    // The first followed page that is `shown` or lies inside it and is
    // visible; none when there is none.
    std::optional<Found> within(const QWidget *shown) const;

    struct Room {
        QRect free; // in the coordinates of the widget asked for
        // `free` with the room above each lower corner taken off too, for
        // the button that rests in that corner.
        QRect left;
        QRect right;
        bool hidden = false;
    };
    // What `shown` leaves to the buttons, in `in`'s coordinates: its
    // rectangle less what every visible followed page in it keeps clear;
    // hidden when any of them asks.
    Room roomOver(const QWidget *shown, const QWidget *in) const;

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Followed {
        QPointer<QWidget> page;
        Source source;
    };
    QList<Followed> m_followed;
};

} // namespace nuvela
