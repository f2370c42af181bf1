/*
 * Derives the texts, chips and rows of a monthly hours screen from the approval reply, today's
 * date and the staff list. Fixed tables give the order and wording of counters, labels and
 * signature steps, and small readers at the top turn absent, null or odd values into defaults
 * before anything is composed. approvalOf() comes first for a reply: its optional result goes to
 * approvalStatus(), whose text picks the chip. The functions keep no state, so they can be called
 * in any order and as often as needed.
 */
#include "services/work_hours/work_hours_record.h"

#include "utils/json_readers.h"
#include "utils/labels/label_table.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::work_hours {

namespace {

constexpr const char16_t *kMonths[] = {u"ינואר", u"פברואר", u"מרץ",    u"אפריל",   u"מאי",    u"יוני",
                                       u"יולי",  u"אוגוסט", u"ספטמבר", u"אוקטובר", u"נובמבר", u"דצמבר"};

// QJsonValue tells a missing key (undefined) from an explicit null; the screens treat both as no
// value.
bool absentOrNull(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// A number, or a text that holds one; anything else is absent.
std::optional<double> amountOf(const QJsonValue &value)
{
    // The type test keeps booleans, lists and objects away from safeDouble(), so they never count
    // as an amount.
    if (value.isDouble() || value.isString())
        return safeDouble(value);
    return std::nullopt;
}

QString trimmedText(const QJsonObject &object, const QString &key)
{
    return safeString(object.value(key)).value_or(QString()).trimmed();
}

QString money(double amount)
{
    // QString::number() ignores the user's locale: 18 gives "18.00" with a dot and no grouping.
    return QString::number(amount, 'f', 2);
}

// The text of a value that is there and not empty, else empty.
QString presentText(const QJsonValue &value)
{
    return absentOrNull(value) ? QString() : safeString(value).value_or(QString());
}

// Plain UTF-16 pointers let the table be built at compile time; counterChips() makes the strings
// when it needs them.
struct CounterRow {
    const char16_t *key;
    const char16_t *label;
    const char16_t *color;
};
// The order here is the order of the chips, and `key` is read from both the aggregate and the
// summary.
constexpr CounterRow kCounters[] = {
    {u"late_count", u"איחורים", u"counterLate"},
    {u"sick_count", u"מחלה", u"counterSick"},
    {u"vacation_count", u"חופש", u"counterVacation"},
    {u"absent_count", u"חיסורים", u"counterAbsent"},
    {u"holiday_worked_days", u"ימי חג שעבדת", u"counterHolidayWorked"},
    {u"holiday_total_days", u"סה\"כ ימי חג", u"counterHolidayTotal"},
};

constexpr LabelRow kTravelModes[] = {
    {u"auto_daily", u"חישוב יומי"},
    {u"monthly_pass", u"מנוי חודשי"},
    {u"fixed_monthly", u"סכום קבוע"},
};

constexpr LabelRow kHoursStatuses[] = {
    {u"present", u"נוכח"},
    {u"absent", u"חיסור"},
    {u"sick", u"מחלה"},
    {u"vacation", u"חופשה"},
};

// Puts a day's first and second time into one cell: "08:00:00" and "13:00:00" give "08:00, 13:00".
// A missing first time still holds its place as "-", giving "-, 13:00", while a missing second one
// adds nothing.
QString cellTimes(const QJsonObject &row, const QString &first, const QString &second)
{
    const QJsonValue one = row.value(first);
    QString text = tableTime(absentOrNull(one) ? u"-"_s : safeString(one).value_or(QString()));
    const QString two = presentText(row.value(second));
    if (!two.isEmpty())
        text += u", "_s + tableTime(two);
    return text;
}

} // namespace

// ---- Period ----

QString monthName(int month)
{
    // The range test guards the array index, as month 1 is element 0.
    return month >= 1 && month <= 12 ? QString::fromUtf16(kMonths[month - 1]) : QString();
}

QList<int> pickerYears(int currentYear)
{
    QList<int> years;
    // Both ends are included: 2025 gives 2023 to 2028.
    for (int year = currentYear - 2; year <= currentYear + 3; ++year)
        years.append(year);
    return years;
}

Period previousMonth(const QDate &today)
{
    return today.month() == 1 ? Period{today.year() - 1, 12} : Period{today.year(), today.month() - 1};
}

Period initialPeriod(std::optional<int> year, std::optional<int> month, const QDate &today)
{
    // A year or a month alone is not used; mixing it with part of today's period could name a
    // month nobody chose.
    if (year && month)
        return {*year, *month};
    return previousMonth(today);
}

// ---- Staff picker ----

QList<StaffEntry> staffEntries(const QList<Employee> &staff, const QString &search, std::optional<qint64> selectedId)
{
    // Both sides of the comparison are put in lower case; the needle once here, each name in the
    // loop.
    const QString needle = search.trimmed().toLower();
    QList<StaffEntry> filtered;
    QList<StaffEntry> chosen;
    bool chosenShown = false;
    for (const Employee &employee : staff) {
        // Skipped before the choice is looked at, so a chosen staff member who is no longer active
        // is not brought back.
        if (!employee.isActive())
            continue;
        const StaffEntry entry{employee.id, employee.firstName + u' ' + employee.lastName};
        // Collected before the search test, because this entry is needed exactly when the search
        // does not match it.
        if (selectedId && employee.id == *selectedId)
            chosen.append(entry);
        // The search runs on the joined name, so a text that spans the space between first and
        // last name also matches.
        if (needle.isEmpty() || entry.name.toLower().contains(needle)) {
            filtered.append(entry);
            chosenShown = chosenShown || (selectedId && employee.id == *selectedId);
        }
    }
    // The chosen entry is put in front only when the filter left it out, so it is not listed
    // twice. With Dana chosen and "yos" typed, the list is Dana and then the matches; with "da"
    // typed it is the matches alone.
    return chosenShown || !selectedId ? filtered : chosen + filtered;
}

// ---- The reply ----

std::optional<QJsonObject> approvalOf(const QJsonObject &reply)
{
    const QJsonValue approval = reply.value(u"approval"_s);
    if (!approval.isObject())
        return std::nullopt;
    return approval.toObject();
}

QString approvalStatus(const std::optional<QJsonObject> &approval)
{
    if (!approval)
        return u"none"_s;
    const QJsonValue status = approval->value(u"status"_s);
    // A status that is there but gives no text also reads as "none".
    return absentOrNull(status) ? u"none"_s : safeString(status).value_or(u"none"_s);
}

StatusChip ownerStatusChip(const QString &status)
{
    if (status == u"draft")
        return {u"טיוטה"_s, u"secondaryText"_s};
    if (status == u"pending_employee")
        return {u"ממתין לחתימת עובד"_s, u"statusAmber"_s};
    if (status == u"employee_signed")
        return {u"העובד חתם"_s, u"statusBlue"_s};
    if (status == u"manager_signed")
        return {u"המנהל חתם"_s, u"statusGreen"_s};
    if (status == u"sent_to_accountant")
        return {u"נשלח לרואה חשבון"_s, u"statusGreen"_s};
    if (status == u"disputed")
        return {u"מוכחש"_s, u"statusRed"_s};
    // Reached by "none" and by statuses not listed above, including an empty one.
    return {u"לא נשלח"_s, u"secondaryText"_s};
}

QString employeeNumber(const QJsonValue &employee)
{
    if (!employee.isObject())
        return {};
    const QJsonObject object = employee.toObject();
    const QJsonValue external = object.value(u"external_employee_number"_s);
    // Only an absent or null external number gives way; an empty text there is kept and the result
    // is empty.
    const QJsonValue number = absentOrNull(external) ? object.value(u"employee_number"_s) : external;
    return presentText(number).trimmed();
}

QString shownValue(const QJsonValue &value)
{
    return absentOrNull(value) ? u"0"_s : safeString(value).value_or(u"0"_s);
}

// ---- Counters ----

int counterValue(const QJsonValue &value)
{
    if (value.isDouble())
        return int(safeInt(value).value_or(0));
    if (value.isString()) {
        bool ok = false;
        // toInt() takes the whole text or nothing, so " 4 " counts 4 after trimming, while "4
        // days" or a number too large for an int counts 0.
        const int whole = value.toString().trimmed().toInt(&ok);
        return ok ? whole : 0;
    }
    return 0;
}

QList<CounterChip> counterChips(const QJsonValue &aggregate, const std::optional<QJsonObject> &summary)
{
    // An aggregate that is not an object becomes an empty one, so each counter then falls back to
    // the summary.
    const QJsonObject counts = aggregate.toObject();
    QList<CounterChip> chips;
    for (const CounterRow &row : kCounters) {
        const QString key = QString::fromUtf16(row.key);
        QJsonValue value = counts.value(key);
        // The fallback is for missing values only. A 0 in the aggregate stands and hides the chip,
        // even when the summary holds 3.
        if (absentOrNull(value) && summary)
            value = summary->value(key);
        const int count = counterValue(value);
        if (count > 0)
            chips.append({key, QString::fromUtf16(row.label), count, QString::fromUtf16(row.color)});
    }
    return chips;
}

// ---- Extras ----

std::optional<QString> composedAddress(const QJsonObject &employee)
{
    const QString street = trimmedText(employee, u"address_street"_s);
    const QString number = trimmedText(employee, u"address_house_number"_s);
    QString base;
    if (street.isEmpty()) {
        // The older field is used whole, without the house number, which is joined only to a
        // street.
        base = trimmedText(employee, u"address"_s);
        if (base.isEmpty())
            return std::nullopt;
    } else {
        base = number.isEmpty() ? street : QString(street + u' ' + number);
    }
    QStringList parts;
    // Adds a detail only when it has text, so an address without any gets no empty brackets.
    // `word` ends in its own space.
    const auto addPart = [&](const QString &key, const QString &word) {
        const QString text = trimmedText(employee, key);
        if (!text.isEmpty())
            parts.append(word + text);
    };
    addPart(u"address_entrance"_s, u"כניסה "_s);
    addPart(u"address_floor"_s, u"קומה "_s);
    addPart(u"address_apartment"_s, u"דירה "_s);
    const QString extra = parts.isEmpty() ? QString() : QString(u" ("_s + parts.join(u", "_s) + u')');
    const QString city = trimmedText(employee, u"city"_s);
    // The details follow the city when there is one: street "Herzl", number "5", city "Haifa" and
    // floor "2" give "Herzl 5, Haifa (קומה 2)".
    return city.isEmpty() ? QString(base + extra) : QString(base + u", "_s + city + extra);
}

std::optional<QString> travelText(const QJsonObject &employee, bool withDistance)
{
    const QString mode = trimmedText(employee, u"travel_calc_mode"_s);
    if (mode.isEmpty() || mode == u"none")
        return std::nullopt;
    // A mode missing from the table is shown by its wire name, so the rest of the line is still
    // useful.
    QString text = lookupLabel(kTravelModes, mode).value_or(mode);
    const std::optional<double> distance =
        withDistance ? amountOf(employee.value(u"travel_distance_meters"_s)) : std::nullopt;
    // The fraction is cut, not rounded: 4200.9 shows 4200. A distance of 0 is shown, unlike the
    // costs below.
    if (distance)
        text += u" • "_s + QString::number(qint64(std::trunc(*distance))) + u" מ׳"_s;
    const std::optional<double> daily = amountOf(employee.value(u"travel_daily_round_trip_cost"_s));
    // value_or(0) drops a missing cost and a zero one alike. Each cost is judged by its own value
    // and not by the mode, so several can appear in one line.
    if (daily.value_or(0) > 0)
        text += u" • ₪"_s + money(*daily) + u" ליום"_s;
    const std::optional<double> pass = amountOf(employee.value(u"travel_monthly_pass_cost"_s));
    if (pass.value_or(0) > 0)
        text += u" • מנוי ₪"_s + money(*pass);
    const std::optional<double> fixed = amountOf(employee.value(u"travel_monthly_fixed_amount"_s));
    if (fixed.value_or(0) > 0)
        text += u" • קבוע ₪"_s + money(*fixed);
    return text;
}

QList<ExtraLine> extraLines(const QJsonValue &employeeValue)
{
    QList<ExtraLine> lines;
    if (!employeeValue.isObject())
        return lines;
    const QJsonObject employee = employeeValue.toObject();
    if (const std::optional<QString> address = composedAddress(employee))
        lines.append({u"home"_s, u"כתובת מגורים"_s, *address});
    if (const std::optional<QString> travel = travelText(employee))
        lines.append({u"car"_s, u"נסיעות"_s, *travel});
    const std::optional<double> bonus = amountOf(employee.value(u"fixed_monthly_bonus_amount"_s));
    // Without an amount above 0 there is no bonus line, whatever its label or type says.
    if (bonus.value_or(0) > 0) {
        const QString label = trimmedText(employee, u"fixed_monthly_bonus_label"_s);
        // Compared exactly, untrimmed; a type other than "gross" or "net" adds no suffix to the
        // amount.
        const QString type = safeString(employee.value(u"fixed_monthly_bonus_type"_s)).value_or(QString());
        QString value = u"₪"_s + money(*bonus);
        if (type == u"gross")
            value += u" (ברוטו)"_s;
        else if (type == u"net")
            value += u" (נטו)"_s;
        lines.append({u"money"_s, label.isEmpty() ? u"תוספת חודשית"_s : label, value});
    }
    return lines;
}

// ---- Hours table ----

QString tableDate(const QString &text)
{
    // A text the date reader turns down gets a second try as a date with a time. Its day is taken
    // as written, without conversion to local time. If both fail, the text itself is returned so
    // the cell still shows something.
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate).date();
    if (!date.isValid())
        return text;
    // The locale is named here so that the weekday is Hebrew whatever the system's language.
    return QLocale(QLocale::Hebrew, QLocale::Israel).toString(date, u"dd/MM (ddd)"_s);
}

QString tableTime(const QString &text)
{
    if (text.isEmpty() || text == u"-")
        return u"-"_s;
    // Only times with seconds are cut; "08:30" has 5 characters and passes through.
    if (text.size() >= 8 && text.contains(u':'))
        return text.left(5);
    return text;
}

QString hoursStatusLabel(const QString &status)
{
    return lookupLabel(kHoursStatuses, status).value_or(status);
}

QList<HoursRow> hoursRows(const QJsonValue &hoursJson)
{
    QList<HoursRow> rows;
    for (const QJsonObject &row : safeObjectList(hoursJson)) {
        // The values follow the field order of HoursRow. They are all strings, so the compiler
        // would not notice two of them swapped.
        rows.append({tableDate(presentText(row.value(u"date"_s))), cellTimes(row, u"check_in_1"_s, u"check_in_2"_s),
                     cellTimes(row, u"check_out_1"_s, u"check_out_2"_s), shownValue(row.value(u"hours"_s)),
                     hoursStatusLabel(presentText(row.value(u"status"_s)))});
    }
    return rows;
}

// ---- Signatures ----

QList<SignatureLine> signatureLines(const QJsonObject &approval)
{
    struct Row {
        const char16_t *label;
        const char16_t *time;
        const char16_t *note;
    };
    // The steps in the order they are shown. A null note key marks a step that carries no note.
    static constexpr Row kRows[] = {
        {u"נשלח לעובד", u"sent_to_employee_at", nullptr},
        {u"חתימת עובד", u"employee_signed_at", u"employee_signature_note"},
        {u"חתימת מנהל", u"manager_signed_at", u"manager_signature_note"},
        {u"נשלח לרו\"ח", u"sent_to_accountant_at", nullptr},
    };
    QList<SignatureLine> lines;
    // Each step gives a line even without a time, so pending steps stay visible; done() then tells
    // them apart.
    for (const Row &row : kRows) {
        SignatureLine line;
        line.label = QString::fromUtf16(row.label);
        line.time = presentText(approval.value(QString::fromUtf16(row.time)));
        // Guards the null key. The note is read whether or not the step has a time.
        if (row.note)
            line.note = presentText(approval.value(QString::fromUtf16(row.note)));
        lines.append(line);
    }
    return lines;
}

} // namespace nuvela::work_hours
