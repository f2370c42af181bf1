#pragma once

#include "services/api/api_core.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela {

// The owner's daily operations: missing-item reports with their templates,
// recurring requests and photos; the weekend-parent rota; suppliers with
// their contacts, documents and budgets; the work log and the incident
// reports built on it; the work journal; the emergency broadcast, incident
// log and dossier.
//
// Every method takes the session token first. Unless said otherwise the
// decoded reply must be a JSON object and is returned; any other reply is the
// parse failure. "Lenient" methods take a reply without a body for an empty
// object and pass failures other than the transport's on unchanged.
class OwnerDailyEndpoints : public virtual ApiCore {
public:
    // Missing items.
    // Always the open reports, at most 100 of them.
    QCoro::Task<QJsonObject> ownerMissingItemsList(QString token);
    QCoro::Task<QJsonObject> ownerMissingItemsCreate(QString token, std::optional<qint64> childId,
                                                     std::optional<qint64> classId, QList<QJsonObject> items,
                                                     std::optional<QString> notes,
                                                     std::optional<QStringList> channels = std::nullopt);
    // Closes the report; that is the only change it makes.
    QCoro::Task<QJsonObject> ownerMissingItemsUpdate(QString token, qint64 reportId);
    QCoro::Task<QJsonObject> ownerMissingItemsDelete(QString token, qint64 reportId);
    // The image goes as the file field `photo`, named by the path's base name.
    QCoro::Task<QJsonObject> ownerMissingItemsUploadPhoto(QString token, qint64 reportId, QString imagePath);
    QCoro::Task<QJsonObject> ownerMissingItemsTemplatesList(QString token);
    QCoro::Task<QJsonObject> ownerMissingItemsTemplatesDelete(QString token, qint64 templateId);
    QCoro::Task<QJsonObject> ownerMissingItemsRecurringList(QString token);
    QCoro::Task<QJsonObject> ownerMissingItemsRecurringCreate(QString token, std::optional<qint64> childId,
                                                              std::optional<qint64> classId,
                                                              std::optional<int> dayOfWeek, QList<QJsonObject> items,
                                                              std::optional<QString> notes, QString scheduleTime);
    QCoro::Task<QJsonObject> ownerMissingItemsRecurringDelete(QString token, qint64 recurringId);

    // Weekend-parent rota.
    QCoro::Task<QJsonObject> ownerGetShabbatSettings(QString token);
    QCoro::Task<QJsonObject> ownerUpdateShabbatSettings(QString token, QJsonObject settings);
    QCoro::Task<QJsonObject> ownerGetShabbatRotation(QString token, qint64 classId);
    QCoro::Task<QJsonObject> ownerInitShabbatRotation(QString token, qint64 classId);
    QCoro::Task<QJsonObject> ownerGetShabbatSchedule(QString token, std::optional<qint64> classId, int month, int year);
    QCoro::Task<QJsonObject> ownerGenerateShabbatSchedule(QString token, qint64 classId, int weeksAhead);
    QCoro::Task<QJsonObject> ownerGenerateShabbatCertificate(QString token, qint64 scheduleId, QString gender);
    QCoro::Task<QJsonObject> ownerSwapShabbatChild(QString token, qint64 scheduleId, QString gender);
    QCoro::Task<QJsonObject> ownerCompleteShabbatCeremony(QString token, qint64 scheduleId);

    // Suppliers (all lenient).
    QCoro::Task<QJsonObject> getSupplier(QString token, qint64 supplierId);
    // Saves a new or an existing supplier.
    QCoro::Task<QJsonObject> saveSupplier(QString token, QJsonObject supplier);
    QCoro::Task<QJsonObject> deleteSupplier(QString token, qint64 supplierId);
    QCoro::Task<QJsonObject> saveSupplierContact(QString token, qint64 supplierId, QJsonObject contact);
    QCoro::Task<QJsonObject> deleteSupplierContact(QString token, qint64 supplierId, qint64 contactId);
    // `expires_on` and the file field `file` are sent only when given and
    // not empty.
    QCoro::Task<QJsonObject> uploadSupplierDocument(QString token, qint64 supplierId, QString docType,
                                                    std::optional<QString> expiresOn = std::nullopt,
                                                    std::optional<QString> filePath = std::nullopt);
    QCoro::Task<QJsonObject> deleteSupplierDocument(QString token, qint64 supplierId, qint64 documentId);
    QCoro::Task<QJsonObject> saveSupplierBudget(QString token, qint64 supplierId, qint64 classId,
                                                std::optional<double> monthlyBudget = std::nullopt,
                                                std::optional<QString> notes = std::nullopt);
    QCoro::Task<QJsonObject> deleteSupplierBudget(QString token, qint64 supplierId, qint64 budgetId);

    // Work log and incident reports.
    QCoro::Task<QJsonObject> ownerGetWorkLog(QString token, QString startDate, QString endDate,
                                             std::optional<qint64> employeeId = std::nullopt);
    QCoro::Task<QJsonObject> ownerAddWorkLog(QString token, QJsonObject entry);
    // The health, incident, safety and other entries of the last 730 days up
    // to today, newest first. Failures reach the caller unchanged.
    QCoro::Task<QList<QJsonObject>> getIncidentReports(QString token);
    // Adds an incident to the work log and answers the new entry's id, or
    // none when the reply names no readable id: a reply that went through
    // means the entry is stored, so the caller must not send it again.
    // `time` is sent only when not empty, `child_id` only when above 0 and
    // `notify` only when not empty. Failures reach the caller unchanged.
    QCoro::Task<std::optional<qint64>> submitOwnerIncidentWorkLog(QString token, qint64 employeeId, QString date,
                                                                  QString time, QString entryType, QString title,
                                                                  QString content, QString severity,
                                                                  std::optional<qint64> childId = std::nullopt,
                                                                  std::optional<QJsonObject> notify = std::nullopt);

    // Work journal (lenient). An entry type of "all" sends no filter.
    QCoro::Task<QJsonObject> ownerListWorkJournal(QString token, std::optional<qint64> employeeId,
                                                  std::optional<QString> entryType, int month, int year);

    // Emergency.
    // Lenient; without a location the body is an empty object.
    QCoro::Task<QJsonObject> sendEmergencyBroadcast(QString token, std::optional<QString> location = std::nullopt);
    // Lenient.
    QCoro::Task<QJsonObject> logEmergencyIncident(QString token, QString description, QString severity, QString type,
                                                  std::optional<double> lat = std::nullopt,
                                                  std::optional<double> lng = std::nullopt,
                                                  std::optional<QString> locationUrl = std::nullopt);
    // Answers the `pdf_url` of the generated dossier, not the document.
    QCoro::Task<QJsonObject> ownerGetEmergencyDossierPdf(QString token);
};

} // namespace nuvela
