#pragma once

// Where the user chooses the extra text scale (100 % to 135 % of the
// device's own size); reachable before sign-in from the first-run screens.

#include <QPointer>
#include <QWidget>

class QSlider;
class QLabel;

namespace nuvela {

class AccessibilitySettingsProvider;

class AccessibilitySettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AccessibilitySettingsScreen(AccessibilitySettingsProvider *settings, QWidget *parent = nullptr);

    QSlider *slider() const { return m_slider; }
    // The slider's label, e.g. "135%".
    QString valueLabel() const;

private:
    void syncFromSettings();
    // The label and the spoken value of `scale`.
    void showValue(double scale);
    void openSystemSettings();

    QPointer<AccessibilitySettingsProvider> m_settings;
    QSlider *m_slider = nullptr;
    QLabel *m_value = nullptr;
};

// Opens the accessibility settings as a new page on the navigator that
// shows `context`, without waiting.
void pushAccessibilitySettingsFirstRun(QWidget *context);

} // namespace nuvela
