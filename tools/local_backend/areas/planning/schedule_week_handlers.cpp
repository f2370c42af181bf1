/*
 * Keeps a daycare's staff schedule as one document per week, found by the date of the week's first
 * day. The handlers turn the dates they are given into that day through weekOf, read with
 * savedRows and write with storeWeek, which takes the whole week's rows at once. Rows are flat,
 * one per member and day; scheduleOf groups them by member only for the reply. Rows reach the
 * store in three ways: checked from a request, copied from another week, or generated from
 * classes, opening hours and availability.
 */
#include "areas/planning/schedule_week_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/daycare_week.h"
#include "core/store/record_fields.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::schedule_week {

namespace {

const QString kWeeks = u"schedule_weeks"_s;
// The names are both the `day` values of rows and the endings of record keys such as
// open_time_<day> and work_hours_<day>. Saturday must stay last, because mid(0, 6) is used to
// leave it out.
const QStringList kDays{u"sunday"_s,   u"monday"_s, u"tuesday"_s, u"wednesday"_s,
                        u"thursday"_s, u"friday"_s, u"saturday"_s};
// Places that may stand in a row's class_id instead of a class number. This is why that field is
// kept as text.
const QStringList kSpecial{u"opening"_s, u"closing"_s, u"floating"_s};

// Any day of the week is accepted and moved to the week's start, so two dates of one week lead to
// the same document. Empty text is refused like a malformed date.
QDate weekOf(const QString &text, const QString &key)
{
    const QDate day = QDate::fromString(text.trimmed(), u"yyyy-MM-dd"_s);
    if (!day.isValid())
        throw ApiError(400, u"rest_invalid_param"_s, u"תחילת השבוע אינה תקינה (YYYY-MM-DD)."_s,
                       {{u"params"_s, QJsonArray{key}}});
    return weekStart(day);
}

// Compares ISO text with the stored key, so the date passed in must already be a week start;
// another day of that week would find nothing.
std::optional<QJsonObject> weekDocument(Backend &backend, qint64 daycareId, const QDate &sunday)
{
    const QString key = sunday.toString(Qt::ISODate);
    for (const QJsonObject &doc : backend.store().documents(kWeeks, daycareId))
        if (doc.value(u"week_start"_s).toString() == key)
            return doc;
    return std::nullopt;
}

// Looks for the week first and updates it if found, so saving again does not add a second document
// for the same week. `rows` must be the complete week, not just the changes.
void storeWeek(Backend &backend, qint64 daycareId, const QDate &sunday, const QList<QJsonObject> &rows)
{
    QJsonArray list;
    for (const QJsonObject &row : rows)
        list.append(row);
    QJsonObject doc{{u"week_start"_s, sunday.toString(Qt::ISODate)},
                    {u"rows"_s, list},
                    {u"updated_at"_s, Backend::formatTime(backend.now())}};
    if (const std::optional<QJsonObject> known = weekDocument(backend, daycareId, sunday))
        backend.store().update(kWeeks, known->value(u"id"_s).toInteger(), doc);
    else
        backend.store().insert(kWeeks, daycareId, doc);
}

QJsonObject daycareSettings(Backend &backend, qint64 daycareId)
{
    return daycareOf(backend, daycareId);
}

// Cuts by length without parsing: "07:30:00" becomes "07:30", while empty text, a non-string value
// or anything under five characters gives the fallback.
QString hhmm(const QJsonValue &value, const QString &fallback)
{
    const QString text = value.toString();
    return text.size() >= 5 ? text.left(5) : fallback;
}

// The week's calendar notes: the daycare's closure days and holidays.
QJsonArray annotationsOf(Backend &backend, qint64 daycareId, const QDate &sunday)
{
    QList<QJsonObject> notes;
    for (const QJsonObject &event : backend.store().documents(u"events"_s, daycareId)) {
        const QDate day = QDate::fromString(event.value(u"event_date"_s).toString(), Qt::ISODate);
        // Both ends are included: the week's start plus six days is its last day.
        if (!day.isValid() || day < sunday || day > sunday.addDays(6))
            continue;
        const QString kind = event.value(u"event_type"_s).toString();
        if (kind != u"vacation"_s && kind != u"holiday"_s)
            continue;
        notes.append({{u"date"_s, day.toString(Qt::ISODate)},
                      {u"title"_s, event.value(u"title"_s).toString()},
                      {u"holiday_sector"_s, kind == u"vacation"_s ? u"closure"_s : u"jewish"_s},
                      {u"yomtov"_s, kind == u"holiday"_s ? 1 : 0}});
    }
    return ascendingBy(notes, u"date"_s);
}

// What the daycare still lacks before a schedule can be made.
QJsonObject setupCheck(Backend &backend, qint64 daycareId)
{
    // Each thing lacking adds one message with the screen it points to. The result only informs:
    // generate does not consult it.
    QJsonArray items;
    const QJsonObject settings = daycareSettings(backend, daycareId);
    // Every day the daycare opens needs its hours; a day marked closed needs none.
    bool hours = true;
    // Covers Sunday to Friday; Saturday's hours are not asked for. One open day without both times
    // turns `hours` false for good, and the message is added once however many days lack them.
    for (const QString &day : kDays.mid(0, 6))
        hours = hours
            && (closedOnWeekday(settings, day)
                || (!settings.value(u"open_time_"_s + day).toString().isEmpty()
                    && !settings.value(u"close_time_"_s + day).toString().isEmpty()));
    if (!hours)
        items.append(QJsonObject{{u"message"_s, u"לא הוגדרו שעות פתיחה וסגירה למעון לכל ימי השבוע."_s},
                                 {u"target"_s, u"settings"_s}});
    if (backend.store().documents(u"classes"_s, daycareId).isEmpty())
        items.append(QJsonObject{{u"message"_s, u"לא הוגדרו כיתות במעון."_s}, {u"target"_s, u"classes"_s}});
    bool staff = false;
    // One active member is enough, and a record without is_active counts as active.
    for (const QJsonObject &member : backend.store().documents(u"employees"_s, daycareId))
        staff = staff || member.value(u"is_active"_s).toInt(1) != 0;
    if (!staff)
        items.append(QJsonObject{{u"message"_s, u"אין עובדים פעילים במעון."_s}, {u"target"_s, u"new_employee"_s}});
    return {{u"ok"_s, items.isEmpty()}, {u"items"_s, items}};
}

// Spreads the single stored place over the reply's fields. "opening" gives is_opening_staff 1,
// class 0 and role regular; "floating" gives class 0 and role floating; "12" gives class 12 with
// both flags 0. Times are stored as HH:MM, so ":00" makes "07:30" into "07:30:00".
QJsonObject shiftOf(const QJsonObject &row)
{
    const QString place = row.value(u"class_id"_s).toString();
    QJsonObject shift{{u"shift_start"_s, QString(row.value(u"shift_start"_s).toString() + u":00"_s)},
                      {u"shift_end"_s, QString(row.value(u"shift_end"_s).toString() + u":00"_s)},
                      {u"is_opening_staff"_s, place == u"opening"_s ? 1 : 0},
                      {u"is_closing_staff"_s, place == u"closing"_s ? 1 : 0},
                      {u"class_id"_s, kSpecial.contains(place) ? 0 : place.toLongLong()},
                      {u"role_in_shift"_s, place == u"floating"_s ? u"floating"_s : u"regular"_s}};
    if (row.value(u"override_availability"_s).toBool()) {
        shift.insert(u"override_availability"_s, true);
        if (!row.value(u"override_note"_s).toString().isEmpty())
            shift.insert(u"override_note"_s, row.value(u"override_note"_s));
    }
    return shift;
}

QJsonArray scheduleOf(Backend &backend, qint64 daycareId, const QList<QJsonObject> &rows)
{
    QHash<qint64, QJsonObject> names;
    for (const QJsonObject &member : backend.store().documents(u"employees"_s, daycareId))
        names.insert(member.value(u"id"_s).toInteger(), member);
    // The hash has no order of its own, so this list keeps members in the order in which they
    // first appear in the rows.
    QList<qint64> order;
    QHash<qint64, QJsonObject> shifts;
    for (const QJsonObject &row : rows) {
        const qint64 id = row.value(u"employee_id"_s).toInteger();
        if (!shifts.contains(id))
            order.append(id);
        // Shifts are keyed by day name, so a member has one shift a day at most; a second row for
        // the same day would overwrite the first.
        shifts[id].insert(row.value(u"day"_s).toString(), shiftOf(row));
    }
    QJsonArray schedule;
    // A member no longer in the store still appears with their shifts, the name being made from an
    // empty record.
    for (const qint64 id : order)
        schedule.append(QJsonObject{{u"employee_id"_s, id},
                                    {u"employee_name"_s, displayName(names.value(id))},
                                    {u"shifts"_s, shifts.value(id)}});
    return schedule;
}

// Accepts a one-digit hour, so "7:05" and "07:05" both match, and nothing above 23:59. Group 1 is
// the hour and group 2 the minutes.
QRegularExpressionMatch timeMatch(const QString &text)
{
    static const QRegularExpression kTime(u"^([01]?[0-9]|2[0-3]):([0-5][0-9])$"_s);
    return kTime.match(text);
}

// One saved row as the backend keeps it, refused with 400 when it names
// another daycare's staff member or class, an unknown day or a bad time.
QJsonObject checkedRow(Backend &backend, qint64 daycareId, const QJsonValue &value)
{
    if (!value.isObject())
        throw ApiError(400, u"rest_invalid_param"_s, u"שורת סידור אינה תקינה."_s,
                       {{u"params"_s, QJsonArray{u"schedule"_s}}});
    const QJsonObject row = value.toObject();
    const qint64 employee = requiredId(row, u"employee_id"_s);
    if (!backend.store().document(u"employees"_s, employee, daycareId))
        throw ApiError(400, u"invalid_employee"_s, u"העובד/ת אינו/ה שייך/ת למעון."_s,
                       {{u"params"_s, QJsonArray{u"employee_id"_s}}});
    const QString day = textField(row, u"day"_s);
    if (!kDays.contains(day))
        throw ApiError(400, u"rest_invalid_param"_s, u"יום לא מוכר בסידור."_s, {{u"params"_s, QJsonArray{u"day"_s}}});
    const QString place = textField(row, u"class_id"_s);
    // Special places skip the class lookup. Anything else must be the number of a class of this
    // daycare, so empty text is refused too.
    if (!kSpecial.contains(place)) {
        bool ok = false;
        const qint64 classId = place.toLongLong(&ok);
        if (!ok || !backend.store().document(u"classes"_s, classId, daycareId))
            throw ApiError(400, u"invalid_class"_s, u"הכיתה אינה שייכת למעון."_s,
                           {{u"params"_s, QJsonArray{u"class_id"_s}}});
    }
    // Drops the seconds, so the "07:30:00" that scheduleOf sends out can be posted back unchanged.
    const QString start = textField(row, u"shift_start"_s).left(5);
    const QString end = textField(row, u"shift_end"_s).left(5);
    const QRegularExpressionMatch from = timeMatch(start);
    const QRegularExpressionMatch to = timeMatch(end);
    // Compared in minutes because the hour may have one digit: 9:30 is 570 and 10:00 is 600, while
    // as text "9:30" would sort after "10:00". Equal times are refused, and so is a shift past
    // midnight: 22:00 to 06:00 is 1320 against 360.
    if (!from.hasMatch() || !to.hasMatch()
        || from.captured(1).toInt() * 60 + from.captured(2).toInt()
            >= to.captured(1).toInt() * 60 + to.captured(2).toInt())
        throw ApiError(400, u"rest_invalid_param"_s, u"שעות המשמרת אינן תקינות (HH:MM, התחלה לפני סיום)."_s,
                       {{u"params"_s, QJsonArray{u"shift_start"_s, u"shift_end"_s}}});
    // Gives the stored times one width, "7:30" becoming "07:30", which shiftOf counts on when it
    // appends the seconds.
    const auto pad = [](const QRegularExpressionMatch &m) {
        return u"%1:%2"_s.arg(m.captured(1).toInt(), 2, 10, QChar(u'0')).arg(m.captured(2));
    };
    QJsonObject out{{u"employee_id"_s, employee},
                    {u"day"_s, day},
                    {u"class_id"_s, place},
                    {u"shift_start"_s, pad(from)},
                    {u"shift_end"_s, pad(to)}};
    const QJsonValue approved = row.value(u"override_availability"_s);
    // Accepts true or the number 1 but stores true, since shiftOf reads the field as a boolean. A
    // note is read only together with the approval; without it the note is dropped.
    if (approved.toBool() || approved.toInt() == 1) {
        out.insert(u"override_availability"_s, true);
        const QString note = textWithin(textField(row, u"override_note"_s), 120, u"override_note"_s);
        if (!note.isEmpty())
            out.insert(u"override_note"_s, note);
    }
    return out;
}

// The window of an availability text ("7:30 - 14:00"); none for a free
// text; an empty pair for a day off.
std::optional<std::pair<QString, QString>> availabilityOf(const QJsonObject &member, const QString &day)
{
    // Three outcomes for generate: a window limits the shift, an empty pair means no shift that
    // day, and nullopt, which empty text also gives, leaves the opening hours as they are.
    static const QRegularExpression kWindow(u"^(\\d{1,2}):(\\d{2})\\s*-\\s*(\\d{1,2}):(\\d{2})$"_s);
    const QString text = member.value(u"work_hours_"_s + day).toString().trimmed();
    if (text.compare(u"off"_s, Qt::CaseInsensitive) == 0 || text == u"-"_s)
        return std::pair<QString, QString>();
    const QRegularExpressionMatch m = kWindow.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The hours are padded, "7:30 - 14:00" giving "07:30" and "14:00", because generate compares
    // these times as text.
    return std::pair<QString, QString>(u"%1:%2"_s.arg(m.captured(1).toInt(), 2, 10, QChar(u'0')).arg(m.captured(2)),
                                       u"%1:%2"_s.arg(m.captured(3).toInt(), 2, 10, QChar(u'0')).arg(m.captured(4)));
}

} // namespace

// Tells a week never saved (nullopt) from one saved without rows (an empty list). The handlers
// below treat both as empty.
std::optional<QList<QJsonObject>> savedRows(Backend &backend, qint64 daycareId, const QDate &sunday)
{
    const std::optional<QJsonObject> doc = weekDocument(backend, daycareId, sunday);
    if (!doc)
        return std::nullopt;
    QList<QJsonObject> rows;
    for (const QJsonValue &row : doc->value(u"rows"_s).toArray())
        rows.append(row.toObject());
    return rows;
}

// Only reads. A week never saved answers with an empty schedule, not an error, alongside the setup
// check and the week's notes.
RouteReply getWeek(RouteRequest &request, Backend &backend)
{
    const qint64 daycare = request.who().daycareId;
    const QDate sunday = weekOf(request.query.queryItemValue(u"week_start"_s), u"week_start"_s);
    const QList<QJsonObject> rows = savedRows(backend, daycare, sunday).value_or(QList<QJsonObject>());
    return RouteReply::ok({{u"success"_s, true},
                           {u"week_start"_s, sunday.toString(Qt::ISODate)},
                           {u"schedule"_s, scheduleOf(backend, daycare, rows)},
                           {u"setup_check"_s, setupCheck(backend, daycare)},
                           {u"week_annotations"_s, annotationsOf(backend, daycare, sunday)}});
}

// Replaces the whole week: shifts left out of the request are gone afterwards, and an empty list
// clears it. Storing comes after every row has been checked, so one bad row refuses the request
// and leaves the saved week as it was.
RouteReply saveWeek(RouteRequest &request, Backend &backend)
{
    const qint64 daycare = request.who().daycareId;
    const QJsonObject body = request.bodyObject();
    const QDate sunday = weekOf(textField(body, u"week_start"_s), u"week_start"_s);
    const QJsonValue schedule = body.value(u"schedule"_s);
    if (!schedule.isArray())
        throw ApiError(400, u"rest_invalid_param"_s, u"הסידור חייב להיות רשימה."_s,
                       {{u"params"_s, QJsonArray{u"schedule"_s}}});
    // Checked before the loop, as each row costs lookups in the store.
    if (schedule.toArray().size() > 2000)
        throw ApiError(400, u"rest_invalid_param"_s, u"יותר מדי שורות בסידור."_s,
                       {{u"params"_s, QJsonArray{u"schedule"_s}}});
    QList<QJsonObject> rows;
    QSet<QString> seen;
    for (const QJsonValue &value : schedule.toArray()) {
        const QJsonObject row = checkedRow(backend, daycare, value);
        // For example "12/monday"; this pair is what makes a row unique within a week.
        const QString key =
            QString::number(row.value(u"employee_id"_s).toInteger()) + u'/' + row.value(u"day"_s).toString();
        // A later row of the same member and day replaces the earlier one.
        if (seen.contains(key))
            rows.erase(std::remove_if(rows.begin(), rows.end(),
                                      [&](const QJsonObject &kept) {
                                          return QString::number(kept.value(u"employee_id"_s).toInteger()) + u'/'
                                              + kept.value(u"day"_s).toString()
                                              == key;
                                      }),
                       rows.end());
        seen.insert(key);
        rows.append(row);
    }
    storeWeek(backend, daycare, sunday, rows);
    // `saved` counts the rows kept, so it is lower than the number sent when duplicates were
    // dropped.
    return RouteReply::ok(
        {{u"success"_s, true}, {u"week_start"_s, sunday.toString(Qt::ISODate)}, {u"saved"_s, rows.size()}});
}

RouteReply copyFromWeek(RouteRequest &request, Backend &backend)
{
    const qint64 daycare = request.who().daycareId;
    const QJsonObject body = request.bodyObject();
    const QDate target = weekOf(textField(body, u"target_week_start"_s), u"target_week_start"_s);
    const QString sourceText = textField(body, u"source_week_start"_s);
    // Without a source the week before is used: a target of 2025-03-09 copies from 2025-03-02.
    const QDate source = sourceText.isEmpty() ? target.addDays(-7) : weekOf(sourceText, u"source_week_start"_s);
    const QList<QJsonObject> rows = savedRows(backend, daycare, source).value_or(QList<QJsonObject>());
    // Rows name their day and carry no date, so they fit the target week unchanged. The target's
    // own rows are replaced even when the source is empty, which is the case the first message
    // reports.
    storeWeek(backend, daycare, target, rows);
    const QString message = rows.isEmpty()
        ? u"בשבוע המקור (%1) אין שיבוצים — השבוע המוצג רוקן."_s.arg(source.toString(u"dd/MM"_s))
        : u"הועתקו %1 שיבוצים משבוע %2."_s.arg(rows.size()).arg(source.toString(u"dd/MM"_s));
    return RouteReply::ok({{u"success"_s, true}, {u"copied"_s, rows.size()}, {u"message"_s, message}});
}

// Gives each active member a shift in their default class on every day that is open, not their day
// off and within their availability. The result replaces the saved week, manual changes included.
RouteReply generate(RouteRequest &request, Backend &backend)
{
    const qint64 daycare = request.who().daycareId;
    const QJsonObject body = request.bodyObject();
    const QDate sunday = weekOf(textField(body, u"week_start"_s), u"week_start"_s);
    const QJsonValue preferences = body.value(u"preferences"_s);
    // Preferences may be left out, but an explicit null is refused because it is neither undefined
    // nor an object.
    if (!preferences.isUndefined() && !preferences.isObject())
        throw ApiError(400, u"rest_invalid_param"_s, u"ההעדפות חייבות להיות אובייקט."_s,
                       {{u"params"_s, QJsonArray{u"preferences"_s}}});
    const QJsonObject settings = daycareSettings(backend, daycare);
    QList<QJsonObject> rows;
    QStringList unplaced;
    for (const QJsonObject &member : backend.store().documents(u"employees"_s, daycare)) {
        if (member.value(u"is_active"_s).toInt(1) == 0)
            continue;
        const qint64 id = member.value(u"id"_s).toInteger();
        const qint64 classId = member.value(u"class_id"_s).toInteger();
        // A member with no class, or with one that is not found in this daycare, gets no rows and
        // is named in the warning instead.
        if (classId <= 0 || !backend.store().document(u"classes"_s, classId, daycare)) {
            unplaced.append(displayName(member));
            continue;
        }
        const QJsonObject pref = preferences.toObject().value(QString::number(id)).toObject();
        // Preferences are keyed by the member's id as text, as in {"12": {"day_off": "monday"}}.
        // The record's own day off applies only when the preference holds no string, so an empty
        // string there cancels it for this run.
        const QString dayOff = pref.value(u"day_off"_s).toString(member.value(u"day_off"_s).toString()).trimmed();
        for (const QString &day : kDays.mid(0, 6)) {
            if (closedOnWeekday(settings, day) || day == dayOff)
                continue;
            QString start = hhmm(settings.value(u"open_time_"_s + day), u"07:00"_s);
            QString end = hhmm(settings.value(u"close_time_"_s + day), day == u"friday"_s ? u"13:00"_s : u"16:00"_s);
            if (const std::optional<std::pair<QString, QString>> window = availabilityOf(member, day)) {
                // The empty pair from availabilityOf marks a day off.
                if (window->first.isEmpty())
                    continue;
                // Text comparison works because both sides are zero-padded HH:MM. Open 07:00 to
                // 16:00 with availability 07:30 to 14:00 gives 07:30 to 14:00. Availability of
                // 17:00 to 20:00 gives 17:00 to 16:00, which is no shift, so the day is skipped.
                start = std::max(start, window->first);
                end = std::min(end, window->second);
                if (start >= end)
                    continue;
            }
            // The class goes in as text, the form checkedRow stores and shiftOf reads; a number
            // would come back there as empty text.
            rows.append({{u"employee_id"_s, id},
                         {u"day"_s, day},
                         {u"class_id"_s, QString::number(classId)},
                         {u"shift_start"_s, start},
                         {u"shift_end"_s, end}});
        }
    }
    storeWeek(backend, daycare, sunday, rows);
    QJsonArray warnings;
    // There is one warning in either case: the names of members left out take the place of the
    // reminder to assign opening and closing staff by hand.
    warnings.append(unplaced.isEmpty() ? u"לא שובצו אחראיות פתיחה וסגירה — יש לשבץ אותן ידנית בטבלה."_s
                                       : u"לא שובצו (אין כיתת ברירת מחדל): "_s + unplaced.join(u", "_s));
    const QJsonArray notices{u"השיבוץ נעשה לפי כיתת ברירת המחדל ושעות הזמינות של כל עובד/ת."_s};
    return RouteReply::ok({{u"success"_s, true},
                           {u"message"_s, u"נוצר סידור עם %1 שיבוצים."_s.arg(rows.size())},
                           {u"warnings"_s, warnings},
                           {u"info_notices"_s, notices}});
}

} // namespace nuvela::backend::schedule_week
