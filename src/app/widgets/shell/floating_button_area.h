#pragma once

// Where the window's floating buttons (the emergency button, the assistant
// button) may lie over the page shown. A page with a bottom strip or a
// drawer names what they keep clear of: the strip's height, a drawer docked
// at a side, or a slide-in drawer that is open (the buttons hide then). A
// page that names nothing keeps the buttons in their usual corners.

#include <QObject>
#include <QPointer>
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
    };
    using Source = std::function<Clearance()>;

    // What lists leave free under their last row, so it scrolls clear of a
    // floating button in the lower corners.
    static constexpr int kListRoom = 88;

    static FloatingButtonArea &instance();

    // `page` names its clearance through `source`, asked at every layout of
    // the buttons, for as long as the page lives.
    void follow(QWidget *page, Source source);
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

Q_SIGNALS:
    void changed();

private:
    struct Followed {
        QPointer<QWidget> page;
        Source source;
    };
    QList<Followed> m_followed;
};

} // namespace nuvela
