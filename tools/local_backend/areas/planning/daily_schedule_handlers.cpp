/*
 * Serves a daycare's daily schedule: time segments that belong to the routine of every day or to
 * one date, and to one class or, with class id 0, to the whole daycare. The day and week views
 * share dayReply, which joins the sorted segments with the reason for a closure. Saves and
 * templates pass their fields through segmentOf, so times are stored in one sortable form.
 * Requests that change segments are checked in full before the first write. `sort_order` gives the
 * order of display and `parent_id` the nesting, with 0 for the top level.
 */
#include "areas/planning/daily_schedule_handlers.h"

#include "areas/planning/vacation_calendar_handlers.h"
#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/daycare_week.h"
#include "core/store/store.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::daily_schedule {

namespace {

const QString kEntries = u"schedule_entries"_s;
const QString kTemplates = u"schedule_templates"_s;
constexpr qsizetype kMaxTitle = 150;
constexpr qsizetype kMaxText = 1000;
constexpr qsizetype kMaxReorder = 500;
constexpr qsizetype kMaxExtractBytes = 10 * 1024 * 1024;
// Limits the start of the week view, before and after today.
constexpr qint64 kMaxWeekDaysAway = 400;

// What the views show for an activity type; segments store only the type's key.
struct Activity {
    QString label;
    QString icon;
};

// Built once, on the first call. segmentOf refuses a type that is not in the table, while shown
// falls back to `custom`, so that entry must stay.
const QHash<QString, Activity> &activities()
{
    static const QHash<QString, Activity> table{
        {u"meal"_s, {u"ארוחה"_s, u"🍽️"_s}},   {u"sleep"_s, {u"שינה"_s, u"😴"_s}},
        {u"outside"_s, {u"חצר"_s, u"🌳"_s}},        {u"learning"_s, {u"למידה"_s, u"📚"_s}},
        {u"art"_s, {u"יצירה"_s, u"🎨"_s}},          {u"music"_s, {u"מוזיקה"_s, u"🎵"_s}},
        {u"play"_s, {u"משחק חופשי"_s, u"🧸"_s}}, {u"transition"_s, {u"מעבר"_s, u"➡️"_s}},
        {u"arrival"_s, {u"קבלת ילדים"_s, u"👋"_s}}, {u"departure"_s, {u"יציאה"_s, u"🏠"_s}},
        {u"custom"_s, {u"אחר"_s, u"📌"_s}},
    };
    return table;
}

ApiError invalid(const QString &key, const QString &message)
{
    return ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{key}}});
}

// Names the weekday as closedOnWeekday expects it. Qt counts Monday as 1, so Monday is index 0 and
// Sunday 6. `day` must be valid: an invalid date has number 0 and would give index -1.
QString weekdayKey(const QDate &day)
{
    static const QStringList keys{u"monday"_s, u"tuesday"_s,  u"wednesday"_s, u"thursday"_s,
                                  u"friday"_s, u"saturday"_s, u"sunday"_s};
    return keys.at(day.dayOfWeek() - 1);
}

// The class of the query: a class tablet sees its own class only; anyone
// else names a class of the daycare, or none for all classes.
std::optional<qint64> classOfQuery(const RouteRequest &request, Backend &backend)
{
    // Comes before the query is read, so a `class_id` sent by a class tablet is ignored, not
    // refused.
    if (const std::optional<qint64> own = tabletClassOf(request.who()))
        return own;
    const QString text = request.query.queryItemValue(u"class_id"_s).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // toLongLong gives 0 for text that is not a number, and 0 is a valid value here, so only `ok`
    // tells the two apart.
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok || id < 0)
        throw invalid(u"class_id"_s, u"מזהה הכיתה אינו תקין."_s);
    // Segments of the whole daycare are stored under 0, but in the query 0 means no filter, the
    // same as leaving it out.
    if (id == 0)
        return std::nullopt;
    // The lookup includes the daycare, so a class of another one is reported as not found.
    if (!backend.store().document(u"classes"_s, id, request.who().daycareId))
        throw ApiError(404, u"not_found"_s, u"הכיתה לא נמצאה במעון."_s);
    return id;
}

// The segment as the views show it, with the type's label and icon.
QJsonObject shown(QJsonObject entry)
{
    // A missing or unknown type gets the label and icon of `custom`; the `activity_type` field
    // itself is not changed.
    const QString type = entry.value(u"activity_type"_s).toString(u"custom"_s);
    const Activity activity = activities().value(type, activities().value(u"custom"_s));
    entry.insert(u"activity_label"_s, activity.label);
    entry.insert(u"activity_icon"_s, activity.icon);
    // The reader needs neither field: the list is already sorted when it is built.
    entry.remove(u"daycare_id"_s);
    entry.remove(u"sort_order"_s);
    return entry;
}

// The daycare's segments of a day: the routine of every day and those of
// that date, of the class and of the whole daycare (every class's when none
// is named), in the owner's order and then by start.
QJsonArray entriesOf(Backend &backend, qint64 daycareId, const QDate &day, std::optional<qint64> classId)
{
    const QString date = day.toString(u"yyyy-MM-dd"_s);
    QList<QJsonObject> found;
    for (const QJsonObject &entry : backend.store().documents(kEntries, daycareId)) {
        // A null or missing date reads as an empty text, which marks a segment of the daily
        // routine.
        const QString only = entry.value(u"schedule_date"_s).toString();
        if (!only.isEmpty() && only != date)
            continue;
        const qint64 cls = entry.value(u"class_id"_s).toInteger();
        // Asked for class 4, this lets through class 4 and class 0 (the whole daycare) and leaves
        // out class 5.
        if (classId && cls != *classId && cls != 0)
            continue;
        found.append(entry);
    }
    // Times can be compared as text because timeField pads the hour: `09:30` sorts before `10:00`,
    // where `9:30` would sort after it. Segments equal in both order and start keep the order the
    // store gave.
    std::stable_sort(found.begin(), found.end(), [](const QJsonObject &a, const QJsonObject &b) {
        const qint64 x = a.value(u"sort_order"_s).toInteger();
        const qint64 y = b.value(u"sort_order"_s).toInteger();
        if (x != y)
            return x < y;
        return a.value(u"start_time"_s).toString() < b.value(u"start_time"_s).toString();
    });
    QJsonArray out;
    for (const QJsonObject &entry : found)
        out.append(shown(entry));
    return out;
}

// The defaults mean an open day; reason and type are filled only together with `closed`.
struct Closure {
    bool closed = false;
    QString reason;
    QString type;
};

// The weekly closing is asked first, so a holiday on a closed weekday is reported as `weekly`.
// After that the first published mark that skips the schedule gives the reason; marks without that
// flag leave the day open.
Closure closureOf(Backend &backend, qint64 daycareId, const QDate &day)
{
    const QJsonObject daycare = daycareOf(backend, daycareId);
    const QString key = weekdayKey(day);
    // The closed flags are stored as 1 or true.
    if (closedOnWeekday(daycare, key))
        return {true, key == u"saturday" ? u"המעון סגור בשבת"_s : u"המעון אינו פועל ביום זה"_s, u"weekly"_s};
    for (const QJsonValue &item : vacation_calendars::publishedDays(backend, daycareId, day, day)) {
        const QJsonObject mark = item.toObject();
        if (mark.value(u"vacation_skip_schedule"_s).toInteger() == 1)
            return {true, mark.value(u"title"_s).toString(), u"holiday"_s};
    }
    return {};
}

// The segments are sent on a closed day too, so a reader has to look at `closed_today`. The two
// reason fields are present only when it is true.
QJsonObject dayReply(Backend &backend, qint64 daycareId, const QDate &day, std::optional<qint64> classId)
{
    const Closure closure = closureOf(backend, daycareId, day);
    QJsonObject reply{{u"ok"_s, true},
                      {u"date"_s, day.toString(u"yyyy-MM-dd"_s)},
                      {u"entries"_s, entriesOf(backend, daycareId, day, classId)},
                      {u"closed_today"_s, closure.closed}};
    if (closure.closed) {
        reply.insert(u"closed_reason"_s, closure.reason);
        reply.insert(u"closed_reason_type"_s, closure.type);
    }
    return reply;
}

// The lookup by id for the handlers that change segments. It is bound to the caller's daycare, so
// a segment of another one gives the same 404 as a missing one.
QJsonObject entryOf(Backend &backend, const RouteRequest &request, qint64 id)
{
    const std::optional<QJsonObject> doc = backend.store().document(kEntries, id, request.who().daycareId);
    if (!doc)
        throw ApiError(404, u"not_found"_s, u"פלח הזמן לא נמצא במעון."_s);
    return *doc;
}

// Reads a required time and pads the hour to two digits: `7:05` becomes `07:05`, while `24:00` and
// `7:5` are refused. The sorting in entriesOf relies on the padding.
QString timeField(const QJsonObject &body, const QString &key)
{
    static const QRegularExpression kShape(u"^(\\d{1,2}):(\\d{2})$"_s);
    const QString text = requiredText(body, key);
    const QRegularExpressionMatch match = kShape.match(text);
    if (!match.hasMatch() || match.captured(1).toInt() > 23 || match.captured(2).toInt() > 59)
        throw invalid(key, u"השעה אינה תקינה (HH:MM)."_s);
    return match.captured(1).rightJustified(2, u'0') + u':' + match.captured(2);
}

// Absent and null give an empty text, so the field is present in every checked segment. The text
// is kept as sent, without trimming.
QString boundedText(const QJsonObject &body, const QString &key, qsizetype max)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw invalid(key, u"ערך לא תקין: "_s + key);
    if (value.toString().size() > max)
        throw invalid(key, u"הטקסט ארוך מדי: "_s + key);
    return value.toString();
}

// Absent, null and 0 all stand for the whole daycare and are stored as 0; any other value must
// pass daycareClassId.
qint64 classOfBody(Backend &backend, const RouteRequest &request, const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return 0;
    if (value.isDouble() && value.toDouble() == 0.0)
        return 0;
    return daycareClassId(backend, request, value);
}

// One more than the highest number in the daycare, whatever the class or date, so a new segment
// comes last. Without segments it is 1.
qint64 nextSortOrder(Backend &backend, qint64 daycareId)
{
    qint64 last = 0;
    for (const QJsonObject &entry : backend.store().documents(kEntries, daycareId))
        last = std::max(last, entry.value(u"sort_order"_s).toInteger());
    return last + 1;
}

// A segment of a template or of the extraction, checked as a save is.
QJsonObject segmentOf(const QJsonObject &body)
{
    // Copies only the fields that describe the segment. Class, date, parent and order are set by
    // the handlers, so such fields in a template entry are not taken over.
    QJsonObject entry;
    entry.insert(u"start_time"_s, timeField(body, u"start_time"_s));
    entry.insert(u"end_time"_s, timeField(body, u"end_time"_s));
    const QString title = requiredText(body, u"title"_s);
    if (title.size() > kMaxTitle)
        throw invalid(u"title"_s, u"הכותרת ארוכה מדי (עד 150 תווים)."_s);
    entry.insert(u"title"_s, title);
    // A missing type, or one that is not a text, becomes `custom`; a text outside the table is
    // refused.
    const QString type = body.value(u"activity_type"_s).toString(u"custom"_s);
    if (!activities().contains(type))
        throw invalid(u"activity_type"_s, u"סוג הפעילות אינו מוכר."_s);
    entry.insert(u"activity_type"_s, type);
    entry.insert(u"description"_s, boundedText(body, u"description"_s, kMaxText));
    entry.insert(u"transition_guidance"_s, boundedText(body, u"transition_guidance"_s, kMaxText));
    return entry;
}

} // namespace

RouteReply daily(RouteRequest &request, Backend &backend)
{
    const std::optional<qint64> classId = classOfQuery(request, backend);
    const QDate day = request.query.hasQueryItem(u"date"_s) ? dayParam(request, u"date"_s) : backend.today();
    return RouteReply::ok(dayReply(backend, request.who().daycareId, day, classId));
}

RouteReply week(RouteRequest &request, Backend &backend)
{
    const std::optional<qint64> classId = classOfQuery(request, backend);
    // The seven days run from this date, whatever its weekday.
    const QDate start = request.query.hasQueryItem(u"start"_s) ? dayParam(request, u"start"_s) : backend.today();
    if (std::abs(backend.today().daysTo(start)) > kMaxWeekDaysAway)
        throw invalid(u"start"_s, u"השבוע המבוקש רחוק מדי."_s);
    QJsonArray days;
    for (int i = 0; i < 7; ++i) {
        const QDate day = start.addDays(i);
        // Each day has the fields of the single-day reply. Its `ok` is taken out because the outer
        // reply carries one for the whole week.
        QJsonObject one = dayReply(backend, request.who().daycareId, day, classId);
        one.remove(u"ok"_s);
        // Sunday, which Qt numbers 7, becomes 0; Monday to Saturday stay 1 to 6.
        one.insert(u"weekday"_s, day.dayOfWeek() % 7);
        days.append(one);
    }
    return RouteReply::ok({{u"ok"_s, true}, {u"start"_s, start.toString(u"yyyy-MM-dd"_s)}, {u"days"_s, days}});
}

RouteReply templates(RouteRequest &request, Backend &backend)
{
    QJsonArray out;
    // Read without a daycare, since the system templates are stored under 0. The test on `owner`
    // then has to hold back the templates of other daycares.
    for (const QJsonObject &doc : backend.store().documents(kTemplates)) {
        const qint64 owner = doc.value(u"daycare_id"_s).toInteger();
        if (owner != 0 && owner != request.who().daycareId)
            continue;
        QJsonObject item = doc;
        item.insert(u"is_system"_s, owner == 0);
        item.remove(u"daycare_id"_s);
        out.append(item);
    }
    return RouteReply::ok({{u"ok"_s, true}, {u"templates"_s, out}});
}

// Edits the segment with the given `id`, or creates one when it is absent, null or 0. Reads and
// checks come first and the single write last, so a refused request changes nothing.
RouteReply saveEntry(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const qint64 daycareId = request.who().daycareId;
    const QJsonValue idValue = body.value(u"id"_s);
    // The id may come as a number or as text. Text that is not a number reads as 0 and so leads to
    // a new segment.
    const qint64 id = idValue.isString() ? idValue.toString().toLongLong() : idValue.toInteger();
    if (id < 0)
        throw invalid(u"id"_s, u"מזהה הפלח אינו תקין."_s);
    // An edit starts from the stored record, so the fields the body does not govern, such as
    // parent and order, survive the update.
    QJsonObject entry = id > 0 ? entryOf(backend, request, id) : QJsonObject();
    const QJsonObject segment = segmentOf(body);
    for (auto it = segment.begin(); it != segment.end(); ++it)
        entry.insert(it.key(), it.value());
    // Written on every save: an edit without `class_id` moves the segment to the whole daycare.
    entry.insert(u"class_id"_s, classOfBody(backend, request, body.value(u"class_id"_s)));
    // Unlike the class, a missing or empty date keeps the stored one on an edit. On a new segment
    // it becomes null, which makes it part of the routine.
    const QJsonValue date = body.value(u"schedule_date"_s);
    if (date.isString() && !date.toString().isEmpty()) {
        if (!QDate::fromString(date.toString(), u"yyyy-MM-dd"_s).isValid())
            throw invalid(u"schedule_date"_s, u"התאריך אינו תקין (YYYY-MM-DD)."_s);
        entry.insert(u"schedule_date"_s, date.toString());
    } else if (id == 0) {
        entry.insert(u"schedule_date"_s, QJsonValue::Null);
    }
    qint64 saved = id;
    if (id > 0) {
        backend.store().update(kEntries, id, entry);
    } else {
        // A new segment starts at the top level and last in order; setParent and reorder move it
        // later.
        entry.insert(u"parent_id"_s, 0);
        entry.insert(u"sort_order"_s, nextSortOrder(backend, daycareId));
        saved = backend.store().insert(kEntries, daycareId, entry);
    }
    QJsonObject stored = entryOf(backend, request, saved);
    return RouteReply::ok({{u"ok"_s, true}, {u"id"_s, saved}, {u"entry"_s, shown(stored)}});
}

RouteReply deleteEntry(RouteRequest &request, Backend &backend)
{
    const QJsonObject entry = entryOf(backend, request, request.idParam());
    const qint64 id = entry.value(u"id"_s).toInteger();
    // If 8 lies under 7 and 7 under 3, deleting 7 puts 8 under 3. If 7 was at the top level, this
    // is 0 and 8 moves there too.
    const qint64 above = entry.value(u"parent_id"_s).toInteger();
    // Its sub-items move up to its own parent.
    for (QJsonObject child : backend.store().documents(kEntries, request.who().daycareId)) {
        if (child.value(u"parent_id"_s).toInteger() != id)
            continue;
        child.insert(u"parent_id"_s, above);
        backend.store().update(kEntries, child.value(u"id"_s).toInteger(), child);
    }
    // Removed last, once no child points at it: a link to a missing parent would make the walk in
    // setParent end in a 404.
    backend.store().remove(kEntries, id);
    return RouteReply::ok({{u"ok"_s, true}, {u"deleted"_s, id}});
}

RouteReply reorder(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const QJsonValue ids = body.value(u"ids"_s);
    if (!ids.isArray())
        throw invalid(u"ids"_s, u"רשימת המזהים אינה תקינה."_s);
    const QList<qint64> order = positiveIds(ids);
    if (order.size() > kMaxReorder)
        throw invalid(u"ids"_s, u"רשימת המזהים ארוכה מדי."_s);
    // Every id must be a segment of the daycare before anything changes.
    QList<QJsonObject> entries;
    for (qint64 id : order)
        entries.append(entryOf(backend, request, id));
    // Numbers run from 1 in the order sent. Segments not in the list keep theirs and may share a
    // number with a listed one; entriesOf then sorts the two by start time.
    for (int i = 0; i < entries.size(); ++i) {
        QJsonObject entry = entries.at(i);
        entry.insert(u"sort_order"_s, i + 1);
        backend.store().update(kEntries, entry.value(u"id"_s).toInteger(), entry);
    }
    return RouteReply::ok({{u"ok"_s, true}, {u"updated"_s, entries.size()}});
}

RouteReply setParent(RouteRequest &request, Backend &backend)
{
    QJsonObject entry = entryOf(backend, request, request.idParam());
    const qint64 id = entry.value(u"id"_s).toInteger();
    const QJsonObject body = request.bodyObject();
    const QJsonValue value = body.value(u"parent_id"_s);
    // Takes whole numbers from 0 up, where 0 lifts the segment to the top level. toInteger gives 0
    // for a fraction, so 1.5 fails the comparison; a number sent as text is refused.
    if (!value.isDouble() || value.toDouble() < 0 || value.toDouble() != double(value.toInteger()))
        throw invalid(u"parent_id"_s, u"מזהה ההורה אינו תקין."_s);
    const qint64 parent = value.toInteger();
    if (parent == id)
        throw invalid(u"parent_id"_s, u"פלח אינו יכול להיות תת-פריט של עצמו."_s);
    if (parent > 0) {
        // No segment goes under one of its own sub-items.
        QSet<qint64> seen{id};
        // Climbs from the new parent to the top level. With 7 under 5 and 5 under 3, putting 3
        // under 7 visits 7 and 5, then meets 3, which `seen` held from the start, and is refused.
        // `seen` also ends the walk if stored links already form a loop.
        qint64 at = parent;
        while (at > 0) {
            if (seen.contains(at))
                throw invalid(u"parent_id"_s, u"לא ניתן לקנן פלח תחת תת-פריט שלו."_s);
            seen.insert(at);
            // entryOf also makes sure that the parent and everything above it exist in this
            // daycare.
            at = entryOf(backend, request, at).value(u"parent_id"_s).toInteger();
        }
    }
    entry.insert(u"parent_id"_s, parent);
    backend.store().update(kEntries, id, entry);
    return RouteReply::ok({{u"ok"_s, true}, {u"id"_s, id}, {u"parent_id"_s, parent}});
}

RouteReply applyTemplate(RouteRequest &request, Backend &backend)
{
    const QJsonObject body = request.bodyObject();
    const qint64 templateId = requiredId(body, u"template_id"_s);
    const std::optional<QJsonObject> found = backend.store().document(kTemplates, templateId);
    // -1 stands for a missing template, because 0 already means a system template, open to every
    // daycare.
    const qint64 owner = found ? found->value(u"daycare_id"_s).toInteger() : -1;
    if (!found || (owner != 0 && owner != request.who().daycareId))
        throw ApiError(404, u"not_found"_s, u"התבנית לא נמצאה."_s);
    const qint64 classId = classOfBody(backend, request, body.value(u"class_id"_s));
    const qint64 daycareId = request.who().daycareId;
    // Every entry is checked before anything is removed, so one bad entry ends the request with
    // the old routine intact.
    QList<QJsonObject> segments;
    for (const QJsonValue &item : found->value(u"entries"_s).toArray())
        segments.append(segmentOf(item.toObject()));
    // Must stay ahead of the removal, or an empty template would wipe the routine and put nothing
    // in its place.
    if (segments.isEmpty())
        return RouteReply::ok({{u"ok"_s, false}, {u"reason"_s, u"התבנית ריקה"_s}});
    // The template replaces the routine of every day: of the class, or of
    // the whole daycare without one.
    for (const QJsonObject &entry : backend.store().documents(kEntries, daycareId)) {
        // Segments of a single date are not part of the routine and stay.
        if (!entry.value(u"schedule_date"_s).toString().isEmpty())
            continue;
        // With a class named, the segments of other classes and of the whole daycare stay; with 0,
        // the routine of every class goes.
        if (classId > 0 && entry.value(u"class_id"_s).toInteger() != classId)
            continue;
        backend.store().remove(kEntries, entry.value(u"id"_s).toInteger());
    }
    // Read after the removal, so the removed segments no longer count, and then raised here for
    // each insert. If the highest number left is 4, three segments get 5, 6 and 7.
    qint64 order = nextSortOrder(backend, daycareId);
    for (QJsonObject segment : segments) {
        segment.insert(u"class_id"_s, classId);
        segment.insert(u"parent_id"_s, 0);
        segment.insert(u"schedule_date"_s, QJsonValue::Null);
        segment.insert(u"sort_order"_s, order++);
        backend.store().insert(kEntries, daycareId, segment);
    }
    return RouteReply::ok({{u"ok"_s, true}, {u"added"_s, segments.size()}});
}

// Checks the upload for size and kind, but the segments in the reply come from a fixture and do
// not depend on what the file says. Nothing is stored; the caller gets proposals.
RouteReply extractFromFile(RouteRequest &request, Backend &backend)
{
    const std::optional<FormFile> file = formFile(request, "file");
    if (!file || file->data.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"לא נשלח קובץ."_s,
                       {{u"params"_s, QJsonArray{u"file"_s}}});
    if (file->data.size() > kMaxExtractBytes)
        throw ApiError(413, u"file_too_large"_s, u"הקובץ גדול מדי (עד 10MB)."_s);
    // The kind by the file's content, never by its name.
    const QString kind = imageOrPdfKind(file->data);
    // An unsupported kind is an ordinary reply with `ok` false and a reason, unlike the missing or
    // oversized file above, which throws.
    if (kind.isEmpty())
        return RouteReply::ok({{u"ok"_s, false}, {u"reason"_s, u"הקובץ אינו תמונה או PDF נתמכים"_s}});
    const QJsonObject canned = backend.fixture(u"daily_schedule_extract"_s).toObject();
    return RouteReply::ok({{u"ok"_s, true}, {u"file_kind"_s, kind}, {u"entries"_s, canned.value(u"entries"_s)}});
}

} // namespace nuvela::backend::daily_schedule
