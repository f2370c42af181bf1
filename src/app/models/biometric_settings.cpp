/*
 * Converts the biometric flags between JSON and a small value struct, with the same five keys on
 * the way in and out.
 */
#include "models/biometric_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

namespace {

// The type test comes first, so the number 1 or the text "true" gives false.
bool onOnlyWhenTrue(const QJsonValue &value)
{
    return value.isBool() && value.toBool();
}

// A missing key fails isBool, the inner test is then false and the negation turns it into true.
bool offOnlyWhenFalse(const QJsonValue &value)
{
    return !(value.isBool() && !value.toBool());
}

} // namespace

BiometricSettings BiometricSettings::fromJson(const QJsonObject &json)
{
    BiometricSettings s;
    s.faceOnKiosk = onOnlyWhenTrue(json.value(u"face_on_kiosk"_s));
    s.faceOnMobile = onOnlyWhenTrue(json.value(u"face_on_mobile"_s));
    s.fingerprintOnMobile = onOnlyWhenTrue(json.value(u"fingerprint_on_mobile"_s));
    s.otpFallbackEnabled = offOnlyWhenFalse(json.value(u"otp_fallback_enabled"_s));
    s.adminLogsEnabled = offOnlyWhenFalse(json.value(u"admin_logs_enabled"_s));
    return s;
}

OrderedJson BiometricSettings::toJson() const
{
    OrderedJson out;
    out.insert(u"face_on_kiosk"_s, faceOnKiosk);
    out.insert(u"face_on_mobile"_s, faceOnMobile);
    out.insert(u"fingerprint_on_mobile"_s, fingerprintOnMobile);
    out.insert(u"otp_fallback_enabled"_s, otpFallbackEnabled);
    out.insert(u"admin_logs_enabled"_s, adminLogsEnabled);
    return out;
}

BiometricSettings BiometricSettings::copyWith(std::optional<bool> kiosk, std::optional<bool> mobile,
                                              std::optional<bool> fingerprint, std::optional<bool> otpFallback) const
{
    BiometricSettings s = *this;
    // An empty argument keeps this record's flag, while one holding false switches it off; the two
    // must not be confused.
    s.faceOnKiosk = kiosk.value_or(faceOnKiosk);
    s.faceOnMobile = mobile.value_or(faceOnMobile);
    s.fingerprintOnMobile = fingerprint.value_or(fingerprintOnMobile);
    s.otpFallbackEnabled = otpFallback.value_or(otpFallbackEnabled);
    return s;
}

} // namespace nuvela
