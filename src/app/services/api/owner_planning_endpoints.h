#pragma once

#include "services/api/api_core.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

// The owner's planning: the weekly staff schedule, the entries of the daily
// schedule, the annual work plan and the classes.
//
// Every method takes the session token first and returns the decoded reply,
// which must be a JSON object.
class OwnerPlanningEndpoints : public virtual ApiCore {
public:
    // Weekly staff schedule; failures other than the transport's pass on
    // unchanged. Generation waits up to 120 s and the copy up to 60 s to send
    // and to receive (connecting stays at the usual limit).
    QCoro::Task<QJsonObject> ownerGetSchedule(QString token, QString weekStart);
    QCoro::Task<QJsonObject> ownerSaveSchedule(QString token, QJsonArray schedule, QString weekStart);
    QCoro::Task<QJsonObject> ownerGenerateSchedule(QString token, QJsonObject preferences, QString weekStart);
    // `source_week_start` is sent only when the source is not empty.
    QCoro::Task<QJsonObject> ownerCopyScheduleFromWeek(QString token, QString sourceWeekStart, QString targetWeekStart);

    // Daily schedule entries. Lenient: a reply without a body gives an
    // empty object; failures other than the transport's pass on unchanged.
    QCoro::Task<QJsonObject> ownerSaveScheduleEntry(QString token, QJsonObject entry);
    QCoro::Task<QJsonObject> ownerDeleteScheduleEntry(QString token, qint64 entryId);
    QCoro::Task<QJsonObject> ownerSetScheduleEntryParent(QString token, qint64 entryId, qint64 parentId);
    QCoro::Task<QJsonObject> ownerReorderScheduleEntries(QString token, QList<qint64> entryIds);
    // `class_id` is sent only when given and greater than 0.
    QCoro::Task<QJsonObject> ownerApplyScheduleTemplate(QString token, qint64 templateId,
                                                        std::optional<qint64> classId = std::nullopt);
    // The file goes as the file field `file`, named by the path's base name.
    QCoro::Task<QJsonObject> ownerScheduleExtractFromFile(QString token, QString filePath);

    // Annual work plan.
    QCoro::Task<QJsonObject> ownerListAnnualWorkPlans(QString token);
    QCoro::Task<QJsonObject> ownerGetAnnualWorkPlan(QString token, qint64 planId);
    QCoro::Task<QJsonObject> ownerCreateAnnualWorkPlan(QString token, QJsonObject plan);
    QCoro::Task<QJsonObject> ownerPutAnnualWorkPlan(QString token, qint64 planId, QJsonObject plan);
    QCoro::Task<QJsonObject> ownerDeleteAnnualWorkPlan(QString token, qint64 planId);
    QCoro::Task<QJsonObject> ownerGetAnnualWorkPlanTemplates(QString token);
    QCoro::Task<QJsonObject> ownerImportAnnualWorkPlan(QString token, qint64 planId, QJsonObject rows);
    QCoro::Task<QJsonObject> ownerImportAnnualWorkPlanDocx(QString token, qint64 planId, QString docxBase64);
    QCoro::Task<QJsonObject> ownerExportAnnualWorkPlan(QString token, qint64 planId, QString format);

    // Classes.
    QCoro::Task<QJsonObject> ownerGetClasses(QString token);
    QCoro::Task<QJsonObject> ownerDeleteClass(QString token, qint64 classId);
};

} // namespace nuvela
