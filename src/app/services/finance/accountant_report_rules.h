#pragma once

// The accountant's monthly staff-hours report without widgets: its report
// types, the export buttons it offers (the accounting formats in a fixed
// order with their defaults, and the payroll programs), the summary card's
// rows, the staff table's cells and the export notices.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela::finance {

struct Choice {
    QString key;
    QString label;
    bool operator==(const Choice &) const = default;
};

// "summary" "מתומצת", "detailed" "מורחב", "hours_matrix" "מכפל שעות".
const QList<Choice> &accountantReportTypes();

// The accounting formats the report's `export_formats` holds, in their
// fixed order with the backend's labels (a null label is the key); the
// three defaults when it holds none of them.
QList<Choice> orderedExportFormats(const std::optional<QJsonObject> &report);
// The payroll programs it holds, in their fixed order; none by default.
QList<Choice> payrollExportFormats(const std::optional<QJsonObject> &report);

// A value read as a real number: a number itself, else its text; 0 when
// missing or unreadable.
double reportNumber(const QJsonValue &value);
// With exactly one decimal (40 gives "40.0").
QString fmtNum(const QJsonValue &value);

struct SummaryRow {
    QString label;
    QString value;
    bool operator==(const SummaryRow &) const = default;
};
// The five rows of the summary card; "—" values when the report has no
// `summary` record.
QList<SummaryRow> summaryRows(const std::optional<QJsonObject> &report);

// The staff table's column titles and one row's seven cells.
const QStringList &employeeColumns();
QStringList employeeCells(const QJsonObject &row);
// The records of the report's `employees`, in order.
QList<QJsonObject> employeeRows(const std::optional<QJsonObject> &report);

// The snack bar after an export: "הורדה: {filename}" or "נפתח דפדפן
// להורדת הקובץ" for a reply with an address, "הייצוא הושלם" without one.
QString exportNotice(const QJsonObject &reply);

} // namespace nuvela::finance
