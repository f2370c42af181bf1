/*
 * Works out the key figures of the owner's dashboard and builds the attendance, staff and children
 * reports. The handlers read the documents of the caller's daycare and write nothing to the store.
 * An export checks its query first and refuses bad input with an ApiError, then collects rows
 * whose first one is the header, and hands them to `exportReply`, which picks the file format. The
 * two monthly reports share `monthParam` and `daysPresent`, so they agree on what a month is and
 * how its marks are counted. The key figures mix counts from the store with percentages from a
 * fixture.
 */
#include "areas/owner/owner_dashboard_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/store.h"
#include "documents/export_labels.h"
#include "documents/workbook_writer.h"

#include <QDate>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::owner_dashboard {

namespace {

// These are also the keys under which the fixture of `kpis` files a daycare's figures.
const QStringList kPeriods{u"week"_s, u"month"_s, u"year"_s};
// "json" is accepted but has no branch of its own in `exportReply`, so it is answered as CSV.
const QStringList kFormats{u"json"_s, u"csv"_s, u"xlsx"_s, u"pdf"_s, u"doc"_s};

// Adds the amounts to `*total` without clearing it first, so the caller passes a valid pointer to
// a value that starts at 0. An invoice without a numeric amount is still counted and adds 0.
qint64 openInvoices(RouteRequest &request, Backend &backend, double *total)
{
    qint64 count = 0;
    for (const QJsonObject &invoice : backend.store().documents(u"invoices"_s, request.who().daycareId)) {
        if (invoice.value(u"status"_s).toString() != u"unpaid")
            continue;
        ++count;
        *total += invoice.value(u"amount"_s).toDouble();
    }
    return count;
}

// A request that has no status yet counts as pending.
qint64 pendingLeave(RouteRequest &request, Backend &backend)
{
    qint64 count = 0;
    for (const QJsonObject &leave : backend.store().documents(u"leave_requests"_s, request.who().daycareId))
        count += leave.value(u"status"_s).toString(u"pending"_s) == u"pending";
    return count;
}

// The title and every cell are escaped, because names come from stored records and could contain
// `<` or `&`. The header row is written with the same cells as the data rows.
QString htmlOf(const QString &title, const QList<QStringList> &rows)
{
    QString out = u"<!DOCTYPE html><html dir=\"rtl\" lang=\"he\"><head><meta charset=\"utf-8\"><title>"_s
        + title.toHtmlEscaped() + u"</title></head><body><h1>"_s + title.toHtmlEscaped()
        + u"</h1><table border=\"1\">"_s;
    for (const QStringList &row : rows) {
        out += u"<tr>"_s;
        for (const QString &field : row)
            out += u"<td>"_s + field.toHtmlEscaped() + u"</td>"_s;
        out += u"</tr>"_s;
    }
    return out + u"</table></body></html>"_s;
}

// The reply of an export in the format asked for: a workbook for "xlsx",
// the HTML page that the print and Word formats save for "pdf" and "doc",
// CSV otherwise.
RouteReply exportReply(const QString &format, const QString &baseName, const QString &title,
                       const QList<sheets::Row> &rows)
{
    // Both formats carry the same HTML and differ in the file name: base name `children_2024_03`
    // becomes `children_2024_03.doc` for "doc" and `children_2024_03.html` for "pdf".
    if (format == u"pdf" || format == u"doc")
        return RouteReply::ok({{u"success"_s, true},
                               {u"format"_s, format},
                               {u"filename"_s, QString(baseName + (format == u"doc" ? u".doc"_s : u".html"_s))},
                               {u"export_html"_s, htmlOf(title, sheets::rowTexts(rows))}});
    if (format == u"xlsx") {
        // An empty byte array is taken as a failed build and answered with 500, so the caller
        // never gets an empty workbook as a success.
        const QByteArray book = sheets::workbook(title, title, rows);
        if (book.isEmpty())
            throw ApiError(500, u"export_failed"_s, u"יצירת קובץ ה-Excel נכשלה."_s);
        // The workbook is binary and the reply is JSON, hence base64, which is plain ASCII and
        // passes through Latin-1 unchanged.
        return RouteReply::ok({{u"success"_s, true},
                               {u"format"_s, u"xlsx"_s},
                               {u"filename"_s, QString(baseName + u".xlsx"_s)},
                               {u"export_xlsx_base64"_s, QString::fromLatin1(book.toBase64())}});
    }
    return RouteReply::ok({{u"success"_s, true},
                           {u"format"_s, u"csv"_s},
                           {u"filename"_s, QString(baseName + u".csv"_s)},
                           {u"export_csv"_s, csvText(sheets::rowTexts(rows))}});
}

// The `year` and `month` of the query; refused with 400 `invalid_month`
// unless they name a month of the years 2000 to 2100.
std::pair<int, int> monthParam(const RouteRequest &request)
{
    // The flags tell a missing or non-numeric value from a real number, since `toInt` returns 0
    // for both. A query without `year` is therefore refused like `month=13`.
    bool yearOk = false;
    bool monthOk = false;
    const int year = request.query.queryItemValue(u"year"_s).toInt(&yearOk);
    const int month = request.query.queryItemValue(u"month"_s).toInt(&monthOk);
    if (!yearOk || !monthOk || month < 1 || month > 12 || year < 2000 || year > 2100)
        throw ApiError(400, u"invalid_month"_s, u"חודש לא תקין"_s);
    return {year, month};
}

// How many attendance marks each person of the kind ("child" or "employee") has in the month.
QHash<qint64, int> daysPresent(Backend &backend, qint64 daycare, const QString &personType, int year, int month)
{
    // A date that does not parse has year 0 and month 0, so it can't match a month accepted by
    // `monthParam`. People without a mark are absent from the map; callers read them as 0 through
    // `value()`.
    QHash<qint64, int> days;
    for (const QJsonObject &mark : backend.store().documents(u"attendance"_s, daycare)) {
        const QDate day = QDate::fromString(mark.value(u"date"_s).toString(), Qt::ISODate);
        if (mark.value(u"person_type"_s).toString() == personType && day.year() == year && day.month() == month)
            ++days[mark.value(u"person_id"_s).toInteger()];
    }
    return days;
}

// Trimming removes the joining space when one of the names is missing; with both missing the
// result is empty.
QString personName(const QJsonObject &doc)
{
    return QString(doc.value(u"first_name"_s).toString() + u' ' + doc.value(u"last_name"_s).toString()).trimmed();
}

} // namespace

RouteReply kpis(RouteRequest &request, Backend &backend)
{
    // The period has no default: leaving it out gives an empty string, which is refused like an
    // unknown one.
    const QString period = request.query.queryItemValue(u"period"_s);
    if (!kPeriods.contains(period))
        throw ApiError(400, u"invalid_period"_s, u"תקופה לא תקינה"_s);
    const qint64 daycare = request.who().daycareId;
    // The fixture is keyed by the daycare id as text, then by period. A level that is missing
    // yields an empty object, so the percentages become 0 and no `trend` is sent.
    const QJsonObject figures =
        backend.fixture(u"owner_kpis"_s).toObject().value(QString::number(daycare)).toObject().value(period).toObject();
    qint64 capacity = 0;
    for (const QJsonObject &c : backend.store().documents(u"classes"_s, daycare))
        capacity += c.value(u"capacity"_s).toInteger();
    // Children counted here hold a place: registered ones have not started yet, and a record
    // without a numeric `is_active` counts as active.
    qint64 enrolled = 0;
    for (const QJsonObject &child : backend.store().documents(u"children"_s, daycare))
        enrolled += child.value(u"is_active"_s).toInt(1) != 0 && child.value(u"status"_s).toString() != u"registered";
    double unpaidTotal = 0;
    // This call also fills `unpaidTotal`, so it must come before the object below reads it.
    const qint64 unpaid = openInvoices(request, backend, &unpaidTotal);
    // Occupancy is rounded to one decimal by scaling to tenths of a percent: 17 children for 24
    // places give 708.33, rounded to 708, then 70.8. Without any capacity it is 0.0, which avoids
    // dividing by zero.
    QJsonObject kpis{
        {u"avg_attendance_pct"_s, figures.value(u"avg_attendance_pct"_s).toDouble()},
        {u"employee_punctuality_pct"_s, figures.value(u"employee_punctuality_pct"_s).toDouble()},
        {u"unpaid_invoices_count"_s, unpaid},
        {u"unpaid_invoices_total"_s, unpaidTotal},
        {u"pending_leave_requests"_s, pendingLeave(request, backend)},
        {u"occupancy_pct"_s, capacity > 0 ? qRound(1000.0 * double(enrolled) / double(capacity)) / 10.0 : 0.0},
    };
    // How the period compares with the one before it.
    if (const QJsonValue trend = figures.value(u"trend"_s); trend.isObject())
        kpis.insert(u"trend"_s, trend);
    return RouteReply::ok({{u"success"_s, true}, {u"period"_s, period}, {u"kpis"_s, kpis}});
}

RouteReply attendanceExport(RouteRequest &request, Backend &backend)
{
    const QDate start = QDate::fromString(request.query.queryItemValue(u"start_date"_s), Qt::ISODate);
    const QDate end = QDate::fromString(request.query.queryItemValue(u"end_date"_s), Qt::ISODate);
    const QString format = request.query.queryItemValue(u"format"_s);
    // Both dates are required. A range of one day is allowed, as only an end before the start is
    // refused.
    if (!start.isValid() || !end.isValid() || end < start)
        throw ApiError(400, u"invalid_range"_s, u"טווח תאריכים לא תקין"_s);
    if (!kFormats.contains(format))
        throw ApiError(400, u"invalid_format"_s, u"פורמט לא נתמך"_s);
    const qint64 daycare = request.who().daycareId;
    // Children and staff are kept in separate maps because a mark carries a bare id, and the same
    // number may exist in both collections.
    QHash<qint64, QString> names;
    for (const QJsonObject &child : backend.store().documents(u"children"_s, daycare))
        names.insert(child.value(u"id"_s).toInteger(), personName(child));
    QHash<qint64, QString> staff;
    for (const QJsonObject &employee : backend.store().documents(u"employees"_s, daycare))
        staff.insert(employee.value(u"id"_s).toInteger(), personName(employee));
    // The cells appended below must follow the column order of this header.
    QList<sheets::Row> rows{{u"תאריך"_s, u"סוג"_s, u"שם"_s, u"סטטוס"_s, u"כניסה"_s, u"יציאה"_s}};
    QList<QJsonObject> marks = backend.store().documents(u"attendance"_s, daycare);
    // ISO dates sort chronologically as text, so no parsing is needed here. The stable sort keeps
    // the store's order among the marks of one day.
    std::stable_sort(marks.begin(), marks.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"date"_s).toString() < b.value(u"date"_s).toString();
    });
    for (const QJsonObject &mark : std::as_const(marks)) {
        const QDate day = QDate::fromString(mark.value(u"date"_s).toString(), Qt::ISODate);
        // Both ends of the range are included; marks without a readable date are left out.
        if (!day.isValid() || day < start || day > end)
            continue;
        const bool child = mark.value(u"person_type"_s).toString() == u"child";
        const qint64 id = mark.value(u"person_id"_s).toInteger();
        // A person who is no longer in the store is shown by id, so the mark is still reported.
        rows.append({sheets::Cell::date(day), child ? u"ילד"_s : u"עובד"_s,
                     (child ? names : staff).value(id, QString::number(id)),
                     labels::attendanceStatus(mark.value(u"status"_s).toString()),
                     sheets::Cell::storedTime(mark.value(u"check_in_time"_s).toString()),
                     sheets::Cell::storedTime(mark.value(u"check_out_time"_s).toString())});
    }
    return exportReply(format, u"attendance_"_s + start.toString(u"yyyyMMdd"_s) + u'_' + end.toString(u"yyyyMMdd"_s),
                       u"דוח נוכחות"_s, rows);
}

RouteReply employeesExport(RouteRequest &request, Backend &backend)
{
    const auto [year, month] = monthParam(request);
    const QString format = request.query.queryItemValue(u"format"_s);
    if (!kFormats.contains(format))
        throw ApiError(400, u"invalid_format"_s, u"פורמט לא נתמך"_s);
    const qint64 daycare = request.who().daycareId;
    // One pass over the attendance builds the counts for all staff, instead of a scan for each
    // row.
    const QHash<qint64, int> days = daysPresent(backend, daycare, u"employee"_s, year, month);
    QList<sheets::Row> rows{{u"מספר"_s, u"שם"_s, u"תפקיד"_s, u"היקף משרה"_s, u"ימי נוכחות"_s}};
    for (const QJsonObject &employee : backend.store().documents(u"employees"_s, daycare)) {
        const qint64 id = employee.value(u"id"_s).toInteger();
        rows.append({sheets::Cell::number(double(id)), personName(employee), employee.value(u"job_title"_s).toString(),
                     sheets::Cell::percent(double(employee.value(u"position_percent"_s).toInteger())),
                     sheets::Cell::number(days.value(id))});
    }
    // The month is padded to two digits: year 2024 and month 3 give `employees_2024_03`.
    return exportReply(format, u"employees_%1_%2"_s.arg(year).arg(month, 2, 10, QLatin1Char('0')), u"דוח עובדים"_s,
                       rows);
}

RouteReply childrenExport(RouteRequest &request, Backend &backend)
{
    const auto [year, month] = monthParam(request);
    const QString format = request.query.queryItemValue(u"format"_s);
    // Unlike in the other exports, the format may be left out here and then means CSV.
    if (!format.isEmpty() && !kFormats.contains(format))
        throw ApiError(400, u"invalid_format"_s, u"פורמט לא נתמך"_s);
    const QString classId = request.query.queryItemValue(u"class_id"_s);
    const QString status = request.query.queryItemValue(u"status"_s);
    const qint64 daycare = request.who().daycareId;
    QHash<qint64, QString> classNames;
    for (const QJsonObject &cls : backend.store().documents(u"classes"_s, daycare))
        classNames.insert(cls.value(u"id"_s).toInteger(), cls.value(u"name"_s).toString());
    const QHash<qint64, int> days = daysPresent(backend, daycare, u"child"_s, year, month);
    QList<sheets::Row> rows{{u"מספר"_s, u"שם"_s, u"כיתה"_s, u"סטטוס"_s, u"ימי נוכחות"_s}};
    for (const QJsonObject &child : backend.store().documents(u"children"_s, daycare)) {
        const qint64 id = child.value(u"id"_s).toInteger();
        // The stored status wins; `is_active` decides only when there is none, and a record with
        // neither counts as active.
        const QString own =
            child.value(u"status"_s).toString(child.value(u"is_active"_s).toInt(1) ? u"active"_s : u"inactive"_s);
        // The id is compared as text because the query delivers text: a stored 7 matches "7". A
        // child without a class gives an empty string and drops out whenever a class is asked for.
        if (!classId.isEmpty() && child.value(u"class_id"_s).toVariant().toString() != classId)
            continue;
        if (!status.isEmpty() && status != u"all" && status != own)
            continue;
        // A class that can't be found leaves its cell empty, and a child without marks shows 0
        // days.
        rows.append({sheets::Cell::number(double(id)), personName(child),
                     classNames.value(child.value(u"class_id"_s).toInteger()), labels::childStatus(own),
                     sheets::Cell::number(days.value(id))});
    }
    return exportReply(format.isEmpty() ? u"csv"_s : format,
                       u"children_%1_%2"_s.arg(year).arg(month, 2, 10, QLatin1Char('0')), u"דוח ילדים"_s, rows);
}

} // namespace nuvela::backend::owner_dashboard
