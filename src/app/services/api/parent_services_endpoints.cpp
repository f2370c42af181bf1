/*
 * Builds the requests for a parent's profile, child details, pickup authorizations, absence and
 * health reports and a few read-only screens, and passes each to `call` with the token, a reply
 * shape and a failure policy. The photo uploads share uploadPhoto, and the pickup calls share one
 * path and one set of required fields. Pickup replies go through local shape functions that accept
 * several forms of answer. Optional values are treated in three ways, left out when absent, left
 * out when empty, or sent as null, and the choice decides what the server sees.
 */
#include "services/api/parent_services_endpoints.h"

#include "services/api/json_body.h"
#include "services/api/parent_endpoints.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using nuvela::jsonbody::putIfGiven;
using nuvela::jsonbody::putIfNotEmpty;

namespace nuvela {

namespace {

// Base of the four pickup calls: /parent/children/12/pickup for child 12. Changing or removing
// authorization 5 appends its id, giving /parent/children/12/pickup/5.
ApiPath pickupPath(qint64 childId)
{
    return parentChildPath(childId) / u"pickup";
}

// All or nothing: the first element that is not an object throws and the elements collected so far
// are lost, so [{...}, 3] gives an error and not a list of one. An empty array gives an empty
// list.
QList<QJsonObject> objectsOf(const QJsonArray &array)
{
    QList<QJsonObject> out;
    out.reserve(array.size());
    for (const QJsonValue &item : array) {
        if (!item.isObject())
            throw ReplyShapeError(u"pickup list element is not an object"_s);
        out.append(item.toObject());
    }
    return out;
}

// Reads the list from a bare array or from an object that wraps it under one of four keys. Any
// other reply, or an object with none of the keys, gives an empty list; only a wrong element
// inside a list throws.
QList<QJsonObject> pickupListOf(const ApiReply &reply)
{
    if (reply.body.isArray())
        return objectsOf(reply.body.toArray());
    if (!reply.body.isObject())
        return {};
    const QJsonObject o = reply.body.toObject();
    // The order of the keys is their priority. A missing or null member is passed over, so
    // {"authorizations": null, "data": [...]} reads `data`; but {"authorizations": "x", "data":
    // [...]} gives an empty list, because the text under the first key already decides.
    for (const QString &key : {u"authorizations"_s, u"pickups"_s, u"data"_s, u"items"_s}) {
        const QJsonValue member = o.value(key);
        if (member.isUndefined() || member.isNull())
            continue;
        // The first member present decides, list or not.
        return member.isArray() ? objectsOf(member.toArray()) : QList<QJsonObject>();
    }
    return {};
}

// Lets callers read an object in either case: a body that is not an object is replaced by
// {"success": true}. A real object is returned untouched, even one that has no `success` member or
// has it set to false.
QJsonObject objectOrSuccess(const ApiReply &reply)
{
    if (reply.body.isObject())
        return reply.body.toObject();
    return QJsonObject{{u"success"_s, true}};
}

// Shared by adding and updating so that both send the same five members in the same order. Each
// caller then appends the dates and notes in its own way.
OrderedJson pickupRequiredFields(const PickupPerson &person)
{
    return jsonbody::ordered({{u"name"_s, person.name},
                              {u"phone"_s, person.phone},
                              {u"id_number"_s, person.idNumber},
                              {u"relationship"_s, person.relationship},
                              {u"authorization_type"_s, person.authorizationType}});
}

} // namespace

QCoro::Task<QJsonObject> ParentServicesEndpoints::getParentProfile(QString token)
{
    return call(token, ApiRequest::get(u"/parent/profile"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> ParentServicesEndpoints::updateParentProfile(QString token, QString email, QString firstName,
                                                                      QString lastName, std::optional<QString> phone,
                                                                      std::optional<QString> phoneCode)
{
    QJsonObject body{{u"first_name"_s, firstName}, {u"last_name"_s, lastName}, {u"email"_s, email}};
    // The names and the email are always sent, while the phone and its code depend on being given;
    // each is tested on its own, so one can go without the other.
    putIfGiven(body, u"phone"_s, phone);
    putIfGiven(body, u"phone_code"_s, phoneCode);
    return call(token, ApiRequest::put(u"/parent/profile"_s).withBody(body), shape::object, parse());
}

// Common step of the two photo uploads, which differ only in the path. The form field is always
// `photo`.
QCoro::Task<QJsonObject> ParentServicesEndpoints::uploadPhoto(QString token, QString path, QString filePath)
{
    MultipartForm form;
    form.addFile(u"photo"_s, filePath, MultipartForm::baseName(filePath));
    return call(token, ApiRequest::post(path).withForm(std::move(form)), shape::object, parse());
}

QCoro::Task<QJsonObject> ParentServicesEndpoints::uploadParentProfilePhoto(QString token, QString filePath)
{
    return uploadPhoto(token, u"/parent/profile/photo"_s, filePath);
}

QCoro::Task<QJsonObject> ParentServicesEndpoints::updateParentChildProfile(QString token, qint64 childId,
                                                                           ParentChildDetails details)
{
    OrderedJson body;
    putIfGiven(body, u"address"_s, details.address);
    putIfGiven(body, u"city"_s, details.city);
    putIfGiven(body, u"emergency_contact"_s, details.emergencyContact);
    putIfGiven(body, u"emergency_phone"_s, details.emergencyPhone);
    putIfGiven(body, u"parent_phone"_s, details.parentPhone);
    putIfGiven(body, u"parent_email"_s, details.parentEmail);
    putIfGiven(body, u"allergies"_s, details.allergies);
    // Inserted without a condition, unlike the members around it, so every update carries this
    // key. A caller that only changes the city must still fill `allergyCodes` with the codes it
    // wants the server to receive.
    body.insert(u"allergies_json"_s, jsonbody::textArray(details.allergyCodes));
    putIfGiven(body, u"health_issues"_s, details.healthIssues);
    putIfGiven(body, u"special_needs"_s, details.specialNeeds);
    return call(token, ApiRequest::put(parentChildPath(childId)).withBody(body), shape::object, parse());
}

QCoro::Task<QJsonObject> ParentServicesEndpoints::uploadParentChildPhoto(QString token, qint64 childId,
                                                                         QString filePath)
{
    return uploadPhoto(token, parentChildPath(childId) / u"photo", filePath);
}

QCoro::Task<QList<QJsonObject>> ParentServicesEndpoints::getPickupAuthorizations(QString token, qint64 childId)
{
    return call(token, ApiRequest::get(pickupPath(childId)), pickupListOf, parse());
}

QCoro::Task<QJsonObject> ParentServicesEndpoints::addPickupAuthorization(QString token, qint64 childId,
                                                                         PickupPerson person)
{
    OrderedJson body = pickupRequiredFields(person);
    // A new authorization leaves out dates and notes that are empty, so the server gets no key for
    // them.
    putIfNotEmpty(body, u"valid_from"_s, person.validFrom);
    putIfNotEmpty(body, u"valid_until"_s, person.validUntil);
    putIfNotEmpty(body, u"notes"_s, person.notes);
    return call(token, ApiRequest::post(pickupPath(childId)).withBody(body), objectOrSuccess, parse());
}

QCoro::Task<QJsonObject> ParentServicesEndpoints::updatePickupAuthorization(QString token, qint64 childId,
                                                                            qint64 authorizationId, PickupPerson person)
{
    OrderedJson body = pickupRequiredFields(person);
    // An update keeps all three keys in the body and uses null for a missing value. Leaving them
    // out, as when adding, would not tell the server that a date or note was taken away.
    body.insert(u"valid_from"_s, jsonbody::textOrNull(person.validFrom));
    body.insert(u"valid_until"_s, jsonbody::textOrNull(person.validUntil));
    body.insert(u"notes"_s, jsonbody::textOrNull(person.notes));
    return call(token, ApiRequest::put(pickupPath(childId) / authorizationId).withBody(body), objectOrSuccess, parse());
}

QCoro::Task<> ParentServicesEndpoints::removePickupAuthorization(QString token, qint64 childId, qint64 authorizationId)
{
    return call(token, ApiRequest::del(pickupPath(childId) / authorizationId), shape::nothing, parse());
}

QCoro::Task<QJsonObject> ParentServicesEndpoints::parentReportAbsence(QString token, qint64 childId, QString reason,
                                                                      QString date, std::optional<QString> endDate,
                                                                      std::optional<QString> reasonText)
{
    // The members are added in a different order from the parameters. `reason` and `date` are both
    // QString, and `endDate` and `reasonText` are both optional texts, so swapped arguments
    // compile unnoticed. Without an end date the body names only the one `date`.
    OrderedJson body = jsonbody::ordered({{u"child_id"_s, childId}, {u"reason"_s, reason}});
    putIfGiven(body, u"reason_text"_s, reasonText);
    body.insert(u"date"_s, date);
    putIfGiven(body, u"end_date"_s, endDate);
    return call(token, ApiRequest::post(u"/parent/report-absence"_s).withBody(body).typed(), shape::objectOrEmpty,
                parse());
}

QCoro::Task<> ParentServicesEndpoints::submitHealthDeclaration(QString token, qint64 childId, QJsonObject declaration)
{
    OrderedJson body = jsonbody::ordered({{u"child_id"_s, childId}});
    // The declaration's members are placed beside `child_id`, not nested under a key of their own.
    // QJsonObject iterates in key order, so {"b": 1, "a": 2} adds `a` and then `b`, whatever order
    // the caller used.
    for (auto it = declaration.constBegin(); it != declaration.constEnd(); ++it)
        body.insert(it.key(), it.value());
    return call(token, ApiRequest::post(u"/health-declaration"_s).withBody(body), shape::nothing, parse());
}

QCoro::Task<QList<QJsonObject>> ParentServicesEndpoints::illnessMatrixLookup(QString token, QString text)
{
    // The free text is sent as typed, with no trimming or minimum length, and the objects are
    // taken from the reply's `matches`.
    return call(token, ApiRequest::get(u"/illness-matrix/lookup"_s).withQuery(u"text"_s, text),
                shape::list(u"matches"_s), rethrow());
}

QCoro::Task<QJsonObject> ParentServicesEndpoints::getMedicalClearanceStatus(QString token, qint64 childId)
{
    // This address starts at /children, not at /parent/children, so parentChildPath must not be
    // used here, although the upload below does use it.
    return call(token, ApiRequest::get(ApiPath(u"/children") / childId / u"medical-clearance"), shape::object,
                rethrow());
}

QCoro::Task<QJsonObject> ParentServicesEndpoints::parentUploadMedicalClearanceFile(QString token, qint64 childId,
                                                                                   QString filePath,
                                                                                   std::optional<QString> notes)
{
    MultipartForm form;
    form.addFile(u"file"_s, filePath, MultipartForm::lastSegmentName(filePath));
    // The presence test must come before the dereference. Absent and empty notes are treated
    // alike: the form then holds only the file.
    if (notes && !notes->isEmpty())
        form.addText(u"notes"_s, *notes);
    // An unreadable file reaches the caller as the file error itself.
    return call(token,
                ApiRequest::post(parentChildPath(childId) / u"medical-clearance" / u"upload").withForm(std::move(form)),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> ParentServicesEndpoints::parentGetShabbatSchedule(QString token)
{
    // The address carries no parent or child id; the token is the only thing that tells whose
    // schedule is meant.
    return call(token, ApiRequest::get(u"/parent/shabbat-parents/my-schedule"_s), shape::object, parse());
}

QCoro::Task<QList<QJsonObject>> ParentServicesEndpoints::getParentMessagingManagers(QString token)
{
    // The list comes from the reply's `managers` member, so callers receive its objects without
    // the wrapper.
    return call(token, ApiRequest::get(u"/parent/messaging-managers"_s), shape::list(u"managers"_s), parse());
}

QCoro::Task<QJsonObject> ParentServicesEndpoints::parentWidgetSnapshot(QString token)
{
    return call(token, ApiRequest::get(u"/parent/widget/snapshot"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> ParentServicesEndpoints::parentGetUiLayout(QString token)
{
    return call(token, ApiRequest::get(u"/parent/ui-layout"_s), shape::object, parse());
}

} // namespace nuvela
