#pragma once

// The dashboard's week strip: the seven days of the current week, Sunday to
// Saturday, coloured by planned slot and reported attendance; a tap on a
// day opens its sheet with the planned slot and what was recorded.

#include <QDate>
#include <QFrame>
#include <QList>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace nuvela {

class EmployeeClockState;

class EmployeeWeekStrip : public QFrame {
    Q_OBJECT
public:
    explicit EmployeeWeekStrip(const EmployeeClockState *state, QWidget *parent = nullptr);

    // Draws the week of today from the state's current fields.
    void refresh();
    // The day boxes, Sunday first.
    const QList<QPushButton *> &dayBoxes() const { return m_boxes; }
    QDate sunday() const { return m_sunday; }
    // Opens the sheet of the day (0 Sunday … 6 Saturday) of the shown week.
    void openDay(int dow);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int cellWidth() const;
    void makeDays(const QDate &sunday);

    const EmployeeClockState *m_state;
    QScrollArea *m_scroll = nullptr;
    QHBoxLayout *m_row = nullptr;
    QWidget *m_rowHost = nullptr;
    QList<QWidget *> m_cells;
    QList<QPushButton *> m_boxes;
    QList<QLabel *> m_snippets;
    QDate m_sunday;
};

} // namespace nuvela
