#pragma once

// The first page of the staff member's home: greeting, clock card, work
// hours, week strip, today's figures, quick actions, activity and leave.

#include <QWidget>

namespace nuvela {

class EmployeeDashboardTab : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeDashboardTab(QWidget *parent = nullptr);

Q_SIGNALS:
    // Asks the home to show one of its tab pages (0 dashboard, 1 attendance,
    // 2 children, 3 profile).
    void openTabRequested(int index);
};

} // namespace nuvela
