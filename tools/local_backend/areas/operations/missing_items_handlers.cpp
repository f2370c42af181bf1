/*
 * Keeps a daycare's reports of missing items, the item templates to choose from and the recurring
 * reminders, each in its own store collection. Request bodies for reports and reminders pass
 * through the same helpers for target, items and notes before anything is written. A new report
 * that repeats an open one becomes a reminder on it instead of a second record. Handlers that take
 * a record's id fetch it through ownRecord first, because the store's update and remove calls are
 * given no daycare. Reports go out through reportOut, which fills in what the stored record lacks.
 */
#include "areas/operations/missing_items_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/file_handlers.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::missing_items {

namespace {

const QString kReports = u"missing_items"_s;
const QString kTemplates = u"missing_item_templates"_s;
const QString kRecurring = u"missing_item_recurring"_s;
const QStringList kChannels{u"inapp"_s, u"push"_s, u"email"_s, u"whatsapp"_s};
// The text limits compare QString::size(), which counts UTF-16 units and not visible characters.
// An emoji of a man, a woman and a girl takes 2+1+2+1+2 = 8 units with its two joiners, so it just
// fits kMaxIcon.
constexpr qsizetype kMaxItems = 30;
constexpr qsizetype kMaxLabel = 80;
constexpr qsizetype kMaxIcon = 8;
constexpr qint64 kMaxQty = 99;

// Returns the error for the caller to throw. Values that are absent altogether are reported with a
// different code, rest_missing_callback_param.
ApiError invalid(const QString &key, const QString &message)
{
    return ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{key}}});
}

// The item lines of a body: a list of objects with a label (trimmed, at
// most kMaxLabel), a key (a short word, "free" when none) and a quantity of 1 to kMaxQty.
QJsonArray itemsOf(const QJsonObject &body)
{
    static const QRegularExpression kKey(u"^[A-Za-z0-9_-]{1,40}$"_s);
    const QJsonValue value = body.value(u"items"_s);
    // A missing list, a value of another type and an empty list all get the same answer.
    if (!value.isArray() || value.toArray().isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"יש לבחור לפחות פריט אחד."_s,
                       {{u"params"_s, QJsonArray{u"items"_s}}});
    const QJsonArray given = value.toArray();
    if (given.size() > kMaxItems)
        throw invalid(u"items"_s, u"יותר מדי פריטים."_s);
    QJsonArray items;
    for (const QJsonValue &entry : given) {
        // One bad line refuses the whole list; no line is skipped.
        if (!entry.isObject())
            throw invalid(u"items"_s, u"פריט לא תקין."_s);
        const QJsonObject item = entry.toObject();
        // A label that is not a string reads as "" and is refused by the next check.
        const QString label = item.value(u"label"_s).toString().trimmed();
        if (label.isEmpty() || label.size() > kMaxLabel)
            throw invalid(u"items"_s, u"שם פריט לא תקין."_s);
        // The default covers a key that is absent or not a string. An empty string is still a
        // string, so it stays "" and fails the pattern.
        QString key = item.value(u"key"_s).toString(u"free"_s);
        if (!kKey.match(key).hasMatch())
            throw invalid(u"items"_s, u"מפתח פריט לא תקין."_s);
        // The line is rebuilt from known fields, so anything else the client sent is dropped.
        QJsonObject out{{u"key"_s, key}, {u"label"_s, label}};
        const QJsonValue qty = item.value(u"qty"_s);
        if (!qty.isUndefined() && !qty.isNull()) {
            const double number = qty.toDouble(-1);
            // A value that is not a number becomes -1 and fails, and the floor comparison catches
            // fractions such as 1.5.
            if (!qty.isDouble() || number != std::floor(number) || number < 1 || number > kMaxQty)
                throw invalid(u"items"_s, u"כמות לא תקינה."_s);
            // A quantity of 1 is left out, so lines are stored in the form that comparable()
            // produces. create() relies on this when it looks for a matching report.
            if (number > 1)
                out.insert(u"qty"_s, qint64(number));
        }
        items.append(out);
    }
    return items;
}

// Item lines as they compare: a quantity of 1 is no quantity.
QJsonArray comparable(const QJsonArray &items)
{
    QJsonArray out;
    for (const QJsonValue &item : items) {
        // Taking just these three fields means that extra fields or a missing key in a stored line
        // do not prevent a match. The order of the lines does count, as JSON arrays are equal
        // position by position.
        QJsonObject line{{u"key"_s, item[u"key"_s].toString(u"free"_s)}, {u"label"_s, item[u"label"_s].toString()}};
        if (item[u"qty"_s].toInteger() > 1)
            line.insert(u"qty"_s, item[u"qty"_s].toInteger());
        out.append(line);
    }
    return out;
}

// Builds one readable line from the items: Hat without a quantity and Socks with 2 give "Hat,
// Socks x2".
QString summaryOf(const QJsonArray &items)
{
    QStringList labels;
    for (const QJsonValue &item : items) {
        QString label = item[u"label"_s].toString();
        if (item[u"qty"_s].toInteger() > 1)
            label += u" x"_s + QString::number(item[u"qty"_s].toInteger());
        labels.append(label);
    }
    return labels.join(u", "_s);
}

// Whom a body names: a child of the daycare or, without one, a class of it (404 for another daycare's).
struct Target {
    // This field tells the two kinds of target apart. With a child set, classId may be set too, so
    // a class id alone does not mean the whole class.
    std::optional<qint64> childId;
    std::optional<qint64> classId;
    QString childName;
};

// A child takes precedence: when the body names one, its class_id is not read at all. The result
// has a child, a class or both, since a body with neither is refused.
Target targetOf(Backend &backend, const QJsonObject &body, qint64 daycareId)
{
    Target target;
    const QJsonValue child = body.value(u"child_id"_s);
    if (!child.isUndefined() && !child.isNull()) {
        const qint64 id = requiredId(body, u"child_id"_s);
        const std::optional<QJsonObject> doc = backend.store().document(u"children"_s, id, daycareId);
        if (!doc)
            throw ApiError(404, u"not_found"_s, u"הילד לא נמצא במעון."_s);
        target.childId = id;
        target.childName = displayName(*doc);
        // The class comes from the child's own record. A child without one reads as 0 and leaves
        // classId empty.
        const qint64 classId = doc->value(u"class_id"_s).toInteger();
        if (classId > 0)
            target.classId = classId;
        return target;
    }
    const QJsonValue cls = body.value(u"class_id"_s);
    if (cls.isUndefined() || cls.isNull())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"יש לבחור ילד/ה או כיתה."_s,
                       {{u"params"_s, QJsonArray{u"child_id"_s, u"class_id"_s}}});
    const qint64 id = requiredId(body, u"class_id"_s);
    if (!backend.store().document(u"classes"_s, id, daycareId))
        throw ApiError(404, u"not_found"_s, u"הכיתה לא נמצאה במעון."_s);
    target.classId = id;
    return target;
}

// Absent or null notes give an empty text, which create() takes to mean that a reminder should
// keep the report's earlier notes.
QString notesOf(const QJsonObject &body)
{
    const QJsonValue notes = body.value(u"notes"_s);
    if (notes.isUndefined() || notes.isNull())
        return QString();
    if (!notes.isString())
        throw invalid(u"notes"_s, u"הערות לא תקינות."_s);
    return storedText(notes.toString());
}

// Completes a report for the reply. The report is taken by value, so the additions do not reach
// the store.
QJsonObject reportOut(Backend &backend, QJsonObject report, qint64 daycareId)
{
    const qint64 childId = report.value(u"child_id"_s).toInteger();
    // create() stores no child name, so it is looked up at reply time and follows a change of
    // name. A report for a class has a null child id, which reads as 0 and skips the lookup. If
    // the child is not found, the report goes out without a name.
    if (childId > 0 && report.value(u"child_name"_s).toString().isEmpty())
        if (const std::optional<QJsonObject> child = backend.store().document(u"children"_s, childId, daycareId))
            report.insert(u"child_name"_s, displayName(*child));
    if (!report.contains(u"items_summary"_s))
        report.insert(u"items_summary"_s, summaryOf(report.value(u"items"_s).toArray()));
    return report;
}

// Call this before update or remove, which are given just a collection and an id. Some callers
// ignore the returned record and use the call purely as the check.
QJsonObject ownRecord(Backend &backend, const RouteRequest &request, const QString &collection, const QString &notFound)
{
    return daycareRecord(backend, request, collection, notFound);
}

} // namespace

// Filters the daycare's reports by status, sorts them newest first and then applies the limit, so
// the limit keeps the latest ones. An empty status and "all" both mean no filter.
RouteReply list(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QString status = request.query.queryItemValue(u"status"_s);
    static const QStringList kStatuses{u"open"_s, u"acknowledged"_s, u"closed"_s, u"all"_s};
    if (!status.isEmpty() && !kStatuses.contains(status))
        throw ApiError(400, u"rest_invalid_param"_s, u"סטטוס לא תקין."_s, {{u"params"_s, QJsonArray{u"status"_s}}});
    int limit = 50;
    if (request.query.hasQueryItem(u"limit"_s)) {
        bool ok = false;
        limit = request.query.queryItemValue(u"limit"_s).toInt(&ok);
        // An empty "limit=" fails here too, because the test above asks whether the parameter is
        // present and not whether it has a value.
        if (!ok || limit < 1)
            throw ApiError(400, u"rest_invalid_param"_s, u"מגבלה לא תקינה."_s, {{u"params"_s, QJsonArray{u"limit"_s}}});
        // A large limit is lowered and not refused: 250 becomes 100.
        limit = std::min(limit, 100);
    }
    QList<QJsonObject> docs;
    for (const QJsonObject &doc : backend.store().documents(kReports, who.daycareId))
        if (status.isEmpty() || status == u"all" || doc.value(u"status"_s).toString(u"open"_s) == status)
            docs.append(doc);
    std::stable_sort(docs.begin(), docs.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"reported_at"_s).toString() > b.value(u"reported_at"_s).toString();
    });
    QJsonArray reports;
    for (const QJsonObject &doc : std::as_const(docs)) {
        // Stopping before reportOut avoids child lookups for reports that will not be returned.
        if (reports.size() >= limit)
            break;
        reports.append(reportOut(backend, doc, who.daycareId));
    }
    return RouteReply::ok({{u"success"_s, true}, {u"reports"_s, reports}});
}

// Validates the body, then searches the open reports for the same target and items. A match is
// updated and answered with 200 and reminder true; otherwise a new report is inserted and answered
// with 201.
RouteReply create(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const Target target = targetOf(backend, body, who.daycareId);
    const QJsonArray items = itemsOf(body);
    const QString notes = notesOf(body);
    QJsonArray channels{u"inapp"_s};
    if (body.contains(u"channels"_s)) {
        const QJsonValue given = body.value(u"channels"_s);
        if (!given.isArray())
            throw invalid(u"channels"_s, u"ערוצים לא תקינים."_s);
        // The given list replaces the default, loses its duplicates and gets "inapp" in front when
        // it lacks it: ["email", "email"] becomes ["inapp", "email"], and an empty list becomes
        // ["inapp"].
        channels = QJsonArray();
        for (const QJsonValue &channel : given.toArray()) {
            // An entry that is not a string reads as "", which is no known channel, so it is
            // refused as well.
            if (!kChannels.contains(channel.toString()))
                throw invalid(u"channels"_s, u"ערוץ לא מוכר."_s);
            if (!channels.contains(channel))
                channels.append(channel);
        }
        if (!channels.contains(u"inapp"_s))
            channels.prepend(u"inapp"_s);
    }
    const QString now = Backend::formatTime(backend.now());
    // The same child (or class) and items as a report still open: a reminder of it.
    for (QJsonObject doc : backend.store().documents(kReports, who.daycareId)) {
        // Reports that are acknowledged or closed take no reminders, so repeating their items
        // starts a new report.
        if (doc.value(u"status"_s).toString(u"open"_s) != u"open")
            continue;
        // A child's report is matched by the child alone, so a change of class since then does not
        // matter. A class report must have no child and the same class; otherwise a report about
        // one child would absorb one about the whole class.
        const bool sameChild = target.childId ? doc.value(u"child_id"_s).toInteger() == *target.childId
                                              : doc.value(u"child_id"_s).toInteger() <= 0
                && doc.value(u"class_id"_s).toInteger() == target.classId.value_or(0);
        // The stored side alone is normalised, because itemsOf has already put the new items in
        // that form.
        if (!sameChild || comparable(doc.value(u"items"_s).toArray()) != items)
            continue;
        // The reminder changes the count, its time and, if given, the notes. The channels of the
        // new request are not applied, and reported_at stays, so the report keeps its place in
        // list().
        doc.insert(u"reminder_count"_s, doc.value(u"reminder_count"_s).toInteger() + 1);
        doc.insert(u"last_reminder_at"_s, now);
        if (!notes.isEmpty())
            doc.insert(u"notes"_s, notes);
        const qint64 id = doc.value(u"id"_s).toInteger();
        backend.store().update(kReports, id, doc);
        return RouteReply::ok(
            {{u"success"_s, true}, {u"reminder"_s, true}, {u"report"_s, reportOut(backend, doc, who.daycareId)}});
    }
    // A missing child or class is stored as an explicit null, so both keys are present in each new
    // report.
    QJsonObject doc{{u"child_id"_s, target.childId ? QJsonValue(*target.childId) : QJsonValue(QJsonValue::Null)},
                    {u"class_id"_s, target.classId ? QJsonValue(*target.classId) : QJsonValue(QJsonValue::Null)},
                    {u"items"_s, items},
                    {u"items_summary"_s, summaryOf(items)},
                    {u"notes"_s, notes},
                    {u"channels"_s, channels},
                    {u"status"_s, u"open"_s},
                    {u"reported_by_user_id"_s, who.userId},
                    {u"reported_at"_s, now},
                    {u"reminder_count"_s, 0}};
    const qint64 id = backend.store().insert(kReports, who.daycareId, doc);
    // The id exists only after the insert. It and the daycare id are added to the local copy for
    // the reply.
    doc.insert(u"id"_s, id);
    doc.insert(u"daycare_id"_s, who.daycareId);
    return RouteReply::ok(
        {{u"success"_s, true}, {u"reminder"_s, false}, {u"report"_s, reportOut(backend, doc, who.daycareId)}}, 201);
}

// Marks a report closed; no other status can be set here. The record is looked up before the body
// is checked. Closing a closed report again replaces the earlier time and user.
RouteReply close(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QJsonObject doc = ownRecord(backend, request, kReports, u"הדיווח לא נמצא."_s);
    const QJsonObject body = request.bodyObject();
    if (body.value(u"status"_s).toString() != u"closed")
        throw invalid(u"status"_s, u"ניתן רק לסגור דיווח."_s);
    doc.insert(u"status"_s, u"closed"_s);
    doc.insert(u"closed_at"_s, Backend::formatTime(backend.now()));
    doc.insert(u"closed_by_user_id"_s, who.userId);
    backend.store().update(kReports, request.idParam(), doc);
    return RouteReply::ok({{u"success"_s, true}, {u"report"_s, reportOut(backend, doc, who.daycareId)}});
}

RouteReply remove(RouteRequest &request, Backend &backend)
{
    // The returned record is not needed; the call is there to stop the request before the delete.
    ownRecord(backend, request, kReports, u"הדיווח לא נמצא."_s);
    backend.store().remove(kReports, request.idParam());
    return RouteReply::ok({{u"success"_s, true}, {u"deleted"_s, true}});
}

// Attaches a photo to a report. The order matters: the file is stored after the report is found
// and the image accepted, and the report is updated last, when the address is known. A later photo
// replaces the address.
RouteReply photo(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QJsonObject doc = ownRecord(backend, request, kReports, u"הדיווח לא נמצא."_s);
    const UploadedImage image = requireImage(request, "photo");
    const QString address =
        storeFile(backend, who, {u"photo"_s, u"missing_item"_s, request.idParam(), image.data, image.kind});
    doc.insert(u"photo_url"_s, address);
    backend.store().update(kReports, request.idParam(), doc);
    return RouteReply::ok({{u"success"_s, true}, {u"photo_url"_s, address}});
}

// Returns two groups in a fixed order, the shared templates stored under daycare 0 and then the
// daycare's own. is_custom tells them apart and is set on each read, whatever the record holds.
RouteReply templates(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QJsonArray out;
    // The backend's own catalogue first, then the daycare's.
    for (const QJsonObject &doc : backend.store().documents(kTemplates, 0)) {
        QJsonObject row = doc;
        row.remove(u"daycare_id"_s);
        row.insert(u"is_custom"_s, false);
        out.append(row);
    }
    for (const QJsonObject &doc : backend.store().documents(kTemplates, who.daycareId)) {
        QJsonObject row = doc;
        row.remove(u"daycare_id"_s);
        row.insert(u"is_custom"_s, true);
        // The id is repeated as custom_id for the daycare's own templates, the ones removeTemplate
        // can delete.
        row.insert(u"custom_id"_s, doc.value(u"id"_s));
        out.append(row);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"templates"_s, out}});
}

RouteReply addTemplate(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const QString label = storedTextField(body, u"label"_s);
    if (label.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חובה למלא שם פריט."_s,
                       {{u"params"_s, QJsonArray{u"label"_s}}});
    if (label.size() > kMaxLabel)
        throw invalid(u"label"_s, u"שם הפריט ארוך מדי."_s);
    const QString icon = storedTextField(body, u"icon"_s);
    if (icon.size() > kMaxIcon)
        throw invalid(u"icon"_s, u"האימוג'י ארוך מדי."_s);
    const QString category = storedTextField(body, u"category"_s);
    if (category.size() > kMaxLabel)
        throw invalid(u"category"_s, u"הקטגוריה ארוכה מדי."_s);
    QJsonObject doc{{u"label"_s, label}};
    // Icon and category are optional, and empty ones are left out of the record.
    if (!icon.isEmpty())
        doc.insert(u"icon"_s, icon);
    if (!category.isEmpty())
        doc.insert(u"category"_s, category);
    const qint64 id = backend.store().insert(kTemplates, who.daycareId, doc);
    // The key is built from the id, which the insert assigns, so a second write is needed. Id 42
    // gives "custom_42", which fits the key pattern in itemsOf, so the client can send it back in
    // a report.
    doc.insert(u"key"_s, u"custom_%1"_s.arg(id));
    backend.store().update(kTemplates, id, doc);
    // These fields are added after the update and serve the reply alone; templates() sets its own
    // flags when reading.
    doc.insert(u"id"_s, id);
    doc.insert(u"is_custom"_s, true);
    doc.insert(u"custom_id"_s, id);
    return RouteReply::ok({{u"success"_s, true}, {u"template"_s, doc}}, 201);
}

RouteReply removeTemplate(RouteRequest &request, Backend &backend)
{
    // Only the daycare's own: the global ones are no daycare's.
    ownRecord(backend, request, kTemplates, u"התבנית לא נמצאה."_s);
    backend.store().remove(kTemplates, request.idParam());
    return RouteReply::ok({{u"success"_s, true}, {u"deleted"_s, true}});
}

RouteReply recurring(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QJsonArray out;
    for (const QJsonObject &doc : backend.store().documents(kRecurring, who.daycareId))
        out.append(doc);
    return RouteReply::ok({{u"success"_s, true}, {u"recurring"_s, out}});
}

// Stores a reminder with the same target, item and notes rules as a report, plus a day and a time.
// Unlike create(), it does not look for an equal record, so repeating a request adds another one.
RouteReply addRecurring(RouteRequest &request, Backend &backend)
{
    // Hours need two digits from 00 to 23 and seconds are optional: "07:30" and "07:30:15" pass,
    // while "7:30" and "24:00" do not.
    static const QRegularExpression kTime(u"^([01][0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9])?$"_s);
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const Target target = targetOf(backend, body, who.daycareId);
    const QJsonArray items = itemsOf(body);
    QJsonObject doc{{u"child_id"_s, target.childId ? QJsonValue(*target.childId) : QJsonValue(QJsonValue::Null)},
                    {u"class_id"_s, target.classId ? QJsonValue(*target.classId) : QJsonValue(QJsonValue::Null)},
                    {u"items"_s, items},
                    {u"notes"_s, notesOf(body)},
                    {u"created_at"_s, Backend::formatTime(backend.now())}};
    const QJsonValue day = body.value(u"day_of_week"_s);
    // Without a day the field is left out of the record, which keeps "no day" distinct from day 0.
    if (!day.isUndefined() && !day.isNull()) {
        const double number = day.toDouble(-1);
        if (!day.isDouble() || number != std::floor(number) || number < 0 || number > 6)
            throw invalid(u"day_of_week"_s, u"יום לא תקין."_s);
        doc.insert(u"day_of_week"_s, qint64(number));
    }
    // The default applies when the time is absent or not a string; a string in the wrong format is
    // refused.
    QString time = body.value(u"schedule_time"_s).toString(u"07:00:00"_s);
    if (!kTime.match(time).hasMatch())
        throw invalid(u"schedule_time"_s, u"שעה לא תקינה."_s);
    // After the pattern check, five characters can only mean hours and minutes. "07:30" becomes
    // "07:30:00", so each stored time has seconds.
    if (time.size() == 5)
        time += u":00"_s;
    doc.insert(u"schedule_time"_s, time);
    const qint64 id = backend.store().insert(kRecurring, who.daycareId, doc);
    doc.insert(u"id"_s, id);
    return RouteReply::ok({{u"success"_s, true}, {u"recurring"_s, doc}}, 201);
}

RouteReply removeRecurring(RouteRequest &request, Backend &backend)
{
    // As in remove(), this lookup must come before the delete, which is given no daycare.
    ownRecord(backend, request, kRecurring, u"התזכורת לא נמצאה."_s);
    backend.store().remove(kRecurring, request.idParam());
    return RouteReply::ok({{u"success"_s, true}, {u"deleted"_s, true}});
}

} // namespace nuvela::backend::missing_items
