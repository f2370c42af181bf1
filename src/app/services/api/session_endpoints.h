#pragma once

#include "services/api/api_core.h"

#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace nuvela {

// Sign-in, session, consent, account, device and small single-call operations.
class SessionEndpoints : public virtual ApiCore {
public:
    // ---- Sign-in and session ----

    // POST /auth/request-otp (no token). `channel` and `channels` go out only
    // when given and not empty. A refusal whose body is a JSON object raises
    // OtpRequestException (no local log entry).
    QCoro::Task<QJsonObject> requestOtp(QString phone, QString userType, std::optional<QString> channel = std::nullopt,
                                        std::optional<QStringList> channels = std::nullopt);
    // POST /auth/verify-otp (no token). Only the digits of `code` are sent;
    // `push_token` only when given.
    QCoro::Task<QJsonObject> verifyOtp(QString code, QString phone, std::optional<QString> pushToken, QString userType);
    // POST /auth/refresh (no token: the held token still goes out).
    QCoro::Task<QJsonObject> refreshToken(QString refreshToken);
    // POST /auth/logout; clears the held token once the backend confirmed.
    QCoro::Task<> logout(QString token);
    QCoro::Task<QJsonObject> recoveryRequest(QString phone, QString userType);
    QCoro::Task<QJsonObject> recoveryVerify(QString emailCode, QString phone, QString userType);
    // GET /auth/parent-daycares; never raises: none on any failure.
    QCoro::Task<std::optional<QJsonObject>> getParentDaycares(QString token);
    // GET /app/session-refresh; no body reads as {}.
    QCoro::Task<QJsonObject> appSessionRefresh(QString token);
    QCoro::Task<QJsonObject> getDaycareInfo(QString token);
    QCoro::Task<QJsonObject> getTabletInfo(QString token);

    // ---- Consent, account and feedback ----

    QCoro::Task<QJsonObject> recordConsent(QString token, QString policyVersion, QString purpose);
    QCoro::Task<QJsonObject> accountDeletionStatus(QString token);
    QCoro::Task<QJsonObject> accountDeletionInfo(QString token);
    QCoro::Task<QJsonObject> accountDeletionRequest(QString token);
    // `reason` goes out only when not empty.
    QCoro::Task<QJsonObject> accountDeletionConfirm(QString token, QString otp, QString reason);
    QCoro::Task<QJsonObject> accountDeletionCancel(QString token, qint64 requestId);
    // `feedback` (trimmed) goes out only when not empty; the reply is ignored.
    QCoro::Task<> submitAppRating(QString token, QString feedback, int rating);

    // ---- Devices, push and small operations ----

    QCoro::Task<> registerPushToken(QString token, QString pushToken);
    QCoro::Task<> updatePushPreferences(QString token, QJsonObject preferences);
    QCoro::Task<> setPushSoundPref(QString token, QString soundName);
    QCoro::Task<QJsonObject> getWidgetPreferences(QString token);
    QCoro::Task<QJsonObject> setWidgetPreferences(QString token, QJsonObject surfaces);
    QCoro::Task<QJsonObject> registerLiveActivityToken(QString token, QString activityId, QString eventType,
                                                       QString pushToken);
    QCoro::Task<QJsonObject> triggerPanic(QString token);
    // Never raises; every failure is ignored silently.
    QCoro::Task<> reportClientDiagnostic(QString token, QString context, QString errorCode, QString message);
    QCoro::Task<QJsonObject> getPendingInvitations(QString token);
    QCoro::Task<QJsonObject> respondToInvitation(QString token, qint64 invitationId, QString resolution);
};

} // namespace nuvela
