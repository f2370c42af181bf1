/*
 * Keeps the mode chosen on this tablet in Preferences and works out which home to open. The stored
 * text comes back unchecked from storedMode, and chooseHome weighs it against the tablet's type
 * and class through allows.
 */
#include "services/attendance/tablet_mode.h"

#include "services/platform/preferences.h"

#ifndef NUVELA_TABLET_SWITCH_PIN
#error "NUVELA_TABLET_SWITCH_PIN is a setting of the build"
#endif

namespace nuvela::tablet_mode {

std::optional<QString> storedMode()
{
    const Preferences &prefs = Preferences::instance();
    // Tells "nothing stored" from a stored empty text, which chooseHome would treat as a mode.
    if (!prefs.contains(kActiveModeKey))
        return std::nullopt;
    return prefs.string(kActiveModeKey);
}

void storeMode(const QString &mode)
{
    if (mode == kReset)
        Preferences::instance().remove(kActiveModeKey);
    else
        Preferences::instance().setValue(kActiveModeKey, mode);
}

QString switchPin()
{
    return QStringLiteral(NUVELA_TABLET_SWITCH_PIN);
}

bool isSwitchPin(const QString &typed)
{
    const QString pin = switchPin();
    // Without the first test, blank input trimmed to nothing would match an empty PIN.
    return !pin.isEmpty() && typed.trimmed() == pin;
}

bool allows(const QString &mode, const std::optional<QString> &tabletType, std::optional<qint64> tabletClassId)
{
    if (mode == kManager)
        return tabletType == kManager;
    if (mode == kClass)
        return tabletClassId.has_value();
    return mode == kAllClasses || mode == kReset;
}

Home chooseHome(const std::optional<QString> &stored, const std::optional<QString> &tabletType,
                std::optional<qint64> tabletClassId)
{
    QString mode = kAllClasses;
    const bool knownMode = stored && (*stored == kManager || *stored == kClass);
    // A stored "manager" on a "class" tablet of class 7 falls back to the type and gives
    // Home{false, 7}. Only "manager" and "class" are checked; an unknown stored text passes on and
    // ends in the home for every class.
    if (knownMode && !allows(*stored, tabletType, tabletClassId))
        mode = tabletType.value_or(kAllClasses);
    else if (stored)
        mode = *stored;
    else if (tabletType)
        mode = *tabletType;
    if (mode == kManager)
        return Home{true, std::nullopt};
    // A "class" type without a class id leaves classId empty, which means every class.
    if (mode == kClass)
        return Home{false, tabletClassId};
    return Home{};
}

} // namespace nuvela::tablet_mode
