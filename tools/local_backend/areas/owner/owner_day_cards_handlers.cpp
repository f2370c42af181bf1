/*
 * Answers three owner requests from the daycare's stored documents: the figures of the morning
 * board, the current list of alerts, and the dismissal of one alert. Marks, overdue sums and
 * alerts are worked out from the store at each request, with the backend's date as today. The
 * alert list and the dismissal both build on alertsOf, so an alert can be dismissed only while it
 * is still being produced. The one write is the dismissal record, which the list then filters on
 * by text id.
 */
#include "areas/owner/owner_day_cards_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/store/store.h"

#include <QDate>
#include <QJsonArray>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::owner_day_cards {

namespace {

const QString kAlerts = u"smart_alerts"_s;
const QString kDismissals = u"smart_alert_dismissals"_s;
// Statuses that count as being in right now, for children and staff alike; a child marked "left"
// therefore drops out of the board's present figures.
const QStringList kInToday{u"arrived"_s, u"present"_s, u"late"_s};

// A value that is not an array gives an empty set, repeated ids collapse into one, and an entry
// that is not a number comes in as 0.
QSet<qint64> idsOf(const QJsonValue &list)
{
    QSet<qint64> out;
    for (const QJsonValue &id : list.toArray())
        out.insert(id.toInteger());
    return out;
}

// A missing is_active reads as 1, so leaving the field out does not exclude a child; the status
// "registered" does, whatever is_active says.
bool isEnrolled(const QJsonObject &child)
{
    return child.value(u"is_active"_s).toInt(1) != 0 && child.value(u"status"_s).toString() != u"registered";
}

// What today's marks of one daycare say.
struct Today {
    // Child id to the status of the mark read last. A child without a mark today has no entry,
    // which is how alertsOf finds the unmarked ones.
    QHash<qint64, QString> childStatus;
    QSet<qint64> staffIn; // came in and have not left
};

// Splits today's marks by person_type, where anything other than "child" goes to the staff side.
// Dates are compared as text, so a mark counts only if its date is stored exactly as yyyy-MM-dd.
Today todayOf(Backend &backend, qint64 daycare)
{
    Today out;
    const QString today = backend.today().toString(Qt::ISODate);
    for (const QJsonObject &mark : backend.store().documents(u"attendance"_s, daycare)) {
        if (mark.value(u"date"_s).toString() != today)
            continue;
        const qint64 person = mark.value(u"person_id"_s).toInteger();
        const QString status = mark.value(u"status"_s).toString();
        // A child keeps whatever status was marked, sick and vacation included. A staff member
        // needs an in-status and no check-out time; one such open mark is enough, even beside
        // another that is checked out.
        if (mark.value(u"person_type"_s).toString() == u"child")
            out.childStatus.insert(person, status);
        else if (kInToday.contains(status) && mark.value(u"check_out_time"_s).toString().isEmpty())
            out.staffIn.insert(person);
    }
    return out;
}

struct Overdue {
    // A set, so a child with several overdue invoices counts once, while amount adds up all of
    // them.
    QSet<qint64> children;
    double amount = 0;
};

Overdue overdueOf(Backend &backend, qint64 daycare)
{
    Overdue out;
    const QDate today = backend.today();
    for (const QJsonObject &invoice : backend.store().documents(u"invoices"_s, daycare)) {
        const QDate due = QDate::fromString(invoice.value(u"due_date"_s).toString(), Qt::ISODate);
        // An invoice due today is not overdue yet, and one with a missing or unreadable due date
        // is passed over. On the 10th, a due date of the 9th counts and the 10th does not.
        if (invoice.value(u"status"_s).toString() != u"unpaid" || !due.isValid() || due >= today)
            continue;
        out.children.insert(invoice.value(u"child_id"_s).toInteger());
        out.amount += invoice.value(u"amount"_s).toDouble();
    }
    return out;
}

// Takes the ratio from the daycare's first settings document, or 4 when there is no document or no
// number in it. The floor of 1 keeps the result usable as a divisor.
qint64 childrenPerStaff(Backend &backend, qint64 daycare)
{
    const QList<QJsonObject> settings = backend.store().documents(u"staff_clock_settings"_s, daycare);
    const qint64 perStaff = settings.isEmpty() ? 4 : settings.first().value(u"children_per_staff"_s).toInteger(4);
    return std::max<qint64>(1, perStaff);
}

// The user stored with a dismissal is not looked at here, so an alert hidden by one caller is
// hidden for the whole daycare.
QSet<QString> dismissedIds(Backend &backend, qint64 daycare)
{
    QSet<QString> out;
    for (const QJsonObject &dismissal : backend.store().documents(kDismissals, daycare))
        out.insert(dismissal.value(u"alert_id"_s).toString());
    return out;
}

// The alerts worked out from today's data, then the seeded ones.
QList<QJsonObject> alertsOf(Backend &backend, qint64 daycare)
{
    QList<QJsonObject> out;
    const Today today = todayOf(backend, daycare);
    qint64 unmarked = 0;
    // Adds 1 for each enrolled child with no mark at all today; a sick or vacation mark counts as
    // marked.
    for (const QJsonObject &child : backend.store().documents(u"children"_s, daycare))
        unmarked += isEnrolled(child) && !today.childStatus.contains(child.value(u"id"_s).toInteger());
    // The day becomes part of the computed alerts' ids, so a dismissal holds for that day only:
    // tomorrow's alert has another id and shows again.
    const QString day = backend.today().toString(Qt::ISODate);
    if (unmarked > 0)
        out.append(QJsonObject{{u"id"_s, QString(u"unmarked_children-"_s + day)},
                               {u"type"_s, u"unmarked_children"_s},
                               {u"title"_s, u"ילדים ללא סימון נוכחות"_s},
                               {u"message"_s, u"%1 ילדים עדיין לא סומנו היום"_s.arg(unmarked)}});
    const Overdue overdue = overdueOf(backend, daycare);
    if (!overdue.children.isEmpty())
        out.append(QJsonObject{
            {u"id"_s, QString(u"unpaid_parents-"_s + day)},
            {u"type"_s, u"unpaid_parents"_s},
            {u"title"_s, u"תשלומים באיחור"_s},
            {u"message"_s,
             u"%1 משפחות עם חוב פתוח של %2 ₪"_s.arg(overdue.children.size()).arg(qRound64(overdue.amount))}});
    // A seeded alert goes out under its alert_id text, not the store's numeric id, so dismissals
    // match both kinds of alert by the same key.
    for (const QJsonObject &alert : backend.store().documents(kAlerts, daycare))
        out.append(QJsonObject{{u"id"_s, alert.value(u"alert_id"_s).toString()},
                               {u"type"_s, alert.value(u"type"_s)},
                               {u"title"_s, alert.value(u"title"_s).toString()},
                               {u"message"_s, alert.value(u"message"_s).toString()}});
    return out;
}

} // namespace

RouteReply morningBoard(RouteRequest &request, Backend &backend)
{
    const qint64 daycare = request.who().daycareId;
    const Today today = todayOf(backend, daycare);

    qint64 childrenTotal = 0, childrenIn = 0, sick = 0, vacation = 0;
    QHash<qint64, qint64> classOfChild;
    for (const QJsonObject &child : backend.store().documents(u"children"_s, daycare)) {
        if (!isEnrolled(child))
            continue;
        const qint64 id = child.value(u"id"_s).toInteger();
        ++childrenTotal;
        const QString status = today.childStatus.value(id);
        // A child without a mark has an empty status here, which raises none of these three
        // counters but is still part of childrenTotal.
        childrenIn += kInToday.contains(status);
        sick += status == u"sick";
        vacation += status == u"vacation";
        if (const qint64 cls = child.value(u"class_id"_s).toInteger(); cls > 0)
            classOfChild.insert(id, cls);
    }
    const QList<QJsonObject> employees = backend.store().documents(u"employees"_s, daycare);
    qint64 staffIn = 0;
    // Going through the employee list leaves out staff marks whose person is not among the
    // daycare's employees.
    for (const QJsonObject &employee : employees)
        staffIn += today.staffIn.contains(employee.value(u"id"_s).toInteger());

    const qint64 perStaff = childrenPerStaff(backend, daycare);
    QJsonArray classes;
    for (const QJsonObject &cls : backend.store().documents(u"classes"_s, daycare)) {
        const qint64 id = cls.value(u"id"_s).toInteger();
        // Membership is kept in two places, the class's own child_ids and each child's class_id.
        // The set is their union, so a child named in both counts once; staff are merged the same
        // way below.
        QSet<qint64> children = idsOf(cls.value(u"child_ids"_s));
        for (auto it = classOfChild.cbegin(); it != classOfChild.cend(); ++it)
            if (it.value() == id)
                children.insert(it.key());
        QSet<qint64> staff = idsOf(cls.value(u"staff_ids"_s));
        for (const QJsonObject &employee : employees)
            if (employee.value(u"class_id"_s).toInteger() == id)
                staff.insert(employee.value(u"id"_s).toInteger());
        qint64 kidsIn = 0, staffHere = 0;
        for (const qint64 child : std::as_const(children))
            kidsIn += kInToday.contains(today.childStatus.value(child));
        for (const qint64 member : std::as_const(staff))
            staffHere += today.staffIn.contains(member);
        // The class's own ratio wins over the daycare's, and the floor of 1 guards the division
        // that follows.
        const qint64 classPerStaff = std::max<qint64>(1, cls.value(u"children_per_staff"_s).toInteger(perStaff));
        // Rounds up: 9 children at 4 per staff member need (9 + 3) / 4 = 3, while 0 children need
        // (0 + 3) / 4 = 0, so a class with nobody in is not a shortage.
        const qint64 needed = (kidsIn + classPerStaff - 1) / classPerStaff;
        classes.append(QJsonObject{{u"id"_s, id},
                                   {u"name"_s, cls.value(u"name"_s).toString()},
                                   {u"status"_s, staffHere < needed ? u"shortage"_s : u"ok"_s},
                                   {u"present_children"_s, kidsIn},
                                   {u"present_staff"_s, staffHere},
                                   {u"needed_staff"_s, needed}});
    }

    const Overdue overdue = overdueOf(backend, daycare);
    qint64 unread = 0;
    // A message without is_read counts as read, and the owner's own messages are left out.
    for (const QJsonObject &message : backend.store().documents(u"messages"_s, daycare))
        unread += message.value(u"is_read"_s).toInt(1) == 0 && message.value(u"sender_type"_s).toString() != u"owner";

    const QJsonObject cards{
        {u"attendance"_s,
         QJsonObject{{u"children"_s, QJsonObject{{u"present"_s, childrenIn}, {u"total"_s, childrenTotal}}},
                     {u"staff"_s, QJsonObject{{u"present"_s, staffIn}, {u"total"_s, qint64(employees.size())}}}}},
        {u"absence"_s, QJsonObject{{u"sick"_s, sick}, {u"vacation"_s, vacation}}},
        {u"classes"_s, classes},
        {u"payments"_s,
         QJsonObject{{u"overdue_children"_s, qint64(overdue.children.size())}, {u"overdue_amount"_s, overdue.amount}}},
        {u"messages"_s, QJsonObject{{u"unread"_s, unread}}},
    };
    return RouteReply::ok(
        {{u"success"_s, true}, {u"date"_s, backend.today().toString(Qt::ISODate)}, {u"cards"_s, cards}});
}

RouteReply smartAlerts(RouteRequest &request, Backend &backend)
{
    const qint64 daycare = request.who().daycareId;
    const QSet<QString> dismissed = dismissedIds(backend, daycare);
    QJsonArray alerts;
    for (const QJsonObject &alert : alertsOf(backend, daycare))
        if (!dismissed.contains(alert.value(u"id"_s).toString()))
            alerts.append(alert);
    return RouteReply::ok({{u"success"_s, true}, {u"alerts"_s, alerts}});
}

// Checks the id against freshly computed alerts, the dismissed ones included, so a repeated
// dismissal succeeds as long as the alert exists. Yesterday's id of a computed alert gets the 404.
RouteReply dismissSmartAlert(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QString id = request.params.value(u"id"_s);
    bool known = false;
    for (const QJsonObject &alert : alertsOf(backend, who.daycareId))
        known = known || alert.value(u"id"_s).toString() == id;
    if (!known)
        throw ApiError(404, u"alert_not_found"_s, u"ההתראה לא נמצאה"_s);
    // Dismissing twice keeps one record.
    if (!dismissedIds(backend, who.daycareId).contains(id))
        backend.store().insert(kDismissals, who.daycareId,
                               {{u"alert_id"_s, id},
                                {u"user_type"_s, userTypeText(who.type)},
                                {u"user_id"_s, who.userId},
                                {u"dismissed_at"_s, Backend::formatTime(backend.now())}});
    return RouteReply::ok({{u"success"_s, true}, {u"id"_s, id}});
}

} // namespace nuvela::backend::owner_day_cards
