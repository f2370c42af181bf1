#pragma once

// What the staff member's attendance history and monthly report sheets
// share: the month row with its two arrows, the figure chips and the
// centred grey line of an empty list.

#include "services/staff/staff_hours_rules.h"

#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace nuvela {
class BottomSheet;
}

namespace nuvela::staff_hours_views {

struct MonthRow {
    QWidget *row = nullptr;
    QToolButton *previous = nullptr; // "חודש קודם"
    QToolButton *next = nullptr; // "חודש הבא"
    QLabel *title = nullptr;
};
MonthRow monthRow(QWidget *parent, std::function<void()> onPrevious, std::function<void()> onNext);

// A frameless vertical scroll area named `scrollName` added to `sheet`'s
// content with all the room left, holding a body named `bodyName`; answers
// the body's column (no margins, small spacing) for the rows.
QVBoxLayout *addScrollBody(BottomSheet *sheet, const QString &scrollName, const QString &bodyName);

// The figures in a row of equal width. `tinted`: each value large and bold
// above its label in the figure's colour on that colour at 10 % (the
// history); otherwise the value in bold accent colour above a small grey
// label (the report).
QWidget *figureRow(const QList<staff_hours::Figure> &figures, bool tinted, QWidget *parent);

QLabel *emptyLine(const QString &text, QWidget *parent);

} // namespace nuvela::staff_hours_views
