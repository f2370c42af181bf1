#pragma once

// The kiosk tablet's modes: which home the device shows ("manager": the
// owner's home, "all_classes": the kiosk for every class, "class": the kiosk
// for the tablet's own class), the mode chosen on the device and the PIN
// that guards the choice.

#include <QString>

#include <optional>

namespace nuvela::tablet_mode {

inline const QString kActiveModeKey = QStringLiteral("nuvela_tablet_active_mode");
inline const QString kManager = QStringLiteral("manager");
inline const QString kAllClasses = QStringLiteral("all_classes");
inline const QString kClass = QStringLiteral("class");
// The mode dialog's entry that removes the stored mode; never stored.
inline const QString kReset = QStringLiteral("__reset__");

// The mode stored on this device, or none.
std::optional<QString> storedMode();
// Stores `mode`, or removes the stored one for kReset.
void storeMode(const QString &mode);

// The mode-switch PIN, a setting of the build (the same on every device).
QString switchPin();
// Whether `typed`, without its surrounding blanks, is the PIN.
bool isSwitchPin(const QString &typed);

// Whether the tablet's type allows `mode`: the owner's home only on a
// manager tablet, the class kiosk only on a tablet with a class; the kiosk
// for every class and kReset always.
bool allows(const QString &mode, const std::optional<QString> &tabletType, std::optional<qint64> tabletClassId);

struct Home {
    bool owner = false; // the owner's home
    std::optional<qint64> classId; // the kiosk's class; none: every class
    bool operator==(const Home &) const = default;
};
// The home for the stored mode, else the tablet's type, else "all_classes".
// A stored mode the type does not allow (one kept from another tablet's
// activation) gives the type's own home.
Home chooseHome(const std::optional<QString> &stored, const std::optional<QString> &tabletType,
                std::optional<qint64> tabletClassId);

} // namespace nuvela::tablet_mode
