#pragma once

// The rules of the month tools of the work-hours approval screen (the month
// board, the hours variance with its chart, the anomaly counts and the
// export files) and of the two report screens that read the same export
// answers: what each shows and which file an export answer becomes.

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>
#include <variant>

namespace nuvela::work_hours_tools {

// ---- Month board ----

// "טיוטה", "ממתין לעובד" …; another value itself; "—" when empty.
QString boardStatusLabel(const QString &status);
// The status column of a row: the label, with " (איחור חתימה)" when the
// signature is overdue.
QString boardStatusText(const QJsonObject &row);
// `total_hours` as text; "—" when absent.
QString boardHoursText(const QJsonObject &row);
// The row's `employee_id` when it is a whole number.
std::optional<qint64> boardRowId(const QJsonObject &row);
// The snack bar after sending to the accountant: the reply's `message` (else
// "נשלח לרואה חשבון") and the number of staff members skipped.
QString accountantBatchMessage(const QJsonObject &reply);
// The elements of a reply's `rows` as objects; none when it holds no
// `rows`; throws an error when `rows` is neither a list nor null.
QList<QJsonObject> replyRows(const QJsonObject &reply);

// ---- Hours variance ----

// `variance_hours` as a number: a number as it is, a numeric text read, 0
// otherwise.
double varianceHours(const QJsonObject &row);

// Bar colours as ARGB.
inline constexpr quint32 kPositiveBar = 0xFF1E4A7B;
inline constexpr quint32 kNegativeBar = 0xFF8B6914;

struct VarianceBar {
    QString label; // the name under the bar
    double height = 0;
    quint32 color = kPositiveBar;
};
struct VarianceChart {
    QList<VarianceBar> bars; // at most ten, largest absolute variance first
    double axisTop = 1.15;
};
VarianceChart varianceChart(const QList<QJsonObject> &rows);
// The trimmed name, cut to 8 characters and "…" when longer.
QString barLabel(const QString &name);

// ---- Ranges ----

// The first and last day of the month as "yyyy-MM-dd".
std::pair<QString, QString> monthStartEnd(int year, int month);
// As monthStartEnd, but the current month ends today.
std::pair<QString, QString> anomalyRange(int year, int month, const QDate &today);

// ---- Export answers ----

struct ExportFile {
    QString name;
    QByteArray bytes;
    QString mimeType;
};
// Whether the answer holds any file content key (even empty).
bool hasInlineContent(const QJsonObject &answer);
// The one file of the answer, or the error text "אין תוכן ייצוא בתשובת השרת".
std::variant<ExportFile, QString> exportFileOf(const QJsonObject &answer);
// The answer's keys for "תשובת ייצוא ללא קישור: ": its message first, then
// the others in order.
QString answerKeys(const QJsonObject &answer);
// A file name the server suggested, as a bare name: folder parts and a
// leading dot dropped; `fallback` when nothing is left.
QString cleanFileName(const QString &name, const QString &fallback);
// Whether an export address may be opened: https, or http on this machine
// (the local backend).
bool isOpenableExportUrl(const QUrl &url);

// ---- Attendance report ----

// A count: the value's text read as a whole number; 0 otherwise (3.0 too).
int wholeCount(const QJsonValue &value);
// The working days W of the report (`summary` → `total_working_days`).
int workingDays(const std::optional<QJsonObject> &report);
// The rows to show: staff then children (or one kind: "employees",
// "children"), each with `_kind`; with a class, rows of that class or none.
QList<QJsonObject> reportRows(const std::optional<QJsonObject> &report, const std::optional<QString> &personType,
                              std::optional<qint64> classId);
struct AttendanceFigures {
    int present = 0;
    int absences = 0;
    int sick = 0;
    int vacation = 0;
    QString percent; // "81.8", or "—" without working days
};
AttendanceFigures attendanceFigures(const QJsonObject &row, int workingDays);
// The trimmed first and last name; "ללא שם" when empty.
QString personName(const QJsonObject &row);

// ---- Staff report ----

// The address that mailed reports go to (a setting of the build).
QString reportsMailAddress();

// A number read leniently: missing 0, a number itself, else its text.
double lenientNumber(const QJsonValue &value);
double monthlyAmount(const QJsonObject &row);
double hourlyAmount(const QJsonObject &row);
// "₪" and the amount with no decimals when above 0, else "—".
QString moneyText(double amount);
// The row's `id`: a number truncated, else its text as a whole number.
std::optional<qint64> staffRowId(const QJsonObject &row);

} // namespace nuvela::work_hours_tools
