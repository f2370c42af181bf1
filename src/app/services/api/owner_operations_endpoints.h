#pragma once

#include "services/api/api_core.h"
#include "utils/ordered_json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

// The owner's running of the daycare: settings, the Gmail connection,
// notification history and broadcast, the bell sound, the home layout
// reset, pending attendance marks, kiosk tablets, channel preferences, the
// morning board and smart alerts, a user's own help requests, and the
// connection warm-up before sign-in.
//
// Every method takes the session token first (preWarmConnection excepted).
class OwnerOperationsEndpoints : public virtual ApiCore {
public:
    QCoro::Task<QJsonObject> ownerUpdateSettings(QString token, QJsonObject settings);
    // The same with the keys sent in the order given.
    QCoro::Task<QJsonObject> ownerUpdateSettings(QString token, OrderedJson settings);

    // Gmail. The sign-in address `auth_url` is kept only when it is https.
    QCoro::Task<QJsonObject> ownerGetGmailStatus(QString token);
    QCoro::Task<QJsonObject> ownerGetGmailAuthUrl(QString token);
    QCoro::Task<QJsonObject> ownerGmailExchangeAppCode(QString token, QString serverAuthCode);

    // Notifications.
    QCoro::Task<QJsonObject> ownerGetNotificationsHistory(QString token);
    QCoro::Task<QJsonObject> ownerSendNotification(QString token, QJsonObject notification);

    // The bell sound; an absent name or address is sent as null.
    QCoro::Task<QJsonObject> getOwnerBellSound(QString token);
    QCoro::Task<QJsonObject> updateOwnerBellSound(QString token, std::optional<QString> name,
                                                  std::optional<QString> url);
    // The printing page of the door QR codes, as the backend's site serves
    // it (HTML), asked for with the session token in its query as the site
    // expects; the address is never logged (the client logs no query).
    QCoro::Task<QByteArray> getOwnerQrCodesPrintPage(QString token, std::optional<qint64> daycareId, qint64 nowMs);

    QCoro::Task<QJsonObject> ownerPostUiLayoutReset(QString token, QJsonObject request);

    // Attendance marks waiting for approval.
    QCoro::Task<QJsonObject> ownerApprovePendingAttendance(QString token, qint64 attendanceId,
                                                           std::optional<QString> note = std::nullopt);
    QCoro::Task<QJsonObject> ownerRejectPendingAttendance(QString token, qint64 attendanceId, QString note);

    // Kiosk tablets. A class is sent only for the type "class", and a
    // tablet never gets the settings (`can_access_settings` is false).
    QCoro::Task<QList<QJsonObject>> ownerListTablets(QString token);
    QCoro::Task<QJsonObject> ownerCreateTablet(QString token, std::optional<QString> deviceName,
                                               std::optional<qint64> classId, QString tabletType,
                                               QJsonObject permissions = defaultTabletPermissions());
    QCoro::Task<QJsonObject> ownerUpdateTablet(QString token, qint64 tabletId, QString tabletType,
                                               std::optional<qint64> classId = std::nullopt,
                                               std::optional<QString> deviceName = std::nullopt);
    QCoro::Task<> ownerDeleteTablet(QString token, qint64 tabletId);
    // Marks children and staff, no settings.
    static QJsonObject defaultTabletPermissions();

    QCoro::Task<QJsonObject> ownerGetChannelPreferences(QString token);

    // The owner home.
    QCoro::Task<QJsonObject> ownerGetMorningBoard(QString token);
    QCoro::Task<QJsonObject> ownerGetSmartAlerts(QString token);
    QCoro::Task<QJsonObject> ownerDismissSmartAlert(QString token, QString alertId);

    // The signed-in user's help requests.
    QCoro::Task<QJsonObject> listMySupportHelpRequests(QString token);
    QCoro::Task<QJsonObject> cancelMySupportHelpRequest(QString token, qint64 requestId);
    QCoro::Task<QJsonObject> createSupportHelpRequest(QString token, std::optional<QString> message = std::nullopt);

    // Opens a connection to the backend; never fails and waits at most 10
    // seconds, retries included.
    QCoro::Task<> preWarmConnection();
};

} // namespace nuvela
