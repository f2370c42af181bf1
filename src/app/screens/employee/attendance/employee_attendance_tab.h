#pragma once

// The attendance tab of the staff home: the children of one class, each
// with its status on the chosen day (today or one of the last 30 days) and
// the six marks: arrival, departure, late, vacation, not coming, sick.
// Each mark goes to the backend at once; a refusal for a location reason
// opens the location recovery sheet; every saved mark raises the
// attendance-marked tick.

#include "models/child.h"
#include "models/daycare_class.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace nuvela {

class AuthProvider;

class EmployeeAttendanceTab : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeAttendanceTab(QWidget *parent = nullptr);
    // With the session holder given (by default the root's).
    EmployeeAttendanceTab(AuthProvider *auth, QWidget *parent);
    ~EmployeeAttendanceTab() override;

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<Child> &children() const { return m_children; }
    const QList<DaycareClass> &classes() const { return m_classes; }
    std::optional<qint64> selectedClass() const { return m_selectedClass; }
    QDate selectedDate() const { return m_selectedDate.date(); }
    // The shown status of a child ("unmarked" without a row).
    QString statusOf(qint64 childId) const;
    QComboBox *classPicker() const { return m_classPicker; }
    QPushButton *dateButton() const { return m_dateButton; }
    // The card of a child, or null.
    QWidget *cardOf(qint64 childId) const;

    QCoro::Task<> loadClasses();
    QCoro::Task<> loadChildren();
    // The day's statuses again, the list kept as it is: a mark made
    // elsewhere (the quick sheet, another screen) shows here too.
    QCoro::Task<> refreshStatuses();
    QCoro::Task<> selectDate();
    void setSelectedDate(QDate day);
    // `kind`: "in", "out", "late", "absent", "sick" or "vacation".
    QCoro::Task<> markAttendance(qint64 childId, QString kind);

private:
    AuthProvider *auth() const;
    void render();
    void renderHeader();
    QWidget *childCard(const Child &child);
    void markSaved(qint64 childId, const QString &kind);
    void replaceCard(qint64 childId);
    static void signalOwnMark(const QPointer<EmployeeAttendanceTab> &tab);

    QPointer<AuthProvider> m_auth;
    QDateTime m_selectedDate;
    QList<Child> m_children;
    QHash<qint64, QString> m_statuses;
    bool m_loading = true;
    bool m_marking = false; // this tab's own mark is being told to the others
    std::optional<qint64> m_selectedClass;
    QList<DaycareClass> m_classes;
    std::optional<QString> m_error;

    QComboBox *m_classPicker = nullptr;
    QPushButton *m_dateButton = nullptr;
    QLabel *m_dateText = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_errorText = nullptr;
    QVBoxLayout *m_list = nullptr;
};

} // namespace nuvela
