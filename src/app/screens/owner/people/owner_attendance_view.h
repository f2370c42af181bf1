#pragma once

// The owner's attendance for today: a bar of two tabs, "ילדים" and
// "עובדים", over two searchable pages with six state buttons per child or
// staff member. A tap shows the new state at once, sends the correction and
// reloads the list. The attendance tab shows it with the default margins,
// the dashboard's attendance card with margins of 8; both show the home's
// one shared state (page, filter, search texts, the mark being sent).

#include "models/child.h"
#include "models/employee.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class DeferredRebuild;
class OnDemandRows;
class OwnerHomeScreen;

class OwnerAttendanceView : public QWidget {
    Q_OBJECT
public:
    OwnerAttendanceView(OwnerHomeScreen *home, int horizontalMargin, int verticalMargin, QWidget *parent = nullptr);

    QPushButton *tabButton(int page) const;
    QLineEdit *childrenSearchField() const { return m_childSearch; }
    QLineEdit *employeesSearchField() const { return m_staffSearch; }
    QStackedWidget *pages() const { return m_pages; }
    // The card of a child or staff member shown now, by id; null when not listed.
    QWidget *childCard(qint64 id) const;
    QWidget *employeeCard(qint64 id) const;

    // Builds the lists again from the holder and the shared state.
    void rebuild();
    // How many times the lists were built (a load should build them once).
    int rebuildCount() const { return m_rebuildCount; }

private:
    QWidget *buildChildrenPage();
    QWidget *buildStaffPage();
    void scheduleRebuild();
    void rebuildChildren();
    void rebuildStaff();
    QWidget *childCardFor(const Child &child, QWidget *parent);
    QWidget *employeeCardFor(const Employee &employee, QWidget *parent);

    QPointer<OwnerHomeScreen> m_home;
    DeferredRebuild *m_rebuilds = nullptr;
    QPushButton *m_tabs[2] = {nullptr, nullptr};
    QStackedWidget *m_pages = nullptr;
    QWidget *m_filterRow = nullptr;
    QPushButton *m_filterChip = nullptr;
    QLineEdit *m_childSearch = nullptr;
    QLineEdit *m_staffSearch = nullptr;
    QVBoxLayout *m_childList = nullptr;
    QVBoxLayout *m_staffList = nullptr;
    OnDemandRows *m_childRows = nullptr;
    OnDemandRows *m_staffRows = nullptr;
    int m_rebuildCount = 0;
};

namespace owner_attendance {

// Sends a child's state for today ("arrived", …), as described above; the
// home going away ends it silently.
QCoro::Task<> updateChildAttendance(QPointer<OwnerHomeScreen> home, Child child, QString status);
// The same for a staff member, with the clock times the state takes.
QCoro::Task<> updateEmployeeAttendance(QPointer<OwnerHomeScreen> home, Employee employee, QString key);

// The six state buttons of a row; `prefix` is "child_" or "employee_".
QWidget *markButtons(OwnerHomeScreen *home, const QString &prefix, qint64 id, const QString &effectiveKey,
                     bool markable, std::function<void(const QString &)> onTap, QWidget *parent);

} // namespace owner_attendance

// The pieces the owner's people tabs share.
namespace owner_people_ui {

QColor tokenColor(const QString &token);
// "rgba(…)" of the colour at `alpha`, for a style sheet.
QString rgba(const QColor &color, double alpha);
// A small grey note at the top of a page.
QLabel *note(const QString &text, QWidget *parent);
// The filled, rounded search field with its icon and clear button.
QLineEdit *searchField(const QString &name, const QString &hint, QWidget *parent);
// The centred text of an empty list, a fifth of the window high.
QWidget *emptyText(const QString &text, QWidget *parent);
// A bar of segments and one checkable segment of it.
QFrame *segmentBar(QWidget *parent);
QPushButton *segmentButton(const QString &text, const QString &name, QWidget *parent);
// A white card of a list and a small chip in a colour on its light tint.
QFrame *card(QWidget *parent);
QLabel *chip(const QString &text, const QColor &color, QWidget *parent);

} // namespace owner_people_ui

} // namespace nuvela
