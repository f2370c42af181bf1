/*
 * Runs a weekend rota in which each class gives one boy and one girl a turn per Friday.
 * Initialising a class builds two rotations from its children, generating turns them into dated
 * turns, and completing or swapping a turn writes counts back to the rotation entries. Those
 * counts decide who stands first the next time a queue is built, so the rotation is the state that
 * ties the handlers together. A class needs its rotation before turns can be generated, and a side
 * must be completed before it can have a certificate. Settings are kept apart; generation takes
 * its skip dates from them.
 */
#include "areas/operations/shabbat_parents_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::shabbat_parents {

namespace {

// A turn holds both sides in one document, under keys that start with "boy_" or "girl_": the
// child, the status, the replacement. A side without a stored status counts as "scheduled", which
// is how freshly generated turns begin.
const QString kTurns = u"shabbat_schedule"_s;
// One entry per child in a class's rotation, with its place (`sort_order`) and the counts
// `times_served` and `times_skipped`.
const QString kRotation = u"shabbat_rotation"_s;
const QString kSettings = u"shabbat_settings"_s;
const QString kChildren = u"children"_s;
// The error text in generate() spells out 52 by hand, so the two have to change together.
constexpr int kMostWeeks = 52;
// Compared with the length of the list as sent, before repeated dates are dropped.
constexpr qsizetype kMostSkipDates = 366;

ApiError badParam(const QString &name, const QString &message)
{
    return ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{name}}});
}

// These keys are also the list of known settings: storedSettings() copies a stored value only if
// its key appears here. A new setting has to be added here as well as in checkedSettings(), or it
// would be saved and then left out of later replies.
QJsonObject defaultSettings()
{
    return {{u"shabbat_parents_enabled"_s, false},
            {u"shabbat_parents_day"_s, 6},
            {u"shabbat_parents_time"_s, u"10:00:00"_s},
            {u"shabbat_parents_notify_days_before"_s, 3},
            {u"shabbat_parents_staff_remind_days"_s, 1},
            {u"shabbat_parents_channels"_s, QJsonArray{u"push"_s}},
            {u"shabbat_parents_template"_s, QString()},
            {u"shabbat_parents_staff_template"_s, QString()},
            {u"shabbat_parents_certificate_enabled"_s, false},
            {u"shabbat_parents_photo_reminder"_s, false},
            {u"shabbat_parents_birthday_priority"_s, false},
            {u"shabbat_parents_skip_dates"_s, QJsonArray{}}};
}

// The first document stands for the daycare's settings; updateSettings() inserts one only when
// none is found, and updates it after that.
std::optional<QJsonObject> settingsDoc(Backend &backend, qint64 daycareId)
{
    const QList<QJsonObject> docs = backend.store().documents(kSettings, daycareId);
    return docs.isEmpty() ? std::nullopt : std::optional<QJsonObject>(docs.first());
}

QJsonObject storedSettings(Backend &backend, qint64 daycareId)
{
    // Starts from the defaults and lays the stored values over them, so a document saved before a
    // key existed still gives a full set. Walking the default keys, not the document's, keeps the
    // record's own fields such as `id` out of the reply.
    QJsonObject out = defaultSettings();
    if (const std::optional<QJsonObject> doc = settingsDoc(backend, daycareId))
        for (auto it = out.begin(); it != out.end(); ++it)
            if (doc->contains(it.key()))
                it.value() = doc->value(it.key());
    return out;
}

// Reads the class from a query text or a JSON number, then looks it up under the caller's daycare.
// Missing or non-numeric text reads as 0 and gives 400; an id with no class in that daycare gives
// 404. Callers can therefore use the returned id without checking it again.
qint64 classParam(Backend &backend, const RouteRequest &request, const QJsonValue &value)
{
    const qint64 id = value.isString() ? value.toString().trimmed().toLongLong() : value.toInteger();
    if (id <= 0)
        throw badParam(u"class_id"_s, u"חסרה כיתה."_s);
    if (!backend.store().document(u"classes"_s, id, request.who().daycareId))
        throw ApiError(404, u"not_found"_s, u"הכיתה לא נמצאה במעון."_s);
    return id;
}

// Read once per request, so that a reply with many names does not go back to the store for each of
// them.
QHash<qint64, QJsonObject> childrenById(Backend &backend, qint64 daycareId)
{
    QHash<qint64, QJsonObject> out;
    for (const QJsonObject &child : backend.store().documents(kChildren, daycareId))
        out.insert(child.value(u"id"_s).toInteger(), child);
    return out;
}

QString nameOf(const QHash<qint64, QJsonObject> &children, qint64 id)
{
    // A turn or rotation entry may outlive its child's record; the name is then empty and the row
    // is still shown.
    const auto found = children.constFind(id);
    return found == children.constEnd() ? QString() : displayName(*found);
}

// A turn's date: the stored one, else the Friday of the week it is set for.
QDate turnDate(Backend &backend, const QJsonObject &turn)
{
    // With the week starting on Sunday, day 5 is its Friday: offset 0 gives the start plus 5 days,
    // offset 1 the start plus 12, the Friday after. The offset counts from today's week, so such a
    // date moves as weeks pass. With neither field the date stays invalid, and callers must allow
    // for that.
    QDate date = QDate::fromString(turn.value(u"ceremony_date"_s).toString(), Qt::ISODate);
    if (!date.isValid() && turn.contains(u"week_offset"_s))
        date = weekStart(backend.today()).addDays(5 + 7 * turn.value(u"week_offset"_s).toInt());
    return date;
}

// One side of one class, in the order set by initRotation(). This is the display order; queueOf()
// gives the order of service.
QList<QJsonObject> rotationOf(Backend &backend, qint64 daycareId, qint64 classId, const QString &gender)
{
    QList<QJsonObject> entries;
    for (const QJsonObject &doc : backend.store().documents(kRotation, daycareId))
        if (doc.value(u"class_id"_s).toInteger() == classId && doc.value(u"gender"_s).toString() == gender)
            entries.append(doc);
    std::stable_sort(entries.begin(), entries.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"sort_order"_s).toInteger() < b.value(u"sort_order"_s).toInteger();
    });
    return entries;
}

// The order in which the side's children take their next turns: fewest turns first, then the rotation's order.
QList<QJsonObject> queueOf(QList<QJsonObject> entries)
{
    // The sort must be stable, since equal counts rely on the incoming `sort_order` to break the
    // tie. With A served 2 times, B once and C once, in that order, the queue is B, C, A. The list
    // is taken by value, so the caller's own order is kept.
    std::stable_sort(entries.begin(), entries.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"times_served"_s).toInteger() < b.value(u"times_served"_s).toInteger();
    });
    return entries;
}

// The id comes from the path and is looked up together with the caller's daycare, so a turn of
// another daycare ends in the same 404 as a missing one.
QJsonObject turnOf(Backend &backend, const RouteRequest &request)
{
    const std::optional<QJsonObject> turn =
        backend.store().document(kTurns, request.idParam(), request.who().daycareId);
    if (!turn)
        throw ApiError(404, u"not_found"_s, u"הטכס לא נמצא."_s);
    return *turn;
}

// "boy_" for "male", "girl_" for "female"; 400 otherwise.
QString sideOf(const QJsonObject &body)
{
    // The result is a key prefix, joined by the callers to names such as "child_id" and "status";
    // its trailing underscore is part of those keys.
    const QString gender = textField(body, u"gender"_s);
    if (gender == u"male"_s)
        return u"boy_"_s;
    if (gender == u"female"_s)
        return u"girl_"_s;
    throw badParam(u"gender"_s, u"יש לבחור בן או בת."_s);
}

// Adds one to the named count of the child's entry in this class. A child who is no longer in the
// rotation has no entry, and the call then changes nothing. The last date is written for a served
// turn with a known date; a skipped turn leaves it as it was.
void countTurn(Backend &backend, qint64 daycareId, qint64 classId, qint64 childId, const QString &field,
               const QString &date)
{
    // Taken by value because the entry is changed and then written back whole.
    for (QJsonObject entry : backend.store().documents(kRotation, daycareId)) {
        if (entry.value(u"class_id"_s).toInteger() != classId || entry.value(u"child_id"_s).toInteger() != childId)
            continue;
        entry.insert(field, entry.value(field).toInteger() + 1);
        if (field == u"times_served"_s && !date.isEmpty())
            entry.insert(u"last_ceremony_date"_s, date);
        backend.store().update(kRotation, entry.value(u"id"_s).toInteger(), entry);
    }
}

// Checks the sent settings one by one and returns `current` with them applied; keys not sent keep
// their value, and unknown keys are ignored. A bad value throws before the caller has stored
// anything, so a request is saved entirely or not at all.
QJsonObject checkedSettings(const QJsonObject &body, QJsonObject current)
{
    static const QRegularExpression kTime(u"^([01][0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9])?$"_s);
    // Takes true and false as well as the numbers 1 and 0, and stores a real boolean either way.
    const auto flag = [&](const QString &key) {
        if (!body.contains(key))
            return;
        const QJsonValue v = body.value(key);
        if (!v.isBool() && !(v.isDouble() && (v.toInteger() == 0 || v.toInteger() == 1)))
            throw badParam(key, u"ערך לא תקין."_s);
        current.insert(key, v.isBool() ? v.toBool() : v.toInteger() == 1);
    };
    const auto number = [&](const QString &key, int low, int high) {
        if (!body.contains(key))
            return;
        const QJsonValue v = body.value(key);
        // Comparing the value with its whole-number reading refuses fractions: 2.5 reads as 0
        // there, and the two differ. Both bounds are allowed.
        if (!v.isDouble() || v.toDouble() != double(v.toInteger()) || v.toInteger() < low || v.toInteger() > high)
            throw badParam(key, u"ערך מחוץ לטווח."_s);
        current.insert(key, v.toInteger());
    };
    const auto text = [&](const QString &key) {
        if (!body.contains(key))
            return;
        if (!body.value(key).isString() || body.value(key).toString().size() > kMaxStoredText)
            throw badParam(key, u"טקסט לא תקין."_s);
        current.insert(key, body.value(key));
    };
    flag(u"shabbat_parents_enabled"_s);
    number(u"shabbat_parents_day"_s, 0, 6);
    if (body.contains(u"shabbat_parents_time"_s)) {
        const QString time = body.value(u"shabbat_parents_time"_s).toString();
        if (!kTime.match(time).hasMatch())
            throw badParam(u"shabbat_parents_time"_s, u"שעה לא תקינה."_s);
        // Both accepted lengths end up with seconds: "09:30" becomes "09:30:00", while "09:30:15"
        // stays as sent.
        current.insert(u"shabbat_parents_time"_s, time.size() == 5 ? time + u":00"_s : time);
    }
    number(u"shabbat_parents_notify_days_before"_s, 1, 7);
    number(u"shabbat_parents_staff_remind_days"_s, 1, 3);
    if (body.contains(u"shabbat_parents_channels"_s)) {
        QJsonArray channels;
        for (const QJsonValue &v : body.value(u"shabbat_parents_channels"_s).toArray()) {
            if (v.toString() != u"push"_s && v.toString() != u"email"_s)
                throw badParam(u"shabbat_parents_channels"_s, u"ערוץ לא מוכר."_s);
            // Repeats are dropped and the first one keeps its place. An empty array passes and
            // stores no channels.
            if (!channels.contains(v))
                channels.append(v);
        }
        // A value that is not an array reads as an empty one, so the loop above lets it through;
        // without this check it would silently clear the channels.
        if (!body.value(u"shabbat_parents_channels"_s).isArray())
            throw badParam(u"shabbat_parents_channels"_s, u"ערוצים לא תקינים."_s);
        current.insert(u"shabbat_parents_channels"_s, channels);
    }
    text(u"shabbat_parents_template"_s);
    text(u"shabbat_parents_staff_template"_s);
    flag(u"shabbat_parents_certificate_enabled"_s);
    flag(u"shabbat_parents_photo_reminder"_s);
    flag(u"shabbat_parents_birthday_priority"_s);
    if (body.contains(u"shabbat_parents_skip_dates"_s)) {
        const QJsonValue value = body.value(u"shabbat_parents_skip_dates"_s);
        if (!value.isArray() || value.toArray().size() > kMostSkipDates)
            throw badParam(u"shabbat_parents_skip_dates"_s, u"תאריכים לא תקינים."_s);
        QJsonArray dates;
        for (const QJsonValue &v : value.toArray()) {
            // The fixed form matters: generate() compares these texts with the ISO text of each
            // Friday, so a date written another way would match no Friday.
            if (!QDate::fromString(v.toString(), u"yyyy-MM-dd"_s).isValid())
                throw badParam(u"shabbat_parents_skip_dates"_s, u"תאריך לא תקין."_s);
            if (!dates.contains(v))
                dates.append(v);
        }
        current.insert(u"shabbat_parents_skip_dates"_s, dates);
    }
    return current;
}

} // namespace

// Before anything has been saved, this answers with the defaults and stores nothing.
RouteReply settings(RouteRequest &request, Backend &backend)
{
    return RouteReply::ok({{u"success"_s, true}, {u"settings"_s, storedSettings(backend, request.who().daycareId)}});
}

RouteReply updateSettings(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QJsonObject body = request.bodyObject();
    // The settings may come wrapped in a `settings` object or as the body itself.
    if (body.value(u"settings"_s).isObject())
        body = body.value(u"settings"_s).toObject();
    // `next` holds the full set, not just what was sent, so the first save already writes every
    // known key.
    const QJsonObject next = checkedSettings(body, storedSettings(backend, who.daycareId));
    if (const std::optional<QJsonObject> doc = settingsDoc(backend, who.daycareId)) {
        // Merging into the existing document keeps its other fields, such as `id`, which the new
        // set does not carry.
        QJsonObject merged = *doc;
        for (auto it = next.begin(); it != next.end(); ++it)
            merged.insert(it.key(), it.value());
        backend.store().update(kSettings, doc->value(u"id"_s).toInteger(), merged);
    } else {
        backend.store().insert(kSettings, who.daycareId, next);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"settings"_s, next}});
}

RouteReply rotation(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 classId = classParam(backend, request, request.query.queryItemValue(u"class_id"_s));
    const QHash<qint64, QJsonObject> children = childrenById(backend, who.daycareId);
    QJsonObject out{{u"success"_s, true}};
    for (const auto &[gender, key] : {std::pair{u"male"_s, u"boys"_s}, std::pair{u"female"_s, u"girls"_s}}) {
        const QList<QJsonObject> entries = rotationOf(backend, who.daycareId, classId, gender);
        const QList<QJsonObject> queue = queueOf(entries);
        // The head of the queue, or 0 when the side is empty. The rows below keep the rotation's
        // order, so the marked child need not be first: if the first was served once and the
        // second not yet, the second is next in line.
        const qint64 next = queue.isEmpty() ? 0 : queue.first().value(u"id"_s).toInteger();
        QJsonArray list;
        for (const QJsonObject &entry : entries) {
            QJsonObject row{{u"id"_s, entry.value(u"id"_s)},
                            {u"child_id"_s, entry.value(u"child_id"_s)},
                            {u"name"_s, nameOf(children, entry.value(u"child_id"_s).toInteger())},
                            {u"sort_order"_s, entry.value(u"sort_order"_s)},
                            {u"times_served"_s, entry.value(u"times_served"_s).toInteger()},
                            {u"times_skipped"_s, entry.value(u"times_skipped"_s).toInteger()},
                            {u"is_next_in_line"_s, entry.value(u"id"_s).toInteger() == next}};
            if (entry.value(u"last_ceremony_date"_s).isString())
                row.insert(u"last_ceremony_date"_s, entry.value(u"last_ceremony_date"_s));
            list.append(row);
        }
        out.insert(key, list);
    }
    return RouteReply::ok(out);
}

// Builds the class's rotation anew from its active children. All counts start again at 0, since
// the old entries are removed first; turns already generated stay as they are. Children whose
// gender is neither "male" nor "female" get no entry.
RouteReply initRotation(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 classId = classParam(backend, request, request.bodyObject().value(u"class_id"_s));
    for (const QJsonObject &entry : backend.store().documents(kRotation, who.daycareId))
        if (entry.value(u"class_id"_s).toInteger() == classId)
            backend.store().remove(kRotation, entry.value(u"id"_s).toInteger());
    QList<QJsonObject> kids;
    for (const QJsonObject &child : backend.store().documents(kChildren, who.daycareId))
        if (child.value(u"class_id"_s).toInteger() == classId && isActiveRecord(child))
            kids.append(child);
    // Sorted by name before numbering, so `sort_order` follows the names.
    std::stable_sort(kids.begin(), kids.end(),
                     [](const QJsonObject &a, const QJsonObject &b) { return displayName(a) < displayName(b); });
    int boys = 0;
    int girls = 0;
    for (const QJsonObject &child : std::as_const(kids)) {
        const QString gender = child.value(u"gender"_s).toString();
        if (gender != u"male"_s && gender != u"female"_s)
            continue;
        // A reference, so that `count++` below moves the right total. Each side is numbered from 0
        // on its own: boy, girl, boy gives the boys 0 and 1 and the girl 0. The same totals go
        // into the message.
        int &count = gender == u"male"_s ? boys : girls;
        backend.store().insert(kRotation, who.daycareId,
                               {{u"class_id"_s, classId},
                                {u"child_id"_s, child.value(u"id"_s)},
                                {u"gender"_s, gender},
                                {u"sort_order"_s, count++},
                                {u"times_served"_s, 0},
                                {u"times_skipped"_s, 0}});
    }
    return RouteReply::ok(
        {{u"success"_s, true}, {u"message"_s, QString(u"רוטציה אותחלה: %1 בנים, %2 בנות"_s.arg(boys).arg(girls))}});
}

// Creates turns for the coming Fridays by dealing out both queues in parallel. The counts are read
// here but not changed; that happens when a turn is completed or swapped.
RouteReply generate(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const qint64 classId = classParam(backend, request, body.value(u"class_id"_s));
    const QJsonValue weeksValue = body.value(u"weeks_ahead"_s);
    // A fraction reads as 0 and so falls under the lower bound, like any number below 1.
    const qint64 weeks = weeksValue.isDouble() ? weeksValue.toInteger() : -1;
    if (!weeksValue.isDouble() || weeks < 1 || weeks > kMostWeeks)
        throw badParam(u"weeks_ahead"_s, u"מספר השבועות חייב להיות בין 1 ל־52."_s);
    QList<QJsonObject> boys = queueOf(rotationOf(backend, who.daycareId, classId, u"male"_s));
    QList<QJsonObject> girls = queueOf(rotationOf(backend, who.daycareId, classId, u"female"_s));
    // One side may be empty, and the turns then carry only the other. With both empty there is
    // nobody to place.
    if (boys.isEmpty() && girls.isEmpty())
        throw ApiError(409, u"no_rotation"_s, u"יש לאתחל רוטציה לכיתה לפני יצירת לוח."_s);
    QSet<QString> skip;
    for (const QJsonValue &v : storedSettings(backend, who.daycareId).value(u"shabbat_parents_skip_dates"_s).toArray())
        skip.insert(v.toString());
    // Holds this class's dates only, so two classes can share a Friday. Going through turnDate()
    // also catches turns stored with a week offset. This is what lets the same request be sent
    // twice without doubling a date.
    QSet<QString> taken;
    for (const QJsonObject &turn : backend.store().documents(kTurns, who.daycareId))
        if (turn.value(u"class_id"_s).toInteger() == classId)
            taken.insert(turnDate(backend, turn).toString(Qt::ISODate));
    // The Fridays from this week's on; skip dates and dates with a turn are left out.
    QDate friday = weekStart(backend.today()).addDays(5);
    // True on a Saturday, when this week's Friday has just passed. On a Friday the date is today's
    // and is kept.
    if (friday < backend.today())
        friday = friday.addDays(7);
    int created = 0;
    qsizetype nextBoy = 0;
    qsizetype nextGirl = 0;
    // Each Friday uses up one of the weeks, even if it is left out: 4 weeks with one skip date
    // create 3 turns. The step sits in the loop header so that `continue` still moves to the next
    // Friday.
    for (qint64 week = 0; week < weeks; ++week, friday = friday.addDays(7)) {
        const QString date = friday.toString(Qt::ISODate);
        if (skip.contains(date) || taken.contains(date))
            continue;
        QJsonObject turn{{u"class_id"_s, classId}, {u"ceremony_date"_s, date}};
        // The place in the queue moves on only for a turn that is created, so a skipped Friday
        // costs no child a turn. The remainder wraps it: 3 boys over 5 turns go 0, 1, 2, 0, 1. The
        // sides wrap separately, so pairs change when their sizes differ.
        if (!boys.isEmpty())
            turn.insert(u"boy_child_id"_s, boys.at(nextBoy++ % boys.size()).value(u"child_id"_s));
        if (!girls.isEmpty())
            turn.insert(u"girl_child_id"_s, girls.at(nextGirl++ % girls.size()).value(u"child_id"_s));
        backend.store().insert(kTurns, who.daycareId, turn);
        ++created;
    }
    return RouteReply::ok(
        {{u"success"_s, true}, {u"created"_s, created}, {u"message"_s, u"נוצרו %1 טכסים"_s.arg(created)}});
}

RouteReply schedule(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    // Without a `class_id` the turns of all the daycare's classes are returned; one that is sent
    // must be valid. Month and year are required.
    std::optional<qint64> classId;
    if (request.query.hasQueryItem(u"class_id"_s))
        classId = classParam(backend, request, request.query.queryItemValue(u"class_id"_s));
    bool monthOk = false;
    bool yearOk = false;
    const int month = request.query.queryItemValue(u"month"_s).toInt(&monthOk);
    const int year = request.query.queryItemValue(u"year"_s).toInt(&yearOk);
    if (!monthOk || month < 1 || month > 12)
        throw badParam(u"month"_s, u"חודש לא תקין."_s);
    if (!yearOk || year < 2000 || year > 2100)
        throw badParam(u"year"_s, u"שנה לא תקינה."_s);
    const QHash<qint64, QJsonObject> children = childrenById(backend, who.daycareId);
    QList<QJsonObject> rows;
    for (const QJsonObject &turn : backend.store().documents(kTurns, who.daycareId)) {
        const qint64 turnClass = turn.value(u"class_id"_s).toInteger();
        if (classId && turnClass != *classId)
            continue;
        const QDate date = turnDate(backend, turn);
        // A turn without a usable date belongs to no month and is left out.
        if (!date.isValid() || date.month() != month || date.year() != year)
            continue;
        QJsonObject row{{u"id"_s, turn.value(u"id"_s)},
                        {u"class_id"_s, turnClass},
                        {u"class_name"_s, classNameOf(backend, turnClass, who.daycareId)},
                        {u"ceremony_date"_s, date.toString(Qt::ISODate)}};
        for (const QString &side : {u"boy_"_s, u"girl_"_s}) {
            const qint64 child = turn.value(side + u"child_id"_s).toInteger();
            if (child > 0)
                row.insert(side + u"name"_s, nameOf(children, child));
            // Given even for a side without a child, where it reads "scheduled" and no name comes
            // with it.
            row.insert(side + u"status"_s, turn.value(side + u"status"_s).toString(u"scheduled"_s));
            const qint64 replacement = turn.value(side + u"replacement_child_id"_s).toInteger();
            if (replacement > 0)
                row.insert(side + u"replacement_name"_s, nameOf(children, replacement));
            const QString url = turn.value(u"certificate_"_s + side + u"url"_s).toString();
            if (!url.isEmpty())
                row.insert(u"certificate_"_s + side + u"url"_s, url);
        }
        if (turn.value(u"notes"_s).isString())
            row.insert(u"notes"_s, turn.value(u"notes"_s));
        rows.append(row);
    }
    // In ISO form, text order and date order are the same.
    return RouteReply::ok({{u"success"_s, true}, {u"schedule"_s, ascendingBy(std::move(rows), u"ceremony_date"_s)}});
}

// Closes whatever is still open on either side and counts it as served. A scheduled child becomes
// "completed"; a swapped side keeps its status, and its replacement is the one who gets the count.
RouteReply complete(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QJsonObject turn = turnOf(backend, request);
    const qint64 classId = turn.value(u"class_id"_s).toInteger();
    const QString date = turnDate(backend, turn).toString(Qt::ISODate);
    bool changed = false;
    for (const QString &side : {u"boy_"_s, u"girl_"_s}) {
        const QString status = turn.value(side + u"status"_s).toString(u"scheduled"_s);
        if (status == u"scheduled"_s && turn.value(side + u"child_id"_s).toInteger() > 0) {
            turn.insert(side + u"status"_s, u"completed"_s);
            countTurn(backend, who.daycareId, classId, turn.value(side + u"child_id"_s).toInteger(), u"times_served"_s,
                      date);
            changed = true;
        } else if (status == u"absent_swapped"_s && turn.value(side + u"replacement_child_id"_s).toInteger() > 0
                   && !turn.value(side + u"replacement_served"_s).toBool()) {
            turn.insert(side + u"replacement_served"_s, true);
            countTurn(backend, who.daycareId, classId, turn.value(side + u"replacement_child_id"_s).toInteger(),
                      u"times_served"_s, date);
            changed = true;
        }
    }
    // Reached when both sides are done or have no child. A second call on a finished turn
    // therefore ends here, with no count changed.
    if (!changed)
        throw ApiError(409, u"nothing_scheduled"_s, u"אין בטכס זה ילד/ה שממתין/ה לסימון."_s);
    backend.store().update(kTurns, turn.value(u"id"_s).toInteger(), turn);
    return RouteReply::ok({{u"success"_s, true}, {u"message"_s, u"הטכס סומן כבוצע"_s}});
}

RouteReply certificate(RouteRequest &request, Backend &backend)
{
    QJsonObject turn = turnOf(backend, request);
    const QString side = sideOf(request.bodyObject());
    // No default is used here: a side without a status is refused, and so is a swapped one, whose
    // status does not become "completed".
    if (turn.value(side + u"status"_s).toString() != u"completed"_s)
        throw ApiError(409, u"not_completed"_s, u"תעודה נוצרת רק אחרי שהטכס בוצע."_s);
    const qint64 id = turn.value(u"id"_s).toInteger();
    // Built from the turn's id and the side without its underscore, as in "7-boy.pdf" for turn 7.
    // The same side gives the same address each time.
    const QString url = u"https://nuvela.example/certificates/%1-%2.pdf"_s.arg(id).arg(side.chopped(1));
    turn.insert(u"certificate_"_s + side + u"url"_s, url);
    backend.store().update(kTurns, id, turn);
    return RouteReply::ok({{u"success"_s, true}, {u"url"_s, url}});
}

// Puts the next child of the same side in place of an absent one. The absent child stays in
// `child_id` and the replacement goes under its own key, so the schedule can show both.
RouteReply swap(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QJsonObject turn = turnOf(backend, request);
    const QString side = sideOf(request.bodyObject());
    const qint64 absent = turn.value(side + u"child_id"_s).toInteger();
    // A side already completed or swapped is refused, so one turn takes at most one swap per side.
    if (absent <= 0 || turn.value(side + u"status"_s).toString(u"scheduled"_s) != u"scheduled"_s)
        throw ApiError(409, u"not_scheduled"_s, u"אפשר להחליף רק ילד/ה שטרם השתתף/ה."_s);
    const qint64 classId = turn.value(u"class_id"_s).toInteger();
    const QString gender = side == u"boy_"_s ? u"male"_s : u"female"_s;
    std::optional<qint64> replacement;
    // The first in the queue other than the absent child, so the turn goes to whoever has served
    // least. If the absent child is the side's only entry, the request ends in 409 before anything
    // is written.
    for (const QJsonObject &entry : queueOf(rotationOf(backend, who.daycareId, classId, gender))) {
        const qint64 child = entry.value(u"child_id"_s).toInteger();
        if (child != absent) {
            replacement = child;
            break;
        }
    }
    if (!replacement)
        throw ApiError(409, u"no_replacement"_s, u"אין בכיתה ילד/ה אחר/ת להחלפה."_s);
    turn.insert(side + u"status"_s, u"absent_swapped"_s);
    turn.insert(side + u"replacement_child_id"_s, *replacement);
    backend.store().update(kTurns, turn.value(u"id"_s).toInteger(), turn);
    // Only the skip is counted here. The absent child's `times_served` stays the same, which keeps
    // their place in the queue; the replacement is counted once complete() is called.
    countTurn(backend, who.daycareId, classId, absent, u"times_skipped"_s, QString());
    const QString name = nameOf(childrenById(backend, who.daycareId), *replacement);
    return RouteReply::ok(
        {{u"success"_s, true}, {u"replacement_name"_s, name}, {u"message"_s, QString(u"הוחלף: "_s + name)}});
}

} // namespace nuvela::backend::shabbat_parents
