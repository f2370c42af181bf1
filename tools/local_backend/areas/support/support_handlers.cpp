/*
 * Answers the support routes from the JSON documents in the backend's store: help requests,
 * daycares, audit entries, broadcasts and figures counted on the spot. A handler refuses by
 * throwing ApiError before it writes; otherwise it replies with `success` and its own fields. A
 * help request starts as `open`; its requester may cancel it while it is open, and an
 * administrator may set one of three statuses whatever the current one is. An administrator's
 * status change and a broadcast are also recorded for the audit.
 */
#include "areas/support/support_handlers.h"

#include "core/api_error.h"
#include "core/auth/support_acting.h"
#include "core/backend.h"
#include "core/backend_settings.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::support {

namespace {

// Names of collections in the store. Documents already stored under a name are no longer found
// here once it changes.
const QString kHelpRequests = u"support_help_requests"_s;
const QString kAudit = u"support_audit_log"_s;
const QString kBroadcasts = u"org_broadcasts"_s;
const QString kDaycares = u"daycares"_s;

// A `limit` query between 1 and `most`; `fallback` when none is sent.
int limitParam(const RouteRequest &request, int fallback, int most)
{
    const QString text = request.query.queryItemValue(u"limit"_s);
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int limit = text.toInt(&ok);
    // Out-of-range values are refused, not clamped: with `most` at 200, both `0` and `201` give
    // 400. Text such as `abc`, or a number too large for an int, clears `ok` and ends here too.
    if (!ok || limit < 1 || limit > most)
        throw ApiError(400, u"rest_invalid_param"_s, u"מספר הרשומות חייב להיות בין 1 ל-%1."_s.arg(most),
                       {{u"params"_s, QJsonArray{u"limit"_s}}});
    return limit;
}

// A missing parameter and one of blanks alone both come back empty: daycares() then lists without
// a filter, while searchUser() refuses the search as too short.
QString queryText(const RouteRequest &request, const QString &key)
{
    // FullyDecoded resolves the percent escapes that the default decoding may keep, so the text
    // compares with stored values as the user typed it.
    return request.query.queryItemValue(key, QUrl::FullyDecoded).trimmed();
}

// Newest first (the highest id first).
QList<QJsonObject> newestFirst(QList<QJsonObject> docs)
{
    // Ids compare as integers, not as text, so 10 comes before 9. The list is taken by value, so
    // the caller's own list keeps its order.
    std::sort(docs.begin(), docs.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"id"_s).toInteger() > b.value(u"id"_s).toInteger();
    });
    return docs;
}

// What a requester sees of their own request.
QJsonObject ownView(const QJsonObject &doc)
{
    QJsonObject out;
    // A field the document lacks reads as undefined, and inserting undefined into a QJsonObject
    // leaves the key out of the reply.
    for (const QString &key : {u"id"_s, u"status"_s, u"message"_s, u"created_at"_s, u"updated_at"_s})
        out.insert(key, doc.value(key));
    return out;
}

// What an administrator sees of a request.
QJsonObject adminView(const QJsonObject &doc)
{
    // Built on ownView(), so a key added there reaches the administrator's view as well.
    QJsonObject out = ownView(doc);
    for (const QString &key : {u"daycare_id"_s, u"requester_user_type"_s, u"requester_user_id"_s, u"requester_phone"_s})
        out.insert(key, doc.value(key));
    return out;
}

// Type and id must both match: a parent with id 7 does not own the requests of an employee with id
// 7.
bool isRequestersOwn(const QJsonObject &doc, const Caller &caller)
{
    return doc.value(u"requester_user_type"_s).toString() == userTypeText(caller.type)
        && doc.value(u"requester_user_id"_s).toInteger() == caller.userId;
}

// True when at least one of the keys holds the needle, ignoring case. A missing or non-text value
// reads as empty. An empty needle would match every document, so callers rule that out first.
bool containsFolded(const QJsonObject &doc, const QStringList &keys, const QString &needle)
{
    return std::any_of(keys.begin(), keys.end(), [&](const QString &key) {
        return doc.value(key).toString().contains(needle, Qt::CaseInsensitive);
    });
}

// Lets phone numbers compare without their separators: `03-12 34` becomes `031234`. Text with no
// digits gives an empty string, which callers must not search for.
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits.append(c);
    return digits;
}

} // namespace

RouteReply createHelpRequest(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    const QJsonObject body = request.bodyObject();
    const QJsonValue message = body.value(u"message"_s);
    // An absent or null message is accepted and treated as empty text; another JSON type, such as
    // a number, is refused.
    if (!message.isUndefined() && !message.isNull() && !message.isString())
        throw ApiError(400, u"rest_invalid_param"_s, u"ההודעה חייבת להיות טקסט."_s,
                       {{u"params"_s, QJsonArray{u"message"_s}}});
    const QString text = message.toString().trimmed();
    // Measured after trimming and in UTF-16 units: exactly 4000 pass, and a character outside the
    // basic plane, such as most emoji, counts as two.
    if (text.size() > kMaxHelpMessage)
        throw ApiError(400, u"rest_invalid_param"_s, u"ההודעה ארוכה מדי (עד %1 תווים)."_s.arg(kMaxHelpMessage),
                       {{u"params"_s, QJsonArray{u"message"_s}}});
    const QList<QJsonObject> all = backend.store().documents(kHelpRequests);
    // Only open requests count towards the cap, so cancelling or closing one frees a place. With
    // 19 open the next is accepted; with 20 it gets 429. An administrator's reopening is not held
    // to the cap, so the count can pass 20, and `>=` still refuses.
    const auto open = std::count_if(all.begin(), all.end(), [&caller](const QJsonObject &doc) {
        return isRequestersOwn(doc, caller) && doc.value(u"status"_s).toString() == u"open"_s;
    });
    if (open >= kMaxOpenRequests)
        throw ApiError(429, u"too_many_open_requests"_s, u"יש לך יותר מדי בקשות עזרה פתוחות."_s);
    // One reading of the clock serves both fields, so a new request has equal `created_at` and
    // `updated_at`.
    const QString now = Backend::formatTime(backend.now());
    // The phone is copied from the caller's record at this moment; the request keeps it even if
    // the record changes later.
    QJsonObject doc{{u"requester_user_type"_s, userTypeText(caller.type)},
                    {u"requester_user_id"_s, caller.userId},
                    {u"requester_phone"_s, caller.record.value(u"phone"_s).toString()},
                    {u"message"_s, storedText(text)},
                    {u"status"_s, u"open"_s},
                    {u"created_at"_s, now},
                    {u"updated_at"_s, now}};
    const qint64 id = backend.store().insert(kHelpRequests, caller.daycareId, doc);
    // The id exists only once the store has inserted the document, so it is added to the local
    // copy for ownView() to show.
    doc.insert(u"id"_s, id);
    return RouteReply::ok({{u"success"_s, true}, {u"request"_s, ownView(doc)}}, 201);
}

RouteReply myHelpRequests(RouteRequest &request, Backend &backend)
{
    QJsonArray out;
    // The read names no daycare, so the ownership test in the loop is what narrows the list to the
    // caller. With no match the reply holds an empty array.
    for (const QJsonObject &doc : newestFirst(backend.store().documents(kHelpRequests)))
        if (isRequestersOwn(doc, request.who()))
            out.append(ownView(doc));
    return RouteReply::ok({{u"success"_s, true}, {u"requests"_s, out}});
}

RouteReply cancelMyHelpRequest(RouteRequest &request, Backend &backend)
{
    const qint64 id = request.idParam();
    std::optional<QJsonObject> doc = backend.store().document(kHelpRequests, id);
    // Another person's request is answered as none at all.
    if (!doc || !isRequestersOwn(*doc, request.who()))
        throw ApiError(404, u"not_found"_s, u"הבקשה לא נמצאה."_s);
    // A second cancel of the same request ends here with 409, because the first left it as
    // `cancelled_by_user`.
    if (doc->value(u"status"_s).toString() != u"open"_s)
        throw ApiError(409, u"not_open"_s, u"אפשר לבטל רק בקשה פתוחה."_s);
    doc->insert(u"status"_s, u"cancelled_by_user"_s);
    doc->insert(u"updated_at"_s, Backend::formatTime(backend.now()));
    // The whole document goes back, not just the two changed fields, so the requester and the
    // message stay with it.
    backend.store().update(kHelpRequests, id, *doc);
    return RouteReply::ok({{u"success"_s, true}, {u"request"_s, ownView(*doc)}});
}

RouteReply helpRequests(RouteRequest &, Backend &backend)
{
    QJsonArray out;
    // Neither filtered by status nor limited in length: closed and cancelled requests are listed
    // along with the open ones.
    for (const QJsonObject &doc : newestFirst(backend.store().documents(kHelpRequests)))
        out.append(adminView(doc));
    return RouteReply::ok({{u"success"_s, true}, {u"requests"_s, out}});
}

RouteReply updateHelpRequestStatus(RouteRequest &request, Backend &backend)
{
    const qint64 id = request.idParam();
    // `cancelled_by_user` is not among the choices; in these handlers that status is set by
    // cancelMyHelpRequest() alone.
    const QString status = requiredChoice(request.bodyObject(), u"status"_s,
                                          {u"open"_s, u"closed"_s, u"phone_resolved"_s}, u"סטטוס לא מוכר."_s);
    std::optional<QJsonObject> doc = backend.store().document(kHelpRequests, id);
    if (!doc)
        throw ApiError(404, u"not_found"_s, u"הבקשה לא נמצאה."_s);
    // Must be read before the overwrite, since the audit entry needs the old value. No change of
    // status is barred: a closed or cancelled request can return to `open`, and then counts
    // towards its requester's cap again.
    const QString before = doc->value(u"status"_s).toString();
    doc->insert(u"status"_s, status);
    doc->insert(u"updated_at"_s, Backend::formatTime(backend.now()));
    backend.store().update(kHelpRequests, id, *doc);
    // Comes after the update, so a request that was not found leaves no entry. The daycare passed
    // is the one the request belongs to, not one taken from the administrator. Setting the same
    // status again is recorded too, with equal `from` and `to`.
    recordSupportAudit(backend, request.who(), u"help_request_status"_s, u"support_help_request"_s, id,
                       doc->value(u"daycare_id"_s).toInteger(), {{u"from"_s, before}, {u"to"_s, status}});
    return RouteReply::ok({{u"success"_s, true}, {u"request"_s, adminView(*doc)}});
}

RouteReply daycares(RouteRequest &request, Backend &backend)
{
    const int limit = limitParam(request, 50, 200);
    const QString q = queryText(request, u"q"_s);
    const QString qDigits = digitsOf(q);
    QJsonArray out;
    QList<QJsonObject> all = backend.store().documents(kDaycares);
    // Sorted before the limit applies, so a shortened list holds the matching daycares with the
    // lowest ids, whatever order the store returns.
    std::sort(all.begin(), all.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"id"_s).toInteger() < b.value(u"id"_s).toInteger();
    });
    for (const QJsonObject &doc : std::as_const(all)) {
        // The limit counts daycares already accepted, not documents looked at, so a match late in
        // the list is still found.
        if (out.size() >= limit)
            break;
        // With a search text, a daycare stays if one of the four fields contains it or the phone
        // contains its digits. The phone test needs at least three digits: `Main 12` goes by the
        // text fields alone, while `050-1` becomes `0501` and matches `(050) 123`. Without that
        // floor, text with no digits would match every phone, as each string contains the empty
        // one.
        if (!q.isEmpty() && !containsFolded(doc, {u"name"_s, u"email"_s, u"city"_s, u"address"_s}, q)
            && (qDigits.size() < 3 || !digitsOf(doc.value(u"phone"_s).toString()).contains(qDigits)))
            continue;
        QJsonObject shown;
        for (const QString &key : {u"id"_s, u"name"_s, u"city"_s, u"address"_s, u"email"_s, u"phone"_s})
            shown.insert(key, doc.value(key));
        out.append(shown);
    }
    // `count` is the number of daycares in this reply, never more than the limit, not the total
    // that match.
    return RouteReply::ok({{u"success"_s, true}, {u"daycares"_s, out}, {u"count"_s, out.size()}});
}

RouteReply auditLog(RouteRequest &request, Backend &backend)
{
    const int limit = limitParam(request, 100, 500);
    QJsonArray out;
    // Sorting comes first, so the limit cuts off the oldest entries.
    for (const QJsonObject &doc : newestFirst(backend.store().documents(kAudit))) {
        if (out.size() >= limit)
            break;
        QJsonObject entry = doc;
        // The stored `target_daycare_id` goes out as `daycare_id`, replacing a value already under
        // that key. If the target is missing, the entry goes out with neither key.
        entry.insert(u"daycare_id"_s, doc.value(u"target_daycare_id"_s));
        entry.remove(u"target_daycare_id"_s);
        out.append(entry);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"entries"_s, out}});
}

RouteReply orgBroadcast(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const QString title = requiredText(body, u"title"_s);
    const QString message = requiredText(body, u"message"_s);
    const QString audience = requiredChoice(
        body, u"audience"_s, {u"all_devices"_s, u"parents_all"_s, u"employees_all"_s}, u"קהל לא מוכר."_s);
    // Both lengths are tested together, so the refusal names both fields whichever one is too
    // long. Exactly 200 and 2000 still pass.
    if (title.size() > 200 || message.size() > 2000)
        throw ApiError(400, u"rest_invalid_param"_s, u"הכותרת או התוכן ארוכים מדי."_s,
                       {{u"params"_s, QJsonArray{u"title"_s, u"message"_s}}});
    // A tally of the registered devices the audience covers. With three devices of parents, two of
    // employees and one of another role, `all_devices` gives 6, `parents_all` 3 and
    // `employees_all` 2.
    int sent = 0;
    for (const QJsonObject &device : backend.store().documents(u"push_devices"_s)) {
        const QString role = device.value(u"user_type"_s).toString();
        if (audience == u"all_devices"_s || (audience == u"parents_all"_s && role == u"parent"_s)
            || (audience == u"employees_all"_s && role == u"employee"_s))
            ++sent;
    }
    // Stored under daycare 0, as a broadcast belongs to no single daycare; the audit entry below
    // passes 0 for the same reason. The insert comes first because that entry needs the new id.
    const qint64 id = backend.store().insert(kBroadcasts, 0,
                                             {{u"title"_s, title},
                                              {u"message"_s, message},
                                              {u"audience"_s, audience},
                                              {u"sent_count"_s, sent},
                                              {u"sent_by"_s, request.who().userId},
                                              {u"created_at"_s, Backend::formatTime(backend.now())}});
    recordSupportAudit(backend, request.who(), u"org_broadcast"_s, u"org_broadcast"_s, id, 0,
                       {{u"audience"_s, audience}, {u"sent_count"_s, sent}});
    return RouteReply::ok({{u"success"_s, true}, {u"sent_count"_s, sent}});
}

RouteReply systemStats(RouteRequest &, Backend &backend)
{
    Store &store = backend.store();
    const QList<QJsonObject> daycareDocs = store.documents(kDaycares);
    // Counts a daycare as soon as one of the two keys is present, whatever its value, even null.
    const auto withSettings = std::count_if(daycareDocs.begin(), daycareDocs.end(), [](const QJsonObject &doc) {
        return doc.contains(u"settings"_s) || doc.contains(u"hours"_s);
    });
    QJsonObject sessionsByRole;
    int activeTokens = 0;
    const QHash<QString, int> tokens = store.activeAccessTokensByRole(backend.now());
    for (auto it = tokens.cbegin(); it != tokens.cend(); ++it) {
        sessionsByRole.insert(it.key(), it.value());
        // The total is summed from the same snapshot as the split by role, so the two agree: 2 for
        // one role and 5 for another give 7.
        activeTokens += it.value();
    }
    QJsonObject pushByRole;
    const QList<QJsonObject> devices = store.documents(u"push_devices"_s);
    for (const QJsonObject &device : devices) {
        const QString role = device.value(u"user_type"_s).toString();
        // A role not seen yet reads as 0, so its first device sets 1. Devices without a
        // `user_type` are gathered under an empty key.
        pushByRole.insert(role, pushByRole.value(role).toInt() + 1);
    }
    const QString today = backend.today().toString(u"yyyy-MM-dd"_s);
    const QList<QJsonObject> attendance = store.documents(u"attendance"_s);
    // Attendance rows hold a bare date, so the whole text must equal today's.
    const auto todayRows = std::count_if(attendance.begin(), attendance.end(), [&today](const QJsonObject &doc) {
        return doc.value(u"date"_s).toString() == today;
    });
    const QList<QJsonObject> outbox = store.documents(u"message_outbox"_s);
    // `sent_at` carries a time after the date, so only its beginning is compared. A message
    // without `sent_at` reads as empty and is not counted.
    const auto sentToday = std::count_if(outbox.begin(), outbox.end(), [&today](const QJsonObject &doc) {
        return doc.value(u"sent_at"_s).toString().startsWith(today);
    });
    const QList<QJsonObject> requests = store.documents(kHelpRequests);
    const auto pending = std::count_if(requests.begin(), requests.end(), [](const QJsonObject &doc) {
        return doc.value(u"status"_s).toString() == u"open"_s;
    });
    // count_if() returns the iterators' difference type, which is `long` on some platforms; the
    // cast to qint64 picks one QJsonValue constructor where the bare type would be ambiguous.
    return RouteReply::ok(
        {{u"success"_s, true},
         {u"generated_at"_s, Backend::formatTime(backend.now())},
         {u"daycares"_s,
          QJsonObject{{u"total"_s, daycareDocs.size()}, {u"with_nuvela_settings"_s, qint64(withSettings)}}},
         {u"sessions"_s, QJsonObject{{u"active_tokens"_s, activeTokens}, {u"by_role"_s, sessionsByRole}}},
         {u"push_devices"_s, QJsonObject{{u"active"_s, devices.size()}, {u"by_role"_s, pushByRole}}},
         {u"attendance"_s, QJsonObject{{u"today_rows"_s, qint64(todayRows)}}},
         {u"messages"_s, QJsonObject{{u"outbox_today"_s, qint64(sentToday)}}},
         {u"help_requests"_s, QJsonObject{{u"pending"_s, qint64(pending)}}}});
}

RouteReply searchUser(RouteRequest &request, Backend &backend)
{
    const QString q = queryText(request, u"q"_s);
    if (q.size() < 3)
        throw ApiError(400, u"rest_invalid_param"_s, u"נדרשים לפחות 3 תווים לחיפוש"_s,
                       {{u"params"_s, QJsonArray{u"q"_s}}});
    const QString qDigits = digitsOf(q);
    // Daycare names are gathered once, so a match finds its name without another read of the
    // store.
    QHash<qint64, QString> daycareNames;
    for (const QJsonObject &doc : backend.store().documents(kDaycares))
        daycareNames.insert(doc.value(u"id"_s).toInteger(), doc.value(u"name"_s).toString());
    QJsonArray results;
    // This order decides who is left out when more than 50 people match: owners are taken first,
    // then employees, then parents.
    for (const UserType type : {UserType::Owner, UserType::Employee, UserType::Parent}) {
        for (const QJsonObject &doc : backend.store().documents(backend.settings().collectionFor(type))) {
            // The break leaves only the inner loop. The remaining user types still start theirs
            // and stop at this same test on their first document.
            if (results.size() >= 50)
                break;
            const QString name = displayName(doc);
            // The same floor of three digits as in daycares(): `Dana 5` is matched by name and
            // email only.
            const bool byPhone = qDigits.size() >= 3 && digitsOf(doc.value(u"phone"_s).toString()).contains(qDigits);
            if (!name.contains(q, Qt::CaseInsensitive) && !containsFolded(doc, {u"email"_s}, q) && !byPhone)
                continue;
            // A person whose daycare has no document gets an empty `context` and is still listed.
            const qint64 daycareId = doc.value(u"daycare_id"_s).toInteger();
            // Who the person is and where: never a token, code or other record field.
            results.append(QJsonObject{{u"role"_s, userTypeText(type)},
                                       {u"name"_s, name},
                                       {u"phone"_s, doc.value(u"phone"_s).toString()},
                                       {u"email"_s, doc.value(u"email"_s).toString()},
                                       {u"daycare_id"_s, daycareId},
                                       {u"context"_s, daycareNames.value(daycareId)}});
        }
    }
    return RouteReply::ok({{u"success"_s, true}, {u"results"_s, results}, {u"count"_s, results.size()}});
}

} // namespace nuvela::backend::support
