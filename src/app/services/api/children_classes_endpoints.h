#pragma once

#include "services/api/api_core.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

// The owner's children and classes: a child's documents, health
// declarations and photo, adding children, the spreadsheet import and its
// preview, classes with their staff and children, the class generator and a
// child's developmental milestones.
//
// Every method takes the session token first; every failure other than the
// transport's is the parse failure.
class ChildrenClassesEndpoints : public virtual ApiCore {
public:
    QCoro::Task<QJsonObject> ownerGetChildDocuments(QString token, qint64 childId);
    QCoro::Task<QJsonObject> ownerUploadChildDocument(QString token, qint64 childId, QString filePath,
                                                      QString documentType);
    QCoro::Task<QJsonObject> ownerGetChildHealthDeclarations(QString token, qint64 childId);
    QCoro::Task<QJsonObject> ownerAddChildHealthDeclaration(QString token, qint64 childId, QJsonObject declaration);
    QCoro::Task<QJsonObject> uploadChildPhoto(QString token, qint64 childId, QString photoPath);
    QCoro::Task<QJsonObject> ownerAddChild(QString token, QJsonObject child);

    // The spreadsheet import and its preview (up to 300 seconds to send and
    // to receive). The mapping is sent only when it holds an entry.
    QCoro::Task<QJsonObject> ownerImportChildrenExcel(QString token, std::optional<QJsonObject> columnMapping,
                                                      QString filePath, bool flexible);
    QCoro::Task<QJsonObject> ownerImportChildrenExcelPreview(QString token, std::optional<QJsonObject> columnMapping,
                                                             QString filePath, bool flexible);

    // Classes.
    QCoro::Task<QJsonObject> ownerAddClass(QString token, QJsonObject daycareClass);
    QCoro::Task<QJsonObject> ownerUpdateClass(QString token, qint64 classId, QJsonObject changes);
    QCoro::Task<QJsonObject> ownerGetClass(QString token, qint64 classId);
    QCoro::Task<QJsonObject> ownerAssignStaffToClassWithPercent(QString token, qint64 classId,
                                                                QList<QJsonObject> assignments);
    QCoro::Task<QJsonObject> ownerAssignChildrenToClass(QString token, qint64 classId, QList<qint64> childIds);
    QCoro::Task<QJsonObject> ownerClassGeneratorGenerate(QString token, QString daycareType,
                                                         QList<QJsonObject> recommendations);
    QCoro::Task<QJsonObject> ownerClassGeneratorAnalyze(QString token, bool allowMixed, QString calcMethod,
                                                        QString daycareType, double roomSize);

    // Developmental milestones.
    QCoro::Task<QJsonObject> getChildMilestones(QString token, qint64 childId,
                                                std::optional<QString> category = std::nullopt);
    QCoro::Task<QJsonObject> updateMilestone(QString token, qint64 childId, qint64 milestoneId,
                                             std::optional<QString> notes, QString status);
};

} // namespace nuvela
