#pragma once

// The user's extra text scale (on top of the device's own text size, up to
// 35 % more) and whether the AI assistant button shows. The root applies
// both to every page.

#include <QObject>

namespace nuvela {

class AccessibilitySettingsProvider : public QObject {
    Q_OBJECT
public:
    static constexpr double kMinExtraScale = 1.0;
    static constexpr double kMaxExtraScale = 1.35;
    static constexpr char kExtraScaleKey[] = "a11y_extra_text_scale";
    static constexpr char kShowAiFabKey[] = "nuvela_show_ai_fab";

    explicit AccessibilitySettingsProvider(QObject *parent = nullptr);

    double extraTextScale() const { return m_extraTextScale; }
    bool showAiFab() const { return m_showAiFab; }

    // Reads both preferences (an out-of-range or non-numeric scale reads as
    // 1.0; an absent AI-button setting reads as on), then notifies.
    void load();
    // Clamps to 1.0..1.35; stores and notifies only when the value changes.
    void setExtraTextScale(double scale);

Q_SIGNALS:
    void changed();

private:
    double m_extraTextScale = 1.0;
    bool m_showAiFab = true;
};

} // namespace nuvela
