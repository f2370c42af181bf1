#pragma once

// One staff member's work-log month for the owner: a card per day with the
// clock-in and clock-out times and the hours, the month's summary at the
// bottom, the months before and after, and a sheet that corrects a day's
// times.

#include "models/employee.h"
#include "widgets/frame/bottom_sheet.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace nuvela {

class OwnerProvider;

// "עריכת יום …": the day's two times; "שמור" answers them as `clock_in`
// and `clock_out` of a map.
class WorkDayCorrectionSheet : public BottomSheet {
    Q_OBJECT
public:
    WorkDayCorrectionSheet(const QString &day, const QString &clockIn, const QString &clockOut,
                           QWidget *parent = nullptr);
    QLineEdit *clockInField() const { return m_in; }
    QLineEdit *clockOutField() const { return m_out; }
    QPushButton *saveButton() const { return m_save; }

private:
    QLineEdit *m_in = nullptr;
    QLineEdit *m_out = nullptr;
    QPushButton *m_save = nullptr;
};

class EmployeeAttendanceScreen : public QWidget {
    Q_OBJECT
public:
    EmployeeAttendanceScreen(Employee employee, OwnerProvider *owner, QWidget *parent = nullptr);

    QDate shownMonth() const { return m_shownMonth; }
    const QList<QJsonObject> &entries() const { return m_entries; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString> &errorText() const { return m_error; }

    QCoro::Task<> loadMonth();
    void shiftMonth(int delta);
    QCoro::Task<> editEntry(QJsonObject entry);
    // The correction of one day as the sheet gives it.
    QCoro::Task<> saveCorrection(QString day, QString clockIn, QString clockOut);

Q_SIGNALS:
    void loadEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    QString employeeName() const;

    Employee m_employee;
    QPointer<OwnerProvider> m_owner;
    QDate m_shownMonth;
    QList<QJsonObject> m_entries;
    bool m_busy = false;
    std::optional<QString> m_error;
    bool m_started = false;
    QLabel *m_month = nullptr;
    QLabel *m_range = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_errorLabel = nullptr;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_days = nullptr;
    QLabel *m_hours = nullptr;
    QLabel *m_average = nullptr;
};

} // namespace nuvela
