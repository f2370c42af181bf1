#pragma once

// What the emergency and safety report screen holds while a report is
// written: when it happened, the subtype chosen on each of the four tabs,
// the texts, the children and the staff member it is recorded under, the
// severity, whom it notifies over which channels, the loaded lists and
// the busy flags. Only the subtype is kept per tab; everything else is
// shared by the tabs, and the tab current at sending decides the kind.

#include "models/child.h"
#include "services/safety/emergency_report_rules.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace nuvela::safety {

// The work-log entry a report is sent as.
struct IncidentEntry {
    qint64 employeeId = 0;
    QString date; // "yyyy-MM-dd"
    QString time; // "HH:mm:ss"
    QString category;
    QString title;
    QString content;
    QString severity;
    std::optional<qint64> childId; // the child selected first
    std::optional<QJsonObject> notify; // {targets, channels}; none without a target
};

class EmergencyReportDraft {
public:
    explicit EmergencyReportDraft(const QDateTime &now);

    QDateTime occurredAt;
    std::array<std::optional<QString>, kReportTabCount> selectedSubtypes;
    QString description;
    QString titleExtra;
    QString staffInvolved;
    QString actionsTaken;
    bool showTitleExtra = false;
    QList<qint64> selectedChildIds; // in the order chosen, each once
    std::optional<qint64> reportingEmployeeId;
    QString severity = QStringLiteral("notice");
    QStringList notifyTargets{QStringLiteral("parents"), QStringLiteral("employees")};
    QStringList notifyChannels{QStringLiteral("push")};

    bool loading = true;
    bool submitting = false;
    bool dossierBusy = false;
    QList<Child> children;
    QList<QJsonObject> employees;
    QList<QJsonObject> pastReports;

    QString subtypeForTab(int tab) const { return safety::subtypeForTab(tab, slot(tab)); }
    QString categoryForTab(int tab) const { return safety::categoryForTab(tab, slot(tab)); }
    void setSubtypeForTab(int tab, const QString &label);
    // Gives the tab its first subtype while none is chosen there; false for
    // an index without subtypes.
    bool ensureSubtypeForTab(int tab);

    void setChildSelected(qint64 childId, bool selected);
    void setTarget(const QString &key, bool selected);
    void setChannel(const QString &key, bool selected);

    // The staff members offered, and the one shown (and sent).
    QList<EmployeeOption> employeeOptions() const { return reportingEmployeeOptions(employees); }
    std::optional<qint64> shownEmployeeId() const
    {
        return resolveReportingEmployee(employeeOptions(), reportingEmployeeId);
    }

    // Why the report cannot go yet, checked in this order: no staff member,
    // no description, recipients without a channel; none when it can.
    std::optional<QString> sendRefusal() const;
    // The entry of the report as `tab` sends it (sendRefusal() first).
    IncidentEntry entry(int tab) const;
    // The title and the text of that entry.
    QString title(int tab) const;
    QString content() const;

    // The lists of a load that went through; the first staff member becomes
    // the chosen one while none is.
    void adoptLoad(QList<Child> loadedChildren, QList<QJsonObject> loadedEmployees, QList<QJsonObject> reports);
    // After a stored report: the texts, children and title addition cleared,
    // the time back to `now`; subtypes, severity, staff member and
    // recipients stay.
    void clearAfterSend(const QDateTime &now);

private:
    std::optional<QString> slot(int tab) const
    {
        return tab >= 0 && tab < kReportTabCount ? selectedSubtypes.at(size_t(tab)) : std::nullopt;
    }
};

} // namespace nuvela::safety
