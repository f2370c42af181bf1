#pragma once

// The owner home's "צוות" tab: the staff list with a filter by employment
// status and its counts, a live search, an add button and one card per
// staff member with its actions; a second segment holds the staff journal.
// Works on the staff list the owner's data holder last loaded.

#include "models/employee.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class OwnerHomeScreen;

class OwnerEmployeesTab : public QWidget {
    Q_OBJECT
public:
    explicit OwnerEmployeesTab(OwnerHomeScreen *home, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QPushButton *segmentButton(int segment) const;
    // The chip of an employment status key ("active", …, "all").
    QPushButton *chip(const QString &key) const;
    QPushButton *addButton() const { return m_add; }
    QList<QWidget *> cards() const;

    // Runs a card menu's action ("edit", "view", "documents", "attendance",
    // "delete"); any other value does nothing.
    QCoro::Task<> handleEmployeeAction(QString action, Employee employee);

private:
    void scheduleRebuild();
    void rebuild();
    QWidget *cardFor(const Employee &employee, QWidget *parent);
    QCoro::Task<> openAndReload(QString screen, QString title, QVariant arguments);

    QPointer<OwnerHomeScreen> m_home;
    bool m_rebuildPending = false;
    QStackedWidget *m_body = nullptr;
    QStackedWidget *m_segments = nullptr;
    QPushButton *m_segmentButtons[2] = {nullptr, nullptr};
    QList<QPushButton *> m_chips;
    QLineEdit *m_search = nullptr;
    QPushButton *m_add = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
