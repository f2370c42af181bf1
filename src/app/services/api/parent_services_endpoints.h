#pragma once

#include "services/api/api_core.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nuvela {

// The contact and health details a parent edits for a child. Every text
// left absent is not sent; an empty text is sent empty. The allergy codes
// are always sent (an empty list when none is chosen).
struct ParentChildDetails {
    std::optional<QString> address;
    std::optional<QString> allergies; // the free allergies line
    QStringList allergyCodes; // codes from the allergy catalogue
    std::optional<QString> city;
    std::optional<QString> emergencyContact;
    std::optional<QString> emergencyPhone;
    std::optional<QString> healthIssues;
    std::optional<QString> parentEmail;
    std::optional<QString> parentPhone;
    std::optional<QString> specialNeeds;
};

// A person authorised to pick a child up, as the parent screens send it.
// `authorizationType` is "permanent", "temporary" or "one_time".
struct PickupPerson {
    QString authorizationType;
    QString idNumber;
    QString name;
    std::optional<QString> notes;
    QString phone;
    QString relationship;
    std::optional<QString> validFrom;
    std::optional<QString> validUntil;
};

// Parent self-service: profile and photo, a child's details and photo, the
// pickup people, absence reports and health declarations, medical
// clearance, the weekend-parent duties, the managers a parent may write
// to, the home tile and the home layout.
class ParentServicesEndpoints : public virtual ApiCore {
public:
    QCoro::Task<QJsonObject> getParentProfile(QString token);
    // The reply's `phone_changed` asks for a new sign-in. A new phone is
    // refused (409 `phone_verification_required`) until it comes with
    // `phoneCode`, the code the backend sent to that number.
    QCoro::Task<QJsonObject> updateParentProfile(QString token, QString email, QString firstName, QString lastName,
                                                 std::optional<QString> phone = std::nullopt,
                                                 std::optional<QString> phoneCode = std::nullopt);
    QCoro::Task<QJsonObject> uploadParentProfilePhoto(QString token, QString filePath);
    QCoro::Task<QJsonObject> updateParentChildProfile(QString token, qint64 childId, ParentChildDetails details);
    QCoro::Task<QJsonObject> uploadParentChildPhoto(QString token, qint64 childId, QString filePath);

    // The list under the first of `authorizations`, `pickups`, `data`,
    // `items` that is present, or a bare list; anything else gives none.
    QCoro::Task<QList<QJsonObject>> getPickupAuthorizations(QString token, qint64 childId);
    // Adding sends the optional texts only when not empty; updating sends
    // all eight keys (absent ones as null). A reply that is not an object
    // gives {"success": true}.
    QCoro::Task<QJsonObject> addPickupAuthorization(QString token, qint64 childId, PickupPerson person);
    QCoro::Task<QJsonObject> updatePickupAuthorization(QString token, qint64 childId, qint64 authorizationId,
                                                       PickupPerson person);
    QCoro::Task<> removePickupAuthorization(QString token, qint64 childId, qint64 authorizationId);

    // `reason` is "sick", "vacation", "doctor", "family" or "other".
    QCoro::Task<QJsonObject> parentReportAbsence(QString token, qint64 childId, QString reason, QString date,
                                                 std::optional<QString> endDate = std::nullopt,
                                                 std::optional<QString> reasonText = std::nullopt);
    // The declaration's own entries follow `child_id` (and replace it when
    // they hold one).
    QCoro::Task<> submitHealthDeclaration(QString token, qint64 childId, QJsonObject declaration);

    // The three below pass failures other than transport failures on
    // unchanged.
    QCoro::Task<QList<QJsonObject>> illnessMatrixLookup(QString token, QString text);
    QCoro::Task<QJsonObject> getMedicalClearanceStatus(QString token, qint64 childId);
    QCoro::Task<QJsonObject> parentUploadMedicalClearanceFile(QString token, qint64 childId, QString filePath,
                                                              std::optional<QString> notes = std::nullopt);

    QCoro::Task<QJsonObject> parentGetShabbatSchedule(QString token);
    QCoro::Task<QList<QJsonObject>> getParentMessagingManagers(QString token);
    QCoro::Task<QJsonObject> parentWidgetSnapshot(QString token);
    QCoro::Task<QJsonObject> parentGetUiLayout(QString token);

private:
    QCoro::Task<QJsonObject> uploadPhoto(QString token, QString path, QString filePath);
};

} // namespace nuvela
