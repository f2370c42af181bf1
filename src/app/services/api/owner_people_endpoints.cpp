/*
 * Builds the requests for the people an owner manages and for their reports, and passes them to
 * call with a shape function for the reply and a policy for failures. Most take shape::object with
 * parse(); holiday pay and invitations use rethrow() instead, and lockouts have a reader of their
 * own. The methods keep no state and return the task from call without awaiting it. What differs
 * between them is mainly how optional input is treated: some filters go out as given, others are
 * dropped when empty or blank.
 */
#include "services/api/owner_people_endpoints.h"
#include "utils/json_readers.h"

#include "services/api/json_body.h"

#include <QJsonArray>

namespace nuvela {

using namespace Qt::Literals::StringLiterals;

namespace {

// The text when it is given and not empty.
std::optional<QString> givenNonEmpty(const std::optional<QString> &text)
{
    // Only the empty string counts as missing; a text of blanks passes through untrimmed, unlike
    // the notes search below.
    if (text && !text->isEmpty())
        return text;
    return std::nullopt;
}

// The objects of the reply's `lockouts`: a reply that is not an object, or
// an absent or null member, gives none; a member that is not a list is a
// wrong shape; elements that are not objects are skipped.
QList<QJsonObject> lockoutsOf(const ApiReply &reply)
{
    QList<QJsonObject> out;
    // Lenient on purpose: a reply that is, say, a bare list reads as "no lockouts" and raises no
    // error.
    if (!reply.body.isObject())
        return out;
    const QJsonValue lockouts = reply.body.toObject().value(u"lockouts"_s);
    // QJsonValue tells a missing key (undefined) from an explicit null; both have to be tested to
    // treat them alike.
    if (lockouts.isUndefined() || lockouts.isNull())
        return out;
    // This must follow the null test, or a null member would be thrown as a wrong shape. A value
    // such as "x" or {} ends here.
    if (!lockouts.isArray())
        throw ReplyShapeError(u"lockouts is not a list"_s);
    // For [{"id": 1}, 5, {"id": 2}] the result has two objects; the 5 is passed over without an
    // error.
    return safeObjectList(lockouts);
}

} // namespace

// Children.

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerGetChildren(QString token, std::optional<qint64> classId,
                                                                std::optional<QString> status)
{
    // An absent filter is left out of the query. The status is not checked for emptiness here, so
    // a caller that means "no filter" should pass nothing rather than an empty string, which
    // ownerGetInvitations does turn into nothing.
    return call(token,
                ApiRequest::get(u"/owner/children"_s)
                    .withOptionalQuery(u"class_id"_s, classId)
                    .withOptionalQuery(u"status"_s, status),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerGetChild(QString token, qint64 childId)
{
    return call(token, ApiRequest::get(ApiPath(u"/owner/children") / childId), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerUpdateChild(QString token, qint64 childId, QJsonObject fields)
{
    // The fields go out just as the caller built them; no key is added, checked or removed here.
    return call(token, ApiRequest::put(ApiPath(u"/owner/children") / childId).withBody(fields), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerDeleteChild(QString token, qint64 childId)
{
    return call(token, ApiRequest::del(ApiPath(u"/owner/children") / childId), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerUpdateChildAttendance(QString token, qint64 childId,
                                                                          QJsonObject attendance)
{
    // Attendance has its own sub-path, so child 12 is updated at /owner/children/12/attendance and
    // the child's other fields are not part of this request.
    return call(token, ApiRequest::put(ApiPath(u"/owner/children") / childId / u"attendance").withBody(attendance),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerGetChildParents(QString token, qint64 childId)
{
    return call(token, ApiRequest::get(ApiPath(u"/owner/children") / childId / u"parents"), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::getChildQrData(QString token, qint64 childId)
{
    return call(token, ApiRequest::get(ApiPath(u"/owner/children") / childId / u"qr"), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerGetRegisteredChildren(QString token)
{
    return call(token, ApiRequest::get(u"/owner/registered-children"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerGetChildDevelopment(QString token, qint64 childId)
{
    // The id in this path is the child's, not that of a development record, although the path does
    // not lie under /owner/children.
    return call(token, ApiRequest::get(ApiPath(u"/owner/development") / childId), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerUpdateChildDevelopment(QString token, qint64 childId,
                                                                           QJsonObject development)
{
    // Sent as POST to the same path the record is read from, where the other child updates use
    // PUT.
    return call(token, ApiRequest::post(ApiPath(u"/owner/development") / childId).withBody(development), shape::object,
                parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerUploadParentPhoto(QString token, qint64 parentId, QString imagePath)
{
    // The id names the parent, not the child. Only the base name of the local path is given as the
    // file name, so the directories on this machine are not sent along with it.
    MultipartForm form;
    form.addFile(u"image"_s, imagePath, MultipartForm::baseName(imagePath));
    // The form is handed over by move and must not be used after this line.
    return call(token, ApiRequest::post(ApiPath(u"/owner/parents") / parentId / u"photo").withForm(std::move(form)),
                shape::object, parse());
}

// Staff members.

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerGetEmployees(QString token, QString employmentStatus)
{
    // The status is a required filter and is always in the query, even when it is an empty string;
    // there is no variant that leaves it out.
    return call(token, ApiRequest::get(u"/owner/employees"_s).withQuery(u"employment_status"_s, employmentStatus),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerGetEmployee(QString token, qint64 employeeId)
{
    return call(token, ApiRequest::get(ApiPath(u"/owner/employees") / employeeId), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerUpdateEmployee(QString token, qint64 employeeId, QJsonObject fields)
{
    return call(token, ApiRequest::put(ApiPath(u"/owner/employees") / employeeId).withBody(fields), shape::object,
                parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerDeleteEmployee(QString token, qint64 employeeId)
{
    return call(token, ApiRequest::del(ApiPath(u"/owner/employees") / employeeId), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerUpdateEmployeeAttendance(QString token, qint64 employeeId,
                                                                             QJsonObject attendance)
{
    // Mirrors the children's attendance update: employee 5 is updated at
    // /owner/employees/5/attendance.
    return call(token, ApiRequest::put(ApiPath(u"/owner/employees") / employeeId / u"attendance").withBody(attendance),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerGetEmployeeManagerNotes(QString token, qint64 employeeId,
                                                                            std::optional<QString> search)
{
    // Stays unset unless something is left after trimming: " late " searches for "late", while "
    // " leaves the parameter out, the same as no search at all.
    std::optional<QString> trimmed;
    if (search && !search->trimmed().isEmpty())
        trimmed = search->trimmed();
    return call(token,
                ApiRequest::get(u"/owner/employee-manager-notes"_s)
                    .withQuery(u"employee_id"_s, employeeId)
                    .withOptionalQuery(u"search"_s, trimmed),
                shape::object, parse());
}

// The text comes before the employee id in the parameters but after it in the body sent. The text
// is neither trimmed nor tested for emptiness here.
QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerPostEmployeeManagerNote(QString token, QString body,
                                                                            qint64 employeeId)
{
    return call(token,
                ApiRequest::post(u"/owner/employee-manager-notes"_s)
                    .withBody(jsonbody::ordered({{u"employee_id"_s, employeeId}, {u"body"_s, body}})),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerPatchEmployeeManagerNote(QString token, qint64 noteId)
{
    // The value is the number 1, not a JSON true, and it is fixed, so this method can archive a
    // note but not bring one back.
    return call(token,
                ApiRequest::patch(ApiPath(u"/owner/employee-manager-notes") / noteId)
                    .withBody(QJsonObject{{u"is_archived"_s, 1}}),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerGetHolidayPaySettings(QString token)
{
    return call(token, ApiRequest::get(u"/owner/holiday-pay-settings"_s).typed(), shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerUpdateHolidayPaySettings(QString token, QJsonObject settings)
{
    // Shares the lenient reader with the getter above, so an update answered without a body counts
    // as a success and yields an empty object.
    return call(token, ApiRequest::put(u"/owner/holiday-pay-settings"_s).withBody(settings).typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QList<QJsonObject>> OwnerPeopleEndpoints::ownerLockoutsList(QString token)
{
    // lockoutsOf takes the place of shape::object here, so the caller gets the list itself and not
    // the reply object around it.
    return call(token, ApiRequest::get(u"/owner/lockouts"_s), lockoutsOf, parse());
}

// Invitations.

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerGetInvitations(QString token, std::optional<QString> entityType,
                                                                   std::optional<QString> status)
{
    // Empty strings are dropped, so a form can pass its unset choices straight in. Both filters
    // are optional strings, with the entity type first in the parameters; swapping them compiles
    // but filters by the wrong key.
    return call(token,
                ApiRequest::get(u"/owner/invitations"_s)
                    .withOptionalQuery(u"status"_s, givenNonEmpty(status))
                    .withOptionalQuery(u"entity_type"_s, givenNonEmpty(entityType)),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerSendInvitation(QString token, OrderedJson invitation)
{
    // The body is an OrderedJson, so the keys keep the order in which the caller inserted them.
    return call(token, ApiRequest::post(u"/owner/invitations"_s).withBody(invitation), shape::object, rethrow());
}

// Report exports.

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerExportEmployeesReport(QString token, int month, int year,
                                                                          QString format)
{
    // Month precedes year in the parameters and both are int, so a swapped pair is not caught by
    // the compiler. March 2025 with the default format gives year=2025, month=3, format=json.
    return call(token,
                ApiRequest::get(u"/owner/reports/employees/export"_s)
                    .withQuery(u"year"_s, year)
                    .withQuery(u"month"_s, month)
                    .withQuery(u"format"_s, format),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerExportAttendanceReport(QString token, QString startDate,
                                                                           QString endDate,
                                                                           std::optional<qint64> classId,
                                                                           QString format,
                                                                           std::optional<QString> personType)
{
    // The dates are text and go out unparsed, so their format is the caller's responsibility.
    // Start, end and format are always sent; person type and class appear only when given.
    return call(token,
                ApiRequest::get(u"/owner/reports/attendance/export"_s)
                    .withQuery(u"start_date"_s, startDate)
                    .withQuery(u"end_date"_s, endDate)
                    .withQuery(u"format"_s, format)
                    .withOptionalQuery(u"person_type"_s, personType)
                    .withOptionalQuery(u"class_id"_s, classId),
                shape::object, parse());
}

// The optional status sits between month and year in the parameters. Unlike the other two exports,
// this one takes no format and sends none.
QCoro::Task<QJsonObject> OwnerPeopleEndpoints::ownerExportChildrenReport(QString token, std::optional<qint64> classId,
                                                                         int month, std::optional<QString> status,
                                                                         int year)
{
    return call(token,
                ApiRequest::get(u"/owner/reports/children/export"_s)
                    .withQuery(u"month"_s, month)
                    .withQuery(u"year"_s, year)
                    .withOptionalQuery(u"class_id"_s, classId)
                    .withOptionalQuery(u"status"_s, status),
                shape::object, parse());
}

} // namespace nuvela
