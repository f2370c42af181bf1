/*
 * Builds the requests of the owner's staff administration and passes each to `call` with the
 * token, a reply shape and a failure policy. Bodies are JSON, or a multipart form where a file is
 * sent. The policy differs from call to call: some pass failures on, the street search turns them
 * into an empty list, and the request for a one-time code brings its own message. The methods keep
 * no state between calls; the one pair that belongs together is sending the code for a set of
 * changes and then creating the change request with it.
 */
#include "services/api/owner_staff_endpoints.h"

#include "services/api/json_body.h"

#include <QJsonArray>

#include <chrono>

namespace nuvela {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The texts of the reply's `streets`, in order; anything else is skipped,
// and a reply of another shape gives none.
QStringList streetsOf(const ApiReply &reply)
{
    QStringList out;
    // No shape test is needed: toObject() on another kind of value gives an empty object, a
    // missing key gives an undefined value, and toArray() on that gives an empty array, so the
    // loop simply does not run.
    const QJsonValue streets = reply.body.toObject().value(u"streets"_s);
    for (const QJsonValue &item : streets.toArray()) {
        // Without this test a number or null would add a blank entry, because toString() gives an
        // empty text for them. ["A", 5, null, "B"] gives "A" and "B".
        if (item.isString())
            out.append(item.toString());
    }
    return out;
}

} // namespace

QCoro::Task<QList<QJsonObject>> OwnerStaffEndpoints::ownerGetPendingMedicalDocuments(QString token)
{
    return call(token, ApiRequest::get(u"/owner/medical-documents/pending"_s), shape::list(u"documents"_s), rethrow());
}

QCoro::Task<QJsonObject> OwnerStaffEndpoints::ownerVerifyMedicalDocument(QString token, qint64 documentId, bool approve)
{
    // Refusal uses the same address as approval: it is sent as "approve": false, not by another
    // call.
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/medical-documents") / documentId / u"verify")
                    .withBody(QJsonObject{{u"approve"_s, approve}}),
                shape::object, rethrow());
}

QCoro::Task<QStringList> OwnerStaffEndpoints::ownerSearchStreets(QString token, QString city, QString typed)
{
    // streetsOf accepts a reply of any shape, and the policy replaces failures with an empty list.
    // The caller therefore cannot tell "no match" from "the search failed".
    return call(token, ApiRequest::get(u"/owner/search-streets"_s).withQuery(u"q"_s, typed).withQuery(u"city"_s, city),
                streetsOf, swallowTo(QStringList()));
}

QCoro::Task<QJsonObject> OwnerStaffEndpoints::ownerSuggestEmpNumber(QString token)
{
    return call(token, ApiRequest::get(u"/owner/suggest-emp-number"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerStaffEndpoints::ownerCreateChangeRequest(QString token, QJsonObject changes,
                                                                       std::optional<QString> otp)
{
    // The changes stay nested under `changes`, so a field among them named `otp` cannot collide
    // with the code added beside them.
    OrderedJson body = jsonbody::ordered({{u"changes"_s, changes}});
    jsonbody::putIfNotEmpty(body, u"otp"_s, otp);
    return call(token, ApiRequest::post(u"/owner/change-requests"_s).withBody(body), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerStaffEndpoints::ownerSendChangeRequestOtp(QString token, QJsonObject changes)
{
    // Sends the same `changes` member as ownerCreateChangeRequest, but never a code. The Hebrew
    // text means "Error sending the verification code".
    return call(token,
                ApiRequest::post(u"/owner/change-requests/send-otp"_s).withBody(QJsonObject{{u"changes"_s, changes}}),
                shape::object, textError(u"שגיאה בשליחת קוד האימות"_s));
}

QCoro::Task<QList<QJsonObject>> OwnerStaffEndpoints::ownerListChangeRequests(QString token)
{
    // The status is fixed, so requests in another state cannot be asked for through this method.
    return call(token, ApiRequest::get(u"/owner/change-requests"_s).withQuery(u"status"_s, u"pending"_s),
                shape::list(u"requests"_s), parseTo(QList<QJsonObject>()));
}

QCoro::Task<QJsonObject> OwnerStaffEndpoints::ownerGetEmployeeDocuments(QString token, qint64 employeeId)
{
    return call(token, ApiRequest::get(ApiPath(u"/owner/employees") / employeeId / u"documents"), shape::object,
                parse());
}

QCoro::Task<QJsonObject> OwnerStaffEndpoints::ownerUploadEmployeeDocument(QString token, qint64 employeeId,
                                                                          QString filePath, QString documentType,
                                                                          std::optional<QString> expiryDate)
{
    MultipartForm form;
    // Documents and photos of employees are named by lastSegmentName, the spreadsheet import by
    // baseName; keep each as it is, as the name is part of what is sent.
    form.addFile(u"file"_s, filePath, MultipartForm::lastSegmentName(filePath));
    form.addText(u"document_type"_s, documentType);
    // Only presence counts here: an expiry date that is given but empty still goes out as an empty
    // field, whereas no date leaves the field out.
    if (expiryDate)
        form.addText(u"expiry_date"_s, *expiryDate);
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/employees") / employeeId / u"documents").withForm(std::move(form)),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerStaffEndpoints::uploadEmployeePhoto(QString token, qint64 employeeId, QString photoPath)
{
    MultipartForm form;
    // The field is called `photo` here, not `file` as in the document upload, although both forms
    // are built the same way.
    form.addFile(u"photo"_s, photoPath, MultipartForm::lastSegmentName(photoPath));
    return call(token, ApiRequest::post(ApiPath(u"/owner/employees") / employeeId / u"photo").withForm(std::move(form)),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerStaffEndpoints::ownerAddEmployee(QString token, QJsonObject employee)
{
    return call(token, ApiRequest::post(u"/owner/employees"_s).withBody(employee), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerStaffEndpoints::ownerGetEmployeeHolidayProfile(QString token, qint64 employeeId)
{
    // A profile reply without a body arrives as an empty object, so callers must cope with missing
    // keys.
    return call(token, ApiRequest::get(ApiPath(u"/owner/employees") / employeeId / u"holiday-profile").typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> OwnerStaffEndpoints::ownerUpdateEmployeeHolidayProfile(QString token, qint64 employeeId,
                                                                                QJsonObject profile)
{
    return call(
        token,
        ApiRequest::put(ApiPath(u"/owner/employees") / employeeId / u"holiday-profile").withBody(profile).typed(),
        shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> OwnerStaffEndpoints::ownerComputeTravelDistance(QString token, QString address,
                                                                         QString houseNumber, QString street,
                                                                         QString city, std::optional<qint64> employeeId)
{
    // The parameters come in another order than the body members, and the four address parts are
    // all QString, so swapped arguments compile without a warning. `street` goes to
    // `address_street`, `houseNumber` to `address_house_number`, and `address` is a separate text
    // of its own.
    OrderedJson body;
    jsonbody::putIfGiven(body, u"employee_id"_s, employeeId);
    body.insert(u"address_street"_s, street);
    body.insert(u"address_house_number"_s, houseNumber);
    body.insert(u"address"_s, address);
    body.insert(u"city"_s, city);
    return call(token, ApiRequest::post(u"/owner/compute-travel-distance"_s).withBody(body), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerStaffEndpoints::ownerImportEmployeesExcel(QString token, QString filePath, bool flexible)
{
    MultipartForm form;
    form.addFile(u"file"_s, filePath, MultipartForm::baseName(filePath));
    form.addFlag(u"flexible_import"_s, flexible);
    // The limit is set for this import alone; the other uploads in this class keep the usual one.
    return call(token,
                ApiRequest::post(u"/owner/employees/import"_s).withForm(std::move(form)).withTimeout(300s).typed(),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerStaffEndpoints::ownerResolveInvitation(QString token, qint64 invitationId,
                                                                     QString resolution)
{
    // The resolution text is passed on as given, with no check against a set of known values.
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/invitations") / invitationId / u"resolve")
                    .withBody(QJsonObject{{u"resolution"_s, resolution}}),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> OwnerStaffEndpoints::ownerCancelInvitation(QString token, qint64 invitationId)
{
    return call(token, ApiRequest::del(ApiPath(u"/owner/invitations") / invitationId), shape::object, rethrow());
}

QCoro::Task<QJsonObject> OwnerStaffEndpoints::ownerResendInvitation(QString token, qint64 invitationId)
{
    // The invitation is named by the path alone, so the request gets no body.
    return call(token, ApiRequest::post(ApiPath(u"/owner/invitations") / invitationId / u"resend"), shape::object,
                rethrow());
}

QCoro::Task<QJsonObject> OwnerStaffEndpoints::ownerGetLeaveRequests(QString token)
{
    return call(token, ApiRequest::get(u"/owner/leave-requests"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerStaffEndpoints::ownerUpdateLeaveRequest(QString token, qint64 requestId,
                                                                      QJsonObject changes)
{
    return call(token, ApiRequest::put(ApiPath(u"/owner/leave-requests") / requestId).withBody(changes), shape::object,
                parse());
}

QCoro::Task<> OwnerStaffEndpoints::ownerLockoutUnlock(QString token, qint64 lockoutId)
{
    // The lockout id goes in the body, while the invitation and leave calls put theirs in the
    // path. The task carries no value: finishing without an exception is the only sign of success.
    return call(token,
                ApiRequest::post(u"/owner/lockouts/unlock"_s).withBody(QJsonObject{{u"lockout_id"_s, lockoutId}}),
                shape::nothing, rethrow());
}

} // namespace nuvela
