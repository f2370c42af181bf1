#pragma once

// The owner's replacement of a staff member's enrolled face ("החלפת פנים"):
// once shown, the screen asks the backend to send the daycare manager a
// six-digit code; the owner types it within 15 minutes (a countdown on the
// screen only; the backend decides whether a code still holds), the
// backend answers with an enrolment token, and the face enrolment opens
// with it, without its PIN step. Closes with true once that enrolment was
// saved; a failed code request leaves only the explanation, and the owner
// opens the screen anew.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace nuvela {

class AuthProvider;
class ClockTimer;
class CustomButton;

class BiometricChangeOtpFlow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCodeSeconds = 900;

    BiometricChangeOtpFlow(qint64 staffId, QString displayName, AuthProvider *auth = nullptr,
                           QWidget *parent = nullptr);

    qint64 staffId() const { return m_staffId; }
    const QString &displayName() const { return m_name; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString> &changeToken() const { return m_changeToken; }
    int secondsLeft() const { return m_secondsLeft; }
    QLineEdit *codeField() const { return m_code; }
    CustomButton *verifyButton() const { return m_verify; }
    QWidget *statusBox() const { return m_status; }
    QLabel *statusTitle() const { return m_statusTitle; }
    QLabel *statusText() const { return m_statusText; }

    // "15:00" for 900, "1:05" for 65.
    static QString formatTime(int seconds);

    // Asks for the code (run once after the first frame).
    QCoro::Task<> requestOtp();
    QCoro::Task<> verifyOtp();

Q_SIGNALS:
    void requestEnded();
    void verifyEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AuthProvider *auth() const;
    std::optional<QString> sessionToken() const;
    void startExpiryTimer();
    void tick();
    void render();

    qint64 m_staffId;
    QString m_name;
    QPointer<AuthProvider> m_auth;

    bool m_requested = false;
    bool m_busy = false;
    std::optional<QString> m_changeToken;
    int m_secondsLeft = kCodeSeconds;
    ClockTimer *m_timer = nullptr;

    QWidget *m_sending = nullptr;
    QWidget *m_codeArea = nullptr;
    QWidget *m_status = nullptr;
    QLabel *m_statusMark = nullptr;
    QLabel *m_statusTitle = nullptr;
    QLabel *m_statusText = nullptr;
    QLineEdit *m_code = nullptr;
    CustomButton *m_verify = nullptr;
};

} // namespace nuvela
