/*
 * Turns the accountant's report, a JSON object that may be missing, into export choices, summary
 * rows, table cells and a notice text. Both export lists come from formatsOf with their own keys,
 * and the figures pass through reportNumber and fmtNum so that they read alike. Nothing is stored
 * between calls except the constant lists, and a missing report leads to defaults, dashes or empty
 * lists instead of an error.
 */
#include "services/finance/accountant_report_rules.h"

#include "services/finance/finance_rules.h"
#include "utils/json_readers.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::finance {

namespace {

// The formats of `keys` that the report's `export_formats` holds, in that order.
QList<Choice> formatsOf(const std::optional<QJsonObject> &report, std::initializer_list<const char16_t *> keys)
{
    QList<Choice> out;
    if (!report || !report->value(u"export_formats"_s).isObject())
        return out;
    const QJsonObject formats = report->value(u"export_formats"_s).toObject();
    // Walks the given keys and not the report's object, because QJsonObject returns its keys
    // sorted. Formats outside `keys` are left out.
    for (const char16_t *key : keys) {
        const QString name = QString::fromUtf16(key);
        if (!formats.contains(name))
            continue;
        const QJsonValue label = formats.value(name);
        out.append({name, label.isNull() ? name : safeText(label)});
    }
    return out;
}

} // namespace

const QList<Choice> &accountantReportTypes()
{
    static const QList<Choice> types{
        {u"summary"_s, u"מתומצת"_s}, {u"detailed"_s, u"מורחב"_s}, {u"hours_matrix"_s, u"מכפל שעות"_s}};
    return types;
}

QList<Choice> orderedExportFormats(const std::optional<QJsonObject> &report)
{
    QList<Choice> formats = formatsOf(report,
                                      {u"makpel", u"oketz", u"oketz_extended", u"csv_accountant", u"hashavshevet",
                                       u"priority", u"payroll", u"detailed_timesheet", u"template_xlsx"});
    // The defaults replace an empty list and are not merged into a filled one: a report with only
    // "priority" offers just that, while one with only payroll formats still gets these three.
    if (formats.isEmpty())
        formats = {{u"makpel"_s, u"מכפל (מערכת שכר)"_s},
                   {u"oketz"_s, u"עוקץ (מתומצת)"_s},
                   {u"oketz_extended"_s, u"עוקץ מורחב"_s}};
    return formats;
}

QList<Choice> payrollExportFormats(const std::optional<QJsonObject> &report)
{
    return formatsOf(report, {u"hilan", u"michpal", u"sachar_net", u"hashavim", u"bituach_leumi"});
}

double reportNumber(const QJsonValue &value)
{
    return num(value);
}

QString fmtNum(const QJsonValue &value)
{
    // Numeric text and numbers look the same: "8" and 8 both give "8.0".
    return QString::number(reportNumber(value), 'f', 1);
}

QList<SummaryRow> summaryRows(const std::optional<QJsonObject> &report)
{
    const QJsonValue value = report ? report->value(u"summary"_s) : QJsonValue();
    const bool known = value.isObject();
    // Empty when `summary` is not an object; `known` keeps that case apart from a record that
    // lacks some keys.
    const QJsonObject summary = value.toObject();
    const auto cell = [&](const QString &key, bool whole) {
        if (!known)
            return u"—"_s;
        // A key missing from an existing summary shows as zero, not as a dash. Whole cells round
        // halves away from zero, so 12.5 gives "13".
        return whole ? QString::number(std::llround(reportNumber(summary.value(key)))) : fmtNum(summary.value(key));
    };
    return {{u"סה״כ עובדים"_s, cell(u"total_employees"_s, true)},
            {u"סה״כ שעות"_s, cell(u"total_hours"_s, false)},
            {u"סה״כ שעות נוספות"_s, cell(u"total_overtime"_s, false)},
            {u"סה״כ ימי חופשה"_s, cell(u"total_vacation_days"_s, false)},
            {u"סה״כ ימי מחלה"_s, cell(u"total_sick_days"_s, false)}};
}

const QStringList &employeeColumns()
{
    static const QStringList columns{u"שם"_s,    u"ימי עבודה"_s, u"שעות"_s,    u"נוספות"_s,
                                     u"חופשה"_s, u"מחלה"_s,      u"שעות נטו"_s};
    return columns;
}

QStringList employeeCells(const QJsonObject &row)
{
    QString name;
    // A `name` that is present and not null decides alone, even when blank, and the row then shows
    // the dash. First and last name are read only without it, and trimming removes the space left
    // when one of them is empty.
    if (row.contains(u"name"_s) && !row.value(u"name"_s).isNull())
        name = safeText(row.value(u"name"_s)).trimmed();
    else
        name = QString(safeText(row.value(u"first_name"_s)) + u' ' + safeText(row.value(u"last_name"_s))).trimmed();
    if (name.isEmpty())
        name = u"—"_s;
    const QJsonValue days = row.value(u"work_days"_s);
    // Missing work days show a dash, whereas the missing hour figures below show "0.0" through
    // fmtNum.
    const QString workDays = days.isUndefined() || days.isNull() ? u"—"_s : safeText(days);
    // The order must follow employeeColumns, since cells and titles are matched only by position.
    return {name,
            workDays,
            fmtNum(row.value(u"total_hours"_s)),
            fmtNum(row.value(u"overtime"_s)),
            fmtNum(row.value(u"vacation"_s)),
            fmtNum(row.value(u"sick"_s)),
            fmtNum(row.value(u"net_hours"_s))};
}

QList<QJsonObject> employeeRows(const std::optional<QJsonObject> &report)
{
    return report ? safeObjectList(report->value(u"employees"_s)) : QList<QJsonObject>();
}

QString exportNotice(const QJsonObject &reply)
{
    // Without an address there is nothing to download, so the file name is not looked at.
    if (safeText(reply.value(u"url"_s)).isEmpty())
        return u"הייצוא הושלם"_s;
    const QJsonValue name = reply.value(u"filename"_s);
    // A file name that is not text, or is empty, falls through to the general browser notice.
    if (name.isString() && !name.toString().isEmpty())
        return u"הורדה: "_s + name.toString();
    return u"נפתח דפדפן להורדת הקובץ"_s;
}

} // namespace nuvela::finance
