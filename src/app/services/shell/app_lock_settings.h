#pragma once

// The app lock's record of settings and the fixed auto-lock choices.

#include <QList>
#include <QString>

#include <optional>

namespace nuvela {

// How the program is unlocked: not at all, with the program's own PIN, with
// the device's biometric prompt only, or with the device's own sign-in.
enum class AppLockMethod { none, pin, biometric, device };

// "none", "pin", "biometric" or "device" (the stored form).
QString appLockMethodName(AppLockMethod method);
// "AppLockMethod." followed by the name.
QString appLockMethodDebugText(AppLockMethod method);
// Exactly "pin", "biometric" or "device" gives that method; anything else none.
AppLockMethod appLockMethodFromName(const std::optional<QString> &name);

class AppLockSettings {
public:
    AppLockSettings() = default;
    AppLockSettings(AppLockMethod method, qint64 autoLockMinutes, bool blockScreenshots,
                    bool requireForSensitiveActions);

    // The shared default: no lock, 1 minute, both flags on.
    static const AppLockSettings &defaults();

    AppLockMethod method() const { return m_method; }
    // Minutes away before the lock is asked again; 0 means at every return.
    qint64 autoLockMinutes() const { return m_autoLockMinutes; }
    bool blockScreenshots() const { return m_blockScreenshots; }
    bool requireForSensitiveActions() const { return m_requireForSensitiveActions; }

    // A copy with the given fields replaced.
    AppLockSettings copyWith(std::optional<AppLockMethod> method = std::nullopt,
                             std::optional<qint64> autoLockMinutes = std::nullopt,
                             std::optional<bool> blockScreenshots = std::nullopt,
                             std::optional<bool> requireForSensitiveActions = std::nullopt) const;

    // Screen capture is to be blocked: the flag is on and a lock is set.
    bool blocksScreenshots() const { return m_blockScreenshots && m_method != AppLockMethod::none; }

    bool operator==(const AppLockSettings &other) const = default;

private:
    AppLockMethod m_method = AppLockMethod::none;
    qint64 m_autoLockMinutes = 1;
    bool m_blockScreenshots = true;
    bool m_requireForSensitiveActions = true;
};

// One auto-lock choice with its Hebrew label.
struct AutoLockTimeout {
    int minutes = 1;
    QString label;

    // The six choices, in the order they are offered.
    static const QList<AutoLockTimeout> &values();
    // The first choice of exactly `minutes`; the 1-minute one when none is.
    static AutoLockTimeout fromMinutes(qint64 minutes);
};

} // namespace nuvela
