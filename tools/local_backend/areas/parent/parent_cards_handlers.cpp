/*
 * Answers the cards of a parent's home screen: today's report, messages, upcoming dates, open
 * payments and missing-item reports. Each handler reads a collection of the caller's daycare,
 * keeps what concerns the caller or the caller's children, and shapes it into one JSON reply.
 * `missingItemReachesParent` decides both which missing-item reports are listed and which may be
 * acknowledged, so the two cannot disagree. Acknowledging is the only step here that writes to the
 * store.
 */
#include "areas/parent/parent_cards_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::parent_cards {

namespace {

const QString kReports = u"daily_reports"_s;
const QString kMissing = u"missing_items"_s;
const QString kPayments = u"payment_requests"_s;
const QString kMessages = u"messages"_s;
const QString kEvents = u"events"_s;
constexpr int kDefaultDays = 7;
// Upper limit for the `days` of `upcoming`. It keeps the window far below a year, so a birthday
// can fall into it only once.
constexpr int kMaxDays = 31;

// "HH:MM" of a stored "YYYY-MM-DD HH:MM:SS"; null when there is none.
QJsonValue clockTime(const QJsonValue &stamp)
{
    // Sixteen characters reach exactly to the end of the minutes: in "2024-05-10 07:45:00" the
    // five characters from position 11 are "07:45". Shorter text, such as a bare "07:45", is
    // passed on unchanged.
    const QString text = stamp.toString();
    if (text.size() >= 16)
        return text.mid(11, 5);
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QString fullName(const QJsonObject &child)
{
    return QString(child.value(u"first_name"_s).toString() + u' ' + child.value(u"last_name"_s).toString()).trimmed();
}

// The missing-item report as the parent reads it, with the child's name.
QJsonObject reportOut(QJsonObject report, const QList<QJsonObject> &children)
{
    // A name already stored in the report wins. Otherwise only the caller's own children are
    // searched, so a report for a whole class, with no child id, stays without a name. The report
    // is a copy, and the added name is not written back.
    if (report.value(u"child_name"_s).toString().isEmpty()) {
        for (const QJsonObject &child : children) {
            if (child.value(u"id"_s) == report.value(u"child_id"_s))
                report.insert(u"child_name"_s, fullName(child));
        }
    }
    return report;
}

bool isOpenPayment(const QJsonObject &payment)
{
    // A payment with another status, or with none, counts as not open and stays out of both the
    // list and the total.
    static const QStringList kOpen{u"pending"_s, u"unpaid"_s, u"open"_s, u"sent"_s};
    return kOpen.contains(payment.value(u"status"_s).toString());
}

} // namespace

// A report that names a child goes by the child alone: with child 12 and class 3, other parents of
// class 3 do not get it. Only without a child id does the class decide, and then one child in that
// class is enough. A report with neither reaches nobody.
bool missingItemReachesParent(const QJsonObject &report, const QList<QJsonObject> &children)
{
    const qint64 childId = report.value(u"child_id"_s).toInteger();
    const qint64 classId = report.value(u"class_id"_s).toInteger();
    for (const QJsonObject &child : children) {
        const qint64 id = child.value(u"id"_s).toInteger();
        if (childId > 0 ? id == childId : classId > 0 && child.value(u"class_id"_s).toInteger() == classId)
            return true;
    }
    return false;
}

RouteReply dailyReport(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 childId = request.idParam();
    // Nothing below ties the child id to the caller, so this call has to stay ahead of the reads.
    parentChild(backend, who, childId);
    const QString today = backend.today().toString(Qt::ISODate);
    // Starts as a complete empty report, so the client finds the same keys on a day for which
    // nothing has been stored yet.
    QJsonObject report{{u"child_id"_s, childId},
                       {u"date"_s, today},
                       {u"caregiver_log_on"_s, false},
                       {u"mirrored_entries"_s, QJsonArray()},
                       {u"data"_s,
                        QJsonObject{{u"arrival"_s, QJsonValue::Null},
                                    {u"departure"_s, QJsonValue::Null},
                                    {u"meals"_s, QJsonArray()},
                                    {u"activities"_s, QJsonArray()}}}};
    for (const QJsonObject &stored : backend.store().documents(kReports, who.daycareId)) {
        if (stored.value(u"child_id"_s).toInteger() == childId && stored.value(u"date"_s).toString() == today) {
            // Only these three keys are taken over, and only when stored; the others keep their
            // defaults. `data` is replaced as a whole, not merged, so a stored `data` without
            // `meals` leaves that key out of the reply.
            for (const QString &key : {u"caregiver_log_on"_s, u"mirrored_entries"_s, u"data"_s}) {
                if (stored.contains(key))
                    report.insert(key, stored.value(key));
            }
        }
    }
    // The day's marks say when the child came and left.
    QJsonObject data = report.value(u"data"_s).toObject();
    for (const QJsonObject &row : backend.store().documents(u"attendance"_s, who.daycareId)) {
        // The person type is checked along with the id, since the attendance rows are not only
        // those of children and the same number may stand for a staff member.
        if (row.value(u"date"_s).toString() != today || row.value(u"person_type"_s).toString() != u"child"_s
            || row.value(u"person_id"_s).toInteger() != childId)
            continue;
        // A time from the attendance row overrides the arrival in the stored report. An empty one
        // is skipped, so it does not wipe out a value that is already there; the departure follows
        // the same rule.
        if (!row.value(u"check_in_time"_s).toString().isEmpty())
            data.insert(u"arrival"_s, clockTime(row.value(u"check_in_time"_s)));
        if (!row.value(u"check_out_time"_s).toString().isEmpty())
            data.insert(u"departure"_s, clockTime(row.value(u"check_out_time"_s)));
    }
    report.insert(u"data"_s, data);
    return RouteReply::ok({{u"success"_s, true}, {u"report"_s, report}});
}

RouteReply messages(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    static const QStringList kToAllParents{u"parents"_s, u"all_parents"_s, u"all"_s};
    QList<QJsonObject> mine;
    for (QJsonObject doc : backend.store().documents(kMessages, who.daycareId)) {
        const QString recipient = doc.value(u"recipient_type"_s).toString();
        // The id is compared as text, so a recipient stored as the number 42 and one stored as
        // "42" both match user 42.
        const bool toMe = recipient == u"parent"_s
            && doc.value(u"recipient_id"_s).toVariant().toString() == QString::number(who.userId);
        if (!kToAllParents.contains(recipient) && !toMe)
            continue;
        // Some messages carry `title` and `content` instead of `subject` and `body`. The reply
        // fills in the latter pair when the key is absent, and leaves a key that exists alone even
        // if it is empty. The change is made on the loop's copy, not in the store.
        if (!doc.contains(u"subject"_s) && doc.contains(u"title"_s))
            doc.insert(u"subject"_s, doc.value(u"title"_s));
        if (!doc.contains(u"body"_s) && doc.contains(u"content"_s))
            doc.insert(u"body"_s, doc.value(u"content"_s));
        mine.append(doc);
    }
    // Newest first, comparing the stamps as text. Messages with equal stamps keep the order in
    // which the store gave them.
    std::stable_sort(mine.begin(), mine.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"created_at"_s).toString() > b.value(u"created_at"_s).toString();
    });
    QJsonArray out;
    for (const QJsonObject &doc : std::as_const(mine))
        out.append(doc);
    return RouteReply::ok({{u"success"_s, true}, {u"messages"_s, out}});
}

RouteReply upcoming(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    bool ok = false;
    int days = request.query.queryItemValue(u"days"_s).toInt(&ok);
    if (!ok)
        days = kDefaultDays;
    // Text that is not a number has already become 7; numbers are pulled into range, so 0 gives 1
    // and 90 gives 31. The reply returns the value actually used.
    days = std::clamp(days, 1, kMaxDays);
    const QDate today = backend.today();
    // The last day is included: with today as 10 May and 7 days, the window runs from 10 May
    // through 17 May.
    const QDate last = today.addDays(days);
    const QList<QJsonObject> children = parentChildren(backend, who);
    QList<qint64> classes;
    for (const QJsonObject &child : children)
        classes.append(child.value(u"class_id"_s).toInteger());

    struct Item {
        QDate date;
        QJsonObject json;
    };
    QList<Item> items;
    for (const QJsonObject &event : backend.store().documents(kEvents, who.daycareId)) {
        const QDate day = QDate::fromString(event.value(u"event_date"_s).toString(), Qt::ISODate);
        if (!day.isValid() || day < today || day > last)
            continue;
        const QJsonValue classId = event.value(u"class_id"_s);
        // An event with a numeric class id is shown only to parents with a child in that class.
        // Without a number there, the event is taken as meant for the whole daycare.
        if (classId.isDouble() && !classes.contains(classId.toInteger()))
            continue;
        const QString kind = event.value(u"event_type"_s).toString();
        // Only vacations and birthdays keep their own type. Every other kind is reported as
        // "event", so the client has three types to handle.
        const QString type = kind == u"vacation"_s || kind == u"birthday"_s ? kind : u"event"_s;
        items.append({day,
                      QJsonObject{{u"type"_s, type},
                                  {u"icon"_s, type == u"birthday"_s ? u"cake"_s : u"calendar"_s},
                                  {u"date"_s, day.toString(Qt::ISODate)},
                                  {u"title"_s, event.value(u"title"_s).toString()}}});
    }
    for (const QJsonObject &child : children) {
        const QDate born = birthDate(child);
        if (!born.isValid())
            continue;
        // Two years are tried because the window may cross New Year. On 28 December with 7 days it
        // ends on 4 January, and a birthday on 2 January is found only under the next year. The
        // validity check drops 29 February in a year that does not have it.
        for (const int year : {today.year(), today.year() + 1}) {
            const QDate day(year, born.month(), born.day());
            if (day.isValid() && day >= today && day <= last) {
                items.append(
                    {day,
                     QJsonObject{{u"type"_s, u"birthday"_s},
                                 {u"icon"_s, u"cake"_s},
                                 {u"date"_s, day.toString(Qt::ISODate)},
                                 {u"title"_s, QString(u"יום הולדת ל"_s + child.value(u"first_name"_s).toString())}}});
            }
        }
    }
    // The sort is stable, so on the same day the daycare's events stay ahead of the children's
    // birthdays, as they were collected.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.date < b.date; });
    QJsonArray out;
    for (const Item &item : std::as_const(items))
        out.append(item.json);
    return RouteReply::ok({{u"success"_s, true}, {u"days"_s, days}, {u"items"_s, out}});
}

RouteReply paymentsSummary(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QList<qint64> children = parentChildIds(backend, who);
    QList<QJsonObject> open;
    for (const QJsonObject &payment : backend.store().documents(kPayments, who.daycareId)) {
        // A payment belongs to the caller through a child or through the parent id. The two are
        // joined in one condition, so a payment that matches both is still counted once.
        const bool mine = children.contains(payment.value(u"child_id"_s).toInteger())
            || payment.value(u"parent_id"_s).toInteger() == who.userId;
        if (mine && isOpenPayment(payment))
            open.append(payment);
    }
    // Sorted by due date as text, which makes the first element the `next` payment of the reply.
    std::stable_sort(open.begin(), open.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"due_date"_s).toString() < b.value(u"due_date"_s).toString();
    });
    double total = 0.0;
    for (const QJsonObject &payment : std::as_const(open))
        total += payment.value(u"amount"_s).toDouble();
    // Stays null when nothing is open; the count and the total are then 0.
    QJsonValue next = QJsonValue::Null;
    if (!open.isEmpty()) {
        const QJsonObject &first = open.constFirst();
        next = QJsonObject{{u"id"_s, first.value(u"id"_s)},
                           {u"child_id"_s, first.value(u"child_id"_s)},
                           {u"amount"_s, first.value(u"amount"_s)},
                           {u"description"_s, first.value(u"description"_s)},
                           {u"due_date"_s, first.value(u"due_date"_s)}};
    }
    return RouteReply::ok(
        {{u"success"_s, true}, {u"next"_s, next}, {u"open_count"_s, qint64(open.size())}, {u"open_total"_s, total}});
}

RouteReply missingItems(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QList<QJsonObject> children = parentChildren(backend, who);
    QJsonArray reports;
    // There is no filter on the status, so acknowledged and closed reports are listed as well.
    for (const QJsonObject &report : backend.store().documents(kMissing, who.daycareId)) {
        if (missingItemReachesParent(report, children))
            reports.append(reportOut(report, children));
    }
    return RouteReply::ok({{u"success"_s, true}, {u"reports"_s, reports}});
}

RouteReply acknowledgeMissingItem(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 id = request.idParam();
    std::optional<QJsonObject> report = backend.store().document(kMissing, id, who.daycareId);
    // A report that does not reach this parent gets the same 404 as one that does not exist, so
    // the reply does not reveal that the id is in use.
    if (!report || !missingItemReachesParent(*report, parentChildren(backend, who)))
        throw ApiError(404, u"not_found"_s, u"הדיווח לא נמצא."_s);
    // A report without a status counts as open and can be acknowledged.
    const QString status = report->value(u"status"_s).toString(u"open"_s);
    if (status == u"closed"_s)
        throw ApiError(409, u"report_closed"_s, u"הדיווח כבר נסגר."_s);
    // Only an open report is written. Acknowledging again, also by another parent of the class,
    // succeeds but keeps the first parent's id and time.
    if (status == u"open"_s) {
        report->insert(u"status"_s, u"acknowledged"_s);
        report->insert(u"acknowledged_at"_s, Backend::formatTime(backend.now()));
        report->insert(u"acknowledged_by_parent_id"_s, who.userId);
        backend.store().update(kMissing, id, *report);
    }
    // The child's name is added after the update, so it is part of the reply and not of the stored
    // report.
    return RouteReply::ok({{u"success"_s, true}, {u"report"_s, reportOut(*report, parentChildren(backend, who))}});
}

} // namespace nuvela::backend::parent_cards
