/*
 * Turns calls about children, classes and milestones into HTTP requests and hands each one to call
 * with the session token, shape::object for the reply and parse(). The methods are plain functions
 * rather than coroutines: each builds its whole request when called, then returns the task it gets
 * from call. The ids of the child, class or milestone addressed go into the path, other input into
 * a JSON body, a query or a multipart form. The methods here share no fields, so what one sends
 * does not depend on which ran before.
 */
#include "services/api/children_classes_endpoints.h"

#include "services/api/json_body.h"

#include <QJsonArray>

#include <chrono>

namespace nuvela {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The spreadsheet form: the file, the flexible flag, the preview size (for
// the preview only), the column mapping when it holds an entry.
MultipartForm childrenSheetForm(const QString &filePath, bool flexible, bool preview,
                                const std::optional<QJsonObject> &columnMapping)
{
    // A preview with a one-entry mapping gets four parts: file, flexible_import, max_preview and
    // column_mapping. An import with an empty mapping gets only the first two.
    MultipartForm form;
    form.addFile(u"file"_s, filePath, MultipartForm::baseName(filePath));
    form.addFlag(u"flexible_import"_s, flexible);
    if (preview)
        form.addText(u"max_preview"_s, u"10"_s);
    // The test for a value must come first, since reading an empty optional is undefined
    // behaviour. A missing mapping and an empty one give the same form, so the server can't tell
    // them apart.
    if (columnMapping && !columnMapping->isEmpty())
        form.addJson(u"column_mapping"_s, *columnMapping);
    return form;
}

} // namespace

// The path is built segment by segment: child 12 gives /owner/children/12/documents. The upload
// below posts to the same path, so the two must change together.
QCoro::Task<QJsonObject> ChildrenClassesEndpoints::ownerGetChildDocuments(QString token, qint64 childId)
{
    return call(token, ApiRequest::get(ApiPath(u"/owner/children") / childId / u"documents"), shape::object, parse());
}

QCoro::Task<QJsonObject> ChildrenClassesEndpoints::ownerUploadChildDocument(QString token, qint64 childId,
                                                                            QString filePath, QString documentType)
{
    // The path serves twice: as the file to attach and, cut to its last segment, as the name sent
    // with it. The form is moved into the request, so add every part before the return and don't
    // use it afterwards.
    MultipartForm form;
    form.addFile(u"file"_s, filePath, MultipartForm::lastSegmentName(filePath));
    form.addText(u"document_type"_s, documentType);
    return call(token, ApiRequest::post(ApiPath(u"/owner/children") / childId / u"documents").withForm(std::move(form)),
                shape::object, parse());
}

QCoro::Task<QJsonObject> ChildrenClassesEndpoints::ownerGetChildHealthDeclarations(QString token, qint64 childId)
{
    return call(token, ApiRequest::get(ApiPath(u"/owner/children") / childId / u"health-declarations"), shape::object,
                parse());
}

QCoro::Task<QJsonObject> ChildrenClassesEndpoints::ownerAddChildHealthDeclaration(QString token, qint64 childId,
                                                                                  QJsonObject declaration)
{
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/children") / childId / u"health-declarations").withBody(declaration),
                shape::object, parse());
}

QCoro::Task<QJsonObject> ChildrenClassesEndpoints::uploadChildPhoto(QString token, qint64 childId, QString photoPath)
{
    // The part is named "photo" here, where documents and spreadsheets use "file". No type goes
    // along with it.
    MultipartForm form;
    form.addFile(u"photo"_s, photoPath, MultipartForm::lastSegmentName(photoPath));
    return call(token, ApiRequest::post(ApiPath(u"/owner/children") / childId / u"photo").withForm(std::move(form)),
                shape::object, parse());
}

QCoro::Task<QJsonObject> ChildrenClassesEndpoints::ownerAddChild(QString token, QJsonObject child)
{
    return call(token, ApiRequest::post(u"/owner/children"_s).withBody(child), shape::object, parse());
}

// Shares its form with the preview below; passing false for the preview argument leaves
// max_preview out. The mapping comes before the file path in the parameters but is added to the
// form last.
QCoro::Task<QJsonObject> ChildrenClassesEndpoints::ownerImportChildrenExcel(QString token,
                                                                            std::optional<QJsonObject> columnMapping,
                                                                            QString filePath, bool flexible)
{
    return call(token,
                ApiRequest::post(u"/owner/children/import"_s)
                    .withForm(childrenSheetForm(filePath, flexible, false, columnMapping))
                    .withTimeout(300s)
                    .typed(),
                shape::object, parse());
}

QCoro::Task<QJsonObject>
ChildrenClassesEndpoints::ownerImportChildrenExcelPreview(QString token, std::optional<QJsonObject> columnMapping,
                                                          QString filePath, bool flexible)
{
    // The two flags passed to childrenSheetForm are both bool, flexible first and preview second,
    // so swapping them would still compile. It would send the wrong flexible_import, and
    // max_preview only for flexible imports. Keep the long timeout and typed() in step with the
    // import above.
    return call(token,
                ApiRequest::post(u"/owner/children/import/preview"_s)
                    .withForm(childrenSheetForm(filePath, flexible, true, columnMapping))
                    .withTimeout(300s)
                    .typed(),
                shape::object, parse());
}

QCoro::Task<QJsonObject> ChildrenClassesEndpoints::ownerAddClass(QString token, QJsonObject daycareClass)
{
    return call(token, ApiRequest::post(u"/owner/classes"_s).withBody(daycareClass), shape::object, parse());
}

QCoro::Task<QJsonObject> ChildrenClassesEndpoints::ownerUpdateClass(QString token, qint64 classId, QJsonObject changes)
{
    // The id travels only in the path; the changes go out as the caller gave them, with no id
    // added and no check that they hold anything.
    return call(token, ApiRequest::put(ApiPath(u"/owner/classes") / classId).withBody(changes), shape::object, parse());
}

QCoro::Task<QJsonObject> ChildrenClassesEndpoints::ownerGetClass(QString token, qint64 classId)
{
    return call(token, ApiRequest::get(ApiPath(u"/owner/classes") / classId), shape::object, parse());
}

QCoro::Task<QJsonObject> ChildrenClassesEndpoints::ownerAssignStaffToClassWithPercent(QString token, qint64 classId,
                                                                                      QList<QJsonObject> assignments)
{
    // With a single key there is no order to keep, so a plain QJsonObject is enough here, unlike
    // in the generator calls below.
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/classes") / classId / u"assign-staff")
                    .withBody(QJsonObject{{u"assignments"_s, jsonbody::objectArray(assignments)}}),
                shape::object, parse());
}

QCoro::Task<QJsonObject> ChildrenClassesEndpoints::ownerAssignChildrenToClass(QString token, qint64 classId,
                                                                              QList<qint64> childIds)
{
    // Ids go out as JSON numbers in list order, duplicates included: 4, 9, 4 becomes
    // {"child_ids":[4,9,4]}. An empty list still sends the request, with an empty array.
    QJsonArray ids;
    for (const qint64 id : childIds)
        ids.append(id);
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/classes") / classId / u"assign-children")
                    .withBody(QJsonObject{{u"child_ids"_s, ids}}),
                shape::object, parse());
}

QCoro::Task<QJsonObject> ChildrenClassesEndpoints::ownerClassGeneratorGenerate(QString token, QString daycareType,
                                                                               QList<QJsonObject> recommendations)
{
    return call(token,
                ApiRequest::post(u"/owner/classes/generator/generate"_s)
                    .withBody(jsonbody::ordered({{u"daycare_type"_s, daycareType},
                                                 {u"recommendations"_s, jsonbody::objectArray(recommendations)}})),
                shape::object, parse());
}

QCoro::Task<QJsonObject> ChildrenClassesEndpoints::ownerClassGeneratorAnalyze(QString token, bool allowMixed,
                                                                              QString calcMethod, QString daycareType,
                                                                              double roomSize)
{
    // QJsonObject keeps its keys sorted and would send allow_mixed, calc_method, daycare_type,
    // room_size. The ordered body keeps the sequence written here, which also differs from the
    // parameter order. The flag and the room size go in as a boolean and a number, not as text.
    return call(token,
                ApiRequest::post(u"/owner/classes/generator/analyze"_s)
                    .withBody(jsonbody::ordered({{u"daycare_type"_s, daycareType},
                                                 {u"allow_mixed"_s, allowMixed},
                                                 {u"room_size"_s, roomSize},
                                                 {u"calc_method"_s, calcMethod}})),
                shape::object, parse());
}

QCoro::Task<QJsonObject> ChildrenClassesEndpoints::getChildMilestones(QString token, qint64 childId,
                                                                      std::optional<QString> category)
{
    return call(token,
                ApiRequest::get(ApiPath(u"/milestones/child") / childId).withOptionalQuery(u"category"_s, category),
                shape::object, parse());
}

// Notes come before status in the parameters, though status comes first in the body. A QString
// converts to an optional one, so two plain strings passed the wrong way round would compile and
// be sent swapped.
QCoro::Task<QJsonObject> ChildrenClassesEndpoints::updateMilestone(QString token, qint64 childId, qint64 milestoneId,
                                                                   std::optional<QString> notes, QString status)
{
    // The status is always sent, while notes are added only when given, so the body can't be
    // const. Child 3 and milestone 8 give the path /milestones/child/3/8.
    OrderedJson body = jsonbody::ordered({{u"status"_s, status}});
    jsonbody::putIfGiven(body, u"notes"_s, notes);
    return call(token, ApiRequest::put(ApiPath(u"/milestones/child") / childId / milestoneId).withBody(body),
                shape::object, parse());
}

} // namespace nuvela
