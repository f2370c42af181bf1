#pragma once

// The month grid of the calendar screens: Sunday first, 2020 to 2030, a
// centred Hebrew title ("אפריל 2026") between the previous and next arrows,
// today on a light accent circle, the selected day on a full one, and under
// a day up to three 6-pixel dots in the colours its items give. The wheel
// scrolls the page the grid lies on; the header's arrows turn the month.
// When the month turns, the selected day moves into it (the same day of the
// month, or the month's last), so the list of the selected day always
// belongs to the month shown: a screen reads selectedDate() in its handler
// of currentPageChanged.

#include <QCalendarWidget>
#include <QColor>
#include <QList>

#include <functional>

class QLabel;
class QToolButton;

namespace nuvela {

class CalendarMonthView : public QCalendarWidget {
    Q_OBJECT
public:
    // The dot colours of a day, in the order of its items (the first three are drawn).
    using DotSource = std::function<QList<QColor>(const QDate &day)>;

    explicit CalendarMonthView(QWidget *parent = nullptr);

    void setDotSource(DotSource source);
    // Draws the shown month again (after its items changed).
    void refreshDots();
    // The first day of the shown month.
    QDate shownMonth() const;
    // The colours drawn under a day, at most three.
    QList<QColor> dotsOf(const QDate &day) const;

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;

private:
    void keepSelectionInShownMonth();

    DotSource m_dots;
};

// The title row over a month view: previous and next arrows (which turn
// the view's page) and the month's Hebrew name and year in the middle.
class CalendarMonthHeader : public QWidget {
    Q_OBJECT
public:
    explicit CalendarMonthHeader(CalendarMonthView *view, QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }

private:
    void refresh();

    CalendarMonthView *m_view = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
};

} // namespace nuvela
