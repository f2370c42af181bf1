#pragma once

// The client of the backend's biometric operations: the daycare's
// biometric flags, the owner's list of failed verification attempts, the
// tokens that allow a face enrolment (the manager's PIN, or a code sent to
// the manager), the face template with its signed consent, and the staff
// member's own device registration. It only enrols and configures; no
// clock-in path calls it.
//
// One instance with a backend client of its own, kept for the whole run.
// Every operation hands the caller's token to that client and sends its
// request through the client's request layer directly: the client's frame
// applies (address, headers, time limits, retries), its error mapping does
// not. Any failure of the request layer (no connection, a time-out after
// the retries, a status outside 200 to 299, a refused token included)
// becomes the operation's fallback result. The client has no token
// refresh, and forgets its token when the session ends.

#include "models/biometric_settings.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace nuvela {

class ApiService;

class BiometricService {
public:
    static BiometricService &instance();
    // Clears the token of the instance's client, when there is one yet.
    static void forgetToken();

    ~BiometricService();

    // GET /app/employees/{id}/biometric/status: the reply when it is an
    // object; none on failure.
    QCoro::Task<std::optional<QJsonObject>> getMyStatus(QString token, qint64 staffId);
    // POST …/fingerprint/enroll with "device_kind" and the optional "display_name".
    QCoro::Task<bool> enrollFingerprint(QString token, qint64 staffId,
                                        std::optional<QString> displayName = std::nullopt);
    // POST …/fingerprint/unenroll without a body.
    QCoro::Task<bool> unenrollFingerprint(QString token, qint64 staffId);
    // GET /owner/biometric/attempts (limit 100): the objects of "attempts".
    // A list holding anything else throws ReplyShapeError; a failed request
    // gives an empty list.
    QCoro::Task<QList<QJsonObject>> getOwnerAttempts(QString token);
    // The enrolment token for the manager's PIN; none on failure.
    QCoro::Task<std::optional<QString>> enrollRequest(QString token, qint64 staffId, QString managerPin);
    // Sends the manager a code; the change token, none on failure.
    QCoro::Task<std::optional<QString>> changeRequest(QString token, qint64 staffId);
    // The enrolment token for the change token and the code; none on failure.
    QCoro::Task<std::optional<QString>> changeVerify(QString token, qint64 staffId, QString changeToken, QString otp);
    // Uploads the face template (through encodeEmbedding, which may throw
    // before anything is sent) with the consent signature.
    QCoro::Task<bool> enrollFace(QString token, qint64 staffId, QString consentSignatureBase64,
                                 QList<double> descriptor, QString enrollToken);
    // The daycare's flags; the defaults when the reply has none or on failure.
    QCoro::Task<BiometricSettings> getSettings(QString token);
    // The same, but none when the request failed, so that a screen can tell
    // the stored flags from the stand-in defaults.
    QCoro::Task<std::optional<BiometricSettings>> loadSettings(QString token);
    // POST /owner/biometric/settings with all five flags.
    QCoro::Task<bool> updateSettings(QString token, BiometricSettings settings);

    // The wire form of a face descriptor: 128 little-endian 32-bit floats in
    // base64. Any other length throws std::invalid_argument with
    // "Embedding must be exactly 128 floats (got N)".
    static QString encodeEmbedding(const QList<double> &descriptor);
    static constexpr int kEmbeddingLength = 128;

    // The service's own client (tests read its token).
    ApiService &client() { return *m_client; }

private:
    BiometricService();

    std::unique_ptr<ApiService> m_client;
};

} // namespace nuvela
