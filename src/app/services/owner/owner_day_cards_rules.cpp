/*
 * Turns JSON replies into rows ready to show: six figures for the morning board, and a list of
 * alerts with their colours and icons. figures() picks the sections out of one object and passes
 * them to the small formatters, which accept gaps and wrong types by giving a zero, a dash or an
 * empty text. For alerts, alertsFromReply builds the list, withoutId drops entries from it and
 * lookForType chooses the appearance. No state is kept between calls.
 */
#include "services/owner/owner_day_cards_rules.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// A count for arithmetic: a number toward zero, anything else 0.
qint64 countOf(const QJsonValue &value)
{
    // Numbers sent as text are not parsed: "12" counts as 0, while 12.9 counts as 12.
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    return std::isfinite(number) ? qint64(std::trunc(number)) : 0;
}

QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers become their digits, so an id sent as 42 equals one sent as "42".
        // Fractions and values from 1e15 up give an empty text.
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
    }
    return {};
}

} // namespace

namespace morning_board {

QString valueText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole values are printed through qint64, since the double form below keeps only six
        // significant digits and would show 1234567 with an exponent.
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number);
    }
    return u"0"_s;
}

QString attendancePercent(const QJsonObject &counts)
{
    const qint64 total = countOf(counts.value(u"total"_s));
    // Guards the division below. An absent or non-numeric total also counts as 0 and shows the
    // dashes.
    if (total == 0)
        return u"---"_s;
    const qint64 present = countOf(counts.value(u"present"_s));
    // Computed in doubles to avoid integer division: 17 of 24 is 70.83 and shows 71.
    const auto percent = qint64(std::round(double(present) * 100.0 / double(total)));
    return QString::number(percent) + u"% נוכחות"_s;
}

QString formatAmount(const QJsonValue &amount)
{
    // Only an absent, null or zero amount reads as no debts. Anything else shows a figure rounded
    // to the nearest shekel: 1249.5 gives "1250 ₪".
    if (amount.isUndefined() || amount.isNull() || (amount.isDouble() && amount.toDouble() == 0.0))
        return u"אין חובות"_s;
    qint64 shekels = 0;
    if (amount.isDouble() && std::isfinite(amount.toDouble()))
        shekels = qint64(std::round(amount.toDouble()));
    return QString::number(shekels) + u" ₪"_s;
}

bool isShortage(const QJsonObject &cls)
{
    // A missing or non-text status reads as "ok", so a class counts as short only when the reply
    // says so.
    return cls.value(u"status"_s).toString(u"ok"_s) == u"shortage";
}

QString classesStatusSummary(const QJsonArray &classes)
{
    int short_ = 0;
    for (const QJsonValue &cls : classes)
        short_ += isShortage(cls.toObject());
    // An empty class list also ends here, as nothing in it is short.
    if (short_ == 0)
        return u"כולן תקינות"_s;
    return QString::number(short_) + u" עם חוסר צוות"_s;
}

QString classLine(const QJsonObject &cls)
{
    // An absent or null field stays blank here, where valueText alone would print "0" and claim a
    // count that was not sent.
    const auto field = [&cls](const QString &key) {
        const QJsonValue value = cls.value(key);
        return value.isUndefined() || value.isNull() ? QString() : valueText(value);
    };
    return field(u"name"_s) + u" — "_s + field(u"present_children"_s) + u" ילדים, "_s + field(u"present_staff"_s)
        + u" מטפלות (צריך "_s + field(u"needed_staff"_s) + u')';
}

QJsonArray classesOf(const QJsonObject &cards)
{
    // A value that is not an array gives an empty one, so the board then shows 0 classes.
    return cards.value(u"classes"_s).toArray();
}

QList<Figure> figures(const QJsonObject &cards)
{
    // Each missing section becomes an empty object, so its figures still appear: attendance
    // without data shows "0/0" with "---" beneath.
    const QJsonObject attendance = cards.value(u"attendance"_s).toObject();
    const QJsonObject children = attendance.value(u"children"_s).toObject();
    const QJsonObject staff = attendance.value(u"staff"_s).toObject();
    const QJsonObject absence = cards.value(u"absence"_s).toObject();
    const QJsonObject payments = cards.value(u"payments"_s).toObject();
    const QJsonObject messages = cards.value(u"messages"_s).toObject();
    const QJsonArray classes = classesOf(cards);
    // Prints the values as they came, whereas attendancePercent calculates with countOf: a count
    // sent as text shows here but adds nothing to the percentage.
    const auto ratio = [](const QJsonObject &counts) -> QString {
        return valueText(counts.value(u"present"_s)) + u'/' + valueText(counts.value(u"total"_s));
    };
    return {
        {u"ילדים"_s, ratio(children), attendancePercent(children), u"child"_s, u"boardChildren"_s},
        {u"צוות"_s, ratio(staff), attendancePercent(staff), u"people"_s, u"boardStaff"_s},
        {u"חולים / נעדרים"_s, valueText(absence.value(u"sick"_s)),
         u"חופשה: "_s + valueText(absence.value(u"vacation"_s)), u"health"_s, u"boardAbsence"_s},
        {u"חובות פתוחים"_s, valueText(payments.value(u"overdue_children"_s)),
         formatAmount(payments.value(u"overdue_amount"_s)), u"money"_s, u"boardDebts"_s},
        {u"הודעות"_s, valueText(messages.value(u"unread"_s)), u"ממתינות לקריאה"_s, u"message"_s, u"boardMessages"_s},
        {u"כיתות"_s, QString::number(classes.size()), classesStatusSummary(classes), u"chart"_s, u"boardClasses"_s},
    };
}

} // namespace morning_board

namespace smart_alerts {

QList<Alert> alertsFromReply(const QJsonObject &reply)
{
    QList<Alert> out;
    const QJsonValue alerts = reply.value(u"alerts"_s);
    if (!alerts.isArray())
        return out;
    for (const QJsonValue &entry : alerts.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject alert = entry.toObject();
        // Fields other than the id must be text, else they come out empty; the alert itself is
        // kept. The id goes through textOf because it may be a number.
        out.append({textOf(alert.value(u"id"_s)), alert.value(u"type"_s).toString(), alert.value(u"title"_s).toString(),
                    alert.value(u"message"_s).toString()});
    }
    return out;
}

QList<Alert> withoutId(QList<Alert> alerts, const QString &id)
{
    // Works on its own copy of the list and removes every alert with this id; an unknown id leaves
    // the list as it was.
    alerts.removeIf([&id](const Alert &alert) { return alert.id == id; });
    return alerts;
}

Look lookForType(const QString &type)
{
    // Matched by exact, case-sensitive text. A new alert type needs a row here, or it gets the
    // general blue warning at the end.
    static const struct {
        const char16_t *type;
        Look look;
    } kLooks[] = {
        {u"unmarked_children", {u"alertOrange"_s, u"child"_s}},
        {u"late_employees", {u"alertDeepPurple"_s, u"clock"_s}},
        {u"unpaid_parents", {u"alertRed"_s, u"money"_s}},
        {u"child_attrition", {u"alertDarkAmber"_s, u"person_off"_s}},
        {u"supply_low", {u"alertTeal"_s, u"shopping_cart"_s}},
        {u"viral_outbreak", {u"alertDarkRed"_s, u"health"_s}},
        {u"staff_optimization", {u"alertIndigo"_s, u"people"_s}},
    };
    for (const auto &entry : kLooks)
        if (type == QStringView(entry.type))
            return entry.look;
    return {u"alertBlue"_s, u"warning_2"_s};
}

} // namespace smart_alerts

} // namespace nuvela
