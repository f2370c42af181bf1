/*
 * Handles a staff member's own contact details, the upcoming rota of boys and girls for their
 * class, and the medical documents awaiting a decision. Changing the phone reaches beyond the
 * profile: it also ends the person's other sessions and updates the current one. A medical
 * document goes from pending to approved or rejected once, and approval also changes the child's
 * record. The list and the decision both treat a missing status as pending, so what is listed can
 * be decided.
 */
#include "areas/staff/staff_personal_handlers.h"

#include "core/api_error.h"
#include "core/auth/phone_identity.h"
#include "core/backend.h"
#include "core/backend_settings.h"
#include "core/handler_support.h"
#include "core/store/contact_fields.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::staff_personal {

namespace {

const QString kRota = u"shabbat_schedule"_s;
const QString kMedical = u"medical_documents"_s;
const QString kChildren = u"children"_s;
const QString kParents = u"parents"_s;

// Returns the error without throwing it, so callers must write throw themselves. The parameter's
// name goes into params so the client can tell which field was refused.
ApiError invalidParam(const QString &param, const QString &message)
{
    return ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{param}}});
}

// The owner (or an administrator acting for the daycare), or a staff member
// whose features entrust them with the medical documents; 403 otherwise.
void requireMedicalVerifier(const Caller &who)
{
    if (!isMedicalVerifier(who))
        throw roleRefusal(u"אין לך הרשאה לאמת אישורים רפואיים."_s);
}

QString childName(const QJsonObject &child)
{
    return displayName(child);
}

} // namespace

// Works on the caller's own record, in the collection chosen by the caller's type. The new values
// are gathered in a copy and stored by a single update() at the end, so an error thrown on the way
// leaves the record's fields as they were.
RouteReply updateProfile(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    const QJsonObject body = request.bodyObject();
    const QString collection = backend.settings().collectionFor(caller.type);
    std::optional<QJsonObject> person = backend.store().document(collection, caller.userId);
    if (!person)
        throw ApiError(404, u"employee_not_found"_s, u"העובד/ת לא נמצא/ה."_s);
    // Types are checked for all four keys before the phone's code is dealt with. The loop further
    // down writes the same four, so a new key belongs in both.
    for (const QString &key : {u"email"_s, u"phone_secondary"_s, u"address"_s, u"city"_s}) {
        if (body.contains(key) && !body.value(key).isString())
            throw invalidParam(key, u"הערך חייב להיות טקסט."_s);
    }
    // A malformed address is refused before anything is kept (the phone's code too).
    if (const QString email = body.value(u"email"_s).toString().trimmed(); !email.isEmpty() && !isEmailAddress(email))
        throw invalidParam(u"email"_s, kNotAnEmailAddress.toString());
    // A new phone is stored only with the code sent to it; until then nothing is.
    const std::optional<QString> newPhone = verifiedNewPhone(request, backend, body);
    // The full record to store is in person; changed holds just the fields sent, for the reply and
    // to tell whether a write is needed.
    QJsonObject changed;
    if (newPhone) {
        person->insert(u"phone"_s, *newPhone);
        changed.insert(u"phone"_s, *newPhone);
    }
    // A missing key leaves the field alone, while an empty string clears it.
    for (const QString &key : {u"email"_s, u"phone_secondary"_s, u"address"_s, u"city"_s}) {
        if (!body.contains(key))
            continue;
        const QJsonValue value = body.value(key);
        if (!value.isString())
            throw invalidParam(key, u"הערך חייב להיות טקסט."_s);
        const QString text = storedText(value.toString().trimmed(), key);
        if (key == u"phone_secondary"_s && !text.isEmpty()) {
            // The digits serve only for the count: "(012) 345-678" has nine and passes. The stored
            // value is the text, not the digits.
            const qsizetype digits = digitsOnly(text).size();
            if (digits < 9 || digits > 15)
                throw ApiError(400, u"invalid_phone"_s, u"מספר טלפון לא תקין."_s, {{u"params"_s, QJsonArray{key}}});
        }
        person->insert(key, text);
        changed.insert(key, text);
    }
    if (!changed.isEmpty())
        backend.store().update(collection, caller.userId, *person);
    if (newPhone) {
        // The person's other sessions were signed in with the old number.
        backend.tokens().endSessionsOf(caller.type, caller.userId, caller.sessionId);
        // The current session goes on, so its stored phone has to follow the change.
        backend.store().saveSessionPhone(caller.sessionId, *newPhone);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"updated"_s, changed}, {u"phone_changed"_s, newPhone.has_value()}});
}

RouteReply shabbatUpcoming(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    int weeks = 4;
    if (request.query.hasQueryItem(u"weeks"_s)) {
        bool ok = false;
        // A weeks key without a number in it is refused; the default of 4 applies only when the
        // key is absent.
        weeks = request.query.queryItemValue(u"weeks"_s).toInt(&ok);
        if (!ok || weeks < 1 || weeks > 8)
            throw invalidParam(u"weeks"_s, u"מספר השבועות חייב להיות בין 1 ל־8."_s);
    }
    const qint64 classId = caller.record.value(u"class_id"_s).toInteger();
    const QDate from = weekStart(backend.today());
    // The end is exclusive: 4 weeks cover days 0 to 27 from the week's start, and a turn on day 28
    // is left out. Turns from earlier in the current week stay in the list.
    const QDate until = from.addDays(7 * weeks);

    QHash<qint64, QJsonObject> children;
    for (const QJsonObject &child : backend.store().documents(kChildren, caller.daycareId))
        children.insert(child.value(u"id"_s).toInteger(), child);
    // Fills one child's half of a row by key prefix: "boy_" reads boy_child_id and boy_status and
    // writes boy_name, boy_photo_url and boy_status. A child that isn't found gives an empty name
    // and photo, and the row stays.
    const auto fillChild = [&children](QJsonObject &out, const QString &prefix, const QJsonObject &turn) {
        const QJsonObject child = children.value(turn.value(prefix + u"child_id"_s).toInteger());
        out.insert(prefix + u"name"_s, child.isEmpty() ? QString() : childName(child));
        out.insert(prefix + u"photo_url"_s, child.value(u"photo_url"_s).toString());
        out.insert(prefix + u"status"_s, turn.value(prefix + u"status"_s).toString(u"scheduled"_s));
    };

    QList<QJsonObject> rows;
    for (const QJsonObject &turn : backend.store().documents(kRota, caller.daycareId)) {
        const qint64 turnClass = turn.value(u"class_id"_s).toInteger();
        if (classId > 0 && turnClass != classId)
            continue;
        // A stored date, else the Friday of the week the entry is set for.
        QDate date = QDate::fromString(turn.value(u"ceremony_date"_s).toString(), Qt::ISODate);
        // The offset counts from the current week: 0 is day 5 from its start and 1 is day 12, so
        // with weeks=1 an offset of 1 falls outside. As the base is today's week, such an entry
        // moves on as weeks pass.
        if (!date.isValid() && turn.contains(u"week_offset"_s))
            date = from.addDays(5 + 7 * turn.value(u"week_offset"_s).toInt());
        if (!date.isValid() || date < from || date >= until)
            continue;
        QJsonObject row{{u"id"_s, turn.value(u"id"_s)},
                        {u"ceremony_date"_s, date.toString(Qt::ISODate)},
                        {u"class_id"_s, turnClass},
                        {u"class_name"_s, classNameOf(backend, turnClass, caller.daycareId)}};
        fillChild(row, u"boy_"_s, turn);
        fillChild(row, u"girl_"_s, turn);
        rows.append(row);
    }
    const QJsonArray schedule = ascendingBy(std::move(rows), u"ceremony_date"_s);
    return RouteReply::ok({{u"success"_s, true}, {u"weeks"_s, weeks}, {u"schedule"_s, schedule}});
}

RouteReply pendingMedicalDocuments(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    requireMedicalVerifier(caller);
    QList<QJsonObject> pending;
    for (const QJsonObject &doc : backend.store().documents(kMedical, caller.daycareId)) {
        if (doc.value(u"status"_s).toString(u"pending"_s) == u"pending"_s)
            pending.append(doc);
    }
    // Upload times are compared as text; a document without one reads as empty and comes first.
    std::stable_sort(pending.begin(), pending.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"uploaded_at"_s).toString() < b.value(u"uploaded_at"_s).toString();
    });
    QJsonArray documents;
    for (const QJsonObject &doc : std::as_const(pending)) {
        const qint64 childId = doc.value(u"child_id"_s).toInteger();
        // A child not found in this daycare becomes an empty object, so the document is still
        // listed, with an empty name and photo.
        const QJsonObject child =
            backend.store().document(kChildren, childId, caller.daycareId).value_or(QJsonObject());
        QString uploadedBy = doc.value(u"uploaded_by"_s).toString();
        // The stored name wins; otherwise the parent's name is looked up, and the field stays
        // empty if there is no such parent.
        if (uploadedBy.isEmpty()) {
            if (const std::optional<QJsonObject> parent =
                    backend.store().document(kParents, doc.value(u"parent_id"_s).toInteger(), caller.daycareId))
                uploadedBy = displayName(*parent);
        }
        QJsonObject out{
            {u"document_id"_s, doc.value(u"id"_s)},
            {u"child_id"_s, childId},
            {u"child_name"_s, child.isEmpty() ? QString() : childName(child)},
            {u"class_name"_s, classNameOf(backend, child.value(u"class_id"_s).toInteger(), caller.daycareId)},
            {u"child_photo"_s, child.value(u"photo_url"_s).toString()},
            {u"description"_s, doc.value(u"description"_s).toString()},
            {u"uploaded_at"_s, doc.value(u"uploaded_at"_s).toString()},
            {u"uploaded_by"_s, uploadedBy}};
        if (const QString file = doc.value(u"file_url"_s).toString(); !file.isEmpty())
            out.insert(u"file_url"_s, file);
        documents.append(out);
    }
    return RouteReply::ok({{u"success"_s, true}, {u"documents"_s, documents}});
}

RouteReply verifyMedicalDocument(RouteRequest &request, Backend &backend)
{
    const Caller &caller = request.who();
    requireMedicalVerifier(caller);
    const QJsonValue approve = request.bodyObject().value(u"approve"_s);
    // Only a real JSON boolean is accepted. Without this check toBool() would read a missing key
    // or the text "true" as false and reject the document.
    if (!approve.isBool())
        throw invalidParam(u"approve"_s, u"יש לציין אישור או דחייה."_s);
    const qint64 id = request.idParam();
    std::optional<QJsonObject> doc = backend.store().document(kMedical, id, caller.daycareId);
    if (!doc)
        throw ApiError(404, u"not_found"_s, u"המסמך לא נמצא."_s);
    // A settled document stays settled: a rejected one cannot be approved later through here.
    if (doc->value(u"status"_s).toString(u"pending"_s) != u"pending"_s)
        throw ApiError(409, u"already_verified"_s, u"המסמך כבר טופל."_s);
    const bool approved = approve.toBool();
    doc->insert(u"status"_s, approved ? u"approved"_s : u"rejected"_s);
    doc->insert(u"verified_at"_s, Backend::formatTime(backend.now()));
    doc->insert(u"verified_by_type"_s, userTypeText(caller.type));
    doc->insert(u"verified_by_id"_s, caller.userId);
    backend.store().update(kMedical, id, *doc);
    // Rejection leaves the child's flag as it is. If the child isn't found, the approval still
    // stands and the reply is still a success.
    if (approved) {
        const qint64 childId = doc->value(u"child_id"_s).toInteger();
        if (std::optional<QJsonObject> child = backend.store().document(kChildren, childId, caller.daycareId)) {
            child->insert(u"requires_medical_clearance"_s, false);
            backend.store().update(kChildren, childId, *child);
        }
    }
    return RouteReply::ok({{u"success"_s, true}, {u"document_id"_s, id}, {u"status"_s, doc->value(u"status"_s)}});
}

} // namespace nuvela::backend::staff_personal
