/*
 * Reads the seed folder's config.json over the settings' current values and finds the seed folder
 * when none is given. The seed folder must be set before loadSeedConfig() runs, because the path
 * is built from it, and values assigned after the call win over the file.
 */
#include "core/backend_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace nuvela::backend {

// Each scalar lookup passes the field's present value as the fallback, so a missing key or one of
// the wrong type changes nothing: "otp_ttl_seconds" given as the text "60" leaves 300 in place. On
// a refused user type the settings read before it have already been changed.
bool BackendSettings::loadSeedConfig(QString *error)
{
    QFile file(QDir(seedDir).filePath(u"config.json"_s));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"cannot read "_s + file.fileName();
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        *error = file.fileName() + u": "_s + parseError.errorString();
        return false;
    }
    const QJsonObject config = doc.object();
    demoOtp = config.value(u"demo_otp"_s).toString(demoOtp);
    otpTtlSeconds = config.value(u"otp_ttl_seconds"_s).toInt(otpTtlSeconds);
    otpMaxAttempts = config.value(u"otp_max_attempts"_s).toInt(otpMaxAttempts);
    otpRequestWindowSeconds = config.value(u"otp_request_window_seconds"_s).toInteger(otpRequestWindowSeconds);
    otpRequestsPerPhone = config.value(u"otp_requests_per_phone"_s).toInt(otpRequestsPerPhone);
    otpRequestsPerAddress = config.value(u"otp_requests_per_address"_s).toInt(otpRequestsPerAddress);
    otpVerifyFailuresPerPhone = config.value(u"otp_verify_failures_per_phone"_s).toInt(otpVerifyFailuresPerPhone);
    otpVerifyFailuresPerAddress = config.value(u"otp_verify_failures_per_address"_s).toInt(otpVerifyFailuresPerAddress);
    tabletCodeFailuresPerCode = config.value(u"tablet_code_failures_per_code"_s).toInt(tabletCodeFailuresPerCode);
    tabletCodeFailuresPerAddress =
        config.value(u"tablet_code_failures_per_address"_s).toInt(tabletCodeFailuresPerAddress);
    managerPinMaxAttempts = config.value(u"manager_pin_max_attempts"_s).toInt(managerPinMaxAttempts);
    managerPinLockSeconds = config.value(u"manager_pin_lock_seconds"_s).toInteger(managerPinLockSeconds);
    httpHeadTimeoutMs = config.value(u"http_head_timeout_ms"_s).toInt(httpHeadTimeoutMs);
    httpBodyTimeoutMs = config.value(u"http_body_timeout_ms"_s).toInt(httpBodyTimeoutMs);
    httpIdleTimeoutMs = config.value(u"http_idle_timeout_ms"_s).toInt(httpIdleTimeoutMs);
    httpConnectionsPerAddress = config.value(u"http_connections_per_address"_s).toInt(httpConnectionsPerAddress);
    accessTokenTtlSeconds = config.value(u"access_token_ttl_seconds"_s).toInteger(accessTokenTtlSeconds);
    refreshTokenTtlSeconds = config.value(u"refresh_token_ttl_seconds"_s).toInteger(refreshTokenTtlSeconds);
    tabletTokenTtlSeconds = config.value(u"tablet_token_ttl_seconds"_s).toInteger(tabletTokenTtlSeconds);
    // Held to at least a minute: a configured 10 becomes 60, while a missing key keeps the default
    // of 14400.
    supportAssumeMaxSeconds =
        std::max<qint64>(60, config.value(u"support_assume_max_seconds"_s).toInteger(supportAssumeMaxSeconds));
    // Negative numbers become 0, the value that announces no build.
    latestBuild = std::max<qint64>(0, config.value(u"latest_build"_s).toInteger(latestBuild));
    // A given array replaces the default channels instead of adding to them, so an empty array
    // leaves no channel. Without an array the defaults stay.
    if (config.value(u"otp_channels"_s).isArray()) {
        otpChannels.clear();
        for (const QJsonValue &channel : config.value(u"otp_channels"_s).toArray())
            otpChannels.append(channel.toString());
    }
    // A missing key gives an empty object, and the loop then leaves the present collections alone.
    // An entry for a role already listed replaces its collection.
    const QJsonObject collections = config.value(u"user_collections"_s).toObject();
    for (auto it = collections.begin(); it != collections.end(); ++it) {
        const auto type = userTypeFromText(it.key());
        // An unknown role stops the load, so a misspelt key shows up at once and not later as a
        // role without a collection.
        if (!type) {
            *error = u"config.json: unknown user type "_s + it.key();
            return false;
        }
        userCollections.insert(*type, it.value().toString());
    }
    return true;
}

// Needs the QCoreApplication to exist, since the fallback path is taken from the program's own
// folder.
QString defaultSeedDir()
{
#ifdef NUVELA_LOCAL_BACKEND_SEED_DIR
    const QString source = QStringLiteral(NUVELA_LOCAL_BACKEND_SEED_DIR);
    // The folder compiled in may be absent on the machine the program runs on, so it is used only
    // when its config.json is there.
    if (QFileInfo::exists(source + u"/config.json"_s))
        return source;
#endif
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"seed"_s);
}

} // namespace nuvela::backend
