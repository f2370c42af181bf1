#pragma once

// The vocabulary of the emergency and safety reports and how their pieces
// read: the four kinds of report (tabs) with their subtypes and the
// work-log category each subtype is sent as, the severities, whom a saved
// report notifies and over which channels, the lines of a past report, the
// staff members a report may be recorded under and the dossier's address.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace nuvela::safety {

// The four report tabs, in order: emergency, evacuation, accident, unusual event.
inline constexpr int kReportTabCount = 4;
inline constexpr int kAccidentTab = 2;
inline constexpr int kUnusualEventTab = 3;

struct ReportSubtype {
    QString label; // shown in the drop-down and in the title
    QString category; // the work-log entry type: health, incident, safety or other
};

struct KeyLabel {
    QString key;
    QString label;
};

// "דוח חירום", "דוח פינוי", "דוח תאונה", "אירוע חריג"; empty outside 0–3.
QString tabTitle(int tab);
// The tab's subtypes in order; empty outside 0–3.
const QList<ReportSubtype> &subtypeOptions(int tab);
// The label in `slot` when it is one of the tab's, else the tab's first;
// empty outside 0–3.
QString subtypeForTab(int tab, const std::optional<QString> &slot);
// The category of the tab's subtype (looked up within the tab: "אחר" is
// "incident" on the accident tab and "other" elsewhere); "other" outside 0–3.
QString categoryForTab(int tab, const std::optional<QString> &slot);
// Whether the tab carries the insurance agency's forms (accident, unusual event).
bool tabOffersInsuranceForms(int tab);

// The severities in the order offered: info, notice, warning, urgent.
const QList<KeyLabel> &severities();
// Whom a saved report notifies and over which channels, in panel order.
const QList<KeyLabel> &notifyTargets();
const QList<KeyLabel> &notifyChannels();

// The chip of a past report's entry type ("health" "בריאות", …); another type as it is.
QString entryTypeLabel(const QString &entryType);
// The label of a severity, the older keys (low, medium, critical) first;
// "—" when absent, any other text as it is.
QString severityDisplay(const QJsonValue &severity);
// A past report's first line: its day and, when it has one, the time cut to
// hours and minutes.
QString pastReportHeading(const QJsonObject &report);
// "חומרה: " and the severity's label.
QString pastReportSeverityLine(const QJsonObject &report);
// Its `content`, else its `title`, cut to 120 characters and "…".
QString pastReportBody(const QJsonObject &report);
inline constexpr int kPastReportBodyLength = 120;

// A staff member a report may be recorded under.
struct EmployeeOption {
    qint64 id = 0;
    QString label;
};
// A staff row's id: an integer as it is, else the integer its text form
// reads as; none otherwise.
std::optional<qint64> employeeIdOf(const QJsonObject &employee);
// The staff rows with a positive id, in load order, labelled by their name
// or "#" and the id.
QList<EmployeeOption> reportingEmployeeOptions(const QList<QJsonObject> &employees);
// What the drop-down shows: the chosen id when it is offered, else the
// first offered; none when nothing is offered.
std::optional<qint64> resolveReportingEmployee(const QList<EmployeeOption> &options,
                                               const std::optional<qint64> &chosen);

// The dossier's address in the backend's reply: none when `pdf_url` is
// missing or empty. Throws when it is not a text, and when it is not an
// https address (one on this machine passes while the backend is on it
// too), with the text that says so.
std::optional<QUrl> dossierAddress(const QJsonObject &reply);

} // namespace nuvela::safety
