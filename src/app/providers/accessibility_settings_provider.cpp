/*
 * Keeps both accessibility settings in memory over the preference store: load() fills them from
 * the store and then signals, while the setter writes through to the store and then signals, so a
 * listener reads the new values back through the getters.
 */
#include "providers/accessibility_settings_provider.h"

#include "services/platform/preferences.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace nuvela {

AccessibilitySettingsProvider::AccessibilitySettingsProvider(QObject *parent) : QObject(parent) { }

void AccessibilitySettingsProvider::load()
{
    Preferences &prefs = Preferences::instance();
    const QVariant stored = prefs.value(QLatin1String(kExtraScaleKey));
    bool ok = false;
    // The INI store hands numbers back as text, so parse; a flag is no number.
    const double scale = stored.typeId() == QMetaType::Bool ? 0.0 : stored.toDouble(&ok);
    // A stored 2.0 becomes 1.0 here, not 1.35; the setter is what pulls a value to the nearer
    // bound.
    m_extraTextScale =
        (ok && std::isfinite(scale) && scale >= kMinExtraScale && scale <= kMaxExtraScale) ? scale : kMinExtraScale;
    m_showAiFab = prefs.flag(QLatin1String(kShowAiFabKey), true);
    Q_EMIT changed();
}

void AccessibilitySettingsProvider::setExtraTextScale(double scale)
{
    // NaN compares false with both bounds, so std::clamp would hand it back unchanged and it would
    // be stored.
    if (!std::isfinite(scale))
        return;
    const double clamped = std::clamp(scale, kMinExtraScale, kMaxExtraScale);
    if (std::abs(clamped - m_extraTextScale) < 1e-9)
        return;
    m_extraTextScale = clamped;
    Preferences::instance().setValue(QLatin1String(kExtraScaleKey), clamped);
    Q_EMIT changed();
}

} // namespace nuvela

#include "moc_accessibility_settings_provider.cpp"
