/*
 * Lists a child's journal, answers photo descriptions with a fixed text, and lists and adds
 * entries of the management's work journal. The listings load the daycare's documents, filter and
 * sort them in memory and return them as JSON. Nothing is kept between requests except what the
 * store holds. Adding writes the fields that listing later depends on, the day as text and the pin
 * as the number 1 or 0, so the two have to change together. Bad input and refused callers leave as
 * thrown errors.
 */
#include "areas/operations/journal_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::journals {

namespace {

const QString kJournalEntries = u"journal_entries"_s;
const QString kWorkJournal = u"work_journal"_s;

// A new entry must have one of these types. The type filter of workJournal is not checked against
// the list, so an unknown type there gives an empty result, not an error.
const QStringList kWorkTypes{u"note"_s, u"meeting"_s, u"reminder"_s, u"task"_s,
                             u"idea"_s, u"call"_s,    u"decision"_s, u"other"_s};
const QStringList kPriorities{u"low"_s, u"normal"_s, u"high"_s, u"urgent"_s};
const QStringList kStatuses{u"pending"_s, u"in_progress"_s, u"completed"_s, u"cancelled"_s};
constexpr qsizetype kMaxTitle = 200;
constexpr qsizetype kMaxTags = 300;

// The owner, an administrator acting for the daycare, or a staff member with the manager flag.
void requireManagement(const Caller &who)
{
    // The manager flag counts for employee records alone, while acting for the daycare passes
    // whatever the caller's type is.
    if (who.type == UserType::Owner || who.actingForDaycare
        || (who.type == UserType::Employee && isManagerRecord(who.record)))
        return;
    throw roleRefusal(u"רק הנהלת המעון רשאית לצפות ביומן העבודה."_s);
}

// The query's whole number `key` within bounds, or none when absent.
std::optional<int> boundedParam(const RouteRequest &request, const QString &key, int low, int high)
{
    const QString text = request.query.queryItemValue(key);
    // An empty value such as "month=" counts as absent, so the caller's default applies.
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt also reports failure for a number too large for an int, so overflow is refused like
    // any other text.
    if (!ok || value < low || value > high)
        throw ApiError(400, u"rest_invalid_param"_s, u"ערך לא תקין: "_s + key, {{u"params"_s, QJsonArray{key}}});
    return value;
}

// The body's text `key` as typed (cut to the stored length); "" when absent.
QString typedText(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return QString();
    // Without this check a number or a list would read as "" and the input would be lost silently.
    if (!value.isString())
        throw ApiError(400, u"rest_invalid_param"_s, u"השדה אינו טקסט: "_s + key, {{u"params"_s, QJsonArray{key}}});
    return storedText(value.toString(), key);
}

} // namespace

RouteReply childJournal(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 childId = request.idParam();
    // The child is looked up under the caller's daycare before any entry is read, so an unknown id
    // gets a 404 and not an empty journal.
    const std::optional<QJsonObject> child = backend.store().document(u"children"_s, childId, who.daycareId);
    if (!child)
        throw ApiError(404, u"not_found"_s, u"הילד לא נמצא במעון."_s);
    QString from;
    if (request.query.hasQueryItem(u"from"_s))
        from = dayParam(request, u"from"_s).toString(Qt::ISODate);
    QList<QJsonObject> entries;
    for (const QJsonObject &doc : backend.store().documents(kJournalEntries, who.daycareId)) {
        if (doc.value(u"child_id"_s).toInteger() != childId)
            continue;
        // ISO dates compare as text in calendar order: "2024-09-30" is less than "2024-10-01". The
        // `from` day itself is kept, and an entry with no date is dropped once `from` is given.
        if (!from.isEmpty() && doc.value(u"entry_date"_s).toString() < from)
            continue;
        // The changes go to a copy for the reply. The author's id and type are withheld, and the
        // name is added under the key recorded_by_name.
        QJsonObject out = doc;
        out.remove(u"author_id"_s);
        out.remove(u"author_type"_s);
        out.insert(u"recorded_by_name"_s, doc.value(u"author_name"_s).toString());
        entries.append(out);
    }
    // Day and time are joined into one text key, so "2024-05-02 08:30" comes before "2024-05-01
    // 17:00". Entries with equal keys keep the store's order. The comparison must stay strict, as
    // the sort requires.
    std::stable_sort(entries.begin(), entries.end(), [](const QJsonObject &a, const QJsonObject &b) {
        const QString left = a.value(u"entry_date"_s).toString() + u' ' + a.value(u"entry_time"_s).toString();
        const QString right = b.value(u"entry_date"_s).toString() + u' ' + b.value(u"entry_time"_s).toString();
        return left > right;
    });
    QJsonArray out;
    for (const QJsonObject &entry : std::as_const(entries))
        out.append(entry);
    return RouteReply::ok({{u"success"_s, true}, {u"entries"_s, out}});
}

// The image is required but its content is not used: the description is the same for each photo.
RouteReply aiDescribe(RouteRequest &request, Backend &)
{
    requireImage(request, "image");
    return RouteReply::ok(
        {{u"success"_s, true}, {u"description"_s, u"הילדים משחקים יחד בפינת היצירה ומציירים בצבעי גואש."_s}});
}

RouteReply workJournal(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    requireManagement(who);
    const QDate today = backend.today();
    // Month and year fall back separately, so month=3 alone means March of the backend's current
    // year.
    const int month = boundedParam(request, u"month"_s, 1, 12).value_or(today.month());
    const int year = boundedParam(request, u"year"_s, 2000, 2100).value_or(today.year());
    // Year 2024 and month 3 give "2024-03-", which the stored days of that month start with. The
    // zero padding is needed for the match.
    const QString prefix = u"%1-%2-"_s.arg(year, 4, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0'));
    const QString type = request.query.queryItemValue(u"entry_type"_s);
    const QString employeeText = request.query.queryItemValue(u"employee_id"_s);
    std::optional<qint64> employee;
    if (!employeeText.isEmpty()) {
        bool ok = false;
        employee = employeeText.toLongLong(&ok);
        // An entry linked to no employee reads as id 0 in the filter below, so an id under 1 must
        // not get that far.
        if (!ok || *employee < 1)
            throw ApiError(400, u"rest_invalid_param"_s, u"עובד לא תקין."_s,
                           {{u"params"_s, QJsonArray{u"employee_id"_s}}});
    }
    QList<QJsonObject> entries;
    for (const QJsonObject &doc : backend.store().documents(kWorkJournal, who.daycareId)) {
        if (!doc.value(u"entry_date"_s).toString().startsWith(prefix))
            continue;
        if (!type.isEmpty() && doc.value(u"entry_type"_s).toString() != type)
            continue;
        if (employee && doc.value(u"related_employee_id"_s).toInteger() != *employee)
            continue;
        entries.append(doc);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const QJsonObject &a, const QJsonObject &b) {
        // toInt gives 0 for a missing or non-numeric value, so a pin has to be stored as the
        // number 1 to count.
        const int pinA = a.value(u"is_pinned"_s).toInt();
        const int pinB = b.value(u"is_pinned"_s).toInt();
        if (pinA != pinB)
            return pinA > pinB;
        // The day comes first in the key, and created_at decides among entries of the same day.
        return a.value(u"entry_date"_s).toString() + a.value(u"created_at"_s).toString()
            > b.value(u"entry_date"_s).toString() + b.value(u"created_at"_s).toString();
    });
    QJsonArray out;
    for (const QJsonObject &entry : std::as_const(entries))
        out.append(entry);
    // The month and year used are returned, so a client that sent neither knows which month it
    // got.
    return RouteReply::ok({{u"success"_s, true}, {u"entries"_s, out}, {u"month"_s, month}, {u"year"_s, year}});
}

// Checks the whole body and the linked employee before the single insert, so a refused request
// stores nothing.
RouteReply addWorkJournalEntry(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    requireManagement(who);
    const QJsonObject body = request.bodyObject();
    const QString type = requiredChoice(body, u"entry_type"_s, kWorkTypes, u"סוג רשומה לא תקין."_s);
    const QString title = storedTextField(body, u"title"_s);
    if (title.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חובה למלא כותרת."_s,
                       {{u"params"_s, QJsonArray{u"title"_s}}});
    if (title.size() > kMaxTitle)
        throw ApiError(400, u"rest_invalid_param"_s, u"הכותרת ארוכה מדי."_s, {{u"params"_s, QJsonArray{u"title"_s}}});
    const QString day = requiredText(body, u"entry_date"_s);
    // Days that do not exist, such as 2023-02-30, are refused here. The text itself is what gets
    // stored and what workJournal matches by prefix.
    if (!QDate::fromString(day, Qt::ISODate).isValid())
        throw ApiError(400, u"rest_invalid_param"_s, u"תאריך לא תקין."_s, {{u"params"_s, QJsonArray{u"entry_date"_s}}});
    QString priority = textField(body, u"priority"_s);
    if (priority.isEmpty())
        priority = u"normal"_s;
    if (!kPriorities.contains(priority))
        throw ApiError(400, u"rest_invalid_param"_s, u"עדיפות לא תקינה."_s, {{u"params"_s, QJsonArray{u"priority"_s}}});
    QString status = textField(body, u"status"_s);
    if (status.isEmpty())
        status = u"pending"_s;
    if (!kStatuses.contains(status))
        throw ApiError(400, u"rest_invalid_param"_s, u"סטטוס לא תקין."_s, {{u"params"_s, QJsonArray{u"status"_s}}});
    // Tags are one text, so a body that sends them as a list is refused.
    const QString tags = textWithin(typedText(body, u"tags"_s), kMaxTags, u"tags"_s);
    // The author comes from the caller and not from the body, so a request cannot name someone
    // else.
    QJsonObject doc{{u"entry_type"_s, type},
                    {u"title"_s, title},
                    {u"content"_s, typedText(body, u"content"_s)},
                    {u"entry_date"_s, day},
                    {u"priority"_s, priority},
                    {u"status"_s, status},
                    {u"tags"_s, tags},
                    {u"is_pinned"_s, 0},
                    {u"author_type"_s, userTypeText(who.type)},
                    {u"author_id"_s, who.userId},
                    {u"created_at"_s, Backend::formatTime(backend.now())}};
    const QJsonValue pinned = body.value(u"is_pinned"_s);
    // The forms 1, "1" and true are all stored as the number 1. Anything else leaves the entry
    // unpinned without an error.
    if (pinned == QJsonValue(1) || pinned == QJsonValue(u"1"_s) || pinned == QJsonValue(true))
        doc.insert(u"is_pinned"_s, 1);
    if (body.contains(u"related_employee_id"_s) && !body.value(u"related_employee_id"_s).isNull()) {
        const qint64 employeeId = requiredId(body, u"related_employee_id"_s);
        const std::optional<QJsonObject> employee = backend.store().document(u"employees"_s, employeeId, who.daycareId);
        if (!employee)
            throw ApiError(404, u"not_found"_s, u"העובד לא נמצא במעון."_s);
        doc.insert(u"related_employee_id"_s, employeeId);
        // The name is stored with the entry, so workJournal can return it without reading the
        // employee.
        doc.insert(u"related_employee_name"_s, displayName(*employee));
    }
    const qint64 id = backend.store().insert(kWorkJournal, who.daycareId, doc);
    doc.insert(u"id"_s, id);
    return RouteReply::ok({{u"success"_s, true}, {u"entry_id"_s, id}, {u"entry"_s, doc}}, 201);
}

} // namespace nuvela::backend::journals
