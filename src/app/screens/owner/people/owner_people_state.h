#pragma once

// What the owner home's attendance, children and employees tabs and the
// dashboard's attendance card share for the life of the home: the selected
// attendance page and children filter, the search texts, the mark being
// sent, today's staffing and the children tab's sort and grouping. The
// attendance tab and the lists inside the dashboard card show one and the
// same state: a search typed in one shows in the other.

#include "services/owner/owner_people_rules.h"

#include <QObject>
#include <QString>

#include <optional>

namespace nuvela {

class OwnerPeopleState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // ---- Attendance tab ----
    int attendancePage() const { return m_attendancePage; }
    void setAttendancePage(int page) { set(m_attendancePage, page); }
    const std::optional<QString> &attendanceFilter() const { return m_attendanceFilter; }
    void setAttendanceFilter(const std::optional<QString> &filter) { set(m_attendanceFilter, filter); }
    const QString &childrenAttendanceSearch() const { return m_childrenAttendanceSearch; }
    void setChildrenAttendanceSearch(const QString &text) { set(m_childrenAttendanceSearch, text); }
    const QString &employeesAttendanceSearch() const { return m_employeesAttendanceSearch; }
    void setEmployeesAttendanceSearch(const QString &text) { set(m_employeesAttendanceSearch, text); }
    // "employee_<id>_<key>" or "child_<id>_<key>" while that mark is sent.
    const std::optional<QString> &pendingAttendanceKey() const { return m_pendingAttendanceKey; }
    void setPendingAttendanceKey(const std::optional<QString> &key) { set(m_pendingAttendanceKey, key); }

    // ---- Today's attendance card ----
    bool attendanceDetailExpanded() const { return m_attendanceDetailExpanded; }
    void setAttendanceDetailExpanded(bool expanded) { set(m_attendanceDetailExpanded, expanded); }
    const QList<owner_people::StaffingEntry> &todayStaffing() const { return m_todayStaffing; }
    void setTodayStaffing(const QList<owner_people::StaffingEntry> &staffing)
    {
        m_todayStaffing = staffing;
        Q_EMIT changed();
    }

    // ---- Children tab ----
    int childrenTabSegment() const { return m_childrenTabSegment; }
    void setChildrenTabSegment(int segment) { set(m_childrenTabSegment, segment); }
    const QString &childrenSearch() const { return m_childrenSearch; }
    void setChildrenSearch(const QString &text) { set(m_childrenSearch, text); }
    const QString &childrenSortBy() const { return m_childrenSortBy; }
    void setChildrenSortBy(const QString &sortBy) { set(m_childrenSortBy, sortBy); }
    bool groupChildrenByClass() const { return m_groupChildrenByClass; }
    void setGroupChildrenByClass(bool on) { set(m_groupChildrenByClass, on); }

    // ---- Employees tab ----
    int employeesTabSegment() const { return m_employeesTabSegment; }
    void setEmployeesTabSegment(int segment) { set(m_employeesTabSegment, segment); }
    const QString &employeesSearch() const { return m_employeesSearch; }
    void setEmployeesSearch(const QString &text) { set(m_employeesSearch, text); }

Q_SIGNALS:
    void changed();

private:
    template <typename T>
    void set(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed();
    }

    int m_attendancePage = 0;
    std::optional<QString> m_attendanceFilter;
    QString m_childrenAttendanceSearch;
    QString m_employeesAttendanceSearch;
    std::optional<QString> m_pendingAttendanceKey;
    bool m_attendanceDetailExpanded = false;
    QList<owner_people::StaffingEntry> m_todayStaffing;
    int m_childrenTabSegment = 0;
    QString m_childrenSearch;
    QString m_childrenSortBy = QStringLiteral("first_name");
    bool m_groupChildrenByClass = false;
    int m_employeesTabSegment = 0;
    QString m_employeesSearch;
};

} // namespace nuvela
