/*
 * Carries out the biometric operations against the backend: status, fingerprint and face
 * enrolment, the owner's attempt list and the settings. Every request goes through exchange(),
 * which sets the token and turns a transport failure into no reply; small readers then reduce the
 * reply to a yes or no, a token or an object. Face enrolment takes steps in order: enrollRequest,
 * or changeRequest followed by changeVerify, yields the enrol token that enrollFace sends. The
 * single service object and its client live until the process ends.
 */
#include "services/attendance/biometric_service.h"

#include "services/api_service.h"
#include <QLoggingCategory>

#include <QJsonArray>
#include <QtEndian>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

Q_LOGGING_CATEGORY(lcBiometric, "nuvela.biometric")

std::unique_ptr<BiometricService> &holder()
{
    // Held by pointer so that forgetToken can see whether a service exists without creating one.
    static std::unique_ptr<BiometricService> service;
    return service;
}

// One exchange through the client's request layer; none when it failed there.
QCoro::Task<std::optional<ApiReply>> exchange(ApiService &client, QString token, ApiRequest request)
{
    // Set anew for each exchange, since all operations share one client and each brings its own
    // token.
    client.setAuthToken(token);
    try {
        co_return co_await client.send(std::move(request));
    } catch (const TransportFailure &failure) {
        // Only transport failures end here as no reply; any other exception goes on to the caller
        // that awaits the operation.
        qCDebug(lcBiometric).noquote() << u"Biometric request failed: "_s + failure.toString();
    }
    co_return std::nullopt;
}

bool succeeded(const std::optional<ApiReply> &reply)
{
    if (!reply || !reply->body.isObject())
        return false;
    const QJsonValue success = reply->body.toObject().value(u"success"_s);
    // Strict on purpose of the type: a missing "success", a 1 or the text "true" all count as
    // failure.
    return success.isBool() && success.toBool();
}

// A token of the reply; a value that is not a text, or an empty one, is none.
std::optional<QString> tokenOf(const std::optional<ApiReply> &reply, const QString &key)
{
    if (!reply || !reply->body.isObject())
        return std::nullopt;
    const QJsonValue value = reply->body.toObject().value(key);
    // An empty token is refused here, so a caller that gets a value always has some text to send
    // in the next step.
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

void saidNothing(const char *operation, qint64 staffId)
{
    // Logs the operation and the staff id only; tokens, PINs and codes stay out of the log.
    qCInfo(lcBiometric).noquote()
        << u"%1 for staff %2 failed; nothing returned"_s.arg(QLatin1String(operation)).arg(staffId);
}

ApiPath staffPath(const char16_t *prefix, qint64 staffId)
{
    return ApiPath(prefix) / staffId;
}

} // namespace

// The service makes a client of its own instead of taking ApiService::shared(), so its
// setAuthToken and clearAuthToken calls go to that separate object.
BiometricService::BiometricService() : m_client(std::make_unique<ApiService>()) { }

BiometricService::~BiometricService() = default;

BiometricService &BiometricService::instance()
{
    // A reference to the holder's pointer, so the reset below stores the new service for later
    // calls too.
    std::unique_ptr<BiometricService> &service = holder();
    if (!service)
        service.reset(new BiometricService);
    return *service;
}

void BiometricService::forgetToken()
{
    // With no service yet there is no token to clear, and none is created for it.
    if (holder())
        holder()->m_client->clearAuthToken();
}

QCoro::Task<std::optional<QJsonObject>> BiometricService::getMyStatus(QString token, qint64 staffId)
{
    const QString path = staffPath(u"/app/employees", staffId) / u"biometric" / u"status";
    const std::optional<ApiReply> reply = co_await exchange(*m_client, token, ApiRequest::get(path));
    if (!reply) {
        // Only a failed exchange is logged. A reply whose body is not an object also gives none
        // below, but without a line in the log.
        saidNothing("getMyStatus", staffId);
        co_return std::nullopt;
    }
    if (!reply->body.isObject())
        co_return std::nullopt;
    co_return reply->body.toObject();
}

QCoro::Task<bool> BiometricService::enrollFingerprint(QString token, qint64 staffId, std::optional<QString> displayName)
{
    OrderedJson body;
    body.insert(u"device_kind"_s, u"fingerprint"_s);
    // Without a display name the key is left out altogether, not sent as null or empty.
    if (displayName)
        body.insert(u"display_name"_s, *displayName);
    const QString path = staffPath(u"/app/employees", staffId) / u"fingerprint" / u"enroll";
    co_return succeeded(co_await exchange(*m_client, token, ApiRequest::post(path).withBody(body)));
}

QCoro::Task<bool> BiometricService::unenrollFingerprint(QString token, qint64 staffId)
{
    const QString path = staffPath(u"/app/employees", staffId) / u"fingerprint" / u"unenroll";
    co_return succeeded(co_await exchange(*m_client, token, ApiRequest::post(path)));
}

QCoro::Task<QList<QJsonObject>> BiometricService::getOwnerAttempts(QString token)
{
    // Asks for at most 100 attempts; no further page is requested.
    const std::optional<ApiReply> reply =
        co_await exchange(*m_client, token, ApiRequest::get(u"/owner/biometric/attempts"_s).withQuery(u"limit"_s, 100));
    QList<QJsonObject> out;
    if (!reply) {
        qCInfo(lcBiometric) << "getOwnerAttempts failed; an empty list is returned";
        co_return out;
    }
    const QJsonValue attempts = reply->body.toObject().value(u"attempts"_s);
    // A reply without an "attempts" list counts as no attempts, the same empty list that a failed
    // exchange gives.
    if (!attempts.isArray())
        co_return out;
    for (const QJsonValue &item : attempts.toArray()) {
        // One bad item fails the whole call: the items gathered so far are dropped and the
        // awaiting caller gets the exception, not a shortened list.
        if (!item.isObject())
            throw ReplyShapeError(u"attempts holds an item that is not an object"_s);
        out.append(item.toObject());
    }
    co_return out;
}

QCoro::Task<std::optional<QString>> BiometricService::enrollRequest(QString token, qint64 staffId, QString managerPin)
{
    const QString path = staffPath(u"/owner/employees", staffId) / u"biometric" / u"face" / u"enroll-request";
    QJsonObject body;
    body.insert(u"manager_pin"_s, managerPin);
    const std::optional<ApiReply> reply = co_await exchange(*m_client, token, ApiRequest::post(path).withBody(body));
    // A reply that came but holds no usable token also ends as none, though without this log line.
    if (!reply)
        saidNothing("enrollRequest", staffId);
    co_return tokenOf(reply, u"enroll_token"_s);
}

QCoro::Task<std::optional<QString>> BiometricService::changeRequest(QString token, qint64 staffId)
{
    const QString path = staffPath(u"/owner/employees", staffId) / u"biometric" / u"change-request";
    const std::optional<ApiReply> reply = co_await exchange(*m_client, token, ApiRequest::post(path));
    if (!reply)
        saidNothing("changeRequest", staffId);
    // This token only opens the change. It goes to changeVerify together with the one-time code,
    // and that call returns the enrol token.
    co_return tokenOf(reply, u"change_token"_s);
}

QCoro::Task<std::optional<QString>> BiometricService::changeVerify(QString token, qint64 staffId, QString changeToken,
                                                                   QString otp)
{
    OrderedJson body;
    body.insert(u"change_token"_s, changeToken);
    body.insert(u"otp"_s, otp);
    const QString path = staffPath(u"/owner/employees", staffId) / u"biometric" / u"change-verify";
    const std::optional<ApiReply> reply = co_await exchange(*m_client, token, ApiRequest::post(path).withBody(body));
    if (!reply)
        saidNothing("changeVerify", staffId);
    // Reads the same key as enrollRequest, so enrollFace can take the token from either way.
    co_return tokenOf(reply, u"enroll_token"_s);
}

QCoro::Task<bool> BiometricService::enrollFace(QString token, qint64 staffId, QString consentSignatureBase64,
                                               QList<double> descriptor, QString enrollToken)
{
    // Built before anything is sent: a descriptor of the wrong length stops here.
    OrderedJson body;
    body.insert(u"enroll_token"_s, enrollToken);
    // encodeEmbedding throws on a wrong length. Inside this coroutine the exception reaches the
    // caller when the task is awaited, not as a false result.
    body.insert(u"embedding_base64"_s, encodeEmbedding(descriptor));
    body.insert(u"consent_signature_base64"_s, consentSignatureBase64);
    body.insert(u"device_id"_s, QString());
    const QString path = staffPath(u"/owner/employees", staffId) / u"biometric" / u"face" / u"enroll";
    co_return succeeded(co_await exchange(*m_client, token, ApiRequest::post(path).withBody(body)));
}

QCoro::Task<BiometricSettings> BiometricService::getSettings(QString token)
{
    const std::optional<BiometricSettings> settings = co_await loadSettings(std::move(token));
    // Callers of this form cannot tell a failed load from real defaults; loadSettings keeps the
    // two apart.
    co_return settings.value_or(BiometricSettings::defaults());
}

QCoro::Task<std::optional<BiometricSettings>> BiometricService::loadSettings(QString token)
{
    const std::optional<ApiReply> reply =
        co_await exchange(*m_client, token, ApiRequest::get(u"/owner/biometric/settings"_s));
    if (!reply) {
        qCInfo(lcBiometric) << "getSettings failed; the defaults are used";
        co_return std::nullopt;
    }
    const QJsonValue settings = reply->body.toObject().value(u"settings"_s);
    // The backend answered but sent no settings object, so the defaults are a real answer here,
    // whereas the failed exchange above gives none.
    if (!settings.isObject())
        co_return BiometricSettings::defaults();
    co_return BiometricSettings::fromJson(settings.toObject());
}

QCoro::Task<bool> BiometricService::updateSettings(QString token, BiometricSettings settings)
{
    co_return succeeded(co_await exchange(
        *m_client, token, ApiRequest::post(u"/owner/biometric/settings"_s).withBody(settings.toJson())));
}

QString BiometricService::encodeEmbedding(const QList<double> &descriptor)
{
    // The loop below reads exactly kEmbeddingLength values, so a shorter list would be read past
    // its end and a longer one silently cut.
    if (descriptor.size() != kEmbeddingLength)
        throw std::invalid_argument(
            u"Embedding must be exactly 128 floats (got %1)"_s.arg(descriptor.size()).toStdString());
    // Four bytes for each value. They may start uninitialized because the loop overwrites all of
    // them.
    QByteArray bytes(kEmbeddingLength * 4, Qt::Uninitialized);
    // Each double is narrowed to a 32-bit float and written in little-endian order whatever the
    // machine's own order is. Value 3 fills bytes 12 to 15; 128 values make 512 bytes, which
    // become 684 Base64 characters.
    for (int i = 0; i < kEmbeddingLength; ++i)
        qToLittleEndian<float>(static_cast<float>(descriptor.at(i)), bytes.data() + 4 * i);
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace nuvela
