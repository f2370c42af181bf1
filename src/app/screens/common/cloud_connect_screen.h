#pragma once

// The prompt the role router shows right after sign-in while the daycare
// has no cloud storage connected: files stay in the daycare's own cloud,
// the user acknowledges that, and goes on with "המשך" (once a storage is
// connected and the box is ticked) or "דלג בינתיים". The screen never
// closes itself: the router replaces it when either action has run.
//
// This build has the prompt's frame; linking a provider from here comes
// with the cloud settings screens.

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace nuvela {

class CloudProvider;
class CustomButton;

class CloudConnectScreen : public QWidget {
    Q_OBJECT
public:
    CloudConnectScreen(std::function<void()> onContinue, std::function<void()> onSkip, CloudProvider *cloud = nullptr,
                       QWidget *parent = nullptr);

    QCheckBox *acknowledgeBox() const { return m_acknowledge; }
    CustomButton *continueButton() const { return m_continue; }
    QPushButton *skipButton() const { return m_skip; }

private:
    void refresh();

    std::function<void()> m_onContinue;
    std::function<void()> m_onSkip;
    QPointer<CloudProvider> m_cloud;
    QCheckBox *m_acknowledge = nullptr;
    QLabel *m_moreNote = nullptr;
    CustomButton *m_continue = nullptr;
    QPushButton *m_skip = nullptr;
};

} // namespace nuvela
