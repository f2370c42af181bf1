#pragma once

// The rows of a scrolling column, made as they are placed until they fill
// the window's height, and the rest once the person reaches them: the
// column scrolls, its scroll area grows taller, the focus moves into it, or
// someone asks for the rows (a screen reader that is on asks at once). What
// lies below the first screenful costs nothing before the first useful
// paint, nor on a visit that never goes below it. The rows made later go
// below those made at once, above the column's closing stretch, so nothing
// on screen moves; and as the first rows overflow the visible height, the
// scroll bar is there from the start.

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QVBoxLayout;
class QWidget;

namespace nuvela {

class FirstScreenful final : public QObject {
public:
    using Make = std::function<QWidget *()>;
    using Placed = std::function<void(QWidget *)>;

    // `column` lays out the column's widget; no more of it than the
    // window's height is ever on screen.
    explicit FirstScreenful(QVBoxLayout *column, QObject *parent = nullptr);

    // Starts placing rows from the top: the rows of an earlier start that
    // still wait are dropped. `defer` false makes every row at once.
    // `above`: the height that what lies above the column on screen takes.
    void begin(bool defer, int above = 0);
    // Makes the row now, or once it is reached when the rows made so far
    // fill the visible height; `placed` then runs with it.
    void place(Make make, Placed placed = {});
    // Closes the column with its stretch, after the rows placed so far.
    void end();
    // Makes the rows that still wait, now.
    void finish();
    // Makes them once the person reaches them: the column (in the scroll
    // area it is shown in) scrolls, is wheeled over or has its scroll bar
    // pressed, the scroll area grows taller, or the focus moves into it.
    // At once when a screen reader is on, or when the column does not
    // scroll.
    void finishWhenReached();
    // The same, from the turn after `widget`'s next paint on: until then,
    // nothing it does makes them.
    void finishWhenReachedAfterPaintOf(QWidget *widget);
    bool hasWaitingRows() const { return !m_waiting.empty(); }
    // The height that the first `end` rows of `column` ask for, with its
    // top margin and spacing (the rows hidden by hand take none): what
    // stands above a column placed below them.
    static int heightOfRows(const QVBoxLayout *column, int end);
    // What stands above `place` in its window (the quick-search bar above
    // the screens) when `place` is on screen: room that a column made in it
    // does not have.
    static int heightAbove(const QWidget *place);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Waiting {
        Make make;
        Placed placed;
    };
    void add(QWidget *row, const Placed &placed, int at);
    void stopWatching();

    QVBoxLayout *m_column;
    QWidget *m_owner;
    QPointer<QWidget> m_paintedFirst;
    // The scroll area watched for the person reaching the rows (held as
    // widgets: they may be on their way out when a signal comes).
    QPointer<QWidget> m_area;
    QPointer<QWidget> m_viewport;
    QPointer<QWidget> m_bar;
    int m_watchedHeight = 0;
    QMetaObject::Connection m_scrolled;
    QMetaObject::Connection m_focused;
    std::vector<Waiting> m_waiting;
    int m_filled = 0;
    bool m_defer = false;
    bool m_full = false;
    bool m_ended = false;
    bool m_finishQueued = false;
};

} // namespace nuvela
