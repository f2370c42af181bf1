/*
 * Turns JSON from the server into the texts, numbers, rows and files that the work-hours and
 * report screens show. The functions are free-standing and keep no changing state. Field values
 * are mostly read through textOf, so a number sent as text can still be used, and a missing value
 * usually ends as a dash, 0 or an empty optional; replyRows instead throws when its list has the
 * wrong type. For attendance, workingDays gives the divisor attendanceFigures needs for each row.
 * For exports, exportFileOf picks one content field and names the file through cleanFileName.
 */
#include "services/work_hours/work_hours_tools.h"

#include "utils/errors.h"
#include "utils/json_readers.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::work_hours_tools {

namespace {

QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Fifteen significant digits hide binary rounding noise and print whole numbers without a
    // decimal point: 8.0 gives "8", 7.5 gives "7.5".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    // Null, missing, array and object values all end as an empty string, which callers treat as no
    // value.
    return QString();
}

QString twoDigits(int n)
{
    return u"%1"_s.arg(n, 2, 10, QChar(u'0'));
}

QString ensured(const QString &name, const QString &extension)
{
    // The comparison ignores case, so "Report.CSV" keeps its name instead of becoming
    // "Report.CSV.csv".
    return name.toLower().endsWith(u'.' + extension.toLower()) ? name : name + u'.' + extension;
}

} // namespace

QString boardStatusLabel(const QString &status)
{
    static const QHash<QString, QString> kLabels{
        {u"draft"_s, u"טיוטה"_s},
        {u"pending_employee"_s, u"ממתין לעובד"_s},
        {u"employee_signed"_s, u"חתם עובד"_s},
        {u"manager_signed"_s, u"חתם מנהל"_s},
        {u"disputed"_s, u"מוכחש"_s},
        {u"approved"_s, u"מאושר"_s},
    };
    if (status.isEmpty())
        return u"—"_s;
    return kLabels.value(status, status);
}

QString boardStatusText(const QJsonObject &row)
{
    QString text = boardStatusLabel(textOf(row.value(u"status"_s)));
    // Only a JSON true counts; the text "true" or the number 1 adds no suffix.
    if (row.value(u"signature_overdue"_s) == QJsonValue(true))
        text += u" (איחור חתימה)"_s;
    return text;
}

QString boardHoursText(const QJsonObject &row)
{
    const QJsonValue hours = row.value(u"total_hours"_s);
    // Qt tells a missing key (undefined) from an explicit null, so both are tested. A total of 0
    // is a real value and shows as "0".
    if (hours.isUndefined() || hours.isNull())
        return u"—"_s;
    return textOf(hours);
}

std::optional<qint64> boardRowId(const QJsonObject &row)
{
    const QJsonValue id = row.value(u"employee_id"_s);
    // 12.0 passes as 12, while 12.5 and the text "12" give no id. staffRowId is more lenient.
    if (!id.isDouble() || id.toDouble() != std::floor(id.toDouble()))
        return std::nullopt;
    return id.toInteger();
}

QString accountantBatchMessage(const QJsonObject &reply)
{
    QString message =
        reply.value(u"message"_s).isString() ? reply.value(u"message"_s).toString() : u"נשלח לרואה חשבון"_s;
    const QJsonValue skipped = reply.value(u"skipped"_s);
    // The count is put into the suffix before it is appended, so a "%1" inside the server's
    // message stays untouched.
    if (skipped.isArray() && !skipped.toArray().isEmpty())
        message += u" (דולגו %1 עובדים שלא חתומים)"_s.arg(skipped.toArray().size());
    return message;
}

QList<QJsonObject> replyRows(const QJsonObject &reply)
{
    const QJsonValue rows = reply.value(u"rows"_s);
    if (rows.isUndefined() || rows.isNull())
        return {};
    if (!rows.isArray())
        throw AppException(u"תשובה לא תקינה מהשרת."_s);
    QList<QJsonObject> out;
    // An element that is not an object becomes an empty object, so the result has as many rows as
    // the array.
    for (const QJsonValue &row : rows.toArray())
        out.append(row.toObject());
    return out;
}

double varianceHours(const QJsonObject &row)
{
    const QJsonValue value = row.value(u"variance_hours"_s);
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double read = textOf(value).trimmed().toDouble(&ok);
    // Text such as "nan" or "inf" can parse as a double. It becomes 0 here because a NaN would
    // break the ordering that the sort in varianceChart relies on.
    return ok && std::isfinite(read) ? read : 0.0;
}

QString barLabel(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.size() > 8 ? trimmed.left(8) + u"…"_s : trimmed;
}

VarianceChart varianceChart(const QList<QJsonObject> &rows)
{
    QList<QJsonObject> sorted = rows;
    // Sorts a copy by size without sign, so -6 comes before 4. Rows of equal size keep the order
    // they were given in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return std::abs(varianceHours(a)) > std::abs(varianceHours(b));
    });
    // The cut must follow the sort, or large variances late in the input would be lost.
    if (sorted.size() > 10)
        sorted.resize(10);
    VarianceChart chart;
    // Starting at 1 keeps the axis top at 1.15 or more, so an empty or all-zero chart still has a
    // usable scale. With a largest variance of 8 the top is 9.2.
    double largest = 1.0;
    for (const QJsonObject &row : std::as_const(sorted)) {
        const double value = varianceHours(row);
        largest = std::max(largest, std::abs(value));
        // The height drops the sign, so the colour alone tells a shortfall from a surplus; 0 takes
        // the positive colour.
        chart.bars.append(
            {barLabel(textOf(row.value(u"name"_s))), std::abs(value), value < 0 ? kNegativeBar : kPositiveBar});
    }
    chart.axisTop = 1.15 * largest;
    return chart;
}

std::pair<QString, QString> monthStartEnd(int year, int month)
{
    const QDate first(year, month, 1);
    // Going to the next month and back one day lets QDate handle month lengths, leap years and the
    // turn of the year: February 2024 ends on 29.
    const QDate last = first.addMonths(1).addDays(-1);
    const QString prefix = QString::number(year) + u'-' + twoDigits(month) + u'-';
    return {prefix + u"01"_s, prefix + twoDigits(last.day())};
}

std::pair<QString, QString> anomalyRange(int year, int month, const QDate &today)
{
    std::pair<QString, QString> range = monthStartEnd(year, month);
    // For a today of 2025-03-14, March 2025 ends on "2025-03-14"; other months, past or future,
    // keep their full range.
    if (today.year() == year && today.month() == month)
        range.second = today.toString(u"yyyy-MM-dd"_s);
    return range;
}

bool hasInlineContent(const QJsonObject &answer)
{
    for (const QString &key :
         {u"export_csv"_s, u"export_xlsx_base64"_s, u"export_zip_base64"_s, u"export_file_base64"_s}) {
        const QJsonValue value = answer.value(key);
        // Presence is enough here, while exportFileOf passes over empty fields, so a true result
        // can still lead to its error text.
        if (!value.isUndefined() && !value.isNull())
            return true;
    }
    return false;
}

std::variant<ExportFile, QString> exportFileOf(const QJsonObject &answer)
{
    const QString base = cleanFileName(textOf(answer.value(u"filename"_s)), u"nuvela_export"_s);
    const QString csv = textOf(answer.value(u"export_csv"_s));
    // The first field with content wins, in the order CSV, XLSX, ZIP, then the generic file. CSV
    // arrives as plain text and the others as base64.
    if (!csv.isEmpty())
        return ExportFile{ensured(base, u"csv"_s), csv.toUtf8(), u"text/csv; charset=utf-8"_s};
    const auto decoded = [&answer](const QString &key) {
        return QByteArray::fromBase64(textOf(answer.value(key)).toLatin1());
    };
    if (!textOf(answer.value(u"export_xlsx_base64"_s)).isEmpty())
        return ExportFile{ensured(base, u"xlsx"_s), decoded(u"export_xlsx_base64"_s),
                          u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s};
    if (!textOf(answer.value(u"export_zip_base64"_s)).isEmpty())
        return ExportFile{ensured(base, u"zip"_s), decoded(u"export_zip_base64"_s), u"application/zip"_s};
    if (!textOf(answer.value(u"export_file_base64"_s)).isEmpty()) {
        QString extension = textOf(answer.value(u"export_extension"_s));
        // The extension becomes part of a file name: only letters and digits.
        extension.removeIf([](QChar c) { return !c.isLetterOrNumber(); });
        // Reached when the extension is missing or had no letter or digit in it.
        if (extension.isEmpty())
            extension = u"bin"_s;
        const QString name = base.toLower().endsWith(u'.' + extension) ? base : base + u'.' + extension;
        return ExportFile{name, decoded(u"export_file_base64"_s), u"application/octet-stream"_s};
    }
    return u"אין תוכן ייצוא בתשובת השרת"_s;
}

QString answerKeys(const QJsonObject &answer)
{
    QStringList keys = answer.keys();
    // QJsonObject returns its keys sorted, so the message has to be moved to the front; without
    // one the order stays as it is.
    if (keys.removeOne(u"message"_s))
        keys.prepend(u"message"_s);
    return keys.join(u", "_s);
}

QString cleanFileName(const QString &name, const QString &fallback)
{
    QString base = name.trimmed();
    // Backslashes become slashes first, so the split below also drops Windows folders:
    // "C:\tmp\.july.csv" ends as "july.csv".
    base.replace(u'\\', u'/');
    base = base.section(u'/', -1);
    // Removes every leading dot, so ".." becomes empty and the fallback is used.
    while (base.startsWith(u'.'))
        base.remove(0, 1);
    base.removeIf([](QChar c) { return c.unicode() < 0x20; });
    return base.trimmed().isEmpty() ? fallback : base.trimmed();
}

bool isOpenableExportUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    if (url.host().compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

int wholeCount(const QJsonValue &value)
{
    // A whole number counts (the JSON reader keeps no difference between 3
    // and 3.0); 2.5 does not.
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The size limit keeps the cast within the range of int; 1000000 and above read as 0.
        return d == std::floor(d) && std::abs(d) < 1e6 ? int(d) : 0;
    }
    bool ok = false;
    // toInt accepts no decimal point, so the text "3.0" gives 0 although the JSON number 3.0 gives
    // 3.
    const int n = textOf(value).trimmed().toInt(&ok);
    return ok ? n : 0;
}

int workingDays(const std::optional<QJsonObject> &report)
{
    if (!report)
        return 0;
    const QJsonValue summary = report->value(u"summary"_s);
    if (!summary.isObject())
        return 0;
    return wholeCount(summary.toObject().value(u"total_working_days"_s));
}

QList<QJsonObject> reportRows(const std::optional<QJsonObject> &report, const std::optional<QString> &personType,
                              std::optional<qint64> classId)
{
    QList<QJsonObject> out;
    if (!report)
        return out;
    const auto take = [&](const QString &key, const QString &kind) {
        // Each row is copied because the kind is written into it; the report itself stays
        // unchanged, and a "_kind" already in the row is replaced.
        for (QJsonObject row : safeObjectList(report->value(key))) {
            row.insert(u"_kind"_s, kind);
            out.append(row);
        }
    };
    // Without a person type both lists are taken, staff first; a word other than the two known
    // ones takes neither.
    if (!personType || *personType == u"employees")
        take(u"employees"_s, u"employee"_s);
    if (!personType || *personType == u"children")
        take(u"children"_s, u"child"_s);
    if (classId) {
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [&](const QJsonObject &row) {
                                     // A row with no class_id key stays whatever class is chosen.
                                     // A row that has the key must match: 7 and "7" both fit class
                                     // 7, while null or unreadable text is removed.
                                     if (!row.contains(u"class_id"_s))
                                         return false;
                                     bool ok = false;
                                     const qint64 id = textOf(row.value(u"class_id"_s)).trimmed().toLongLong(&ok);
                                     return !ok || id != *classId;
                                 }),
                  out.end());
    }
    return out;
}

AttendanceFigures attendanceFigures(const QJsonObject &row, int w)
{
    AttendanceFigures f;
    f.present = wholeCount(row.value(u"days_present"_s));
    f.sick = wholeCount(row.value(u"sick_days"_s));
    f.vacation = wholeCount(row.value(u"vacation_days"_s));
    if (w >= 1) {
        // Absences are the days left over: 22 working days with 18 present, 1 sick and 1 vacation
        // leave 2, and 18 of 22 gives "81.8". The clamp gives 0 when the recorded days exceed the
        // working days.
        f.absences = std::clamp(w - f.present - f.sick - f.vacation, 0, w);
        f.percent = QString::number(std::clamp(100.0 * f.present / w, 0.0, 100.0), 'f', 1);
    } else {
        // Without working days there is nothing to divide by, and absences stay at 0.
        f.percent = u"—"_s;
    }
    return f;
}

QString personName(const QJsonObject &row)
{
    const QString whole =
        textOf(row.value(u"first_name"_s)).trimmed() + u' ' + textOf(row.value(u"last_name"_s)).trimmed();
    // The second trim removes the joining space when either name is missing.
    const QString name = whole.trimmed();
    return name.isEmpty() ? u"ללא שם"_s : name;
}

QString reportsMailAddress()
{
    return QString::fromUtf8(NUVELA_REPORTS_MAIL);
}

double lenientNumber(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double read = textOf(value).trimmed().toDouble(&ok);
    return ok && std::isfinite(read) ? read : 0.0;
}

double monthlyAmount(const QJsonObject &row)
{
    const double monthly = lenientNumber(row.value(u"monthly_salary"_s));
    if (monthly > 0)
        return monthly;
    // salary_amount counts only when salary_type names this kind of pay, so an hourly rate is not
    // taken for a monthly salary. A monthly_salary above 0 takes precedence over it.
    return textOf(row.value(u"salary_type"_s)).toLower() == u"monthly" ? lenientNumber(row.value(u"salary_amount"_s))
                                                                       : 0.0;
}

double hourlyAmount(const QJsonObject &row)
{
    const double hourly = lenientNumber(row.value(u"hourly_rate"_s));
    if (hourly > 0)
        return hourly;
    // Mirrors monthlyAmount: a positive hourly_rate first, then salary_amount for hourly staff.
    return textOf(row.value(u"salary_type"_s)).toLower() == u"hourly" ? lenientNumber(row.value(u"salary_amount"_s))
                                                                      : 0.0;
}

QString moneyText(double amount)
{
    return amount > 0 ? u"₪"_s + QString::number(amount, 'f', 0) : u"—"_s;
}

std::optional<qint64> staffRowId(const QJsonObject &row)
{
    const QJsonValue id = row.value(u"id"_s);
    // The number 12.9 becomes 12, but the text "12.9" gives no id because toLongLong accepts whole
    // numbers only.
    if (id.isDouble())
        return qint64(std::trunc(id.toDouble()));
    bool ok = false;
    const qint64 read = textOf(id).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(read) : std::nullopt;
}

} // namespace nuvela::work_hours_tools
