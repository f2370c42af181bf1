/*
 * Handles a parent's actions around one child's day, and the reading of menus. The bell and the
 * absence report meet in the attendance rows, which childRow looks up: arriveAtGate refuses when
 * the row already has a status other than not_marked, and reportAbsence passes over days whose row
 * says arrived or left. An absence reported for today therefore also closes today's bell. The
 * writing handlers check the child and the input before their first insert, so a refused request
 * stores nothing.
 */
#include "areas/parent/parent_day_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::parent_day {

namespace {

const QString kAttendance = u"attendance"_s;
const QString kGate = u"gate_arrivals"_s;
// Serves two limits: how far ahead an absence may start, and how far its end may lie after the
// start. The refusal of a late start spells out 60 in its text, so the two change together.
constexpr int kAbsenceRangeDays = 60;

// Scans the daycare's attendance and gives the first match. The person_type test matters because
// person_id alone could equal the id of somebody who is not a child.
std::optional<QJsonObject> childRow(Backend &backend, qint64 daycareId, const QString &date, qint64 childId)
{
    for (const QJsonObject &row : backend.store().documents(kAttendance, daycareId)) {
        if (row.value(u"date"_s).toString() == date && row.value(u"person_type"_s).toString() == u"child"_s
            && row.value(u"person_id"_s).toInteger() == childId)
            return row;
    }
    return std::nullopt;
}

// A "YYYY-MM-DD" body field, refused with 400 when it is not one.
QDate dayField(const QJsonObject &body, const QString &key)
{
    static const QRegularExpression kShape(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
    const QString text = body.value(key).toString();
    const QDate day = QDate::fromString(text, Qt::ISODate);
    // Both tests are needed: Qt's ISO parsing by itself is looser about separators and trailing
    // text, while the pattern alone would let 2023-02-30 through.
    if (!body.value(key).isString() || !kShape.match(text).hasMatch() || !day.isValid())
        throw ApiError(400, u"rest_invalid_param"_s, u"תאריך לא תקין."_s, {{u"params"_s, QJsonArray{key}}});
    return day;
}

} // namespace

RouteReply arriveAtGate(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 childId = request.idParam();
    parentChild(backend, who, childId);
    const QString today = backend.today().toString(Qt::ISODate);
    const std::optional<QJsonObject> row = childRow(backend, who.daycareId, today, childId);
    bool atGate = false;
    for (const QJsonObject &arrival : backend.store().documents(kGate, who.daycareId)) {
        if (arrival.value(u"child_id"_s).toInteger() == childId && arrival.value(u"date"_s).toString() == today)
            atGate = true;
    }
    // Either record is enough to refuse. A row with an empty or not_marked status does not count
    // as marked, but sick, vacation or not_coming from reportAbsence does.
    if (atGate
        || (row && !row->value(u"status"_s).toString().isEmpty()
            && row->value(u"status"_s).toString() != u"not_marked"_s))
        throw ApiError(409, u"already_marked"_s, u"הילד/ה כבר סומן/ה היום."_s);
    const QString stamp = Backend::formatTime(backend.now());
    // One ring writes two records: the gate row says waiting_at_gate, while the attendance row
    // already says arrived.
    backend.store().insert(kGate, who.daycareId,
                           {{u"child_id"_s, childId},
                            {u"date"_s, today},
                            {u"arrived_at"_s, QDateTime::fromSecsSinceEpoch(backend.now()).toString(u"HH:mm"_s)},
                            {u"status"_s, u"waiting_at_gate"_s},
                            {u"acknowledged_by_name"_s, QString()},
                            {u"rung_by_parent_id"_s, who.userId}});
    backend.store().insert(kAttendance, who.daycareId,
                           {{u"date"_s, today},
                            {u"person_type"_s, u"child"_s},
                            {u"person_id"_s, childId},
                            {u"child_id"_s, childId},
                            {u"status"_s, u"arrived"_s},
                            {u"check_in_time"_s, stamp},
                            {u"flow_source"_s, u"bell"_s}});
    return RouteReply::ok({{u"success"_s, true}, {u"status"_s, u"waiting_at_gate"_s}});
}

RouteReply reportAbsence(RouteRequest &request, Backend &backend)
{
    static const QStringList kReasons{u"sick"_s, u"vacation"_s, u"doctor"_s, u"family"_s, u"other"_s};
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const qint64 childId = requiredId(body, u"child_id"_s);
    parentChild(backend, who, childId);
    const QString reason = requiredChoice(body, u"reason"_s, kReasons, u"סיבה לא תקינה."_s);
    const QDate today = backend.today();
    const QDate start = dayField(body, u"date"_s);
    if (start < today || start > today.addDays(kAbsenceRangeDays))
        throw ApiError(400, u"rest_invalid_param"_s, u"ניתן לדווח היעדרות מהיום ועד 60 יום קדימה."_s,
                       {{u"params"_s, QJsonArray{u"date"_s}}});
    QDate end = start;
    // A null end_date counts as absent and leaves a one-day absence; an empty text goes to
    // dayField and is refused. The end is measured from the start, not from today, so after a
    // start 60 days ahead it may lie 120 days from today.
    if (body.contains(u"end_date"_s) && !body.value(u"end_date"_s).isNull()) {
        end = dayField(body, u"end_date"_s);
        if (end < start || end > start.addDays(kAbsenceRangeDays))
            throw ApiError(400, u"rest_invalid_param"_s, u"תאריך הסיום אינו בטווח."_s,
                           {{u"params"_s, QJsonArray{u"end_date"_s}}});
    }
    // daysTo leaves out the first day: 1 May to 3 May gives 2, plus 1 makes 3. The longest absence
    // is thus 61 days.
    const int days = int(start.daysTo(end)) + 1;
    const QString stamp = Backend::formatTime(backend.now());
    // The free text is read only for the reason other; for the rest it is stored empty, even if
    // the body has one.
    const qint64 id = backend.store().insert(
        u"absence_reports"_s, who.daycareId,
        {{u"child_id"_s, childId},
         {u"parent_id"_s, who.userId},
         {u"reason"_s, reason},
         {u"reason_text"_s,
          reason == u"other"_s ? storedText(textField(body, u"reason_text"_s), u"reason_text"_s) : QString()},
         {u"date"_s, start.toString(Qt::ISODate)},
         {u"end_date"_s, end.toString(Qt::ISODate)},
         {u"days"_s, days},
         {u"reported_at"_s, stamp}});
    // Each day of the absence becomes the child's row of that day, unless
    // the child was already marked in or out on it.
    const QString status = reason == u"sick"_s || reason == u"vacation"_s ? reason : u"not_coming"_s;
    for (QDate day = start; day <= end; day = day.addDays(1)) {
        const QString date = day.toString(Qt::ISODate);
        const std::optional<QJsonObject> row = childRow(backend, who.daycareId, date, childId);
        const QString current = row ? row->value(u"status"_s).toString() : QString();
        // A skipped day still counts in `days` and in the stored report; only its attendance row
        // is spared. An earlier sick or not_coming is overwritten by the new report.
        if (current == u"arrived"_s || current == u"left"_s)
            continue;
        // Starting from the stored row keeps its other fields in what is passed to update. Without
        // a row, the keys childRow searches by are set, so the next lookup finds the new one.
        QJsonObject doc = row.value_or(QJsonObject{
            {u"date"_s, date}, {u"person_type"_s, u"child"_s}, {u"person_id"_s, childId}, {u"child_id"_s, childId}});
        doc.insert(u"status"_s, status);
        doc.insert(u"reported_at"_s, stamp);
        if (row)
            backend.store().update(kAttendance, row->value(u"id"_s).toInteger(), doc);
        else
            backend.store().insert(kAttendance, who.daycareId, doc);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"absence_id"_s, id}, {u"days"_s, days}});
}

RouteReply healthDeclaration(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QJsonObject body = request.bodyObject();
    const qint64 childId = requiredId(body, u"child_id"_s);
    parentChild(backend, who, childId);
    const QStringList keys{u"is_healthy"_s, u"no_symptoms"_s, u"no_contact"_s};
    for (const QString &key : keys) {
        // Only a JSON true passes: a missing member, the text "true" and the number 1 all differ
        // from it. The error names the first member that fails, in the order of keys.
        if (body.value(key) != QJsonValue(true))
            throw ApiError(400, u"declaration_incomplete"_s, u"יש לאשר את כל סעיפי ההצהרה."_s,
                           {{u"params"_s, QJsonArray{key}}});
    }
    const qint64 id = backend.store().insert(u"health_declarations"_s, who.daycareId,
                                             {{u"child_id"_s, childId},
                                              {u"parent_id"_s, who.userId},
                                              {u"date"_s, backend.today().toString(Qt::ISODate)},
                                              {u"is_healthy"_s, true},
                                              {u"no_symptoms"_s, true},
                                              {u"no_contact"_s, true},
                                              {u"created_at"_s, Backend::formatTime(backend.now())}});
    return RouteReply::ok({{u"success"_s, true}, {u"id"_s, id}}, 201);
}

RouteReply menus(RouteRequest &request, Backend &backend)
{
    const QString date = request.query.queryItemValue(u"date"_s);
    if (QDate::fromString(date, Qt::ISODate).isNull())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר תאריך."_s, {{u"params"_s, QJsonArray{u"date"_s}}});
    QJsonArray list;
    for (const QJsonObject &menu : backend.store().documents(u"menus"_s, request.who().daycareId)) {
        // Text is compared with text, so a query that parses as a date but is written differently
        // from the stored one finds nothing. No match answers an empty list, not an error.
        if (menu.value(u"date"_s).toString() == date)
            list.append(menu);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"date"_s, date}, {u"menus"_s, list}});
}

} // namespace nuvela::backend::parent_day
