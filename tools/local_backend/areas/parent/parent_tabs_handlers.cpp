/*
 * Answers the read requests of the parent's tabs from the store. A handler loads a collection for
 * the caller's daycare, keeps what belongs to the caller or to the caller's children, reshapes it,
 * sorts it and replies; nothing here writes to the store. Messages are tied to the caller by phone
 * digits or parent id. A child id taken from the request goes through `ownChild` first, and that
 * call throws before any of that child's data is read. `withGateHandOver` is no route handler:
 * other code passes it finished day rows and gets them back with the gate's data merged in.
 */
#include "areas/parent/parent_tabs_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/store.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::parent_tabs {

namespace {

// Names of the store collections read below. They must match the names under which other code
// writes, since a different spelling would read another collection.
const QString kChildren = u"children"_s;
const QString kOutbox = u"message_outbox"_s;
const QString kInbox = u"message_inbox"_s;
const QString kJournal = u"journal_entries"_s;
const QString kEvents = u"events"_s;
const QString kRota = u"shabbat_schedule"_s;
const QString kReports = u"parent_monthly_reports"_s;
const QString kGate = u"gate_arrivals"_s;

// Reduces a phone to its digits so that "050-123 4567" and "0501234567" compare equal. Nothing is
// converted: "+972 50..." gives "97250..." and does not equal the local "050..." form. A text
// without digits gives an empty string, which callers must not treat as a match.
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

// One of the caller's children: 404 when the daycare has no such child, 403 when it is another parent's.
QJsonObject ownChild(Backend &backend, const Caller &who, qint64 childId)
{
    return parentChild(backend, who, childId, u"הילד/ה לא נמצא/ה."_s, u"אין הרשאה לצפות בנתוני ילד/ה זה/ו."_s);
}

// A message is the caller's when its phone matches, or when it is addressed to a parent with the
// caller's id. The id counts only together with `recipient_type` "parent", so a message to another
// kind of recipient with the same number is not taken.
bool isToCaller(const QJsonObject &item, const Caller &who)
{
    // The empty check matters: without it, a caller who has no phone would match every message
    // that has no `recipient_phone`.
    const QString phone = digitsOf(who.record.value(u"phone"_s).toString());
    if (!phone.isEmpty() && digitsOf(item.value(u"recipient_phone"_s).toString()) == phone)
        return true;
    return item.value(u"recipient_type"_s).toString() == u"parent"_s
        && item.value(u"recipient_id"_s).toInteger() == who.userId;
}

// Sorts before handing the list to `channelPage`, so that paging works on the newest-first order.
// Times are compared as text, which follows the clock only while the stored times share one format
// with the largest unit first. Equal times keep the store's order, and an item without a time
// sorts last.
RouteReply page(const RouteRequest &request, QList<QJsonObject> items, const QString &timeKey)
{
    std::stable_sort(items.begin(), items.end(), [&timeKey](const QJsonObject &a, const QJsonObject &b) {
        return a.value(timeKey).toString() > b.value(timeKey).toString();
    });
    return channelPage(request, std::move(items));
}

// Gives the child's first report in store order; later ones for the same child are not looked at.
// It filters by daycare and child only, so the caller must have run `ownChild` before.
std::optional<QJsonObject> reportOf(Backend &backend, const Caller &who, qint64 childId)
{
    for (const QJsonObject &report : backend.store().documents(kReports, who.daycareId)) {
        if (report.value(u"child_id"_s).toInteger() == childId)
            return report;
    }
    return std::nullopt;
}

} // namespace

RouteReply outbox(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QList<QJsonObject> items;
    for (const QJsonObject &item : backend.store().documents(kOutbox, who.daycareId)) {
        if (!isToCaller(item, who))
            continue;
        // Built field by field instead of copied, so the recipient's phone and id stay out of the
        // reply. Note the rename from the stored `body` to `rendered_body`, and the defaults for a
        // message without a channel, status or sender name.
        QJsonObject out{{u"id"_s, item.value(u"id"_s)},
                        {u"template_key"_s, item.value(u"template_key"_s).toString()},
                        {u"channel"_s, item.value(u"channel"_s).toString(u"in_app"_s)},
                        {u"send_status"_s, item.value(u"send_status"_s).toString(u"sent"_s)},
                        {u"sent_at"_s, item.value(u"sent_at"_s)},
                        {u"sender_name"_s, item.value(u"sender_name"_s).toString(u"המעון"_s)},
                        {u"rendered_body"_s, item.value(u"body"_s)}};
        // Added only when stored, so the client can tell a message without a topic by the absent
        // key.
        if (item.contains(u"topic_summary"_s))
            out.insert(u"topic_summary"_s, item.value(u"topic_summary"_s));
        items.append(out);
    }
    return page(request, items, u"sent_at"_s);
}

RouteReply inbox(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QString phone = digitsOf(who.record.value(u"phone"_s).toString());
    // Indexes the daycare's outgoing messages by id once, so that each reply finds the message it
    // answers without another scan. The index is not limited to messages to the caller; only the
    // template key and topic of a matched one reach the reply.
    QHash<qint64, QJsonObject> sent;
    for (const QJsonObject &item : backend.store().documents(kOutbox, who.daycareId))
        sent.insert(item.value(u"id"_s).toInteger(), item);
    QList<QJsonObject> replies;
    for (QJsonObject reply : backend.store().documents(kInbox, who.daycareId)) {
        // As in `isToCaller`, an empty phone must match nothing, or replies without a sender phone
        // would go to a caller without one. There is no fallback to the caller's id here.
        if (phone.isEmpty() || digitsOf(reply.value(u"sender_phone"_s).toString()) != phone)
            continue;
        // A reply without `matched_outbox_id` looks up 0 and normally finds nothing; it is still
        // listed, just without the `matched_` fields. `reply` is the loop's own copy, so the
        // inserts do not reach the store.
        const auto answered = sent.constFind(reply.value(u"matched_outbox_id"_s).toInteger());
        if (answered != sent.constEnd()) {
            reply.insert(u"matched_template"_s, answered->value(u"template_key"_s));
            if (answered->contains(u"topic_summary"_s))
                reply.insert(u"matched_topic"_s, answered->value(u"topic_summary"_s));
        }
        replies.append(reply);
    }
    return page(request, replies, u"received_at"_s);
}

RouteReply journal(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QString date = request.query.queryItemValue(u"date"_s);
    // A missing date and an unreadable one get the same 400. The text itself is used later for an
    // exact comparison with `entry_date`, so it has to be written the way the entries store it.
    if (!QDate::fromString(date, Qt::ISODate).isValid())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר תאריך."_s, {{u"params"_s, QJsonArray{u"date"_s}}});
    // Serves twice: its keys are the children whose entries may be shown, and its values are the
    // names put on them.
    QHash<qint64, QString> names;
    for (const QJsonObject &child : parentChildren(backend, who))
        names.insert(child.value(u"id"_s).toInteger(), displayName(child));
    const QString childParam = request.query.queryItemValue(u"child_id"_s);
    // Stays empty when no `child_id` is sent, which means all of the caller's children. A text
    // that is not a number becomes 0 and is then checked like any other id. `ownChild` is called
    // for its error only; its result is not needed.
    std::optional<qint64> only;
    if (!childParam.isEmpty()) {
        only = childParam.toLongLong();
        ownChild(backend, who, *only);
    }
    QList<QJsonObject> entries;
    for (const QJsonObject &doc : backend.store().documents(kJournal, who.daycareId)) {
        const qint64 childId = doc.value(u"child_id"_s).toInteger();
        if (!names.contains(childId) || (only && childId != *only))
            continue;
        if (doc.value(u"entry_date"_s).toString() != date)
            continue;
        // The copy drops who wrote the entry and repeats `entry_type` and `entry_time` under the
        // shorter keys `type` and `time`. The long keys stay, and the final sort still uses
        // `entry_time`.
        QJsonObject out = doc;
        out.remove(u"author_id"_s);
        out.remove(u"author_type"_s);
        out.insert(u"type"_s, doc.value(u"entry_type"_s));
        out.insert(u"time"_s, doc.value(u"entry_time"_s));
        out.insert(u"child_name"_s, names.value(childId));
        entries.append(out);
    }
    const QJsonArray out = ascendingBy(std::move(entries), u"entry_time"_s);
    return RouteReply::ok({{u"success"_s, true}, {u"date"_s, date}, {u"entries"_s, out}});
}

RouteReply events(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    // Without `from` the list starts today. The value must be an ISO date because it is compared
    // below as text, and only year-month-day text sorts by calendar.
    QString from = request.query.queryItemValue(u"from"_s);
    if (from.isEmpty())
        from = backend.today().toString(Qt::ISODate);
    else if (!QDate::fromString(from, Qt::ISODate).isValid())
        throw ApiError(400, u"rest_invalid_param"_s, u"תאריך לא תקין."_s, {{u"params"_s, QJsonArray{u"from"_s}}});
    // A missing or unreadable limit becomes 200, while a number is forced into 1 to 500: "0" gives
    // 1 and "9999" gives 500.
    bool ok = false;
    int limit = request.query.queryItemValue(u"limit"_s).toInt(&ok);
    limit = ok ? std::clamp(limit, 1, 500) : 200;
    QList<QJsonObject> list;
    for (const QJsonObject &event : backend.store().documents(kEvents, who.daycareId)) {
        // An event without a date passes whatever `from` is.
        const QString date = event.value(u"event_date"_s).toString();
        if (!date.isEmpty() && date < from)
            continue;
        QJsonObject out = event;
        const QString start = event.value(u"start_time"_s).toString();
        if (!start.isEmpty())
            out.insert(u"event_time"_s, start);
        list.append(out);
    }
    // Undated events have an empty date text, so they sort to the front and count towards the
    // limit. The cut below must follow this sort, or it would drop events by store order instead
    // of the latest ones.
    std::stable_sort(list.begin(), list.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"event_date"_s).toString() < b.value(u"event_date"_s).toString();
    });
    QJsonArray out;
    for (qsizetype i = 0; i < list.size() && out.size() < limit; ++i)
        out.append(list.at(i));
    return RouteReply::ok({{u"success"_s, true}, {u"events"_s, out}});
}

RouteReply shabbatSchedule(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    // Holds the whole daycare's children, not just the caller's, because a row also names the
    // other child of the pair, who may belong to another parent.
    QHash<qint64, QJsonObject> children;
    for (const QJsonObject &child : backend.store().documents(kChildren, who.daycareId))
        children.insert(child.value(u"id"_s).toInteger(), child);
    const QList<qint64> own = parentChildIds(backend, who);
    const QDate week = weekStart(backend.today());
    QList<QJsonObject> rows;
    for (const QJsonObject &turn : backend.store().documents(kRota, who.daycareId)) {
        const qint64 boy = turn.value(u"boy_child_id"_s).toInteger();
        const qint64 girl = turn.value(u"girl_child_id"_s).toInteger();
        if (!own.contains(boy) && !own.contains(girl))
            continue;
        // A turn without a valid `ceremony_date` can be placed relative to the current week:
        // offset 0 is the week's start plus 5 days, offset 1 plus 12, offset -1 minus 2. With
        // neither, the row stays and its date is empty.
        QDate date = QDate::fromString(turn.value(u"ceremony_date"_s).toString(), Qt::ISODate);
        if (!date.isValid() && turn.contains(u"week_offset"_s))
            date = week.addDays(5 + 7 * turn.value(u"week_offset"_s).toInt());
        const qint64 classId = turn.value(u"class_id"_s).toInteger();
        QJsonObject row{{u"id"_s, turn.value(u"id"_s)},
                        {u"ceremony_date"_s, date.isValid() ? date.toString(Qt::ISODate) : QString()},
                        {u"class_id"_s, classId},
                        {u"class_name"_s, classNameOf(backend, classId, who.daycareId)}};
        // Fills one side of the pair. The prefix "boy_" loses its last character to build
        // `certificate_boy_url`. A child that is not in the daycare leaves that side's fields out
        // altogether, and a status that is missing reads as "scheduled".
        const auto fill = [&](const QString &prefix, qint64 childId) {
            const QJsonObject child = children.value(childId);
            if (child.isEmpty())
                return;
            row.insert(prefix + u"name"_s, displayName(child));
            row.insert(prefix + u"status"_s, turn.value(prefix + u"status"_s).toString(u"scheduled"_s));
            const QString certificate = turn.value(u"certificate_"_s + prefix.chopped(1) + u"_url"_s).toString();
            if (!certificate.isEmpty())
                row.insert(u"certificate_"_s + prefix.chopped(1) + u"_url"_s, certificate);
        };
        fill(u"boy_"_s, boy);
        fill(u"girl_"_s, girl);
        rows.append(row);
    }
    const QJsonArray schedule = ascendingBy(std::move(rows), u"ceremony_date"_s);
    return RouteReply::ok({{u"success"_s, true}, {u"schedule"_s, schedule}});
}

RouteReply monthlyReport(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 childId = request.idParam(u"childId"_s);
    // Called for its error alone; it must come before `reportOf`, which does not check whose child
    // it is.
    ownChild(backend, who, childId);
    const std::optional<QJsonObject> report = reportOf(backend, who, childId);
    // Ready means `available` is the JSON value true and there is PDF text. A missing flag, or the
    // text "true", counts as not ready. Not ready is still a successful reply, with the report's
    // own message if it has one.
    if (!report || report->value(u"available"_s) != QJsonValue(true)
        || report->value(u"pdf_base64"_s).toString().isEmpty()) {
        const QString notYet = u"הדוח החודשי עדיין בהכנה"_s;
        const QString message = report ? report->value(u"message"_s).toString(notYet) : notYet;
        return RouteReply::ok({{u"success"_s, true}, {u"available"_s, false}, {u"message"_s, message}});
    }
    // The address must keep the shape of the `/parent/reports/monthly/{childId}/pdf` route, which
    // leads to `monthlyReportPdf`.
    return RouteReply::ok(
        {{u"success"_s, true},
         {u"available"_s, true},
         {u"period"_s, report->value(u"period"_s)},
         {u"pdf_url"_s, QString(backend.apiBase() + u"/parent/reports/monthly/%1/pdf"_s.arg(childId))},
         {u"message"_s, u"הדוח מוכן"_s}});
}

RouteReply monthlyReportPdf(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 childId = request.idParam(u"childId"_s);
    ownChild(backend, who, childId);
    const std::optional<QJsonObject> report = reportOf(backend, who, childId);
    // The PDF address can be called without asking `monthlyReport` first, so ownership and
    // availability are checked again. Here the decoded bytes must be non-empty, where
    // `monthlyReport` looks only at the encoded text.
    const QByteArray pdf =
        report ? QByteArray::fromBase64(report->value(u"pdf_base64"_s).toString().toLatin1()) : QByteArray();
    if (!report || report->value(u"available"_s) != QJsonValue(true) || pdf.isEmpty())
        throw ApiError(404, u"not_found"_s, u"הדוח לא נמצא."_s);
    return RouteReply::file(pdf, "application/pdf");
}

// `rows` is taken by value, changed and returned, so the caller must use the result. Only arrivals
// of `date` for an id in `children` are merged. With two arrivals of one child, the later one in
// store order overwrites the fields it carries.
QList<QJsonObject> withGateHandOver(Backend &backend, qint64 daycareId, const QString &date, QList<QJsonObject> rows,
                                    const QList<qint64> &children)
{
    for (const QJsonObject &arrival : backend.store().documents(kGate, daycareId)) {
        const qint64 childId = arrival.value(u"child_id"_s).toInteger();
        if (arrival.value(u"date"_s).toString() != date || !children.contains(childId))
            continue;
        // The gate's "received" becomes "present"; other states pass unchanged, and a missing one
        // reads as "waiting_at_gate".
        const QString state = arrival.value(u"status"_s).toString(u"waiting_at_gate"_s);
        QJsonObject handOver{{u"status"_s, state == u"received"_s ? u"present"_s : state}};
        for (const QString &key : {u"acknowledged_by_name"_s, u"acknowledged_at"_s, u"received_by_name"_s,
                                   u"received_at"_s, u"bell_repeat_count"_s}) {
            if (arrival.contains(key))
                handOver.insert(key, arrival.value(key));
        }
        // Up to 8 characters is taken as a time of day and gets the date in front: "07:45" on
        // 2025-03-09 becomes "2025-03-09 07:45". A longer text is kept as it is.
        const QString at = arrival.value(u"arrived_at"_s).toString();
        if (!at.isEmpty())
            handOver.insert(u"check_in_1"_s, at.size() <= 8 ? QString(date + u' ' + at) : at);
        // The type is checked with the id, because a row of another kind of person may carry the
        // same number.
        auto row = std::find_if(rows.begin(), rows.end(), [childId](const QJsonObject &r) {
            return r.value(u"person_type"_s).toString() == u"child"_s && r.value(u"person_id"_s).toInteger() == childId;
        });
        if (row == rows.end()) {
            // Appending can move the list's storage and make `row` invalid, so it is taken again
            // from the end before it is written through.
            rows.append(QJsonObject{{u"date"_s, date},
                                    {u"person_type"_s, u"child"_s},
                                    {u"person_id"_s, childId},
                                    {u"child_id"_s, childId}});
            row = rows.end() - 1;
        }
        // Gate values replace those under the same key; the row's other fields stay.
        for (auto it = handOver.constBegin(); it != handOver.constEnd(); ++it)
            row->insert(it.key(), it.value());
    }
    return rows;
}

} // namespace nuvela::backend::parent_tabs
