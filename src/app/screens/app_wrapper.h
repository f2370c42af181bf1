#pragma once

// The first-run flow: the splash at every start, then language selection,
// consent and onboarding, each only until it has been completed once, then
// the role router for good. The consent and onboarding steps can go back to
// the language step.

#include <QPointer>
#include <QWidget>

namespace nuvela {

class AppScope;
class MediaPlayer;

class AppWrapper : public QWidget {
    Q_OBJECT
public:
    static constexpr char kSplashStep[] = "nuvela_flow_splash";
    static constexpr char kLanguageStep[] = "nuvela_flow_language";
    static constexpr char kConsentStep[] = "nuvela_flow_consent";
    static constexpr char kOnboardingStep[] = "nuvela_flow_onboarding";
    static constexpr char kAuthStep[] = "nuvela_flow_auth";

    AppWrapper(AppScope *scope, MediaPlayer *splashPlayer, QWidget *parent = nullptr);

    // The consent step is done once "consents_accepted" is stored with a
    // "consent_version" of 2 or more (an acceptance without a version reads
    // as version 1).
    static bool consentsAcceptedInStore();

    QString currentStepKey() const { return m_stepKey; }
    QWidget *currentStep() const { return m_step; }

    // The step actions (the step screens store their own outcome first).
    void completeSplash();
    void onLanguageSelected();
    void onConsentsAccepted();
    void onOnboardingComplete();
    void onBackToLanguage();

Q_SIGNALS:
    void stepChanged(const QString &stepKey);

private:
    void loadPrefs();
    void showStep();
    QWidget *createStep(const QString &key);

    QPointer<AppScope> m_scope;
    QPointer<MediaPlayer> m_splashPlayer;
    bool m_prefsLoaded = false;
    bool m_splashDone = false;
    bool m_languageSelected = false;
    bool m_consentsAccepted = false;
    bool m_onboardingComplete = false;
    QString m_stepKey;
    QPointer<QWidget> m_step;
};

} // namespace nuvela
