/*
 * Records what happens to the children during the day and hands out their parents' contact data. A
 * journal entry is built from a JSON body or a multipart form, checked, stamped with author and
 * time, and inserted. A gate arrival moves through the shared gate_arrivals records: it waits, may
 * be marked as being received, and ends as received, after which the gate handlers pass over it.
 * The handlers that take a child's id first look the child up in the caller's daycare, so a
 * foreign id ends in a 404 before anything is written.
 */
#include "areas/staff/staff_children_handlers.h"

#include "core/api_error.h"
#include "core/backend.h"
#include "core/files/file_handlers.h"
#include "core/handler_support.h"
#include "core/store/record_fields.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend::staff_children {

namespace {

const QString kJournal = u"journal_entries"_s;
const QString kGate = u"gate_arrivals"_s;

// The lookup is bound to the daycare, so a child of another daycare gives the same 404 as an id
// that does not exist. Some callers use it just for that check and drop the result.
QJsonObject childOfDaycare(Backend &backend, qint64 childId, qint64 daycareId)
{
    const std::optional<QJsonObject> child = backend.store().document(u"children"_s, childId, daycareId);
    if (!child)
        throw ApiError(404, u"not_found"_s, u"הילד לא נמצא במעון."_s);
    return *child;
}

// Today's gate arrival of the child that nobody has received yet.
QJsonObject openArrival(Backend &backend, qint64 childId, qint64 daycareId)
{
    const QString today = backend.today().toString(Qt::ISODate);
    // An arrival that someone is on the way to still counts as open; the status "received" is what
    // closes it. The date test keeps an arrival left open on an earlier day from being picked up
    // today. With several open ones, the first in store order wins.
    for (const QJsonObject &arrival : backend.store().documents(kGate, daycareId)) {
        if (arrival.value(u"child_id"_s).toInteger() == childId && arrival.value(u"date"_s).toString() == today
            && arrival.value(u"status"_s).toString() != u"received"_s)
            return arrival;
    }
    throw ApiError(404, u"not_waiting_at_gate"_s, u"הילד אינו ממתין בשער."_s);
}

// Reads a flag stored as a boolean or as 0 or 1. A missing key, null or text such as "1" gives
// nullopt, so callers can tell "not set" from "denied" and go on to their next source.
std::optional<bool> flagOf(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble() && (value.toInteger() == 0 || value.toInteger() == 1))
        return value.toInteger() == 1;
    return std::nullopt;
}

} // namespace

// Owners, managers and other non-employees pass at once. For the rest the newer entry under
// "features" decides if it holds a readable flag, then the older one, and with neither the phones
// are shown. So can_view_parent_phones = 0 beside view_parent_phone = 1 gives false.
bool maySeeParentPhones(const Caller &caller)
{
    if (caller.type != UserType::Employee || isManagerRecord(caller.record))
        return true;
    const QJsonObject permissions = caller.record.value(u"permissions"_s).toObject();
    const QJsonObject features = permissions.value(u"features"_s).toObject();
    if (const std::optional<bool> feature = flagOf(features.value(u"can_view_parent_phones"_s)))
        return *feature;
    return flagOf(permissions.value(u"view_parent_phone"_s)).value_or(true);
}

void addParentContacts(QJsonObject &child, const QHash<qint64, QJsonObject> &parents, bool withPhones)
{
    // The position in parent_ids picks the prefix: the first id fills father_*, the second
    // mother_*. An id not found in the hash is skipped without moving the next one up, so with [7,
    // 9] and 7 unknown, 9 still fills mother_*. Further ids are ignored.
    static const QString kPrefixes[] = {u"father_"_s, u"mother_"_s};
    const QJsonArray ids = child.value(u"parent_ids"_s).toArray();
    for (int i = 0; i < 2 && i < ids.size(); ++i) {
        const auto parent = parents.constFind(ids.at(i).toInteger());
        if (parent == parents.constEnd())
            continue;
        child.insert(kPrefixes[i] + u"name"_s, displayName(*parent));
        if (withPhones)
            child.insert(kPrefixes[i] + u"phone"_s, parent->value(u"phone"_s).toString());
    }
    // Not adding phones is not enough: the child's record may already carry numbers of its own
    // under these keys, and they must go too.
    if (!withPhones) {
        for (const QString &key : {u"father_phone"_s, u"mother_phone"_s, u"parent_phone"_s, u"second_parent_phone"_s})
            child.remove(key);
    }
}

namespace {

// The text parts of a journal entry sent as a multipart form (with a photo),
// as the JSON body would carry them: the flags as flags.
QJsonObject journalFormFields(const RouteRequest &request)
{
    // Parts outside these lists are not read, so a new journal field has to be added here as well,
    // or it would be accepted as JSON but lost when a photo is sent along.
    static const QStringList kTexts{u"entry_type"_s,  u"content"_s,   u"severity"_s,     u"entry_time"_s,
                                    u"notes"_s,       u"meal_type"_s, u"meal_rating"_s,  u"diaper_type"_s,
                                    u"sleep_start"_s, u"sleep_end"_s, u"sleep_quality"_s};
    static const QStringList kFlags{u"share_with_parents"_s, u"follow_up_required"_s};
    QJsonObject body;
    for (const QString &key : kTexts)
        if (const std::optional<FormFile> part = formFile(request, key.toLatin1()))
            body.insert(key, QString::fromUtf8(part->data));
    for (const QString &key : kFlags)
        if (const std::optional<FormFile> part = formFile(request, key.toLatin1())) {
            const QString text = QString::fromUtf8(part->data).trimmed();
            // After trimming, "1" and "true" mean yes and any other text means no. A part that was
            // not sent leaves the key out altogether, which differs from false.
            body.insert(key, text == u"1"_s || text == u"true"_s);
        }
    if (const std::optional<FormFile> part = formFile(request, "child_id"))
        body.insert(u"child_id"_s, QString::fromUtf8(part->data).trimmed());
    return body;
}

} // namespace

// Checks come before writes: the ids, the type and the child are settled first, then the photo is
// stored, then the entry is inserted. The photo precedes the entry because the entry carries its
// URL.
RouteReply createJournalEntry(RouteRequest &request, Backend &backend)
{
    // One to 40 lower-case letters or underscores: "sleep_log" passes, "Meal" and "meal2" do not.
    // The form is checked here, not membership in a fixed list of types.
    static const QRegularExpression kType(u"^[a-z_]{1,40}$"_s);
    const Caller &who = request.who();
    // A prefix test, because the header goes on with the form's boundary after the media type.
    const bool form = request.contentType.startsWith("multipart/form-data");
    const QJsonObject body = form ? journalFormFields(request) : request.bodyObject();
    const qint64 childId = requiredId(body, u"child_id"_s);
    const QString type = requiredText(body, u"entry_type"_s);
    if (!kType.match(type).hasMatch())
        throw ApiError(400, u"rest_invalid_param"_s, u"סוג רשומה לא תקין."_s,
                       {{u"params"_s, QJsonArray{u"entry_type"_s}}});
    childOfDaycare(backend, childId, who.daycareId);
    // The entry's own fields are texts, numbers or flags, never objects or lists.
    QJsonObject doc = checkedFields(body,
                                    {{u"content"_s, FieldKind::Text},
                                     {u"entry_time"_s, FieldKind::Text},
                                     {u"notes"_s, FieldKind::Text},
                                     {u"child_id"_s, FieldKind::Id}});
    // The record's id and daycare are not the client's to choose; the daycare is passed to
    // insert() from the caller instead.
    doc.remove(u"id"_s);
    doc.remove(u"daycare_id"_s);
    // Set after checkedFields so that these values replace same-named ones from the body: a client
    // cannot pass itself off as another author or date the entry differently. A child_id that came
    // as form text is stored as a number.
    doc.insert(u"child_id"_s, childId);
    doc.insert(u"entry_type"_s, type);
    doc.insert(u"entry_date"_s, backend.today().toString(Qt::ISODate));
    doc.insert(u"created_at"_s, Backend::formatTime(backend.now()));
    doc.insert(u"author_type"_s, userTypeText(who.type));
    doc.insert(u"author_id"_s, who.userId);
    doc.insert(u"author_name"_s, displayName(who.record));
    // An entry time sent by the client is kept; without one, the backend's clock supplies the
    // present local time.
    if (textField(doc, u"entry_time"_s).isEmpty())
        doc.insert(u"entry_time"_s, QDateTime::fromSecsSinceEpoch(backend.now()).toString(u"HH:mm:ss"_s));
    if (form && formFile(request, "photo")) {
        // The picture must read whole as one (requireImage) and is kept under the backend's own name.
        const UploadedImage image = requireImage(request, "photo");
        doc.insert(u"photo_url"_s, storeFile(backend, who, {u"photo"_s, u"child"_s, childId, image.data, image.kind}));
    }
    const qint64 id = backend.store().insert(kJournal, who.daycareId, doc);
    return RouteReply::ok({{u"success"_s, true}, {u"entry_id"_s, id}}, 201);
}

RouteReply waitingAtGate(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const QString today = backend.today().toString(Qt::ISODate);
    // The class names are read once up front, so each arrival below needs just a hash lookup. A
    // child whose class is unknown gets an empty name.
    QHash<qint64, QString> classNames;
    for (const QJsonObject &cls : backend.store().documents(u"classes"_s, who.daycareId))
        classNames.insert(cls.value(u"id"_s).toInteger(), cls.value(u"name"_s).toString());
    QList<QJsonObject> arrivals;
    for (const QJsonObject &arrival : backend.store().documents(kGate, who.daycareId)) {
        // Children someone is already on the way to stay on the list, with that person's name,
        // until they are marked received.
        if (arrival.value(u"date"_s).toString() == today && arrival.value(u"status"_s).toString() != u"received"_s)
            arrivals.append(arrival);
    }
    // The stamps are compared as text, which matches time order as long as they share one format
    // with the largest unit first. Equal stamps keep their store order.
    std::stable_sort(arrivals.begin(), arrivals.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"arrived_at"_s).toString() < b.value(u"arrived_at"_s).toString();
    });
    QJsonArray children;
    for (const QJsonObject &arrival : std::as_const(arrivals)) {
        const qint64 childId = arrival.value(u"child_id"_s).toInteger();
        const auto child = backend.store().document(u"children"_s, childId, who.daycareId);
        // An arrival whose child is no longer found in the daycare is left out instead of failing
        // the whole list.
        if (!child)
            continue;
        children.append(QJsonObject{
            {u"child_id"_s, childId},
            {u"first_name"_s, child->value(u"first_name"_s)},
            {u"last_name"_s, child->value(u"last_name"_s)},
            {u"class_name"_s, classNames.value(child->value(u"class_id"_s).toInteger())},
            {u"photo_url"_s, child->value(u"photo_url"_s).toString()},
            {u"requires_medical_clearance"_s, child->value(u"requires_medical_clearance"_s).toBool(false)},
            {u"arrived_at"_s, arrival.value(u"arrived_at"_s)},
            {u"status"_s, arrival.value(u"status"_s).toString(u"waiting_at_gate"_s)},
            {u"acknowledged_by_name"_s, arrival.value(u"acknowledged_by_name"_s).toString()},
        });
    }
    return RouteReply::ok({{u"success"_s, true}, {u"children"_s, children}});
}

// Safe to repeat: if a first person has acknowledged, a second one also gets success, but with the
// first one's name in the reply and nothing written. The client should therefore show the name
// from the reply, not its own user.
RouteReply acknowledgeOnTheWay(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 childId = request.idParam();
    childOfDaycare(backend, childId, who.daycareId);
    QJsonObject arrival = openArrival(backend, childId, who.daycareId);
    // The first one on the way keeps the child; the alarm is off for everyone.
    if (arrival.value(u"status"_s).toString() != u"being_received"_s) {
        arrival.insert(u"status"_s, u"being_received"_s);
        arrival.insert(u"acknowledged_by_name"_s, displayName(who.record));
        arrival.insert(u"acknowledged_by_type"_s, userTypeText(who.type));
        arrival.insert(u"acknowledged_by_id"_s, who.userId);
        arrival.insert(u"acknowledged_at"_s, Backend::formatTime(backend.now()));
        backend.store().update(kGate, arrival.value(u"id"_s).toInteger(), arrival);
    }
    return RouteReply::ok({{u"success"_s, true},
                           {u"status"_s, u"being_received"_s},
                           {u"acknowledged_by_name"_s, arrival.value(u"acknowledged_by_name"_s)}});
}

// Works from either open state, so nobody has to acknowledge first. Once the arrival is received,
// openArrival passes over it, and a repeated call ends in the 404 not_waiting_at_gate unless
// another arrival is open today.
RouteReply markReceived(RouteRequest &request, Backend &backend)
{
    const Caller &who = request.who();
    const qint64 childId = request.idParam();
    childOfDaycare(backend, childId, who.daycareId);
    QJsonObject arrival = openArrival(backend, childId, who.daycareId);
    arrival.insert(u"status"_s, u"received"_s);
    arrival.insert(u"received_by_name"_s, displayName(who.record));
    arrival.insert(u"received_at"_s, Backend::formatTime(backend.now()));
    backend.store().update(kGate, arrival.value(u"id"_s).toInteger(), arrival);
    return RouteReply::ok({{u"success"_s, true}, {u"status"_s, u"received"_s}});
}

} // namespace nuvela::backend::staff_children
