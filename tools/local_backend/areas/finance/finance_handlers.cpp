#include "areas/finance/finance_handlers.h"

#include "areas/finance/finance_files.h"
#include "areas/finance/ledger_handlers.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/download_links.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QJsonArray>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::finance {

namespace {

const QString kEntries = u"finance_entries"_s;
const QString kCategories = u"finance_categories"_s;
const QString kSettings = u"finance_settings"_s;
// Kept an hour; the browser may fetch a file again while it lasts.
const download_links::Shelf kExports{u"finance_exports"_s, u"/finance-exports"_s, false, 3600};
constexpr int kMaxDescription = 500;
constexpr int kMaxExportMonths = 36;

constexpr const char16_t *kMonthNames[] = {u"ינואר", u"פברואר", u"מרץ",    u"אפריל",   u"מאי",    u"יוני",
                                           u"יולי",  u"אוגוסט", u"ספטמבר", u"אוקטובר", u"נובמבר", u"דצמבר"};

// The books are the owner's, a manager's and an acting administrator's.
void requireBooks(const Caller &caller)
{
    const bool allowed = caller.type == UserType::Owner
        || (caller.type == UserType::Employee && isManagerRecord(caller.record))
        || (caller.type == UserType::SupportAdmin && caller.actingForDaycare);
    if (!allowed)
        throw roleRefusal(u"אין הרשאה לנתוני הכספים של המעון."_s);
}

struct Month {
    int year = 0;
    int month = 0;
    QDate first() const { return QDate(year, month, 1); }
    QString key() const { return u"%1-%2"_s.arg(year).arg(month, 2, 10, QChar(u'0')); }
    Month shifted(int months) const
    {
        const QDate day = first().addMonths(months);
        return {day.year(), day.month()};
    }
    bool operator<=(const Month &other) const { return first() <= other.first(); }
};

// A whole number of a query or body value (a number or a text of digits).
std::optional<int> wholeOf(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::trunc(number) == number && std::abs(number) < 100000)
            return int(number);
        return std::nullopt;
    }
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

Month checkedMonth(const QJsonValue &year, const QJsonValue &month, const QString &yearKey, const QString &monthKey)
{
    const std::optional<int> y = wholeOf(year);
    const std::optional<int> m = wholeOf(month);
    if (!y || !m || *y < 2000 || *y > 2100 || *m < 1 || *m > 12)
        throw ApiError(400, u"rest_invalid_param"_s, u"שנה או חודש לא תקינים."_s,
                       {{u"params"_s, QJsonArray{yearKey, monthKey}}});
    return {*y, *m};
}

Month queryMonth(const RouteRequest &request, const QString &yearKey = u"year"_s, const QString &monthKey = u"month"_s)
{
    return checkedMonth(QJsonValue(request.query.queryItemValue(yearKey)),
                        QJsonValue(request.query.queryItemValue(monthKey)), yearKey, monthKey);
}

Month bodyMonth(const QJsonObject &body, const QString &yearKey, const QString &monthKey)
{
    return checkedMonth(body.value(yearKey), body.value(monthKey), yearKey, monthKey);
}

double amountOf(const QJsonObject &entry)
{
    const QJsonValue value = entry.value(u"amount"_s);
    return value.isDouble() ? value.toDouble() : value.toString().trimmed().toDouble();
}

// An amount of a request body: a number, or a text of digits with an
// optional decimal point (no exponent, no grouping).
std::optional<double> moneyOf(const QJsonValue &value)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? std::optional<double>(value.toDouble()) : std::nullopt;
    if (!value.isString())
        return std::nullopt;
    static const QRegularExpression kPlain(u"^-?[0-9]{1,12}(\\.[0-9]{1,12})?$"_s);
    const QString text = value.toString().trimmed();
    if (!kPlain.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

// Whether the amount (at most kMaxAmount) is a whole number of agorot: the
// tolerance covers the binary form of a decimal such as 0.29, far below an agora.
bool inAgorot(double value)
{
    const double scaled = value * 100;
    return std::abs(scaled - std::round(scaled)) <= 1e-6;
}

double cents(double value)
{
    return std::round(value * 100) / 100;
}

QString amountText(double value)
{
    return QString::number(cents(value), 'f', 2);
}

bool isIncome(const QJsonObject &entry)
{
    return entry.value(u"type"_s).toString() == u"income"_s;
}

QList<QJsonObject> entriesWhere(Backend &backend, qint64 daycareId, const std::function<bool(const QDate &)> &keep)
{
    QList<QJsonObject> out;
    for (const QJsonObject &entry : backend.store().documents(kEntries, daycareId)) {
        const QDate day = QDate::fromString(entry.value(u"date"_s).toString(), Qt::ISODate);
        if (day.isValid() && keep(day))
            out.append(entry);
    }
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"date"_s).toString() < b.value(u"date"_s).toString();
    });
    return out;
}

QList<QJsonObject> monthEntries(Backend &backend, qint64 daycareId, const Month &month)
{
    return entriesWhere(backend, daycareId,
                        [&month](const QDate &day) { return day.year() == month.year && day.month() == month.month; });
}

struct Totals {
    double income = 0;
    double expense = 0;
    double net() const { return income - expense; }
};

Totals totalsOf(const QList<QJsonObject> &entries)
{
    Totals totals;
    for (const QJsonObject &entry : entries)
        (isIncome(entry) ? totals.income : totals.expense) += amountOf(entry);
    return totals;
}

QJsonObject settingsOf(Backend &backend, qint64 daycareId)
{
    const QList<QJsonObject> settings = backend.store().documents(kSettings, daycareId);
    return settings.isEmpty() ? QJsonObject() : settings.first();
}

// The balance at the start of the month: the daycare's opening balance and
// every entry before the month.
double openingBalance(Backend &backend, qint64 daycareId, const Month &month)
{
    const QDate first = month.first();
    const Totals before =
        totalsOf(entriesWhere(backend, daycareId, [&first](const QDate &day) { return day < first; }));
    return settingsOf(backend, daycareId).value(u"opening_balance"_s).toDouble() + before.net();
}

// The daycare's categories by slug.
QHash<QString, QJsonObject> categoriesBySlug(Backend &backend, qint64 daycareId)
{
    QHash<QString, QJsonObject> out;
    for (const QJsonObject &category : backend.store().documents(kCategories, daycareId))
        out.insert(category.value(u"name"_s).toString(), category);
    return out;
}

QJsonObject summaryOf(const Totals &totals)
{
    return {
        {u"income"_s, cents(totals.income)}, {u"expenses"_s, cents(totals.expense)}, {u"net"_s, cents(totals.net())}};
}

QJsonObject monthReport(Backend &backend, qint64 daycareId, const Month &month)
{
    const QList<QJsonObject> entries = monthEntries(backend, daycareId, month);
    const QHash<QString, QJsonObject> known = categoriesBySlug(backend, daycareId);
    QMap<QString, double> income;
    QMap<QString, double> expenses;
    for (const QJsonObject &entry : entries)
        (isIncome(entry) ? income : expenses)[entry.value(u"category"_s).toString()] += amountOf(entry);
    const auto rows = [&known](const QMap<QString, double> &totals) {
        QList<std::pair<QString, double>> sorted(totals.keyValueBegin(), totals.keyValueEnd());
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto &a, const auto &b) { return a.second > b.second; });
        QJsonArray out;
        for (const auto &[slug, total] : sorted) {
            QJsonObject row{{u"category"_s, slug}, {u"total"_s, cents(total)}};
            if (known.contains(slug))
                row.insert(u"category_name_he"_s, known.value(slug).value(u"name_he"_s));
            out.append(row);
        }
        return out;
    };
    const Totals totals = totalsOf(entries);
    return {{u"year"_s, month.year},
            {u"month"_s, month.month},
            {u"summary"_s,
             QJsonObject{{u"total_income"_s, cents(totals.income)},
                         {u"total_expenses"_s, cents(totals.expense)},
                         {u"net_profit"_s, cents(totals.net())}}},
            {u"income"_s, rows(income)},
            {u"expenses"_s, rows(expenses)}};
}

RouteReply addEntry(RouteRequest &request, Backend &backend, bool income)
{
    const Caller &caller = request.who();
    requireBooks(caller);
    const QJsonObject body = request.bodyObject();
    const QJsonValue amountValue = body.value(u"amount"_s);
    const std::optional<double> typed = moneyOf(amountValue);
    if (!typed || *typed <= 0)
        throw ApiError(400, u"rest_invalid_param"_s, u"יש להזין סכום חיובי."_s,
                       {{u"params"_s, QJsonArray{u"amount"_s}}});
    if (*typed > kMaxAmount)
        throw ApiError(400, u"rest_invalid_param"_s, u"הסכום גדול מדי (עד 10,000,000 ₪)."_s,
                       {{u"params"_s, QJsonArray{u"amount"_s}}});
    // The books keep whole agorot: an amount finer than that is refused
    // rather than rounded, so what was typed is what is stored.
    if (!inAgorot(*typed))
        throw ApiError(400, u"rest_invalid_param"_s, u"הסכום יכול לכלול עד שתי ספרות אחרי הנקודה."_s,
                       {{u"params"_s, QJsonArray{u"amount"_s}}});
    const double amount = *typed;
    const QJsonValue descriptionValue = body.value(u"description"_s);
    if (!descriptionValue.isUndefined() && !descriptionValue.isNull() && !descriptionValue.isString())
        throw ApiError(400, u"rest_invalid_param"_s, u"התיאור אינו טקסט."_s,
                       {{u"params"_s, QJsonArray{u"description"_s}}});
    const QString description = descriptionValue.toString().trimmed();
    if (description.size() > kMaxDescription)
        throw ApiError(400, u"rest_invalid_param"_s, u"התיאור ארוך מדי."_s,
                       {{u"params"_s, QJsonArray{u"description"_s}}});
    const Month month = bodyMonth(body, u"year"_s, u"month"_s);
    const QString type = income ? u"income"_s : u"expense"_s;

    QJsonObject entry{{u"type"_s, type},
                      {u"category_type"_s, type},
                      {u"amount"_s, amountText(amount)},
                      {u"description"_s, description},
                      {u"created_by_type"_s, userTypeText(caller.type)},
                      {u"created_by_id"_s, caller.userId},
                      {u"created_at"_s, Backend::formatTime(backend.now())}};
    const QJsonValue categoryValue = body.value(u"category_id"_s);
    if (categoryValue.isUndefined() || categoryValue.isNull()) {
        entry.insert(u"category_id"_s, QJsonValue::Null);
        entry.insert(u"category"_s, income ? u"other_income"_s : QString());
        entry.insert(u"section"_s, u"business"_s);
    } else {
        const qint64 categoryId = requiredId(body, u"category_id"_s);
        const std::optional<QJsonObject> category = backend.store().document(kCategories, categoryId, caller.daycareId);
        if (!category)
            throw ApiError(400, u"invalid_category"_s, u"הקטגוריה לא נמצאה במעון."_s,
                           {{u"params"_s, QJsonArray{u"category_id"_s}}});
        if (category->value(u"type"_s).toString() != type)
            throw ApiError(400, u"invalid_category"_s, u"הקטגוריה אינה מתאימה לסוג התנועה."_s,
                           {{u"params"_s, QJsonArray{u"category_id"_s}}});
        entry.insert(u"category_id"_s, categoryId);
        entry.insert(u"category"_s, category->value(u"name"_s));
        entry.insert(u"category_name_he"_s, category->value(u"name_he"_s));
        entry.insert(u"section"_s, category->value(u"section"_s).toString(u"business"_s));
    }
    // An entry of this month is dated today, one of another month its first day.
    const QDate today = backend.today();
    const QDate day = today.year() == month.year && today.month() == month.month ? today : month.first();
    entry.insert(u"date"_s, day.toString(Qt::ISODate));
    // A quick expense is marked as one, with its receipt.
    if (!income)
        ledgers::applyQuickAdd(body, entry, request, backend);
    const qint64 id = backend.store().insert(kEntries, caller.daycareId, entry);
    entry.insert(u"id"_s, id);
    entry.insert(u"daycare_id"_s, caller.daycareId);
    return RouteReply::ok(
        {{u"success"_s, true}, {u"entry_id"_s, id}, {u"entry"_s, ledgers::shownEntry(backend, entry)}}, 201);
}

RouteReply exportCashflow(RouteRequest &request, Backend &backend, bool pdf)
{
    const Caller &caller = request.who();
    requireBooks(caller);
    const QJsonObject body = request.bodyObject();
    const Month start = bodyMonth(body, u"start_year"_s, u"start_month"_s);
    const Month end = bodyMonth(body, u"end_year"_s, u"end_month"_s);
    if (!(start <= end) || start.shifted(kMaxExportMonths - 1).first() < end.first())
        throw ApiError(400, u"rest_invalid_param"_s, u"טווח הייצוא אינו תקין."_s,
                       {{u"params"_s, QJsonArray{u"start_month"_s, u"end_month"_s}}});

    CashflowExport data;
    data.daycareName = daycareOf(backend, caller.daycareId).value(u"name"_s).toString();
    data.period = start.key() == end.key() ? start.key() : start.key() + u" – "_s + end.key();
    data.openingBalance = openingBalance(backend, caller.daycareId, start);
    const QDate from = start.first();
    const QDate to = end.first().addMonths(1);
    const QHash<QString, QJsonObject> known = categoriesBySlug(backend, caller.daycareId);
    for (const QJsonObject &entry :
         entriesWhere(backend, caller.daycareId, [&](const QDate &day) { return day >= from && day < to; })) {
        const QString slug = entry.value(u"category"_s).toString();
        data.rows.append({entry.value(u"date"_s).toString(), isIncome(entry), slug,
                          known.value(slug).value(u"name_he"_s).toString(), entry.value(u"description"_s).toString(),
                          amountOf(entry)});
    }

    const QString stem =
        u"cashflow_%1"_s.arg(start.key() == end.key() ? start.key() : start.key() + u"_"_s + end.key());
    const QString name = stem + (pdf ? u".pdf"_s : u".xlsx"_s);
    const QByteArray file = pdf ? cashflowPdf(data) : cashflowWorkbook(data);
    if (file.isEmpty())
        throw ApiError(500, u"export_failed"_s, u"יצירת קובץ הייצוא נכשלה."_s);
    const QString url = download_links::offer(
        backend, kExports, caller.daycareId, name,
        pdf ? "application/pdf" : "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", file);
    return RouteReply::ok({{u"success"_s, true}, {u"download_url"_s, url}, {u"filename"_s, name}});
}

} // namespace

RouteReply summary(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    requireBooks(caller);
    const QDate today = backend.today();
    const bool given = request.query.hasQueryItem(u"year"_s) || request.query.hasQueryItem(u"month"_s);
    const Month month = given ? queryMonth(request) : Month{today.year(), today.month()};
    const Totals now = totalsOf(monthEntries(backend, caller.daycareId, month));
    const Totals before = totalsOf(monthEntries(backend, caller.daycareId, month.shifted(-1)));
    return RouteReply::ok(
        {{u"success"_s, true},
         {u"year"_s, month.year},
         {u"month"_s, month.month},
         {u"summary"_s, QJsonObject{{u"this_month"_s, summaryOf(now)}, {u"last_month"_s, summaryOf(before)}}}});
}

RouteReply cashflow(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    requireBooks(caller);
    const Month month = queryMonth(request);
    const QList<QJsonObject> entries = monthEntries(backend, caller.daycareId, month);
    QHash<QString, double> totals;
    QJsonArray list;
    for (const QJsonObject &entry : entries) {
        totals[entry.value(u"category"_s).toString()] += amountOf(entry);
        list.append(ledgers::shownEntry(backend, entry));
    }
    QJsonArray categories;
    for (const QJsonObject &category : backend.store().documents(kCategories, caller.daycareId)) {
        const QString slug = category.value(u"name"_s).toString();
        if (!totals.contains(slug))
            continue;
        QJsonObject row = category;
        row.insert(u"total"_s, cents(totals.value(slug)));
        categories.append(row);
    }
    const double opening = openingBalance(backend, caller.daycareId, month);
    return RouteReply::ok({{u"success"_s, true},
                           {u"year"_s, month.year},
                           {u"month"_s, month.month},
                           {u"entries"_s, list},
                           {u"categories"_s, categories},
                           {u"opening_balance"_s, amountText(opening)},
                           {u"closing_balance"_s, amountText(opening + totalsOf(entries).net())}});
}

RouteReply forecast(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    requireBooks(caller);
    const Month start = queryMonth(request, u"start_year"_s, u"start_month"_s);
    const std::optional<int> years = wholeOf(QJsonValue(request.query.queryItemValue(u"years_ahead"_s)));
    if (!years || *years < 1 || *years > 5)
        throw ApiError(400, u"rest_invalid_param"_s, u"טווח התחזית הוא שנה עד חמש שנים."_s,
                       {{u"params"_s, QJsonArray{u"years_ahead"_s}}});
    // The months ahead follow the average of the three months before the start.
    Totals average;
    int counted = 0;
    for (int back = 1; back <= 3; ++back) {
        const QList<QJsonObject> entries = monthEntries(backend, caller.daycareId, start.shifted(-back));
        if (entries.isEmpty())
            continue;
        const Totals month = totalsOf(entries);
        average.income += month.income;
        average.expense += month.expense;
        ++counted;
    }
    if (counted > 0) {
        average.income /= counted;
        average.expense /= counted;
    }
    const QJsonObject settings = settingsOf(backend, caller.daycareId);
    const double startingBalance = openingBalance(backend, caller.daycareId, start);
    double balance = startingBalance;
    QJsonArray months;
    for (int i = 0; i < *years * 12; ++i) {
        const Month month = start.shifted(i);
        const QList<QJsonObject> actual = monthEntries(backend, caller.daycareId, month);
        // A month with entries of its own (the start, or one booked ahead) counts them.
        const Totals figures = actual.isEmpty() ? average : totalsOf(actual);
        const double closing = balance + figures.net();
        months.append(QJsonObject{{u"year"_s, month.year},
                                  {u"month"_s, month.month},
                                  {u"month_name"_s, QString::fromUtf16(kMonthNames[month.month - 1])},
                                  {u"opening"_s, cents(balance)},
                                  {u"income"_s, cents(figures.income)},
                                  {u"expense"_s, cents(figures.expense)},
                                  {u"closing"_s, cents(closing)}});
        balance = closing;
    }
    return RouteReply::ok({{u"success"_s, true},
                           {u"forecast"_s, months},
                           {u"summary"_s,
                            QJsonObject{{u"starting_balance"_s, cents(startingBalance)},
                                        {u"credit_limit"_s, settings.value(u"credit_limit"_s).toDouble()},
                                        {u"final_balance"_s, cents(balance)}}}});
}

RouteReply addIncome(RouteRequest &request, Backend &backend)
{
    return addEntry(request, backend, true);
}

RouteReply addExpense(RouteRequest &request, Backend &backend)
{
    return addEntry(request, backend, false);
}

RouteReply deleteEntry(RouteRequest &request, Backend &backend)
{
    requireBooks(request.who());
    const QJsonObject entry = daycareRecord(backend, request, kEntries, u"התנועה לא נמצאה."_s);
    backend.store().remove(kEntries, entry.value(u"id"_s).toInteger());
    return RouteReply::ok({{u"success"_s, true}, {u"deleted"_s, entry.value(u"id"_s)}});
}

RouteReply exportPdf(RouteRequest &request, Backend &backend)
{
    return exportCashflow(request, backend, true);
}

RouteReply exportExcel(RouteRequest &request, Backend &backend)
{
    return exportCashflow(request, backend, false);
}

RouteReply download(RouteRequest &request, Backend &backend)
{
    return download_links::serve(request, backend, kExports);
}

RouteReply categories(RouteRequest &request, Backend &backend)
{
    QJsonArray list;
    for (const QJsonObject &category : backend.store().documents(kCategories, request.who().daycareId))
        list.append(category);
    return RouteReply::ok({{u"success"_s, true}, {u"categories"_s, list}});
}

RouteReply updateCategoryColor(RouteRequest &request, Backend &backend)
{
    requireBooks(request.who());
    QJsonObject category = daycareRecord(backend, request, kCategories, u"הקטגוריה לא נמצאה."_s);
    static const QRegularExpression kColor(u"^#[0-9A-Fa-f]{6}$"_s);
    const QJsonValue color = request.bodyObject().value(u"color"_s);
    if (!color.isString() || !kColor.match(color.toString()).hasMatch())
        throw ApiError(400, u"rest_invalid_param"_s, u"צבע לא תקין."_s, {{u"params"_s, QJsonArray{u"color"_s}}});
    category.insert(u"color"_s, color.toString().toUpper());
    backend.store().update(kCategories, category.value(u"id"_s).toInteger(), category);
    return RouteReply::ok({{u"success"_s, true}, {u"category"_s, category}});
}

RouteReply financialReport(RouteRequest &request, Backend &backend)
{
    requireBooks(request.who());
    const Month month = queryMonth(request);
    return RouteReply::ok({{u"success"_s, true}, {u"report"_s, monthReport(backend, request.who().daycareId, month)}});
}

RouteReply financialExport(RouteRequest &request, Backend &backend)
{
    requireBooks(request.who());
    const Month month = queryMonth(request);
    const QString name = u"financial_report_%1.json"_s.arg(month.key());
    return RouteReply::ok({{u"success"_s, true},
                           {u"filename"_s, name},
                           {u"message"_s, u"הדוח הכספי נשלח למייל"_s},
                           {u"export_data"_s, monthReport(backend, request.who().daycareId, month)}});
}

} // namespace nuvela::backend::finance
