/*
 * Turns a dashboard reply of either shape into one record and writes it back flat. fromJson takes
 * the store name and monthly amounts from the top level, then either follows the nested `stats`
 * object and returns, or reads the flat counts. Counts go through toInt and fall to 0, while
 * amounts go through readAmount and stay absent when unreadable. The nested branch works out the
 * absences itself; the flat one takes them as sent, so a written record reads back without a
 * second deduction.
 */
#include "models/dashboard_data.h"

#include "models/reading/record_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A real amount: a number as it is, a text read as a real number (a
// thousands comma makes it unreadable); absent, null and anything else
// give absent.
std::optional<double> readAmount(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        // Spaces around the text are tolerated: " 1200.5 " gives 1200.5, while "1,200" leaves ok
        // false and falls through to absent, not to 0.
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

} // namespace

qint64 DashboardData::toInt(const QJsonValue &value)
{
    return fields::wholeInt(value, 0);
}

DashboardData DashboardData::fromJson(const QJsonObject &json)
{
    DashboardData d;
    d.storeName = safeString(json.value(u"store_name"));
    d.monthlyRevenue = readAmount(json.value(u"monthly_revenue"));
    d.monthlyExpenses = readAmount(json.value(u"monthly_expenses"));

    const QJsonValue stats = json.value(u"stats");
    // An empty `stats` object still selects the nested shape, and its counts then stay 0.
    if (stats.isObject()) {
        const QJsonObject s = stats.toObject();
        qint64 employeesPresent = 0;
        const QJsonValue employees = s.value(u"employees");
        if (employees.isObject()) {
            d.totalEmployees = toInt(employees.toObject().value(u"total"));
            employeesPresent = toInt(employees.toObject().value(u"present"));
        }
        const QJsonValue children = s.value(u"children");
        if (children.isObject()) {
            d.totalChildren = toInt(children.toObject().value(u"total"));
            d.presentToday = toInt(children.toObject().value(u"present"));
        }
        d.totalClasses = toInt(s.value(u"classes"));
        const qint64 pendingLeave = toInt(s.value(u"pending_leave_requests"));
        d.unreadMessages = toInt(s.value(u"unread_messages"));
        const qint64 sick = toInt(s.value(u"sick"));
        const qint64 vacation = toInt(s.value(u"vacation"));
        // Needs the children block read first. With 30 children, 22 present, 3 sick and 2 on
        // vacation this gives 3; with 30 present and 1 sick the sum is -1 and is held at 0.
        d.absentToday = qMax<qint64>(0, d.totalChildren - d.presentToday - sick - vacation);
        d.additionalStats = QJsonObject{
            {u"employees_present"_s, employeesPresent},
            {u"pending_leave_requests"_s, pendingLeave},
            {u"sick"_s, sick},
            {u"vacation"_s, vacation},
        };
        // Leaving here keeps flat keys in the same reply from overwriting the nested counts.
        return d;
    }

    d.totalChildren = toInt(json.value(u"total_children"));
    d.totalEmployees = toInt(json.value(u"total_employees"));
    d.totalClasses = toInt(json.value(u"total_classes"));
    d.presentToday = toInt(json.value(u"present_today"));
    d.absentToday = toInt(json.value(u"absent_today"));
    d.unreadMessages = toInt(json.value(u"unread_messages"));
    const QJsonValue extra = json.value(u"additional_stats");
    if (extra.isObject())
        d.additionalStats = extra.toObject();
    return d;
}

OrderedJson DashboardData::toOrderedJson() const
{
    OrderedJson out;
    out.insertIfPresent(u"store_name"_s, storeName);
    out.insert(u"total_children"_s, totalChildren);
    out.insert(u"total_employees"_s, totalEmployees);
    out.insert(u"total_classes"_s, totalClasses);
    out.insert(u"present_today"_s, presentToday);
    out.insert(u"absent_today"_s, absentToday);
    out.insert(u"unread_messages"_s, unreadMessages);
    out.insertIfPresent(u"monthly_revenue"_s, monthlyRevenue);
    out.insertIfPresent(u"monthly_expenses"_s, monthlyExpenses);
    out.insertIfPresent(u"additional_stats"_s, additionalStats);
    return out;
}

} // namespace nuvela
