/*
 * Keeps a list of pages with a callback for each that tells how much of its edges must stay clear,
 * and turns these into rectangles on request. No clearance is stored: roomOver() and within() call
 * the sources afresh, and changed() only tells listeners to ask again.
 */
#include "widgets/shell/floating_button_area.h"

#include <QEvent>

#include <algorithm>

namespace nuvela {

FloatingButtonArea &FloatingButtonArea::instance()
{
    static FloatingButtonArea area;
    return area;
}

void FloatingButtonArea::follow(QWidget *page, Source source)
{
    if (!page || !source)
        return;
    // Entries of destroyed pages are dropped here, at the next registration; until then the
    // readers skip them. A page may have several entries, one for each follow() or kept button.
    m_followed.removeIf([](const Followed &f) { return !f.page; });
    m_followed.append({page, std::move(source)});
    // Queued, so listeners lay out after the page's destructor has finished.
    connect(
        page, &QObject::destroyed, this, [this] { Q_EMIT changed(); }, Qt::QueuedConnection);
    Q_EMIT changed();
}

void FloatingButtonArea::keepAbove(QWidget *page, QWidget *ownButton)
{
    // Once for a button, however often its page places it.
    if (!page || !ownButton || ownButton->property("floatingButtonsKeepAbove").toBool())
        return;
    ownButton->setProperty("floatingButtonsKeepAbove", true);
    const QPointer<QWidget> button(ownButton);
    // The source holds `page` as a plain pointer, which works because the readers check the
    // entry's guarded page before calling it.
    follow(page, [page, button] {
        Clearance clearance;
        if (!button || !button->isVisible())
            return clearance;
        // In a page 600 high, a button whose top is at 520 claims 80 pixels above its corner; a
        // button below the page claims 0.
        const QRect at(page->mapFromGlobal(button->mapToGlobal(QPoint(0, 0))), button->size());
        const int above = std::max(0, page->height() - at.top());
        (at.center().x() < page->width() / 2 ? clearance.bottomLeft : clearance.bottomRight) = above;
        return clearance;
    });
    // The button moves with the page's size and comes and goes.
    ownButton->installEventFilter(this);
}

bool FloatingButtonArea::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        notifyChanged();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

FloatingButtonArea::Room FloatingButtonArea::roomOver(const QWidget *shown, const QWidget *in) const
{
    Room room;
    if (!shown || !in)
        return room;
    const auto rectIn = [in](const QWidget *w) {
        return QRect(in->mapFromGlobal(w->mapToGlobal(QPoint(0, 0))), w->size());
    };
    room.free = rectIn(shown);
    int leftBottom = room.free.bottom();
    int rightBottom = room.free.bottom();
    for (const Followed &f : m_followed) {
        QWidget *page = f.page;
        if (!page || !page->isVisible() || (page != shown && !shown->isAncestorOf(page)))
            continue;
        const Clearance c = f.source();
        const bool rtl = page->layoutDirection() == Qt::RightToLeft;
        const QRect rect = rectIn(page);
        // Start and end swap sides with the direction: a start of 240 comes off the right edge in
        // a right-to-left page, off the left otherwise.
        room.free &= rect.adjusted(rtl ? c.end : c.start, 0, -(rtl ? c.start : c.end), -c.bottom);
        // The corners are tracked apart and not added to `bottom`: a page with its bottom at 599,
        // `bottom` 56 and `bottomLeft` 80 gives free 543, left 519 and right 543.
        leftBottom = std::min(leftBottom, rect.bottom() - c.bottomLeft);
        rightBottom = std::min(rightBottom, rect.bottom() - c.bottomRight);
        room.hidden = room.hidden || c.hidden;
    }
    room.left = room.free;
    room.left.setBottom(std::min(room.free.bottom(), leftBottom));
    room.right = room.free;
    room.right.setBottom(std::min(room.free.bottom(), rightBottom));
    return room;
}

std::optional<FloatingButtonArea::Found> FloatingButtonArea::within(const QWidget *shown) const
{
    if (!shown)
        return std::nullopt;
    // Registration order decides, and the clearances of further matching pages are not merged in.
    for (const Followed &f : m_followed) {
        QWidget *page = f.page;
        if (!page || !page->isVisible() || (page != shown && !shown->isAncestorOf(page)))
            continue;
        return Found{page, f.source()};
    }
    return std::nullopt;
}

} // namespace nuvela
