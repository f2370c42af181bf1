/*
 * Answers what the home tiles and the sound setting show. The two snapshots are counted afresh
 * from the store at each request, by the backend's own clock, and write nothing. The widget
 * preferences are one person's choice of modules for each surface, and the same role-filtered
 * catalogue is both offered on reading and used to check what is saved. Attendance is read in one
 * way for the owner and the parent, through a shared test of who is present now.
 */
#include "areas/push/tile_settings_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::tiles {

namespace {

const QString kPushPreferences = u"push_preferences"_s;
const QString kWidgetPreferences = u"widget_preferences"_s;
// The only keys accepted in saved preferences; one unknown surface refuses the whole request.
const QStringList kSurfaces{u"home_screen"_s, u"lock_screen"_s, u"live_activity"_s, u"shortcuts"_s, u"smart_stack"_s};
// The limit is inclusive: a list of 30 items is saved, one of 31 is refused.
constexpr int kMaxItemsPerSurface = 30;

// The date is in the machine's local time and written as yyyy-MM-dd, so that it can be compared as
// text with the `date` field of the stored rows.
QString tileTodayOf(Backend &backend)
{
    return QDateTime::fromSecsSinceEpoch(backend.now()).date().toString(Qt::ISODate);
}

// The role names the tiles' catalogue uses.
QString tileRoleName(const Caller &who)
{
    // These names must match the role lists in tileModuleCatalog letter for letter, "supportAdmin"
    // with its capital included; a name that differs would hide the modules meant for that role.
    switch (who.type) {
    case UserType::Owner:
        return u"owner"_s;
    case UserType::Employee:
        return u"employee"_s;
    case UserType::Parent:
        return u"parent"_s;
    case UserType::SupportAdmin:
        return u"supportAdmin"_s;
    // No module lists "tablet", so whoever falls here is left with the modules open to everyone.
    default:
        return u"tablet"_s;
    }
}

QJsonObject tileModule(const QString &icon, const QString &label, const QString &description, const QJsonValue &roles)
{
    QJsonObject out{{u"icon"_s, icon}, {u"label"_s, label}, {u"description"_s, description}};
    // A null `roles` leaves the key out altogether, and tileModulesFor takes a missing list to
    // mean that everyone may place the module.
    if (roles.isArray())
        out.insert(u"roles"_s, roles);
    return out;
}

// Every module, with the roles that may place it (none: everyone).
QJsonObject tileModuleCatalog()
{
    const QJsonArray staff{u"owner"_s, u"supportAdmin"_s, u"employee"_s};
    const QJsonArray managers{u"owner"_s, u"supportAdmin"_s};
    // The keys are what people's saved preferences hold, so renaming one makes a later save with
    // the old key fail as a module that is not available.
    return {
        {u"attendance_now"_s, tileModule(u"🧒"_s, u"נוכחות עכשיו"_s, u"כמה ילדים ואנשי צוות נמצאים במעון"_s, staff)},
        {u"child_at_gate"_s, tileModule(u"🚪"_s, u"ילד בשער"_s, u"ילדים שמחכים בשער לקבלה"_s, staff)},
        {u"reminders"_s, tileModule(u"📝"_s, u"תזכורות היום"_s, u"מה חשוב לזכור היום"_s, staff)},
        {u"quick_actions"_s, tileModule(u"⚡"_s, u"פעולות מהירות"_s, u"סימון נוכחות והודעה בלחיצה"_s, staff)},
        {u"monthly_summary"_s, tileModule(u"📊"_s, u"סיכום חודשי"_s, u"נוכחות והכנסות החודש"_s, managers)},
        {u"parent_status"_s,
         tileModule(u"👪"_s, u"מצב הילד/ה"_s, u"האם הילד/ה במעון, חוסרים ותשלומים"_s, QJsonArray{u"parent"_s})},
        {u"daily_schedule"_s, tileModule(u"🗓️"_s, u"סדר היום"_s, u"מה עכשיו ומה הבא בסדר היום"_s, QJsonValue())},
        {u"unread_messages"_s, tileModule(u"✉️"_s, u"הודעות שלא נקראו"_s, u"מספר ההודעות החדשות"_s, QJsonValue())},
    };
}

// Keeps the modules whose role list names the role, and those with no list. A parent, for example,
// gets three: `parent_status`, `daily_schedule` and `unread_messages`; an employee gets the four
// staff modules and the last two.
QJsonObject tileModulesFor(const QString &role)
{
    QJsonObject out;
    const QJsonObject all = tileModuleCatalog();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonValue roles = it.value().toObject().value(u"roles"_s);
        if (!roles.isArray() || roles.toArray().contains(role))
            out.insert(it.key(), it.value());
    }
    return out;
}

// The status alone is not enough: a row may still say "arrived" after the person has left, so a
// check-out time rules them out.
bool tileIsArrived(const QJsonObject &row)
{
    return row.value(u"status"_s) == u"arrived"_s && row.value(u"check_out_time"_s).toString().isEmpty();
}

} // namespace

const QJsonArray &soundCatalog()
{
    // Built once, at the first call, and shared from then on, which is why a reference to it can
    // be returned.
    static const QJsonArray catalog{
        QJsonObject{{u"id"_s, u"default"_s}, {u"label"_s, u"ברירת מחדל"_s}},
        QJsonObject{{u"id"_s, u"chime"_s}, {u"label"_s, u"צלצול עדין"_s}},
        QJsonObject{{u"id"_s, u"bell"_s}, {u"label"_s, u"פעמון"_s}},
        QJsonObject{{u"id"_s, u"soft"_s}, {u"label"_s, u"צליל רך"_s}},
        QJsonObject{{u"id"_s, u"marimba"_s}, {u"label"_s, u"מרימבה"_s}},
        QJsonObject{{u"id"_s, u"digital"_s}, {u"label"_s, u"דיגיטלי"_s}},
    };
    return catalog;
}

// The match is exact, capitals included: "bell" is found, "Bell" and an empty id are not.
bool isSoundId(const QString &id)
{
    return std::any_of(soundCatalog().begin(), soundCatalog().end(),
                       [&id](const QJsonValue &entry) { return entry.toObject().value(u"id"_s).toString() == id; });
}

RouteReply soundPrefs(RouteRequest &request, Backend &backend)
{
    // Only the first record of the caller is read. No record, or one with an empty sound name,
    // answers "default", which is also an id in the catalogue.
    const QList<QJsonObject> mine = callerDocuments(backend, kPushPreferences, request.who());
    const QString current = mine.isEmpty() ? QString() : mine.first().value(u"sound_name"_s).toString();
    return RouteReply::ok({{u"success"_s, true},
                           {u"current"_s, current.isEmpty() ? u"default"_s : current},
                           {u"catalog"_s, soundCatalog()}});
}

RouteReply ownerSnapshot(RouteRequest &request, Backend &backend)
{
    const qint64 daycareId = request.who().daycareId;
    const QString today = tileTodayOf(backend);
    // A child or staff member without `is_active` counts as active; a stored 0 takes them out of
    // the total.
    int childrenTotal = 0;
    for (const QJsonObject &child : backend.store().documents(u"children"_s, daycareId))
        childrenTotal += child.value(u"is_active"_s).toInt(1) != 0 ? 1 : 0;
    int staffTotal = 0;
    for (const QJsonObject &employee : backend.store().documents(u"employees"_s, daycareId))
        staffTotal += employee.value(u"is_active"_s).toInt(1) != 0 ? 1 : 0;
    int childrenPresent = 0;
    int staffPresent = 0;
    // Counts today's rows, not distinct people, so the numbers rely on one attendance row for each
    // person and day.
    for (const QJsonObject &row : backend.store().documents(u"attendance"_s, daycareId)) {
        if (row.value(u"date"_s).toString() != today || !tileIsArrived(row))
            continue;
        if (row.value(u"person_type"_s) == u"child"_s)
            ++childrenPresent;
        else if (row.value(u"person_type"_s) == u"employee"_s)
            ++staffPresent;
    }
    // The condition adds 1 or 0 for each arrival, so yesterday's arrivals still marked as waiting
    // are not counted.
    int waiting = 0;
    for (const QJsonObject &arrival : backend.store().documents(u"gate_arrivals"_s, daycareId))
        waiting += arrival.value(u"date"_s).toString() == today && arrival.value(u"status"_s) == u"waiting_at_gate"_s;
    int unread = 0;
    for (const QJsonObject &message : backend.store().documents(u"messages"_s, daycareId)) {
        const QString to = message.value(u"recipient_type"_s).toString();
        // Messages to the owner and to the manager are counted together, and one without `is_read`
        // counts as unread.
        unread += (to == u"owner"_s || to == u"manager"_s) && message.value(u"is_read"_s).toInt() == 0;
    }
    QJsonArray birthdays;
    // Compares month and day only: "2025-03-09" gives "03-09", and a birth date of "2021-03-09" is
    // cut to the same text. A child born on 29 February therefore matches only in leap years.
    const QString monthDay = today.mid(5);
    for (const QJsonObject &child : backend.store().documents(u"children"_s, daycareId))
        if (birthDateText(child).left(10).mid(5) == monthDay)
            birthdays.append(child.value(u"first_name"_s).toString());
    // A line is added only for a count above zero, so on a quiet day the list is empty.
    QJsonArray reminders;
    if (waiting > 0)
        reminders.append(u"%1 ילדים מחכים בשער"_s.arg(waiting));
    if (unread > 0)
        reminders.append(u"%1 הודעות חדשות מהורים"_s.arg(unread));
    // Whole-number division drops the fraction: 17 of 24 children gives 70. The test for zero
    // keeps a daycare without active children from dividing by zero.
    QJsonObject monthly{{u"attendance_pct"_s, childrenTotal ? childrenPresent * 100 / childrenTotal : 0},
                        {u"children_count"_s, childrenTotal}};
    // The month's revenue is the finances', which a tablet does not read.
    if (request.who().type != UserType::Tablet)
        monthly.insert(u"monthly_revenue"_s, 0);
    return RouteReply::ok({{u"success"_s, true},
                           {u"children_present"_s, childrenPresent},
                           {u"children_total"_s, childrenTotal},
                           {u"staff_present"_s, staffPresent},
                           {u"staff_total"_s, staffTotal},
                           {u"waiting_at_gate_count"_s, waiting},
                           {u"unread_messages_count"_s, unread},
                           {u"gallery_new_count"_s, 0},
                           {u"today_reminders"_s, reminders},
                           {u"birthdays_today"_s, birthdays},
                           {u"monthly_summary"_s, monthly},
                           {u"updated_at"_s, Backend::formatTime(backend.now())}});
}

RouteReply parentSnapshot(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QString today = tileTodayOf(backend);
    // Today's rows keyed by child, so each of the parent's children is looked up directly. Staff
    // rows are left out because their `person_id` could equal a child's. If a child has two rows,
    // the later one read replaces the earlier.
    QHash<qint64, QJsonObject> marks;
    for (const QJsonObject &row : backend.store().documents(u"attendance"_s, who.daycareId))
        if (row.value(u"date"_s).toString() == today && row.value(u"person_type"_s) == u"child"_s)
            marks.insert(row.value(u"person_id"_s).toInteger(), row);
    QJsonArray children;
    for (const QJsonObject &child : parentChildren(backend, who)) {
        const auto mark = marks.constFind(child.value(u"id"_s).toInteger());
        // The starting status stands when there is no row for today, and also when the row has
        // neither an arrival nor a check-out time.
        QString status = u"not_arrived"_s;
        QString statusHe = u"עוד לא הגיע/ה"_s;
        if (mark != marks.constEnd() && tileIsArrived(*mark)) {
            status = u"present"_s;
            // Any check-out time means picked up, whatever the row's status says; tileIsArrived
            // has already turned such a row down above.
            statusHe = u"במעון"_s;
        } else if (mark != marks.constEnd() && !mark->value(u"check_out_time"_s).toString().isEmpty()) {
            status = u"picked_up"_s;
            statusHe = u"נאסף/ה"_s;
        }
        children.append(QJsonObject{
            {u"name"_s, child.value(u"first_name"_s).toString()}, {u"status"_s, status}, {u"status_he"_s, statusHe}});
    }
    return RouteReply::ok({{u"success"_s, true},
                           {u"children"_s, children},
                           {u"missing_items_open"_s, 0},
                           {u"unread_messages"_s, 0},
                           {u"open_payments_count"_s, 0},
                           {u"next_payment"_s, QJsonValue::Null},
                           {u"updated_at"_s, Backend::formatTime(backend.now())}});
}

RouteReply widgetPreferences(RouteRequest &request, Backend &backend)
{
    const QList<QJsonObject> mine = callerDocuments(backend, kWidgetPreferences, request.who());
    // Someone who has saved nothing gets an empty object of surfaces, not an error. Saved surfaces
    // are answered as stored, without filtering them by the role again.
    const QJsonObject surfaces = mine.isEmpty() ? QJsonObject() : mine.first().value(u"surfaces"_s).toObject();
    return RouteReply::ok({{u"ok"_s, true},
                           {u"prefs"_s, QJsonObject{{u"surfaces"_s, surfaces}}},
                           {u"modules"_s, tileModulesFor(tileRoleName(request.who()))}});
}

RouteReply saveWidgetPreferences(RouteRequest &request, Backend &backend)
{
    const QJsonValue given = request.bodyObject().value(u"surfaces"_s);
    // Always throws, so the code after each call can count on the check having passed.
    const auto refuse = [](const QString &message) {
        throw ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{u"surfaces"_s}}});
    };
    // A body without `surfaces` is refused here too, while an empty object is accepted and clears
    // the saved choice.
    if (!given.isObject())
        refuse(u"surfaces חייב להיות אובייקט."_s);
    const QJsonObject allowed = tileModulesFor(tileRoleName(request.who()));
    const QJsonObject surfaces = given.toObject();
    for (auto it = surfaces.begin(); it != surfaces.end(); ++it) {
        // The unknown name is repeated in the message, cut to 40 characters so that a very long
        // key does not fill the answer.
        if (!kSurfaces.contains(it.key()))
            refuse(u"משטח לא מוכר: "_s + it.key().left(40));
        if (!it.value().isArray() || it.value().toArray().size() > kMaxItemsPerSurface)
            refuse(u"רשימת המודולים אינה תקינה."_s);
        for (const QJsonValue &item : it.value().toArray()) {
            // An item may be the module's key itself, as "reminders", or an object that names it
            // under `module`. Other JSON types give an empty key and are refused by the type test.
            const QString key = item.isString() ? item.toString() : item.toObject().value(u"module"_s).toString();
            if ((!item.isString() && !item.isObject()) || !allowed.contains(key))
                refuse(u"מודול שאינו זמין לתפקיד: "_s + key.left(40));
        }
    }
    const Caller &who = request.who();
    // Reached only when every surface and item has passed, so a refused request changes nothing.
    // The new object replaces the saved one whole: a surface the request leaves out is dropped,
    // not kept.
    QJsonObject doc = ownDocument(backend, kWidgetPreferences, who);
    doc.insert(u"surfaces"_s, withStoredTexts(surfaces));
    backend.store().update(kWidgetPreferences, doc.value(u"id"_s).toInteger(), doc);
    return RouteReply::ok({{u"ok"_s, true}});
}

} // namespace nuvela::backend::tiles
