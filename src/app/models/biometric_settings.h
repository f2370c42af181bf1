#pragma once

// The daycare's five biometric flags. Reading is strict in two
// directions: the first three are on only for the JSON boolean true, the
// last two are off only for the JSON boolean false, so a number, a text or
// a missing key leaves the defaults (three off, two on).

#include "utils/ordered_json.h"

#include <QJsonObject>

#include <optional>

namespace nuvela {

struct BiometricSettings {
    bool faceOnKiosk = false;
    bool faceOnMobile = false;
    bool fingerprintOnMobile = false;
    bool otpFallbackEnabled = true;
    // No screen shows it; it is written back as it was read.
    bool adminLogsEnabled = true;

    // Three flags off, the fallback and the admin logs on.
    static BiometricSettings defaults() { return {}; }
    static BiometricSettings fromJson(const QJsonObject &json);
    // The five keys in their fixed order, as booleans.
    OrderedJson toJson() const;
    // The admin-logs flag always carries over.
    BiometricSettings copyWith(std::optional<bool> faceOnKiosk = std::nullopt,
                               std::optional<bool> faceOnMobile = std::nullopt,
                               std::optional<bool> fingerprintOnMobile = std::nullopt,
                               std::optional<bool> otpFallbackEnabled = std::nullopt) const;

    bool operator==(const BiometricSettings &) const = default;
};

} // namespace nuvela
