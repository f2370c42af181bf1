#pragma once

// The staff member's settings page: push notifications, SMS messages and
// the consent to share the location when attendance is marked, kept by the
// backend and mirrored in three preferences of the device; then the ways to
// the accessibility settings, the app lock, the language note and the logs.

#include <QCoro/QCoroTask>
#include <QWidget>

class QCheckBox;

namespace nuvela {

class EmployeeSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeSettingsScreen(QWidget *parent = nullptr);

    bool pushEnabled() const { return m_push; }
    bool smsEnabled() const { return m_sms; }
    bool gpsConsent() const { return m_gps; }
    bool isBusy() const { return m_busy; }

    // Save one change each, as a tap on the switch does.
    QCoro::Task<> updatePush(bool value);
    QCoro::Task<> updateSms(bool value);
    QCoro::Task<> updateGps(bool value);

Q_SIGNALS:
    // After the stored or the backend's values were applied.
    void preferencesLoaded();
    // After each save has ended (saved or rolled back).
    void saveEnded();

private:
    enum class Channel { push, sms, gps };
    QCoro::Task<> loadPrefs();
    QCoro::Task<> update(Channel channel, bool value);
    void persistLocalPrefs();
    void refresh();

    QCheckBox *m_pushSwitch = nullptr;
    QCheckBox *m_smsSwitch = nullptr;
    QCheckBox *m_gpsSwitch = nullptr;
    bool m_push = true;
    bool m_sms = true;
    bool m_gps = false;
    bool m_busy = false;
};

} // namespace nuvela
