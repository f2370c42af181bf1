#pragma once

#include "store.h"

#include <QString>

namespace nuvela::backend {

struct BackendSettings;

// One-time sign-in codes: six digits (the demo code when one is set), kept
// only as a hash, for a limited time and a limited number of wrong tries.
class OtpCodes {
public:
    OtpCodes(Store &store, const BackendSettings &settings);

    // A new code for the phone and role; replaces any earlier one.
    QString issue(const QString &phone, const QString &userType, qint64 now);

    enum class Result { Accepted, Wrong, Expired, None, TooManyAttempts };
    // Checks a code; an accepted code is used up, and so is one that has
    // been guessed wrong too often.
    Result check(const QString &phone, const QString &userType, const QString &code, qint64 now);

private:
    Store &m_store;
    const BackendSettings &m_settings;
};

} // namespace nuvela::backend
