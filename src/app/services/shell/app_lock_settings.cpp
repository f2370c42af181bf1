/*
 * Turns lock methods into their stored names and back, copies settings with single values
 * replaced, and lists the auto-lock choices. appLockMethodFromName() compares against
 * appLockMethodName(), so each spelling exists once and both directions agree.
 */
#include "services/shell/app_lock_settings.h"

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

QString appLockMethodName(AppLockMethod method)
{
    // With no default label, compilers can warn about a new method that has no case here; it would
    // read as "none".
    switch (method) {
    case AppLockMethod::pin:
        return u"pin"_s;
    case AppLockMethod::biometric:
        return u"biometric"_s;
    case AppLockMethod::device:
        return u"device"_s;
    case AppLockMethod::none:
        break;
    }
    return u"none"_s;
}

QString appLockMethodDebugText(AppLockMethod method)
{
    return u"AppLockMethod."_s + appLockMethodName(method);
}

AppLockMethod appLockMethodFromName(const std::optional<QString> &name)
{
    if (!name)
        return AppLockMethod::none;
    // none is left out because it is the answer for anything unmatched; the match is exact, so
    // "PIN" gives none too. A new method has to be added to this list to be read back.
    for (const AppLockMethod method : {AppLockMethod::pin, AppLockMethod::biometric, AppLockMethod::device}) {
        if (*name == appLockMethodName(method))
            return method;
    }
    return AppLockMethod::none;
}

AppLockSettings::AppLockSettings(AppLockMethod method, qint64 autoLockMinutes, bool blockScreenshots,
                                 bool requireForSensitiveActions)
    : m_method(method),
      m_autoLockMinutes(autoLockMinutes),
      m_blockScreenshots(blockScreenshots),
      m_requireForSensitiveActions(requireForSensitiveActions)
{
}

const AppLockSettings &AppLockSettings::defaults()
{
    static const AppLockSettings value;
    return value;
}

AppLockSettings AppLockSettings::copyWith(std::optional<AppLockMethod> method, std::optional<qint64> autoLockMinutes,
                                          std::optional<bool> blockScreenshots,
                                          std::optional<bool> requireForSensitiveActions) const
{
    // An absent argument keeps the current value, and a given false still replaces a true.
    return AppLockSettings(method.value_or(m_method), autoLockMinutes.value_or(m_autoLockMinutes),
                           blockScreenshots.value_or(m_blockScreenshots),
                           requireForSensitiveActions.value_or(m_requireForSensitiveActions));
}

const QList<AutoLockTimeout> &AutoLockTimeout::values()
{
    static const QList<AutoLockTimeout> list = {
        {1, u"דקה"_s}, {3, u"3 דקות"_s}, {5, u"5 דקות"_s}, {7, u"7 דקות"_s}, {10, u"10 דקות"_s}, {15, u"15 דקות"_s},
    };
    return list;
}

AutoLockTimeout AutoLockTimeout::fromMinutes(qint64 minutes)
{
    for (const AutoLockTimeout &entry : values()) {
        if (entry.minutes == minutes)
            return entry;
    }
    // Not the nearest choice: 7 finds its own entry, but 4 matches nothing and gives the first, 1
    // minute.
    return values().constFirst();
}

} // namespace nuvela
