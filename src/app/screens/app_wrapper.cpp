#include "screens/app_wrapper.h"

#include "providers/app_scope.h"
#include "screens/auth_wrapper.h"
#include "screens/initial_consent_screen.h"
#include "screens/language_selection_screen.h"
#include "screens/onboarding_screen.h"
#include "screens/splash_screen.h"
#include "services/platform/preferences.h"
#include "widgets/media/media_player.h"

#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace nuvela {

AppWrapper::AppWrapper(AppScope *scope, MediaPlayer *splashPlayer, QWidget *parent)
    : QWidget(parent),
      m_scope(scope),
      m_splashPlayer(splashPlayer)
{
    setObjectName(u"AppWrapper"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    loadPrefs();
    showStep();
    // After the first frame: the resets run at identity changes. A second
    // registration (after a rebuild of the tree) is ignored by the session.
    QTimer::singleShot(0, this, [this] {
        if (m_scope)
            m_scope->registerRoleSwapResets();
    });
}

bool AppWrapper::consentsAcceptedInStore()
{
    const Preferences &prefs = Preferences::instance();
    const bool accepted = prefs.flag(u"consents_accepted"_s, false);
    const int version = prefs.integer(u"consent_version"_s, accepted ? 1 : 0);
    return accepted && version >= 2;
}

void AppWrapper::loadPrefs()
{
    const Preferences &prefs = Preferences::instance();
    m_languageSelected = prefs.flag(u"language_selected"_s, false);
    m_onboardingComplete = prefs.flag(u"onboarding_complete"_s, false);
    m_consentsAccepted = consentsAcceptedInStore();
    m_prefsLoaded = true;
}

void AppWrapper::completeSplash()
{
    // The preferences are read before the first step shows, so the splash
    // never has to wait for them here.
    if (!m_prefsLoaded)
        loadPrefs();
    m_splashDone = true;
    showStep();
}

void AppWrapper::onLanguageSelected()
{
    m_languageSelected = true;
    showStep();
}

void AppWrapper::onConsentsAccepted()
{
    m_consentsAccepted = true;
    showStep();
}

void AppWrapper::onOnboardingComplete()
{
    m_onboardingComplete = true;
    showStep();
}

void AppWrapper::onBackToLanguage()
{
    Preferences::instance().setValue(u"language_selected"_s, false);
    m_languageSelected = false;
    showStep();
}

void AppWrapper::showStep()
{
    QString key;
    if (!m_splashDone)
        key = QLatin1String(kSplashStep);
    else if (!m_languageSelected)
        key = QLatin1String(kLanguageStep);
    else if (!m_consentsAccepted)
        key = QLatin1String(kConsentStep);
    else if (!m_onboardingComplete)
        key = QLatin1String(kOnboardingStep);
    else
        key = QLatin1String(kAuthStep);
    if (key == m_stepKey && m_step)
        return;
    // The old step may be the caller still on the stack: let it return first.
    if (m_step) {
        m_step->hide();
        m_step->deleteLater();
    }
    m_stepKey = key;
    m_step = createStep(key);
    m_step->setObjectName(key);
    layout()->addWidget(m_step);
    m_step->show();
    m_step->setFocus();
    Q_EMIT stepChanged(key);
}

QWidget *AppWrapper::createStep(const QString &key)
{
    if (key == QLatin1String(kSplashStep))
        return new SplashScreen([this] { completeSplash(); }, m_splashPlayer, this);
    if (key == QLatin1String(kLanguageStep))
        return new LanguageSelectionScreen([this] { onLanguageSelected(); });
    if (key == QLatin1String(kConsentStep))
        return new InitialConsentScreen([this] { onConsentsAccepted(); }, [this] { onBackToLanguage(); });
    if (key == QLatin1String(kOnboardingStep))
        return new OnboardingScreen([this] { onOnboardingComplete(); }, [this] { onBackToLanguage(); });
    // Made in its place: a page put in later restyles every widget in it.
    return new AuthWrapper(this);
}

} // namespace nuvela

#include "moc_app_wrapper.cpp"
