/*
 * Lets a parent read and change their own record, their children's details and photo, the people
 * allowed to pick a child up, and the child's medical documents, and look up illnesses by free
 * text. Handlers for one child call parentChild before touching that child's records. Changes are
 * made on a copy of the stored record and written back at the end, so an ApiError thrown on the
 * way leaves the record as it was. Pickup records enter through pickupFields, which fixes their
 * stored form, and leave through pickupOut, which adds the values that depend on today.
 */
#include "areas/parent/parent_services_handlers.h"

#include "core/api_error.h"
#include "core/auth/phone_identity.h"
#include "core/auth/session_tokens.h"
#include "core/backend.h"
#include "core/files/file_handlers.h"
#include "core/handler_support.h"
#include "core/store/contact_fields.h"
#include "core/store/record_fields.h"
#include "core/store/store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::parent_services {

namespace {

const QString kParents = u"parents"_s;
const QString kChildren = u"children"_s;
const QString kPickup = u"pickup_authorizations"_s;
const QString kMedical = u"medical_documents"_s;
// A temporary or one-time permission this many days from its end runs out soon.
constexpr qint64 kExpiringSoonDays = 7;

// Builds the error without throwing it, so the caller has to write `throw`. The params array names
// the one body member at fault.
ApiError invalidParam(const QString &param, const QString &message)
{
    return ApiError(400, u"rest_invalid_param"_s, message, {{u"params"_s, QJsonArray{param}}});
}

// The lookup takes both the caller's id and their daycare, and a missing record ends the request
// with 404, so callers can use the result unchecked.
QJsonObject ownRecord(Backend &backend, const Caller &who)
{
    const std::optional<QJsonObject> parent = backend.store().document(kParents, who.userId, who.daycareId);
    if (!parent)
        throw ApiError(404, u"parent_not_found"_s, u"ההורה לא נמצא/ה."_s);
    return *parent;
}

// A text member of the body: absent gives none, a text is trimmed, anything
// else is refused.
std::optional<QString> optionalText(const QJsonObject &body, const QString &key)
{
    // JSON null counts as absent, but an empty text does not: it comes back as "", which lets a
    // caller tell "leave as it is" from "clear".
    if (!body.contains(key) || body.value(key).isNull())
        return std::nullopt;
    if (!body.value(key).isString())
        throw invalidParam(key, u"הערך חייב להיות טקסט."_s);
    return storedText(body.value(key).toString().trimmed(), key);
}

// Judges only the number of digits, 9 to 15 with both ends allowed; prefix and punctuation play no
// part. Eight digits are refused, nine pass.
bool isPhone(const QString &text)
{
    const qsizetype digits = digitsOnly(text).size();
    return digits >= 9 && digits <= 15;
}

// ---- Pickup ----

QString kindLabel(const QString &kind)
{
    if (kind == u"temporary")
        return u"זמני"_s;
    if (kind == u"one_time")
        return u"חד-פעמי"_s;
    // Also the label of a kind that is none of the three, since only temporary and one_time are
    // tested for.
    return u"קבוע"_s;
}

// A "YYYY-MM-DD" member, or none when absent or empty; refused when it is
// anything else.
std::optional<QDate> optionalDay(const QJsonObject &body, const QString &key)
{
    const std::optional<QString> text = optionalText(body, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    static const QRegularExpression kShape(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
    const QDate day = QDate::fromString(*text, Qt::ISODate);
    // The pattern holds the text to dashes and full-width numbers, which Qt's ISO parsing alone
    // does not insist on; isValid then refuses days that do not exist, such as 2023-02-30.
    if (!kShape.match(*text).hasMatch() || !day.isValid())
        throw invalidParam(key, u"תאריך לא תקין."_s);
    return day;
}

// The stored form of a pickup record from the body; `adding` asks for the
// identity number too.
QJsonObject pickupFields(const QJsonObject &body, bool adding)
{
    static const QStringList kKinds{u"permanent"_s, u"temporary"_s, u"one_time"_s};
    // An absent member and an empty one are treated alike from here on, so a name of blanks,
    // trimmed to nothing, is refused as missing.
    const QString name = optionalText(body, u"name"_s).value_or(QString());
    const QString phone = optionalText(body, u"phone"_s).value_or(QString());
    const QString idNumber = optionalText(body, u"id_number"_s).value_or(QString());
    if (name.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר שם."_s, {{u"params"_s, QJsonArray{u"name"_s}}});
    if (!isPhone(phone))
        throw ApiError(400, u"invalid_phone"_s, u"מספר טלפון לא תקין."_s, {{u"params"_s, QJsonArray{u"phone"_s}}});
    // An edit may come without the identity number; only a new record insists on it.
    if (adding && idNumber.isEmpty())
        throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר מספר תעודת זהות."_s,
                       {{u"params"_s, QJsonArray{u"id_number"_s}}});
    const QString kind = optionalText(body, u"authorization_type"_s).value_or(u"permanent"_s);
    if (!kKinds.contains(kind))
        throw invalidParam(u"authorization_type"_s, u"סוג הרשאה לא תקין."_s);
    // Both dates are parsed before the kind is looked at, so a malformed date is refused even for
    // a permanent permission, which then drops its dates.
    std::optional<QDate> from = optionalDay(body, u"valid_from"_s);
    std::optional<QDate> until = optionalDay(body, u"valid_until"_s);
    if (kind == u"permanent") {
        from.reset();
        until.reset();
    } else if (kind == u"temporary" && (!from || !until)) {
        // The error names valid_from even when only valid_until is missing.
        throw invalidParam(u"valid_from"_s, u"הרשאה זמנית דורשת תאריך התחלה ותאריך סיום."_s);
    } else if (kind == u"one_time") {
        if (!from)
            throw invalidParam(u"valid_from"_s, u"איסוף חד-פעמי דורש תאריך."_s);
        // A single date makes a one-day permission: valid_from 2024-05-10 alone gives valid_until
        // 2024-05-10. An end that was sent is kept.
        if (!until)
            until = from;
    }
    // Runs after the kinds have settled their dates, so a permanent permission never fails here.
    // Equal dates pass.
    if (from && until && *until < *from)
        throw invalidParam(u"valid_until"_s, u"תאריך הסיום קודם לתאריך ההתחלה."_s);
    // A missing date is stored as an empty text, which pickupOut reads back as an invalid date and
    // so as no expiry.
    const auto dayText = [](const std::optional<QDate> &day) { return day ? day->toString(Qt::ISODate) : QString(); };
    return {{u"name"_s, name},
            {u"phone"_s, phone},
            {u"id_number"_s, idNumber},
            {u"relationship"_s, optionalText(body, u"relationship"_s).value_or(QString())},
            {u"authorization_type"_s, kind},
            {u"valid_from"_s, dayText(from)},
            {u"valid_until"_s, dayText(until)},
            {u"notes"_s, optionalText(body, u"notes"_s).value_or(QString())}};
}

// Takes the record by value, so the added members reach the reply and not the store. They depend
// on today and have to be worked out anew for each reply.
QJsonObject pickupOut(QJsonObject record, const QDate &today)
{
    const QString kind = record.value(u"authorization_type"_s).toString(u"permanent"_s);
    record.insert(u"authorization_type_label"_s, kindLabel(kind));
    const QDate until = QDate::fromString(record.value(u"valid_until"_s).toString(), Qt::ISODate);
    // The last day itself still counts as valid. With today 10 May, an end on 10 May gives 0 and
    // on 17 May gives 7, both expiring soon; 18 May gives 8 and is not soon; 9 May gives -1 and is
    // expired.
    if (kind != u"permanent" && until.isValid()) {
        const qint64 days = today.daysTo(until);
        record.insert(u"days_until_expiry"_s, days);
        record.insert(u"is_expiring_soon"_s, days >= 0 && days <= kExpiringSoonDays);
        record.insert(u"is_expired"_s, days < 0);
    } else {
        // The three members are present in both branches, so a reader of the reply finds null and
        // false here rather than gaps.
        record.insert(u"days_until_expiry"_s, QJsonValue::Null);
        record.insert(u"is_expiring_soon"_s, false);
        record.insert(u"is_expired"_s, false);
    }
    record.remove(u"daycare_id"_s);
    return record;
}

// Finds a permission by its own id and then checks that it belongs to the child of the route. A
// permission of another child gets the same 404 as one that does not exist.
QJsonObject childPickup(Backend &backend, const Caller &who, qint64 childId, qint64 authId)
{
    const std::optional<QJsonObject> record = backend.store().document(kPickup, authId, who.daycareId);
    if (!record || record->value(u"child_id"_s).toInteger() != childId)
        throw ApiError(404, u"not_found"_s, u"מורשה האיסוף לא נמצא."_s);
    return *record;
}

// ---- Medical clearance ----

QString uploaderName(Backend &backend, const QJsonObject &doc, qint64 daycareId)
{
    // A name stored with the document wins. uploadMedicalClearance stores none, so for its
    // documents the name comes from the parent's record at reading time and follows later changes
    // there; without that record it is empty.
    const QString stored = doc.value(u"uploaded_by"_s).toString();
    if (!stored.isEmpty())
        return stored;
    const std::optional<QJsonObject> parent =
        backend.store().document(kParents, doc.value(u"parent_id"_s).toInteger(), daycareId);
    return parent ? displayName(*parent) : QString();
}

} // namespace

RouteReply profile(RouteRequest &request, Backend &backend)
{
    const QJsonObject parent = ownRecord(backend, request.who());
    // Fields go through toString so that a missing one is answered as an empty text rather than
    // null.
    return RouteReply::ok({{u"success"_s, true},
                           {u"id"_s, parent.value(u"id"_s)},
                           {u"first_name"_s, parent.value(u"first_name"_s).toString()},
                           {u"last_name"_s, parent.value(u"last_name"_s).toString()},
                           {u"email"_s, parent.value(u"email"_s).toString()},
                           {u"phone"_s, parent.value(u"phone"_s).toString()},
                           {u"profile_photo_url"_s, parent.value(u"profile_photo_url"_s).toString()}});
}

// Changes only the members the body has. Every check, the one of the new phone included, comes
// before the single update, so a wrong name, email or code leaves the whole profile unchanged.
RouteReply updateProfile(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    QJsonObject parent = ownRecord(backend, who);
    const QJsonObject body = request.bodyObject();
    for (const QString &key : {u"first_name"_s, u"last_name"_s}) {
        const std::optional<QString> name = optionalText(body, key);
        if (!name)
            continue;
        // A name may be left out but not emptied, unlike the email below, where an empty text
        // clears the stored address.
        if (name->isEmpty())
            throw ApiError(400, u"rest_missing_callback_param"_s, u"חסר שם."_s, {{u"params"_s, QJsonArray{key}}});
        parent.insert(key, *name);
    }
    if (const std::optional<QString> email = optionalText(body, u"email"_s)) {
        if (!email->isEmpty() && !isEmailAddress(*email))
            throw invalidParam(u"email"_s, kNotAnEmailAddress.toString());
        parent.insert(u"email"_s, *email);
    }
    // A new phone is stored only with the code sent to it; until then nothing is.
    const std::optional<QString> newPhone = verifiedNewPhone(request, backend, body);
    if (newPhone)
        parent.insert(u"phone"_s, *newPhone);
    // Writes names, email and phone together, and before the sessions end, so that they end only
    // once the new number is stored.
    backend.store().update(kParents, who.userId, parent);
    // The phone is the sign-in identity: every session made for the old one
    // ends, this one too (the parent signs in again with the new number).
    if (newPhone)
        backend.tokens().endSessionsOf(who.type, who.userId);
    return RouteReply::ok({{u"success"_s, true}, {u"phone_changed"_s, newPhone.has_value()}});
}

RouteReply updateChild(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 id = request.idParam();
    QJsonObject child = parentChild(backend, who, id);
    const QJsonObject body = request.bodyObject();
    // This list decides which text fields a parent may change; other members of the body are
    // ignored, and a new editable text field has to be added here. A field sent as an empty text
    // is cleared.
    for (const QString &key : {u"address"_s, u"city"_s, u"emergency_contact"_s, u"emergency_phone"_s, u"parent_phone"_s,
                               u"parent_email"_s, u"allergies"_s, u"health_issues"_s, u"special_needs"_s}) {
        if (const std::optional<QString> text = optionalText(body, key))
            child.insert(key, *text);
    }
    if (body.contains(u"allergies_json"_s)) {
        const QJsonValue codes = body.value(u"allergies_json"_s);
        if (!codes.isArray() || std::any_of(codes.toArray().begin(), codes.toArray().end(), [](const QJsonValue &code) {
                return !code.isString();
            }))
            throw invalidParam(u"allergies_json"_s, u"רשימת האלרגיות אינה תקינה."_s);
        // Stored as compact JSON text, not as an array, so a reader of the record has to parse it:
        // the codes a and b become ["a","b"].
        child.insert(u"allergies_json"_s,
                     QString::fromUtf8(QJsonDocument(codes.toArray()).toJson(QJsonDocument::Compact)));
    }
    backend.store().update(kChildren, id, child);
    return RouteReply::ok({{u"success"_s, true}, {u"child_id"_s, id}});
}

RouteReply childPhoto(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 id = request.idParam();
    QJsonObject child = parentChild(backend, who, id);
    // Comes after the ownership check and before storeFile, so a request refused by either leaves
    // no new file behind.
    const UploadedImage image = requireImage(request, "photo");
    const QString url = storeFile(backend, who, {u"photo"_s, u"child"_s, id, image.data, image.kind});
    // Both fields carry the same URL and are set together so that they do not disagree;
    // photo_file_id is dropped with them instead of staying beside a photo it was not set for.
    child.insert(u"profile_photo_url"_s, url);
    child.insert(u"photo"_s, url);
    child.remove(u"photo_file_id"_s);
    backend.store().update(kChildren, id, child);
    return RouteReply::ok({{u"success"_s, true}, {u"profile_photo_url"_s, url}});
}

RouteReply pickupList(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 childId = request.idParam();
    // Called for its check alone, as the child's record is not needed. Without it the id in the
    // route would be enough to list the permissions of any child in the daycare.
    parentChild(backend, who, childId);
    QJsonArray list;
    for (const QJsonObject &record : backend.store().documents(kPickup, who.daycareId)) {
        if (record.value(u"child_id"_s).toInteger() == childId)
            list.append(pickupOut(record, backend.today()));
    }
    return RouteReply::ok({{u"success"_s, true}, {u"authorizations"_s, list}});
}

RouteReply addPickup(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 childId = request.idParam();
    parentChild(backend, who, childId);
    // The owner fields are set after the body has been read, from the route and the session, so
    // the body cannot choose the child or the parent.
    QJsonObject record = pickupFields(request.bodyObject(), true);
    record.insert(u"child_id"_s, childId);
    record.insert(u"parent_id"_s, who.userId);
    record.insert(u"created_at"_s, Backend::formatTime(backend.now()));
    const qint64 id = backend.store().insert(kPickup, who.daycareId, record);
    // The id is known only after the insert, and the reply shows the record with it.
    record.insert(u"id"_s, id);
    return RouteReply::ok(
        {{u"success"_s, true}, {u"id"_s, id}, {u"authorization"_s, pickupOut(record, backend.today())}}, 201);
}

RouteReply updatePickup(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 childId = request.idParam();
    parentChild(backend, who, childId);
    const qint64 authId = request.idParam(u"authId"_s);
    QJsonObject record = childPickup(backend, who, childId, authId);
    // The body is checked as a whole form, not as a partial change: name and phone are required
    // again, and a missing authorization_type means permanent.
    const QJsonObject fields = pickupFields(request.bodyObject(), false);
    // Only the members pickupFields makes are replaced; the id, child_id, parent_id and created_at
    // of the stored record stay.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        record.insert(it.key(), it.value());
    backend.store().update(kPickup, authId, record);
    return RouteReply::ok(
        {{u"success"_s, true}, {u"id"_s, authId}, {u"authorization"_s, pickupOut(record, backend.today())}});
}

RouteReply removePickup(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 childId = request.idParam();
    parentChild(backend, who, childId);
    const qint64 authId = request.idParam(u"authId"_s);
    // Needed for its 404: remove gets only the id of the permission, so this is where the daycare
    // and the child are checked.
    childPickup(backend, who, childId, authId);
    backend.store().remove(kPickup, authId);
    return RouteReply::ok({{u"success"_s, true}, {u"id"_s, authId}});
}

RouteReply medicalClearance(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 childId = request.idParam();
    const QJsonObject child = parentChild(backend, who, childId);
    QList<QJsonObject> docs;
    for (const QJsonObject &doc : backend.store().documents(kMedical, who.daycareId)) {
        if (doc.value(u"child_id"_s).toInteger() == childId)
            docs.append(doc);
    }
    // Newest first. The times are fixed-width text running from year to second, as
    // uploadMedicalClearance writes them, so comparing text compares time. The stable sort keeps
    // the store's order for equal times.
    std::stable_sort(docs.begin(), docs.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"uploaded_at"_s).toString() > b.value(u"uploaded_at"_s).toString();
    });
    QJsonArray documents;
    for (const QJsonObject &doc : std::as_const(docs)) {
        // Only approved counts as verified. A document without a status is shown as pending, and
        // so as not verified.
        const bool verified = doc.value(u"status"_s).toString() == u"approved"_s;
        QJsonObject out{{u"id"_s, doc.value(u"id"_s)},
                        {u"title"_s, doc.value(u"title"_s).toString(u"אישור רפואי"_s)},
                        {u"uploaded_by_name"_s, uploaderName(backend, doc, who.daycareId)},
                        {u"uploaded_by_type"_s, doc.value(u"uploaded_by_type"_s).toString(u"parent"_s)},
                        {u"created_at"_s, doc.value(u"uploaded_at"_s).toString()},
                        {u"status"_s, doc.value(u"status"_s).toString(u"pending"_s)},
                        {u"is_verified"_s, verified}};
        // file_url and verified_at are left out when they do not apply, so a reader has to allow
        // for their absence.
        if (const QString file = doc.value(u"file_url"_s).toString(); !file.isEmpty())
            out.insert(u"file_url"_s, file);
        if (verified)
            out.insert(u"verified_at"_s, doc.value(u"verified_at"_s).toString());
        documents.append(out);
    }
    // Only a stored JSON true requires a clearance; a missing member or the number 1 does not. The
    // reason and the time it was set are added just in that case, while the documents are listed
    // either way.
    const bool required = child.value(u"requires_medical_clearance"_s) == QJsonValue(true);
    QJsonObject reply{{u"success"_s, true},
                      {u"child_id"_s, childId},
                      {u"requires_medical_clearance"_s, required},
                      {u"documents"_s, documents}};
    if (required) {
        reply.insert(u"reason"_s, child.value(u"medical_clearance_reason"_s).toString());
        reply.insert(u"set_at"_s, child.value(u"medical_clearance_set_at"_s).toString());
    }
    return RouteReply::ok(reply);
}

RouteReply uploadMedicalClearance(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 childId = request.idParam();
    parentChild(backend, who, childId);
    const UploadedImage image = requireImage(request, "file");
    // The notes are an optional part of the form: without them the description is stored empty,
    // and with them it is the trimmed UTF-8 text.
    const std::optional<FormFile> notes = formFile(request, "notes");
    // Kept under the backend's own name; the sender's file name is not used.
    const QString url =
        storeFile(backend, who, {u"document"_s, userTypeText(who.type), who.userId, image.data, image.kind});
    // medicalClearance sorts on this text, so its field order and fixed width have to stay.
    const QString stamp = QDateTime::fromSecsSinceEpoch(backend.now()).toString(u"yyyy-MM-dd'T'HH:mm:ss"_s);
    // The file is stored first because the row needs its URL. A new document starts as pending,
    // which medicalClearance shows as not verified.
    const qint64 id = backend.store().insert(
        kMedical, who.daycareId,
        {{u"child_id"_s, childId},
         {u"parent_id"_s, who.userId},
         {u"status"_s, u"pending"_s},
         {u"title"_s, u"אישור רפואי"_s},
         {u"uploaded_by_type"_s, userTypeText(who.type)},
         {u"description"_s, notes ? storedText(QString::fromUtf8(notes->data).trimmed()) : QString()},
         {u"file_url"_s, url},
         {u"uploaded_at"_s, stamp}});
    return RouteReply::ok({{u"success"_s, true}, {u"document_id"_s, id}, {u"status"_s, u"pending"_s}}, 201);
}

// An empty or blank text answers success with no matches and does not read the fixture.
RouteReply illnessLookup(RouteRequest &request, Backend &backend)
{
    const QString text = request.query.queryItemValue(u"text"_s, QUrl::FullyDecoded).trimmed();
    QJsonArray matches;
    if (!text.isEmpty()) {
        for (const QJsonValue &entry : backend.fixture(u"illness_matrix"_s).toArray()) {
            const QJsonObject illness = entry.toObject();
            const QJsonArray keywords = illness.value(u"keywords"_s).toArray();
            // The search looks for each keyword inside the parent's text, not the reverse,
            // ignoring case: the keyword "fever" is found in "High fever since noon", but the text
            // "fev" does not find it.
            const bool hit = std::any_of(keywords.begin(), keywords.end(), [&text](const QJsonValue &word) {
                return text.contains(word.toString(), Qt::CaseInsensitive);
            });
            if (!hit)
                continue;
            // The keywords serve the search only and are taken out of a copy before the reply. One
            // hit is enough, and further ones do not raise the score, which is 1 for each match;
            // the order is the fixture's.
            QJsonObject shown = illness;
            shown.remove(u"keywords"_s);
            matches.append(QJsonObject{{u"illness"_s, shown}, {u"score"_s, 1}});
        }
    }
    return RouteReply::ok({{u"success"_s, true}, {u"matches"_s, matches}});
}

} // namespace nuvela::backend::parent_services
