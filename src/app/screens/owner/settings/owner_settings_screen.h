#pragma once

// The daycare's settings screen. The role router shows it in its start-up
// wizard form in place of the home (title "התאמה אישית של המעון", no way
// back, "השלם מאוחר יותר" in the app bar and "סיום התאמה — נשמר אוטומטית"
// at the bottom, both ending the wizard); other screens open it as an
// ordinary page ("הגדרות מעון").
//
// This build has the screen's frame and the locked-users row (which opens
// the lockouts); the settings sections come with the daycare settings
// screens.

#include <QWidget>

#include <functional>

class QPushButton;
class QToolButton;

namespace nuvela {

class NuvelaAppBar;

class OwnerSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit OwnerSettingsScreen(bool wizardMode = false, std::function<void()> onWizardDone = {},
                                 QWidget *parent = nullptr);

    bool wizardMode() const { return m_wizardMode; }
    NuvelaAppBar *appBar() const { return m_bar; }
    // Wizard form only (null otherwise).
    QToolButton *laterButton() const { return m_later; }
    QPushButton *finishButton() const { return m_finish; }

private:
    void endWizard();

    bool m_wizardMode;
    std::function<void()> m_onWizardDone;
    NuvelaAppBar *m_bar = nullptr;
    QToolButton *m_later = nullptr;
    QPushButton *m_finish = nullptr;
};

} // namespace nuvela
