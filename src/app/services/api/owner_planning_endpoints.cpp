/*
 * Turns each planning action of the owner into one HTTP request and hands it to `call` with the
 * token, a function that shapes the reply and a policy for failures. The schedule calls pass
 * `rethrow()`, the annual plan and class calls `parse()`. The methods share no state here and none
 * calls another. None is a coroutine itself: the path, query and body are built at once, when the
 * method is called, and the task returned is the one `call` made.
 */
#include "services/api/owner_planning_endpoints.h"

#include "services/api/json_body.h"

#include <chrono>

namespace nuvela {

using namespace Qt::Literals::StringLiterals;

namespace {

// The server builds or copies a whole week; it needs longer than the usual
// limit to send and to receive.
constexpr std::chrono::seconds kGenerateTimeout{120};
constexpr std::chrono::seconds kCopyTimeout{60};

} // namespace

// Weekly staff schedule.

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerGetSchedule(QString token, QString weekStart)
{
    // The week goes into the query without a test for emptiness; only the copy request below
    // treats an empty week as absent.
    return call(token, ApiRequest::get(u"/owner/schedule"_s).withQuery(u"week_start"_s, weekStart), shape::object,
                rethrow());
}

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerSaveSchedule(QString token, QJsonArray schedule,
                                                                   QString weekStart)
{
    // The pairs are listed with `week_start` first. A plain QJsonObject keeps its keys sorted and
    // would put `schedule` before it.
    return call(token,
                ApiRequest::post(u"/owner/schedule"_s)
                    .withBody(jsonbody::ordered({{u"week_start"_s, weekStart}, {u"schedule"_s, schedule}})),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerGenerateSchedule(QString token, QJsonObject preferences,
                                                                       QString weekStart)
{
    // The longer limit is set on this request alone, so the other schedule calls keep the usual
    // one. `preferences` stays nested under its own key and cannot collide with `week_start`.
    return call(token,
                ApiRequest::post(u"/owner/schedule/generate"_s)
                    .withBody(jsonbody::ordered({{u"week_start"_s, weekStart}, {u"preferences"_s, preferences}}))
                    .withTimeout(kGenerateTimeout),
                shape::object, rethrow());
}

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerCopyScheduleFromWeek(QString token, QString sourceWeekStart,
                                                                           QString targetWeekStart)
{
    // The target week is always sent. With an empty source and the target "2025-03-09" the body is
    // just {"target_week_start": "2025-03-09"}; the source key is left out, not sent as an empty
    // text.
    QJsonObject body{{u"target_week_start"_s, targetWeekStart}};
    if (!sourceWeekStart.isEmpty())
        body.insert(u"source_week_start"_s, sourceWeekStart);
    return call(token, ApiRequest::post(u"/owner/schedule/copy-from-week"_s).withBody(body).withTimeout(kCopyTimeout),
                shape::object, rethrow());
}

// Daily schedule entries.

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerSaveScheduleEntry(QString token, QJsonObject entry)
{
    // The entry is the whole body, with nothing checked or added here, so its keys are up to the
    // caller.
    return call(token, ApiRequest::post(u"/owner/schedule/entries"_s).withBody(entry).typed(), shape::objectOrEmpty,
                rethrow());
}

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerDeleteScheduleEntry(QString token, qint64 entryId)
{
    // The id becomes the last path segment: entry 42 is deleted at /owner/schedule/entries/42.
    return call(token, ApiRequest::del(ApiPath(u"/owner/schedule/entries") / entryId).typed(), shape::objectOrEmpty,
                rethrow());
}

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerSetScheduleEntryParent(QString token, qint64 entryId,
                                                                             qint64 parentId)
{
    // `parent_id` is sent whatever its value, 0 included, unlike the `class_id` of
    // ownerApplyScheduleTemplate, which is dropped unless positive.
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/schedule/entries") / entryId / u"parent")
                    .withBody(QJsonObject{{u"parent_id"_s, parentId}})
                    .typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerReorderScheduleEntries(QString token, QList<qint64> entryIds)
{
    QJsonArray ids;
    // The position in the array carries the new order, so the ids are copied one by one as they
    // come: 7, 3, 5 gives {"ids": [7, 3, 5]}. Duplicates are kept and an empty list sends an empty
    // array.
    for (qint64 id : entryIds)
        ids.append(id);
    return call(token,
                ApiRequest::post(u"/owner/schedule/entries/reorder"_s).withBody(QJsonObject{{u"ids"_s, ids}}).typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerApplyScheduleTemplate(QString token, qint64 templateId,
                                                                            std::optional<qint64> classId)
{
    QJsonObject body{{u"template_id"_s, templateId}};
    // The presence test must come first, since an empty optional may not be dereferenced. No
    // class, 0 and -1 all leave the key out; class 5 is sent as "class_id": 5.
    if (classId && *classId > 0)
        body.insert(u"class_id"_s, *classId);
    return call(token, ApiRequest::post(u"/owner/schedule/templates/apply"_s).withBody(body).typed(),
                shape::objectOrEmpty, rethrow());
}

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerScheduleExtractFromFile(QString token, QString filePath)
{
    MultipartForm form;
    form.addFile(u"file"_s, filePath, MultipartForm::baseName(filePath));
    // The form is moved into the request and must not be used after this line.
    return call(token, ApiRequest::post(u"/owner/schedule/extract-from-file"_s).withForm(std::move(form)).typed(),
                shape::objectOrEmpty, rethrow());
}

// Annual work plan.

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerListAnnualWorkPlans(QString token)
{
    // From here to the end the calls pass `parse()` instead of `rethrow()`; a new call should take
    // the policy of its group, or its callers will meet failures in another form than its
    // neighbours give.
    return call(token, ApiRequest::get(u"/owner/annual-work-plan"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerGetAnnualWorkPlan(QString token, qint64 planId)
{
    return call(token, ApiRequest::get(ApiPath(u"/owner/annual-work-plan") / planId), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerCreateAnnualWorkPlan(QString token, QJsonObject plan)
{
    return call(token, ApiRequest::post(u"/owner/annual-work-plan"_s).withBody(plan), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerPutAnnualWorkPlan(QString token, qint64 planId, QJsonObject plan)
{
    return call(token, ApiRequest::put(ApiPath(u"/owner/annual-work-plan") / planId).withBody(plan), shape::object,
                parse());
}

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerDeleteAnnualWorkPlan(QString token, qint64 planId)
{
    return call(token, ApiRequest::del(ApiPath(u"/owner/annual-work-plan") / planId), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerGetAnnualWorkPlanTemplates(QString token)
{
    // "templates" stands where ownerGetAnnualWorkPlan puts the plan id; ids are numbers, so the
    // two addresses cannot clash.
    return call(token, ApiRequest::get(u"/owner/annual-work-plan/templates"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerImportAnnualWorkPlan(QString token, qint64 planId,
                                                                           QJsonObject rows)
{
    // `rows` is itself the whole body and is not wrapped under a key, so the caller supplies the
    // outer object.
    return call(token, ApiRequest::post(ApiPath(u"/owner/annual-work-plan") / planId / u"import").withBody(rows),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerImportAnnualWorkPlanDocx(QString token, qint64 planId,
                                                                               QString docxBase64)
{
    // The document travels as text inside JSON, not as a form file. Nothing is encoded here: the
    // caller must pass text that is Base64 already.
    return call(token,
                ApiRequest::post(ApiPath(u"/owner/annual-work-plan") / planId / u"import-docx")
                    .withBody(QJsonObject{{u"docx_base64"_s, docxBase64}}),
                shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerExportAnnualWorkPlan(QString token, qint64 planId, QString format)
{
    // The format only goes into the query; whichever is asked for, the reply is still read as a
    // JSON object, not as the raw bytes of a file.
    return call(
        token, ApiRequest::get(ApiPath(u"/owner/annual-work-plan") / planId / u"export").withQuery(u"format"_s, format),
        shape::object, parse());
}

// Classes.

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerGetClasses(QString token)
{
    return call(token, ApiRequest::get(u"/owner/classes"_s), shape::object, parse());
}

QCoro::Task<QJsonObject> OwnerPlanningEndpoints::ownerDeleteClass(QString token, qint64 classId)
{
    return call(token, ApiRequest::del(ApiPath(u"/owner/classes") / classId), shape::object, parse());
}

} // namespace nuvela
