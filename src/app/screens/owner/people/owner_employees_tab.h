#pragma once

// The owner home's "צוות" tab: the staff list with a filter by employment
// status and its counts, a live search, an add button and one card per
// staff member with its actions; a second segment holds the staff journal.
// Works on the staff list the owner's data holder last loaded.

#include "models/employee.h"
#include "screens/owner/people/owner_people_tab.h"

class QPushButton;

namespace nuvela {

class OwnerEmployeesTab : public OwnerPeopleTab {
    Q_OBJECT
public:
    explicit OwnerEmployeesTab(OwnerHomeScreen *home, QWidget *parent = nullptr);

    // The chip of an employment status key ("active", …, "all").
    QPushButton *chip(const QString &key) const;

    // Runs a card menu's action ("edit", "view", "documents", "attendance",
    // "delete"); any other value does nothing.
    QCoro::Task<> handleEmployeeAction(QString action, Employee employee);

protected:
    void rebuild() override;
    void setSegment(int segment) override;
    void setSearch(const QString &text) override;
    QCoro::Task<> reload() override;

private:
    QWidget *cardFor(const Employee &employee, QWidget *parent);

    QList<QPushButton *> m_chips;
};

} // namespace nuvela
