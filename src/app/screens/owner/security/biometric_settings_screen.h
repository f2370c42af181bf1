#pragma once

// The daycare's biometric flags as switches ("אימות נוכחות"); each change
// is saved at once. While a save runs every switch is disabled. Until the
// stored flags have been loaded the switches stay disabled, with a retry,
// so that the stand-in defaults are never written over them; a switch
// whose save fails moves back. A row at the end opens the failed attempts.

#include "models/biometric_settings.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace nuvela {

class AuthProvider;
class NuvelaAppBar;
class ProgressRing;

class BiometricSettingsScreen : public QWidget {
    Q_OBJECT
public:
    enum class Flag { faceOnKiosk, faceOnMobile, fingerprintOnMobile, otpFallback };

    // With the session holder given (by default the root's).
    explicit BiometricSettingsScreen(AuthProvider *auth = nullptr, QWidget *parent = nullptr);

    const BiometricSettings &settings() const { return m_settings; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    // Whether the stored flags are shown (a load has succeeded).
    bool isLoaded() const { return m_loaded; }
    QCheckBox *switchFor(Flag flag) const;
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *attemptsRow() const { return m_attemptsRow; }
    NuvelaAppBar *appBar() const { return m_bar; }

    QCoro::Task<> load();
    // Shows `changed` at once and sends it; moves back when it fails.
    QCoro::Task<> save(BiometricSettings changed);

Q_SIGNALS:
    void loadEnded();
    void saveEnded(bool saved);

private:
    AuthProvider *auth() const;
    void toggled(Flag flag, bool on);
    void openAttempts();
    void render();

    QPointer<AuthProvider> m_auth;
    BiometricSettings m_settings = BiometricSettings::defaults();
    bool m_loading = true;
    bool m_saving = false;
    bool m_loaded = false;

    NuvelaAppBar *m_bar = nullptr;
    ProgressRing *m_savingRing = nullptr;
    QStackedWidget *m_body = nullptr;
    QList<QCheckBox *> m_switches;
    QWidget *m_loadError = nullptr;
    QPushButton *m_retry = nullptr;
    QPushButton *m_attemptsRow = nullptr;
};

} // namespace nuvela
